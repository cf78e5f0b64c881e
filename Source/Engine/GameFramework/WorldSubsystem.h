// World subsystems: one per world, created when the world is made (ZE_CreateWorld) and
// deinitialised when it ends. Tickable ones tick in UWorld::Tick after the actor groups and
// the timers, with the dilated delta, and not while the world is paused.
#pragma once

#include "Core/CoreTypes.h"
#include "GameFramework/EngineTypes.h"
#include "GameFramework/Subsystem.h"

class UWorld;

// Stat ids exist for the engine's profiler only; here they are empty.
struct TStatId
{
};
#define RETURN_QUICK_DECLARE_CYCLE_STAT(StatId, GroupId) return TStatId()
#define STATGROUP_Tickables

enum class ETickableTickType : uint8
{
    // IsTickable() is asked every frame.
    Conditional,
    Always,
    Never,
};

class UWorldSubsystem : public USubsystem
{
public:
    GENERATED_BODY(UWorldSubsystem, USubsystem)
    UWorldSubsystem() = default;

    UWorld* GetWorld() const override;
    UWorld& GetWorldRef() const;

    // Checks DoesSupportWorldType; overrides should call it.
    bool ShouldCreateSubsystem(UObject* Outer) const override;
    // After every world subsystem has been initialised.
    virtual void PostInitialize() {}
    // At world BeginPlay, before the game mode's StartPlay and every actor's BeginPlay.
    virtual void OnWorldBeginPlay(UWorld& /*InWorld*/) {}

protected:
    friend class FWorldSubsystemCollection;
    // Game, Editor and PIE by default.
    virtual bool DoesSupportWorldType(const EWorldType::Type WorldType) const;
};

class UTickableWorldSubsystem : public UWorldSubsystem
{
public:
    GENERATED_BODY(UTickableWorldSubsystem, UWorldSubsystem)
    UTickableWorldSubsystem() = default;

    virtual void Tick(float /*DeltaTime*/) {}
    virtual TStatId GetStatId() const = 0;
    virtual ETickableTickType GetTickableTickType() const { return ETickableTickType::Conditional; }
    virtual bool IsTickable() const { return true; }
    virtual bool IsTickableWhenPaused() const { return false; }
    virtual bool IsTickableInEditor() const { return false; }
    virtual UWorld* GetTickableGameObjectWorld() const { return GetWorld(); }

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;
    bool IsInitialized() const { return bInitialized; }

private:
    bool bInitialized = false;
};

// The world's collection: also applies DoesSupportWorldType.
class FWorldSubsystemCollection : public FSubsystemCollection<UWorldSubsystem>
{
protected:
    bool ZE_AcceptsClass(const UClass* SubsystemClass, const USubsystem* DefaultObject) const override;
};
