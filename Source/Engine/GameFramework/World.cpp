/*
 * Creates, plays, ticks and tears down a world, and spawns and destroys its actors. ZE_CreateWorld
 * builds the world with its settings actor and subsystems, BeginPlay starts it once, and
 * ZE_DestroyWorld ends play before releasing everything. The flags bBegunPlay, bEndedPlay,
 * bTornDown and bInTick guard these steps against running twice or inside each other. Actors and
 * player controllers sit in weak lists: DestroyActor leaves its entry in place, and the next Tick
 * drops the dead ones before anything runs.
 */
#include "GameFramework/World.h"

#include "Core/Logging.h"
#include "Core/MathUtility.h"
#include "GameFramework/Engine.h"
#include "GameFramework/GameInstance.h"
#include "GameFramework/WorldSettings.h"
#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogWorld, Log, All);

ZE_BEGIN_REFLECT_IN_PACKAGE(UWorld, "/Script/Engine", nullptr, CLASS_None)
ZE_END_REFLECT()

UWorld::UWorld() : TimerManager(MakeUnique<FTimerManager>()), TickManager(MakeUnique<ZE::FTickTaskManager>()) {}

// Covers a world that goes away without passing through ZE_DestroyWorld, which does the same.
UWorld::~UWorld()
{
    TickManager->UnregisterAll();
}

UObject* UWorld::ZE_GetGameInstanceObject() const
{
    return OwningGameInstance.Get();
}

// ---- Making and ending ----

UWorld* UWorld::ZE_CreateWorld(EWorldType::Type InWorldType, UGameInstance* InGameInstance, FName WorldName, UClass* WorldSettingsClass)
{
    // The name reads the counter and the package line then advances it, so both use the same
    // number: the first unnamed world is World_0 in /Temp/World_0.
    static int32 WorldCounter = 0;
    const FName Name = WorldName.IsNone() ? FName(*FString::Printf(TEXT("World_%d"), WorldCounter)) : WorldName;
    // Each world gets its own package, so an outgoing and an incoming world may share a level name.
    UPackage* Package = CreatePackage(*FString::Printf(TEXT("/Temp/World_%d"), WorldCounter++));
    UWorld* World = NewObject<UWorld>(Package, UWorld::StaticClass(), Name);
    World->WorldType = InWorldType;
    World->OwningGameInstance = InGameInstance;

    // A null class, or one not derived from AWorldSettings, falls back to the base settings class.
    UClass* SettingsClass = WorldSettingsClass && WorldSettingsClass->IsChildOf(AWorldSettings::StaticClass())
                                ? WorldSettingsClass
                                : AWorldSettings::StaticClass();
    FActorSpawnParameters Params;
    Params.Name = FName(TEXT("WorldSettings"));
    // Spawned before the subsystems start, so they can already find the settings. SpawnActor
    // refuses an abstract class, which leaves this null; BeginPlay and Tick test for that.
    World->WorldSettings = Cast<AWorldSettings>(World->SpawnActor(SettingsClass, nullptr, nullptr, Params));

    World->SubsystemCollection.Initialize(World);
    // A second pass, so each PostInitialize runs after the whole collection has been through
    // Initialize.
    for (USubsystem* Subsystem : World->SubsystemCollection.ZE_GetSubsystems())
    {
        static_cast<UWorldSubsystem*>(Subsystem)->PostInitialize();
    }
    return World;
}

void UWorld::BeginPlay()
{
    // A world that has ended play cannot begin again.
    if (bBegunPlay || bTornDown || bEndedPlay)
    {
        return;
    }
    // Walks a copy, so a callback that changes the collection does not disturb the loop.
    const TArray<TObjectPtr<USubsystem>> Subsystems = SubsystemCollection.ZE_GetSubsystems();
    for (USubsystem* Subsystem : Subsystems)
    {
        if (IsValid(Subsystem))
        {
            static_cast<UWorldSubsystem*>(Subsystem)->OnWorldBeginPlay(*this);
        }
    }
    if (ZE_StartPlayHook)
    {
        ZE_StartPlayHook(*this);
    }
    if (WorldSettings)
    {
        WorldSettings->NotifyBeginPlay();
    }
    // Set last, so subsystems, the hook and the settings actor still see a world that has not
    // begun play.
    bBegunPlay = true;
}

void UWorld::ZE_EndPlay(EEndPlayReason::Type Reason)
{
    if (bEndedPlay)
    {
        return;
    }
    // Set before any callback, so an EndPlay handler that calls back in returns at once.
    bEndedPlay = true;
    // Goes by index and reads the count each time, because spawning is still allowed here and may
    // grow the array. Actors added during the loop get their EndPlay too.
    for (int32 Index = 0; Index < Actors.Num(); ++Index)
    {
        if (AActor* Actor = Actors[Index].Get())
        {
            Actor->RouteEndPlay(Reason);
        }
    }
    // Comes after the actors, whose EndPlay may still use the subsystems. The timers go last,
    // which also drops those set during either step.
    SubsystemCollection.Deinitialize();
    TimerManager->ZE_ClearAll();
    bBegunPlay = false;
}

void UWorld::ZE_DestroyWorld(EEndPlayReason::Type Reason)
{
    if (bTornDown)
    {
        return;
    }
    ZE_EndPlay(Reason);
    // From here SpawnActor refuses, so the loop below can walk Actors without the array growing
    // under it.
    bTornDown = true;
    for (const TWeakObjectPtr<AActor>& Entry : Actors)
    {
        if (AActor* Actor = Entry.Get())
        {
            Actor->bActorIsBeingDestroyed = true;
            Actor->UnregisterAllComponents();
            Actor->RegisterAllActorTickFunctions(false, true);
            Actor->MarkAsGarbage();
        }
    }
    TickManager->UnregisterAll();
    // Clears again for timers set while components were being unregistered.
    TimerManager->ZE_ClearAll();
    Actors.Empty();
    PlayerControllers.Empty();
    WorldSettings = nullptr;
    AuthorityGameMode = nullptr;
    if (GEngine)
    {
        // No world context may keep pointing at a world that is about to be garbage.
        for (FWorldContext& Context : GEngine->GetWorldContexts())
        {
            if (Context.World() == this)
            {
                Context.SetCurrentWorld(nullptr);
            }
        }
    }
    UObject* Package = GetOuter();
    MarkAsGarbage();
    // Only a package with the prefix ZE_CreateWorld uses is discarded along with the world; one
    // with another name is left alone.
    if (Package && Package->IsA(UPackage::StaticClass()) && Package->GetName().StartsWith(TEXT("/Temp/World_")))
    {
        Package->MarkAsGarbage();
    }
}

// ---- Tick ----

void UWorld::Tick(float DeltaSeconds)
{
    // Also stops a nested tick, which would start a second frame inside the first.
    if (bTornDown || bInTick)
    {
        return;
    }
    bInTick = true;
    ++TickCount;
    // Pausing during this tick takes effect from the next one.
    const bool bTickPaused = bPaused;
    CompactActorList();

    DeltaRealTimeSeconds = DeltaSeconds;
    RealTimeSeconds += DeltaSeconds;
    // Used only without a settings actor: a 1 second hitch then advances the world by 0.4.
    // Otherwise the settings actor applies the time dilation and its own limits.
    float Dilated = FMath::Min(DeltaSeconds, 0.4f);
    if (WorldSettings)
    {
        Dilated = WorldSettings->FixupDeltaSeconds(DeltaSeconds * WorldSettings->GetEffectiveTimeDilation(), DeltaSeconds);
    }
    DeltaTimeSeconds = Dilated;
    // This clock is dilated but keeps running while paused. TimeSeconds stops during a pause, and
    // RealTimeSeconds ignores both dilation and pause.
    UnpausedTimeSeconds += Dilated;
    if (!bTickPaused)
    {
        TimeSeconds += Dilated;
    }

    TickManager->StartFrame(Dilated, bTickPaused);
    TickManager->RunTickGroup(TG_PostPhysics);
    if (!bTickPaused)
    {
        TickManager->AddTraceStep(TEXT("Timers"));
        // The timer clock gets the dilated delta and is skipped while paused, so it keeps pace
        // with TimeSeconds.
        TimerManager->Tick(Dilated);
    }
    TickSubsystems(Dilated, bTickPaused);
    if (ZE_CameraViewsHook)
    {
        TickManager->AddTraceStep(TEXT("CameraViews"));
        ZE_CameraViewsHook(*this, Dilated);
    }
    if (ZE_CapturesHook)
    {
        TickManager->AddTraceStep(TEXT("Captures"));
        ZE_CapturesHook(*this, Dilated);
    }
    // Runs after timers, subsystems, cameras and captures, so this group sees what they did this
    // frame.
    TickManager->RunTickGroup(TG_LastDemotable);
    TickManager->EndFrame();
    bInTick = false;
}

void UWorld::TickSubsystems(float DeltaSeconds, bool bTickPaused)
{
    bool bTraced = false;
    const TArray<TObjectPtr<USubsystem>>& Subsystems = SubsystemCollection.ZE_GetSubsystems();
    for (int32 Index = 0; Index < Subsystems.Num(); ++Index)
    {
        UTickableWorldSubsystem* Tickable = Cast<UTickableWorldSubsystem>(Subsystems[Index].Get());
        // Subsystems that are not tickable fail the cast and are skipped here as well.
        if (!IsValid(Tickable))
        {
            continue;
        }
        const ETickableTickType TickType = Tickable->GetTickableTickType();
        // IsTickable is asked only of the Conditional type; a type of Never is skipped without
        // asking.
        if (TickType == ETickableTickType::Never || (TickType == ETickableTickType::Conditional && !Tickable->IsTickable()))
        {
            continue;
        }
        if (bTickPaused && !Tickable->IsTickableWhenPaused())
        {
            continue;
        }
        // The trace step is added once, just before the first subsystem that really ticks, so a
        // frame in which none does has no such step.
        if (!bTraced)
        {
            TickManager->AddTraceStep(TEXT("TickableSubsystems"));
            bTraced = true;
        }
        Tickable->Tick(DeltaSeconds);
    }
}

// ---- Actors ----

AActor* UWorld::SpawnActor(UClass* Class, const FVector* Location, const FRotator* Rotation, const FActorSpawnParameters& SpawnParameters)
{
    FTransform Transform;
    if (Location)
    {
        Transform.SetLocation(*Location);
    }
    if (Rotation)
    {
        Transform.SetRotation(Rotation->Quaternion());
    }
    // Passes an address even when both pointers are null, so the other overload sees an explicit
    // identity transform and not a missing one.
    return SpawnActor(Class, &Transform, SpawnParameters);
}

AActor* UWorld::SpawnActor(UClass* Class, const FTransform* Transform, const FActorSpawnParameters& SpawnParameters)
{
    if (!Class || !Class->IsChildOf(AActor::StaticClass()) || Class->HasAnyClassFlags(CLASS_Abstract))
    {
        UE_LOG(LogWorld, Warning, TEXT("SpawnActor: %s is not a concrete actor class"), Class ? *Class->GetName() : TEXT("null"));
        return nullptr;
    }
    if (bTornDown)
    {
        UE_LOG(LogWorld, Warning, TEXT("SpawnActor: world %s is being torn down"), *GetName());
        return nullptr;
    }
    FName Name = SpawnParameters.Name;
    // A taken name does not fail the spawn: the actor gets a unique name built from it, so callers
    // should not count on getting the exact name they asked for.
    if (!Name.IsNone() && StaticFindObjectFast(nullptr, this, Name))
    {
        UE_LOG(LogWorld, Warning, TEXT("SpawnActor: the name %s is taken"), *Name.ToString());
        Name = MakeUniqueObjectName(this, Class, Name);
    }
    AActor* Actor = NewObject<AActor>(this, Class, Name);
    Actor->WorldPrivate = this;
    Actor->Owner = SpawnParameters.Owner;
    Actor->Instigator = SpawnParameters.Instigator;
    // Listed before construction finishes, so code run by the steps below can already find the
    // actor in the world.
    Actors.Add(Actor);

    const FTransform SpawnTransform = Transform ? *Transform : FTransform();
    // The root is placed before the components register, so they register at the spawn position. A
    // root scale of 2 spawned at scale 3 ends up at 6.
    if (USceneComponent* Root = Actor->GetRootComponent())
    {
        // The spawn scale multiplies the root's own.
        Root->SetRelativeTransform(FTransform(SpawnTransform.GetRotation(), SpawnTransform.GetLocation(),
                                              Root->GetRelativeScale3D() * SpawnTransform.GetScale3D()));
    }
    Actor->RegisterAllComponents();
    // With deferred construction the caller must call FinishSpawning itself.
    if (!SpawnParameters.bDeferConstruction)
    {
        Actor->FinishSpawning(SpawnTransform, Transform == nullptr);
    }
    return Actor;
}

// Returns true when the actor is destroyed or already on its way out, and false for null or for
// the settings actor of a live world.
bool UWorld::DestroyActor(AActor* Actor, bool /*bNetForce*/, bool /*bShouldModifyLevel*/)
{
    if (!Actor)
    {
        return false;
    }
    if (Actor->bActorIsBeingDestroyed)
    {
        return true;
    }
    if (Actor == WorldSettings.Get() && !bTornDown)
    {
        UE_LOG(LogWorld, Warning, TEXT("The world settings actor cannot be destroyed"));
        return false;
    }
    // Set before Destroyed runs, so a handler that destroys the same actor again returns early.
    Actor->bActorIsBeingDestroyed = true;
    Actor->Destroyed();

    // What hangs from this actor stays where it is; this actor leaves its parent.
    for (UActorComponent* Component : Actor->OwnedComponents)
    {
        if (USceneComponent* Scene = Cast<USceneComponent>(Component))
        {
            // A copy, because detaching a child changes the list being walked.
            const TArray<TObjectPtr<USceneComponent>> Children = Scene->GetAttachChildren();
            for (USceneComponent* Child : Children)
            {
                // Children owned by this same actor stay attached and go down with it.
                if (Child && Child->GetOwner() != Actor)
                {
                    Child->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
                }
            }
        }
    }
    if (USceneComponent* Root = Actor->GetRootComponent(); Root && Root->GetAttachParent() && Root->GetAttachParent()->GetOwner() != Actor)
    {
        Root->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
    }

    // EndPlay comes before unregistering, so its handlers still find the components registered.
    Actor->RouteEndPlay(EEndPlayReason::Destroyed);
    Actor->UnregisterAllComponents();
    Actor->RegisterAllActorTickFunctions(false, true);
    // The entry stays in Actors until the next compaction. Erasing it here would shift the array
    // under a loop such as the one in ZE_EndPlay.
    Actor->MarkAsGarbage();
    return true;
}

void UWorld::CompactActorList()
{
    Actors.RemoveAll([](const TWeakObjectPtr<AActor>& Entry) { return !Entry.IsValid(); });
    PlayerControllers.RemoveAll([](const TWeakObjectPtr<APlayerController>& Entry) { return !Entry.IsValid(); });
}

int32 UWorld::ZE_NumActors() const
{
    int32 Count = 0;
    for (const TWeakObjectPtr<AActor>& Entry : Actors)
    {
        const AActor* Actor = Entry.Get();
        // Leaves out actors still resolving through their weak pointer but already being
        // destroyed.
        Count += (Actor && !Actor->IsActorBeingDestroyed()) ? 1 : 0;
    }
    return Count;
}

// ---- Players ----

void UWorld::ZE_AddPlayerController(APlayerController* PlayerController)
{
    if (PlayerController)
    {
        // Adding the same controller twice keeps one entry, so it is not counted twice.
        PlayerControllers.AddUnique(TWeakObjectPtr<APlayerController>(PlayerController));
    }
}

void UWorld::ZE_RemovePlayerController(APlayerController* PlayerController)
{
    PlayerControllers.RemoveSingle(TWeakObjectPtr<APlayerController>(PlayerController));
}

UGameViewportClient* UWorld::GetGameViewport() const
{
    const FWorldContext* Context = GEngine ? GEngine->GetWorldContextFromWorld(this) : nullptr;
    return Context ? Context->GameViewport.Get() : nullptr;
}

APlayerController* UWorld::GetFirstPlayerController() const
{
    // Entries can die between compactions, so the first one still alive is returned, not simply
    // the first in the list.
    for (const TWeakObjectPtr<APlayerController>& Entry : PlayerControllers)
    {
        if (APlayerController* PlayerController = Entry.Get())
        {
            return PlayerController;
        }
    }
    return nullptr;
}

int32 UWorld::GetNumPlayerControllers() const
{
    int32 Count = 0;
    for (const TWeakObjectPtr<APlayerController>& Entry : PlayerControllers)
    {
        Count += Entry.IsValid() ? 1 : 0;
    }
    return Count;
}
