// The engine in-process, for tests: boots the engine loop with no map on a manual clock, in a
// fresh temporary data dir, with rendering off and async loads waiting for the test; makes a Game
// world from a level file or a game mode class; steps frames exactly as the program does; and
// tears everything down so the next test starts fresh. One fixture at a time.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Function.h"
#include "Core/String.h"
#include "Core/UniquePtr.h"
#include "GameFramework/EngineLoop.h"
#include "GameFramework/Subsystem.h"
#include "UObject/StreamableManager.h"

#include <string_view>

class APlayerController;
class UClass;
class UGameInstance;
class UWorld;

namespace ZE
{
struct FEngineFixtureOptions
{
    // Extra flags, read as the program's (-Seed=, -FPS=, -ResX=, module flags).
    FString CommandLine;
    // The folder /Game/ maps to. Empty: the project's Content/, unless bTemporaryContentRoot.
    FString ContentRoot;
    // A fresh empty content folder (removed at teardown) that tests fill with WriteContentFile.
    bool bTemporaryContentRoot = false;
    // Where saves and config go. Empty: a fresh temporary folder, removed at teardown.
    FString DataDir;
    float StepSeconds = 1.f / 60.f;
    // The manual real-time clock moves by one step per frame; false leaves it to the test
    // (ZE::FClockHooks::Advance).
    bool bAdvanceClockWithFrames = true;
    // Manual: requests wait for ZE::FAsyncLoading::Complete*; AtNextLoadingStep: as in the program.
    EAsyncCompletion AsyncCompletion = EAsyncCompletion::Manual;
    bool bRendering = false;
    // The UI (application, game viewport, movie player); off, FSlateApplication::IsInitialized is false.
    bool bUI = true;
    // When set, only the subsystem classes it accepts are created (fakes by class).
    TFunction<bool(const UClass*)> SubsystemFilter;
    // Null: GameInstanceClass from config, else UGameInstance.
    UClass* GameInstanceClass = nullptr;
    // Forget every loaded content object at teardown.
    bool bResetContentOnTeardown = true;

    // Only these subsystem classes exist.
    FEngineFixtureOptions& OnlySubsystems(TArray<UClass*> Classes);
    // Every subsystem class but these (and their subclasses) exists.
    FEngineFixtureOptions& WithoutSubsystems(TArray<UClass*> Classes);
};

class FEngineFixture
{
public:
    explicit FEngineFixture(FEngineFixtureOptions InOptions = FEngineFixtureOptions());
    ~FEngineFixture();
    FEngineFixture(const FEngineFixture&) = delete;
    FEngineFixture& operator=(const FEngineFixture&) = delete;

    // ---- Worlds ----
    // Opens a level file now, in place of the current world (which is freed). Null when the level
    // cannot be opened; the content registry then holds the errors.
    UWorld* OpenLevel(const FString& LevelName, const FString& Options = FString());
    // A Game world with only that game mode (null: the default one), begun and current.
    UWorld* CreateWorld(UClass* GameModeClass = nullptr, const FString& LevelName = TEXT("L_Test"));
    template <class TGameMode> UWorld* CreateWorld(const FString& LevelName = TEXT("L_Test"))
    {
        return CreateWorld(TGameMode::StaticClass(), LevelName);
    }

    // ---- Stepping (each returns how many frames ran) ----
    void StepFrame();
    int32 StepFrames(int32 NumFrames);
    // Until the current world's game time has moved on by Seconds (a paused world never gets there).
    int32 StepGameTime(double Seconds, int32 MaxFrames = 100000);
    // Until FPlatformTime::Seconds has moved on by Seconds.
    int32 StepRealTime(double Seconds, int32 MaxFrames = 100000);
    // False when the predicate still fails after MaxFrames frames; it is asked before each frame.
    bool StepUntil(TFunctionRef<bool()> Predicate, int32 MaxFrames = 1000);
    // The step of the following frames.
    void SetStep(float StepSeconds);
    float GetStep() const;
    // Requests travel as OpenLevel does and steps until the new level has loaded or the travel
    // failed. True when it loaded.
    bool TravelTo(const FString& LevelName, const FString& Options = FString(), int32 MaxFrames = 10);

    // ---- Access ----
    UWorld* GetWorld() const;
    UGameInstance* GetGameInstance() const;
    APlayerController* GetPlayerController(int32 PlayerIndex = 0) const;
    FEngineLoop& GetLoop() { return Loop; }
    const FString& GetDataDir() const { return DataDir; }
    FString GetContentRoot() const;
    // Writes a file under the content root ("Maps/L_Test.json") and lets the registry see new levels.
    bool WriteContentFile(const FString& RelativePath, std::string_view Utf8) const;

    // Ends the run: world, game instance, engine, purge, and every hook the fixture set. Safe twice.
    void Teardown();

private:
    FEngineFixtureOptions Options;
    FEngineLoop Loop;
    TUniquePtr<FScopedSubsystemFilter> SubsystemFilter;
    FString DataDir;
    FString TemporaryContentRoot;
    FString PreviousCommandLine;
    bool bTornDown = false;
};
} // namespace ZE
