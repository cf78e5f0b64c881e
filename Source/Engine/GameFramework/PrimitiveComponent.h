// A scene component with a shape that could collide and be drawn. There is no physics: the
// collision settings are recorded for callers and tests to read back.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Name.h"
#include "GameFramework/EngineTypes.h"
#include "GameFramework/SceneComponent.h"
#include "UObject/ObjectPtr.h"

class UMaterialInstanceDynamic;
class UMaterialInterface;

class UPrimitiveComponent : public USceneComponent
{
public:
    GENERATED_BODY(UPrimitiveComponent, USceneComponent)
    UPrimitiveComponent();

    virtual void SetCollisionEnabled(ECollisionEnabled::Type NewType) { CollisionEnabled = NewType; }
    ECollisionEnabled::Type GetCollisionEnabled() const { return CollisionEnabled; }
    bool IsCollisionEnabled() const { return CollisionEnabled != ECollisionEnabled::NoCollision; }
    void SetCollisionProfileName(FName InCollisionProfileName, bool /*bUpdateOverlaps*/ = true)
    {
        CollisionProfileName = InCollisionProfileName;
    }
    FName GetCollisionProfileName() const { return CollisionProfileName; }
    void SetGenerateOverlapEvents(bool bInGenerateOverlapEvents) { bGenerateOverlapEvents = bInGenerateOverlapEvents; }
    bool GetGenerateOverlapEvents() const { return bGenerateOverlapEvents; }
    void SetCanEverAffectNavigation(bool bRelevant) { bCanEverAffectNavigation = bRelevant; }
    bool CanEverAffectNavigation() const { return bCanEverAffectNavigation; }

    // ---- Rendering: recorded for the renderer and tests ----
    void SetCastShadow(bool NewCastShadow) { CastShadow = NewCastShadow; }
    void SetCastHiddenShadow(bool NewCastHiddenShadow) { bCastHiddenShadow = NewCastHiddenShadow; }
    void SetCastContactShadow(bool bInCastContactShadow) { bCastContactShadow = bInCastContactShadow; }
    void SetRenderCustomDepth(bool bValue) { bRenderCustomDepth = bValue; }
    // Clamped to a stencil byte.
    void SetCustomDepthStencilValue(int32 Value);
    void SetRenderInMainPass(bool bValue) { bRenderInMainPass = bValue; }
    // Shown only to scene captures, never in a player's view.
    void SetVisibleInSceneCaptureOnly(bool bValue) { bVisibleInSceneCaptureOnly = bValue; }
    void SetHiddenInSceneCapture(bool bValue) { bHiddenInSceneCapture = bValue; }
    void SetAffectDynamicIndirectLighting(bool bNewAffectDynamicIndirectLighting)
    {
        bAffectDynamicIndirectLighting = bNewAffectDynamicIndirectLighting;
    }
    void SetAffectDistanceFieldLighting(bool NewAffectDistanceFieldLighting)
    {
        bAffectDistanceFieldLighting = NewAffectDistanceFieldLighting;
    }
    void SetReceivesDecals(bool bNewReceivesDecals) { bReceivesDecals = bNewReceivesDecals; }
    void SetTranslucentSortPriority(int32 NewTranslucentSortPriority) { TranslucencySortPriority = NewTranslucentSortPriority; }

    // Materials: slot overrides over whatever the primitive's asset gives.
    virtual int32 GetNumMaterials() const { return OverrideMaterials.Num(); }
    virtual UMaterialInterface* GetMaterial(int32 ElementIndex) const;
    virtual void SetMaterial(int32 ElementIndex, UMaterialInterface* Material);
    // A dynamic instance of the slot's material (or of SourceMaterial, which then takes the slot)
    // set on the slot; the slot's own instance when it already is one; null without a material.
    UMaterialInstanceDynamic* CreateDynamicMaterialInstance(int32 ElementIndex, UMaterialInterface* SourceMaterial = nullptr,
                                                            FName OptionalName = NAME_None);
    UMaterialInstanceDynamic* CreateAndSetMaterialInstanceDynamic(int32 ElementIndex);
    UMaterialInstanceDynamic* CreateAndSetMaterialInstanceDynamicFromMaterial(int32 ElementIndex, UMaterialInterface* Parent);

    // Drawn in a player's view: rendered, not capture-only, in the main pass.
    bool ZE_IsVisibleInMainView() const { return ShouldRender() && !bVisibleInSceneCaptureOnly && bRenderInMainPass; }

    ECollisionEnabled::Type CollisionEnabled = ECollisionEnabled::QueryAndPhysics;
    FName CollisionProfileName;
    bool bGenerateOverlapEvents = true;
    bool bCanEverAffectNavigation = true;

    bool CastShadow = true;
    bool bCastHiddenShadow = false;
    bool bCastContactShadow = true;
    bool bRenderCustomDepth = false;
    int32 CustomDepthStencilValue = 0;
    bool bRenderInMainPass = true;
    bool bVisibleInSceneCaptureOnly = false;
    bool bHiddenInSceneCapture = false;
    bool bAffectDynamicIndirectLighting = true;
    bool bAffectDistanceFieldLighting = true;
    // Recorded only: the renderer has no sky captures and no ray tracing.
    bool bVisibleInRealTimeSkyCaptures = true;
    bool bVisibleInRayTracing = true;
    bool bReceivesDecals = true;
    int32 TranslucencySortPriority = 0;
    TArray<TObjectPtr<UMaterialInterface>> OverrideMaterials;
};
