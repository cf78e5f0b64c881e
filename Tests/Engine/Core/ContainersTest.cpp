/*
 * Pins down the behaviour of the array, view, set, map and static array containers: element order,
 * capacity, lookups, fatal checks and element lifetime. Most tests build a small container, change
 * it and copy it into a standard vector, so that a comparison covers contents and iteration order
 * at once. Larger runs compare against standard algorithms or a plain model instead. The lifetime
 * tests share a static count of live elements, which their fixture resets before each test and
 * expects to be zero afterwards.
 */
#include "Core/Array.h"
#include "Core/Map.h"
#include "Core/Set.h"
#include "Core/StaticArray.h"
#include "Core/UniquePtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Copies in iteration order, so comparing the result also checks order. Elements convert to int32
// implicitly, which lets FTracked through by way of its conversion operator.
template <typename ContainerType> std::vector<int32> ToVector(const ContainerType& Container)
{
    std::vector<int32> Result;
    for (const auto& Element : Container)
    {
        Result.push_back(Element);
    }
    return Result;
}

template <typename MapType> std::vector<std::pair<int32, int32>> PairsOf(const MapType& Map)
{
    std::vector<std::pair<int32, int32>> Result;
    for (const auto& [Key, Value] : Map)
    {
        Result.emplace_back(Key, Value);
    }
    return Result;
}

// Counts live instances, so a container that forgets a destructor or runs one
// twice shows up as a wrong count.
struct FTracked
{
    // Shared by all instances, temporaries included. Constructors raise it and the destructor
    // lowers it; assignment leaves it alone because no object starts or ends there.
    static inline int32 Live = 0;
    int32 Value = 0;

    // Implicit on purpose of use: calls such as Add(1) and lists such as {1, 2, 3} build tracked
    // elements from plain integers.
    FTracked(int32 InValue = 0) : Value(InValue) { ++Live; }
    FTracked(const FTracked& Other) : Value(Other.Value) { ++Live; }
    // The source stays alive and counted until its own destructor runs. Its value becomes -1, so
    // an element read after being moved from shows up in a comparison.
    FTracked(FTracked&& Other) noexcept : Value(Other.Value)
    {
        ++Live;
        Other.Value = -1;
    }
    FTracked& operator=(const FTracked&) = default;
    // Moving an element onto itself leaves -1, so a container that shuffles a slot into the same
    // slot gives a visibly wrong value.
    FTracked& operator=(FTracked&& Other) noexcept
    {
        Value = Other.Value;
        Other.Value = -1;
        return *this;
    }
    ~FTracked() { --Live; }

    operator int32() const { return Value; }
    bool operator==(const FTracked& Other) const { return Value == Other.Value; }
};

uint32 GetTypeHash(const FTracked& Tracked)
{
    return ::GetTypeHash(Tracked.Value);
}

class ContainerLifetime : public testing::Test
{
protected:
    // The count is static and would otherwise carry a failed test's leftovers into the next one.
    void SetUp() override { FTracked::Live = 0; }
    void TearDown() override { EXPECT_EQ(FTracked::Live, 0) << "elements leaked or destroyed twice"; }
};

// Declared with members whose element type is still incomplete.
struct FTreeNode
{
    int32 Value = 0;
    TArray<FTreeNode> Children;
    TMap<int32, FTreeNode> ByName;
    TSet<FTreeNode*> Links;
};

// A key type from another namespace whose hash and equality ignore ASCII case,
// like the engine's strings: the containers must find both by ADL.
namespace Keys
{
struct FNoCaseKey
{
    std::string Text;

    static char Lower(char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C; }
    bool operator==(const FNoCaseKey& Other) const
    {
        // The four-iterator form also compares lengths, so a key that is a prefix of another is
        // not equal to it.
        return std::equal(Text.begin(), Text.end(), Other.Text.begin(), Other.Text.end(),
                          [](char A, char B) { return Lower(A) == Lower(B); });
    }
};

// Folds case with the same Lower as equality does. Keys that compare equal must hash equal, or
// "Alpha" and "ALPHA" could land in different buckets and both be stored.
uint32 GetTypeHash(const FNoCaseKey& Key)
{
    uint32 Hash = 0;
    for (char C : Key.Text)
    {
        Hash = HashCombine(Hash, ::GetTypeHash(FNoCaseKey::Lower(C)));
    }
    return Hash;
}
} // namespace Keys

enum class EColour : uint8
{
    Red,
    Green,
    Blue
};
} // namespace

// ---- TArray ------------------------------------------------------------------

TEST(TArray, AddInsertAndAppendPlaceElements)
{
    TArray<int32> Array;
    EXPECT_EQ(Array.Add(10), 0);
    EXPECT_EQ(Array.Emplace(20), 1);
    EXPECT_EQ(Array.Insert(5, 0), 0);
    // The array goes from 5, 10, 20 to 5, 10, 7, 8, 20. AddUnique(20) below therefore reports the
    // existing index 4, while 50 is new and lands at 7.
    Array.Insert({7, 8}, 2);
    Array.Append({30, 40});
    EXPECT_EQ(Array.AddUnique(20), 4);
    EXPECT_EQ(Array.AddUnique(50), 7);
    // Returns the index of the first of the two new elements.
    EXPECT_EQ(Array.AddDefaulted(2), 8);
    EXPECT_EQ(ToVector(Array), (std::vector<int32>{5, 10, 7, 8, 20, 30, 40, 50, 0, 0}));
    EXPECT_EQ(Array.Last(), 0);
    // The argument counts back from the end: with 10 elements, Last(2) is index 7.
    EXPECT_EQ(Array.Last(2), 50);
    EXPECT_EQ(Array.Pop(), 0);
    EXPECT_EQ(Array.Num(), 9);
}

TEST(TArray, RemoveAtKeepsOrderWhileRemoveAtSwapFillsFromTheEnd)
{
    struct FCase
    {
        const char* Name;
        std::function<void(TArray<int32>&)> Remove;
        std::vector<int32> Expected;
    };
    // RemoveAt closes the gap by shifting; RemoveAtSwap fills it from the tail. Removing two at
    // index 1 pulls in 5 and 6. Removing two at index 4 leaves just the 6 behind the gap, so one
    // element moves instead of two.
    const FCase Cases[] = {
        {"RemoveAt one", [](TArray<int32>& A) { A.RemoveAt(1); }, {0, 2, 3, 4, 5, 6}},
        {"RemoveAt range", [](TArray<int32>& A) { A.RemoveAt(1, 3); }, {0, 4, 5, 6}},
        {"RemoveAtSwap one", [](TArray<int32>& A) { A.RemoveAtSwap(1); }, {0, 6, 2, 3, 4, 5}},
        {"RemoveAtSwap range", [](TArray<int32>& A) { A.RemoveAtSwap(1, 2); }, {0, 5, 6, 3, 4}},
        {"RemoveAtSwap range near end", [](TArray<int32>& A) { A.RemoveAtSwap(4, 2); }, {0, 1, 2, 3, 6}},
        {"RemoveAtSwap last", [](TArray<int32>& A) { A.RemoveAtSwap(6); }, {0, 1, 2, 3, 4, 5}},
        {"RemoveAt with shrinking flag", [](TArray<int32>& A) { A.RemoveAt(0, 1, EAllowShrinking::No); }, {1, 2, 3, 4, 5, 6}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        TArray<int32> Array = {0, 1, 2, 3, 4, 5, 6};
        Case.Remove(Array);
        EXPECT_EQ(ToVector(Array), Case.Expected);
    }
}

TEST(TArray, RemoveTakesEveryEqualElementAndReturnsTheCount)
{
    TArray<int32> Array = {1, 2, 1, 3, 1};
    EXPECT_EQ(Array.Remove(1), 3);
    EXPECT_EQ(ToVector(Array), (std::vector<int32>{2, 3}));
    EXPECT_EQ(Array.Remove(9), 0);

    TArray<int32> Single = {4, 5, 4};
    // Takes the first match and leaves the later 4 in place.
    EXPECT_EQ(Single.RemoveSingle(4), 1);
    EXPECT_EQ(ToVector(Single), (std::vector<int32>{5, 4}));

    // The argument may be one of the elements being removed.
    TArray<int32> Aliased = {7, 8, 7};
    // The argument refers to slot 0. Once 8 slides into that slot the reference reads 8, so
    // comparing through it would miss the last 7; the value has to survive the compaction.
    EXPECT_EQ(Aliased.Remove(Aliased[0]), 2);
    EXPECT_EQ(ToVector(Aliased), (std::vector<int32>{8}));

    TArray<int32> Swapped = {1, 2, 1, 3};
    EXPECT_EQ(Swapped.RemoveSwap(1), 2);
    EXPECT_EQ(Swapped.Num(), 2);
    // Swapping does not keep order, so membership is checked rather than position.
    EXPECT_TRUE(Swapped.Contains(2) && Swapped.Contains(3));

    TArray<int32> Odd = {1, 2, 3, 4, 5};
    EXPECT_EQ(Odd.RemoveAll([](int32 V) { return V % 2 == 1; }), 3);
    EXPECT_EQ(ToVector(Odd), (std::vector<int32>{2, 4}));
}

TEST(TArray, ResetAndSetNumKeepCapacityWhileEmptyAndShrinkRelease)
{
    TArray<int32> Array;
    Array.SetNum(100);
    // Taken from the array, since growth may reserve more than the 100 elements asked for.
    const int32 Capacity = Array.Max();
    const int32* Storage = Array.GetData();

    Array.Reset();
    EXPECT_EQ(Array.Num(), 0);
    EXPECT_EQ(Array.Max(), Capacity);
    Array.SetNum(50);
    Array.SetNum(10);
    EXPECT_EQ(Array.Max(), Capacity);
    // Leaves 4 elements in a buffer made for at least 100; by default these removals do not give
    // memory back.
    Array.RemoveAt(0, 5);
    Array.Pop();
    EXPECT_EQ(Array.Max(), Capacity);
    EXPECT_EQ(Array.GetData(), Storage) << "refilling within capacity must not reallocate";

    // Reset with a size beyond the current capacity has to grow the buffer, though the array stays
    // empty.
    Array.Reset(Capacity + 10);
    EXPECT_GE(Array.Max(), Capacity + 10);

    Array.SetNum(3);
    Array.Shrink();
    EXPECT_EQ(Array.Max(), 3);
    // Empty sets the capacity to exactly what is asked for, and with no argument it frees the
    // buffer and leaves a null data pointer.
    Array.Empty(8);
    EXPECT_EQ(Array.Max(), 8);
    Array.Empty();
    EXPECT_EQ(Array.Max(), 0);
    EXPECT_EQ(Array.GetData(), nullptr);
}

TEST(TArray, GrownElementsAreValueInitialised)
{
    TArray<int32> Array = {9};
    // Makes slot 5 allocated memory although Num is still 1. The raw pointer write below then
    // plants a value without going through the index check.
    Array.Reserve(16);
    Array.GetData()[5] = 123; // stale memory past Num must not leak into new elements
    Array.SetNum(8);
    EXPECT_EQ(ToVector(Array), (std::vector<int32>{9, 0, 0, 0, 0, 0, 0, 0}));
    Array.SetNumZeroed(10);
    EXPECT_EQ(Array[9], 0);
    Array.AddZeroed(2);
    EXPECT_EQ(Array.Last(), 0);

    // Growing an empty array by nothing touches no buffer (it has none yet).
    TArray<int32> Empty;
    Empty.AddZeroed(0);
    Empty.SetNumZeroed(0);
    Empty.SetNum(0);
    EXPECT_TRUE(Empty.IsEmpty());
}

TEST(TArray, BadIndexIsFatal)
{
    struct FCase
    {
        const char* Name;
        // Each body builds its own container, so the only state it touches is local to the failing
        // process.
        std::function<void()> Body;
    };
    const FCase Cases[] = {
        {"negative index",
         []
         {
             TArray<int32> A = {1};
             (void)A[-1];
         }},
        {"index == Num",
         []
         {
             TArray<int32> A = {1};
             (void)A[1];
         }},
        {"Last of empty",
         []
         {
             TArray<int32> A;
             (void)A.Last();
         }},
        {"Pop of empty",
         []
         {
             TArray<int32> A;
             A.Pop();
         }},
        {"RemoveAt past end",
         []
         {
             TArray<int32> A = {1, 2};
             // Index 1 is valid, but two elements from there end at 3, past Num of 2; the whole
             // range is checked and not just its start.
             A.RemoveAt(1, 2);
         }},
        {"RemoveAtSwap negative",
         []
         {
             TArray<int32> A = {1, 2};
             A.RemoveAtSwap(-1);
         }},
        {"Insert past end",
         []
         {
             TArray<int32> A = {1};
             // The value comes first and the index second: position 2 in an array of one element.
             A.Insert(5, 2);
         }},
        {"Swap out of range",
         []
         {
             TArray<int32> A = {1};
             A.Swap(0, 1);
         }},
        {"const view index",
         []
         {
             TArray<int32> A = {1};
             TConstArrayView<int32> V(A);
             (void)V[1];
         }},
        {"static array index",
         []
         {
             TStaticArray<int32, 2> S;
             (void)S[2];
         }},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // The body runs in a child process, so the fatal check ends that process and not the test
        // run. Its error output must contain the given text.
        EXPECT_DEATH(Case.Body(), "check failed");
    }
}

TEST(TArray, SortOnPointersComparesThePointees)
{
    int32 Values[] = {30, 10, 20};
    TArray<int32*> Pointers = {&Values[0], &Values[1], &Values[2]};

    // The pointers start in address order with 30 in front, so comparing addresses would leave 30
    // first and fail the next check.
    Pointers.Sort();
    EXPECT_EQ(*Pointers[0], 10);
    EXPECT_EQ(*Pointers[2], 30);

    Pointers.Sort([](const int32& A, const int32& B) { return A > B; });
    EXPECT_EQ(*Pointers[0], 30);

    Pointers.StableSort([](const int32& A, const int32& B) { return A < B; });
    EXPECT_EQ(*Pointers[0], 10);

    // Algo::Sort hands over the pointers themselves.
    Algo::Sort(Pointers, [](const int32* A, const int32* B) { return *A > *B; });
    EXPECT_EQ(*Pointers[0], 30);
}

TEST(TArray, SortAndStableSortMatchTheStandardOrder)
{
    // A fixed seed makes every run sort the same data, so a failure can be reproduced.
    uint32 Seed = 12345;
    // A linear congruential generator on wrapping 32-bit arithmetic. The lowest bits of such a
    // sequence repeat after short periods, so the shift drops them before the modulo is taken.
    auto Next = [&Seed] { return (Seed = Seed * 1664525u + 1013904223u) >> 8; };

    for (int32 Count : {0, 1, 2, 15, 16, 17, 33, 100, 1000, 5000})
    {
        SCOPED_TRACE(Count);
        TArray<int32> Array;
        std::vector<std::pair<int32, int32>> Keyed;
        TArray<std::pair<int32, int32>> KeyedArray;
        for (int32 Index = 0; Index < Count; ++Index)
        {
            // With just 50 distinct values, counts of 100 and up must contain duplicates, which
            // the stability check needs.
            const int32 Value = static_cast<int32>(Next() % 50);
            Array.Add(Value);
            // Index records the insertion order. ByKey ignores it but the final comparison does
            // not, so two swapped ties are noticed.
            Keyed.emplace_back(Value, Index);
            KeyedArray.Add({Value, Index});
        }

        std::vector<int32> Expected = ToVector(Array);
        std::sort(Expected.begin(), Expected.end());
        Array.Sort();
        EXPECT_EQ(ToVector(Array), Expected);

        // Equal keys must keep their insertion order.
        auto ByKey = [](const std::pair<int32, int32>& A, const std::pair<int32, int32>& B) { return A.first < B.first; };
        std::stable_sort(Keyed.begin(), Keyed.end(), ByKey);
        KeyedArray.StableSort(ByKey);
        EXPECT_TRUE(std::equal(Keyed.begin(), Keyed.end(), KeyedArray.begin(), KeyedArray.end()));
    }
}

TEST(TArray, SortSurvivesAPredicateThatIsNotStrict)
{
    // "<=" breaks the ordering contract; the sort may misorder but must stay in bounds.
    TArray<int32> Array;
    // With "<=", every comparison between the 500 equal values says "less". A partition scan that
    // relies on an equal element to stop it would run off the end of the buffer.
    Array.Init(7, 500);
    Array.Add(1);
    Array.Sort([](int32 A, int32 B) { return A <= B; });
    Array.StableSort([](int32 A, int32 B) { return A <= B; });
    // The order is left open; what must hold is that no element is lost, the single 1 included.
    EXPECT_EQ(Array.Num(), 501);
    EXPECT_NE(Array.Find(1), INDEX_NONE);
}

TEST(TArray, HoldsMoveOnlyElements)
{
    // Unique pointers cannot be copied, so this compiles only if growth, insertion, removal and
    // sorting move their elements.
    TArray<TUniquePtr<int32>> Array;
    for (int32 Index = 0; Index < 20; ++Index)
    {
        Array.Add(MakeUnique<int32>(Index));
    }
    Array.Insert(MakeUnique<int32>(-1), 0);
    // Builds the pointer in its slot from the raw allocation, and the array's element owns it from
    // then on.
    Array.EmplaceAt(1, new int32(-2));
    Array.RemoveAt(2);
    // The front is now -1, -2, 1. The swap drops -1 and brings 19 forward, leaving 20 elements: 1
    // to 19 and -2.
    Array.RemoveAtSwap(0);
    Array.Sort([](const TUniquePtr<int32>& A, const TUniquePtr<int32>& B) { return *A > *B; });
    EXPECT_EQ(*Array[0], 19);
    EXPECT_EQ(*Array.Last(), -2);

    TArray<TUniquePtr<int32>> Moved = MoveTemp(Array);
    EXPECT_EQ(Moved.Num(), 20);
    EXPECT_TRUE(Array.IsEmpty());
    TUniquePtr<int32> Popped = Moved.Pop();
    EXPECT_EQ(*Popped, -2);
}

TEST(TArray, ArgumentsThatAliasElementsSurviveReallocation)
{
    // The string is too long for typical small-string storage, so a reference left over after
    // reallocation would point at freed memory and not at a harmless copy.
    TArray<std::string> Array = {"a fairly long string that lives on the heap"};
    // Shrinking leaves no spare capacity. The next Add has to reallocate while its argument still
    // refers to an element in the old buffer.
    Array.Shrink();
    Array.Add(Array[0]);
    Array.Shrink();
    Array.Insert(Array[1], 0);
    Array.Shrink();
    // Appending the array to itself doubles it from 3 to 6, so the source range must stay readable
    // while the buffer grows.
    Array.Append(Array);
    Array.Emplace(Array.Last());
    ASSERT_EQ(Array.Num(), 7);
    for (const std::string& Element : Array)
    {
        EXPECT_EQ(Element, Array[0]);
    }
}

TEST_F(ContainerLifetime, ArrayDestroysExactlyWhatItRemoves)
{
    {
        TArray<FTracked> Array;
        for (int32 Index = 0; Index < 40; ++Index)
        {
            Array.Emplace(Index);
        }
        EXPECT_EQ(FTracked::Live, 40);
        Array.RemoveAt(3, 4);
        Array.RemoveAtSwap(0, 3);
        // The temporary used as the key dies at the end of the statement and does not disturb the
        // later count.
        Array.Remove(FTracked(20));
        Array.RemoveAll([](const FTracked& T) { return T.Value % 5 == 0; });
        Array.Insert(FTracked(99), 2);
        Array.SetNum(10);
        Array.SetNum(12);
        Array.Pop();
        // The count runs 40, 36, 33, 32, then 27 once the five remaining multiples of 5 go, 28
        // after the insert, and 10, 12 and finally 11.
        EXPECT_EQ(FTracked::Live, Array.Num());

        TArray<FTracked> Copy = Array;
        Copy.Append(Array);
        // 11 elements in Array and 22 in Copy, which holds them twice.
        EXPECT_EQ(FTracked::Live, 3 * Array.Num());
        Copy = Array;
        Array.Reset();
        EXPECT_EQ(FTracked::Live, Copy.Num());
    }
}

TEST_F(ContainerLifetime, InlineAllocatorKeepsElementsInsideUntilItOverflows)
{
    TArray<FTracked, TInlineAllocator<4>> Array;
    EXPECT_EQ(Array.Max(), 4);
    Array.Add(1);
    Array.Add(2);
    // Counts heap memory only, which is none while the elements fit into the four inline slots.
    EXPECT_EQ(Array.GetAllocatedSize(), 0u);

    // Moving an inline array moves the elements, not a buffer.
    TArray<FTracked, TInlineAllocator<4>> Moved = MoveTemp(Array);
    EXPECT_EQ(ToVector(Moved), (std::vector<int32>{1, 2}));
    EXPECT_TRUE(Array.IsEmpty());

    // The fifth element no longer fits inline, so all of them move to the heap.
    for (int32 Value = 3; Value <= 10; ++Value)
    {
        Moved.Add(Value);
    }
    EXPECT_GT(Moved.GetAllocatedSize(), 0u);
    EXPECT_EQ(ToVector(Moved), (std::vector<int32>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    Moved.SetNum(2);
    // Two elements fit inline again, so Shrink moves them back and frees the heap block.
    Moved.Shrink();
    EXPECT_EQ(Moved.GetAllocatedSize(), 0u);
    EXPECT_EQ(ToVector(Moved), (std::vector<int32>{1, 2}));

    // The allocators differ, yet the elements still move across and keep their order.
    TArray<FTracked> Plain = MoveTemp(Moved);
    EXPECT_EQ(ToVector(Plain), (std::vector<int32>{1, 2}));
    EXPECT_TRUE(Plain == (TArray<FTracked, TInlineAllocator<4>>{1, 2}));
}

TEST(TArray, SearchesReportIndexPointerOrNothing)
{
    TArray<int32> Array = {4, 8, 15, 16, 23, 42};
    int32 Index = 0;
    EXPECT_TRUE(Array.Find(15, Index));
    EXPECT_EQ(Index, 2);
    // A failed search overwrites the index with INDEX_NONE; the 2 found before does not linger.
    EXPECT_FALSE(Array.Find(7, Index));
    EXPECT_EQ(Index, INDEX_NONE);
    EXPECT_EQ(Array.IndexOfByKey(23), 4);
    EXPECT_EQ(Array.IndexOfByPredicate([](int32 V) { return V > 20; }), 4);
    // Scans for the last match: 15 at index 2 is the final value below 16.
    EXPECT_EQ(Array.FindLastByPredicate([](int32 V) { return V < 16; }), 2);
    EXPECT_EQ(*Array.FindByPredicate([](int32 V) { return V > 15; }), 16);
    EXPECT_EQ(Array.FindByKey(5), nullptr);
    EXPECT_TRUE(Array.ContainsByPredicate([](int32 V) { return V == 42; }));
    EXPECT_EQ(ToVector(Array.FilterByPredicate([](int32 V) { return V % 2 == 0; })), (std::vector<int32>{4, 8, 16, 42}));
}

TEST(TArray, EqualityComparesElementsInOrder)
{
    EXPECT_TRUE((TArray<int32>{1, 2}) == (TArray<int32>{1, 2}));
    EXPECT_FALSE((TArray<int32>{1, 2}) == (TArray<int32>{2, 1}));
    EXPECT_TRUE((TArray<int32>{1, 2}) != (TArray<int32>{1, 2, 3}));
}

TEST(TArray, IteratorRemoveCurrentVisitsEveryElement)
{
    TArray<int32> Array = {1, 2, 2, 3, 2, 4};
    std::vector<int32> Seen;
    // After a removal the next element slides into the current slot, and the iterator has to visit
    // that slot again. The two adjacent 2s check this: stepping on regardless would skip the
    // second one.
    for (auto It = Array.CreateIterator(); It; ++It)
    {
        Seen.push_back(*It);
        if (*It == 2)
        {
            It.RemoveCurrent();
        }
    }
    EXPECT_EQ(Seen, (std::vector<int32>{1, 2, 2, 3, 2, 4}));
    EXPECT_EQ(ToVector(Array), (std::vector<int32>{1, 3, 4}));
}

TEST(TArray, ElementTypeMayBeIncompleteAtDeclaration)
{
    FTreeNode Root;
    Root.Children.AddDefaulted(2);
    Root.Children[1].Value = 5;
    Root.Children[1].Children.Add(FTreeNode{7});
    // Copies a whole subtree into the map, so the lookup at the end finds the nested 7 through a
    // second path.
    Root.ByName.Add(3, Root.Children[1]);
    Root.Links.Add(&Root);
    // Copying is deep for Children and ByName, while Links holds plain pointers and so still
    // refers to Root.
    FTreeNode Copy = Root;
    EXPECT_EQ(Copy.Children[1].Children[0].Value, 7);
    EXPECT_EQ(Copy.ByName.FindChecked(3).Children[0].Value, 7);
}

TEST(TArrayView, WindowsOntoArraysAndLists)
{
    TArray<int32> Array = {1, 2, 3, 4};
    TArrayView<int32> View(Array);
    // A view owns nothing; the write lands in the array, which is why the sum further down is 10 +
    // 2 + 3 + 4 = 19.
    View[0] = 10;
    EXPECT_EQ(Array[0], 10);
    EXPECT_EQ(ToVector(View.Slice(1, 2)), (std::vector<int32>{2, 3}));

    auto Sum = [](TConstArrayView<int32> Values)
    {
        int32 Total = 0;
        for (int32 Value : Values)
        {
            Total += Value;
        }
        return Total;
    };
    EXPECT_EQ(Sum(Array), 19);
    // The list's storage lasts until the end of this expression, long enough for a view taken as a
    // parameter but not for one that is kept.
    EXPECT_EQ(Sum({5, 6}), 11);
    // Constructing an array from a view copies the elements into storage of its own.
    EXPECT_EQ(TArray<int32>(View).Num(), 4);
}

// ---- TSet ----------------------------------------------------------------------

TEST(TSet, IteratesInInsertionOrderAlsoAfterRemoval)
{
    TSet<int32> Set;
    for (int32 Value : {50, 10, 40, 20, 30})
    {
        Set.Add(Value);
    }
    EXPECT_EQ(Set.Remove(40), 1);
    EXPECT_EQ(Set.Remove(40), 0);
    EXPECT_EQ(ToVector(Set), (std::vector<int32>{50, 10, 20, 30}));

    // A removed element comes back at the end; re-adding an existing one changes nothing.
    Set.Add(40);
    bool bAlreadyThere = false;
    Set.Add(10, &bAlreadyThere);
    EXPECT_TRUE(bAlreadyThere);
    EXPECT_EQ(ToVector(Set), (std::vector<int32>{50, 10, 20, 30, 40}));

    // Both calls may rearrange storage after the removal above; iteration order and lookups must
    // come through unchanged.
    Set.Compact();
    EXPECT_EQ(ToVector(Set), (std::vector<int32>{50, 10, 20, 30, 40}));
    Set.Shrink();
    EXPECT_EQ(ToVector(Set), (std::vector<int32>{50, 10, 20, 30, 40}));
    EXPECT_TRUE(Set.Contains(30));
}

TEST(TSet, MatchesAModelThroughChurn)
{
    // Random adds and removes against a plain ordered list: covers compaction,
    // growth and rehashing while order and membership must hold.
    TSet<int32> Set;
    // The expected contents in insertion order. Its searches are linear, which 300 possible keys
    // keep affordable.
    std::vector<int32> Model;
    uint32 Seed = 99;
    auto Next = [&Seed] { return (Seed = Seed * 1664525u + 1013904223u) >> 8; };
    for (int32 Step = 0; Step < 20000; ++Step)
    {
        const int32 Key = static_cast<int32>(Next() % 300) * 1024; // multiples of 1024 stress the bucket spread
        // Looked up before either container changes. The iterator stays valid because the model is
        // not touched until the branch that uses it.
        const auto Found = std::find(Model.begin(), Model.end(), Key);
        // About one step in three removes and the rest add, so the set tends to fill while gaps
        // keep appearing.
        if (Next() % 3 == 0)
        {
            EXPECT_EQ(Set.Remove(Key), Found != Model.end() ? 1 : 0);
            if (Found != Model.end())
            {
                Model.erase(Found);
            }
        }
        else
        {
            Set.Add(Key);
            if (Found == Model.end())
            {
                Model.push_back(Key);
            }
        }
        // The full comparison is linear, so it runs once per thousand steps. It comes before the
        // reset below, so steps 7000 and 14000 compare the filled set first.
        if (Step % 1000 == 0)
        {
            ASSERT_EQ(ToVector(Set), Model);
        }
        if (Step % 7000 == 0)
        {
            Set.Reset();
            Model.clear();
        }
    }
    ASSERT_EQ(ToVector(Set), Model);
    for (int32 Key : Model)
    {
        EXPECT_TRUE(Set.Contains(Key));
    }
    EXPECT_EQ(Set.Num(), static_cast<int32>(Model.size()));
}

TEST(TSet, FindsClassKeysThroughTheirOwnHashAndEquality)
{
    TSet<Keys::FNoCaseKey> Set;
    Set.Add({"Alpha"});
    Set.Add({"beta"});
    Set.Add({"ALPHA"}); // equal ignoring case: replaces in place
    EXPECT_EQ(Set.Num(), 2);
    // The replacement takes over slot 0, so the newer spelling appears at the old position.
    EXPECT_EQ(Set.Array()[0].Text, "ALPHA");
    EXPECT_TRUE(Set.Contains({"BETA"}));
    EXPECT_EQ(Set.Remove({"alpha"}), 1);
    EXPECT_FALSE(Set.Contains({"Alpha"}));
}

TEST(TSet, IteratorRemoveCurrentAndSetAlgebra)
{
    TSet<int32> Set = {1, 2, 3, 4, 5, 6};
    for (auto It = Set.CreateIterator(); It; ++It)
    {
        if (*It % 2 == 0)
        {
            It.RemoveCurrent();
        }
    }
    EXPECT_EQ(ToVector(Set), (std::vector<int32>{1, 3, 5}));

    const TSet<int32> Other = {5, 7, 1};
    // Results follow the left set's order: the intersection is 1, 5 although Other lists 5 first,
    // and the union appends the 7 that only Other has.
    EXPECT_EQ(ToVector(Set.Intersect(Other)), (std::vector<int32>{1, 5}));
    EXPECT_EQ(ToVector(Set.Union(Other)), (std::vector<int32>{1, 3, 5, 7}));
    EXPECT_EQ(ToVector(Set.Difference(Other)), (std::vector<int32>{3}));
    EXPECT_TRUE(Set.Includes(TSet<int32>{3, 5}));
    // Other contains 7, which the set lacks; sharing some elements is not enough.
    EXPECT_FALSE(Set.Includes(Other));

    Set.Sort([](int32 A, int32 B) { return A > B; });
    EXPECT_EQ(ToVector(Set), (std::vector<int32>{5, 3, 1}));
    EXPECT_TRUE(Set.Contains(3)) << "lookups must survive the reorder";
}

TEST(TSet, PointerAndEnumKeys)
{
    int32 A = 0;
    int32 B = 0;
    // Keys are compared by address and not by pointee: both integers are 0, yet they count as two
    // elements.
    TSet<const int32*> Pointers = {&A, &B};
    EXPECT_TRUE(Pointers.Contains(&B));
    EXPECT_FALSE(Pointers.Contains(nullptr));

    TSet<EColour> Colours = {EColour::Blue, EColour::Red};
    EXPECT_TRUE(Colours.Contains(EColour::Red));
    EXPECT_FALSE(Colours.Contains(EColour::Green));
}

// ---- TMap ----------------------------------------------------------------------

TEST(TMap, AddOnAnExistingKeyReplacesTheValueInPlace)
{
    TMap<int32, int32> Map;
    Map.Add(3, 30);
    Map.Add(1, 10);
    Map.Add(2, 20);
    // Key 1 keeps its second place and just the value changes. Key 3 below is removed first, so
    // adding it again puts it at the end.
    Map.Add(1, 11);
    EXPECT_EQ(PairsOf(Map), (std::vector<std::pair<int32, int32>>{{3, 30}, {1, 11}, {2, 20}}));

    EXPECT_EQ(Map.Remove(3), 1);
    EXPECT_EQ(Map.Remove(3), 0);
    Map.Add(3, 33);
    EXPECT_EQ(PairsOf(Map), (std::vector<std::pair<int32, int32>>{{1, 11}, {2, 20}, {3, 33}}));

    // Add(key) resets to the default value, in place.
    Map.Add(2);
    EXPECT_EQ(PairsOf(Map), (std::vector<std::pair<int32, int32>>{{1, 11}, {2, 0}, {3, 33}}));
}

TEST(TMap, LookupsReportPresenceAndDefaults)
{
    TMap<int32, std::string> Map = {{1, "one"}, {2, "two"}};
    EXPECT_TRUE(Map.Contains(1));
    EXPECT_EQ(*Map.Find(2), "two");
    EXPECT_EQ(Map.Find(3), nullptr);
    EXPECT_EQ(Map.FindRef(2), "two");
    // A missing key gives a default-constructed value, or the fallback when one is passed. Neither
    // form adds the key.
    EXPECT_EQ(Map.FindRef(3), "");
    EXPECT_EQ(Map.FindRef(3, "none"), "none");
    // Searches by value and returns a pointer to the key.
    EXPECT_EQ(*Map.FindKey("two"), 2);
    EXPECT_EQ(Map[1], "one");

    std::string Removed;
    EXPECT_TRUE(Map.RemoveAndCopyValue(1, Removed));
    EXPECT_EQ(Removed, "one");
    // The key is already gone, so the call reports false.
    EXPECT_FALSE(Map.RemoveAndCopyValue(1, Removed));
    EXPECT_EQ(Map.FindAndRemoveChecked(2), "two");
    EXPECT_TRUE(Map.IsEmpty());

    EXPECT_DEATH(Map.FindChecked(5), "check failed");
    EXPECT_DEATH((void)Map[5], "check failed");
}

TEST(TMap, FindOrAddReturnsExistingOrAddsOnce)
{
    TMap<EColour, int32> Counts;
    // A new entry starts at zero, so counting works without a separate insert: Green goes 0, 1, 2.
    ++Counts.FindOrAdd(EColour::Green);
    ++Counts.FindOrAdd(EColour::Red);
    ++Counts.FindOrAdd(EColour::Green);
    EXPECT_EQ(Counts.Num(), 2);
    EXPECT_EQ(Counts.FindRef(EColour::Green), 2);
    EXPECT_EQ(Counts.FindOrAdd(EColour::Blue, 7), 7);
    EXPECT_EQ(Counts.FindOrAdd(EColour::Blue, 9), 7) << "an existing value is kept";
    EXPECT_EQ(Counts.begin()->Key, EColour::Green);
}

TEST(TMap, KeySortAndValueSortReorderIteration)
{
    TMap<int32, int32> Map = {{3, 1}, {1, 3}, {2, 2}};
    Map.KeySort([](int32 A, int32 B) { return A < B; });
    EXPECT_EQ(PairsOf(Map), (std::vector<std::pair<int32, int32>>{{1, 3}, {2, 2}, {3, 1}}));
    // The values are 3, 2, 1 for keys 1, 2, 3, so ascending values reverse the key order.
    Map.ValueSort([](int32 A, int32 B) { return A < B; });
    EXPECT_EQ(PairsOf(Map), (std::vector<std::pair<int32, int32>>{{3, 1}, {2, 2}, {1, 3}}));
    EXPECT_EQ(Map.FindRef(1), 3) << "lookups must survive the reorder";

    // Stable variants keep equal values in their current order.
    TMap<int32, int32> Ties = {{5, 0}, {4, 1}, {3, 0}, {2, 1}};
    Ties.ValueStableSort([](int32 A, int32 B) { return A < B; });
    EXPECT_EQ(PairsOf(Ties), (std::vector<std::pair<int32, int32>>{{5, 0}, {3, 0}, {4, 1}, {2, 1}}));

    // Pointer keys reach the predicate dereferenced, as with TArray::Sort.
    int32 Low = 1;
    int32 High = 2;
    TMap<int32*, int32> ByPointee = {{&High, 0}, {&Low, 0}};
    ByPointee.KeySort([](const int32& A, const int32& B) { return A < B; });
    EXPECT_EQ(ByPointee.begin()->Key, &Low);
}

TEST(TMap, GenerateKeyAndValueArraysInOrder)
{
    TMap<int32, int32> Map = {{9, 90}, {7, 70}, {8, 80}};
    Map.Remove(7);
    // Filled beforehand with more entries than the map has, so leftovers from appending or
    // overwriting in part would show.
    TArray<int32> Keys = {1, 2, 3, 4};
    TArray<int32> Values;
    Map.GenerateKeyArray(Keys);
    Map.GenerateValueArray(Values);
    EXPECT_EQ(ToVector(Keys), (std::vector<int32>{9, 8})) << "the output array is replaced, not appended to";
    EXPECT_EQ(ToVector(Values), (std::vector<int32>{90, 80}));
    TSet<int32> KeySet;
    EXPECT_EQ(Map.GetKeys(KeySet), 2);
}

TEST(TMap, IteratorsExposeKeyValueAndRemoveCurrent)
{
    TMap<int32, int32> Map = {{1, 10}, {2, 20}, {3, 30}, {4, 40}};
    // Keys 2 and 4 go. Since 4 is the last entry, the loop must also end properly when the removal
    // leaves nothing after it.
    for (auto It = Map.CreateIterator(); It; ++It)
    {
        if (It.Key() % 2 == 0)
        {
            It.RemoveCurrent();
        }
        else
        {
            It.Value() += 1;
        }
    }
    EXPECT_EQ(PairsOf(Map), (std::vector<std::pair<int32, int32>>{{1, 11}, {3, 31}}));

    for (TPair<int32, int32>& Pair : Map)
    {
        Pair.Value *= 2;
    }
    for (auto It = Map.CreateConstIterator(); It; ++It)
    {
        // The values were raised to 11 and 31 and then doubled: 1 * 20 + 2 = 22 and 3 * 20 + 2 =
        // 62.
        EXPECT_EQ(It->Value, It.Key() * 20 + 2);
    }
}

TEST(TMap, ArgumentsThatAliasValuesSurviveGrowth)
{
    TMap<int32, std::string> Map;
    Map.Add(0, "a value long enough to need its own heap block");
    for (int32 Key = 1; Key < 100; ++Key)
    {
        // The argument points into the map's own storage, which this Add may reallocate. Each
        // value is copied from the previous key, so damage at any growth step carries on to key
        // 99.
        Map.Add(Key, *Map.Find(Key - 1));
        Map.FindOrAdd(Key + 1000, Map[Key]);
    }
    EXPECT_EQ(Map.FindRef(99), Map.FindRef(0));
    EXPECT_EQ(Map.FindRef(1099), Map.FindRef(0));
}

TEST_F(ContainerLifetime, SetsAndMapsDestroyExactlyWhatTheyRemove)
{
    {
        TMap<FTracked, FTracked> Map;
        for (int32 Index = 0; Index < 50; ++Index)
        {
            Map.Add(Index, Index * 2);
        }
        // Key 3 exists, so this replaces its value and the FindOrAdd after it adds nothing; key 60
        // is new and makes 51 entries.
        Map.Add(3, 0);
        Map.FindOrAdd(3);
        Map.FindOrAdd(60);
        for (int32 Index = 0; Index < 50; Index += 3)
        {
            Map.Remove(Index);
        }
        // Each entry holds two tracked objects, its key and its value. Removing the 17 multiples
        // of 3 below 50 leaves 34 entries, so 68 live objects.
        EXPECT_EQ(FTracked::Live, 2 * Map.Num());
        Map.KeySort([](const FTracked& A, const FTracked& B) { return A.Value > B.Value; });
        Map.Shrink();
        EXPECT_EQ(FTracked::Live, 2 * Map.Num());

        TMap<FTracked, FTracked> Copy = Map;
        TMap<FTracked, FTracked> Moved = MoveTemp(Copy);
        // Map and Moved hold 34 entries each. Copy gave its entries away and adds nothing to the
        // count.
        EXPECT_EQ(FTracked::Live, 4 * Map.Num());
        Moved.Reset();
        Map.Empty();
        EXPECT_EQ(FTracked::Live, 0);

        TSet<FTracked> Set = {1, 2, 3};
        Set.Remove(2);
        // Assignment must destroy the old 1 and 3; just 4 and 5 remain once the temporary is gone.
        Set = TSet<FTracked>{4, 5};
        EXPECT_EQ(FTracked::Live, 2);
    }
}

// ---- TStaticArray --------------------------------------------------------------

TEST(TStaticArray, StartsZeroedAndComparesByElement)
{
    // No initialiser is given, yet the elements must read as zero and not as whatever was in
    // memory.
    TStaticArray<int32, 3> Array;
    EXPECT_EQ(ToVector(Array), (std::vector<int32>{0, 0, 0}));
    Array[1] = 5;
    TStaticArray<int32, 3> Other;
    EXPECT_FALSE(Array == Other);
    Other[1] = 5;
    EXPECT_TRUE(Array == Other);
    EXPECT_EQ(Array.Num(), 3);
}
