// The project's run tuning (the hero roster, the difficulty rows, the most candles that count)
// and the rules that turn the profile into a run: the hero played, the candles that apply, which
// heroes are unlocked and badged, which weapons may be offered. Read only through the class
// default object, which loads the "Game" config when first built; game thread only.
#pragma once

#include "CoreMinimal.h"
#include "Save/DeveloperSettings.h"
#include "UObject/SoftObjectPtr.h"

class UCharacterData;
class UWeaponData;

UENUM(BlueprintType)
enum class ERunDifficulty : uint8
{
    Calm = 0,
    Normal = 1,
    Spicy = 2,
};

USTRUCT(BlueprintType)
struct FRunDifficultyModifiers
{
    GENERATED_BODY(FRunDifficultyModifiers)

    // Enemy health, enemy damage and spawn rate are the spawner's; coins scale what a run banks.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float health = 1.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float damage = 1.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float spawnRate = 1.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float coins = 1.f;
};

UCLASS(config = Game)
class UJolletRunSettings : public UDeveloperSettings
{
public:
    GENERATED_BODY(UJolletRunSettings, UDeveloperSettings)
    UJolletRunSettings();

    // The class default object; never null.
    static const UJolletRunSettings* Get();

    // Calm for 0, Spicy for 2, Normal otherwise; candles up to maxCandles add perCandle each.
    FRunDifficultyModifiers GetModifiers(ERunDifficulty difficulty, int32 candles) const;
    // The profile's selected difficulty and candles.
    FRunDifficultyModifiers GetRunModifiers() const;
    // A selection above what is unlocked plays with the unlocked count.
    static int32 GetSelectedCandles();
    // The roster in order; entries that are empty, do not load or are no hero are left out.
    TArray<UCharacterData*> LoadCharacters() const;
    // The profile's hero when it is unlocked, else the first roster hero; null for an empty roster.
    UCharacterData* ResolveSelectedCharacter() const;
    // A weapon waiting for more bosses, or a locked hero's signature weapon, is not offered.
    bool IsWeaponAvailable(const UWeaponData* weapon) const;
    // Records newly unlocked heroes in the profile; true when one with an unlock rule was new.
    bool RefreshUnlockBadges() const;
    bool UnlockEverything() const;

    // ---- Config ----
    UPROPERTY(config, EditAnywhere)
    TArray<TSoftObjectPtr<UCharacterData>> characters;
    // Locked cards the hero selection shows after the heroes.
    UPROPERTY(config, EditAnywhere)
    int32 lockedSlots = 0;
    UPROPERTY(config, EditAnywhere)
    FRunDifficultyModifiers calm;
    UPROPERTY(config, EditAnywhere)
    FRunDifficultyModifiers normal;
    UPROPERTY(config, EditAnywhere)
    FRunDifficultyModifiers spicy;
    UPROPERTY(config, EditAnywhere)
    FRunDifficultyModifiers perCandle;
    UPROPERTY(config, EditAnywhere)
    int32 maxCandles = 10;
};

// The hero's unlock rule against the profile; false for null.
bool IsCharacterUnlocked(const UCharacterData* hero);
// "current / needed" for the bosses and candle rules, else empty.
FText GetUnlockProgressText(const UCharacterData* hero);
// "Character." and the hero asset's name: the profile's badge of a newly unlocked hero.
FName GetCharacterKey(const UCharacterData* hero);
