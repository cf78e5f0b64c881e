// Turns screenshot requests into PNG files and takes the program's timed shots. Installs the
// software renderer as the screenshot writer at boot, reads -ShotAt=T1,T2 and -ShotEvery=S
// (seconds of run time) at startup, asks for a shot in the frame that reaches each time (before
// the screenshot step), and at shutdown prints one "screenshot: <path>" line per file written.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String.h"

namespace ZE
{
struct FScreenshotRecord;

struct FScreenshotSchedule
{
    // The request's file: relative names go under the screenshot dir, ".png" is added when
    // missing, and a suffix request takes the first free "_NNNNN".
    static FString ResolveFilename(const FScreenshotRecord& Request);
    // The writer: renders player 0's frame at the viewport's size and saves it.
    static bool WriteScreenshot(const FScreenshotRecord& Request);
    // Files written since the last startup, in order.
    static const TArray<FString>& GetWrittenFiles();

    // What the command line asked for; false with a warning logged for a malformed value.
    static bool ReadCommandLine(const TCHAR* CmdLine);
    static const TArray<double>& GetShotTimes();
    static double GetShotInterval();
    static bool HasScheduledShots();
};
} // namespace ZE
