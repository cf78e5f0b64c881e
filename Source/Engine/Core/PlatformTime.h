// FPlatformTime: monotonic real time in seconds, for whatever runs on the real-time
// clock (pacing, the movie player, captions). Tests and virtual-clock runs swap in a
// manual clock through ZE::FClockHooks; it keeps running under pause and dilation.
#pragma once

#include "Core/CoreTypes.h"

class FDateTime;

struct FPlatformTime
{
    static double Seconds();
    // One cycle is a microsecond, on whichever clock Seconds reads.
    static uint32 Cycles();
    static uint64 Cycles64();
    static double GetSecondsPerCycle() { return 1e-6; }
    static double GetSecondsPerCycle64() { return 1e-6; }
    static float ToMilliseconds(uint32 Cycles) { return float(double(Cycles) * 1e-3); }
    static double ToMilliseconds64(uint64 Cycles) { return double(Cycles) * 1e-3; }
    static double ToSeconds(uint32 Cycles) { return double(Cycles) * 1e-6; }
    static double ToSeconds64(uint64 Cycles) { return double(Cycles) * 1e-6; }
};

namespace ZE
{
struct FClockHooks
{
    // The manual clock stands still until Set or Advance moves it.
    static void UseManualClock(double StartSeconds = 0.0);
    static void UseRealClock();
    static bool IsManual();
    // Both switch to the manual clock if the real one was in use (Advance then starts
    // from the current real reading).
    static void Set(double Seconds);
    static void Advance(double DeltaSeconds);

    // FDateTime::Now and UtcNow read Value from now on, moving on with Seconds().
    static void SetNow(const FDateTime& Value);
    static void ClearNow();
    static bool IsNowOverridden();
};
} // namespace ZE
