// The frame loop: the program's main calls PreInit, Init, then Tick until IsEngineExitRequested,
// then Exit; the engine fixture drives the same loop in-process. One frame runs, in order:
//    1. clocks (pacing, or the virtual clock advanced by one step);
//    2. platform events (hook slot: the window's keys, mouse and gamepads join the injector's
//       queue), then input routing (hook slot);
//    3. pending level travel;
//    4. async load completions;
//    5. the world tick;
//    6. UI (hook slot);
//    7. the core ticker, with the undilated step;
//    8. audio and force feedback (hook slot);
//    9. screenshots (hook slot);
//   10. exit check, then the purge of destroyed objects (and of a world left by travel).
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Function.h"
#include "Core/IntPoint.h"
#include "Core/String.h"

class UClass;
class UGameInstance;
class UWorld;

// Frames started since the process began.
extern uint64 GFrameCounter;

namespace ZE
{
enum class EFrameStep : uint8
{
    PlatformEvents,
    InputRouting,
    UI,
    AudioAndForceFeedback,
    Screenshots,
};

// Slots the input, UI, audio and render areas fill. Hooks run in the order they were added; the
// id from Add* removes one.
class FEngineLoopHooks
{
public:
    using FFrameHook = TFunction<void(float DeltaSeconds)>;
    using FWorldHook = TFunction<void(UWorld& World)>;
    using FHook = TFunction<void()>;

    static int32 AddFrameHook(EFrameStep Step, FFrameHook Hook);
    // Level travel, after the old world has ended play and before the new one starts: non-persistent
    // sounds and viewport widgets go here.
    static int32 AddLevelTransitionHook(FWorldHook Hook);
    // Init, once the engine, the game instance and local player 0 exist and before the map opens
    // (viewport, UI, audio device).
    static int32 AddStartupHook(FHook Hook);
    // Exit, after the world has ended and before the game instance shuts down.
    static int32 AddShutdownHook(FHook Hook);
    static void Remove(int32 Id);

    static void RunFrameStep(EFrameStep Step, float DeltaSeconds);
    static void RunLevelTransition(UWorld& OldWorld);
    static void RunStartup();
    static void RunShutdown();
};

// Command-line values read by one rule: a flag that is absent leaves Out alone and passes; one
// given with a value it does not take fails with OutError naming the flag and what it takes.
// Keys end with '=' ("Seed=").
struct FCommandLineValues
{
    // Digits only, from Min to Max (Min from 0); read wide, so no value wraps.
    static bool ReadWholeNumber(const TCHAR* Cmd, const TCHAR* Key, int64 Min, int64 Max, int64& Out, FString& OutError);
    // Seconds above 0.
    static bool ReadSeconds(const TCHAR* Cmd, const TCHAR* Key, double& Out, FString& OutError);
    // Comma-separated seconds from 0, every entry a number.
    static bool ReadSecondsList(const TCHAR* Cmd, const TCHAR* Key, TArray<double>& Out, FString& OutError);
    // A path that is not empty.
    static bool ReadPath(const TCHAR* Cmd, const TCHAR* Key, FString& Out, FString& OutError);
    // A path of a folder that can be written, created with its parents when missing.
    static bool ReadWritableFolder(const TCHAR* Cmd, const TCHAR* Key, FString& Out, FString& OutError);
    // A finite decimal number and nothing else.
    static bool ParseNumber(const FString& Text, double& OutValue);
};
} // namespace ZE

class FEngineLoop
{
public:
    // What PreInit reads from the command line and config; the fixture adjusts it before Init.
    struct FSettings
    {
        // Every frame advances the game clock by one fixed step: 1/60 s, or 1/<n> with -FPS=<n>.
        float StepSeconds = 1.f / 60.f;
        // Frames back to back instead of paced to the real clock.
        bool bUnpaced = false;
        // The real-time clock is a manual one advanced by one step per frame.
        bool bVirtualClock = false;
        uint32 Seed = 1;
        // The headless viewport is 1920 x 1080 unless -ResX=, -ResY= say otherwise; set into ZE::FViewportHooks at Init.
        FIntPoint ViewportSize = FIntPoint(1920, 1080);
        // The first bare command-line token, else GameDefaultMap; empty for none.
        FString MapToOpen;
        // GameInstanceClass from config; empty for UGameInstance.
        FString GameInstanceClassPath;
        // The fixture boots without opening a map.
        bool bOpenMapOnInit = true;
    };

    FEngineLoop() = default;
    ~FEngineLoop();
    FEngineLoop(const FEngineLoop&) = delete;
    FEngineLoop& operator=(const FEngineLoop&) = delete;

    // Sets the command line and reads directories, seed, clocks, viewport size and config. Returns
    // 0, or non-zero with ZE_GetLastError set (a bad value of a layer flag, or a -DataDir= that is
    // not a writable folder; a missing one is created).
    int32 PreInit(const TCHAR* CmdLine);
    // Creates GEngine, the game instance and its subsystems, local player 0, runs the startup hooks
    // and opens the map. Non-zero with ZE_GetLastError set when the map cannot be opened.
    int32 Init();
    void Tick();
    // Ends play (Quit), shuts the game instance down and frees the run's objects; GEngine is reset.
    void Exit();

    // ---- ZE ----
    // The loop that ran Init last and has not exited; null otherwise.
    static FEngineLoop* ZE_Get();
    FSettings& ZE_Settings() { return Settings; }
    const FSettings& ZE_Settings() const { return Settings; }
    float ZE_GetStep() const { return Settings.StepSeconds; }
    // From the next frame on.
    void ZE_SetStep(float StepSeconds);
    // The sum of the steps of the frames this loop ran: the run's time.
    double ZE_GetRunTime() const { return RunTime; }
    uint64 ZE_GetFramesRun() const { return FramesRun; }
    UGameInstance* ZE_GetGameInstance() const { return GameInstance; }
    // The game instance's current world.
    UWorld* ZE_GetWorld() const;
    const FString& ZE_GetLastError() const { return LastError; }
    bool ZE_IsInitialized() const { return bInitialized; }

private:
    void StepClocks();
    void StepWorld(float DeltaSeconds);
    void EndFrame();

    FSettings Settings;
    UGameInstance* GameInstance = nullptr;
    FString LastError;
    double RunTime = 0.0;
    uint64 FramesRun = 0;
    // Where the paced loop's next frame starts on the real clock.
    double NextFrameStart = -1.0;
    bool bInitialized = false;
};
