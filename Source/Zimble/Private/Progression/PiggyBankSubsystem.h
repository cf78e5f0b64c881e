// The piggy bank: coins kept between runs, spent in the main menu's shop on eight permanent
// upgrades and eight items; eight more items come with achievements. Owns the save, the two fixed
// tables and the purchase rules; every new hero pawn receives the bought upgrades at BeginPlay,
// and the loot rolls ask it whether an item may drop. Lives with the game instance; game thread.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/GameInstanceSubsystem.h"
#include "Shared/PlayerStat.h"

class APlayerCharacter;
class UItemData;
class UPiggyBankSaveGame;

UENUM(BlueprintType)
enum class EPiggyBankUpgradeKind : uint8
{
    Stat = 0,
    Rerolls = 1,
    CoinGain = 2,
    ExtraLife = 3,
};

// One permanent upgrade of the shop; its number of prices is its maximum level.
USTRUCT(BlueprintType)
struct FPiggyBankUpgrade
{
    GENERATED_BODY(FPiggyBankUpgrade)

    UPROPERTY(BlueprintReadOnly)
    FName id;
    UPROPERTY(BlueprintReadOnly)
    FText name;
    UPROPERTY(BlueprintReadOnly)
    FText effect;
    // The texture T_Icon_ followed by it.
    UPROPERTY(BlueprintReadOnly)
    FString icon;
    UPROPERTY(BlueprintReadOnly)
    EPiggyBankUpgradeKind kind = EPiggyBankUpgradeKind::Stat;
    // Stat rows only.
    UPROPERTY(BlueprintReadOnly)
    EPlayerStat stat = EPlayerStat::MaxHealth;
    UPROPERTY(BlueprintReadOnly)
    EStatModifierMode mode = EStatModifierMode::Additive;
    UPROPERTY(BlueprintReadOnly)
    float valuePerLevel = 0.f;
    UPROPERTY(BlueprintReadOnly)
    TArray<int32> prices;
};

// One item that loot only offers once unlocked: bought with coins, or earned by an achievement.
USTRUCT(BlueprintType)
struct FPiggyBankItemUnlock
{
    GENERATED_BODY(FPiggyBankItemUnlock)

    // The item asset is "DA_Item_" followed by it, its icon T_Icon_ followed by it.
    UPROPERTY(BlueprintReadOnly)
    FString itemId;
    UPROPERTY(BlueprintReadOnly)
    FText name;
    // Empty for achievement rows.
    UPROPERTY(BlueprintReadOnly)
    FText effect;
    // None for an item bought with coins.
    UPROPERTY(BlueprintReadOnly)
    FName achievement;
    // 0 for achievement rows.
    UPROPERTY(BlueprintReadOnly)
    int32 price = 0;
};

UCLASS()
class UPiggyBankSubsystem : public UGameInstanceSubsystem
{
public:
    GENERATED_BODY(UPiggyBankSubsystem, UGameInstanceSubsystem)
    UPiggyBankSubsystem() = default;

    static constexpr const TCHAR* SlotName = TEXT("PiggyBank");
    static constexpr int32 UserIndex = 0;

    // Null without a world, a game instance or the subsystem.
    UFUNCTION(BlueprintPure, meta = (WorldContext = "WorldContextObject"))
    static UPiggyBankSubsystem* Get(const UObject* WorldContextObject);
    static const TArray<FPiggyBankUpgrade>& GetBonusDefinitions();
    static const TArray<FPiggyBankItemUnlock>& GetItemUnlocks();
    // The first item row naming that achievement, or null.
    static const FPiggyBankItemUnlock* FindItemUnlockForAchievement(FName achievement);
    // The loot gate: items no row names are always available.
    UFUNCTION(BlueprintPure)
    static bool IsItemUnlocked(const UItemData* item);

    // 0 without a save.
    UFUNCTION(BlueprintPure)
    int32 GetCoins() const;
    // The stored level, clamped to the row's number of prices.
    UFUNCTION(BlueprintPure)
    int32 GetLevel(int32 row) const;
    // -1 outside the table or at the maximum.
    UFUNCTION(BlueprintPure)
    int32 GetNextPrice(int32 row) const;
    UFUNCTION(BlueprintCallable)
    bool BuyUpgrade(int32 row);
    // True outside the table.
    UFUNCTION(BlueprintPure)
    bool IsItemUnlockedAt(int32 row) const;
    UFUNCTION(BlueprintCallable)
    bool BuyItem(int32 row);
    // A failed write keeps the state in memory; the next write carries it.
    UFUNCTION(BlueprintCallable)
    bool SavePiggyBank();
    // Once per hero spawn, on a hero with no upgrade applied yet.
    void ApplyUpgrades(APlayerCharacter* pawn) const;

    // UGameInstanceSubsystem
    void Initialize(FSubsystemCollectionBase& Collection) override;

    UPROPERTY()
    TObjectPtr<UPiggyBankSaveGame> save;
};
