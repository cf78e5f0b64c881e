// The base of everything placed or spawned in a world. The world owns its actors (their
// outer), and actors own their components. Spawned through UWorld::SpawnActor; begins play
// with the world (or at once when spawned into a world in play); ticks in TG_PrePhysics by
// default when PrimaryActorTick.bCanEverTick is set. Destroy ends play at once and frees the
// memory at the end of the frame.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Name.h"
#include "Core/Quat.h"
#include "Core/Rotator.h"
#include "Core/Transform.h"
#include "Core/Vector.h"
#include "GameFramework/ActorComponent.h"
#include "GameFramework/EngineTypes.h"
#include "GameFramework/SceneComponent.h"
#include "GameFramework/TickFunction.h"
#include "UObject/Casts.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"

class APawn;
class APlayerController;
class UInputComponent;
class UGameInstance;
class UWorld;
class FTimerManager;

class AActor : public UObject
{
public:
    GENERATED_BODY(AActor, UObject)
    AActor();

    // ---- Life ----
    // Ends play (components included) at once, drops the actor's timers and input, and defers
    // the free to the end of the frame. True when the actor is or was being destroyed.
    bool Destroy(bool bNetForce = false, bool bShouldModifyLevel = true);
    bool IsActorBeingDestroyed() const { return bActorIsBeingDestroyed; }
    bool HasActorBegunPlay() const { return bActorHasBegunPlay; }
    bool IsActorInitialized() const { return bActorInitialized; }
    bool IsActorBeginningPlay() const { return bActorBeginningPlay; }
    // Deferred spawns: runs PostInitializeComponents, OnConstruction, then BeginPlay if the
    // world is in play.
    void FinishSpawning(const FTransform& UserTransform, bool bIsDefaultTransform = false);

    UWorld* GetWorld() const override;
    UGameInstance* GetGameInstance() const;
    template <class T> T* GetGameInstance() const { return Cast<T>(ZE_AsObject(GetGameInstance())); }
    FTimerManager& GetWorldTimerManager() const;

    AActor* GetOwner() const { return Owner; }
    template <class T> T* GetOwner() const { return Cast<T>(Owner.Get()); }
    virtual void SetOwner(AActor* NewOwner) { Owner = NewOwner; }
    APawn* GetInstigator() const { return Instigator; }
    void SetInstigator(APawn* InInstigator) { Instigator = InInstigator; }

    // ---- Ticking ----
    void SetActorTickEnabled(bool bEnabled);
    bool IsActorTickEnabled() const { return PrimaryActorTick.IsTickFunctionEnabled(); }
    void SetActorTickInterval(float TickInterval);
    float GetActorTickInterval() const { return PrimaryActorTick.TickInterval; }
    void AddTickPrerequisiteActor(AActor* PrerequisiteActor);
    void AddTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent);
    void RemoveTickPrerequisiteActor(AActor* PrerequisiteActor);
    void RemoveTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent);
    // Registers (or drops) the actor's tick function; BeginPlay and EndPlay do it.
    void RegisterAllActorTickFunctions(bool bRegister, bool bDoComponents);

    // ---- Transform (through the root; zero and failing without one) ----
    bool SetRootComponent(USceneComponent* NewRootComponent);
    USceneComponent* GetRootComponent() const { return RootComponent; }
    FVector GetActorLocation() const;
    FRotator GetActorRotation() const;
    FQuat GetActorQuat() const;
    FVector GetActorScale3D() const;
    FTransform GetActorTransform() const;
    FVector GetActorForwardVector() const;
    FVector GetActorRightVector() const;
    FVector GetActorUpVector() const;
    bool SetActorLocation(const FVector& NewLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
                          ETeleportType Teleport = ETeleportType::None);
    bool SetActorRotation(FRotator NewRotation, ETeleportType Teleport = ETeleportType::None);
    bool SetActorRotation(const FQuat& NewRotation, ETeleportType Teleport = ETeleportType::None);
    bool SetActorLocationAndRotation(FVector NewLocation, FRotator NewRotation, bool bSweep = false,
                                     FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
    bool SetActorTransform(const FTransform& NewTransform, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
                           ETeleportType Teleport = ETeleportType::None);
    void SetActorScale3D(FVector NewScale3D);
    void AddActorWorldOffset(FVector DeltaLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
                             ETeleportType Teleport = ETeleportType::None);
    void AddActorWorldRotation(FRotator DeltaRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
                               ETeleportType Teleport = ETeleportType::None);
    void AddActorLocalOffset(FVector DeltaLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
                             ETeleportType Teleport = ETeleportType::None);
    void AddActorLocalRotation(FRotator DeltaRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
                               ETeleportType Teleport = ETeleportType::None);
    // The root's velocity; movement components keep it up to date.
    virtual FVector GetVelocity() const;

    // Attaches the root to another actor's root (or a component of it).
    bool AttachToActor(AActor* ParentActor, const FAttachmentTransformRules& AttachmentRules, FName SocketName = NAME_None);
    bool AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& AttachmentRules, FName SocketName = NAME_None);
    void DetachFromActor(const FDetachmentTransformRules& DetachmentRules);
    AActor* GetAttachParentActor() const;

    // ---- Visibility ----
    virtual void SetActorHiddenInGame(bool bNewHidden);
    bool IsHidden() const { return bHidden; }

    // ---- Components ----
    template <class T> void GetComponents(TArray<T*>& OutComponents, bool /*bIncludeFromChildActors*/ = false) const
    {
        OutComponents.Reset();
        for (UActorComponent* Component : OwnedComponents)
        {
            if (IsValid(Component) && Component->IsA(T::StaticClass()))
            {
                OutComponents.Add(static_cast<T*>(Component));
            }
        }
    }
    const TArray<TObjectPtr<UActorComponent>>& ZE_GetOwnedComponents() const { return OwnedComponents; }
    UActorComponent* FindComponentByClass(const UClass* ComponentClass) const;
    template <class T> T* FindComponentByClass() const { return static_cast<T*>(FindComponentByClass(T::StaticClass())); }
    UActorComponent* GetComponentByClass(const UClass* ComponentClass) const { return FindComponentByClass(ComponentClass); }
    template <class T> T* GetComponentByClass() const { return FindComponentByClass<T>(); }
    // Components made at run time that should be listed with the actor's own.
    void AddInstanceComponent(UActorComponent* Component);
    void RemoveInstanceComponent(UActorComponent* Component);
    const TArray<TObjectPtr<UActorComponent>>& GetInstanceComponents() const { return InstanceComponents; }
    void ClearInstanceComponents(bool bDestroyComponents);
    // Components created with this actor as outer add themselves here.
    void AddOwnedComponent(UActorComponent* Component);
    void RemoveOwnedComponent(UActorComponent* Component);
    void RegisterAllComponents();
    void UnregisterAllComponents();

    // The capsule's scaled half height, else the Z extent of the registered primitives' bounds.
    float GetSimpleCollisionHalfHeight() const;
    float GetSimpleCollisionRadius() const;
    virtual void GetSimpleCollisionCylinder(float& CollisionRadius, float& CollisionHalfHeight) const;
    FBox GetComponentsBoundingBox(bool bNonColliding = false) const;
    void GetActorBounds(bool bOnlyCollidingComponents, FVector& Origin, FVector& BoxExtent) const;

    // ---- Input (the input area fills the hooks) ----
    virtual void EnableInput(APlayerController* PlayerController);
    virtual void DisableInput(APlayerController* PlayerController);
    static inline void (*ZE_EnableInputHook)(AActor& Actor, APlayerController* PlayerController) = nullptr;
    // Also called with a null controller when the actor ends play, to drop all its input.
    static inline void (*ZE_DisableInputHook)(AActor& Actor, APlayerController* PlayerController) = nullptr;

    // ---- Overridables ----
    virtual void PreInitializeComponents() {}
    virtual void PostInitializeComponents();
    virtual void OnConstruction(const FTransform& /*Transform*/) {}
    virtual void Tick(float DeltaSeconds);
    // The tick function's entry; subclasses that tick differently (controllers) override it.
    virtual void TickActor(float DeltaTime, ELevelTick TickType, FActorTickFunction& ThisTickFunction);
    // Called by Destroy before play ends.
    virtual void Destroyed() {}

    // Called by the world: BeginPlay once, EndPlay once.
    void DispatchBeginPlay();
    void RouteEndPlay(const EEndPlayReason::Type EndPlayReason);

    FActorTickFunction PrimaryActorTick;
    float CustomTimeDilation = 1.f;
    bool bHidden = false;
    // The actor's own rule for a spawn whose override is Undefined; recorded only, as nothing collides.
    ESpawnActorCollisionHandlingMethod SpawnCollisionHandlingMethod = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    TObjectPtr<UInputComponent> InputComponent;

    // UObject
    void PostInitProperties() override;

protected:
    // Components begin play at the Super call.
    virtual void BeginPlay();
    // Components end play at the Super call.
    virtual void EndPlay(const EEndPlayReason::Type EndPlayReason);

    TObjectPtr<USceneComponent> RootComponent;

private:
    friend class UWorld;
    static UObject* ZE_AsObject(UGameInstance* GameInstance);
    void ZE_InitializeComponents();
    void ZE_ClearTimersAndInput();

    TObjectPtr<AActor> Owner;
    TObjectPtr<APawn> Instigator;
    TArray<TObjectPtr<UActorComponent>> OwnedComponents;
    TArray<TObjectPtr<UActorComponent>> InstanceComponents;
    UWorld* WorldPrivate = nullptr;
    bool bActorIsBeingDestroyed = false;
    bool bActorHasBegunPlay = false;
    bool bActorBeginningPlay = false;
    bool bActorInitialized = false;
    bool bEndPlayRouted = false;
};

template <class T> T* UActorComponent::ZE_CastOwner() const
{
    return Cast<T>(OwnerPrivate);
}
