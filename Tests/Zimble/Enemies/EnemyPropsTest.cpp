/*
 * Sends a single enemy toward a blocking prop and measures, tick by tick, how close the two
 * circles come. Each test ends its setup with TickProps and then drives the enemy subsystem by
 * hand in steps of a sixtieth of a second. The enemy is looked up again by id after a tick,
 * because an id stays with its enemy while a slot can pass to another.
 */
#include "Zimble/Cube/PropTestFixture.h"

using EnemyProps = FPropTest;

TEST_F(EnemyProps, AChaserSteersAroundABlockingPropAndNeverEndsATickInsideIt)
{
    AddHero(0, 0);
    UEnemyTypeData* Chaser = MakeType();
    Chaser->radius = 40.f;
    Chaser->moveSpeed = 300.f;
    const int32 Slot = SpawnArrived(Chaser, FVector2D(-1500, 0));
    const int32 Id = Enemies->GetEnemyId(Slot);
    ASSERT_TRUE(SpawnAt(AddKind(120.f, true), -800, 0));
    TickProps();
    double Widest = 0.0;
    for (int32 Frame = 0; Frame < 360; ++Frame)
    {
        Enemies->Tick(1.f / 60.f);
        const FVector2D Position = Enemies->positions[Enemies->FindEnemyById(Id)];
        // Prop radius 120 plus enemy radius 40 gives 160, the distance at which the circles just
        // touch.
        ASSERT_GE(FVector2D::Distance(Position, FVector2D(-800, 0)), 160.0 - 1e-3) << "frame " << Frame;
        Widest = FMath::Max(Widest, FMath::Abs(Position.Y));
    }
    EXPECT_GT(Enemies->positions[Enemies->FindEnemyById(Id)].X, -600.0) << "it got past the prop";
    EXPECT_GT(Widest, 100.0) << "it went round, not through";
}

TEST_F(EnemyProps, ASpinningEnemyBouncesOffABlockingProp)
{
    AddHero(0, 0);
    UEnemyTypeData* Spinner = MakeType();
    Spinner->ability = EEnemyAbility::Spin;
    Spinner->abilityRange = 800.f;
    Spinner->abilityCooldown = 2.f;
    Spinner->abilityRecovery = 0.5f;
    Spinner->abilitySpeed = 600.f;
    // Without walking speed, only the spin moves the enemy.
    Spinner->moveSpeed = 0.f;
    Spinner->radius = 40.f;
    const int32 Slot = SpawnArrived(Spinner, FVector2D(600, 0));
    const int32 Id = Enemies->GetEnemyId(Slot);
    ASSERT_TRUE(SpawnAt(AddKind(60.f, true), 350, 0));
    TickProps();
    bool bBounced = false;
    for (int32 Frame = 0; Frame < 40 && !bBounced; ++Frame)
    {
        Enemies->Tick(1.f / 60.f);
        const int32 Now = Enemies->FindEnemyById(Id);
        ASSERT_EQ(Enemies->abilityStates[Now], 2);
        // It sets off toward the hero, against X, and touches the prop at x = 450: 150 units, or
        // about 15 frames at 600 a second.
        bBounced = Enemies->abilityDirections[Now].X > 0.5;
        ASSERT_GE(FVector2D::Distance(Enemies->positions[Now], FVector2D(350, 0)), 100.0 - 1e-3);
    }
    ASSERT_TRUE(bBounced);
    const int32 Now = Enemies->FindEnemyById(Id);
    EXPECT_NEAR(Enemies->abilityDirections[Now].X, 1.0, 1e-6);
    EXPECT_NEAR(Enemies->velocities[Now].X, 600.0, 1e-3);
}
