/*
 * Checks that shots treat breakable props as targets alongside enemies. SetUp fetches the prop and
 * pickup subsystems on top of the projectile fixture, and AddCrate registers a new kind and places
 * one prop of it. Each test then steps once, fires along +X and reads prop health, pickups or
 * remaining pierce.
 */
#include "Cube/PropSubsystem.h"
#include "Enemies/PickupSubsystem.h"
#include "GameFramework/World.h"
#include "ProjectileTestFixture.h"
#include "Render/StaticMesh.h"
#include "UObject/UObjectGlobals.h"

class ProjectileProps : public FProjectileTest
{
protected:
    void SetUp() override
    {
        FProjectileTest::SetUp();
        Props = GetWorld()->GetSubsystem<UPropSubsystem>();
        Pickups = GetWorld()->GetSubsystem<UPickupSubsystem>();
        ASSERT_NE(Props, nullptr);
        ASSERT_NE(Pickups, nullptr);
    }

    // A breakable prop of that health on the top face, seen by the grids from the next frame.
    void AddCrate(double X, double Y, float Health, int32 Reward)
    {
        FPropKind& Kind = Props->kinds.AddDefaulted_GetRef();
        Kind.visual = Props->renderer.RegisterVisual(NewObject<UStaticMesh>(Props), nullptr, false, 0, 0);
        Kind.radius = 30.f;
        Kind.bBreakable = true;
        Kind.health = Health;
        Kind.experienceReward = Reward;
        // The kind added above is the last one, so its index is Num() - 1.
        ASSERT_TRUE(Props->SpawnProp(Props->kinds.Num() - 1, FFacePoint(ECubeSide::Top, FVector2D(X, Y)), 1.f, 0.f));
    }

    UPropSubsystem* Props = nullptr;
    UPickupSubsystem* Pickups = nullptr;
};

TEST_F(ProjectileProps, AShotThatHitsNoEnemyBreaksAPropDropsItsSweetAndIsSpent)
{
    // Five health is less than the shot's 10 damage, so a single hit breaks the crate.
    AddCrate(400, 0, 5.f, 3);
    Step();
    const int32 PickupsBefore = Pickups->GetPickupCount();
    FProjectileParams Params = Shot(200, 0);
    Params.direction = FVector2D(1, 0);
    Params.speed = 600.f;
    ASSERT_GE(Fire(Params), 0);
    Step(40);
    EXPECT_EQ(Props->GetPropCount(), 0);
    ASSERT_EQ(Pickups->GetPickupCount(), PickupsBefore + 1);
    EXPECT_EQ(Pickups->pickupValues.Last(), 3);
    EXPECT_EQ(Projectiles->GetProjectileCount(), 0) << "pierce 0: the prop spent it";
}

TEST_F(ProjectileProps, APiercingShotSpendsOnePierceOnAPropAndFliesOn)
{
    AddCrate(400, 0, 1000.f, 0);
    Step();
    FProjectileParams Params = Shot(200, 0);
    Params.direction = FVector2D(1, 0);
    Params.speed = 600.f;
    Params.pierce = 1;
    ASSERT_GE(Fire(Params), 0);
    // Ends on the step of the hit, while the shot is still alive to be read. At 10 units per step,
    // 30 steps are ample for the 200 units to the crate.
    for (int32 Frame = 0; Frame < 30 && Props->healths[0] == 1000.f; ++Frame)
    {
        Step();
    }
    EXPECT_FLOAT_EQ(Props->healths[0], 990.f);
    ASSERT_EQ(Projectiles->GetProjectileCount(), 1);
    EXPECT_EQ(Projectiles->pierceLeft[0], 0);
}

TEST_F(ProjectileProps, ABlastDamagesThePropsAroundIt)
{
    // With a radius of 30, the crate 150 units beside the flight line is out of reach of a direct
    // hit. The blast of 200 reaches its centre as long as the shot detonates within about 132
    // units of X 300, where the enemy stands.
    AddCrate(300, 150, 100.f, 0);
    SpawnEnemy(300, 0);
    Step();
    FProjectileParams Params = Shot(100, 0);
    Params.direction = FVector2D(1, 0);
    Params.speed = 600.f;
    Params.explosionRadius = 200.f;
    Params.explosionDamageRatio = 0.5f;
    ASSERT_GE(Fire(Params), 0);
    Step(30);
    ASSERT_EQ(Props->GetPropCount(), 1);
    EXPECT_FLOAT_EQ(Props->healths[0], 95.f) << "the blast's 10 x 0.5, and no direct hit";
}
