// A static mesh asset: a descriptor (a basic shape, its size, a colour and its material slots)
// that components show and the software renderer draws as a flat-lit shape. Content files and the
// built-in /Engine/BasicShapes/ meshes are the two sources.
#pragma once

#include "Core/Array.h"
#include "Core/Box.h"
#include "Core/Color.h"
#include "Core/CoreTypes.h"
#include "Core/Vector.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"

class UMaterialInterface;

namespace ZE
{
enum class EMeshShape : uint8
{
    Box,
    Sphere,
    Cylinder,
    Cone,
    // Flat in XY at Z = 0, facing up.
    Plane,
};
}

class UStaticMesh : public UObject
{
public:
    GENERATED_BODY(UStaticMesh, UObject)
    UStaticMesh() = default;

    // Local bounds: the shape's box about the origin (a plane has no height).
    FBoxSphereBounds GetBounds() const;
    FBox GetBoundingBox() const;
    int32 GetNumMaterialSlots() const { return NumMaterialSlots > 0 ? NumMaterialSlots : 1; }
    // The slot's material, else the first one listed, else the engine default material.
    UMaterialInterface* GetMaterial(int32 MaterialIndex) const;

    // ---- The descriptor ----
    ZE::EMeshShape Shape = ZE::EMeshShape::Box;
    // Full size along each axis, in cm; the basic shapes are 100 cm.
    FVector Size = FVector(100.0, 100.0, 100.0);
    FLinearColor Color = FLinearColor::White;
    int32 NumMaterialSlots = 1;
    TArray<TObjectPtr<UMaterialInterface>> Materials;
};
