/*
 * Builds decorative mesh components at run time and strips them of costly lighting roles.
 */
#include "Shared/CosmeticComponent.h"

#include "GameFramework/Actor.h"
#include "GameFramework/PrimitiveComponent.h"
#include "GameFramework/StaticMeshComponent.h"

void EnsureCosmeticComponent(UPrimitiveComponent* component)
{
    if (!component)
    {
        return;
    }
    component->bAffectDynamicIndirectLighting = false;
    component->bAffectDistanceFieldLighting = false;
    component->bVisibleInRealTimeSkyCaptures = false;
    component->bVisibleInRayTracing = false;
}

UStaticMeshComponent* CreateCosmeticMesh(AActor* owner, UStaticMesh* mesh, bool bCastShadow)
{
    if (!mesh || !owner)
    {
        return nullptr;
    }
    UStaticMeshComponent* Visual = NewObject<UStaticMeshComponent>(owner);
    Visual->SetStaticMesh(mesh);
    // Collision, shadow and the cosmetic flags are set before registration, so the render and
    // physics state is created with them.
    Visual->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Visual->SetCastShadow(bCastShadow);
    EnsureCosmeticComponent(Visual);
    // With absolute transforms the mesh does not follow its parent; the attachment below gives it
    // a place in the owner's hierarchy, not its motion.
    Visual->SetUsingAbsoluteLocation(true);
    Visual->SetUsingAbsoluteRotation(true);
    Visual->SetUsingAbsoluteScale(true);
    if (USceneComponent* Root = owner->GetRootComponent())
    {
        Visual->AttachToComponent(Root, FAttachmentTransformRules::KeepWorldTransform);
    }
    Visual->RegisterComponent();
    return Visual;
}
