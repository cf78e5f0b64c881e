// Draws many small objects without actors: one instanced-mesh component per visual and face,
// hung under that face's anchor of the cube so instances are given in face coordinates and turn
// with it. Each owning subsystem (enemies, pickups, world bonuses, projectiles, props) holds one
// by value and, every tick on the game thread, clears its lists, appends one transform per object
// and flushes once. Components on the hidden face are hidden and left alone.
#pragma once

#include "CoreMinimal.h"
#include "Shared/CubeSide.h"
#include "Shared/InstancedMeshSetup.h"

class ACubeWorld;
class UInstancedStaticMeshComponent;
class UMaterialInterface;
class UStaticMesh;

USTRUCT()
struct FFaceInstanceRenderer
{
    GENERATED_BODY(FFaceInstanceRenderer)

    // The visual's index, or -1 without a mesh. The same mesh, material and stencil give the
    // index of the first registration, whose shadow flag and custom-data count stay.
    int32 RegisterVisual(UStaticMesh* mesh, UMaterialInterface* material, bool bCastShadow, int32 customDataCount, uint8 stencil);

    // This frame's lists of one visual on one face. Unchecked: pass a registered visual.
    TArray<FTransform>& GetBucket(int32 visual, ECubeSide face) { return bucketTransforms[SlotOf(visual, face)]; }
    TArray<float>& GetData(int32 visual, ECubeSide face) { return bucketData[SlotOf(visual, face)]; }

    UInstancedStaticMeshComponent* GetComponent(int32 visual, ECubeSide face) const;
    UInstancedStaticMeshComponent* GetOrCreateComponent(ACubeWorld* cube, int32 visual, ECubeSide face, ECubeSide hiddenFace);

    // Empties every list, keeping capacity.
    void ClearInstances();
    // faceMask: the faces to update; with fewer than six entries every face is updated.
    void Flush(ACubeWorld* cube, const TArray<bool>& faceMask, ECubeSide hiddenFace);
    void HideFace(ECubeSide face);
    // Forgets everything; the components stay with the cube, whose world is ending.
    void Reset();

    UPROPERTY()
    TArray<TObjectPtr<UStaticMesh>> visualMeshes;
    UPROPERTY()
    TArray<TObjectPtr<UMaterialInterface>> visualMaterials;
    // visual x NumCubeSides + face; null until first needed.
    UPROPERTY()
    TArray<TObjectPtr<UInstancedStaticMeshComponent>> components;
    TArray<bool> visualCastShadow;
    TArray<int32> visualCustomDataCounts;
    // 0: no custom depth.
    TArray<uint8> visualStencils;
    TArray<TArray<FTransform>> bucketTransforms;
    TArray<TArray<float>> bucketData;
    FInstanceSyncScratch scratch;

private:
    static int32 SlotOf(int32 visual, ECubeSide face) { return visual * NumCubeSides + int32(face); }
    void FlushSlot(ACubeWorld& cube, int32 slot, ECubeSide hiddenFace);
};
