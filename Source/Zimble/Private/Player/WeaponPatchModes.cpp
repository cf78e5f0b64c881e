// The ground-patch fire modes of the weapon component: the ice trail dropped under the hero and the
// puddles its lobs leave. Patches pulse and slow whether or not they can be seen.
#include "Core/MathUtility.h"
#include "Cube/CubeWorld.h"
#include "Cube/GroundTrailSubsystem.h"
#include "Enemies/EnemySubsystem.h"
#include "Enemies/FaceSpatialGrid.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/Actor.h"
#include "GameFramework/InstancedStaticMeshComponent.h"
#include "GameFramework/World.h"
#include "Player/WeaponComponent.h"
#include "Player/WeaponData.h"
#include "Shared/CosmeticComponent.h"
#include "Shared/InstancedMeshSetup.h"

namespace
{
constexpr int32 MaxPatches = 64;
constexpr float MinPatchLifetime = 0.2f;
// Ground stamps are laid at most once in this many seconds, for all patches of a slot together.
constexpr float GroundStampInterval = 0.35f;
constexpr float GroundStampReach = 1.1f;
constexpr float PatchFadeIn = 0.15f;
constexpr float PatchFadeOut = 0.6f;
constexpr double PatchLift = 4.0;
// Later patches lie a little above earlier ones, each turned on from the last.
constexpr double PatchLayerStep = 0.02;
constexpr double PatchYawStep = 47.0;
// A patch of age 0 has no size yet. This keeps its scale above zero, and each patch keeps its
// instance.
constexpr double MinPatchScale = 0.01;
} // namespace

// Throws the lobs and queues one puddle for each landing point. Nothing touches the ground here:
// LandPuddles turns the queue into patches as the timers run out.
bool UWeaponComponent::FirePuddle(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    FWeaponLandingList Landings;
    if (!FireLob(slot, stats, &Landings))
    {
        return false;
    }
    const FFacePoint P = enemySubsystem->GetPlayerFacePoint();
    // A slot keeps one face for all its patches, so after a change the old patches and queued
    // puddles go before the new ones are added.
    if (P.face != slot.trailFace)
    {
        slot.trailPoints.Reset();
        slot.trailAges.Reset();
        slot.pendingPuddles.Reset();
        slot.trailFace = P.face;
    }
    for (const FVector2D& Landing : Landings)
    {
        FWeaponEffectState& Puddle = slot.pendingPuddles.AddDefaulted_GetRef();
        Puddle.point = FFacePoint(P.face, Landing);
        // Lands when the lob's flight ends.
        Puddle.timer = slot.weapon->projectileLifetime;
    }
    return true;
}

// Lands puddles and pulses their damage. Ageing and drawing happen in UpdateIceTrail, which a
// puddle slot needs as well.
void UWeaponComponent::UpdatePuddle(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime)
{
    if (!slot.weapon)
    {
        return;
    }
    LandPuddles(slot, deltaTime);
    // Runs on below zero while there are no patches, so after a long enough pause the first puddle
    // does damage in the tick it lands.
    slot.puddleTickTimer -= deltaTime;
    if (slot.puddleTickTimer > 0.f || slot.trailPoints.IsEmpty())
    {
        return;
    }
    slot.puddleTickTimer = slot.weapon->patchTickInterval;
    PulseIceTrail(slot, stats);
    if (UFeedbackSubsystem* Feedback = FindFeedback())
    {
        // FRand can return exactly 1, so the pick goes through RandRange.
        const FFacePoint Burst(slot.trailFace, slot.trailPoints[FMath::RandRange(0, slot.trailPoints.Num() - 1)]);
        Feedback->BurstAt(Burst, 10.f, EBurstStyle::Sparkle, slot.weapon->impactColor, 3, 0.5f);
    }
}

// One damage pulse over all patches of a slot, shared by both modes. An ice trail does the full
// damage and a puddle only its patchDamageRatio: 40 at a ratio of 0.25 gives 10.
void UWeaponComponent::PulseIceTrail(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    const UWeaponData* Weapon = slot.weapon;
    if (!Weapon || !enemySubsystem)
    {
        return;
    }
    const bool bPuddle = Weapon->fireMode == EWeaponFireMode::Puddle;
    const float Radius = Weapon->auraRadius * stats.area;
    const float Amount = bPuddle ? stats.damage * Weapon->patchDamageRatio : stats.damage;
    // A slowFactor of 1 leaves the speed as it is, so it counts as no slow.
    const bool bSlows = Weapon->slowFactor < 1.f && Weapon->slowDuration > 0.f;
    // Must come before the patch loop: it starts a new set of hits, and WasHit and MarkHit below
    // refer to this pulse only.
    BeginHits();
    const uint8 Face = uint8(slot.trailFace);
    // An enemy beyond the widest enemy's reach fails the query's own test: it is dropped first.
    const bool bMeasured = Face < NumCubeSides && Radius >= 0.f && !slot.trailPoints.IsEmpty();
    // Without a measurement the big number is used. Its square still fits in a double, so the
    // distance test then drops nobody.
    const double Reach = bMeasured ? double(MeasureFace(slot.trailFace).reach + Radius) : UE_DOUBLE_BIG_NUMBER;
    const double ReachSquared = Reach * Reach;
    for (const FVector2D& Patch : slot.trailPoints)
    {
        // The radius query, less the enemies an earlier patch of this pulse already hit: most of
        // a patch's crowd stands on its neighbours too.
        scratchTargets.Reset();
        if (Face < NumCubeSides)
        {
            UEnemySubsystem::Collect Query{*enemySubsystem, slot.trailFace, Radius, Patch, scratchTargets};
            // The grid search is widened by the largest enemy radius, since an enemy whose centre
            // lies outside the patch can still touch it.
            enemySubsystem->grids[Face].ForEachInRadius(Patch, Radius + enemySubsystem->maxEnemyRadius,
                                                        [&](int32 Slot)
                                                        {
                                                            // The cast turns a negative slot into a huge number,
                                                            // so one comparison checks both ends of the range.
                                                            if (uint32(Slot) < uint32(Query.numSlots) &&
                                                                !(FVector2D::DistSquared(Query.positions[Slot], Patch) > ReachSquared) &&
                                                                !WasHit(Slot))
                                                            {
                                                                Query(Slot);
                                                            }
                                                        });
        }
        // Damage waits until the grid walk for this patch is over, so killing an enemy cannot
        // disturb the walk.
        for (const int32 Index : scratchTargets)
        {
            // However many patches an enemy stands on, one hit per pulse.
            if (!enemySubsystem->IsEnemyAlive(Index) || WasHit(Index))
            {
                continue;
            }
            MarkHit(Index);
            enemySubsystem->DamageEnemy(Index, Amount, EDamageSource::Weapon);
            if (Weapon->trailFreeze > 0.f)
            {
                enemySubsystem->StunEnemy(Index, Weapon->trailFreeze, false);
            }
            if (bSlows)
            {
                // Bosses take half the slow; the stronger and the longer slow are kept.
                enemySubsystem->SlowEnemy(Index, Weapon->slowFactor, Weapon->slowDuration);
            }
        }
    }
    // One sound for the whole pulse, however many enemies were hit. Puddles play none here.
    if (!bPuddle && !hitIds.IsEmpty())
    {
        if (UFeedbackSubsystem* Feedback = FindFeedback())
        {
            Feedback->PlaySound(Weapon->hitSound, 1.f, false);
        }
    }
}

// Ages and draws the patches of both modes, but drops new ones only for an ice trail. The face is
// followed here for the ice trail alone; a puddle slot changes its face in FirePuddle.
void UWeaponComponent::UpdateIceTrail(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime)
{
    const UWeaponData* Weapon = slot.weapon;
    if (!Weapon || !enemySubsystem)
    {
        return;
    }
    const float Lifetime = GetPatchLifetime(*Weapon);
    const FFacePoint P = enemySubsystem->GetPlayerFacePoint();
    const bool bIceTrail = Weapon->fireMode == EWeaponFireMode::IceTrail;
    if (bIceTrail && P.face != slot.trailFace)
    {
        // The trail starts again on the new face.
        slot.trailPoints.Reset();
        slot.trailAges.Reset();
        slot.trailFace = P.face;
        // Without this the first patch on the new face could be held back, because its coordinates
        // happen to be close to the last point on the old one.
        slot.bHasTrailPoint = false;
    }
    // Ageing comes before dropping, so a new patch starts its first tick at age 0.
    AgePatches(slot, deltaTime, Lifetime);
    if (bIceTrail)
    {
        DropIcePatch(slot, P);
    }
    // Only the looks depend on the mesh. By this point the patches have already been aged and
    // dropped.
    if (!Weapon->auraMesh || !EnsureTrailVisual(slot))
    {
        return;
    }
    StampPatches(slot, stats, deltaTime);
    DrawPatches(slot, stats, Lifetime);
}

// A patchLifetime of 0 or less falls back to the projectile's lifetime, and the result is never
// below 0.2 seconds.
float UWeaponComponent::GetPatchLifetime(const UWeaponData& weapon)
{
    return FMath::Max(weapon.patchLifetime > 0.f ? weapon.patchLifetime : weapon.projectileLifetime, MinPatchLifetime);
}

void UWeaponComponent::LandPuddles(FWeaponSlot& slot, float deltaTime)
{
    UFeedbackSubsystem* Feedback = FindFeedback();
    // Goes backwards because RemoveAtSwap fills the gap with the last entry, which has then
    // already been handled. Going forwards would skip it for this tick.
    for (int32 Index = slot.pendingPuddles.Num() - 1; Index >= 0; --Index)
    {
        FWeaponEffectState& Puddle = slot.pendingPuddles[Index];
        Puddle.timer -= deltaTime;
        if (Puddle.timer > 0.f)
        {
            continue;
        }
        // A lob thrown before the hero fired from another face lands on nothing.
        if (Puddle.point.face == slot.trailFace)
        {
            AddPatch(slot, Puddle.point.position);
            if (Feedback)
            {
                Feedback->BurstAt(Puddle.point, 20.f, EBurstStyle::Sparkle, slot.weapon->impactColor, 5, 0.8f);
            }
        }
        slot.pendingPuddles.RemoveAtSwap(Index, 1, EAllowShrinking::No);
    }
}

// When the list is full the oldest patch makes room. New patches go to the end and removal keeps
// the order, so index 0 is the oldest. Points and ages must change together, as they are matched
// by index.
void UWeaponComponent::AddPatch(FWeaponSlot& slot, FVector2D position)
{
    if (slot.trailPoints.Num() >= MaxPatches)
    {
        slot.trailPoints.RemoveAt(0, 1, EAllowShrinking::No);
        slot.trailAges.RemoveAt(0, 1, EAllowShrinking::No);
    }
    slot.trailPoints.Add(position);
    slot.trailAges.Add(0.f);
}

// Moves the surviving patches to the front in their old order. With a lifetime of 3 and a tick of
// 0.1, ages 2.95 and 1.0 become 3.05, which is dropped, and 1.1, which moves to index 0. Kept
// never passes Index, so no unread entry is overwritten.
void UWeaponComponent::AgePatches(FWeaponSlot& slot, float deltaTime, float lifetime)
{
    int32 Kept = 0;
    for (int32 Index = 0; Index < slot.trailPoints.Num(); ++Index)
    {
        const float Age = slot.trailAges[Index] + deltaTime;
        if (Age < lifetime)
        {
            slot.trailPoints[Kept] = slot.trailPoints[Index];
            slot.trailAges[Kept] = Age;
            ++Kept;
        }
    }
    slot.trailPoints.SetNum(Kept, EAllowShrinking::No);
    slot.trailAges.SetNum(Kept, EAllowShrinking::No);
}

// Distance is measured from the last patch dropped, not from the last tick, so slow movement adds
// up. A hero who stands still leaves no more patches; a spacing of 0 drops one each tick.
void UWeaponComponent::DropIcePatch(FWeaponSlot& slot, const FFacePoint& point)
{
    const double Spacing = slot.weapon->trailSpacing;
    if (slot.bHasTrailPoint && FVector2D::DistSquared(point.position, slot.lastTrailPoint) < Spacing * Spacing)
    {
        return;
    }
    slot.lastTrailPoint = point.position;
    slot.bHasTrailPoint = true;
    AddPatch(slot, point.position);
}

// Creates the instanced mesh on first use and keeps it in the slot. If creation fails nothing is
// stored, so the next update tries again.
UInstancedStaticMeshComponent* UWeaponComponent::EnsureTrailVisual(FWeaponSlot& slot)
{
    if (!slot.trailVisual)
    {
        AActor* Owner = GetOwner();
        FInstancedMeshSetup Setup;
        Setup.mesh = slot.weapon->auraMesh;
        Setup.material = slot.weapon->auraMaterial;
        UInstancedStaticMeshComponent* Visual = CreateInstancedMesh(Owner, Owner ? Owner->GetRootComponent() : nullptr, Setup);
        if (!Visual)
        {
            return nullptr;
        }
        EnsureCosmeticComponent(Visual);
        // The component is attached to the hero's root. Absolute location, rotation and scale keep
        // the patches lying where they were dropped instead of moving along with the hero.
        Visual->SetUsingAbsoluteLocation(true);
        Visual->SetUsingAbsoluteRotation(true);
        Visual->SetUsingAbsoluteScale(true);
        Visual->SetWorldTransform(FTransform::Identity);
        slot.trailVisual = Visual;
    }
    // Hidden by the roll, shown by the first update after it.
    if (!slot.trailVisual->IsVisible())
    {
        slot.trailVisual->SetVisibility(true, true);
    }
    return slot.trailVisual;
}

void UWeaponComponent::StampPatches(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime)
{
    // Off the top face the timer runs on, so the stamps resume at once when the face is back.
    slot.groundStampTimer -= deltaTime;
    const ACubeWorld* Cube = enemySubsystem->GetCubeWorld();
    if (!Cube || slot.trailFace != Cube->GetTopFace() || slot.groundStampTimer > 0.f)
    {
        return;
    }
    // Set before the subsystem is looked up, so a world without one is asked again only after the
    // interval.
    slot.groundStampTimer = GroundStampInterval;
    UGroundTrailSubsystem* Trails = UWorld::GetSubsystem<UGroundTrailSubsystem>(GetWorld());
    if (!Trails)
    {
        return;
    }
    const float StampRadius = GroundStampReach * slot.weapon->auraRadius * stats.area;
    for (const FVector2D& Patch : slot.trailPoints)
    {
        Trails->Stamp(Cube->FacePointToWorld(FFacePoint(slot.trailFace, Patch)), StampRadius);
    }
}

// Rebuilds the instance transforms from the patches. Off the top face the list stays empty, which
// removes the instances while the patches themselves live on.
void UWeaponComponent::DrawPatches(FWeaponSlot& slot, const FWeaponSlotStats& stats, float lifetime)
{
    patchTransforms.Reset();
    const ACubeWorld* Cube = enemySubsystem->GetCubeWorld();
    if (Cube && slot.trailFace == Cube->GetTopFace())
    {
        // A radius of 150 at area 1 gives a scale of 3; a mesh 100 units across would then cover
        // 300, twice the radius.
        const double FullScale = 0.02 * slot.weapon->auraRadius * stats.area;
        for (int32 Index = 0; Index < slot.trailPoints.Num(); ++Index)
        {
            const float Age = slot.trailAges[Index];
            // Grows in, then shrinks away over the patch's last moments.
            const float Fade = FMath::Clamp((lifetime - Age) / PatchFadeOut, 0.f, 1.f) * FMath::Clamp(Age / PatchFadeIn, 0.f, 1.f);
            // Size starts at 0.6 as soon as Fade is above 0, so a Fade of 0.5 gives 0.8 of the
            // full scale.
            const double Scale = FMath::Max((Fade > 0.f ? 0.6 + 0.4 * Fade : 0.0) * FullScale, MinPatchScale);
            const FVector Location = Cube->FacePointToWorld(FFacePoint(slot.trailFace, slot.trailPoints[Index])) +
                                     FVector(0.0, 0.0, PatchLift + PatchLayerStep * Index);
            patchTransforms.Emplace(FRotator(0.0, PatchYawStep * Index, 0.0), Location, FVector(Scale, Scale, 1.0));
        }
    }
    UInstancedStaticMeshComponent* Visual = slot.trailVisual;
    // As long as the number of patches is the same, the instances are moved in place. They are
    // cleared and added again only when it changes. Both ways pass the transforms in world space.
    if (Visual->GetInstanceCount() == patchTransforms.Num())
    {
        Visual->BatchUpdateInstancesTransforms(0, patchTransforms, true, true);
        return;
    }
    Visual->ClearInstances();
    Visual->AddInstances(patchTransforms, false, true);
}
