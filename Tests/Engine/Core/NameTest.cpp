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
    EXPECT_EQ(Map.Num(), 1);
    EXPECT_EQ(Map.FindRef(FName(u"health")), 4);
}
