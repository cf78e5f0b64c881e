// A world: its actors, its clocks (game, real and unpaused time), its timers, its tick
// functions and its world subsystems. Made with ZE_CreateWorld by the level loader or a test
// fixture, begun with BeginPlay, advanced once per frame by Tick(DeltaSeconds) with the
// undilated step, and ended with ZE_DestroyWorld. Game thread only.
//
// One world tick, in order:
//   1. clocks (game time stands still when paused; pause state is the one at tick start);
//   2. tick groups TG_PrePhysics .. TG_PostPhysics;
//   3. timers (not while paused);
//   4. tickable world subsystems (dilated delta, not while paused);
//   5. camera views (ZE_CameraViewsHook), then every-frame captures (ZE_CapturesHook);
//   6. tick groups TG_PostUpdateWork, TG_LastDemotable.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Name.h"
#include "Core/Rotator.h"
#include "Core/String.h"
#include "Core/Transform.h"
#include "Core/UniquePtr.h"
#include "Core/Vector.h"
#include "GameFramework/Actor.h"
#include "GameFramework/EngineTypes.h"
#include "GameFramework/TickFunction.h"
#include "GameFramework/TimerManager.h"
#include "GameFramework/WorldSubsystem.h"
#include "UObject/Casts.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

class AGameModeBase;
class APlayerController;
class AWorldSettings;
class UGameInstance;
class UGameViewportClient;

namespace ZE::Private
{
template <class T, class U> struct TDependentType
{
    using Type = U;
};
} // namespace ZE::Private

class UWorld : public UObject
{
public:
    GENERATED_BODY(UWorld, UObject)
    UWorld();
    ~UWorld() override;

    // ---- Making and ending worlds ----
    // A world of that type with its world settings actor (WorldSettingsClass, else
    // AWorldSettings) and its world subsystems initialised. Named WorldName (the level's
    // name), else "World_<n>".
    static UWorld* ZE_CreateWorld(EWorldType::Type InWorldType, UGameInstance* InGameInstance, FName WorldName = NAME_None,
                                  UClass* WorldSettingsClass = nullptr);
    // Ends play for every actor, deinitialises the world subsystems in reverse order and
    // drops every timer. Safe to call twice.
    void ZE_EndPlay(EEndPlayReason::Type Reason);
    // ZE_EndPlay if not done yet, then destroys every actor and marks the world garbage; the
    // end-of-frame purge frees it.
    void ZE_DestroyWorld(EEndPlayReason::Type Reason = EEndPlayReason::Quit);
    bool ZE_IsTornDown() const { return bTornDown; }

    // Subsystems' OnWorldBeginPlay, then ZE_StartPlayHook (the game mode's StartPlay), then
    // every actor's BeginPlay in list order.
    void BeginPlay();
    bool HasBegunPlay() const { return bBegunPlay; }
    bool GetBegunPlay() const { return bBegunPlay; }

    void Tick(float DeltaSeconds);
    void Tick(ELevelTick /*TickType*/, float DeltaSeconds) { Tick(DeltaSeconds); }

    // ---- Time ----
    double GetTimeSeconds() const { return TimeSeconds; }
    double GetRealTimeSeconds() const { return RealTimeSeconds; }
    double GetUnpausedTimeSeconds() const { return UnpausedTimeSeconds; }
    double TimeSince(double Time) const { return TimeSeconds - Time; }
    float GetDeltaSeconds() const { return DeltaTimeSeconds; }
    float GetRealDeltaSeconds() const { return DeltaRealTimeSeconds; }
    bool IsPaused() const { return bPaused; }
    // Takes effect for IsPaused at once; a tick in progress keeps running unpaused.
    void ZE_SetPaused(bool bInPaused) { bPaused = bInPaused; }
    FTimerManager& GetTimerManager() const { return *TimerManager; }

    // ---- Actors ----
    AActor* SpawnActor(UClass* Class, const FVector* Location = nullptr, const FRotator* Rotation = nullptr,
                       const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters());
    AActor* SpawnActor(UClass* Class, const FTransform* Transform, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters());
    template <class T> T* SpawnActor(const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
    {
        return Cast<T>(SpawnActor(T::StaticClass(), nullptr, nullptr, SpawnParameters));
    }
    template <class T>
    T* SpawnActor(const FVector& Location, const FRotator& Rotation, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
    {
        return Cast<T>(SpawnActor(T::StaticClass(), &Location, &Rotation, SpawnParameters));
    }
    template <class T> T* SpawnActor(UClass* Class, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
    {
        return Cast<T>(SpawnActor(Class ? Class : T::StaticClass(), nullptr, nullptr, SpawnParameters));
    }
    template <class T>
    T* SpawnActor(UClass* Class, const FVector& Location, const FRotator& Rotation,
                  const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
    {
        return Cast<T>(SpawnActor(Class ? Class : T::StaticClass(), &Location, &Rotation, SpawnParameters));
    }
    template <class T>
    T* SpawnActor(UClass* Class, const FTransform& Transform, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
    {
        return Cast<T>(SpawnActor(Class ? Class : T::StaticClass(), &Transform, SpawnParameters));
    }
    // Properties may be set before AActor::FinishSpawning.
    template <class T>
    T* SpawnActorDeferred(UClass* Class, const FTransform& Transform, AActor* Owner = nullptr, APawn* Instigator = nullptr,
                          ESpawnActorCollisionHandlingMethod CollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::Undefined)
    {
        FActorSpawnParameters Params;
        Params.Owner = Owner;
        Params.Instigator = Instigator;
        Params.SpawnCollisionHandlingOverride = CollisionHandlingOverride;
        Params.bDeferConstruction = true;
        return Cast<T>(SpawnActor(Class ? Class : T::StaticClass(), &Transform, Params));
    }
    // Same as AActor::Destroy.
    bool DestroyActor(AActor* Actor, bool bNetForce = false, bool bShouldModifyLevel = true);

    // Every actor in spawn order (placed actors first, in file order); dead entries are null
    // until the next tick compacts them. TActorIterator is the usual way in.
    const TArray<TWeakObjectPtr<AActor>>& ZE_GetActorList() const { return Actors; }
    int32 ZE_NumActors() const;

    AWorldSettings* GetWorldSettings() const { return WorldSettings; }

    // ---- Game framework ----
    UGameInstance* GetGameInstance() const { return OwningGameInstance; }
    template <class T> T* GetGameInstance() const
    {
        return Cast<T>(static_cast<typename ZE::Private::TDependentType<T, UObject>::Type*>(ZE_GetGameInstanceObject()));
    }
    // The viewport of this world's context; null without the UI or outside a game instance.
    UGameViewportClient* GetGameViewport() const;
    AGameModeBase* GetAuthGameMode() const { return AuthorityGameMode; }
    template <class T> T* GetAuthGameMode() const
    {
        typename ZE::Private::TDependentType<T, AGameModeBase>::Type* Mode = AuthorityGameMode;
        return Cast<T>(Mode);
    }
    // Player controllers register themselves, in login order.
    void ZE_AddPlayerController(APlayerController* PlayerController);
    void ZE_RemovePlayerController(APlayerController* PlayerController);
    APlayerController* GetFirstPlayerController() const;
    template <class T> T* GetFirstPlayerController() const
    {
        typename ZE::Private::TDependentType<T, APlayerController>::Type* PC = GetFirstPlayerController();
        return Cast<T>(PC);
    }
    int32 GetNumPlayerControllers() const;
    const TArray<TWeakObjectPtr<APlayerController>>& ZE_GetPlayerControllers() const { return PlayerControllers; }

    // ---- Subsystems ----
    template <class T> T* GetSubsystem() const { return SubsystemCollection.GetSubsystem<T>(); }
    template <class T> static T* GetSubsystem(const UWorld* World) { return World ? World->GetSubsystem<T>() : nullptr; }
    template <class T> TArray<T*> GetSubsystemArrayCopy() const { return SubsystemCollection.GetSubsystemArrayCopy<T>(); }
    const FWorldSubsystemCollection& ZE_GetSubsystemCollection() const { return SubsystemCollection; }

    // ---- Kind ----
    // Game and PIE.
    bool IsGameWorld() const { return WorldType == EWorldType::Game || WorldType == EWorldType::PIE; }
    bool IsPlayInEditor() const { return WorldType == EWorldType::PIE; }
    // The level's name ("L_Cube").
    FString GetMapName() const { return GetName(); }
    UWorld* GetWorld() const override { return const_cast<UWorld*>(this); }

    // ---- ZE ----
    ZE::FTickTaskManager& ZE_GetTickManager() const { return *TickManager; }
    // The frame's (or last frame's) tick trace.
    const TArray<ZE::FTickTraceEntry>& ZE_GetTickTrace() const { return TickManager->GetTrace(); }
    int32 ZE_GetTickCount() const { return TickCount; }

    // Hooks the game-framework area fills.
    // World BeginPlay: between the subsystems' OnWorldBeginPlay and the actors' BeginPlay.
    static inline void (*ZE_StartPlayHook)(UWorld& World) = nullptr;
    // Each tick after the tickable subsystems, paused or not.
    static inline void (*ZE_CameraViewsHook)(UWorld& World, float DeltaSeconds) = nullptr;
    // Each tick after the camera views, paused or not (every-frame scene captures).
    static inline void (*ZE_CapturesHook)(UWorld& World, float DeltaSeconds) = nullptr;

    EWorldType::Type WorldType = EWorldType::None;
    TObjectPtr<UGameInstance> OwningGameInstance;
    // Set by level start; the game mode of this world.
    TObjectPtr<AGameModeBase> AuthorityGameMode;

private:
    friend class AActor;
    friend class AWorldSettings;
    UObject* ZE_GetGameInstanceObject() const;
    void CompactActorList();
    void TickSubsystems(float DeltaSeconds, bool bTickPaused);

    TArray<TWeakObjectPtr<AActor>> Actors;
    TArray<TWeakObjectPtr<APlayerController>> PlayerControllers;
    TObjectPtr<AWorldSettings> WorldSettings;
    FWorldSubsystemCollection SubsystemCollection;
    TUniquePtr<FTimerManager> TimerManager;
    TUniquePtr<ZE::FTickTaskManager> TickManager;
    double TimeSeconds = 0.0;
    double RealTimeSeconds = 0.0;
    double UnpausedTimeSeconds = 0.0;
    float DeltaTimeSeconds = 0.f;
    float DeltaRealTimeSeconds = 0.f;
    int32 TickCount = 0;
    bool bPaused = false;
    bool bBegunPlay = false;
    bool bEndedPlay = false;
    bool bTornDown = false;
    bool bInTick = false;
};
