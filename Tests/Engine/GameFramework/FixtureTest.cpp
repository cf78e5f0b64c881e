/*
 * Tests the engine fixture that other tests build on: booting, stepping, clock control, subsystem
 * selection, async completion and travel. Each test fills in options where it needs them,
 * constructs the fixture, creates a world and then steps frames, since a new fixture has no world
 * of its own. The stepping calls report how many frames they ran or whether their condition was
 * met, and the tests check those results against the world's clocks. Destroying the fixture shuts
 * the engine down, so scopes decide when one run ends and the next may start.
 */
#include "LoopTestTypes.h"

#include "Core/App.h"
#include "Core/Paths.h"
#include "Core/PlatformTime.h"
#include "GameFramework/Engine.h"
#include "GameFramework/GameInstance.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/World.h"
#include "Testing/EngineFixture.h"
#include "UObject/AssetRegistry.h"
#include "UObject/StreamableManager.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

// This class and the next are empty because only their presence in a world matters. No test adds
// them: a world creates both by itself unless the fixture options say otherwise.
class ULtFixtureSubsystemA : public UWorldSubsystem
{
public:
    GENERATED_BODY(ULtFixtureSubsystemA, UWorldSubsystem)
    ULtFixtureSubsystemA() = default;
};

class ULtFixtureSubsystemB : public UWorldSubsystem
{
public:
    GENERATED_BODY(ULtFixtureSubsystemB, UWorldSubsystem)
    ULtFixtureSubsystemB() = default;
};

ZE_BEGIN_REFLECT(ULtFixtureSubsystemA, nullptr, CLASS_None)
ZE_END_REFLECT()
ZE_BEGIN_REFLECT(ULtFixtureSubsystemB, nullptr, CLASS_None)
ZE_END_REFLECT()

namespace
{
TEST(EngineFixture, BootsWithoutAMapInAFreshDataDirAndTearsDownCleanly)
{
    // Declared outside the inner scope so that they survive the fixture and can show what its
    // destructor left behind. The weak pointers do not hold the objects alive.
    FString DataDir;
    TWeakObjectPtr<UWorld> WeakWorld;
    TWeakObjectPtr<AActor> WeakGameMode;
    {
        ZE::FEngineFixture Engine;
        ASSERT_NE(GEngine, nullptr);
        // Booting alone opens no level, but the game instance and one local player already exist;
        // the player gets its controller when a world is created.
        EXPECT_EQ(Engine.GetWorld(), nullptr) << "no default map";
        ASSERT_NE(Engine.GetGameInstance(), nullptr);
        EXPECT_EQ(Engine.GetGameInstance()->GetNumLocalPlayers(), 1);
        EXPECT_FALSE(FApp::CanEverRender());
        DataDir = Engine.GetDataDir();
        EXPECT_EQ(FPaths::ProjectSavedDir(), DataDir);
        EXPECT_TRUE(FPaths::DirectoryExists(DataDir));

        UWorld* World = Engine.CreateWorld<ALtGameMode>();
        ASSERT_NE(World, nullptr);
        EXPECT_TRUE(World->HasBegunPlay());
        // The name a created world has when the test does not give one.
        EXPECT_EQ(World->GetMapName(), TEXT("L_Test"));
        WeakWorld = World;
        WeakGameMode = World->GetAuthGameMode();
        EXPECT_TRUE(Cast<ALtGameMode>(World->GetAuthGameMode()));
        ASSERT_NE(Engine.GetPlayerController(0), nullptr);
        EXPECT_EQ(Engine.GetPlayerController(0)->GetWorld(), World);
    }
    // The fixture has been destroyed at the closing brace, and its destructor must have freed the
    // objects, deleted the data directory and given the clock back.
    EXPECT_EQ(GEngine, nullptr);
    EXPECT_FALSE(WeakWorld.IsValid());
    EXPECT_FALSE(WeakGameMode.IsValid());
    EXPECT_FALSE(FPaths::DirectoryExists(DataDir));
    EXPECT_FALSE(ZE::FClockHooks::IsManual());

    // The next run starts from nothing.
    ZE::FEngineFixture Again;
    EXPECT_EQ(Again.GetWorld(), nullptr);
    // A second boot in the same process gets a data directory of its own, so nothing saved by the
    // first run can reach it.
    EXPECT_NE(Again.GetDataDir(), DataDir);
}

TEST(EngineFixture, StepsByFramesGameTimeRealTimeAndPredicate)
{
    ZE::FEngineFixture Engine;
    UWorld* World = Engine.CreateWorld();
    ASSERT_NE(World, nullptr);

    // The return value is the number of frames used: 1.0 s at the default 1/60 s step takes 60.
    EXPECT_EQ(Engine.StepGameTime(1.0), 60);
    EXPECT_NEAR(World->GetTimeSeconds(), 1.0, 1e-4);

    UGameplayStatics::SetGlobalTimeDilation(World, 0.5f);
    // At half speed a frame adds 1/120 s of game time, so the same second needs 120.
    EXPECT_EQ(Engine.StepGameTime(1.0), 120) << "dilated game time takes twice the frames";
    // Put back to normal for the checks below; at 0.5 the last four frames would add 0.2 s instead
    // of 0.4.
    UGameplayStatics::SetGlobalTimeDilation(World, 1.f);

    UGameplayStatics::SetGamePaused(World, true);
    const double Paused = World->GetTimeSeconds();
    EXPECT_EQ(Engine.StepRealTime(0.5), 30) << "real time runs on while paused";
    EXPECT_EQ(World->GetTimeSeconds(), Paused);
    // Game time stands still while paused, so the target is never reached and the second argument
    // ends the stepping after 20 frames.
    EXPECT_EQ(Engine.StepGameTime(1.0, 20), 20) << "the frame cap stops a paused world";
    UGameplayStatics::SetGamePaused(World, false);

    Engine.SetStep(0.1f);
    int32 Frames = 0;
    // The predicate counts its own calls and turns true on the fourth. The next call can never
    // succeed, so its limit of 5 ends it and false is returned.
    EXPECT_TRUE(Engine.StepUntil([&] { return ++Frames > 3; }));
    EXPECT_FALSE(Engine.StepUntil([] { return false; }, 5));
    // Measured as a difference because the steps above have already moved the world's time: 4
    // frames of 0.1 s add 0.4.
    const double Before = World->GetTimeSeconds();
    EXPECT_EQ(Engine.StepFrames(4), 4);
    EXPECT_NEAR(World->GetTimeSeconds() - Before, 0.4, 1e-5);
}

TEST(EngineFixture, TheClockCanBeLeftToTheTest)
{
    ZE::FEngineFixtureOptions Options;
    // Frames still run, but platform time stays where it is until the test calls Advance. That
    // suits code that compares time stamps.
    Options.bAdvanceClockWithFrames = false;
    ZE::FEngineFixture Engine(MoveTemp(Options));
    ASSERT_NE(Engine.CreateWorld(), nullptr);
    const double Start = FPlatformTime::Seconds();
    Engine.StepFrames(10);
    EXPECT_EQ(FPlatformTime::Seconds(), Start);
    ZE::FClockHooks::Advance(2.5);
    EXPECT_EQ(FPlatformTime::Seconds(), Start + 2.5);
}

TEST(EngineFixture, PicksWhichSubsystemsExist)
{
    struct FCase
    {
        const char* Name;
        TFunction<void(ZE::FEngineFixtureOptions&)> Configure;
        bool bA;
        bool bB;
    };
    const FCase Cases[] = {
        {"all", [](ZE::FEngineFixtureOptions&) {}, true, true},
        {"only A", [](ZE::FEngineFixtureOptions& O) { O.OnlySubsystems({ULtFixtureSubsystemA::StaticClass()}); }, true, false},
        {"without B", [](ZE::FEngineFixtureOptions& O) { O.WithoutSubsystems({ULtFixtureSubsystemB::StaticClass()}); }, true, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        ZE::FEngineFixtureOptions Options;
        Case.Configure(Options);
        // Built inside the loop, so each case gets a fresh engine and the previous one is gone
        // before the next boots.
        ZE::FEngineFixture Engine(MoveTemp(Options));
        UWorld* World = Engine.CreateWorld();
        ASSERT_NE(World, nullptr);
        EXPECT_EQ(World->GetSubsystem<ULtFixtureSubsystemA>() != nullptr, Case.bA);
        EXPECT_EQ(World->GetSubsystem<ULtFixtureSubsystemB>() != nullptr, Case.bB);
    }
}

TEST(EngineFixture, AsyncLoadsWaitForTheTestUnlessAskedOtherwise)
{
    for (const ZE::EAsyncCompletion Mode : {ZE::EAsyncCompletion::Manual, ZE::EAsyncCompletion::AtNextLoadingStep})
    {
        ZE::FEngineFixtureOptions Options;
        Options.AsyncCompletion = Mode;
        ZE::FEngineFixture Engine(MoveTemp(Options));
        ASSERT_NE(Engine.CreateWorld(), nullptr);
        ULtAsset* Asset = NewObject<ULtAsset>(GetTransientPackage(), FName(TEXT("DA_Wait")));
        ZE::FContentRegistry::Get().RegisterObjectAtPath(TEXT("/Game/Test/DA_Wait.DA_Wait"), Asset);
        bool bDone = false;
        UAssetManager::GetStreamableManager().RequestAsyncLoad(FSoftObjectPath(TEXT("/Game/Test/DA_Wait.DA_Wait")),
                                                               FStreamableDelegate::CreateLambda([&] { bDone = true; }));
        // Three frames give the load ample chance to finish. In Manual mode it must still be
        // pending after them.
        Engine.StepFrames(3);
        if (Mode == ZE::EAsyncCompletion::Manual)
        {
            EXPECT_FALSE(bDone);
            // Returns the number of loads completed and runs their callbacks before returning, as
            // bDone is checked right afterwards with no further frame.
            EXPECT_EQ(ZE::FAsyncLoading::CompleteAll(), 1);
        }
        EXPECT_TRUE(bDone);
        // Both rounds use the same asset name and path, so this round's object is given up before
        // the next one registers its own.
        Asset->MarkAsGarbage();
    }
}

TEST(EngineFixture, TravelsToALevelAndStepsUntilItHasLoaded)
{
    ZE::FEngineFixtureOptions Options;
    Options.bTemporaryContentRoot = true;
    ZE::FEngineFixture Engine(MoveTemp(Options));
    ASSERT_TRUE(Engine.WriteContentFile(TEXT("Maps/L_Target.json"), R"({"level": {"gameMode": "/Script/Zimble.LtGameMode"}})"));
    ASSERT_NE(Engine.CreateWorld(), nullptr);
    EXPECT_TRUE(Engine.TravelTo(TEXT("L_Target")));
    EXPECT_EQ(UGameplayStatics::GetCurrentLevelName(Engine.GetWorld()), TEXT("L_Target"));
    // Travel to a level that does not exist reports false and leaves the current level in place,
    // so a caller can go on using the world.
    EXPECT_FALSE(Engine.TravelTo(TEXT("L_Missing")));
    EXPECT_EQ(UGameplayStatics::GetCurrentLevelName(Engine.GetWorld()), TEXT("L_Target"));
}
} // namespace
