// FDateTime and FTimespan: calendar dates and durations in 100 ns ticks (from
// 0001-01-01). Used for save stamps and anything shown as a date; Now can be pinned
// by tests through ZE::FClockHooks::SetNow. FDateTime members are reflected (config
// text and JSON hold them as ToIso8601 writes them, so to the millisecond).
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String.h"

#include <compare>

namespace ETimespan
{
// Being larger than one nanosecond, a tick drops finer parts: 250 ns becomes 2 ticks.
inline constexpr int64 NanosecondsPerTick = 100;
inline constexpr int64 TicksPerMicrosecond = 10;
inline constexpr int64 TicksPerMillisecond = 10000;
inline constexpr int64 TicksPerSecond = 10000000;
inline constexpr int64 TicksPerMinute = 600000000;
inline constexpr int64 TicksPerHour = 36000000000;
inline constexpr int64 TicksPerDay = 864000000000;
inline constexpr int64 TicksPerWeek = 6048000000000;
inline constexpr int64 MaxTicks = MAX_int64;
inline constexpr int64 MinTicks = MIN_int64;
} // namespace ETimespan

// Monday is 0 because day 0, 0001-01-01, is a Monday; GetDayOfWeek casts the day number modulo 7
// straight to this type. As a check, 1970-01-01 is day 719162, remainder 3, a Thursday. The order
// must not change.
enum class EDayOfWeek
{
    Monday = 0,
    Tuesday,
    Wednesday,
    Thursday,
    Friday,
    Saturday,
    Sunday,
};

// Starts at 1 to match GetMonth, whose result GetMonthOfYear casts without adjustment.
enum class EMonthOfYear
{
    January = 1,
    February,
    March,
    April,
    May,
    June,
    July,
    August,
    September,
    October,
    November,
    December,
};

// A signed length of time held as one tick count. GetHours and its like return one field of the
// split value, while the GetTotal methods return the whole span in one unit: 25 hours has GetDays
// 1, GetHours 1 and GetTotalHours 25.
class FTimespan
{
public:
    constexpr FTimespan() = default;
    // Explicit, so a bare integer cannot silently pass as a duration.
    constexpr explicit FTimespan(int64 InTicks) : Ticks(InTicks) {}
    // With three arguments the first is hours; with four or five it is days.
    FTimespan(int32 Hours, int32 Minutes, int32 Seconds) : FTimespan(0, Hours, Minutes, Seconds, 0) {}
    FTimespan(int32 Days, int32 Hours, int32 Minutes, int32 Seconds) : FTimespan(Days, Hours, Minutes, Seconds, 0) {}
    // Fields need not be in clock range and may be negative, since they are simply summed: 90
    // minutes reads back as 1 hour 30 minutes. Each is widened to 64 bits before multiplying,
    // because a single day already exceeds int32 in ticks.
    FTimespan(int32 Days, int32 Hours, int32 Minutes, int32 Seconds, int32 FractionNano);

    static FTimespan FromDays(double Days);
    static FTimespan FromHours(double Hours);
    static FTimespan FromMinutes(double Minutes);
    static FTimespan FromSeconds(double Seconds);
    static FTimespan FromMilliseconds(double Milliseconds);
    static FTimespan FromMicroseconds(double Microseconds);
    static constexpr FTimespan Zero() { return FTimespan(0); }
    static constexpr FTimespan MaxValue() { return FTimespan(ETimespan::MaxTicks); }
    static constexpr FTimespan MinValue() { return FTimespan(ETimespan::MinTicks); }

    int64 GetTicks() const { return Ticks; }
    // Division truncates toward zero, so a negative span gives negative fields: -90 seconds has
    // GetMinutes -1 and GetSeconds -30.
    int32 GetDays() const { return int32(Ticks / ETimespan::TicksPerDay); }
    int32 GetHours() const { return int32((Ticks / ETimespan::TicksPerHour) % 24); }
    int32 GetMinutes() const { return int32((Ticks / ETimespan::TicksPerMinute) % 60); }
    int32 GetSeconds() const { return int32((Ticks / ETimespan::TicksPerSecond) % 60); }
    // The fraction getters each express the entire sub-second part in their own unit, not
    // successive digit groups. For 1.2345678 seconds, milli is 234, micro 234567, nano 234567800
    // and ticks 2345678.
    int32 GetFractionMilli() const { return int32((Ticks % ETimespan::TicksPerSecond) / ETimespan::TicksPerMillisecond); }
    int32 GetFractionMicro() const { return int32((Ticks % ETimespan::TicksPerSecond) / ETimespan::TicksPerMicrosecond); }
    int32 GetFractionNano() const { return int32((Ticks % ETimespan::TicksPerSecond) * ETimespan::NanosecondsPerTick); }
    int32 GetFractionTicks() const { return int32(Ticks % ETimespan::TicksPerSecond); }
    // A double holds tick counts exactly only up to 2^53, about 28.5 years; longer spans may lose
    // their last ticks.
    double GetTotalDays() const { return double(Ticks) / double(ETimespan::TicksPerDay); }
    double GetTotalHours() const { return double(Ticks) / double(ETimespan::TicksPerHour); }
    double GetTotalMinutes() const { return double(Ticks) / double(ETimespan::TicksPerMinute); }
    double GetTotalSeconds() const { return double(Ticks) / double(ETimespan::TicksPerSecond); }
    double GetTotalMilliseconds() const { return double(Ticks) / double(ETimespan::TicksPerMillisecond); }
    double GetTotalMicroseconds() const { return double(Ticks) / double(ETimespan::TicksPerMicrosecond); }
    FTimespan GetDuration() const { return FTimespan(Ticks < 0 ? -Ticks : Ticks); }
    bool IsZero() const { return Ticks == 0; }

    // [-][d.]hh:mm:ss.fff
    FString ToString() const;

    FTimespan operator+(const FTimespan& Other) const { return FTimespan(Ticks + Other.Ticks); }
    FTimespan operator-(const FTimespan& Other) const { return FTimespan(Ticks - Other.Ticks); }
    FTimespan operator-() const { return FTimespan(-Ticks); }
    // Goes through double and truncates, unlike the From factories, which round: 3 ticks times 0.5
    // is 1 tick.
    FTimespan operator*(double Scalar) const { return FTimespan(int64(double(Ticks) * Scalar)); }
    FTimespan operator/(double Scalar) const { return FTimespan(int64(double(Ticks) / Scalar)); }
    FTimespan& operator+=(const FTimespan& Other)
    {
        Ticks += Other.Ticks;
        return *this;
    }
    FTimespan& operator-=(const FTimespan& Other)
    {
        Ticks -= Other.Ticks;
        return *this;
    }
    bool operator==(const FTimespan& Other) const = default;
    auto operator<=>(const FTimespan& Other) const = default;

private:
    int64 Ticks = 0;
};

// A point in time as ticks since 0001-01-01 00:00. No time zone is stored, so local and UTC values
// look alike, and comparing or subtracting them is meaningful only when both use the same one.
class FDateTime
{
public:
    // A default date equals MinValue, so it cannot be told apart from a real 0001-01-01.
    constexpr FDateTime() = default;
    constexpr explicit FDateTime(int64 InTicks) : Ticks(InTicks) {}
    // Invalid fields are a fatal check.
    FDateTime(int32 Year, int32 Month, int32 Day, int32 Hour = 0, int32 Minute = 0, int32 Second = 0, int32 Millisecond = 0);

    static FDateTime Now();
    static FDateTime UtcNow();
    // Midnight of the local day, and it follows an overridden clock because it goes through Now.
    static FDateTime Today() { return Now().GetDate(); }
    static constexpr FDateTime MinValue() { return FDateTime(0); }
    // Years 1 to 9999 hold 9999 * 365 + 2424 leap days = 3652059 days; one tick less is the last
    // moment of 9999-12-31.
    static constexpr FDateTime MaxValue() { return FDateTime(3652059 * ETimespan::TicksPerDay - 1); }

    static int32 DaysInMonth(int32 Year, int32 Month);
    static int32 DaysInYear(int32 Year) { return IsLeapYear(Year) ? 366 : 365; }
    // Century years are leap only when divisible by 400: 2000 is, 1900 is not.
    static bool IsLeapYear(int32 Year) { return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0; }
    static bool Validate(int32 Year, int32 Month, int32 Day, int32 Hour, int32 Minute, int32 Second, int32 Millisecond);

    static FDateTime FromUnixTimestamp(int64 UnixTime);
    int64 ToUnixTimestamp() const;

    int64 GetTicks() const { return Ticks; }
    // Drops the time of day by removing the remainder, leaving midnight; GetTimeOfDay returns that
    // remainder, so the two add up to the original value.
    FDateTime GetDate() const { return FDateTime(Ticks - Ticks % ETimespan::TicksPerDay); }
    FTimespan GetTimeOfDay() const { return FTimespan(Ticks % ETimespan::TicksPerDay); }
    void GetDate(int32& OutYear, int32& OutMonth, int32& OutDay) const;
    int32 GetYear() const;
    int32 GetMonth() const;
    EMonthOfYear GetMonthOfYear() const { return EMonthOfYear(GetMonth()); }
    int32 GetDay() const;
    // Needs no calendar conversion: weekdays repeat every 7 days from day 0.
    EDayOfWeek GetDayOfWeek() const { return EDayOfWeek((Ticks / ETimespan::TicksPerDay) % 7); }
    int32 GetDayOfYear() const;
    int32 GetHour() const { return int32((Ticks / ETimespan::TicksPerHour) % 24); }
    int32 GetHour12() const;
    int32 GetMinute() const { return int32((Ticks / ETimespan::TicksPerMinute) % 60); }
    int32 GetSecond() const { return int32((Ticks / ETimespan::TicksPerSecond) % 60); }
    // Taking modulo 1000 leaves the millisecond within the second; finer ticks are truncated, so
    // 9999 ticks reads as 0.
    int32 GetMillisecond() const { return int32((Ticks / ETimespan::TicksPerMillisecond) % 1000); }
    bool IsMorning() const { return GetHour() < 12; }
    bool IsAfternoon() const { return GetHour() >= 12; }

    // Default "%Y.%m.%d-%H.%M.%S". Codes: %a am/pm, %A AM/PM, %d day, %D day of year,
    // %m month, %y two-digit year, %Y year, %h 12-hour, %H hour, %M minute, %S second,
    // %s millisecond.
    FString ToString() const;
    FString ToString(const TCHAR* Format) const;
    // YYYY-MM-DDTHH:MM:SS.sssZ
    FString ToIso8601() const;
    // Reads the ToString() default form.
    static bool Parse(const FString& DateTimeString, FDateTime& OutDateTime);
    // Reads YYYY-MM-DD[THH:MM[:SS[.sss]]][Z|+HH:MM|-HH:MM], converting to UTC.
    static bool ParseIso8601(const TCHAR* DateTimeString, FDateTime& OutDateTime);

    FDateTime operator+(const FTimespan& Span) const { return FDateTime(Ticks + Span.GetTicks()); }
    FDateTime operator-(const FTimespan& Span) const { return FDateTime(Ticks - Span.GetTicks()); }
    // Two dates subtract to a span, negative when Other is later. There is no operator for adding
    // two dates.
    FTimespan operator-(const FDateTime& Other) const { return FTimespan(Ticks - Other.Ticks); }
    FDateTime& operator+=(const FTimespan& Span)
    {
        Ticks += Span.GetTicks();
        return *this;
    }
    FDateTime& operator-=(const FTimespan& Span)
    {
        Ticks -= Span.GetTicks();
        return *this;
    }
    bool operator==(const FDateTime& Other) const = default;
    // Ordering compares Ticks alone, so it is chronological.
    auto operator<=>(const FDateTime& Other) const = default;

private:
    int64 Ticks = 0;
};

// Folds the upper half into the lower, so times that differ only in the high 32 bits, multiples of
// about 429 seconds, still hash apart. Equal dates hash equally, as a keyed container requires.
inline uint32 GetTypeHash(const FDateTime& Value)
{
    const uint64 T = uint64(Value.GetTicks());
    return uint32(T) ^ uint32(T >> 32);
}

inline uint32 GetTypeHash(const FTimespan& Value)
{
    // The unsigned copy makes the shift bring in zeros for negative spans too.
    const uint64 T = uint64(Value.GetTicks());
    return uint32(T) ^ uint32(T >> 32);
}
