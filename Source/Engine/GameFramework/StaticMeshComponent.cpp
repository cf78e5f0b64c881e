/*
 * Ties a component's bounds and materials to the mesh it shows, with fallbacks to the base class
 * or to empty results when there is no mesh.
 */
#include "GameFramework/StaticMeshComponent.h"

#include "Render/StaticMesh.h"
#include "UObject/Class.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(UStaticMeshComponent, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(StaticMesh)
ZE_END_REFLECT()

UStaticMeshComponent::UStaticMeshComponent() = default;

bool UStaticMeshComponent::SetStaticMesh(UStaticMesh* NewMesh)
{
    if (StaticMesh.Get() == NewMesh)
    {
        return false;
    }
    StaticMesh = NewMesh;
    // Bounds derive from the mesh, so they go stale on a swap even though the transform hasn't
    // changed.
    UpdateBounds();
    return true;
}

FBoxSphereBounds UStaticMeshComponent::CalcBounds(const FTransform& LocalToWorld) const
{
    // The hook is null until the render area fills it; until then the base bounds apply.
    if (StaticMesh && ZE_GetMeshBounds)
    {
        return ZE_GetMeshBounds(StaticMesh).TransformBy(LocalToWorld);
    }
    return Super::CalcBounds(LocalToWorld);
}

int32 UStaticMeshComponent::GetNumMaterials() const
{
    return StaticMesh ? StaticMesh->GetNumMaterialSlots() : 0;
}

UMaterialInterface* UStaticMeshComponent::GetMaterial(int32 ElementIndex) const
{
    if (UMaterialInterface* Override = Super::GetMaterial(ElementIndex))
    {
        return Override;
    }
    return ElementIndex >= 0 && ElementIndex < GetNumMaterials() ? StaticMesh->GetMaterial(ElementIndex) : nullptr;
}
