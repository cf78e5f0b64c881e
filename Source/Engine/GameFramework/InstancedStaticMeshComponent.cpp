/*
 * Stores a crowd of mesh instances as a flat list of component-space transforms, with a parallel
 * float array holding a fixed number of values per instance, and derives bounds around them all.
 * World-space input is converted on the way in, so instances follow the component when it moves.
 * Changes to the list clear bHasWrittenBounds; a marked rewrite of the whole list computes bounds
 * while copying and sets it again, letting CalcBounds skip its full pass. Code that writes
 * transforms in place must call MarkRenderStateDirty afterwards. Adds, removes, batch updates and
 * marks are tallied per frame.
 */
#include "GameFramework/InstancedStaticMeshComponent.h"

#include "Core/Algo.h"
#include "Core/MathUtility.h"
#include "GameFramework/EngineLoop.h"
#include "Render/StaticMesh.h"
#include "UObject/Class.h"

#include <cmath>
#include <cstring>
#include <type_traits>

ZE_BEGIN_REFLECT_STRUCT(FInstancedStaticMeshInstanceData)
ZE_PROPERTY(Transform)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UInstancedStaticMeshComponent, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(PerInstanceSMData)
ZE_PROPERTY(NumCustomDataFloats)
ZE_PROPERTY(PerInstanceSMCustomData)
ZE_PROPERTY(InstanceStartCullDistance)
ZE_PROPERTY(InstanceEndCullDistance)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UHierarchicalInstancedStaticMeshComponent, "/Script/Engine", nullptr, CLASS_None)
ZE_END_REFLECT()

UInstancedStaticMeshComponent::UInstancedStaticMeshComponent() = default;

// Rolls the counters over lazily, on the first change counted in a new frame. PreviousStats is
// therefore the last frame that counted something, not always the frame before: after changes in
// frames 10 and 13 it holds frame 10.
ZE::FInstancedMeshFrameStats& UInstancedStaticMeshComponent::StatsForThisFrame()
{
    if (CurrentStats.Frame != GFrameCounter)
    {
        PreviousStats = CurrentStats;
        CurrentStats = ZE::FInstancedMeshFrameStats();
        CurrentStats.Frame = GFrameCounter;
    }
    return CurrentStats;
}

ZE::FInstancedMeshFrameStats UInstancedStaticMeshComponent::ZE_GetFrameStats(uint64 Frame) const
{
    if (CurrentStats.Frame == Frame)
    {
        return CurrentStats;
    }
    if (PreviousStats.Frame == Frame)
    {
        return PreviousStats;
    }
    // A frame held in neither slot reads as empty counters stamped with the frame asked for. This
    // covers quiet frames and also frames too old to be kept.
    ZE::FInstancedMeshFrameStats Empty;
    Empty.Frame = Frame;
    return Empty;
}

ZE::FInstancedMeshFrameStats UInstancedStaticMeshComponent::ZE_GetFrameStats() const
{
    return ZE_GetFrameStats(GFrameCounter);
}

void UInstancedStaticMeshComponent::ZE_ResetFrameStats()
{
    CurrentStats = ZE::FInstancedMeshFrameStats();
    // Stamped with the current frame so that the next count adds to this record and does not roll
    // it into PreviousStats.
    CurrentStats.Frame = GFrameCounter;
    PreviousStats = ZE::FInstancedMeshFrameStats();
}

// Resizes the list to Num and hands out its storage for the caller to overwrite. Existing entries
// keep their old transforms until written. The pointer is good until the list is next resized, and
// the writes must be followed by MarkRenderStateDirty, because bounds computed between this call
// and the writes would be out of date.
FInstancedStaticMeshInstanceData* UInstancedStaticMeshComponent::ZE_RewriteAllInstances(int32 Num)
{
    bHasWrittenBounds = false;
    // A negative count is treated as zero, which empties the list.
    const int32 Wanted = FMath::Max(Num, 0);
    const int32 Current = PerInstanceSMData.Num();
    if (Current < Wanted)
    {
        PerInstanceSMData.AddDefaulted(Wanted - Current);
        if (NumCustomDataFloats > 0)
        {
            PerInstanceSMCustomData.AddZeroed((Wanted - Current) * NumCustomDataFloats);
        }
        StatsForThisFrame().InstancesAdded += Wanted - Current;
    }
    else if (Wanted < Current)
    {
        // Memory is kept when shrinking, so a crowd whose size swings from frame to frame does not
        // reallocate each time it grows back.
        PerInstanceSMData.SetNum(Wanted, EAllowShrinking::No);
        PerInstanceSMCustomData.SetNum(Wanted * NumCustomDataFloats, EAllowShrinking::No);
        StatsForThisFrame().InstancesRemoved += Current - Wanted;
    }
    if (Wanted > 0)
    {
        ++StatsForThisFrame().BatchUpdates;
    }
    return PerInstanceSMData.GetData();
}

namespace
{
// The comparison is exact: a transform that is merely close to identity takes the full conversion,
// so no small offset is lost.
bool IsIdentity(const FTransform& Transform)
{
    return Transform.GetRotation() == FQuat::Identity && Transform.GetTranslation() == FVector::ZeroVector &&
           Transform.GetScale3D() == FVector::OneVector;
}

// World to component space for a whole batch: the component's inverse is taken once, and the
// same sums as FTransform::GetRelativeTransform are done per instance, so results match it.
struct FToComponentSpace
{
    // Scale is held as its reciprocal and rotation as its inverse, leaving just multiplications
    // and a subtraction for each instance.
    explicit FToComponentSpace(const FTransform& ComponentToWorld)
        : RecipScale(FTransform::GetSafeScaleReciprocal(ComponentToWorld.GetScale3D(), UE_SMALL_NUMBER)),
          InvRotation(ComponentToWorld.GetRotation().Inverse()), Origin(ComponentToWorld.GetTranslation())
    {
    }

    FTransform operator()(const FTransform& World) const
    {
        // Undoes translation, then rotation, then scale. With an unrotated component at (100, 0,
        // 0) and scale 2, an instance at (104, 0, 0) with scale 1 becomes (2, 0, 0) with scale
        // 0.5.
        return FTransform(InvRotation * World.GetRotation(), InvRotation.RotateVector(World.GetTranslation() - Origin) * RecipScale,
                          World.GetScale3D() * RecipScale);
    }

    FVector RecipScale;
    FQuat InvRotation;
    FVector Origin;
};

// Writes Count transforms from In over Out, converting world-space ones.
void CopyInstanceTransforms(FInstancedStaticMeshInstanceData* Out, const FTransform* In, int32 Count, bool bWorldSpace,
                            const FTransform& ComponentToWorld)
{
    // Component-space input, or a component sitting at identity, needs no arithmetic and can be
    // copied as one block.
    if (!bWorldSpace || IsIdentity(ComponentToWorld))
    {
        // Adding a field to the instance struct would break the block copy below, so the build
        // stops here if the sizes ever differ.
        static_assert(sizeof(FInstancedStaticMeshInstanceData) == sizeof(FTransform) && std::is_trivially_copyable_v<FTransform>,
                      "an instance is its transform, so a batch is one block copy");
        // An empty array may have null data, which memcpy must not be given even for zero bytes.
        if (Count > 0)
        {
            std::memcpy(static_cast<void*>(Out), In, sizeof(FTransform) * size_t(Count));
        }
        return;
    }
    const FToComponentSpace ToLocal(ComponentToWorld);
    for (int32 I = 0; I < Count; ++I)
    {
        Out[I].Transform = ToLocal(In[I]);
    }
}

// An instance's rotation as a matrix, to turn its box without transform products.
struct FInstanceRotation
{
    // Expects a unit quaternion; the doubled products below give a pure rotation for no other
    // length.
    explicit FInstanceRotation(const FQuat& Q)
    {
        // The matrix of FQuat::RotateVector, rows times a column vector.
        const double X2 = Q.X + Q.X, Y2 = Q.Y + Q.Y, Z2 = Q.Z + Q.Z;
        const double XX = Q.X * X2, YY = Q.Y * Y2, ZZ = Q.Z * Z2;
        const double XY = Q.X * Y2, XZ = Q.X * Z2, YZ = Q.Y * Z2;
        const double WX = Q.W * X2, WY = Q.W * Y2, WZ = Q.W * Z2;
        // For a quarter turn about Z, Z and W are both the square root of one half, so ZZ and WZ
        // are 1. That makes M[0][0] 0, M[0][1] -1 and M[1][0] 1, which turns (1, 0, 0) into (0, 1,
        // 0).
        M[0][0] = 1.0 - (YY + ZZ);
        M[0][1] = XY - WZ;
        M[0][2] = XZ + WY;
        M[1][0] = XY + WZ;
        M[1][1] = 1.0 - (XX + ZZ);
        M[1][2] = YZ - WX;
        M[2][0] = XZ - WY;
        M[2][1] = YZ + WX;
        M[2][2] = 1.0 - (XX + YY);
    }
    FVector Rotate(const FVector& V) const
    {
        return FVector(M[0][0] * V.X + M[0][1] * V.Y + M[0][2] * V.Z, M[1][0] * V.X + M[1][1] * V.Y + M[1][2] * V.Z,
                       M[2][0] * V.X + M[2][1] * V.Y + M[2][2] * V.Z);
    }
    double M[3][3];
};

// The union of the mesh's box at every instance, in component space: each box turned by its
// instance's rotation matrix (no transform products), then a sphere about the union's centre.
// Boxes may be added in runs, so a copy can feed them while they are in cache.
class FInstanceBoundsUnion
{
public:
    // Half extents are made positive once here, so the reach sums in AddBoxes never have to deal
    // with their sign.
    explicit FInstanceBoundsUnion(const FBoxSphereBounds& MeshBounds)
        : MeshOrigin(MeshBounds.Origin), MeshSphereRadius(MeshBounds.SphereRadius), bCentredMesh(MeshBounds.Origin == FVector::ZeroVector),
          HalfX(std::fabs(MeshBounds.BoxExtent.X)), HalfY(std::fabs(MeshBounds.BoxExtent.Y)), HalfZ(std::fabs(MeshBounds.BoxExtent.Z))
    {
    }

    // Adds a run of instances to the running box and to the largest instance radius. It may be
    // called many times, and the order of the runs does not change the union.
    void AddBoxes(const FInstancedStaticMeshInstanceData* Instances, int32 Count)
    {
        // Plain comparisons and std::fabs: the signs vary per instance, so branches would mispredict.
        double MinX = Min[0], MinY = Min[1], MinZ = Min[2];
        double MaxX = Max[0], MaxY = Max[1], MaxZ = Max[2];
        double Radius = MaxInstanceRadius;
        for (int32 I = 0; I < Count; ++I)
        {
            const FTransform& Transform = Instances[I].Transform;
            const FQuat Q = Transform.GetRotation();
            const FVector Scale = Transform.GetScale3D();
            // A negative scale mirrors the mesh but its box reaches just as far, so sizes use the
            // magnitude. The signed scale is still needed below to place an off-centre mesh.
            const double SX = std::fabs(Scale.X), SY = std::fabs(Scale.Y), SZ = std::fabs(Scale.Z);
            const double HX = SX * HalfX, HY = SY * HalfY, HZ = SZ * HalfZ;
            double CentreX, CentreY, CentreZ, ReachX, ReachY, ReachZ;
            // The short path needs both conditions: with an off-centre mesh the box centre would
            // have to be turned as well, and a tilt would mix Z into the other axes.
            if (bCentredMesh && Q.X == 0.0 && Q.Y == 0.0)
            {
                // A turn about Z alone (most crowds): the matrix's other terms are zeros and a one,
                // which add nothing to the sums below, so the reach is the same to the bit.
                const double Z2 = Q.Z + Q.Z;
                const double Cos = std::fabs(1.0 - Q.Z * Z2);
                const double Sin = std::fabs(Q.W * Z2);
                const FVector At = Transform.GetTranslation();
                CentreX = At.X;
                CentreY = At.Y;
                CentreZ = At.Z;
                // With half extents 10 by 2 and a quarter turn, Cos is 0 and Sin is 1, so the
                // reach becomes 2 along X and 10 along Y.
                ReachX = Cos * HX + Sin * HY;
                ReachY = Sin * HX + Cos * HY;
                ReachZ = HZ;
            }
            else
            {
                const FInstanceRotation Rotation(Q);
                // The mesh's own centre is scaled, turned and then moved with the instance, the
                // same order in which its vertices are transformed.
                const FVector At =
                    bCentredMesh ? Transform.GetTranslation() : Transform.GetTranslation() + Rotation.Rotate(Scale * MeshOrigin);
                CentreX = At.X;
                CentreY = At.Y;
                CentreZ = At.Z;
                const double(&M)[3][3] = Rotation.M;
                // Each reach is the largest distance that any corner of the turned box gets from
                // its centre along that axis. Taking magnitudes term by term finds it without
                // visiting eight corners.
                ReachX = std::fabs(M[0][0]) * HX + std::fabs(M[0][1]) * HY + std::fabs(M[0][2]) * HZ;
                ReachY = std::fabs(M[1][0]) * HX + std::fabs(M[1][1]) * HY + std::fabs(M[1][2]) * HZ;
                ReachZ = std::fabs(M[2][0]) * HX + std::fabs(M[2][1]) * HY + std::fabs(M[2][2]) * HZ;
            }
            const double LowX = CentreX - ReachX, LowY = CentreY - ReachY, LowZ = CentreZ - ReachZ;
            const double HighX = CentreX + ReachX, HighY = CentreY + ReachY, HighZ = CentreZ + ReachZ;
            MinX = LowX < MinX ? LowX : MinX;
            MinY = LowY < MinY ? LowY : MinY;
            MinZ = LowZ < MinZ ? LowZ : MinZ;
            MaxX = HighX > MaxX ? HighX : MaxX;
            MaxY = HighY > MaxY ? HighY : MaxY;
            MaxZ = HighZ > MaxZ ? HighZ : MaxZ;
            // Uneven scale stretches the mesh's sphere, so the largest axis is used to enclose it:
            // scale (1, 3, 2) with radius 10 gives 30.
            const double ScaleMax = SX > SY ? (SX > SZ ? SX : SZ) : (SY > SZ ? SY : SZ);
            const double InstanceRadius = MeshSphereRadius * ScaleMax;
            Radius = InstanceRadius > Radius ? InstanceRadius : Radius;
        }
        // The running values live in locals during the loop and are stored back here, so the next
        // run carries on from them.
        Min[0] = MinX;
        Min[1] = MinY;
        Min[2] = MinZ;
        Max[0] = MaxX;
        Max[1] = MaxY;
        Max[2] = MaxZ;
        MaxInstanceRadius = Radius;
    }

    // Every instance again, after all the boxes: the sphere about the box's centre through the
    // farthest instance centre, widened by the largest instance sphere, holds every instance's.
    FBoxSphereBounds Finish(const FInstancedStaticMeshInstanceData* Instances, int32 Count) const
    {
        // The centre is known only once the box is complete, which is why the sphere takes a
        // second pass. The instances must be the same ones that were fed to AddBoxes, and there
        // must be at least one.
        const FVector Origin((Min[0] + Max[0]) * 0.5, (Min[1] + Max[1]) * 0.5, (Min[2] + Max[2]) * 0.5);
        const FVector Extent((Max[0] - Min[0]) * 0.5, (Max[1] - Min[1]) * 0.5, (Max[2] - Min[2]) * 0.5);
        double FarthestSquared = 0.0;
        for (int32 I = 0; I < Count; ++I)
        {
            const FTransform& Transform = Instances[I].Transform;
            const FVector Centre = bCentredMesh ? Transform.GetTranslation() : Transform.TransformPosition(MeshOrigin);
            const double DistanceSquared = (Centre - Origin).SizeSquared();
            // Squared distances are enough to compare, so one square root after the loop replaces
            // one per instance.
            FarthestSquared = DistanceSquared > FarthestSquared ? DistanceSquared : FarthestSquared;
        }
        const double Radius = std::sqrt(FarthestSquared) + MaxInstanceRadius;
        // Both radii enclose the crowd, so the smaller is kept. For unit half-extent cubes at X 0
        // and 10, the extent is (6, 1, 1): the sphere route gives 5 + 1.73 = 6.73, and the box
        // corner lies at 6.16, which wins.
        return FBoxSphereBounds(Origin, Extent, FMath::Min(Radius, Extent.Size()));
    }

private:
    FVector MeshOrigin;
    double MeshSphereRadius;
    bool bCentredMesh;
    double HalfX, HalfY, HalfZ;
    // Starts inside out, so the first box added replaces both ends; calling Finish before any box
    // would yield a meaningless result.
    double Min[3] = {UE_BIG_NUMBER, UE_BIG_NUMBER, UE_BIG_NUMBER};
    double Max[3] = {-UE_BIG_NUMBER, -UE_BIG_NUMBER, -UE_BIG_NUMBER};
    double MaxInstanceRadius = 0.0;
};
} // namespace

// Single-instance version of the conversion; the batch path does the same sums so that both give
// equal results.
FTransform UInstancedStaticMeshComponent::ToComponentSpace(const FTransform& Transform, bool bWorldSpace) const
{
    return bWorldSpace ? Transform.GetRelativeTransform(GetComponentTransform()) : Transform;
}

int32 UInstancedStaticMeshComponent::AddInstance(const FTransform& InstanceTransform, bool bWorldSpace)
{
    bHasWrittenBounds = false;
    const int32 Index = PerInstanceSMData.Num();
    PerInstanceSMData.AddDefaulted_GetRef().Transform = ToComponentSpace(InstanceTransform, bWorldSpace);
    if (NumCustomDataFloats > 0)
    {
        // New values are zero, and are added even when the caller sets none, to keep the float
        // array aligned with the list.
        PerInstanceSMCustomData.AddZeroed(NumCustomDataFloats);
    }
    ++StatsForThisFrame().InstancesAdded;
    return Index;
}

// New instances go at the end in input order, so their indices are consecutive: adding 3 to a list
// of 5 gives 5, 6 and 7. The index array is left empty unless asked for.
TArray<int32> UInstancedStaticMeshComponent::AddInstances(const TArray<FTransform>& InstanceTransforms, bool bShouldReturnIndices,
                                                          bool bWorldSpace, bool /*bUpdateNavigation*/)
{
    bHasWrittenBounds = false;
    const int32 Count = InstanceTransforms.Num();
    // AddDefaulted grows with slack, so a list that creeps up by one a frame settles without
    // reallocating each time.
    const int32 First = PerInstanceSMData.AddDefaulted(Count);
    CopyInstanceTransforms(PerInstanceSMData.GetData() + First, InstanceTransforms.GetData(), Count, bWorldSpace, GetComponentTransform());
    if (NumCustomDataFloats > 0)
    {
        PerInstanceSMCustomData.AddZeroed(Count * NumCustomDataFloats);
    }
    if (Count > 0)
    {
        StatsForThisFrame().InstancesAdded += Count;
    }
    TArray<int32> Indices;
    if (bShouldReturnIndices)
    {
        Indices.Reserve(Count);
        for (int32 I = 0; I < Count; ++I)
        {
            Indices.Add(First + I);
        }
    }
    return Indices;
}

// Removes one instance and closes the gap, so later instances move down by one and keep their
// order. The index is not checked here; callers must have done so.
void UInstancedStaticMeshComponent::RemoveInstanceAt(int32 InstanceIndex)
{
    bHasWrittenBounds = false;
    PerInstanceSMData.RemoveAt(InstanceIndex);
    if (NumCustomDataFloats > 0)
    {
        // The block of floats goes with its instance: with 2 floats each, removing instance 3
        // drops floats 6 and 7.
        PerInstanceSMCustomData.RemoveAt(InstanceIndex * NumCustomDataFloats, NumCustomDataFloats);
    }
    ++StatsForThisFrame().InstancesRemoved;
}

bool UInstancedStaticMeshComponent::RemoveInstance(int32 InstanceIndex)
{
    if (!IsValidInstance(InstanceIndex))
    {
        return false;
    }
    RemoveInstanceAt(InstanceIndex);
    return true;
}

bool UInstancedStaticMeshComponent::RemoveInstances(const TArray<int32>& InstancesToRemove)
{
    return RemoveInstances(InstancesToRemove, false);
}

// Removes all or nothing: one invalid index makes it return false with the list untouched. An
// empty request succeeds. Passing true promises descending order, which is not verified; indices
// in another order would point at the wrong instances once earlier removals had shifted the list.
bool UInstancedStaticMeshComponent::RemoveInstances(const TArray<int32>& InstancesToRemove, bool bInstanceArrayAlreadySortedInReverseOrder)
{
    if (!bInstanceArrayAlreadySortedInReverseOrder)
    {
        TArray<int32> Sorted = InstancesToRemove;
        Algo::Sort(Sorted, [](int32 A, int32 B) { return A > B; });
        return RemoveInstances(Sorted, true);
    }
    // Sorted callers (the per-frame instance renderers) get no copy.
    const TArray<int32>& Sorted = InstancesToRemove;
    if (Sorted.ContainsByPredicate([this](int32 Index) { return !IsValidInstance(Index); }))
    {
        return false;
    }
    // Highest first, so each removal leaves the indices still to come in place.
    int32 Previous = INDEX_NONE;
    for (int32 Index : Sorted)
    {
        // Sorting puts duplicates side by side, so comparing with the last index is enough to skip
        // them. {2, 5, 5} is handled as 5, 5, 2 and removes two instances; without this check the
        // second 5 would remove a neighbour.
        if (Index != Previous)
        {
            RemoveInstanceAt(Index);
        }
        Previous = Index;
    }
    return true;
}

bool UInstancedStaticMeshComponent::UpdateInstanceTransform(int32 InstanceIndex, const FTransform& NewInstanceTransform, bool bWorldSpace,
                                                            bool bMarkRenderStateDirty, bool /*bTeleport*/)
{
    if (!IsValidInstance(InstanceIndex))
    {
        return false;
    }
    // Cleared even when no mark is requested, so that the next CalcBounds reads the new transform
    // and not the kept bounds.
    bHasWrittenBounds = false;
    PerInstanceSMData[InstanceIndex].Transform = ToComponentSpace(NewInstanceTransform, bWorldSpace);
    if (bMarkRenderStateDirty)
    {
        MarkRenderStateDirty();
    }
    return true;
}

bool UInstancedStaticMeshComponent::BatchUpdateInstancesTransforms(int32 StartInstanceIndex,
                                                                   const TArray<FTransform>& NewInstancesTransforms, bool bWorldSpace,
                                                                   bool bMarkRenderStateDirty, bool /*bTeleport*/)
{
    const int32 Num = NewInstancesTransforms.Num();
    // Checking both ends covers the whole range: start 4 with 3 transforms tests 4 and 6. The Max
    // lets an empty batch pass with a valid start, instead of testing the index before it.
    if (!IsValidInstance(StartInstanceIndex) || !IsValidInstance(StartInstanceIndex + FMath::Max(Num, 1) - 1))
    {
        return false;
    }
    ++StatsForThisFrame().BatchUpdates;
    // Just a marked rewrite of every instance can keep its bounds; after a partial one, boxes of
    // untouched instances would be missing from the union.
    if (bMarkRenderStateDirty && StartInstanceIndex == 0 && Num == PerInstanceSMData.Num())
    {
        // The mark must come before the flag is set, since marking clears it. Done the other way
        // round, the bounds just computed would be thrown away.
        MarkRenderStateDirty();
        CopyWholeListWithBounds(NewInstancesTransforms.GetData(), bWorldSpace);
        // Without a mesh the copy computes no bounds, so there is nothing to keep.
        bHasWrittenBounds = StaticMesh != nullptr;
        return true;
    }
    bHasWrittenBounds = false;
    CopyInstanceTransforms(PerInstanceSMData.GetData() + StartInstanceIndex, NewInstancesTransforms.GetData(), Num, bWorldSpace,
                           GetComponentTransform());
    if (bMarkRenderStateDirty)
    {
        MarkRenderStateDirty();
    }
    return true;
}

bool UInstancedStaticMeshComponent::BatchUpdateInstancesTransform(int32 StartInstanceIndex, int32 NumInstances,
                                                                  const FTransform& NewInstancesTransform, bool bWorldSpace,
                                                                  bool bMarkRenderStateDirty, bool /*bTeleport*/)
{
    if (NumInstances <= 0 || !IsValidInstance(StartInstanceIndex) || !IsValidInstance(StartInstanceIndex + NumInstances - 1))
    {
        return false;
    }
    bHasWrittenBounds = false;
    // Converted once, because every instance in the range receives the same transform.
    const FTransform Local = ToComponentSpace(NewInstancesTransform, bWorldSpace);
    for (int32 I = 0; I < NumInstances; ++I)
    {
        PerInstanceSMData[StartInstanceIndex + I].Transform = Local;
    }
    ++StatsForThisFrame().BatchUpdates;
    if (bMarkRenderStateDirty)
    {
        MarkRenderStateDirty();
    }
    return true;
}

bool UInstancedStaticMeshComponent::GetInstanceTransform(int32 InstanceIndex, FTransform& OutInstanceTransform, bool bWorldSpace) const
{
    if (!IsValidInstance(InstanceIndex))
    {
        return false;
    }
    const FTransform& Local = PerInstanceSMData[InstanceIndex].Transform;
    // Composing with the component's current transform undoes the conversion made on input, so
    // world results follow the component after it moves.
    OutInstanceTransform = bWorldSpace ? Local * GetComponentTransform() : Local;
    return true;
}

void UInstancedStaticMeshComponent::ClearInstances()
{
    bHasWrittenBounds = false;
    const int32 Removed = PerInstanceSMData.Num();
    // Reset keeps the allocation, so a list that is cleared and refilled every frame can reuse its
    // memory.
    PerInstanceSMData.Reset();
    PerInstanceSMCustomData.Reset();
    if (Removed > 0)
    {
        StatsForThisFrame().InstancesRemoved += Removed;
    }
}

// Changing the stride discards all existing values, because old floats would land on the wrong
// instances. Five instances with 3 floats each leave 15 zeros; a negative count is taken as none.
void UInstancedStaticMeshComponent::SetNumCustomDataFloats(int32 InNumCustomDataFloats)
{
    NumCustomDataFloats = FMath::Max(InNumCustomDataFloats, 0);
    PerInstanceSMCustomData.Reset();
    PerInstanceSMCustomData.SetNumZeroed(PerInstanceSMData.Num() * NumCustomDataFloats);
}

bool UInstancedStaticMeshComponent::SetCustomDataValue(int32 InstanceIndex, int32 CustomDataIndex, float CustomDataValue,
                                                       bool bMarkRenderStateDirty)
{
    if (!IsValidInstance(InstanceIndex) || CustomDataIndex < 0 || CustomDataIndex >= NumCustomDataFloats)
    {
        return false;
    }
    // Values are laid out instance by instance: with 3 floats each, value 1 of instance 4 is at
    // 13. The range check above matters, as an index of 3 would reach into the next instance.
    PerInstanceSMCustomData[InstanceIndex * NumCustomDataFloats + CustomDataIndex] = CustomDataValue;
    if (bMarkRenderStateDirty)
    {
        MarkRenderStateDirty();
    }
    return true;
}

bool UInstancedStaticMeshComponent::SetCustomData(int32 InstanceIndex, const TArray<float>& InCustomData, bool bMarkRenderStateDirty)
{
    if (!IsValidInstance(InstanceIndex) || NumCustomDataFloats == 0)
    {
        return false;
    }
    // A short array leaves the remaining values as they were, and surplus input is ignored.
    const int32 Count = FMath::Min(InCustomData.Num(), NumCustomDataFloats);
    for (int32 I = 0; I < Count; ++I)
    {
        PerInstanceSMCustomData[InstanceIndex * NumCustomDataFloats + I] = InCustomData[I];
    }
    if (bMarkRenderStateDirty)
    {
        MarkRenderStateDirty();
    }
    return true;
}

void UInstancedStaticMeshComponent::MarkRenderStateDirty()
{
    ++StatsForThisFrame().RenderStateMarks;
    // Instances written in place come with a mark.
    bHasWrittenBounds = false;
    // A crowd is rewritten several times a frame; its bounds are needed once.
    MarkBoundsStale();
}

void UInstancedStaticMeshComponent::SetCullDistances(int32 StartCullDistance, int32 EndCullDistance)
{
    InstanceStartCullDistance = StartCullDistance;
    InstanceEndCullDistance = EndCullDistance;
}

FBoxSphereBounds UInstancedStaticMeshComponent::CalcBounds(const FTransform& LocalToWorld) const
{
    // Without a mesh or instances there is no box to unite, so the base class supplies the bounds.
    if (!StaticMesh || PerInstanceSMData.IsEmpty())
    {
        return Super::CalcBounds(LocalToWorld);
    }
    const FBoxSphereBounds MeshBounds = StaticMesh->GetBounds();
    // The kept bounds are in component space, so moving the component does not spoil them. They do
    // depend on the mesh, so its bounds are compared in case it was swapped or changed since.
    if (bHasWrittenBounds && WrittenMeshBounds == MeshBounds)
    {
        return WrittenLocalBounds.TransformBy(LocalToWorld);
    }
    FInstanceBoundsUnion Union(MeshBounds);
    Union.AddBoxes(PerInstanceSMData.GetData(), PerInstanceSMData.Num());
    return Union.Finish(PerInstanceSMData.GetData(), PerInstanceSMData.Num()).TransformBy(LocalToWorld);
}

// Overwrites the whole list and works out its bounds on the way. Transforms must hold as many
// entries as the list, which the caller checks. It does not touch bHasWrittenBounds; the caller
// sets that after the copy.
void UInstancedStaticMeshComponent::CopyWholeListWithBounds(const FTransform* Transforms, bool bWorldSpace)
{
    const int32 Count = PerInstanceSMData.Num();
    FInstancedStaticMeshInstanceData* Instances = PerInstanceSMData.GetData();
    if (!StaticMesh)
    {
        CopyInstanceTransforms(Instances, Transforms, Count, bWorldSpace, GetComponentTransform());
        return;
    }
    // In runs that stay in the first-level cache between the copy and the boxes.
    constexpr int32 RunLength = 256;
    const FBoxSphereBounds MeshBounds = StaticMesh->GetBounds();
    FInstanceBoundsUnion Union(MeshBounds);
    for (int32 First = 0; First < Count; First += RunLength)
    {
        // The last run takes what is left: 600 instances are handled as 256, 256 and 88.
        const int32 Run = FMath::Min(RunLength, Count - First);
        CopyInstanceTransforms(Instances + First, Transforms + First, Run, bWorldSpace, GetComponentTransform());
        Union.AddBoxes(Instances + First, Run);
    }
    WrittenLocalBounds = Union.Finish(Instances, Count);
    // Kept beside the result so that CalcBounds can tell whether the mesh still has the bounds
    // this union was built from.
    WrittenMeshBounds = MeshBounds;
}
