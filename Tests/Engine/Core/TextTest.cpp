/*
 * Checks display texts from creation to output: source, namespace and key, pattern formatting,
 * number and percent formatting, case mapping, comparison, joining and trimming. Most tests build
 * a text, turn it into a UTF-8 string through one helper and compare that with a literal. Numbers
 * given as format arguments get the same grouping and rounding as the direct number calls, so a
 * change to the number defaults shows up in the format tests as well.
 */
#include "Core/Text.h"
#include "Core/StringConv.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Returns a std::string so that a comparison with a char literal goes by content and not by
// pointer, and a failure prints readable text.
std::string U8(const FText& T)
{
    return ZE::ToUtf8(T.ToString());
}
} // namespace

// LOCTEXT picks this macro up where it is expanded, so it has to be defined before the first use;
// the first test expects its value back as the namespace.
#define LOCTEXT_NAMESPACE "ZimbleTextTest"

TEST(Text, ShowsTheSourceAndKeepsNamespaceAndKey)
{
    const FText Loc = LOCTEXT("DefaultTitle", "Joyeux oriflune Tavio !");
    EXPECT_EQ(U8(Loc), "Joyeux oriflune Tavio !");
    EXPECT_EQ(ZE::ToUtf8(FTextInspector::GetNamespace(Loc).GetValue()), "ZimbleTextTest");
    EXPECT_EQ(ZE::ToUtf8(FTextInspector::GetKey(Loc).GetValue()), "DefaultTitle");

    const FText Ns = NSLOCTEXT("Zimble", "DefaultWeaponName", "Arme");
    EXPECT_EQ(ZE::ToUtf8(FTextInspector::GetNamespace(Ns).GetValue()), "Zimble");
    EXPECT_EQ(U8(Ns), "Arme");

    // A text made from a plain string has no key, and a default text has no namespace; both
    // lookups answer with an unset optional, so test IsSet before calling GetValue on such texts.
    const FText Plain = FText::FromString(FString(u"libre"));
    EXPECT_FALSE(FTextInspector::GetKey(Plain).IsSet());
    EXPECT_FALSE(FTextInspector::GetNamespace(FText()).IsSet());
    EXPECT_TRUE(FText().IsEmpty());
    EXPECT_TRUE(FText::GetEmpty().IsEmpty());
    EXPECT_TRUE(FText::FromString(FString(u" \t")).IsEmptyOrWhitespace());
    // A name spelt nowhere else, since a name keeps the first spelling the program made.
    EXPECT_EQ(U8(FText::FromName(FName(u"Hero Of Crumbs"))), "Hero Of Crumbs");
}

TEST(Text, FormatFillsOrderedArgumentsAndLeavesMissingOnesAsWritten)
{
    const FText Boss = LOCTEXT("BossName", "Gâteau géant");
    struct FCase
    {
        FText Actual;
        const char* Expected;
    };
    // Indices may repeat and come in any order: with Boss, 3 and 1, "{1}" is 3 both times and
    // "{2}" is 1. A placeholder without a matching argument stays as written, and so does a name
    // when the arguments are ordered. A backtick makes the next brace literal. In "{0 {0}" the
    // first brace meets another opening brace before it closes, so it stays as text and the second
    // placeholder is filled, giving "{0 7".
    const FCase Cases[] = {
        {FText::Format(LOCTEXT("FeedBossDefeated", "{0} vaincu ! ({1}/{2})"), Boss, 2, 5), "Gâteau géant vaincu ! (2/5)"},
        {FText::Format(LOCTEXT("LockedFace", "{0} : {1} boss ({2}/{1})"), Boss, 3, 1), "Gâteau géant : 3 boss (1/3)"},
        {FText::Format(LOCTEXT("Missing", "{0} et {3}"), 1), "1 et {3}"},
        {FText::Format(LOCTEXT("NoArgs", "{0} reste")), "{0} reste"},
        {FText::Format(LOCTEXT("Named", "{Name} seul"), 1), "{Name} seul"},
        {FText::Format(LOCTEXT("Grouped", "{0} pièces"), 12345), "12,345 pièces"},
        {FText::Format(LOCTEXT("Float", "{0} s"), 1.5f), "1.5 s"},
        {FText::Format(LOCTEXT("Double", "{0}"), 0.12345), "0.123"},
        {FText::Format(LOCTEXT("Escaped", "`{0`} = {0}"), 7), "{0} = 7"},
        {FText::Format(LOCTEXT("Open", "{0 {0}"), 7), "{0 7"},
        {FText::Format(LOCTEXT("Unsigned", "{0}"), uint64(1000000)), "1,000,000"},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(U8(C.Actual), C.Expected);
    }

    // A list built at run time follows the same index rule: "{1}{0}" takes the second entry, -3,
    // ahead of the first.
    FFormatOrderedArguments Ordered;
    Ordered.Add(FText::FromString(FString(u"a")));
    Ordered.Add(-3);
    EXPECT_EQ(U8(FText::Format(FText::FromString(FString(u"{1}{0}")), Ordered)), "-3a");
}

TEST(Text, FormatFillsNamedArguments)
{
    // Lookup is by name here, so the order of the Add calls does not matter; "{Other}" has no
    // entry and stays as written.
    FFormatNamedArguments Args;
    Args.Add(FString(u"Hero"), LOCTEXT("HeroName", "Tavio"));
    Args.Add(FString(u"Count"), 1200);
    EXPECT_EQ(U8(FText::Format(LOCTEXT("Welcome", "{Hero} a {Count} points, {Other}"), Args)), "Tavio a 1,200 points, {Other}");
    // Names and values alternate in the argument list, and the values may differ in type.
    EXPECT_EQ(U8(FText::FormatNamed(LOCTEXT("Pair", "{A}-{B}"), TEXT("A"), 1, TEXT("B"), LOCTEXT("Bee", "b"))), "1-b");
    // A formatted text is generated, so it has no key of its own.
    EXPECT_FALSE(FTextInspector::GetKey(FText::Format(LOCTEXT("Plain", "x"), Args)).IsSet());
}

TEST(Text, AsNumberGroupsAndRoundsHalfToEven)
{
    struct FCase
    {
        FText Actual;
        const char* Expected;
    };
    // By default at most three decimals are kept and trailing zeros are dropped, so 2.0 gives "2".
    // The short decimals commented as halves have no exact binary form, so the expected results
    // hold only if the tie is judged on the decimal value and not on the stored bits. Rounding can
    // carry through the whole number: 999.9996 becomes 1000 and gains a separator. MIN_int64 is
    // listed because its magnitude does not fit in an int64, so plain negation would overflow.
    const FCase Cases[] = {
        {FText::AsNumber(0), "0"},
        {FText::AsNumber(999), "999"},
        {FText::AsNumber(1000), "1,000"},
        {FText::AsNumber(1234567), "1,234,567"},
        {FText::AsNumber(-1234), "-1,234"},
        {FText::AsNumber(MIN_int64), "-9,223,372,036,854,775,808"},
        {FText::AsNumber(1234.5678), "1,234.568"},
        {FText::AsNumber(1.5), "1.5"},
        {FText::AsNumber(2.0), "2"},
        {FText::AsNumber(0.1f), "0.1"},
        {FText::AsNumber(0.0005), "0"},      // half, 0 is even
        {FText::AsNumber(0.0015), "0.002"},  // half, 1 is odd
        {FText::AsNumber(0.0025), "0.002"},  // half, 2 is even
        {FText::AsNumber(0.00251), "0.003"}, // above half
        {FText::AsNumber(2.675), "2.675"},
        {FText::AsNumber(-0.0005), "0"}, // no "-0"
        {FText::AsNumber(-1.0005), "-1"},
        {FText::AsNumber(999.9996), "1,000"},
        {FText::AsNumber(1e21), "1,000,000,000,000,000,000,000"},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(U8(C.Actual), C.Expected);
    }
}

TEST(Text, AsNumberFollowsItsOptions)
{
    // Value is generic so that integers and doubles reach AsNumber with their own type. A
    // temporary options object passed in lives until the end of the calling expression, so taking
    // its address here is valid.
    auto With = [](auto Value, const FNumberFormattingOptions& Options) { return U8(FText::AsNumber(Value, &Options)); };
    const FNumberFormattingOptions WholeNumbers = FNumberFormattingOptions().SetMaximumFractionalDigits(0);
    // Half to even is still the default mode with no decimals: 2.5 goes down to 2 and 3.5 goes up
    // to 4.
    EXPECT_EQ(With(2.5, WholeNumbers), "2");
    EXPECT_EQ(With(3.5, WholeNumbers), "4");
    EXPECT_EQ(With(-2.5, WholeNumbers), "-2");
    EXPECT_EQ(With(0.5, WholeNumbers), "0");
    // Each rounding case starts from a copy, so the shared WholeNumbers keeps the default mode for
    // the others.
    EXPECT_EQ(With(2.5, FNumberFormattingOptions(WholeNumbers).SetRoundingMode(ERoundingMode::HalfFromZero)), "3");
    EXPECT_EQ(With(-2.5, FNumberFormattingOptions(WholeNumbers).SetRoundingMode(ERoundingMode::HalfFromZero)), "-3");
    EXPECT_EQ(With(2.5, FNumberFormattingOptions(WholeNumbers).SetRoundingMode(ERoundingMode::HalfToZero)), "2");
    EXPECT_EQ(With(1.99, FNumberFormattingOptions(WholeNumbers).SetRoundingMode(ERoundingMode::ToZero)), "1");
    EXPECT_EQ(With(1.01, FNumberFormattingOptions(WholeNumbers).SetRoundingMode(ERoundingMode::FromZero)), "2");
    // A negative value tells the directed modes from the zero-based ones: below -1.5 lies -2,
    // above it lies -1.
    EXPECT_EQ(With(-1.5, FNumberFormattingOptions(WholeNumbers).SetRoundingMode(ERoundingMode::ToNegativeInfinity)), "-2");
    EXPECT_EQ(With(-1.5, FNumberFormattingOptions(WholeNumbers).SetRoundingMode(ERoundingMode::ToPositiveInfinity)), "-1");

    EXPECT_EQ(With(1234567, FNumberFormattingOptions().SetUseGrouping(false)), "1234567");
    EXPECT_EQ(With(1234567, FNumberFormattingOptions::DefaultNoGrouping()), "1234567");
    EXPECT_EQ(With(5, FNumberFormattingOptions().SetMinimumIntegralDigits(2)), "05");
    // The limit drops the leading digits and keeps the lowest ones, so the printed number is no
    // longer the value passed in.
    EXPECT_EQ(With(1234, FNumberFormattingOptions().SetMaximumIntegralDigits(2)), "34");
    EXPECT_EQ(With(1.5, FNumberFormattingOptions().SetMinimumFractionalDigits(2)), "1.50");
    EXPECT_EQ(With(7, FNumberFormattingOptions().SetMinimumFractionalDigits(1)), "7.0");
    EXPECT_EQ(With(3.14159, FNumberFormattingOptions().SetMaximumFractionalDigits(1)), "3.1");
    EXPECT_EQ(With(5, FNumberFormattingOptions().SetAlwaysSign(true)), "+5");
    // With a minimum of zero integral digits, a zero whole part is left out altogether.
    EXPECT_EQ(With(0.25, FNumberFormattingOptions().SetMinimumIntegralDigits(0)), ".25");
}

TEST(Text, AsPercentScalesByAHundred)
{
    EXPECT_EQ(U8(FText::AsPercent(0.5)), "50%");
    EXPECT_EQ(U8(FText::AsPercent(0.1234)), "12.34%");
    // Grouping applies after the scaling: 12.5 becomes 1250, then "1,250%".
    EXPECT_EQ(U8(FText::AsPercent(12.5f)), "1,250%");
    const FNumberFormattingOptions Whole = FNumberFormattingOptions().SetMaximumFractionalDigits(0);
    // 0.125 scales to 12.5, a tie, and the even neighbour 12 wins.
    EXPECT_EQ(U8(FText::AsPercent(0.125, &Whole)), "12%");
}

TEST(Text, CaseMappingCoversLatin1AndExtendedA)
{
    // Mapping can change the length, as "ß" becomes "SS", so it cannot be done in place one
    // character at a time. It can also leave the Latin-1 block: the capital of "ÿ" lies in Latin
    // Extended-A.
    const FText Mixed = FText::FromString(FString("crème brûlée, œuf, ÿ, straße, łódź, ĳ, ı"));
    EXPECT_EQ(U8(Mixed.ToUpper()), "CRÈME BRÛLÉE, ŒUF, Ÿ, STRASSE, ŁÓDŹ, Ĳ, I");
    // The multiplication sign sits among the Latin-1 capitals but has no case, so a plain offset
    // over that range would corrupt it; the division sign below is the same trap among the small
    // letters.
    EXPECT_EQ(U8(FText::FromString(FString("ÉTÉ ŒIL Ÿ ŁÓDŹ À ×")).ToLower()), "été œil ÿ łódź à ×");
    // The micro sign has the Greek capital mu as its upper case, which lies outside both blocks.
    EXPECT_EQ(U8(FText::FromString(FString("÷ 1 µ")).ToUpper()), "÷ 1 Μ");
}

TEST(Text, ComparisonIsCaseSensitiveUnlessCaseIgnored)
{
    const FText Upper = FText::FromString(FString("ÉTÉ"));
    const FText Lower = FText::FromString(FString("été"));
    EXPECT_FALSE(Upper.EqualTo(Lower));
    EXPECT_TRUE(Upper.EqualToCaseIgnored(Lower));
    // Equality here needs the "ß" to "SS" expansion, so comparing lengths first would give a wrong
    // answer.
    EXPECT_TRUE(FText::FromString(FString("STRASSE")).EqualToCaseIgnored(FText::FromString(FString("straße"))));
    EXPECT_TRUE(Lower.EqualTo(FText::FromString(FString("été"))));
    // Equal content is not enough for identity: two texts made separately differ, while a copy is
    // identical to its source.
    EXPECT_FALSE(Lower.IdenticalTo(FText::FromString(FString("été"))));
    const FText Copy = Lower;
    EXPECT_TRUE(Copy.IdenticalTo(Lower));
}

TEST(Text, JoinAndTrim)
{
    TArray<FText> Lines;
    Lines.Add(LOCTEXT("L1", "un"));
    Lines.Add(LOCTEXT("L2", "deux"));
    EXPECT_EQ(U8(FText::Join(FText::FromString(FString(u"\n")), Lines)), "un\ndeux");
    // The separator goes between entries, so an empty list gives an empty text and not a lone
    // separator.
    EXPECT_EQ(U8(FText::Join(FText::FromString(FString(u", ")), TArray<FText>())), "");
    EXPECT_EQ(U8(FText::TrimPrecedingAndTrailing(FText::FromString(FString(u"  x  ")))), "x");
}

#undef LOCTEXT_NAMESPACE
