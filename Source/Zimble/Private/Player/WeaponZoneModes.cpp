// The timed zones and slash marks of the weapon component: wandering tornados, hammers that fall
// on the densest crowd, spotlights that chase it, and the slash along each dash with its marks.
// Tornados, hammers and spotlights live in the slot's zones and go when the hero changes face.
#include "Cube/CubeWorld.h"
#include "Enemies/EnemySubsystem.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/StaticMeshComponent.h"
#include "GameFramework/World.h"
#include "Player/DashComponent.h"
#include "Player/WeaponComponent.h"
#include "Player/WeaponData.h"

namespace
{
// Zone caps are counted per weapon slot, and a firing at the cap adds nothing. Six tornados alive
// means a volley of two adds none, while five alive means it adds one.
constexpr int32 MaxTornados = 6;
constexpr int32 MaxSpotlights = 4;
constexpr int32 MaxSlashMarks = 8;
// The cube's own default, for a component ticked without one.
constexpr float HalfSizeWithoutCube = 4000.f;
constexpr float TornadoStartDistance = 180.f;
// Floor for the lifetime of tornados and spotlights, so a weapon whose data says 0 still gets
// zones that last half a second.
constexpr float MinZoneLifetime = 0.5f;
constexpr float TornadoEdgeMargin = 80.f;
constexpr float TornadoHomingDistance = 650.f;
constexpr float TornadoMaxHoming = 1.5f;
// Closer than this an enemy is in the eye and is not pulled.
constexpr float TornadoEyeRadius = 30.f;
constexpr float TornadoPullRamp = 120.f;
constexpr float TornadoSwirl = 0.6f;
// Zones grow over their first 0.4 s and shrink over their last.
constexpr float ZoneFadeRate = 2.5f;
constexpr float MinVisualScale = 0.01f;
// Floor for the blast radius. The warning ring and the landing both apply it, so a tiny
// explosionRadius still gives a 60-unit circle in both places.
constexpr float MinHammerRadius = 60.f;
constexpr float HammerEdgeMargin = 60.f;
constexpr float HammerFallDelay = 0.42f;
constexpr float HammerFallStagger = 0.12f;
// A hammer stays this long after landing, sinking into the face.
constexpr float HammerSinkTime = 0.35f;
constexpr float HammerDropHeight = 1100.f;
constexpr float HammerSinkDepth = 30.f;
constexpr float HammerYawPerUnit = 0.37f;
constexpr float HitSoundHeight = 60.f;
constexpr float SpotlightScatter = 150.f;
constexpr float SpotlightSteerInterval = 0.5f;
constexpr float SpotlightSteerStagger = 0.15f;
constexpr float SpotlightEdgeMargin = 60.f;
constexpr float SpotlightWidthPerUnit = 0.02f;
constexpr float MinSlashDash = 60.f;
constexpr float SlashOverreach = 40.f;
constexpr float SlashSpacing = 1.6f;
constexpr float SlashMarkFuse = 0.3f;
constexpr float SlashMarkWidening = 1.3f;
constexpr float MarkRingReach = 1.6f;
constexpr float MarkSoundHeight = 50.f;
constexpr int32 MaxCapsuleSteps = 40;
constexpr float MinCapsuleStep = 20.f;
constexpr float HammerBoltStartHeight = 90.f;
constexpr float BoltHeight = 55.f;
constexpr float BigImpactTrauma = 0.35f;
constexpr float ImpactTrauma = 0.22f;
constexpr float BigImpactHitStop = 0.06f;
constexpr float SlashBeamHeight = 45.f;
constexpr float SlashBoltHeight = 50.f;
const FLinearColor HammerBoltColour(1.f, 0.95f, 0.45f, 1.f);
const FLinearColor HammerShardColour(0.75f, 0.7f, 0.6f, 1.f);
const FLinearColor HammerDustColour(0.8f, 0.75f, 0.7f, 1.f);
const FLinearColor SlashColour(0.5f, 0.92f, 1.f, 1.f);

// Picks an angle rather than two coordinates, so the result has length 1 and no direction is
// favoured.
FVector2D RandomUnit()
{
    const float Theta = FMath::FRand() * 2.f * UE_PI;
    return FVector2D(FMath::Cos(Theta), FMath::Sin(Theta));
}

FVector2D RandomOffset(float Extent)
{
    // Braces keep the draws in order: X, then Y.
    return FVector2D{FMath::FRandRange(-Extent, Extent), FMath::FRandRange(-Extent, Extent)};
}

// Clamps each axis on its own, so a zone pushed against an edge slides along it instead of
// stopping. With a bound of 3920, (5000, 100) becomes (3920, 100). Face coordinates are centred on
// zero, and Bound must not be negative.
FVector2D ClampToBound(const FVector2D& Point, double Bound)
{
    return FVector2D(FMath::Clamp(Point.X, -Bound, Bound), FMath::Clamp(Point.Y, -Bound, Bound));
}

// A vector too short to have a direction gives zero, so callers must accept a result that is not
// of unit length.
FVector2D SafeNormal(const FVector2D& Vector)
{
    return Vector.IsNearlyZero(1e-4) ? FVector2D::ZeroVector : Vector.GetSafeNormal();
}

// 0 to 1 and back over a zone's life.
float ZoneFade(float Age, float Lifetime)
{
    // The product matters for short lives, where growing and shrinking overlap. A zone living 2 s
    // reaches 1, but at the 0.5 s minimum it peaks halfway at 0.625 * 0.625, about 0.39.
    return FMath::Clamp(ZoneFadeRate * Age, 0.f, 1.f) * FMath::Clamp(ZoneFadeRate * (Lifetime - Age), 0.f, 1.f);
}
} // namespace

// Adds tornados in random directions around the hero, each already heading outwards. UpdateTornado
// then moves, ages and removes them.
void UWeaponComponent::FireTornado(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    if (!enemySubsystem)
    {
        return;
    }
    const FFacePoint P = enemySubsystem->GetPlayerFacePoint();
    for (int32 Index = 0; Index < stats.projectiles && slot.zones.Num() < MaxTornados; ++Index)
    {
        FWeaponEffectState& Tornado = slot.zones.AddDefaulted_GetRef();
        const FVector2D Direction = RandomUnit();
        Tornado.point = FFacePoint(P.face, P.position + Direction * TornadoStartDistance);
        Tornado.direction = Direction;
        Tornado.steerTimer = FMath::FRandRange(0.7f, 1.4f);
        // Damage is fixed at firing, while area and speed are read from the current stats on each
        // update, so an upgrade widens and speeds up tornados already wandering but does not
        // strengthen them.
        Tornado.damage = stats.damage;
    }
    // At the cap the firing still counts, so the cooldown restarts.
    PlayFireSound(*slot.weapon);
}

// Works in two passes: the first ages, moves, hits and removes, the second draws. Visuals are
// matched to zones by index, and removal reshuffles the indices, so drawing has to wait until the
// array is settled.
void UWeaponComponent::UpdateTornado(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime)
{
    if (!slot.weapon || !enemySubsystem)
    {
        return;
    }
    const UWeaponData& Weapon = *slot.weapon;
    const FFacePoint P = enemySubsystem->GetPlayerFacePoint();
    const float Lifetime = FMath::Max(Weapon.projectileLifetime, MinZoneLifetime);
    const float Reach = Weapon.auraRadius * stats.area;
    const float Bound = GetCubeHalfSize(HalfSizeWithoutCube) - TornadoEdgeMargin;
    // Runs backwards because RemoveAtSwap fills the hole with the last element. Going down, that
    // element has already been updated this tick, so none is skipped or updated twice.
    for (int32 Index = slot.zones.Num() - 1; Index >= 0; --Index)
    {
        FWeaponEffectState& Tornado = slot.zones[Index];
        Tornado.age += deltaTime;
        if (Tornado.age >= Lifetime || Tornado.point.face != P.face)
        {
            slot.zones.RemoveAtSwap(Index);
            continue;
        }
        MoveTornado(Tornado, P.position, stats.speed, Bound, deltaTime);
        Tornado.timer -= deltaTime;
        if (Tornado.timer <= 0.f)
        {
            // Restarts the full interval instead of adding it to the remainder, so a long frame
            // gives one hit and not several to catch up.
            Tornado.timer = Weapon.bladeHitInterval;
            HitWithTornado(Weapon, Tornado, Reach);
        }
    }
    for (int32 Index = 0; Index < slot.zones.Num(); ++Index)
    {
        const FWeaponEffectState& Tornado = slot.zones[Index];
        // The fade is 0 at birth, so the floor keeps the mesh from getting a zero scale.
        const float Scale = FMath::Max(Weapon.projectileScale * stats.area * ZoneFade(Tornado.age, Lifetime), MinVisualScale);
        PlaceVisual(GetEffectVisual(slot, Index, Weapon.projectileMesh, false), Tornado.point, 0.f,
                    FRotator(0.f, FMath::Fmod(Weapon.projectileSpin * Tornado.age, 360.f), 0.f), FVector(Scale));
    }
    HideSlotVisuals(slot, slot.zones.Num());
}

// Holds a straight course between steering moments, which come at random intervals of 0.7 to 1.4 s
// so that tornados do not turn in step.
void UWeaponComponent::MoveTornado(FWeaponEffectState& tornado, const FVector2D& heroPosition, float speed, float bound, float deltaTime)
{
    tornado.steerTimer -= deltaTime;
    if (tornado.steerTimer <= 0.f)
    {
        tornado.steerTimer = FMath::FRandRange(0.7f, 1.4f);
        // Far from the hero it drifts back; close to it the course is mostly random.
        const FVector2D ToHero = heroPosition - tornado.point.position;
        // The homing weight competes with a random vector of length 1. At 325 units it is 0.5 and
        // chance dominates. Beyond 650 it exceeds 1, so the new course always has a part towards
        // the hero, and from 975 it stays at 1.5.
        const float Homing = FMath::Clamp(float(ToHero.Size()) / TornadoHomingDistance, 0.f, TornadoMaxHoming);
        // If the pull and the random vector cancel out, the direction becomes zero and the tornado
        // stands still until its next steering moment.
        tornado.direction = SafeNormal(SafeNormal(ToHero) * Homing + RandomUnit());
    }
    tornado.point.position = ClampToBound(tornado.point.position + tornado.direction * speed * deltaTime, bound);
}

// Pulls and damages the enemies in reach once. The caller's timer sets the rhythm, and
// enemySubsystem must have been checked before the call.
void UWeaponComponent::HitWithTornado(const UWeaponData& weapon, const FWeaponEffectState& tornado, float reach)
{
    scratchTargets.Reset();
    enemySubsystem->QueryEnemiesInRadius(uint8(tornado.point.face), tornado.point.position, reach, scratchTargets);
    for (const int32 Enemy : scratchTargets)
    {
        // Liveness is tested at each enemy's turn, not once for the whole list, because the damage
        // dealt earlier in the loop can change it.
        if (!enemySubsystem->IsEnemyAlive(Enemy))
        {
            continue;
        }
        const FVector2D ToCentre = tornado.point.position - enemySubsystem->positions[Enemy];
        const float Distance = float(ToCentre.Size());
        if (Distance > TornadoEyeRadius)
        {
            const FVector2D Unit = ToCentre / Distance;
            // Adds a sideways part, 0.6 of the pull, so enemies spiral in rather than fly straight
            // to the centre. With the centre due +X of the enemy, Unit (1, 0) becomes (1, 0.6).
            const FVector2D Swirl(Unit.X - TornadoSwirl * Unit.Y, Unit.Y + TornadoSwirl * Unit.X);
            // The pull weakens near the centre so that enemies are not flung out the other side:
            // full strength from 120 units, half at 60, none inside the eye. Enemies in the eye
            // still take the damage below.
            enemySubsystem->ApplyKnockback(Enemy, Swirl * weapon.bladeKnockback * FMath::Min(1.f, Distance / TornadoPullRamp));
        }
        enemySubsystem->DamageEnemy(Enemy, tornado.damage, EDamageSource::Weapon);
    }
    UFeedbackSubsystem* Feedback = UWorld::GetSubsystem<UFeedbackSubsystem>(GetWorld());
    if (Feedback && FMath::FRand() < 0.5f)
    {
        Feedback->BurstAt(tornado.point, FMath::FRandRange(40.f, 180.f), EBurstStyle::Confetti, weapon.impactColor, 2, 1.2f);
    }
    DamageProps(tornado.point, reach * 0.5f, tornado.damage);
}

// Returns false when there is no crowd in range, before any zone, ring or sound is made, so the
// caller can tell that nothing was fired.
bool UWeaponComponent::FireHammerDrop(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    if (!slot.weapon || !enemySubsystem)
    {
        return false;
    }
    const UWeaponData& Weapon = *slot.weapon;
    const FFacePoint P = enemySubsystem->GetPlayerFacePoint();
    FVector2D Cluster;
    if (!FindClusterTarget(P.face, P.position, Weapon.range, Cluster))
    {
        return false;
    }
    const float Blast = FMath::Max(Weapon.explosionRadius * stats.area, MinHammerRadius);
    const float Bound = GetCubeHalfSize(HalfSizeWithoutCube) - HammerEdgeMargin;
    UFeedbackSubsystem* Feedback = UWorld::GetSubsystem<UFeedbackSubsystem>(GetWorld());
    for (int32 Index = 0; Index < stats.projectiles; ++Index)
    {
        FVector2D Point = Cluster;
        if (Index > 0)
        {
            // Extra hammers fall 1 to 1.8 blast radii from the crowd's centre, spreading the
            // volley around the first hit instead of stacking on it. With a blast of 100 they land
            // 100 to 180 units away, before the clamp to the face.
            Point += RandomUnit() * Blast * FMath::FRandRange(1.f, 1.8f);
        }
        FWeaponEffectState& Hammer = slot.zones.AddDefaulted_GetRef();
        Hammer.point = FFacePoint(P.face, ClampToBound(Point, Bound));
        Hammer.timer = HammerFallDelay + HammerFallStagger * Index;
        Hammer.damage = stats.damage;
        if (Feedback)
        {
            // A warning that closes as the hammer lands.
            Feedback->RingAt(Hammer.point, Weapon.impactColor, Blast, 0.25f * Blast, Hammer.timer, 0.55f);
        }
    }
    PlayFireSound(Weapon);
    return true;
}

// The timer carries the whole life of a hammer: positive while it waits and falls, zero at the
// landing, negative while it sinks. As in UpdateTornado, drawing follows in a second pass once
// removals are done.
void UWeaponComponent::UpdateHammerDrop(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime)
{
    if (!slot.weapon || !enemySubsystem)
    {
        return;
    }
    const UWeaponData& Weapon = *slot.weapon;
    const ECubeSide Face = enemySubsystem->GetPlayerFacePoint().face;
    for (int32 Index = slot.zones.Num() - 1; Index >= 0; --Index)
    {
        FWeaponEffectState& Hammer = slot.zones[Index];
        // The value before the step is kept so the landing can be found as a change of sign. That
        // happens in a single tick, so a hammer strikes once although it stays in the array while
        // sinking.
        const float Before = Hammer.timer;
        Hammer.age += deltaTime;
        Hammer.timer -= deltaTime;
        if (Hammer.point.face != Face || Hammer.timer < -HammerSinkTime)
        {
            slot.zones.RemoveAtSwap(Index);
        }
        else if (Before > 0.f && Hammer.timer <= 0.f)
        {
            // Hammer refers to an element inside slot.zones, so nothing called from here may add
            // or remove zones in this slot while the reference is in use.
            LandHammer(slot, stats, Hammer);
        }
    }
    for (int32 Index = 0; Index < slot.zones.Num(); ++Index)
    {
        const FWeaponEffectState& Hammer = slot.zones[Index];
        // A staggered hammer has more than 0.42 s on its timer at first. The clamp holds it at
        // full height until its own fall begins. With 0.21 s left, Fall is 0.5 and the height is
        // 1100 * 0.25 = 275.
        const float Fall = Hammer.timer > 0.f ? FMath::Clamp(Hammer.timer / HammerFallDelay, 0.f, 1.f) : 0.f;
        const float Sink = Hammer.timer < 0.f ? FMath::Clamp(-Hammer.timer / HammerSinkTime, 0.f, 1.f) : 0.f;
        // Shrinks the hammer to a fifth of its size as it sinks. The yaw below comes from its X
        // position, so hammers differ in angle yet each keeps its own from frame to frame.
        const float Scale = FMath::Max((1.f - 0.8f * Sink) * Weapon.projectileScale * stats.area, MinVisualScale);
        PlaceVisual(GetEffectVisual(slot, Index, Weapon.projectileMesh, true), Hammer.point,
                    HammerDropHeight * Fall * Fall - HammerSinkDepth * Sink,
                    FRotator(0.f, HammerYawPerUnit * float(Hammer.point.position.X), 0.f), FVector(Scale));
    }
    HideSlotVisuals(slot, slot.zones.Num());
}

// Damage comes first and effects last, because the function returns early when there is no
// feedback subsystem and the blow must not depend on it.
void UWeaponComponent::LandHammer(FWeaponSlot& slot, const FWeaponSlotStats& stats, const FWeaponEffectState& hammer)
{
    const UWeaponData& Weapon = *slot.weapon;
    // Must stay the same formula as in FireHammerDrop, or the warning ring would no longer show
    // the area that gets hit.
    const float Blast = FMath::Max(Weapon.explosionRadius * stats.area, MinHammerRadius);
    enemySubsystem->ShockwaveInRadius(hammer.point, Blast, hammer.damage, Weapon.bladeKnockback, Weapon.stunDuration,
                                      EDamageSource::Weapon);
    DamageProps(hammer.point, Blast, hammer.damage);
    ChainFromHammer(slot, stats, hammer);
    UFeedbackSubsystem* Feedback = UWorld::GetSubsystem<UFeedbackSubsystem>(GetWorld());
    if (!Feedback)
    {
        return;
    }
    Feedback->RingAt(hammer.point, Weapon.impactColor, 0.2f * Blast, 1.15f * Blast, 0.3f, 0.9f);
    Feedback->BurstAt(hammer.point, 20.f, EBurstStyle::Shard, HammerShardColour, 10, 1.4f);
    Feedback->BurstAt(hammer.point, 40.f, EBurstStyle::Spark, HammerBoltColour, 10, 1.6f);
    Feedback->BurstAt(hammer.point, 10.f, EBurstStyle::Puff, HammerDustColour, 4, 1.f);
    Feedback->PlaySoundAtFacePoint(Weapon.hitSound, hammer.point, HitSoundHeight, 1.f);
    // The stronger shake and the hit stop need both the weapon's flag and a slot at maximum level.
    // Other landings get the lighter shake.
    if (Weapon.bMaxLevelImpactFrame && slot.level >= Weapon.GetMaxLevel())
    {
        Feedback->AddTrauma(BigImpactTrauma);
        Feedback->HitStop(BigImpactHitStop, false);
    }
    else
    {
        Feedback->AddTrauma(ImpactTrauma);
    }
    const ACubeWorld* Cube = enemySubsystem->GetCubeWorld();
    if (slot.loadedImpact && Cube)
    {
        Feedback->SpawnVfx(Weapon.impactFx, Cube->FacePointToWorld(hammer.point) + FVector(0.0, 0.0, 10.0), FRotator::ZeroRotator,
                           stats.area);
    }
}

// Sends lightning from the landed hammer through the nearest enemies. Range is measured from the
// hammer and not from one target to the next, so the chain cannot wander beyond chainRange * area.
void UWeaponComponent::ChainFromHammer(FWeaponSlot& slot, const FWeaponSlotStats& stats, const FWeaponEffectState& hammer)
{
    const UWeaponData& Weapon = *slot.weapon;
    const FVector2D Centre = hammer.point.position;
    scratchTargets.Reset();
    enemySubsystem->QueryEnemiesInRadius(uint8(hammer.point.face), Centre, Weapon.chainRange * stats.area, scratchTargets);
    const TArray<FVector2D>& Positions = enemySubsystem->positions;
    // Nearest first, so that when there are more enemies than jumps the farthest are left out, and
    // the damage weakens outwards.
    scratchTargets.Sort([&Positions, &Centre](int32 Left, int32 Right)
                        { return FVector2D::DistSquared(Positions[Left], Centre) < FVector2D::DistSquared(Positions[Right], Centre); });
    // The passive's bonus jumps belong to the chain lightning, not to the hammer.
    const int32 Jumps = FMath::Min(scratchTargets.Num(), FMath::Max(Weapon.chainJumps + stats.pierce, 0));
    // The falloff already applies to the first jump. With hammer damage 100 and a falloff of 0.7,
    // the jumps deal 70, 49 and 34.3.
    float Amount = hammer.damage * Weapon.chainDamageFalloff;
    UFeedbackSubsystem* Feedback = UWorld::GetSubsystem<UFeedbackSubsystem>(GetWorld());
    FFacePoint From = hammer.point;
    float FromHeight = HammerBoltStartHeight;
    for (int32 Jump = 0; Jump < Jumps; ++Jump)
    {
        enemySubsystem->DamageEnemy(scratchTargets[Jump], Amount, EDamageSource::Weapon);
        if (Feedback)
        {
            const FFacePoint At = enemySubsystem->GetEnemyFacePoint(scratchTargets[Jump]);
            Feedback->BoltAt(From, FromHeight, At, BoltHeight, HammerBoltColour, 8.f);
            // The next bolt starts where this one ended. Only the drawing follows this path, so
            // the damage is the same without feedback.
            From = At;
            FromHeight = BoltHeight;
        }
        Amount *= Weapon.chainDamageFalloff;
    }
}

// Places the lights and gives them a first target. Like the hammer it refuses to fire without a
// crowd, but at the cap it still returns true and plays the sound.
bool UWeaponComponent::FireSpotlight(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    if (!slot.weapon || !enemySubsystem)
    {
        return false;
    }
    const UWeaponData& Weapon = *slot.weapon;
    const FFacePoint P = enemySubsystem->GetPlayerFacePoint();
    FVector2D Cluster;
    if (!FindClusterTarget(P.face, P.position, Weapon.range, Cluster))
    {
        return false;
    }
    for (int32 Index = 0; Index < stats.projectiles && slot.zones.Num() < MaxSpotlights; ++Index)
    {
        FWeaponEffectState& Spotlight = slot.zones.AddDefaulted_GetRef();
        // Starts halfway between hero and crowd, shifted by up to 150 units on each axis, so
        // lights fired together do not overlap exactly and are seen travelling to the target.
        Spotlight.point = FFacePoint(P.face, (P.position + Cluster) * 0.5 + RandomOffset(SpotlightScatter));
        Spotlight.endPoint = FFacePoint(P.face, Cluster);
        // The first searches come at 0.5, 0.65, 0.8 s and so on. Later ones repeat every half
        // second, which keeps the crowd searches of one volley spread over different frames.
        Spotlight.steerTimer = SpotlightSteerInterval + SpotlightSteerStagger * Index;
        Spotlight.damage = stats.damage;
    }
    PlayFireSound(Weapon);
    return true;
}

void UWeaponComponent::UpdateSpotlight(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime)
{
    if (!slot.weapon || !enemySubsystem)
    {
        return;
    }
    const UWeaponData& Weapon = *slot.weapon;
    const ECubeSide Face = enemySubsystem->GetPlayerFacePoint().face;
    const float Lifetime = FMath::Max(Weapon.projectileLifetime, MinZoneLifetime);
    const float Reach = Weapon.auraRadius * stats.area;
    const float Bound = GetCubeHalfSize(HalfSizeWithoutCube) - SpotlightEdgeMargin;
    for (int32 Index = slot.zones.Num() - 1; Index >= 0; --Index)
    {
        FWeaponEffectState& Spotlight = slot.zones[Index];
        Spotlight.age += deltaTime;
        if (Spotlight.age >= Lifetime || Spotlight.point.face != Face)
        {
            slot.zones.RemoveAtSwap(Index);
            continue;
        }
        // Steering runs before the move, so a newly chosen target is followed in the same tick.
        SteerSpotlight(slot, Spotlight, Index, Reach, deltaTime);
        const FVector2D ToTarget = Spotlight.endPoint.position - Spotlight.point.position;
        const double Step = stats.speed * deltaTime;
        // Snaps to the target when it is closer than one step, otherwise the light would overshoot
        // and tremble around it. At speed 300 and a 0.02 s frame the step is 6 units.
        const FVector2D Moved =
            ToTarget.Size() <= Step ? Spotlight.endPoint.position : Spotlight.point.position + ToTarget.GetSafeNormal() * Step;
        // The target itself is not clamped, so a light sent to a crowd at the rim waits at the
        // margin as near to it as the bound allows.
        Spotlight.point.position = ClampToBound(Moved, Bound);
        Spotlight.timer -= deltaTime;
        if (Spotlight.timer <= 0.f)
        {
            Spotlight.timer = Weapon.bladeHitInterval;
            HitWithSpotlight(Weapon, Spotlight, Reach);
        }
    }
    for (int32 Index = 0; Index < slot.zones.Num(); ++Index)
    {
        const FWeaponEffectState& Spotlight = slot.zones[Index];
        const float Fade = ZoneFade(Spotlight.age, Lifetime);
        // The width follows the real reach, so the lit circle grows with the area stat: a reach of
        // 150 gives a scale of 3 at full fade. Height uses projectileScale instead.
        const float Width = FMath::Max(SpotlightWidthPerUnit * Reach * Fade, MinVisualScale);
        PlaceVisual(GetEffectVisual(slot, Index, Weapon.projectileMesh, false), Spotlight.point, 0.f, FRotator::ZeroRotator,
                    FVector(Width, Width, FMath::Max(Fade * Weapon.projectileScale, MinVisualScale)));
    }
    HideSlotVisuals(slot, slot.zones.Num());
}

// When no crowd is found the old target stays and the search is repeated after the next interval.
// The index is the current place in the array, so the straight aim passes to another light when
// the one at 0 is removed.
void UWeaponComponent::SteerSpotlight(FWeaponSlot& slot, FWeaponEffectState& spotlight, int32 index, float reach, float deltaTime)
{
    spotlight.steerTimer -= deltaTime;
    if (spotlight.steerTimer > 0.f)
    {
        return;
    }
    spotlight.steerTimer = SpotlightSteerInterval;
    const FFacePoint P = enemySubsystem->GetPlayerFacePoint();
    FVector2D Cluster;
    if (FindClusterTarget(P.face, P.position, slot.weapon->range, Cluster))
    {
        // The first one aims straight at the crowd, the others round it.
        spotlight.endPoint = FFacePoint(P.face, index == 0 ? Cluster : Cluster + RandomOffset(reach));
    }
}

void UWeaponComponent::HitWithSpotlight(const UWeaponData& weapon, const FWeaponEffectState& spotlight, float reach)
{
    scratchTargets.Reset();
    enemySubsystem->QueryEnemiesInRadius(uint8(spotlight.point.face), spotlight.point.position, reach, scratchTargets);
    const bool bAnyInReach = !scratchTargets.IsEmpty();
    for (const int32 Enemy : scratchTargets)
    {
        if (!enemySubsystem->IsEnemyAlive(Enemy))
        {
            continue;
        }
        enemySubsystem->DamageEnemy(Enemy, spotlight.damage, EDamageSource::Weapon);
        // Checks again after the damage, so an enemy that this hit killed is not slowed. A
        // slowFactor of 1 or more turns slowing off.
        if (weapon.slowFactor < 1.f && enemySubsystem->IsEnemyAlive(Enemy))
        {
            enemySubsystem->SlowEnemy(Enemy, weapon.slowFactor, weapon.slowDuration);
        }
    }
    UFeedbackSubsystem* Feedback = bAnyInReach ? UWorld::GetSubsystem<UFeedbackSubsystem>(GetWorld()) : nullptr;
    if (Feedback && FMath::FRand() < 0.4f)
    {
        const FVector2D Offset = RandomOffset(0.6f * reach);
        const float Height = FMath::FRandRange(20.f, 120.f);
        Feedback->BurstAt(FFacePoint(spotlight.point.face, spotlight.point.position + Offset), Height, EBurstStyle::Spark,
                          weapon.impactColor, 2, 0.9f);
    }
}

// Watches the dash component for the start and end of a dash. The slash is made on the first tick
// after the dash, when both ends are known. A missing dash component counts as not dashing, and
// older marks still burn down.
void UWeaponComponent::UpdateDashSlash(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime)
{
    if (!slot.weapon || !enemySubsystem)
    {
        return;
    }
    const FFacePoint P = enemySubsystem->GetPlayerFacePoint();
    if (!dashComponent || !dashComponent->IsDashing())
    {
        // A dash that ends on another face makes no slash, since the two positions would be in
        // different face coordinates. Moves of 60 units or less are ignored too, which also
        // guarantees SlashAlongDash a usable direction.
        if (slot.bWasDashing && P.face == slot.dashStart.face && FVector2D::Distance(P.position, slot.dashStart.position) > MinSlashDash)
        {
            SlashAlongDash(slot, stats, P);
        }
        slot.bWasDashing = false;
    }
    else if (!slot.bWasDashing)
    {
        slot.dashStart = P;
        slot.bWasDashing = true;
    }
    UpdateSlashMarks(slot, stats, deltaTime);
}

// Cuts a strip along the finished dash for each projectile and leaves a mark on each, which
// UpdateSlashMarks bursts later.
void UWeaponComponent::SlashAlongDash(FWeaponSlot& slot, const FWeaponSlotStats& stats, const FFacePoint& end)
{
    const UWeaponData& Weapon = *slot.weapon;
    const float HalfWidth = Weapon.projectileRadius * stats.area;
    const FVector2D Along = (end.position - slot.dashStart.position).GetSafeNormal();
    const FVector2D Across(-Along.Y, Along.X);
    UFeedbackSubsystem* Feedback = UWorld::GetSubsystem<UFeedbackSubsystem>(GetWorld());
    int32 Hits = 0;
    for (int32 Index = 0; Index < stats.projectiles; ++Index)
    {
        // Parallel slashes side by side, reaching past both ends of the dash.
        const FVector2D Offset = Across * (Index - (stats.projectiles - 1) * 0.5f) * SlashSpacing * HalfWidth;
        const FFacePoint From(end.face, slot.dashStart.position - Along * SlashOverreach + Offset);
        const FFacePoint To(end.face, end.position + Along * SlashOverreach + Offset);
        Hits += HitArea(From, To, HalfWidth, stats.damage);
        if (Feedback)
        {
            Feedback->BeamAt(From, SlashBeamHeight, To, SlashBeamHeight, SlashColour, 14.f);
            Feedback->BoltAt(From, SlashBoltHeight, To, SlashBoltHeight, FLinearColor::White, 5.f);
            Feedback->BurstAt(To, SlashBoltHeight, EBurstStyle::Spark, SlashColour, 6, 1.2f);
        }
        // At the cap the slash has already done its damage and only the delayed burst is left out.
        if (slot.slashMarks.Num() < MaxSlashMarks)
        {
            FWeaponEffectState& Mark = slot.slashMarks.AddDefaulted_GetRef();
            Mark.point = From;
            Mark.endPoint = To;
            Mark.timer = SlashMarkFuse;
            Mark.damage = Weapon.explosionDamageRatio * stats.damage;
        }
    }
    PlayFireSound(Weapon);
    if (Feedback && Hits > 0)
    {
        // Shake grows from 0.07 for one hit to 0.16 for ten or more. An enemy hit by two strips
        // counts twice.
        Feedback->AddTrauma(0.01f * FMath::Min(Hits, 10) + 0.06f);
    }
}

// Counts down the marks and hits each strip a second time when its fuse ends. The damage was
// stored at the slash, but the width, 1.3 times the slash's, uses the current area.
void UWeaponComponent::UpdateSlashMarks(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime)
{
    const UWeaponData& Weapon = *slot.weapon;
    const ECubeSide Face = enemySubsystem->GetPlayerFacePoint().face;
    const float HalfWidth = Weapon.projectileRadius * stats.area;
    const float Width = SlashMarkWidening * HalfWidth;
    for (int32 Index = slot.slashMarks.Num() - 1; Index >= 0; --Index)
    {
        FWeaponEffectState& Mark = slot.slashMarks[Index];
        Mark.timer -= deltaTime;
        if (Mark.timer > 0.f)
        {
            continue;
        }
        // A mark left on another face expires without bursting.
        if (Mark.point.face == Face)
        {
            HitArea(Mark.point, Mark.endPoint, Width, Mark.damage);
            if (UFeedbackSubsystem* Feedback = UWorld::GetSubsystem<UFeedbackSubsystem>(GetWorld()))
            {
                // Four bursts, at both ends and at each third between them, so the effect covers
                // the whole strip.
                for (int32 Third = 0; Third <= 3; ++Third)
                {
                    const FFacePoint At(Mark.point.face, FMath::Lerp(Mark.point.position, Mark.endPoint.position, Third / 3.0));
                    Feedback->RingAt(At, SlashColour, 15.f, MarkRingReach * HalfWidth, 0.14f, 0.8f);
                    Feedback->BurstAt(At, 30.f, EBurstStyle::Spark, SlashColour, 3, 1.f);
                }
                Feedback->PlaySoundAtFacePoint(Weapon.hitSound, Mark.endPoint, MarkSoundHeight, 1.f);
            }
        }
        slot.slashMarks.RemoveAtSwap(Index);
    }
}

// Damages a capsule-shaped strip by querying overlapping circles along it, and returns how many
// enemies were hit. Both points must be on the same face, as only the face of the first is used.
int32 UWeaponComponent::HitArea(const FFacePoint& from, const FFacePoint& to, float radius, float damage)
{
    if (!enemySubsystem)
    {
        // Emptied here too, so hitIds does not keep the enemies of an earlier strike.
        hitIds.Reset();
        return 0;
    }
    BeginHits();
    const FVector2D Span = to.position - from.position;
    const float Length = float(Span.Size());
    // Spaces the circles half a radius apart: length 400 and radius 50 give 16 steps of 25. At
    // least one step avoids dividing by zero when both points coincide, and the cap of 40 limits
    // the queries on long strips by widening the spacing.
    const int32 Steps = FMath::Clamp(FMath::CeilToInt(2.f * Length / FMath::Max(radius, MinCapsuleStep)), 1, MaxCapsuleSteps);
    for (int32 Step = 0; Step <= Steps; ++Step)
    {
        scratchTargets.Reset();
        enemySubsystem->QueryEnemiesInRadius(uint8(from.face), from.position + Span * (double(Step) / Steps), radius, scratchTargets);
        for (const int32 Enemy : scratchTargets)
        {
            // Neighbouring circles find the same enemies again, so without the hit list one strike
            // would damage an enemy several times.
            if (enemySubsystem->IsEnemyAlive(Enemy) && !WasHit(Enemy))
            {
                MarkHit(Enemy);
                enemySubsystem->DamageEnemy(Enemy, damage, EDamageSource::Weapon);
            }
        }
    }
    // Props are hit with one circle around the midpoint, large enough to reach both ends, so they
    // take the damage once and not at each step.
    DamageProps(FFacePoint(from.face, (from.position + to.position) * 0.5), FMath::Max(Length * 0.5f, radius), damage);
    return hitIds.Num();
}
