// The zimble program: reads the engine's command line, seeds the game's random generator, finds
// the project and data folders, checks every content file, then opens the map and runs the engine
// loop. With -Seconds=N it runs N seconds unpaced on the virtual clock and prints one summary line;
// without it, it runs paced in real time until something asks the engine to exit. -Input=FILE
// plays a script of timed key and axis events through the engine's input path.
#include "Core/CommandLine.h"
#include "Core/FileHelper.h"
#include "Core/Parse.h"
#include "Core/Paths.h"
#include "Core/PlatformMisc.h"
#include "CoreMinimal.h"
#include "Cube/CubeTraversalComponent.h"
#include "Cube/CubeWorld.h"
#include "GameFramework/ActorIterator.h"
#include "GameFramework/EngineLoop.h"
#include "GameFramework/World.h"
#include "Input/InputInjection.h"
#include "Player/PlayerCharacter.h"
#include "Render/EngineAssets.h"
#include "UObject/AssetRegistry.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace
{
const char* const Usage = R"(usage: zimble [MAP] [-Flag] [-Key=Value] ...

  MAP               the level to open (L_Cube, L_MainMenu); default: Config's GameDefaultMap
  -Seconds=N        headless run: N seconds of game time, then exit with the summary
  -Seed=S           seed of the game's 15-bit random generator (printed at start)
  -DataDir=DIR      where saves, config and screenshots go (default: $XDG_DATA_HOME/zimble)
  -ProjectDir=DIR   where Content/ and Config/ are (default: found from the executable)
  -FPS=N            frames per second of the fixed step (default: 60)
  -Unpaced          run frames back to back instead of in real time
  -VirtualClock     real time advances by one step per frame
  -ResX=W -ResY=H   the headless viewport's size (default: 1920 x 1080)
  -Input=FILE       timed input: one "SECONDS KEY VALUE" a line (W 1 holds W, W 0 lets go,
                    Gamepad_LeftY 0.5 sets an axis); seconds of the run's clock; # comments
  -ShotAt=T1,T2     screenshots (PNG, in the data folder's Screenshots/) at those run times
  -ShotEvery=S      a screenshot every S seconds of the run
  -NullRHI          no rendering
  -help, --help     this text
)";

bool WantsHelp(int ArgC, char** ArgV)
{
    for (int i = 1; i < ArgC; ++i)
    {
        if (std::strcmp(ArgV[i], "--help") == 0 || std::strcmp(ArgV[i], "-help") == 0 || std::strcmp(ArgV[i], "-h") == 0)
        {
            return true;
        }
    }
    return false;
}

// Ctrl-C ends a paced run like an exit request, after the frame, so the summary still prints.
volatile std::sig_atomic_t GInterrupted = 0;

void OnInterrupt(int)
{
    GInterrupted = 1;
}

void PrintLine(const FString& Line)
{
    std::printf("%s\n", ZE::ToUtf8(Line).c_str());
}

void PrintError(const FString& Message)
{
    std::fprintf(stderr, "zimble: %s\n", ZE::ToUtf8(Message).c_str());
}

// -Seconds=N: false when given but not a positive number.
bool ReadRunSeconds(const TCHAR* Cmd, double& OutSeconds, bool& bOutGiven)
{
    FString Text;
    bOutGiven = FParse::Value(Cmd, TEXT("Seconds="), Text);
    if (!bOutGiven)
    {
        return true;
    }
    if (!Text.IsNumeric() || !FParse::Value(Cmd, TEXT("Seconds="), OutSeconds) || !(OutSeconds > 0.0))
    {
        PrintError(FString::Printf(TEXT("-Seconds= takes a number of seconds above 0, not '%s'"), *Text));
        return false;
    }
    return true;
}
// One line of an -Input script.
struct FScriptedInput
{
    double Time = 0.0;
    FKey Key;
    float Value = 0.f;
};

bool ParseNumber(const FString& Text, double& OutValue)
{
    const std::string Utf8 = ZE::ToUtf8(Text);
    char* End = nullptr;
    OutValue = std::strtod(Utf8.c_str(), &End);
    return !Utf8.empty() && End && *End == '\0' && std::isfinite(OutValue);
}

// -Input=FILE: false, with the file and line named, when the file cannot be read or a line is malformed.
bool ReadInputScript(const TCHAR* Cmd, TArray<FScriptedInput>& OutEvents)
{
    FString Path;
    if (!FParse::Value(Cmd, TEXT("Input="), Path))
    {
        return true;
    }
    FString Text;
    if (Path.IsEmpty() || !FFileHelper::LoadFileToString(Text, *Path))
    {
        PrintError(FString::Printf(TEXT("-Input=%s: cannot read the file"), *Path));
        return false;
    }
    TArray<FString> Lines;
    Text.ParseIntoArrayLines(Lines, false);
    for (int32 Index = 0; Index < Lines.Num(); ++Index)
    {
        const FString Line = Lines[Index].TrimStartAndEnd();
        if (Line.IsEmpty() || Line.StartsWith(TEXT("#")))
        {
            continue;
        }
        TArray<FString> Fields;
        Line.ParseIntoArrayWS(Fields);
        FScriptedInput Event;
        double Value = 0.0;
        const TCHAR* Problem = nullptr;
        if (Fields.Num() != 3)
        {
            Problem = TEXT("expected SECONDS KEY VALUE");
        }
        else if (!ParseNumber(Fields[0], Event.Time) || Event.Time < 0.0)
        {
            Problem = TEXT("the time is not a number of seconds from 0");
        }
        else if (!(Event.Key = FKey(*Fields[1])).IsValid())
        {
            Problem = TEXT("unknown key");
        }
        else if (!ParseNumber(Fields[2], Value))
        {
            Problem = TEXT("the value is not a number");
        }
        if (Problem)
        {
            PrintError(FString::Printf(TEXT("%s:%d: %s: '%s'"), *Path, Index + 1, Problem, *Line));
            return false;
        }
        Event.Value = float(Value);
        OutEvents.Add(Event);
    }
    std::stable_sort(OutEvents.begin(), OutEvents.end(), [](const FScriptedInput& A, const FScriptedInput& B) { return A.Time < B.Time; });
    return true;
}

void InjectScriptedInput(const FScriptedInput& Event)
{
    if (Event.Key.IsAnalog())
    {
        ZE::FInputInjector::SetAxis(Event.Key, Event.Value);
    }
    else if (Event.Value != 0.f)
    {
        ZE::FInputInjector::KeyDown(Event.Key);
    }
    else
    {
        ZE::FInputInjector::KeyUp(Event.Key);
    }
}

// Counts the hero's finished edge crossings over the whole run, whatever level it is in.
int32 GCrossings = 0;
std::set<const UCubeTraversalComponent*> GWatchedTraversals;

void WatchCrossings(UWorld* World)
{
    if (!World)
    {
        return;
    }
    for (TActorIterator<APlayerCharacter> Hero(World); Hero; ++Hero)
    {
        UCubeTraversalComponent* Traversal = Hero->GetCubeTraversal();
        if (Traversal && GWatchedTraversals.insert(Traversal).second)
        {
            Traversal->OnCrossingFinished.AddLambda([](bool) { ++GCrossings; });
        }
    }
}

// The game's keys of the summary line, read from the world the run ended in. A reader that finds
// nothing to report (a level without a cube) leaves its key out.
struct FSummaryKey
{
    const char* Key;
    bool (*Read)(UWorld& World, FString& OutValue);
};

bool ReadTopFace(UWorld& World, FString& OutValue)
{
    TActorIterator<ACubeWorld> Cube(&World);
    if (!Cube)
    {
        return false;
    }
    OutValue = StaticEnum<ECubeSide>()->GetNameStringByValue(int64(Cube->GetTopFace()));
    return true;
}

bool ReadHeroPosition(UWorld& World, FString& OutValue)
{
    TActorIterator<APlayerCharacter> Hero(&World);
    if (!Hero)
    {
        return false;
    }
    const FVector Location = Hero->GetActorLocation();
    OutValue = FString::Printf(TEXT("%.0f,%.0f,%.0f"), Location.X, Location.Y, Location.Z);
    return true;
}

bool ReadCrossings(UWorld& World, FString& OutValue)
{
    TActorIterator<APlayerCharacter> Hero(&World);
    if (!Hero)
    {
        return false;
    }
    OutValue = FString::Printf(TEXT("%d"), GCrossings);
    return true;
}

const FSummaryKey GameSummaryKeys[] = {
    {"top", &ReadTopFace},
    {"pos", &ReadHeroPosition},
    {"crossings", &ReadCrossings},
};

std::string GameSummary(UWorld* World)
{
    std::string Keys;
    FString Value;
    for (const FSummaryKey& Key : GameSummaryKeys)
    {
        if (World && Key.Read(*World, Value))
        {
            Keys += std::string(" ") + Key.Key + "=" + ZE::ToUtf8(Value);
        }
    }
    return Keys;
}
} // namespace

int main(int ArgC, char** ArgV)
{
    if (WantsHelp(ArgC, ArgV))
    {
        std::fputs(Usage, stdout);
        return 0;
    }

    const FString CommandLine = FCommandLine::BuildFromArgV(nullptr, ArgC, ArgV, nullptr);
    FEngineLoop Loop;
    if (Loop.PreInit(*CommandLine) != 0)
    {
        PrintError(Loop.ZE_GetLastError());
        return 2;
    }
    const TCHAR* Cmd = FCommandLine::Get();
    double RunSeconds = 0.0;
    bool bHeadlessRun = false;
    if (!ReadRunSeconds(Cmd, RunSeconds, bHeadlessRun))
    {
        return 2;
    }
    TArray<FScriptedInput> Script;
    if (!ReadInputScript(Cmd, Script))
    {
        return 2;
    }
    PrintLine(FString::Printf(TEXT("seed=%u"), Loop.ZE_Settings().Seed));

    const FString ProjectDir = FPaths::ProjectDir();
    if (ProjectDir.IsEmpty() || !FPaths::DirectoryExists(FPaths::ProjectContentDir()))
    {
        PrintError(TEXT("no project found (a folder with Content/ and Config/); pass -ProjectDir=DIR"));
        return 2;
    }
    PrintLine(FString::Printf(TEXT("project=%s"), *ProjectDir));
    PrintLine(FString::Printf(TEXT("data=%s"), *FPaths::ProjectSavedDir()));

    ZE::FContentRegistry& Registry = ZE::FContentRegistry::Get();
    // Content may name the built-in shapes, which exist in memory only once registered.
    ZE::FEngineAssets::Register();
    const TArray<ZE::FContentError> Errors = Registry.ValidateAll();
    for (const ZE::FContentError& Error : Errors)
    {
        std::fprintf(stderr, "content error: %s\n", ZE::ToUtf8(Error.ToString()).c_str());
    }
    PrintLine(FString::Printf(TEXT("content: levels=%d errors=%d"), Registry.GetLevelPackages().Num(), Errors.Num()));
    if (!Errors.IsEmpty())
    {
        return 1;
    }

    if (Loop.Init() != 0)
    {
        PrintError(Loop.ZE_GetLastError());
        Loop.Exit();
        return 1;
    }

    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    int32 NextScripted = 0;
    // The script's times are the run's clock, which runs on under pause, so it can drive menus too.
    auto TickWithScript = [&]
    {
        WatchCrossings(Loop.ZE_GetWorld());
        while (NextScripted < Script.Num() && Script[NextScripted].Time <= Loop.ZE_GetRunTime() + 1e-9)
        {
            InjectScriptedInput(Script[NextScripted++]);
        }
        Loop.Tick();
    };
    if (bHeadlessRun)
    {
        // The run's length is counted in frame steps, so a pause or a level change cannot stretch it.
        const uint64 Frames = uint64(std::ceil(RunSeconds / Loop.ZE_GetStep() - 1e-6));
        for (uint64 Frame = 0; Frame < Frames && !IsEngineExitRequested() && !GInterrupted; ++Frame)
        {
            TickWithScript();
        }
    }
    else
    {
        while (!IsEngineExitRequested() && !GInterrupted)
        {
            TickWithScript();
        }
    }

    UWorld* World = Loop.ZE_GetWorld();
    std::printf("summary: time=%.2f frames=%llu actors=%d%s level=%s\n", Loop.ZE_GetRunTime(),
                static_cast<unsigned long long>(Loop.ZE_GetFramesRun()), World ? World->ZE_NumActors() : 0, GameSummary(World).c_str(),
                World ? ZE::ToUtf8(World->GetMapName()).c_str() : "none");
    std::fflush(stdout);
    const int32 ReturnCode = ZE::FExitHooks::GetReturnCode();
    Loop.Exit();
    return ReturnCode;
}
