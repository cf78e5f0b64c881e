#include "GameFramework/StaticMeshComponent.h"

#include "UObject/Class.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(UStaticMeshComponent, "/Script/Engine", nullptr, CLASS_None)
ZE_END_REFLECT()

UStaticMeshComponent::UStaticMeshComponent() = default;

bool UStaticMeshComponent::SetStaticMesh(UStaticMesh* NewMesh)
{
    if (StaticMesh.Get() == NewMesh)
    {
        return false;
    }
    StaticMesh = NewMesh;
    UpdateBounds();
    return true;
}

FBoxSphereBounds UStaticMeshComponent::CalcBounds(const FTransform& LocalToWorld) const
{
    if (StaticMesh && ZE_GetMeshBounds)
    {
        return ZE_GetMeshBounds(StaticMesh).TransformBy(LocalToWorld);
    }
    return Super::CalcBounds(LocalToWorld);
}
