// Static helpers game code calls with any object of the world as context: players and their
// pawns and cameras, pause and time dilation, levels, actor queries and spawning, clocks,
// projection, and save slots (declared here, implemented by the save area).
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Name.h"
#include "Core/Rotator.h"
#include "Core/String.h"
#include "Core/Transform.h"
#include "Core/Vector.h"
#include "Core/Vector2D.h"
#include "GameFramework/BlueprintFunctionLibrary.h"
#include "GameFramework/EngineTypes.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/SubclassOf.h"

class AActor;
class ACharacter;
class AGameModeBase;
class APawn;
class APlayerCameraManager;
class APlayerController;
class UAudioComponent;
class UGameInstance;
class UInitialActiveSoundParams;
class USaveGame;
class USceneComponent;
class USoundAttenuation;
class USoundBase;
class USoundClass;
class USoundConcurrency;
class USoundMix;
class UWorld;

// Kept in FWorldContext::TravelType with the URL of a level request.
enum ETravelType : uint8
{
    TRAVEL_Absolute,
    TRAVEL_Partial,
    TRAVEL_Relative,
    TRAVEL_MAX,
};

class UGameplayStatics : public UBlueprintFunctionLibrary
{
public:
    GENERATED_BODY(UGameplayStatics, UBlueprintFunctionLibrary)

    // ---- Players (the index follows the game instance's local player order) ----
    static UGameInstance* GetGameInstance(const UObject* WorldContextObject);
    static AGameModeBase* GetGameMode(const UObject* WorldContextObject);
    static APlayerController* GetPlayerController(const UObject* WorldContextObject, int32 PlayerIndex);
    static APlayerController* GetPlayerControllerFromID(const UObject* WorldContextObject, int32 ControllerID);
    static int32 GetPlayerControllerID(APlayerController* Player);
    static APawn* GetPlayerPawn(const UObject* WorldContextObject, int32 PlayerIndex);
    static ACharacter* GetPlayerCharacter(const UObject* WorldContextObject, int32 PlayerIndex);
    static APlayerCameraManager* GetPlayerCameraManager(const UObject* WorldContextObject, int32 PlayerIndex);
    static int32 GetNumLocalPlayerControllers(const UObject* WorldContextObject);
    // A new local player (ControllerId -1 takes the first free id) and, when asked and the world
    // is in play, its controller and pawn; returns the controller or null.
    static APlayerController* CreatePlayer(const UObject* WorldContextObject, int32 ControllerId = -1, bool bSpawnPlayerController = true);
    // Removes the controller's local player; without bDestroyPawn the pawn is left unpossessed.
    static void RemovePlayer(APlayerController* Player, bool bDestroyPawn);

    // ---- Pause and time ----
    // Always succeeds: IsGamePaused changes at once, the world's tick follows from the next frame.
    static bool SetGamePaused(const UObject* WorldContextObject, bool bPaused);
    static bool IsGamePaused(const UObject* WorldContextObject);
    // Clamped to [0.0001, 20] by the world settings.
    static void SetGlobalTimeDilation(const UObject* WorldContextObject, float TimeDilation);
    static float GetGlobalTimeDilation(const UObject* WorldContextObject);
    static double GetTimeSeconds(const UObject* WorldContextObject);
    static double GetRealTimeSeconds(const UObject* WorldContextObject);
    static double GetUnpausedTimeSeconds(const UObject* WorldContextObject);
    static double GetWorldDeltaSeconds(const UObject* WorldContextObject);

    // ---- Levels ----
    // The level file's base name ("L_Cube").
    static FString GetCurrentLevelName(const UObject* WorldContextObject, bool bRemovePrefixString = true);
    // Records the request as the world context's TravelURL ("<LevelName>" or
    // "<LevelName>?<Options>") and TravelType; the level loads at the start of the next frame.
    static void OpenLevel(const UObject* WorldContextObject, FName LevelName, bool bAbsolute = true, FString Options = FString());
    // Same, with the level's package path ("/Game/Maps/L_Cube") as the name.
    static void OpenLevelBySoftObjectPtr(const UObject* WorldContextObject, const TSoftObjectPtr<UWorld>& Level, bool bAbsolute = true,
                                         FString Options = FString());

    // ---- Actors ----
    // The first actor of the class in the world's list order, or null.
    static AActor* GetActorOfClass(const UObject* WorldContextObject, TSubclassOf<AActor> ActorClass);
    static void GetAllActorsOfClass(const UObject* WorldContextObject, TSubclassOf<AActor> ActorClass, TArray<AActor*>& OutActors);
    // Properties may be set before FinishSpawningActor.
    static AActor* BeginDeferredActorSpawnFromClass(
        const UObject* WorldContextObject, TSubclassOf<AActor> ActorClass, const FTransform& SpawnTransform,
        ESpawnActorCollisionHandlingMethod CollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::Undefined,
        AActor* Owner = nullptr);
    static AActor* FinishSpawningActor(AActor* Actor, const FTransform& SpawnTransform);

    // ---- Projection through a player's current view ----
    static bool ProjectWorldToScreen(APlayerController const* Player, const FVector& WorldPosition, FVector2D& ScreenPosition,
                                     bool bPlayerViewportRelative = false);
    static bool DeprojectScreenToWorld(APlayerController const* Player, const FVector2D& ScreenPosition, FVector& WorldPosition,
                                       FVector& WorldDirection);

    // ---- Save slots (the save area implements these) ----
    static USaveGame* CreateSaveGameObject(TSubclassOf<USaveGame> SaveGameClass);
    static bool SaveGameToSlot(USaveGame* SaveGameObject, const FString& SlotName, const int32 UserIndex);
    static USaveGame* LoadGameFromSlot(const FString& SlotName, const int32 UserIndex);
    static bool DoesSaveGameExist(const FString& SlotName, const int32 UserIndex);
    static bool DeleteGameInSlot(const FString& SlotName, const int32 UserIndex);

    // ---- Sound (the audio area implements these) ----
    // A 2-D voice without a component. Nothing without a world or a sound.
    static void PlaySound2D(const UObject* WorldContextObject, USoundBase* Sound, float VolumeMultiplier = 1.f, float PitchMultiplier = 1.f,
                            float StartTime = 0.f, USoundConcurrency* ConcurrencySettings = nullptr, const AActor* OwningActor = nullptr,
                            bool bIsUISound = true);
    // A 2-D UI-sound component, set up but not started; null without a world or a sound. A
    // persistent one lives outside the world and plays on through level changes.
    static UAudioComponent* CreateSound2D(const UObject* WorldContextObject, USoundBase* Sound, float VolumeMultiplier = 1.f,
                                          float PitchMultiplier = 1.f, float StartTime = 0.f,
                                          USoundConcurrency* ConcurrencySettings = nullptr, bool bPersistAcrossLevelTransition = false,
                                          bool bAutoDestroy = true);
    // CreateSound2D, then Play(StartTime).
    static UAudioComponent* SpawnSound2D(const UObject* WorldContextObject, USoundBase* Sound, float VolumeMultiplier = 1.f,
                                         float PitchMultiplier = 1.f, float StartTime = 0.f,
                                         USoundConcurrency* ConcurrencySettings = nullptr, bool bPersistAcrossLevelTransition = false,
                                         bool bAutoDestroy = true);
    // A 3-D voice without a component, attenuated with AttenuationSettings or the sound's own.
    static void PlaySoundAtLocation(const UObject* WorldContextObject, USoundBase* Sound, FVector Location, FRotator Rotation,
                                    float VolumeMultiplier = 1.f, float PitchMultiplier = 1.f, float StartTime = 0.f,
                                    USoundAttenuation* AttenuationSettings = nullptr, USoundConcurrency* ConcurrencySettings = nullptr,
                                    const AActor* OwningActor = nullptr, const UInitialActiveSoundParams* InitialParams = nullptr);
    static void PlaySoundAtLocation(const UObject* WorldContextObject, USoundBase* Sound, FVector Location, float VolumeMultiplier = 1.f,
                                    float PitchMultiplier = 1.f, float StartTime = 0.f, USoundAttenuation* AttenuationSettings = nullptr,
                                    USoundConcurrency* ConcurrencySettings = nullptr,
                                    const UInitialActiveSoundParams* InitialParams = nullptr);
    // A playing component at the location, in the world.
    static UAudioComponent* SpawnSoundAtLocation(const UObject* WorldContextObject, USoundBase* Sound, FVector Location,
                                                 FRotator Rotation = FRotator::ZeroRotator, float VolumeMultiplier = 1.f,
                                                 float PitchMultiplier = 1.f, float StartTime = 0.f,
                                                 USoundAttenuation* AttenuationSettings = nullptr,
                                                 USoundConcurrency* ConcurrencySettings = nullptr, bool bAutoDestroy = true);
    // A playing component attached to AttachToComponent (owned by its actor when it has one);
    // null without a parent or a sound.
    static UAudioComponent* SpawnSoundAttached(USoundBase* Sound, USceneComponent* AttachToComponent, FName AttachPointName = NAME_None,
                                               FVector Location = FVector::ZeroVector, FRotator Rotation = FRotator::ZeroRotator,
                                               EAttachLocation::Type LocationType = EAttachLocation::KeepRelativeOffset,
                                               bool bStopWhenAttachedToDestroyed = false, float VolumeMultiplier = 1.f,
                                               float PitchMultiplier = 1.f, float StartTime = 0.f,
                                               USoundAttenuation* AttenuationSettings = nullptr,
                                               USoundConcurrency* ConcurrencySettings = nullptr, bool bAutoDestroy = true);
    // Sound mixes, through the audio device; nothing without a world. They apply at once.
    static void SetBaseSoundMix(const UObject* WorldContextObject, USoundMix* InSoundMix);
    static void SetSoundMixClassOverride(const UObject* WorldContextObject, USoundMix* InSoundMixModifier, USoundClass* InSoundClass,
                                         float Volume = 1.0f, float Pitch = 1.0f, float FadeInTime = 1.0f, bool bApplyToChildren = true);
    static void ClearSoundMixClassOverride(const UObject* WorldContextObject, USoundMix* InSoundMixModifier, USoundClass* InSoundClass,
                                           float FadeOutTime = 1.0f);
    static void PushSoundMixModifier(const UObject* WorldContextObject, USoundMix* InSoundMixModifier);
    static void PopSoundMixModifier(const UObject* WorldContextObject, USoundMix* InSoundMixModifier);
    static void ClearSoundMixModifiers(const UObject* WorldContextObject);

private:
    static UWorld* WorldOf(const UObject* WorldContextObject);
};
