/*
 * Sets up the world the weapon tests share and gives them short ways into and out of it. SetUp
 * runs the projectile fixture first, then empties the hero's weapons and the projectiles and steps
 * once, so a test starts with no weapon but its own. The helpers make weapons and crates, write
 * stats directly and read results from the subsystems' arrays.
 */
#include "WeaponTestFixture.h"

#include "Cube/PropSubsystem.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/InstancedStaticMeshComponent.h"
#include "GameFramework/World.h"
#include "Render/StaticMesh.h"
#include "UObject/UObjectGlobals.h"

#include <cmath>

void FWeaponTest::SetUp()
{
    FProjectileTest::SetUp();
    // A fatal assert leaves only the function it is in, so a failure in the base SetUp must be
    // caught here before Hero is used.
    ASSERT_FALSE(HasFatalFailure());
    Weapons = Hero->weaponComponent;
    ASSERT_NE(Weapons, nullptr);
    Weapons->weapons.Reset();
    Projectiles->ClearAllProjectiles();
    Props = GetWorld()->GetSubsystem<UPropSubsystem>();
    ASSERT_NE(Props, nullptr);
    Step();
}

UFeedbackSubsystem* DrawingFeedback(UWorld* World)
{
    UFeedbackSubsystem* Feedback = World->GetSubsystem<UFeedbackSubsystem>();
    if (Feedback)
    {
        Feedback->particleMesh = NewObject<UInstancedStaticMeshComponent>(Feedback);
        Feedback->ringMesh = NewObject<UInstancedStaticMeshComponent>(Feedback);
        Feedback->circleMesh = NewObject<UInstancedStaticMeshComponent>(Feedback);
        Feedback->signMesh = NewObject<UInstancedStaticMeshComponent>(Feedback);
    }
    return Feedback;
}

int32 CountStyle(const UFeedbackSubsystem& Feedback, EBurstStyle Style)
{
    int32 Count = 0;
    for (const EBurstStyle Each : Feedback.particleStyles)
    {
        Count += Each == Style ? 1 : 0;
    }
    return Count;
}

bool FWeaponTest::SpawnCrate(double X, double Y, float Health)
{
    if (!Props->EnsureReferences())
    {
        return false;
    }
    // Each crate adds a kind of its own to carry its health, and is spawned by the last index.
    FPropKind& Kind = Props->kinds.AddDefaulted_GetRef();
    Kind.visual = Props->renderer.RegisterVisual(NewObject<UStaticMesh>(Props), nullptr, false, 0, 0);
    Kind.radius = 30.f;
    Kind.bBreakable = true;
    Kind.health = Health;
    const bool bSpawned = Props->SpawnProp(Props->kinds.Num() - 1, FFacePoint(ECubeSide::Top, FVector2D(X, Y)), 1.f, 0.f);
    // The prop grids are rebuilt by the prop tick.
    Props->Tick(0.f);
    return bSpawned;
}

float FWeaponTest::CrateHealth(int32 Prop) const
{
    // -1 marks a missing prop, which keeps it apart from a health of zero.
    return Props->healths.IsValidIndex(Prop) ? Props->healths[Prop] : -1.f;
}

UWeaponData* FWeaponTest::MakeWeapon(EWeaponFireMode Mode) const
{
    UWeaponData* Weapon = NewObject<UWeaponData>(GetWorld());
    Weapon->fireMode = Mode;
    Weapon->projectileMesh = Mesh;
    return Weapon;
}

void FWeaponTest::SetStat(EPlayerStat Stat, float Value)
{
    Hero->statsComponent->finalValues[int32(Stat)] = Value;
}

double FWeaponTest::ProjectileHeading(int32 Row) const
{
    const FVector2D Velocity = Projectiles->velocities[Row];
    return std::atan2(Velocity.Y, Velocity.X) * 180.0 / UE_DOUBLE_PI;
}
