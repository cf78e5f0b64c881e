/*
 * Fixes the behaviour of the text layer: number parsing, character classes, FString comparison,
 * searching, cutting, splitting, formatting and UTF-8 conversion. Many tests walk a table of
 * inputs and expected results in one loop. A rule that runs through them is that == and searches
 * ignore ASCII case by default, while Equals, single-character searches and array delimiters match
 * exactly. Results therefore go through U8, because == would hide an error in case.
 */
#include "Core/String.h"
#include "Core/Char.h"
#include "Core/Map.h"
#include "Core/StringConv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// FString's == ignores case, so exact checks compare the UTF-8 bytes.
std::string U8(const FString& S)
{
    return ZE::ToUtf8(S);
}

// A vector of std::string lets one EXPECT_EQ compare all the pieces, their order and their number.
std::vector<std::string> U8(const TArray<FString>& Parts)
{
    std::vector<std::string> Out;
    for (const FString& P : Parts)
    {
        Out.push_back(ZE::ToUtf8(P));
    }
    return Out;
}
} // namespace

TEST(CString, AtoiReadsTheLeadingNumberAndTextAsZero)
{
    struct FCase
    {
        const TCHAR* Text;
        int32 Expected;
    };
    // Leading spaces and one sign are accepted and reading stops at the first other character, so
    // 12abc gives 12. Text without digits gives 0, and a number too large is held at MAX_int32.
    const FCase Cases[] = {
        {u"42", 42}, {u"  -7", -7}, {u"+3", 3}, {u"12abc", 12}, {u"abc", 0}, {u"", 0}, {u"-", 0}, {u"99999999999", MAX_int32},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(FCString::Atoi(C.Text), C.Expected) << ZE::ToUtf8(C.Text);
    }
    EXPECT_EQ(FCString::Atoi64(u"9000000000"), 9000000000ll);
    EXPECT_EQ(FCString::Strtoi(u"ff", nullptr, 16), 255);
    // Base 0 takes the base from the prefix, so 0x1A is read as hexadecimal 26.
    EXPECT_EQ(FCString::Strtoi(u"0x1A", nullptr, 0), 26);
}

TEST(CString, AtofReadsTheLeadingNumber)
{
    struct FCase
    {
        const TCHAR* Text;
        double Expected;
    };
    // As with Atoi, trailing text is ignored and no number means 0, but a fraction, an exponent
    // and a bare leading dot are understood.
    const FCase Cases[] = {{u"1.5", 1.5}, {u" -0.25x", -0.25}, {u"1e3", 1000.0}, {u".5", 0.5}, {u"+2", 2.0}, {u"abc", 0.0}, {u"", 0.0}};
    for (const FCase& C : Cases)
    {
        EXPECT_DOUBLE_EQ(FCString::Atod(C.Text), C.Expected) << ZE::ToUtf8(C.Text);
    }
    EXPECT_FLOAT_EQ(FCString::Atof(u"0.1"), 0.1f);
}

TEST(CString, IsNumericAcceptsOneSignDigitsAndOneDot)
{
    struct FCase
    {
        const TCHAR* Text;
        bool bExpected;
    };
    // Stricter than the parsers above: the whole text has to fit, with at least one digit, and
    // neither an exponent nor a space is allowed. A dot at either end of the digits is fine.
    const FCase Cases[] = {{u"12", true}, {u"-1.5", true}, {u"+.5", true},    {u"5.", true},   {u"", false},
                           {u"-", false}, {u".", false},   {u"1.2.3", false}, {u"1e5", false}, {u" 1", false}};
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(FCString::IsNumeric(C.Text), C.bExpected) << ZE::ToUtf8(C.Text);
    }
}

TEST(Char, ClassifiesLatinLettersButFoldsAsciiOnly)
{
    EXPECT_TRUE(FChar::IsAlpha(u'é'));
    EXPECT_TRUE(FChar::IsAlpha(u'œ'));
    // The multiplication sign sits in the middle of the accented Latin letters in Unicode, so a
    // plain range check would wrongly accept it.
    EXPECT_FALSE(FChar::IsAlpha(u'×'));
    EXPECT_EQ(FChar::ToUpper(u'a'), u'A');
    EXPECT_EQ(FChar::ToUpper(u'é'), u'é');
    EXPECT_TRUE(FChar::IsWhitespace(u'\t'));
    // The no-break space does not count as whitespace.
    EXPECT_FALSE(FChar::IsWhitespace(u'\u00A0'));
}

TEST(String, EqualityIgnoresCaseButEqualsDoesNot)
{
    const FString Hello(u"Hello");
    EXPECT_TRUE(Hello == u"HELLO");
    EXPECT_TRUE(Hello == FString(u"hello"));
    EXPECT_FALSE(Hello != u"hello");
    EXPECT_TRUE(u"hello" == Hello);
    EXPECT_FALSE(Hello.Equals(u"hello"));
    EXPECT_TRUE(Hello.Equals(u"hello", ESearchCase::IgnoreCase));
    EXPECT_TRUE(Hello.Equals(u"Hello"));
    // Ordering ignores case as well. By character code the capital B would come before the small
    // a.
    EXPECT_LT(FString(u"apple"), FString(u"BANANA"));
    EXPECT_LT(Hello.Compare(u"hello"), 0); // 'H' sorts before 'h'
    EXPECT_EQ(Hello.Compare(u"hello", ESearchCase::IgnoreCase), 0);
    // Only ASCII folds.
    EXPECT_FALSE(FString(u"été") == u"ÉTÉ");
    // Accented letters stay as they are when the case changes, in line with the comparison above.
    EXPECT_EQ(U8(FString(u"café").ToUpper()), "CAFé");
}

TEST(String, SearchesIgnoreCaseUnlessAskedNotTo)
{
    const FString S(u"The Quick Fox");
    EXPECT_TRUE(S.Contains(u"quick"));
    EXPECT_FALSE(S.Contains(u"quick", ESearchCase::CaseSensitive));
    EXPECT_TRUE(S.StartsWith(u"the"));
    EXPECT_FALSE(S.StartsWith(u"the", ESearchCase::CaseSensitive));
    EXPECT_TRUE(S.EndsWith(u"FOX"));
    EXPECT_FALSE(S.EndsWith(u"FOX", ESearchCase::CaseSensitive));
    EXPECT_EQ(S.Find(u"QUICK"), 4);
    EXPECT_EQ(S.Find(u"QUICK", ESearchCase::CaseSensitive), INDEX_NONE);
    // Empty text is contained in any string here, but it does not count as a prefix.
    EXPECT_FALSE(S.StartsWith(u""));
    EXPECT_TRUE(S.Contains(u""));
}

TEST(String, FindHonoursDirectionAndStartPosition)
{
    const FString S(u"a/b/c/d");
    EXPECT_EQ(S.Find(u"/"), 1);
    // The search begins at index 2, so the slash at 1 is passed over and the one at 3 is found.
    EXPECT_EQ(S.Find(u"/", ESearchCase::IgnoreCase, ESearchDir::FromStart, 2), 3);
    EXPECT_EQ(S.Find(u"/", ESearchCase::IgnoreCase, ESearchDir::FromEnd), 5);
    // From the end a match has to end by StartPosition.
    EXPECT_EQ(S.Find(u"/", ESearchCase::IgnoreCase, ESearchDir::FromEnd, 5), 3);
    EXPECT_EQ(S.Find(u"x"), INDEX_NONE);

    int32 Index = 0;
    EXPECT_TRUE(S.FindChar(u'/', Index));
    EXPECT_EQ(Index, 1);
    EXPECT_TRUE(S.FindLastChar(u'/', Index));
    EXPECT_EQ(Index, 5);
    // A failed search still writes the index, replacing the earlier 5 with INDEX_NONE.
    EXPECT_FALSE(S.FindChar(u'B', Index)); // characters match exactly
    EXPECT_EQ(Index, INDEX_NONE);
}

TEST(String, ReplaceIgnoresCase)
{
    const FString S(u"Hello hello HELLO");
    EXPECT_EQ(U8(S.Replace(u"hello", u"bye")), "bye bye bye");
    EXPECT_EQ(U8(S.Replace(u"hello", u"bye", ESearchCase::CaseSensitive)), "Hello bye HELLO");
    // Empty search text replaces nothing and returns the string as it was.
    EXPECT_EQ(U8(S.Replace(u"", u"x")), "Hello hello HELLO");

    FString T(u"aaa");
    // The first two letters become b and the one left over is too short to match, giving ba and a
    // count of 1.
    EXPECT_EQ(T.ReplaceInline(u"aa", u"b"), 1); // left to right, no overlap
    EXPECT_EQ(U8(T), "ba");
    T.ReplaceCharInline(u'a', u'c');
    EXPECT_EQ(U8(T), "bc");
}

TEST(String, HashesAsItComparesSoItWorksAsAMapKey)
{
    // Keys that compare equal must hash equal, or a map could keep Key and KEY as two entries.
    EXPECT_EQ(GetTypeHash(FString(u"Key")), GetTypeHash(FString(u"KEY")));
    TMap<FString, int32> Map;
    Map.Add(FString(u"Key"), 1);
    // This finds the first entry and overwrites its value, so the count stays 1 and the value
    // becomes 2.
    Map.Add(FString(u"KEY"), 2);
    EXPECT_EQ(Map.Num(), 1);
    ASSERT_NE(Map.Find(FString(u"key")), nullptr);
    EXPECT_EQ(*Map.Find(FString(u"key")), 2);
}

TEST(String, SubstringsClampToTheString)
{
    const FString S(u"abcdef");
    struct FCase
    {
        FString Actual;
        const char* Expected;
    };
    // Mid clips the requested range to the string: start -2 with count 4 covers -2 up to 2, of
    // which ab exists. Counts below zero give empty text, and counts that are too large stop at
    // the end.
    const FCase Cases[] = {
        {S.Mid(2), "cdef"},      {S.Mid(2, 2), "cd"},     {S.Mid(-2, 4), "ab"},   {S.Mid(4, 10), "ef"},     {S.Mid(10), ""},
        {S.Mid(1, -1), ""},      {S.Left(2), "ab"},       {S.Left(99), "abcdef"}, {S.Left(-1), ""},         {S.Right(2), "ef"},
        {S.Right(99), "abcdef"}, {S.LeftChop(2), "abcd"}, {S.LeftChop(9), ""},    {S.RightChop(2), "cdef"}, {S.RightChop(9), ""},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(U8(C.Actual), C.Expected);
    }
}

TEST(String, ParseIntoArrayCullsEmptyPiecesByDefault)
{
    struct FCase
    {
        const TCHAR* Text;
        const TCHAR* Delim;
        bool bCull;
        std::vector<std::string> Expected;
    };
    // Without culling, each delimiter yields a piece on both sides, so a,,b, gives four with an
    // empty one at the end. Empty text gives one empty piece, or none when culling.
    const FCase Cases[] = {
        {u"a,,b,", u",", true, {"a", "b"}},
        {u"a,,b,", u",", false, {"a", "", "b", ""}},
        {u"", u",", true, {}},
        {u"", u",", false, {""}},
        {u"one::two", u"::", true, {"one", "two"}},
        {u"A,a", u"A", false, {"", ",a"}}, // delimiters match case-sensitively
        {u"  ", u" ", true, {}},
    };
    for (const FCase& C : Cases)
    {
        TArray<FString> Out;
        // A leftover entry shows that the call clears the array before filling it.
        Out.Add(FString(u"stale"));
        const int32 N = FString(C.Text).ParseIntoArray(Out, C.Delim, C.bCull);
        EXPECT_EQ(N, Out.Num());
        EXPECT_EQ(U8(Out), C.Expected) << ZE::ToUtf8(C.Text);
    }

    TArray<FString> Out;
    FString(u"  a \t b\nc  ").ParseIntoArrayWS(Out);
    EXPECT_EQ(U8(Out), (std::vector<std::string>{"a", "b", "c"}));
    // The extra delimiter is added to whitespace, so the comma and space together make one break,
    // while the semicolon stays in the text.
    FString(u"a, b;c").ParseIntoArrayWS(Out, u",");
    EXPECT_EQ(U8(Out), (std::vector<std::string>{"a", "b;c"}));
    // A carriage return with a line feed counts as one line end. Passing false keeps the empty
    // line between l2 and l3.
    FString(u"l1\r\nl2\n\nl3").ParseIntoArrayLines(Out, false);
    EXPECT_EQ(U8(Out), (std::vector<std::string>{"l1", "l2", "", "l3"}));
}

TEST(String, SplitAtTheFirstOrLastMatch)
{
    const FString S(u"key=value=more");
    FString L, R;
    ASSERT_TRUE(S.Split(u"=", &L, &R));
    EXPECT_EQ(U8(L), "key");
    EXPECT_EQ(U8(R), "value=more");
    // Searching from the end cuts at the second equals sign, so the first one stays in the left
    // part.
    ASSERT_TRUE(S.Split(u"=", &L, &R, ESearchCase::IgnoreCase, ESearchDir::FromEnd));
    EXPECT_EQ(U8(L), "key=value");
    EXPECT_EQ(U8(R), "more");
    EXPECT_FALSE(S.Split(u"#", &L, &R));
    EXPECT_EQ(U8(L), "key=value"); // untouched on failure

    FString Self(u"a.b");
    // The output may be the string being split, so both halves must be worked out before anything
    // is written. A half that is not wanted may be null.
    ASSERT_TRUE(Self.Split(u".", &Self, nullptr));
    EXPECT_EQ(U8(Self), "a");
}

TEST(String, TrimPadReverseAndEdits)
{
    EXPECT_EQ(U8(FString(u" \t x y \n").TrimStartAndEnd()), "x y");
    EXPECT_EQ(U8(FString(u"  x ").TrimStart()), "x ");
    EXPECT_EQ(U8(FString(u"  x ").TrimEnd()), "  x");
    EXPECT_EQ(U8(FString(u"\"q\"").TrimQuotes()), "q");
    EXPECT_EQ(U8(FString(u"7").LeftPad(3)), "  7");
    EXPECT_EQ(U8(FString(u"7").RightPad(3)), "7  ");
    // Padding sets a minimum width and does not shorten longer text.
    EXPECT_EQ(U8(FString(u"long").LeftPad(2)), "long");
    EXPECT_EQ(U8(FString(u"abc").Reverse()), "cba");

    FString S(u"BP_Enemy_C");
    // Removal ignores case, so bp_ takes off BP_. The repeated suffix call below returns false
    // because _C has already gone.
    EXPECT_TRUE(S.RemoveFromStart(u"bp_"));
    EXPECT_TRUE(S.RemoveFromEnd(u"_C"));
    EXPECT_FALSE(S.RemoveFromEnd(u"_C"));
    EXPECT_EQ(U8(S), "Enemy");
    S.InsertAt(0, u'[');
    S.AppendChar(u']');
    // The text is [Enemy] at this point; removing two characters from index 1 drops En.
    S.RemoveAt(1, 2);
    EXPECT_EQ(U8(S), "[emy]");
    EXPECT_TRUE(FString(u"-1.5").IsNumeric());
    EXPECT_FALSE(FString().IsNumeric());
}

TEST(String, ConcatenatesWithStringsCharactersAndPaths)
{
    FString S = FString(u"a") + u"b" + u'c';
    S += u'd';
    S += u"e";
    S += FString(u"f");
    EXPECT_EQ(U8(u"<" + S + u">"), "<abcdef>");
    EXPECT_EQ(U8(FString(u"a") / u"b"), "a/b");
    // The path operator leaves one slash between the parts even when both bring their own, and an
    // empty left side adds none.
    EXPECT_EQ(U8(FString(u"a/") / u"/b"), "a/b");
    EXPECT_EQ(U8(FString() / u"b"), "b");
    EXPECT_EQ(U8(FString::Join(TArray<FString>{FString(u"x"), FString(u"y"), FString(u"z")}, u", ")), "x, y, z");
    EXPECT_EQ(U8(FString::ChrN(3, u'-')), "---");
    EXPECT_EQ(U8(FString::FromInt(-12)), "-12");

    FString Moved(u"kept");
    FString Target(std::move(Moved));
    // Moving from a string leaves it empty, which this type promises beyond what the standard
    // library does for its own strings.
    EXPECT_TRUE(Moved.IsEmpty());
    EXPECT_EQ(U8(Target), "kept");
}

TEST(String, OneTcharPerShownCharacter)
{
    const FString S("Gâteau été");
    // The narrow literal is decoded from UTF-8, so the three accented letters count once each
    // although they take two bytes.
    EXPECT_EQ(S.Len(), 10);
    EXPECT_EQ(S[1], u'â');
    EXPECT_TRUE(S.Equals(u"Gâteau été"));
    EXPECT_EQ(S.GetCharArray().Num(), 11); // with the terminator
    EXPECT_EQ((*S)[S.Len()], u'\0');
}

TEST(String, PrintfFollowsCFormats)
{
    const FString Name(u"Tavio");
    struct FCase
    {
        FString Actual;
        const char* Expected;
    };
    // The arguments carry their own types, so %d prints a full int64 without a length prefix,
    // while -1 under %u wraps to 4294967295. Width and precision count characters and not bytes:
    // été padded to 7 gets four spaces. Null text prints as (null), and a narrow string is read as
    // UTF-8.
    const FCase Cases[] = {
        {FString::Printf(u"%d", 42), "42"},
        {FString::Printf(u"%i|%d", -5, int64(-9000000000)), "-5|-9000000000"},
        {FString::Printf(u"%u", 7u), "7"},
        {FString::Printf(u"%u", -1), "4294967295"},
        {FString::Printf(u"%x %X", 255, 255u), "ff FF"},
        {FString::Printf(u"%02d:%02d", 5, 30), "05:30"},
        {FString::Printf(u"%-4d|%4d", 7, 7), "7   |   7"},
        {FString::Printf(u"%f", 1.5), "1.500000"},
        {FString::Printf(u"%.1f", 2.26f), "2.3"},
        {FString::Printf(u"%5.2f", 3.14159), " 3.14"},
        {FString::Printf(u"%+d", 3), "+3"},
        {FString::Printf(u"%e", 12345.678), "1.234568e+04"},
        {FString::Printf(u"%g", 0.0001), "0.0001"},
        {FString::Printf(u"%lld %llu", -1ll, 18446744073709551615ull), "-1 18446744073709551615"},
        {FString::Printf(u"%s!", *Name), "Tavio!"},
        {FString::Printf(u"[%7s][%-7s][%.2s]", u"été", u"été", *Name), "[    été][été    ][Ta]"},
        {FString::Printf(u"%c%c", u'é', u'x'), "éx"},
        {FString::Printf(u"100%%"), "100%"},
        {FString::Printf(u"%s", static_cast<const TCHAR*>(nullptr)), "(null)"},
        {FString::Printf(u"%*d", 4, 1), "   1"},
        {FString::Printf(u"%s", "utf8 é"), "utf8 é"},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(U8(C.Actual), C.Expected);
    }
}

TEST(String, PrintfLeavesAnUnfilledSpecifierAsWritten)
{
    // A specifier without an argument stays in the output, so a mistake in a format shows up as
    // text.
    EXPECT_EQ(U8(FString::Printf(u"%d and %d", 1)), "1 and %d");
    // %s accepts a number and prints it, but the reverse fails: text given to %d leaves the
    // specifier standing.
    EXPECT_EQ(U8(FString::Printf(u"%s", 3)), "3");
    EXPECT_EQ(U8(FString::Printf(u"%d", u"text")), "%d");
    EXPECT_EQ(U8(FString::Printf(u"ends with %")), "ends with %");
}

TEST(String, SanitizeFloatKeepsTheDigitsThatMatter)
{
    struct FCase
    {
        double Value;
        int32 MinDigits;
        const char* Expected;
    };
    // MinDigits is a lower limit: 1.0 with 3 is padded to 1.000, while 1.25 with 0 keeps both
    // digits. The float 0.1 widened to double is slightly off 0.1, yet prints without the stray
    // digits.
    const FCase Cases[] = {
        {1.0, 1, "1.0"},   {1.5, 1, "1.5"}, {double(0.1f), 1, "0.1"}, {-2.0, 1, "-2.0"},
        {1.25, 0, "1.25"}, {3.0, 0, "3"},   {1.0, 3, "1.000"},        {1234567.0, 1, "1234567.0"},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(U8(FString::SanitizeFloat(C.Value, C.MinDigits)), C.Expected);
    }
}

TEST(String, LexParsesWholeValuesOnly)
{
    int32 I = -1;
    // Spaces around the number are allowed, unlike other trailing text, which makes the parse
    // fail.
    EXPECT_TRUE(LexTryParseString(I, u" 42 "));
    EXPECT_EQ(I, 42);
    EXPECT_FALSE(LexTryParseString(I, u"42x"));
    EXPECT_FALSE(LexTryParseString(I, u""));
    // Too large for 32 bits, so it is refused where Atoi would clamp. The check below shows that
    // failed parses leave the earlier 42 in place.
    EXPECT_FALSE(LexTryParseString(I, u"5000000000"));
    EXPECT_EQ(I, 42);
    uint8 Small = 0;
    // The limit follows the target type: 255 is the highest value a uint8 can hold.
    EXPECT_FALSE(LexTryParseString(Small, u"256"));
    float F = 0.f;
    EXPECT_TRUE(LexTryParseString(F, u"-0.5"));
    EXPECT_FLOAT_EQ(F, -0.5f);
    bool B = false;
    EXPECT_TRUE(LexTryParseString(B, u"Yes"));
    EXPECT_TRUE(B);
    EXPECT_FALSE(LexTryParseString(B, u"maybe"));
    EXPECT_EQ(U8(LexToString(true)), "true");
    EXPECT_EQ(U8(LexToString(uint64(7))), "7");
}

TEST(StringConv, Utf8RoundTripsAccentsAndAstralCharacters)
{
    const std::string Source = "Gâteau à 3 bougies \xF0\x9F\x8E\x82"; // ends with a cake emoji
    const FString Wide = ZE::FromUtf8(Source);
    // Nineteen characters come before the emoji, whose four bytes become two TCHARs, making 21.
    EXPECT_EQ(Wide.Len(), 21); // the emoji takes a surrogate pair
    EXPECT_EQ(ZE::ToUtf8(Wide), Source);
    EXPECT_STREQ(TCHAR_TO_UTF8(*Wide), Source.c_str());
    EXPECT_TRUE(FString(UTF8_TO_TCHAR("été")).Equals(u"été"));
    // Malformed bytes become U+FFFD and decoding carries on.
    EXPECT_TRUE(ZE::FromUtf8("a\xC3(b").Equals(u"a\uFFFD(b"));
    // The byte 0xFF cannot occur in UTF-8 and is replaced by itself. In the case above, 0xC3 lacks
    // its second byte, so it alone is replaced and the bracket after it survives.
    EXPECT_TRUE(ZE::FromUtf8("\xFF").Equals(u"\uFFFD"));
    // Half a surrogate pair has no valid UTF-8 form, so the three bytes of U+FFFD stand in for it
    // and the x is kept.
    EXPECT_EQ(ZE::ToUtf8(FString(u"\xD800x")), "\xEF\xBF\xBDx");
}
