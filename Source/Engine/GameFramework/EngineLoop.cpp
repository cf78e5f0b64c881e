/*
 * Runs the program from start to exit: PreInit turns the command line and config into Settings,
 * Init builds the engine, game instance and first player from them, Tick runs one fixed-step
 * frame, and Exit takes everything down. Other areas join through one process-wide hook list,
 * filtered by kind and, for frame hooks, by step. Game time comes from the step; the real clock
 * only paces the frames. The Read functions for command-line values write their result only on
 * success and otherwise leave a message, which PreInit directs into LastError.
 */
#include "GameFramework/EngineLoop.h"

#include "Core/App.h"
#include "Core/CommandLine.h"
#include "Core/FileHelper.h"
#include "Core/Logging.h"
#include "Core/MathUtility.h"
#include "Core/Parse.h"
#include "Core/PlatformMisc.h"
#include "Core/PlatformTime.h"
#include "Core/StringConv.h"
#include "GameFramework/Engine.h"
#include "GameFramework/EngineConfig.h"
#include "GameFramework/GameInstance.h"
#include "GameFramework/LevelLoader.h"
#include "GameFramework/LocalPlayer.h"
#include "GameFramework/SceneComponent.h"
#include "GameFramework/Ticker.h"
#include "GameFramework/ViewportHooks.h"
#include "GameFramework/World.h"
#include "UObject/GarbageCollection.h"
#include "UObject/StreamableManager.h"
#include "UObject/UObjectGlobals.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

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

// Kind decides which one of Frame, World and Plain is filled; Step means something only for the
// Frame kind.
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
    // Ids are never reused, so an id in a snapshot cannot come to mean a newer hook.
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
    // Taken before the entry is moved into the list.
    const int32 Id = Entry.Id;
    List.Entries.Add(MoveTemp(Entry));
    return Id;
}

// A hook may add or remove hooks while it runs: walk a snapshot of the ids (on the stack, as this
// runs several times a frame).
template <class F> void ForEachHook(EHookKind Kind, F&& Call)
{
    TArray<int32, TInlineAllocator<64>> Ids;
    for (const FHookEntry& Entry : Hooks().Entries)
    {
        if (Entry.Kind == Kind)
        {
            Ids.Add(Entry.Id);
        }
    }
    for (int32 Id : Ids)
    {
        // Looked up afresh for each id, because an earlier hook may have removed this entry or
        // made the array move. A removed hook is skipped, and one added during the walk waits for
        // the next.
        FHookEntry* Entry = Hooks().Entries.FindByPredicate([Id](const FHookEntry& E) { return E.Id == Id; });
        if (Entry)
        {
            Call(*Entry);
        }
    }
}

FEngineLoop* GRunningLoop = nullptr;

// The map is the first command-line token that is not a flag.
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

bool IsDigits(const FString& Text)
{
    if (Text.IsEmpty())
    {
        return false;
    }
    for (TCHAR C : Text)
    {
        // Signs, points and spaces fail here, so std::stoll only ever sees plain digits.
        if (C < u'0' || C > u'9')
        {
            return false;
        }
    }
    return true;
}

bool ReadInt32(const TCHAR* Cmd, const TCHAR* Key, int32 Max, int32& Out, FString& OutError)
{
    // Starts from the current value, so an absent flag writes the same number back. The lower
    // limit is 1, which lets a caller use 0 for "not given".
    int64 Value = Out;
    if (!FCommandLineValues::ReadWholeNumber(Cmd, Key, 1, Max, Value, OutError))
    {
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
                    // The walk covers the frame hooks of all steps; those of other steps are
                    // passed over here.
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
                    // Copied for the same reason as in RunFrameStep: the entry may be destroyed or
                    // moved while its hook runs.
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

bool FCommandLineValues::ReadWholeNumber(const TCHAR* Cmd, const TCHAR* Key, int64 Min, int64 Max, int64& Out, FString& OutError)
{
    FString Text;
    if (!FParse::Value(Cmd, Key, Text, false))
    {
        return true;
    }
    // 18 digits always fit a 64-bit number; longer ones are out of range whatever they say.
    const int64 Value = IsDigits(Text) && Text.Len() <= 18 ? std::stoll(ToUtf8(Text)) : -1;
    // Unreadable text became -1, which is below any Min from 0, so one test catches both cases:
    // for a seed, "12x" fails as -1 and 4294967296 fails as one above the maximum.
    if (Value < Min || Value > Max)
    {
        OutError =
            FString::Printf(TEXT("-%s takes a whole number from %lld to %lld, not '%s'"), Key, (long long)Min, (long long)Max, *Text);
        return false;
    }
    Out = Value;
    return true;
}

bool FCommandLineValues::ReadSeconds(const TCHAR* Cmd, const TCHAR* Key, double& Out, FString& OutError)
{
    FString Text;
    if (!FParse::Value(Cmd, Key, Text, false))
    {
        return true;
    }
    double Value = 0.0;
    if (!ParseNumber(Text, Value) || !(Value > 0.0))
    {
        OutError = FString::Printf(TEXT("-%s takes a number of seconds above 0, not '%s'"), Key, *Text);
        return false;
    }
    Out = Value;
    return true;
}

bool FCommandLineValues::ReadSecondsList(const TCHAR* Cmd, const TCHAR* Key, TArray<double>& Out, FString& OutError)
{
    FString Text;
    // The last argument keeps a comma from ending the value, so the whole list arrives in Text.
    if (!FParse::Value(Cmd, Key, Text, false))
    {
        return true;
    }
    TArray<FString> Entries;
    // Empty entries are kept, so "5,,15" fails on its middle entry instead of passing as two
    // numbers.
    Text.ParseIntoArray(Entries, TEXT(","), false);
    TArray<double> Values;
    for (const FString& Entry : Entries)
    {
        double Value = 0.0;
        if (!ParseNumber(Entry.TrimStartAndEnd(), Value) || Value < 0.0)
        {
            OutError = FString::Printf(TEXT("-%s takes comma-separated seconds from 0 (5,15), not '%s'"), Key, *Text);
            return false;
        }
        Values.Add(Value);
    }
    // Out is replaced only once every entry has passed; a bad one leaves the old list whole.
    Out = MoveTemp(Values);
    return true;
}

bool FCommandLineValues::ReadPath(const TCHAR* Cmd, const TCHAR* Key, FString& Out, FString& OutError)
{
    FString Text;
    if (!FParse::Value(Cmd, Key, Text, false))
    {
        return true;
    }
    if (Text.IsEmpty())
    {
        OutError = FString::Printf(TEXT("-%s takes a path, not an empty value"), Key);
        return false;
    }
    Out = Text;
    return true;
}

bool FCommandLineValues::ReadWritableFolder(const TCHAR* Cmd, const TCHAR* Key, FString& Out, FString& OutError)
{
    FString Path;
    if (!ReadPath(Cmd, Key, Path, OutError))
    {
        return false;
    }
    // An empty value has already failed in ReadPath, so an empty path here means the flag was
    // absent.
    if (Path.IsEmpty())
    {
        return true;
    }
    const std::string Native = ToUtf8(Path);
    // Creating the folder comes first, then the test for permission to write in it and enter it.
    // An existing folder that is read-only therefore fails too.
    if (!FFileUtil::MakeDirectoryTree(Path) || ::access(Native.c_str(), W_OK | X_OK) != 0)
    {
        OutError = FString::Printf(TEXT("-%s takes a folder that can be written; '%s' is not one and cannot be made one"), Key, *Path);
        return false;
    }
    Out = Path;
    return true;
}

bool FCommandLineValues::ParseNumber(const FString& Text, double& OutValue)
{
    const std::string Utf8 = ToUtf8(Text);
    // std::strtod would skip leading spaces and accept words such as "inf" and "nan"; checking the
    // first character keeps those out.
    if (Utf8.empty() || !(std::isdigit(static_cast<unsigned char>(Utf8[0])) || Utf8[0] == '-' || Utf8[0] == '+' || Utf8[0] == '.'))
    {
        return false;
    }
    char* End = nullptr;
    OutValue = std::strtod(Utf8.c_str(), &End);
    // The whole text must be used up, so "5s" fails at the s. The finite test stops "-inf" and
    // overflow such as "1e999". OutValue may have been written even when this returns false, so
    // callers pass a local.
    return End && *End == '\0' && std::isfinite(OutValue);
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
    // This one is the caller's choice and not read from the command line, so it survives the
    // reset; everything else returns to its default.
    const bool bOpenMap = Settings.bOpenMapOnInit;
    Settings = FSettings();
    Settings.bOpenMapOnInit = bOpenMap;
    LastError.Reset();

    int64 Seed = Settings.Seed;
    if (!ZE::FCommandLineValues::ReadWholeNumber(Cmd, TEXT("Seed="), 0, MAX_uint32, Seed, LastError))
    {
        return 1;
    }
    Settings.Seed = uint32(Seed);
    // Seeds above 2147483647 wrap to negative numbers, 4294967295 to -1, so different seeds stay
    // different.
    FMath::RandInit(static_cast<int32>(Settings.Seed));

    FString Ignored;
    // The paths are only checked here and not kept, but checking DataDir also creates the folder
    // when it is missing.
    if (!ZE::FCommandLineValues::ReadPath(Cmd, TEXT("ProjectDir="), Ignored, LastError) ||
        !ZE::FCommandLineValues::ReadWritableFolder(Cmd, TEXT("DataDir="), Ignored, LastError))
    {
        return 1;
    }

    int32 Fps = 0;
    if (!ZE::ReadInt32(Cmd, TEXT("FPS="), MAX_int32, Fps, LastError))
    {
        return 1;
    }
    // Zero means the flag was absent and the 1/60 s default stays; -FPS=30 gives a step of about
    // 0.033 s.
    if (Fps > 0)
    {
        Settings.StepSeconds = 1.f / float(Fps);
    }
    FString SecondsText;
    // Only the flag's presence counts here: -Seconds= by itself gives an unpaced run on the
    // virtual clock.
    const bool bHeadlessRun = FParse::Value(Cmd, TEXT("Seconds="), SecondsText);
    Settings.bUnpaced = bHeadlessRun || FParse::Param(Cmd, TEXT("Unpaced"));
    Settings.bVirtualClock = bHeadlessRun || FParse::Param(Cmd, TEXT("VirtualClock"));
    if (Settings.bVirtualClock)
    {
        // From zero, so two runs with the same flags read the same times.
        ZE::FClockHooks::UseManualClock(0.0);
    }

    // Each side keeps its own default, so -ResX=1280 alone gives 1280 x 1080.
    if (!ZE::ReadInt32(Cmd, TEXT("ResX="), ZE::MaxViewportSide, Settings.ViewportSize.X, LastError) ||
        !ZE::ReadInt32(Cmd, TEXT("ResY="), ZE::MaxViewportSide, Settings.ViewportSize.Y, LastError))
    {
        return 1;
    }

    Settings.MapToOpen = ZE::FindMapToken(Cmd);
    // The command line wins over config. If neither names a map, the string stays empty and Init
    // reports it when it has to open one.
    if (Settings.MapToOpen.IsEmpty())
    {
        ZE::Private::GetEngineConfigString(TEXT("/Script/EngineSettings.GameMapsSettings"), TEXT("GameDefaultMap"), Settings.MapToOpen);
    }
    ZE::Private::GetEngineConfigString(TEXT("/Script/EngineSettings.GameMapsSettings"), TEXT("GameInstanceClass"),
                                       Settings.GameInstanceClassPath);
    // Negative means no schedule yet. The first paced frame starts it, so time spent in Init does
    // not count as lag.
    NextFrameStart = -1.0;
    return 0;
}

int32 FEngineLoop::Init()
{
    check(!bInitialized);
    LastError.Reset();
    GEngine = NewObject<UEngine>(GetTransientPackage(), UEngine::StaticClass(), FName(TEXT("GameEngine")));
    // Rooted so that the purge at the end of each frame leaves the engine alone; Exit takes the
    // root away.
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
    // Set before the startup hooks run, so a viewport made there can read the chosen size.
    ZE::FViewportHooks::HeadlessSize = Settings.ViewportSize;
    // Set before the map is opened: if that fails and Init returns 1, Exit or the destructor still
    // takes down what was built.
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
        // Travels at once instead of waiting for ProcessPending in a frame, so Init can return the
        // reason for a failure.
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
    // Read once, so a ZE_SetStep call made during the frame changes neither the later steps nor
    // the time added to RunTime.
    const float DeltaSeconds = Settings.StepSeconds;

    StepClocks();
    ZE::FEngineLoopHooks::RunFrameStep(ZE::EFrameStep::PlatformEvents, DeltaSeconds);
    ZE::FEngineLoopHooks::RunFrameStep(ZE::EFrameStep::InputRouting, DeltaSeconds);
    // Runs after input and before the world tick: pending travel requested by input takes effect
    // in this frame, while a request from the world tick waits for the next.
    ZE::FTravel::ProcessPending(*GameInstance);
    ZE::FAsyncLoading::ProcessPending();
    StepWorld(DeltaSeconds);
    ZE::FEngineLoopHooks::RunFrameStep(ZE::EFrameStep::UI, DeltaSeconds);
    FTSTicker::GetCoreTicker().Tick(DeltaSeconds);
    ZE::FEngineLoopHooks::RunFrameStep(ZE::EFrameStep::AudioAndForceFeedback, DeltaSeconds);
    ZE::FEngineLoopHooks::RunFrameStep(ZE::EFrameStep::Screenshots, DeltaSeconds);
    EndFrame();

    // Both count at the end, so code running inside a frame sees only the finished ones, whereas
    // GFrameCounter already includes the current one.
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
        // Counts from the planned start, not the actual one, so small delays are made up. With a
        // step of 0.02 and a start planned for 10.00, a frame that begins at 10.01 still plans the
        // next for 10.02.
        NextFrameStart += Step;
    }
    FApp::SetDeltaTime(Step);
    // Read after the sleep or the advance, so the frame gets the time at which it really starts.
    FApp::SetCurrentTime(FPlatformTime::Seconds());
}

void FEngineLoop::StepWorld(float DeltaSeconds)
{
    UWorld* World = ZE_GetWorld();
    // Without a world in play, for example when no map was opened, the rest of the frame still
    // runs.
    if (IsValid(World) && World->HasBegunPlay())
    {
        World->Tick(DeltaSeconds);
    }
}

void FEngineLoop::EndFrame()
{
    // The render update: bounds changed during the frame are computed once here.
    USceneComponent::ZE_UpdateStaleBounds();
    // Comes before the purge, so worlds left by travel can be freed in the same frame.
    ZE::FTravel::DestroyLeftWorlds();
    ZE::PurgeGarbage();
}

void FEngineLoop::Exit()
{
    // Makes a second call harmless, such as the destructor's after an explicit Exit.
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
        // Cleared so that the shutdown hooks do not find the destroyed world through the context.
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
        // The root and the global pointer are given up before the purge below, which can then free
        // the engine.
        GEngine = nullptr;
    }
    ZE::PurgeGarbage();
    // This size is shared by the whole process, so it goes back to the default for the next loop.
    ZE::FViewportHooks::HeadlessSize = FSettings().ViewportSize;
    bInitialized = false;
    // Another loop may have run Init since; in that case it stays the current one.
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
    // A step of zero would stop the game clock and a negative one would turn it back.
    check(StepSeconds > 0.f);
    Settings.StepSeconds = StepSeconds;
}

UWorld* FEngineLoop::ZE_GetWorld() const
{
    // Null before Init and after Exit, when there is no game instance.
    return GameInstance ? GameInstance->GetWorld() : nullptr;
}
