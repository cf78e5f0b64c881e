/*
 * Turns collected experience into levels, and each level into a hand of cards to pick from,
 * reroll, banish from or skip. AddExperience banks level-ups in pendingLevelUps, TryOpenChoices
 * deals one hand at a time, and FinishChoice spends one level, then opens the next hand or
 * announces the close. Hands are drawn from the weapon and stat pools, minus what is maxed or
 * banished, and padded with fallback cards. BeginPlay has to come before RestoreState: it finds
 * the sibling components that restoring needs, and it resets the charges that restoring sets.
 */
#include "Player/ProgressionComponent.h"

#include "Core/JolletRunSave.h"
#include "Core/JolletRunSettings.h"
#include "Core/MathUtility.h"
#include "Enemies/PickupSubsystem.h"
#include "Feedback/GameEventSubsystem.h"
#include "GameFramework/Actor.h"
#include "GameFramework/World.h"
#include "Player/HealthComponent.h"
#include "Player/PlayerStatsComponent.h"
#include "Player/StatUpgradeData.h"
#include "Player/WalletComponent.h"
#include "Player/WeaponComponent.h"
#include "Player/WeaponData.h"
#include "UObject/Casts.h"
#include "UObject/SoftObjectPath.h"

#include <cmath>

ZE_BEGIN_REFLECT(UProgressionComponent, nullptr, CLASS_None)
ZE_PROPERTY(statRarityWeights)
ZE_PROPERTY(statRarityMultipliers)
ZE_PROPERTY(weaponRareChance)
ZE_PROPERTY(weaponLegendaryChance)
ZE_PROPERTY(weaponPool)
ZE_PROPERTY(statUpgradePool)
ZE_PROPERTY(choicesPerLevel)
ZE_PROPERTY(baseExperience)
ZE_PROPERTY(experienceIncrement)
ZE_PROPERTY(experienceGrowth)
ZE_PROPERTY(experienceDragStartLevel)
ZE_PROPERTY(experienceDragPerLevel)
ZE_PROPERTY(fallbackHeal)
ZE_PROPERTY(fallbackCoins)
ZE_PROPERTY(fallbackCoinsPerLevel)
ZE_PROPERTY(startingRerolls)
ZE_PROPERTY(startingBanishes)
ZE_PROPERTY(skipCoins)
ZE_PROPERTY(fallbackDamageBonus)
ZE_PROPERTY(level)
ZE_PROPERTY(experience)
ZE_PROPERTY(pendingLevelUps)
ZE_PROPERTY(currentChoices)
ZE_PROPERTY(rerolls)
ZE_PROPERTY(banishes)
ZE_PROPERTY_EX(banishedWeapons, CPF_Transient, "")
ZE_PROPERTY_EX(banishedStats, CPF_Transient, "")
ZE_PROPERTY(statStacks)
ZE_PROPERTY(statLog)
ZE_PROPERTY_EX(weaponComponent, CPF_Transient, "")
ZE_PROPERTY_EX(playerStats, CPF_Transient, "")
ZE_PROPERTY_EX(healthComponent, CPF_Transient, "")
ZE_PROPERTY_EX(walletComponent, CPF_Transient, "")
ZE_PROPERTY_EX(pickupSubsystem, CPF_Transient, "")
ZE_FUNCTION(AddExperience)
ZE_FUNCTION(ChooseUpgrade)
ZE_FUNCTION(RerollChoices)
ZE_FUNCTION(BanishChoice)
ZE_FUNCTION(SkipUpgrade)
ZE_FUNCTION(GetLevel)
ZE_FUNCTION(GetExperience)
ZE_FUNCTION(GetExperiencePercent)
ZE_FUNCTION(GetExperienceToNextLevel)
ZE_FUNCTION(GetRerolls)
ZE_FUNCTION(GetBanishes)
ZE_FUNCTION(GetSkipCoins)
ZE_FUNCTION(IsChoosingUpgrade)
ZE_END_REFLECT()

#define LOCTEXT_NAMESPACE "ZimbleProgression"

namespace
{
// A hand-edited save could name any level; past this the curve's need is no longer a number.
constexpr int32 MaxRestoredLevel = 10000;
// The rarity exponent stops at Legendary.
constexpr int32 MaxRarityPower = 4;
// Luck can lift a +2 or +3 weapon card only this far.
constexpr float MaxWeaponRareChance = 0.8f;
constexpr float MaxWeaponLegendaryChance = 0.5f;
// A heal card is offered only when the hero misses more than this.
constexpr float HealCardMissingHealth = 1.f;

FString StatNumber(EPlayerStat stat, EStatModifierMode mode, float value)
{
    if (IsMultiplicative(mode) || stat == EPlayerStat::Luck)
    {
        return FString::Printf(TEXT("%d"), FMath::RoundToInt(value * 100.f));
    }
    FString Number = FString::Printf(TEXT("%.1f"), value);
    Number.RemoveFromEnd(TEXT(".0"));
    return Number.Replace(TEXT("."), TEXT(","));
}

// The sign and the unit live in the pattern, around the bare number from StatNumber. Only
// MaxHealth, MoveSpeed and MagnetRadius change their wording with the mode.
FText StatPattern(EPlayerStat stat, bool bMultiplicative)
{
    switch (stat)
    {
    case EPlayerStat::MaxHealth:
        return bMultiplicative ? LOCTEXT("StatMaxHealthPct", "+{0} % de vie maximum")
                               : LOCTEXT("StatMaxHealth", "+{0} points de vie maximum");
    case EPlayerStat::HealthRegen:
        return LOCTEXT("StatRegen", "Régénère {0} point de vie par seconde");
    case EPlayerStat::Armor:
        return LOCTEXT("StatArmor", "+{0} d'armure");
    case EPlayerStat::MoveSpeed:
        return bMultiplicative ? LOCTEXT("StatMovePct", "+{0} % de vitesse de déplacement")
                               : LOCTEXT("StatMove", "+{0} de vitesse de déplacement");
    case EPlayerStat::Damage:
        return LOCTEXT("StatDamage", "+{0} % de dégâts pour toutes les armes");
    case EPlayerStat::AttackSpeed:
        return LOCTEXT("StatAttackSpeed", "Les armes tirent {0} % plus vite");
    case EPlayerStat::Area:
        return LOCTEXT("StatArea", "+{0} % de taille des zones et projectiles");
    case EPlayerStat::ProjectileCount:
        return LOCTEXT("StatProjectiles", "+{0} projectile(s) pour toutes les armes");
    case EPlayerStat::ProjectileSpeed:
        return LOCTEXT("StatProjectileSpeed", "+{0} % de vitesse des projectiles");
    case EPlayerStat::MagnetRadius:
        return bMultiplicative ? LOCTEXT("StatMagnetPct", "Attire les bonbons {0} % plus loin")
                               : LOCTEXT("StatMagnet", "+{0} cm d'attraction");
    case EPlayerStat::ExperienceGain:
        return LOCTEXT("StatExperience", "+{0} % d'expérience gagnée");
    case EPlayerStat::Luck:
        return LOCTEXT("StatLuck", "+{0} % de chance (raretés)");
    default:
        return LOCTEXT("StatGeneric", "+{0}");
    }
}

bool IsRealStat(EPlayerStat stat)
{
    return static_cast<uint8>(stat) < NumPlayerStats;
}

// Separates pool cards from the Heal, Coins and Overflow fallbacks, which carry neither pointer
// and therefore cannot be banished.
bool HoldsWeaponOrStat(const FUpgradeChoice& choice)
{
    return choice.weapon || choice.statUpgrade;
}

// Fisher-Yates from the last element down, on the game's generator.
void ShuffleCards(TArray<FUpgradeChoice>& cards)
{
    for (int32 Index = cards.Num() - 1; Index >= 1; --Index)
    {
        // Index itself is a valid draw. Without it no card could stay in its place, and the
        // possible orders would not be equally likely.
        const int32 Other = FMath::RandRange(0, Index);
        if (Other != Index)
        {
            cards.Swap(Index, Other);
        }
    }
}

// A random weapon or stat card of the pool, else its first entry (a fallback).
int32 PickReplacement(const TArray<FUpgradeChoice>& pool)
{
    int32 Offerable = 0;
    for (const FUpgradeChoice& Entry : pool)
    {
        Offerable += HoldsWeaponOrStat(Entry) ? 1 : 0;
    }
    // Index 0 exists only in a pool that has entries, so the caller must rule out an empty pool
    // first, as BanishChoice does.
    if (Offerable < 1)
    {
        return 0;
    }
    const int32 Wanted = FMath::RandRange(0, Offerable - 1);
    for (int32 Index = 0, Seen = 0; Index < pool.Num(); ++Index)
    {
        // Seen advances only on weapon and stat cards, because && stops early on a fallback.
        // Wanted therefore counts offerable cards, not pool positions.
        if (HoldsWeaponOrStat(pool[Index]) && Seen++ == Wanted)
        {
            return Index;
        }
    }
    return 0;
}

// The level rows' texts for the steps from ownedLevel to ownedLevel + levels.
FText LevelStepsText(const UWeaponData& weapon, int32 ownedLevel, int32 levels)
{
    TArray<FText> Steps;
    // Row n describes the step from level n + 1 to level n + 2. Owning level 3 and gaining 2 lists
    // rows 2 and 3; a row the weapon does not have is left out.
    for (int32 Row = ownedLevel - 1; Row <= ownedLevel + levels - 2; ++Row)
    {
        if (weapon.levelBonuses.IsValidIndex(Row))
        {
            Steps.Add(weapon.levelBonuses[Row].description);
        }
    }
    return FText::Join(FText::FromString(TEXT("\n")), Steps);
}
} // namespace

// Multiplies the weight by (1 + luck) once per rarity step, so rarer tiers gain more from luck. At
// luck 0.5 a rarity value of 4 turns weight 1 into 1.5^4, about 5.06, while value 0 keeps its
// weight. At luck -1 or lower the factor is 0, and since pow(0, 0) is 1, only value 0 keeps any
// weight.
float ApplyRarityScale(EItemRarity rarity, float weight, float luck)
{
    const int32 Power = FMath::Min(int32(static_cast<uint8>(rarity)), MaxRarityPower);
    return weight * std::pow(FMath::Max(luck + 1.f, 0.f), float(Power));
}

UProgressionComponent::UProgressionComponent()
{
    PrimaryComponentTick.bCanEverTick = false;
    // These defaults add up to 100, so at luck 0 they read as percents. The roll works with any
    // total, so one weight can be changed without adjusting the others.
    statRarityWeights.Add(EItemRarity::Common, 60.f);
    statRarityWeights.Add(EItemRarity::Uncommon, 24.f);
    statRarityWeights.Add(EItemRarity::Rare, 11.f);
    statRarityWeights.Add(EItemRarity::Epic, 4.f);
    statRarityWeights.Add(EItemRarity::Legendary, 1.f);
    statRarityMultipliers.Add(EItemRarity::Common, 1.f);
    statRarityMultipliers.Add(EItemRarity::Uncommon, 1.3f);
    statRarityMultipliers.Add(EItemRarity::Rare, 1.6f);
    statRarityMultipliers.Add(EItemRarity::Epic, 2.f);
    statRarityMultipliers.Add(EItemRarity::Legendary, 2.6f);
}

// A linear ramp times compound growth, both counted in steps above level 1, so level 1 needs
// exactly baseExperience. With a base of 10, an increment of 5 and a growth of 0.1, level 3 needs
// 1.1^2 * (2 * 5 + 10) = 24.2.
float UProgressionComponent::GetExperienceNeed(int32 fromLevel) const
{
    const double Steps = double(fromLevel) - 1.0;
    return float(std::pow(1.0 + double(experienceGrowth), Steps) * (Steps * double(experienceIncrement) + double(baseExperience)));
}

float UProgressionComponent::GetExperiencePercent() const
{
    // Uses the same floor of 1 as the loop in AddExperience, so the bar is full exactly when a
    // level is due, and a need of 0 cannot divide.
    return FMath::Clamp(experience / FMath::Max(GetExperienceNeed(level), 1.f), 0.f, 1.f);
}

float UProgressionComponent::ReadStat(EPlayerStat stat, float fallback) const
{
    // Callers pass the neutral value as fallback, 1 for a factor and 0 for luck, so an owner
    // without a stats component still earns experience and draws cards.
    return playerStats ? playerStats->GetStat(stat) : fallback;
}

void UProgressionComponent::AddExperience(int32 amount)
{
    if (amount < 1)
    {
        return;
    }
    // Each level past experienceDragStartLevel adds experienceDragPerLevel to the divisor. Ten
    // levels past it at 0.05 make 1.5, so 30 experience counts as 20 before the other factors.
    const float Drag = float(FMath::Max(level - experienceDragStartLevel, 0)) * experienceDragPerLevel + 1.f;
    const float Gain = float(amount) * ReadStat(EPlayerStat::ExperienceGain, 1.f) * experienceMultiplier / Drag;
    // A NaN or an infinity would stay in experience for good, and an infinite total would keep the
    // loop below adding level after level.
    if (!FMath::IsFinite(Gain))
    {
        return;
    }
    experience += Gain;
    const int32 LevelBefore = level;
    // A curve tuned to need nothing would otherwise never leave the loop.
    for (float Need = FMath::Max(GetExperienceNeed(level), 1.f); experience >= Need; Need = FMath::Max(GetExperienceNeed(level), 1.f))
    {
        // Experience is counted from the start of the current level, so the surplus carries over
        // and one large gain can raise several levels, each against its own need.
        experience -= Need;
        ++level;
        ++pendingLevelUps;
    }
    // One event for the whole gain, however many levels it brought, and fired before any hand
    // opens.
    if (level > LevelBefore)
    {
        const AActor* Owner = GetOwner();
        UGameEventSubsystem::Fire(this, EJolletEvent::LevelUp, Owner ? Owner->GetActorLocation() : FVector::ZeroVector);
    }
    TryOpenChoices();
}

void UProgressionComponent::HandleExperienceCollected(int32 amount)
{
    AddExperience(amount);
}

void UProgressionComponent::TryOpenChoices()
{
    // While a hand is open, further level-ups only wait in the counter; FinishChoice comes back
    // here for them.
    if (bChoosingUpgrade || pendingLevelUps < 1)
    {
        return;
    }
    // The hand is dealt and the flag raised before the broadcast, so a listener that answers at
    // once finds valid cards and is not turned away by ChooseUpgrade.
    GenerateChoices();
    bChoosingUpgrade = true;
    OnChoicesOpened.Broadcast(currentChoices);
}

void UProgressionComponent::GenerateChoices()
{
    TArray<FUpgradeChoice> Candidates;
    BuildCandidates(Candidates);
    // Shuffling and then taking from the front draws cards without repeats.
    ShuffleCards(Candidates);
    const int32 Wanted = FMath::Max(choicesPerLevel, 0);
    currentChoices.Reset();
    for (int32 Index = 0; Index < FMath::Min(Wanted, Candidates.Num()); ++Index)
    {
        currentChoices.Add(Candidates[Index]);
    }
    // Fallbacks fill only the room that is left, in the order BuildFallbacks lists them. With 3
    // wanted and one candidate, a wounded hero with a wallet gets that card, Heal and Coins. The
    // hand stays shorter when the fallbacks run out too.
    TArray<FUpgradeChoice> Fallbacks;
    BuildFallbacks(Fallbacks);
    for (int32 Index = 0; Index < Fallbacks.Num() && currentChoices.Num() < Wanted; ++Index)
    {
        currentChoices.Add(Fallbacks[Index]);
    }
}

void UProgressionComponent::BuildCandidates(TArray<FUpgradeChoice>& outChoices) const
{
    AppendWeaponCards(outChoices);
    AppendStatCards(outChoices);
}

void UProgressionComponent::AppendWeaponCards(TArray<FUpgradeChoice>& outChoices) const
{
    if (!weaponComponent)
    {
        return;
    }
    const UJolletRunSettings* RunSettings = UJolletRunSettings::Get();
    const int32 SlotCount = weaponComponent->GetWeapons().Num();
    for (UWeaponData* Weapon : weaponPool)
    {
        if (!Weapon)
        {
            continue;
        }
        const int32 Owned = weaponComponent->GetWeaponLevel(Weapon);
        // An owned weapon stays on offer until its top level, even with every slot taken; a new
        // one needs a free slot.
        const bool bEligible = Owned >= 1 ? Owned < Weapon->GetMaxLevel() : SlotCount < weaponComponent->maxWeapons;
        if (!bEligible || banishedWeapons.Contains(Weapon) || !RunSettings->IsWeaponAvailable(Weapon))
        {
            continue;
        }
        if (Owned >= 1)
        {
            outChoices.Add(MakeWeaponLevelCard(Weapon, Owned));
            continue;
        }
        FUpgradeChoice& Card = outChoices.AddDefaulted_GetRef();
        Card.type = EUpgradeChoiceType::NewWeapon;
        Card.weapon = Weapon;
        Card.newLevel = 1;
        Card.levelsGained = 1;
        // A new weapon shows its own rarity, whereas a level card shows the rarity it rolled.
        Card.rarity = Weapon->rarity;
        Card.title = Weapon->displayName;
        Card.description = Weapon->description;
        Card.maxLevel = Weapon->GetMaxLevel();
    }
}

FUpgradeChoice UProgressionComponent::MakeWeaponLevelCard(UWeaponData* weapon, int32 ownedLevel) const
{
    const float Luck = ReadStat(EPlayerStat::Luck, 0.f) + 1.f;
    // Luck holds 1 plus the stat here. It lifts the +2 chance in proportion but the +3 chance by
    // its square: a luck stat of 0.5 gives factors of 1.5 and 2.25, before the caps.
    const float Rare = FMath::Clamp(Luck * weaponRareChance, 0.f, MaxWeaponRareChance);
    const float Legendary = FMath::Clamp(Luck * Luck * weaponLegendaryChance, 0.f, MaxWeaponLegendaryChance);
    const float Draw = FMath::FRand();
    const int32 Room = weapon->GetMaxLevel() - ownedLevel;

    FUpgradeChoice Card;
    Card.type = EUpgradeChoiceType::WeaponLevel;
    Card.weapon = weapon;
    Card.maxLevel = weapon->GetMaxLevel();
    Card.levelsGained = 1;
    Card.rarity = EItemRarity::Common;
    // One draw is tested against stacked bands. With Legendary at 0.05 and Rare at 0.2, a draw
    // below 0.05 gains 3 levels, one from there up to 0.25 gains 2, and the rest gain 1. When Room
    // is too small for 3, a Legendary draw falls into the next band and gains 2, or 1 if only one
    // level is left, so the card never passes the weapon's top level.
    if (Room >= 3 && Draw < Legendary)
    {
        Card.levelsGained = 3;
        Card.rarity = EItemRarity::Legendary;
    }
    else if (Room >= 2 && Draw < Rare + Legendary)
    {
        Card.levelsGained = 2;
        Card.rarity = EItemRarity::Rare;
    }
    Card.newLevel = ownedLevel + Card.levelsGained;
    Card.title = FText::Format(LOCTEXT("WeaponLevelTitle", "{0} niv. {1}"), weapon->displayName, Card.newLevel);
    Card.description = LevelStepsText(*weapon, ownedLevel, Card.levelsGained);
    return Card;
}

void UProgressionComponent::AppendStatCards(TArray<FUpgradeChoice>& outChoices) const
{
    for (UStatUpgradeData* Upgrade : statUpgradePool)
    {
        if (!Upgrade || banishedStats.Contains(Upgrade))
        {
            continue;
        }
        const int32* Stacks = statStacks.Find(Upgrade);
        if (Stacks && *Stacks >= Upgrade->maxStacks)
        {
            continue;
        }
        // Rarity is rolled for each eligible card before the shuffle, so it has no influence on
        // whether the card is dealt.
        outChoices.Add(MakeStatCard(Upgrade));
    }
}

FUpgradeChoice UProgressionComponent::MakeStatCard(UStatUpgradeData* upgrade) const
{
    const int32* Stacks = statStacks.Find(upgrade);
    FUpgradeChoice Card;
    Card.type = EUpgradeChoiceType::Stat;
    Card.statUpgrade = upgrade;
    // The number of the copy this card would be: with two already taken it shows 3.
    Card.newLevel = (Stacks ? *Stacks : 0) + 1;
    Card.maxLevel = upgrade->maxStacks;
    Card.rarity = RollStatRarity();
    // A rarity missing from the map multiplies by 1. With the default multipliers, a value of 10
    // becomes 20 at Epic. A ProjectileCount card worth 1 stays 1 at Rare, floor(1.3 + 0.5), and
    // becomes 2 at Epic, floor(1.5 + 0.5), and at Legendary, floor(1.8 + 0.5).
    const float* Found = statRarityMultipliers.Find(Card.rarity);
    const float Multiplier = Found ? *Found : 1.f;
    // Whole projectiles: half the rarity bonus, rounded, never below the base value.
    Card.statValue = upgrade->stat == EPlayerStat::ProjectileCount
                         ? FMath::Max(std::floor(((Multiplier - 1.f) * 0.5f + 1.f) * upgrade->value + 0.5f), upgrade->value)
                         : Multiplier * upgrade->value;
    Card.title = upgrade->displayName;
    Card.description = FormatStatText(upgrade->stat, upgrade->mode, Card.statValue);
    return Card;
}

EItemRarity UProgressionComponent::RollStatRarity() const
{
    const float Luck = ReadStat(EPlayerStat::Luck, 0.f);
    float Total = 0.f;
    for (const auto& Pair : statRarityWeights)
    {
        Total += ApplyRarityScale(Pair.Key, Pair.Value, Luck);
    }
    // Weights are taken off the roll until it reaches 0 or less. With the default weights at luck
    // 0, a roll of 70 drops to 10 after Common and to -14 after Uncommon, which wins.
    float Roll = FMath::FRand() * Total;
    for (const auto& Pair : statRarityWeights)
    {
        Roll -= ApplyRarityScale(Pair.Key, Pair.Value, Luck);
        if (Roll <= 0.f)
        {
            return Pair.Key;
        }
    }
    // Reached when the map is empty, or when rounding leaves a sliver of the roll above 0.
    return EItemRarity::Common;
}

int32 UProgressionComponent::GetCoinCardAmount() const
{
    // With fallbackCoins at 20 and 5 per level, level 5 gives 45. ApplyChoice computes it afresh,
    // so the payout follows the level at the moment of the pick.
    return level * fallbackCoinsPerLevel + fallbackCoins;
}

// The order is a priority, since GenerateChoices takes these from the front. Each card is offered
// only when the component that ApplyChoice needs for it exists.
void UProgressionComponent::BuildFallbacks(TArray<FUpgradeChoice>& outChoices) const
{
    if (healthComponent && healthComponent->GetHealth() < healthComponent->GetMaxHealth() - HealCardMissingHealth)
    {
        FUpgradeChoice& Card = outChoices.AddDefaulted_GetRef();
        Card.type = EUpgradeChoiceType::Heal;
        Card.title = LOCTEXT("HealTitle", "Part de gâteau");
        Card.description = FText::Format(LOCTEXT("HealDescription", "Rend {0} points de vie."), FMath::RoundToInt(fallbackHeal));
    }
    if (walletComponent)
    {
        FUpgradeChoice& Card = outChoices.AddDefaulted_GetRef();
        Card.type = EUpgradeChoiceType::Coins;
        Card.title = LOCTEXT("CoinsTitle", "Tirelire");
        Card.description = FText::Format(LOCTEXT("CoinsDescription", "Gagne {0} pièces."), GetCoinCardAmount());
    }
    if (playerStats)
    {
        FUpgradeChoice& Card = outChoices.AddDefaulted_GetRef();
        Card.type = EUpgradeChoiceType::Overflow;
        Card.title = LOCTEXT("OverflowTitle", "Bougie en plus");
        Card.description = FormatStatText(EPlayerStat::Damage, EStatModifierMode::Multiplicative, fallbackDamageBonus);
    }
}

FText UProgressionComponent::FormatStatText(EPlayerStat stat, EStatModifierMode mode, float value)
{
    return FText::Format(StatPattern(stat, IsMultiplicative(mode)), FText::FromString(StatNumber(stat, mode, value)));
}

// Shared by a fresh pick and by a restored save. Both callers check upgrade and playerStats first,
// as neither is checked here.
void UProgressionComponent::AddStatCardTaken(UStatUpgradeData* upgrade, float value)
{
    // A card whose stat lies outside the table changes no stat, but it is still counted and
    // logged.
    if (IsRealStat(upgrade->stat))
    {
        playerStats->AddModifier(upgrade->stat, upgrade->mode, value);
    }
    statStacks.FindOrAdd(upgrade) += 1;
    // statLog and statValues grow in step, and WriteToSave pairs them by index. The value has to
    // be kept because it depends on the rarity rolled, which the upgrade asset alone cannot tell.
    statLog.Add(upgrade);
    statValues.Add(value);
}

void UProgressionComponent::ApplyChoice(const FUpgradeChoice& choice)
{
    switch (choice.type)
    {
    case EUpgradeChoiceType::NewWeapon:
    case EUpgradeChoiceType::WeaponLevel:
        if (weaponComponent)
        {
            // One call per level gained, so a +3 card calls three times; a card with levelsGained
            // below 1 still calls once.
            for (int32 Step = 0; Step < FMath::Max(choice.levelsGained, 1); ++Step)
            {
                weaponComponent->AddOrLevelUpWeapon(choice.weapon);
            }
        }
        break;
    case EUpgradeChoiceType::Stat:
        if (playerStats && choice.statUpgrade)
        {
            AddStatCardTaken(choice.statUpgrade, choice.statValue);
        }
        break;
    case EUpgradeChoiceType::Heal:
        if (healthComponent)
        {
            healthComponent->Heal(fallbackHeal);
        }
        break;
    case EUpgradeChoiceType::Coins:
        if (walletComponent && GetCoinCardAmount() >= 1)
        {
            walletComponent->AddCoins(GetCoinCardAmount());
        }
        break;
    case EUpgradeChoiceType::Overflow:
        if (playerStats)
        {
            playerStats->AddModifier(EPlayerStat::Damage, EStatModifierMode::Multiplicative, fallbackDamageBonus);
            // Counted apart from the stat cards because no upgrade asset stands behind this bonus;
            // the save carries the count alone.
            ++overflowCount;
        }
        break;
    }
}

void UProgressionComponent::ChooseUpgrade(int32 choiceIndex)
{
    if (!bChoosingUpgrade || !currentChoices.IsValidIndex(choiceIndex))
    {
        return;
    }
    // A copy: applying a card may reach back here through a listener.
    const FUpgradeChoice Choice = currentChoices[choiceIndex];
    // Applied before FinishChoice, which may deal the next hand at once: that hand must already
    // see the new weapon level or stack count.
    ApplyChoice(Choice);
    FinishChoice();
}

void UProgressionComponent::FinishChoice()
{
    currentChoices.Reset();
    // Lowered before TryOpenChoices, which would otherwise return without dealing.
    bChoosingUpgrade = false;
    pendingLevelUps = FMath::Max(pendingLevelUps - 1, 0);
    // The closing event waits until no level is left. With two level-ups pending, listeners hear
    // opened, opened, then closed.
    if (pendingLevelUps > 0)
    {
        TryOpenChoices();
        return;
    }
    OnChoicesClosed.Broadcast();
}

bool UProgressionComponent::RerollChoices()
{
    if (!bChoosingUpgrade || rerolls <= 0)
    {
        return false;
    }
    --rerolls;
    // The old hand is not excluded, so the same cards may come back, possibly with other rarities.
    GenerateChoices();
    // An index of -1 stands for the whole hand; BanishChoice passes the one slot it dealt with.
    OnChoicesChanged.Broadcast(currentChoices, -1);
    return true;
}

bool UProgressionComponent::OffersTheSame(const FUpgradeChoice& poolEntry, const FUpgradeChoice& card)
{
    // Only what a card offers is compared, not its rarity or rolled value. If just one of the two
    // holds a weapon, the pointers differ and the answer is no.
    if (poolEntry.weapon || card.weapon)
    {
        return poolEntry.weapon == card.weapon;
    }
    if (poolEntry.statUpgrade)
    {
        return poolEntry.statUpgrade == card.statUpgrade;
    }
    // Here poolEntry is a fallback, which matches only another fallback of the same type.
    return !card.statUpgrade && poolEntry.type == card.type;
}

void UProgressionComponent::BuildBanishReplacements(int32 choiceIndex, TArray<FUpgradeChoice>& outPool) const
{
    // The caller has already put the banished weapon or stat on its list, so BuildCandidates
    // leaves it out.
    BuildCandidates(outPool);
    BuildFallbacks(outPool);
    // Runs backwards because RemoveAt shifts the later entries down. The slot being replaced is
    // not compared, since its card is on the way out; the other cards of the hand must not appear
    // twice.
    for (int32 Entry = outPool.Num() - 1; Entry >= 0; --Entry)
    {
        for (int32 Card = 0; Card < currentChoices.Num(); ++Card)
        {
            if (Card != choiceIndex && OffersTheSame(outPool[Entry], currentChoices[Card]))
            {
                outPool.RemoveAt(Entry);
                break;
            }
        }
    }
}

bool UProgressionComponent::BanishChoice(int32 choiceIndex)
{
    if (!bChoosingUpgrade || banishes <= 0 || !currentChoices.IsValidIndex(choiceIndex) || !HoldsWeaponOrStat(currentChoices[choiceIndex]))
    {
        return false;
    }
    --banishes;
    // This refers into the hand itself, so it must be read before the slot is overwritten below.
    const FUpgradeChoice& Banished = currentChoices[choiceIndex];
    if (Banished.weapon)
    {
        banishedWeapons.Add(Banished.weapon);
    }
    if (Banished.statUpgrade)
    {
        banishedStats.Add(Banished.statUpgrade);
    }
    TArray<FUpgradeChoice> Pool;
    BuildBanishReplacements(choiceIndex, Pool);
    // An empty pool leaves the banished card on offer, its charge spent.
    if (!Pool.IsEmpty())
    {
        // Weapon and stat cards come first here; a fallback fills the slot only when none of them
        // is left.
        currentChoices[choiceIndex] = Pool[PickReplacement(Pool)];
    }
    OnChoicesChanged.Broadcast(currentChoices, choiceIndex);
    return true;
}

void UProgressionComponent::SkipUpgrade()
{
    if (!bChoosingUpgrade)
    {
        return;
    }
    if (walletComponent && skipCoins > 0)
    {
        walletComponent->AddCoins(skipCoins);
    }
    // A skip uses up the level just as a pick does.
    FinishChoice();
}

void UProgressionComponent::AddLevelUpCharges(int32 rerollsToAdd, int32 banishesToAdd)
{
    // Negative amounts count as 0, so this can never take charges away.
    rerolls += FMath::Max(rerollsToAdd, 0);
    banishes += FMath::Max(banishesToAdd, 0);
}

void UProgressionComponent::WriteToSave(UJolletRunSave* save) const
{
    if (!save)
    {
        return;
    }
    save->level = level;
    save->experience = experience;
    save->rerolls = rerolls;
    save->banishes = banishes;
    save->overflowCount = overflowCount;
    // Entries are appended to save->stats, so the save must arrive with that list empty or its
    // cards would be listed twice.
    for (int32 Index = 0; Index < statLog.Num(); ++Index)
    {
        // An empty log slot is skipped without shifting the others, as Index still pairs each card
        // with its own value.
        if (statLog[Index])
        {
            FRunSaveStat& Entry = save->stats.AddDefaulted_GetRef();
            Entry.upgrade = FSoftObjectPath(statLog[Index].Get());
            Entry.value = statValues.IsValidIndex(Index) ? statValues[Index] : 0.f;
        }
    }
}

void UProgressionComponent::RestoreState(const UJolletRunSave* save)
{
    if (!save)
    {
        return;
    }
    // The curve counts steps from level 1, so a saved level of 0 or less is raised to 1.
    level = FMath::Clamp(save->level, 1, MaxRestoredLevel);
    experience = FMath::IsFinite(save->experience) ? FMath::Max(save->experience, 0.f) : 0.f;
    rerolls = FMath::Max(save->rerolls, 0);
    banishes = FMath::Max(save->banishes, 0);
    // This adds to the current modifiers, stacks and log instead of replacing them, so restoring
    // twice would count each card twice.
    RestoreStatCards(*save);
    RestoreOverflow(*save);
}

void UProgressionComponent::RestoreStatCards(const UJolletRunSave& save)
{
    if (!playerStats)
    {
        return;
    }
    for (const FRunSaveStat& Entry : save.stats)
    {
        // The card may not be loaded yet on resume: load it, then make sure it is a card.
        UStatUpgradeData* Upgrade = Cast<UStatUpgradeData>(Entry.upgrade.TryLoad());
        if (Upgrade && FMath::IsFinite(Entry.value))
        {
            // Uses the saved value as it is, with no new rarity roll, so the hero gets back the
            // same bonus.
            AddStatCardTaken(Upgrade, Entry.value);
        }
    }
}

void UProgressionComponent::RestoreOverflow(const UJolletRunSave& save)
{
    const int32 Count = FMath::Max(save.overflowCount, 0);
    // One modifier for the lot: an edited count of millions must not mean millions of calls.
    if (playerStats && Count > 0)
    {
        // Three bonuses of 0.05 go in as a single 0.15, the same sum as three separate picks.
        playerStats->AddModifier(EPlayerStat::Damage, EStatModifierMode::Multiplicative, fallbackDamageBonus * float(Count));
    }
    overflowCount = Count;
}

void UProgressionComponent::BeginPlay()
{
    Super::BeginPlay();
    if (AActor* Owner = GetOwner())
    {
        // A component the owner lacks leaves its pointer null, which the methods above check
        // before use.
        weaponComponent = Owner->FindComponentByClass<UWeaponComponent>();
        playerStats = Owner->FindComponentByClass<UPlayerStatsComponent>();
        healthComponent = Owner->FindComponentByClass<UHealthComponent>();
        walletComponent = Owner->FindComponentByClass<UWalletComponent>();
    }
    pickupSubsystem = UWorld::GetSubsystem<UPickupSubsystem>(GetWorld());
    rerolls = startingRerolls;
    banishes = startingBanishes;
    if (pickupSubsystem)
    {
        // The handle is kept so that EndPlay can remove exactly this binding.
        experienceCollectedHandle =
            pickupSubsystem->OnExperienceCollected.AddUObject(this, &UProgressionComponent::HandleExperienceCollected);
    }
}

void UProgressionComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    // After this, experience collected in the world no longer reaches the component.
    if (pickupSubsystem)
    {
        pickupSubsystem->OnExperienceCollected.Remove(experienceCollectedHandle);
    }
    experienceCollectedHandle.Reset();
    Super::EndPlay(EndPlayReason);
}

#undef LOCTEXT_NAMESPACE
