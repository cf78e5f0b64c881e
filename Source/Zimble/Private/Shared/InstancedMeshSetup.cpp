#include "Shared/InstancedMeshSetup.h"

#include "GameFramework/Actor.h"
#include "GameFramework/InstancedStaticMeshComponent.h"
#include "GameFramework/SceneComponent.h"
#include "Render/MaterialInterface.h"
#include "Render/StaticMesh.h"
#include "UObject/UObjectGlobals.h"

UInstancedStaticMeshComponent* CreateInstancedMesh(AActor* owner, USceneComponent* parent, const FInstancedMeshSetup& setup)
{
    if (!owner || !parent || !setup.mesh)
    {
        return nullptr;
    }
    UInstancedStaticMeshComponent* Component = NewObject<UInstancedStaticMeshComponent>(owner);
    Component->SetMobility(EComponentMobility::Movable);
    Component->SetStaticMesh(setup.mesh);
    if (setup.material)
    {
        Component->SetMaterial(0, setup.material);
    }
    Component->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Component->SetGenerateOverlapEvents(false);
    Component->SetCanEverAffectNavigation(false);
    Component->SetCastShadow(setup.bCastShadow);
    Component->SetNumCustomDataFloats(setup.numCustomFloats);
    if (setup.stencil != 0)
    {
        Component->SetRenderCustomDepth(true);
        Component->SetCustomDepthStencilValue(setup.stencil);
    }
    Component->AttachToComponent(parent, FAttachmentTransformRules::KeepRelativeTransform);
    Component->RegisterComponent();
    owner->AddInstanceComponent(Component);
    return Component;
}
