/*
 * Finds the world behind any object passed as context, then forwards the request to whatever holds
 * the answer: the game instance and its local players, the world, its settings or the engine's
 * world context. Removing a player and projecting points start from a player controller instead.
 * Nothing is stored here between calls, so the order of calls matters just for a deferred spawn,
 * which must be begun and then finished. A missing link on the way ends the call early with null,
 * zero, false or another neutral value. Opening a level merely writes a request into the world
 * context.
 */
#include "GameFramework/GameplayStatics.h"

#include "Core/Logging.h"
#include "GameFramework/ActorIterator.h"
#include "GameFramework/Character.h"
#include "GameFramework/Engine.h"
#include "GameFramework/GameInstance.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/LocalPlayer.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/World.h"
#include "GameFramework/WorldSettings.h"
#include "UObject/Class.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(UBlueprintFunctionLibrary, "/Script/Engine", nullptr, CLASS_Abstract)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UGameplayStatics, "/Script/Engine", nullptr, CLASS_None)
ZE_END_REFLECT()

UWorld* UGameplayStatics::WorldOf(const UObject* WorldContextObject)
{
    if (!WorldContextObject)
    {
        return nullptr;
    }
    // Without an engine object the context's own GetWorld is the fallback, so the helpers still
    // work when GEngine is null. The result may be null on either path, and every caller here
    // tests it before use.
    if (GEngine)
    {
        return GEngine->GetWorldFromContextObject(WorldContextObject, EGetWorldErrorMode::LogAndReturnNull);
    }
    return WorldContextObject->GetWorld();
}

// ---- Players ----

UGameInstance* UGameplayStatics::GetGameInstance(const UObject* WorldContextObject)
{
    UWorld* World = WorldOf(WorldContextObject);
    return World ? World->GetGameInstance() : nullptr;
}

AGameModeBase* UGameplayStatics::GetGameMode(const UObject* WorldContextObject)
{
    UWorld* World = WorldOf(WorldContextObject);
    return World ? World->GetAuthGameMode() : nullptr;
}

// With a game instance the index counts local players, and a player missing at that index gives
// null without trying the world's own list. Negative indices are turned away before either lookup.
APlayerController* UGameplayStatics::GetPlayerController(const UObject* WorldContextObject, int32 PlayerIndex)
{
    UWorld* World = WorldOf(WorldContextObject);
    if (!World || PlayerIndex < 0)
    {
        return nullptr;
    }
    if (const UGameInstance* GameInstance = World->GetGameInstance())
    {
        const ULocalPlayer* LocalPlayer = GameInstance->GetLocalPlayerByIndex(PlayerIndex);
        return LocalPlayer ? LocalPlayer->GetPlayerController(World) : nullptr;
    }
    // A bare world (no game instance): its controllers in login order.
    const TArray<TWeakObjectPtr<APlayerController>>& Controllers = World->ZE_GetPlayerControllers();
    // The list holds weak pointers, so an expired entry gives null here; the search does not move
    // on to the next controller.
    return Controllers.IsValidIndex(PlayerIndex) ? Controllers[PlayerIndex].Get() : nullptr;
}

// Looks up by controller id, which need not equal the player index: the player at index 0 may have
// id 3. Unlike GetPlayerController there is no fallback for a world without a game instance, so
// the result is then null.
APlayerController* UGameplayStatics::GetPlayerControllerFromID(const UObject* WorldContextObject, int32 ControllerID)
{
    UWorld* World = WorldOf(WorldContextObject);
    const UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
    const ULocalPlayer* LocalPlayer = GameInstance ? GameInstance->FindLocalPlayerFromControllerId(ControllerID) : nullptr;
    return LocalPlayer ? LocalPlayer->GetPlayerController(World) : nullptr;
}

// INDEX_NONE covers both a null controller and one that has no local player. CreatePlayer reads
// that same value, -1, as a request for the first free id, so check the result before passing it
// on.
int32 UGameplayStatics::GetPlayerControllerID(APlayerController* Player)
{
    const ULocalPlayer* LocalPlayer = Player ? Player->GetLocalPlayer() : nullptr;
    return LocalPlayer ? LocalPlayer->GetControllerId() : INDEX_NONE;
}

APawn* UGameplayStatics::GetPlayerPawn(const UObject* WorldContextObject, int32 PlayerIndex)
{
    const APlayerController* PC = GetPlayerController(WorldContextObject, PlayerIndex);
    return PC ? PC->GetPawn() : nullptr;
}

// The cast also gives null when the player has a pawn that is not a character, so null does not
// mean the player has no pawn.
ACharacter* UGameplayStatics::GetPlayerCharacter(const UObject* WorldContextObject, int32 PlayerIndex)
{
    return Cast<ACharacter>(GetPlayerPawn(WorldContextObject, PlayerIndex));
}

APlayerCameraManager* UGameplayStatics::GetPlayerCameraManager(const UObject* WorldContextObject, int32 PlayerIndex)
{
    const APlayerController* PC = GetPlayerController(WorldContextObject, PlayerIndex);
    return PC ? PC->PlayerCameraManager.Get() : nullptr;
}

// Counts controllers in the world's list, not the game instance's local players. A local player
// without a controller in this world is left out, so the result is not a reliable upper bound for
// PlayerIndex.
int32 UGameplayStatics::GetNumLocalPlayerControllers(const UObject* WorldContextObject)
{
    UWorld* World = WorldOf(WorldContextObject);
    if (!World)
    {
        return 0;
    }
    int32 Count = 0;
    for (const TWeakObjectPtr<APlayerController>& Entry : World->ZE_GetPlayerControllers())
    {
        if (const APlayerController* PC = Entry.Get(); PC && PC->IsLocalController())
        {
            ++Count;
        }
    }
    return Count;
}

APlayerController* UGameplayStatics::CreatePlayer(const UObject* WorldContextObject, int32 ControllerId, bool bSpawnPlayerController)
{
    UWorld* World = WorldOf(WorldContextObject);
    UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
    if (!GameInstance)
    {
        return nullptr;
    }
    FString Error;
    // A null local player is the failure signal; Error then carries the reason for the log.
    ULocalPlayer* LocalPlayer = GameInstance->CreateLocalPlayer(ControllerId, Error, bSpawnPlayerController);
    if (!LocalPlayer)
    {
        UE_LOG(LogTemp, Warning, TEXT("CreatePlayer failed: %s"), *Error);
        return nullptr;
    }
    // Null here does not prove failure: with bSpawnPlayerController false the local player can
    // exist without a controller yet.
    return LocalPlayer->GetPlayerController(World);
}

void UGameplayStatics::RemovePlayer(APlayerController* Player, bool bDestroyPawn)
{
    if (!IsValid(Player))
    {
        return;
    }
    ULocalPlayer* LocalPlayer = Player->GetLocalPlayer();
    UWorld* World = Player->GetWorld();
    UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
    // Both are checked before anything changes, so a controller that cannot be removed also keeps
    // its pawn.
    if (!LocalPlayer || !GameInstance)
    {
        return;
    }
    if (!bDestroyPawn)
    {
        // Removing the player destroys whatever it still possesses.
        Player->UnPossess();
    }
    GameInstance->RemoveLocalPlayer(LocalPlayer);
}

// ---- Pause and time ----

bool UGameplayStatics::SetGamePaused(const UObject* WorldContextObject, bool bPaused)
{
    UWorld* World = WorldOf(WorldContextObject);
    if (!World)
    {
        return false;
    }
    World->ZE_SetPaused(bPaused);
    // True means that a world was found; nothing is read back from the pause call.
    return true;
}

bool UGameplayStatics::IsGamePaused(const UObject* WorldContextObject)
{
    const UWorld* World = WorldOf(WorldContextObject);
    return World && World->IsPaused();
}

void UGameplayStatics::SetGlobalTimeDilation(const UObject* WorldContextObject, float TimeDilation)
{
    const UWorld* World = WorldOf(WorldContextObject);
    if (AWorldSettings* WorldSettings = World ? World->GetWorldSettings() : nullptr)
    {
        // The settings return the value they kept, and any difference is logged. Asking for 50
        // keeps 20, and asking for 0 keeps 0.0001, so a zero dilation does not stop time; use
        // SetGamePaused for that.
        const float Kept = WorldSettings->SetTimeDilation(TimeDilation);
        if (Kept != TimeDilation)
        {
            UE_LOG(LogTemp, Warning, TEXT("Time dilation %f was clamped to %f"), double(TimeDilation), double(Kept));
        }
    }
}

float UGameplayStatics::GetGlobalTimeDilation(const UObject* WorldContextObject)
{
    const UWorld* World = WorldOf(WorldContextObject);
    const AWorldSettings* WorldSettings = World ? World->GetWorldSettings() : nullptr;
    // Without world settings the neutral factor 1 is returned, so callers can multiply by it
    // unconditionally.
    return WorldSettings ? WorldSettings->TimeDilation : 1.f;
}

// The clocks return 0 without a world, which a caller cannot tell from a world whose clock reads
// zero.
double UGameplayStatics::GetTimeSeconds(const UObject* WorldContextObject)
{
    const UWorld* World = WorldOf(WorldContextObject);
    return World ? World->GetTimeSeconds() : 0.0;
}

double UGameplayStatics::GetRealTimeSeconds(const UObject* WorldContextObject)
{
    const UWorld* World = WorldOf(WorldContextObject);
    return World ? World->GetRealTimeSeconds() : 0.0;
}

double UGameplayStatics::GetUnpausedTimeSeconds(const UObject* WorldContextObject)
{
    const UWorld* World = WorldOf(WorldContextObject);
    return World ? World->GetUnpausedTimeSeconds() : 0.0;
}

double UGameplayStatics::GetWorldDeltaSeconds(const UObject* WorldContextObject)
{
    const UWorld* World = WorldOf(WorldContextObject);
    return World ? World->GetDeltaSeconds() : 0.0;
}

// ---- Levels ----

FString UGameplayStatics::GetCurrentLevelName(const UObject* WorldContextObject, bool bRemovePrefixString)
{
    const UWorld* World = WorldOf(WorldContextObject);
    if (!World)
    {
        return FString();
    }
    // The world is named after its level file; keep only the base name of a path-like name.
    FString Name = World->GetMapName();
    // Cutting at the last slash comes first, so a dot in a folder name cannot end the name early.
    // "/Game/Maps/L_Cube.L_Cube" has its last slash at 10, leaving "L_Cube.L_Cube"; the first dot,
    // at 6, then leaves "L_Cube".
    const int32 Slash = Name.Find(TEXT("/"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
    if (Slash != INDEX_NONE)
    {
        Name = Name.Mid(Slash + 1);
    }
    const int32 Dot = Name.Find(TEXT("."));
    if (Dot != INDEX_NONE)
    {
        Name = Name.Left(Dot);
    }
    return Name;
}

void UGameplayStatics::OpenLevel(const UObject* WorldContextObject, FName LevelName, bool bAbsolute, FString Options)
{
    UWorld* World = WorldOf(WorldContextObject);
    // The request is stored per world context, so a world that the engine has no context for
    // cannot travel; that case is logged and dropped.
    FWorldContext* Context = (World && GEngine) ? GEngine->GetWorldContextFromWorld(World) : nullptr;
    if (!Context)
    {
        UE_LOG(LogTemp, Warning, TEXT("OpenLevel %s: no world context"), *LevelName.ToString());
        return;
    }
    FString URL = LevelName.ToString();
    if (!Options.IsEmpty())
    {
        URL += TEXT("?");
        URL += Options;
    }
    // Plain assignment: a second request made before the first is picked up replaces it. URL and
    // type belong together and must be written as a pair.
    Context->TravelURL = URL;
    Context->TravelType = uint8(bAbsolute ? TRAVEL_Absolute : TRAVEL_Relative);
}

void UGameplayStatics::OpenLevelBySoftObjectPtr(const UObject* WorldContextObject, const TSoftObjectPtr<UWorld>& Level, bool bAbsolute,
                                                FString Options)
{
    // Options was taken by value, so it can be moved on without touching the caller's string.
    OpenLevel(WorldContextObject, FName(*Level.GetLongPackageName()), bAbsolute, MoveTemp(Options));
}

// ---- Actors ----

AActor* UGameplayStatics::GetActorOfClass(const UObject* WorldContextObject, TSubclassOf<AActor> ActorClass)
{
    UWorld* World = WorldOf(WorldContextObject);
    if (!World || !ActorClass)
    {
        return nullptr;
    }
    TActorIterator<AActor> It(World, ActorClass);
    // The iterator tests false when no actor matches, and must not be dereferenced then.
    return It ? *It : nullptr;
}

void UGameplayStatics::GetAllActorsOfClass(const UObject* WorldContextObject, TSubclassOf<AActor> ActorClass, TArray<AActor*>& OutActors)
{
    // Emptied before any check, so a missing world or class leaves an empty list and not the
    // caller's earlier results.
    OutActors.Reset();
    UWorld* World = WorldOf(WorldContextObject);
    if (!World || !ActorClass)
    {
        return;
    }
    for (TActorIterator<AActor> It(World, ActorClass); It; ++It)
    {
        OutActors.Add(*It);
    }
}

// First half of a two-step spawn: the caller sets properties on the returned actor, then passes it
// to FinishSpawningActor. Null comes back without a world or a class.
AActor* UGameplayStatics::BeginDeferredActorSpawnFromClass(const UObject* WorldContextObject, TSubclassOf<AActor> ActorClass,
                                                           const FTransform& SpawnTransform,
                                                           ESpawnActorCollisionHandlingMethod CollisionHandlingOverride, AActor* Owner)
{
    UWorld* World = WorldOf(WorldContextObject);
    if (!World || !ActorClass)
    {
        return nullptr;
    }
    // An owner that is a pawn becomes the instigator itself; any other owner passes on its own
    // instigator, and no owner means none.
    APawn* AutoInstigator = Cast<APawn>(Owner);
    if (!AutoInstigator && Owner)
    {
        AutoInstigator = Owner->GetInstigator();
    }
    return World->SpawnActorDeferred<AActor>(ActorClass, SpawnTransform, Owner, AutoInstigator, CollisionHandlingOverride);
}

AActor* UGameplayStatics::FinishSpawningActor(AActor* Actor, const FTransform& SpawnTransform)
{
    if (Actor)
    {
        Actor->FinishSpawning(SpawnTransform);
    }
    // The same pointer is returned, null included, so the result of a failed begin can be passed
    // straight through.
    return Actor;
}

// ---- Projection ----

bool UGameplayStatics::ProjectWorldToScreen(APlayerController const* Player, const FVector& WorldPosition, FVector2D& ScreenPosition,
                                            bool bPlayerViewportRelative)
{
    // With a null player the call stops before ScreenPosition is written, so the caller's value
    // stays; DeprojectScreenToWorld zeroes its outputs in that case.
    return Player && Player->ProjectWorldLocationToScreen(WorldPosition, ScreenPosition, bPlayerViewportRelative);
}

bool UGameplayStatics::DeprojectScreenToWorld(APlayerController const* Player, const FVector2D& ScreenPosition, FVector& WorldPosition,
                                              FVector& WorldDirection)
{
    if (!Player)
    {
        WorldPosition = FVector::ZeroVector;
        WorldDirection = FVector::ZeroVector;
        return false;
    }
    return Player->DeprojectScreenPositionToWorld(float(ScreenPosition.X), float(ScreenPosition.Y), WorldPosition, WorldDirection);
}
