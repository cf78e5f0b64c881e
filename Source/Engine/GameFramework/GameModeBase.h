// The rules of a level, spawned first by the level start (the level file names its class) and
// set as the world's AuthorityGameMode. Each local player goes through Login (which calls
// SpawnPlayerController), PostLogin and RestartPlayer: a pawn of DefaultPawnClass is spawned
// at the first APlayerStart, or the origin, and possessed. At level start this happens before
// the world's BeginPlay, so the pawn's OnPossess comes first. StartPlay runs inside the world's
// BeginPlay, after the subsystems' OnWorldBeginPlay and before the actors' BeginPlay.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Rotator.h"
#include "Core/String.h"
#include "Core/Transform.h"
#include "GameFramework/Actor.h"
#include "UObject/SubclassOf.h"

class AController;
class APawn;
class APlayerController;
class APlayerStart;
class ULocalPlayer;
class UWorld;

enum ENetRole : uint8
{
    ROLE_None,
    ROLE_SimulatedProxy,
    ROLE_AutonomousProxy,
    ROLE_Authority,
    ROLE_MAX,
};

class AGameModeBase : public AActor
{
public:
    GENERATED_BODY(AGameModeBase, AActor)
    AGameModeBase();

    // ---- Level start ----
    // Called by the level start right after the game mode spawned.
    virtual void InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage);
    // Begins play on the world's actors (through the world settings).
    virtual void StartPlay();
    virtual bool HasMatchStarted() const { return bMatchStarted; }

    // ---- Players ----
    // Spawns the player's controller; null with ErrorMessage set on failure.
    virtual APlayerController* Login(ULocalPlayer* NewPlayer, ENetRole InRemoteRole, const FString& Portal, const FString& Options,
                                     FString& ErrorMessage);
    // Picks the start spot for the portal; returns an error message, empty on success.
    virtual FString InitNewPlayer(APlayerController* NewPlayerController, const FString& Options, const FString& Portal = FString());
    virtual APlayerController* SpawnPlayerController(ENetRole InRemoteRole, const FString& Options);
    virtual APlayerController* SpawnPlayerControllerCommon(ENetRole InRemoteRole, FVector const& SpawnLocation,
                                                           FRotator const& SpawnRotation,
                                                           TSubclassOf<APlayerController> InPlayerControllerClass);
    // Counts the player and calls HandleStartingNewPlayer.
    virtual void PostLogin(APlayerController* NewPlayer);
    // RestartPlayer by default.
    virtual void HandleStartingNewPlayer(APlayerController* NewPlayer);
    virtual void Logout(AController* Exiting);
    virtual int32 GetNumPlayers();

    // ---- Pawns ----
    virtual void RestartPlayer(AController* NewPlayer);
    virtual void RestartPlayerAtPlayerStart(AController* NewPlayer, AActor* StartSpot);
    virtual void RestartPlayerAtTransform(AController* NewPlayer, const FTransform& SpawnTransform);
    virtual APawn* SpawnDefaultPawnFor(AController* NewPlayer, AActor* StartSpot);
    virtual APawn* SpawnDefaultPawnAtTransform(AController* NewPlayer, const FTransform& SpawnTransform);
    virtual void FinishRestartPlayer(AController* NewPlayer, const FRotator& StartRotation);
    virtual void FailedToRestartPlayer(AController* NewPlayer);
    virtual UClass* GetDefaultPawnClassForController(AController* InController);
    // A player start whose tag is IncomingName, else the controller's start spot, else
    // ChoosePlayerStart.
    virtual AActor* FindPlayerStart(AController* Player, const FString& IncomingName = FString());
    // The first APlayerStart in the world's actor list, or null.
    virtual AActor* ChoosePlayerStart(AController* Player);
    // True when login chose a start spot that still exists.
    virtual bool ShouldSpawnAtStartSpot(AController* Player);

    TSubclassOf<APlayerController> PlayerControllerClass;
    TSubclassOf<APawn> DefaultPawnClass;
    bool bPauseable = true;
    FString OptionsString;

protected:
    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    int32 NumPlayers = 0;
    bool bMatchStarted = false;
};
