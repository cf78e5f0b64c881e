#include "Player/CandleSentry.h"
#include "GameFramework/StaticMeshComponent.h"
#include "Render/EngineAssets.h"
#include "SpecialAbilityTestFixture.h"

class CandleSentry : public FSpecialAbilityTest
{
protected:
    // A sentry with the default tuning and a flame mesh, standing on the top face.
    ACandleSentry* Place(FVector2D Position, float FirstShotDelay = 0.4f)
    {
        FActorSpawnParameters Spawn;
        Spawn.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
        ACandleSentry* Sentry = GetWorld()->SpawnActor<ACandleSentry>(Spawn);
        FCandleSentryTuning Tuning;
        Tuning.flameMesh = Mesh;
        Sentry->PlaceSentry(Cube, FFacePoint(ECubeSide::Top, Position), ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Cylinder), Tuning,
                            FirstShotDelay);
        return Sentry;
    }
};

TEST_F(CandleSentry, ShootsSixteenFlamesFromItsFirstDelayThenMeltsAway)
{
    // Each hit pushes the target back; a wide one is pushed least, so all sixteen flames reach it.
    Kind->radius = 120.f;
    const int32 Target = SpawnEnemy(600.0, 0.0, 100000.f);
    ACandleSentry* Sentry = Place(FVector2D(0.0, 0.0));
    // The sentry destroys itself; only a weak pointer may look at it after.
    const TWeakObjectPtr<ACandleSentry> Watched = Sentry;
    Engine().StepGameTime(0.38);
    EXPECT_EQ(Projectiles->GetProjectileCount(), 0);
    Engine().StepGameTime(0.05);
    ASSERT_EQ(Projectiles->GetProjectileCount(), 1);
    // Flies exactly the range: 950 / 1300 s at 1300 units a second, toward the enemy.
    EXPECT_NEAR(Projectiles->behaviours[0].totalLifetime, 950.f / 1300.f, 1e-5);
    EXPECT_NEAR(Projectiles->velocities[0].X, 1300.0, 1e-3);
    EXPECT_NEAR(Projectiles->velocities[0].Y, 0.0, 1e-3);
    EXPECT_EQ(Projectiles->teams[0], EProjectileTeam::Player);

    Engine().StepGameTime(10.0);
    EXPECT_FALSE(Watched.IsValid());
    EXPECT_NEAR(HealthOf(Target), 100000.f - 16.f * 12.f, 1e-2);
}

TEST_F(CandleSentry, AnEnemyOnTheCandleGetsAFlameThatStaysPut)
{
    const int32 OnCandle = SpawnEnemy(500.0, 500.0, 100000.f);
    Place(FVector2D(500.0, 500.0));
    Engine().StepGameTime(0.38);
    EXPECT_FLOAT_EQ(HealthOf(OnCandle), 100000.f);
    // A flame with no direction (not an undefined one) starts on the enemy and hits it at once.
    Engine().StepGameTime(0.04);
    EXPECT_FLOAT_EQ(HealthOf(OnCandle), 100000.f - 12.f);
    EXPECT_EQ(Projectiles->GetProjectileCount(), 0);
}

TEST_F(CandleSentry, WithoutAnEnemyItOnlyGrowsStandsAndMelts)
{
    ACandleSentry* Sentry = Place(FVector2D(-300.0, 200.0));
    // The sentry destroys itself; only a weak pointer may look at it after.
    const TWeakObjectPtr<ACandleSentry> Watched = Sentry;
    EXPECT_NEAR(Sentry->candleComponent->GetRelativeScale3D().Z, 0.01, 1e-6);
    Engine().StepGameTime(2.0);
    // Full size between the pop and the melt.
    EXPECT_NEAR(Sentry->candleComponent->GetRelativeScale3D().X, 3.0, 1e-3);
    EXPECT_NEAR(Sentry->candleComponent->GetRelativeScale3D().Z, 3.0, 1e-3);
    Engine().StepGameTime(6.75);
    // Melting: flatter and wider.
    const FVector Melting = Sentry->candleComponent->GetRelativeScale3D();
    EXPECT_LT(Melting.Z, 3.0);
    EXPECT_GT(Melting.X, 3.0);
    EXPECT_TRUE(Watched.IsValid());
    Engine().StepGameTime(0.3);
    EXPECT_FALSE(Watched.IsValid());
    EXPECT_EQ(Projectiles->GetProjectileCount(), 0);
}

TEST_F(CandleSentry, StandsOnItsFaceAnchorAndRollsWithTheCube)
{
    const FFacePoint Point(ECubeSide::Top, FVector2D(500.0, -250.0));
    ACandleSentry* Sentry = Place(Point.position);
    EXPECT_EQ(Sentry->candleComponent->GetAttachParent(), Cube->GetFaceAnchor(ECubeSide::Top));
    EXPECT_EQ(Sentry->candleComponent->GetRelativeLocation(), FVector(500.0, -250.0, 0.0));
    ASSERT_TRUE(Cube->RequestEdgeCrossing(FVector2D(1.0, 0.0)));
    ASSERT_TRUE(Engine().StepUntil([this] { return !Cube->IsRotating(); }));
    EXPECT_NE(Cube->GetTopFace(), ECubeSide::Top);
    // It stands where its face is drawn, wherever the roll took that face.
    const FVector Expected = Cube->GetFaceAnchor(ECubeSide::Top)->GetComponentTransform().TransformPosition(FVector(500.0, -250.0, 0.0));
    EXPECT_LT(FVector::Dist(Sentry->GetActorLocation(), Expected), 1e-2);
    EXPECT_GT(FVector::Dist(Sentry->GetActorLocation(), FVector(500.0, -250.0, 4000.0)), 1000.0);
}
