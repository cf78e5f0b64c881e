// Actors and components that record what happens to them, for the world, tick and actor tests.
#pragma once

#include "Core/Function.h"
#include "Core/String.h"
#include "GameFramework/Actor.h"
#include "GameFramework/ActorComponent.h"
#include "GameFramework/SceneComponent.h"

namespace WorldTests
{
FString ReasonName(EEndPlayReason::Type Reason);

// Ticks every frame and records "<Name>.Tick".
class AWtTickActor : public AActor
{
public:
    GENERATED_BODY(AWtTickActor, AActor)
    AWtTickActor();

    void Tick(float DeltaSeconds) override;

    TFunction<void(AWtTickActor&)> OnTick;
    float LastDelta = 0.f;
    int32 TickCount = 0;
};

// Records "<Owner>.<Name>.BeginPlay/EndPlay(<reason>)/Tick".
class UWtLogComponent : public UActorComponent
{
public:
    GENERATED_BODY(UWtLogComponent, UActorComponent)
    UWtLogComponent();

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    float LastDelta = 0.f;
    int32 TickCount = 0;

private:
    FString Prefix() const;
};

// A root, a logging component, and a record of every step of its life.
class AWtLifecycleActor : public AActor
{
public:
    GENERATED_BODY(AWtLifecycleActor, AActor)
    AWtLifecycleActor();

    void PostInitializeComponents() override;
    void OnConstruction(const FTransform& Transform) override;
    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    USceneComponent* Root = nullptr;
    UWtLogComponent* Log = nullptr;
    int32 Health = 0;
    bool bComponentsRegisteredAtPostInit = false;
    int32 HealthAtBeginPlay = -1;
};
} // namespace WorldTests
