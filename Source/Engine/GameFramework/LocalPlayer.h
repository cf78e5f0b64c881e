// One player on this machine: a controller id, its player controller in the current world and
// its local-player subsystems. Made by UGameInstance::CreateLocalPlayer; player 0 exists from
// start-up and lives across level changes.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String.h"
#include "GameFramework/LocalPlayerSubsystem.h"
#include "GameFramework/Subsystem.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"

class APlayerController;
class UGameInstance;
class UGameViewportClient;
class UWorld;

class ULocalPlayer : public UObject
{
public:
    GENERATED_BODY(ULocalPlayer, UObject)
    ULocalPlayer();

    int32 GetControllerId() const { return ControllerId; }
    void SetControllerId(int32 NewControllerId) { ControllerId = NewControllerId; }
    // Its position in the game instance's list (the player index), or INDEX_NONE.
    int32 GetLocalPlayerIndex() const;
    UGameInstance* GetGameInstance() const;
    UWorld* GetWorld() const override;
    APlayerController* GetPlayerController(const UWorld* InWorld) const;

    template <class T> T* GetSubsystem() const { return SubsystemCollection.GetSubsystem<T>(); }
    template <class T> static T* GetSubsystem(const ULocalPlayer* LocalPlayer)
    {
        return LocalPlayer ? LocalPlayer->GetSubsystem<T>() : nullptr;
    }
    template <class T> TArray<T*> GetSubsystemArrayCopy() const { return SubsystemCollection.GetSubsystemArrayCopy<T>(); }

    // Added to the game instance: creates its subsystems.
    virtual void PlayerAdded(UGameViewportClient* InViewportClient, int32 InControllerId);
    // Removed: deinitialises its subsystems.
    virtual void PlayerRemoved();
    // Spawns this player's controller (and pawn) in InWorld through ZE_SpawnPlayActorHook.
    virtual bool SpawnPlayActor(const FString& URL, FString& OutError, UWorld* InWorld);

    // Set by the game framework when the controller is spawned; null between worlds.
    TObjectPtr<APlayerController> PlayerController;
    TObjectPtr<UGameViewportClient> ViewportClient;

    // Hooks the game-framework area fills.
    // Login, SpawnPlayerController, PostLogin, RestartPlayer; sets PlayerController.
    static inline bool (*ZE_SpawnPlayActorHook)(ULocalPlayer& Player, UWorld& World, const FString& URL, FString& OutError) = nullptr;
    // RemoveLocalPlayer: destroys the player's controller and its pawn.
    static inline void (*ZE_DestroyPlayActorsHook)(ULocalPlayer& Player) = nullptr;

private:
    FSubsystemCollection<ULocalPlayerSubsystem> SubsystemCollection;
    int32 ControllerId = 0;
};
