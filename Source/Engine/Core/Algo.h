// Range algorithms over any container with begin()/end() (TArray, TArrayView,
// TStaticArray, TSet, TMap, C arrays). Sorting needs contiguous storage.
// Algo::Sort hands the predicate the elements themselves, pointers included;
// TArray::Sort is the one that dereferences.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Templates.h"

#include <algorithm>
#include <iterator>
#include <type_traits>
#include <utility>

namespace ZE::SortPrivate
{
// Every loop below is bounded by the range itself, so a predicate that is not a
// strict weak ordering (say, one written with <=) yields a poor order, never a
// read outside the range.

template <typename T, typename PredicateType> void InsertionSort(T* First, T* Last, const PredicateType& Less)
{
    // Needs at least one element; the callers see to that. Stable, because an element moves left
    // only past elements it is strictly less than.
    for (T* It = First + 1; It < Last; ++It)
    {
        if (!Less(*It, *(It - 1)))
        {
            continue;
        }
        // The element is lifted out and larger ones shift right by one until its place is found.
        // In 2 5 9 4, the 9 and 5 shift and 4 lands at index 1.
        T Value(MoveTemp(*It));
        T* Hole = It;
        do
        {
            *Hole = MoveTemp(*(Hole - 1));
            --Hole;
        } while (Hole > First && Less(Value, *(Hole - 1)));
        *Hole = MoveTemp(Value);
    }
}

// Restores the max-heap below Root within the first Count elements. Both subtrees of Root must
// already be heaps.
template <typename T, typename PredicateType> void SiftDown(T* First, SSIZE_T Root, SSIZE_T Count, const PredicateType& Less)
{
    for (;;)
    {
        SSIZE_T Child = 2 * Root + 1;
        if (Child >= Count)
        {
            return;
        }
        // Picks the larger child, so that after a swap it is not less than its sibling.
        if (Child + 1 < Count && Less(First[Child], First[Child + 1]))
        {
            ++Child;
        }
        if (!Less(First[Root], First[Child]))
        {
            return;
        }
        ::Swap(First[Root], First[Child]);
        Root = Child;
    }
}

// Builds a max-heap, then repeatedly moves its top to the end. Sorts in place without recursion,
// but is not stable.
template <typename T, typename PredicateType> void HeapSort(T* First, T* Last, const PredicateType& Less)
{
    const SSIZE_T Count = Last - First;
    // Starts at the last element that has a child and works towards the front, so the subtrees are
    // heaps before their parent is sifted. With 5 elements the roots are 1 and 0.
    for (SSIZE_T Root = Count / 2 - 1; Root >= 0; --Root)
    {
        SiftDown(First, Root, Count, Less);
    }
    // The largest remaining element goes to End and the heap shrinks by one, so the sorted tail
    // grows from the back.
    for (SSIZE_T End = Count - 1; End > 0; --End)
    {
        ::Swap(First[0], First[End]);
        SiftDown(First, 0, End, Less);
    }
}

// Quicksort that only sorts roughly: ranges of 16 or fewer elements are left as they are for the
// InsertionSort that IntroSort runs afterwards.
template <typename T, typename PredicateType> void IntroSortLoop(T* First, T* Last, int32 DepthLeft, const PredicateType& Less)
{
    constexpr SSIZE_T SmallRange = 16;
    while (Last - First > SmallRange)
    {
        // DepthLeft is passed by value, so each branch has its own budget. When bad pivots use it
        // up, heap sort takes over and keeps the cost at n log n.
        if (DepthLeft-- == 0)
        {
            HeapSort(First, Last, Less);
            return;
        }

        // Median of three becomes the pivot at First.
        T* Mid = First + (Last - First) / 2;
        // These comparisons order First, Mid and the last element, which leaves the median at Mid;
        // the swap after them moves it to First, out of the way of the partition.
        if (Less(*Mid, *First))
            ::Swap(*Mid, *First);
        if (Less(*(Last - 1), *Mid))
        {
            ::Swap(*(Last - 1), *Mid);
            if (Less(*Mid, *First))
                ::Swap(*Mid, *First);
        }
        ::Swap(*First, *Mid);

        T* Lo = First + 1;
        T* Hi = Last - 1;
        for (;;)
        {
            // Both scans stop at elements equal to the pivot, so a range full of duplicates splits
            // near the middle. The Lo <= Hi tests keep the scans inside the range.
            while (Lo <= Hi && Less(*Lo, *First))
                ++Lo;
            while (Lo <= Hi && Less(*First, *Hi))
                --Hi;
            // If the two meet on one element, it is neither less nor greater than the pivot and
            // may stay on the right side.
            if (Lo >= Hi)
                break;
            ::Swap(*Lo, *Hi);
            ++Lo;
            --Hi;
        }
        // Elements before Lo are not greater than the pivot and those from Lo on are not less, so
        // the pivot's final place is just before Lo.
        T* Pivot = Lo - 1;
        if (Pivot != First)
            ::Swap(*First, *Pivot);

        // Recurse into the smaller side so the stack stays logarithmic.
        if (Pivot - First < Last - (Pivot + 1))
        {
            IntroSortLoop(First, Pivot, DepthLeft, Less);
            // The pivot belongs to neither side, so the range shrinks on every turn even when one
            // side is empty.
            First = Pivot + 1;
        }
        else
        {
            IntroSortLoop(Pivot + 1, Last, DepthLeft, Less);
            Last = Pivot;
        }
    }
}

template <typename T, typename PredicateType> void IntroSort(T* First, SSIZE_T Count, const PredicateType& Less)
{
    if (Count < 2)
    {
        return;
    }
    int32 Depth = 0;
    // Allows two levels per halving, twice the rounded-down base-2 logarithm of Count: 1000
    // elements give a depth of 18.
    for (SSIZE_T N = Count; N > 1; N >>= 1)
    {
        Depth += 2;
    }
    IntroSortLoop(First, First + Count, Depth, Less);
    // By now each element is in its final place or within a block of at most 16 that holds it, so
    // shifts are short and this pass stays cheap.
    InsertionSort(First, First + Count, Less);
}

// First position whose element is not less than Value, or Last if there is none. In 1 3 3 5, the
// value 3 gives index 1. The range must already be sorted by Less.
template <typename T, typename PredicateType> T* LowerBound(T* First, T* Last, const T& Value, const PredicateType& Less)
{
    SSIZE_T Count = Last - First;
    while (Count > 0)
    {
        const SSIZE_T Step = Count / 2;
        if (Less(First[Step], Value))
        {
            First += Step + 1;
            Count -= Step + 1;
        }
        else
        {
            Count = Step;
        }
    }
    return First;
}

// First position whose element is greater than Value, or Last if there is none. In 1 3 3 5, the
// value 3 gives index 3. Differs from LowerBound only in which side of equal elements it lands on.
template <typename T, typename PredicateType> T* UpperBound(T* First, T* Last, const T& Value, const PredicateType& Less)
{
    SSIZE_T Count = Last - First;
    while (Count > 0)
    {
        const SSIZE_T Step = Count / 2;
        if (!Less(Value, First[Step]))
        {
            First += Step + 1;
            Count -= Step + 1;
        }
        else
        {
            Count = Step;
        }
    }
    return First;
}

// Merges two sorted neighbours by rotation: stable and allocation-free.
template <typename T, typename PredicateType> void MergeInPlace(T* First, T* Mid, T* Last, const PredicateType& Less)
{
    // When either side is empty the rest is already in order.
    while (First != Mid && Mid != Last)
    {
        // Needed to end the loop: two single elements in the wrong order would give an empty
        // rotation and leave the bounds unchanged.
        if (Last - First == 2)
        {
            if (Less(*Mid, *First))
                ::Swap(*First, *Mid);
            return;
        }
        T* Cut1;
        T* Cut2;
        // Halves the longer side and finds the matching cut in the shorter one by binary search.
        if (Mid - First > Last - Mid)
        {
            Cut1 = First + (Mid - First) / 2;
            // LowerBound leaves right-hand elements equal to *Cut1 behind it, and UpperBound below
            // leaves left-hand equals of *Cut2 in front of it. Swapping the two searches would
            // break stability.
            Cut2 = LowerBound(Mid, Last, *Cut1, Less);
        }
        else
        {
            Cut2 = Mid + (Last - Mid) / 2;
            Cut1 = UpperBound(First, Mid, *Cut2, Less);
        }
        // Exchanges the blocks on either side of Mid between the cuts, after which nothing before
        // NewMid belongs after it. For 1 4 7 and 2 3, the cuts enclose 4 7 2 3, the rotation gives
        // 1 2 3 4 7, and NewMid points at 4.
        T* NewMid = std::rotate(Cut1, Mid, Cut2);
        // Recurse on the left half, loop on the right.
        MergeInPlace(First, Cut1, NewMid, Less);
        // The right half consists of two sorted neighbours again, meeting at Cut2.
        First = NewMid;
        Mid = Cut2;
    }
}

template <typename T, typename PredicateType> void StableSort(T* First, SSIZE_T Count, const PredicateType& Less)
{
    constexpr SSIZE_T RunLength = 16;
    if (Count < 2)
    {
        return;
    }
    // Sorts runs of 16 by insertion; the last run may be shorter.
    for (SSIZE_T Start = 0; Start < Count; Start += RunLength)
    {
        InsertionSort(First + Start, First + std::min(Start + RunLength, Count), Less);
    }
    // Merges neighbouring runs, doubling the width each time. With 40 elements the runs are 16, 16
    // and 8: the first pass joins the two 16s, the second joins the 32 with the 8.
    for (SSIZE_T Width = RunLength; Width < Count; Width *= 2)
    {
        // A run without a right-hand partner is skipped and waits for a wider pass.
        for (SSIZE_T Start = 0; Start + Width < Count; Start += 2 * Width)
        {
            MergeInPlace(First + Start, First + Start + Width, First + std::min(Start + 2 * Width, Count), Less);
        }
    }
}

// Picks GetData() at compile time if the range has it, and std::data otherwise, which covers C
// arrays.
template <typename RangeType> auto* GetRangeData(RangeType& Range)
{
    if constexpr (requires { Range.GetData(); })
        return Range.GetData();
    else
        return std::data(Range);
}

template <typename RangeType> SSIZE_T GetRangeNum(const RangeType& Range)
{
    if constexpr (requires { Range.Num(); })
        return static_cast<SSIZE_T>(Range.Num());
    else
        return static_cast<SSIZE_T>(std::size(Range));
}

template <typename ProjectionType, typename PredicateType> struct TProjectedLess
{
    // Both members are references, so the projection and predicate must outlive this object. The
    // sort functions below meet that by building it for a single call from their own parameters or
    // locals.
    const ProjectionType& Projection;
    const PredicateType& Predicate;

    template <typename T> bool operator()(const T& A, const T& B) const
    {
        // Both sides are projected again on each comparison and nothing is cached, so an expensive
        // projection is paid for many times.
        return Predicate(::Invoke(Projection, A), ::Invoke(Projection, B));
    }
};
} // namespace ZE::SortPrivate

namespace Algo
{
// Not stable: equal elements may change their relative order. Use StableSort where that order
// matters.
template <typename RangeType> void Sort(RangeType&& Range)
{
    ZE::SortPrivate::IntroSort(ZE::SortPrivate::GetRangeData(Range), ZE::SortPrivate::GetRangeNum(Range), TLess<>());
}

template <typename RangeType, typename PredicateType> void Sort(RangeType&& Range, PredicateType Predicate)
{
    ZE::SortPrivate::IntroSort(ZE::SortPrivate::GetRangeData(Range), ZE::SortPrivate::GetRangeNum(Range), Predicate);
}

// Orders by the projected key with <, while the elements themselves are moved.
template <typename RangeType, typename ProjectionType> void SortBy(RangeType&& Range, ProjectionType Projection)
{
    TLess<> Less;
    ZE::SortPrivate::IntroSort(ZE::SortPrivate::GetRangeData(Range), ZE::SortPrivate::GetRangeNum(Range),
                               ZE::SortPrivate::TProjectedLess<ProjectionType, TLess<>>{Projection, Less});
}

template <typename RangeType, typename ProjectionType, typename PredicateType>
void SortBy(RangeType&& Range, ProjectionType Projection, PredicateType Predicate)
{
    ZE::SortPrivate::IntroSort(ZE::SortPrivate::GetRangeData(Range), ZE::SortPrivate::GetRangeNum(Range),
                               ZE::SortPrivate::TProjectedLess<ProjectionType, PredicateType>{Projection, Predicate});
}

// Keeps equal elements in their original order without allocating a buffer, at the price of more
// moves than Sort.
template <typename RangeType> void StableSort(RangeType&& Range)
{
    ZE::SortPrivate::StableSort(ZE::SortPrivate::GetRangeData(Range), ZE::SortPrivate::GetRangeNum(Range), TLess<>());
}

template <typename RangeType, typename PredicateType> void StableSort(RangeType&& Range, PredicateType Predicate)
{
    ZE::SortPrivate::StableSort(ZE::SortPrivate::GetRangeData(Range), ZE::SortPrivate::GetRangeNum(Range), Predicate);
}

template <typename RangeType, typename ProjectionType> void StableSortBy(RangeType&& Range, ProjectionType Projection)
{
    TLess<> Less;
    ZE::SortPrivate::StableSort(ZE::SortPrivate::GetRangeData(Range), ZE::SortPrivate::GetRangeNum(Range),
                                ZE::SortPrivate::TProjectedLess<ProjectionType, TLess<>>{Projection, Less});
}

template <typename RangeType, typename ProjectionType, typename PredicateType>
void StableSortBy(RangeType&& Range, ProjectionType Projection, PredicateType Predicate)
{
    ZE::SortPrivate::StableSort(ZE::SortPrivate::GetRangeData(Range), ZE::SortPrivate::GetRangeNum(Range),
                                ZE::SortPrivate::TProjectedLess<ProjectionType, PredicateType>{Projection, Predicate});
}

// Uses only begin and end, so unlike sorting it does not need contiguous storage, just iterators
// that can step backwards.
template <typename RangeType> void Reverse(RangeType&& Range)
{
    std::reverse(std::begin(Range), std::end(Range));
}

// Pointer to the first element equal to Value, or nullptr.
template <typename RangeType, typename ValueType>
[[nodiscard]] auto Find(RangeType&& Range, const ValueType& Value) -> decltype(&*std::begin(Range))
{
    // The result points into the range itself, so it lasts only as long as that element stays
    // where it is.
    for (auto& Elem : Range)
    {
        if (Elem == Value)
        {
            return &Elem;
        }
    }
    return nullptr;
}

template <typename RangeType, typename PredicateType>
[[nodiscard]] auto FindByPredicate(RangeType&& Range, PredicateType Predicate) -> decltype(&*std::begin(Range))
{
    // Stops at the first match, so the predicate is not run on later elements.
    for (auto& Elem : Range)
    {
        if (::Invoke(Predicate, Elem))
        {
            return &Elem;
        }
    }
    return nullptr;
}

// The index counts steps in iteration order, which for a container with gaps need not be a storage
// index. INDEX_NONE means not found.
template <typename RangeType, typename ValueType> [[nodiscard]] int32 IndexOf(const RangeType& Range, const ValueType& Value)
{
    int32 Index = 0;
    for (const auto& Elem : Range)
    {
        if (Elem == Value)
        {
            return Index;
        }
        ++Index;
    }
    return INDEX_NONE;
}

template <typename RangeType, typename PredicateType>
[[nodiscard]] int32 IndexOfByPredicate(const RangeType& Range, PredicateType Predicate)
{
    int32 Index = 0;
    for (const auto& Elem : Range)
    {
        if (::Invoke(Predicate, Elem))
        {
            return Index;
        }
        ++Index;
    }
    return INDEX_NONE;
}

// Tests the elements themselves as booleans, such as pointers for non-null. False for an empty
// range.
template <typename RangeType> [[nodiscard]] bool AnyOf(const RangeType& Range)
{
    for (const auto& Elem : Range)
    {
        if (Elem)
        {
            return true;
        }
    }
    return false;
}

template <typename RangeType, typename PredicateType> [[nodiscard]] bool AnyOf(const RangeType& Range, PredicateType Predicate)
{
    for (const auto& Elem : Range)
    {
        if (::Invoke(Predicate, Elem))
        {
            return true;
        }
    }
    return false;
}

// True for an empty range, since no element fails the test.
template <typename RangeType> [[nodiscard]] bool AllOf(const RangeType& Range)
{
    for (const auto& Elem : Range)
    {
        if (!Elem)
        {
            return false;
        }
    }
    return true;
}

template <typename RangeType, typename PredicateType> [[nodiscard]] bool AllOf(const RangeType& Range, PredicateType Predicate)
{
    for (const auto& Elem : Range)
    {
        if (!::Invoke(Predicate, Elem))
        {
            return false;
        }
    }
    return true;
}

// True for an empty range, as the negation of AnyOf.
template <typename RangeType> [[nodiscard]] bool NoneOf(const RangeType& Range)
{
    return !AnyOf(Range);
}

template <typename RangeType, typename PredicateType> [[nodiscard]] bool NoneOf(const RangeType& Range, PredicateType Predicate)
{
    return !AnyOf(Range, Predicate);
}

template <typename RangeType, typename ValueType> [[nodiscard]] SIZE_T Count(const RangeType& Range, const ValueType& Value)
{
    SIZE_T Result = 0;
    for (const auto& Elem : Range)
    {
        if (Elem == Value)
        {
            ++Result;
        }
    }
    return Result;
}

// Visits the whole range, so prefer AnyOf when only the existence of a match matters.
template <typename RangeType, typename PredicateType> [[nodiscard]] SIZE_T CountIf(const RangeType& Range, PredicateType Predicate)
{
    SIZE_T Result = 0;
    for (const auto& Elem : Range)
    {
        if (::Invoke(Predicate, Elem))
        {
            ++Result;
        }
    }
    return Result;
}

template <typename RangeType, typename T> [[nodiscard]] T Accumulate(const RangeType& Range, T Init)
{
    // The sum is converted back to T after each addition, so the type of Init matters: an int 0
    // over 0.5 and 0.5 gives 0, a float 0 gives 1.
    for (const auto& Elem : Range)
    {
        Init = MoveTemp(Init) + Elem;
    }
    return Init;
}

template <typename RangeType, typename T, typename OpType> [[nodiscard]] T Accumulate(const RangeType& Range, T Init, OpType Op)
{
    for (const auto& Elem : Range)
    {
        // The running value is the first argument and the element the second, in iteration order,
        // which matters when Op is not commutative. An empty range returns Init.
        Init = ::Invoke(Op, MoveTemp(Init), Elem);
    }
    return Init;
}

// The first of several equal maxima, or nullptr for an empty range.
template <typename RangeType, typename PredicateType = TLess<>>
[[nodiscard]] auto MaxElement(RangeType&& Range, PredicateType Less = PredicateType()) -> decltype(&*std::begin(Range))
{
    decltype(&*std::begin(Range)) Result = nullptr;
    for (auto& Elem : Range)
    {
        // The strict comparison keeps the earlier element on a tie. The null test takes the first
        // element without comparing.
        if (!Result || Less(*Result, Elem))
        {
            Result = &Elem;
        }
    }
    return Result;
}

// The first of several equal minima, or nullptr for an empty range.
template <typename RangeType, typename PredicateType = TLess<>>
[[nodiscard]] auto MinElement(RangeType&& Range, PredicateType Less = PredicateType()) -> decltype(&*std::begin(Range))
{
    decltype(&*std::begin(Range)) Result = nullptr;
    for (auto& Elem : Range)
    {
        // The arguments are swapped compared with MaxElement, so the same Less serves both.
        if (!Result || Less(Elem, *Result))
        {
            Result = &Elem;
        }
    }
    return Result;
}

template <typename RangeType, typename ProjectionType>
[[nodiscard]] auto MaxElementBy(RangeType&& Range, ProjectionType Projection) -> decltype(&*std::begin(Range))
{
    decltype(&*std::begin(Range)) Result = nullptr;
    for (auto& Elem : Range)
    {
        // Compares projected keys with <, and projects the current best again on each step. Ties
        // keep the earlier element, and an empty range gives null.
        if (!Result || ::Invoke(Projection, *Result) < ::Invoke(Projection, Elem))
        {
            Result = &Elem;
        }
    }
    return Result;
}

template <typename RangeType, typename ProjectionType>
[[nodiscard]] auto MinElementBy(RangeType&& Range, ProjectionType Projection) -> decltype(&*std::begin(Range))
{
    decltype(&*std::begin(Range)) Result = nullptr;
    for (auto& Elem : Range)
    {
        // A later element replaces the best only if its key is strictly smaller, so here too the
        // first of several equals wins.
        if (!Result || ::Invoke(Projection, Elem) < ::Invoke(Projection, *Result))
        {
            Result = &Elem;
        }
    }
    return Result;
}
} // namespace Algo
