/*
 * Checks how a world frame orders and times its ticks: groups and prerequisites, pausing, time
 * dilation, tick intervals, and a ticker that runs without a world. The world tests start a world,
 * spawn actors that record events or keep counts, adjust their tick settings and call Step with a
 * frame length and sometimes a frame count. Results are read from recorded events, tick counts and
 * the world's clocks. Tests that loop over a table destroy the world and purge garbage after each
 * row, so no actor carries over to the next.
 */
#include "Core/Logging.h"
#include "GameFramework/WorldSettings.h"
#include "WorldTestFixture.h"
#include "WorldTestTypes.h"

namespace WorldTests
{
namespace
{
class Tick : public FWorldFixture
{
protected:
    // Spawns T0..T(n-1) into the running world, ticking in the given groups.
    TArray<AWtTickActor*> SpawnTickers(const TArray<ETickingGroup>& Groups)
    {
        TArray<AWtTickActor*> Actors;
        for (int32 Index = 0; Index < Groups.Num(); ++Index)
        {
            // Names follow the spawn index, so "T0" in an expected order is the actor at index 0
            // of the case's arrays.
            AWtTickActor* Actor = Spawn<AWtTickActor>(FVector::ZeroVector, FName(*FString::Printf(TEXT("T%d"), Index)));
            Actor->PrimaryActorTick.TickGroup = Groups[Index];
            Actors.Add(Actor);
        }
        return Actors;
    }

    // Turns events into actor names by cutting the five characters of ".Tick": "T0.Tick" becomes
    // "T0". Events of other kinds are left out.
    TArray<FString> TickOrder() const
    {
        TArray<FString> Order;
        for (const FString& Event : Events())
        {
            if (Event.EndsWith(TEXT(".Tick")))
            {
                Order.Add(Event.LeftChop(5));
            }
        }
        return Order;
    }
};

struct FOrderCase
{
    const char* Name;
    // Indexed by spawn order, as is ExpectedGroups; ExpectedOrder instead lists names in the order
    // they tick.
    TArray<ETickingGroup> Groups;
    // (dependant, prerequisite)
    TArray<TPair<int32, int32>> Prerequisites;
    TArray<FString> ExpectedOrder;
    // The group each actor really started in, which is later than the one it asked for when a
    // prerequisite runs later.
    TArray<ETickingGroup> ExpectedGroups;
    bool bExpectCycleWarning = false;
};

// An actor never starts before its prerequisite. With T0 waiting for T2 in one group, T1 and T2 go
// first and T0 follows. If the prerequisite sits in a later group the dependant moves there too,
// also along a chain: T0 waits for T1 and T1 for T2, so all three start in T2's group. A cycle is
// broken with a warning and falls back to registration order.
TEST_F(Tick, GroupsRunInOrderWithPrerequisitesFirstThenRegistrationOrder)
{
    const TArray<FOrderCase> Cases = {
        {"registration order",
         {TG_PrePhysics, TG_PrePhysics, TG_PrePhysics},
         {},
         {TEXT("T0"), TEXT("T1"), TEXT("T2")},
         {TG_PrePhysics, TG_PrePhysics, TG_PrePhysics}},
        {"groups first",
         {TG_PostPhysics, TG_PrePhysics, TG_DuringPhysics},
         {},
         {TEXT("T1"), TEXT("T2"), TEXT("T0")},
         {TG_PostPhysics, TG_PrePhysics, TG_DuringPhysics}},
        {"waits for its prerequisite",
         {TG_PrePhysics, TG_PrePhysics, TG_PrePhysics},
         {{0, 2}},
         {TEXT("T1"), TEXT("T2"), TEXT("T0")},
         {TG_PrePhysics, TG_PrePhysics, TG_PrePhysics}},
        {"later prerequisite pulls", {TG_PrePhysics, TG_PostPhysics}, {{0, 1}}, {TEXT("T1"), TEXT("T0")}, {TG_PostPhysics, TG_PostPhysics}},
        {"pull through a chain",
         {TG_PrePhysics, TG_DuringPhysics, TG_PostUpdateWork},
         {{0, 1}, {1, 2}},
         {TEXT("T2"), TEXT("T1"), TEXT("T0")},
         {TG_PostUpdateWork, TG_PostUpdateWork, TG_PostUpdateWork}},
        {"earlier prerequisite changes nothing",
         {TG_PostPhysics, TG_PrePhysics},
         {{0, 1}},
         {TEXT("T1"), TEXT("T0")},
         {TG_PostPhysics, TG_PrePhysics}},
        {"cycle breaks in registration order",
         {TG_PrePhysics, TG_PrePhysics},
         {{0, 1}, {1, 0}},
         {TEXT("T0"), TEXT("T1")},
         {TG_PrePhysics, TG_PrePhysics},
         true},
    };
    for (const FOrderCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        StartWorld();
        TArray<AWtTickActor*> Actors = SpawnTickers(Case.Groups);
        for (const TPair<int32, int32>& Edge : Case.Prerequisites)
        {
            // Key is the actor that waits and Value the one it waits for; swapping them would
            // reverse each case.
            Actors[Edge.Key]->AddTickPrerequisiteActor(Actors[Edge.Value]);
        }
        // Drops events from spawning, leaving those of the single frame below.
        Events().Reset();
        // Created inside the loop, so a cycle warning from one case cannot count for another.
        ZE::FLogCapture Log(true);
        Step();

        EXPECT_EQ(TickOrder(), Case.ExpectedOrder);
        for (int32 Index = 0; Index < Actors.Num(); ++Index)
        {
            // TickGroup holds the request and ActualStartTickGroup the outcome, so the pulled
            // cases differ just in the latter.
            EXPECT_EQ(Actors[Index]->PrimaryActorTick.ActualStartTickGroup, Case.ExpectedGroups[Index]) << "T" << Index;
        }
        // Compared in both directions: a warning in a case without a cycle fails too.
        EXPECT_EQ(Log.Contains(ELogVerbosity::Warning, TEXT("cycle")), Case.bExpectCycleWarning);
        World->ZE_DestroyWorld();
        World = nullptr;
        ZE::PurgeGarbage();
    }
}

TEST_F(Tick, ActorTicksBeforeItsComponentsAndTheTraceShowsTheFrameSteps)
{
    StartWorld();
    AWtTickActor* Actor = Spawn<AWtTickActor>(FVector::ZeroVector, FName(TEXT("A")));
    UWtLogComponent* Component = NewObject<UWtLogComponent>(Actor, FName(TEXT("Late")));
    // The earliest group, so the component cannot come second merely by sitting in a later group
    // than its actor.
    Component->SetTickGroup(TG_PrePhysics);
    Component->RegisterComponent();
    Events().Reset();
    Step();

    EXPECT_EQ(Events(), (TArray<FString>{TEXT("A.Tick"), TEXT("A.Late.Tick")}));
    const TArray<ZE::FTickTraceEntry>& Trace = World->ZE_GetTickTrace();
    // Later steps depend on which hooks the game framework installed.
    ASSERT_GE(Trace.Num(), 3);
    // Tick entries carry the object that ticked, while the third is identified by its step name.
    // Timers follow both ticks.
    EXPECT_EQ(Trace[0].Object.Get(), Actor);
    EXPECT_EQ(Trace[1].Object.Get(), Component);
    EXPECT_EQ(FString(Trace[2].Step), FString(TEXT("Timers")));
}

TEST_F(Tick, TickFunctionsRegisteredDuringAFrameStartNextFrame)
{
    StartWorld();
    AWtTickActor* Spawner = Spawn<AWtTickActor>(FVector::ZeroVector, FName(TEXT("Spawner")));
    AWtTickActor* Spawned = nullptr;
    Spawner->OnTick = [&](AWtTickActor& Self)
    {
        // The callback runs again in the second Step. Without this guard it would spawn another
        // actor under the same name and lose the first pointer.
        if (!Spawned)
        {
            FActorSpawnParameters Params;
            Params.Name = FName(TEXT("Spawned"));
            Spawned = Self.GetWorld()->SpawnActor<AWtTickActor>(Params);
            // A later group of this same frame still must not run it.
            Spawned->PrimaryActorTick.TickGroup = TG_PostPhysics;
        }
    };
    Step();
    ASSERT_NE(Spawned, nullptr);
    // Spawning inside a frame begins play at once, but the first tick waits for the next frame.
    EXPECT_TRUE(Spawned->HasActorBegunPlay());
    EXPECT_EQ(Spawned->TickCount, 0);
    Step();
    EXPECT_EQ(Spawned->TickCount, 1);
}

TEST_F(Tick, PauseStopsGameTimeTimersAndWorldTicksButNotPauseTickersOrTheCoreTicker)
{
    StartWorld();
    AWtTickActor* Normal = Spawn<AWtTickActor>(FVector::ZeroVector, FName(TEXT("Normal")));
    AWtTickActor* EvenPaused = Spawn<AWtTickActor>(FVector::ZeroVector, FName(TEXT("EvenPaused")));
    EvenPaused->PrimaryActorTick.bTickEvenWhenPaused = true;
    int32 TimerFires = 0;
    FTimerHandle Timer;
    World->GetTimerManager().SetTimer(
        Timer, [&] { ++TimerFires; }, 0.5f, true);
    int32 CoreTicks = 0;
    // The comparison holds on every call, so the delegate keeps returning true and stays
    // registered until it is removed below.
    FTSTicker::FDelegateHandle Ticker = FTSTicker::GetCoreTicker().AddTicker(TEXT("Count"), 0.f, [&](float) { return ++CoreTicks > 0; });

    Step(0.3f);
    World->ZE_SetPaused(true);
    EXPECT_TRUE(World->IsPaused());
    Step(0.3f, 3);

    // One running frame and three paused ones: game time stops at 0.3 s while real time reaches 4
    // x 0.3 = 1.2 s.
    EXPECT_NEAR(World->GetTimeSeconds(), 0.3, 1e-6);
    EXPECT_NEAR(World->GetRealTimeSeconds(), 1.2, 1e-6);
    // Despite its name this clock runs on through the pause, matching real time at dilation 1.
    EXPECT_NEAR(World->GetUnpausedTimeSeconds(), 1.2, 1e-6);
    EXPECT_EQ(Normal->TickCount, 1);
    EXPECT_EQ(EvenPaused->TickCount, 4);
    EXPECT_EQ(TimerFires, 0);
    EXPECT_EQ(CoreTicks, 4);

    World->ZE_SetPaused(false);
    Step(0.3f);
    EXPECT_EQ(Normal->TickCount, 2);
    EXPECT_EQ(TimerFires, 1);
    // The core ticker outlives this test and its delegate refers to the local CoreTicks, so it has
    // to be removed before returning.
    FTSTicker::RemoveTicker(Ticker);
}

TEST_F(Tick, PausingDuringATickTakesEffectNextFrame)
{
    StartWorld();
    AWtTickActor* Pauser = Spawn<AWtTickActor>(FVector::ZeroVector, FName(TEXT("Pauser")));
    // Pauses from inside the actor's tick, early in the frame. The rest of that frame still
    // counts: the timer fires at 0.2 s and game time reaches 0.3 s. The second Step then adds
    // nothing.
    Pauser->OnTick = [](AWtTickActor& Self) { Self.GetWorld()->ZE_SetPaused(true); };
    int32 TimerFires = 0;
    FTimerHandle Timer;
    World->GetTimerManager().SetTimer(
        Timer, [&] { ++TimerFires; }, 0.2f, true);

    Step(0.3f);
    EXPECT_TRUE(World->IsPaused());
    EXPECT_EQ(TimerFires, 1);
    EXPECT_NEAR(World->GetTimeSeconds(), 0.3, 1e-6);

    Step(0.3f);
    EXPECT_EQ(TimerFires, 1);
    EXPECT_EQ(Pauser->TickCount, 1);
    EXPECT_NEAR(World->GetTimeSeconds(), 0.3, 1e-6);
}

struct FDilationCase
{
    float Dilation;
    // The frame length passed to Step, before any cap or dilation.
    float Step;
    float ExpectedDelta;
};

// The step is capped first and then multiplied by the clamped dilation: 1 s at dilation 2 becomes
// 0.4 x 2 = 0.8 s, not 2 s. Dilation 100 counts as 20, so 0.1 s gives 2 s.
TEST_F(Tick, DilationScalesGameTimeWithinItsBoundsAndTheFrameClamp)
{
    const TArray<FDilationCase> Cases = {
        {1.f, 0.1f, 0.1f},     {0.5f, 0.1f, 0.05f}, {2.f, 0.1f, 0.2f}, {100.f, 0.1f, 2.f}, // clamped to 20
        {0.f, 0.1f, 0.00001f},                                                             // clamped to 0.0001
        {1.f, 1.f, 0.4f},      {2.f, 1.f, 0.8f},                                           // the undilated step caps at 0.4
    };
    for (const FDilationCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Dilation);
        StartWorld();
        AWtTickActor* Actor = Spawn<AWtTickActor>();
        World->GetWorldSettings()->SetTimeDilation(Case.Dilation);
        Step(Case.Step);
        EXPECT_NEAR(World->GetDeltaSeconds(), Case.ExpectedDelta, 1e-6);
        EXPECT_NEAR(World->GetTimeSeconds(), Case.ExpectedDelta, 1e-6);
        // Real time takes the full step, so a 1 s frame adds 1 s here even though game time was
        // capped.
        EXPECT_NEAR(World->GetRealTimeSeconds(), Case.Step, 1e-6);
        EXPECT_NEAR(Actor->LastDelta, Case.ExpectedDelta, 1e-6);
        World->ZE_DestroyWorld();
        World = nullptr;
        ZE::PurgeGarbage();
    }
}

TEST_F(Tick, CustomTimeDilationScalesTheActorAndItsComponentsOnly)
{
    StartWorld();
    AWtLifecycleActor* Slow = Spawn<AWtLifecycleActor>(FVector::ZeroVector, FName(TEXT("Slow")));
    AWtTickActor* Normal = Spawn<AWtTickActor>();
    AWtTickActor* SlowTicker = Spawn<AWtTickActor>();
    Slow->CustomTimeDilation = 0.25f;
    SlowTicker->CustomTimeDilation = 0.25f;
    World->GetWorldSettings()->SetTimeDilation(2.f);
    Step(0.1f);

    EXPECT_NEAR(Normal->LastDelta, 0.2f, 1e-6);
    EXPECT_NEAR(SlowTicker->LastDelta, 0.05f, 1e-6);
    EXPECT_NEAR(Slow->Log->LastDelta, 0.05f, 1e-6);
    EXPECT_NEAR(World->GetTimeSeconds(), 0.2, 1e-6);
}

TEST_F(Tick, DisabledAndIntervalTicks)
{
    StartWorld();
    AWtTickActor* Disabled = Spawn<AWtTickActor>();
    Disabled->SetActorTickEnabled(false);
    AWtTickActor* Interval = Spawn<AWtTickActor>();
    Interval->SetActorTickInterval(0.25f);
    Step(0.1f, 6);

    EXPECT_EQ(Disabled->TickCount, 0);
    // Runs on the third and sixth frames, handed the time since it last ran.
    EXPECT_EQ(Interval->TickCount, 2);
    // Being 0.05 s late at 0.3 s does not shorten the next wait. Runs due at 0.25 and 0.5 s would
    // have handed over about 0.2 s here.
    EXPECT_NEAR(Interval->LastDelta, 0.3f, 1e-5);

    Disabled->SetActorTickEnabled(true);
    Step(0.1f);
    EXPECT_EQ(Disabled->TickCount, 1);
}

// Uses its own ticker, so neither a world nor the core ticker is involved. "Twice" and "Self" run
// in the first tick, and "Added" replaces "Self" from the second.
TEST(CoreTicker, RunsEveryTickUntilItsDelegateSaysStopAndRemovalIsSafeInsideATick)
{
    FTSTicker Ticker;
    TArray<FString> Calls;
    // Falls to 1 on the first call, which returns true, and to 0 on the second, which returns
    // false and ends the ticker.
    int32 Countdown = 2;
    Ticker.AddTicker(TEXT("Twice"), 0.f,
                     [&](float)
                     {
                         Calls.Add(TEXT("Twice"));
                         return --Countdown > 0;
                     });
    FTSTicker::FDelegateHandle SelfRemoving;
    // The handle is assigned after AddTicker returns, so the lambda captures it by reference and
    // reads the finished value when it runs.
    SelfRemoving = Ticker.AddTicker(TEXT("Self"), 0.f,
                                    [&](float)
                                    {
                                        Calls.Add(TEXT("Self"));
                                        // Removed while its own delegate is running; the true
                                        // returned below does not bring it back.
                                        FTSTicker::RemoveTicker(SelfRemoving);
                                        Ticker.AddTicker(TEXT("Added"), 0.f,
                                                         [&](float)
                                                         {
                                                             Calls.Add(TEXT("Added"));
                                                             return true;
                                                         });
                                        return true;
                                    });
    // Ticks of 0.1 s reach 0.3 s on the third call, the first time the 0.25 s delay has passed.
    Ticker.AddTicker(TEXT("Delayed"), 0.25f,
                     [&](float)
                     {
                         Calls.Add(TEXT("Delayed"));
                         return true;
                     });

    Ticker.Tick(0.1f);
    EXPECT_EQ(Calls, (TArray<FString>{TEXT("Twice"), TEXT("Self")}));
    Calls.Reset();
    Ticker.Tick(0.1f);
    EXPECT_EQ(Calls, (TArray<FString>{TEXT("Twice"), TEXT("Added")}));
    Calls.Reset();
    Ticker.Tick(0.1f);
    EXPECT_EQ(Calls, (TArray<FString>{TEXT("Delayed"), TEXT("Added")}));
    // "Delayed" and "Added" remain; "Twice" ended itself and "Self" was removed.
    EXPECT_EQ(Ticker.ZE_Num(), 2);
    EXPECT_FALSE(SelfRemoving.IsValid());
}
} // namespace
} // namespace WorldTests
