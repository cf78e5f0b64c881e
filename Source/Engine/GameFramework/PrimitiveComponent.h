// A scene component with a shape that could collide and be drawn. There is no physics: the
// collision settings are recorded for callers and tests to read back.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Name.h"
#include "GameFramework/EngineTypes.h"
#include "GameFramework/SceneComponent.h"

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

    ECollisionEnabled::Type CollisionEnabled = ECollisionEnabled::QueryAndPhysics;
    FName CollisionProfileName;
    bool bGenerateOverlapEvents = true;
    bool bCanEverAffectNavigation = true;
};
