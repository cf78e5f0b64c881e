/*
 * Keeps timers in a map by id and, on each Tick, moves a private clock forward and runs the
 * callbacks that have come due. The setters end in AddTimer, which writes the entry's id into the
 * caller's handle; later calls turn the handle back into an entry through Find, so a stale handle
 * finds nothing. An entry's status ties the parts together: bInTick decides whether a new or
 * resumed timer is Active at once or Pending until the tick ends. Remove only marks an entry whose
 * status is Executing, and Tick frees it after the callback returns.
 */
#include "GameFramework/TimerManager.h"

#include "Core/MathUtility.h"
#include "UObject/Class.h"
#include "UObject/Object.h"

#include <algorithm>

namespace
{
// The counter is shared by all managers and goes up before it is returned, so the first id is 1
// and 0 stays free to mean an unset handle. It has no lock and relies on the game thread rule.
uint64 NextTimerId()
{
    static uint64 Counter = 0;
    return ++Counter;
}
} // namespace

// One timer, owned by the Timers map. Tick moves it from Active to Executing around its callbacks,
// then back to Active if it loops, or out of the map. Pending entries are skipped by the tick that
// is running and become Active at its end.
struct FTimerManager::FTimerData
{
    enum class EStatus : uint8
    {
        // Set during the timer tick: joins at the end of it.
        Pending,
        Active,
        Paused,
        Executing,
        // Cleared from inside its own callback: freed once the callback returns.
        ActivePendingRemoval,
    };

    FTimerDelegate Delegate;
    FTimerDynamicDelegate DynDelegate;
    bool bHasCallback = false;
    bool bDynamic = false;
    // Bound to an object at set time: the callback is dead once the object is.
    bool bBoundToObject = false;
    // Only compared as an address by ClearAllTimersForObject and never dereferenced, so it may
    // outlive the object.
    const void* ObjectKey = nullptr;
    FWeakObjectPtr Object;
    FName FunctionName;
    uint64 Id = 0;
    // Absolute game time of the next fire; the time left while paused.
    double ExpireTime = 0.0;
    // Seconds between fires. InternalSetTimer lets only positive rates through; next-tick timers
    // carry 0 and never loop, so the division by Rate in Tick cannot meet a zero.
    float Rate = 0.f;
    bool bLoop = false;
    EStatus Status = EStatus::Active;
};

// Defined here because the header only declares FTimerData, and destroying the unique pointers in
// Timers needs the full type.
FTimerManager::FTimerManager() = default;
FTimerManager::~FTimerManager() = default;

FTimerManager::FTimerData* FTimerManager::AddTimer(FTimerHandle& OutHandle, float InRate, bool InbLoop, double ExpireTime)
{
    TUniquePtr<FTimerData> Data = MakeUnique<FTimerData>();
    Data->Id = NextTimerId();
    Data->Rate = InRate;
    Data->bLoop = InbLoop;
    Data->ExpireTime = ExpireTime;
    // A timer set by a callback must not join the tick that is running, even if it is already due.
    Data->Status = bInTick ? FTimerData::EStatus::Pending : FTimerData::EStatus::Active;
    OutHandle.Handle = Data->Id;
    FTimerData* Raw = Data.Get();
    Timers.Add(Data->Id, MoveTemp(Data));
    return Raw;
}

FTimerManager::FTimerData* FTimerManager::Find(FTimerHandle InHandle) const
{
    if (!InHandle.IsValid())
    {
        return nullptr;
    }
    const TUniquePtr<FTimerData>* Found = Timers.Find(InHandle.Handle);
    // A timer cleared during its own callback is still in the map but counts as gone, so its
    // handle can no longer query, pause or clear it.
    if (!Found || (*Found)->Status == FTimerData::EStatus::ActivePendingRemoval)
    {
        return nullptr;
    }
    return Found->Get();
}

// Data may be freed on return, so callers must not touch it afterwards. Marking an entry twice is
// harmless, since the second call returns early.
void FTimerManager::Remove(FTimerData& Data)
{
    // A timer running its own callback must outlive the call.
    if (Data.Status == FTimerData::EStatus::Executing)
    {
        Data.Status = FTimerData::EStatus::ActivePendingRemoval;
        return;
    }
    if (Data.Status == FTimerData::EStatus::ActivePendingRemoval)
    {
        return;
    }
    // The cast makes a temporary copy of the id, so the key being looked up does not live inside
    // the entry that the map is destroying.
    Timers.Remove(uint64(Data.Id));
}

bool FTimerManager::IsCallbackDead(const FTimerData& Data)
{
    // A timer set without a callback is never dead; it simply runs out its time.
    if (!Data.bHasCallback)
    {
        return false;
    }
    if (Data.bDynamic)
    {
        return !Data.DynDelegate.IsBound();
    }
    return !Data.Delegate.IsBound();
}

void FTimerManager::InternalSetTimer(FTimerHandle& InOutHandle, FTimerDelegate&& Delegate, float InRate, bool InbLoop, float InFirstDelay)
{
    // The old timer goes before the rate is checked, which is how a rate of zero or less clears
    // it. The replacement gets a new id, so other copies of the old handle do not find it.
    if (FTimerData* Existing = Find(InOutHandle))
    {
        Remove(*Existing);
    }
    if (InRate <= 0.f)
    {
        InOutHandle.Invalidate();
        return;
    }
    // Zero is a real delay here: with a rate of 2, a first delay of -1 becomes 2, while 0 stays 0
    // and the timer is due at the next tick.
    const float FirstDelay = InFirstDelay >= 0.f ? InFirstDelay : InRate;
    FTimerData* Data = AddTimer(InOutHandle, InRate, InbLoop, InternalTime + FirstDelay);
    if (Delegate.IsBound())
    {
        Data->bHasCallback = true;
        if (UObject* Object = Delegate.GetUObject())
        {
            Data->bBoundToObject = true;
            Data->ObjectKey = Object;
            Data->Object = Object;
        }
        Data->Delegate = MoveTemp(Delegate);
    }
}

void FTimerManager::SetTimer(FTimerHandle& InOutHandle, const FTimerDelegate& InDelegate, float InRate, bool InbLoop, float InFirstDelay)
{
    // Hands over a copy, so the caller's delegate keeps its binding when the internal one is moved
    // from.
    InternalSetTimer(InOutHandle, FTimerDelegate(InDelegate), InRate, InbLoop, InFirstDelay);
}

void FTimerManager::SetTimer(FTimerHandle& InOutHandle, const FTimerDynamicDelegate& InDynDelegate, float InRate, bool InbLoop,
                             float InFirstDelay)
{
    InternalSetTimer(InOutHandle, FTimerDelegate(), InRate, InbLoop, InFirstDelay);
    // InternalSetTimer takes only the native delegate type, so the timer is made without a
    // callback and filled in here. When the rate was zero or less the handle is now invalid, Find
    // returns null and nothing is bound.
    if (FTimerData* Data = Find(InOutHandle))
    {
        Data->bHasCallback = true;
        Data->bDynamic = true;
        Data->DynDelegate = InDynDelegate;
        Data->FunctionName = InDynDelegate.GetFunctionName();
        if (UObject* Object = InDynDelegate.GetUObject())
        {
            Data->bBoundToObject = true;
            Data->ObjectKey = Object;
            Data->Object = Object;
        }
    }
}

void FTimerManager::SetTimer(FTimerHandle& InOutHandle, float InRate, bool InbLoop, float InFirstDelay)
{
    InternalSetTimer(InOutHandle, FTimerDelegate(), InRate, InbLoop, InFirstDelay);
}

void FTimerManager::SetTimer(FTimerHandle& InOutHandle, TFunction<void()>&& Callback, float InRate, bool InbLoop, float InFirstDelay)
{
    InternalSetTimer(InOutHandle, FTimerDelegate::CreateLambda(MoveTemp(Callback)), InRate, InbLoop, InFirstDelay);
}

FTimerHandle FTimerManager::InternalSetTimerForNextTick(FTimerDelegate&& Delegate)
{
    FTimerHandle Handle;
    // Goes straight to AddTimer because InternalSetTimer would treat a rate of 0 as a request to
    // clear. An expiry equal to the current time is due at the next tick, even one with a delta of
    // 0.
    FTimerData* Data = AddTimer(Handle, 0.f, false, InternalTime);
    if (Delegate.IsBound())
    {
        Data->bHasCallback = true;
        if (UObject* Object = Delegate.GetUObject())
        {
            Data->bBoundToObject = true;
            Data->ObjectKey = Object;
            Data->Object = Object;
        }
        Data->Delegate = MoveTemp(Delegate);
    }
    return Handle;
}

FTimerHandle FTimerManager::SetTimerForNextTick(const FTimerDelegate& InDelegate)
{
    return InternalSetTimerForNextTick(FTimerDelegate(InDelegate));
}

FTimerHandle FTimerManager::SetTimerForNextTick(const FTimerDynamicDelegate& InDynDelegate)
{
    FTimerHandle Handle = InternalSetTimerForNextTick(FTimerDelegate());
    if (FTimerData* Data = Find(Handle))
    {
        Data->bHasCallback = true;
        Data->bDynamic = true;
        Data->DynDelegate = InDynDelegate;
        Data->FunctionName = InDynDelegate.GetFunctionName();
        if (UObject* Object = InDynDelegate.GetUObject())
        {
            Data->bBoundToObject = true;
            Data->ObjectKey = Object;
            Data->Object = Object;
        }
    }
    return Handle;
}

FTimerHandle FTimerManager::SetTimerForNextTick(TFunction<void()>&& Callback)
{
    return InternalSetTimerForNextTick(FTimerDelegate::CreateLambda(MoveTemp(Callback)));
}

void FTimerManager::ClearTimer(FTimerHandle& InHandle)
{
    if (FTimerData* Data = Find(InHandle))
    {
        Remove(*Data);
    }
    // The handle is reset even when its timer was already gone.
    InHandle.Invalidate();
}

void FTimerManager::ClearAllTimersForObject(const void* Object)
{
    if (!Object)
    {
        return;
    }
    // Matches are gathered first because removing from the map would disturb the loop over it. The
    // pointers stay good in the second loop, as each Remove frees only the entry it is given.
    TArray<FTimerData*> ToRemove;
    for (auto& Pair : Timers)
    {
        FTimerData* Data = Pair.Value.Get();
        if (Data->Status == FTimerData::EStatus::ActivePendingRemoval)
        {
            continue;
        }
        // The stored address covers timers whose delegate gave a UObject. The delegates are asked
        // as well, so a binding that gave none can still match.
        const bool bMatches = Data->ObjectKey == Object ||
                              (Data->bHasCallback && !Data->bDynamic && Data->Delegate.IsBoundToObject(Object)) ||
                              (Data->bDynamic && Data->DynDelegate.IsBoundToObject(Object));
        if (bMatches)
        {
            ToRemove.Add(Data);
        }
    }
    for (FTimerData* Data : ToRemove)
    {
        Remove(*Data);
    }
}

// Turns the absolute expiry into time left: an expiry of 10 at time 7 is stored as 3. A second
// pause must return early, or the 3 would be taken for an absolute time and converted again.
void FTimerManager::PauseTimer(FTimerHandle InHandle)
{
    FTimerData* Data = Find(InHandle);
    if (!Data || Data->Status == FTimerData::EStatus::Paused)
    {
        return;
    }
    // An executing looping timer has already moved its expiry to the next period.
    Data->ExpireTime = FMath::Max(0.0, Data->ExpireTime - InternalTime);
    Data->Status = FTimerData::EStatus::Paused;
}

void FTimerManager::UnPauseTimer(FTimerHandle InHandle)
{
    FTimerData* Data = Find(InHandle);
    if (!Data || Data->Status != FTimerData::EStatus::Paused)
    {
        return;
    }
    // Back to an absolute time: 3 seconds left, resumed at time 20, expires at 23.
    Data->ExpireTime = InternalTime + Data->ExpireTime;
    // Resuming from a callback waits for the end of the tick, so the timer cannot fire in the same
    // one.
    Data->Status = bInTick ? FTimerData::EStatus::Pending : FTimerData::EStatus::Active;
}

bool FTimerManager::TimerExists(FTimerHandle InHandle) const
{
    return Find(InHandle) != nullptr;
}

bool FTimerManager::IsTimerActive(FTimerHandle InHandle) const
{
    const FTimerData* Data = Find(InHandle);
    // Pending and executing timers count as active too.
    return Data && Data->Status != FTimerData::EStatus::Paused;
}

bool FTimerManager::IsTimerPaused(FTimerHandle InHandle) const
{
    const FTimerData* Data = Find(InHandle);
    return Data && Data->Status == FTimerData::EStatus::Paused;
}

bool FTimerManager::IsTimerPending(FTimerHandle InHandle) const
{
    const FTimerData* Data = Find(InHandle);
    return Data && Data->Status == FTimerData::EStatus::Pending;
}

float FTimerManager::GetTimerRate(FTimerHandle InHandle) const
{
    const FTimerData* Data = Find(InHandle);
    return Data ? Data->Rate : -1.f;
}

float FTimerManager::GetTimerRemaining(FTimerHandle InHandle) const
{
    const FTimerData* Data = Find(InHandle);
    if (!Data)
    {
        return -1.f;
    }
    switch (Data->Status)
    {
    case FTimerData::EStatus::Paused:
        return float(Data->ExpireTime);
    case FTimerData::EStatus::Executing:
        // A looping timer already has its next expiry while its callback runs. A one-shot still
        // holds the one that has passed, which would give a negative time, so it reports 0.
        return Data->bLoop ? float(Data->ExpireTime - InternalTime) : 0.f;
    default:
        // During a tick, a due timer that is still waiting its turn can read zero or less here.
        return float(Data->ExpireTime - InternalTime);
    }
}

float FTimerManager::GetTimerElapsed(FTimerHandle InHandle) const
{
    const FTimerData* Data = Find(InHandle);
    if (!Data)
    {
        return -1.f;
    }
    // Measured against the rate, not the first delay: a rate of 2 with 0.5 left gives 1.5.
    return Data->Rate - GetTimerRemaining(InHandle);
}

void FTimerManager::Tick(float DeltaTime)
{
    // A callback that calls Tick returns here, so the clock does not advance twice and the lists
    // being walked are not overwritten.
    if (bInTick)
    {
        return;
    }
    InternalTime += DeltaTime;
    bInTick = true;

    // Due timers in expiry order, ties in set order. A looping timer re-arms past now, so one
    // pass is enough; timers set meanwhile are pending and wait for next frame.
    DueScratch.Reset();
    for (auto& Pair : Timers)
    {
        FTimerData* Data = Pair.Value.Get();
        if (Data->Status == FTimerData::EStatus::Active && Data->ExpireTime <= InternalTime)
        {
            DueScratch.Add(Data);
        }
    }
    // Ids are unique, so the order is total and an unstable sort (no scratch buffer) is enough.
    std::sort(DueScratch.GetData(), DueScratch.GetData() + DueScratch.Num(),
              [](const FTimerData* A, const FTimerData* B)
              { return A->ExpireTime < B->ExpireTime || (A->ExpireTime == B->ExpireTime && A->Id < B->Id); });

    // Callbacks may clear (and free) other due timers, so go by id from here on.
    DueIds.Reset();
    for (const FTimerData* Data : DueScratch)
    {
        DueIds.Add(Data->Id);
    }
    DueScratch.Reset();

    for (int32 I = 0; I < DueIds.Num(); ++I)
    {
        // A missing id means an earlier callback in this tick cleared the timer.
        const TUniquePtr<FTimerData>* Still = Timers.Find(DueIds[I]);
        if (!Still)
        {
            continue;
        }
        // Still points into the map, whose storage may move when a callback adds a timer. Data
        // points at the separately allocated entry, which does not move with it.
        FTimerData* Data = Still->Get();
        // An earlier callback may have paused this timer, or paused and resumed it, which leaves
        // it Pending.
        if (Data->Status != FTimerData::EStatus::Active || Data->ExpireTime > InternalTime)
        {
            continue;
        }
        if (IsCallbackDead(*Data))
        {
            Timers.Remove(uint64(Data->Id));
            continue;
        }

        int32 CallCount = 1;
        if (Data->bLoop)
        {
            // Counts every period that has passed. With a rate of 0.5, an expiry of 1.0 and a
            // clock at 2.25, 1.25 / 0.5 floors to 2, plus 1 gives 3 calls, and the expiry moves to
            // 2.5.
            CallCount = FMath::FloorToInt(float((InternalTime - Data->ExpireTime) / Data->Rate)) + 1;
            CallCount = FMath::Max(CallCount, 1);
            Data->ExpireTime += double(CallCount) * Data->Rate;
        }
        Data->Status = FTimerData::EStatus::Executing;
        for (int32 Call = 0; Call < CallCount; ++Call)
        {
            if (Data->bHasCallback)
            {
                // Checked before each call, because an earlier one may have destroyed the bound
                // object.
                if (IsCallbackDead(*Data))
                {
                    break;
                }
                if (Data->bDynamic)
                {
                    Data->DynDelegate.ExecuteIfBound();
                }
                else
                {
                    Data->Delegate.ExecuteIfBound();
                }
            }
            // Clearing or pausing the timer from its callback drops the catch-up calls that are
            // left.
            if (Data->Status != FTimerData::EStatus::Executing)
            {
                break;
            }
        }

        switch (Data->Status)
        {
        case FTimerData::EStatus::Executing:
            // A finished one-shot goes, and so does a looping timer whose object died during the
            // calls.
            if (Data->bLoop && !IsCallbackDead(*Data))
            {
                Data->Status = FTimerData::EStatus::Active;
            }
            else
            {
                Timers.Remove(uint64(Data->Id));
            }
            break;
        case FTimerData::EStatus::ActivePendingRemoval:
            Timers.Remove(uint64(Data->Id));
            break;
        default:
            // Paused from inside its callback: stays paused.
            break;
        }
    }

    // Timers set or resumed during the callbacks join now, ready for the next tick.
    for (auto& Pair : Timers)
    {
        if (Pair.Value->Status == FTimerData::EStatus::Pending)
        {
            Pair.Value->Status = FTimerData::EStatus::Active;
        }
    }
    bInTick = false;
}

TArray<ZE::FTimerInfo> FTimerManager::ZE_ListTimers() const
{
    TArray<ZE::FTimerInfo> Result;
    for (const auto& Pair : Timers)
    {
        const FTimerData* Data = Pair.Value.Get();
        if (Data->Status == FTimerData::EStatus::ActivePendingRemoval)
        {
            continue;
        }
        ZE::FTimerInfo& Info = Result.AddDefaulted_GetRef();
        Info.Handle.Handle = Data->Id;
        Info.Rate = Data->Rate;
        Info.TimeRemaining = GetTimerRemaining(Info.Handle);
        Info.bLoop = Data->bLoop;
        Info.bPaused = Data->Status == FTimerData::EStatus::Paused;
        Info.bPending = Data->Status == FTimerData::EStatus::Pending;
        Info.Object = Data->Object;
        Info.FunctionName = Data->FunctionName;
    }
    return Result;
}

int32 FTimerManager::ZE_NumTimers() const
{
    int32 Count = 0;
    for (const auto& Pair : Timers)
    {
        Count += Pair.Value->Status != FTimerData::EStatus::ActivePendingRemoval ? 1 : 0;
    }
    return Count;
}

// Pointers are collected first, as in ClearAllTimersForObject. When called from a timer's
// callback, the executing entry is only marked, and Tick frees it.
void FTimerManager::ZE_ClearAll()
{
    TArray<FTimerData*> All;
    for (auto& Pair : Timers)
    {
        All.Add(Pair.Value.Get());
    }
    for (FTimerData* Data : All)
    {
        Remove(*Data);
    }
}
