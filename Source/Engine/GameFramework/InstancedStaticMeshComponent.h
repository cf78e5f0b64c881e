// A static mesh drawn many times from one component: game systems that draw crowds without
// actors (enemies, pickups, particles) rewrite its instance list every tick, usually in one
// batch. Instances are kept in component space with their custom-data floats; each frame's
// batch updates and render-state marks are counted so tests can check "one batch per tick".
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Transform.h"
#include "GameFramework/StaticMeshComponent.h"
#include "UObject/ObjectMacros.h"

struct FInstancedStaticMeshInstanceData
{
    GENERATED_BODY(FInstancedStaticMeshInstanceData)

    // Component space.
    FTransform Transform;
};

namespace ZE
{
// What one frame did to a component.
struct FInstancedMeshFrameStats
{
    uint64 Frame = 0;
    int32 BatchUpdates = 0;
    int32 RenderStateMarks = 0;
    int32 InstancesAdded = 0;
    int32 InstancesRemoved = 0;
};
} // namespace ZE

class UInstancedStaticMeshComponent : public UStaticMeshComponent
{
public:
    GENERATED_BODY(UInstancedStaticMeshComponent, UStaticMeshComponent)
    UInstancedStaticMeshComponent();

    // World-space input is converted to component space. Returns the new index.
    virtual int32 AddInstance(const FTransform& InstanceTransform, bool bWorldSpace = false);
    // The new indices when asked, else an empty array.
    virtual TArray<int32> AddInstances(const TArray<FTransform>& InstanceTransforms, bool bShouldReturnIndices, bool bWorldSpace = false,
                                       bool bUpdateNavigation = true);
    // The rest keep their order. False for a bad index.
    virtual bool RemoveInstance(int32 InstanceIndex);
    // All or nothing: false, with nothing removed, when any index is bad.
    virtual bool RemoveInstances(const TArray<int32>& InstancesToRemove);
    virtual bool RemoveInstances(const TArray<int32>& InstancesToRemove, bool bInstanceArrayAlreadySortedInReverseOrder);
    virtual bool UpdateInstanceTransform(int32 InstanceIndex, const FTransform& NewInstanceTransform, bool bWorldSpace = false,
                                         bool bMarkRenderStateDirty = false, bool bTeleport = false);
    // Rewrites instances Start .. Start + Num - 1; false, with nothing written, when the range
    // leaves the instance list.
    virtual bool BatchUpdateInstancesTransforms(int32 StartInstanceIndex, const TArray<FTransform>& NewInstancesTransforms,
                                                bool bWorldSpace = false, bool bMarkRenderStateDirty = false, bool bTeleport = false);
    // NumInstances instances from Start all take the one transform.
    virtual bool BatchUpdateInstancesTransform(int32 StartInstanceIndex, int32 NumInstances, const FTransform& NewInstancesTransform,
                                               bool bWorldSpace = false, bool bMarkRenderStateDirty = false, bool bTeleport = false);
    bool GetInstanceTransform(int32 InstanceIndex, FTransform& OutInstanceTransform, bool bWorldSpace = false) const;
    int32 GetInstanceCount() const { return PerInstanceSMData.Num(); }
    bool IsValidInstance(int32 InstanceIndex) const { return PerInstanceSMData.IsValidIndex(InstanceIndex); }
    virtual void ClearInstances();

    // Every instance's floats are reset to zero.
    virtual void SetNumCustomDataFloats(int32 InNumCustomDataFloats);
    virtual bool SetCustomDataValue(int32 InstanceIndex, int32 CustomDataIndex, float CustomDataValue, bool bMarkRenderStateDirty = false);
    // Up to NumCustomDataFloats values from the start of InCustomData.
    virtual bool SetCustomData(int32 InstanceIndex, const TArray<float>& InCustomData, bool bMarkRenderStateDirty = false);

    // Counted per frame. The bounds are only marked stale: they are recomputed at the end of the
    // frame, or sooner through UpdateBoundsIfStale. A batch that rewrites the whole list and marks
    // the render state works out its component-space bounds as it copies, while the instances are
    // in cache, and the end of the frame only moves them to world space; any other change, or a
    // mark alone, drops them.
    void MarkRenderStateDirty();
    void SetCullDistances(int32 StartCullDistance, int32 EndCullDistance);

    // Covers the mesh's bounds at every instance (the component's own bounds without any).
    FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;

    TArray<FInstancedStaticMeshInstanceData> PerInstanceSMData;
    int32 NumCustomDataFloats = 0;
    // NumCustomDataFloats floats per instance, in instance order. Game code may write a whole
    // range straight in and then call MarkRenderStateDirty.
    TArray<float> PerInstanceSMCustomData;
    int32 InstanceStartCullDistance = 0;
    int32 InstanceEndCullDistance = 0;

    // ---- ZE ----
    // That frame's counts when it is this frame or the one before it with changes, else zeros.
    ZE::FInstancedMeshFrameStats ZE_GetFrameStats(uint64 Frame) const;
    // This frame's (GFrameCounter).
    ZE::FInstancedMeshFrameStats ZE_GetFrameStats() const;
    void ZE_ResetFrameStats();
    // For a caller that counts its instances before computing them: the list grows (at identity,
    // zeroed data) or shrinks at its end to Num instances, and the whole list is returned to be
    // overwritten in place, in component space; counted as one batch update when Num > 0. The
    // caller marks the render state dirty once written.
    FInstancedStaticMeshInstanceData* ZE_RewriteAllInstances(int32 Num);

private:
    ZE::FInstancedMeshFrameStats& StatsForThisFrame();
    FTransform ToComponentSpace(const FTransform& Transform, bool bWorldSpace) const;
    void RemoveInstanceAt(int32 InstanceIndex);
    void CopyWholeListWithBounds(const FTransform* Transforms, bool bWorldSpace);

    ZE::FInstancedMeshFrameStats CurrentStats;
    ZE::FInstancedMeshFrameStats PreviousStats;
    // Component space, valid while bHasWrittenBounds, for the mesh bounds they were taken with.
    FBoxSphereBounds WrittenLocalBounds;
    FBoxSphereBounds WrittenMeshBounds;
    bool bHasWrittenBounds = false;
};

// The engine's clustered variant; headless it behaves as its parent.
class UHierarchicalInstancedStaticMeshComponent : public UInstancedStaticMeshComponent
{
public:
    GENERATED_BODY(UHierarchicalInstancedStaticMeshComponent, UInstancedStaticMeshComponent)
    UHierarchicalInstancedStaticMeshComponent() = default;
};
