/*
 * Works out a mesh descriptor's local bounds and picks the material a slot shows. Bounds are
 * computed from Shape and Size on each call, so a change to either needs no refresh. A static
 * initialiser installs GetBounds as the mesh component's bounds hook while the program starts.
 */
#include "Render/StaticMesh.h"

#include "GameFramework/StaticMeshComponent.h"
#include "Render/EngineAssets.h"
#include "Render/Material.h"
#include "UObject/Class.h"

ZE_ENUM(ZE::EMeshShape, Box, Sphere, Cylinder, Cone, Plane)

ZE_BEGIN_REFLECT_IN_PACKAGE(UStaticMesh, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(Shape)
ZE_PROPERTY(Size)
ZE_PROPERTY(Color)
ZE_PROPERTY(NumMaterialSlots)
ZE_PROPERTY(Materials)
ZE_END_REFLECT()

namespace
{
// Mesh components ask the render side for local bounds.
const bool GMeshBoundsHook = []
{
    UStaticMeshComponent::ZE_GetMeshBounds = [](const UStaticMesh* Mesh) { return Mesh->GetBounds(); };
    return true;
}();
} // namespace

FBoxSphereBounds UStaticMesh::GetBounds() const
{
    FVector Extent(FMath::Abs(Size.X) * 0.5, FMath::Abs(Size.Y) * 0.5, FMath::Abs(Size.Z) * 0.5);
    if (Shape == ZE::EMeshShape::Plane)
    {
        Extent.Z = 0.0;
    }
    // A sphere's radius is its largest half extent, while the other shapes use the half diagonal:
    // at 100 cm a sphere gives 50 and a box about 86.6.
    const double Radius = Shape == ZE::EMeshShape::Sphere ? FMath::Max(Extent.X, FMath::Max(Extent.Y, Extent.Z)) : Extent.Size();
    return FBoxSphereBounds(FVector::ZeroVector, Extent, Radius);
}

FBox UStaticMesh::GetBoundingBox() const
{
    return GetBounds().GetBox();
}

UMaterialInterface* UStaticMesh::GetMaterial(int32 MaterialIndex) const
{
    if (Materials.IsValidIndex(MaterialIndex) && Materials[MaterialIndex])
    {
        return Materials[MaterialIndex];
    }
    if (!Materials.IsEmpty() && Materials[0])
    {
        return Materials[0];
    }
    return ZE::FEngineAssets::GetDefaultMaterial();
}
