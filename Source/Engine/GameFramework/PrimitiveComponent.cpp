/*
 * Keeps a primitive's material overrides by slot and bounds its stencil value. The dynamic
 * material calls all end in CreateDynamicMaterialInstance, which works through the virtual
 * GetMaterial and SetMaterial, so a subclass that overrides those also decides which material is
 * wrapped and where it is stored.
 */
#include "GameFramework/PrimitiveComponent.h"

#include "Core/MathUtility.h"
#include "Render/MaterialInstanceDynamic.h"
#include "UObject/Class.h"

ZE_ENUM(ECollisionEnabled::Type, NoCollision, QueryOnly, PhysicsOnly, QueryAndPhysics)

ZE_BEGIN_REFLECT_IN_PACKAGE(UPrimitiveComponent, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(CollisionEnabled)
ZE_PROPERTY(CollisionProfileName)
ZE_PROPERTY(bGenerateOverlapEvents)
ZE_PROPERTY(bCanEverAffectNavigation)
ZE_PROPERTY(CastShadow)
ZE_PROPERTY(bCastHiddenShadow)
ZE_PROPERTY(bCastContactShadow)
ZE_PROPERTY(bRenderCustomDepth)
ZE_PROPERTY(CustomDepthStencilValue)
ZE_PROPERTY(bRenderInMainPass)
ZE_PROPERTY(bVisibleInSceneCaptureOnly)
ZE_PROPERTY(bHiddenInSceneCapture)
ZE_PROPERTY(bAffectDynamicIndirectLighting)
ZE_PROPERTY(bAffectDistanceFieldLighting)
ZE_PROPERTY(bVisibleInRealTimeSkyCaptures)
ZE_PROPERTY(bVisibleInRayTracing)
ZE_PROPERTY(bReceivesDecals)
ZE_PROPERTY(TranslucencySortPriority)
ZE_PROPERTY(OverrideMaterials)
ZE_END_REFLECT()

UPrimitiveComponent::UPrimitiveComponent() = default;

void UPrimitiveComponent::SetCustomDepthStencilValue(int32 Value)
{
    // 300 is stored as 255 and -5 as 0.
    CustomDepthStencilValue = FMath::Clamp(Value, 0, 255);
}

UMaterialInterface* UPrimitiveComponent::GetMaterial(int32 ElementIndex) const
{
    // Null means either an index out of range or a slot with no override.
    return OverrideMaterials.IsValidIndex(ElementIndex) ? OverrideMaterials[ElementIndex].Get() : nullptr;
}

void UPrimitiveComponent::SetMaterial(int32 ElementIndex, UMaterialInterface* Material)
{
    if (ElementIndex < 0)
    {
        return;
    }
    if (OverrideMaterials.Num() <= ElementIndex)
    {
        // Setting slot 3 on an empty list makes four entries, the first three null, and
        // GetNumMaterials then returns 4.
        OverrideMaterials.SetNum(ElementIndex + 1);
    }
    OverrideMaterials[ElementIndex] = Material;
}

UMaterialInstanceDynamic* UPrimitiveComponent::CreateDynamicMaterialInstance(int32 ElementIndex, UMaterialInterface* SourceMaterial,
                                                                             FName OptionalName)
{
    UMaterialInterface* Material = GetMaterial(ElementIndex);
    if (SourceMaterial)
    {
        SetMaterial(ElementIndex, SourceMaterial);
        Material = SourceMaterial;
    }
    // An instance already in the slot, or passed as the source, is reused, so repeated calls
    // return the same one and OptionalName has no effect.
    UMaterialInstanceDynamic* Instance = Cast<UMaterialInstanceDynamic>(Material);
    if (Material && !Instance)
    {
        Instance = UMaterialInstanceDynamic::Create(Material, this, OptionalName);
        SetMaterial(ElementIndex, Instance);
    }
    return Instance;
}

UMaterialInstanceDynamic* UPrimitiveComponent::CreateAndSetMaterialInstanceDynamic(int32 ElementIndex)
{
    return CreateDynamicMaterialInstance(ElementIndex);
}

UMaterialInstanceDynamic* UPrimitiveComponent::CreateAndSetMaterialInstanceDynamicFromMaterial(int32 ElementIndex,
                                                                                               UMaterialInterface* Parent)
{
    // Tested here because a null source would otherwise wrap the slot's current material.
    return Parent ? CreateDynamicMaterialInstance(ElementIndex, Parent) : nullptr;
}
