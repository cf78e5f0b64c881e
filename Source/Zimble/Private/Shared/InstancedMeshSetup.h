// The one way the game sets up an instanced-mesh component for its many small objects: movable,
// without collision, overlaps or navigation, hung under a parent and kept by the owner as an
// instance component. Game thread, when a visual is first needed.
#pragma once

#include "CoreMinimal.h"

class AActor;
class UInstancedStaticMeshComponent;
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
