// Timers on a world's game time: set by gameplay code, fired by UWorld::Tick after the actor
// tick groups and before the tickable world subsystems. They stop while the world is paused
// and follow time dilation. Game thread only.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Delegate.h"
#include "Core/Function.h"
#include "Core/Map.h"
#include "Core/Name.h"
#include "Core/String.h"
#include "Core/TypeHash.h"
#include "Core/UniquePtr.h"
#include "UObject/DynamicDelegate.h"
#include "UObject/WeakObjectPtr.h"

DECLARE_DELEGATE(FTimerDelegate);
DECLARE_DYNAMIC_DELEGATE(FTimerDynamicDelegate);

// Names one timer; unique across every timer manager. IsValid says the handle was set (ClearTimer
// resets it); TimerExists says whether its timer is still pending.
struct FTimerHandle
{
    FTimerHandle() = default;

    bool IsValid() const { return Handle != 0; }
    void Invalidate() { Handle = 0; }
    FString ToString() const { return FString::Printf(TEXT("%llu"), static_cast<unsigned long long>(Handle)); }

    friend bool operator==(const FTimerHandle& A, const FTimerHandle& B) { return A.Handle == B.Handle; }
    friend bool operator!=(const FTimerHandle& A, const FTimerHandle& B) { return A.Handle != B.Handle; }
    friend uint32 GetTypeHash(const FTimerHandle& H) { return GetTypeHash(H.Handle); }

    uint64 ZE_GetValue() const { return Handle; }

private:
    friend class FTimerManager;
    uint64 Handle = 0;
};

namespace ZE
{
// What a test sees of a pending timer.
struct FTimerInfo
{
    FTimerHandle Handle;
    float Rate = 0.f;
    float TimeRemaining = 0.f;
    bool bLoop = false;
    bool bPaused = false;
    // Set during the timer tick; first fires next frame.
    bool bPending = false;
    FWeakObjectPtr Object;
    // Known for dynamic delegates only.
    FName FunctionName;
};
} // namespace ZE

class FTimerManager
{
public:
    FTimerManager();
    ~FTimerManager();
    FTimerManager(const FTimerManager&) = delete;
    FTimerManager& operator=(const FTimerManager&) = delete;

    // Rate <= 0 clears the timer. A negative FirstDelay means Rate. Setting a valid handle
    // replaces its timer.
    template <class UserClass>
    void SetTimer(FTimerHandle& InOutHandle, UserClass* InObj, void (UserClass::*InTimerMethod)(), float InRate, bool InbLoop = false,
                  float InFirstDelay = -1.f)
    {
        InternalSetTimer(InOutHandle, FTimerDelegate::CreateUObject(InObj, InTimerMethod), InRate, InbLoop, InFirstDelay);
    }
    template <class UserClass>
    void SetTimer(FTimerHandle& InOutHandle, UserClass* InObj, void (UserClass::*InTimerMethod)() const, float InRate, bool InbLoop = false,
                  float InFirstDelay = -1.f)
    {
        InternalSetTimer(InOutHandle, FTimerDelegate::CreateUObject(InObj, InTimerMethod), InRate, InbLoop, InFirstDelay);
    }
    void SetTimer(FTimerHandle& InOutHandle, const FTimerDelegate& InDelegate, float InRate, bool InbLoop, float InFirstDelay = -1.f);
    void SetTimer(FTimerHandle& InOutHandle, const FTimerDynamicDelegate& InDynDelegate, float InRate, bool InbLoop,
                  float InFirstDelay = -1.f);
    // A timer with no callback, for its remaining time only.
    void SetTimer(FTimerHandle& InOutHandle, float InRate, bool InbLoop, float InFirstDelay = -1.f);
    void SetTimer(FTimerHandle& InOutHandle, TFunction<void()>&& Callback, float InRate, bool InbLoop, float InFirstDelay = -1.f);

    // Fires once, at the next timer tick (next frame's when set during the timer tick).
    template <class UserClass> FTimerHandle SetTimerForNextTick(UserClass* InObj, void (UserClass::*InTimerMethod)())
    {
        return InternalSetTimerForNextTick(FTimerDelegate::CreateUObject(InObj, InTimerMethod));
    }
    FTimerHandle SetTimerForNextTick(const FTimerDelegate& InDelegate);
    FTimerHandle SetTimerForNextTick(const FTimerDynamicDelegate& InDynDelegate);
    FTimerHandle SetTimerForNextTick(TFunction<void()>&& Callback);

    void ClearTimer(FTimerHandle& InHandle);
    void ClearAllTimersForObject(const void* Object);
    void PauseTimer(FTimerHandle InHandle);
    void UnPauseTimer(FTimerHandle InHandle);

    bool TimerExists(FTimerHandle InHandle) const;
    // Exists and is not paused.
    bool IsTimerActive(FTimerHandle InHandle) const;
    bool IsTimerPaused(FTimerHandle InHandle) const;
    bool IsTimerPending(FTimerHandle InHandle) const;
    float GetTimerRate(FTimerHandle InHandle) const;
    // -1 when the timer does not exist.
    float GetTimerRemaining(FTimerHandle InHandle) const;
    float GetTimerElapsed(FTimerHandle InHandle) const;

    // Advances game time by DeltaTime and fires the due timers in expiry order, ties in set
    // order. A looping timer that fell behind fires once per elapsed period. A timer whose
    // object died is removed unfired.
    void Tick(float DeltaTime);

    // ---- ZE ----
    double ZE_GetTime() const { return InternalTime; }
    TArray<ZE::FTimerInfo> ZE_ListTimers() const;
    int32 ZE_NumTimers() const;
    // Drops every timer (level change, world teardown).
    void ZE_ClearAll();

private:
    struct FTimerData;

    void InternalSetTimer(FTimerHandle& InOutHandle, FTimerDelegate&& Delegate, float InRate, bool InbLoop, float InFirstDelay);
    FTimerHandle InternalSetTimerForNextTick(FTimerDelegate&& Delegate);
    FTimerData* AddTimer(FTimerHandle& OutHandle, float InRate, bool InbLoop, double ExpireTime);
    FTimerData* Find(FTimerHandle InHandle) const;
    void Remove(FTimerData& Data);
    static bool IsCallbackDead(const FTimerData& Data);

    TMap<uint64, TUniquePtr<FTimerData>> Timers;
    TArray<FTimerData*> DueScratch;
    TArray<uint64> DueIds;
    double InternalTime = 0.0;
    bool bInTick = false;
};
