// The module's one set of cosmetic flags for mesh components made at run time (weapon visuals,
// the hero's feedback meshes): they only decorate, so they take no part in indirect lighting,
// distance fields, sky captures or ray tracing.
#pragma once

class AActor;
class UPrimitiveComponent;
class UStaticMesh;
class UStaticMeshComponent;

// Null does nothing.
void EnsureCosmeticComponent(UPrimitiveComponent* component);

// A registered, cosmetic, collision-free mesh of the owner hung under its root, placed in world
// space (absolute location, rotation and scale); null without an owner or a mesh.
UStaticMeshComponent* CreateCosmeticMesh(AActor* owner, UStaticMesh* mesh, bool bCastShadow);
