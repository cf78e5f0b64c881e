#include "Cube/FaceInstanceRenderer.h"

#include "Cube/CubeWorld.h"
#include "GameFramework/InstancedStaticMeshComponent.h"
#include "Render/MaterialInterface.h"
#include "Render/StaticMesh.h"
#include "Shared/InstancedMeshSetup.h"

#include <cstring>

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
    visualCustomDataCounts.Add(FMath::Max(customDataCount, 0));
    visualStencils.Add(stencil);
    for (int32 Face = 0; Face < NumCubeSides; ++Face)
    {
        components.Add(nullptr);
        bucketTransforms.AddDefaulted();
        bucketData.AddDefaulted();
    }
    return Visual;
}

UInstancedStaticMeshComponent* FFaceInstanceRenderer::GetComponent(int32 visual, ECubeSide face) const
{
    const int32 Slot = SlotOf(visual, face);
    return components.IsValidIndex(Slot) ? components[Slot].Get() : nullptr;
}

UInstancedStaticMeshComponent* FFaceInstanceRenderer::GetOrCreateComponent(ACubeWorld* cube, int32 visual, ECubeSide face,
                                                                           ECubeSide hiddenFace)
{
    USceneComponent* Anchor = cube ? cube->GetFaceAnchor(face) : nullptr;
    const int32 Slot = SlotOf(visual, face);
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
    const int32 Visual = slot / NumCubeSides;
    const ECubeSide Face = static_cast<ECubeSide>(slot % NumCubeSides);
    const TArray<FTransform>& Wanted = bucketTransforms[slot];
    UInstancedStaticMeshComponent* Component = components[slot];
    if (!Component)
    {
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

    const int32 Current = Component->GetInstanceCount();
    const int32 NumWanted = Wanted.Num();
    if (Current == 0 && NumWanted == 0)
    {
        return;
    }
    // Instances come and go only at the end of the list; everything else is one rewrite.
    if (Current < NumWanted)
    {
        scratchTransforms.Reset();
        for (int32 Index = Current; Index < NumWanted; ++Index)
        {
            scratchTransforms.Add(Wanted[Index]);
        }
        Component->AddInstances(scratchTransforms, false, false);
    }
    else if (NumWanted < Current)
    {
        scratchIndices.Reset();
        for (int32 Index = Current - 1; Index >= NumWanted; --Index)
        {
            scratchIndices.Add(Index);
        }
        Component->RemoveInstances(scratchIndices, true);
    }
    if (NumWanted == 0)
    {
        return;
    }
    const int32 FloatsPerInstance = visualCustomDataCounts[Visual];
    const TArray<float>& Data = bucketData[slot];
    const bool bWithData = FloatsPerInstance > 0 && Data.Num() == NumWanted * FloatsPerInstance;
    // The render state (and its bounds over every instance) is marked dirty once, after the data.
    Component->BatchUpdateInstancesTransforms(0, Wanted, false, !bWithData, false);
    if (bWithData)
    {
        Component->PerInstanceSMCustomData.SetNumUninitialized(Data.Num());
        std::memcpy(Component->PerInstanceSMCustomData.GetData(), Data.GetData(), sizeof(float) * size_t(Data.Num()));
        Component->MarkRenderStateDirty();
    }
}

void FFaceInstanceRenderer::HideFace(ECubeSide face)
{
    for (int32 Slot = 0; Slot < components.Num(); ++Slot)
    {
        if (UInstancedStaticMeshComponent* Component = components[Slot])
        {
            Component->SetVisibility(static_cast<ECubeSide>(Slot % NumCubeSides) != face, true);
        }
    }
}

void FFaceInstanceRenderer::Reset()
{
    visualMeshes.Empty();
    visualMaterials.Empty();
    components.Empty();
    visualCastShadow.Empty();
    visualCustomDataCounts.Empty();
    visualStencils.Empty();
    bucketTransforms.Empty();
    bucketData.Empty();
    scratchTransforms.Empty();
    scratchIndices.Empty();
}
