/*
 * Tests the weapon modes that hit enemies directly: aura, chain, thunder strike, beam, slap, cone
 * and sweep. Most tests build a local slot, spawn enemies, step a frame so the grids file them,
 * fire, and read health, pushes or the list of hits. The crowd tests work out the expected hits
 * with plain radius queries over the same enemy arrays and compare the order as well as the set.
 * Positions changed after the step leave the grids out of date on purpose, to show that the
 * weapons rank enemies by where they are now. The remaining tests cover visuals, shakes and props.
 */
#include "WeaponTestFixture.h"

#include "Core/Random.h"
#include "Core/RandomStream.h"
#include "Cube/PropSubsystem.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/CapsuleComponent.h"
#include "GameFramework/StaticMeshComponent.h"
#include "GameFramework/World.h"

#include <algorithm>
#include <cmath>

namespace
{
// Degrees folded into (-180, 180].
double Wrap(double Degrees)
{
    // The nearest multiple of 360 is taken off, so a difference of 359.99 becomes -0.01 and passes
    // a comparison with 0.
    return std::remainder(Degrees, 360.0);
}
} // namespace

class WeaponAreaModes : public FWeaponTest
{
protected:
    // A slot of that mode with 10 damage, no stun and its other defaults.
    FWeaponSlot MakeSlot(EWeaponFireMode Mode)
    {
        FWeaponSlot Slot;
        Slot.weapon = MakeWeapon(Mode);
        Slot.weapon->baseDamage = 10.f;
        return Slot;
    }
    // These slots are locals the component does not hold, so its tick does not fire them; they
    // fire only when a test asks.
    bool FireSlot(FWeaponSlot& Slot) { return Weapons->Fire(Slot, Weapons->ComputeSlotStats(Slot)); }
    FVector2D PushOf(int32 Id) const { return Enemies->knockbacks[Enemies->FindEnemyById(Id)]; }
    // The slots a beam from the hero along the direction hits: each of its sample queries in
    // order, each enemy once.
    TArray<int32> BeamHits(const FWeaponSlotStats& Stats, float Range, float Radius, FVector2D Direction) const
    {
        const FFacePoint P = Enemies->GetPlayerFacePoint();
        // The length grows with the square root of the area and the half width with the area
        // itself: at area 4 a beam is twice as long and four times as wide. The floor of 10 on the
        // half width also keeps the division below away from zero.
        const float Reach = Weapons->ClipBeamToFace(P.position, Direction, FMath::Sqrt(FMath::Max(Stats.area, 0.1f)) * Range);
        const float HalfWidth = FMath::Max(Stats.area * Radius, 10.f);
        // Samples lie half a half-width apart until the cap of 48. At area 1, a 900-unit beam with
        // half width 22 would want 82 samples; capped at 48 they are 18.75 units apart, still
        // closer than the half width, so the circles overlap.
        const int32 Samples = FMath::Clamp(FMath::CeilToInt(2.f * Reach / HalfWidth), 1, 48);
        TArray<int32> Hits;
        // The loop includes both ends of the beam, so it makes Samples + 1 queries.
        for (int32 Sample = 0; Sample <= Samples; ++Sample)
        {
            TArray<int32> Met;
            Enemies->QueryEnemiesInRadius(uint8(P.face), P.position + Direction * (Reach * Sample / Samples), HalfWidth, Met);
            for (const int32 Slot : Met)
            {
                Hits.AddUnique(Slot);
            }
        }
        return Hits;
    }
    // The slots a firing's chains hit from those starts: each jump to the nearest not yet hit that
    // its radius query meets first.
    TArray<int32> ChainHits(const TArray<int32>& Starts, int32 Jumps, float JumpRadius) const
    {
        // One list serves all the chains, so a later chain cannot jump to an enemy an earlier one
        // hit. A start is added without that check and can therefore appear twice.
        TArray<int32> Hits;
        for (const int32 Start : Starts)
        {
            // Hit 0 is the start itself, so a chain makes at most Jumps + 1 hits.
            for (int32 Target = Start, Hit = 0; Target != INDEX_NONE && Hit <= Jumps; ++Hit)
            {
                Hits.Add(Target);
                const FVector2D From = Enemies->positions[Target];
                TArray<int32> Found;
                Enemies->QueryEnemiesInRadius(uint8(Enemies->faces[Target]), From, JumpRadius, Found);
                double BestDistance = UE_DOUBLE_BIG_NUMBER;
                Target = INDEX_NONE;
                for (const int32 Slot : Found)
                {
                    const double Distance = FVector2D::DistSquared(Enemies->positions[Slot], From);
                    // The strict comparison keeps the first of several equally near enemies, which
                    // makes the query's order part of the expected result.
                    if (Distance < BestDistance && !Hits.Contains(Slot))
                    {
                        BestDistance = Distance;
                        Target = Slot;
                    }
                }
            }
        }
        return Hits;
    }
};

TEST_F(WeaponAreaModes, EachModeFiresOnlyWithATargetAndHitsAndPushesIt)
{
    struct FCase
    {
        EWeaponFireMode Mode;
        bool bFiresWithNoEnemy;
        bool bPushes;
    };
    // Every mode reaches an enemy 150 units away with its defaults; the aura comes first, for the
    // push every weapon hit gives of itself.
    FVector2D HitPush = FVector2D::ZeroVector;
    const FCase Cases[] = {
        {EWeaponFireMode::Aura, true, false},           {EWeaponFireMode::ChainLightning, false, false},
        {EWeaponFireMode::ThunderStrike, false, false}, {EWeaponFireMode::EyeLaser, false, false},
        {EWeaponFireMode::Slap, false, true},           {EWeaponFireMode::Cone, false, true},
        {EWeaponFireMode::Sweep, false, true},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(int32(Case.Mode));
        Enemies->ClearAllEnemies();
        // The grids are rebuilt in a frame, so the cleared enemies must be stepped out before
        // firing at an empty face.
        Step();
        FWeaponSlot Slot = MakeSlot(Case.Mode);
        // The aura alone counts as fired with nobody in reach.
        EXPECT_EQ(FireSlot(Slot), Case.bFiresWithNoEnemy);

        const int32 Target = SpawnEnemy(150, 0);
        ASSERT_NE(Target, 0);
        Step();
        // The hero's own body already nudges an enemy this close.
        const FVector2D Before = PushOf(Target);
        EXPECT_TRUE(FireSlot(Slot));
        EXPECT_FLOAT_EQ(HealthOf(Target), 90.f);
        const FVector2D Push = PushOf(Target) - Before;
        if (Case.Mode == EWeaponFireMode::Aura)
        {
            // The aura adds no push of its own, so this is the share every hit gives. The pushing
            // modes are expected to add 280 to it.
            HitPush = Push;
        }
        // Away from the hero, along +X, by bladeKnockback.
        EXPECT_NEAR(Push.X, HitPush.X + (Case.bPushes ? 280.0 : 0.0), 1e-2);
        EXPECT_NEAR(Push.Y, 0.0, 1e-3);
    }
}

TEST_F(WeaponAreaModes, TheAuraSlowsWhatItHitsAndStunsOnASuccessfulRoll)
{
    FWeaponSlot Slot = MakeSlot(EWeaponFireMode::Aura);
    Slot.weapon->slowFactor = 0.6f;
    Slot.weapon->slowDuration = 2.f;
    Slot.weapon->stunChance = 0.5f;
    const int32 Near = SpawnEnemy(100, 0);
    // This enemy is outside the aura's default reach, so the firing needs only the one queued
    // draw, for the near enemy.
    const int32 Far = SpawnEnemy(600, 0);
    Step();
    {
        // 0.25 is below the chance, so the stun lands for the 0.8 s fallback.
        ZE::FScopedRandomSequence Rolls({8192});
        ASSERT_TRUE(FireSlot(Slot));
    }
    const int32 Index = Enemies->FindEnemyById(Near);
    EXPECT_FLOAT_EQ(Enemies->slowFactors[Index], 0.6f);
    EXPECT_FLOAT_EQ(Enemies->slowTimers[Index], 2.f);
    EXPECT_FLOAT_EQ(Enemies->stunTimers[Index], 0.8f);
    EXPECT_FLOAT_EQ(HealthOf(Far), 100.f);
}

TEST_F(WeaponAreaModes, AChainJumpsOnToTheNearestNotYetHitWithFallingDamage)
{
    // pierce 2 + chainJumps 1: three jumps, four hits; the fifth enemy waits beyond them.
    FWeaponSlot Slot = MakeSlot(EWeaponFireMode::ChainLightning);
    Slot.weapon->pierce = 2;
    Slot.weapon->chainJumps = 1;
    Slot.weapon->chainRange = 250.f;
    Slot.weapon->chainDamageFalloff = 0.5f;
    int32 Ids[5];
    for (int32 Index = 0; Index < 5; ++Index)
    {
        // The enemies stand at 100, 300, 500, 700 and 900. With a jump range of 250 each one can
        // reach only its direct neighbours, which fixes the chain's order.
        Ids[Index] = SpawnEnemy(100 + 200 * Index, 0);
        ASSERT_NE(Ids[Index], 0);
    }
    Step();
    ASSERT_TRUE(FireSlot(Slot));
    // The damage halves with each jump: 10, 5, 2.5, 1.25.
    const float Expected[5] = {90.f, 95.f, 97.5f, 98.75f, 100.f};
    for (int32 Index = 0; Index < 5; ++Index)
    {
        EXPECT_FLOAT_EQ(HealthOf(Ids[Index]), Expected[Index]) << Index;
    }
}

TEST_F(WeaponAreaModes, AChainThroughACrowdJumpsAsItsRadiusQueriesRankTheEnemies)
{
    for (int32 Index = 0; Index < 150; ++Index)
    {
        // Turning by 2.39996 radians while the radius grows with the square root of the index
        // spreads the crowd evenly over a disc, from 45 units out to 45 * sqrt(150), about 551.
        // The start query of 900 therefore covers all of it.
        const double Angle = 2.39996 * Index;
        ASSERT_NE(SpawnEnemy(45.0 * std::sqrt(Index + 1.0) * std::cos(Angle), 45.0 * std::sqrt(Index + 1.0) * std::sin(Angle)), 0);
    }
    Step();
    FWeaponSlot Slot = MakeSlot(EWeaponFireMode::ChainLightning);
    Slot.weapon->range = 900.f;
    Slot.weapon->chainJumps = 8;
    Slot.weapon->chainRange = 380.f;
    // Nearest to the hero, then each time the nearest not yet hit within the jump's radius query.
    const FFacePoint P = Enemies->GetPlayerFacePoint();
    TArray<int32> Found;
    Enemies->QueryEnemiesInRadius(uint8(P.face), P.position, 900.f, Found);
    ASSERT_FALSE(Found.IsEmpty());
    // This reference chain goes on until no unhit enemy is in range, so it can be longer than the
    // weapon's. The comparison below checks that the weapon's hits are its beginning.
    TArray<int32> Chain;
    FVector2D From = P.position;
    while (!Found.IsEmpty())
    {
        int32 Best = INDEX_NONE;
        double BestDistance = UE_DOUBLE_BIG_NUMBER;
        for (const int32 Index : Found)
        {
            const double Distance = FVector2D::DistSquared(Enemies->positions[Index], From);
            if (Distance < BestDistance && !Chain.Contains(Index))
            {
                BestDistance = Distance;
                Best = Index;
            }
        }
        if (Best == INDEX_NONE)
        {
            break;
        }
        Chain.Add(Best);
        From = Enemies->positions[Best];
        Found.Reset();
        Enemies->QueryEnemiesInRadius(uint8(P.face), From, 380.f, Found);
    }
    ASSERT_TRUE(FireSlot(Slot));
    // One start and eight jumps make at least nine hits.
    ASSERT_GE(Weapons->hitIds.Num(), 9);
    for (int32 Hit = 0; Hit < Weapons->hitIds.Num(); ++Hit)
    {
        ASSERT_LT(Hit, Chain.Num());
        // The weapon records enemy ids while the queries give slots, hence the conversion.
        EXPECT_EQ(Weapons->hitIds[Hit], Enemies->GetEnemyId(Chain[Hit])) << Hit;
    }
}

TEST_F(WeaponAreaModes, TwoEnemiesAndThreeProjectilesMakeTwoChainsAndTwoStrikes)
{
    const int32 First = SpawnEnemy(200, 0);
    const int32 Second = SpawnEnemy(-400, 0);
    Step();

    // The second chain starts on the enemy the first jumped to, and cannot jump back.
    FWeaponSlot Chain = MakeSlot(EWeaponFireMode::ChainLightning);
    Chain.weapon->projectileCount = 3;
    // Long enough for the 600 units between the two enemies, so only the rule against hitting
    // twice can stop a jump.
    Chain.weapon->chainRange = 1000.f;
    Chain.weapon->chainDamageFalloff = 0.5f;
    ASSERT_TRUE(FireSlot(Chain));
    EXPECT_FLOAT_EQ(HealthOf(First), 90.f);
    // The first chain takes 10 from the near enemy and jumps for 5. The second starts on the far
    // one for 10, so that one loses 15. The third projectile finds no enemy left to start on.
    EXPECT_FLOAT_EQ(HealthOf(Second), 85.f);

    FWeaponSlot Strike = MakeSlot(EWeaponFireMode::ThunderStrike);
    Strike.weapon->projectileCount = 3;
    ASSERT_TRUE(FireSlot(Strike));
    // Each enemy is struck once for 10; the spare third strike does not fall on either again.
    EXPECT_FLOAT_EQ(HealthOf(First), 80.f);
    EXPECT_FLOAT_EQ(HealthOf(Second), 75.f);
}

TEST_F(WeaponAreaModes, AShuffleDrawingOneStaysInRange)
{
    int32 Ids[3];
    for (int32 Index = 0; Index < 3; ++Index)
    {
        Ids[Index] = SpawnEnemy(-300 + 300 * Index, 300);
    }
    Step();
    FWeaponSlot Strike = MakeSlot(EWeaponFireMode::ThunderStrike);
    // 32767 is the largest draw and yields exactly 1, which times a count would give an index one
    // past the end. Shuffling three enemies takes two draws, and the check below confirms that
    // both were used.
    ZE::FScopedRandomSequence Ones({32767, 32767});
    ASSERT_TRUE(FireSlot(Strike));
    EXPECT_EQ(Ones.NumRemaining(), 0);
    // Which enemy is struck does not matter here, only that it is exactly one of them.
    int32 Struck = 0;
    for (const int32 Id : Ids)
    {
        Struck += HealthOf(Id) < 100.f ? 1 : 0;
    }
    EXPECT_EQ(Struck, 1);
}

TEST_F(WeaponAreaModes, ABeamStopsAtTheFaceEdgeAndHitsEachEnemyOnItsLineOnce)
{
    const float Half = Cube->GetHalfSize();
    // The clip returns the shorter of the beam's own length and the way to the border. Heading
    // (0.6, 0.8) with 100 units left in x, the border comes after 100 / 0.6 = 166.7 units. Heading
    // away from the near border, the full 300 stands.
    EXPECT_FLOAT_EQ(Weapons->ClipBeamToFace(FVector2D(Half - 200.0, 0.0), FVector2D(1.0, 0.0), 5000.f), 200.f);
    EXPECT_FLOAT_EQ(Weapons->ClipBeamToFace(FVector2D(0.0, Half - 200.0), FVector2D(0.0, 1.0), 100.f), 100.f);
    EXPECT_NEAR(Weapons->ClipBeamToFace(FVector2D(Half - 100.0, 0.0), FVector2D(0.6, 0.8), 5000.f), 100.0 / 0.6, 1e-2);
    EXPECT_FLOAT_EQ(Weapons->ClipBeamToFace(FVector2D(Half - 200.0, 0.0), FVector2D(-1.0, 0.0), 300.f), 300.f);

    const int32 Aimed = SpawnEnemy(300, 0);
    const int32 Behind = SpawnEnemy(600, 0);
    // This enemy is farther from the hero than the first one, so it does not draw the aim, and it
    // lies 150 units off the beam's line.
    const int32 Aside = SpawnEnemy(450, 150);
    Step();
    FWeaponSlot Laser = MakeSlot(EWeaponFireMode::EyeLaser);
    Laser.weapon->range = 800.f;
    ASSERT_TRUE(FireSlot(Laser));
    EXPECT_FLOAT_EQ(HealthOf(Aimed), 90.f);
    EXPECT_FLOAT_EQ(HealthOf(Behind), 90.f);
    EXPECT_FLOAT_EQ(HealthOf(Aside), 100.f);
}

TEST_F(WeaponAreaModes, ABeamHitsWhatItsSampleQueriesMeetInTheirOrder)
{
    // A crowd over the beam's path, some grown past the largest kind's radius: each enemy's place
    // in the hits is set by the first sample whose query takes it, then by grid order.
    FRandomStream Stream(21);
    // At about 115 units this enemy is nearer than the rest, whose x starts at 150, so it sets the
    // beam's direction, and the reference below can rely on that.
    TArray<int32> Ids = {SpawnEnemy(110, 35)};
    for (int32 Index = 0; Index < 400; ++Index)
    {
        Ids.Add(SpawnEnemy(Stream.FRandRange(150.f, 1100.f), Stream.FRandRange(-150.f, 500.f)));
    }
    Step();
    // Starting at 1 leaves the aimed enemy at its normal size. The scales change after the step,
    // so the grids were built with the smaller sizes.
    for (int32 Index = 1; Index < Ids.Num(); Index += 6)
    {
        Enemies->scales[Enemies->FindEnemyById(Ids[Index])] = 3.f;
    }
    FWeaponSlot Laser = MakeSlot(EWeaponFireMode::EyeLaser);
    Laser.weapon->range = 900.f;
    Laser.weapon->projectileRadius = 22.f;
    // The same stats feed both the reference and the firing, so both use the same reach and width.
    const FWeaponSlotStats Stats = Weapons->ComputeSlotStats(Laser);

    const FFacePoint P = Enemies->GetPlayerFacePoint();
    const FVector2D Direction = (Enemies->positions[Enemies->FindEnemyById(Ids[0])] - P.position).GetSafeNormal();
    TArray<int32> Expected;
    for (const int32 Slot : BeamHits(Stats, 900.f, 22.f, Direction))
    {
        Expected.Add(Enemies->GetEnemyId(Slot));
    }
    ASSERT_TRUE(Weapons->Fire(Laser, Stats));
    // Without a crowd on the beam, the order comparison would prove little.
    EXPECT_GT(Expected.Num(), 30) << "the beam crosses the crowd";
    EXPECT_EQ(Weapons->hitIds, Expected);
}

TEST_F(WeaponAreaModes, ConesAimApartAndEveryConeHitsTheEnemyAtTheHerosFeet)
{
    const int32 Ahead = SpawnEnemy(300, 0);
    // Only about 1.9 degrees off the first enemy, so it falls inside the first cone and does not
    // earn a second.
    const int32 Beside = SpawnEnemy(300, 10);
    Step();
    FWeaponSlot Cone = MakeSlot(EWeaponFireMode::Cone);
    Cone.weapon->projectileCount = 3;
    Cone.weapon->auraRadius = 500.f;
    ASSERT_TRUE(FireSlot(Cone));
    // Nearly one angle: one cone, one hit each.
    EXPECT_FLOAT_EQ(HealthOf(Ahead), 90.f);
    EXPECT_FLOAT_EQ(HealthOf(Beside), 90.f);

    Enemies->ClearAllEnemies();
    // This enemy is 50 units away at about 143 degrees, and the others stand at 90 and 210, far
    // enough apart for three cones. An enemy within 60 units is hit by each cone whatever its aim,
    // so it loses 30.
    const int32 Close = SpawnEnemy(-40, 30);
    for (const double Degrees : {90.0, 210.0})
    {
        const double Radians = FMath::DegreesToRadians(Degrees);
        ASSERT_NE(SpawnEnemy(300 * std::cos(Radians), 300 * std::sin(Radians)), 0);
    }
    Step();
    ASSERT_TRUE(FireSlot(Cone));
    EXPECT_FLOAT_EQ(HealthOf(Close), 70.f) << "three cones";
}

TEST_F(WeaponAreaModes, ASlapWithNoProjectilesStillSlapsTheNearest)
{
    const int32 Nearest = SpawnEnemy(0, -100);
    const int32 Next = SpawnEnemy(150, 0);
    Step();
    FWeaponSlot Slap = MakeSlot(EWeaponFireMode::Slap);
    Slap.weapon->bladeKnockback = 500.f;
    FWeaponSlotStats Stats = Weapons->ComputeSlotStats(Slap);
    // The count is overwritten after the stats are computed, so Fire() itself receives the zero.
    Stats.projectiles = 0;
    const FVector2D Before = PushOf(Nearest);
    ASSERT_TRUE(Weapons->Fire(Slap, Stats));
    EXPECT_FLOAT_EQ(HealthOf(Nearest), 90.f);
    EXPECT_FLOAT_EQ(HealthOf(Next), 100.f);
    // Straight away from the hero, on top of the hit's own push.
    EXPECT_NEAR((PushOf(Nearest) - Before).X, 0.0, 1e-3);
    // The slap gives 500 along -Y and the hit's own push adds a little more, so the sum lies
    // strictly beyond -500.
    EXPECT_LT((PushOf(Nearest) - Before).Y, -500.0);
}

TEST_F(WeaponAreaModes, TheSweepBladeTurnsForItsDurationAndIsThenHidden)
{
    const int32 Target = SpawnEnemy(0, 200);
    Step();
    FWeaponSlot Sweep = MakeSlot(EWeaponFireMode::Sweep);
    Sweep.weapon->bladeMesh = Mesh;
    Sweep.weapon->auraRadius = 300.f;
    // Shorter than the 0.05 s floor.
    Sweep.weapon->flyOutDuration = 0.02f;
    const FWeaponSlotStats Stats = Weapons->ComputeSlotStats(Sweep);
    ASSERT_TRUE(Weapons->Fire(Sweep, Stats));
    EXPECT_FLOAT_EQ(HealthOf(Target), 90.f);
    // The turn starts at -110 degrees, and the angles computed below count from there.
    EXPECT_FLOAT_EQ(Sweep.sweepStartAngle, -110.f);

    const FVector Hero3D = Cube->FacePointToWorld(Enemies->GetPlayerFacePoint());
    // Three ticks of 1/64 s make 0.047 s, just under the 0.05 s floor; the fourth passes it and
    // ends the sweep. 1/64 is exact in binary, so the sums carry no rounding.
    for (int32 Tick = 1; Tick <= 3; ++Tick)
    {
        // The slot is local, so the test has to advance its sweep by hand.
        Weapons->UpdateSweep(Sweep, Stats, 1.f / 64.f);
        ASSERT_EQ(Sweep.effectVisuals.Num(), 1);
        UStaticMeshComponent* Blade = Sweep.effectVisuals[0];
        EXPECT_TRUE(Blade->IsVisible()) << Tick;
        const FVector Offset = Blade->GetComponentLocation() - Hero3D;
        // The blade's middle rides at half the reach of 300.
        EXPECT_NEAR(FVector2D(Offset.X, Offset.Y).Size(), 150.0, 1e-2);
        EXPECT_NEAR(Blade->GetComponentRotation().Roll, 20.0, 1e-3);
        // The eased turn at t = k / 64 / 0.05.
        const double Progress = Tick / 64.0 / 0.05;
        // The turn is fast at first and slows down. At the first tick the progress is 0.3125, the
        // eased part 1 - 0.6875^2 = 0.527, and the angle 0.527 * 360 - 110, about 80 degrees.
        const double Angle = (1.0 - (1.0 - Progress) * (1.0 - Progress)) * 360.0 - 110.0;
        const FVector Heading = Cube->FaceDirectionToWorld(
            ECubeSide::Top, FVector2D(std::cos(FMath::DegreesToRadians(Angle)), std::sin(FMath::DegreesToRadians(Angle))));
        EXPECT_NEAR(Wrap(Blade->GetComponentRotation().Yaw - std::atan2(Heading.Y, Heading.X) * 180.0 / UE_DOUBLE_PI), 0.0, 1e-2);
    }
    Weapons->UpdateSweep(Sweep, Stats, 1.f / 64.f);
    // A sweep time of -1 marks that no sweep is running. The blade component is kept and only
    // hidden.
    EXPECT_FLOAT_EQ(Sweep.sweepTime, -1.f);
    EXPECT_FALSE(Sweep.effectVisuals[0]->IsVisible());
}

TEST_F(WeaponAreaModes, TheAuraRingFollowsTheReachAndSpinsWithTheWorldClock)
{
    UWeaponData* Aura = MakeWeapon(EWeaponFireMode::Aura);
    Aura->auraMesh = Mesh;
    Aura->auraRadius = 200.f;
    Aura->auraSpinSpeed = 90.f;
    Aura->cooldown = 100.f;
    // The reach becomes 200 * 1.5 = 300, and the ring's scale is 6, one for every 50 units. With
    // Area at 2 the reach is 400 and the scale 8.
    SetStat(EPlayerStat::Area, 1.5f);
    ASSERT_TRUE(Weapons->AddOrLevelUpWeapon(Aura));
    Step(3);
    UStaticMeshComponent* Ring = Weapons->GetWeapons()[0].auraVisual;
    ASSERT_NE(Ring, nullptr);
    EXPECT_EQ(Ring->GetOwner(), Hero);
    EXPECT_FALSE(Ring->IsCollisionEnabled());
    EXPECT_FALSE(Ring->CastShadow);
    EXPECT_TRUE(Ring->GetRelativeScale3D().Equals(FVector(6.0, 6.0, 1.0), 1e-4));
    const double HalfHeight = Hero->GetCapsuleComponent()->GetScaledCapsuleHalfHeight();
    // The relative height counts from the capsule's centre, so taking off the half height puts the
    // ring 26 units above the feet.
    EXPECT_NEAR(Ring->GetRelativeLocation().Z, 26.0 - HalfHeight, 1e-3);
    // The yaw follows from world time alone, not from a sum of per-tick turns, so it does not
    // depend on frame lengths.
    const double Yaw = std::fmod(90.0 * GetWorld()->GetTimeSeconds(), 360.0);
    EXPECT_NEAR(Wrap(Ring->GetComponentRotation().Yaw - Yaw), 0.0, 1e-2);

    SetStat(EPlayerStat::Area, 2.f);
    Step();
    EXPECT_EQ(Weapons->GetWeapons()[0].auraVisual, Ring) << "made once";
    EXPECT_TRUE(Ring->GetRelativeScale3D().Equals(FVector(8.0, 8.0, 1.0), 1e-4));
}

TEST_F(WeaponAreaModes, EachModeDrawsItsStrikeShakesAndHitsThePropsItReaches)
{
    struct FCase
    {
        EWeaponFireMode Mode;
        int32 Rings;
        bool bBolts;
        float Trauma;
        // Left of a crate of 100 beside the enemy.
        float CrateAfter;
    };
    // One enemy 150 units away with a crate just past it.
    const FCase Cases[] = {
        {EWeaponFireMode::Aura, 1, false, 0.f, 90.f},
        {EWeaponFireMode::ChainLightning, 0, true, 0.f, 100.f},
        {EWeaponFireMode::ThunderStrike, 1, true, 0.12f, 90.f},
        {EWeaponFireMode::EyeLaser, 0, true, 0.f, 100.f},
        {EWeaponFireMode::Slap, 1, false, 0.11f, 100.f},
        {EWeaponFireMode::Cone, 1, false, 0.06f, 100.f},
        // Everything a sweep reaches breaks, whatever its damage.
        {EWeaponFireMode::Sweep, 1, false, 0.12f, 100.f - 100000.f},
    };
    UFeedbackSubsystem* Feedback = DrawingFeedback(GetWorld());
    ASSERT_NE(Feedback, nullptr);
    // One enemy serves all the modes. The loop steps no frame, so the pushes do not carry it away,
    // and restoring its health is enough between cases.
    const int32 Target = SpawnEnemy(150, 0);
    Step();
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(int32(Case.Mode));
        Props->kinds.Reset();
        // Crates left from the previous mode would otherwise take hits, so the rows are emptied
        // from the front until none remain.
        while (Props->GetPropCount() > 0)
        {
            Props->RemoveProp(0);
        }
        ASSERT_TRUE(SpawnCrate(150, 40, 100.f));
        Enemies->healths[Enemies->FindEnemyById(Target)] = 100.f;
        // Cleared just before the firing, so only what the weapon draws is counted. The trauma is
        // reset for the same reason.
        Feedback->ClearAll();
        Feedback->trauma = 0.f;
        FWeaponSlot Slot = MakeSlot(Case.Mode);
        // The crate stands 40 units from the enemy, inside this radius, so a strike on the enemy
        // reaches it too.
        Slot.weapon->explosionRadius = 60.f;
        ASSERT_TRUE(FireSlot(Slot));
        EXPECT_EQ(Feedback->GetRings().Num(), Case.Rings);
        EXPECT_EQ(!Feedback->GetBolts().IsEmpty(), Case.bBolts);
        EXPECT_GT(Feedback->GetParticleCount() + Feedback->GetRings().Num() + Feedback->GetBolts().Num(), 0) << "something is drawn";
        EXPECT_NEAR(Feedback->trauma, Case.Trauma, 1e-5);
        // For the sweep the expected value is 100 - 100000 = -99900, so the crate's health must
        // not be clamped at 0.
        EXPECT_FLOAT_EQ(CrateHealth(), Case.CrateAfter);
    }
}

TEST_F(WeaponAreaModes, AChainsFirstBoltComesFromTheHerosHand)
{
    UFeedbackSubsystem* Feedback = DrawingFeedback(GetWorld());
    FWeaponSlot Slot = MakeSlot(EWeaponFireMode::ChainLightning);
    Slot.weapon->boltStartHeight = 160.f;
    SpawnEnemy(200, 0);
    Step();
    // Drops anything drawn during the step, so that bolt 0 is the first one of this firing.
    Feedback->ClearAll();
    ASSERT_TRUE(FireSlot(Slot));
    ASSERT_FALSE(Feedback->GetBolts().IsEmpty());
    const FVector HeroFeet = Cube->FacePointToWorld(Enemies->GetPlayerFacePoint());
    // The hero is on the top face, where the face's up direction is world Z, so the Z difference
    // is the bolt's height above the feet.
    EXPECT_NEAR(Feedback->GetBolts()[0].start.Z - HeroFeet.Z, 160.0, 1e-3);
}

TEST_F(WeaponAreaModes, ACrowdIsHitInTheOrderASortOfTheWholeQueryGives)
{
    // The nearest first as the sort of a radius query's whole list ranks them, and each jump to
    // the nearest its query meets first: the lattice puts many enemies at one distance, the
    // scatter none.
    // Hits of 1, so nobody dies of the many firings at one crowd.
    const auto Weak = [this](EWeaponFireMode Mode)
    {
        FWeaponSlot Slot = MakeSlot(Mode);
        Slot.weapon->baseDamage = 1.f;
        return Slot;
    };
    TArray<int32> Hits;
    // This event reports slots in the order of the hits. The handler stays bound through all
    // crowds, so the list is reset before each firing.
    Enemies->OnEnemyHit.AddLambda([&Hits](int32 Slot, float, bool) { Hits.Add(Slot); });
    const FFacePoint P = Enemies->GetPlayerFacePoint();
    const auto Ranked = [&](float Radius, int32 Count)
    {
        TArray<int32> Found;
        Enemies->QueryEnemiesInRadius(uint8(P.face), P.position, Radius, Found);
        // A partial sort is not stable, so equally distant enemies come out in an order that
        // depends on the input list and on Count. The reference must therefore sort the whole
        // query for exactly as many as the weapon wants. Entries past Count are in no useful
        // order.
        std::partial_sort(Found.GetData(), Found.GetData() + FMath::Min(Count, Found.Num()), Found.GetData() + Found.Num(),
                          [&](int32 A, int32 B) {
                              return FVector2D::DistSquared(Enemies->positions[A], P.position) <
                                     FVector2D::DistSquared(Enemies->positions[B], P.position);
                          });
        return Found;
    };
    enum class ECrowd
    {
        Lattice,
        Scatter,
        // Scattered, then moved off the cells the grids filed them in (as the enemy tick moves
        // them after its grid build): one from far off onto the hero's feet.
        Drifted,
    };
    for (const ECrowd Crowd : {ECrowd::Lattice, ECrowd::Scatter, ECrowd::Drifted})
    {
        SCOPED_TRACE(int32(Crowd));
        const bool bLattice = Crowd == ECrowd::Lattice;
        Enemies->ClearAllEnemies();
        FRandomStream Stream(5);
        for (int32 Index = 0; Index < 400; ++Index)
        {
            // Twenty columns and twenty rows, 50 units apart. The shift of 25 in y keeps every
            // enemy off the hero's own point, while mirrored places such as (50, 25) and (-50, 25)
            // tie in distance.
            const double X = bLattice ? 50.0 * (Index % 20 - 10) + P.position.X : Stream.FRandRange(-600.f, 600.f);
            const double Y = bLattice ? 50.0 * (Index / 20 - 10) + P.position.Y + 25.0 : Stream.FRandRange(-600.f, 600.f);
            ASSERT_NE(SpawnEnemy(X, Y), 0);
        }
        Step();
        if (Crowd == ECrowd::Drifted)
        {
            // No step follows these moves, so the grids still list the enemies under their old
            // cells.
            for (int32 Slot = 0; Slot < Enemies->GetEnemySlotCount(); Slot += 3)
            {
                Enemies->positions[Slot] += FVector2D(170.0, -90.0);
            }
            int32 Farthest = 0;
            for (int32 Slot = 0; Slot < Enemies->GetEnemySlotCount(); ++Slot)
            {
                if (FVector2D::DistSquared(Enemies->positions[Slot], P.position) >
                    FVector2D::DistSquared(Enemies->positions[Farthest], P.position))
                {
                    Farthest = Slot;
                }
            }
            // Five units from the hero, so it must be ranked first although its cell lies far off.
            Enemies->positions[Farthest] = P.position + FVector2D(4.0, 3.0);
        }
        for (const int32 Chains : {1, 3, 8, 20})
        {
            FWeaponSlot Chain = Weak(EWeaponFireMode::ChainLightning);
            Chain.weapon->range = 900.f;
            // Without jumps each chain hits only its start, which isolates the choice of starts.
            Chain.weapon->chainJumps = 0;
            Chain.weapon->projectileCount = Chains;
            TArray<int32> Expected = Ranked(900.f, Chains);
            Expected.SetNum(FMath::Min(Chains, Expected.Num()));
            Hits.Reset();
            ASSERT_TRUE(FireSlot(Chain));
            EXPECT_EQ(Hits, Expected) << Chains << " chains";
        }

        // Three chains of five jumps, each jump to the nearest not yet hit as its radius query meets them.
        FWeaponSlot Chain = Weak(EWeaponFireMode::ChainLightning);
        Chain.weapon->range = 900.f;
        Chain.weapon->chainJumps = 5;
        Chain.weapon->chainRange = 380.f;
        Chain.weapon->projectileCount = 3;
        TArray<int32> Starts = Ranked(900.f, 3);
        Starts.SetNum(3);
        TArray<int32> Expected = ChainHits(Starts, 5, 380.f);
        Hits.Reset();
        ASSERT_TRUE(FireSlot(Chain));
        EXPECT_EQ(Hits, Expected) << "jumps";

        FWeaponSlot Laser = Weak(EWeaponFireMode::EyeLaser);
        Laser.weapon->range = 900.f;
        Laser.weapon->projectileCount = 3;
        const FWeaponSlotStats Stats = Weapons->ComputeSlotStats(Laser);
        Expected.Reset();
        const TArray<int32> Aimed = Ranked(900.f, 3);
        for (int32 Beam = 0; Beam < 3; ++Beam)
        {
            const FVector2D Direction = (Enemies->positions[Aimed[Beam]] - P.position).GetSafeNormal();
            // The beams are appended without removing duplicates: one beam hits an enemy once, but
            // two crossing beams can both hit it.
            Expected.Append(BeamHits(Stats, 900.f, Laser.weapon->projectileRadius, Direction));
        }
        Hits.Reset();
        ASSERT_TRUE(Weapons->Fire(Laser, Stats));
        EXPECT_EQ(Hits, Expected) << "beams";

        FWeaponSlot Cone = Weak(EWeaponFireMode::Cone);
        Cone.weapon->projectileCount = 3;
        Cone.weapon->auraRadius = 420.f;
        Cone.weapon->spreadAngle = 50.f;
        // Asking for the maximum number of enemies sorts the complete list, since cones need every
        // enemy in reach in order.
        const TArray<int32> Near = Ranked(420.f, UEnemySubsystem::MaxEnemies);
        const double Cosine = FMath::Cos(FMath::DegreesToRadians(Cone.weapon->spreadAngle * 0.5f));
        TArray<FVector2D> Cones;
        for (const int32 Slot : Near)
        {
            const FVector2D Direction = (Enemies->positions[Slot] - P.position).GetSafeNormal();
            // Going from the nearest outward, an enemy gets a cone of its own only if it lies
            // outside those already chosen, up to three. The half angle is 25 degrees, a cosine of
            // about 0.906.
            if (Cones.Num() < 3 && !Cones.ContainsByPredicate([&](const FVector2D& Aim) { return (Direction | Aim) >= Cosine; }))
            {
                Cones.Add(Direction);
            }
        }
        Expected.Reset();
        for (const FVector2D& Aim : Cones)
        {
            for (const int32 Slot : Near)
            {
                const FVector2D Delta = Enemies->positions[Slot] - P.position;
                // The cosine is rounded to float here but kept as a double when the aims are
                // chosen. Enemies right on a cone's edge depend on that, so the two comparisons
                // must keep their own precision. 3600 is the square of the 60 units within which
                // the aim does not count.
                if ((Delta.GetSafeNormal() | Aim) >= float(Cosine) || Delta.SizeSquared() <= 3600.0)
                {
                    Expected.Add(Slot);
                }
            }
        }
        Hits.Reset();
        ASSERT_TRUE(FireSlot(Cone));
        EXPECT_GT(Expected.Num(), 20);
        EXPECT_EQ(Hits, Expected) << "cones";
    }
}

TEST_F(WeaponAreaModes, EachTickAChainFindsTheNearestWhereverTheCrowdHasMoved)
{
    FRandomStream Stream(9);
    for (int32 Index = 0; Index < 300; ++Index)
    {
        ASSERT_NE(SpawnEnemy(Stream.FRandRange(-600.f, 600.f), Stream.FRandRange(-600.f, 600.f)), 0);
    }
    Step();
    UWeaponData* Chain = MakeWeapon(EWeaponFireMode::ChainLightning);
    // Hits of 1 keep the whole crowd alive, so the slots remembered below stay valid for both
    // ticks.
    Chain->baseDamage = 1.f;
    // The chain runs out past the cells its start query walked.
    Chain->range = 300.f;
    Chain->chainJumps = 12;
    Chain->chainRange = 380.f;
    ASSERT_TRUE(Weapons->AddOrLevelUpWeapon(Chain));
    TArray<int32> Hits;
    Enemies->OnEnemyHit.AddLambda([&Hits](int32 Slot, float, bool) { Hits.Add(Slot); });
    const FFacePoint P = Enemies->GetPlayerFacePoint();
    // The one to move onto the hero's feet: the farthest whose grid cell the start query still walks.
    TArray<int32> Walked;
    // The enemy is picked from the start query's own result, so its old cell remains among those
    // the query walks after the move.
    Enemies->QueryEnemiesInRadius(uint8(P.face), P.position, 300.f, Walked);
    int32 Farthest = Walked[0];
    for (const int32 Slot : Walked)
    {
        if (FVector2D::DistSquared(Enemies->positions[Slot], P.position) > FVector2D::DistSquared(Enemies->positions[Farthest], P.position))
        {
            Farthest = Slot;
        }
    }
    for (int32 Tick = 0; Tick < 2; ++Tick)
    {
        // The second tick comes after the crowd moved off its grid cells, the farthest onto the
        // hero's feet.
        // The start is the nearest the start query takes, whatever its grid cell.
        TArray<int32> Found;
        // The query is repeated each tick because the positions have changed since, and the
        // expected start with them.
        Enemies->QueryEnemiesInRadius(uint8(P.face), P.position, 300.f, Found);
        ASSERT_FALSE(Found.IsEmpty());
        int32 Nearest = Found[0];
        for (const int32 Slot : Found)
        {
            if (FVector2D::DistSquared(Enemies->positions[Slot], P.position) <
                FVector2D::DistSquared(Enemies->positions[Nearest], P.position))
            {
                Nearest = Slot;
            }
        }
        Hits.Reset();
        Weapons->weapons[0].cooldownTimer = 0.f;
        // Ticking the weapons directly, without stepping the engine, keeps the enemy tick from
        // rebuilding the grids between the two firings. The cooldown is zeroed first so that the
        // weapon fires.
        Weapons->TickComponent(1.f / 60.f, LEVELTICK_All, nullptr);
        EXPECT_EQ(Hits, ChainHits({Nearest}, 12, 380.f)) << Tick;
        // Past the cells the start query walks (edges at every 200 units), farther off their own
        // cells too.
        for (int32 Slot = 0; Slot < Enemies->GetEnemySlotCount(); ++Slot)
        {
            const FVector2D& Position = Enemies->positions[Slot];
            const bool bOuter = FMath::Abs(Position.X) > 400.0 || FMath::Abs(Position.Y) > 400.0;
            // Outer enemies move 250 units on both axes, more than a whole 200-unit cell, while
            // inner ones move only 40.
            Enemies->positions[Slot] += bOuter ? FVector2D(-250.0, 250.0) : FVector2D(40.0, 0.0);
        }
        // This has to come after the loop, which would otherwise shift the enemy away from the
        // hero again.
        Enemies->positions[Farthest] = P.position + FVector2D(4.0, 3.0);
    }
}
