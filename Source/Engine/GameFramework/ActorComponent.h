// The base of every component: a reusable piece of behaviour owned by an actor (its outer).
// Registered with the actor's world when the actor spawns (or by RegisterComponent at run
// time); begins and ends play inside AActor::BeginPlay/EndPlay at the Super call; ticks in
// TG_DuringPhysics by default when PrimaryComponentTick.bCanEverTick is set.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Name.h"
#include "GameFramework/EngineTypes.h"
#include "GameFramework/TickFunction.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"

class AActor;
class UWorld;

class UActorComponent : public UObject
{
public:
    GENERATED_BODY(UActorComponent, UObject)
    UActorComponent();

    AActor* GetOwner() const { return OwnerPrivate; }
    template <class T> T* GetOwner() const { return ZE_CastOwner<T>(); }
    UWorld* GetWorld() const override;

    // Registration: with the owner's world. A component registered on an actor already in
    // play begins play at once.
    void RegisterComponent();
    void RegisterComponentWithWorld(UWorld* InWorld);
    void UnregisterComponent();
    bool IsRegistered() const { return bRegistered; }
    bool bAutoRegister = true;

    // Ends play, detaches the children (keeping their world transforms) and marks it garbage.
    virtual void DestroyComponent(bool bPromoteChildren = false);
    bool IsBeingDestroyed() const { return bIsBeingDestroyed; }

    virtual void BeginPlay();
    virtual void EndPlay(const EEndPlayReason::Type EndPlayReason);
    bool HasBegunPlay() const { return bHasBegunPlay; }

    virtual void InitializeComponent();
    virtual void UninitializeComponent();
    bool HasBeenInitialized() const { return bHasBeenInitialized; }
    bool bWantsInitializeComponent = false;

    virtual void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction);
    void SetComponentTickEnabled(bool bEnabled);
    bool IsComponentTickEnabled() const { return PrimaryComponentTick.IsTickFunctionEnabled(); }
    void SetComponentTickInterval(float TickInterval);
    float GetComponentTickInterval() const { return PrimaryComponentTick.TickInterval; }
    void SetTickGroup(ETickingGroup NewTickGroup) { PrimaryComponentTick.TickGroup = NewTickGroup; }
    void AddTickPrerequisiteActor(AActor* PrerequisiteActor);
    void AddTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent);
    void RemoveTickPrerequisiteActor(AActor* PrerequisiteActor);
    void RemoveTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent);
    // Registers (or drops) the tick function with the world; done by BeginPlay and EndPlay.
    void RegisterAllComponentTickFunctions(bool bRegister);

    // Activation: an inactive component does not tick.
    virtual void Activate(bool bReset = false);
    virtual void Deactivate();
    void SetActive(bool bNewActive, bool bReset = false);
    void ToggleActive() { SetActive(!IsActive()); }
    bool IsActive() const { return bIsActive; }
    bool bAutoActivate = true;

    FActorComponentTickFunction PrimaryComponentTick;

    // UObject
    void PostInitProperties() override;
    void BeginDestroy() override;

protected:
    // After registration with the world; scene components compute their world transform here.
    virtual void OnRegister();
    virtual void OnUnregister();
    virtual void OnComponentDestroyed(bool bDestroyingHierarchy);

private:
    friend class AActor;
    template <class T> T* ZE_CastOwner() const;

    AActor* OwnerPrivate = nullptr;
    UWorld* WorldPrivate = nullptr;
    bool bRegistered = false;
    bool bHasBegunPlay = false;
    bool bIsBeingDestroyed = false;
    bool bHasBeenInitialized = false;
    bool bIsActive = false;
    bool bEndPlayRouted = false;
};
