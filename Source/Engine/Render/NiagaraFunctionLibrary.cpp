/*
 * Spawns Niagara components at a place in a world or attached to another component, and reuses
 * finished ones through a pool held per world. Both spawn paths fill one argument struct, obtain a
 * component that is new or taken from the pool, place it, and then register, record and activate
 * it in that order. ReturnToPool closes the circle by parking a released component for a later
 * spawn of the same system. The spawn records and the list of pools are static and shared by all
 * worlds, and the test hooks read them.
 */
#include "Render/NiagaraFunctionLibrary.h"

#include "GameFramework/Actor.h"
#include "GameFramework/EngineLoop.h"
#include "GameFramework/SceneComponent.h"
#include "GameFramework/World.h"
#include "GameFramework/WorldSettings.h"
#include "UObject/Class.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UObjectIterator.h"

// The finished components one world keeps for reuse. Lives (and dies) with its world.
class UNiagaraComponentPool : public UObject
{
public:
    GENERATED_BODY(UNiagaraComponentPool, UObject)
    UNiagaraComponentPool() = default;

    // What waits here has been detached, unregistered and flagged as pooled by ReturnToPool.
    // AcquireFromPool takes an entry out before handing it on.
    TArray<TObjectPtr<UNiagaraComponent>> FreeComponents;
};

ZE_BEGIN_REFLECT_IN_PACKAGE(UNiagaraComponentPool, "/Script/Niagara", nullptr, CLASS_Transient)
ZE_PROPERTY(FreeComponents)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UNiagaraFunctionLibrary, "/Script/Niagara", nullptr, CLASS_None)
ZE_END_REFLECT()

namespace ZE
{
namespace
{
// Beyond this many free components of one system, released ones are destroyed instead.
constexpr int32 MaxFreePerSystem = 32;
// Going over the cap drops the older records down to half of it: the 4097th spawn removes 2049 and
// leaves the newest 2048. Cutting in bulk avoids shifting the array on each later spawn.
constexpr int32 MaxKeptSpawns = 4096;

TArray<FNiagaraSpawnRecord>& Spawns()
{
    static TArray<FNiagaraSpawnRecord> List;
    return List;
}

// Weak pointers, so this static list does not keep a pool alive once its world is gone.
TArray<TWeakObjectPtr<UNiagaraComponentPool>>& Pools()
{
    static TArray<TWeakObjectPtr<UNiagaraComponentPool>> List;
    return List;
}

UNiagaraComponentPool* FindPool(const UWorld* World, bool bCreate)
{
    TArray<TWeakObjectPtr<UNiagaraComponentPool>>& List = Pools();
    // Dead entries go first because the loop below dereferences each one without a check.
    List.RemoveAll([](const TWeakObjectPtr<UNiagaraComponentPool>& Pool) { return !Pool.IsValid(); });
    for (const TWeakObjectPtr<UNiagaraComponentPool>& Pool : List)
    {
        // The outer is the only link between a pool and its world, so a pool has to be created
        // with the world as its outer.
        if (Pool->GetOuter() == World)
        {
            return Pool.Get();
        }
    }
    if (!bCreate || !World)
    {
        return nullptr;
    }
    UNiagaraComponentPool* Pool = NewObject<UNiagaraComponentPool>(const_cast<UWorld*>(World), FName(TEXT("NiagaraComponentPool")));
    List.Add(Pool);
    return Pool;
}

// Only these two methods reuse components; PrepareComponent treats each other value as None.
bool IsPooled(ENCPoolMethod Method)
{
    return Method == ENCPoolMethod::AutoRelease || Method == ENCPoolMethod::ManualRelease;
}

// Components that are not anyone's own belong to the world settings, so they tick and end with the world.
UObject* WorldOwner(UWorld* World)
{
    // ReturnToPool compares a component's outer with this result, so creation and release must
    // both go through here.
    if (AWorldSettings* Settings = World->GetWorldSettings())
    {
        return Settings;
    }
    return World;
}

UNiagaraComponent* AcquireFromPool(UWorld* World, UNiagaraSystem* System)
{
    // Looking for a component does not create a pool. The first release does, so until then each
    // pooled spawn makes a new component.
    UNiagaraComponentPool* Pool = FindPool(World, false);
    if (!Pool)
    {
        return nullptr;
    }
    for (int32 I = 0; I < Pool->FreeComponents.Num(); ++I)
    {
        UNiagaraComponent* Candidate = Pool->FreeComponents[I];
        // The component must already carry the wanted system; one released by another system is
        // left for its own. The search starts at the front, so the one waiting longest is taken.
        if (IsValid(Candidate) && Candidate->GetAsset() == System)
        {
            // Removed before it is returned, so no second spawn can get the same component.
            // Clearing the flag matters as well: ReturnToPool ignores a component still marked as
            // pooled, and this one could not be released again.
            Pool->FreeComponents.RemoveAt(I);
            Candidate->ZE_SetInPool(false);
            return Candidate;
        }
    }
    return nullptr;
}

// Carries one spawn request from the public functions through the helpers. World and System must
// not be null, since the helpers use them unchecked; Outer counts only for a component that is not
// pooled.
struct FSpawnArgs
{
    UWorld* World = nullptr;
    UNiagaraSystem* System = nullptr;
    UObject* Outer = nullptr;
    bool bAutoDestroy = true;
    bool bAutoActivate = true;
    bool bPreCullCheck = true;
    ENCPoolMethod PoolingMethod = ENCPoolMethod::None;
};

// A fresh or reused component, set up but not yet placed or registered.
UNiagaraComponent* PrepareComponent(const FSpawnArgs& Args, bool& bOutReused)
{
    const ENCPoolMethod Method = IsPooled(Args.PoolingMethod) ? Args.PoolingMethod : ENCPoolMethod::None;
    UNiagaraComponent* Component = Method != ENCPoolMethod::None ? AcquireFromPool(Args.World, Args.System) : nullptr;
    bOutReused = Component != nullptr;
    if (!Component)
    {
        // A pooled component gets the world's owner as outer even when it will be attached to an
        // actor. With the actor as outer, ReturnToPool would destroy it instead of keeping it.
        Component = NewObject<UNiagaraComponent>(Method != ENCPoolMethod::None ? WorldOwner(Args.World) : Args.Outer);
    }
    Component->SetAsset(Args.System);
    // A reused component starts from the system's defaults.
    Component->SetUserParametersToDefaultValues();
    Component->PoolingMethod = Method;
    // A pooled component does not destroy itself, whatever the caller asked, because it has to
    // remain for reuse. AutoRelease with bAutoDestroy true therefore ends up false here.
    Component->bAutoDestroy = Method == ENCPoolMethod::None && Args.bAutoDestroy;
    // Activation is ours, after registration, so a reused run starts from age 0.
    Component->bAutoActivate = false;
    // A reused component may have been hidden during its previous run.
    Component->SetVisibility(true);
    return Component;
}

void FinishSpawn(UNiagaraComponent* Component, const FSpawnArgs& Args, bool bReused, USceneComponent* Parent, FName AttachPointName,
                 EAttachLocation::Type LocationType)
{
    // The component must already be placed. The caller's activation choice is put back only after
    // registering, so registration itself sees it switched off.
    Component->RegisterComponentWithWorld(Args.World);
    Component->bAutoActivate = Args.bAutoActivate;

    FNiagaraSpawnRecord Record;
    Record.System = Args.System;
    Record.SystemPath = FKeptPathName::Of(*Args.System);
    Record.Component = Component;
    Record.AttachParent = Parent;
    Record.AttachPointName = AttachPointName;
    Record.LocationType = LocationType;
    // Read after placement and attachment, so it holds the resulting world transform and not the
    // offset the caller passed.
    Record.Transform = Component->GetComponentTransform();
    // Taken from the component and not from the arguments, so the record shows the setting in
    // force after pooling was considered. PoolingMethod below is read the same way.
    Record.bAutoDestroy = Component->bAutoDestroy;
    Record.bAutoActivate = Args.bAutoActivate;
    Record.bPreCullCheck = Args.bPreCullCheck;
    Record.PoolingMethod = Component->PoolingMethod;
    Record.bReusedFromPool = bReused;
    Record.GameTime = Args.World->GetTimeSeconds();
    Record.Frame = GFrameCounter;
    TArray<FNiagaraSpawnRecord>& List = Spawns();
    // Record is moved from here and must not be read afterwards.
    List.Add(MoveTemp(Record));
    if (List.Num() > MaxKeptSpawns)
    {
        List.RemoveAt(0, List.Num() - MaxKeptSpawns / 2);
    }

    // Activation comes last, so the record is already in the list if starting the system leads to
    // a NoteParameter call.
    if (Args.bAutoActivate)
    {
        Component->Activate(true);
    }
}
} // namespace

const TArray<FNiagaraSpawnRecord>& FNiagaraTestHooks::GetSpawns()
{
    // This is the live list, not a copy: a later spawn can add to it or trim it, so references to
    // its elements should not be held across spawns.
    return Spawns();
}

void FNiagaraTestHooks::ResetRecords()
{
    Spawns().Empty();
}

TArray<UNiagaraComponent*> FNiagaraTestHooks::GetLiveComponents(const UWorld* World)
{
    TArray<UNiagaraComponent*> Live;
    for (TObjectIterator<UNiagaraComponent> It; It; ++It)
    {
        UNiagaraComponent* Component = *It;
        // The iterator covers components of all worlds as well as the class default object, hence
        // the filters. Components waiting in a pool are unregistered and drop out here.
        if (IsValid(Component) && !Component->HasAnyFlags(RF_ClassDefaultObject) && Component->IsRegistered() && Component->IsActive() &&
            Component->GetWorld() == World)
        {
            Live.Add(Component);
        }
    }
    return Live;
}

int32 FNiagaraTestHooks::GetPoolFreeCount(const UWorld* World, const UNiagaraSystem* System)
{
    const UNiagaraComponentPool* Pool = FindPool(World, false);
    if (!Pool)
    {
        return 0;
    }
    int32 Count = 0;
    for (const TObjectPtr<UNiagaraComponent>& Component : Pool->FreeComponents)
    {
        // A null System counts the free components of all systems. Entries that are no longer
        // valid are left out, so the result can be smaller than the array.
        Count += IsValid(Component) && (!System || Component->GetAsset() == System) ? 1 : 0;
    }
    return Count;
}

void FNiagaraTestHooks::NoteParameter(const UNiagaraComponent* Component, FName Name, const FNiagaraParameterValue& Value)
{
    TArray<FNiagaraSpawnRecord>& List = Spawns();
    // Searched from the newest record, because a reused component appears once per spawn and the
    // value belongs to its latest run. If its records were reset or trimmed away, the value is
    // dropped.
    for (int32 I = List.Num() - 1; I >= 0; --I)
    {
        if (List[I].Component.Get() == Component)
        {
            List[I].Parameters.Add(Name, Value);
            return;
        }
    }
}

void FNiagaraTestHooks::ReturnToPool(UNiagaraComponent* Component)
{
    // The pooled check makes a second release harmless; without it the component would be listed
    // twice and could serve two spawns at once.
    if (!IsValid(Component) || Component->ZE_IsInPool())
    {
        return;
    }
    UWorld* World = Component->GetWorld();
    UNiagaraComponentPool* Pool = World ? FindPool(World, true) : nullptr;
    const int32 SameSystem = Pool ? GetPoolFreeCount(World, Component->GetAsset()) : 0;
    // With 32 free components of this system the next one released is destroyed. So is one whose
    // outer is not the world's owner, such as an unpooled component created under an actor, since
    // it would stay tied to that actor.
    if (!Pool || SameSystem >= MaxFreePerSystem || Component->GetOuter() != WorldOwner(World))
    {
        Component->DestroyComponent();
        return;
    }
    // Detached first so that the parked component no longer hangs on the parent of its last run;
    // the next spawn places it anew.
    Component->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
    Component->UnregisterComponent();
    Component->ZE_SetInPool(true);
    Pool->FreeComponents.Add(Component);
}
} // namespace ZE

UNiagaraComponent* UNiagaraFunctionLibrary::SpawnSystemAtLocation(const UObject* WorldContextObject, UNiagaraSystem* SystemTemplate,
                                                                  FVector Location, FRotator Rotation, FVector Scale, bool bAutoDestroy,
                                                                  bool bAutoActivate, ENCPoolMethod PoolingMethod, bool bPreCullCheck)
{
    UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    if (!SystemTemplate || !World)
    {
        return nullptr;
    }
    ZE::FSpawnArgs Args;
    Args.World = World;
    Args.System = SystemTemplate;
    // Used only without pooling; PrepareComponent works out the same owner itself for pooled
    // components.
    Args.Outer = ZE::WorldOwner(World);
    Args.bAutoDestroy = bAutoDestroy;
    Args.bAutoActivate = bAutoActivate;
    Args.bPreCullCheck = bPreCullCheck;
    Args.PoolingMethod = PoolingMethod;
    bool bReused = false;
    UNiagaraComponent* Component = ZE::PrepareComponent(Args, bReused);
    // Cleared before the location is set, since a reused component may still have it on from an
    // earlier run.
    Component->SetUsingAbsoluteLocation(false);
    Component->SetWorldLocationAndRotation(Location, Rotation);
    Component->SetWorldScale3D(Scale);
    // With no parent, the record is given a null parent, no attach point and KeepWorldPosition,
    // matching the world placement above.
    ZE::FinishSpawn(Component, Args, bReused, nullptr, NAME_None, EAttachLocation::KeepWorldPosition);
    return Component;
}

UNiagaraComponent* UNiagaraFunctionLibrary::SpawnSystemAttached(UNiagaraSystem* SystemTemplate, USceneComponent* AttachToComponent,
                                                                FName AttachPointName, FVector Location, FRotator Rotation,
                                                                EAttachLocation::Type LocationType, bool bAutoDestroy, bool bAutoActivate,
                                                                ENCPoolMethod PoolingMethod, bool bPreCullCheck)
{
    // Supplies a scale of 1 and forwards. The two overloads take bAutoActivate and PoolingMethod
    // in opposite order, so the arguments are swapped here on purpose.
    return SpawnSystemAttached(SystemTemplate, AttachToComponent, AttachPointName, Location, Rotation, FVector(1.0), LocationType,
                               bAutoDestroy, PoolingMethod, bAutoActivate, bPreCullCheck);
}

UNiagaraComponent* UNiagaraFunctionLibrary::SpawnSystemAttached(UNiagaraSystem* SystemTemplate, USceneComponent* AttachToComponent,
                                                                FName AttachPointName, FVector Location, FRotator Rotation, FVector Scale,
                                                                EAttachLocation::Type LocationType, bool bAutoDestroy,
                                                                ENCPoolMethod PoolingMethod, bool bAutoActivate, bool bPreCullCheck)
{
    UWorld* World = AttachToComponent ? AttachToComponent->GetWorld() : nullptr;
    if (!SystemTemplate || !AttachToComponent || !World)
    {
        return nullptr;
    }
    ZE::FSpawnArgs Args;
    Args.World = World;
    Args.System = SystemTemplate;
    AActor* ParentOwner = AttachToComponent->GetOwner();
    // An unpooled component belongs to the actor it is attached to, or to the world's owner if the
    // parent component has none. The cast gives both branches the same pointer type.
    Args.Outer = ParentOwner ? static_cast<UObject*>(ParentOwner) : ZE::WorldOwner(World);
    Args.bAutoDestroy = bAutoDestroy;
    Args.bAutoActivate = bAutoActivate;
    Args.bPreCullCheck = bPreCullCheck;
    Args.PoolingMethod = PoolingMethod;
    bool bReused = false;
    UNiagaraComponent* Component = ZE::PrepareComponent(Args, bReused);
    // Attached before placement, because the relative setters below measure from the parent and
    // the attach point. Done the other way round, KeepWorldPosition would move with the parent.
    Component->AttachToComponent(AttachToComponent, FAttachmentTransformRules::KeepRelativeTransform, AttachPointName);
    switch (LocationType)
    {
    case EAttachLocation::KeepRelativeOffset:
        Component->SetRelativeLocationAndRotation(Location, Rotation);
        Component->SetRelativeScale3D(Scale);
        break;
    case EAttachLocation::KeepWorldPosition:
        Component->SetWorldLocationAndRotation(Location, Rotation);
        Component->SetWorldScale3D(Scale);
        break;
    // The remaining location types snap to the attach point: Location and Rotation are ignored, so
    // an offset of (0, 0, 50) has no effect, while Scale still applies.
    default:
        Component->SetRelativeLocationAndRotation(FVector::ZeroVector, FRotator::ZeroRotator);
        Component->SetRelativeScale3D(Scale);
        break;
    }
    ZE::FinishSpawn(Component, Args, bReused, AttachToComponent, AttachPointName, LocationType);
    return Component;
}
