/*
 * Tests that a log line is formatted, filtered by its category's verbosity and delivered to the
 * captures alive at that moment. The captures are scoped objects, so their nesting decides which
 * lines they see.
 */
#include "Core/Logging.h"
#include "Core/StringConv.h"

#include <gtest/gtest.h>

DEFINE_LOG_CATEGORY_STATIC(LogZETest, Log, All);

TEST(UE_LOG, FormatsAndReachesEveryLiveCapture)
{
    ZE::FLogCapture Outer(true);
    {
        ZE::FLogCapture Inner(true);
        const FString Who(u"Tavio");
        UE_LOG(LogZETest, Warning, TEXT("%s a %d vies"), *Who, 3);
        ASSERT_EQ(Inner.Num(), 1);
        const ZE::FLogLine& Line = Inner.GetLines()[0];
        EXPECT_EQ(Line.Category, FName(u"LogZETest"));
        EXPECT_EQ(Line.Verbosity, ELogVerbosity::Warning);
        EXPECT_EQ(ZE::ToUtf8(Line.Message), "Tavio a 3 vies");
    }
    UE_LOG(LogTemp, Error, TEXT("plain"));
    // Outer has both lines, the first one logged while Inner was alive as well.
    EXPECT_EQ(Outer.Num(), 2);
    EXPECT_EQ(Outer.Count(ELogVerbosity::Error), 1);
    EXPECT_EQ(Outer.NumWarningsOrWorse(), 2);
    // The message has "vies" in lower case, so the search ignores case.
    EXPECT_TRUE(Outer.Contains(u"VIES"));
    EXPECT_TRUE(Outer.Contains(ELogVerbosity::Error, u"plain"));
    EXPECT_FALSE(Outer.Contains(ELogVerbosity::Warning, u"plain"));
    Outer.Clear();
    EXPECT_EQ(Outer.Num(), 0);
}

TEST(UE_LOG, VerbosityAboveTheCategoryLevelIsDropped)
{
    ZE::FLogCapture Capture(true);
    UE_LOG(LogZETest, Verbose, TEXT("hidden"));
    UE_LOG(LogZETest, Log, TEXT("shown"));
    UE_CLOG(false, LogZETest, Error, TEXT("not logged"));
    EXPECT_EQ(Capture.Num(), 1);
    LogZETest.SetVerbosity(ELogVerbosity::Error);
    UE_LOG(LogZETest, Warning, TEXT("now hidden"));
    // The category is shared by the tests in this file, so its level is put back.
    LogZETest.SetVerbosity(ELogVerbosity::Log);
    EXPECT_EQ(Capture.Num(), 1);
    EXPECT_EQ(ZE::ToUtf8(Capture.GetLines()[0].Message), "shown");
}
