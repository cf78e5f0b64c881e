/*
 * Follows shots from spawning through flight to their end, and checks how they are drawn on the
 * way. The tests fire shots, advance a known number of steps and compare the subsystem's parallel
 * arrays with figures worked out from speed, lifetime and the 1/60-second step. The drawing tests
 * read the renderer's transform buckets, kept per visual and face, after the same steps. Row
 * numbers match the order of firing only until a shot ends, so pointers and rows needed later are
 * taken before that.
 */
#include "ProjectileTestFixture.h"

#include "GameFramework/InstancedStaticMeshComponent.h"
#include "GameFramework/NiagaraComponent.h"
#include "Render/NiagaraFunctionLibrary.h"

namespace
{
class ProjectileMotion : public FProjectileTest
{
};

int32 CountSpawnsOf(const UNiagaraSystem* System)
{
    int32 Count = 0;
    for (const ZE::FNiagaraSpawnRecord& Spawn : ZE::FNiagaraTestHooks::GetSpawns())
    {
        Count += Spawn.System.Get() == System ? 1 : 0;
    }
    return Count;
}
} // namespace

TEST_F(ProjectileMotion, RefusesAShotWithoutMeshAndAnyPastTheCap)
{
    FProjectileParams NoMesh = Shot(0, -1000);
    NoMesh.mesh = nullptr;
    EXPECT_FALSE(Projectiles->SpawnProjectile(NoMesh));
    EXPECT_EQ(Projectiles->GetProjectileCount(), 0);

    for (int32 Index = 0; Index < UProjectileSubsystem::MaxProjectiles; ++Index)
    {
        ASSERT_TRUE(Projectiles->SpawnProjectile(Shot(0, -1000))) << Index;
    }
    EXPECT_FALSE(Projectiles->SpawnProjectile(Shot(0, -1000)));
    EXPECT_EQ(Projectiles->GetProjectileCount(), UProjectileSubsystem::MaxProjectiles);
    // A refused shot must not leave a stray entry: the arrays share one index per shot, so they
    // have to keep the same length.
    EXPECT_EQ(Projectiles->trails.Num(), UProjectileSubsystem::MaxProjectiles);
}

TEST_F(ProjectileMotion, FliesAtItsSpeedAlongItsUnitDirectionUntilItsLifetimeEnds)
{
    FProjectileParams Diagonal = Shot(0, -1500);
    // The vector has length 5, so its unit direction is (0.6, 0.8) and 600 units per second split
    // into 360 and 480. Used as it stands, it would make the shot five times too fast.
    Diagonal.direction = FVector2D(3, 4);
    Diagonal.speed = 600.f;
    Diagonal.lifetime = 0.5f;
    FProjectileParams Standing = Shot(-800, -1500);
    Standing.direction = FVector2D::ZeroVector;
    Standing.lifetime = 0.5f;
    Fire(Diagonal);
    Fire(Standing);
    EXPECT_NEAR(Projectiles->velocities[0].X, 360.0, 1e-3);
    EXPECT_NEAR(Projectiles->velocities[0].Y, 480.0, 1e-3);
    EXPECT_EQ(Projectiles->velocities[1], FVector2D::ZeroVector);

    // Fifteen steps are a quarter of a second: X gains 360 x 0.25 = 90 and Y gains 480 x 0.25 =
    // 120, from -1500 to -1380.
    Step(15);
    EXPECT_NEAR(Projectiles->positions[0].X, 90.0, 1e-2);
    EXPECT_NEAR(Projectiles->positions[0].Y, -1380.0, 1e-2);
    EXPECT_EQ(Projectiles->positions[1], FVector2D(-800, -1500));

    // This makes 28 steps, or 0.467 seconds; the three after it make 0.517. Checking on both sides
    // of 0.5 keeps rounding in the summed steps from deciding the result.
    Step(13);
    EXPECT_EQ(Projectiles->GetProjectileCount(), 2) << "still within its half second";
    Step(3);
    EXPECT_EQ(Projectiles->GetProjectileCount(), 0);
}

TEST_F(ProjectileMotion, AShotReachingTheFaceBorderEndsThereWithoutDetonating)
{
    // About 175 units from where the shot starts and so well inside the blast radius of 400: full
    // health afterwards proves that no blast went off.
    const int32 Near = SpawnEnemy(3900, 150);
    Step();
    UNiagaraSystem* Impact = MakeEffect();
    // One step of 16.7 units takes the shot from 3990 to beyond 4000, over the border.
    FProjectileParams Params = Shot(3990, 0);
    Params.explosionRadius = 400.f;
    Params.impactSystem = Impact;
    Fire(Params);

    Step();
    EXPECT_EQ(Projectiles->GetProjectileCount(), 0);
    EXPECT_FLOAT_EQ(HealthOf(Near), 100.f);
    EXPECT_EQ(CountSpawnsOf(Impact), 0);
}

TEST_F(ProjectileMotion, ALobFliesOverEnemiesAndItsLandingBlastHurtsEveryoneAround)
{
    // The lob travels 300 units and lands at (0, -2000). The two enemies at the landing stand 100
    // units from that point, inside the blast of 150; this one is 200 away and the far one 400.
    const int32 InThePath = SpawnEnemy(-200, -2000);
    const int32 AtTheLanding = SpawnEnemy(100, -2000);
    const int32 BesideTheLanding = SpawnEnemy(-60, -1920);
    const int32 FarOff = SpawnEnemy(400, -2000);
    Step();
    FProjectileParams Lob = Shot(-300, -2000);
    Lob.speed = 300.f;
    Lob.lifetime = 1.f;
    Lob.lobPeak = 380.f;
    Lob.damage = 40.f;
    Lob.explosionRadius = 150.f;
    Fire(Lob);

    Step();
    // With t as the share of the flight done, the height is 60 x (1 - t) + 4 x 380 x t x (1 - t):
    // a straight descent from the launch height plus an arc that peaks half way. At t = 1/60 that
    // is 59 + 24.9, about 83.9.
    EXPECT_NEAR(Projectiles->currentHeights[0], 60.0 * (1.0 - 1.0 / 60.0) + 4.0 * 380.0 / 60.0 * (1.0 - 1.0 / 60.0), 0.1);
    Step(29);
    EXPECT_NEAR(Projectiles->currentHeights[0], 410.0, 0.5) << "(4 x 380 x 0.5 + 60) x 0.5 half way";
    EXPECT_FLOAT_EQ(HealthOf(InThePath), 100.f) << "a lob hits nothing in flight";

    Step(31);
    ASSERT_EQ(Projectiles->GetProjectileCount(), 0);
    EXPECT_FLOAT_EQ(HealthOf(InThePath), 100.f);
    EXPECT_FLOAT_EQ(HealthOf(AtTheLanding), 80.f) << "damage x the default ratio of 0.5";
    EXPECT_FLOAT_EQ(HealthOf(BesideTheLanding), 80.f);
    EXPECT_FLOAT_EQ(HealthOf(FarOff), 100.f);
}

TEST_F(ProjectileMotion, ABoomerangSlowsForHalfItsLifeThenHomesToTheHeroAndIsCaught)
{
    const FVector2D HeroAt = Enemies->GetPlayerFacePoint().position;
    FProjectileParams Boomerang = Shot(HeroAt.X + 200, HeroAt.Y);
    Boomerang.lifetime = 2.f;
    Boomerang.bReturns = true;
    // Its twin is on a face the hero is not on: it ends as soon as it turns back.
    FProjectileParams Stray = Boomerang;
    Stray.origin.face = ECubeSide::North;
    Fire(Boomerang);
    Fire(Stray);

    double LastX = Projectiles->positions[0].X;
    // The turn comes after one of the two seconds, at step 60, so all 59 steps here still lead
    // outward.
    for (int32 Frame = 0; Frame < 59; ++Frame)
    {
        Step();
        ASSERT_GT(Projectiles->positions[0].X, LastX) << "outward, frame " << Frame;
        LastX = Projectiles->positions[0].X;
    }
    // Each step takes away 1.1/60 of the current speed, which leaves about 336 of the 1000 after
    // 59 steps.
    EXPECT_NEAR(Projectiles->velocities[0].Size(), 1000.0 * FMath::Pow(1.0 - 1.1 / 60.0, 59.0), 1.0);
    EXPECT_EQ(Projectiles->GetProjectileCount(), 2);

    Step(2);
    ASSERT_EQ(Projectiles->GetProjectileCount(), 1) << "the stray is gone";
    EXPECT_EQ(Projectiles->faces[0], ECubeSide::Top);
    EXPECT_LT(Projectiles->velocities[0].X, 0.0) << "heading back";

    double LastDistance = 1e9;
    bool bCaught = false;
    // The frame limit ends the loop if the boomerang never arrives, and bCaught then fails the
    // test.
    for (int32 Frame = 0; Frame < 300 && !bCaught; ++Frame)
    {
        LastDistance = FVector2D::Distance(Projectiles->positions[0], HeroAt);
        EXPECT_LE(Projectiles->velocities[0].Size(), 2400.0 + 1e-6);
        EXPECT_GE(Projectiles->lifeLeft[0], 0.f);
        Step();
        bCaught = Projectiles->GetProjectileCount() == 0;
    }
    ASSERT_TRUE(bCaught);
    // The distance was measured before the step that ended in the catch, so the catch range of 60
    // is widened by the most one step can cover: 2400 / 60 = 40.
    EXPECT_LT(LastDistance, 60.0 + 2400.0 / 60.0);
}

TEST_F(ProjectileMotion, WhileTheCubeRollsShotsNeitherMoveNorAge)
{
    FProjectileParams Params = Shot(0, -1500);
    Params.lifetime = 0.3f;
    Fire(Params);
    Step();
    const FVector2D Before = Projectiles->positions[0];
    const float LifeBefore = Projectiles->lifeLeft[0];
    ASSERT_TRUE(Cube->RequestEdgeCrossing(FVector2D(1, 0)));
    // Half a second of rolling is longer than the shot's 0.3-second life: if it aged meanwhile,
    // its row would be gone.
    Step(30);
    ASSERT_TRUE(Cube->IsRotating());
    EXPECT_EQ(Projectiles->positions[0], Before);
    EXPECT_EQ(Projectiles->lifeLeft[0], LifeBefore);
}

TEST_F(ProjectileMotion, EachShotIsDrawnOnItsFaceFacingItsFlightOrSpinning)
{
    FProjectileParams Up = Shot(100, -500);
    Up.direction = FVector2D(0, 1);
    Up.meshScale = 2.f;
    FProjectileParams Spinner = Shot(-100, -500);
    Spinner.spinSpeed = 90.f;
    FProjectileParams EnemyShot = Shot(0, 500, ECubeSide::North);
    EnemyShot.team = EProjectileTeam::Enemy;
    FProjectileParams Lob = Shot(0, -2500);
    Lob.lobPeak = 200.f;
    Lob.lifetime = 2.f;
    Fire(Up);
    Fire(Spinner);
    Fire(EnemyShot);
    Fire(Lob);
    Step(30);

    const int32 PlayerVisual = Projectiles->visuals[0];
    EXPECT_EQ(Projectiles->visuals[1], PlayerVisual) << "one mesh, material and team: one visual";
    const int32 EnemyVisual = Projectiles->visuals[2];
    // The stencil is stored per visual and not per instance, so enemy shots need a visual of their
    // own even with the same mesh.
    EXPECT_NE(EnemyVisual, PlayerVisual);
    EXPECT_EQ(Projectiles->renderer.visualStencils[EnemyVisual], 3);
    EXPECT_EQ(Projectiles->renderer.visualStencils[PlayerVisual], 0);

    // The bucket follows row order but leaves out the enemy shot of row 2, so its third entry is
    // the lob from row 3.
    const TArray<FTransform>& TopShots = Projectiles->renderer.GetBucket(PlayerVisual, ECubeSide::Top);
    ASSERT_EQ(TopShots.Num(), 3);
    EXPECT_EQ(Projectiles->renderer.GetBucket(EnemyVisual, ECubeSide::North).Num(), 1);
    const FRotator UpRotation = TopShots[0].GetRotation().Rotator();
    EXPECT_NEAR(UpRotation.Yaw, 90.0, 1e-3);
    EXPECT_NEAR(TopShots[0].GetLocation().Y, Projectiles->positions[0].Y, 1e-6);
    EXPECT_NEAR(TopShots[0].GetLocation().Z, 60.0, 1e-6);
    EXPECT_NEAR(TopShots[0].GetScale3D().X, 2.0, 1e-6);
    EXPECT_NEAR(TopShots[1].GetRotation().Rotator().Yaw, 90.0 * 0.5, 0.01) << "spin x age, not its heading";
    // Half a second is a quarter of the lob's two seconds. Its nose started along +X, so half a
    // turn leaves it pointing along -X.
    const FVector LobNose = TopShots[2].GetRotation().RotateVector(FVector(1, 0, 0));
    EXPECT_TRUE(LobNose.Equals(FVector(-1, 0, 0), 1e-3)) << "a lob has turned half over a quarter of its flight";
    const UInstancedStaticMeshComponent* TopComponent = Projectiles->renderer.GetComponent(PlayerVisual, ECubeSide::Top);
    ASSERT_NE(TopComponent, nullptr);
    EXPECT_EQ(TopComponent->GetInstanceCount(), 3);
}

TEST_F(ProjectileMotion, AShotFacingItsFlightTurnsAsTheRotatorOfItsHeadingWould)
{
    // The half turns both ways, headings a hair off them, and every quadrant.
    const FVector2D Directions[] = {
        FVector2D(1, 0),      FVector2D(0, 1),  FVector2D(-1, 0), FVector2D(-1, -0.0), FVector2D(-1, 1e-9),
        FVector2D(-1, -1e-9), FVector2D(1, -1), FVector2D(-3, 4), FVector2D(-0.2, -5), FVector2D(0, -1),
    };
    const int32 Count = int32(UE_ARRAY_COUNT(Directions));
    for (int32 Index = 0; Index < Count; ++Index)
    {
        // Starting 400 units apart and moving only a sixth of a unit in the step, the shots all
        // stay on the face and keep their rows, which the comparison below relies on.
        FProjectileParams Params = Shot(-1800.0 + 400.0 * Index, 1800.0);
        Params.direction = Directions[Index];
        Params.speed = 10.f;
        Params.pierce = 1000;
        ASSERT_EQ(Fire(Params), Index);
    }
    Step();

    const TArray<FTransform>& Drawn = Projectiles->renderer.GetBucket(Projectiles->visuals[0], ECubeSide::Top);
    ASSERT_EQ(Drawn.Num(), Count);
    for (int32 Index = 0; Index < Drawn.Num(); ++Index)
    {
        const FVector2D Velocity = Projectiles->velocities[Index];
        const FQuat Expected = FRotator(0.0, FMath::RadiansToDegrees(FMath::Atan2(Velocity.Y, Velocity.X)), 0.0).Quaternion();
        const FQuat Actual = Drawn[Index].GetRotation();
        SCOPED_TRACE(Index);
        // A quaternion and its negative are the same rotation but would fail here: the signs must
        // match as well, which matters most around the half turns.
        EXPECT_NEAR(Actual.X, Expected.X, 1e-12);
        EXPECT_NEAR(Actual.Y, Expected.Y, 1e-12);
        EXPECT_NEAR(Actual.Z, Expected.Z, 1e-12);
        EXPECT_NEAR(Actual.W, Expected.W, 1e-12);
    }
}

TEST_F(ProjectileMotion, TrailsFollowTopFaceShotsAndFadeBackToThePoolWhenTheyEnd)
{
    UNiagaraSystem* Trail = MakeEffect();
    FProjectileParams OnTop = Shot(0, -1500);
    OnTop.trailSystem = Trail;
    OnTop.lifetime = 0.2f;
    FProjectileParams Elsewhere = Shot(0, -1500, ECubeSide::North);
    Elsewhere.trailSystem = Trail;
    Fire(OnTop);
    Fire(Elsewhere);
    // Kept as a pointer because row 0 will belong to the other shot once this one ends.
    UNiagaraComponent* Component = Projectiles->trails[0];
    ASSERT_NE(Component, nullptr);
    EXPECT_EQ(Projectiles->trails[1], nullptr) << "no trail off the top face";
    // With manual release a finished effect does not return to the pool by itself: the subsystem
    // has to hand it back, which the last check confirms.
    EXPECT_EQ(Component->PoolingMethod, ENCPoolMethod::ManualRelease);

    Step(5);
    EXPECT_TRUE(Component->GetComponentLocation().Equals(Projectiles->GetProjectileLocation(0), 1e-3));
    // Fifteen steps in all, past the 0.2-second life of twelve, so only the North shot remains.
    Step(10);
    ASSERT_EQ(Projectiles->GetProjectileCount(), 1);
    EXPECT_TRUE(!Component->IsActive() || Component->ZE_IsDeactivating());
    Step(2);
    EXPECT_TRUE(Component->ZE_IsInPool());
}
