/*
 * Runs a real engine loop inside a test, with a manual clock and its own data folder, content root
 * and command line. The constructor installs process-wide hooks, then calls PreInit and Init on
 * the loop; Teardown exits the loop before undoing the hooks. In between, the Step methods tick
 * the loop under a frame limit or count, while OpenLevel, CreateWorld and TravelTo change the
 * world. Because the hooks are shared by the process, one fixture can exist at a time.
 */
#include "Testing/EngineFixture.h"

#include "Core/App.h"
#include "Core/CommandLine.h"
#include "Core/FileHelper.h"
#include "Core/MathUtility.h"
#include "Core/Paths.h"
#include "Core/PlatformMisc.h"
#include "Core/PlatformTime.h"
#include "Core/StringConv.h"
#include "GameFramework/CoreUObjectDelegates.h"
#include "GameFramework/Engine.h"
#include "GameFramework/GameInstance.h"
#include "GameFramework/LevelLoader.h"
#include "GameFramework/LocalPlayer.h"
#include "GameFramework/Ticker.h"
#include "GameFramework/World.h"
#include "UI/UITestHooks.h"
#include "UObject/AssetRegistry.h"
#include "UObject/GarbageCollection.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace ZE
{
namespace
{
// Set for the whole span in which a fixture owns the process-wide hooks; Teardown clears it last.
bool GFixtureAlive = false;

FString MakeTemporaryFolder(const char* Kind)
{
    std::error_code Error;
    std::filesystem::path Base = std::filesystem::temp_directory_path(Error);
    if (Error)
    {
        Base = "/tmp";
    }
    std::string Pattern = (Base / (std::string("zimble-") + Kind + "-XXXXXX")).string();
    // mkdtemp replaces the trailing X characters in place, so it needs the string's writable
    // buffer. The slash added below lets callers append relative paths directly.
    char* Made = ::mkdtemp(Pattern.data());
    checkf(Made, "cannot make a temporary folder");
    return FromUtf8(std::string(Made) + "/");
}

void RemoveFolder(const FString& Folder)
{
    // The path is empty when no temporary folder was made, as with a content root given by the
    // test. Removal errors are ignored so that teardown can finish.
    if (!Folder.IsEmpty())
    {
        std::error_code Error;
        std::filesystem::remove_all(ToUtf8(Folder), Error);
    }
}
} // namespace

FEngineFixtureOptions& FEngineFixtureOptions::OnlySubsystems(TArray<UClass*> Classes)
{
    // Matches exact classes: a subclass of a listed class is not let in. This and
    // WithoutSubsystems set the same filter, so the later call wins.
    SubsystemFilter = [Classes = MoveTemp(Classes)](const UClass* Class) { return Classes.Contains(const_cast<UClass*>(Class)); };
    return *this;
}

FEngineFixtureOptions& FEngineFixtureOptions::WithoutSubsystems(TArray<UClass*> Classes)
{
    // Unlike OnlySubsystems this follows inheritance: excluding a base class also excludes its
    // subclasses.
    SubsystemFilter = [Classes = MoveTemp(Classes)](const UClass* Class)
    { return !Classes.ContainsByPredicate([Class](const UClass* Excluded) { return Class->IsChildOf(Excluded); }); };
    return *this;
}

FEngineFixture::FEngineFixture(FEngineFixtureOptions InOptions) : Options(MoveTemp(InOptions))
{
    checkf(!GFixtureAlive, "only one engine fixture at a time");
    GFixtureAlive = true;
    ensureMsgf(!GEngine, "an engine is already running; the fixture replaces it");

    // Kept because the loop is started with the fixture's own command line; Teardown puts this one
    // back.
    PreviousCommandLine = FCommandLine::Get();
    DataDir = Options.DataDir.IsEmpty() ? MakeTemporaryFolder("data") : Options.DataDir;
    // Set before the loop starts, so that whatever startup reads or writes under the data dir
    // lands in this run's folder.
    FPathHooks::SetDataDir(DataDir);
    FString ContentRoot = Options.ContentRoot;
    if (ContentRoot.IsEmpty() && Options.bTemporaryContentRoot)
    {
        TemporaryContentRoot = MakeTemporaryFolder("content");
        ContentRoot = TemporaryContentRoot;
    }
    FContentRegistry::Get().SetContentRoot(ContentRoot);

    FClockHooks::UseManualClock(0.0);
    FAppHooks::SetCanEverRender(Options.bRendering);
    FAsyncLoading::SetCompletionMode(Options.AsyncCompletion);
    if (Options.SubsystemFilter)
    {
        // The scoped filter is held as a member so that it covers Init and the whole run, not just
        // this block.
        SubsystemFilter = MakeUnique<FScopedSubsystemFilter>(Options.SubsystemFilter);
    }
    FTravel::ResetForTests();
    FExitHooks::Reset();

    // Init opens no map, leaving the test to choose one through OpenLevel, CreateWorld or
    // TravelTo.
    Loop.ZE_Settings().bOpenMapOnInit = false;
    const int32 PreInitResult = Loop.PreInit(*Options.CommandLine);
    checkf(PreInitResult == 0, "the fixture's command line was refused");
    FEngineLoop::FSettings& Settings = Loop.ZE_Settings();
    // Assigned after PreInit so these values stand whatever it set. The step is the exception: an
    // explicit -FPS= on the command line wins over Options.StepSeconds.
    Settings.bUnpaced = true;
    Settings.bVirtualClock = Options.bAdvanceClockWithFrames;
    if (Options.CommandLine.Find(TEXT("-FPS=")) == INDEX_NONE)
    {
        Settings.StepSeconds = Options.StepSeconds;
    }
    if (Options.GameInstanceClass)
    {
        Settings.GameInstanceClassPath = Options.GameInstanceClass->GetPathName();
    }
    // PreInit restarts a virtual clock; the fixture's clock starts at zero either way.
    FClockHooks::UseManualClock(0.0);
    const bool bUIWasEnabled = FUITestHooks::IsUIEnabledAtBoot();
    // The flag is shared by the process, so it is narrowed for Init alone and then restored. The
    // && means the options can turn the UI off but not on where it was already disabled.
    FUITestHooks::SetUIEnabledAtBoot(bUIWasEnabled && Options.bUI);
    Loop.Init();
    FUITestHooks::SetUIEnabledAtBoot(bUIWasEnabled);
}

FEngineFixture::~FEngineFixture()
{
    Teardown();
}

void FEngineFixture::Teardown()
{
    // Makes a second call harmless, so a test may tear down early and still let the destructor
    // run.
    if (bTornDown)
    {
        return;
    }
    bTornDown = true;
    // The loop exits first, while the clock, paths and content root it ran with are still in
    // place.
    Loop.Exit();

    FTravel::ResetForTests();
    FAsyncLoading::ResetForTests();
    FTSTicker::GetCoreTicker().ZE_Reset();
    // Bindings made by the run must not reach into the next one.
    FCoreUObjectDelegates::PreLoadMap.Clear();
    FCoreUObjectDelegates::PostLoadMapWithWorld.Clear();
    if (Options.bResetContentOnTeardown)
    {
        FContentRegistry::Get().ResetForTests();
    }
    FContentRegistry::Get().SetContentRoot(FString());
    // Comes after the delegates and content are cleared, so objects they held can be collected in
    // this pass.
    PurgeGarbage();

    SubsystemFilter.Reset();
    FExitHooks::Reset();
    FClockHooks::ClearNow();
    FClockHooks::UseRealClock();
    FAppHooks::ClearCanEverRender();
    FPathHooks::SetDataDir(FString());
    FCommandLine::Set(*PreviousCommandLine);
    // A folder named by the test is kept, so a following fixture can read what this run saved.
    if (Options.DataDir.IsEmpty())
    {
        RemoveFolder(DataDir);
    }
    RemoveFolder(TemporaryContentRoot);
    GFixtureAlive = false;
}

UWorld* FEngineFixture::OpenLevel(const FString& LevelName, const FString& LevelOptions)
{
    UGameInstance* GameInstance = GetGameInstance();
    check(GameInstance);
    if (!FTravel::TravelNow(*GameInstance, LevelName, LevelOptions))
    {
        return nullptr;
    }
    // Worlds left by the travel are destroyed here, so the caller does not need to step a frame
    // before they are gone.
    FTravel::DestroyLeftWorlds();
    PurgeGarbage();
    return GetWorld();
}

UWorld* FEngineFixture::CreateWorld(UClass* GameModeClass, const FString& LevelName)
{
    UGameInstance* GameInstance = GetGameInstance();
    check(GameInstance);
    if (UWorld* Current = GetWorld())
    {
        Current->ZE_DestroyWorld(EEndPlayReason::LevelTransition);
        if (FWorldContext* Context = GameInstance->GetWorldContext())
        {
            // The context must let go of the destroyed world before the purge, or it would still
            // point at it when the new level starts.
            Context->SetCurrentWorld(nullptr);
        }
        PurgeGarbage();
    }
    return FLevelLoader::StartLevel(*GameInstance, FLevelLoader::DescribeGameModeLevel(GameModeClass, LevelName));
}

void FEngineFixture::StepFrame()
{
    Loop.Tick();
}

int32 FEngineFixture::StepFrames(int32 NumFrames)
{
    for (int32 Frame = 0; Frame < NumFrames; ++Frame)
    {
        Loop.Tick();
    }
    // A negative count runs no frames and reports 0.
    return FMath::Max(NumFrames, 0);
}

int32 FEngineFixture::StepGameTime(double Seconds, int32 MaxFrames)
{
    UWorld* World = GetWorld();
    check(World);
    // The target is relative to the world's current time. The world is fetched again on each pass
    // because a tick may replace or remove it, and MaxFrames ends the loop if game time stands
    // still.
    const double Target = World->GetTimeSeconds() + Seconds;
    int32 Frames = 0;
    // A little slack: game time sums float steps.
    while (Frames < MaxFrames && GetWorld() && GetWorld()->GetTimeSeconds() < Target - 1e-6)
    {
        Loop.Tick();
        ++Frames;
    }
    return Frames;
}

int32 FEngineFixture::StepRealTime(double Seconds, int32 MaxFrames)
{
    const double Target = FPlatformTime::Seconds() + Seconds;
    int32 Frames = 0;
    // Measures the platform clock rather than world time, so a paused game does not hold it up;
    // MaxFrames bounds the loop if frames do not move that clock.
    while (Frames < MaxFrames && FPlatformTime::Seconds() < Target - 1e-6)
    {
        Loop.Tick();
        ++Frames;
    }
    return Frames;
}

bool FEngineFixture::StepUntil(TFunctionRef<bool()> Predicate, int32 MaxFrames)
{
    for (int32 Frame = 0; Frame < MaxFrames; ++Frame)
    {
        if (Predicate())
        {
            return true;
        }
        Loop.Tick();
    }
    // Checked once more after the last tick, so a condition met by that frame counts. With
    // MaxFrames at 0 this is the sole check.
    return Predicate();
}

void FEngineFixture::SetStep(float StepSeconds)
{
    Loop.ZE_SetStep(StepSeconds);
}

float FEngineFixture::GetStep() const
{
    return Loop.ZE_GetStep();
}

bool FEngineFixture::TravelTo(const FString& LevelName, const FString& LevelOptions, int32 MaxFrames)
{
    // Counts taken before the request keep records of earlier travels from ending the wait. A
    // failure ends it early, and both failure and running out of frames return false.
    const int32 Loaded = FTravel::CountRecords(ETravelEvent::PostLoad);
    const int32 Failed = FTravel::CountRecords(ETravelEvent::Failed);
    FTravel::Request(LevelName, LevelOptions);
    StepUntil([&]
              { return FTravel::CountRecords(ETravelEvent::PostLoad) > Loaded || FTravel::CountRecords(ETravelEvent::Failed) > Failed; },
              MaxFrames);
    return FTravel::CountRecords(ETravelEvent::PostLoad) > Loaded;
}

UWorld* FEngineFixture::GetWorld() const
{
    return Loop.ZE_GetWorld();
}

UGameInstance* FEngineFixture::GetGameInstance() const
{
    return Loop.ZE_GetGameInstance();
}

APlayerController* FEngineFixture::GetPlayerController(int32 PlayerIndex) const
{
    UGameInstance* GameInstance = GetGameInstance();
    ULocalPlayer* Player = GameInstance ? GameInstance->GetLocalPlayerByIndex(PlayerIndex) : nullptr;
    // Null covers a missing game instance, no local player at the index, and a player without a
    // controller.
    return Player ? Player->PlayerController.Get() : nullptr;
}

FString FEngineFixture::GetContentRoot() const
{
    return FContentRegistry::Get().GetContentRoot();
}

bool FEngineFixture::WriteContentFile(const FString& RelativePath, std::string_view Utf8) const
{
    const FString Root = GetContentRoot();
    // Joined as plain text, so the separator comes from the root; a temporary root ends with the
    // slash MakeTemporaryFolder adds.
    const FString Path = Root + RelativePath;
    if (!FFileUtil::MakeDirectoryTree(FPaths::GetPath(Path)) || !FFileUtil::WriteAtomically(Path, Utf8))
    {
        return false;
    }
    // Re-indexes level files.
    FContentRegistry::Get().SetContentRoot(Root);
    return true;
}
} // namespace ZE
