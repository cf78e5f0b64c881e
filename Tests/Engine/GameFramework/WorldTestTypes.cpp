/*
 * Implements the actors and the component that write the lifecycle calls and ticks they override
 * into the shared Events log, so that a test can check what ran and in which order. Entries are
 * built from the object's name at the time of the call, and the component puts its owner's name in
 * front. The overrides also call Super, and the place of Record before or after that call decides
 * where the entry lands in the log.
 */
#include "WorldTestTypes.h"

#include "UObject/Class.h"
#include "WorldTestFixture.h"

namespace WorldTests
{
FString ReasonName(EEndPlayReason::Type Reason)
{
    switch (Reason)
    {
    case EEndPlayReason::Destroyed:
        return TEXT("Destroyed");
    case EEndPlayReason::LevelTransition:
        return TEXT("LevelTransition");
    case EEndPlayReason::EndPlayInEditor:
        return TEXT("EndPlayInEditor");
    case EEndPlayReason::RemovedFromWorld:
        return TEXT("RemovedFromWorld");
    case EEndPlayReason::Quit:
        return TEXT("Quit");
    }
    return TEXT("?");
}

ZE_BEGIN_REFLECT(AWtTickActor, nullptr, CLASS_None)
ZE_END_REFLECT()

AWtTickActor::AWtTickActor()
{
    PrimaryActorTick.bCanEverTick = true;
    USceneComponent* Root = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
    SetRootComponent(Root);
}

void AWtTickActor::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    Record(GetName() + TEXT(".Tick"));
    LastDelta = DeltaSeconds;
    ++TickCount;
    // The callback runs last, so it already sees this tick's log entry, LastDelta and TickCount;
    // an unset function is skipped.
    if (OnTick)
    {
        OnTick(*this);
    }
}

ZE_BEGIN_REFLECT(UWtLogComponent, nullptr, CLASS_None)
ZE_END_REFLECT()

UWtLogComponent::UWtLogComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
}

FString UWtLogComponent::Prefix() const
{
    // A component without an owner logs as "?.<Name>" instead of dereferencing null.
    return (GetOwner() ? GetOwner()->GetName() : FString(TEXT("?"))) + TEXT(".") + GetName();
}

void UWtLogComponent::BeginPlay()
{
    Super::BeginPlay();
    Record(Prefix() + TEXT(".BeginPlay"));
}

void UWtLogComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    // Recorded ahead of Super, the reverse of BeginPlay, so the entry precedes whatever the base
    // class does on ending play.
    Record(Prefix() + TEXT(".EndPlay(") + ReasonName(EndPlayReason) + TEXT(")"));
    Super::EndPlay(EndPlayReason);
}

void UWtLogComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    Record(Prefix() + TEXT(".Tick"));
    LastDelta = DeltaTime;
    ++TickCount;
}

ZE_BEGIN_REFLECT(AWtLifecycleActor, nullptr, CLASS_None)
ZE_PROPERTY(Health)
ZE_END_REFLECT()

AWtLifecycleActor::AWtLifecycleActor()
{
    Root = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
    SetRootComponent(Root);
    Log = CreateDefaultSubobject<UWtLogComponent>(TEXT("Log"));
}

void AWtLifecycleActor::PostInitializeComponents()
{
    Super::PostInitializeComponents();
    // Sampled in this hook because a later check could not tell when the two components became
    // registered.
    bComponentsRegisteredAtPostInit = Root->IsRegistered() && Log->IsRegistered();
    Record(GetName() + TEXT(".PostInitializeComponents"));
}

void AWtLifecycleActor::OnConstruction(const FTransform& Transform)
{
    Super::OnConstruction(Transform);
    Record(GetName() + TEXT(".OnConstruction"));
}

void AWtLifecycleActor::BeginPlay()
{
    Record(GetName() + TEXT(".BeginPlay.Before"));
    // Copied before Super::BeginPlay, so it holds the Health set by the time play began; it stays
    // at -1 until BeginPlay runs.
    HealthAtBeginPlay = Health;
    Super::BeginPlay();
    Record(GetName() + TEXT(".BeginPlay.After"));
}

void AWtLifecycleActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    Record(GetName() + TEXT(".EndPlay(") + ReasonName(EndPlayReason) + TEXT(").Before"));
    Super::EndPlay(EndPlayReason);
    Record(GetName() + TEXT(".EndPlay.After"));
}
} // namespace WorldTests
