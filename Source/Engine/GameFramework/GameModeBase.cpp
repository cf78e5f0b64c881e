/*
 * Handles login, logout and pawn placement, entered through three hooks that a static object
 * installs in the world and local player classes. A login URL is split into portal and options,
 * Login yields a controller with a stored start spot, and the controller is bound to its player
 * before PostLogin. RestartPlayer then chooses a start or the origin, and both routes end in
 * FinishRestartPlayer, which possesses the pawn and sets the control rotation. Failing to get a
 * controller fails the login; failing to get a pawn is only logged.
 */
#include "GameFramework/GameModeBase.h"

#include "Core/Logging.h"
#include "GameFramework/ActorIterator.h"
#include "GameFramework/LocalPlayer.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerStart.h"
#include "GameFramework/World.h"
#include "GameFramework/WorldSettings.h"
#include "UObject/Class.h"

ZE_ENUM(ENetRole, ROLE_None, ROLE_SimulatedProxy, ROLE_AutonomousProxy, ROLE_Authority)

ZE_BEGIN_REFLECT_IN_PACKAGE(AGameModeBase, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(PlayerControllerClass)
ZE_PROPERTY(DefaultPawnClass)
ZE_PROPERTY(bPauseable)
ZE_PROPERTY(OptionsString)
ZE_END_REFLECT()

namespace
{
void StartPlayHook(UWorld& World)
{
    if (AGameModeBase* GameMode = World.GetAuthGameMode())
    {
        GameMode->StartPlay();
    }
}

// URL form: "<map>?<option>?<option>#<portal>".
void SplitURL(const FString& URL, FString& OutOptions, FString& OutPortal)
{
    FString Rest = URL;
    // The portal is cut off first, so a question mark after the hash stays part of it.
    // "Arena?A=1?B#East" gives portal "East" and options "?A=1?B", with the leading question mark
    // kept. An output whose marker is absent is left untouched.
    const int32 Hash = Rest.Find(TEXT("#"));
    if (Hash != INDEX_NONE)
    {
        OutPortal = Rest.Mid(Hash + 1);
        Rest = Rest.Left(Hash);
    }
    const int32 Question = Rest.Find(TEXT("?"));
    if (Question != INDEX_NONE)
    {
        OutOptions = Rest.Mid(Question);
    }
}

bool SpawnPlayActorHook(ULocalPlayer& Player, UWorld& World, const FString& URL, FString& OutError)
{
    AGameModeBase* GameMode = World.GetAuthGameMode();
    if (!GameMode)
    {
        OutError = TEXT("The world has no game mode to log the player in");
        return false;
    }
    FString Options;
    FString Portal;
    SplitURL(URL, Options, Portal);
    // Cleared so that text left by an earlier call cannot hide the "Login failed" fallback below.
    OutError.Empty();
    APlayerController* PC = GameMode->Login(&Player, ROLE_AutonomousProxy, Portal, Options, OutError);
    if (!PC)
    {
        if (OutError.IsEmpty())
        {
            OutError = TEXT("Login failed");
        }
        return false;
    }
    // The player is bound before PostLogin, because PostLogin goes on to spawn and possess the
    // pawn, and code run from there may need the controller's player. The result is true even if
    // no pawn could be spawned.
    PC->SetPlayer(&Player);
    GameMode->PostLogin(PC);
    return true;
}

void DestroyPlayActorsHook(ULocalPlayer& Player)
{
    APlayerController* PC = Player.PlayerController;
    // The link is cut before anything is destroyed, so code run by the destruction no longer finds
    // this controller through the player.
    Player.PlayerController = nullptr;
    if (!IsValid(PC))
    {
        return;
    }
    if (APawn* Pawn = PC->GetPawn())
    {
        Pawn->Destroy();
    }
    // Logout comes before Destroy so that the game mode still receives a live controller. A world
    // without a game mode skips only the count.
    if (UWorld* World = PC->GetWorld())
    {
        if (AGameModeBase* GameMode = World->GetAuthGameMode())
        {
            GameMode->Logout(PC);
        }
    }
    PC->Destroy();
}

// The constructor of the single global instance sets the hooks during static initialisation, so no
// explicit registration call is needed.
struct FInstallGameModeHooks
{
    FInstallGameModeHooks()
    {
        UWorld::ZE_StartPlayHook = &StartPlayHook;
        ULocalPlayer::ZE_SpawnPlayActorHook = &SpawnPlayActorHook;
        ULocalPlayer::ZE_DestroyPlayActorsHook = &DestroyPlayActorsHook;
    }
} GInstallGameModeHooks;
} // namespace

AGameModeBase::AGameModeBase()
{
    PlayerControllerClass = APlayerController::StaticClass();
    DefaultPawnClass = APawn::StaticClass();
}

void AGameModeBase::InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage)
{
    OptionsString = Options;
}

void AGameModeBase::StartPlay()
{
    // Set before play begins on the actors, so HasMatchStarted is already true inside their
    // BeginPlay.
    bMatchStarted = true;
    if (UWorld* World = GetWorld())
    {
        if (AWorldSettings* WorldSettings = World->GetWorldSettings())
        {
            WorldSettings->NotifyBeginPlay();
        }
    }
}

void AGameModeBase::BeginPlay()
{
    Super::BeginPlay();
}

void AGameModeBase::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    Super::EndPlay(EndPlayReason);
}

// ---- Players ----

APlayerController* AGameModeBase::Login(ULocalPlayer* NewPlayer, ENetRole InRemoteRole, const FString& Portal, const FString& Options,
                                        FString& ErrorMessage)
{
    APlayerController* PC = SpawnPlayerController(InRemoteRole, Options);
    if (!PC)
    {
        ErrorMessage = TEXT("Failed to spawn the player controller");
        return nullptr;
    }
    // The returned text is the only failure signal: an override of InitNewPlayer refuses a player
    // by returning a message, and the controller just spawned is then destroyed.
    ErrorMessage = InitNewPlayer(PC, Options, Portal);
    if (!ErrorMessage.IsEmpty())
    {
        PC->Destroy();
        return nullptr;
    }
    return PC;
}

FString AGameModeBase::InitNewPlayer(APlayerController* NewPlayerController, const FString& Options, const FString& Portal)
{
    // Storing the spot lets RestartPlayer, which passes no portal name, find the same start again.
    // Finding no start is not an error here, and the login goes on with a null spot.
    NewPlayerController->StartSpot = FindPlayerStart(NewPlayerController, Portal);
    return FString();
}

bool AGameModeBase::ShouldSpawnAtStartSpot(AController* Player)
{
    return Player && Player->StartSpot.IsValid();
}

APlayerController* AGameModeBase::SpawnPlayerController(ENetRole InRemoteRole, const FString& Options)
{
    return SpawnPlayerControllerCommon(InRemoteRole, FVector::ZeroVector, FRotator::ZeroRotator, PlayerControllerClass);
}

APlayerController* AGameModeBase::SpawnPlayerControllerCommon(ENetRole InRemoteRole, FVector const& SpawnLocation,
                                                              FRotator const& SpawnRotation,
                                                              TSubclassOf<APlayerController> InPlayerControllerClass)
{
    UWorld* World = GetWorld();
    if (!World)
    {
        return nullptr;
    }
    FActorSpawnParameters SpawnInfo;
    SpawnInfo.Instigator = GetInstigator();
    SpawnInfo.ObjectFlags = EObjectFlags(SpawnInfo.ObjectFlags | RF_Transient);
    SpawnInfo.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    UClass* Class = InPlayerControllerClass ? InPlayerControllerClass.Get() : APlayerController::StaticClass();
    return World->SpawnActor<APlayerController>(Class, SpawnLocation, SpawnRotation, SpawnInfo);
}

void AGameModeBase::PostLogin(APlayerController* NewPlayer)
{
    if (!NewPlayer)
    {
        return;
    }
    // Counted before the pawn is spawned, so GetNumPlayers includes this player while it is being
    // started.
    ++NumPlayers;
    HandleStartingNewPlayer(NewPlayer);
}

void AGameModeBase::HandleStartingNewPlayer(APlayerController* NewPlayer)
{
    RestartPlayer(NewPlayer);
}

void AGameModeBase::Logout(AController* Exiting)
{
    // Controllers of other kinds were never counted by PostLogin, so they are ignored, and the
    // count cannot drop below zero.
    if (Cast<APlayerController>(Exiting) && NumPlayers > 0)
    {
        --NumPlayers;
    }
}

int32 AGameModeBase::GetNumPlayers()
{
    return NumPlayers;
}

// ---- Pawns ----

void AGameModeBase::RestartPlayer(AController* NewPlayer)
{
    if (!IsValid(NewPlayer) || NewPlayer->IsActorBeingDestroyed())
    {
        return;
    }
    AActor* StartSpot = FindPlayerStart(NewPlayer);
    if (!StartSpot)
    {
        // With no start the pawn appears at the origin and keeps only the controller's yaw: pitch
        // -20, yaw 90, roll 5 becomes 0, 90, 0.
        FRotator SpawnRotation = NewPlayer->GetControlRotation();
        SpawnRotation.Pitch = 0.0;
        SpawnRotation.Roll = 0.0;
        RestartPlayerAtTransform(NewPlayer, FTransform(SpawnRotation, FVector::ZeroVector));
        return;
    }
    RestartPlayerAtPlayerStart(NewPlayer, StartSpot);
}

void AGameModeBase::RestartPlayerAtPlayerStart(AController* NewPlayer, AActor* StartSpot)
{
    if (!IsValid(NewPlayer) || !StartSpot)
    {
        return;
    }
    // A controller that already has a pawn keeps it, and the pawn is not moved to the start; it is
    // only possessed again.
    if (!NewPlayer->GetPawn() && GetDefaultPawnClassForController(NewPlayer))
    {
        if (APawn* NewPawn = SpawnDefaultPawnFor(NewPlayer, StartSpot); IsValid(NewPawn))
        {
            NewPlayer->SetPawn(NewPawn);
        }
    }
    // Catches a null pawn class, a failed spawn and an existing pawn that is no longer valid in
    // one test.
    if (!IsValid(NewPlayer->GetPawn()))
    {
        FailedToRestartPlayer(NewPlayer);
        return;
    }
    FRotator SpawnRotation = StartSpot->GetActorRotation();
    FinishRestartPlayer(NewPlayer, SpawnRotation);
}

void AGameModeBase::RestartPlayerAtTransform(AController* NewPlayer, const FTransform& SpawnTransform)
{
    if (!IsValid(NewPlayer))
    {
        return;
    }
    if (!NewPlayer->GetPawn() && GetDefaultPawnClassForController(NewPlayer))
    {
        if (APawn* NewPawn = SpawnDefaultPawnAtTransform(NewPlayer, SpawnTransform); IsValid(NewPawn))
        {
            NewPlayer->SetPawn(NewPawn);
        }
    }
    if (!IsValid(NewPlayer->GetPawn()))
    {
        FailedToRestartPlayer(NewPlayer);
        return;
    }
    // The transform's own rotation is passed on, so here the control rotation follows the
    // requested spawn rotation rather than that of a start actor.
    FinishRestartPlayer(NewPlayer, SpawnTransform.Rotator());
}

APawn* AGameModeBase::SpawnDefaultPawnFor(AController* NewPlayer, AActor* StartSpot)
{
    // Pawns stand upright whatever the start's pitch and roll.
    const FRotator StartRotation(0.0, StartSpot->GetActorRotation().Yaw, 0.0);
    return SpawnDefaultPawnAtTransform(NewPlayer, FTransform(StartRotation, StartSpot->GetActorLocation()));
}

APawn* AGameModeBase::SpawnDefaultPawnAtTransform(AController* NewPlayer, const FTransform& SpawnTransform)
{
    UWorld* World = GetWorld();
    UClass* PawnClass = GetDefaultPawnClassForController(NewPlayer);
    if (!World || !PawnClass)
    {
        return nullptr;
    }
    FActorSpawnParameters SpawnInfo;
    SpawnInfo.Instigator = GetInstigator();
    SpawnInfo.ObjectFlags = EObjectFlags(SpawnInfo.ObjectFlags | RF_Transient);
    SpawnInfo.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    return World->SpawnActor<APawn>(PawnClass, SpawnTransform, SpawnInfo);
}

void AGameModeBase::FinishRestartPlayer(AController* NewPlayer, const FRotator& StartRotation)
{
    NewPlayer->Possess(NewPlayer->GetPawn());
    // Possession can leave the controller without a valid pawn, so the pawn is read again before
    // the rotation is set. Callers must pass a valid controller, as it is used unchecked above.
    if (!IsValid(NewPlayer->GetPawn()))
    {
        FailedToRestartPlayer(NewPlayer);
        return;
    }
    FRotator NewControllerRot = StartRotation;
    // Only roll is dropped. A start at pitch -10, yaw 90, roll 5 gives a control rotation of -10,
    // 90, 0, while a pawn spawned there gets 0, 90, 0.
    NewControllerRot.Roll = 0.0;
    NewPlayer->SetControlRotation(NewControllerRot);
}

void AGameModeBase::FailedToRestartPlayer(AController* NewPlayer)
{
    // The controller stays in the world without a pawn, and nothing here tries again.
    UE_LOG(LogTemp, Warning, TEXT("%s: no pawn for %s"), *GetName(), NewPlayer ? *NewPlayer->GetName() : TEXT("None"));
}

UClass* AGameModeBase::GetDefaultPawnClassForController(AController* InController)
{
    // Asked once before spawning and again during it, so an override should answer consistently
    // for a controller. Null means no pawn is spawned for it.
    return DefaultPawnClass;
}

AActor* AGameModeBase::FindPlayerStart(AController* Player, const FString& IncomingName)
{
    UWorld* World = GetWorld();
    if (!World)
    {
        return nullptr;
    }
    // A name that matches no tag is not an error; the search falls through to the stored spot and
    // then to ChoosePlayerStart. If several starts share the tag, the first one iterated wins.
    if (!IncomingName.IsEmpty())
    {
        const FName IncomingPlayerStartTag(*IncomingName);
        for (TActorIterator<APlayerStart> It(World); It; ++It)
        {
            if (It->PlayerStartTag == IncomingPlayerStartTag)
            {
                return *It;
            }
        }
    }
    if (ShouldSpawnAtStartSpot(Player))
    {
        return Player->StartSpot.Get();
    }
    return ChoosePlayerStart(Player);
}

AActor* AGameModeBase::ChoosePlayerStart(AController* Player)
{
    TActorIterator<APlayerStart> It(GetWorld());
    // The iterator tests false when the world has no start, and the resulting null sends
    // RestartPlayer to the origin.
    return It ? *It : nullptr;
}
