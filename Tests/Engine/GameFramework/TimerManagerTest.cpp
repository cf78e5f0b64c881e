/*
 * Checks when timers fire, in what order, and how handles behave once a timer is replaced,
 * cleared, paused or finished. Most tests drive a local FTimerManager by hand: they set timers
 * whose callbacks count or log calls, advance time with Tick and compare the result, so no world
 * or real clock takes part. Timers bound to objects use a small counting target, which the tests
 * mark as garbage and purge at the end. The last test runs a timer through a world to tie it to
 * dilated game time.
 */
#include "GameFramework/TimerManager.h"
#include "GameFramework/WorldSettings.h"
#include "UObject/Class.h"
#include "UObject/GarbageCollection.h"
#include "UObject/UObjectGlobals.h"
#include "WorldTestFixture.h"

#include <gtest/gtest.h>

namespace WorldTests
{
// A timer target that counts its calls, reachable by name for dynamic delegates.
class UWtTimerTarget : public UObject
{
public:
    GENERATED_BODY(UWtTimerTarget, UObject)
    UWtTimerTarget() = default;

    void Fire() { ++Calls; }
    void OnDynamicFire() { ++Calls; }

    int32 Calls = 0;
};

// OnDynamicFire is registered because BindUFunction finds it by name; Fire is bound through a
// member pointer and needs no entry.
ZE_BEGIN_REFLECT(UWtTimerTarget, nullptr, CLASS_None)
ZE_FUNCTION(OnDynamicFire)
ZE_END_REFLECT()

namespace
{
TEST(TimerManager, RateAtOrBelowZeroClearsTheTimer)
{
    for (const float Rate : {0.f, -1.f})
    {
        SCOPED_TRACE(Rate);
        FTimerManager Timers;
        int32 Calls = 0;
        FTimerHandle Handle;
        Timers.SetTimer(
            Handle, [&] { ++Calls; }, 1.f, false);
        ASSERT_TRUE(Timers.TimerExists(Handle));
        // The second SetTimer invalidates Handle, so a copy is kept to show that the earlier timer
        // is gone too.
        const FTimerHandle Old = Handle;

        Timers.SetTimer(
            Handle, [&] { ++Calls; }, Rate, false);
        EXPECT_FALSE(Handle.IsValid());
        EXPECT_FALSE(Timers.TimerExists(Old));
        // Goes past the first timer's 1 s, so a timer that had survived would show up as a call.
        Timers.Tick(2.f);
        EXPECT_EQ(Calls, 0);
        EXPECT_EQ(Timers.ZE_NumTimers(), 0);
    }
}

struct FFirstDelayCase
{
    const char* Name;
    float Rate;
    float FirstDelay;
    bool bLoop;
    // Calls after each tick of 0.25 s.
    TArray<int32> CallsAfterTick;
};

// After the first delay, later calls are counted from the due time, not from the tick that noticed
// it. With rate 0.5 and delay 0, the timer is due at 0 and fires at 0.25, then at 0.5 and 1.0,
// giving {1, 2, 2, 3}.
TEST(TimerManager, FirstDelayDefaultsToTheRateWhenNegative)
{
    const TArray<FFirstDelayCase> Cases = {
        {"negative means rate", 0.5f, -1.f, false, {0, 1, 1, 1}},
        {"zero fires at the next tick", 0.5f, 0.f, true, {1, 2, 2, 3}},
        {"own first delay then the rate", 0.5f, 0.25f, true, {1, 1, 2, 2}},
        {"long first delay", 0.25f, 0.75f, true, {0, 0, 1, 2}},
    };
    for (const FFirstDelayCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FTimerManager Timers;
        int32 Calls = 0;
        FTimerHandle Handle;
        Timers.SetTimer(
            Handle, [&] { ++Calls; }, Case.Rate, Case.bLoop, Case.FirstDelay);
        TArray<int32> Seen;
        for (int32 Tick = 0; Tick < Case.CallsAfterTick.Num(); ++Tick)
        {
            Timers.Tick(0.25f);
            Seen.Add(Calls);
        }
        EXPECT_EQ(Seen, Case.CallsAfterTick);
    }
}

TEST(TimerManager, ALoopingTimerThatFellBehindFiresOncePerElapsedPeriod)
{
    FTimerManager Timers;
    int32 Calls = 0;
    FTimerHandle Handle;
    Timers.SetTimer(
        Handle, [&] { ++Calls; }, 0.25f, true);
    // Three whole periods fit in 0.875 s, at 0.25, 0.5 and 0.75, so one tick makes three calls.
    // The next is due at 1.0, leaving 0.125 s on each side of now.
    Timers.Tick(0.875f);
    EXPECT_EQ(Calls, 3);
    EXPECT_FLOAT_EQ(Timers.GetTimerRemaining(Handle), 0.125f);
    EXPECT_FLOAT_EQ(Timers.GetTimerElapsed(Handle), 0.125f);
    Timers.Tick(0.125f);
    EXPECT_EQ(Calls, 4);
}

TEST(TimerManager, DueTimersFireInExpiryOrderWithTiesInSetOrder)
{
    FTimerManager Timers;
    TArray<FString> Order;
    FTimerHandle Late, TieFirst, TieSecond;
    Timers.SetTimer(
        Late, [&] { Order.Add(TEXT("Late")); }, 0.3f, false);
    Timers.SetTimer(
        TieFirst, [&] { Order.Add(TEXT("TieFirst")); }, 0.1f, false);
    Timers.SetTimer(
        TieSecond, [&] { Order.Add(TEXT("TieSecond")); }, 0.1f, false);
    // All three are due within this tick. "Late" was set first yet fires last, because expiry time
    // decides and set order only settles the tie at 0.1 s.
    Timers.Tick(0.5f);
    EXPECT_EQ(Order, (TArray<FString>{TEXT("TieFirst"), TEXT("TieSecond"), TEXT("Late")}));
    EXPECT_EQ(Timers.ZE_NumTimers(), 0);
}

TEST(TimerManager, ClearingFromInsideItsOwnCallbackStopsTheCatchUp)
{
    FTimerManager Timers;
    int32 Calls = 0;
    FTimerHandle Handle;
    Timers.SetTimer(
        Handle,
        [&]
        {
            ++Calls;
            // Periods at 0.1, 0.2 and 0.3 s have all elapsed in the 0.35 s tick; clearing during
            // the first call cancels the other two.
            Timers.ClearTimer(Handle);
        },
        0.1f, true);
    Timers.Tick(0.35f);
    EXPECT_EQ(Calls, 1);
    EXPECT_FALSE(Handle.IsValid());
    EXPECT_EQ(Timers.ZE_NumTimers(), 0);
    Timers.Tick(1.f);
    EXPECT_EQ(Calls, 1);
}

TEST(TimerManager, ACallbackClearingALaterDueTimerKeepsItFromFiring)
{
    FTimerManager Timers;
    int32 SecondCalls = 0;
    FTimerHandle First, Second;
    Timers.SetTimer(
        First, [&] { Timers.ClearTimer(Second); }, 0.1f, false);
    Timers.SetTimer(
        Second, [&] { ++SecondCalls; }, 0.2f, false);
    Timers.Tick(0.5f);
    EXPECT_EQ(SecondCalls, 0);
}

// The outer callback sets a 0.001 s timer and a next-tick timer inside a 0.5 s tick. Neither may
// join that tick, however short its delay; both fire in the next one, hence 2.
TEST(TimerManager, TimersSetDuringTheTimerTickFirstFireNextTick)
{
    FTimerManager Timers;
    int32 InnerCalls = 0;
    FTimerHandle Outer, Inner, NextTick;
    Timers.SetTimer(
        Outer,
        [&]
        {
            Timers.SetTimer(
                Inner, [&] { ++InnerCalls; }, 0.001f, false);
            NextTick = Timers.SetTimerForNextTick([&] { ++InnerCalls; });
        },
        0.1f, false);
    Timers.Tick(0.5f);
    EXPECT_EQ(InnerCalls, 0);
    // Either state is accepted: what matters is that the timer exists and has not fired.
    EXPECT_TRUE(Timers.IsTimerPending(Inner) || Timers.IsTimerActive(Inner));
    Timers.Tick(0.01f);
    EXPECT_EQ(InnerCalls, 2);
}

TEST(TimerManager, SetTimerForNextTickFiresOnceAtTheNextTick)
{
    FTimerManager Timers;
    int32 Calls = 0;
    const FTimerHandle Handle = Timers.SetTimerForNextTick([&] { ++Calls; });
    EXPECT_TRUE(Timers.TimerExists(Handle));
    // A tick of zero length still counts as the next tick.
    Timers.Tick(0.f);
    EXPECT_EQ(Calls, 1);
    Timers.Tick(1.f);
    EXPECT_EQ(Calls, 1);
    EXPECT_FALSE(Timers.TimerExists(Handle));
}

TEST(TimerManager, SettingAValidHandleReplacesItsTimer)
{
    FTimerManager Timers;
    TArray<FString> Calls;
    FTimerHandle Handle;
    Timers.SetTimer(
        Handle, [&] { Calls.Add(TEXT("First")); }, 1.f, false);
    const FTimerHandle FirstHandle = Handle;
    Timers.SetTimer(
        Handle, [&] { Calls.Add(TEXT("Second")); }, 2.f, false);
    // Reusing a handle gives it a new value, so the old copy no longer refers to the live timer.
    EXPECT_NE(Handle, FirstHandle);
    EXPECT_EQ(Timers.ZE_NumTimers(), 1);
    // Past the first timer's 1 s but short of the second's 2 s, so silence here shows that the
    // first was dropped.
    Timers.Tick(1.5f);
    EXPECT_TRUE(Calls.IsEmpty());
    Timers.Tick(1.f);
    EXPECT_EQ(Calls, (TArray<FString>{TEXT("Second")}));
}

TEST(TimerManager, PausedTimersKeepTheirRemainingTime)
{
    FTimerManager Timers;
    int32 Calls = 0;
    FTimerHandle Handle;
    Timers.SetTimer(
        Handle, [&] { ++Calls; }, 1.f, false);
    Timers.Tick(0.25f);
    Timers.PauseTimer(Handle);
    EXPECT_TRUE(Timers.IsTimerPaused(Handle));
    EXPECT_FALSE(Timers.IsTimerActive(Handle));
    // The pause outlasts the whole rate, yet 0.75 s must remain. After unpausing, 0.7 s is not
    // enough and the next 0.1 s completes it.
    Timers.Tick(5.f);
    EXPECT_EQ(Calls, 0);
    EXPECT_NEAR(Timers.GetTimerRemaining(Handle), 0.75f, 1e-5);
    Timers.UnPauseTimer(Handle);
    Timers.Tick(0.7f);
    EXPECT_EQ(Calls, 0);
    Timers.Tick(0.1f);
    EXPECT_EQ(Calls, 1);

    FTimerHandle Missing;
    // -1 is the answer for a handle that was never set and, below, for a one-shot timer that has
    // already fired.
    EXPECT_EQ(Timers.GetTimerRemaining(Missing), -1.f);
    EXPECT_EQ(Timers.GetTimerElapsed(Handle), -1.f);
}

// Covers three ways of tying a timer to an object: a member function, a dynamic delegate bound by
// name, and a weak lambda.
TEST(TimerManager, ADeadObjectsTimersAreRemovedUnfired)
{
    FTimerManager Timers;
    UWtTimerTarget* Native = NewObject<UWtTimerTarget>();
    UWtTimerTarget* Dynamic = NewObject<UWtTimerTarget>();
    FTimerHandle NativeHandle, DynamicHandle, WeakLambdaHandle;
    Timers.SetTimer(NativeHandle, Native, &UWtTimerTarget::Fire, 0.1f, true);
    FTimerDynamicDelegate DynamicDelegate;
    DynamicDelegate.BindUFunction(Dynamic, FName(TEXT("OnDynamicFire")));
    Timers.SetTimer(DynamicHandle, DynamicDelegate, 0.1f, true);
    int32 WeakCalls = 0;
    Timers.SetTimer(WeakLambdaHandle, FTimerDelegate::CreateWeakLambda(Native, [&] { ++WeakCalls; }), 0.1f, true);

    Timers.Tick(0.1f);
    EXPECT_EQ(Native->Calls, 1);
    EXPECT_EQ(Dynamic->Calls, 1);
    EXPECT_EQ(WeakCalls, 1);
    const TArray<ZE::FTimerInfo> Listing = Timers.ZE_ListTimers();
    ASSERT_EQ(Listing.Num(), 3);
    // The listing follows set order here, so index 1 is the dynamic timer.
    EXPECT_EQ(Listing[1].FunctionName, FName(TEXT("OnDynamicFire")));
    EXPECT_TRUE(Listing[0].bLoop);

    Native->MarkAsGarbage();
    Dynamic->MarkAsGarbage();
    // The objects are marked but not yet purged. Marking alone must be enough for the manager to
    // drop all three looping timers without calling them.
    Timers.Tick(0.1f);
    EXPECT_EQ(WeakCalls, 1);
    EXPECT_EQ(Timers.ZE_NumTimers(), 0);
    ZE::PurgeGarbage();
}

TEST(TimerManager, ClearAllTimersForObjectLeavesOthers)
{
    FTimerManager Timers;
    UWtTimerTarget* A = NewObject<UWtTimerTarget>();
    UWtTimerTarget* B = NewObject<UWtTimerTarget>();
    FTimerHandle A1, A2, B1;
    Timers.SetTimer(A1, A, &UWtTimerTarget::Fire, 0.1f, false);
    // Bound through a delegate instead of a direct member pointer; clearing by object has to find
    // both forms.
    Timers.SetTimer(A2, FTimerDelegate::CreateUObject(A, &UWtTimerTarget::Fire), 0.2f, false);
    Timers.SetTimer(B1, B, &UWtTimerTarget::Fire, 0.1f, false);
    Timers.ClearAllTimersForObject(A);
    Timers.Tick(1.f);
    EXPECT_EQ(A->Calls, 0);
    EXPECT_EQ(B->Calls, 1);
    A->MarkAsGarbage();
    B->MarkAsGarbage();
    ZE::PurgeGarbage();
}

// Gives the world test its own suite name, since GoogleTest does not allow TEST and TEST_F to
// share one.
class TimerWorld : public FWorldFixture
{
};

TEST_F(TimerWorld, TimersRunOnDilatedGameTime)
{
    StartWorld();
    World->GetWorldSettings()->SetTimeDilation(0.5f);
    int32 Calls = 0;
    FTimerHandle Handle;
    World->GetTimerManager().SetTimer(
        Handle, [&] { ++Calls; }, 1.f, false);
    // Each 0.25 s step adds 0.125 s of game time. Seven steps reach 0.875 s, short of the 1 s
    // rate, and the eighth reaches exactly 1.0.
    Step(0.25f, 7);
    EXPECT_EQ(Calls, 0);
    Step(0.25f);
    EXPECT_EQ(Calls, 1);
    EXPECT_NEAR(World->GetTimeSeconds(), 1.0, 1e-6);
}
} // namespace
} // namespace WorldTests
