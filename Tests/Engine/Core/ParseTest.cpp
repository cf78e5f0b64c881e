/*
 * Checks how FParse reads switches, key=value pairs and tokens out of a command line string, and
 * how FCommandLine stores and builds such a string. Most lookups scan a constant stream and write
 * to an output variable that must keep its old value when the lookup fails. The last test ties the
 * two together by parsing a value back out of a built command line.
 */
#include "Core/Parse.h"
#include "Core/CommandLine.h"
#include "Core/StringConv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Parse, ParamMatchesAWholeDashToken)
{
    struct FCase
    {
        const TCHAR* Stream;
        const TCHAR* Param;
        bool bExpected;
    };
    // A match needs a dash at the start of a token and the token's end right after the name, so
    // -NullRHI=1 and -ZMNullRHI both fail. Only one dash is taken off, which is why --help matches
    // "-help" but not "help". Text inside quotes is never a switch.
    const FCase Cases[] = {
        {u"-NullRHI", u"NullRHI", true},
        {u"L_Cube -nullrhi -Seed=3", u"NullRHI", true},
        {u"L_Cube\t-Unpaced\n", u"unpaced", true},
        {u"-NullRHIX", u"NullRHI", false},
        {u"-NullRHI=1", u"NullRHI", false},
        {u"-ZMNullRHI", u"NullRHI", false},
        {u"NullRHI", u"NullRHI", false},
        {u"-Input=\"a -NullRHI b\"", u"NullRHI", false},
        {u"--help", u"-help", true},
        {u"--help", u"help", false},
        {u"", u"NullRHI", false},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(FParse::Param(C.Stream, C.Param), C.bExpected) << ZE::ToUtf8(C.Stream) << " / " << ZE::ToUtf8(C.Param);
    }
}

TEST(Parse, StringValueStopsAtSpaceAndBySeparatorUnlessTold)
{
    struct FCase
    {
        const TCHAR* Stream;
        const TCHAR* Key;
        bool bStopOnSeparator;
        const char* Expected; // null: not found
    };
    // A comma or closing bracket ends an unquoted value only when bStopOnSeparator is set: B= in
    // (A=1,B=2) gives 2, otherwise 2). Quotes are removed and protect what they enclose. A key
    // with nothing after it counts as found, with an empty value.
    const FCase Cases[] = {
        {u"-Seed=5 -FPS=30", u"fps=", true, "30"},
        {u"-ShotAt=1,2.5,3 -X", u"ShotAt=", true, "1"},
        {u"-ShotAt=1,2.5,3 -X", u"ShotAt=", false, "1,2.5,3"},
        {u"(A=1,B=2)", u"B=", true, "2"},
        {u"(A=1,B=2)", u"B=", false, "2)"},
        {u"-DataDir=\"/tmp/my dir\" -X", u"DataDir=", true, "/tmp/my dir"},
        {u"-DataDir=\"/tmp/a,b)\"", u"DataDir=", true, "/tmp/a,b)"},
        {u"-ZMSeed=9 -Seed=3", u"Seed=", true, "3"},
        {u"-Input=\"-Seed=1\" -Seed=2", u"Seed=", true, "2"},
        {u"-Empty= -Next", u"Empty=", true, ""},
        {u"-Other=1", u"Seed=", true, nullptr},
    };
    for (const FCase& C : Cases)
    {
        FString Value(u"untouched");
        const bool bFound = FParse::Value(C.Stream, C.Key, Value, C.bStopOnSeparator);
        EXPECT_EQ(bFound, C.Expected != nullptr) << ZE::ToUtf8(C.Stream);
        EXPECT_EQ(ZE::ToUtf8(Value), C.Expected ? C.Expected : "untouched") << ZE::ToUtf8(C.Stream);
    }
}

TEST(Parse, NumericValuesNeedANumber)
{
    const TCHAR* Cmd = u"-FPS=30 -Seed=4294967295 -Neg=-12 -Scale=0.75 -Bad=abc -Big=99999999999";
    int32 Fps = 0;
    EXPECT_TRUE(FParse::Value(Cmd, u"fps=", Fps));
    EXPECT_EQ(Fps, 30);
    uint32 Seed = 0;
    EXPECT_TRUE(FParse::Value(Cmd, u"Seed=", Seed));
    EXPECT_EQ(Seed, 4294967295u);
    int32 Neg = 0;
    EXPECT_TRUE(FParse::Value(Cmd, u"Neg=", Neg));
    EXPECT_EQ(Neg, -12);
    int32 Big = 0;
    EXPECT_TRUE(FParse::Value(Cmd, u"Big=", Big));
    // A value too large for int32 is clamped and still reported as found; the int64 read below
    // gets it in full.
    EXPECT_EQ(Big, MAX_int32);
    int64 Big64 = 0;
    EXPECT_TRUE(FParse::Value(Cmd, u"Big=", Big64));
    EXPECT_EQ(Big64, 99999999999ll);
    float Scale = 0.f;
    EXPECT_TRUE(FParse::Value(Cmd, u"Scale=", Scale));
    EXPECT_FLOAT_EQ(Scale, 0.75f);

    int32 Bad = 7;
    // The key is present, but abc is not a number, so the call fails and Bad keeps its 7.
    EXPECT_FALSE(FParse::Value(Cmd, u"Bad=", Bad));
    EXPECT_EQ(Bad, 7);
    float Missing = 2.f;
    EXPECT_FALSE(FParse::Value(Cmd, u"Missing=", Missing));
    EXPECT_FLOAT_EQ(Missing, 2.f);
}

TEST(Parse, BoolAndNameValues)
{
    const TCHAR* Cmd = u"-A=true -B=Off -C=1 -D=maybe -Map=L_Cube";
    bool Value = false;
    EXPECT_TRUE(FParse::Bool(Cmd, u"A=", Value));
    EXPECT_TRUE(Value);
    // Value is true at this point, so the check below proves that Off was written.
    EXPECT_TRUE(FParse::Value(Cmd, u"B=", Value));
    EXPECT_FALSE(Value);
    EXPECT_TRUE(FParse::Bool(Cmd, u"C=", Value));
    EXPECT_TRUE(Value);
    EXPECT_FALSE(FParse::Bool(Cmd, u"D=", Value));
    FName Map;
    EXPECT_TRUE(FParse::Value(Cmd, u"map=", Map));
    EXPECT_EQ(Map, FName(u"L_Cube"));
    TCHAR Buffer[4];
    // Four elements hold three characters and the terminator, so L_Cube is cut to L_C and the call
    // still succeeds.
    EXPECT_TRUE(FParse::Value(Cmd, u"Map=", Buffer, 4));
    EXPECT_EQ(ZE::ToUtf8(Buffer), "L_C");
}

TEST(Parse, TokenSplitsOnSpaceAndReadsQuotedTokensWhole)
{
    const TCHAR* Stream = u"  L_Cube -Input=\"my file.txt\" \"two words\" \"esc \\\"q\\\"\" last";
    std::vector<std::string> Tokens;
    FString Token;
    // Each call moves Stream past the token it read, and false at the end of the text stops the
    // loop.
    while (FParse::Token(Stream, Token, true))
    {
        Tokens.push_back(ZE::ToUtf8(Token));
    }
    // A token that starts with a quote loses its quotes, while quotes further inside a token are
    // kept.
    EXPECT_EQ(Tokens, (std::vector<std::string>{"L_Cube", "-Input=\"my file.txt\"", "two words", "esc \"q\"", "last"}));
    EXPECT_EQ(*Stream, u'\0');
}

TEST(CommandLine, SetGetAppendAndBuildFromArgs)
{
    // The command line is global, so it is copied here before Set replaces it and put back at the
    // end for other tests.
    const FString Saved(FCommandLine::Get());
    FCommandLine::Set(u"L_Cube -Seed=3");
    FCommandLine::Append(u" -Unpaced");
    EXPECT_EQ(ZE::ToUtf8(FCommandLine::Get()), "L_Cube -Seed=3 -Unpaced");
    EXPECT_TRUE(FCommandLine::IsInitialized());

    char Arg0[] = "zimble", Arg1[] = "L_Cube", Arg2[] = "-DataDir=/tmp/my dir", Arg3[] = "two words";
    char* Argv[] = {Arg0, Arg1, Arg2, Arg3};
    // The program name in Arg0 is dropped. For a switch with a spaced value the quotes go after
    // the equals sign, so that FParse::Value can read the whole path.
    const FString Built = FCommandLine::BuildFromArgV(nullptr, 4, Argv, u"-NullRHI");
    EXPECT_EQ(ZE::ToUtf8(Built), "L_Cube -DataDir=\"/tmp/my dir\" \"two words\" -NullRHI");
    FString DataDir;
    EXPECT_TRUE(FParse::Value(*Built, u"DataDir=", DataDir));
    EXPECT_EQ(ZE::ToUtf8(DataDir), "/tmp/my dir");
    FCommandLine::Set(*Saved);
}
