/*
 * Takes a component through registration, initialisation, play and destruction, in step with its
 * owner. A component joins its owner's list when its properties are initialised, and from then on
 * the actor's loops drive it; one registered later catches up inside RegisterComponentWithWorld.
 * DestroyComponent walks the same path backwards. The tick function can be registered only while
 * the component itself is.
 */
#include "GameFramework/ActorComponent.h"

#include "GameFramework/Actor.h"
#include "GameFramework/TimerManager.h"
#include "GameFramework/World.h"
#include "UObject/Class.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(UActorComponent, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(bAutoActivate)
ZE_PROPERTY(bAutoRegister)
ZE_PROPERTY(bWantsInitializeComponent)
ZE_END_REFLECT()

UActorComponent::UActorComponent()
{
    PrimaryComponentTick.TickGroup = TG_DuringPhysics;
    PrimaryComponentTick.bCanEverTick = false;
    PrimaryComponentTick.bStartWithTickEnabled = true;
    // Searches up the outer chain, so the owner need not be the direct outer, and is null when no
    // actor is found.
    OwnerPrivate = GetTypedOuter<AActor>();
}

void UActorComponent::PostInitProperties()
{
    Super::PostInitProperties();
    if (OwnerPrivate)
    {
        OwnerPrivate->AddOwnedComponent(this);
    }
}

void UActorComponent::BeginDestroy()
{
    // The tick function is a member of this object, so it must leave the tick system before the
    // object goes away.
    PrimaryComponentTick.UnRegisterTickFunction();
    Super::BeginDestroy();
}

UWorld* UActorComponent::GetWorld() const
{
    // The world is stored only while registered; before and after that, the owner's world answers.
    if (WorldPrivate)
    {
        return WorldPrivate;
    }
    return OwnerPrivate ? OwnerPrivate->GetWorld() : nullptr;
}

void UActorComponent::RegisterComponent()
{
    RegisterComponentWithWorld(OwnerPrivate ? OwnerPrivate->GetWorld() : nullptr);
}

void UActorComponent::RegisterComponentWithWorld(UWorld* InWorld)
{
    // Refuses a component under destruction, so callbacks run by DestroyComponent can't register
    // it again.
    if (bRegistered || !InWorld || bIsBeingDestroyed || IsTemplate())
    {
        return;
    }
    // Both are set before OnRegister, so overrides can already use GetWorld and see the component
    // as registered.
    WorldPrivate = InWorld;
    bRegistered = true;
    OnRegister();

    // Before the owner is initialised this is skipped, and ZE_InitializeComponents does the work
    // later for all registered components together.
    if (OwnerPrivate && OwnerPrivate->IsActorInitialized())
    {
        if (bAutoActivate && !bIsActive)
        {
            bIsActive = true;
        }
        if (bWantsInitializeComponent && !bHasBeenInitialized)
        {
            InitializeComponent();
        }
    }
    // Registered at run time on an actor already in play: begins play at once.
    if (OwnerPrivate && (OwnerPrivate->HasActorBegunPlay() || OwnerPrivate->IsActorBeginningPlay()) && !bHasBegunPlay)
    {
        RegisterAllComponentTickFunctions(true);
        BeginPlay();
    }
}

void UActorComponent::UnregisterComponent()
{
    if (!bRegistered)
    {
        return;
    }
    if (bHasBegunPlay)
    {
        EndPlay(EEndPlayReason::RemovedFromWorld);
    }
    // Needed even after EndPlay, since an override may not call Super.
    RegisterAllComponentTickFunctions(false);
    OnUnregister();
    bRegistered = false;
    // Cleared last, so that OnUnregister can still reach the world it was registered with.
    WorldPrivate = nullptr;
}

void UActorComponent::OnRegister() {}

void UActorComponent::OnUnregister() {}

void UActorComponent::OnComponentDestroyed(bool /*bDestroyingHierarchy*/) {}

void UActorComponent::DestroyComponent(bool /*bPromoteChildren*/)
{
    if (bIsBeingDestroyed)
    {
        return;
    }
    // Raised first, so that a nested call from EndPlay or another callback returns at once.
    bIsBeingDestroyed = true;
    if (bHasBegunPlay)
    {
        // Sent here so the reason is Destroyed; the base EndPlay clears bHasBegunPlay, and
        // UnregisterComponent then doesn't send a second one.
        EndPlay(EEndPlayReason::Destroyed);
    }
    if (bHasBeenInitialized)
    {
        UninitializeComponent();
    }
    if (UWorld* World = GetWorld())
    {
        World->GetTimerManager().ClearAllTimersForObject(this);
    }
    UnregisterComponent();
    OnComponentDestroyed(false);
    if (OwnerPrivate)
    {
        // The component leaves both lists before it is marked, so the owner's later loops no
        // longer meet it.
        OwnerPrivate->RemoveInstanceComponent(this);
        OwnerPrivate->RemoveOwnedComponent(this);
    }
    MarkAsGarbage();
}

void UActorComponent::BeginPlay()
{
    // Overrides must call Super, or the owner will take the component for one that hasn't begun
    // and will send it no EndPlay.
    bHasBegunPlay = true;
}

void UActorComponent::EndPlay(const EEndPlayReason::Type /*EndPlayReason*/)
{
    bHasBegunPlay = false;
    RegisterAllComponentTickFunctions(false);
}

void UActorComponent::InitializeComponent()
{
    bHasBeenInitialized = true;
}

void UActorComponent::UninitializeComponent()
{
    bHasBeenInitialized = false;
}

void UActorComponent::TickComponent(float /*DeltaTime*/, ELevelTick /*TickType*/, FActorComponentTickFunction* /*ThisTickFunction*/) {}

void UActorComponent::SetComponentTickEnabled(bool bEnabled)
{
    if (PrimaryComponentTick.bCanEverTick && !IsTemplate())
    {
        PrimaryComponentTick.SetTickFunctionEnable(bEnabled);
    }
}

void UActorComponent::SetComponentTickInterval(float TickInterval)
{
    PrimaryComponentTick.UpdateTickIntervalAndCoolDown(TickInterval);
}

void UActorComponent::AddTickPrerequisiteActor(AActor* PrerequisiteActor)
{
    if (PrimaryComponentTick.bCanEverTick && PrerequisiteActor && PrerequisiteActor->PrimaryActorTick.bCanEverTick)
    {
        PrimaryComponentTick.AddPrerequisite(PrerequisiteActor, PrerequisiteActor->PrimaryActorTick);
    }
}

void UActorComponent::AddTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent)
{
    if (PrimaryComponentTick.bCanEverTick && PrerequisiteComponent && PrerequisiteComponent->PrimaryComponentTick.bCanEverTick)
    {
        PrimaryComponentTick.AddPrerequisite(PrerequisiteComponent, PrerequisiteComponent->PrimaryComponentTick);
    }
}

void UActorComponent::RemoveTickPrerequisiteActor(AActor* PrerequisiteActor)
{
    if (PrerequisiteActor)
    {
        PrimaryComponentTick.RemovePrerequisite(PrerequisiteActor, PrerequisiteActor->PrimaryActorTick);
    }
}

void UActorComponent::RemoveTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent)
{
    if (PrerequisiteComponent)
    {
        PrimaryComponentTick.RemovePrerequisite(PrerequisiteComponent, PrerequisiteComponent->PrimaryComponentTick);
    }
}

void UActorComponent::RegisterAllComponentTickFunctions(bool bRegister)
{
    if (bRegister)
    {
        // bRegistered is required, so RegisterComponentWithWorld has to set it before asking for
        // ticks.
        if (PrimaryComponentTick.bCanEverTick && !IsTemplate() && bRegistered)
        {
            PrimaryComponentTick.Target = this;
            PrimaryComponentTick.ZE_RegisterWithStartState(GetWorld());
        }
    }
    else
    {
        PrimaryComponentTick.UnRegisterTickFunction();
    }
}

void UActorComponent::Activate(bool bReset)
{
    // bReset repeats the activation on an active component, which turns its tick back on if it had
    // been disabled separately.
    if (bReset || !bIsActive)
    {
        SetComponentTickEnabled(true);
        bIsActive = true;
    }
}

void UActorComponent::Deactivate()
{
    if (bIsActive)
    {
        // Has no effect on a component that can't tick, but bIsActive still changes.
        SetComponentTickEnabled(false);
        bIsActive = false;
    }
}

void UActorComponent::SetActive(bool bNewActive, bool bReset)
{
    if (bNewActive)
    {
        Activate(bReset);
    }
    else
    {
        // bReset plays no part when deactivating.
        Deactivate();
    }
}
