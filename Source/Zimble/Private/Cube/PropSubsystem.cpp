#include "Cube/PropSubsystem.h"
#include "Shared/GameplayWorlds.h"

#include "Cube/CubeWorld.h"
#include "Enemies/EnemySubsystem.h"
#include "Enemies/PickupSubsystem.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/InstancedStaticMeshComponent.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/World.h"

ZE_BEGIN_REFLECT(UPropSubsystem, nullptr, CLASS_None)
ZE_PROPERTY(cubeWorld)
ZE_PROPERTY(enemySubsystem)
ZE_PROPERTY(pickupSubsystem)
ZE_PROPERTY(renderer)
ZE_END_REFLECT()

namespace
{
// Avoidance: how far ahead a mover looks beyond its own diameter, and the clearance it keeps.
constexpr float LookAheadMargin = 250.f;
constexpr float AvoidClearance = 20.f;
// The narrowed avoidance walk: headings this close to unit length (squared), and its slack in units.
constexpr double AvoidBoxUnitTolerance = 0.01;
constexpr double AvoidBoxStretch = 1.02;
constexpr double AvoidBoxMargin = 1.0;
// Below this the prop is dead ahead (or on the position) and has no side of its own.
constexpr float NoOffset = 1e-4f;
// A flattened prop keeps this much of its height on the player's face.
constexpr float FlatHeight = 0.08f;
constexpr float ScaleTolerance = 0.001f;
// The player is moved only by a push larger than this in either coordinate.
constexpr double PushTolerance = 0.1;

FVector2f Offset(const FVector2D& from, const FVector2D& to)
{
    return FVector2f(float(to.X - from.X), float(to.Y - from.Y));
}
} // namespace

UPropSubsystem::UPropSubsystem() = default;

bool UPropSubsystem::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
    return IsGameplayWorld(WorldType);
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void UPropSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    positions.Reserve(MaxProps);
    radii.Reserve(MaxProps);
    scales.Reserve(MaxProps);
    yaws.Reserve(MaxProps);
    healths.Reserve(MaxProps);
    kindIndices.Reserve(MaxProps);
    sides.Reserve(MaxProps);
    blockerPositions.Reserve(MaxProps);
    blockerRadii.Reserve(MaxProps);
}

void UPropSubsystem::Deinitialize()
{
    positions.Empty();
    radii.Empty();
    scales.Empty();
    yaws.Empty();
    healths.Empty();
    kindIndices.Empty();
    sides.Empty();
    blockerPositions.Empty();
    blockerRadii.Empty();
    kinds.Empty();
    renderer.Reset();
    cubeWorld = nullptr;
    enemySubsystem = nullptr;
    pickupSubsystem = nullptr;
    Super::Deinitialize();
}

bool UPropSubsystem::EnsureReferences()
{
    UWorld* World = GetWorld();
    if (!enemySubsystem && World)
    {
        enemySubsystem = World->GetSubsystem<UEnemySubsystem>();
    }
    if (!pickupSubsystem && World)
    {
        pickupSubsystem = World->GetSubsystem<UPickupSubsystem>();
    }
    if (!cubeWorld)
    {
        cubeWorld = ACubeWorld::Find(World);
        if (cubeWorld)
        {
            for (int32 Face = 0; Face < NumCubeSides; ++Face)
            {
                grids[Face].Init(cubeWorld->GetHalfSize(), GridCellSize);
                blockerGrids[Face].Init(cubeWorld->GetHalfSize(), GridCellSize);
            }
            bGridsDirty = true;
        }
    }
    return cubeWorld && enemySubsystem;
}

// ---------------------------------------------------------------------------------------------
// Props

bool UPropSubsystem::SpawnProp(int32 kindIndex, FFacePoint point, float scale, float yawDegrees)
{
    // A face beyond the six would index past the per-face lists at the next rebuild.
    if (!kinds.IsValidIndex(kindIndex) || uint8(point.face) >= NumCubeSides || positions.Num() >= MaxProps)
    {
        return false;
    }
    const FPropKind& Kind = kinds[kindIndex];
    const float Radius = Kind.radius * scale;
    positions.Add(point.position);
    radii.Add(Radius);
    scales.Add(scale);
    yaws.Add(yawDegrees);
    healths.Add(Kind.health);
    kindIndices.Add(kindIndex);
    sides.Add(uint8(point.face));
    bGridsDirty = true;
    bInstancesDirty = true;
    bPropsBroken |= Kind.health <= 0.f;
    maxRadius = FMath::Max(maxRadius, Radius);
    return true;
}

void UPropSubsystem::RemoveProp(int32 index)
{
    if (!positions.IsValidIndex(index))
    {
        return;
    }
    positions.RemoveAtSwap(index, 1, EAllowShrinking::No);
    radii.RemoveAtSwap(index, 1, EAllowShrinking::No);
    scales.RemoveAtSwap(index, 1, EAllowShrinking::No);
    yaws.RemoveAtSwap(index, 1, EAllowShrinking::No);
    healths.RemoveAtSwap(index, 1, EAllowShrinking::No);
    kindIndices.RemoveAtSwap(index, 1, EAllowShrinking::No);
    sides.RemoveAtSwap(index, 1, EAllowShrinking::No);
}

// ---------------------------------------------------------------------------------------------
// Grid queries

bool UPropSubsystem::IsBlockingKind(int32 kindIndex) const
{
    const FPropKind& Kind = kinds[kindIndex];
    return Kind.bBlocking && !Kind.bFlattenOnActiveFace;
}

template <class FVisitor>
void UPropSubsystem::ForEachPropNear(ECubeSide side, const FVector2D& centre, float reach, FVisitor&& visitor) const
{
    const int32 Face = int32(side);
    if (bGridsDirty || Face < 0 || Face >= NumCubeSides || faceProps[Face].IsEmpty())
    {
        return;
    }
    grids[Face].ForEachInRadius(centre, reach + maxRadius, visitor);
}

template <class FVisitor>
void UPropSubsystem::ForEachBlockerNear(ECubeSide side, const FVector2D& centre, float reach, FVisitor&& visitor) const
{
    const double Half = reach + maxRadius;
    ForEachBlockerInBox(side, FVector2D(centre.X - Half, centre.Y - Half), FVector2D(centre.X + Half, centre.Y + Half), visitor);
}

template <class FVisitor>
void UPropSubsystem::ForEachBlockerInBox(ECubeSide side, const FVector2D& boxMin, const FVector2D& boxMax, FVisitor&& visitor) const
{
    const int32 Face = int32(side);
    if (bGridsDirty || Face < 0 || Face >= NumCubeSides || faceBlockers[Face].IsEmpty())
    {
        return;
    }
    const FVector2D* Positions = blockerPositions.GetData();
    const float* Radii = blockerRadii.GetData();
    blockerGrids[Face].ForEachInBox(boxMin, boxMax, [&](int32 Blocker) { visitor(Positions[Blocker], Radii[Blocker]); });
}

void UPropSubsystem::GetAvoidanceBox(FVector2D position, FVector2f heading, float radius, float lookAhead, FVector2D& outMin,
                                     FVector2D& outMax) const
{
    // The square every avoidance walk once covered; the box only ever narrows it, so the props
    // met are a subsequence of the square's, in its order.
    const double Half = lookAhead + maxRadius;
    outMin = FVector2D(position.X - Half, position.Y - Half);
    outMax = FVector2D(position.X + Half, position.Y + Half);
    // A prop that steers lies ahead, at most the look-ahead along the heading and less than its
    // clearance (whatever the signs of the radii) beside it. The heading is taken as it comes,
    // within 1% of unit length squared, so both reaches grow by 2%; the margin absorbs the tests'
    // single-precision rounding.
    const double X = heading.X;
    const double Y = heading.Y;
    const double Beside = (double(maxBlockerRadius) + FMath::Abs(double(radius)) + AvoidClearance + AvoidBoxMargin) * AvoidBoxStretch;
    if (!(FMath::Abs(X * X + Y * Y - 1.0) < AvoidBoxUnitTolerance) || !FMath::IsFinite(Half) || !FMath::IsFinite(Beside))
    {
        return;
    }
    const double Ahead = (double(lookAhead) + AvoidBoxMargin) * AvoidBoxStretch;
    const double Back = AvoidBoxMargin * AvoidBoxStretch;
    const double AcrossX = FMath::Abs(Y) * Beside;
    const double AcrossY = FMath::Abs(X) * Beside;
    outMin.X = FMath::Max(outMin.X, position.X + FMath::Min(X * Ahead, -X * Back) - AcrossX);
    outMax.X = FMath::Min(outMax.X, position.X + FMath::Max(X * Ahead, -X * Back) + AcrossX);
    outMin.Y = FMath::Max(outMin.Y, position.Y + FMath::Min(Y * Ahead, -Y * Back) - AcrossY);
    outMax.Y = FMath::Min(outMax.Y, position.Y + FMath::Max(Y * Ahead, -Y * Back) + AcrossY);
}

FVector2D UPropSubsystem::ComputeAvoidance(ECubeSide side, FVector2D position, FVector2D heading, float radius) const
{
    const float LookAhead = 2.f * radius + LookAheadMargin;
    const FVector2f Heading(heading);
    FVector2f Steer(0.f, 0.f);
    FVector2D BoxMin;
    FVector2D BoxMax;
    GetAvoidanceBox(position, Heading, radius, LookAhead, BoxMin, BoxMax);
    ForEachBlockerInBox(side, BoxMin, BoxMax,
                        [&](const FVector2D& Centre, float PropRadius)
                        {
                            const FVector2f ToProp = Offset(position, Centre);
                            const float Ahead = ToProp.X * Heading.X + ToProp.Y * Heading.Y;
                            if (Ahead <= 0.f || Ahead > LookAhead)
                            {
                                return;
                            }
                            const FVector2f Side = ToProp - Heading * Ahead;
                            const float Clearance = PropRadius + radius + AvoidClearance;
                            const float SideSquared = Side.SizeSquared();
                            if (SideSquared >= Clearance * Clearance)
                            {
                                return;
                            }
                            const float SideDistance = FMath::Sqrt(SideSquared);
                            const float Weight = (1.f - SideDistance / Clearance) * (1.f - Ahead / LookAhead);
                            if (SideDistance > NoOffset)
                            {
                                Steer -= Side * (Weight / SideDistance);
                            }
                            else
                            {
                                // Dead ahead: always pass it on the left.
                                Steer += FVector2f(-Heading.Y, Heading.X) * Weight;
                            }
                        });
    if (Steer.SizeSquared() > 1.f)
    {
        Steer /= Steer.Size();
    }
    return FVector2D(Steer);
}

FVector2D UPropSubsystem::ResolveCollision(ECubeSide side, FVector2D position, float radius) const
{
    FVector2D Resolved = position;
    ForEachBlockerNear(side, position, radius,
                       [&](const FVector2D& Centre, float PropRadius)
                       {
                           const float Reach = PropRadius + radius;
                           const FVector2f Away = Offset(Centre, Resolved);
                           const float DistanceSquared = Away.SizeSquared();
                           if (DistanceSquared >= Reach * Reach)
                           {
                               return;
                           }
                           const float Distance = FMath::Sqrt(DistanceSquared);
                           const FVector2f Normal = Distance > NoOffset ? Away / Distance : FVector2f(1.f, 0.f);
                           Resolved = Centre + FVector2D(Normal * Reach);
                       });
    return Resolved;
}

bool UPropSubsystem::DamagePropsInRadius(ECubeSide side, FVector2D position, float radius, float damage)
{
    bool bHit = false;
    ForEachPropNear(side, position, radius,
                    [&](int32 Prop)
                    {
                        const FPropKind& Kind = kinds[kindIndices[Prop]];
                        if (!Kind.bBreakable || healths[Prop] <= 0.f)
                        {
                            return;
                        }
                        const float Reach = radii[Prop] + radius;
                        if (Offset(position, positions[Prop]).SizeSquared() > Reach * Reach)
                        {
                            return;
                        }
                        bHit = true;
                        healths[Prop] -= damage;
                        if (healths[Prop] > 0.f)
                        {
                            return;
                        }
                        // The prop itself goes at the next tick; the sweet drops now.
                        bPropsBroken = true;
                        if (pickupSubsystem && Kind.experienceReward > 0)
                        {
                            pickupSubsystem->DropExperience(FFacePoint(side, positions[Prop]), Kind.experienceReward, false);
                        }
                    });
    return bHit;
}

// ---------------------------------------------------------------------------------------------
// Queries over every prop

bool UPropSubsystem::IsBlocked(ECubeSide side, FFacePoint point, float radius) const
{
    for (int32 Prop = 0; Prop < positions.Num(); ++Prop)
    {
        if (sides[Prop] != uint8(side) || !IsBlockingKind(kindIndices[Prop]))
        {
            continue;
        }
        const float Reach = radii[Prop] + radius;
        if (Offset(point.position, positions[Prop]).SizeSquared() < Reach * Reach)
        {
            return true;
        }
    }
    return false;
}

bool UPropSubsystem::FindNearestProp(ECubeSide side, FVector2D position, float radius, FVector2D& outPosition) const
{
    int32 Nearest = INDEX_NONE;
    float NearestSquared = radius * radius;
    for (int32 Prop = 0; Prop < positions.Num(); ++Prop)
    {
        if (sides[Prop] != uint8(side) || !kinds[kindIndices[Prop]].bBreakable || healths[Prop] <= 0.f)
        {
            continue;
        }
        const float DistanceSquared = Offset(position, positions[Prop]).SizeSquared();
        if (DistanceSquared < NearestSquared)
        {
            Nearest = Prop;
            NearestSquared = DistanceSquared;
        }
    }
    if (Nearest == INDEX_NONE)
    {
        return false;
    }
    outPosition = positions[Nearest];
    return true;
}

// ---------------------------------------------------------------------------------------------
// Tick

void UPropSubsystem::Tick(float DeltaTime)
{
    Super::Tick(DeltaTime);
    if (!EnsureReferences())
    {
        return;
    }
    // The squash follows the roll, so it runs while the cube turns.
    UpdateFlatVisuals();
    if (cubeWorld->IsRotating())
    {
        return;
    }
    RemoveBrokenProps();
    if (bGridsDirty)
    {
        RebuildGrids();
    }
    FollowTopFace();
    if (bInstancesDirty)
    {
        RebuildInstances();
    }
    PushPlayerOut();
}

void UPropSubsystem::UpdateFlatVisuals()
{
    for (const FPropKind& Kind : kinds)
    {
        if (!Kind.bFlattenOnActiveFace)
        {
            continue;
        }
        for (int32 Face = 0; Face < NumCubeSides; ++Face)
        {
            const ECubeSide Side = static_cast<ECubeSide>(Face);
            UInstancedStaticMeshComponent* Component = renderer.GetComponent(Kind.visual, Side);
            if (!Component)
            {
                continue;
            }
            const float Height = FlatHeight + (1.f - FlatHeight) * cubeWorld->GetFaceStandAlpha(Side);
            if (FMath::Abs(Component->GetRelativeScale3D().Z - Height) > ScaleTolerance)
            {
                Component->SetRelativeScale3D(FVector(1.0, 1.0, Height));
            }
        }
    }
}

void UPropSubsystem::RemoveBrokenProps()
{
    // A clean tick skips the walk over every row.
    if (!bPropsBroken)
    {
        return;
    }
    bPropsBroken = false;
    for (int32 Prop = positions.Num() - 1; Prop >= 0; --Prop)
    {
        if (healths[Prop] <= 0.f && kinds[kindIndices[Prop]].bBreakable)
        {
            RemoveProp(Prop);
            bGridsDirty = true;
            bInstancesDirty = true;
        }
    }
}

void UPropSubsystem::RebuildGrids()
{
    for (int32 Face = 0; Face < NumCubeSides; ++Face)
    {
        faceProps[Face].Reset();
        faceBlockers[Face].Reset();
    }
    blockerPositions.Reset();
    blockerRadii.Reset();
    maxBlockerRadius = 0.f;
    for (int32 Prop = 0; Prop < positions.Num(); ++Prop)
    {
        faceProps[sides[Prop]].Add(Prop);
    }
    for (int32 Face = 0; Face < NumCubeSides; ++Face)
    {
        grids[Face].Build(faceProps[Face], positions);
        // Prop order within a face, so a cell lists its blockers as the full grid does.
        for (const int32 Prop : faceProps[Face])
        {
            if (IsBlockingKind(kindIndices[Prop]))
            {
                faceBlockers[Face].Add(blockerPositions.Num());
                blockerPositions.Add(positions[Prop]);
                blockerRadii.Add(radii[Prop]);
                maxBlockerRadius = FMath::Max(maxBlockerRadius, FMath::Abs(radii[Prop]));
            }
        }
        blockerGrids[Face].Build(faceBlockers[Face], blockerPositions);
    }
    bGridsDirty = false;
}

void UPropSubsystem::FollowTopFace()
{
    const uint8 TopFace = uint8(cubeWorld->GetTopFace());
    if (TopFace == lastTopFace)
    {
        return;
    }
    lastTopFace = TopFace;
    renderer.HideFace(cubeWorld->GetHiddenFace());
    bInstancesDirty = true;
}

void UPropSubsystem::RebuildInstances()
{
    renderer.ClearInstances();
    const int32 NumVisuals = renderer.visualMeshes.Num();
    for (int32 Prop = 0; Prop < positions.Num(); ++Prop)
    {
        const int32 Visual = kinds[kindIndices[Prop]].visual;
        // A kind whose mesh never registered has nothing to draw.
        if (Visual < 0 || Visual >= NumVisuals)
        {
            continue;
        }
        renderer.GetBucket(Visual, static_cast<ECubeSide>(sides[Prop]))
            .Add(FTransform(FRotator(0.0, yaws[Prop], 0.0), FVector(positions[Prop].X, positions[Prop].Y, 0.0), FVector(scales[Prop])));
    }
    // No face mask: every face but the hidden one.
    renderer.Flush(cubeWorld, TArray<bool>(), cubeWorld->GetHiddenFace());
    bInstancesDirty = false;
}

void UPropSubsystem::PushPlayerOut()
{
    if (!enemySubsystem->HasPlayer())
    {
        return;
    }
    const FFacePoint Player = enemySubsystem->GetPlayerFacePoint();
    const FVector2D Push = ResolveCollision(Player.face, Player.position, enemySubsystem->GetPlayerRadius()) - Player.position;
    if (FMath::Abs(Push.X) <= PushTolerance && FMath::Abs(Push.Y) <= PushTolerance)
    {
        return;
    }
    if (APawn* Pawn = UGameplayStatics::GetPlayerPawn(this, 0))
    {
        Pawn->AddActorWorldOffset(cubeWorld->FaceDirectionToWorld(Player.face, Push), false);
    }
}
