/*
 * Supplies the time from a steady system clock or from a manual value, chosen by one atomic flag
 * on each reading. The hooks set the flag and the value, and the cycle counts derive from Seconds,
 * so they follow the same clock.
 */
#include "Core/PlatformTime.h"

#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>

namespace ZE
{
namespace
{
// Stored as bits in atomics so a reader on another thread never sees a torn value.
std::atomic<bool> GManual{false};
std::atomic<uint64> GManualSecondsBits{0};

uint64 ToBits(double V)
{
    return std::bit_cast<uint64>(V);
}
double FromBits(uint64 B)
{
    return std::bit_cast<double>(B);
}

double RealSeconds()
{
    using namespace std::chrono;
    // Counts from an arbitrary start, so only differences between readings mean anything.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

void FClockHooks::UseManualClock(double StartSeconds)
{
    // The value is stored before the flag, so a reader that sees the flag does not get an older
    // value.
    GManualSecondsBits.store(ToBits(StartSeconds));
    GManual.store(true);
}

void FClockHooks::UseRealClock()
{
    GManual.store(false);
}

bool FClockHooks::IsManual()
{
    return GManual.load();
}

void FClockHooks::Set(double Seconds)
{
    UseManualClock(Seconds);
}

void FClockHooks::Advance(double DeltaSeconds)
{
    if (!GManual.load())
    {
        // Starting from the real reading keeps time from jumping when the clocks are swapped.
        UseManualClock(RealSeconds());
    }
    GManualSecondsBits.store(ToBits(FromBits(GManualSecondsBits.load()) + DeltaSeconds));
}
} // namespace ZE

double FPlatformTime::Seconds()
{
    return ZE::GManual.load() ? ZE::FromBits(ZE::GManualSecondsBits.load()) : ZE::RealSeconds();
}

uint32 FPlatformTime::Cycles()
{
    // Keeps the low 32 bits, which wrap about every 71.6 minutes.
    return uint32(Cycles64());
}

uint64 FPlatformTime::Cycles64()
{
    const double S = Seconds();
    // Zero or negative time, possible on the manual clock, gives 0; 1.5 seconds gives 1500000.
    return S <= 0.0 ? 0 : uint64(std::llround(S * 1e6));
}
