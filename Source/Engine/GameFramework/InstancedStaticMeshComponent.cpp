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
    CurrentStats.Frame = GFrameCounter;
    PreviousStats = ZE::FInstancedMeshFrameStats();
}

FInstancedStaticMeshInstanceData* UInstancedStaticMeshComponent::ZE_RewriteAllInstances(int32 Num)
{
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
bool IsIdentity(const FTransform& Transform)
{
    return Transform.GetRotation() == FQuat::Identity && Transform.GetTranslation() == FVector::ZeroVector &&
           Transform.GetScale3D() == FVector::OneVector;
}

// World to component space for a whole batch: the component's inverse is taken once, and the
// same sums as FTransform::GetRelativeTransform are done per instance, so results match it.
struct FToComponentSpace
{
    explicit FToComponentSpace(const FTransform& ComponentToWorld)
        : RecipScale(FTransform::GetSafeScaleReciprocal(ComponentToWorld.GetScale3D(), UE_SMALL_NUMBER)),
          InvRotation(ComponentToWorld.GetRotation().Inverse()), Origin(ComponentToWorld.GetTranslation())
    {
    }

    FTransform operator()(const FTransform& World) const
    {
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
    if (!bWorldSpace || IsIdentity(ComponentToWorld))
    {
        static_assert(sizeof(FInstancedStaticMeshInstanceData) == sizeof(FTransform) && std::is_trivially_copyable_v<FTransform>,
                      "an instance is its transform, so a batch is one block copy");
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
    explicit FInstanceRotation(const FQuat& Q)
    {
        // The matrix of FQuat::RotateVector, rows times a column vector.
        const double X2 = Q.X + Q.X, Y2 = Q.Y + Q.Y, Z2 = Q.Z + Q.Z;
        const double XX = Q.X * X2, YY = Q.Y * Y2, ZZ = Q.Z * Z2;
        const double XY = Q.X * Y2, XZ = Q.X * Z2, YZ = Q.Y * Z2;
        const double WX = Q.W * X2, WY = Q.W * Y2, WZ = Q.W * Z2;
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
} // namespace

FTransform UInstancedStaticMeshComponent::ToComponentSpace(const FTransform& Transform, bool bWorldSpace) const
{
    return bWorldSpace ? Transform.GetRelativeTransform(GetComponentTransform()) : Transform;
}

int32 UInstancedStaticMeshComponent::AddInstance(const FTransform& InstanceTransform, bool bWorldSpace)
{
    const int32 Index = PerInstanceSMData.Num();
    PerInstanceSMData.AddDefaulted_GetRef().Transform = ToComponentSpace(InstanceTransform, bWorldSpace);
    if (NumCustomDataFloats > 0)
    {
        PerInstanceSMCustomData.AddZeroed(NumCustomDataFloats);
    }
    ++StatsForThisFrame().InstancesAdded;
    return Index;
}

TArray<int32> UInstancedStaticMeshComponent::AddInstances(const TArray<FTransform>& InstanceTransforms, bool bShouldReturnIndices,
                                                          bool bWorldSpace, bool /*bUpdateNavigation*/)
{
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

void UInstancedStaticMeshComponent::RemoveInstanceAt(int32 InstanceIndex)
{
    PerInstanceSMData.RemoveAt(InstanceIndex);
    if (NumCustomDataFloats > 0)
    {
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
    if (!IsValidInstance(StartInstanceIndex) || !IsValidInstance(StartInstanceIndex + FMath::Max(Num, 1) - 1))
    {
        return false;
    }
    CopyInstanceTransforms(PerInstanceSMData.GetData() + StartInstanceIndex, NewInstancesTransforms.GetData(), Num, bWorldSpace,
                           GetComponentTransform());
    ++StatsForThisFrame().BatchUpdates;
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
    OutInstanceTransform = bWorldSpace ? Local * GetComponentTransform() : Local;
    return true;
}

void UInstancedStaticMeshComponent::ClearInstances()
{
    const int32 Removed = PerInstanceSMData.Num();
    PerInstanceSMData.Reset();
    PerInstanceSMCustomData.Reset();
    if (Removed > 0)
    {
        StatsForThisFrame().InstancesRemoved += Removed;
    }
}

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
    if (!StaticMesh || PerInstanceSMData.IsEmpty())
    {
        return Super::CalcBounds(LocalToWorld);
    }
    // The union is taken in component space, each instance's box turned by its rotation matrix
    // (no transform products), then moved to world space once. A component turned by other than
    // quarter turns gets a box a little larger than the union of world-space boxes, never smaller.
    const FBoxSphereBounds MeshBounds = StaticMesh->GetBounds();
    const FVector MeshOrigin = MeshBounds.Origin;
    const FVector MeshExtent = MeshBounds.BoxExtent;
    const bool bCentredMesh = MeshOrigin == FVector::ZeroVector;
    const int32 Count = PerInstanceSMData.Num();
    const FInstancedStaticMeshInstanceData* Instances = PerInstanceSMData.GetData();

    // std::fabs and plain comparisons: the signs vary per instance, so branches would mispredict.
    double Min[3] = {UE_BIG_NUMBER, UE_BIG_NUMBER, UE_BIG_NUMBER};
    double Max[3] = {-UE_BIG_NUMBER, -UE_BIG_NUMBER, -UE_BIG_NUMBER};
    double MaxInstanceRadius = 0.0;
    const double MeshHalf[3] = {std::fabs(MeshExtent.X), std::fabs(MeshExtent.Y), std::fabs(MeshExtent.Z)};
    for (int32 I = 0; I < Count; ++I)
    {
        const FTransform& Transform = Instances[I].Transform;
        const FInstanceRotation Rotation(Transform.GetRotation());
        const FVector Scale = Transform.GetScale3D();
        const FVector Centre = bCentredMesh ? Transform.GetTranslation() : Transform.GetTranslation() + Rotation.Rotate(Scale * MeshOrigin);
        const double SX = std::fabs(Scale.X), SY = std::fabs(Scale.Y), SZ = std::fabs(Scale.Z);
        const double Half[3] = {SX * MeshHalf[0], SY * MeshHalf[1], SZ * MeshHalf[2]};
        const double At[3] = {Centre.X, Centre.Y, Centre.Z};
        for (int32 Axis = 0; Axis < 3; ++Axis)
        {
            const double* Row = Rotation.M[Axis];
            const double Reach = std::fabs(Row[0]) * Half[0] + std::fabs(Row[1]) * Half[1] + std::fabs(Row[2]) * Half[2];
            const double Low = At[Axis] - Reach;
            const double High = At[Axis] + Reach;
            Min[Axis] = Low < Min[Axis] ? Low : Min[Axis];
            Max[Axis] = High > Max[Axis] ? High : Max[Axis];
        }
        const double ScaleMax = SX > SY ? (SX > SZ ? SX : SZ) : (SY > SZ ? SY : SZ);
        const double InstanceRadius = MeshBounds.SphereRadius * ScaleMax;
        MaxInstanceRadius = InstanceRadius > MaxInstanceRadius ? InstanceRadius : MaxInstanceRadius;
    }
    const FVector Origin((Min[0] + Max[0]) * 0.5, (Min[1] + Max[1]) * 0.5, (Min[2] + Max[2]) * 0.5);
    const FVector Extent((Max[0] - Min[0]) * 0.5, (Max[1] - Min[1]) * 0.5, (Max[2] - Min[2]) * 0.5);

    // A sphere about the box's centre through the farthest instance centre, widened by the
    // largest instance sphere: it holds every instance's sphere.
    double FarthestSquared = 0.0;
    for (int32 I = 0; I < Count; ++I)
    {
        const FTransform& Transform = Instances[I].Transform;
        const FVector Centre = bCentredMesh ? Transform.GetTranslation() : Transform.TransformPosition(MeshOrigin);
        const double DistanceSquared = (Centre - Origin).SizeSquared();
        FarthestSquared = DistanceSquared > FarthestSquared ? DistanceSquared : FarthestSquared;
    }
    const double Radius = std::sqrt(FarthestSquared) + MaxInstanceRadius;
    return FBoxSphereBounds(Origin, Extent, FMath::Min(Radius, Extent.Size())).TransformBy(LocalToWorld);
}
