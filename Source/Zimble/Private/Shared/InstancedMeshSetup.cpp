/*
 * Creates instanced mesh components and keeps their instance lists equal to arrays the caller
 * rebuilds. A component is fully configured before it is registered, then SyncInstances is called
 * on it whenever the arrays change. Entry N of the arrays drives instance N, so an instance has no
 * identity beyond its index.
 */
#include "Shared/InstancedMeshSetup.h"

#include "GameFramework/Actor.h"
#include "GameFramework/InstancedStaticMeshComponent.h"
#include "GameFramework/SceneComponent.h"
#include "Render/MaterialInterface.h"
#include "Render/StaticMesh.h"
#include "UObject/UObjectGlobals.h"

#include <cstring>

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
    // This count should equal the floatsPerInstance later given to SyncInstances, which writes the
    // custom data array directly with that stride.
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

void SyncInstances(UInstancedStaticMeshComponent& component, const TArray<FTransform>& transforms, const TArray<float>& customFloats,
                   int32 floatsPerInstance, bool bWorldSpace, FInstanceSyncScratch& scratch)
{
    // Over a component at the world origin, world space is its own space: no per-instance conversion.
    const FTransform& ComponentToWorld = component.GetComponentTransform();
    // The comparison is exact, so a component even slightly moved, turned or scaled keeps the
    // world-space path.
    if (bWorldSpace && ComponentToWorld.GetRotation() == FQuat::Identity && ComponentToWorld.GetTranslation() == FVector::ZeroVector &&
        ComponentToWorld.GetScale3D() == FVector::OneVector)
    {
        bWorldSpace = false;
    }
    const int32 Current = component.GetInstanceCount();
    const int32 NumWanted = transforms.Num();
    if (Current == 0 && NumWanted == 0)
    {
        return;
    }
    // Instances come and go only at the end of the list; everything else is one rewrite.
    if (Current < NumWanted)
    {
        scratch.transforms.Reset();
        for (int32 Index = Current; Index < NumWanted; ++Index)
        {
            scratch.transforms.Add(transforms[Index]);
        }
        // With 3 instances and 5 wanted, only entries 3 and 4 are added here; the batch below
        // rewrites 0 to 2 as well.
        component.AddInstances(scratch.transforms, false, bWorldSpace);
    }
    else if (NumWanted < Current)
    {
        scratch.indices.Reset();
        // Indices run from highest to lowest, which the true flag passed to RemoveInstances
        // promises. With 5 instances and 3 wanted the list is 4, 3.
        for (int32 Index = Current - 1; Index >= NumWanted; --Index)
        {
            scratch.indices.Add(Index);
        }
        component.RemoveInstances(scratch.indices, true);
    }
    if (NumWanted == 0)
    {
        return;
    }
    // Any other array size leaves the custom data as it was, while the transforms are still
    // updated.
    if (floatsPerInstance > 0 && customFloats.Num() == NumWanted * floatsPerInstance)
    {
        // Written straight into the component's array, which marks nothing dirty by itself, so
        // this has to come before the batch that does.
        component.PerInstanceSMCustomData.SetNumUninitialized(customFloats.Num());
        std::memcpy(component.PerInstanceSMCustomData.GetData(), customFloats.GetData(), sizeof(float) * size_t(customFloats.Num()));
    }
    // The render state is marked dirty once, by the batch, which then takes the bounds over every
    // instance as it copies them.
    component.BatchUpdateInstancesTransforms(0, transforms, bWorldSpace, true, false);
}
