/*
 * Ties a player to the game instance that owns it and answers index and world queries through that
 * owner. PlayerAdded starts the player's subsystems and PlayerRemoved ends them, so the two calls
 * belong in a pair. Spawning the controller is passed on to a hook, which keeps this code free of
 * the controller's class.
 */
#include "GameFramework/LocalPlayer.h"

#include "GameFramework/GameInstance.h"
#include "GameFramework/World.h"
#include "UObject/Casts.h"
#include "UObject/Class.h"
#include "UObject/WeakObjectPtr.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(ULocalPlayer, "/Script/Engine", nullptr, CLASS_None)
ZE_END_REFLECT()

namespace
{
// The controller's class is not known here; its object identity is enough to ask for its world.
UObject* AsObject(APlayerController* PlayerController)
{
    // A static_cast would not compile here, because APlayerController is only forward declared.
    return TWeakObjectPtr<APlayerController>(PlayerController).ZE_GetWeak().Get();
}
} // namespace

ULocalPlayer::ULocalPlayer() = default;

int32 ULocalPlayer::GetLocalPlayerIndex() const
{
    const UGameInstance* GameInstance = GetGameInstance();
    // The const_cast only makes the pointer match the list's element type for the search; the
    // player is not changed.
    return GameInstance ? GameInstance->GetLocalPlayers().IndexOfByKey(const_cast<ULocalPlayer*>(this)) : INDEX_NONE;
}

UGameInstance* ULocalPlayer::GetGameInstance() const
{
    return Cast<UGameInstance>(GetOuter());
}

UWorld* ULocalPlayer::GetWorld() const
{
    const UGameInstance* GameInstance = GetGameInstance();
    return GameInstance ? GameInstance->GetWorld() : nullptr;
}

APlayerController* ULocalPlayer::GetPlayerController(const UWorld* InWorld) const
{
    UObject* Controller = AsObject(PlayerController);
    if (!Controller)
    {
        return nullptr;
    }
    // A null InWorld accepts a controller in whatever world it is; otherwise one belonging to
    // another world gives null.
    return (!InWorld || Controller->GetWorld() == InWorld) ? PlayerController.Get() : nullptr;
}

void ULocalPlayer::PlayerAdded(UGameViewportClient* InViewportClient, int32 InControllerId)
{
    // Both fields are set before the subsystems start, so a subsystem can already read them while
    // it initialises.
    ViewportClient = InViewportClient;
    ControllerId = InControllerId;
    SubsystemCollection.Initialize(this);
}

void ULocalPlayer::PlayerRemoved()
{
    SubsystemCollection.Deinitialize();
}

bool ULocalPlayer::SpawnPlayActor(const FString& URL, FString& OutError, UWorld* InWorld)
{
    if (!InWorld)
    {
        OutError = TEXT("No world to spawn the player in");
        return false;
    }
    // The hook starts as null, so a missing one is reported as an ordinary failure.
    if (!ZE_SpawnPlayActorHook)
    {
        OutError = TEXT("No game framework to spawn a player controller");
        return false;
    }
    return ZE_SpawnPlayActorHook(*this, *InWorld, URL, OutError);
}
