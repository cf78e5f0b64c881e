// The hero's levels and level-up cards: experience from the pickup subsystem's sweets grows the
// level along a curve, and every level gained opens a choice of cards (a new weapon, weapon
// levels, a stat card, or a fallback when the pools run dry) that the player takes, rerolls,
// banishes from or skips. Only prepares and applies cards; the level-up screen shows them. Writes
// its part of the run save and restores it on resume. Does not tick; game thread only.
#pragma once

#include "Core/Map.h"
#include "Core/MulticastDelegate.h"
#include "CoreMinimal.h"
#include "GameFramework/ActorComponent.h"
#include "Player/UpgradeChoice.h"
#include "Shared/ItemRarity.h"
#include "Shared/PlayerStat.h"
#include "UObject/ObjectPtr.h"

class UHealthComponent;
class UJolletRunSave;
class UPickupSubsystem;
class UPlayerStatsComponent;
class UStatUpgradeData;
class UWalletComponent;
class UWeaponComponent;
class UWeaponData;

DECLARE_MULTICAST_DELEGATE_OneParam(FOnUpgradeChoicesOpened, const TArray<FUpgradeChoice>& /*choices*/);
DECLARE_MULTICAST_DELEGATE(FOnUpgradeChoicesClosed);
// index: -1 after a reroll, the banished card's place after a banish.
DECLARE_MULTICAST_DELEGATE_TwoParams(FOnUpgradeChoicesChanged, const TArray<FUpgradeChoice>& /*choices*/, int32 /*index*/);

// A rarity's weight once luck favours the rarer ones: weight x max(luck + 1, 0)^min(rarity, 4).
float ApplyRarityScale(EItemRarity rarity, float weight, float luck);

UCLASS(ClassGroup = (Zimble), meta = (BlueprintSpawnableComponent))
class UProgressionComponent : public UActorComponent
{
public:
    GENERATED_BODY(UProgressionComponent, UActorComponent)
    UProgressionComponent();

    // ---- Called by content and the level-up screen ----
    // Amounts below 1 are ignored.
    UFUNCTION(BlueprintCallable)
    void AddExperience(int32 amount);
    UFUNCTION(BlueprintCallable)
    void ChooseUpgrade(int32 choiceIndex);
    UFUNCTION(BlueprintCallable)
    bool RerollChoices();
    // Fallback cards cannot be banished.
    UFUNCTION(BlueprintCallable)
    bool BanishChoice(int32 choiceIndex);
    UFUNCTION(BlueprintCallable)
    void SkipUpgrade();
    UFUNCTION(BlueprintPure)
    int32 GetLevel() const { return level; }
    UFUNCTION(BlueprintPure)
    float GetExperience() const { return experience; }
    UFUNCTION(BlueprintPure)
    float GetExperiencePercent() const;
    UFUNCTION(BlueprintPure)
    float GetExperienceToNextLevel() const { return GetExperienceNeed(level); }
    UFUNCTION(BlueprintPure)
    int32 GetRerolls() const { return rerolls; }
    UFUNCTION(BlueprintPure)
    int32 GetBanishes() const { return banishes; }
    UFUNCTION(BlueprintPure)
    int32 GetSkipCoins() const { return skipCoins; }
    UFUNCTION(BlueprintPure)
    bool IsChoosingUpgrade() const { return bChoosingUpgrade; }
    int32 GetPendingLevelUps() const { return pendingLevelUps; }

    // ---- Native ----
    const TArray<FUpgradeChoice>& GetCurrentChoices() const { return currentChoices; }
    // Negative amounts add nothing.
    void AddLevelUpCharges(int32 rerollsToAdd, int32 banishesToAdd);
    void TryOpenChoices();
    void FinishChoice();
    void GenerateChoices();
    // Weapon cards, then stat cards, appended in pool order.
    void BuildCandidates(TArray<FUpgradeChoice>& outChoices) const;
    // Heal, coins and overflow, each only with the component it needs.
    void BuildFallbacks(TArray<FUpgradeChoice>& outChoices) const;
    EItemRarity RollStatRarity() const;
    static FText FormatStatText(EPlayerStat stat, EStatModifierMode mode, float value);
    void ApplyChoice(const FUpgradeChoice& choice);
    void HandleExperienceCollected(int32 amount);
    void WriteToSave(UJolletRunSave* save) const;
    // Takes a save as possibly edited or damaged: bad numbers are dropped or bounded.
    void RestoreState(const UJolletRunSave* save);
    // Experience from level L to L + 1.
    float GetExperienceNeed(int32 fromLevel) const;

    // UActorComponent
    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    FOnUpgradeChoicesOpened OnChoicesOpened;
    FOnUpgradeChoicesClosed OnChoicesClosed;
    FOnUpgradeChoicesChanged OnChoicesChanged;

    // ---- Tuning ----
    // Walked in this order by the rarity roll.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TMap<EItemRarity, float> statRarityWeights;
    // The factor on a stat card's value; a missing rarity is 1.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TMap<EItemRarity, float> statRarityMultipliers;
    // A +2 weapon card, before luck.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float weaponRareChance = 0.2f;
    // A +3 weapon card, before luck.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float weaponLegendaryChance = 0.06f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TArray<TObjectPtr<UWeaponData>> weaponPool;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TArray<TObjectPtr<UStatUpgradeData>> statUpgradePool;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 choicesPerLevel = 3;
    // The curve: (1 + growth)^(L - 1) x ((L - 1) x increment + base).
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float baseExperience = 5.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float experienceIncrement = 6.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float experienceGrowth = 0.06f;
    // From this level on each sweet is worth a little less, so late levels stay earned.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 experienceDragStartLevel = 15;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float experienceDragPerLevel = 0.06f;
    // Set by the enemy spawner's sugar rush.
    float experienceMultiplier = 1.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float fallbackHeal = 30.f;
    // The coin card pays fallbackCoins + level x fallbackCoinsPerLevel.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 fallbackCoins = 15;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 fallbackCoinsPerLevel = 2;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 startingRerolls = 2;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 startingBanishes = 1;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 skipCoins = 25;
    // Multiplicative damage of the overflow card.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float fallbackDamageBonus = 0.03f;

    // ---- State ----
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    int32 level = 1;
    // Toward the next level.
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    float experience = 0.f;
    // Levels whose choice is still due.
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    int32 pendingLevelUps = 0;
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    TArray<FUpgradeChoice> currentChoices;
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    int32 rerolls = 0;
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    int32 banishes = 0;
    UPROPERTY(Transient)
    TSet<TObjectPtr<UWeaponData>> banishedWeapons;
    UPROPERTY(Transient)
    TSet<TObjectPtr<UStatUpgradeData>> banishedStats;
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    TMap<TObjectPtr<UStatUpgradeData>, int32> statStacks;
    // Every stat card taken, in order.
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    TArray<TObjectPtr<UStatUpgradeData>> statLog;
    // The value each card of statLog added.
    TArray<float> statValues;
    int32 overflowCount = 0;
    UPROPERTY(Transient)
    TObjectPtr<UWeaponComponent> weaponComponent;
    UPROPERTY(Transient)
    TObjectPtr<UPlayerStatsComponent> playerStats;
    UPROPERTY(Transient)
    TObjectPtr<UHealthComponent> healthComponent;
    UPROPERTY(Transient)
    TObjectPtr<UWalletComponent> walletComponent;
    UPROPERTY(Transient)
    TObjectPtr<UPickupSubsystem> pickupSubsystem;
    FDelegateHandle experienceCollectedHandle;
    bool bChoosingUpgrade = false;

private:
    // BuildCandidates' two halves.
    void AppendWeaponCards(TArray<FUpgradeChoice>& outChoices) const;
    void AppendStatCards(TArray<FUpgradeChoice>& outChoices) const;
    FUpgradeChoice MakeWeaponLevelCard(UWeaponData* weapon, int32 ownedLevel) const;
    FUpgradeChoice MakeStatCard(UStatUpgradeData* upgrade) const;
    // The final stat, or fallback without a stats component.
    float ReadStat(EPlayerStat stat, float fallback) const;
    int32 GetCoinCardAmount() const;
    // BanishChoice's fresh pool without what the other cards already offer.
    void BuildBanishReplacements(int32 choiceIndex, TArray<FUpgradeChoice>& outPool) const;
    static bool OffersTheSame(const FUpgradeChoice& poolEntry, const FUpgradeChoice& card);
    void AddStatCardTaken(UStatUpgradeData* upgrade, float value);
    // RestoreState's steps.
    void RestoreStatCards(const UJolletRunSave& save);
    void RestoreOverflow(const UJolletRunSave& save);
};
