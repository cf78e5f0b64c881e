/*
 * Tests how orbiting blades, shields and pets behave: how many are drawn, where they stand, when
 * they hit and what feedback they give. Some tests add a weapon through AddSlot and run whole
 * frames with Step. Others build a slot of their own and call UpdateOrbitBlades, UpdateShield,
 * FirePet or Fire on it, which fixes the start state exactly. Either way the slot carries the
 * state between calls: orbitAngle, cooldownTimer and flyOutTime, where -1 means that no fly-out is
 * running.
 */
#include "WeaponTestFixture.h"

#include "Cube/PropSubsystem.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/CapsuleComponent.h"
#include "GameFramework/NiagaraComponent.h"
#include "GameFramework/PawnMovementComponent.h"
#include "GameFramework/StaticMeshComponent.h"
#include "GameFramework/World.h"

#include <cmath>

namespace
{
constexpr float Frame = 1.f / 60.f;

int32 VisibleCount(const TArray<TObjectPtr<UStaticMeshComponent>>& Visuals)
{
    int32 Count = 0;
    for (const UStaticMeshComponent* Visual : Visuals)
    {
        Count += Visual && Visual->IsVisible() ? 1 : 0;
    }
    return Count;
}
} // namespace

class OrbitModes : public FWeaponTest
{
protected:
    // A still blade at (orbitRadius, 0) that never flies out on its own.
    UWeaponData* MakeStillBlade()
    {
        UWeaponData* Blade = MakeWeapon(EWeaponFireMode::OrbitBlades);
        Blade->bladeMesh = Mesh;
        Blade->projectileCount = 1;
        // With no spin the angle stays at 0, so an enemy spawned at (170, 0) remains under the
        // blade.
        Blade->orbitSpeed = 0.f;
        Blade->orbitRadius = 170.f;
        Blade->bladeHitRadius = 50.f;
        Blade->baseDamage = 1.f;
        Blade->cooldown = 100.f;
        Blade->bladeKnockback = 0.f;
        return Blade;
    }

    // The reference points into the weapons array, so it must not be used after a reset or another
    // add, either of which can invalidate it.
    FWeaponSlot& AddSlot(UWeaponData* Weapon)
    {
        EXPECT_TRUE(Weapons->AddOrLevelUpWeapon(Weapon));
        return Weapons->weapons.Last();
    }

    void SetHeroVelocity(const FVector& Velocity) { Hero->GetMovementComponent()->Velocity = Velocity; }
};

// Blades stop at 10, shields and pets at 4, and shields and pets still show one when the
// projectile count is 0.
TEST_F(OrbitModes, TheCountOfBladesShieldsAndPetsFollowsTheProjectilesWithinTheirCaps)
{
    const struct
    {
        EWeaponFireMode Mode;
        int32 Projectiles;
        int32 Expected;
    } Cases[] = {
        {EWeaponFireMode::OrbitBlades, 12, 10}, {EWeaponFireMode::Shield, 6, 4}, {EWeaponFireMode::Pet, 6, 4},
        {EWeaponFireMode::Shield, 0, 1},        {EWeaponFireMode::Pet, 0, 1},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << int32(Case.Mode) << " with " << Case.Projectiles);
        Weapons->weapons.Reset();
        UWeaponData* Weapon = MakeWeapon(Case.Mode);
        Weapon->bladeMesh = Mesh;
        Weapon->projectileCount = Case.Projectiles;
        FWeaponSlot& Slot = AddSlot(Weapon);
        Step();
        const auto& Visuals = Case.Mode == EWeaponFireMode::OrbitBlades ? Slot.bladeVisuals : Slot.effectVisuals;
        EXPECT_EQ(VisibleCount(Visuals), Case.Expected);
    }
}

TEST_F(OrbitModes, ABladeHitsTheSameEnemyAgainOnlyAfterItsIntervalOrAFlyOut)
{
    UWeaponData* Blade = MakeStillBlade();
    // Half a second is 30 frames. The first hit takes the health from 100 to 99; 27 frames later
    // the blade is still barred, and after 4 more, 31 in all, it has hit again.
    Blade->bladeHitInterval = 0.5f;
    // Long enough that its extra turn keeps the blade on the enemy.
    Blade->flyOutDuration = 10.f;
    Blade->flyOutRadiusMultiplier = 1.f;
    const int32 Enemy = SpawnEnemy(170, 0);
    ASSERT_NE(Enemy, 0);
    Step();
    FWeaponSlot& Slot = AddSlot(Blade);
    Step();
    EXPECT_FLOAT_EQ(HealthOf(Enemy), 99.f);
    Step(27);
    EXPECT_FLOAT_EQ(HealthOf(Enemy), 99.f) << "within the interval";
    Step(4);
    EXPECT_FLOAT_EQ(HealthOf(Enemy), 98.f);
    Step(2);
    // A fly-out forgets every hit time.
    Slot.cooldownTimer = 0.f;
    Step();
    EXPECT_GE(Slot.flyOutTime, 0.f);
    EXPECT_FLOAT_EQ(HealthOf(Enemy), 97.f);
}

TEST_F(OrbitModes, AFlyOutWidensTheCirclePushesThreeTimesAndAddsOneTurn)
{
    UWeaponData* Blade = MakeStillBlade();
    Blade->flyOutDuration = 0.5f;
    Blade->flyOutRadiusMultiplier = 1.6f;
    Blade->bladeHeight = 55.f;
    FWeaponSlot& Slot = AddSlot(Blade);
    Slot.cooldownTimer = 0.f;
    Step(15);
    // Half-way: at the multiplier, half the extra turn done.
    EXPECT_NEAR(Slot.flyOutTime, 0.25f, 1e-4);
    // remainder folds the difference into -180 to 180, so an angle of 180, -180 or 540 passes
    // alike.
    EXPECT_NEAR(std::remainder(Slot.orbitAngle - 180.0, 360.0), 0.0, 1e-2);
    const FFacePoint P = Enemies->GetPlayerFacePoint();
    // At 180 degrees the blade stands opposite its start, at -272 along the face's X axis (170 *
    // 1.6), and is then raised by 55 along world Z.
    const FVector Expected = Cube->FacePointToWorld(FFacePoint(P.face, P.position + FVector2D(-170.0 * 1.6, 0.0))) + FVector(0, 0, 55);
    ASSERT_EQ(Slot.bladeVisuals.Num(), 1);
    EXPECT_LT((Slot.bladeVisuals[0]->GetComponentLocation() - Expected).Size(), 0.5);
    // That makes 31 frames, one more than the duration, so rounding in the summed time cannot
    // leave the fly-out unfinished.
    Step(16);
    EXPECT_FLOAT_EQ(Slot.flyOutTime, -1.f);
    EXPECT_NEAR(std::remainder(Slot.orbitAngle, 360.0), 0.0, 1e-2) << "exactly one extra turn";

    const struct
    {
        const char* What;
        float FlyOutTime;
        float Push;
    } Cases[] = {{"at rest", -1.f, 300.f}, {"flying out", 0.1f, 900.f}};
    Weapons->weapons.Reset();
    Blade->flyOutDuration = 10.f;
    // The push one blade hit adds to an enemy's knockback, beside the hit's own stagger.
    auto PushOf = [&](float Knockback, float FlyOutTime)
    {
        Enemies->ClearAllEnemies();
        const int32 Id = SpawnEnemy(P.position.X + 170.0, P.position.Y);
        Step();
        Blade->bladeKnockback = Knockback;
        FWeaponSlot Probe;
        Probe.weapon = Blade;
        // Keeps the update from starting a fly-out itself, so flyOutTime alone decides between the
        // two cases.
        Probe.cooldownTimer = 100.f;
        Probe.flyOutTime = FlyOutTime;
        const int32 Enemy = Enemies->FindEnemyById(Id);
        const FVector2D Before = Enemies->knockbacks[Enemy];
        Weapons->UpdateOrbitBlades(Probe, Weapons->ComputeSlotStats(Probe), 0.f);
        return (Enemies->knockbacks[Enemy] - Before).X;
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        // Subtracting a run with no blade knockback cancels the hit's own stagger and leaves the
        // blade's share: 300 at rest, 3 * 300 = 900 in a fly-out.
        EXPECT_NEAR(PushOf(300.f, Case.FlyOutTime) - PushOf(0.f, Case.FlyOutTime), Case.Push, 0.5);
    }
}

// The expected bonus is speed / 600, capped at 1.5: 300 gives 0.5, 900 reaches the cap and 1800
// stays on it.
TEST_F(OrbitModes, TheHerosSpeedRaisesBladeDamageUpToItsCap)
{
    const struct
    {
        double Speed;
        float Bonus;
    } Cases[] = {{0.0, 0.f}, {300.0, 0.5f}, {900.0, 1.5f}, {1800.0, 1.5f}};
    UWeaponData* Blade = MakeStillBlade();
    Blade->baseDamage = 10.f;
    Blade->speedDamageBonus = 0.3f;
    Blade->orbitSpeed = 100.f;
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Speed);
        Enemies->ClearAllEnemies();
        // Read again for each case, because the velocity set in the one before can move the hero
        // during Step.
        const FFacePoint P = Enemies->GetPlayerFacePoint();
        const int32 Id = SpawnEnemy(P.position.X + 170.0, P.position.Y);
        Step();
        SetHeroVelocity(FVector(Case.Speed, 0.0, 0.0));
        FWeaponSlot Probe;
        Probe.weapon = Blade;
        Probe.cooldownTimer = 100.f;
        Weapons->UpdateOrbitBlades(Probe, Weapons->ComputeSlotStats(Probe), 0.1f);
        // At speed 900 the damage is 10 * (1 + 0.3 * 1.5) = 14.5, leaving 85.5 health. The spin
        // uses a factor of 0.6 in place of the weapon's 0.3: 0.1 s at 100 degrees per second
        // becomes 10 * 1.9 = 19 degrees.
        EXPECT_NEAR(HealthOf(Id), 100.f - 10.f * (1.f + 0.3f * Case.Bonus), 1e-3);
        EXPECT_NEAR(Probe.orbitAngle, 0.1f * 100.f * (1.f + 0.6f * Case.Bonus), 1e-3);
    }
}

// A fly-out's progress is measured against its duration, so a duration of 0 risks a division by
// zero, and a NaN would then spread from the angle to the blade's position. Both are checked after
// the fly-out has ended.
TEST_F(OrbitModes, AZeroOrNegativeFlyOutDurationEndsAtOnceWithFiniteAngles)
{
    for (const float Duration : {0.f, -1.f})
    {
        SCOPED_TRACE(Duration);
        Weapons->weapons.Reset();
        UWeaponData* Blade = MakeStillBlade();
        Blade->flyOutDuration = Duration;
        FWeaponSlot& Slot = AddSlot(Blade);
        Slot.cooldownTimer = 0.f;
        Step(4);
        EXPECT_TRUE(std::isfinite(Slot.orbitAngle));
        EXPECT_FLOAT_EQ(Slot.flyOutTime, -1.f);
        ASSERT_EQ(Slot.bladeVisuals.Num(), 1);
        EXPECT_FALSE(Slot.bladeVisuals[0]->GetComponentLocation().ContainsNaN());
    }
}

TEST_F(OrbitModes, BladesAreDestroyedWithTheirTrailsWhenTheCountFalls)
{
    UWeaponData* Blade = MakeStillBlade();
    Blade->projectileCount = 3;
    FWeaponSlot& Slot = AddSlot(Blade);
    Slot.loadedBladeTrail = MakeEffect();
    Step();
    ASSERT_EQ(Slot.bladeVisuals.Num(), 3);
    ASSERT_EQ(Slot.bladeTrails.Num(), 3);
    // Weak pointers, since the step below destroys these components and a plain pointer could
    // dangle.
    TWeakObjectPtr<UStaticMeshComponent> Last = Slot.bladeVisuals[2].Get();
    TWeakObjectPtr<UNiagaraComponent> LastTrail = Slot.bladeTrails[2].Get();
    ASSERT_TRUE(Last && LastTrail);
    EXPECT_EQ(Last->GetOwner(), Hero);
    EXPECT_TRUE(LastTrail->IsAttachedTo(Last.Get()));
    EXPECT_EQ(LastTrail->GetRelativeLocation(), FVector(45, 0, 0));

    Blade->projectileCount = 1;
    Step();
    EXPECT_EQ(Slot.bladeVisuals.Num(), 1);
    EXPECT_EQ(Slot.bladeTrails.Num(), 1);
    // A destroyed component may linger until it is collected, so being marked for destruction is
    // accepted too.
    EXPECT_TRUE(!Last.IsValid() || Last->IsBeingDestroyed());
    EXPECT_TRUE(!LastTrail.IsValid() || LastTrail->IsBeingDestroyed());
}

TEST_F(OrbitModes, DuringARollBladesCircleTheHeroInWorldSpaceAndHitNothing)
{
    UWeaponData* Blade = MakeStillBlade();
    Blade->projectileCount = 2;
    Blade->orbitSpeed = 180.f;
    Blade->bladeHeight = 40.f;
    // One enemy on each side, under each blade's starting place, so a hit by either blade would
    // show in the summed health.
    const int32 Enemy = SpawnEnemy(170, 0);
    const int32 Other = SpawnEnemy(-170, 0);
    Step();
    FWeaponSlot& Slot = AddSlot(Blade);
    Step();
    const float HealthBefore = HealthOf(Enemy) + HealthOf(Other);
    ASSERT_TRUE(Cube->RequestEdgeCrossing(FVector2D(1, 0)));
    Step();
    ASSERT_TRUE(Cube->IsRotating());
    for (int32 Frames = 0; Frames < 5 && Cube->IsRotating(); ++Frames)
    {
        const FVector Root = Hero->GetRootComponent()->GetComponentLocation();
        // The root is at the capsule's centre, so half the capsule's height down gives the feet,
        // from which bladeHeight is measured.
        const double Feet = Root.Z - Hero->GetCapsuleComponent()->GetScaledCapsuleHalfHeight();
        for (int32 Index = 0; Index < 2; ++Index)
        {
            // Two blades stand 180 degrees apart. At angle 0 they would be at X + 170 and X - 170
            // from the hero in world axes, not in the axes of a face.
            const double Angle = FMath::DegreesToRadians(Index * 180.0 + Slot.orbitAngle);
            const FVector Expected(Root.X + std::cos(Angle) * 170.0, Root.Y + std::sin(Angle) * 170.0, Feet + 40.0);
            EXPECT_LT((Slot.bladeVisuals[Index]->GetComponentLocation() - Expected).Size(), 0.5) << Index;
            EXPECT_TRUE(Slot.bladeVisuals[Index]->IsVisible());
        }
        Step();
    }
    EXPECT_FLOAT_EQ(HealthOf(Enemy) + HealthOf(Other), HealthBefore);
}

TEST_F(OrbitModes, ShieldsTurnTowardsTheWalkAndStayWhenTheHeroStands)
{
    const struct
    {
        const char* What;
        // The second case moves at a speed of about 0.7, from (0.5, 0.5), and still counts as
        // standing.
        FVector Velocity;
        bool bTurns;
    } Cases[] = {{"walking", FVector(0, 300, 0), true}, {"standing", FVector(0.5, 0.5, 0), false}};
    // Far beyond the look radius: the shields follow the walk.
    ASSERT_NE(SpawnEnemy(3000, 3000), 0);
    Step();
    UWeaponData* Shield = MakeWeapon(EWeaponFireMode::Shield);
    Shield->range = 500.f;
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        FWeaponSlot Slot;
        Slot.weapon = Shield;
        Slot.orbitAngle = 30.f;
        SetHeroVelocity(Case.Velocity);
        const FVector2D Walk = Cube->WorldDirectionToFace(Enemies->GetPlayerFacePoint().face, Case.Velocity);
        const float Wanted = FMath::RadiansToDegrees(float(std::atan2(Walk.Y, Walk.X)));
        const FWeaponSlotStats Stats = Weapons->ComputeSlotStats(Slot);
        Weapons->UpdateShield(Slot, Stats, 0.1f);
        const float Turned = FMath::Abs(FMath::UnwindDegrees(Slot.orbitAngle - 30.f));
        if (Case.bTurns)
        {
            // At most 540 degrees per second, then onto the heading.
            EXPECT_NEAR(Turned, FMath::Min(54.f, FMath::Abs(FMath::UnwindDegrees(Wanted - 30.f))), 1e-3);
            // Ten more updates allow 540 degrees, more than the 180 that a heading can need at
            // most, so the shields must have arrived and stopped there.
            for (int32 Tick = 0; Tick < 10; ++Tick)
            {
                Weapons->UpdateShield(Slot, Stats, 0.1f);
            }
            EXPECT_NEAR(FMath::UnwindDegrees(Slot.orbitAngle - Wanted), 0.f, 1e-3);
        }
        else
        {
            EXPECT_FLOAT_EQ(Turned, 0.f);
        }
    }
}

TEST_F(OrbitModes, ShieldsWaitForAnEnemyWithoutStartingTheirCooldownAndBlockShots)
{
    UWeaponData* Shield = MakeWeapon(EWeaponFireMode::Shield);
    Shield->bladeMesh = Mesh;
    Shield->projectileCount = 1;
    Shield->auraRadius = 70.f;
    Shield->orbitRadius = 140.f;
    Shield->baseDamage = 8.f;
    Shield->cooldown = 1.2f;
    FWeaponSlot& Slot = AddSlot(Shield);
    // A second passes with no enemy. The timer stays at or below 0, so the shield is ready when
    // one comes and does not first wait out its 1.2 s.
    Step(60);
    EXPECT_EQ(Weapons->GetShotsFired(), 0);
    EXPECT_LE(Slot.cooldownTimer, 0.f);

    // An enemy shot where the shield stands is cleared on the next tick.
    Step();
    const FVector2D Centre = Enemies->GetPlayerFacePoint().position + FVector2D(140, 0).GetRotated(Slot.orbitAngle);
    FProjectileParams EnemyShot = Shot(Centre.X, Centre.Y);
    EnemyShot.team = EProjectileTeam::Enemy;
    EnemyShot.speed = 0.f;
    ASSERT_NE(Fire(EnemyShot), INDEX_NONE);
    Step();
    EXPECT_EQ(Projectiles->GetProjectileCount(), 0);

    // The shield turns to face the enemy, then pulses it.
    const int32 Enemy = SpawnEnemy(0, 160);
    ASSERT_NE(Enemy, 0);
    // At 540 degrees per second even a half turn takes 20 frames, which leaves time for a pulse.
    // The enemy at 160 is then 20 from the shield's centre, inside its radius of 70.
    Step(30);
    EXPECT_GE(Weapons->GetShotsFired(), 1);
    EXPECT_LT(HealthOf(Enemy), 100.f);
}

TEST_F(OrbitModes, PetsNeedACrowdAndShootersATargetOfTheirOwn)
{
    const struct
    {
        const char* What;
        bool bShooting;
        bool bExpected;
    } Cases[] = {{"shooting pets with no enemy in any pet's range", true, false}, {"breathing pets", false, true}};
    FWeaponSlot Empty;
    Empty.weapon = MakeWeapon(EWeaponFireMode::Pet);
    EXPECT_FALSE(Weapons->FirePet(Empty, Weapons->ComputeSlotStats(Empty))) << "no cluster";
    // Within range of the hero, beyond it from the one pet at (130, 0).
    const FVector2D P = Enemies->GetPlayerFacePoint().position;
    // 890 from the hero is inside the range of 900, but the pet stands 130 on the other side, 1020
    // away.
    ASSERT_NE(SpawnEnemy(P.X - 890.0, P.Y), 0);
    Step();
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        Projectiles->ClearAllProjectiles();
        FWeaponSlot Slot;
        Slot.weapon = MakeWeapon(EWeaponFireMode::Pet);
        Slot.weapon->range = 900.f;
        Slot.weapon->orbitRadius = 130.f;
        // The projectile mesh selects the attack: with one the pets shoot and need a target in
        // their own range, without one they breathe and a crowd in the hero's range is enough.
        // Neither case leaves a projectile behind.
        Slot.weapon->projectileMesh = Case.bShooting ? Mesh : nullptr;
        EXPECT_EQ(Weapons->FirePet(Slot, Weapons->ComputeSlotStats(Slot)), Case.bExpected);
        EXPECT_EQ(Projectiles->GetProjectileCount(), 0);
    }
}

TEST_F(OrbitModes, ShootingPetsFireFromTheirSeatsAtTheNearestEnemy)
{
    const FVector2D P = Enemies->GetPlayerFacePoint().position;
    ASSERT_NE(SpawnEnemy(P.X, P.Y + 500.0), 0);
    Step();
    FWeaponSlot Slot;
    Slot.weapon = MakeWeapon(EWeaponFireMode::Pet);
    // Two pets sit half a turn apart, at 130 and -130 on the X axis, and each fires one shot from
    // its seat.
    Slot.weapon->projectileCount = 2;
    Slot.weapon->orbitRadius = 130.f;
    ASSERT_TRUE(Weapons->FirePet(Slot, Weapons->ComputeSlotStats(Slot)));
    ASSERT_EQ(Projectiles->GetProjectileCount(), 2);
    EXPECT_LT((Projectiles->positions[0] - (P + FVector2D(130, 0))).Size(), 1.0);
    EXPECT_LT((Projectiles->positions[1] - (P + FVector2D(-130, 0))).Size(), 1.0);
    EXPECT_FLOAT_EQ(Slot.petAttackAge, 0.f);
}

TEST_F(OrbitModes, TheBreathBurnsWhatItTouchesKeepingTheStrongerAndLongerBurn)
{
    const FVector2D P = Enemies->GetPlayerFacePoint().position;
    // The crowd is the pair ahead of the pet at (150, 0); the third enemy is in reach but beside it.
    const int32 Front = SpawnEnemy(P.X + 400.0, P.Y);
    ASSERT_NE(SpawnEnemy(P.X + 450.0, P.Y + 50.0), 0);
    const int32 Aside = SpawnEnemy(P.X + 150.0, P.Y - 250.0);
    Step();
    UWeaponData* Dragon = MakeWeapon(EWeaponFireMode::Pet);
    Dragon->projectileMesh = nullptr;
    Dragon->baseDamage = 6.f;
    Dragon->spreadAngle = 40.f;
    // The front enemy is 250 ahead of the pet, within this reach. The one aside is also 250 away
    // but at 90 degrees to the breath, far outside a spread of 40.
    Dragon->auraRadius = 300.f;
    Dragon->orbitRadius = 150.f;
    Dragon->burnDamageRatio = 0.5f;
    Dragon->burnDuration = 3.f;
    Dragon->range = 900.f;
    FWeaponSlot Slot;
    Slot.weapon = Dragon;
    const FWeaponSlotStats Stats = Weapons->ComputeSlotStats(Slot);

    const struct
    {
        const char* What;
        float Rate, Time;
        float ExpectRate, ExpectTime;
    } Cases[] = {
        {"a fresh burn", 0.f, 0.f, 3.f, 3.f},
        {"a weaker, shorter burn is raised", 1.f, 1.f, 3.f, 3.f},
        {"a stronger, longer burn stays", 10.f, 5.f, 10.f, 5.f},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        const int32 Enemy = Enemies->FindEnemyById(Front);
        ASSERT_NE(Enemy, INDEX_NONE);
        Enemies->burnDamages[Enemy] = Case.Rate;
        Enemies->burnTimers[Enemy] = Case.Time;
        // Health carries over between the cases, so each hit is measured from here: 100, 94, 88.
        // No frame runs in between, so the burn itself takes nothing.
        const float Before = HealthOf(Front);
        ASSERT_TRUE(Weapons->FirePet(Slot, Stats));
        EXPECT_FLOAT_EQ(HealthOf(Front), Before - 6.f);
        // Rate and time are each kept at the larger of the old and the new value: 1 and 1 rise to
        // 3 and 3, while 10 and 5 stay.
        EXPECT_FLOAT_EQ(Enemies->burnDamages[Enemy], Case.ExpectRate);
        EXPECT_FLOAT_EQ(Enemies->burnTimers[Enemy], Case.ExpectTime);
    }
    EXPECT_FLOAT_EQ(HealthOf(Aside), 100.f) << "outside the breath's cone";
    EXPECT_FLOAT_EQ(Enemies->burnTimers[Enemies->FindEnemyById(Aside)], 0.f);
}

TEST_F(OrbitModes, AFlyOutRingsAndMovesTheCameraAndBladesCutPropsOnTheirPropTicks)
{
    UFeedbackSubsystem* Feedback = DrawingFeedback(GetWorld());
    ASSERT_NE(Feedback, nullptr);
    // Under the still blade at (170, 0).
    ASSERT_TRUE(SpawnCrate(170, 0, 100.f));
    UWeaponData* Blade = MakeStillBlade();
    Blade->flyOutDuration = 10.f;
    Blade->flyOutRadiusMultiplier = 1.f;
    FWeaponSlot& Slot = AddSlot(Blade);
    Slot.cooldownTimer = 100.f;
    // A timer at 0 makes the first update a prop tick, which costs the crate 1 health. The second
    // update comes one frame later, well short of 0.3 s.
    Slot.bladePropTimer = 0.f;
    const FWeaponSlotStats Stats = Weapons->ComputeSlotStats(Slot);
    Feedback->ClearAll();
    const int32 MomentsBefore = Feedback->GetCameraMomentList().Num();
    Weapons->UpdateOrbitBlades(Slot, Stats, Frame);
    EXPECT_FLOAT_EQ(CrateHealth(), 99.f) << "a prop tick";
    Weapons->UpdateOrbitBlades(Slot, Stats, Frame);
    EXPECT_FLOAT_EQ(CrateHealth(), 99.f) << "the next comes 0.3 s later";
    EXPECT_TRUE(Feedback->GetRings().IsEmpty());

    // With the cooldown run out, the next update starts the fly-out, and that is what draws the
    // ring and adds the camera moment; cutting the crate drew no ring.
    Slot.cooldownTimer = 0.f;
    Weapons->UpdateOrbitBlades(Slot, Stats, Frame);
    ASSERT_GE(Slot.flyOutTime, 0.f);
    EXPECT_EQ(Feedback->GetRings().Num(), 1);
    EXPECT_EQ(Feedback->GetCameraMomentList().Num(), MomentsBefore + 1);
}

TEST_F(OrbitModes, AShieldThatHitsRingsAndBurstsAndOneThatMissesDrawsNothing)
{
    UFeedbackSubsystem* Feedback = DrawingFeedback(GetWorld());
    ASSERT_NE(Feedback, nullptr);
    UWeaponData* Shield = MakeWeapon(EWeaponFireMode::Shield);
    Shield->orbitRadius = 140.f;
    Shield->auraRadius = 70.f;
    FWeaponSlot Slot;
    Slot.weapon = Shield;
    const FWeaponSlotStats Stats = Weapons->ComputeSlotStats(Slot);
    const struct
    {
        const char* Name;
        double EnemyX;
        bool bHits;
    } Cases[] = {{"an enemy on the shield", 140.0, true}, {"none in reach", 600.0, false}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Enemies->ClearAllEnemies();
        SpawnEnemy(Case.EnemyX, 0);
        Step();
        // Step does not turn this local slot, so its angle is set by hand to put the shield at
        // (140, 0). An enemy at 600 is 460 from that centre, far beyond the radius of 70.
        Slot.orbitAngle = 0.f;
        Feedback->ClearAll();
        EXPECT_EQ(Weapons->Fire(Slot, Stats), Case.bHits);
        EXPECT_EQ(Feedback->GetRings().Num(), Case.bHits ? 1 : 0);
        EXPECT_EQ(Feedback->GetParticleCount() > 0, Case.bHits);
    }
}
