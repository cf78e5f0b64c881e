/*
 * Converts between calendar fields, text, Unix time and a single count of 100 ns ticks from
 * 0001-01-01. Dates pass through a day number: DaysFromCivil builds it, CivilFromDays takes it
 * apart, and DaysToUnixEpoch shifts between the 1970 and year 1 origins. Current time comes from
 * the system clock unless the shared atomics hold an override, which then runs forward from the
 * moment it was set. The parsers read fields left to right, validate them, and only then call the
 * constructor, since that aborts on invalid fields.
 */
#include "Core/DateTime.h"

#include "Core/PlatformTime.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>

namespace
{
// Days between 0001-01-01 and 1970-01-01 in the proleptic Gregorian calendar.
constexpr int64 DaysToUnixEpoch = 719162;

// Days since 1970-01-01 (H. Hinnant's civil calendar algorithms).
int64 DaysFromCivil(int64 Y, int64 M, int64 D)
{
    // January and February count as months of the previous year, which puts the leap day at the
    // end of the year and keeps the month formula free of leap cases.
    Y -= M <= 2;
    // An era is 400 years, or 146097 days, after which the calendar repeats. Subtracting 399 makes
    // the division round down for negative years: -1 gives era -1, not 0.
    const int64 Era = (Y >= 0 ? Y : Y - 399) / 400;
    const int64 Yoe = Y - Era * 400;
    // Day of a year starting on 1 March. Months from March run 31, 30, 31, 30, 31 days, 153 per
    // five, which the integer division reproduces. 1 January gives (153 * 10 + 2) / 5 = 306.
    const int64 Doy = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
    const int64 Doe = Yoe * 365 + Yoe / 4 - Yoe / 100 + Doy;
    // 719468 is the day number of 1970-01-01 counted from 0000-03-01. For that date the era is 4
    // and Doe is 135080, so 584388 + 135080 - 719468 = 0.
    return Era * 146097 + Doe - 719468;
}

// Inverse of DaysFromCivil; the two must share the same March-based year and the same offset.
void CivilFromDays(int64 Z, int32& OutY, int32& OutM, int32& OutD)
{
    Z += 719468;
    const int64 Era = (Z >= 0 ? Z : Z - 146096) / 146097;
    const int64 Doe = Z - Era * 146097;
    // Removes the leap days before dividing by 365. The last term matters on the final day of an
    // era: 146096 gives 145999 / 365 = 399, where leaving it out would give 400.
    const int64 Yoe = (Doe - Doe / 1460 + Doe / 36524 - Doe / 146096) / 365;
    const int64 Y = Yoe + Era * 400;
    const int64 Doy = Doe - (365 * Yoe + Yoe / 4 - Yoe / 100);
    const int64 Mp = (5 * Doy + 2) / 153;
    const int64 D = Doy - (153 * Mp + 2) / 5 + 1;
    const int64 M = Mp + (Mp < 10 ? 3 : -9);
    // Undoes the March-based year: day 0 yields year 1969 and month 1, so the year becomes 1970.
    OutY = int32(Y + (M <= 2));
    OutM = int32(M);
    OutD = int32(D);
}

std::atomic<bool> GNowOverridden{false};
std::atomic<int64> GNowTicks{0};
std::atomic<double> GNowSetAtSeconds{0.0};

FDateTime OverriddenNow()
{
    // The overridden clock is not frozen: real seconds since SetNow are added, rounded to the
    // nearest tick.
    const double Elapsed = FPlatformTime::Seconds() - GNowSetAtSeconds.load();
    return FDateTime(GNowTicks.load() + int64(std::llround(Elapsed * double(ETimespan::TicksPerSecond))));
}

int64 SystemUtcTicks()
{
    using namespace std::chrono;
    // Read in microseconds, so the result is a multiple of 10 ticks.
    const int64 SinceEpoch = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return (DaysToUnixEpoch * ETimespan::TicksPerDay) + SinceEpoch * ETimespan::TicksPerMicrosecond;
}

// Reads exactly Count digits.
bool ReadDigits(const TCHAR*& P, int32 Count, int32& Out)
{
    Out = 0;
    for (int32 I = 0; I < Count; ++I)
    {
        if (!FChar::IsDigit(P[I]))
        {
            return false;
        }
        Out = Out * 10 + (P[I] - u'0');
    }
    P += Count;
    return true;
}
} // namespace

void ZE::FClockHooks::SetNow(const FDateTime& Value)
{
    GNowTicks.store(Value.GetTicks());
    GNowSetAtSeconds.store(FPlatformTime::Seconds());
    // Stored last, so a thread that sees the flag raised by this call also finds the tick base and
    // start time already in place.
    GNowOverridden.store(true);
}

void ZE::FClockHooks::ClearNow()
{
    GNowOverridden.store(false);
}

bool ZE::FClockHooks::IsNowOverridden()
{
    return GNowOverridden.load();
}

// ----------------------------------------------------------------------------------------

FTimespan::FTimespan(int32 Days, int32 Hours, int32 Minutes, int32 Seconds, int32 FractionNano)
    : Ticks(int64(Days) * ETimespan::TicksPerDay + int64(Hours) * ETimespan::TicksPerHour + int64(Minutes) * ETimespan::TicksPerMinute +
            int64(Seconds) * ETimespan::TicksPerSecond + int64(FractionNano) / ETimespan::NanosecondsPerTick)
{
}

// This and the factories below round to the nearest tick, halves away from zero. FromDays(1.5)
// gives 1296000000000 ticks.
FTimespan FTimespan::FromDays(double Days)
{
    return FTimespan(int64(std::llround(Days * double(ETimespan::TicksPerDay))));
}
FTimespan FTimespan::FromHours(double Hours)
{
    return FTimespan(int64(std::llround(Hours * double(ETimespan::TicksPerHour))));
}
FTimespan FTimespan::FromMinutes(double Minutes)
{
    return FTimespan(int64(std::llround(Minutes * double(ETimespan::TicksPerMinute))));
}
FTimespan FTimespan::FromSeconds(double Seconds)
{
    return FTimespan(int64(std::llround(Seconds * double(ETimespan::TicksPerSecond))));
}
FTimespan FTimespan::FromMilliseconds(double Milliseconds)
{
    return FTimespan(int64(std::llround(Milliseconds * double(ETimespan::TicksPerMillisecond))));
}
FTimespan FTimespan::FromMicroseconds(double Microseconds)
{
    return FTimespan(int64(std::llround(Microseconds * double(ETimespan::TicksPerMicrosecond))));
}

FString FTimespan::ToString() const
{
    // The fields come from the absolute value and the sign is written once in front, so -90
    // seconds prints as -00:01:30.000 rather than with a minus in several fields.
    const FTimespan Abs = GetDuration();
    FString Out = Ticks < 0 ? FString(u"-") : FString();
    // The day part appears only when needed: 26 hours prints as 1.02:00:00.000. Anything finer
    // than a millisecond is cut off.
    if (Abs.GetDays() != 0)
    {
        Out += FString::Printf(u"%d.", Abs.GetDays());
    }
    Out += FString::Printf(u"%02d:%02d:%02d.%03d", Abs.GetHours(), Abs.GetMinutes(), Abs.GetSeconds(), Abs.GetFractionMilli());
    return Out;
}

// ----------------------------------------------------------------------------------------

FDateTime::FDateTime(int32 Year, int32 Month, int32 Day, int32 Hour, int32 Minute, int32 Second, int32 Millisecond)
{
    check(Validate(Year, Month, Day, Hour, Minute, Second, Millisecond));
    // Moves the origin to year 1: 0001-01-01 is day -719162 from 1970, so it becomes day 0.
    const int64 Days = DaysFromCivil(Year, Month, Day) + DaysToUnixEpoch;
    Ticks = Days * ETimespan::TicksPerDay + int64(Hour) * ETimespan::TicksPerHour + int64(Minute) * ETimespan::TicksPerMinute +
            int64(Second) * ETimespan::TicksPerSecond + int64(Millisecond) * ETimespan::TicksPerMillisecond;
}

FDateTime FDateTime::Now()
{
    if (GNowOverridden.load())
    {
        return OverriddenNow();
    }
    const std::time_t T = std::time(nullptr);
    std::tm Local{};
    localtime_r(&T, &Local);
    // tm_gmtoff is seconds east of UTC, so a zone two hours ahead adds 7200 seconds. The result
    // carries local time in its ticks with no record of the zone.
    return FDateTime(SystemUtcTicks() + int64(Local.tm_gmtoff) * ETimespan::TicksPerSecond);
}

FDateTime FDateTime::UtcNow()
{
    // An overridden clock has no time zone: local and UTC read the same.
    return GNowOverridden.load() ? OverriddenNow() : FDateTime(SystemUtcTicks());
}

int32 FDateTime::DaysInMonth(int32 Year, int32 Month)
{
    static constexpr int32 Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Must precede the table lookup, as Month - 1 is the index.
    check(Month >= 1 && Month <= 12);
    return (Month == 2 && IsLeapYear(Year)) ? 29 : Days[Month - 1];
}

bool FDateTime::Validate(int32 Year, int32 Month, int32 Day, int32 Hour, int32 Minute, int32 Second, int32 Millisecond)
{
    // The month range is tested before DaysInMonth, which would abort on a bad month; && stops
    // first. Second 60 is refused, so leap seconds cannot be represented.
    return Year >= 1 && Year <= 9999 && Month >= 1 && Month <= 12 && Day >= 1 && Day <= DaysInMonth(Year, Month) && Hour >= 0 &&
           Hour <= 23 && Minute >= 0 && Minute <= 59 && Second >= 0 && Second <= 59 && Millisecond >= 0 && Millisecond <= 999;
}

FDateTime FDateTime::FromUnixTimestamp(int64 UnixTime)
{
    return FDateTime(DaysToUnixEpoch * ETimespan::TicksPerDay + UnixTime * ETimespan::TicksPerSecond);
}

int64 FDateTime::ToUnixTimestamp() const
{
    // Signed distance from 1970. Half a second before it, Rel is -5000000 and the result is -1;
    // plain division would give 0.
    const int64 Rel = Ticks - DaysToUnixEpoch * ETimespan::TicksPerDay;
    // Floor, so a moment before 1970 maps to the second it falls in.
    return Rel >= 0 ? Rel / ETimespan::TicksPerSecond : -((-Rel + ETimespan::TicksPerSecond - 1) / ETimespan::TicksPerSecond);
}

void FDateTime::GetDate(int32& OutYear, int32& OutMonth, int32& OutDay) const
{
    CivilFromDays(Ticks / ETimespan::TicksPerDay - DaysToUnixEpoch, OutYear, OutMonth, OutDay);
}

int32 FDateTime::GetYear() const
{
    int32 Y, M, D;
    GetDate(Y, M, D);
    return Y;
}

int32 FDateTime::GetMonth() const
{
    int32 Y, M, D;
    GetDate(Y, M, D);
    return M;
}

int32 FDateTime::GetDay() const
{
    int32 Y, M, D;
    GetDate(Y, M, D);
    return D;
}

int32 FDateTime::GetDayOfYear() const
{
    int32 Y, M, D;
    GetDate(Y, M, D);
    // Counting from 1 January of the same year takes in the leap day: 1 March is 60 in a common
    // year and 61 in a leap year.
    return int32(DaysFromCivil(Y, M, D) - DaysFromCivil(Y, 1, 1)) + 1;
}

int32 FDateTime::GetHour12() const
{
    // Hours 0 and 12 both leave 0 and show as 12; 13 shows as 1.
    const int32 H = GetHour() % 12;
    return H == 0 ? 12 : H;
}

FString FDateTime::ToString() const
{
    return ToString(u"%Y.%m.%d-%H.%M.%S");
}

FString FDateTime::ToString(const TCHAR* Format) const
{
    FString Out;
    if (!Format)
    {
        return Out;
    }
    int32 Y, M, D;
    GetDate(Y, M, D);
    for (const TCHAR* P = Format; *P; ++P)
    {
        // A percent sign at the very end is copied as text. Treating it as a code would put P on
        // the terminator and the loop's increment would then step past it.
        if (*P != u'%' || !P[1])
        {
            Out.AppendChar(*P);
            continue;
        }
        ++P;
        switch (*P)
        {
        case u'a':
            Out += IsMorning() ? u"am" : u"pm";
            break;
        case u'A':
            Out += IsMorning() ? u"AM" : u"PM";
            break;
        case u'd':
            Out += FString::Printf(u"%02d", D);
            break;
        case u'D':
            Out += FString::Printf(u"%03d", GetDayOfYear());
            break;
        case u'm':
            Out += FString::Printf(u"%02d", M);
            break;
        case u'y':
            Out += FString::Printf(u"%02d", Y % 100);
            break;
        case u'Y':
            Out += FString::Printf(u"%04d", Y);
            break;
        case u'h':
            Out += FString::Printf(u"%02d", GetHour12());
            break;
        case u'H':
            Out += FString::Printf(u"%02d", GetHour());
            break;
        case u'M':
            Out += FString::Printf(u"%02d", GetMinute());
            break;
        case u'S':
            Out += FString::Printf(u"%02d", GetSecond());
            break;
        case u's':
            Out += FString::Printf(u"%03d", GetMillisecond());
            break;
        default:
            // An unknown code prints its character without the percent sign, which is also how %%
            // yields a single %.
            Out.AppendChar(*P);
            break;
        }
    }
    return Out;
}

FString FDateTime::ToIso8601() const
{
    // The Z is literal text and no zone conversion happens, so the value should already be UTC.
    // Ticks below a millisecond are dropped.
    return ToString(u"%Y-%m-%dT%H:%M:%S.%sZ");
}

bool FDateTime::Parse(const FString& DateTimeString, FDateTime& OutDateTime)
{
    const TCHAR* P = *DateTimeString;
    int32 Y, Mo, D, H, Mi, S, Ms = 0;
    // Each successful read leaves P on the separator, which *P++ then tests and skips. The chain
    // stops at the first mismatch, so a string that ends early is not read beyond its terminator.
    if (!ReadDigits(P, 4, Y) || *P++ != u'.' || !ReadDigits(P, 2, Mo) || *P++ != u'.' || !ReadDigits(P, 2, D) || *P++ != u'-' ||
        !ReadDigits(P, 2, H) || *P++ != u'.' || !ReadDigits(P, 2, Mi) || *P++ != u'.' || !ReadDigits(P, 2, S))
    {
        return false;
    }
    if (*P == u':' || *P == u'.')
    {
        ++P;
        if (!ReadDigits(P, 3, Ms))
        {
            return false;
        }
    }
    // Leftover text fails the parse. Validating here turns a date such as 2023.02.29 into a false
    // return instead of a fatal check in the constructor; OutDateTime is then left untouched.
    if (*P || !Validate(Y, Mo, D, H, Mi, S, Ms))
    {
        return false;
    }
    OutDateTime = FDateTime(Y, Mo, D, H, Mi, S, Ms);
    return true;
}

bool FDateTime::ParseIso8601(const TCHAR* DateTimeString, FDateTime& OutDateTime)
{
    if (!DateTimeString)
    {
        return false;
    }
    const TCHAR* P = DateTimeString;
    // Time fields start at zero, so a date alone means midnight.
    int32 Y, Mo, D, H = 0, Mi = 0, S = 0, Ms = 0;
    if (!ReadDigits(P, 4, Y) || *P++ != u'-' || !ReadDigits(P, 2, Mo) || *P++ != u'-' || !ReadDigits(P, 2, D))
    {
        return false;
    }
    int64 OffsetMinutes = 0;
    // Seconds, fraction and zone are looked for only after a time; with no zone the fields are
    // taken as UTC.
    if (*P == u'T')
    {
        ++P;
        if (!ReadDigits(P, 2, H) || *P++ != u':' || !ReadDigits(P, 2, Mi))
        {
            return false;
        }
        if (*P == u':')
        {
            ++P;
            if (!ReadDigits(P, 2, S))
            {
                return false;
            }
            if (*P == u'.')
            {
                ++P;
                int32 Digits = 0;
                int32 Scale = 100;
                while (FChar::IsDigit(*P))
                {
                    // The first three digits fill hundreds, tens and units of a millisecond: .5
                    // gives 500 and .25 gives 250. Further digits are skipped, not rounded, so
                    // .1239 gives 123.
                    if (Digits < 3)
                    {
                        Ms += (*P - u'0') * Scale;
                        Scale /= 10;
                    }
                    ++Digits;
                    ++P;
                }
                if (Digits == 0)
                {
                    return false;
                }
            }
        }
        if (*P == u'Z')
        {
            ++P;
        }
        else if (*P == u'+' || *P == u'-')
        {
            const int64 Sign = (*P == u'-') ? -1 : 1;
            ++P;
            int32 OH = 0, OM = 0;
            if (!ReadDigits(P, 2, OH) || *P++ != u':' || !ReadDigits(P, 2, OM))
            {
                return false;
            }
            OffsetMinutes = Sign * (OH * 60 + OM);
        }
    }
    // The fields are checked as written, before the offset is applied.
    if (*P || !Validate(Y, Mo, D, H, Mi, S, Ms))
    {
        return false;
    }
    // The offset is how far the written time is ahead of UTC, so it is subtracted: 12:00+02:00
    // becomes 10:00, and 12:00-05:00 becomes 17:00.
    OutDateTime = FDateTime(Y, Mo, D, H, Mi, S, Ms) - FTimespan(OffsetMinutes * ETimespan::TicksPerMinute);
    return true;
}
