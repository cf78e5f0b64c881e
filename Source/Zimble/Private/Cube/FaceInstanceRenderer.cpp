/*
 * Turns per-frame lists of transforms into instanced-mesh components. Two sets of parallel arrays
 * carry the state: one entry per visual, and one entry per slot, a slot being a visual on one
 * face. Callers register visuals first, then fill the lists through the returned index, and Flush
 * passes each slot's list to SyncInstances. A component is made only when its slot first has
 * something to draw.
 */
#include "Cube/FaceInstanceRenderer.h"

#include "Cube/CubeWorld.h"
#include "GameFramework/InstancedStaticMeshComponent.h"
#include "Render/MaterialInterface.h"
#include "Render/StaticMesh.h"
#include "Shared/InstancedMeshSetup.h"

ZE_BEGIN_REFLECT_STRUCT(FFaceInstanceRenderer)
ZE_PROPERTY(visualMeshes)
ZE_PROPERTY(visualMaterials)
ZE_PROPERTY(components)
ZE_END_REFLECT()

int32 FFaceInstanceRenderer::RegisterVisual(UStaticMesh* mesh, UMaterialInterface* material, bool bCastShadow, int32 customDataCount,
                                            uint8 stencil)
{
    if (!mesh)
    {
        return INDEX_NONE;
    }
    for (int32 Visual = 0; Visual < visualMeshes.Num(); ++Visual)
    {
        if (visualMeshes[Visual] == mesh && visualMaterials[Visual] == material && visualStencils[Visual] == stencil)
        {
            return Visual;
        }
    }
    const int32 Visual = visualMeshes.Add(mesh);
    visualMaterials.Add(material);
    visualCastShadow.Add(bCastShadow);
    // A negative count is stored as 0.
    visualCustomDataCounts.Add(FMath::Max(customDataCount, 0));
    visualStencils.Add(stencil);
    for (int32 Face = 0; Face < NumCubeSides; ++Face)
    {
        // Each visual appends one slot per face, which is what makes SlotOf's arithmetic valid:
        // visual 2 on face 3 is slot 2 x 6 + 3 = 15.
        components.Add(nullptr);
        bucketTransforms.AddDefaulted();
        bucketData.AddDefaulted();
    }
    return Visual;
}

UInstancedStaticMeshComponent* FFaceInstanceRenderer::GetComponent(int32 visual, ECubeSide face) const
{
    const int32 Slot = SlotOf(visual, face);
    // Visual -1 from a failed registration maps to slots -6 to -1, so it gives null here.
    return components.IsValidIndex(Slot) ? components[Slot].Get() : nullptr;
}

// Makes a new component and overwrites the slot's pointer without looking at the old one;
// FlushSlot calls it only while the slot is null.
UInstancedStaticMeshComponent* FFaceInstanceRenderer::GetOrCreateComponent(ACubeWorld* cube, int32 visual, ECubeSide face,
                                                                           ECubeSide hiddenFace)
{
    USceneComponent* Anchor = cube ? cube->GetFaceAnchor(face) : nullptr;
    const int32 Slot = SlotOf(visual, face);
    // The slot check also guards the per-visual arrays read below, which have one entry for every
    // six slots.
    if (!Anchor || !components.IsValidIndex(Slot))
    {
        return nullptr;
    }
    FInstancedMeshSetup Setup;
    Setup.mesh = visualMeshes[visual];
    Setup.material = visualMaterials[visual];
    Setup.bCastShadow = visualCastShadow[visual];
    Setup.numCustomFloats = visualCustomDataCounts[visual];
    Setup.stencil = visualStencils[visual];
    UInstancedStaticMeshComponent* Component = CreateInstancedMesh(cube, Anchor, Setup);
    if (!Component)
    {
        return nullptr;
    }
    Component->SetVisibility(face != hiddenFace, true);
    components[Slot] = Component;
    return Component;
}

void FFaceInstanceRenderer::ClearInstances()
{
    for (TArray<FTransform>& Bucket : bucketTransforms)
    {
        Bucket.Reset();
    }
    for (TArray<float>& Data : bucketData)
    {
        Data.Reset();
    }
}

void FFaceInstanceRenderer::Flush(ACubeWorld* cube, const TArray<bool>& faceMask, ECubeSide hiddenFace)
{
    if (!cube)
    {
        return;
    }
    const bool bMasked = faceMask.Num() >= NumCubeSides;
    for (int32 Slot = 0; Slot < bucketTransforms.Num(); ++Slot)
    {
        const ECubeSide Face = static_cast<ECubeSide>(Slot % NumCubeSides);
        // A skipped face keeps whatever instances it had.
        if (Face == hiddenFace || (bMasked && !faceMask[int32(Face)]))
        {
            continue;
        }
        FlushSlot(*cube, Slot, hiddenFace);
    }
}

void FFaceInstanceRenderer::FlushSlot(ACubeWorld& cube, int32 slot, ECubeSide hiddenFace)
{
    // Undoes SlotOf: slot 15 gives visual 15 / 6 = 2 and face 15 % 6 = 3.
    const int32 Visual = slot / NumCubeSides;
    const ECubeSide Face = static_cast<ECubeSide>(slot % NumCubeSides);
    const TArray<FTransform>& Wanted = bucketTransforms[slot];
    UInstancedStaticMeshComponent* Component = components[slot];
    if (!Component)
    {
        // Only a slot without a component stops on an empty list; an existing component still
        // receives it, or its old instances would stay.
        if (Wanted.IsEmpty())
        {
            return;
        }
        Component = GetOrCreateComponent(&cube, Visual, Face, hiddenFace);
        if (!Component)
        {
            return;
        }
    }

    SyncInstances(*Component, Wanted, bucketData[slot], visualCustomDataCounts[Visual], false, scratch);
}

void FFaceInstanceRenderer::HideFace(ECubeSide face)
{
    for (int32 Slot = 0; Slot < components.Num(); ++Slot)
    {
        if (UInstancedStaticMeshComponent* Component = components[Slot])
        {
            // Every other face is shown again, so the face hidden before returns with the
            // instances of its last flush.
            Component->SetVisibility(static_cast<ECubeSide>(Slot % NumCubeSides) != face, true);
        }
    }
}

void FFaceInstanceRenderer::Reset()
{
    // The arrays must be emptied together to keep their lengths in step. Indices handed out
    // earlier are void afterwards, so visuals have to be registered again.
    visualMeshes.Empty();
    visualMaterials.Empty();
    components.Empty();
    visualCastShadow.Empty();
    visualCustomDataCounts.Empty();
    visualStencils.Empty();
    bucketTransforms.Empty();
    bucketData.Empty();
    scratch = FInstanceSyncScratch();
}
