// The orbiting fire modes of the weapon component: blades that hit what they touch and fly out
// now and then, shields that turn towards enemies and block their shots, and pets that shoot or
// breathe fire. All of them sit on a circle round the hero at the slot's orbit angle.
#include "Cube/CubeWorld.h"
#include "Enemies/EnemySubsystem.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/Actor.h"
#include "GameFramework/CapsuleComponent.h"
#include "GameFramework/Character.h"
#include "GameFramework/NiagaraComponent.h"
#include "GameFramework/StaticMeshComponent.h"
#include "GameFramework/World.h"
#include "Player/DashComponent.h"
#include "Player/ProjectileSubsystem.h"
#include "Player/WeaponComponent.h"
#include "Player/WeaponData.h"
#include "Render/NiagaraFunctionLibrary.h"

namespace
{
// Only an upper limit: a slot with zero projectiles gets no blades, whereas PetOrShieldCount gives
// pets and shields at least one.
constexpr int32 MaxBlades = 10;
constexpr int32 MaxShieldsOrPets = 4;
// The hit-time map is emptied past this many entries; room is kept for a crowded tick on top.
constexpr int32 MaxBladeHitEntries = 256;
constexpr int32 BladeHitReserve = 512;
// The speed at which the bonus reaches 1. With MaxSpeedBonus at 1.5 the bonus stops growing at
// 900.
constexpr float SpeedBonusSpeed = 600.f;
constexpr float MaxSpeedBonus = 1.5f;
// A zero fly-out would turn the blades by 360 / 0.
constexpr float MinFlyOutDuration = 0.05f;
// Multiplies with BossPushFactor, so a boss hit during a fly-out takes 3 * 0.08 = 0.24 of the
// weapon's knockback.
constexpr float FlyOutPushFactor = 3.f;
constexpr float BossPushFactor = 0.08f;
constexpr float BladePropInterval = 0.3f;
constexpr float BladeRollFlyingOut = 35.f;
constexpr float BladeRoll = 15.f;
constexpr float BladeTrailOffset = 45.f;
constexpr float HitSoundHeight = 60.f;
constexpr float ShieldTurnRate = 540.f;
constexpr float DefaultShieldStun = 0.6f;
// The full width of the cone in degrees. BreatheFire halves it, so even a weapon with no spread
// reaches 5 degrees to each side.
constexpr float MinBreathAngle = 10.f;
constexpr float BreathScatter = 120.f;
constexpr float PetShotHeightFactor = 0.8f;
constexpr float PetFacingTime = 0.7f;
constexpr float FlyOutFxDrop = 40.f;
// A share of the full spread angle. The cone's edge lies at 0.5 of it, so flames at 0.3 stay
// inside the area that does damage.
constexpr float BreathFlameSpread = 0.3f;
const FLinearColor FlameColour(1.f, 0.85f, 0.3f, 1.f);
const FLinearColor EmberColour(1.f, 0.45f, 0.05f, 1.f);
const FLinearColor SmokeColour(0.35f, 0.3f, 0.3f, 1.f);

// The lower limit of 1 also keeps OrbitSlotAngle from dividing by zero in the shield and pet
// modes.
int32 PetOrShieldCount(const FWeaponSlotStats& stats)
{
    return FMath::Clamp(stats.projectiles, 1, MaxShieldsOrPets);
}

FVector2D UnitAtDegrees(float Degrees)
{
    const float Radians = FMath::DegreesToRadians(Degrees);
    return FVector2D(FMath::Cos(Radians), FMath::Sin(Radians));
}

// Where object i of n sits on the slot's circle, in degrees.
float OrbitSlotAngle(int32 Index, int32 Count, float orbitAngle)
{
    // Count must not be zero. Multiplying by 360.f first keeps the division in floats: three
    // objects at orbit angle 30 sit at 30, 150 and 270 degrees. The result may pass 360, which the
    // sine and cosine take as it is.
    return Index * 360.f / Count + orbitAngle;
}

// Gives a zero vector when there is no usable direction. Callers either test for that or multiply
// it into a push, which then comes out as no push at all.
FVector2D SafeNormal(const FVector2D& Vector)
{
    return Vector.IsNearlyZero(1e-4) ? FVector2D::ZeroVector : Vector.GetSafeNormal();
}
} // namespace

// One tick of the blades. The fly-out is started and advanced first, because it sets both the turn
// and the radius used for the hits further down. Hits are worked out from the angle and radius
// alone, so the blades do damage even when no mesh could be made for them.
void UWeaponComponent::UpdateOrbitBlades(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime)
{
    if (!slot.weapon || !enemySubsystem)
    {
        return;
    }
    const UWeaponData& Weapon = *slot.weapon;
    const int32 Count = FMath::Min(stats.projectiles, MaxBlades);
    // The cooldown starts at the beginning of a fly-out and keeps running during it. If it ends
    // first, the next fly-out waits until flyOutTime is negative again.
    slot.cooldownTimer -= deltaTime * boostRateThisTick;
    if (slot.cooldownTimer <= 0.f && slot.flyOutTime < 0.f)
    {
        StartFlyOut(slot, stats);
    }
    const float SpeedBonus = BladeSpeedBonus(Weapon);
    // A fast hero also turns the blades faster: at the full bonus of 1.5 the orbit speed is
    // multiplied by 1 + 0.6 * 1.5 = 1.9.
    float Advance = deltaTime * Weapon.orbitSpeed * (1.f + 0.6f * SpeedBonus);
    // Read before AdvanceFlyOut, which sets flyOutTime back to -1 on the last tick. That tick
    // still counts as flying out, with its stronger knockback and steeper roll.
    const bool bFlyingOut = slot.flyOutTime >= 0.f;
    const float RadiusFactor = AdvanceFlyOut(slot, deltaTime, Advance);
    // Wrapping keeps the angle small, so a long run does not wear down the float's precision.
    slot.orbitAngle = FMath::Fmod(slot.orbitAngle + Advance, 360.f);
    SyncBladeVisuals(slot, Count, stats.area * Weapon.bladeScale);
    // Emptying the map forgets recent hits, so an enemy may be struck again before its interval is
    // over. It happens before the blade loop, so all blades of this tick work with the same map.
    if (slot.bladeHitTimes.Num() > MaxBladeHitEntries)
    {
        slot.bladeHitTimes.Reset();
    }
    slot.bladeHitTimes.Reserve(BladeHitReserve);
    slot.bladePropTimer -= deltaTime;
    // Decided once for the whole tick, so all blades strike props in the same tick and then pause
    // together. Testing the timer inside the loop would let only the first blade through.
    const bool bHitsProps = slot.bladePropTimer <= 0.f;
    if (bHitsProps)
    {
        slot.bladePropTimer = BladePropInterval;
    }
    if (dashComponent && dashComponent->IsDashing())
    {
        for (UNiagaraComponent* Trail : slot.bladeTrails)
        {
            if (Trail)
            {
                // Passing true restarts a trail that is already running, and this repeats on each
                // tick of the dash. Entries can be null when no trail was spawned for a blade.
                Trail->Activate(true);
            }
        }
    }
    // With damage 20, a speedDamageBonus of 0.4 and the full speed bonus of 1.5, a hit does 20 *
    // (1 + 0.6) = 32.
    const float HitDamage = stats.damage * (1.f + SpeedBonus * Weapon.speedDamageBonus);
    const float Radius = stats.area * Weapon.orbitRadius * RadiusFactor;
    for (int32 Blade = 0; Blade < Count; ++Blade)
    {
        const FVector2D Outward = UnitAtDegrees(OrbitSlotAngle(Blade, Count, slot.orbitAngle));
        const FFacePoint Point(enemySubsystem->GetPlayerFacePoint().face, enemySubsystem->GetPlayerFacePoint().position + Outward * Radius);
        HitWithBlade(slot, Point, stats.area * Weapon.bladeHitRadius, HitDamage, bFlyingOut);
        if (bHitsProps)
        {
            DamageProps(Point, stats.area * Weapon.bladeHitRadius, HitDamage);
        }
        // There can be fewer visuals than blades, when the weapon has no mesh or a component could
        // not be created.
        if (Blade < slot.bladeVisuals.Num())
        {
            const FRotator Rotation(0.f, FaceHeading(Point.face, Outward), bFlyingOut ? BladeRollFlyingOut : BladeRoll);
            PlaceVisual(slot.bladeVisuals[Blade], Point, Weapon.bladeHeight, Rotation, FVector(stats.area * Weapon.bladeScale));
        }
    }
}

// The caller must have checked the weapon and the enemy subsystem. The slot's state is set before
// feedback is looked up, so the blades fly out even when there is none to show.
void UWeaponComponent::StartFlyOut(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    slot.flyOutTime = 0.f;
    slot.cooldownTimer = stats.cooldown;
    // Forgetting earlier hits lets the fly-out strike at once the enemies that the circling blades
    // have just touched.
    slot.bladeHitTimes.Reset();
    UFeedbackSubsystem* Feedback = FindFeedback();
    if (!Feedback)
    {
        return;
    }
    const UWeaponData& Weapon = *slot.weapon;
    // The radius at the peak of the fly-out, matching the highest factor AdvanceFlyOut returns:
    // area 1.2, orbit radius 150 and multiplier 2 give 360.
    const float Reach = stats.area * Weapon.orbitRadius * Weapon.flyOutRadiusMultiplier;
    Feedback->RingAt(enemySubsystem->GetPlayerFacePoint(), Weapon.flyOutColor, 0.5f * Reach, 1.15f * Reach, Weapon.flyOutDuration + 0.1f,
                     0.18f);
    Feedback->CameraMoment(Weapon.flyOutCameraZoom, Weapon.flyOutCameraPitch, 0.f, Weapon.flyOutDuration + 0.15f);
    const AActor* Owner = GetOwner();
    if (const USceneComponent* Root = Owner ? Owner->GetRootComponent() : nullptr)
    {
        const FVector Up = Root->GetUpVector();
        const FVector Location = Root->GetComponentLocation() - Up * FlyOutFxDrop;
        // Z is held exactly to the root's up axis and X follows the forward axis as closely as
        // that allows, so the effect stays level with the hero.
        const FRotator Rotation = FRotationMatrix::MakeFromZX(Up, Root->GetForwardVector()).Rotator();
        for (const FName Cue : Weapon.flyOutFx)
        {
            Feedback->SpawnVfx(Cue, Location, Rotation, stats.area);
        }
    }
    Feedback->PlaySound(Weapon.flyOutSound, 1.f, false);
}

// Gives 0 to 1.5 from the owner's speed: 300 gives 0.5, and 900 or more gives 1.5. The whole
// velocity counts, vertical movement included. Weapons without a speedDamageBonus get 0, which
// also leaves their turning speed unchanged.
float UWeaponComponent::BladeSpeedBonus(const UWeaponData& weapon) const
{
    const AActor* Owner = GetOwner();
    if (weapon.speedDamageBonus <= 0.f || !Owner)
    {
        return 0.f;
    }
    return FMath::Clamp(float(Owner->GetVelocity().Size()) / SpeedBonusSpeed, 0.f, MaxSpeedBonus);
}

// Returns the factor for the orbit radius and adds the fly-out's extra turn to inOutAdvance. While
// no fly-out runs it returns 1 and leaves the turn alone. A negative flyOutTime means idle; zero
// or more is the time since the start.
float UWeaponComponent::AdvanceFlyOut(FWeaponSlot& slot, float deltaTime, float& inOutAdvance)
{
    if (slot.flyOutTime < 0.f)
    {
        return 1.f;
    }
    const UWeaponData& Weapon = *slot.weapon;
    const float Duration = FMath::Max(Weapon.flyOutDuration, MinFlyOutDuration);
    // Both ends of the step are cut off at Duration below, so the extra turn adds up to 360
    // degrees however the ticks fall. With a duration of 0.5, a step from 0.45 to 0.55 adds 0.05 *
    // 720 = 36 degrees.
    const float Previous = slot.flyOutTime;
    const float Elapsed = Previous + deltaTime;
    slot.flyOutTime = Elapsed;
    const float Progress = FMath::Clamp(Elapsed / Duration, 0.f, 1.f);
    // One extra full turn spread over the fly-out.
    inOutAdvance += (FMath::Min(Elapsed, Duration) - FMath::Min(Duration, Previous)) * 360.f / Duration;
    if (Progress >= 1.f)
    {
        slot.flyOutTime = -1.f;
    }
    // Half a sine wave: out and back in, starting and ending at the normal radius. With a
    // multiplier of 2.5 the factor is about 2.06 at a quarter of the time, 2.5 at the middle and 1
    // at the end.
    return 1.f + FMath::Sin(Progress * UE_PI) * (Weapon.flyOutRadiusMultiplier - 1.f);
}

// Strikes the enemies round one blade. The hit times belong to the slot, not to a blade, so
// bladeHitInterval limits how often an enemy is hit by all of the slot's blades together.
void UWeaponComponent::HitWithBlade(FWeaponSlot& slot, const FFacePoint& point, float hitRadius, float damage, bool bFlyingOut)
{
    const UWeaponData& Weapon = *slot.weapon;
    const FVector2D Centre = enemySubsystem->GetPlayerFacePoint().position;
    const double Now = GetWorld() ? GetWorld()->GetTimeSeconds() : 0.0;
    UFeedbackSubsystem* Feedback = UWorld::GetSubsystem<UFeedbackSubsystem>(GetWorld());
    scratchTargets.Reset();
    enemySubsystem->QueryEnemiesInRadius(uint8(point.face), point.position, hitRadius, scratchTargets);
    for (const int32 Enemy : scratchTargets)
    {
        const int32 Id = enemySubsystem->GetEnemyId(Enemy);
        // Points into the map, so it must not be used after the Add below, which can move the
        // entries.
        const double* LastHit = slot.bladeHitTimes.Find(Id);
        if ((LastHit && Now - *LastHit < Weapon.bladeHitInterval) || !enemySubsystem->IsEnemyAlive(Enemy))
        {
            continue;
        }
        // With an interval of 0.5, an enemy hit at 10.0 is passed over by the next blade at 10.3
        // and can be hit again from 10.5 on.
        slot.bladeHitTimes.Add(Id, Now);
        enemySubsystem->DamageEnemy(Enemy, damage, EDamageSource::Weapon);
        if (Feedback)
        {
            Feedback->PlaySoundAtFacePoint(Weapon.hitSound, point, HitSoundHeight, 1.f);
        }
        // Asked again because the damage may have killed the enemy; only survivors are pushed.
        if (enemySubsystem->IsEnemyAlive(Enemy))
        {
            const bool bBoss = enemySubsystem->typeRecords[enemySubsystem->typeIndices[Enemy]].bIsBoss;
            const float Push = Weapon.bladeKnockback * (bFlyingOut ? FlyOutPushFactor : 1.f) * (bBoss ? BossPushFactor : 1.f);
            // The push points away from the hero, not from the blade, and adds to any knockback
            // already there. An enemy right on the hero's position gets none.
            enemySubsystem->knockbacks[Enemy] += SafeNormal(enemySubsystem->positions[Enemy] - Centre) * Push;
        }
    }
}

// Turns the blades for show only: no hits, cooldown or fly-out. It works in world space from the
// owner's root instead of the face point, so it needs no enemy subsystem. Without a character that
// has a root component, the blades are hidden.
void UWeaponComponent::SpinBlades(float deltaTime)
{
    const ACharacter* Character = Cast<ACharacter>(GetOwner());
    const USceneComponent* Root = Character ? Character->GetRootComponent() : nullptr;
    if (!Root)
    {
        SetBladesVisible(false);
        return;
    }
    const FVector Centre = Root->GetComponentLocation();
    const UCapsuleComponent* Capsule = Character->GetCapsuleComponent();
    // The blade height is measured from the ground. The root sits at the capsule's centre, so half
    // the capsule's height is taken off first.
    const double Feet = Centre.Z - (Capsule ? Capsule->GetScaledCapsuleHalfHeight() : 0.f);
    for (FWeaponSlot& Slot : weapons)
    {
        if (!Slot.weapon || Slot.weapon->fireMode != EWeaponFireMode::OrbitBlades)
        {
            continue;
        }
        const UWeaponData& Weapon = *Slot.weapon;
        const FWeaponSlotStats Stats = ComputeSlotStats(Slot);
        const int32 Count = FMath::Min(Stats.projectiles, MaxBlades);
        SyncBladeVisuals(Slot, Count, Stats.area * Weapon.bladeScale);
        Slot.orbitAngle = FMath::Fmod(Slot.orbitAngle + deltaTime * Weapon.orbitSpeed, 360.f);
        const float Radius = Stats.area * Weapon.orbitRadius;
        // Runs over the visuals that exist, while the angle is still divided by Count, so the
        // spacing is right even if some could not be created.
        for (int32 Blade = 0; Blade < Slot.bladeVisuals.Num(); ++Blade)
        {
            const float Angle = OrbitSlotAngle(Blade, Count, Slot.orbitAngle);
            const FVector2D Outward = UnitAtDegrees(Angle);
            const FVector Location(Centre.X + Outward.X * Radius, Centre.Y + Outward.Y * Radius, Feet + Weapon.bladeHeight);
            if (UStaticMeshComponent* Visual = Slot.bladeVisuals[Blade])
            {
                // The angle is used directly as yaw because the circle lies in the world's own X
                // and Y; no conversion from a face is needed.
                Visual->SetWorldLocationAndRotation(Location, FRotator(0.f, Angle, BladeRoll));
            }
        }
    }
}

// Brings the number of meshes and trails to count, then corrects scale and visibility.
// bladeVisuals and bladeTrails run in parallel: the trail at an index belongs to the blade at the
// same index. Calling it each tick is cheap once nothing changes.
void UWeaponComponent::SyncBladeVisuals(FWeaponSlot& slot, int32 count, float scale)
{
    if (!slot.weapon || !slot.weapon->bladeMesh)
    {
        return;
    }
    while (slot.bladeVisuals.Num() < count)
    {
        UStaticMeshComponent* Blade = CreateCosmeticMesh(slot.weapon->bladeMesh, true);
        if (!Blade)
        {
            // Leaves the list short; the next call tries again from here.
            return;
        }
        slot.bladeVisuals.Add(Blade);
        // A null entry is added too when there is no trail, so that the two arrays stay the same
        // length.
        UNiagaraComponent* Trail = nullptr;
        if (slot.loadedBladeTrail)
        {
            // Automatic destruction and pooling are both off, so the trail lives until the loop
            // below destroys it together with its blade.
            Trail = UNiagaraFunctionLibrary::SpawnSystemAttached(
                slot.loadedBladeTrail, Blade, NAME_None, FVector(BladeTrailOffset, 0.0, 0.0), FRotator::ZeroRotator,
                FVector(slot.bladeTrailFxScale), EAttachLocation::KeepRelativeOffset, false, ENCPoolMethod::None, true);
        }
        slot.bladeTrails.Add(Trail);
    }
    while (slot.bladeVisuals.Num() > count)
    {
        if (UStaticMeshComponent* Blade = slot.bladeVisuals.Pop())
        {
            Blade->DestroyComponent();
        }
        if (!slot.bladeTrails.IsEmpty())
        {
            if (UNiagaraComponent* Trail = slot.bladeTrails.Pop())
            {
                Trail->DestroyComponent();
            }
        }
    }
    for (UStaticMeshComponent* Blade : slot.bladeVisuals)
    {
        if (!Blade)
        {
            continue;
        }
        // Compared with a tolerance, so the transform is written only when the area or weapon
        // scale has really changed.
        if (!Blade->GetComponentScale().Equals(FVector(scale), 0.01))
        {
            Blade->SetWorldScale3D(FVector(scale));
        }
        if (!Blade->IsVisible())
        {
            // Shows blades hidden by SetBladesVisible. The second argument passes the change on to
            // the attached trail.
            Blade->SetVisibility(true, true);
        }
    }
}

// Hiding lasts only until the next SyncBladeVisuals, which shows the slot's blades again.
void UWeaponComponent::SetBladesVisible(bool bVisible)
{
    for (FWeaponSlot& Slot : weapons)
    {
        for (UStaticMeshComponent* Blade : Slot.bladeVisuals)
        {
            if (Blade && Blade->IsVisible() != bVisible)
            {
                Blade->SetVisibility(bVisible, true);
            }
        }
    }
}

// Bashes everything within reach of each shield and reports whether any enemy was hit. Shields are
// checked one by one, so an enemy standing in two circles is damaged by both.
bool UWeaponComponent::FireShield(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    if (!slot.weapon || !enemySubsystem)
    {
        return false;
    }
    const UWeaponData& Weapon = *slot.weapon;
    const FFacePoint P = enemySubsystem->GetPlayerFacePoint();
    const int32 Count = PetOrShieldCount(stats);
    const float HitRadius = stats.area * Weapon.auraRadius;
    bool bAnyHit = false;
    for (int32 Shield = 0; Shield < Count; ++Shield)
    {
        const FVector2D Outward = UnitAtDegrees(OrbitSlotAngle(Shield, Count, slot.orbitAngle));
        const FVector2D Centre = P.position + Outward * stats.area * Weapon.orbitRadius;
        bool bHit = false;
        scratchTargets.Reset();
        enemySubsystem->QueryEnemiesInRadius(uint8(P.face), Centre, HitRadius, scratchTargets);
        for (const int32 Enemy : scratchTargets)
        {
            if (!enemySubsystem->IsEnemyAlive(Enemy))
            {
                continue;
            }
            bHit = true;
            enemySubsystem->DamageEnemy(Enemy, stats.damage, EDamageSource::Weapon);
            if (enemySubsystem->IsEnemyAlive(Enemy))
            {
                const FVector2D Away = SafeNormal(enemySubsystem->positions[Enemy] - P.position);
                // The push goes halfway between away from the hero and the shield's own direction:
                // (1, 0) and (0, 1) give about (0.71, 0.71). Opposite directions cancel out and
                // push nothing.
                enemySubsystem->ApplyKnockback(Enemy, SafeNormal(Away + Outward) * Weapon.bladeKnockback);
                RollStun(Weapon, Enemy, DefaultShieldStun);
            }
        }
        const FFacePoint At(P.face, Centre);
        DamageProps(At, HitRadius, stats.damage);
        if (UFeedbackSubsystem* Feedback = bHit ? FindFeedback() : nullptr)
        {
            Feedback->RingAt(At, Weapon.impactColor, 0.4f * HitRadius, 1.1f * HitRadius, 0.25f, 0.6f);
            Feedback->BurstAt(At, Weapon.bladeHeight, EBurstStyle::Confetti, Weapon.impactColor, 4, 1.f);
        }
        bAnyHit |= bHit;
    }
    if (bAnyHit)
    {
        PlayFireSound(Weapon);
    }
    // A shield that hit nothing keeps its cooldown at 0 and checks again next tick.
    return bAnyHit;
}

// Blocks enemy shots and places the shields on each call, whatever the cooldown; the bash is left
// to FireShield. The turn comes first, so blocking and drawing both use the new angle.
void UWeaponComponent::UpdateShield(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime)
{
    if (!slot.weapon || !enemySubsystem)
    {
        return;
    }
    const UWeaponData& Weapon = *slot.weapon;
    const FFacePoint P = enemySubsystem->GetPlayerFacePoint();
    const int32 Count = PetOrShieldCount(stats);
    TurnShields(slot, stats, deltaTime);
    UFeedbackSubsystem* Feedback = UWorld::GetSubsystem<UFeedbackSubsystem>(GetWorld());
    const float BlockRadius = stats.area * Weapon.auraRadius;
    for (int32 Shield = 0; Shield < Count; ++Shield)
    {
        const FVector2D Outward = UnitAtDegrees(OrbitSlotAngle(Shield, Count, slot.orbitAngle));
        const FFacePoint Centre(P.face, P.position + Outward * stats.area * Weapon.orbitRadius);
        const int32 Blocked =
            projectileSubsystem ? projectileSubsystem->ClearProjectilesInRadius(Centre.face, Centre.position, BlockRadius) : 0;
        if (Blocked > 0 && Feedback)
        {
            Feedback->BurstAt(Centre, Weapon.bladeHeight, EBurstStyle::Spark, Weapon.impactColor, 4, 1.f);
            Feedback->PlaySoundAtFacePoint(Weapon.hitSound, Centre, HitSoundHeight, 1.f);
        }
        PlaceVisual(GetEffectVisual(slot, Shield, Weapon.bladeMesh, true), Centre, Weapon.bladeHeight,
                    FRotator(0.f, FaceHeading(P.face, Outward), 0.f), FVector(Weapon.bladeScale * stats.area));
    }
    HideSlotVisuals(slot, Count);
}

// Turns the orbit angle towards the nearest enemy, or along the hero's movement if none is near.
// Shield 0 sits at that angle and faces the target; the others keep their even spacing from it.
void UWeaponComponent::TurnShields(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime)
{
    const UWeaponData& Weapon = *slot.weapon;
    const FFacePoint P = enemySubsystem->GetPlayerFacePoint();
    // The look radius takes in at least the far side of a shield and one more shield radius: area
    // 1, orbit 120 and aura 80 give 280, which is used unless the weapon's range is larger.
    const float LookRadius = FMath::Max(2.f * stats.area * Weapon.auraRadius + stats.area * Weapon.orbitRadius, Weapon.range);
    FVector2D Toward = FVector2D::ZeroVector;
    const int32 Nearest = enemySubsystem->FindNearestEnemy(uint8(P.face), P.position, LookRadius);
    if (Nearest != INDEX_NONE)
    {
        Toward = enemySubsystem->positions[Nearest] - P.position;
    }
    else if (const ACubeWorld* Cube = enemySubsystem->GetCubeWorld(); Cube && GetOwner())
    {
        // The velocity is a world vector, while orbitAngle is measured on the face, so it has to
        // be converted before its angle is taken.
        Toward = Cube->WorldDirectionToFace(P.face, GetOwner()->GetVelocity());
    }
    // Standing still (or an enemy right on the hero) leaves the shields where they are.
    if (FMath::Abs(Toward.X) <= 1.0 && FMath::Abs(Toward.Y) <= 1.0)
    {
        return;
    }
    const float Wanted = FMath::RadiansToDegrees(float(FMath::Atan2(Toward.Y, Toward.X)));
    // Unwinding picks the shorter way round: wanted 170 with the orbit at -170 is a difference of
    // 340, which becomes -20.
    const float Difference = FMath::UnwindDegrees(Wanted - slot.orbitAngle);
    // At 540 degrees a second, a tick of 0.1 seconds turns at most 54 degrees. Clamping the
    // difference lets the shields stop on the target instead of swinging past it.
    const float MaxTurn = ShieldTurnRate * deltaTime;
    slot.orbitAngle = FMath::Fmod(slot.orbitAngle + FMath::Clamp(Difference, -MaxTurn, MaxTurn), 360.f);
}

// Attacks only when FindClusterTarget finds something within range of the hero. A weapon with a
// projectile mesh shoots, and any other breathes fire. The cluster is aimed at by the breath
// alone; shooting pets each choose their own target.
bool UWeaponComponent::FirePet(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    if (!slot.weapon || !enemySubsystem)
    {
        return false;
    }
    const FFacePoint P = enemySubsystem->GetPlayerFacePoint();
    FVector2D Cluster;
    if (!FindClusterTarget(P.face, P.position, slot.weapon->range, Cluster))
    {
        return false;
    }
    if (slot.weapon->projectileMesh && projectileSubsystem)
    {
        return ShootFromPets(slot, stats);
    }
    BreatheFire(slot, stats, Cluster);
    return true;
}

// Each pet fires at the enemy nearest to its own seat. FirePet measured the range from the hero,
// so a pet can still find nobody; the result is true only if at least one shot left.
bool UWeaponComponent::ShootFromPets(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    const UWeaponData& Weapon = *slot.weapon;
    const FFacePoint P = enemySubsystem->GetPlayerFacePoint();
    const int32 Count = PetOrShieldCount(stats);
    // Built once and shared by all pets; only the origin and direction change from shot to shot.
    FProjectileParams Params = MakeProjectileParams(slot, stats);
    Params.height = PetShotHeightFactor * Weapon.bladeHeight;
    bool bShot = false;
    for (int32 Pet = 0; Pet < Count; ++Pet)
    {
        // The seat must be worked out as in BreatheFire and UpdatePet, or shots would not start at
        // the drawn pet. Unlike blades and shields, the orbit does not grow with the area stat.
        const FVector2D Seat = P.position + UnitAtDegrees(OrbitSlotAngle(Pet, Count, slot.orbitAngle)) * Weapon.orbitRadius;
        const int32 Target = enemySubsystem->FindNearestEnemy(uint8(P.face), Seat, Weapon.range);
        if (Target == INDEX_NONE)
        {
            continue;
        }
        const FVector2D Direction = SafeNormal(enemySubsystem->positions[Target] - Seat);
        if (Direction.IsZero())
        {
            continue;
        }
        Params.origin = FFacePoint(P.face, Seat);
        Params.direction = Direction;
        projectileSubsystem->SpawnProjectile(Params);
        // One facing is kept for the whole slot, so all pets turn the way the last one fired.
        slot.petFacing = Direction;
        bShot = true;
    }
    if (bShot)
    {
        slot.petAttackAge = 0.f;
        PlayFireSound(Weapon);
    }
    return bShot;
}

// Burns the enemies inside a cone in front of each pet. The cones are checked separately, so an
// enemy where two overlap takes the damage twice.
void UWeaponComponent::BreatheFire(FWeaponSlot& slot, const FWeaponSlotStats& stats, const FVector2D& cluster)
{
    const UWeaponData& Weapon = *slot.weapon;
    const FFacePoint P = enemySubsystem->GetPlayerFacePoint();
    const int32 Count = PetOrShieldCount(stats);
    const float Reach = Weapon.auraRadius * stats.area;
    // The cosine of half the cone, so each enemy needs only a dot product. A spread of 60 gives
    // cos 30, about 0.87; a spread of 0 is raised to 10 and gives cos 5, about 0.996.
    const float MinDot = FMath::Cos(FMath::DegreesToRadians(FMath::Max(Weapon.spreadAngle, MinBreathAngle) / 2.f));
    for (int32 Pet = 0; Pet < Count; ++Pet)
    {
        const FVector2D Seat = P.position + UnitAtDegrees(OrbitSlotAngle(Pet, Count, slot.orbitAngle)) * Weapon.orbitRadius;
        FVector2D Aim = cluster;
        // The first pet aims right at the cluster. The others miss it by up to 120 on each axis,
        // which fans the cones out.
        if (Pet > 0)
        {
            Aim += FVector2D(FMath::FRandRange(-BreathScatter, BreathScatter), FMath::FRandRange(-BreathScatter, BreathScatter));
        }
        const FVector2D Breath = SafeNormal(Aim - Seat);
        if (Breath.IsZero())
        {
            continue;
        }
        slot.petFacing = Breath;
        scratchTargets.Reset();
        enemySubsystem->QueryEnemiesInRadius(uint8(P.face), Seat, Reach, scratchTargets);
        for (const int32 Enemy : scratchTargets)
        {
            if (enemySubsystem->IsEnemyAlive(Enemy) &&
                FVector2D::DotProduct(SafeNormal(enemySubsystem->positions[Enemy] - Seat), Breath) >= MinDot)
            {
                enemySubsystem->DamageEnemy(Enemy, stats.damage, EDamageSource::Weapon);
                SetBurn(Weapon, Enemy, Weapon.burnDamageRatio * stats.damage);
            }
        }
        if (UFeedbackSubsystem* Feedback = FindFeedback())
        {
            DrawBreath(*Feedback, slot, stats, FFacePoint(P.face, Seat), Breath, Reach);
        }
    }
    slot.petAttackAge = 0.f;
    PlayFireSound(Weapon);
}

void UWeaponComponent::DrawBreath(UFeedbackSubsystem& feedback, const FWeaponSlot& slot, const FWeaponSlotStats& stats,
                                  const FFacePoint& seat, FVector2D breath, float reach) const
{
    const UWeaponData& Weapon = *slot.weapon;
    const float Heading = FMath::RadiansToDegrees(FMath::Atan2(breath.Y, breath.X));
    // Five steps along the breath with three directions each. From step 1 to step 5 the distance
    // grows from 0.2 to the full reach, while the height falls from 0.85 to 0.25 of bladeHeight.
    for (int32 Step = 1; Step <= 5; ++Step)
    {
        for (const float Spread : {-BreathFlameSpread, 0.f, BreathFlameSpread})
        {
            // With a spread of 60 the outer flames lie 0.3 * 60 = 18 degrees to either side.
            const FVector2D Along = UnitAtDegrees(Heading + Spread * Weapon.spreadAngle);
            feedback.BurstAt(FFacePoint(seat.face, seat.position + Along * (Step * 0.2f * reach)),
                             (1.f - 0.15f * Step) * Weapon.bladeHeight, EBurstStyle::Spark, Step <= 2 ? FlameColour : EmberColour, 2,
                             0.25f * Step + 0.7f);
        }
    }
    feedback.BurstAt(FFacePoint(seat.face, seat.position + breath * reach), 40.f, EBurstStyle::Puff, SmokeColour, 3, 0.8f);
    const ACubeWorld* Cube = enemySubsystem->GetCubeWorld();
    if (slot.loadedImpact && Cube)
    {
        const FVector Location =
            Cube->FacePointToWorld(FFacePoint(seat.face, seat.position + breath * (reach * 0.5f))) + FVector(0.0, 0.0, 30.0);
        feedback.SpawnVfx(Weapon.impactFx, Location, FRotator::ZeroRotator, stats.area);
    }
}

// Starts or refreshes an enemy's burn without stacking it. A burn of 10 a second with 1 second
// left, refreshed by 6 a second for 3 seconds, becomes 10 a second for 3 seconds.
void UWeaponComponent::SetBurn(const UWeaponData& weapon, int32 enemy, float damagePerSecond)
{
    if (weapon.burnDamageRatio <= 0.f || weapon.burnDuration <= 0.f || !enemySubsystem->IsEnemyAlive(enemy))
    {
        return;
    }
    float& Rate = enemySubsystem->burnDamages[enemy];
    float& Time = enemySubsystem->burnTimers[enemy];
    // Must come before Time is raised: the old timer tells whether a burn is still running. The
    // rate of one that has ended is overwritten, even if it was higher.
    Rate = Time > 0.f ? FMath::Max(Rate, damagePerSecond) : damagePerSecond;
    Time = FMath::Max(Time, weapon.burnDuration);
}

// Moves and draws the pets; attacks come from FirePet. The two share orbitAngle, petFacing and
// petAttackAge, which FirePet's attacks set back to 0.
void UWeaponComponent::UpdatePet(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime)
{
    if (!slot.weapon || !enemySubsystem)
    {
        return;
    }
    const UWeaponData& Weapon = *slot.weapon;
    slot.orbitAngle = FMath::Fmod(slot.orbitAngle + deltaTime * Weapon.orbitSpeed, 360.f);
    slot.petAttackAge += deltaTime;
    const float Now = GetWorld() ? float(GetWorld()->GetTimeSeconds()) : 0.f;
    const FFacePoint P = enemySubsystem->GetPlayerFacePoint();
    const int32 Count = PetOrShieldCount(stats);
    for (int32 Pet = 0; Pet < Count; ++Pet)
    {
        const float Angle = OrbitSlotAngle(Pet, Count, slot.orbitAngle);
        const FVector2D Seat = P.position + UnitAtDegrees(Angle) * Weapon.orbitRadius;
        // A quarter turn ahead of the seat's angle is the direction of travel for a positive orbit
        // speed.
        const FVector2D AlongOrbit = UnitAtDegrees(Angle + 90.f);
        const FVector2D Facing = slot.petAttackAge < PetFacingTime ? slot.petFacing : AlongOrbit;
        // Each pet's phase is shifted by 1.7, so they do not rise and fall together. One bob takes
        // about 2.1 seconds and moves 14 up and down; the wobble takes about 1.
        const float Bob = 14.f * FMath::Sin(1.7f * Pet + 3.f * Now);
        const float Wobble = 6.f * FMath::Sin(6.f * Now + Pet);
        PlaceVisual(GetEffectVisual(slot, Pet, Weapon.bladeMesh, true), FFacePoint(P.face, Seat), Weapon.bladeHeight + Bob,
                    FRotator(Wobble, FaceHeading(P.face, Facing), 0.f), FVector(Weapon.bladeScale));
    }
    HideSlotVisuals(slot, Count);
}

// The fallback time is used when the weapon has a stun chance but no positive stunDuration.
void UWeaponComponent::RollStun(const UWeaponData& weapon, int32 enemy, float fallbackSeconds)
{
    if (weapon.stunChance > 0.f && FMath::FRand() < weapon.stunChance)
    {
        enemySubsystem->StunEnemy(enemy, weapon.stunDuration > 0.f ? weapon.stunDuration : fallbackSeconds, true);
    }
}

// The height is added along the world's Z axis. A missing visual or cube leaves everything as it
// is, so callers can pass in a mesh that was never created.
void UWeaponComponent::PlaceVisual(UStaticMeshComponent* visual, const FFacePoint& point, float height, const FRotator& rotation,
                                   const FVector& scale)
{
    const ACubeWorld* Cube = enemySubsystem ? enemySubsystem->GetCubeWorld() : nullptr;
    if (!visual || !Cube)
    {
        return;
    }
    visual->SetWorldLocationAndRotation(Cube->FacePointToWorld(point) + FVector(0.0, 0.0, height), rotation);
    visual->SetWorldScale3D(scale);
}

// Turns a direction on a face into a world yaw in degrees. Without a cube or a direction it gives
// 0.
float UWeaponComponent::FaceHeading(ECubeSide face, const FVector2D& direction) const
{
    const ACubeWorld* Cube = enemySubsystem ? enemySubsystem->GetCubeWorld() : nullptr;
    return Cube && !direction.IsZero() ? float(Cube->FaceDirectionToWorld(face, direction).Rotation().Yaw) : 0.f;
}
