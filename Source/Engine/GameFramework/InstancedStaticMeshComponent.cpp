#include "GameFramework/InstancedStaticMeshComponent.h"

#include "Core/Algo.h"
#include "Core/MathUtility.h"
#include "GameFramework/EngineLoop.h"
#include "Render/StaticMesh.h"
#include "UObject/Class.h"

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
    TArray<int32> Indices;
    if (bShouldReturnIndices)
    {
        Indices.Reserve(InstanceTransforms.Num());
    }
    PerInstanceSMData.Reserve(PerInstanceSMData.Num() + InstanceTransforms.Num());
    for (const FTransform& Transform : InstanceTransforms)
    {
        const int32 Index = AddInstance(Transform, bWorldSpace);
        if (bShouldReturnIndices)
        {
            Indices.Add(Index);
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
    for (int32 I = 0; I < Num; ++I)
    {
        PerInstanceSMData[StartInstanceIndex + I].Transform = ToComponentSpace(NewInstancesTransforms[I], bWorldSpace);
    }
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
    UpdateBounds();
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
    const FBoxSphereBounds MeshBounds = StaticMesh->GetBounds();
    FBoxSphereBounds Result = MeshBounds.TransformBy(PerInstanceSMData[0].Transform * LocalToWorld);
    for (int32 I = 1; I < PerInstanceSMData.Num(); ++I)
    {
        Result = Result + MeshBounds.TransformBy(PerInstanceSMData[I].Transform * LocalToWorld);
    }
    return Result;
}
