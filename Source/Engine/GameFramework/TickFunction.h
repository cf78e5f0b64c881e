// Tick functions: what actors and components register with their world to be called each
// frame. The world's ZE::FTickTaskManager runs them group by group during UWorld::Tick,
// prerequisites first, then in registration order; while paused only functions marked
// bTickEvenWhenPaused run. Game thread only.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String.h"
#include "GameFramework/EngineTypes.h"
#include "UObject/WeakObjectPtr.h"

class UObject;
class UWorld;
class AActor;
class UActorComponent;

namespace ZE
{
class FTickTaskManager;
}

enum ELevelTick : uint8
{
    LEVELTICK_TimeOnly = 0,
    LEVELTICK_ViewportsOnly = 1,
    LEVELTICK_All = 2,
    LEVELTICK_PauseTick = 3,
};

struct FTickFunction;

struct FTickPrerequisite
{
    TWeakObjectPtr<UObject> PrerequisiteObject;
    FTickFunction* PrerequisiteTickFunction = nullptr;

    FTickPrerequisite() = default;
    FTickPrerequisite(UObject* TargetObject, FTickFunction& TargetTickFunction)
        : PrerequisiteObject(TargetObject), PrerequisiteTickFunction(&TargetTickFunction)
    {
    }
    // Null once the object that owns the function is gone.
    FTickFunction* Get() const { return PrerequisiteObject.IsValid() ? PrerequisiteTickFunction : nullptr; }
    bool operator==(const FTickPrerequisite& Other) const
    {
        return PrerequisiteObject == Other.PrerequisiteObject && PrerequisiteTickFunction == Other.PrerequisiteTickFunction;
    }
};

struct FTickFunction
{
    ETickingGroup TickGroup = TG_PrePhysics;
    // The group it ran in last frame: a prerequisite in a later group pulls it there.
    ETickingGroup ActualStartTickGroup = TG_PrePhysics;
    bool bCanEverTick = false;
    bool bStartWithTickEnabled = true;
    bool bTickEvenWhenPaused = false;
    bool bAllowTickOnDedicatedServer = true;
    bool bHighPriority = false;
    // Seconds between ticks; 0 ticks every frame. A function with an interval is handed the
    // time since it last ran.
    float TickInterval = 0.f;

    FTickFunction() = default;
    FTickFunction(const FTickFunction&) = delete;
    FTickFunction& operator=(const FTickFunction&) = delete;
    virtual ~FTickFunction();

    // DeltaTime is the world's dilated delta (or the time since the last run with an interval).
    virtual void ExecuteTick(float DeltaTime, ELevelTick TickType) = 0;
    virtual FString DiagnosticMessage() const { return FString(TEXT("TickFunction")); }
    // The object the tick trace names; null for free-standing functions.
    virtual UObject* ZE_GetTraceObject() const { return nullptr; }

    // Added during a world tick, it first runs next frame.
    void RegisterTickFunction(UWorld* World);
    void UnRegisterTickFunction();
    bool IsTickFunctionRegistered() const { return Manager != nullptr; }

    void SetTickFunctionEnable(bool bInEnabled);
    // Before registration: what it will start with.
    bool IsTickFunctionEnabled() const { return (Manager || bEnableSetExplicitly) ? bEnabled : bStartWithTickEnabled; }
    // Enabled, and ticking would do something now (registered and allowed to tick).
    bool IsTickFunctionActive() const { return bEnabled && Manager != nullptr; }

    void AddPrerequisite(UObject* TargetObject, FTickFunction& TargetTickFunction);
    void RemovePrerequisite(UObject* TargetObject, FTickFunction& TargetTickFunction);
    const TArray<FTickPrerequisite>& GetPrerequisites() const { return Prerequisites; }

    void UpdateTickIntervalAndCoolDown(float NewTickInterval);

    // Registration helpers for actors and components: registers when it can ever tick,
    // enabled as bStartWithTickEnabled says unless the owner set it explicitly before.
    void ZE_RegisterWithStartState(UWorld* World);

private:
    friend class ZE::FTickTaskManager;

    TArray<FTickPrerequisite> Prerequisites;
    ZE::FTickTaskManager* Manager = nullptr;
    bool bEnabled = false;
    bool bEnableSetExplicitly = false;

    // Per-frame scheduling state, owned by the manager.
    uint64 RegistrationOrder = 0;
    uint64 ScheduledFrame = 0;
    int32 ScheduleIndex = INDEX_NONE;
    int32 SlotInGroup = INDEX_NONE;
    int8 VisitState = 0;
    float TimeSinceLastTick = 0.f;
    float DeltaForThisFrame = 0.f;
};

struct FActorTickFunction : public FTickFunction
{
    AActor* Target = nullptr;

    // Calls Target->TickActor with the delta scaled by the actor's CustomTimeDilation.
    void ExecuteTick(float DeltaTime, ELevelTick TickType) override;
    FString DiagnosticMessage() const override;
    UObject* ZE_GetTraceObject() const override;
};

struct FActorComponentTickFunction : public FTickFunction
{
    UActorComponent* Target = nullptr;

    // Calls Target->TickComponent with the delta scaled by the owner's CustomTimeDilation.
    void ExecuteTick(float DeltaTime, ELevelTick TickType) override;
    FString DiagnosticMessage() const override;
    UObject* ZE_GetTraceObject() const override;
};

namespace ZE
{
// One line of a frame's tick trace: a tick function that ran, or a world step between groups
// (Step names it: "Timers", "TickableSubsystems", "CameraViews", "Captures").
struct FTickTraceEntry
{
    const TCHAR* Step = nullptr;
    FWeakObjectPtr Object;
    // Identity only; may be gone by the time the trace is read.
    const FTickFunction* Function = nullptr;
    ETickingGroup Group = TG_PrePhysics;
    float DeltaSeconds = 0.f;
};

// Runs one world's tick functions. Each frame StartFrame picks the functions that tick,
// pulls each into the latest group among its prerequisites, and orders every group:
// prerequisites first, then registration order; a cycle breaks in registration order with
// a warning. Functions registered while a frame runs join at EndFrame.
class FTickTaskManager
{
public:
    FTickTaskManager() = default;
    FTickTaskManager(const FTickTaskManager&) = delete;
    FTickTaskManager& operator=(const FTickTaskManager&) = delete;
    ~FTickTaskManager();

    void AddTickFunction(FTickFunction& Function);
    void RemoveTickFunction(FTickFunction& Function);
    // Drops every function (world teardown).
    void UnregisterAll();

    // bPaused keeps only bTickEvenWhenPaused functions.
    void StartFrame(float DeltaSeconds, bool bPaused);
    void RunTickGroup(ETickingGroup Group);
    // Runs any group not run yet, then lets functions registered during the frame in.
    void EndFrame();
    bool IsInFrame() const { return bInFrame; }

    // Records a world step in the trace.
    void AddTraceStep(const TCHAR* Step);
    // The running frame's trace, or the last one's between frames.
    const TArray<FTickTraceEntry>& GetTrace() const { return Trace; }
    int32 GetNumRegistered() const { return Registered.Num() + PendingAdd.Num(); }
    bool IsRegistered(const FTickFunction& Function) const;

private:
    void ComputeGroup(FTickFunction& Function, bool& bOutCycle);
    void OrderGroup(int32 Group);

    static constexpr int32 NumGroups = int32(TG_LastDemotable) + 1;

    TArray<FTickFunction*> Registered;
    TArray<FTickFunction*> PendingAdd;
    TArray<FTickFunction*> Candidates;
    TArray<FTickFunction*> Groups[NumGroups];
    // Scratch for ordering a group; kept to avoid allocating every frame.
    TArray<int32> InDegree;
    TArray<int32> DependentStart;
    TArray<int32> Dependents;
    TArray<int32> Cursor;
    TArray<int32> Ready;
    TArray<bool> Emitted;
    TArray<FTickFunction*> Ordered;
    TArray<FTickTraceEntry> Trace;
    uint64 NextRegistrationOrder = 1;
    uint64 FrameNumber = 0;
    ETickingGroup CurrentGroup = TG_PrePhysics;
    int32 NextGroupToRun = 0;
    bool bInFrame = false;
    bool bPausedFrame = false;
    float FrameDelta = 0.f;
};
} // namespace ZE
