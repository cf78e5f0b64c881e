/*
 * Checks the rules around using a special ability: cooldown, golden charge, refusals,
 * announcements, key input and the pawn's own copy of the ability. Most tests equip a blow, whose
 * damage, push and reach are easy to read from standing enemies, and record the component's events
 * while calling TryActivate(). A successful use starts the cooldown and spends the golden charge;
 * a refused one must leave both as they were. The last test uses a different fixture, because it
 * spawns the pawn from character data instead of equipping an ability by hand.
 */
#include "Input/InputInjection.h"
#include "Player/CharacterData.h"
#include "Player/HealthComponent.h"
#include "Player/SpecialAbility_Blow.h"
#include "PlayerTestFixture.h"
#include "SpecialAbilityTestFixture.h"

namespace
{
// Counts what the component announces.
struct FSpecialEvents
{
    // The handlers keep this pointer, so the recorder must stay at its address and outlive every
    // event broadcast while it is bound.
    explicit FSpecialEvents(USpecialAbilityComponent* Special)
    {
        Special->OnAbilityActivated.AddLambda([this] { ++Activations; });
        Special->OnGoldenArmedChanged.AddLambda([this](bool bArmed) { GoldenChanges.Add(bArmed); });
    }
    int32 Activations = 0;
    TArray<bool> GoldenChanges;
};
} // namespace

using SpecialAbilityComponent = FSpecialAbilityTest;

TEST_F(SpecialAbilityComponent, AGoldenBlowReachesTwiceAsFarForHalfAgainTheDamageAndIsSpentByOneUse)
{
    USpecialAbility_Blow* Blow = Equip<USpecialAbility_Blow>();
    // The rim enemy stands beyond the plain reach and inside the doubled one, so it tells the two
    // uses apart.
    const int32 Rim = SpawnEnemy(0.0, 1300.0);
    const int32 Centre = SpawnEnemy(0.0, 0.0);
    Ready();
    FSpecialEvents Events(Special);
    Special->SetGoldenArmed(true);

    ASSERT_TRUE(Special->TryActivate());
    const float Damage = HeroStat(EPlayerStat::Damage);
    // A plain blow takes 20, so a golden one takes 20 * 1.5 = 30, with no falloff in damage. Only
    // the push weakens with distance.
    EXPECT_FLOAT_EQ(HealthOf(Rim), 100.f - 30.f * Damage);
    EXPECT_FLOAT_EQ(HealthOf(Centre), 100.f - 30.f * Damage);
    // 40 % of the push at the rim, all of it at the centre (along +X for an enemy on the hero).
    EXPECT_NEAR(KnockbackOf(Rim).X, 0.0, 1e-3);
    EXPECT_NEAR(KnockbackOf(Rim).Y, 0.4 * 2600.0, 1e-2);
    EXPECT_NEAR(KnockbackOf(Centre).X, 2600.0, 1e-2);
    EXPECT_NEAR(KnockbackOf(Centre).Y, 0.0, 1e-3);

    EXPECT_FALSE(Special->IsGoldenArmed());
    EXPECT_EQ(Events.GoldenChanges, (TArray<bool>{true, false}));
    EXPECT_EQ(Events.Activations, 1);
    EXPECT_FLOAT_EQ(Special->GetCooldownRemaining(), Blow->cooldown);
    // The golden scales are written onto the ability object for the activation. Left there, they
    // would make the next plain use golden as well.
    EXPECT_FLOAT_EQ(Blow->radiusScale, 1.f);
    EXPECT_FLOAT_EQ(Blow->damageScale, 1.f);
    EXPECT_FALSE(Blow->bGolden);

    // The next use is a plain one: the rim is out of reach and the centre takes 20.
    Special->cooldownRemaining = 0.f;
    // No frame has run since the first blow, so the knockback has not moved either enemy and the
    // grids still match their positions.
    ASSERT_TRUE(Special->TryActivate());
    EXPECT_FLOAT_EQ(HealthOf(Rim), 100.f - 30.f * Damage);
    // 30 from the golden blow plus 20 from the plain one.
    EXPECT_FLOAT_EQ(HealthOf(Centre), 100.f - 50.f * Damage);
    EXPECT_EQ(Events.GoldenChanges.Num(), 2);
    EXPECT_EQ(Events.Activations, 2);
}

TEST_F(SpecialAbilityComponent, TheCooldownRunsInTheTickAndTheReadyPercentFollowsIt)
{
    EXPECT_FLOAT_EQ(Special->GetReadyPercent(), 1.f) << "no ability";
    Equip<USpecialAbility_Blow>()->cooldown = 8.f;
    ASSERT_TRUE(Special->TryActivate());
    EXPECT_FLOAT_EQ(Special->GetReadyPercent(), 0.f);
    Engine().StepGameTime(4.0);
    // Half of the 8 s has run. The tolerance of 0.01 allows 0.08 s for whole frames not adding up
    // to exactly 4 s.
    EXPECT_NEAR(Special->GetReadyPercent(), 0.5f, 0.01f);
    EXPECT_FALSE(Special->TryActivate());
    // The total of 8.1 s runs slightly past the cooldown, and the remainder must stop at 0 instead
    // of going negative.
    Engine().StepGameTime(4.1);
    EXPECT_FLOAT_EQ(Special->GetCooldownRemaining(), 0.f);
    EXPECT_TRUE(Special->TryActivate());
}

TEST_F(SpecialAbilityComponent, ArmingTwiceAnnouncesOnce)
{
    FSpecialEvents Events(Special);
    Special->SetGoldenArmed(true);
    Special->SetGoldenArmed(true);
    Special->SetGoldenArmed(false);
    EXPECT_EQ(Events.GoldenChanges, (TArray<bool>{true, false}));
}

// Prepare is a plain function pointer, so its lambdas cannot capture. They receive the hero and
// component as arguments, because the cases are built before a fixture exists.
struct FRefusalCase
{
    const char* Name;
    void (*Prepare)(APlayerCharacter& Hero, USpecialAbilityComponent& Special);
};

class SpecialAbilityRefusal : public FSpecialAbilityTest, public testing::WithParamInterface<FRefusalCase>
{
};

TEST_P(SpecialAbilityRefusal, RefusesAndKeepsTheGoldenCharge)
{
    Equip<USpecialAbility_Blow>();
    const int32 Enemy = SpawnEnemy(200.0, 0.0);
    Ready();
    FSpecialEvents Events(Special);
    Special->SetGoldenArmed(true);
    GetParam().Prepare(*Hero, *Special);
    // Read after Prepare, since one case sets a cooldown of its own, which the refusal must not
    // change.
    const float Cooldown = Special->GetCooldownRemaining();

    EXPECT_FALSE(Special->TryActivate());
    EXPECT_TRUE(Special->IsGoldenArmed());
    // The one change is the arming above; spending the charge would add a second.
    EXPECT_EQ(Events.GoldenChanges.Num(), 1);
    EXPECT_EQ(Events.Activations, 0);
    EXPECT_FLOAT_EQ(Special->GetCooldownRemaining(), Cooldown);
    EXPECT_FLOAT_EQ(HealthOf(Enemy), 100.f);
}

INSTANTIATE_TEST_SUITE_P(SpecialAbilityComponent, SpecialAbilityRefusal,
                         testing::Values(FRefusalCase{"WhileCoolingDown", [](APlayerCharacter&, USpecialAbilityComponent& Special)
                                                      { Special.cooldownRemaining = 0.5f; }},
                                         FRefusalCase{"WhileCrossingAnEdge", [](APlayerCharacter& Hero, USpecialAbilityComponent&)
                                                      { Hero.GetCubeTraversal()->bTraversing = true; }},
                                         FRefusalCase{"AfterDeath", [](APlayerCharacter& Hero, USpecialAbilityComponent&)
                                                      { Hero.healthComponent->Kill(); }},
                                         FRefusalCase{"WithoutAnAbility", [](APlayerCharacter&, USpecialAbilityComponent& Special)
                                                      { Special.ability = nullptr; }}),
                         [](const testing::TestParamInfo<FRefusalCase>& Info) { return std::string(Info.param.Name); });

TEST_F(SpecialAbilityComponent, TheSpecialKeyUsesTheAbility)
{
    Equip<USpecialAbility_Blow>();
    FSpecialEvents Events(Special);
    // A full tap: one frame with the key down and one after its release, with a single activation
    // over both.
    ZE::FInputInjector::KeyDown(EKeys::E);
    Engine().StepFrame();
    ZE::FInputInjector::KeyUp(EKeys::E);
    Engine().StepFrame();
    EXPECT_EQ(Events.Activations, 1);
    EXPECT_GT(Special->GetCooldownRemaining(), 0.f);
}

TEST_F(SpecialAbilityComponent, DeathStopsTheCooldown)
{
    Equip<USpecialAbility_Blow>();
    Special->cooldownRemaining = 5.f;
    Hero->healthComponent->Kill();
    // The cooldown runs in the component's tick, so switching the tick off at death freezes it at
    // 5 s.
    EXPECT_FALSE(Special->IsComponentTickEnabled());
    Engine().StepGameTime(1.0);
    EXPECT_FLOAT_EQ(Special->GetCooldownRemaining(), 5.f);
}

using HeroSpecialAbility = FPlayerTest;

TEST_F(HeroSpecialAbility, ThePawnPlaysWithItsOwnReadyCopyOfTheHerosAbility)
{
    UCharacterData* Data = NewObject<UCharacterData>(GetWorld());
    // The template belongs to the character data. An activation writes to fields of the ability
    // object, so the pawn needs a copy with the same settings and itself as outer.
    USpecialAbility_Blow* Template = NewObject<USpecialAbility_Blow>(Data);
    Template->cooldown = 8.f;
    Template->radius = 700.f;
    Data->specialAbility = Template;
    ASSERT_NE(SpawnPlayer(0.0, 0.0, Data), nullptr);

    const USpecialAbility_Blow* Copy = Cast<USpecialAbility_Blow>(Player->specialAbilityComponent->GetAbility());
    ASSERT_NE(Copy, nullptr);
    EXPECT_NE(Copy, Template);
    EXPECT_EQ(Copy->GetOuter(), Player);
    EXPECT_FLOAT_EQ(Copy->cooldown, 8.f);
    EXPECT_FLOAT_EQ(Copy->radius, 700.f);
    EXPECT_FLOAT_EQ(Player->specialAbilityComponent->GetCooldownRemaining(), 0.f);
}
