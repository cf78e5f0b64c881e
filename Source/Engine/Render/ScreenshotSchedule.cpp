/*
 * Decides when timed screenshots are due and turns screenshot requests into numbered PNG files.
 * Startup reads the schedule from the command line and switches rendering on if shots need it; a
 * frame hook then compares the run time with the schedule and files an ordinary request, which the
 * screenshot step hands back to WriteScreenshot. One shared state holds the schedule, the cursor
 * into it and the paths written, and shutdown prints those paths and undoes the rendering switch.
 */
#include "Render/ScreenshotSchedule.h"

#include "Core/App.h"
#include "Core/CommandLine.h"
#include "Core/Logging.h"
#include "Core/Parse.h"
#include "Core/Paths.h"
#include "Core/StringConv.h"
#include "GameFramework/EngineLoop.h"
#include "GameFramework/ViewportHooks.h"
#include "Render/PngWriter.h"
#include "Render/Screenshot.h"
#include "Render/SoftwareRenderer.h"

#include <algorithm>
#include <cstdio>

namespace ZE
{
namespace
{
// Shots asked for at a time are taken at the end of the first frame whose run time reaches it.
constexpr double TimeSlack = 1e-6;

// NextShotTime is a cursor into ShotTimes, which must therefore be sorted; NextIntervalShot is the
// run time of the next repeated shot.
struct FScheduleState
{
    TArray<double> ShotTimes;
    double ShotInterval = 0.0;
    int32 NextShotTime = 0;
    double NextIntervalShot = 0.0;
    TArray<FString> Written;
    bool bTurnedRenderingOn = false;
};

FScheduleState& State()
{
    static FScheduleState S;
    return S;
}

void RequestDueShots(float DeltaSeconds)
{
    FScheduleState& S = State();
    const FEngineLoop* Loop = FEngineLoop::ZE_Get();
    if (!Loop || (S.ShotTimes.IsEmpty() && S.ShotInterval <= 0.0))
    {
        return;
    }
    // The loop adds this frame's step to its run time after the screenshot step.
    const double Now = Loop->ZE_GetRunTime() + DeltaSeconds;
    bool bDue = false;
    // Passes every time already reached but asks for one shot only. The slack lets a run time that
    // rounding left just under the mark still count.
    while (S.ShotTimes.IsValidIndex(S.NextShotTime) && S.ShotTimes[S.NextShotTime] <= Now + TimeSlack)
    {
        ++S.NextShotTime;
        bDue = true;
    }
    // Catches up after a long frame: with an interval of 0.5 and a next shot at 1.0, a frame
    // ending at 2.1 moves the mark to 2.5 and takes one shot.
    while (S.ShotInterval > 0.0 && S.NextIntervalShot <= Now + TimeSlack)
    {
        S.NextIntervalShot += S.ShotInterval;
        bDue = true;
    }
    if (bDue)
    {
        FScreenshotRequest::RequestScreenshot(TEXT("Shot"), true, true);
    }
}

void Startup()
{
    FScreenshotHooks::WriteScreenshot = &FScreenshotSchedule::WriteScreenshot;
    FScheduleState& S = State();
    S.Written.Empty();
    FScreenshotSchedule::ReadCommandLine(FCommandLine::Get());
    // Remembers whether this startup switched rendering on, so that Shutdown does not switch it
    // off when it was on already.
    S.bTurnedRenderingOn = false;
    if (FScreenshotSchedule::HasScheduledShots() && !FApp::CanEverRender())
    {
        FAppHooks::SetCanEverRender(true);
        S.bTurnedRenderingOn = true;
    }
}

void Shutdown()
{
    FScheduleState& S = State();
    for (const FString& Path : S.Written)
    {
        std::printf("screenshot: %s\n", ToUtf8(Path).c_str());
    }
    std::fflush(stdout);
    if (S.bTurnedRenderingOn)
    {
        FAppHooks::SetCanEverRender(false);
        S.bTurnedRenderingOn = false;
    }
    // The schedule goes, but Written stays readable until the next startup.
    S.ShotTimes.Empty();
    S.ShotInterval = 0.0;
}

const bool GInstalled = []
{
    // Startup installs the writer again, so a writer set in between lasts only until the next
    // engine start.
    FScreenshotHooks::WriteScreenshot = &FScreenshotSchedule::WriteScreenshot;
    FEngineLoopHooks::AddStartupHook(&Startup);
    FEngineLoopHooks::AddShutdownHook(&Shutdown);
    // Step 8 runs before the screenshot step, so the request is taken in the same frame.
    FEngineLoopHooks::AddFrameHook(EFrameStep::AudioAndForceFeedback, &RequestDueShots);
    return true;
}();
} // namespace

FString FScreenshotSchedule::ResolveFilename(const FScreenshotRecord& Request)
{
    FString Name = Request.Filename.IsEmpty() ? FString(TEXT("ScreenShot")) : Request.Filename;
    // Removes the four characters of ".png" so the number goes before the extension: Shot.png
    // becomes Shot_00000.png.
    if (FPaths::GetExtension(Name).Equals(TEXT("png"), ESearchCase::IgnoreCase))
    {
        Name.LeftChopInline(4);
    }
    if (FPaths::IsRelative(Name))
    {
        Name = FPaths::Combine(FPaths::ScreenShotDir(), Name);
    }
    if (!Request.bAddFilenameSuffix)
    {
        return Name + TEXT(".png");
    }
    for (int32 Index = 0;; ++Index)
    {
        const FString Candidate = FString::Printf(TEXT("%s_%05d.png"), *Name, Index);
        // Checks the disk and the paths of this run, so a file deleted meanwhile does not get its
        // number used twice.
        if (!FPaths::FileExists(Candidate) && !State().Written.Contains(Candidate))
        {
            return Candidate;
        }
    }
}

// Without a loop or world the image still gets written, with the background and the widgets if
// asked for.
bool FScreenshotSchedule::WriteScreenshot(const FScreenshotRecord& Request)
{
    const FEngineLoop* Loop = FEngineLoop::ZE_Get();
    const UWorld* World = Loop ? Loop->ZE_GetWorld() : nullptr;
    const FPngImage Image = FSoftwareRenderer::RenderFrame(World, GetViewportSize(), Request.bShowUI);
    const FString Path = ResolveFilename(Request);
    if (!FPngFile::Write(Path, Image))
    {
        return false;
    }
    State().Written.Add(Path);
    return true;
}

const TArray<FString>& FScreenshotSchedule::GetWrittenFiles()
{
    return State().Written;
}

bool FScreenshotSchedule::ReadCommandLine(const TCHAR* CmdLine)
{
    FScheduleState& S = State();
    S.ShotTimes.Empty();
    S.ShotInterval = 0.0;
    S.NextShotTime = 0;
    bool bOk = true;
    FString List;
    if (FParse::Value(CmdLine, TEXT("ShotAt="), List, false))
    {
        TArray<FString> Parts;
        List.ParseIntoArray(Parts, TEXT(","));
        for (const FString& Part : Parts)
        {
            const FString Trimmed = Part.TrimStartAndEnd();
            // A bad entry is logged and skipped; the good ones around it still count, though the
            // result is false.
            if (!Trimmed.IsNumeric() || FCString::Atod(*Trimmed) < 0.0)
            {
                UE_LOG(LogTemp, Warning, TEXT("-ShotAt= takes times in seconds, not '%s'"), *Trimmed);
                bOk = false;
                continue;
            }
            S.ShotTimes.Add(FCString::Atod(*Trimmed));
        }
        std::sort(S.ShotTimes.GetData(), S.ShotTimes.GetData() + S.ShotTimes.Num());
    }
    FString Every;
    if (FParse::Value(CmdLine, TEXT("ShotEvery="), Every))
    {
        const double Seconds = Every.IsNumeric() ? FCString::Atod(*Every) : 0.0;
        if (Seconds > 0.0)
        {
            S.ShotInterval = Seconds;
        }
        else
        {
            UE_LOG(LogTemp, Warning, TEXT("-ShotEvery= takes a number of seconds above 0, not '%s'"), *Every);
            bOk = false;
        }
    }
    // The first repeated shot comes after one whole interval, not at time zero.
    S.NextIntervalShot = S.ShotInterval;
    return bOk;
}

const TArray<double>& FScreenshotSchedule::GetShotTimes()
{
    return State().ShotTimes;
}

double FScreenshotSchedule::GetShotInterval()
{
    return State().ShotInterval;
}

bool FScreenshotSchedule::HasScheduledShots()
{
    return !State().ShotTimes.IsEmpty() || State().ShotInterval > 0.0;
}
} // namespace ZE
