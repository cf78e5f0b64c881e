// Actors, a game mode, a pawn and a subsystem the level, loop and fixture tests place in their
// levels. Each records what happened to it, in order, in LoopTests::Events().
#pragma once

#include "Core/Array.h"
#include "Core/String.h"
#include "GameFramework/Actor.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/SceneComponent.h"
#include "GameFramework/WorldSettings.h"
#include "GameFramework/WorldSubsystem.h"

namespace LoopTests
{
// "PropA.BeginPlay", "GameMode.StartPlay", ...
TArray<FString>& Events();
void Record(const FString& Event);
int32 IndexOf(const TCHAR* Event);
// The test subsystem exists only in worlds made while this is set.
bool& SubsystemEnabled();
} // namespace LoopTests

class ALtProp : public AActor
{
public:
    GENERATED_BODY(ALtProp, AActor)
    ALtProp();

    void OnConstruction(const FTransform& Transform) override;
    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type Reason) override;
    void Tick(float DeltaSeconds) override;

    int32 Health = 1;
    FString Label;
    bool bRecordTicks = false;
    // What Health was when the construction script ran.
    int32 HealthAtConstruction = -1;
    TObjectPtr<USceneComponent> Tag;
};

class ALtPawn : public APawn
{
public:
    GENERATED_BODY(ALtPawn, APawn)
    ALtPawn() = default;

    void PossessedBy(AController* NewController) override;
    void BeginPlay() override;
};

class ALtGameMode : public AGameModeBase
{
public:
    GENERATED_BODY(ALtGameMode, AGameModeBase)
    ALtGameMode();

    void InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage) override;
    void StartPlay() override;

    FString InitOptions;
};

class ALtWorldSettings : public AWorldSettings
{
public:
    GENERATED_BODY(ALtWorldSettings, AWorldSettings)
    ALtWorldSettings() = default;

    int32 Marker = 0;
};

// Something to load asynchronously.
class ULtAsset : public UObject
{
public:
    GENERATED_BODY(ULtAsset, UObject)
    ULtAsset() = default;
};

class ULtWorldSubsystem : public UWorldSubsystem
{
public:
    GENERATED_BODY(ULtWorldSubsystem, UWorldSubsystem)
    ULtWorldSubsystem() = default;

    bool ShouldCreateSubsystem(UObject* Outer) const override;
    void OnWorldBeginPlay(UWorld& InWorld) override;
    void Deinitialize() override;
};
