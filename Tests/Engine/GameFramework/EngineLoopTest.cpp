/*
 * Boots a real engine, steps it a frame at a time and checks what the main loop does and in what
 * order. Level actors, frame hooks, tickers and delegates append names to one shared event log,
 * which the tests then compare by position, so the log has to be emptied before the stretch under
 * test. The second fixture boots no engine: it hands command lines to PreInit and reads the
 * resulting settings or the error. PreInit touches process-wide state such as paths, config, clock
 * and random generator, so that fixture points these at known values first and puts them back
 * afterwards.
 */
#include "LoopTestTypes.h"

#include "Core/App.h"
#include "Core/CommandLine.h"
#include "Core/MathUtility.h"
#include "Core/Paths.h"
#include "Core/PlatformMisc.h"
#include "Core/PlatformTime.h"
#include "Core/StringConv.h"
#include "GameFramework/CoreUObjectDelegates.h"
#include "GameFramework/Engine.h"
#include "GameFramework/EngineLoop.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/Ticker.h"
#include "GameFramework/World.h"
#include "Save/ConfigCacheIni.h"
#include "Testing/EngineTest.h"
#include "UObject/AssetRegistry.h"
#include "UObject/StreamableManager.h"
#include "UObject/UObjectGlobals.h"

#include <cstdlib>
#include <filesystem>
#include <string>

using LoopTests::Events;
using LoopTests::Record;

namespace
{
// bRecordTicks makes the prop log its ticks, which is how "Ticker.Tick" gets into the log; the
// "Ticker" part is the actor name given here, so renaming the actor breaks the expected events.
const char* const TickLevel = R"({"level": {
  "gameMode": "/Script/Zimble.LtGameMode",
  "actors": [{"class": "/Script/Zimble.LtProp", "name": "Ticker", "properties": {"bRecordTicks": true}}]}})";

// Hooks added for one test only.
class FScopedLoopHooks
{
public:
    // Hooks are registered in static engine state, not in the fixture's engine, so they would fire
    // in later tests if left in place. Removal in a destructor also covers a test that returns
    // early from a failed ASSERT.
    ~FScopedLoopHooks()
    {
        for (int32 Id : Ids)
        {
            ZE::FEngineLoopHooks::Remove(Id);
        }
    }
    void AddRecorder(ZE::EFrameStep Step, const TCHAR* Name)
    {
        // The name is copied into an FString and captured by value, so the hook owns its text and
        // does not depend on the caller's pointer when it fires in a later frame.
        const FString Event = Name;
        Ids.Add(ZE::FEngineLoopHooks::AddFrameHook(Step, [Event](float) { Record(Event); }));
    }
    void Add(ZE::EFrameStep Step, TFunction<void(float)> Hook) { Ids.Add(ZE::FEngineLoopHooks::AddFrameHook(Step, MoveTemp(Hook))); }

private:
    TArray<int32> Ids;
};

class EngineLoop : public ZE::FEngineTest
{
protected:
    void ConfigureEngine(ZE::FEngineFixtureOptions& Options) override
    {
        // WriteContentFile in SetUp puts a level into this content root.
        Options.bTemporaryContentRoot = true;
        // Lets a pending load finish inside the next frame by itself, so its place among the other
        // steps can be observed. With Manual it would wait for CompleteAll and "AsyncDone" would
        // not appear.
        Options.AsyncCompletion = ZE::EAsyncCompletion::AtNextLoadingStep;
    }

    void SetUp() override
    {
        // The log outlives a test, so entries from the previous one, its teardown included, are
        // dropped before the engine boots.
        Events().Reset();
        FEngineTest::SetUp();
        ASSERT_TRUE(Engine().WriteContentFile(TEXT("Maps/L_Tick.json"), TickLevel));
        ASSERT_NE(Engine().OpenLevel(TEXT("L_Tick")), nullptr);
        // Opening the level logs events of its own, such as the actor's BeginPlay. Clearing them
        // here lets a test compare the whole log with an exact list.
        Events().Reset();
    }

    // Asks for an in-memory asset, so no content file is needed and "AsyncDone" marks when the
    // completion is delivered. One test calls this twice; the lookup keeps the second call from
    // registering another object at the same path.
    void RequestAsyncLoad()
    {
        if (!ZE::FContentRegistry::Get().FindLoadedObject(TEXT("/Game/Test/DA_Order.DA_Order")))
        {
            ZE::FContentRegistry::Get().RegisterObjectAtPath(TEXT("/Game/Test/DA_Order.DA_Order"),
                                                             NewObject<ULtAsset>(GetTransientPackage()));
        }
        UAssetManager::GetStreamableManager().RequestAsyncLoad(FSoftObjectPath(TEXT("/Game/Test/DA_Order.DA_Order")),
                                                               FStreamableDelegate::CreateLambda([] { Record(TEXT("AsyncDone")); }));
    }

    // As a member it is destroyed after TearDown has run, so the hooks stay registered until then.
    FScopedLoopHooks Hooks;
};

TEST_F(EngineLoop, AFrameRunsItsStepsInOrder)
{
    // The four hooks mark steps that leave no trace of their own. The actor tick, the load and the
    // core ticker log themselves, which gives seven events for one frame.
    Hooks.AddRecorder(ZE::EFrameStep::InputRouting, TEXT("Input"));
    Hooks.AddRecorder(ZE::EFrameStep::UI, TEXT("UI"));
    Hooks.AddRecorder(ZE::EFrameStep::AudioAndForceFeedback, TEXT("Audio"));
    Hooks.AddRecorder(ZE::EFrameStep::Screenshots, TEXT("Screenshots"));
    FTSTicker::GetCoreTicker().AddTicker(TEXT("Order"), 0.f,
                                         [](float)
                                         {
                                             Record(TEXT("CoreTicker"));
                                             // Returning true keeps the ticker registered for
                                             // further frames; false would end it after the first
                                             // call.
                                             return true;
                                         });
    RequestAsyncLoad();

    Engine().StepFrame();
    // Compares the complete log, so an extra or repeated event fails as well as a wrong order. The
    // load requested before the frame completes ahead of the actor's tick, and the core ticker
    // runs between UI and audio.
    EXPECT_EQ(Events(), (TArray<FString>{TEXT("Input"), TEXT("AsyncDone"), TEXT("Ticker.Tick"), TEXT("UI"), TEXT("CoreTicker"),
                                         TEXT("Audio"), TEXT("Screenshots")}));

    // Travel comes after input routing and before async completions.
    Events().Reset();
    FCoreUObjectDelegates::PreLoadMap.AddLambda([](const FString&) { Record(TEXT("Travel")); });
    // This only requests the travel. The level changes inside the next StepFrame, which is why
    // "Travel" can be found after "Input".
    UGameplayStatics::OpenLevel(GetWorld(), FName(TEXT("L_Tick")));
    RequestAsyncLoad();
    Engine().StepFrame();
    // Guards the indexing below. The rest of the log is not compared exactly, because the level
    // change adds its own end and begin events.
    ASSERT_GE(Events().Num(), 3);
    EXPECT_EQ(Events()[0], TEXT("Input"));
    EXPECT_EQ(Events()[1], TEXT("Travel"));
    EXPECT_LT(Events().IndexOfByKey(FString(TEXT("AsyncDone"))), Events().IndexOfByKey(FString(TEXT("UI"))));
}

TEST_F(EngineLoop, TheCoreTickerRunsWhilePausedAndAcrossALevelChange)
{
    TArray<float> Deltas;
    FTSTicker::GetCoreTicker().AddTicker(TEXT("Count"), 0.f,
                                         [&](float Delta)
                                         {
                                             Deltas.Add(Delta);
                                             return true;
                                         });
    // Slowing and pausing the world together shows that neither reaches the core ticker: a dilated
    // delta would be half a step, and a ticker bound to the world would not be called at all.
    UGameplayStatics::SetGlobalTimeDilation(GetWorld(), 0.5f);
    UGameplayStatics::SetGamePaused(GetWorld(), true);
    const double GameTime = GetWorld()->GetTimeSeconds();
    Engine().StepFrames(3);
    EXPECT_EQ(GetWorld()->GetTimeSeconds(), GameTime);
    ASSERT_EQ(Deltas.Num(), 3);
    for (float Delta : Deltas)
    {
        EXPECT_FLOAT_EQ(Delta, Engine().GetStep()) << "the core ticker takes the undilated step";
    }

    UWorld* Before = GetWorld();
    UGameplayStatics::OpenLevel(Before, FName(TEXT("L_Tick")));
    // The first of these frames performs the travel and still calls the ticker, so the count goes
    // from 3 to 5 with no frame lost.
    Engine().StepFrames(2);
    // The old world may be gone by now, so its pointer is compared and not dereferenced.
    EXPECT_NE(GetWorld(), Before);
    EXPECT_FALSE(GetWorld()->IsPaused()) << "a new world starts unpaused";
    EXPECT_EQ(Deltas.Num(), 5);
}

TEST_F(EngineLoop, AnExitRequestEndsTheLoopAfterTheFrame)
{
    bool bRequested = false;
    Hooks.Add(ZE::EFrameStep::UI,
              [&](float)
              {
                  // The hook runs in each frame, so the flag limits it to a single request.
                  if (!bRequested)
                  {
                      bRequested = true;
                      FPlatformMisc::RequestExit(false, TEXT("EngineLoop"));
                  }
              });
    Hooks.AddRecorder(ZE::EFrameStep::Screenshots, TEXT("Screenshots"));

    int32 Frames = 0;
    // The cap of 10 keeps the test from hanging if the request is ignored; the count check then
    // fails with 10 instead of 1.
    while (!IsEngineExitRequested() && Frames < 10)
    {
        Engine().StepFrame();
        ++Frames;
    }
    EXPECT_EQ(Frames, 1);
    // The request comes in the UI step and Screenshots is a later one, so finding it last proves
    // that the loop did not break off in the middle of the frame.
    EXPECT_EQ(Events().Last(), TEXT("Screenshots")) << "the frame that asked still finishes";
    EXPECT_EQ(ZE::FExitHooks::GetCallSite(), TEXT("EngineLoop"));
}

TEST_F(EngineLoop, ExitEndsPlayAndFreesTheWorld)
{
    // A weak pointer does not keep the world alive, so it turns invalid once teardown has really
    // freed it. GetWorld could not be asked afterwards.
    TWeakObjectPtr<UWorld> World(GetWorld());
    Engine().Teardown();
    // The lookup needs the exact text: a plain "Ticker.EndPlay" belongs to shutdown, while a level
    // change logs the same event with "(LevelTransition)" appended.
    EXPECT_NE(Events().IndexOfByKey(FString(TEXT("Ticker.EndPlay"))), INDEX_NONE);
    EXPECT_FALSE(World.IsValid());
    EXPECT_EQ(GEngine, nullptr);
}

TEST_F(EngineLoop, TheVirtualClockMovesOneStepPerFrame)
{
    // 90 frames of 1/30 s make 3.0 s. The step is a float and 1/30 has no exact binary form, so
    // the sums are checked within 1e-4.
    Engine().SetStep(1.f / 30.f);
    const double RealStart = FPlatformTime::Seconds();
    const double WorldRealStart = GetWorld()->GetRealTimeSeconds();
    const uint64 FrameStart = GFrameCounter;
    Engine().StepFrames(90);
    EXPECT_NEAR(FPlatformTime::Seconds() - RealStart, 3.0, 1e-4);
    EXPECT_NEAR(GetWorld()->GetRealTimeSeconds() - WorldRealStart, 3.0, 1e-4);
    // Checked without a start value, unlike the two clocks above: no frame has been stepped since
    // SetUp opened the level, so the world's game time begins at zero.
    EXPECT_NEAR(GetWorld()->GetTimeSeconds(), 3.0, 1e-4);
    EXPECT_FLOAT_EQ(float(FApp::GetDeltaTime()), 1.f / 30.f);
    EXPECT_EQ(GFrameCounter - FrameStart, 90u);
}

TEST_F(EngineLoop, TheLevelTransitionHookRunsBetweenTheWorlds)
{
    // The hook receives the outgoing world while its name can still be read. Travelling from
    // L_Tick to L_Tick is enough here, since the order of the events tells the two worlds apart.
    const int32 Id =
        ZE::FEngineLoopHooks::AddLevelTransitionHook([](UWorld& Old) { Record(TEXT("Transition(") + Old.GetName() + TEXT(")")); });
    UGameplayStatics::OpenLevel(GetWorld(), FName(TEXT("L_Tick")));
    Engine().StepFrame();
    // Hooks only collects frame hooks, so this id is removed by hand, and before the first ASSERT,
    // which could otherwise leave the function with the hook still registered.
    ZE::FEngineLoopHooks::Remove(Id);
    const int32 EndPlay = Events().IndexOfByKey(FString(TEXT("Ticker.EndPlay(LevelTransition)")));
    const int32 Transition = Events().IndexOfByKey(FString(TEXT("Transition(L_Tick)")));
    const int32 BeginPlay = Events().IndexOfByKey(FString(TEXT("Ticker.BeginPlay")));
    ASSERT_NE(Transition, INDEX_NONE);
    EXPECT_LT(EndPlay, Transition);
    EXPECT_LT(Transition, BeginPlay);
}

// The loop's own reading of the command line, without booting.
struct FPreInitCase
{
    // The input to PreInit; the remaining fields are the settings expected from it.
    const TCHAR* CommandLine;
    float Step;
    bool bUnpaced;
    bool bVirtualClock;
    FIntPoint Viewport;
    const TCHAR* Map;
};

// The project's own config and an empty data dir, whatever the environment, the player's data
// and earlier tests left behind.
class EngineLoopPreInit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Kept as an FString copy, so TearDown can restore the text after PreInit calls have
        // changed the command line.
        PreviousCommandLine = FCommandLine::Get();
        // mkdtemp overwrites the trailing X characters in place, so this has to be a writable
        // array and not a pointer to a literal.
        char Template[] = "/tmp/zimble-preinit-XXXXXX";
        ASSERT_NE(::mkdtemp(Template), nullptr);
        DataDir = Template;
        ZE::FPathHooks::SetProjectDir(FString(ZIMBLE_SOURCE_DIR));
        ZE::FPathHooks::SetDataDir(ZE::FromUtf8(DataDir));
        GConfig->ZE_Reset();
    }
    void TearDown() override
    {
        // PreInit leaves its results in process-wide state, so command line, clock, generator,
        // config and paths are all put back here for whichever test runs next.
        FCommandLine::Set(*PreviousCommandLine);
        ZE::FClockHooks::UseRealClock();
        FMath::RandInit(1);
        GConfig->ZE_Reset();
        ZE::FPathHooks::Reset();
        std::filesystem::remove_all(DataDir);
    }
    FString PreviousCommandLine;
    std::string DataDir;
};

TEST_F(EngineLoopPreInit, ReadsClocksViewportAndMap)
{
    const FPreInitCase Cases[] = {
        {TEXT("L_Cube"), 1.f / 60.f, false, false, FIntPoint(1920, 1080), TEXT("L_Cube")},
        {TEXT("-FPS=30 L_Menu -Unpaced"), 1.f / 30.f, true, false, FIntPoint(1920, 1080), TEXT("L_Menu")},
        {TEXT("L_Cube -VirtualClock -ResX=1280 -ResY=720"), 1.f / 60.f, false, true, FIntPoint(1280, 720), TEXT("L_Cube")},
        {TEXT("-Seconds=5 L_Cube"), 1.f / 60.f, true, true, FIntPoint(1920, 1080), TEXT("L_Cube")},
        // Without a map token, the project's GameDefaultMap.
        {TEXT("-Unpaced"), 1.f / 60.f, true, false, FIntPoint(1920, 1080), TEXT("/Game/00-Zimble/00-Levels/Arenas/L_Cube")},
    };
    for (const FPreInitCase& Case : Cases)
    {
        SCOPED_TRACE(ZE::ToUtf8(Case.CommandLine));
        FEngineLoop Loop;
        // Zero means success; on failure the loop's own error text is added to the test output.
        ASSERT_EQ(Loop.PreInit(Case.CommandLine), 0) << Loop.ZE_GetLastError();
        const FEngineLoop::FSettings& Settings = Loop.ZE_Settings();
        EXPECT_FLOAT_EQ(Settings.StepSeconds, Case.Step);
        EXPECT_EQ(Settings.bUnpaced, Case.bUnpaced);
        EXPECT_EQ(Settings.bVirtualClock, Case.bVirtualClock);
        EXPECT_EQ(ZE::FClockHooks::IsManual(), Case.bVirtualClock);
        EXPECT_EQ(Settings.ViewportSize, Case.Viewport);
        EXPECT_EQ(Settings.MapToOpen, Case.Map);
        // The manual clock is global. Without this, the one switched on by the -Seconds case could
        // still be active when the last case expects IsManual to be false.
        ZE::FClockHooks::UseRealClock();
    }
}

TEST_F(EngineLoopPreInit, SeedsTheGeneratorFromTheCommandLine)
{
    FMath::RandInit(42);
    // A braced list is evaluated left to right, so the array holds the first three numbers after
    // seed 42 in the order they are drawn.
    const int32 Expected[3] = {FMath::Rand(), FMath::Rand(), FMath::Rand()};
    FEngineLoop Loop;
    ASSERT_EQ(Loop.PreInit(TEXT("-Seed=42")), 0);
    EXPECT_EQ(Loop.ZE_Settings().Seed, 42u);
    // Matching from the first draw also shows that PreInit takes no number from the generator
    // after seeding it; a single extra draw would shift the sequence.
    for (int32 Value : Expected)
    {
        EXPECT_EQ(FMath::Rand(), Value);
    }
    // Uses the same loop again, so seed 42 must not carry over into a run that names none.
    ASSERT_EQ(Loop.PreInit(TEXT("")), 0);
    EXPECT_EQ(Loop.ZE_Settings().Seed, 1u) << "unseeded, the generator starts as a C library's does";
    // The largest value that fits 32 unsigned bits is still accepted; one more, 4294967296, is
    // refused in the next test.
    ASSERT_EQ(Loop.PreInit(TEXT("-Seed=4294967295")), 0) << Loop.ZE_GetLastError();
    EXPECT_EQ(Loop.ZE_Settings().Seed, MAX_uint32);
}

TEST_F(EngineLoopPreInit, RefusesBadValues)
{
    // Several values would look valid if they were narrowed to 32 bits: 4294967297 wraps to 1 and
    // 4294967296 to 0. "30,5" and "1.5" would pass a parser that stops at the first odd character.
    // /dev/null exists but is not a directory.
    for (const TCHAR* CommandLine : {TEXT("-FPS=0"), TEXT("-FPS=fast"), TEXT("-Seed=-3"), TEXT("-Seed=x"), TEXT("-ResX=0"),
                                     TEXT("-ResY=1.5"), TEXT("-ResX=999999"), TEXT("-ResY=4294967297"), TEXT("-FPS=99999999999999999999"),
                                     // Past a 32-bit seed, and text after the digits: refused, never wrapped or cut.
                                     TEXT("-Seed=99999999999"), TEXT("-Seed=4294967296"), TEXT("-FPS=30,5"), TEXT("-DataDir="),
                                     TEXT("-DataDir=/dev/null"), TEXT("-ProjectDir=")})
    {
        SCOPED_TRACE(ZE::ToUtf8(CommandLine));
        FEngineLoop Loop;
        // A refusal has two parts, a nonzero result and a message, and both are required.
        EXPECT_NE(Loop.PreInit(CommandLine), 0);
        EXPECT_FALSE(Loop.ZE_GetLastError().IsEmpty());
    }
}

TEST_F(EngineLoopPreInit, CreatesAMissingDataDir)
{
    // Neither "new" nor "data" exists yet, so the parent has to be created too. Both lie below
    // DataDir, which TearDown removes recursively.
    const std::string Missing = DataDir + "/new/data";
    FEngineLoop Loop;
    ASSERT_EQ(Loop.PreInit(*(FString(TEXT("-DataDir=")) + ZE::FromUtf8(Missing))), 0) << Loop.ZE_GetLastError();
    EXPECT_TRUE(std::filesystem::is_directory(Missing));
}
} // namespace
