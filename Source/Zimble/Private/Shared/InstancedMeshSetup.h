// The one way the game sets up an instanced-mesh component for its many small objects: movable,
// without collision, overlaps or navigation, hung under a parent and kept by the owner as an
// instance component. Game thread, when a visual is first needed.
#pragma once

#include "CoreMinimal.h"

class AActor;
class UInstancedStaticMeshComponent;
class FTransform;
class UMaterialInterface;
class USceneComponent;
class UStaticMesh;

struct FInstancedMeshSetup
{
    UStaticMesh* mesh = nullptr;
    // Null keeps the mesh's own material.
    UMaterialInterface* material = nullptr;
    bool bCastShadow = false;
    int32 numCustomFloats = 0;
    // 0: no custom depth.
    uint8 stencil = 0;
};

// Null without an owner, a parent or a mesh.
UInstancedStaticMeshComponent* CreateInstancedMesh(AActor* owner, USceneComponent* parent, const FInstancedMeshSetup& setup);

// Reused buffers of SyncInstances, kept by the caller so a steady frame allocates nothing.
struct FInstanceSyncScratch
{
    TArray<FTransform> transforms;
    TArray<int32> indices;
};

// Makes the component hold exactly these instances: missing ones are added and surplus ones
// removed at the end only, then every transform is rewritten in one batch from index 0 and, when
// customFloats holds floatsPerInstance values for each, the custom data in one copy. The render
// state is marked dirty once. An empty list over an empty component does nothing.
void SyncInstances(UInstancedStaticMeshComponent& component, const TArray<FTransform>& transforms, const TArray<float>& customFloats,
                   int32 floatsPerInstance, bool bWorldSpace, FInstanceSyncScratch& scratch);
