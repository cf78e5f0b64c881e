#include "GameFramework/EngineLoop.h"

#include "Core/App.h"
#include "Core/CommandLine.h"
#include "Core/Logging.h"
#include "Core/MathUtility.h"
#include "Core/Parse.h"
#include "Core/PlatformMisc.h"
#include "Core/PlatformTime.h"
#include "GameFramework/Engine.h"
#include "GameFramework/EngineConfig.h"
#include "GameFramework/GameInstance.h"
#include "GameFramework/LevelLoader.h"
#include "GameFramework/LocalPlayer.h"
#include "GameFramework/Ticker.h"
#include "GameFramework/ViewportHooks.h"
#include "GameFramework/World.h"
#include "UObject/GarbageCollection.h"
#include "UObject/StreamableManager.h"
#include "UObject/UObjectGlobals.h"

#include <chrono>
#include <thread>

uint64 GFrameCounter = 0;

DEFINE_LOG_CATEGORY_STATIC(LogEngineLoop, Log, All);

namespace ZE
{
namespace
{
enum class EHookKind : uint8
{
    Frame,
    LevelTransition,
    Startup,
    Shutdown,
};

struct FHookEntry
{
    int32 Id = 0;
    EHookKind Kind = EHookKind::Frame;
    EFrameStep Step = EFrameStep::InputRouting;
    FEngineLoopHooks::FFrameHook Frame;
    FEngineLoopHooks::FWorldHook World;
    FEngineLoopHooks::FHook Plain;
};

struct FHookList
{
    TArray<FHookEntry> Entries;
    int32 NextId = 1;
};

// Filled from static initialisers of other areas, so it cannot be a namespace-scope object.
FHookList& Hooks()
{
    static FHookList List;
    return List;
}

int32 AddHook(FHookEntry&& Entry)
{
    FHookList& List = Hooks();
    Entry.Id = List.NextId++;
    const int32 Id = Entry.Id;
    List.Entries.Add(MoveTemp(Entry));
    return Id;
}

// A hook may add or remove hooks while it runs: walk a snapshot of the ids.
template <class F> void ForEachHook(EHookKind Kind, F&& Call)
{
    TArray<int32> Ids;
    for (const FHookEntry& Entry : Hooks().Entries)
    {
        if (Entry.Kind == Kind)
        {
            Ids.Add(Entry.Id);
        }
    }
    for (int32 Id : Ids)
    {
        FHookEntry* Entry = Hooks().Entries.FindByPredicate([Id](const FHookEntry& E) { return E.Id == Id; });
        if (Entry)
        {
            Call(*Entry);
        }
    }
}

FEngineLoop* GRunningLoop = nullptr;

// The first command-line token that is not a flag (D26).
FString FindMapToken(const TCHAR* Cmd)
{
    const TCHAR* Cursor = Cmd;
    FString Token;
    while (FParse::Token(Cursor, Token, false))
    {
        if (!Token.IsEmpty() && !Token.StartsWith(TEXT("-")))
        {
            return Token;
        }
    }
    return FString();
}

// A screenshot allocates about 20 bytes a pixel: beyond 8K a side is a typo, not a frame.
constexpr int32 MaxViewportSide = 8192;

bool ParsePositiveInt(const TCHAR* Cmd, const TCHAR* Key, int32& Out, FString& OutError, int32 Max = MAX_int32)
{
    FString Text;
    if (!FParse::Value(Cmd, Key, Text))
    {
        return true;
    }
    int64 Value = 0;
    if (!Text.IsNumeric() || Text.Contains(TEXT(".")) || !FParse::Value(Cmd, Key, Value) || Value <= 0)
    {
        OutError = FString::Printf(TEXT("-%s takes a whole number above 0, not '%s'"), Key, *Text);
        return false;
    }
    // Read wide, and digits past what a 64-bit number holds refused outright, so nothing wraps.
    if (Value > Max || Text.Len() > 18)
    {
        OutError = FString::Printf(TEXT("-%s takes a whole number from 1 to %d, not '%s'"), Key, Max, *Text);
        return false;
    }
    Out = int32(Value);
    return true;
}
} // namespace

int32 FEngineLoopHooks::AddFrameHook(EFrameStep Step, FFrameHook Hook)
{
    FHookEntry Entry;
    Entry.Kind = EHookKind::Frame;
    Entry.Step = Step;
    Entry.Frame = MoveTemp(Hook);
    return AddHook(MoveTemp(Entry));
}

int32 FEngineLoopHooks::AddLevelTransitionHook(FWorldHook Hook)
{
    FHookEntry Entry;
    Entry.Kind = EHookKind::LevelTransition;
    Entry.World = MoveTemp(Hook);
    return AddHook(MoveTemp(Entry));
}

int32 FEngineLoopHooks::AddStartupHook(FHook Hook)
{
    FHookEntry Entry;
    Entry.Kind = EHookKind::Startup;
    Entry.Plain = MoveTemp(Hook);
    return AddHook(MoveTemp(Entry));
}

int32 FEngineLoopHooks::AddShutdownHook(FHook Hook)
{
    FHookEntry Entry;
    Entry.Kind = EHookKind::Shutdown;
    Entry.Plain = MoveTemp(Hook);
    return AddHook(MoveTemp(Entry));
}

void FEngineLoopHooks::Remove(int32 Id)
{
    Hooks().Entries.RemoveAll([Id](const FHookEntry& E) { return E.Id == Id; });
}

void FEngineLoopHooks::RunFrameStep(EFrameStep Step, float DeltaSeconds)
{
    ForEachHook(EHookKind::Frame,
                [&](FHookEntry& Entry)
                {
                    if (Entry.Step == Step)
                    {
                        // A copy: the hook may remove itself.
                        FFrameHook Hook = Entry.Frame;
                        Hook(DeltaSeconds);
                    }
                });
}

void FEngineLoopHooks::RunLevelTransition(UWorld& OldWorld)
{
    ForEachHook(EHookKind::LevelTransition,
                [&](FHookEntry& Entry)
                {
                    FWorldHook Hook = Entry.World;
                    Hook(OldWorld);
                });
}

void FEngineLoopHooks::RunStartup()
{
    ForEachHook(EHookKind::Startup,
                [](FHookEntry& Entry)
                {
                    FHook Hook = Entry.Plain;
                    Hook();
                });
}

void FEngineLoopHooks::RunShutdown()
{
    ForEachHook(EHookKind::Shutdown,
                [](FHookEntry& Entry)
                {
                    FHook Hook = Entry.Plain;
                    Hook();
                });
}
} // namespace ZE

FEngineLoop::~FEngineLoop()
{
    if (bInitialized)
    {
        Exit();
    }
}

int32 FEngineLoop::PreInit(const TCHAR* CmdLine)
{
    FCommandLine::Set(CmdLine ? CmdLine : TEXT(""));
    const TCHAR* Cmd = FCommandLine::Get();
    const bool bOpenMap = Settings.bOpenMapOnInit;
    Settings = FSettings();
    Settings.bOpenMapOnInit = bOpenMap;
    LastError.Reset();

    FString SeedText;
    if (FParse::Value(Cmd, TEXT("Seed="), SeedText))
    {
        uint32 Seed = 0;
        if (!SeedText.IsNumeric() || SeedText.StartsWith(TEXT("-")) || SeedText.Contains(TEXT(".")) ||
            !FParse::Value(Cmd, TEXT("Seed="), Seed))
        {
            LastError = FString::Printf(TEXT("-Seed= takes a whole number from 0 to 4294967295, not '%s'"), *SeedText);
            return 1;
        }
        Settings.Seed = Seed;
    }
    FMath::RandInit(static_cast<int32>(Settings.Seed));

    int32 Fps = 0;
    if (!ZE::ParsePositiveInt(Cmd, TEXT("FPS="), Fps, LastError))
    {
        return 1;
    }
    if (Fps > 0)
    {
        Settings.StepSeconds = 1.f / float(Fps);
    }
    FString SecondsText;
    const bool bHeadlessRun = FParse::Value(Cmd, TEXT("Seconds="), SecondsText);
    Settings.bUnpaced = bHeadlessRun || FParse::Param(Cmd, TEXT("Unpaced"));
    Settings.bVirtualClock = bHeadlessRun || FParse::Param(Cmd, TEXT("VirtualClock"));
    if (Settings.bVirtualClock)
    {
        // From zero, so two runs with the same flags read the same times.
        ZE::FClockHooks::UseManualClock(0.0);
    }

    if (!ZE::ParsePositiveInt(Cmd, TEXT("ResX="), Settings.ViewportSize.X, LastError, ZE::MaxViewportSide) ||
        !ZE::ParsePositiveInt(Cmd, TEXT("ResY="), Settings.ViewportSize.Y, LastError, ZE::MaxViewportSide))
    {
        return 1;
    }

    Settings.MapToOpen = ZE::FindMapToken(Cmd);
    if (Settings.MapToOpen.IsEmpty())
    {
        ZE::Private::GetEngineConfigString(TEXT("/Script/EngineSettings.GameMapsSettings"), TEXT("GameDefaultMap"), Settings.MapToOpen);
    }
    ZE::Private::GetEngineConfigString(TEXT("/Script/EngineSettings.GameMapsSettings"), TEXT("GameInstanceClass"),
                                       Settings.GameInstanceClassPath);
    NextFrameStart = -1.0;
    return 0;
}

int32 FEngineLoop::Init()
{
    check(!bInitialized);
    LastError.Reset();
    GEngine = NewObject<UEngine>(GetTransientPackage(), UEngine::StaticClass(), FName(TEXT("GameEngine")));
    GEngine->AddToRoot();

    UClass* GameInstanceClass = UGameInstance::StaticClass();
    if (!Settings.GameInstanceClassPath.IsEmpty())
    {
        FString Message;
        if (UClass* Found = ZE::ResolveClassPath(Settings.GameInstanceClassPath, UGameInstance::StaticClass(), Message))
        {
            GameInstanceClass = Found;
        }
        else
        {
            UE_LOG(LogEngineLoop, Warning, TEXT("GameInstanceClass %s: %s; using UGameInstance"), *Settings.GameInstanceClassPath,
                   *Message);
        }
    }
    GameInstance = NewObject<UGameInstance>(GEngine, GameInstanceClass);
    GameInstance->ZE_Init(GEngine);
    FString PlayerError;
    if (!GameInstance->CreateLocalPlayer(0, PlayerError, false))
    {
        UE_LOG(LogEngineLoop, Error, TEXT("Local player 0: %s"), *PlayerError);
    }
    ZE::FViewportHooks::HeadlessSize = Settings.ViewportSize;
    bInitialized = true;
    ZE::GRunningLoop = this;
    ZE::FEngineLoopHooks::RunStartup();

    if (Settings.bOpenMapOnInit)
    {
        if (Settings.MapToOpen.IsEmpty())
        {
            LastError = TEXT("no map to open: name one on the command line or set GameDefaultMap in Config/DefaultEngine.ini");
            return 1;
        }
        FString Error;
        if (!ZE::FTravel::TravelNow(*GameInstance, Settings.MapToOpen, FString(), &Error))
        {
            LastError = FString::Printf(TEXT("cannot open map '%s': %s"), *Settings.MapToOpen, *Error);
            return 1;
        }
    }
    return 0;
}

void FEngineLoop::Tick()
{
    check(bInitialized);
    ++GFrameCounter;
    const float DeltaSeconds = Settings.StepSeconds;

    StepClocks();
    ZE::FEngineLoopHooks::RunFrameStep(ZE::EFrameStep::InputRouting, DeltaSeconds);
    ZE::FTravel::ProcessPending(*GameInstance);
    ZE::FAsyncLoading::ProcessPending();
    StepWorld(DeltaSeconds);
    ZE::FEngineLoopHooks::RunFrameStep(ZE::EFrameStep::UI, DeltaSeconds);
    FTSTicker::GetCoreTicker().Tick(DeltaSeconds);
    ZE::FEngineLoopHooks::RunFrameStep(ZE::EFrameStep::AudioAndForceFeedback, DeltaSeconds);
    ZE::FEngineLoopHooks::RunFrameStep(ZE::EFrameStep::Screenshots, DeltaSeconds);
    EndFrame();

    RunTime += DeltaSeconds;
    ++FramesRun;
}

void FEngineLoop::StepClocks()
{
    const double Step = Settings.StepSeconds;
    if (Settings.bVirtualClock)
    {
        ZE::FClockHooks::Advance(Step);
    }
    else if (!Settings.bUnpaced && !ZE::FClockHooks::IsManual())
    {
        double Now = FPlatformTime::Seconds();
        if (NextFrameStart < 0.0)
        {
            NextFrameStart = Now;
        }
        else if (Now < NextFrameStart)
        {
            std::this_thread::sleep_for(std::chrono::duration<double>(NextFrameStart - Now));
        }
        else if (Now - NextFrameStart > 0.25)
        {
            // Far behind (a hitch): start again from now rather than rushing frames to catch up.
            NextFrameStart = Now;
        }
        NextFrameStart += Step;
    }
    FApp::SetDeltaTime(Step);
    FApp::SetCurrentTime(FPlatformTime::Seconds());
}

void FEngineLoop::StepWorld(float DeltaSeconds)
{
    UWorld* World = ZE_GetWorld();
    if (IsValid(World) && World->HasBegunPlay())
    {
        World->Tick(DeltaSeconds);
    }
}

void FEngineLoop::EndFrame()
{
    ZE::FTravel::DestroyLeftWorlds();
    ZE::PurgeGarbage();
}

void FEngineLoop::Exit()
{
    if (!bInitialized)
    {
        return;
    }
    UWorld* World = ZE_GetWorld();
    if (IsValid(World))
    {
        World->ZE_DestroyWorld(EEndPlayReason::Quit);
    }
    if (FWorldContext* Context = GameInstance ? GameInstance->GetWorldContext() : nullptr)
    {
        Context->SetCurrentWorld(nullptr);
    }
    ZE::FTravel::DestroyLeftWorlds();
    ZE::FEngineLoopHooks::RunShutdown();
    if (IsValid(GameInstance))
    {
        GameInstance->ZE_Shutdown();
        GameInstance->MarkAsGarbage();
    }
    GameInstance = nullptr;
    if (GEngine)
    {
        GEngine->RemoveFromRoot();
        GEngine->MarkAsGarbage();
        GEngine = nullptr;
    }
    ZE::PurgeGarbage();
    ZE::FViewportHooks::HeadlessSize = FSettings().ViewportSize;
    bInitialized = false;
    if (ZE::GRunningLoop == this)
    {
        ZE::GRunningLoop = nullptr;
    }
}

FEngineLoop* FEngineLoop::ZE_Get()
{
    return ZE::GRunningLoop;
}

void FEngineLoop::ZE_SetStep(float StepSeconds)
{
    check(StepSeconds > 0.f);
    Settings.StepSeconds = StepSeconds;
}

UWorld* FEngineLoop::ZE_GetWorld() const
{
    return GameInstance ? GameInstance->GetWorld() : nullptr;
}
