/*
 * Fires the hero's special abilities in the cube level and checks their effect on enemies, shots
 * and summoned actors. A typical test equips an ability, spawns enemies, runs Ready() so the grids
 * hold them, calls TryActivate() and reads the result by enemy id or from the projectile rows.
 * Where angles, distances or flight times matter, the random draws are replaced by zeros during
 * the activation, so the expected numbers can be worked out by hand. Expected damage scales with
 * the hero's Damage stat, and by a further 1.5 for a golden use. Tests that activate repeatedly in
 * one level reset the cooldown between cases.
 */
#include "Core/Random.h"
#include "GameFramework/ActorIterator.h"
#include "GameFramework/StaticMeshComponent.h"
#include "Player/CandleSentry.h"
#include "Player/SpecialAbility_Blow.h"
#include "Player/SpecialAbility_CandleSummon.h"
#include "Player/SpecialAbility_DeepFreeze.h"
#include "Player/SpecialAbility_LaserGaze.h"
#include "Player/SpecialAbility_PieRain.h"
#include "Player/SpecialAbility_SlapMagnet.h"
#include "Player/SpecialAbility_Storm.h"
#include "Render/EngineAssets.h"
#include "SpecialAbilityTestFixture.h"

#include <algorithm>
#include <vector>

namespace
{
// Every draw of an activation returns 0: start angles of 0, the low end of every range.
std::vector<int32> ZeroDraws()
{
    // The list must hold at least as many values as one activation draws, or the later draws are
    // not covered.
    return std::vector<int32>(256, 0);
}
} // namespace

using SpecialAbilities = FSpecialAbilityTest;

// At 500 units an enemy is 500 * sin(15 deg), about 129 units, from the neighbouring beam's line,
// so it meets only its own. The extra enemy at 300 units sits 7.5 degrees from two beams, 300 *
// sin(7.5 deg) or about 39 units from each line, so both take it.
TEST_F(SpecialAbilities, AGoldenGazeFiresTwentyFourBeamsAndAnEnemyUnderTwoIsHitTwice)
{
    Equip<USpecialAbility_LaserGaze>();
    // One enemy on each of the 24 beams (15 degrees apart from 0), far enough from its
    // neighbours' beams, and one between the first two, close enough to both.
    TArray<int32> OnBeams;
    for (int32 Beam = 0; Beam < 24; ++Beam)
    {
        const double Angle = FMath::DegreesToRadians(15.0 * Beam);
        // Two golden hits take 102 at a Damage stat of 1, more than the default 100 health, and a
        // dead enemy reads 0. The raised health keeps the double hit measurable.
        OnBeams.Add(SpawnEnemy(500.0 * FMath::Cos(Angle), 500.0 * FMath::Sin(Angle), 1000.f));
    }
    const double Between = FMath::DegreesToRadians(7.5);
    const int32 UnderTwo = SpawnEnemy(300.0 * FMath::Cos(Between), 300.0 * FMath::Sin(Between), 1000.f);
    Ready();
    Special->SetGoldenArmed(true);
    {
        // Zero draws turn the first beam to angle 0, which the spawn angles above rely on.
        ZE::FScopedRandomSequence Draws(ZeroDraws());
        ASSERT_TRUE(Special->TryActivate());
    }
    const float Hit = 34.f * 1.5f * HeroStat(EPlayerStat::Damage);
    for (const int32 Id : OnBeams)
    {
        EXPECT_FLOAT_EQ(HealthOf(Id), 1000.f - Hit);
    }
    EXPECT_FLOAT_EQ(HealthOf(UnderTwo), 1000.f - 2.f * Hit);
}

TEST_F(SpecialAbilities, ABeamStopsAtTheFaceBorderItHeadsFor)
{
    struct FCase
    {
        FVector2D Centre, Direction;
        float Expected;
    };
    const double Diagonal = 1.0 / FMath::Sqrt(2.0);
    // Beam length 1100 and half size 4000 apply to every case. From x = 3900 only 100 units remain
    // toward +X, while toward -X the full length fits. The diagonal from (3900, 3800) meets x =
    // 4000 first, after 100 / 0.7071 = 141.4 units; its y border would come only at 282.8.
    const FCase Cases[] = {
        {FVector2D(0, 0), FVector2D(1, 0), 1100.f},
        {FVector2D(3900, 0), FVector2D(1, 0), 100.f},
        {FVector2D(3900, 0), FVector2D(-1, 0), 1100.f},
        {FVector2D(0, -3700), FVector2D(0, -1), 300.f},
        {FVector2D(3900, 3800), FVector2D(Diagonal, Diagonal), float(100.0 / Diagonal)},
        // Already past the border: no beam at all.
        {FVector2D(4100, 0), FVector2D(1, 0), 0.f},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_NEAR(USpecialAbility_LaserGaze::ClipToFace(Case.Centre, Case.Direction, 1100.f, 4000.f), Case.Expected, 1e-2)
            << Case.Centre.X << "," << Case.Centre.Y;
    }
}

TEST_F(SpecialAbilities, AZeroWideGazeStillWalksItsBeamInSteps)
{
    // With no width to derive a step from, the beam still has to reach along its line and hit the
    // enemy at 500.
    Equip<USpecialAbility_LaserGaze>()->halfWidth = 0.f;
    const int32 OnBeam = SpawnEnemy(500.0, 0.0);
    // The enemy's radius is 30, so its edge stays 50 units away from the beam's line.
    const int32 Beside = SpawnEnemy(500.0, 80.0);
    Ready();
    {
        ZE::FScopedRandomSequence Draws(ZeroDraws());
        ASSERT_TRUE(Special->TryActivate());
    }
    EXPECT_FLOAT_EQ(HealthOf(OnBeam), 100.f - 34.f * HeroStat(EPlayerStat::Damage));
    EXPECT_FLOAT_EQ(HealthOf(Beside), 100.f);
}

struct FPieCase
{
    bool bGolden;
    int32 Pies;
};

class SpecialAbilityPies : public FSpecialAbilityTest, public testing::WithParamInterface<FPieCase>
{
};

// Even rows hold the far pies and odd rows the near ones. Row order can stand for throw order
// because the fixture switched off the hero's weapon, so no other shots take rows.
TEST_P(SpecialAbilityPies, ThrowsAlternatelyFarAndNearAndLandsOnTheTargets)
{
    USpecialAbility_PieRain* Rain = Equip<USpecialAbility_PieRain>();
    // The ability refuses to activate without this mesh.
    Rain->pieMesh = Mesh;
    // Gold doubles the distance: the first far pie lands at 560 * 0.9 = 504 units when plain and
    // at 1008 when golden, and the enemy is placed exactly there.
    const float Reach = GetParam().bGolden ? 2.f : 1.f;
    // With every draw 0: start angle 0, distances x 0.9, flights x 0.85.
    const int32 Far = SpawnEnemy(560.0 * 0.9 * Reach, 0.0);
    Ready();
    Special->SetGoldenArmed(GetParam().bGolden);
    {
        ZE::FScopedRandomSequence Draws(ZeroDraws());
        ASSERT_TRUE(Special->TryActivate());
    }
    ASSERT_EQ(Projectiles->GetProjectileCount(), GetParam().Pies);
    for (int32 Row = 0; Row < GetParam().Pies; ++Row)
    {
        const float Base = Row % 2 == 0 ? 560.f : 220.f;
        // Speed times remaining life is the distance still to fly. It is read before a frame has
        // passed, so it is the whole throw: 504 for a plain far pie, 198 for a plain near one.
        EXPECT_NEAR(Projectiles->velocities[Row].Size() * Projectiles->lifeLeft[Row], Base * 0.9f * Reach, 1e-2) << Row;
        EXPECT_NEAR(Projectiles->lifeLeft[Row], 0.7f * 0.85f, 1e-5);
    }
    // The flights last 0.7 * 0.85 = 0.595 s, so one second lands them all.
    Engine().StepGameTime(1.0);
    EXPECT_EQ(Projectiles->GetProjectileCount(), 0);
    const float Damage = 24.f * (GetParam().bGolden ? 1.5f : 1.f) * HeroStat(EPlayerStat::Damage);
    EXPECT_FLOAT_EQ(HealthOf(Far), 100.f - Damage);
}

INSTANTIATE_TEST_SUITE_P(SpecialAbilities, SpecialAbilityPies, testing::Values(FPieCase{false, 10}, FPieCase{true, 16}),
                         [](const testing::TestParamInfo<FPieCase>& Info) { return Info.param.bGolden ? "Golden" : "Plain"; });

TEST_F(SpecialAbilities, PiesWithNoFlightTimeStillFlyAtAFiniteSpeed)
{
    USpecialAbility_PieRain* Rain = Equip<USpecialAbility_PieRain>();
    Rain->pieMesh = Mesh;
    // Speed comes from distance over time, so a zero flight time needs a floor to stay finite; the
    // expected life of 0.05 s is that floor.
    Rain->flightTime = 0.f;
    ASSERT_TRUE(Special->TryActivate());
    ASSERT_EQ(Projectiles->GetProjectileCount(), 10);
    for (int32 Row = 0; Row < 10; ++Row)
    {
        EXPECT_FLOAT_EQ(Projectiles->lifeLeft[Row], 0.05f);
        EXPECT_TRUE(FMath::IsFinite(Projectiles->velocities[Row].X) && FMath::IsFinite(Projectiles->velocities[Row].Y));
        // The draws are not pinned here, so the speed can only be bounded: less than 620 units in
        // 0.05 s is less than 12400 units per second.
        EXPECT_LT(Projectiles->velocities[Row].Size(), 620.0 / 0.05);
    }
}

TEST_F(SpecialAbilities, AFreezeHoldsTheSurvivorsLongerWhenGoldenAndLeavesTheKilledAlone)
{
    for (const bool bGolden : {false, true})
    {
        SCOPED_TRACE(bGolden ? "golden" : "plain");
        Enemies->ClearAllEnemies();
        Equip<USpecialAbility_DeepFreeze>();
        // The plain round leaves a cooldown running, which would refuse the golden activation.
        Special->cooldownRemaining = 0.f;
        const int32 Survivor = SpawnEnemy(200.0, 0.0);
        const int32 Killed = SpawnEnemy(-200.0, 0.0, 10.f);
        Ready();
        // The slot is looked up while the enemy lives. StunOf() would index with INDEX_NONE if the
        // id no longer resolved after the kill.
        const int32 KilledSlot = SlotOf(Killed);
        Special->SetGoldenArmed(bGolden);
        ASSERT_TRUE(Special->TryActivate());
        EXPECT_FLOAT_EQ(HealthOf(Survivor), 100.f - 16.f * (bGolden ? 1.5f : 1.f) * HeroStat(EPlayerStat::Damage));
        // Gold stretches the stun by the same 1.5 as the damage: 2.6 * 1.5 = 3.9.
        EXPECT_FLOAT_EQ(StunOf(Survivor), bGolden ? 3.9f : 2.6f);
        EXPECT_EQ(HealthOf(Killed), 0.f);
        EXPECT_EQ(Enemies->stunTimers[KilledSlot], 0.f);
    }
}

TEST_F(SpecialAbilities, TheMagnetPullsTheFarOnesStunsEveryoneAndHurtsNobody)
{
    Equip<USpecialAbility_SlapMagnet>();
    const int32 Near = SpawnEnemy(100.0, 0.0);
    const int32 Far = SpawnEnemy(1000.0, 0.0);
    Ready();
    ASSERT_TRUE(Special->TryActivate());
    EXPECT_FLOAT_EQ(HealthOf(Near), 100.f);
    EXPECT_FLOAT_EQ(HealthOf(Far), 100.f);
    // The pull starts from 0 at 160 units, so the enemy at 100 gets none, while the one at 1000 is
    // drawn in at about 1504.
    EXPECT_EQ(KnockbackOf(Near), FVector2D::ZeroVector);
    // (1000 - 160) / (1500 - 160) of the pull, toward the hero.
    EXPECT_NEAR(KnockbackOf(Far).X, -2400.0 * 840.0 / 1340.0, 1e-2);
    EXPECT_NEAR(KnockbackOf(Far).Y, 0.0, 1e-3);
    EXPECT_FLOAT_EQ(StunOf(Near), 2.5f);
    EXPECT_FLOAT_EQ(StunOf(Far), 2.5f);
}

TEST_F(SpecialAbilities, TheStormStrikesTheNearestFirstAndNoMoreThanItsStrikes)
{
    struct FCase
    {
        int32 Strikes;
        TArray<double> Killed;
    };
    // Twelve strikes are more than the four enemies need, yet the one at 900 is spared, so the
    // strike count is not what limits the first case. In the second case it is.
    const FCase Cases[] = {{12, {200.0, 350.0, 500.0}}, {2, {200.0, 350.0}}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Strikes);
        Enemies->ClearAllEnemies();
        Equip<USpecialAbility_Storm>()->strikes = Case.Strikes;
        Special->cooldownRemaining = 0.f;
        // Spawning out of distance order keeps slot order from passing for nearest first.
        for (const double X : {500.0, 200.0, 350.0, 900.0})
        {
            SpawnEnemy(X, 0.0, 20.f);
        }
        Ready();
        TArray<double> Order;
        const FDelegateHandle Handle =
            Enemies->OnEnemyKilled.AddLambda([&Order](UEnemyTypeData*, const FFacePoint& Point) { Order.Add(Point.position.X); });
        ASSERT_TRUE(Special->TryActivate());
        // The handler refers to this round's Order, so it has to go before the next round kills
        // anything.
        Enemies->OnEnemyKilled.Remove(Handle);
        EXPECT_EQ(Order, Case.Killed);
    }
}

TEST_F(SpecialAbilities, ABlowWithNoReachPushesAnEnemyOnTheHeroAlongX)
{
    Equip<USpecialAbility_Blow>();
    // The modifier of -1 brings Area to 0, but GetStat() shows it only after RecalculateStats().
    Hero->statsComponent->multiplicativeModifiers[int32(EPlayerStat::Area)] = -1.f;
    Hero->statsComponent->RecalculateStats();
    ASSERT_EQ(HeroStat(EPlayerStat::Area), 0.f);
    // Distance and reach are both 0, so neither a direction nor a falloff can be computed from
    // them. The blow must fall back to +X at the full 2600.
    const int32 OnHero = SpawnEnemy(0.0, 0.0);
    Ready();
    ASSERT_TRUE(Special->TryActivate());
    EXPECT_FLOAT_EQ(KnockbackOf(OnHero).X, 2600.f);
    EXPECT_FLOAT_EQ(KnockbackOf(OnHero).Y, 0.f);
}

TEST_F(SpecialAbilities, ABlowClearsTheEnemyShotsInReachOnly)
{
    Equip<USpecialAbility_Blow>();
    FProjectileParams Shot;
    Shot.mesh = Mesh;
    Shot.team = EProjectileTeam::Enemy;
    // Motionless shots with 5 s to live can disappear during the single frame below only because
    // of the blow.
    Shot.speed = 0.f;
    Shot.lifetime = 5.f;
    for (const double X : {300.0, 2000.0})
    {
        Shot.origin = FFacePoint(ECubeSide::Top, FVector2D(X, 0.0));
        ASSERT_TRUE(Projectiles->SpawnProjectile(Shot));
    }
    ASSERT_TRUE(Special->TryActivate());
    Engine().StepFrame();
    ASSERT_EQ(Projectiles->GetProjectileCount(), 1);
    EXPECT_NEAR(Projectiles->positions[0].X, 2000.0, 1e-3);
}

TEST_F(SpecialAbilities, AnAbilityWithoutItsMeshIsRefusedAndStartsNoCooldown)
{
    for (USpecialAbility* Ability : {static_cast<USpecialAbility*>(Equip<USpecialAbility_CandleSummon>()),
                                     static_cast<USpecialAbility*>(Equip<USpecialAbility_PieRain>())})
    {
        SCOPED_TRACE(ZE::ToUtf8(Ability->GetClass()->GetName()));
        // Building the list equips both abilities in turn and leaves the second one in place, so
        // each is handed back before its check.
        Special->ability = Ability;
        EXPECT_FALSE(Special->TryActivate());
        EXPECT_FLOAT_EQ(Special->GetCooldownRemaining(), 0.f);
    }
    EXPECT_EQ(Projectiles->GetProjectileCount(), 0);
    EXPECT_FALSE(TActorIterator<ACandleSentry>(GetWorld()));
}

TEST_F(SpecialAbilities, CandlesStandInARingOnTheHerosFaceAndTakeTurnsToShoot)
{
    struct FCase
    {
        bool bGolden;
        int32 Candles;
        double Ring;
        float Range;
    };
    for (const FCase& Case : {FCase{false, 4, 260.0, 950.f}, FCase{true, 7, 520.0, 1900.f}})
    {
        SCOPED_TRACE(Case.Candles);
        USpecialAbility_CandleSummon* Summon = Equip<USpecialAbility_CandleSummon>();
        Summon->candleMesh = ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Cylinder);
        Summon->flameMesh = Mesh;
        Special->cooldownRemaining = 0.f;
        Special->SetGoldenArmed(Case.bGolden);
        ASSERT_TRUE(Special->TryActivate());

        TArray<float> Delays;
        for (TActorIterator<ACandleSentry> Sentry(GetWorld()); Sentry; ++Sentry)
        {
            // Candles from the previous case are still in the level. Only those summoned just now
            // have an age of 0.
            if (Sentry->age > 0.f)
            {
                continue;
            }
            EXPECT_EQ(Sentry->candleComponent->GetAttachParent(), Cube->GetFaceAnchor(ECubeSide::Top));
            EXPECT_EQ(Sentry->facePoint.face, ECubeSide::Top);
            // Distance from the face's origin equals the ring's radius only because the hero
            // stands at the centre.
            EXPECT_NEAR(Sentry->facePoint.position.Size(), Case.Ring, 1e-2);
            EXPECT_FLOAT_EQ(Sentry->range, Case.Range);
            EXPECT_EQ(Sentry->flameMesh, Mesh);
            Delays.Add(Sentry->fireTimer);
        }
        ASSERT_EQ(Delays.Num(), Case.Candles);
        // The iterator's order says nothing about firing order, so the delays are sorted first.
        // With four candles they are 0.4, 0.5375, 0.675 and 0.8125 s: the 0.55 s is shared
        // equally, so no two shoot together.
        Delays.Sort();
        for (int32 Index = 0; Index < Case.Candles; ++Index)
        {
            EXPECT_NEAR(Delays[Index], 0.4f + Index * 0.55f / Case.Candles, 1e-5);
        }
        // Let this ring grow a little, so the next case sees only its own new candles.
        Engine().StepFrame();
    }
}
