/*
 * Carries an actor from spawning to destruction and passes most other requests on to its parts.
 * FinishSpawning initialises the registered components and, in a world already in play, goes on to
 * DispatchBeginPlay; RouteEndPlay undoes this in turn, ending play, uninitialising components,
 * then dropping timers, input and ticks. The private flags record how far the actor has come, and
 * components read them to catch up when they register late. Transform calls go to RootComponent
 * and have a fallback or do nothing without one. Loops that call overridable component code work
 * on a copy of the component list.
 */
#include "GameFramework/Actor.h"

#include "Core/Logging.h"
#include "Core/Vector2D.h"
#include "GameFramework/CapsuleComponent.h"
#include "GameFramework/GameInstance.h"
#include "GameFramework/PrimitiveComponent.h"
#include "GameFramework/TimerManager.h"
#include "GameFramework/World.h"
#include "UObject/Class.h"

DEFINE_LOG_CATEGORY_STATIC(LogActor, Log, All);

ZE_BEGIN_REFLECT_IN_PACKAGE(AActor, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(CustomTimeDilation)
ZE_PROPERTY(bHidden)
ZE_END_REFLECT()

AActor::AActor()
{
    PrimaryActorTick.TickGroup = TG_PrePhysics;
    PrimaryActorTick.bCanEverTick = false;
    PrimaryActorTick.bStartWithTickEnabled = true;
    // The world is found through the outer chain and may be null, for an object made outside a
    // world, which is why later methods test it.
    WorldPrivate = GetTypedOuter<UWorld>();
}

void AActor::PostInitProperties()
{
    Super::PostInitProperties();
}

UWorld* AActor::GetWorld() const
{
    return WorldPrivate;
}

// The GetGameInstance template in the header sees UGameInstance only as a forward declaration; the
// conversion to UObject has to happen here, where the class is complete.
UObject* AActor::ZE_AsObject(UGameInstance* GameInstance)
{
    return GameInstance;
}

UGameInstance* AActor::GetGameInstance() const
{
    return WorldPrivate ? WorldPrivate->GetGameInstance() : nullptr;
}

FTimerManager& AActor::GetWorldTimerManager() const
{
    // A reference can't stand for "none", so callers need an actor that is in a world.
    check(WorldPrivate);
    return WorldPrivate->GetTimerManager();
}

// ---- Life ----

bool AActor::Destroy(bool bNetForce, bool bShouldModifyLevel)
{
    // A second call, for instance from code that runs during the destruction, reports success and
    // does nothing more.
    if (bActorIsBeingDestroyed)
    {
        return true;
    }
    if (WorldPrivate)
    {
        return WorldPrivate->DestroyActor(this, bNetForce, bShouldModifyLevel);
    }
    // Without a world there is no DestroyActor to call, so the actor is just flagged and marked;
    // RouteEndPlay is not run from here.
    bActorIsBeingDestroyed = true;
    MarkAsGarbage();
    return true;
}

void AActor::FinishSpawning(const FTransform& UserTransform, bool bIsDefaultTransform)
{
    // Makes a second call harmless, and leaves alone an actor destroyed between its spawn and this
    // call.
    if (bActorInitialized || bActorIsBeingDestroyed)
    {
        return;
    }
    if (RootComponent)
    {
        if (!bIsDefaultTransform)
        {
            RootComponent->SetRelativeLocationAndRotation(UserTransform.GetLocation(), UserTransform.GetRotation());
        }
        // Deferred spawns may have set component properties directly: bring the tree up to date.
        RootComponent->UpdateComponentToWorld();
    }
    PreInitializeComponents();
    ZE_InitializeComponents();
    PostInitializeComponents();
    // Set before OnConstruction, so that a component registered there is activated and initialised
    // by RegisterComponentWithWorld itself; the loop over the components has already run.
    bActorInitialized = true;
    OnConstruction(GetActorTransform());
    // OnConstruction or the initialisers may have destroyed the actor, hence the last test. In a
    // world not yet in play, BeginPlay is left to the world.
    if (WorldPrivate && WorldPrivate->HasBegunPlay() && !bActorIsBeingDestroyed)
    {
        DispatchBeginPlay();
    }
}

void AActor::ZE_InitializeComponents()
{
    // A copy, since InitializeComponent may be overridden to add or remove owned components, which
    // would upset a loop over the live array.
    const TArray<TObjectPtr<UActorComponent>> Components = OwnedComponents;
    for (UActorComponent* Component : Components)
    {
        // Components that aren't registered yet are passed over; RegisterComponentWithWorld does
        // the same two steps for them once the actor is initialised.
        if (!IsValid(Component) || !Component->IsRegistered())
        {
            continue;
        }
        if (Component->bAutoActivate && !Component->bIsActive)
        {
            // Sets the flag directly and not through Activate, so the tick's enabled state stays
            // as it was.
            Component->bIsActive = true;
        }
        if (Component->bWantsInitializeComponent && !Component->bHasBeenInitialized)
        {
            Component->InitializeComponent();
        }
    }
}

void AActor::PostInitializeComponents() {}

void AActor::DispatchBeginPlay()
{
    if (bActorHasBegunPlay || bActorBeginningPlay || bActorIsBeingDestroyed || !WorldPrivate)
    {
        return;
    }
    // While this is up, a component registered from inside BeginPlay begins play at once, although
    // bActorHasBegunPlay is still false.
    bActorBeginningPlay = true;
    BeginPlay();
    bActorBeginningPlay = false;
    // BeginPlay may destroy its own actor; such an actor must not be marked as in play afterwards.
    if (!bActorIsBeingDestroyed)
    {
        bActorHasBegunPlay = true;
    }
}

void AActor::BeginPlay()
{
    // Components are left out here because the loop below registers each one's tick just before
    // its own BeginPlay.
    RegisterAllActorTickFunctions(true, false);
    const TArray<TObjectPtr<UActorComponent>> Components = OwnedComponents;
    for (UActorComponent* Component : Components)
    {
        // The HasBegunPlay test skips components that already began, such as one an override
        // registered before calling Super.
        if (IsValid(Component) && Component->IsRegistered() && !Component->HasBegunPlay())
        {
            Component->RegisterAllComponentTickFunctions(true);
            Component->BeginPlay();
        }
    }
}

// Runs the whole shutdown at most once per actor. EndPlay is sent only if play had begun, but
// uninitialising and the clean-up below happen either way, as an actor can be initialised without
// ever playing.
void AActor::RouteEndPlay(const EEndPlayReason::Type EndPlayReason)
{
    if (bEndPlayRouted)
    {
        return;
    }
    bEndPlayRouted = true;
    if (bActorHasBegunPlay)
    {
        EndPlay(EndPlayReason);
        // Cleared again here in case an EndPlay override doesn't call Super.
        bActorHasBegunPlay = false;
    }
    const TArray<TObjectPtr<UActorComponent>> Components = OwnedComponents;
    for (UActorComponent* Component : Components)
    {
        if (Component && Component->HasBeenInitialized())
        {
            Component->UninitializeComponent();
        }
    }
    // Comes after EndPlay and UninitializeComponent, so that timers started by those calls are
    // dropped too.
    ZE_ClearTimersAndInput();
    RegisterAllActorTickFunctions(false, true);
}

void AActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    // Lowered before the loop, so a component registered by another's EndPlay doesn't see an actor
    // in play and begin.
    bActorHasBegunPlay = false;
    const TArray<TObjectPtr<UActorComponent>> Components = OwnedComponents;
    for (UActorComponent* Component : Components)
    {
        // Tests for null and not IsValid, so a component already marked as garbage still gets its
        // EndPlay if it had begun.
        if (Component && Component->HasBegunPlay())
        {
            Component->EndPlay(EndPlayReason);
        }
    }
}

void AActor::ZE_ClearTimersAndInput()
{
    if (WorldPrivate)
    {
        FTimerManager& Timers = WorldPrivate->GetTimerManager();
        Timers.ClearAllTimersForObject(this);
        // Timers are kept per object, so clearing the actor's own doesn't touch those of its
        // components.
        for (UActorComponent* Component : OwnedComponents)
        {
            if (Component)
            {
                Timers.ClearAllTimersForObject(Component);
            }
        }
    }
    if (ZE_DisableInputHook)
    {
        ZE_DisableInputHook(*this, nullptr);
    }
}

// ---- Ticking ----

void AActor::Tick(float /*DeltaSeconds*/) {}

void AActor::TickActor(float DeltaTime, ELevelTick /*TickType*/, FActorTickFunction& /*ThisTickFunction*/)
{
    // Stops a tick that arrives after destruction has started from reaching the overridable Tick.
    if (IsValid(this) && !bActorIsBeingDestroyed)
    {
        Tick(DeltaTime);
    }
}

void AActor::SetActorTickEnabled(bool bEnabled)
{
    if (!IsTemplate() && PrimaryActorTick.bCanEverTick)
    {
        PrimaryActorTick.SetTickFunctionEnable(bEnabled);
    }
}

void AActor::SetActorTickInterval(float TickInterval)
{
    PrimaryActorTick.UpdateTickIntervalAndCoolDown(TickInterval);
}

void AActor::AddTickPrerequisiteActor(AActor* PrerequisiteActor)
{
    // Both sides must be able to tick; otherwise the call is silently ignored. The Remove methods
    // don't ask for this, so a link can still be dropped after bCanEverTick has been turned off.
    if (PrimaryActorTick.bCanEverTick && PrerequisiteActor && PrerequisiteActor->PrimaryActorTick.bCanEverTick)
    {
        PrimaryActorTick.AddPrerequisite(PrerequisiteActor, PrerequisiteActor->PrimaryActorTick);
    }
}

void AActor::AddTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent)
{
    if (PrimaryActorTick.bCanEverTick && PrerequisiteComponent && PrerequisiteComponent->PrimaryComponentTick.bCanEverTick)
    {
        PrimaryActorTick.AddPrerequisite(PrerequisiteComponent, PrerequisiteComponent->PrimaryComponentTick);
    }
}

void AActor::RemoveTickPrerequisiteActor(AActor* PrerequisiteActor)
{
    if (PrerequisiteActor)
    {
        PrimaryActorTick.RemovePrerequisite(PrerequisiteActor, PrerequisiteActor->PrimaryActorTick);
    }
}

void AActor::RemoveTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent)
{
    if (PrerequisiteComponent)
    {
        PrimaryActorTick.RemovePrerequisite(PrerequisiteComponent, PrerequisiteComponent->PrimaryComponentTick);
    }
}

void AActor::RegisterAllActorTickFunctions(bool bRegister, bool bDoComponents)
{
    if (bRegister)
    {
        // bCanEverTick is read at this moment, so it has to be set before BeginPlay; setting it
        // later has no effect until the functions are registered again.
        if (PrimaryActorTick.bCanEverTick && !IsTemplate())
        {
            PrimaryActorTick.Target = this;
            PrimaryActorTick.ZE_RegisterWithStartState(WorldPrivate);
        }
    }
    else
    {
        PrimaryActorTick.UnRegisterTickFunction();
    }
    if (bDoComponents)
    {
        for (UActorComponent* Component : OwnedComponents)
        {
            if (Component)
            {
                Component->RegisterAllComponentTickFunctions(bRegister);
            }
        }
    }
}

// ---- Transform ----

bool AActor::SetRootComponent(USceneComponent* NewRootComponent)
{
    // The owner test applies only to a real component: null is accepted and leaves the actor
    // without a root.
    if (NewRootComponent && NewRootComponent->GetOwner() != this)
    {
        UE_LOG(LogActor, Warning, TEXT("%s: the root component must belong to the actor"), *GetName());
        return false;
    }
    // Just swaps the pointer. The former root is neither detached nor destroyed and remains among
    // the owned components.
    RootComponent = NewRootComponent;
    return true;
}

FVector AActor::GetActorLocation() const
{
    return RootComponent ? RootComponent->GetComponentLocation() : FVector::ZeroVector;
}

FRotator AActor::GetActorRotation() const
{
    return RootComponent ? RootComponent->GetComponentRotation() : FRotator::ZeroRotator;
}

FQuat AActor::GetActorQuat() const
{
    return RootComponent ? RootComponent->GetComponentQuat() : FQuat::Identity;
}

FVector AActor::GetActorScale3D() const
{
    // The neutral scale is one, not zero, so that multiplying by it changes nothing.
    return RootComponent ? RootComponent->GetComponentScale() : FVector::OneVector;
}

FTransform AActor::GetActorTransform() const
{
    return RootComponent ? RootComponent->GetComponentTransform() : FTransform();
}

FVector AActor::GetActorForwardVector() const
{
    return GetActorTransform().GetUnitAxis(EAxis::X);
}

FVector AActor::GetActorRightVector() const
{
    return GetActorTransform().GetUnitAxis(EAxis::Y);
}

FVector AActor::GetActorUpVector() const
{
    return GetActorTransform().GetUnitAxis(EAxis::Z);
}

// The result tells only whether there was a root to move. A sweep that stops early still returns
// true; pass OutSweepHitResult to learn of the hit.
bool AActor::SetActorLocation(const FVector& NewLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    if (!RootComponent)
    {
        return false;
    }
    RootComponent->SetWorldLocation(NewLocation, bSweep, OutSweepHitResult, Teleport);
    return true;
}

bool AActor::SetActorRotation(FRotator NewRotation, ETeleportType Teleport)
{
    if (!RootComponent)
    {
        return false;
    }
    // Rotations set this way are never swept, so there is no hit to report.
    RootComponent->SetWorldRotation(NewRotation, false, nullptr, Teleport);
    return true;
}

bool AActor::SetActorRotation(const FQuat& NewRotation, ETeleportType Teleport)
{
    if (!RootComponent)
    {
        return false;
    }
    RootComponent->SetWorldRotation(NewRotation, false, nullptr, Teleport);
    return true;
}

bool AActor::SetActorLocationAndRotation(FVector NewLocation, FRotator NewRotation, bool bSweep, FHitResult* OutSweepHitResult,
                                         ETeleportType Teleport)
{
    if (!RootComponent)
    {
        return false;
    }
    RootComponent->SetWorldLocationAndRotation(NewLocation, NewRotation, bSweep, OutSweepHitResult, Teleport);
    return true;
}

bool AActor::SetActorTransform(const FTransform& NewTransform, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    if (!RootComponent)
    {
        return false;
    }
    RootComponent->SetWorldTransform(NewTransform, bSweep, OutSweepHitResult, Teleport);
    return true;
}

void AActor::SetActorScale3D(FVector NewScale3D)
{
    if (RootComponent)
    {
        RootComponent->SetWorldScale3D(NewScale3D);
    }
}

// Unlike the setters above, the offset and rotation adders return nothing, so without a root the
// change is dropped without notice.
void AActor::AddActorWorldOffset(FVector DeltaLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    if (RootComponent)
    {
        RootComponent->AddWorldOffset(DeltaLocation, bSweep, OutSweepHitResult, Teleport);
    }
}

void AActor::AddActorWorldRotation(FRotator DeltaRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    if (RootComponent)
    {
        RootComponent->AddWorldRotation(DeltaRotation, bSweep, OutSweepHitResult, Teleport);
    }
}

void AActor::AddActorLocalOffset(FVector DeltaLocation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    if (RootComponent)
    {
        RootComponent->AddLocalOffset(DeltaLocation, bSweep, OutSweepHitResult, Teleport);
    }
}

void AActor::AddActorLocalRotation(FRotator DeltaRotation, bool bSweep, FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
    if (RootComponent)
    {
        RootComponent->AddLocalRotation(DeltaRotation, bSweep, OutSweepHitResult, Teleport);
    }
}

FVector AActor::GetVelocity() const
{
    return RootComponent ? RootComponent->GetComponentVelocity() : FVector::ZeroVector;
}

bool AActor::AttachToActor(AActor* ParentActor, const FAttachmentTransformRules& AttachmentRules, FName SocketName)
{
    // Both actors need a root, as the link is made between the two root components.
    if (!RootComponent || !ParentActor || !ParentActor->GetRootComponent())
    {
        return false;
    }
    return RootComponent->AttachToComponent(ParentActor->GetRootComponent(), AttachmentRules, SocketName);
}

bool AActor::AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& AttachmentRules, FName SocketName)
{
    return RootComponent && Parent && RootComponent->AttachToComponent(Parent, AttachmentRules, SocketName);
}

void AActor::DetachFromActor(const FDetachmentTransformRules& DetachmentRules)
{
    if (RootComponent)
    {
        RootComponent->DetachFromComponent(DetachmentRules);
    }
}

AActor* AActor::GetAttachParentActor() const
{
    return RootComponent ? RootComponent->GetAttachParentActor() : nullptr;
}

void AActor::SetActorHiddenInGame(bool bNewHidden)
{
    // Only records the flag; nothing is passed on to the components here.
    bHidden = bNewHidden;
}

// ---- Components ----

UActorComponent* AActor::FindComponentByClass(const UClass* ComponentClass) const
{
    if (!ComponentClass)
    {
        return nullptr;
    }
    // Returns the first match in list order. IsA also accepts subclasses, so asking for a base
    // class may yield any component derived from it.
    for (UActorComponent* Component : OwnedComponents)
    {
        if (IsValid(Component) && Component->IsA(ComponentClass))
        {
            return Component;
        }
    }
    return nullptr;
}

void AActor::AddInstanceComponent(UActorComponent* Component)
{
    if (Component)
    {
        InstanceComponents.AddUnique(Component);
        // A component that belongs to another actor is listed as an instance but kept out of
        // OwnedComponents, so this actor's play and tick loops don't drive it.
        if (Component->GetOwner() == this)
        {
            OwnedComponents.AddUnique(Component);
        }
    }
}

void AActor::RemoveInstanceComponent(UActorComponent* Component)
{
    InstanceComponents.RemoveSingle(Component);
}

void AActor::ClearInstanceComponents(bool bDestroyComponents)
{
    // DestroyComponent calls back into RemoveInstanceComponent on the owner, so the list is copied
    // and emptied first and the loop runs over the copy.
    const TArray<TObjectPtr<UActorComponent>> Components = InstanceComponents;
    InstanceComponents.Empty();
    if (bDestroyComponents)
    {
        for (UActorComponent* Component : Components)
        {
            if (Component)
            {
                Component->DestroyComponent();
            }
        }
    }
}

void AActor::AddOwnedComponent(UActorComponent* Component)
{
    if (Component)
    {
        OwnedComponents.AddUnique(Component);
    }
}

void AActor::RemoveOwnedComponent(UActorComponent* Component)
{
    // One removal is enough, because entries go in through AddUnique.
    OwnedComponents.RemoveSingle(Component);
}

void AActor::RegisterAllComponents()
{
    if (!WorldPrivate)
    {
        return;
    }
    const TArray<TObjectPtr<UActorComponent>> Components = OwnedComponents;
    for (UActorComponent* Component : Components)
    {
        // Components with bAutoRegister off wait for an explicit RegisterComponent. Those
        // registered already are skipped, so repeated calls are fine.
        if (IsValid(Component) && Component->bAutoRegister && !Component->IsRegistered())
        {
            Component->RegisterComponentWithWorld(WorldPrivate);
        }
    }
}

void AActor::UnregisterAllComponents()
{
    const TArray<TObjectPtr<UActorComponent>> Components = OwnedComponents;
    for (UActorComponent* Component : Components)
    {
        if (Component && Component->IsRegistered())
        {
            Component->UnregisterComponent();
        }
    }
}

// Unites the bounds of the registered primitives, leaving out those without collision unless
// bNonColliding is true. If none qualifies, the box stays invalid, and callers must test IsValid
// as GetActorBounds does.
FBox AActor::GetComponentsBoundingBox(bool bNonColliding) const
{
    FBox Box(ForceInit);
    for (UActorComponent* Component : OwnedComponents)
    {
        UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Component);
        if (IsValid(Primitive) && Primitive->IsRegistered() && (bNonColliding || Primitive->IsCollisionEnabled()))
        {
            // Bounds may lag behind the component, so they are refreshed before being read.
            Primitive->UpdateBoundsIfStale();
            Box += Primitive->Bounds.GetBox();
        }
    }
    return Box;
}

void AActor::GetActorBounds(bool bOnlyCollidingComponents, FVector& Origin, FVector& BoxExtent) const
{
    // The two flags have opposite senses, hence the negation.
    const FBox Box = GetComponentsBoundingBox(!bOnlyCollidingComponents);
    if (Box.IsValid)
    {
        Box.GetCenterAndExtents(Origin, BoxExtent);
    }
    else
    {
        Origin = GetActorLocation();
        BoxExtent = FVector::ZeroVector;
    }
}

void AActor::GetSimpleCollisionCylinder(float& CollisionRadius, float& CollisionHalfHeight) const
{
    if (const UCapsuleComponent* Capsule = Cast<UCapsuleComponent>(RootComponent.Get()))
    {
        Capsule->GetScaledCapsuleSize(CollisionRadius, CollisionHalfHeight);
        return;
    }
    FVector Origin;
    FVector Extent;
    GetActorBounds(false, Origin, Extent);
    // The radius is the half diagonal in XY, so the cylinder encloses the box: extents (3, 4, 10)
    // give radius 5 and half height 10. The box's centre is discarded, though it need not match
    // the actor's location.
    CollisionRadius = float(FVector2D(Extent.X, Extent.Y).Size());
    CollisionHalfHeight = float(Extent.Z);
}

float AActor::GetSimpleCollisionHalfHeight() const
{
    float Radius = 0.f;
    float HalfHeight = 0.f;
    // Goes through the virtual method, so a subclass that overrides the cylinder changes this
    // height and the radius below together.
    GetSimpleCollisionCylinder(Radius, HalfHeight);
    return HalfHeight;
}

float AActor::GetSimpleCollisionRadius() const
{
    float Radius = 0.f;
    float HalfHeight = 0.f;
    GetSimpleCollisionCylinder(Radius, HalfHeight);
    return Radius;
}

// ---- Input ----

void AActor::EnableInput(APlayerController* PlayerController)
{
    // Does nothing until the hook has been filled.
    if (ZE_EnableInputHook)
    {
        ZE_EnableInputHook(*this, PlayerController);
    }
}

void AActor::DisableInput(APlayerController* PlayerController)
{
    if (ZE_DisableInputHook)
    {
        ZE_DisableInputHook(*this, PlayerController);
    }
}
