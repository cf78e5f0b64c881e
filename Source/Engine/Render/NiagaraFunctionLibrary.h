// Spawning effect systems: at a location or attached to a component, pooled or not. Every spawn
// is recorded (system, transform, parent, flags, the parameters set on it afterwards, time) for
// tests; ZE::FNiagaraTestHooks also lists live components and what each world's pool holds.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Map.h"
#include "Core/Name.h"
#include "Core/Rotator.h"
#include "Core/String.h"
#include "Core/Transform.h"
#include "Core/Vector.h"
#include "GameFramework/BlueprintFunctionLibrary.h"
#include "GameFramework/EngineTypes.h"
#include "GameFramework/NiagaraComponent.h"
#include "Render/NiagaraSystem.h"
#include "UObject/KeptPathName.h"
#include "UObject/ObjectMacros.h"
#include "UObject/WeakObjectPtr.h"

class USceneComponent;
class UWorld;

namespace ZE
{
struct FNiagaraSpawnRecord
{
    TWeakObjectPtr<UNiagaraSystem> System;
    // The system's path, kept when the asset is gone.
    ZE::FKeptPathName SystemPath;
    TWeakObjectPtr<UNiagaraComponent> Component;
    // Null for a spawn at a location.
    TWeakObjectPtr<USceneComponent> AttachParent;
    FName AttachPointName;
    EAttachLocation::Type LocationType = EAttachLocation::KeepWorldPosition;
    // World transform right after the spawn.
    FTransform Transform;
    bool bAutoDestroy = false;
    bool bAutoActivate = true;
    bool bPreCullCheck = true;
    ENCPoolMethod PoolingMethod = ENCPoolMethod::None;
    bool bReusedFromPool = false;
    double GameTime = 0.0;
    uint64 Frame = 0;
    // Parameters set on the component while this was its latest spawn.
    TMap<FName, FNiagaraParameterValue> Parameters;
};

struct FNiagaraTestHooks
{
    // The most recent spawns (a long run drops the oldest), oldest first.
    static const TArray<FNiagaraSpawnRecord>& GetSpawns();
    static void ResetRecords();
    // Registered, active components of that world.
    static TArray<UNiagaraComponent*> GetLiveComponents(const UWorld* World);
    // Components waiting in that world's pool (for one system, or all).
    static int32 GetPoolFreeCount(const UWorld* World, const UNiagaraSystem* System = nullptr);

    // The component's side.
    static void NoteParameter(const UNiagaraComponent* Component, FName Name, const FNiagaraParameterValue& Value);
    static void ReturnToPool(UNiagaraComponent* Component);
};
} // namespace ZE

class UNiagaraFunctionLibrary : public UBlueprintFunctionLibrary
{
public:
    GENERATED_BODY(UNiagaraFunctionLibrary, UBlueprintFunctionLibrary)
    UNiagaraFunctionLibrary() = default;

    // Null for a null system or without a world. Pooled spawns never auto-destroy.
    static UNiagaraComponent* SpawnSystemAtLocation(const UObject* WorldContextObject, UNiagaraSystem* SystemTemplate, FVector Location,
                                                    FRotator Rotation = FRotator::ZeroRotator, FVector Scale = FVector(1.0),
                                                    bool bAutoDestroy = true, bool bAutoActivate = true,
                                                    ENCPoolMethod PoolingMethod = ENCPoolMethod::None, bool bPreCullCheck = true);
    // Null for a null system or parent. KeepRelativeOffset takes Location and Rotation relative to
    // the parent (or its socket), KeepWorldPosition as world values; the snap forms ignore them.
    static UNiagaraComponent* SpawnSystemAttached(UNiagaraSystem* SystemTemplate, USceneComponent* AttachToComponent, FName AttachPointName,
                                                  FVector Location, FRotator Rotation, EAttachLocation::Type LocationType,
                                                  bool bAutoDestroy, bool bAutoActivate = true,
                                                  ENCPoolMethod PoolingMethod = ENCPoolMethod::None, bool bPreCullCheck = true);
    static UNiagaraComponent* SpawnSystemAttached(UNiagaraSystem* SystemTemplate, USceneComponent* AttachToComponent, FName AttachPointName,
                                                  FVector Location, FRotator Rotation, FVector Scale, EAttachLocation::Type LocationType,
                                                  bool bAutoDestroy, ENCPoolMethod PoolingMethod, bool bAutoActivate = true,
                                                  bool bPreCullCheck = true);
};
