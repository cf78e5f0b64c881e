/*
 * Creates the basic shape meshes and two default materials on first request, then hands out the
 * same objects while they live. Each getter looks in a weak slot and builds the object only if the
 * slot is empty or stale; rooting is what keeps the objects alive. Register goes through the same
 * getters, so it may run before or after them and never makes duplicates.
 */
#include "Render/EngineAssets.h"

#include "Render/Material.h"
#include "UObject/AssetRegistry.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/WeakObjectPtr.h"

namespace ZE
{
namespace
{
struct FShapeEntry
{
    EMeshShape Shape;
    const TCHAR* Name;
};

constexpr FShapeEntry Shapes[] = {
    {EMeshShape::Box, TEXT("Cube")},  {EMeshShape::Sphere, TEXT("Sphere")}, {EMeshShape::Cylinder, TEXT("Cylinder")},
    {EMeshShape::Cone, TEXT("Cone")}, {EMeshShape::Plane, TEXT("Plane")},
};

TWeakObjectPtr<UStaticMesh> GShapes[UE_ARRAY_COUNT(Shapes)];
TWeakObjectPtr<UMaterial> GDefaultMaterial;
TWeakObjectPtr<UMaterial> GBasicShapeMaterial;

// "/Engine/A/Name" holding "Name", rooted: built-ins live for the process.
template <class T> T* MakeBuiltIn(const FString& PackageName, const TCHAR* Name)
{
    // The object shares the last part of its package's name, so package "/Engine/BasicShapes/Cube"
    // with name "Cube" gives the path "/Engine/BasicShapes/Cube.Cube".
    UPackage* Package = CreatePackage(*PackageName);
    Package->AddToRoot();
    T* Object = NewObject<T>(Package, FName(Name));
    Object->AddToRoot();
    return Object;
}

// Slot is taken by reference so that the caller's global is filled and the next call finds the
// material there.
UMaterial* MaterialAt(TWeakObjectPtr<UMaterial>& Slot, const TCHAR* Folder, const TCHAR* Name)
{
    if (!Slot.IsValid())
    {
        UMaterial* Material = MakeBuiltIn<UMaterial>(FString(Folder) + Name, Name);
        Material->Color = FLinearColor(0.8f, 0.8f, 0.8f, 1.f);
        Slot = Material;
    }
    return Slot.Get();
}
} // namespace

void FEngineAssets::Register()
{
    FContentRegistry& Registry = FContentRegistry::Get();
    for (const FShapeEntry& Entry : Shapes)
    {
        UStaticMesh* Mesh = GetBasicShape(Entry.Shape);
        Registry.RegisterObjectAtPath(Mesh->GetPathName(), Mesh);
    }
    Registry.RegisterObjectAtPath(GetDefaultMaterial()->GetPathName(), GetDefaultMaterial());
    Registry.RegisterObjectAtPath(GetBasicShapeMaterial()->GetPathName(), GetBasicShapeMaterial());
}

UStaticMesh* FEngineAssets::GetBasicShape(EMeshShape Shape)
{
    for (int32 I = 0; I < int32(UE_ARRAY_COUNT(Shapes)); ++I)
    {
        if (Shapes[I].Shape != Shape)
        {
            continue;
        }
        if (!GShapes[I].IsValid())
        {
            UStaticMesh* Mesh = MakeBuiltIn<UStaticMesh>(FString(TEXT("/Engine/BasicShapes/")) + Shapes[I].Name, Shapes[I].Name);
            Mesh->Shape = Shape;
            // Asking for the material here builds it if needed, so a mesh can be requested before
            // any material has been.
            Mesh->Materials.Add(GetBasicShapeMaterial());
            GShapes[I] = Mesh;
        }
        return GShapes[I].Get();
    }
    // Reached only for a shape that has no row in Shapes.
    return nullptr;
}

UMaterial* FEngineAssets::GetDefaultMaterial()
{
    return MaterialAt(GDefaultMaterial, TEXT("/Engine/EngineMaterials/"), TEXT("DefaultMaterial"));
}

UMaterial* FEngineAssets::GetBasicShapeMaterial()
{
    return MaterialAt(GBasicShapeMaterial, TEXT("/Engine/BasicShapes/"), TEXT("BasicShapeMaterial"));
}
} // namespace ZE
