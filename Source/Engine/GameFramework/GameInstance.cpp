/*
 * Ties local players and subsystems to a world context held by the engine. Start-up and shutdown
 * mirror each other: the context is set up before the subsystems and dropped after them, so
 * GetWorld can serve them throughout. A player enters the array before its controller is spawned
 * and leaves it after the destroy hook has run. Controller ids are independent of array positions.
 */
#include "GameFramework/GameInstance.h"

#include "GameFramework/Engine.h"
#include "GameFramework/LocalPlayer.h"
#include "GameFramework/World.h"
#include "UObject/Class.h"
#include "UObject/UObjectGlobals.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(UGameInstance, "/Script/Engine", nullptr, CLASS_None)
ZE_END_REFLECT()

UGameInstance::UGameInstance() = default;

void UGameInstance::ZE_Init(UEngine* InEngine)
{
    Engine = InEngine ? InEngine : GEngine;
    // An existing context is kept, so a repeated call adds no second one, though Init still runs
    // again.
    if (Engine && !WorldContext)
    {
        WorldContext = &Engine->CreateNewWorldContext(EWorldType::Game);
        WorldContext->OwningGameInstance = this;
    }
    Init();
}

void UGameInstance::ZE_Shutdown()
{
    // Players and subsystems go first, while GetWorld can still reach the world through the
    // context.
    Shutdown();
    if (Engine && WorldContext)
    {
        Engine->ZE_DestroyWorldContext(*WorldContext);
    }
    WorldContext = nullptr;
}

void UGameInstance::Init()
{
    SubsystemCollection.Initialize(this);
}

void UGameInstance::Shutdown()
{
    // Works from the back. A null entry is popped directly, because RemoveLocalPlayer refuses it
    // and the loop would never end. The subsystems are still up while controllers and pawns are
    // destroyed.
    while (!LocalPlayers.IsEmpty())
    {
        ULocalPlayer* Player = LocalPlayers.Last();
        if (!Player || !RemoveLocalPlayer(Player))
        {
            LocalPlayers.Pop();
        }
    }
    SubsystemCollection.Deinitialize();
}

ULocalPlayer* UGameInstance::CreateLocalPlayer(int32 ControllerId, FString& OutError, bool bSpawnPlayerController)
{
    // Any negative id asks for the lowest free one: with 0, 1 and 3 taken, the loop stops at 2.
    if (ControllerId < 0)
    {
        ControllerId = 0;
        while (FindLocalPlayerFromControllerId(ControllerId))
        {
            ++ControllerId;
        }
    }
    else if (FindLocalPlayerFromControllerId(ControllerId))
    {
        OutError = FString::Printf(TEXT("A local player already exists for controller ID %d"), ControllerId);
        return nullptr;
    }

    UEngine* TheEngine = GetEngine();
    UClass* PlayerClass = TheEngine && TheEngine->LocalPlayerClass ? TheEngine->LocalPlayerClass : ULocalPlayer::StaticClass();
    ULocalPlayer* NewPlayer = NewObject<ULocalPlayer>(this, PlayerClass);
    LocalPlayers.Add(NewPlayer);
    NewPlayer->PlayerAdded(GetGameViewportClient(), ControllerId);

    if (bSpawnPlayerController)
    {
        // Without a world no controller is spawned and the player is still returned. A failed
        // spawn takes the player out of the array again before returning null.
        if (UWorld* World = GetWorld())
        {
            if (!NewPlayer->SpawnPlayActor(FString(), OutError, World))
            {
                RemoveLocalPlayer(NewPlayer);
                return nullptr;
            }
        }
    }
    return NewPlayer;
}

bool UGameInstance::RemoveLocalPlayer(ULocalPlayer* ExistingPlayer)
{
    const int32 Index = LocalPlayers.IndexOfByKey(ExistingPlayer);
    if (!ExistingPlayer || Index == INDEX_NONE)
    {
        return false;
    }
    if (ULocalPlayer::ZE_DestroyPlayActorsHook)
    {
        ULocalPlayer::ZE_DestroyPlayActorsHook(*ExistingPlayer);
    }
    ExistingPlayer->PlayerController = nullptr;
    ExistingPlayer->PlayerRemoved();
    LocalPlayers.RemoveAt(Index);
    ExistingPlayer->MarkAsGarbage();
    return true;
}

ULocalPlayer* UGameInstance::GetLocalPlayerByIndex(int32 Index) const
{
    return LocalPlayers.IsValidIndex(Index) ? LocalPlayers[Index].Get() : nullptr;
}

ULocalPlayer* UGameInstance::GetFirstGamePlayer() const
{
    return GetLocalPlayerByIndex(0);
}

ULocalPlayer* UGameInstance::FindLocalPlayerFromControllerId(int32 ControllerId) const
{
    for (ULocalPlayer* Player : LocalPlayers)
    {
        if (Player && Player->GetControllerId() == ControllerId)
        {
            return Player;
        }
    }
    return nullptr;
}

APlayerController* UGameInstance::GetFirstLocalPlayerController(const UWorld* World) const
{
    // Players without a controller are skipped, so the result can belong to a later player than
    // GetFirstGamePlayer.
    for (ULocalPlayer* Player : LocalPlayers)
    {
        if (Player)
        {
            if (APlayerController* PlayerController = Player->GetPlayerController(World))
            {
                return PlayerController;
            }
        }
    }
    return nullptr;
}

UWorld* UGameInstance::GetWorld() const
{
    return WorldContext ? WorldContext->World() : nullptr;
}

UEngine* UGameInstance::GetEngine() const
{
    return Engine ? Engine : GEngine;
}

UGameViewportClient* UGameInstance::GetGameViewportClient() const
{
    return WorldContext ? WorldContext->GameViewport.Get() : nullptr;
}
