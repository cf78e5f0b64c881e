/*
 * Builds a schedule of tick functions each frame and runs it one group at a time. A frame goes
 * through StartFrame, then any RunTickGroup calls, then EndFrame; bInFrame marks that span and
 * decides where a registration goes and how a removal is done. StartFrame filters Registered into
 * Candidates, ComputeGroup settles the group of each, and OrderGroup sorts the groups. A
 * function's Manager pointer records where it is registered, while ScheduleIndex and SlotInGroup
 * locate it in this frame's arrays, so that removal can clear those entries directly.
 */
#include "GameFramework/TickFunction.h"

#include "Core/Logging.h"
#include "GameFramework/Actor.h"
#include "GameFramework/ActorComponent.h"
#include "GameFramework/World.h"
#include "UObject/Class.h"

#include <algorithm>

DEFINE_LOG_CATEGORY_STATIC(LogTick, Log, All);

// ---- FTickFunction ----

FTickFunction::~FTickFunction()
{
    // The derived part is already destroyed here, which works because RemoveTickFunction calls no
    // virtual on the function. Without this the manager's lists would keep a dangling pointer.
    UnRegisterTickFunction();
}

void FTickFunction::RegisterTickFunction(UWorld* World)
{
    if (!World || Manager == &World->ZE_GetTickManager())
    {
        return;
    }
    // Leaves another world's manager first, since AddTickFunction asserts that Manager is null.
    // Registering again with the same world has already returned above, so the function keeps its
    // place in the order.
    UnRegisterTickFunction();
    World->ZE_GetTickManager().AddTickFunction(*this);
}

void FTickFunction::UnRegisterTickFunction()
{
    if (Manager)
    {
        Manager->RemoveTickFunction(*this);
    }
}

void FTickFunction::SetTickFunctionEnable(bool bInEnabled)
{
    bEnabled = bInEnabled;
    bEnableSetExplicitly = true;
    if (!bInEnabled)
    {
        // Drops the time gathered toward the interval, so a function enabled again waits a full
        // TickInterval.
        TimeSinceLastTick = 0.f;
    }
}

// The target need not be registered yet: StartFrame looks it up each frame. A null object is
// refused because Get() could never return the function for it, and a function cannot wait for
// itself.
void FTickFunction::AddPrerequisite(UObject* TargetObject, FTickFunction& TargetTickFunction)
{
    if (!TargetObject || &TargetTickFunction == this)
    {
        return;
    }
    const FTickPrerequisite Prerequisite(TargetObject, TargetTickFunction);
    if (!Prerequisites.Contains(Prerequisite))
    {
        Prerequisites.Add(Prerequisite);
    }
}

void FTickFunction::RemovePrerequisite(UObject* TargetObject, FTickFunction& TargetTickFunction)
{
    Prerequisites.RemoveAll(
        [&](const FTickPrerequisite& P)
        { return P.PrerequisiteTickFunction == &TargetTickFunction && P.PrerequisiteObject.Get(true) == TargetObject; });
}

void FTickFunction::UpdateTickIntervalAndCoolDown(float NewTickInterval)
{
    TickInterval = NewTickInterval;
    TimeSinceLastTick = 0.f;
}

void FTickFunction::ZE_RegisterWithStartState(UWorld* World)
{
    if (!bCanEverTick || !World)
    {
        return;
    }
    if (!bEnableSetExplicitly)
    {
        // bEnableSetExplicitly stays false, so a function that never had SetTickFunctionEnable
        // called takes bStartWithTickEnabled again whenever it registers through here.
        bEnabled = bStartWithTickEnabled;
    }
    RegisterTickFunction(World);
}

// ---- Actor and component tick functions ----

void FActorTickFunction::ExecuteTick(float DeltaTime, ELevelTick TickType)
{
    if (IsValid(Target) && !Target->IsActorBeingDestroyed())
    {
        // The actor's dilation is applied after the interval was measured, so TickInterval counts
        // world time: with CustomTimeDilation 0.5, a gathered 0.2 s reaches TickActor as 0.1 s.
        Target->TickActor(DeltaTime * Target->CustomTimeDilation, TickType, *this);
    }
}

FString FActorTickFunction::DiagnosticMessage() const
{
    return Target ? Target->GetName() + TEXT("[TickActor]") : FString(TEXT("[TickActor]"));
}

UObject* FActorTickFunction::ZE_GetTraceObject() const
{
    return Target;
}

void FActorComponentTickFunction::ExecuteTick(float DeltaTime, ELevelTick TickType)
{
    if (IsValid(Target) && Target->IsRegistered() && !Target->IsBeingDestroyed())
    {
        const AActor* Owner = Target->GetOwner();
        const float Dilation = Owner ? Owner->CustomTimeDilation : 1.f;
        Target->TickComponent(DeltaTime * Dilation, TickType, this);
    }
}

FString FActorComponentTickFunction::DiagnosticMessage() const
{
    return Target ? Target->GetPathName() + TEXT("[TickComponent]") : FString(TEXT("[TickComponent]"));
}

UObject* FActorComponentTickFunction::ZE_GetTraceObject() const
{
    return Target;
}

// ---- FTickTaskManager ----

namespace ZE
{
FTickTaskManager::~FTickTaskManager()
{
    UnregisterAll();
}

// Stores a pointer without taking ownership. ScheduledFrame is not cleared, so for a function
// removed and added back within one frame it is INDEX_NONE that tells a second removal there is no
// slot to clear.
void FTickTaskManager::AddTickFunction(FTickFunction& Function)
{
    check(Function.Manager == nullptr);
    Function.Manager = this;
    Function.RegistrationOrder = NextRegistrationOrder++;
    Function.ScheduleIndex = INDEX_NONE;
    Function.SlotInGroup = INDEX_NONE;
    Function.TimeSinceLastTick = 0.f;
    // A function registered while a frame runs waits for the next one.
    if (bInFrame)
    {
        PendingAdd.Add(&Function);
    }
    else
    {
        Registered.Add(&Function);
    }
}

void FTickTaskManager::RemoveTickFunction(FTickFunction& Function)
{
    if (Function.Manager != this)
    {
        return;
    }
    Function.Manager = nullptr;
    if (!Registered.RemoveSingle(&Function))
    {
        PendingAdd.RemoveSingle(&Function);
    }
    // Leave a hole in this frame's schedule rather than shifting it under the running group.
    if (bInFrame && Function.ScheduleIndex != INDEX_NONE && Function.ScheduledFrame == FrameNumber)
    {
        // ActualStartTickGroup picks the array and SlotInGroup the entry; OrderGroup renumbers the
        // slots after sorting so that this lookup still lands on the function.
        const int32 Group = int32(Function.ActualStartTickGroup);
        if (Groups[Group].IsValidIndex(Function.SlotInGroup) && Groups[Group][Function.SlotInGroup] == &Function)
        {
            Groups[Group][Function.SlotInGroup] = nullptr;
        }
        if (Candidates.IsValidIndex(Function.ScheduleIndex) && Candidates[Function.ScheduleIndex] == &Function)
        {
            Candidates[Function.ScheduleIndex] = nullptr;
        }
    }
    Function.ScheduleIndex = INDEX_NONE;
    Function.SlotInGroup = INDEX_NONE;
}

// Clearing each Manager turns a later UnRegisterTickFunction into a no-op, even once this manager
// is gone. In mid-frame the emptied groups end the loop in RunTickGroup, which reads Group.Num()
// on every pass, but bInFrame stays set until EndFrame.
void FTickTaskManager::UnregisterAll()
{
    for (FTickFunction* Function : Registered)
    {
        Function->Manager = nullptr;
    }
    for (FTickFunction* Function : PendingAdd)
    {
        Function->Manager = nullptr;
    }
    Registered.Empty();
    PendingAdd.Empty();
    Candidates.Empty();
    for (TArray<FTickFunction*>& Group : Groups)
    {
        Group.Empty();
    }
}

bool FTickTaskManager::IsRegistered(const FTickFunction& Function) const
{
    return Function.Manager == this;
}

void FTickTaskManager::StartFrame(float DeltaSeconds, bool bPaused)
{
    check(!bInFrame);
    bInFrame = true;
    bPausedFrame = bPaused;
    FrameDelta = DeltaSeconds;
    ++FrameNumber;
    NextGroupToRun = 0;
    Trace.Reset();
    Candidates.Reset();
    for (TArray<FTickFunction*>& Group : Groups)
    {
        Group.Reset();
    }

    for (FTickFunction* Function : Registered)
    {
        // This comes before the interval sum, so a disabled or paused function gathers no time.
        if (!Function->bEnabled || (bPaused && !Function->bTickEvenWhenPaused))
        {
            continue;
        }
        float Delta = DeltaSeconds;
        if (Function->TickInterval > 0.f)
        {
            Function->TimeSinceLastTick += DeltaSeconds;
            if (Function->TimeSinceLastTick < Function->TickInterval)
            {
                continue;
            }
            // Hands over all the gathered time and restarts from zero, so the overshoot is not
            // carried on. With an interval of 0.1 and frames of 0.04 the sums are 0.04, 0.08 and
            // 0.12: the third frame ticks with a delta of 0.12.
            Delta = Function->TimeSinceLastTick;
            Function->TimeSinceLastTick = 0.f;
        }
        Function->DeltaForThisFrame = Delta;
        Function->ScheduledFrame = FrameNumber;
        Function->ScheduleIndex = Candidates.Num();
        Function->VisitState = 0;
        Candidates.Add(Function);
    }

    bool bCycle = false;
    // Needs the finished candidate list, because a prerequisite may have registered after its
    // dependant and must already carry this frame's number to be counted.
    for (FTickFunction* Function : Candidates)
    {
        ComputeGroup(*Function, bCycle);
    }
    for (FTickFunction* Function : Candidates)
    {
        TArray<FTickFunction*>& Group = Groups[int32(Function->ActualStartTickGroup)];
        Function->SlotInGroup = Group.Num();
        Group.Add(Function);
    }
    for (int32 Group = 0; Group < NumGroups; ++Group)
    {
        OrderGroup(Group);
    }
}

// Depth-first walk over prerequisites. VisitState is 0 for unvisited, 1 for in progress and 2 for
// settled. A function in group 0 whose prerequisite settles in group 2 moves to group 2; one whose
// prerequisites are all in earlier groups stays put.
void FTickTaskManager::ComputeGroup(FTickFunction& Function, bool& bOutCycle)
{
    if (Function.VisitState == 2)
    {
        return;
    }
    if (Function.VisitState == 1)
    {
        // Coming back to a function in progress means a cycle. Returning ends the recursion, and
        // the caller ignores this group because it is not settled yet.
        bOutCycle = true;
        return;
    }
    Function.VisitState = 1;
    int32 Group = FMath::Clamp(int32(Function.TickGroup), 0, NumGroups - 1);
    for (const FTickPrerequisite& Prerequisite : Function.Prerequisites)
    {
        FTickFunction* Other = Prerequisite.Get();
        // Only a prerequisite scheduled this frame by this manager counts. One that is disabled,
        // paused or still short of its interval holds nothing back.
        if (Other && Other->Manager == this && Other->ScheduledFrame == FrameNumber && Other->ScheduleIndex != INDEX_NONE)
        {
            ComputeGroup(*Other, bOutCycle);
            if (Other->VisitState == 2)
            {
                Group = FMath::Max(Group, int32(Other->ActualStartTickGroup));
            }
        }
    }
    Function.ActualStartTickGroup = ETickingGroup(Group);
    Function.VisitState = 2;
}

// Topological sort with a min-heap of ready slots. If slots 0 and 1 both wait for slot 2, only 2
// starts ready; emitting it frees 0 and 1, and the order becomes 2, 0, 1.
void FTickTaskManager::OrderGroup(int32 GroupIndex)
{
    TArray<FTickFunction*>& Group = Groups[GroupIndex];
    const int32 Num = Group.Num();
    if (Num < 2)
    {
        return;
    }

    // Edges from each prerequisite that runs in this same group to its dependant, grouped by
    // prerequisite (counting sort into DependentStart/Dependents).
    InDegree.Reset();
    InDegree.SetNumZeroed(Num);
    DependentStart.Reset();
    DependentStart.SetNumZeroed(Num + 1);
    int32 NumEdges = 0;
    auto SameGroupSlot = [&](const FTickPrerequisite& Prerequisite) -> int32
    {
        const FTickFunction* Other = Prerequisite.Get();
        if (Other && Other->Manager == this && Other->ScheduledFrame == FrameNumber && Other->ScheduleIndex != INDEX_NONE &&
            int32(Other->ActualStartTickGroup) == GroupIndex)
        {
            return Other->SlotInGroup;
        }
        return INDEX_NONE;
    };
    for (int32 I = 0; I < Num; ++I)
    {
        for (const FTickPrerequisite& Prerequisite : Group[I]->Prerequisites)
        {
            const int32 From = SameGroupSlot(Prerequisite);
            if (From != INDEX_NONE)
            {
                ++InDegree[I];
                ++DependentStart[From + 1];
                ++NumEdges;
            }
        }
    }
    if (NumEdges == 0)
    {
        return;
    }
    // Prefix sums turn the counts, stored one place up, into start offsets. In the example above
    // 0, 0, 0, 2 stays as it is, so the dependants of slot 2 fill Dependents from 0 up to, but not
    // including, 2.
    for (int32 I = 0; I < Num; ++I)
    {
        DependentStart[I + 1] += DependentStart[I];
    }
    Dependents.SetNumUninitialized(NumEdges);
    Cursor.SetNumUninitialized(Num);
    for (int32 I = 0; I < Num; ++I)
    {
        Cursor[I] = DependentStart[I];
    }
    for (int32 I = 0; I < Num; ++I)
    {
        for (const FTickPrerequisite& Prerequisite : Group[I]->Prerequisites)
        {
            const int32 From = SameGroupSlot(Prerequisite);
            if (From != INDEX_NONE)
            {
                Dependents[Cursor[From]++] = I;
            }
        }
    }

    // Slots are in registration order, so the smallest ready slot is the earliest registered.
    Ready.Reset();
    // Slots are added in ascending order, which already forms a valid min-heap, so no make_heap is
    // needed.
    for (int32 I = 0; I < Num; ++I)
    {
        if (InDegree[I] == 0)
        {
            Ready.Add(I);
        }
    }
    Emitted.Reset();
    Emitted.SetNumZeroed(Num);
    Ordered.Reset();
    int32 LowestUnemitted = 0;
    const auto Greater = [](int32 A, int32 B) { return A > B; };
    while (Ordered.Num() < Num)
    {
        int32 Pick = INDEX_NONE;
        while (!Ready.IsEmpty())
        {
            std::pop_heap(Ready.GetData(), Ready.GetData() + Ready.Num(), Greater);
            const int32 Candidate = Ready.Pop();
            if (!Emitted[Candidate])
            {
                Pick = Candidate;
                break;
            }
        }
        if (Pick == INDEX_NONE)
        {
            // Nothing is ready but slots remain, so a cycle blocks them. If 0 and 1 wait for each
            // other, 0 is forced out with the warning and that frees 1. The index only moves
            // forward, since an emitted slot stays emitted.
            while (Emitted[LowestUnemitted])
            {
                ++LowestUnemitted;
            }
            Pick = LowestUnemitted;
            UE_LOG(LogTick, Warning, TEXT("Tick prerequisite cycle: %s runs before its prerequisites"), *Group[Pick]->DiagnosticMessage());
        }
        Emitted[Pick] = true;
        Ordered.Add(Group[Pick]);
        for (int32 E = DependentStart[Pick]; E < DependentStart[Pick + 1]; ++E)
        {
            const int32 Dependant = Dependents[E];
            // The Emitted test keeps a slot forced out of a cycle from being queued again when its
            // last prerequisite runs.
            if (--InDegree[Dependant] == 0 && !Emitted[Dependant])
            {
                Ready.Add(Dependant);
                std::push_heap(Ready.GetData(), Ready.GetData() + Ready.Num(), Greater);
            }
        }
    }
    // Written back only now, because the edges and the heap refer to the old slot numbers.
    for (int32 I = 0; I < Num; ++I)
    {
        Group[I] = Ordered[I];
        Group[I]->SlotInGroup = I;
    }
}

// Also runs earlier groups that were passed over, and does nothing for a group already run.
void FTickTaskManager::RunTickGroup(ETickingGroup GroupToRun)
{
    check(bInFrame);
    const ELevelTick TickType = bPausedFrame ? LEVELTICK_PauseTick : LEVELTICK_All;
    for (int32 GroupIndex = NextGroupToRun; GroupIndex <= int32(GroupToRun) && GroupIndex < NumGroups; ++GroupIndex)
    {
        CurrentGroup = ETickingGroup(GroupIndex);
        NextGroupToRun = GroupIndex + 1;
        // The group may gain holes (unregistered functions) while it runs; it never grows.
        TArray<FTickFunction*>& Group = Groups[GroupIndex];
        for (int32 I = 0; I < Group.Num(); ++I)
        {
            FTickFunction* Function = Group[I];
            // A function disabled earlier in the frame is skipped here, though StartFrame had
            // scheduled it.
            if (!Function || !Function->bEnabled || Function->Manager != this)
            {
                continue;
            }
            FTickTraceEntry& Entry = Trace.AddDefaulted_GetRef();
            // The entry is filled before ExecuteTick, because the callback may destroy the
            // function or add to Trace and move its storage.
            Entry.Object = Function->ZE_GetTraceObject();
            Entry.Function = Function;
            Entry.Group = CurrentGroup;
            Entry.DeltaSeconds = Function->DeltaForThisFrame;
            Function->ExecuteTick(Function->DeltaForThisFrame, TickType);
        }
    }
}

void FTickTaskManager::EndFrame()
{
    if (!bInFrame)
    {
        return;
    }
    // Must precede clearing bInFrame: RunTickGroup asserts it, and functions registered by these
    // last ticks still have to land in PendingAdd.
    RunTickGroup(ETickingGroup(NumGroups - 1));
    bInFrame = false;
    for (FTickFunction* Function : Candidates)
    {
        if (Function)
        {
            Function->ScheduleIndex = INDEX_NONE;
            Function->SlotInGroup = INDEX_NONE;
        }
    }
    Registered.Append(PendingAdd);
    PendingAdd.Reset();
}

// Keeps the pointer, not a copy, so the text must outlive the trace. The step is stamped with the
// group started most recently.
void FTickTaskManager::AddTraceStep(const TCHAR* Step)
{
    FTickTraceEntry& Entry = Trace.AddDefaulted_GetRef();
    Entry.Step = Step;
    Entry.Group = CurrentGroup;
    Entry.DeltaSeconds = FrameDelta;
}
} // namespace ZE
