/*
 * Decides which worlds a world subsystem may live in and lets it find its world, which is its
 * outer object. The world type is tested both by the subsystem's own creation check and by the
 * collection's class filter, and both go through the same virtual, so an override changes both.
 */
#include "GameFramework/WorldSubsystem.h"

#include "GameFramework/World.h"
#include "UObject/Casts.h"
#include "UObject/Class.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(UWorldSubsystem, "/Script/Engine", nullptr, CLASS_Abstract)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UTickableWorldSubsystem, "/Script/Engine", nullptr, CLASS_Abstract)
ZE_END_REFLECT()

UWorld* UWorldSubsystem::GetWorld() const
{
    return Cast<UWorld>(GetOuter());
}

UWorld& UWorldSubsystem::GetWorldRef() const
{
    UWorld* World = GetWorld();
    // Callers of the reference form must have a world as outer; use GetWorld where null is
    // possible.
    check(World);
    return *World;
}

bool UWorldSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    const UWorld* World = Cast<UWorld>(Outer);
    return World && DoesSupportWorldType(World->WorldType);
}

bool UWorldSubsystem::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
    return WorldType == EWorldType::Game || WorldType == EWorldType::Editor || WorldType == EWorldType::PIE;
}

void UTickableWorldSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    bInitialized = true;
}

void UTickableWorldSubsystem::Deinitialize()
{
    bInitialized = false;
    Super::Deinitialize();
}

bool FWorldSubsystemCollection::ZE_AcceptsClass(const UClass* /*SubsystemClass*/, const USubsystem* DefaultObject) const
{
    const UWorld* World = Cast<UWorld>(GetOuter());
    // The cast is unchecked: DefaultObject must be a non-null UWorldSubsystem.
    const UWorldSubsystem* Defaults = static_cast<const UWorldSubsystem*>(DefaultObject);
    return World && Defaults->DoesSupportWorldType(World->WorldType);
}
