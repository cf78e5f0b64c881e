#include "Cube/PropSubsystem.h"
#include "Shared/GameplayWorlds.h"

#include "Cube/CubeWorld.h"
#include "Enemies/EnemySubsystem.h"
#include "Enemies/PickupSubsystem.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/InstancedStaticMeshComponent.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/World.h"

#include <bit>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The steer of one prop that passed the avoidance tests: away from its side, weighed by how
// near it is beside and ahead.
void AddSteer(FVector2f& steer, const FVector2f& side, float sideSquared, float ahead, float clearance, float lookAhead,
              const FVector2f& heading)
{
    const float SideDistance = FMath::Sqrt(sideSquared);
    const float Weight = (1.f - SideDistance / clearance) * (1.f - ahead / lookAhead);
    if (SideDistance > NoOffset)
    {
        steer -= side * (Weight / SideDistance);
    }
    else
    {
        // Dead ahead: always pass it on the left.
        steer += FVector2f(-heading.Y, heading.X) * Weight;
    }
}

constexpr int32 BlockerLanes = FPackedPropRows::Lanes;

// Four blockers' values as the scalar steps round them, lane k for slot + k.
struct FBlockerLanes
{
    float ahead[BlockerLanes];
    float sideX[BlockerLanes];
    float sideY[BlockerLanes];
    float sideSquared[BlockerLanes];
    float clearance[BlockerLanes];
};

// The lanes of a group that lie within the run.
uint32 LanesBefore(int32 slot, int32 endSlot)
{
    const int32 Count = FMath::Min(endSlot - slot, BlockerLanes);
    return (1u << Count) - 1u;
}

#if defined(__SSE2__)
// Offsets of four rows from a coordinate, each difference rounded to float as Offset does.
__m128 LaneOffsets(const double* rows, int32 slot, __m128d origin)
{
    const __m128 Low = _mm_cvtpd_ps(_mm_sub_pd(_mm_loadu_pd(rows + slot), origin));
    const __m128 High = _mm_cvtpd_ps(_mm_sub_pd(_mm_loadu_pd(rows + slot + 2), origin));
    return _mm_movelh_ps(Low, High);
}

#endif

// The avoidance steps of four blockers from slot on; bit k set where blocker slot + k steers.
// Every test is the scalar one negated, so a NaN steers as it always has.
uint32 SteeringLanes(const double* xs, const double* ys, const float* radii, int32 slot, double positionX, double positionY,
                     const FVector2f& heading, float radius, float lookAhead, FBlockerLanes& out)
{
#if defined(__SSE2__)
    const __m128 ToX = LaneOffsets(xs, slot, _mm_set1_pd(positionX));
    const __m128 ToY = LaneOffsets(ys, slot, _mm_set1_pd(positionY));
    const __m128 HeadingX = _mm_set1_ps(heading.X);
    const __m128 HeadingY = _mm_set1_ps(heading.Y);
    const __m128 Ahead = _mm_add_ps(_mm_mul_ps(ToX, HeadingX), _mm_mul_ps(ToY, HeadingY));
    const __m128 SideX = _mm_sub_ps(ToX, _mm_mul_ps(HeadingX, Ahead));
    const __m128 SideY = _mm_sub_ps(ToY, _mm_mul_ps(HeadingY, Ahead));
    const __m128 SideSquared = _mm_add_ps(_mm_mul_ps(SideX, SideX), _mm_mul_ps(SideY, SideY));
    const __m128 Clearance = _mm_add_ps(_mm_add_ps(_mm_loadu_ps(radii + slot), _mm_set1_ps(radius)), _mm_set1_ps(AvoidClearance));
    const __m128 Steers = _mm_and_ps(_mm_and_ps(_mm_cmpnle_ps(Ahead, _mm_setzero_ps()), _mm_cmpngt_ps(Ahead, _mm_set1_ps(lookAhead))),
                                     _mm_cmpnge_ps(SideSquared, _mm_mul_ps(Clearance, Clearance)));
    const uint32 Mask = uint32(_mm_movemask_ps(Steers));
    if (Mask != 0)
    {
        _mm_storeu_ps(out.ahead, Ahead);
        _mm_storeu_ps(out.sideX, SideX);
        _mm_storeu_ps(out.sideY, SideY);
        _mm_storeu_ps(out.sideSquared, SideSquared);
        _mm_storeu_ps(out.clearance, Clearance);
    }
    return Mask;
#else
    uint32 Mask = 0;
    for (int32 Lane = 0; Lane < BlockerLanes; ++Lane)
    {
        const FVector2f ToProp(float(xs[slot + Lane] - positionX), float(ys[slot + Lane] - positionY));
        const float Ahead = ToProp.X * heading.X + ToProp.Y * heading.Y;
        const FVector2f Side = ToProp - heading * Ahead;
        const float Clearance = radii[slot + Lane] + radius + AvoidClearance;
        const float SideSquared = Side.SizeSquared();
        out.ahead[Lane] = Ahead;
        out.sideX[Lane] = Side.X;
        out.sideY[Lane] = Side.Y;
        out.sideSquared[Lane] = SideSquared;
        out.clearance[Lane] = Clearance;
        const bool bSteers = !(Ahead <= 0.f) && !(Ahead > lookAhead) && !(SideSquared >= Clearance * Clearance);
        Mask |= uint32(bSteers) << Lane;
    }
    return Mask;
#endif
}

// Bit k set where prop slot + k is within reach (its radius plus radius) of the point: touching
// counts only with bTouchCounts. Offsets flip sign exactly, so the distances are those either
// way round.
uint32 InReachLanes(const double* xs, const double* ys, const float* radii, int32 slot, double pointX, double pointY, float radius,
                    bool bTouchCounts)
{
#if defined(__SSE2__)
    const __m128 ToX = LaneOffsets(xs, slot, _mm_set1_pd(pointX));
    const __m128 ToY = LaneOffsets(ys, slot, _mm_set1_pd(pointY));
    const __m128 Reach = _mm_add_ps(_mm_loadu_ps(radii + slot), _mm_set1_ps(radius));
    const __m128 DistanceSquared = _mm_add_ps(_mm_mul_ps(ToX, ToX), _mm_mul_ps(ToY, ToY));
    const __m128 ReachSquared = _mm_mul_ps(Reach, Reach);
    return uint32(
        _mm_movemask_ps(bTouchCounts ? _mm_cmpngt_ps(DistanceSquared, ReachSquared) : _mm_cmpnge_ps(DistanceSquared, ReachSquared)));
#else
    uint32 Mask = 0;
    for (int32 Lane = 0; Lane < BlockerLanes; ++Lane)
    {
        const float Reach = radii[slot + Lane] + radius;
        const float DistanceSquared = FVector2f(float(xs[slot + Lane] - pointX), float(ys[slot + Lane] - pointY)).SizeSquared();
        const bool bIn = bTouchCounts ? !(DistanceSquared > Reach * Reach) : !(DistanceSquared >= Reach * Reach);
        Mask |= uint32(bIn) << Lane;
    }
    return Mask;
#endif
}
} // namespace

UPropSubsystem::UPropSubsystem() = default;

bool UPropSubsystem::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
    return IsGameplayWorld(WorldType);
}

// ---------------------------------------------------------------------------------------------
// Packed rows

void FPackedPropRows::Init(float halfSize, float cellSize)
{
    for (FFaceSpatialGrid& Grid : grids)
    {
        Grid.Init(halfSize, cellSize);
    }
}

void FPackedPropRows::Reserve(int32 numProps)
{
    xs.Reserve(numProps + Lanes);
    ys.Reserve(numProps + Lanes);
    radii.Reserve(numProps + Lanes);
}

void FPackedPropRows::Empty()
{
    xs.Empty();
    ys.Empty();
    radii.Empty();
}

void FPackedPropRows::Build(const TArray<FVector2D>& positions, const TArray<float>& propRadii)
{
    int32 Total = 0;
    for (const TArray<int32>& List : faceLists)
    {
        Total += List.Num();
    }
    // The padding after the last face lets a walk read a whole group of lanes at any run's end.
    xs.SetNumZeroed(Total + Lanes - 1, EAllowShrinking::No);
    ys.SetNumZeroed(Total + Lanes - 1, EAllowShrinking::No);
    radii.SetNumZeroed(Total + Lanes - 1, EAllowShrinking::No);
    const FVector2D* Positions = positions.GetData();
    const float* PropRadii = propRadii.GetData();
    int32 Row = 0;
    for (int32 Face = 0; Face < NumCubeSides; ++Face)
    {
        grids[Face].Build(faceLists[Face], positions);
        faceStarts[Face] = Row;
        for (const int32 Prop : grids[Face].items)
        {
            xs[Row] = Positions[Prop].X;
            ys[Row] = Positions[Prop].Y;
            radii[Row] = PropRadii[Prop];
            ++Row;
        }
    }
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
    blockers.Reserve(MaxProps);
    breakables.Reserve(MaxProps);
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
    blockers.Empty();
    breakables.Empty();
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
            blockers.Init(cubeWorld->GetHalfSize(), GridCellSize);
            breakables.Init(cubeWorld->GetHalfSize(), GridCellSize);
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

bool UPropSubsystem::HasRows(const FPackedPropRows& rows, int32 face) const
{
    return !bGridsDirty && face >= 0 && face < NumCubeSides && !rows.faceLists[face].IsEmpty();
}

template <class FVisitor>
void UPropSubsystem::ForEachBlockerRunInBox(ECubeSide side, const FVector2D& boxMin, const FVector2D& boxMax, FVisitor&& visitor) const
{
    const int32 Face = int32(side);
    if (!HasRows(blockers, Face))
    {
        return;
    }
    blockers.ForEachRunInBox(Face, boxMin, boxMax, visitor);
}

// Inlined: called apart, its coordinates would pass through the stack and stall the loads.
FORCEINLINE void UPropSubsystem::GetAvoidanceBox(double positionX, double positionY, FVector2f heading, float radius, float lookAhead,
                                                 FVector2D& outMin, FVector2D& outMax) const
{
    // The square every avoidance walk once covered; the box only ever narrows it, so the props
    // met are a subsequence of the square's, in its order.
    const double Half = lookAhead + maxRadius;
    outMin = FVector2D(positionX - Half, positionY - Half);
    outMax = FVector2D(positionX + Half, positionY + Half);
    // A prop that steers lies ahead, at most the look-ahead along the heading and less than its
    // clearance (whatever the signs of the radii) beside it. The heading is taken as it comes,
    // within 1% of unit length squared, so both reaches grow by 2%; the margin absorbs the tests'
    // single-precision rounding. fabs, not a compare: the signs are the heading's, at random.
    const double X = heading.X;
    const double Y = heading.Y;
    const double Beside = (double(maxBlockerRadius) + std::fabs(double(radius)) + AvoidClearance + AvoidBoxMargin) * AvoidBoxStretch;
    if (!(std::fabs(X * X + Y * Y - 1.0) < AvoidBoxUnitTolerance) || !FMath::IsFinite(Half) || !FMath::IsFinite(Beside))
    {
        return;
    }
    const double Ahead = (double(lookAhead) + AvoidBoxMargin) * AvoidBoxStretch;
    const double Back = AvoidBoxMargin * AvoidBoxStretch;
    const double AcrossX = std::fabs(Y) * Beside;
    const double AcrossY = std::fabs(X) * Beside;
    outMin.X = FMath::Max(outMin.X, positionX + FMath::Min(X * Ahead, -X * Back) - AcrossX);
    outMax.X = FMath::Min(outMax.X, positionX + FMath::Max(X * Ahead, -X * Back) + AcrossX);
    outMin.Y = FMath::Max(outMin.Y, positionY + FMath::Min(Y * Ahead, -Y * Back) - AcrossY);
    outMax.Y = FMath::Min(outMax.Y, positionY + FMath::Max(Y * Ahead, -Y * Back) + AcrossY);
}

FVector2D UPropSubsystem::ComputeAvoidanceAt(ECubeSide side, double positionX, double positionY, double headingX, double headingY,
                                             float radius) const
{
    // Most movers stand on faces without blockers: no box for them.
    if (!HasRows(blockers, int32(side)))
    {
        return FVector2D(0.0, 0.0);
    }
    const float LookAhead = 2.f * radius + LookAheadMargin;
    const FVector2f Heading{float(headingX), float(headingY)};
    FVector2f Steer(0.f, 0.f);
    FVector2D BoxMin;
    FVector2D BoxMax;
    GetAvoidanceBox(positionX, positionY, Heading, radius, LookAhead, BoxMin, BoxMax);
    ForEachBlockerRunInBox(side, BoxMin, BoxMax,
                           [&](const double* Xs, const double* Ys, const float* Radii, int32 FirstSlot, int32 EndSlot)
                           {
                               // Four blockers tested at once; the few that steer add up one by one, in slot order.
                               FBlockerLanes Lanes;
                               for (int32 Slot = FirstSlot; Slot < EndSlot; Slot += BlockerLanes)
                               {
                                   uint32 Mask =
                                       SteeringLanes(Xs, Ys, Radii, Slot, positionX, positionY, Heading, radius, LookAhead, Lanes) &
                                       LanesBefore(Slot, EndSlot);
                                   for (; Mask != 0; Mask &= Mask - 1)
                                   {
                                       const int32 Lane = std::countr_zero(Mask);
                                       AddSteer(Steer, FVector2f(Lanes.sideX[Lane], Lanes.sideY[Lane]), Lanes.sideSquared[Lane],
                                                Lanes.ahead[Lane], Lanes.clearance[Lane], LookAhead, Heading);
                                   }
                               }
                           });
    if (Steer.SizeSquared() > 1.f)
    {
        Steer /= Steer.Size();
    }
    return FVector2D(Steer);
}

FVector2D UPropSubsystem::ResolveCollisionAt(ECubeSide side, double positionX, double positionY, float radius) const
{
    double ResolvedX = positionX;
    double ResolvedY = positionY;
    const double Half = radius + maxRadius;
    ForEachBlockerRunInBox(side, FVector2D(ResolvedX - Half, ResolvedY - Half), FVector2D(ResolvedX + Half, ResolvedY + Half),
                           [&](const double* Xs, const double* Ys, const float* Radii, int32 FirstSlot, int32 EndSlot)
                           {
                               // Each push moves the mover, so the blockers after one are tested again from it.
                               int32 Slot = FirstSlot;
                               while (Slot < EndSlot)
                               {
                                   const uint32 Mask =
                                       InReachLanes(Xs, Ys, Radii, Slot, ResolvedX, ResolvedY, radius, false) & LanesBefore(Slot, EndSlot);
                                   if (Mask == 0)
                                   {
                                       Slot += BlockerLanes;
                                       continue;
                                   }
                                   Slot += std::countr_zero(Mask);
                                   const float Reach = Radii[Slot] + radius;
                                   const FVector2f Away(float(ResolvedX - Xs[Slot]), float(ResolvedY - Ys[Slot]));
                                   const float Distance = FMath::Sqrt(Away.SizeSquared());
                                   const FVector2f Normal = Distance > NoOffset ? Away / Distance : FVector2f(1.f, 0.f);
                                   ResolvedX = Xs[Slot] + double(Normal.X * Reach);
                                   ResolvedY = Ys[Slot] + double(Normal.Y * Reach);
                                   ++Slot;
                               }
                           });
    return FVector2D(ResolvedX, ResolvedY);
}

bool UPropSubsystem::DamagePropsInRadius(ECubeSide side, FVector2D position, float radius, float damage)
{
    const int32 Face = int32(side);
    if (!HasRows(breakables, Face))
    {
        return false;
    }
    bool bHit = false;
    const double Half = radius + maxRadius;
    const int32* Props = breakables.grids[Face].items.GetData();
    breakables.ForEachRunInBox(Face, FVector2D(position.X - Half, position.Y - Half), FVector2D(position.X + Half, position.Y + Half),
                               [&](const double* Xs, const double* Ys, const float* Radii, int32 FirstSlot, int32 EndSlot)
                               {
                                   for (int32 Slot = FirstSlot; Slot < EndSlot; Slot += BlockerLanes)
                                   {
                                       uint32 Mask = InReachLanes(Xs, Ys, Radii, Slot, position.X, position.Y, radius, true) &
                                                     LanesBefore(Slot, EndSlot);
                                       for (; Mask != 0; Mask &= Mask - 1)
                                       {
                                           bHit |= DamageProp(side, Props[Slot + std::countr_zero(Mask)], damage);
                                       }
                                   }
                               });
    return bHit;
}

bool UPropSubsystem::DamageProp(ECubeSide side, int32 prop, float damage)
{
    if (healths[prop] <= 0.f)
    {
        return false;
    }
    healths[prop] -= damage;
    if (healths[prop] > 0.f)
    {
        return true;
    }
    // The prop itself goes at the next tick; the sweet drops now.
    bPropsBroken = true;
    const int32 Reward = kinds[kindIndices[prop]].experienceReward;
    if (pickupSubsystem && Reward > 0)
    {
        pickupSubsystem->DropExperience(FFacePoint(side, positions[prop]), Reward, false);
    }
    return true;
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
    ListPropsByFace();
    maxBlockerRadius = 0.f;
    for (int32 Face = 0; Face < NumCubeSides; ++Face)
    {
        for (const int32 Prop : blockers.faceLists[Face])
        {
            maxBlockerRadius = FMath::Max(maxBlockerRadius, FMath::Abs(radii[Prop]));
        }
    }
    blockers.Build(positions, radii);
    breakables.Build(positions, radii);
    bGridsDirty = false;
}

void UPropSubsystem::ListPropsByFace()
{
    // Every list is written at its end and grows only by the prop's flag, so the kinds' mix costs
    // no branch a prop; each keeps room for every prop once it has grown.
    const int32 NumProps = positions.Num();
    TArray<int32>* Selections[] = {faceProps, blockers.faceLists, breakables.faceLists};
    int32* Lists[3][NumCubeSides];
    int32 Counts[3][NumCubeSides] = {};
    for (int32 Selection = 0; Selection < 3; ++Selection)
    {
        for (int32 Face = 0; Face < NumCubeSides; ++Face)
        {
            Selections[Selection][Face].SetNumUninitialized(NumProps, EAllowShrinking::No);
            Lists[Selection][Face] = Selections[Selection][Face].GetData();
        }
    }
    for (int32 Prop = 0; Prop < NumProps; ++Prop)
    {
        // Prop order within a face, so a cell lists its selection as a grid of every prop would.
        const int32 Face = sides[Prop];
        const int32 Kind = kindIndices[Prop];
        const int32 Flags[] = {1, int32(IsBlockingKind(Kind)), int32(kinds[Kind].bBreakable)};
        for (int32 Selection = 0; Selection < 3; ++Selection)
        {
            Lists[Selection][Face][Counts[Selection][Face]] = Prop;
            Counts[Selection][Face] += Flags[Selection];
        }
    }
    for (int32 Selection = 0; Selection < 3; ++Selection)
    {
        for (int32 Face = 0; Face < NumCubeSides; ++Face)
        {
            Selections[Selection][Face].SetNumUninitialized(Counts[Selection][Face], EAllowShrinking::No);
        }
    }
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
