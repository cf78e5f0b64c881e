/*
 * Checks the free-function algorithms on small inputs with results worked out by hand. They take C
 * arrays, static arrays, views and maps as well as TArray, and sorting works in place on the
 * caller's storage. Searches return a pointer into the range, or null when nothing matches.
 */
#include "Core/Algo.h"
#include "Core/Array.h"
#include "Core/Map.h"
#include "Core/StaticArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct FScore
{
    std::string Name;
    int32 Points = 0;
};
} // namespace

TEST(Algo, SortBySortsOnAProjectionOfEachElement)
{
    TArray<FScore> Scores = {{"b", 20}, {"a", 30}, {"c", 10}};
    Algo::SortBy(Scores, &FScore::Points);
    EXPECT_EQ(Scores[0].Name, "c");
    // Descending by name gives c, b, a.
    Algo::SortBy(Scores, &FScore::Name, TGreater<>());
    EXPECT_EQ(Scores[0].Name, "c");
    EXPECT_EQ(Scores[2].Name, "a");

    // Equal projections keep their order under the stable form.
    TArray<FScore> Ties = {{"x", 1}, {"y", 0}, {"z", 1}, {"w", 0}};
    // Points are 1, 0, 1, 0, so y and w come first, then x and z, each pair in its original order.
    Algo::StableSortBy(Ties, [](const FScore& S) { return S.Points; });
    EXPECT_EQ(Ties[0].Name + Ties[1].Name + Ties[2].Name + Ties[3].Name, "ywxz");
}

TEST(Algo, SortWorksOnViewsStaticArraysAndCArrays)
{
    int32 Raw[] = {3, 1, 2};
    Algo::Sort(Raw);
    EXPECT_EQ(Raw[0], 1);

    TStaticArray<int32, 3> Fixed;
    Fixed[0] = 9;
    Algo::Sort(Fixed, TGreater<>());
    EXPECT_EQ(Fixed[0], 9);

    TArray<int32> Array = {5, 4, 3, 2, 1};
    // The slice covers 4, 3, 2 and writes through to the array; the outer 5 and 1 stay put.
    Algo::Sort(TArrayView<int32>(Array).Slice(1, 3));
    EXPECT_EQ(Array, (TArray<int32>{5, 2, 3, 4, 1}));

    Algo::Reverse(Array);
    EXPECT_EQ(Array, (TArray<int32>{1, 4, 3, 2, 5}));
}

TEST(Algo, SearchesAndFoldsOverRanges)
{
    TArray<int32> Array = {4, 9, 2, 9, 1};
    EXPECT_EQ(Algo::Find(Array, 9), &Array[1]);
    EXPECT_EQ(Algo::Find(Array, 7), nullptr);
    EXPECT_EQ(Algo::FindByPredicate(Array, [](int32 V) { return V < 3; }), &Array[2]);
    EXPECT_EQ(Algo::IndexOf(Array, 2), 2);
    EXPECT_TRUE(Algo::AnyOf(Array, [](int32 V) { return V > 8; }));
    EXPECT_FALSE(Algo::AllOf(Array, [](int32 V) { return V > 1; }));
    EXPECT_TRUE(Algo::NoneOf(Array, [](int32 V) { return V < 0; }));
    EXPECT_EQ(Algo::Count(Array, 9), 2u);
    EXPECT_EQ(Algo::CountIf(Array, [](int32 V) { return V % 2 == 0; }), 2u);
    EXPECT_EQ(Algo::Accumulate(Array, 0), 25);
    // The second argument seeds the fold: 1 * 4 * 9 * 2 * 9 * 1 = 648.
    EXPECT_EQ(Algo::Accumulate(Array, 1, [](int32 A, int32 B) { return A * B; }), 648);

    // Of equal extremes, the first is returned.
    EXPECT_EQ(Algo::MaxElement(Array), &Array[1]);
    EXPECT_EQ(Algo::MinElement(Array), &Array[4]);
    EXPECT_EQ(Algo::MaxElement(TArray<int32>()), nullptr);

    TMap<int32, int32> Map = {{1, 5}, {2, 7}};
    // A map's elements are its pairs, so the predicate sees key and value together.
    EXPECT_EQ(Algo::FindByPredicate(Map, [](const TPair<int32, int32>& P) { return P.Value == 7; })->Key, 2);
}
