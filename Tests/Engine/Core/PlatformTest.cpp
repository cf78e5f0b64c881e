/*
 * Drives the clock, calendar, command line, path, exit and render-switch code by changing
 * process-wide state and reading the result back. Tests that change that state use the Platform
 * fixture, which saves the command line and three environment variables first, then restores them
 * and clears the hook overrides after each test. Tests on plain values, such as calendar fields or
 * filename splitting, need no fixture. Text is compared as UTF-8 bytes.
 */
#include "Core/App.h"
#include "Core/CommandLine.h"
#include "Core/DateTime.h"
#include "Core/Paths.h"
#include "Core/PlatformMisc.h"
#include "Core/PlatformTime.h"
#include "Core/StringConv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
// FString's own == ignores case, so comparing std::string bytes is what makes these checks exact.
std::string U8(const FString& S)
{
    return ZE::ToUtf8(S);
}

// Restores the process-wide state these tests touch.
class Platform : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Held as FString copies, so the tests can replace the command line and environment
        // without changing what gets restored.
        SavedCommandLine = FCommandLine::Get();
        SavedHome = FPlatformMisc::GetEnvironmentVariable(u"HOME");
        SavedXdg = FPlatformMisc::GetEnvironmentVariable(u"XDG_DATA_HOME");
        SavedProjectEnv = FPlatformMisc::GetEnvironmentVariable(u"ZIMBLE_PROJECT_DIR");
    }
    // gtest calls this even when an ASSERT ended the test early, so a failure does not hand a
    // manual clock or a changed HOME to the next test.
    void TearDown() override
    {
        FCommandLine::Set(*SavedCommandLine);
        FPlatformMisc::SetEnvironmentVar(u"HOME", *SavedHome);
        FPlatformMisc::SetEnvironmentVar(u"XDG_DATA_HOME", *SavedXdg);
        FPlatformMisc::SetEnvironmentVar(u"ZIMBLE_PROJECT_DIR", *SavedProjectEnv);
        // A directory hook wins over flags and environment, so restoring those alone would still
        // leave later tests with the hooked path.
        ZE::FPathHooks::Reset();
        ZE::FClockHooks::UseRealClock();
        ZE::FClockHooks::ClearNow();
        ZE::FAppHooks::ClearCanEverRender();
        ZE::FExitHooks::Reset();
    }

    FString SavedCommandLine, SavedHome, SavedXdg, SavedProjectEnv;
};
} // namespace

TEST_F(Platform, ManualClockMovesOnlyWhenTold)
{
    ZE::FClockHooks::UseManualClock(10.0);
    EXPECT_TRUE(ZE::FClockHooks::IsManual());
    EXPECT_DOUBLE_EQ(FPlatformTime::Seconds(), 10.0);
    // Reading twice gives 10.0 twice, which shows that a read does not advance the manual clock.
    EXPECT_DOUBLE_EQ(FPlatformTime::Seconds(), 10.0);
    ZE::FClockHooks::Advance(0.5);
    EXPECT_DOUBLE_EQ(FPlatformTime::Seconds(), 10.5);
    // Set is absolute and can move time backwards, here from 10.5 to 3.0, while Advance adds to
    // the current reading.
    ZE::FClockHooks::Set(3.0);
    EXPECT_DOUBLE_EQ(FPlatformTime::Seconds(), 3.0);
    // 3.0 seconds reads as 3000000 cycles, so the manual clock counts a million per second, and
    // the conversion below takes them back to 3000 ms.
    EXPECT_EQ(FPlatformTime::Cycles64(), 3000000u);
    EXPECT_DOUBLE_EQ(FPlatformTime::ToMilliseconds64(FPlatformTime::Cycles64()), 3000.0);

    ZE::FClockHooks::UseRealClock();
    EXPECT_FALSE(ZE::FClockHooks::IsManual());
    const double A = FPlatformTime::Seconds();
    const double B = FPlatformTime::Seconds();
    // Two quick reads of the real clock may be equal, hence no strict comparison.
    EXPECT_LE(A, B);
    // Advancing from the real clock starts the manual one at the current reading.
    ZE::FClockHooks::Advance(100.0);
    EXPECT_GE(FPlatformTime::Seconds(), B + 100.0);
}

TEST_F(Platform, NowCanBePinnedAndFollowsTheClock)
{
    // The manual clock keeps the exact comparisons below stable, because a pinned date still moves
    // with the clock.
    ZE::FClockHooks::UseManualClock(0.0);
    const FDateTime Pinned(2024, 6, 1, 12, 0, 0);
    ZE::FClockHooks::SetNow(Pinned);
    EXPECT_EQ(FDateTime::Now(), Pinned);
    EXPECT_EQ(FDateTime::UtcNow(), Pinned);
    // The pin is a starting point and not a frozen value: 2.5 seconds on the clock turn 12:00:00
    // into 12:00:02.5.
    ZE::FClockHooks::Advance(2.5);
    EXPECT_EQ(FDateTime::Now(), Pinned + FTimespan::FromSeconds(2.5));
    EXPECT_EQ(FDateTime::Today(), FDateTime(2024, 6, 1));
    ZE::FClockHooks::ClearNow();
    EXPECT_FALSE(ZE::FClockHooks::IsNowOverridden());
    EXPECT_GT(FDateTime::UtcNow().GetYear(), 2020);
}

TEST(DateTime, CalendarFieldsAndFormats)
{
    // A leap day with an afternoon hour covers the awkward cases: 31 days of January plus 29 make
    // day 60, and hour 13 becomes 1 on the 12-hour clock.
    const FDateTime T(2024, 2, 29, 13, 5, 9, 250);
    EXPECT_EQ(T.GetYear(), 2024);
    EXPECT_EQ(T.GetMonth(), 2);
    EXPECT_EQ(T.GetDay(), 29);
    EXPECT_EQ(T.GetHour(), 13);
    EXPECT_EQ(T.GetHour12(), 1);
    EXPECT_EQ(T.GetMinute(), 5);
    EXPECT_EQ(T.GetSecond(), 9);
    EXPECT_EQ(T.GetMillisecond(), 250);
    EXPECT_EQ(T.GetDayOfYear(), 60);
    EXPECT_EQ(T.GetDayOfWeek(), EDayOfWeek::Thursday);
    EXPECT_EQ(FDateTime::MinValue().GetDayOfWeek(), EDayOfWeek::Monday);
    EXPECT_EQ(U8(T.ToString()), "2024.02.29-13.05.09");
    // The format gives a two-digit year for %y, the 12-hour value for %h, a three-digit day of the
    // year for %D and milliseconds for %s.
    EXPECT_EQ(U8(T.ToString(u"%d/%m/%y %h:%M%a %D %s%%")), "29/02/24 01:05pm 060 250%");
    EXPECT_EQ(U8(T.ToIso8601()), "2024-02-29T13:05:09.250Z");
    // A century year is a leap year when 400 divides it, so February has 29 days in 2000 but 28 in
    // 1900.
    EXPECT_EQ(FDateTime::DaysInMonth(2023, 2), 28);
    EXPECT_EQ(FDateTime::DaysInMonth(2000, 2), 29);
    EXPECT_EQ(FDateTime::DaysInMonth(1900, 2), 28);
    EXPECT_FALSE(FDateTime::Validate(2023, 2, 29, 0, 0, 0, 0));
    EXPECT_EQ(FDateTime::MaxValue().GetYear(), 9999);
}

TEST(DateTime, ParsesWhatItWritesAndConvertsUnixTime)
{
    // No milliseconds here, because the default text form stops at whole seconds and could not
    // bring them back.
    const FDateTime T(2031, 12, 31, 23, 59, 58);
    FDateTime Parsed;
    ASSERT_TRUE(FDateTime::Parse(T.ToString(), Parsed));
    EXPECT_EQ(Parsed, T);
    EXPECT_FALSE(FDateTime::Parse(FString(u"2031.13.01-00.00.00"), Parsed));
    EXPECT_FALSE(FDateTime::Parse(FString(u"garbage"), Parsed));

    ASSERT_TRUE(FDateTime::ParseIso8601(*T.ToIso8601(), Parsed));
    EXPECT_EQ(Parsed, T);
    // The offset is taken off to reach UTC: 02:30 at +02:00 is 00:30.
    ASSERT_TRUE(FDateTime::ParseIso8601(u"2024-01-01T02:30:00+02:00", Parsed));
    EXPECT_EQ(Parsed, FDateTime(2024, 1, 1, 0, 30, 0));
    ASSERT_TRUE(FDateTime::ParseIso8601(u"2024-01-01", Parsed));
    EXPECT_EQ(Parsed, FDateTime(2024, 1, 1));
    // A date may stand alone, but once the T is written a time has to follow.
    EXPECT_FALSE(FDateTime::ParseIso8601(u"2024-01-01T", Parsed));

    EXPECT_EQ(FDateTime::FromUnixTimestamp(0), FDateTime(1970, 1, 1));
    EXPECT_EQ(FDateTime(2000, 1, 1).ToUnixTimestamp(), 946684800);
    // Half a second before the epoch gives -1, so the conversion rounds down; rounding toward zero
    // would give 0.
    EXPECT_EQ((FDateTime(1970, 1, 1) - FTimespan::FromMilliseconds(500)).ToUnixTimestamp(), -1);
    EXPECT_EQ(FDateTime::FromUnixTimestamp(1700000000).ToUnixTimestamp(), 1700000000);
}

TEST(Timespan, PartsTotalsAndText)
{
    // The last argument is in nanoseconds, so 500000000 reads back as 500 ms.
    const FTimespan Span(1, 2, 3, 4, 500000000);
    EXPECT_EQ(Span.GetDays(), 1);
    EXPECT_EQ(Span.GetHours(), 2);
    EXPECT_EQ(Span.GetMinutes(), 3);
    EXPECT_EQ(Span.GetSeconds(), 4);
    EXPECT_EQ(Span.GetFractionMilli(), 500);
    EXPECT_EQ(U8(Span.ToString()), "1.02:03:04.500");
    // The sign leads the whole text and a zero day count is left out: minus 90 seconds is minus 1
    // minute 30.
    EXPECT_EQ(U8((-FTimespan::FromSeconds(90)).ToString()), "-00:01:30.000");
    EXPECT_DOUBLE_EQ(FTimespan::FromSeconds(1.5).GetTotalMilliseconds(), 1500.0);
    EXPECT_DOUBLE_EQ((FDateTime(2024, 1, 2) - FDateTime(2024, 1, 1)).GetTotalHours(), 24.0);
    EXPECT_LT(FTimespan::FromMinutes(1), FTimespan::FromSeconds(61));
}

TEST_F(Platform, CanEverRenderFollowsNullRhiUnlessATestSwitchesIt)
{
    FCommandLine::Set(u"L_Cube");
    EXPECT_TRUE(FApp::CanEverRender());
    // The answer changes as soon as the command line does, so it must not be cached across calls.
    FCommandLine::Set(u"L_Cube -NullRHI");
    EXPECT_FALSE(FApp::CanEverRender());
    ZE::FAppHooks::SetCanEverRender(true);
    EXPECT_TRUE(FApp::CanEverRender());
    // The flag is still on the command line, so clearing the override lets it decide again.
    ZE::FAppHooks::ClearCanEverRender();
    EXPECT_FALSE(FApp::CanEverRender());
}

TEST_F(Platform, ExitRequestIsRecordedWithItsCallSite)
{
    EXPECT_FALSE(IsEngineExitRequested());
    // Here the request is recorded and the process carries on, which lets the test inspect it.
    FPlatformMisc::RequestExit(false, u"UMainMenu::Quit");
    EXPECT_TRUE(IsEngineExitRequested());
    EXPECT_EQ(U8(ZE::FExitHooks::GetCallSite()), "UMainMenu::Quit");
    EXPECT_FALSE(ZE::FExitHooks::WasForced());
    // Both ways of asking feed one record: the count rises to 2 and the newer call site replaces
    // the first.
    RequestEngineExit(u"Seconds elapsed");
    EXPECT_EQ(ZE::FExitHooks::NumRequests(), 2);
    EXPECT_EQ(U8(ZE::FExitHooks::GetCallSite()), "Seconds elapsed");
    ZE::FExitHooks::Reset();
    EXPECT_FALSE(ZE::FExitHooks::IsRequested());
}

TEST_F(Platform, DataDirComesFromHookThenFlagThenXdgThenHome)
{
    FPlatformMisc::SetEnvironmentVar(u"HOME", u"/home/player");
    // With no XDG value, the path is built from HOME plus .local/share.
    FPlatformMisc::SetEnvironmentVar(u"XDG_DATA_HOME", nullptr);
    FCommandLine::Set(u"L_Cube");
    EXPECT_EQ(U8(FPaths::ProjectSavedDir()), "/home/player/.local/share/zimble/");

    // A relative XDG_DATA_HOME is passed over, so the result stays the one from HOME.
    FPlatformMisc::SetEnvironmentVar(u"XDG_DATA_HOME", u"relative/ignored");
    EXPECT_EQ(U8(FPaths::ProjectSavedDir()), "/home/player/.local/share/zimble/");

    FPlatformMisc::SetEnvironmentVar(u"XDG_DATA_HOME", u"/xdg/data/");
    EXPECT_EQ(U8(FPaths::ProjectSavedDir()), "/xdg/data/zimble/");

    // The flag names the directory itself, so no zimble folder is added as it is for XDG and HOME.
    // The quotes keep the space inside the value.
    FCommandLine::Set(u"L_Cube -DataDir=\"/tmp/my saves\" -Seed=1");
    EXPECT_EQ(U8(FPaths::ProjectSavedDir()), "/tmp/my saves/");
    EXPECT_EQ(U8(FPaths::ScreenShotDir()), "/tmp/my saves/Screenshots/");
    EXPECT_EQ(U8(FPaths::GeneratedConfigDir()), "/tmp/my saves/Config/");

    ZE::FPathHooks::SetDataDir(FString(u"/test/data"));
    EXPECT_EQ(U8(FPaths::ProjectSavedDir()), "/test/data/");
    // An empty hook value means no override, so the flag from above applies again.
    ZE::FPathHooks::SetDataDir(FString());
    EXPECT_EQ(U8(FPaths::ProjectSavedDir()), "/tmp/my saves/");
}

TEST_F(Platform, ProjectDirComesFromHookThenFlag)
{
    // The dot segment is dropped and bin cancels against the two dots, leaving /games/zimble/ with
    // a closing slash.
    FCommandLine::Set(u"-ProjectDir=/games/zimble/./bin/..");
    EXPECT_EQ(U8(FPaths::ProjectDir()), "/games/zimble/");
    EXPECT_EQ(U8(FPaths::ProjectContentDir()), "/games/zimble/Content/");
    EXPECT_EQ(U8(FPaths::ProjectConfigDir()), "/games/zimble/Config/");
    ZE::FPathHooks::SetProjectDir(FString(u"/elsewhere"));
    EXPECT_EQ(U8(FPaths::ProjectDir()), "/elsewhere/");
}

TEST(Paths, FilenameHelpers)
{
    struct FCase
    {
        const TCHAR* Path;
        const char* Clean;
        const char* Base;
        const char* Extension;
        const char* Dir;
    };
    // Only the last dot of the filename splits it: file.tar.gz gives gz, a.b/c has no extension,
    // and .hidden is all extension with an empty base. A backslash separates directories too.
    const FCase Cases[] = {
        {u"a/b/c.txt", "c.txt", "c", "txt", "a/b"},
        {u"c", "c", "c", "", ""},
        {u"a.b/c", "c", "c", "", "a.b"},
        {u"/x/.hidden", ".hidden", "", "hidden", "/x"},
        {u"dir/file.tar.gz", "file.tar.gz", "file.tar", "gz", "dir"},
        {u"dir\\win.ini", "win.ini", "win", "ini", "dir"},
    };
    for (const FCase& C : Cases)
    {
        const FString Path(C.Path);
        EXPECT_EQ(U8(FPaths::GetCleanFilename(Path)), C.Clean) << U8(Path);
        EXPECT_EQ(U8(FPaths::GetBaseFilename(Path)), C.Base) << U8(Path);
        EXPECT_EQ(U8(FPaths::GetExtension(Path)), C.Extension) << U8(Path);
        EXPECT_EQ(U8(FPaths::GetPath(Path)), C.Dir) << U8(Path);
    }
    EXPECT_EQ(U8(FPaths::GetBaseFilename(FString(u"a/b/c.txt"), false)), "a/b/c");
    EXPECT_EQ(U8(FPaths::GetExtension(FString(u"c.txt"), true)), ".txt");
    EXPECT_EQ(U8(FPaths::ChangeExtension(FString(u"a.b/save.sav"), FString(u"json"))), "a.b/save.json");
    EXPECT_EQ(U8(FPaths::GetPathLeaf(FString(u"a/b/c/"))), "c");
    // Pieces are joined by a single slash whatever slashes they bring, and the empty piece adds
    // nothing.
    EXPECT_EQ(U8(FPaths::Combine(FString(u"a"), u"b/", u"/c", FString(), u"d.txt")), "a/b/c/d.txt");
}

TEST(Paths, CollapseRelativeDirectories)
{
    struct FCase
    {
        const TCHAR* Path;
        bool bOk;
        const char* Expected;
    };
    // False means that two dots climb above the start of the path; the text then comes back
    // unchanged. Otherwise /a/b/../../c/ folds to /c/.
    const FCase Cases[] = {
        {u"a/./b/../c", true, "a/c"}, {u"/a/b/../../c/", true, "/c/"},    {u"a//b", true, "a/b"},
        {u"../a", false, "../a"},     {u"a/../../b", false, "a/../../b"},
    };
    for (const FCase& C : Cases)
    {
        FString Path(C.Path);
        EXPECT_EQ(FPaths::CollapseRelativeDirectories(Path), C.bOk) << ZE::ToUtf8(C.Path);
        EXPECT_EQ(U8(Path), C.Expected);
    }
    EXPECT_TRUE(FPaths::IsRelative(FString(u"Content/X")));
    EXPECT_FALSE(FPaths::IsRelative(FString(u"/abs")));
}
