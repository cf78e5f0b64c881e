/*
 * Answers what the next run looks like by setting this class's tuning against the player's
 * profile. The constructor seeds the roster and the difficulty rows. The modifier methods combine
 * a row with the candles that count, and the roster methods load the heroes and pass them through
 * IsCharacterUnlocked, which holds the unlock rules in one place. The settings object itself is
 * only read here. What changes is the shared profile, written by RefreshUnlockBadges and
 * UnlockEverything, so a caller sees the effect of either at once.
 */
#include "Core/JolletRunSettings.h"

#include "Core/JolletUserSettings.h"
#include "Player/CharacterData.h"
#include "Player/WeaponData.h"

ZE_BEGIN_REFLECT_STRUCT(FRunDifficultyModifiers)
ZE_PROPERTY(health)
ZE_PROPERTY(damage)
ZE_PROPERTY(spawnRate)
ZE_PROPERTY(coins)
ZE_END_REFLECT()

ZE_ENUM(ERunDifficulty, Calm, Normal, Spicy)

ZE_BEGIN_REFLECT(UJolletRunSettings, "Game", CLASS_None)
ZE_PROPERTY_EX(characters, CPF_Config, "")
ZE_PROPERTY_EX(lockedSlots, CPF_Config, "")
ZE_PROPERTY_EX(calm, CPF_Config, "")
ZE_PROPERTY_EX(normal, CPF_Config, "")
ZE_PROPERTY_EX(spicy, CPF_Config, "")
ZE_PROPERTY_EX(perCandle, CPF_Config, "")
ZE_PROPERTY_EX(maxCandles, CPF_Config, "")
ZE_END_REFLECT()

namespace
{
// Takes the same name twice, once for the package and once for the object in it: Tavio gives
// ".../DA_Character_Tavio.DA_Character_Tavio".
constexpr const TCHAR* RosterPathFormat = TEXT("/Game/00-Zimble/02-Blueprints/Characters/Players/Data/DA_Character_%s.DA_Character_%s");
// In display order; the first is the fallback hero.
constexpr const TCHAR* DefaultRoster[] = {TEXT("Tavio"), TEXT("Rensi"),  TEXT("Vimmi"),    TEXT("Tolbo"),
                                          TEXT("Selka"), TEXT("Dunmor"), TEXT("GiantCake")};
constexpr const TCHAR* HeroAssetPrefix = TEXT("DA_Character_");
// Has no "Character." prefix, so it cannot be mistaken for a hero's badge in newBadges.
const FName CandlesBadge(TEXT("Candles"));

FRunDifficultyModifiers MakeModifiers(float Health, float Damage, float SpawnRate, float Coins)
{
    FRunDifficultyModifiers Row;
    Row.health = Health;
    Row.damage = Damage;
    Row.spawnRate = SpawnRate;
    Row.coins = Coins;
    return Row;
}

// Asset name, "DA_Character_" and the selection, or the display name; case ignored.
bool MatchesSelection(const UCharacterData& Hero, const FString& Selection)
{
    const FString AssetName = Hero.GetName();
    return AssetName.Equals(Selection, ESearchCase::IgnoreCase) ||
           AssetName.Equals(FString(HeroAssetPrefix) + Selection, ESearchCase::IgnoreCase) ||
           Hero.displayName.ToString().Equals(Selection, ESearchCase::IgnoreCase);
}
} // namespace

UJolletRunSettings::UJolletRunSettings()
{
    // Only soft paths are stored, so building the settings loads no hero asset. LoadCharacters
    // does that when it is called.
    for (const TCHAR* Hero : DefaultRoster)
    {
        characters.Add(TSoftObjectPtr<UCharacterData>(FSoftObjectPath(FString::Printf(RosterPathFormat, Hero, Hero))));
    }
    calm = MakeModifiers(0.7f, 0.6f, 0.8f, 0.8f);
    normal = MakeModifiers(1.f, 1.f, 1.f, 1.f);
    spicy = MakeModifiers(1.35f, 1.4f, 1.25f, 1.3f);
    // These are additions per candle, not factors: 0.08 health means 8 percent of the base row
    // more for each candle.
    perCandle = MakeModifiers(0.08f, 0.06f, 0.05f, 0.05f);
}

const UJolletRunSettings* UJolletRunSettings::Get()
{
    return GetDefault<UJolletRunSettings>();
}

// Candles add up linearly and then scale the base row. With the constructor's values, Spicy with
// 10 candles gives health (1 + 10 * 0.08) * 1.35 = 2.43 and coins (1 + 10 * 0.05) * 1.3 = 1.95.
// With 15 candles and a maxCandles of 10 the result is the same.
FRunDifficultyModifiers UJolletRunSettings::GetModifiers(ERunDifficulty difficulty, int32 candles) const
{
    const FRunDifficultyModifiers& Base = difficulty == ERunDifficulty::Calm ? calm : difficulty == ERunDifficulty::Spicy ? spicy : normal;
    int32 Counted = FMath::Min(candles, maxCandles);
    // A negative count would push the factors below the base row, so it counts as no candles.
    if (Counted < 1)
    {
        Counted = 0;
    }
    const float K = float(Counted);
    return MakeModifiers((1.f + K * perCandle.health) * Base.health, (1.f + K * perCandle.damage) * Base.damage,
                         (1.f + K * perCandle.spawnRate) * Base.spawnRate, (1.f + K * perCandle.coins) * Base.coins);
}

FRunDifficultyModifiers UJolletRunSettings::GetRunModifiers() const
{
    return GetModifiers(ERunDifficulty(UJolletUserSettings::GetSelectedDifficulty()), GetSelectedCandles());
}

int32 UJolletRunSettings::GetSelectedCandles()
{
    const UJolletUserSettings* Profile = UJolletUserSettings::Get();
    // The smallest of the three wins: 8 selected with 5 unlocked and a maximum of 10 plays with 5.
    // The stored selection is left as it is, so it applies in full once more candles are unlocked.
    const int32 Candles = FMath::Min3(Profile->selectedCandles, Profile->unlockedCandles, Get()->maxCandles);
    return Candles < 1 ? 0 : Candles;
}

// Blocks while a hero that is not in memory yet is loaded. Skipped entries close up, so an index
// into the result need not match the index in characters.
TArray<UCharacterData*> UJolletRunSettings::LoadCharacters() const
{
    TArray<UCharacterData*> Heroes;
    Heroes.Reserve(characters.Num());
    for (const TSoftObjectPtr<UCharacterData>& Entry : characters)
    {
        UCharacterData* Hero = Entry.Get();
        if (!Hero && !Entry.IsNull())
        {
            Hero = Entry.LoadSynchronous();
        }
        if (Hero)
        {
            Heroes.Add(Hero);
        }
    }
    return Heroes;
}

UCharacterData* UJolletRunSettings::ResolveSelectedCharacter() const
{
    const TArray<UCharacterData*> Heroes = LoadCharacters();
    const UJolletUserSettings* Profile = UJolletUserSettings::Get();
    // An unset name becomes an empty string, so the text of the none name is never compared with
    // the heroes.
    const FString Selection = Profile->selectedCharacter.IsNone() ? FString() : Profile->selectedCharacter.ToString();
    if (!Selection.IsEmpty())
    {
        for (UCharacterData* Hero : Heroes)
        {
            if (MatchesSelection(*Hero, Selection))
            {
                if (IsCharacterUnlocked(Hero))
                {
                    return Hero;
                }
                // The first match decides. When that hero is locked the search ends and the
                // fallback below is used, which is returned without an unlock check. Keep a free
                // hero first in the roster.
                break;
            }
        }
    }
    return Heroes.Num() > 0 ? Heroes[0] : nullptr;
}

// Two gates, both of which must pass: the weapon's own boss count, then the heroes who start with
// it. A weapon that is no roster hero's starting weapon only has the first.
bool UJolletRunSettings::IsWeaponAvailable(const UWeaponData* weapon) const
{
    if (!weapon)
    {
        return false;
    }
    const UJolletUserSettings* Profile = UJolletUserSettings::Get();
    if (weapon->unlockBosses > 0 && !Profile->bEverythingUnlocked && Profile->bossesDefeated < weapon->unlockBosses)
    {
        return false;
    }
    for (const UCharacterData* Hero : LoadCharacters())
    {
        // One locked hero with this starting weapon is enough to withhold it, even if another hero
        // who starts with it is unlocked.
        if (Hero->startingWeapon == weapon && Hero->unlockRule != ECharacterUnlock::Free && !IsCharacterUnlocked(Hero))
        {
            return false;
        }
    }
    return true;
}

// knownUnlocks is what makes a badge appear once: a hero noted there is skipped, so a badge the
// player has cleared does not come back on the next call.
bool UJolletRunSettings::RefreshUnlockBadges() const
{
    UJolletUserSettings* Profile = UJolletUserSettings::Get();
    bool bRecorded = false;
    bool bBadged = false;
    for (const UCharacterData* Hero : LoadCharacters())
    {
        const FName HeroName = Hero->GetFName();
        if (!IsCharacterUnlocked(Hero) || Profile->knownUnlocks.Contains(HeroName))
        {
            continue;
        }
        Profile->knownUnlocks.Add(HeroName);
        bRecorded = true;
        // Free heroes are noted as known but get no badge, as the player did nothing to earn them.
        // A first call that finds only free heroes therefore saves and still returns false.
        if (Hero->unlockRule != ECharacterUnlock::Free)
        {
            Profile->newBadges.AddUnique(GetCharacterKey(Hero));
            bBadged = true;
        }
    }
    if (bRecorded)
    {
        Profile->SaveSettings();
    }
    return bBadged;
}

bool UJolletRunSettings::UnlockEverything() const
{
    UJolletUserSettings* Profile = UJolletUserSettings::Get();
    // Has to be set before RefreshUnlockBadges runs, because IsCharacterUnlocked reads it to let
    // the remaining heroes through.
    Profile->bEverythingUnlocked = true;
    if (Profile->unlockedCandles < maxCandles)
    {
        Profile->unlockedCandles = maxCandles;
        Profile->newBadges.AddUnique(CandlesBadge);
    }
    // RefreshUnlockBadges saves only when it notes a new hero, so the flag and the candles are
    // saved here first. Its result speaks of heroes alone; a new candles badge does not make it
    // true.
    Profile->SaveSettings();
    return RefreshUnlockBadges();
}

bool IsCharacterUnlocked(const UCharacterData* hero)
{
    if (!hero)
    {
        return false;
    }
    const UJolletUserSettings* Profile = UJolletUserSettings::Get();
    if (Profile->bEverythingUnlocked)
    {
        return true;
    }
    switch (hero->unlockRule)
    {
    case ECharacterUnlock::BossesDefeated:
        return Profile->bossesDefeated >= hero->unlockAmount;
    case ECharacterUnlock::SpicyVictory:
        return Profile->bSpicyVictory;
    case ECharacterUnlock::PadlockSpam:
        return Profile->padlockUnlocks.Contains(hero->GetFName());
    case ECharacterUnlock::Pacifist:
        return Profile->bPacifistDone;
    case ECharacterUnlock::CandleVictory:
        return Profile->bestCandleVictory >= hero->unlockAmount;
    // Free heroes end up here, and so does any rule without a case above. A new rule needs its own
    // case, or its heroes are open from the start.
    default:
        return true;
    }
}

FText GetUnlockProgressText(const UCharacterData* hero)
{
    if (!hero)
    {
        return FText::GetEmpty();
    }
    const UJolletUserSettings* Profile = UJolletUserSettings::Get();
    int32 Progress = 0;
    switch (hero->unlockRule)
    {
    case ECharacterUnlock::BossesDefeated:
        Progress = Profile->bossesDefeated;
        break;
    case ECharacterUnlock::CandleVictory:
        Progress = Profile->bestCandleVictory;
        break;
    // The other rules have no count to show.
    default:
        return FText::GetEmpty();
    }
    // Progress is capped at the goal: 7 bosses towards a goal of 5 reads "5 / 5".
    return FText::FromString(FString::Printf(TEXT("%d / %d"), FMath::Min(Progress, hero->unlockAmount), hero->unlockAmount));
}

FName GetCharacterKey(const UCharacterData* hero)
{
    // knownUnlocks holds the bare asset name while newBadges holds this prefixed key, so the two
    // lists cannot be searched with the same name.
    return hero ? FName(*(FString(TEXT("Character.")) + hero->GetName())) : NAME_None;
}
