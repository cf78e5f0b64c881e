/*
 * Prepares the state that progression tests start from. SetUp spawns a hero, keeps pointers to its
 * components and clears its weapons and pools; the helpers then make weapons and cards in memory,
 * and GainLevel reaches the next offer through the ordinary AddExperience call.
 */
#include "ProgressionTestFixture.h"

#include "GameFramework/World.h"
#include "Player/PlayerStatsComponent.h"
#include "UObject/UObjectGlobals.h"

#include <cmath>

void FProgressionTest::SetUp()
{
    FPlayerTest::SetUp();
    // An ASSERT leaves only the function it stands in, so a fatal failure in the base SetUp must
    // be checked before Player is used.
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(SpawnPlayer(0, 0), nullptr);
    Progression = Player->progressionComponent;
    Weapons = Player->weaponComponent;
    Stats = Player->statsComponent;
    ASSERT_TRUE(Progression && Weapons && Stats);
    Weapons->weapons.Reset();
    Progression->weaponPool.Reset();
    Progression->statUpgradePool.Reset();
}

UWeaponData* FProgressionTest::MakeWeapon(int32 Rows, const TCHAR* Name) const
{
    UWeaponData* Weapon = NewObject<UWeaponData>(GetWorld());
    Weapon->displayName = FText::FromString(Name);
    Weapon->description = FText::FromString(FString(Name) + TEXT(" : nouvelle"));
    for (int32 Row = 0; Row < Rows; ++Row)
    {
        Weapon->levelBonuses.AddDefaulted_GetRef().description = FText::FromString(FString::Printf(TEXT("Row %d"), Row));
    }
    return Weapon;
}

UStatUpgradeData* FProgressionTest::MakeCard(EPlayerStat Stat, EStatModifierMode Mode, float Value, int32 MaxStacks) const
{
    UStatUpgradeData* Card = NewObject<UStatUpgradeData>(GetWorld());
    Card->stat = Stat;
    Card->mode = Mode;
    Card->value = Value;
    Card->maxStacks = MaxStacks;
    Card->displayName = FText::FromString(TEXT("Carte"));
    return Card;
}

void FProgressionTest::GainLevel()
{
    const float Missing = Progression->GetExperienceToNextLevel() - Progression->GetExperience();
    // Dividing allows for the gain stat, and rounding up keeps the whole number from falling
    // short: 5 missing at a gain of 1.1 is 4.55, so 5 is added.
    Progression->AddExperience(int32(std::ceil(Missing / Stats->GetStat(EPlayerStat::ExperienceGain))));
}

TArray<EUpgradeChoiceType> FProgressionTest::OfferTypes() const
{
    TArray<EUpgradeChoiceType> Types;
    for (const FUpgradeChoice& Card : Progression->GetCurrentChoices())
    {
        Types.Add(Card.type);
    }
    return Types;
}
