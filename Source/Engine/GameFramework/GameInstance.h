// The one game instance of a run: made by the engine loop (or the test fixture) at start-up,
// it owns the game-instance subsystems and the local players, and survives level changes.
// ZE_Init registers its world context and calls Init, which creates the subsystems.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String.h"
#include "GameFramework/GameInstanceSubsystem.h"
#include "GameFramework/Subsystem.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"

class APlayerController;
class UEngine;
class UGameViewportClient;
class ULocalPlayer;
class UWorld;
struct FWorldContext;

class UGameInstance : public UObject
{
public:
    GENERATED_BODY(UGameInstance, UObject)
    UGameInstance();

    // Registers a Game world context with InEngine (GEngine when null), then calls Init.
    void ZE_Init(UEngine* InEngine = nullptr);
    // Shutdown, then drops the world context.
    void ZE_Shutdown();

    // Creates the game-instance subsystems; overrides call Super first.
    virtual void Init();
    // Removes the local players and deinitialises the subsystems in reverse order.
    virtual void Shutdown();

    // ---- Local players ----
    // ControllerId -1 takes the first free id. Fails (null, OutError set) when the id is taken.
    // With bSpawnPlayerController and a world in play, the player's controller is spawned now.
    ULocalPlayer* CreateLocalPlayer(int32 ControllerId, FString& OutError, bool bSpawnPlayerController);
    // Destroys the player's controller and pawn, then removes it.
    bool RemoveLocalPlayer(ULocalPlayer* ExistingPlayer);
    const TArray<TObjectPtr<ULocalPlayer>>& GetLocalPlayers() const { return LocalPlayers; }
    int32 GetNumLocalPlayers() const { return LocalPlayers.Num(); }
    ULocalPlayer* GetLocalPlayerByIndex(int32 Index) const;
    ULocalPlayer* GetFirstGamePlayer() const;
    ULocalPlayer* FindLocalPlayerFromControllerId(int32 ControllerId) const;
    APlayerController* GetFirstLocalPlayerController(const UWorld* World = nullptr) const;

    // ---- World ----
    // The current world of this game instance's context.
    UWorld* GetWorld() const override;
    FWorldContext* GetWorldContext() const { return WorldContext; }
    UEngine* GetEngine() const;
    UGameViewportClient* GetGameViewportClient() const;

    // ---- Subsystems ----
    template <class T> T* GetSubsystem() const { return SubsystemCollection.GetSubsystem<T>(); }
    template <class T> static T* GetSubsystem(const UGameInstance* GameInstance)
    {
        return GameInstance ? GameInstance->GetSubsystem<T>() : nullptr;
    }
    template <class T> TArray<T*> GetSubsystemArrayCopy() const { return SubsystemCollection.GetSubsystemArrayCopy<T>(); }
    const FSubsystemCollection<UGameInstanceSubsystem>& ZE_GetSubsystemCollection() const { return SubsystemCollection; }

private:
    FSubsystemCollection<UGameInstanceSubsystem> SubsystemCollection;
    TArray<TObjectPtr<ULocalPlayer>> LocalPlayers;
    FWorldContext* WorldContext = nullptr;
    UEngine* Engine = nullptr;
};
