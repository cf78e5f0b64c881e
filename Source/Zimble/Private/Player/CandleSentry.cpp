/*
 * Runs a stationary turret from placement to its own destruction. PlaceSentry copies the tuning
 * and pins the candle to a face; from then on each tick ages it, decays the recoil, reshapes the
 * mesh and counts down to the next shot. Age drives growth, fading and the end of life, while
 * recoil links the two halves: firing sets it to 1 and the following ticks turn it into a bulge.
 * Positions are two-dimensional points on the candle's face, so aiming needs no world coordinates.
 */
#include "Player/CandleSentry.h"

#include "Cube/CubeWorld.h"
#include "Enemies/EnemySubsystem.h"
#include "Feedback/FeedbackCues.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/StaticMeshComponent.h"
#include "GameFramework/World.h"
#include "Player/ProjectileSubsystem.h"
#include "Render/StaticMesh.h"

ZE_BEGIN_REFLECT_STRUCT(FCandleSentryTuning)
ZE_PROPERTY(flameMesh)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(ACandleSentry, nullptr, CLASS_None)
ZE_PROPERTY(candleComponent)
ZE_PROPERTY(flameMesh)
ZE_END_REFLECT()

namespace
{
// Seconds to reach full size; no shot before.
constexpr float GrowTime = 0.35f;
// Per second.
constexpr float RecoilDecay = 6.f;
constexpr float StartScale = 0.01f;
// Flames leave this far out from the candle's centre.
constexpr float MuzzleOffset = 30.f;
// The flame flies at the candle's top: candleScale x this.
constexpr float FlameHeightPerScale = 34.f;
} // namespace

ACandleSentry::ACandleSentry()
{
    PrimaryActorTick.bCanEverTick = true;
    candleComponent = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("Candle"));
    SetRootComponent(candleComponent);
}

void ACandleSentry::PlaceSentry(ACubeWorld* cube, const FFacePoint& point, UStaticMesh* candleMesh, const FCandleSentryTuning& tuning,
                                float firstShotDelay)
{
    lifetime = tuning.lifetime;
    fireInterval = tuning.fireInterval;
    flameDamage = tuning.flameDamage;
    range = tuning.range;
    flameSpeed = tuning.flameSpeed;
    candleScale = tuning.candleScale;
    flameScale = tuning.flameScale;
    flameMesh = tuning.flameMesh;
    facePoint = point;
    // Counts down while the candle grows, so a delay shorter than GrowTime still gives the first
    // shot only at full size.
    fireTimer = firstShotDelay;

    candleComponent->SetStaticMesh(candleMesh);
    if (USceneComponent* Anchor = cube ? cube->GetFaceAnchor(point.face) : nullptr)
    {
        candleComponent->AttachToComponent(Anchor, FAttachmentTransformRules::KeepRelativeTransform);
    }
    // Location, rotation and scale are relative to the anchor once attached; without one they act
    // as world values.
    candleComponent->SetRelativeLocation(FVector(point.position.X, point.position.Y, 0.0));
    candleComponent->SetRelativeRotation(FRotator(0.0, FMath::FRandRange(0.0, 360.0), 0.0));
    // The first tick sets the real scale; until then this keeps the mesh from showing at full
    // size.
    candleComponent->SetRelativeScale3D(FVector(StartScale));
    BurstHere(40.f, FLinearColor(1.f, 0.93f, 0.8f, 1.f), EBurstStyle::Puff, 6, 0.8f);
}

void ACandleSentry::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    age += DeltaSeconds;
    recoil = FMath::Max(recoil - RecoilDecay * DeltaSeconds, 0.f);
    // Checked before shaping and firing, so a sentry at the end of its life does neither in its
    // last tick.
    if (age >= lifetime)
    {
        Melt();
        return;
    }
    const float Grow = UpdateShape();
    fireTimer -= DeltaSeconds;
    if (fireTimer > 0.f || Grow < 1.f)
    {
        return;
    }
    // Reset before the target search, so a try that finds no enemy also costs a full interval.
    fireTimer = fireInterval;
    FireAtNearestEnemy();
}

void ACandleSentry::Melt()
{
    BurstHere(60.f, FLinearColor(0.85f, 0.85f, 0.9f, 1.f), EBurstStyle::Puff, 6, 0.7f);
    Destroy();
}

float ACandleSentry::UpdateShape()
{
    const float Grow = FMath::Clamp(age / GrowTime, 0.f, 1.f);
    // A half sine: 0 at both ends of the growth and 1 halfway, so the stretch is gone at full
    // size.
    const float Pop = FMath::Sin(Grow * UE_PI);
    const float Base = Grow * candleScale;
    const float Height = ((0.25f - 0.125f * Grow) * Pop + 1.f) * Base;
    // The last half second.
    const float Fade = FMath::Clamp((lifetime - age) * 2.f, 0.f, 1.f);
    // Recoil widens and flattens: at full size with scale 3 and recoil 1, width is 0.36 + 3 = 3.36
    // and height 0.85 x 3 = 2.55. Fading does the same more strongly: a quarter second before the
    // end Fade is 0.5, so without recoil width is 4.5 and height 1.5.
    const float Width = (((0.03f - 0.015f * Grow) * Pop + 0.12f) * Base * recoil + Height) * (2.f - Fade);
    const float Tall = (1.f - 0.15f * recoil) * Height * Fade;
    candleComponent->SetRelativeScale3D(FVector(Width, Width, Tall));
    return Grow;
}

void ACandleSentry::FireAtNearestEnemy()
{
    UWorld* World = GetWorld();
    const UEnemySubsystem* Enemies = World ? World->GetSubsystem<UEnemySubsystem>() : nullptr;
    UProjectileSubsystem* Projectiles = World ? World->GetSubsystem<UProjectileSubsystem>() : nullptr;
    // An index into the subsystem's positions, negative when there is no target; it is used at
    // once and not kept.
    const int32 Target = Enemies ? Enemies->FindNearestEnemy(uint8(facePoint.face), facePoint.position, range) : -1;
    if (Target < 0 || !Projectiles || !flameMesh)
    {
        return;
    }
    const FVector2D Offset = Enemies->positions[Target] - facePoint.position;
    const double Distance = Offset.Size();
    // An enemy on the candle gets a flame that stays put and hits whatever overlaps it.
    const FVector2D Direction = Distance > 1e-4 ? Offset / Distance : FVector2D::ZeroVector;

    FProjectileParams Flame;
    Flame.mesh = flameMesh;
    Flame.origin = FFacePoint(facePoint.face, facePoint.position + Direction * MuzzleOffset);
    Flame.direction = Direction;
    Flame.speed = flameSpeed;
    Flame.damage = flameDamage;
    Flame.radius = 30.f;
    // Time to cover the range at this speed: 950 / 1300 is about 0.73 seconds. The floor of 1
    // avoids dividing by zero.
    Flame.lifetime = range / FMath::Max(flameSpeed, 1.f);
    Flame.meshScale = flameScale;
    Flame.height = candleScale * FlameHeightPerScale;
    Flame.team = EProjectileTeam::Player;
    Flame.impactSound = ZimbleCues::WeaponFireballHit;
    Flame.impactColor = FLinearColor(1.f, 0.62f, 0.2f, 1.f);
    Flame.bItemDamage = false;
    Projectiles->SpawnProjectile(Flame);

    // Reached only after a spawn, so a try without a target shows no bulge or sparks.
    recoil = 1.f;
    BurstHere(candleScale * FlameHeightPerScale, FLinearColor(1.f, 0.62f, 0.2f, 1.f), EBurstStyle::Spark, 3, 0.6f);
}

void ACandleSentry::BurstHere(float height, const FLinearColor& colour, EBurstStyle style, int32 count, float scale) const
{
    UWorld* World = GetWorld();
    if (UFeedbackSubsystem* Feedback = World ? World->GetSubsystem<UFeedbackSubsystem>() : nullptr)
    {
        Feedback->BurstAt(facePoint, height, style, colour, count, scale);
    }
}
