/*
 * Throws a ring of lobbed pies that splash where they land. Activate needs the projectile
 * subsystem, the cube and a mesh, and gives up before any cue plays when one is absent. MakePie
 * fills what the pies have in common; the loop then changes only direction, speed and lifetime
 * before each spawn. The damage itself is left to the projectiles.
 */
#include "Player/SpecialAbility_PieRain.h"

#include "Cube/CubeWorld.h"
#include "Enemies/EnemySubsystem.h"
#include "Feedback/FeedbackCues.h"
#include "GameFramework/World.h"
#include "Player/ProjectileSubsystem.h"
#include "Render/StaticMesh.h"
#include "Shared/ProjectileParams.h"

ZE_BEGIN_REFLECT(USpecialAbility_PieRain, nullptr, CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_PROPERTY(pieCount)
ZE_PROPERTY(minDistance)
ZE_PROPERTY(maxDistance)
ZE_PROPERTY(splashRadius)
ZE_PROPERTY(damage)
ZE_PROPERTY(flightTime)
ZE_PROPERTY(pieMesh)
ZE_PROPERTY(pieScale)
ZE_END_REFLECT()

namespace
{
constexpr float GoldenPieScale = 1.6f;
// Targets stay this far inside the face border.
constexpr float BorderMargin = 50.f;
// As lobbed weapons floor theirs: a zero flight would make the speed infinite.
constexpr float MinFlight = 0.05f;
} // namespace

bool USpecialAbility_PieRain::Activate(APlayerCharacter* player)
{
    FActivation Activation;
    if (!BeginActivation(player, Activation))
    {
        return false;
    }
    UProjectileSubsystem* Projectiles = Activation.world->GetSubsystem<UProjectileSubsystem>();
    const ACubeWorld* Cube = ACubeWorld::Find(Activation.world);
    if (!Projectiles || !Cube || !pieMesh)
    {
        return false;
    }
    PlayCues(Activation);
    const float Reach = radiusScale * Activation.area;
    FProjectileParams Pie = MakePie(Activation, Reach);
    const FVector2D Centre = Activation.centre.position;
    const float Limit = Cube->GetHalfSize() - BorderMargin;
    // 10 pies become 16 when golden.
    const int32 Count = bGolden ? FMath::RoundToInt(pieCount * GoldenPieScale) : pieCount;
    const float Start = RandomAngle();
    for (int32 Index = 0; Index < Count; ++Index)
    {
        // Index 0 is a far pie. At reach 1 the far ones land 504 to 616 from the hero and the near
        // ones 198 to 242, after the 10 % variation below.
        const float BaseDistance = Index % 2 == 0 ? maxDistance : minDistance;
        const float Angle = Start + Index * 2.f * UE_PI / Count;
        const float Distance = BaseDistance * Reach * FMath::FRandRange(0.9f, 1.1f);
        // Clamped after the variation, so a long throw near the border cannot leave the margin.
        const FVector2D Target = ClampToFace(Centre + FVector2D(FMath::Cos(Angle), FMath::Sin(Angle)) * Distance, Limit);
        const float Flight = FMath::Max(flightTime * FMath::FRandRange(0.85f, 1.2f), MinFlight);
        Pie.direction = DirectionTo(Centre, Target, FVector2D::ZeroVector);
        // Speed follows from the clamped distance, so the pie covers exactly that distance in its
        // lifetime: 560 units in 0.7 seconds is 800 units per second. A target moved inward by the
        // clamp gives a slower pie with the same flight time.
        Pie.speed = float(FVector2D::Distance(Centre, Target)) / Flight;
        Pie.lifetime = Flight;
        Projectiles->SpawnProjectile(Pie);
    }
    Present(Activation);
    return true;
}

FProjectileParams USpecialAbility_PieRain::MakePie(const FActivation& Activation, float reach) const
{
    FProjectileParams Pie;
    Pie.mesh = pieMesh;
    Pie.origin = Activation.centre;
    Pie.radius = 30.f;
    Pie.height = 120.f;
    Pie.meshScale = pieScale;
    Pie.team = EProjectileTeam::Player;
    Pie.damage = EffectiveDamage(Activation, damage);
    Pie.impactSound = ZimbleCues::PlayerPieSplat;
    // The splash grows with the same reach as the throwing distance, so a wider ring keeps its
    // coverage in proportion.
    Pie.explosionRadius = reach * splashRadius;
    Pie.explosionDamageRatio = 1.f;
    Pie.impactColor = FLinearColor(1.f, 0.96f, 0.86f, 1.f);
    Pie.lobPeak = 380.f;
    return Pie;
}

void USpecialAbility_PieRain::Present(const FActivation& Activation) const
{
    BurstAtCentre(Activation, 140.f, EBurstStyle::Puff, FLinearColor(1.f, 0.97f, 0.9f, 1.f), 10, 1.4f);
    BurstAtCentre(Activation, 160.f, EBurstStyle::Confetti, FLinearColor(0.f, 0.f, 0.f, 0.f), 18, 1.2f);
    static const FText GoldenText = NSLOCTEXT("ZimbleAbilities", "PieGolden", "TARTES DORÉES !");
    static const FText Text = NSLOCTEXT("ZimbleAbilities", "Pie", "À TABLE !");
    Shout(Activation, 260.f, bGolden ? GoldenText : Text);
    Trauma(Activation, 0.25f);
}
