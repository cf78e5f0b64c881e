/*
 * Checks when subsystems of a world, a game instance and a local player are created, ticked and
 * ended, and in what order. The test subsystems append named events through Record as their
 * callbacks run, and the tests compare what Events() holds with an expected sequence. A test
 * passes MakeWorld the subsystem classes it is about, often resets the events so that just the
 * next action shows, then steps, begins play or destroys. ShouldCreateSubsystem consults
 * TestSubsystemsEnabled() in the classes that record, so they exist only while that switch is on.
 */
#include "GameFramework/GameInstanceSubsystem.h"
#include "GameFramework/LocalPlayer.h"
#include "GameFramework/LocalPlayerSubsystem.h"
#include "GameFramework/WorldSettings.h"
#include "GameFramework/WorldSubsystem.h"
#include "UObject/Class.h"
#include "WorldTestFixture.h"
#include "WorldTestTypes.h"

namespace WorldTests
{
// Initialises Charlie first, through InitializeDependency.
class UWtSubsysAlpha : public UWorldSubsystem
{
public:
    GENERATED_BODY(UWtSubsysAlpha, UWorldSubsystem)
    bool ShouldCreateSubsystem(UObject* Outer) const override { return TestSubsystemsEnabled() && Super::ShouldCreateSubsystem(Outer); }
    // Defined further down, after UWtSubsysCharlie, because the body needs that class complete to
    // use it as a template argument.
    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override { Record(TEXT("Deinit.Alpha")); }
    // Alpha alone records this callback, so one WorldBeginPlay event is expected even when Bravo
    // and Charlie are in the same world.
    void OnWorldBeginPlay(UWorld&) override { Record(TEXT("WorldBeginPlay.Alpha")); }
    // The `class` keyword declares UWtSubsysCharlie in the enclosing namespace, which lets the
    // pointer compile before the class is defined. Null until Initialize has run.
    class UWtSubsysCharlie* Dependency = nullptr;
};

// A tickable subsystem without dependencies. It keeps the last delta and a tick count, so tests
// can check dilation and pausing by number as well as by event order.
class UWtSubsysBravo : public UTickableWorldSubsystem
{
public:
    GENERATED_BODY(UWtSubsysBravo, UTickableWorldSubsystem)
    bool ShouldCreateSubsystem(UObject* Outer) const override { return TestSubsystemsEnabled() && Super::ShouldCreateSubsystem(Outer); }
    void Initialize(FSubsystemCollectionBase& Collection) override
    {
        Super::Initialize(Collection);
        // Recorded after the base call, so the event marks a finished initialisation; Deinitialize
        // mirrors this by recording before its base call.
        Record(TEXT("Init.Bravo"));
    }
    void Deinitialize() override
    {
        Record(TEXT("Deinit.Bravo"));
        Super::Deinitialize();
    }
    void Tick(float DeltaTime) override
    {
        Record(TEXT("Tick.Bravo"));
        LastDelta = DeltaTime;
        ++Ticks;
    }
    TStatId GetStatId() const override { RETURN_QUICK_DECLARE_CYCLE_STAT(UWtSubsysBravo, STATGROUP_Tickables); }
    float LastDelta = 0.f;
    int32 Ticks = 0;
};

// Alpha's dependency. Its name sorts last of the three, so seeing it initialised first shows that
// the dependency request moved it forward.
class UWtSubsysCharlie : public UTickableWorldSubsystem
{
public:
    GENERATED_BODY(UWtSubsysCharlie, UTickableWorldSubsystem)
    bool ShouldCreateSubsystem(UObject* Outer) const override { return TestSubsystemsEnabled() && Super::ShouldCreateSubsystem(Outer); }
    void Initialize(FSubsystemCollectionBase& Collection) override
    {
        Super::Initialize(Collection);
        Record(TEXT("Init.Charlie"));
    }
    void Deinitialize() override
    {
        Record(TEXT("Deinit.Charlie"));
        Super::Deinitialize();
    }
    void Tick(float) override { Record(TEXT("Tick.Charlie")); }
    // Answers from a field, so a test can let a live subsystem tick through a pause without
    // creating it again.
    bool IsTickableWhenPaused() const override { return bTickWhenPaused; }
    TStatId GetStatId() const override { RETURN_QUICK_DECLARE_CYCLE_STAT(UWtSubsysCharlie, STATGROUP_Tickables); }
    bool bTickWhenPaused = false;
};

void UWtSubsysAlpha::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    // Charlie is initialised inside this call if that has not happened yet, so "Init.Charlie"
    // lands ahead of the "Init.Alpha" recorded below. Recording before this line would swap the
    // two and break the expected order.
    Dependency = Collection.InitializeDependency<UWtSubsysCharlie>();
    Record(TEXT("Init.Alpha"));
}

// Exists only in editor-preview worlds.
class UWtPreviewOnlySubsystem : public UWorldSubsystem
{
public:
    GENERATED_BODY(UWtPreviewOnlySubsystem, UWorldSubsystem)
    bool ShouldCreateSubsystem(UObject* Outer) const override { return TestSubsystemsEnabled() && Super::ShouldCreateSubsystem(Outer); }

protected:
    // Replaces the base class's choice of world types. Alpha keeps that base choice, which is why
    // the two classes never appear together in the world type test.
    bool DoesSupportWorldType(const EWorldType::Type WorldType) const override { return WorldType == EWorldType::EditorPreview; }
};

// Declines to exist.
class UWtDecliningSubsystem : public UWorldSubsystem
{
public:
    GENERATED_BODY(UWtDecliningSubsystem, UWorldSubsystem)
    bool ShouldCreateSubsystem(UObject*) const override { return false; }
};

// A service and the fake that stands in for it in tests.
class UWtService : public UWorldSubsystem
{
public:
    GENERATED_BODY(UWtService, UWorldSubsystem)
    bool ShouldCreateSubsystem(UObject* Outer) const override { return TestSubsystemsEnabled() && Super::ShouldCreateSubsystem(Outer); }
    // Returns a different number from the fake's 42, so the answer tells a caller which class it
    // was given.
    virtual int32 Answer() const { return 1; }
};

// Overrides nothing but the answer; the creation rule is inherited from UWtService.
class UWtFakeService : public UWtService
{
public:
    GENERATED_BODY(UWtFakeService, UWtService)
    int32 Answer() const override { return 42; }
};

class UWtServiceUser : public UWorldSubsystem
{
public:
    GENERATED_BODY(UWtServiceUser, UWorldSubsystem)
    bool ShouldCreateSubsystem(UObject* Outer) const override { return TestSubsystemsEnabled() && Super::ShouldCreateSubsystem(Outer); }
    void Initialize(FSubsystemCollectionBase& Collection) override
    {
        Super::Initialize(Collection);
        // Asks for the base class, not the fake. When only UWtFakeService is on offer, this
        // pointer must end up holding the fake.
        Service = Collection.InitializeDependency<UWtService>();
    }
    UWtService* Service = nullptr;
};

// Lives with the game instance, so its end is expected at Shutdown and not when a player is
// removed.
class UWtGameSubsystem : public UGameInstanceSubsystem
{
public:
    GENERATED_BODY(UWtGameSubsystem, UGameInstanceSubsystem)
    bool ShouldCreateSubsystem(UObject* Outer) const override { return TestSubsystemsEnabled() && Super::ShouldCreateSubsystem(Outer); }
    void Initialize(FSubsystemCollectionBase&) override { Record(TEXT("Init.Game")); }
    void Deinitialize() override { Record(TEXT("Deinit.Game")); }
};

// One instance exists per local player, so "Deinit.Player" can appear once for each player that
// goes away.
class UWtPlayerSubsystem : public ULocalPlayerSubsystem
{
public:
    GENERATED_BODY(UWtPlayerSubsystem, ULocalPlayerSubsystem)
    bool ShouldCreateSubsystem(UObject* Outer) const override { return TestSubsystemsEnabled() && Super::ShouldCreateSubsystem(Outer); }
    void Initialize(FSubsystemCollectionBase&) override { Record(TEXT("Init.Player")); }
    void Deinitialize() override { Record(TEXT("Deinit.Player")); }
};

ZE_BEGIN_REFLECT(UWtSubsysAlpha, nullptr, CLASS_None)
ZE_END_REFLECT()
ZE_BEGIN_REFLECT(UWtSubsysBravo, nullptr, CLASS_None)
ZE_END_REFLECT()
ZE_BEGIN_REFLECT(UWtSubsysCharlie, nullptr, CLASS_None)
ZE_END_REFLECT()
ZE_BEGIN_REFLECT(UWtPreviewOnlySubsystem, nullptr, CLASS_None)
ZE_END_REFLECT()
ZE_BEGIN_REFLECT(UWtDecliningSubsystem, nullptr, CLASS_None)
ZE_END_REFLECT()
ZE_BEGIN_REFLECT(UWtService, nullptr, CLASS_None)
ZE_END_REFLECT()
ZE_BEGIN_REFLECT(UWtFakeService, nullptr, CLASS_None)
ZE_END_REFLECT()
ZE_BEGIN_REFLECT(UWtServiceUser, nullptr, CLASS_None)
ZE_END_REFLECT()
ZE_BEGIN_REFLECT(UWtGameSubsystem, nullptr, CLASS_None)
ZE_END_REFLECT()
ZE_BEGIN_REFLECT(UWtPlayerSubsystem, nullptr, CLASS_None)
ZE_END_REFLECT()

namespace
{
class Subsystem : public FWorldFixture
{
protected:
    TArray<UClass*> AlphaBravoCharlie() const
    {
        // Listed in reverse name order. A world that simply followed this array would initialise
        // Charlie, Bravo, Alpha, which the order test rejects.
        return {UWtSubsysCharlie::StaticClass(), UWtSubsysBravo::StaticClass(), UWtSubsysAlpha::StaticClass()};
    }

    // Keeps the recorded order and drops other kinds of event, so a test can compare one phase
    // exactly while unrelated callbacks also record.
    TArray<FString> EventsStartingWith(const TCHAR* Prefix) const
    {
        TArray<FString> Result;
        for (const FString& Event : Events())
        {
            if (Event.StartsWith(Prefix))
            {
                Result.Add(Event);
            }
        }
        return Result;
    }
};

// Path order is Alpha, Bravo, Charlie. Alpha starts first but pulls in Charlie before it finishes,
// giving Charlie, Alpha, Bravo, and Charlie is not initialised again at its own turn. Teardown
// reverses that list, so Alpha ends while its dependency is still initialised.
TEST_F(Subsystem, CreatedInClassPathOrderWithDependenciesFirstAndEndedInReverse)
{
    MakeWorld(AlphaBravoCharlie());
    EXPECT_EQ(EventsStartingWith(TEXT("Init.")), (TArray<FString>{TEXT("Init.Charlie"), TEXT("Init.Alpha"), TEXT("Init.Bravo")}));
    UWtSubsysAlpha* Alpha = World->GetSubsystem<UWtSubsysAlpha>();
    ASSERT_NE(Alpha, nullptr);
    EXPECT_EQ(Alpha->Dependency, World->GetSubsystem<UWtSubsysCharlie>());
    EXPECT_EQ(Alpha->GetWorld(), World);

    Events().Reset();
    Step();
    // Tickable ones tick in the order their Initialize finished.
    EXPECT_EQ(EventsStartingWith(TEXT("Tick.")), (TArray<FString>{TEXT("Tick.Charlie"), TEXT("Tick.Bravo")}));

    Events().Reset();
    World->ZE_DestroyWorld();
    EXPECT_EQ(EventsStartingWith(TEXT("Deinit.")), (TArray<FString>{TEXT("Deinit.Bravo"), TEXT("Deinit.Alpha"), TEXT("Deinit.Charlie")}));
    // The pointer belongs to the fixture; clearing it leaves no reference to the world destroyed
    // above.
    World = nullptr;
}

TEST_F(Subsystem, WorldTypeAndShouldCreateSubsystemDecideWhichExist)
{
    struct FCase
    {
        // One row per world type, with the presence expected of the preview-only class and of
        // Alpha. The declining class needs no column because it must be absent in every row.
        EWorldType::Type WorldType;
        bool bPreviewOnly;
        bool bAlpha;
    };
    const TArray<FCase> Cases = {
        {EWorldType::Game, false, true},
        {EWorldType::PIE, false, true},
        {EWorldType::EditorPreview, true, false},
        {EWorldType::Inactive, false, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(int32(Case.WorldType));
        // Charlie is in the list because Alpha's Initialize asks for it.
        MakeWorld({UWtPreviewOnlySubsystem::StaticClass(), UWtDecliningSubsystem::StaticClass(), UWtSubsysAlpha::StaticClass(),
                   UWtSubsysCharlie::StaticClass()},
                  Case.WorldType);
        EXPECT_EQ(World->GetSubsystem<UWtPreviewOnlySubsystem>() != nullptr, Case.bPreviewOnly);
        EXPECT_EQ(World->GetSubsystem<UWtSubsysAlpha>() != nullptr, Case.bAlpha);
        EXPECT_EQ(World->GetSubsystem<UWtDecliningSubsystem>(), nullptr);
        World->ZE_DestroyWorld();
        World = nullptr;
        // Collects the destroyed world and its subsystems before the next row builds a new one.
        ZE::PurgeGarbage();
    }
}

TEST_F(Subsystem, AFakeSubclassStandsInForGetSubsystemAndDependencies)
{
    // UWtService itself is not listed, so a lookup by the base class can succeed only through the
    // fake.
    MakeWorld({UWtFakeService::StaticClass(), UWtServiceUser::StaticClass()});
    UWtService* Service = World->GetSubsystem<UWtService>();
    ASSERT_NE(Service, nullptr);
    EXPECT_EQ(Service->Answer(), 42);
    EXPECT_EQ(World->GetSubsystem<UWtServiceUser>()->Service, Service);
    // Two means the fake and its user. A third entry would show that the dependency request had
    // created a plain UWtService beside the fake.
    EXPECT_EQ(World->GetSubsystemArrayCopy<UWorldSubsystem>().Num(), 2);
}

TEST_F(Subsystem, TickableSubsystemsTickAfterActorsAndTimersOnDilatedTimeAndNotWhilePaused)
{
    MakeWorld(AlphaBravoCharlie());
    World->BeginPlay();
    AWtTickActor* Actor = Spawn<AWtTickActor>(FVector::ZeroVector, FName(TEXT("Actor")));
    // Even an actor in a late tick group must come before timers and subsystems, so the order
    // below does not hinge on an early group.
    Actor->PrimaryActorTick.TickGroup = TG_PostPhysics;
    FTimerHandle Timer;
    // The delay is far below the 0.05 s of game time in the step, so the timer is due in that same
    // frame.
    World->GetTimerManager().SetTimer(
        Timer, [] { Record(TEXT("Timer")); }, 0.001f, false);
    World->GetWorldSettings()->SetTimeDilation(0.5f);
    Events().Reset();
    Step(0.1f);

    // The whole event list is compared, so an extra or repeated callback fails as well as a wrong
    // order.
    EXPECT_EQ(Events(), (TArray<FString>{TEXT("Actor.Tick"), TEXT("Timer"), TEXT("Tick.Charlie"), TEXT("Tick.Bravo")}));
    UWtSubsysBravo* Bravo = World->GetSubsystem<UWtSubsysBravo>();
    // A step of 0.1 s at dilation 0.5 gives 0.05 s: subsystems receive game time, not real time.
    EXPECT_NEAR(Bravo->LastDelta, 0.05f, 1e-6);

    // Charlie opts in before the pause and Bravo does not, so the paused frame should add one
    // Charlie tick and leave Bravo's count at 1.
    World->GetSubsystem<UWtSubsysCharlie>()->bTickWhenPaused = true;
    World->ZE_SetPaused(true);
    Events().Reset();
    Step(0.1f);
    EXPECT_EQ(Events(), (TArray<FString>{TEXT("Tick.Charlie")}));
    EXPECT_EQ(Bravo->Ticks, 1);
}

TEST_F(Subsystem, WorldBeginPlayRunsSubsystemsThenStartPlayThenActors)
{
    MakeWorld(AlphaBravoCharlie());
    // Spawned before play begins, so the actor's BeginPlay has to come from the world's own
    // BeginPlay call.
    Spawn<AWtLifecycleActor>(FVector::ZeroVector, FName(TEXT("A")));
    // The hook is a static member shared by all worlds, so the current one is kept and put back
    // right after the call; otherwise later tests would run this lambda.
    void (*const GameFrameworkHook)(UWorld&) = UWorld::ZE_StartPlayHook;
    UWorld::ZE_StartPlayHook = [](UWorld&) { Record(TEXT("StartPlay")); };
    Events().Reset();
    World->BeginPlay();
    UWorld::ZE_StartPlayHook = GameFrameworkHook;
    // The first three events are checked by index, which leaves whatever the actor records
    // afterwards out of the comparison.
    EXPECT_EQ(Events()[0], FString(TEXT("WorldBeginPlay.Alpha")));
    EXPECT_EQ(Events()[1], FString(TEXT("StartPlay")));
    EXPECT_EQ(Events()[2], FString(TEXT("A.BeginPlay.Before")));
}

TEST_F(Subsystem, GameInstanceAndLocalPlayerSubsystemsLiveWithTheirOwners)
{
    MakeWorld({UWtGameSubsystem::StaticClass(), UWtPlayerSubsystem::StaticClass()});
    ASSERT_NE(GameInstance->GetSubsystem<UWtGameSubsystem>(), nullptr);
    EXPECT_EQ(GameInstance->GetSubsystem<UWtGameSubsystem>()->GetWorld(), World);
    EXPECT_EQ(GEngine->GetWorldContextFromGameInstance(GameInstance)->World(), World);

    FString Error;
    ULocalPlayer* Player0 = GameInstance->CreateLocalPlayer(0, Error, false);
    ASSERT_NE(Player0, nullptr);
    EXPECT_NE(Player0->GetSubsystem<UWtPlayerSubsystem>(), nullptr);
    // A controller ID already in use yields null and an error text naming the ID, and the existing
    // player stays.
    EXPECT_EQ(GameInstance->CreateLocalPlayer(0, Error, false), nullptr);
    EXPECT_TRUE(Error.Contains(TEXT("controller ID 0")));
    // An ID of -1 asks for a free one. Player 0 holds 0, so the new player gets 1.
    ULocalPlayer* Player1 = GameInstance->CreateLocalPlayer(-1, Error, false);
    ASSERT_NE(Player1, nullptr);
    EXPECT_EQ(Player1->GetControllerId(), 1);
    EXPECT_EQ(Player1->GetLocalPlayerIndex(), 1);

    Events().Reset();
    EXPECT_TRUE(GameInstance->RemoveLocalPlayer(Player0));
    // Exactly one event: the other player's subsystem and the game instance's must survive this
    // removal.
    EXPECT_EQ(Events(), (TArray<FString>{TEXT("Deinit.Player")}));
    EXPECT_EQ(GameInstance->GetFirstGamePlayer(), Player1);

    Events().Reset();
    GameInstance->Shutdown();
    // The remaining player's subsystem ends before the game instance's, so player subsystems can
    // still rely on their owner's during teardown.
    EXPECT_EQ(Events(), (TArray<FString>{TEXT("Deinit.Player"), TEXT("Deinit.Game")}));
}
} // namespace
} // namespace WorldTests
