/*
 * Simulates every projectile on the cube's faces and draws them as instances. A projectile is one
 * row across parallel arrays that share an index, so adding, removing and clearing must touch all
 * of them alike. SpawnProjectile appends rows; each Tick moves them, resolves hits against
 * enemies, props or the hero, removes the flagged rows, then updates effects and fills the
 * renderer's buckets. During the move a row that ends is only flagged, because hits can run code
 * that spawns or clears projectiles while the loop is still going. Enemy searches share one
 * scratch list, which each query overwrites.
 */
#include "Player/ProjectileSubsystem.h"
#include "Shared/GameplayWorlds.h"

#include "Core/PlatformTime.h"
#include "Cube/CubeWorld.h"
#include "Cube/PropSubsystem.h"
#include "Enemies/EnemySubsystem.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/NiagaraComponent.h"
#include "GameFramework/World.h"
#include "Render/NiagaraFunctionLibrary.h"
#include "Shared/DamageSource.h"

#include <cmath>

ZE_BEGIN_REFLECT(UProjectileSubsystem, nullptr, CLASS_None)
ZE_PROPERTY(trails)
ZE_PROPERTY(impactSystems)
ZE_PROPERTY(impactEffects)
ZE_PROPERTY(cubeWorld)
ZE_PROPERTY(enemySubsystem)
ZE_PROPERTY(propSubsystem)
ZE_PROPERTY(renderer)
ZE_FUNCTION(SpawnProjectile)
ZE_FUNCTION(ClearAllProjectiles)
ZE_FUNCTION(GetProjectileCount)
ZE_END_REFLECT()

namespace
{
// Below this a lob or boomerang would divide by almost nothing.
constexpr float MinTotalLifetime = 0.05f;
// A squared length: a vector of 1e-4 units or shorter has no direction here.
constexpr double MinDirectionSquared = 1e-8;
// The post-process outline tells enemy shots apart by this.
constexpr uint8 EnemyStencil = 3;
constexpr uint8 PlayerStencil = 0;
// Room reserved up front for one enemy query, not a limit: the array can still grow.
constexpr int32 ScratchCapacity = 64;

// A boomerang loses this share of its speed per second on the way out, then homes back
// accelerating from at least ReturnMinSpeed, and is caught within ReturnCatchDistance.
constexpr float OutwardDrag = 1.1f;
constexpr double ReturnMinSpeed = 300.0;
// From 300 to the cap of 2400 takes 2100 / 1800, about 1.2 seconds of homing.
constexpr double ReturnAcceleration = 1800.0;
constexpr double ReturnMaxSpeed = 2400.0;
constexpr double ReturnCatchDistance = 60.0;
// Homing lifts the remaining life to at least this on every step, so a returning boomerang cannot
// time out before it reaches the hero.
constexpr float ReturnMinLife = 0.2f;

// A velocity component above this counts as moving, for the push direction.
constexpr double MovingComponent = 1e-4;
// An enemy shot passing this close to the hero's edge during the perfect-dash window is a dodge.
constexpr double NearMissMargin = 110.0;
// The hit-direction indicator points this far back along the shot's path.
constexpr double HitSourceBack = 200.0;

// A bounce never slows a shot: these two are floors. A shot at 500 with 0.3 s left goes on at 600
// for 0.8 s, far enough for 480 units.
constexpr double RicochetMinSpeed = 600.0;
constexpr float RicochetMinLife = 0.8f;
constexpr double BlastPush = 650.0;
// Counted on the platform clock, not in game time, so slowed or paused play does not stretch it.
constexpr double ImpactEffectSeconds = 2.5;
// A small shot's detonation rings still read.
constexpr float MinImpactRingRadius = 120.f;

// Lobs turn twice over their flight.
constexpr double LobSpinDegrees = -720.0;

// Fewer than six entries: Flush updates every face.
const TArray<bool> AllFaces;

// 0 along +X and 90 along +Y; a zero vector gives 0.
double YawDegrees(const FVector2D& direction)
{
    return FMath::RadiansToDegrees(FMath::Atan2(direction.Y, direction.X));
}

// What FRotator(0, YawDegrees(direction), 0) turns to, without the angle and its sine and cosine:
// the half-angle vector of (x, y) is (|v| + x, y), or (|y|, ±(|v| - x)) where x < 0 would cancel.
// The same quaternion up to rounding, signs of zero and the half turn included; a vector too
// short to have a heading takes the rotator's own path.
FQuat HeadingRotation(const FVector2D& direction)
{
    const double SizeSquared = direction.SizeSquared();
    // Written as a negated "inside the range" test so that NaN, which fails both comparisons, also
    // takes the rotator's path, as do tiny and huge vectors.
    if (!(SizeSquared > MinDirectionSquared && SizeSquared < UE_DOUBLE_BIG_NUMBER))
    {
        return FRotator(0.0, YawDegrees(direction), 0.0).Quaternion();
    }
    const double Size = FMath::Sqrt(SizeSquared);
    // For (3, 4) the size is 5 and Half is (8, 4): twice atan(4 / 8) is 53.13 degrees, the heading
    // of (3, 4). For (-3, 4) the second form gives (4, 8), so 126.87 degrees. copysign keeps the
    // turn's direction when Y is negative, and for Y = 0 keeps the sign of that zero.
    const FVector2D Half = direction.X >= 0.0 ? FVector2D(Size + direction.X, direction.Y)
                                              : FVector2D(FMath::Abs(direction.Y), std::copysign(Size - direction.X, direction.Y));
    const double HalfSize = Half.Size();
    return FQuat(0.0, 0.0, Half.Y / HalfSize, Half.X / HalfSize);
}

// The engine's safe normal keeps exact unit vectors; this is the plain one with the same cut-off.
FVector2D UnitOrZero(const FVector2D& vector)
{
    const double SizeSquared = vector.SizeSquared();
    return SizeSquared <= MinDirectionSquared ? FVector2D::ZeroVector : vector / FMath::Sqrt(SizeSquared);
}
} // namespace

// A linear search over the filled slots; those from count on are stale and must not be read.
bool FProjectileHitList::Contains(int32 id) const
{
    for (int32 Slot = 0; Slot < count; ++Slot)
    {
        if (ids[Slot] == id)
        {
            return true;
        }
    }
    return false;
}

// Keeps the newest Capacity ids, oldest first. When full, everything shifts down one slot and the
// oldest id drops out, so a shot that has hit more enemies than that can hit the forgotten one
// again. Does not look for duplicates: callers ask Contains first.
void FProjectileHitList::Add(int32 id)
{
    if (count == Capacity)
    {
        for (int32 Slot = 1; Slot < Capacity; ++Slot)
        {
            ids[Slot - 1] = ids[Slot];
        }
        --count;
    }
    ids[count++] = id;
}

// ---------------------------------------------------------------------------------------------
// Operations
// ---------------------------------------------------------------------------------------------

bool UProjectileSubsystem::SpawnProjectile(const FProjectileParams& params)
{
    // Refused before anything is added, so a false return leaves the rows untouched.
    if (positions.Num() >= MaxProjectiles || !params.mesh)
    {
        return false;
    }
    // The result is not needed: a row may be added before the cube or the enemies are found, and
    // Tick waits for both. Only the trail depends on the cube here.
    EnsureReferences();

    const uint8 Stencil = params.team == EProjectileTeam::Enemy ? EnemyStencil : PlayerStencil;
    // The stencil belongs to the visual, so it has to be chosen before registering. The returned
    // number picks the row's bucket when drawing.
    const int32 Visual = renderer.RegisterVisual(params.mesh, params.material, false, 0, Stencil);

    positions.Add(params.origin.position);
    // A direction too short to normalise gives a shot that stands still until its life runs out.
    velocities.Add(UnitOrZero(params.direction) * double(params.speed));
    damages.Add(params.damage);
    radii.Add(params.radius);
    lifeLeft.Add(params.lifetime);
    meshScales.Add(params.meshScale);
    currentHeights.Add(params.height);
    pierceLeft.Add(params.pierce);
    visuals.Add(Visual);
    hitLists.AddDefaulted();
    faces.Add(params.origin.face);
    teams.Add(params.team);
    removeFlags.Add(false);
    impactSystems.Add(params.impactSystem);

    FProjectileBehaviour& Behaviour = behaviours.AddDefaulted_GetRef();
    Behaviour.impactScale = params.impactScale;
    Behaviour.impactSound = params.impactSound;
    Behaviour.explosionRadius = params.explosionRadius;
    Behaviour.explosionDamageRatio = params.explosionDamageRatio;
    Behaviour.impactColor = params.impactColor;
    Behaviour.knockback = params.knockback;
    Behaviour.stunTime = params.stunTime;
    // A peak of 0 means flat flight, and a negative one is treated the same. Above 0 the row
    // becomes a lob, which touches nothing until it lands.
    Behaviour.lobPeak = FMath::Max(params.lobPeak, 0.f);
    // Only this divisor has a floor. lifeLeft keeps the lifetime as given, so a shot with lifetime
    // 0 still ends on its first step.
    Behaviour.totalLifetime = params.lifetime <= MinTotalLifetime ? MinTotalLifetime : params.lifetime;
    Behaviour.baseHeight = params.height;
    Behaviour.bItemDamage = params.bItemDamage;
    Behaviour.returnState = params.bReturns ? ReturnOutward : ReturnNone;
    Behaviour.ricochetsLeft = FMath::Max(params.ricochets, 0);
    Behaviour.ricochetRange = params.ricochetRange;
    Behaviour.spinSpeed = params.spinSpeed;

    UNiagaraComponent* Trail = nullptr;
    // Comes after the other arrays have their new entry, because GetProjectileLocation reads the
    // position, face and height of the last row. Shots fired on other faces store null, which
    // keeps trails in step with the rows. ManualRelease means the component returns to the pool
    // only through ReleaseTrail.
    if (params.trailSystem && cubeWorld && params.origin.face == cubeWorld->GetTopFace())
    {
        Trail = UNiagaraFunctionLibrary::SpawnSystemAtLocation(this, params.trailSystem, GetProjectileLocation(positions.Num() - 1),
                                                               FRotator(0.0, YawDegrees(params.direction), 0.0), FVector(params.trailScale),
                                                               false, true, ENCPoolMethod::ManualRelease, true);
    }
    trails.Add(Trail);
    return true;
}

void UProjectileSubsystem::ClearAllProjectiles()
{
    // The trails must be released before their array is reset, or the manually pooled components
    // would lose their last handle here.
    for (UNiagaraComponent* Trail : trails)
    {
        ReleaseTrail(Trail);
    }
    positions.Reset();
    velocities.Reset();
    damages.Reset();
    radii.Reset();
    lifeLeft.Reset();
    meshScales.Reset();
    currentHeights.Reset();
    pierceLeft.Reset();
    visuals.Reset();
    hitLists.Reset();
    faces.Reset();
    teams.Reset();
    removeFlags.Reset();
    trails.Reset();
    impactSystems.Reset();
    behaviours.Reset();
}

// Ends enemy shots whose centre lies within the radius, edge included; their own radii do not
// count. Rows are not removed here, so indices stay valid if this is called in the middle of the
// move loop. With its life at 0 a flat shot disappears at its next step without detonating, while
// a lob detonates where it is.
int32 UProjectileSubsystem::ClearProjectilesInRadius(ECubeSide face, FVector2D position, float radius)
{
    const double RadiusSquared = double(radius) * double(radius);
    int32 Cleared = 0;
    for (int32 Index = 0; Index < positions.Num(); ++Index)
    {
        if (teams[Index] != EProjectileTeam::Enemy || faces[Index] != face || removeFlags[Index] ||
            FVector2D::DistSquared(positions[Index], position) > RadiusSquared)
        {
            continue;
        }
        lifeLeft[Index] = 0.f;
        // A boomerang's homing would raise its life again, so it goes now.
        if (behaviours[Index].returnState != ReturnNone)
        {
            removeFlags[Index] = true;
        }
        ++Cleared;
    }
    return Cleared;
}

// The height is added along world Z. Without a cube, or for an index outside the rows, the result
// is the world origin.
FVector UProjectileSubsystem::GetProjectileLocation(int32 index) const
{
    if (!cubeWorld || !positions.IsValidIndex(index))
    {
        return FVector::ZeroVector;
    }
    return cubeWorld->FacePointToWorld(FFacePoint(faces[index], positions[index])) + FVector(0.0, 0.0, currentHeights[index]);
}

// Looks up only what is still missing, so it is cheap to call every tick. Props are optional: they
// do not affect the result, and each use of propSubsystem checks for null.
bool UProjectileSubsystem::EnsureReferences()
{
    UWorld* World = GetWorld();
    if (!enemySubsystem && World)
    {
        enemySubsystem = World->GetSubsystem<UEnemySubsystem>();
    }
    if (!cubeWorld)
    {
        cubeWorld = ACubeWorld::Find(World);
    }
    if (!propSubsystem && World)
    {
        propSubsystem = World->GetSubsystem<UPropSubsystem>();
    }
    return enemySubsystem && cubeWorld;
}

// ---------------------------------------------------------------------------------------------
// USubsystem / tickable
// ---------------------------------------------------------------------------------------------

void UProjectileSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    positions.Reserve(MaxProjectiles);
    velocities.Reserve(MaxProjectiles);
    damages.Reserve(MaxProjectiles);
    radii.Reserve(MaxProjectiles);
    lifeLeft.Reserve(MaxProjectiles);
    meshScales.Reserve(MaxProjectiles);
    currentHeights.Reserve(MaxProjectiles);
    pierceLeft.Reserve(MaxProjectiles);
    visuals.Reserve(MaxProjectiles);
    hitLists.Reserve(MaxProjectiles);
    faces.Reserve(MaxProjectiles);
    teams.Reserve(MaxProjectiles);
    removeFlags.Reserve(MaxProjectiles);
    scratchEnemies.Reserve(ScratchCapacity);
}

void UProjectileSubsystem::Deinitialize()
{
    ClearAllProjectiles();
    renderer.Reset();
    cubeWorld = nullptr;
    enemySubsystem = nullptr;
    propSubsystem = nullptr;
    Super::Deinitialize();
}

bool UProjectileSubsystem::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
    return IsGameplayWorld(WorldType);
}

void UProjectileSubsystem::Tick(float DeltaTime)
{
    // While the cube rolls projectiles freeze and keep their last drawn transforms.
    if (!EnsureReferences() || cubeWorld->IsRotating())
    {
        return;
    }
    RefreshHiddenFace();
    MoveProjectiles(DeltaTime);
    // After the move loop, so no index shifts while hits are being resolved, and before the
    // drawing, so a shot that ended this tick is not shown again.
    RemoveMarkedProjectiles();
    UpdateEffects();
    DrawProjectiles();
}

// ---------------------------------------------------------------------------------------------
// The frame step
// ---------------------------------------------------------------------------------------------

void UProjectileSubsystem::RefreshHiddenFace()
{
    const uint8 TopFace = uint8(cubeWorld->GetTopFace());
    // The renderer is told only when the top face has changed, not on every tick.
    if (TopFace != lastTopFace)
    {
        lastTopFace = TopFace;
        renderer.HideFace(cubeWorld->GetHiddenFace());
    }
}

void UProjectileSubsystem::MoveProjectiles(float deltaTime)
{
    // The hero's state is read once and used for every row of this tick. Without a hero
    // PlayerPoint is just a default, so bHasPlayer must be checked before it is used.
    const bool bHasPlayer = enemySubsystem->HasPlayer();
    const FFacePoint PlayerPoint = bHasPlayer ? enemySubsystem->GetPlayerFacePoint() : FFacePoint();
    const double HalfSize = cubeWorld->GetHalfSize();
    // Hits may spawn projectiles (item effects): those rows start next tick. A hit may also empty
    // the rows, hence the second bound.
    const int32 RowCount = positions.Num();
    for (int32 Index = 0; Index < RowCount && Index < positions.Num(); ++Index)
    {
        if (removeFlags[Index])
        {
            continue;
        }
        // Life is reduced before StepReturn, which turns a boomerang by its remaining life and may
        // raise it again ahead of the expiry test below.
        lifeLeft[Index] -= deltaTime;
        behaviours[Index].age += deltaTime;
        if (behaviours[Index].returnState != ReturnNone && !StepReturn(Index, deltaTime, bHasPlayer, PlayerPoint))
        {
            continue;
        }

        FVector2D& Position = positions[Index];
        Position += velocities[Index] * double(deltaTime);
        // Tests the centre only; the shot's radius may hang over the face's edge.
        const bool bOut = FMath::Abs(Position.X) > HalfSize || FMath::Abs(Position.Y) > HalfSize;

        const FProjectileBehaviour& Behaviour = behaviours[Index];
        if (Behaviour.lobPeak > 0.f)
        {
            // Starts at the base height, peaks near lobPeak half way and lands at 0.
            const float Flight = FMath::Clamp(1.f - lifeLeft[Index] / Behaviour.totalLifetime, 0.f, 1.f);
            // With lobPeak 400 and base height 100 the lob starts at 100, is at (800 + 100) x 0.5
            // = 450 half way, and reaches 0 at the end. The clamp keeps Flight within 0 to 1 when
            // the last step overshoots the lifetime.
            currentHeights[Index] = (4.f * Behaviour.lobPeak * Flight + Behaviour.baseHeight) * (1.f - Flight);
            // Leaving the face wins over landing: a lob that does both in one step is dropped
            // without a blast.
            if (bOut)
            {
                removeFlags[Index] = true;
            }
            else if (lifeLeft[Index] <= 0.f)
            {
                removeFlags[Index] = true;
                DetonateProjectile(Index);
            }
            // Lobs skip ResolveHits and so pass over enemies, props and the hero; only the landing
            // does damage.
            continue;
        }
        // A flat shot that expires or leaves the face just disappears; it detonates only on a hit.
        if (lifeLeft[Index] <= 0.f || bOut)
        {
            removeFlags[Index] = true;
            continue;
        }
        ResolveHits(Index, bHasPlayer, PlayerPoint);
    }
}

void UProjectileSubsystem::RemoveMarkedProjectiles()
{
    // Runs backwards because removal moves the last row into the gap, and that row has already
    // been checked. With rows 0 to 4 and 2 and 4 flagged, 4 goes first, then row 3 moves into
    // place 2.
    for (int32 Index = positions.Num() - 1; Index >= 0; --Index)
    {
        if (removeFlags[Index])
        {
            ReleaseTrail(trails[Index]);
            RemoveProjectileAt(Index);
        }
    }
}

void UProjectileSubsystem::UpdateEffects()
{
    for (int32 Index = 0; Index < trails.Num(); ++Index)
    {
        if (UNiagaraComponent* Trail = trails[Index]; IsValid(Trail))
        {
            Trail->SetWorldLocationAndRotation(GetProjectileLocation(Index), FRotator(0.0, YawDegrees(velocities[Index]), 0.0));
        }
    }

    const double Now = FPlatformTime::Seconds();
    // An impact effect is dropped once it is invalid, has finished or has outlived its expiry. The
    // two arrays are swapped alike so each effect keeps its own time.
    for (int32 Effect = impactEffects.Num() - 1; Effect >= 0; --Effect)
    {
        UNiagaraComponent* Component = impactEffects[Effect];
        const bool bValid = IsValid(Component);
        if (bValid && Component->IsActive() && impactEffectExpiries[Effect] > Now)
        {
            continue;
        }
        if (bValid)
        {
            Component->DeactivateImmediate();
            Component->ReleaseToPool();
        }
        impactEffects.RemoveAtSwap(Effect, 1, EAllowShrinking::No);
        impactEffectExpiries.RemoveAtSwap(Effect, 1, EAllowShrinking::No);
    }
}

void UProjectileSubsystem::DrawProjectiles()
{
    renderer.ClearInstances();
    for (int32 Index = 0; Index < positions.Num(); ++Index)
    {
        const FProjectileBehaviour& Behaviour = behaviours[Index];
        const FVector2D& Position = positions[Index];
        // In the face's own coordinates, with the height as Z; the bucket is chosen by face and
        // the renderer gets the cube when flushing.
        const FVector Location(Position.X, Position.Y, currentHeights[Index]);
        const FVector Scale(meshScales[Index]);
        TArray<FTransform>& Bucket = renderer.GetBucket(visuals[Index], faces[Index]);
        // Flat shots without spin need only a heading, so they take the path without trigonometry.
        if (Behaviour.lobPeak <= 0.f && Behaviour.spinSpeed == 0.f)
        {
            Bucket.Add(FTransform(HeadingRotation(velocities[Index]), Location, Scale));
            continue;
        }
        // The turn follows the flown share of the lifetime: half way through, the pitch is -360
        // degrees. A spin replaces the heading with speed x age, so 360 gives a yaw of 90 degrees
        // after 0.25 s.
        const double Pitch = Behaviour.lobPeak > 0.f ? (1.0 - lifeLeft[Index] / Behaviour.totalLifetime) * LobSpinDegrees : 0.0;
        const double Yaw = Behaviour.spinSpeed != 0.f ? double(Behaviour.spinSpeed) * Behaviour.age : YawDegrees(velocities[Index]);
        Bucket.Add(FTransform(FRotator(Pitch, Yaw, 0.0), Location, Scale));
    }
    renderer.Flush(cubeWorld, AllFaces, cubeWorld->GetHiddenFace());
}

// ---------------------------------------------------------------------------------------------
// One row. Hits run the enemies' and the hero's delegates, which may spawn or clear projectiles,
// so nothing here holds a reference into the rows across a hit.
// ---------------------------------------------------------------------------------------------

bool UProjectileSubsystem::StepReturn(int32 index, float deltaTime, bool bHasPlayer, const FFacePoint& playerPoint)
{
    FProjectileBehaviour& Behaviour = behaviours[index];
    // A boomerang with a lifetime of 2 s turns once 1 s is left. The state changes before the
    // branches below, so homing begins in this same step.
    if (Behaviour.returnState == ReturnOutward && lifeLeft[index] <= Behaviour.totalLifetime * 0.5f)
    {
        // On the way back it may hit the same enemies again.
        Behaviour.returnState = ReturnHoming;
        hitLists[index].Reset();
    }
    if (Behaviour.returnState == ReturnOutward)
    {
        // At 60 steps per second each step keeps about 98.2% of the speed. The floor at 0 stops a
        // very long step from reversing the shot.
        velocities[index] *= double(FMath::Max(1.f - OutwardDrag * deltaTime, 0.f));
    }
    else if (Behaviour.returnState == ReturnHoming)
    {
        const FVector2D ToPlayer = playerPoint.position - positions[index];
        // The boomerang ends when it is caught, and also when there is no hero or he stands on
        // another face, since positions on different faces cannot be compared.
        if (!bHasPlayer || playerPoint.face != faces[index] || ToPlayer.SizeSquared() < ReturnCatchDistance * ReturnCatchDistance)
        {
            removeFlags[index] = true;
            return false;
        }
        const double Speed =
            FMath::Min(FMath::Max(velocities[index].Size(), ReturnMinSpeed) + ReturnAcceleration * deltaTime, ReturnMaxSpeed);
        // The direction is set anew each step, so the shot turns straight at the hero however he
        // moves; only the speed carries over.
        velocities[index] = UnitOrZero(ToPlayer) * Speed;
        lifeLeft[index] = FMath::Max(lifeLeft[index], ReturnMinLife);
    }
    return true;
}

void UProjectileSubsystem::ResolveHits(int32 index, bool bHasPlayer, const FFacePoint& playerPoint)
{
    // The shot is spent once it hits with no pierce left. Enemy shots have no pierce: touching the
    // hero spends them.
    const bool bSpent = teams[index] == EProjectileTeam::Enemy ? HitPlayer(index, bHasPlayer, playerPoint) : HitEnemies(index);
    // A spent boomerang simply flies on; a hit that emptied the rows leaves nothing to end.
    if (!bSpent || !positions.IsValidIndex(index) || behaviours[index].returnState != ReturnNone)
    {
        return;
    }
    // A shot that bounces stays alive, but it detonates at this hit all the same. Its pierce stays
    // used up, so the next hit spends it again.
    if (!RicochetProjectile(index))
    {
        removeFlags[index] = true;
    }
    DetonateProjectile(index);
}

bool UProjectileSubsystem::HitEnemies(int32 index)
{
    QueryEnemies(faces[index], positions[index], radii[index]);
    // Copied before the loop, because the damage calls below may change or empty the rows.
    const float Knockback = behaviours[index].knockback;
    const float StunTime = behaviours[index].stunTime;
    const EDamageSource Source = behaviours[index].bItemDamage ? EDamageSource::Item : EDamageSource::Weapon;
    for (int32 Found = 0; Found < scratchEnemies.Num(); ++Found)
    {
        const int32 Enemy = scratchEnemies[Found];
        const int32 EnemyId = enemySubsystem->GetEnemyId(Enemy);
        // The query returns indices, while the hit list stores ids. Without this test a piercing
        // shot would damage the same enemy on every tick it overlaps it.
        if (hitLists[index].Contains(EnemyId) || !enemySubsystem->IsEnemyAlive(Enemy))
        {
            continue;
        }
        // Pushes along the flight. A shot that is almost standing still pushes the enemy away from
        // itself instead, or not at all if both are at the same spot.
        if (Knockback > 0.f)
        {
            const FVector2D& Velocity = velocities[index];
            const bool bMoving = FMath::Abs(Velocity.X) > MovingComponent || FMath::Abs(Velocity.Y) > MovingComponent;
            const FVector2D Push =
                bMoving ? UnitOrZero(Velocity) : UnitOrZero(enemySubsystem->GetEnemyFacePoint(Enemy).position - positions[index]);
            enemySubsystem->ApplyKnockback(Enemy, Push * double(Knockback));
        }
        enemySubsystem->DamageEnemy(Enemy, damages[index], Source);
        // The damage emptied the rows, so index no longer names a shot. ResolveHits makes the same
        // check before it touches the row.
        if (!positions.IsValidIndex(index))
        {
            return true;
        }
        if (StunTime > 0.f && enemySubsystem->IsEnemyAlive(Enemy))
        {
            enemySubsystem->StunEnemy(Enemy, StunTime, true);
        }
        hitLists[index].Add(EnemyId);
        // Tested before it is reduced, so pierce 2 hits three targets: 2 becomes 1, 1 becomes 0,
        // and the third hit spends the shot.
        if (pierceLeft[index] < 1)
        {
            return true;
        }
        --pierceLeft[index];
    }
    // A shot that spent itself on no enemy may still break a prop; a prop hit spends pierce too.
    if (propSubsystem && propSubsystem->DamagePropsInRadius(faces[index], positions[index], radii[index], damages[index]))
    {
        if (pierceLeft[index] < 1)
        {
            return true;
        }
        --pierceLeft[index];
    }
    return false;
}

bool UProjectileSubsystem::HitPlayer(int32 index, bool bHasPlayer, const FFacePoint& playerPoint)
{
    if (!bHasPlayer || playerPoint.face != faces[index])
    {
        return false;
    }
    // With a hero radius of 40 and a shot radius of 10, a distance up to 50 is a hit and one above
    // 50 up to 160 can count as a near miss.
    const double Reach = double(enemySubsystem->GetPlayerRadius()) + radii[index];
    const double Distance = FVector2D::Distance(positions[index], playerPoint.position);
    if (Distance > Reach)
    {
        if (Distance <= Reach + NearMissMargin && enemySubsystem->IsPerfectDashWindowOpen())
        {
            enemySubsystem->NotifyPerfectDashUsed();
        }
        return false;
    }
    // Worked out before the damage call, which may empty the rows. A shot without speed gives its
    // own position as the source.
    const FVector2D Source = positions[index] - UnitOrZero(velocities[index]) * HitSourceBack;
    enemySubsystem->DamagePlayer(damages[index], true, TOptional<FVector2D>(Source));
    return true;
}

// Turns the shot towards the nearest enemy in range that is alive, targetable and not in its hit
// list. Returns false, leaving the shot unchanged, when no bounces remain or no such enemy is
// found; ResolveHits then flags it for removal.
bool UProjectileSubsystem::RicochetProjectile(int32 index)
{
    if (behaviours[index].ricochetsLeft <= 0)
    {
        return false;
    }
    const FVector2D Position = positions[index];
    QueryEnemies(faces[index], Position, behaviours[index].ricochetRange);
    int32 Target = INDEX_NONE;
    FVector2D TargetOffset = FVector2D::ZeroVector;
    double NearestSquared = 0.0;
    for (const int32 Enemy : scratchEnemies)
    {
        if (!enemySubsystem->IsEnemyAlive(Enemy) || !enemySubsystem->IsEnemyTargetable(Enemy) ||
            hitLists[index].Contains(enemySubsystem->GetEnemyId(Enemy)))
        {
            continue;
        }
        const FVector2D Offset = enemySubsystem->GetEnemyFacePoint(Enemy).position - Position;
        // The first candidate is always taken, so NearestSquared needs no large starting value. At
        // equal distance the earlier one stays.
        if (Target == INDEX_NONE || Offset.SizeSquared() < NearestSquared)
        {
            Target = Enemy;
            TargetOffset = Offset;
            NearestSquared = Offset.SizeSquared();
        }
    }
    if (Target == INDEX_NONE)
    {
        return false;
    }
    // The hit list stays, so it never turns back to an enemy it remembers.
    --behaviours[index].ricochetsLeft;
    velocities[index] = UnitOrZero(TargetOffset) * FMath::Max(velocities[index].Size(), RicochetMinSpeed);
    lifeLeft[index] = FMath::Max(lifeLeft[index], RicochetMinLife);
    return true;
}

void UProjectileSubsystem::DetonateProjectile(int32 index)
{
    // Effects appear only where the camera looks; the blast happens on any face.
    if (faces[index] == cubeWorld->GetTopFace())
    {
        ShowDetonation(index);
    }
    // Comes last because its damage may empty the rows that ShowDetonation reads.
    BlastEnemies(index);
}

void UProjectileSubsystem::ShowDetonation(int32 index)
{
    const FProjectileBehaviour& Behaviour = behaviours[index];
    const FVector Location = GetProjectileLocation(index);
    // At the limit only the particle system is left out; sound, rings and bursts still follow.
    // Effects are pooled by hand, so each one is recorded for UpdateEffects to give back.
    if (UNiagaraSystem* Impact = impactSystems[index]; Impact && impactEffects.Num() < MaxImpactEffects)
    {
        UNiagaraComponent* Effect = UNiagaraFunctionLibrary::SpawnSystemAtLocation(
            this, Impact, Location, FRotator::ZeroRotator, FVector(Behaviour.impactScale), false, true, ENCPoolMethod::ManualRelease, true);
        if (Effect)
        {
            impactEffects.Add(Effect);
            impactEffectExpiries.Add(FPlatformTime::Seconds() + ImpactEffectSeconds);
        }
    }
    UFeedbackSubsystem* Feedback = GetWorld() ? GetWorld()->GetSubsystem<UFeedbackSubsystem>() : nullptr;
    if (!Feedback)
    {
        return;
    }
    if (!Behaviour.impactSound.IsNone())
    {
        Feedback->PlaySoundAtLocation(Behaviour.impactSound, Location, 1.f);
    }
    // An impact colour with alpha 0 turns off the rings and bursts.
    if (Behaviour.impactColor.A > 0.f)
    {
        // Only the look has this floor. With an explosion radius of 50 the first ring is given 24
        // and 132, taken from 120, while BlastEnemies still reaches 50.
        const float Radius = FMath::Max(Behaviour.explosionRadius, MinImpactRingRadius);
        const FFacePoint Point(faces[index], positions[index]);
        const float Height = currentHeights[index];
        Feedback->RingAt(Point, Behaviour.impactColor, Radius * 0.2f, Radius * 1.1f, 0.22f, 0.9f);
        Feedback->RingAt(Point, FLinearColor(1.f, 0.9f, 0.6f, 1.f), Radius * 0.1f, Radius * 0.7f, 0.35f, 0.5f);
        Feedback->BurstAt(Point, Height, EBurstStyle::Spark, Behaviour.impactColor, 10, 1.3f);
        Feedback->BurstAt(Point, Height * 0.5f, EBurstStyle::Puff, FLinearColor(0.35f, 0.3f, 0.3f, 1.f), 4, 0.8f);
    }
}

void UProjectileSubsystem::BlastEnemies(int32 index)
{
    const float BlastRadius = behaviours[index].explosionRadius;
    // Shots without an explosion radius pass through here on every hit and stop at this point.
    if (BlastRadius <= 0.f || !enemySubsystem)
    {
        return;
    }
    // Copies: the damage calls below may add rows or empty them.
    const float BlastDamage = damages[index] * behaviours[index].explosionDamageRatio;
    const FVector2D Centre = positions[index];
    const FProjectileHitList HitList = hitLists[index];
    // Whatever the projectile's team, the blast hurts enemies.
    QueryEnemies(faces[index], Centre, BlastRadius);
    for (int32 Found = 0; Found < scratchEnemies.Num(); ++Found)
    {
        const int32 Enemy = scratchEnemies[Found];
        // Enemies the shot has struck directly are left out, so they do not take the blast on top.
        // A lob has struck nobody on its way, so its blast reaches everyone in range.
        if (!enemySubsystem->IsEnemyAlive(Enemy) || HitList.Contains(enemySubsystem->GetEnemyId(Enemy)))
        {
            continue;
        }
        enemySubsystem->DamageEnemy(Enemy, BlastDamage, EDamageSource::Weapon);
        enemySubsystem->ApplyKnockback(Enemy, UnitOrZero(enemySubsystem->GetEnemyFacePoint(Enemy).position - Centre) * BlastPush);
    }
    if (propSubsystem)
    {
        propSubsystem->DamagePropsInRadius(faces[index], Centre, BlastRadius, BlastDamage);
    }
}

// Each array must do the same swap, or the row moved into the gap would mix values of two
// projectiles. The trail has to be released first, since only its pointer is dropped here.
// Shrinking is off to keep the memory for later shots.
void UProjectileSubsystem::RemoveProjectileAt(int32 index)
{
    positions.RemoveAtSwap(index, 1, EAllowShrinking::No);
    velocities.RemoveAtSwap(index, 1, EAllowShrinking::No);
    damages.RemoveAtSwap(index, 1, EAllowShrinking::No);
    radii.RemoveAtSwap(index, 1, EAllowShrinking::No);
    lifeLeft.RemoveAtSwap(index, 1, EAllowShrinking::No);
    meshScales.RemoveAtSwap(index, 1, EAllowShrinking::No);
    currentHeights.RemoveAtSwap(index, 1, EAllowShrinking::No);
    pierceLeft.RemoveAtSwap(index, 1, EAllowShrinking::No);
    visuals.RemoveAtSwap(index, 1, EAllowShrinking::No);
    hitLists.RemoveAtSwap(index, 1, EAllowShrinking::No);
    faces.RemoveAtSwap(index, 1, EAllowShrinking::No);
    teams.RemoveAtSwap(index, 1, EAllowShrinking::No);
    removeFlags.RemoveAtSwap(index, 1, EAllowShrinking::No);
    trails.RemoveAtSwap(index, 1, EAllowShrinking::No);
    impactSystems.RemoveAtSwap(index, 1, EAllowShrinking::No);
    behaviours.RemoveAtSwap(index, 1, EAllowShrinking::No);
}

// Replaces the previous result, so a caller must be done with scratchEnemies before anything
// queries again; a bounce and a blast each run their own search.
void UProjectileSubsystem::QueryEnemies(ECubeSide face, const FVector2D& position, float radius)
{
    scratchEnemies.Reset();
    enemySubsystem->QueryEnemiesInRadius(uint8(face), position, radius, scratchEnemies);
}

// Accepts null, which is what rows without a trail hold.
void UProjectileSubsystem::ReleaseTrail(UNiagaraComponent* trail)
{
    if (IsValid(trail))
    {
        // Deactivate lets the trail fade out before it goes back to the pool.
        trail->Deactivate();
        trail->ReleaseToPool();
    }
}
