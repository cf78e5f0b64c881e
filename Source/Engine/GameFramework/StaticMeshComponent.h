// A primitive that shows a static mesh. This side keeps the mesh reference, the transform and
// the bounds; drawing belongs to the renderer, which also supplies the mesh's local bounds.
#pragma once

#include "Core/Box.h"
#include "GameFramework/PrimitiveComponent.h"
#include "UObject/ObjectPtr.h"

class UStaticMesh;

class UStaticMeshComponent : public UPrimitiveComponent
{
public:
    GENERATED_BODY(UStaticMeshComponent, UPrimitiveComponent)
    UStaticMeshComponent();

    // False when the mesh is already the one shown.
    virtual bool SetStaticMesh(UStaticMesh* NewMesh);
    UStaticMesh* GetStaticMesh() const { return StaticMesh; }

    FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
    // The mesh's slot count (0 without a mesh); a slot without an override shows the mesh's material.
    int32 GetNumMaterials() const override;
    UMaterialInterface* GetMaterial(int32 ElementIndex) const override;

    // Local bounds of a mesh; filled by the render area.
    static inline FBoxSphereBounds (*ZE_GetMeshBounds)(const UStaticMesh* Mesh) = nullptr;

protected:
    TObjectPtr<UStaticMesh> StaticMesh;
};
