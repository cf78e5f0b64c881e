/*
 * Checks how FName maps text to a name: comparison ignores case, the first registered spelling is
 * the one shown, and a trailing number can be held apart from its base text. Registered texts are
 * shared between FName objects, so the order in which texts are first interned decides some of the
 * results.
 */
#include "Core/Name.h"
#include "Core/Map.h"
#include "Core/StringConv.h"

#include <gtest/gtest.h>

TEST(Name, ComparesIgnoringCaseAndShowsTheFirstSpelling)
{
    const FName First(u"NameTest_FirstSpelling");
    const FName Second(u"NAMETEST_firstspelling");
    EXPECT_EQ(First, Second);
    EXPECT_EQ(GetTypeHash(First), GetTypeHash(Second));
    // Holds only if nothing registered this text earlier in the process, so keep it unique to this
    // test.
    EXPECT_EQ(ZE::ToUtf8(Second.ToString()), "NameTest_FirstSpelling");
    EXPECT_TRUE(First == u"nametest_FIRSTSPELLING");
    EXPECT_TRUE(First == "NameTest_FirstSpelling");
    EXPECT_FALSE(First == u"NameTest_Other");
    EXPECT_EQ(FName("NameTest_FirstSpelling"), First);
    EXPECT_EQ(FName(FString(u"nametest_firstspelling")), First);
}

TEST(Name, NoneIsTheEmptyName)
{
    EXPECT_TRUE(FName().IsNone());
    EXPECT_TRUE(FName(u"").IsNone());
    EXPECT_TRUE(FName(NAME_None).IsNone());
    EXPECT_EQ(FName(u"none"), NAME_None);
    EXPECT_EQ(ZE::ToUtf8(FName().ToString()), "None");
    // IsValid is not the opposite of IsNone: the empty name passes both.
    EXPECT_TRUE(FName().IsValid());
    EXPECT_FALSE(FName(u"x") == NAME_None);
}

TEST(Name, TheWholeStringIsTheName)
{
    const FName Numbered(u"NameTest_Socket_2");
    EXPECT_NE(Numbered, FName(u"NameTest_Socket"));
    EXPECT_EQ(ZE::ToUtf8(Numbered.ToString()), "NameTest_Socket_2");
    EXPECT_EQ(Numbered.GetNumber(), 0);
    const FName Spaced(u"Time Of Day?");
    EXPECT_EQ(ZE::ToUtf8(Spaced.ToString()), "Time Of Day?");
}

TEST(Name, FindDoesNotRegister)
{
    // An unknown text gives None. Registering this text anywhere else in the test program would
    // make the lookup succeed.
    EXPECT_TRUE(FName(u"NameTest_NeverAdded", FNAME_Find).IsNone());
    const FName Added(u"NameTest_Added");
    EXPECT_EQ(FName(u"NAMETEST_ADDED", FNAME_Find), Added);
}

TEST(Name, LexicalOrderIgnoresCase)
{
    const FName Apple(u"apple"), Banana(u"Banana"), Cherry(u"CHERRY");
    EXPECT_TRUE(Apple.LexicalLess(Banana));
    EXPECT_TRUE(Banana.LexicalLess(Cherry));
    EXPECT_FALSE(Cherry.LexicalLess(Apple));
    EXPECT_EQ(Apple.Compare(FName(u"APPLE")), 0);
    EXPECT_TRUE(Apple < Cherry);
}

TEST(Name, WorksAsAMapKey)
{
    TMap<FName, int32> Map;
    Map.Add(FName(u"Health"), 3);
    Map.Add(FName(u"HEALTH"), 4);
    // The keys differ only in case, so the second Add replaces 3 with 4.
    EXPECT_EQ(Map.Num(), 1);
    EXPECT_EQ(Map.FindRef(FName(u"health")), 4);
}

TEST(Name, NumberedNamesEqualTheSameTextMadeWhole)
{
    const FName Base(u"NameTest_Numbered");
    const FName Made(Base, 6);
    // The stored number is one above the suffix shown: 6 prints as _5, which leaves 0 to mean no
    // suffix.
    EXPECT_EQ(ZE::ToUtf8(Made.ToString()), "NameTest_Numbered_5");
    EXPECT_EQ(Made.GetNumber(), 6);
    EXPECT_EQ(std::u16string(Made.ZE_GetPlainChars()), u"NameTest_Numbered");
    EXPECT_EQ(FName(u"nametest_numbered_5"), Made);
    EXPECT_EQ(GetTypeHash(FName(u"NameTest_Numbered_5")), GetTypeHash(Made));
    EXPECT_EQ(FName(u"NameTest_Numbered_7", FNAME_Find), FName(Base, 8));
    EXPECT_NE(Made, Base);
    EXPECT_NE(Made, FName(Base, 7));
    EXPECT_EQ(FName(Base, 0), Base);
    EXPECT_TRUE(FName(FName(), 3).IsNone());
    // The outer number extends the full text of Made instead of replacing its 6, so 3 adds _2
    // after _5.
    EXPECT_EQ(ZE::ToUtf8(FName(Made, 3).ToString()), "NameTest_Numbered_5_2");

    // A text interned whole before any number of its base stays that one name.
    const FName Whole(u"NameTest_WholeFirst_3");
    const FName Again(FName(u"NameTest_WholeFirst"), 4);
    // Number 4 spells _3, which already exists as one whole name, so GetNumber gives 0 and not the
    // 4 passed in.
    EXPECT_EQ(Again, Whole);
    EXPECT_EQ(Again.GetNumber(), 0);
    // So does one interned after its base (in any case), and the base's other numbers stay numbers.
    const FName LaterBase(u"NameTest_WholeAfter");
    const FName LaterWhole(u"NAMETEST_WHOLEAFTER_2");
    EXPECT_EQ(FName(LaterBase, 3), LaterWhole);
    EXPECT_EQ(FName(LaterBase, 3).GetNumber(), 0);
    EXPECT_EQ(FName(LaterBase, 4).GetNumber(), 4);

    // Suffixes the engine never writes stay part of the whole text.
    for (const char16_t* Text : {u"NameTest_Numbered_05", u"NameTest_Numbered_", u"NameTest_Numbered_-1", u"NameTest_Numbered_99999999999"})
    {
        // The base is registered by now, so a split is possible. Reading _05 as 5 would print back
        // as _5 and lose the zero.
        const FName Name(Text);
        EXPECT_EQ(Name.GetNumber(), 0) << ZE::ToUtf8(FString(Text));
        EXPECT_EQ(Name.ToString(), FString(Text));
    }
}
