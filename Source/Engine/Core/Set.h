// TSet: a hashed set that iterates in insertion order, and keeps that order when
// elements are removed (a later Add of a removed key goes to the end). TMap is a
// TSet of key/value pairs. Removing never moves other elements, so pointers and
// element ids stay valid until the next Add, Compact, Sort or Shrink.
// Keys hash through an unqualified GetTypeHash call, found by argument-dependent
// lookup for class types.
#pragma once

#include "Core/Algo.h"
#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Templates.h"
#include "Core/TypeHash.h"

#include <bit>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

// Accepted for signature compatibility; sets always allocate from the heap.
class FDefaultSetAllocator
{
};
template <uint32 NumInlineElements> class TInlineSetAllocator
{
};

// Base for key policies. TSet also calls GetSetKey, Matches and GetKeyHash, which a policy derived
// from this one has to supply.
template <typename ElementType, typename InKeyType, bool bInAllowDuplicateKeys = false> struct BaseKeyFuncs
{
    using KeyType = InKeyType;
    using KeyInitType = const InKeyType&;
    using ElementInitType = const ElementType&;
    static constexpr bool bAllowDuplicateKeys = bInAllowDuplicateKeys;
};

// The element is its own key. Values that compare equal must also hash equal, because lookups
// compare hashes before they call Matches.
template <typename ElementType, bool bInAllowDuplicateKeys = false>
struct DefaultKeyFuncs : BaseKeyFuncs<ElementType, ElementType, bInAllowDuplicateKeys>
{
    static const ElementType& GetSetKey(const ElementType& Element) { return Element; }
    static bool Matches(const ElementType& A, const ElementType& B) { return A == B; }
    static uint32 GetKeyHash(const ElementType& Key) { return GetTypeHash(Key); }
};

// Names one element of a set; valid until the set next adds, compacts, sorts or shrinks.
class FSetElementId
{
public:
    constexpr FSetElementId() = default;

    // Tells only that the id was set to something. Whether it names a live element is for
    // TSet::IsValidId to answer.
    [[nodiscard]] constexpr bool IsValidId() const { return Index != INDEX_NONE; }
    [[nodiscard]] constexpr int32 AsInteger() const { return Index; }
    [[nodiscard]] static constexpr FSetElementId FromInteger(int32 Integer) { return FSetElementId(Integer); }

    friend constexpr bool operator==(FSetElementId A, FSetElementId B) { return A.Index == B.Index; }

private:
    constexpr explicit FSetElementId(int32 InIndex) : Index(InIndex) {}

    int32 Index = INDEX_NONE;
};

template <typename KeyType, typename ValueType, typename SetAllocator, typename KeyFuncs> class TMap;

namespace ZE::SetPrivate
{
// One per used slot. Removed slots stay (so the others keep their place) until
// the set compacts; they are out of every hash chain.
struct FSlot
{
    // The key's hash, kept so that rebuilding the chains needs no hash calls and most mismatches
    // are settled by an integer compare.
    uint32 Hash;
    // The next slot in the same bucket's chain, INDEX_NONE at the end of the chain, or DeadSlot
    // once removed.
    int32 Next;
};

// Must differ from INDEX_NONE, which marks a live slot at the end of its chain, and from any real
// index.
inline constexpr int32 DeadSlot = -2;
} // namespace ZE::SetPrivate

// Elements and Slots run in parallel: slot i holds the hash and chain link of element i. Buckets
// holds the first slot of each chain, and the links run through FSlot::Next. New elements go after
// the last slot, which is what gives insertion order. After adding A, B and C and removing B, slot
// 1 is dead, iteration gives A and C, and a new D takes slot 3. Compaction later moves C to 1 and
// D to 2.
template <typename InElementType, typename KeyFuncs = DefaultKeyFuncs<InElementType>, typename Allocator = FDefaultSetAllocator> class TSet
{
    template <typename, typename, typename, typename> friend class TMap;
    using FSlot = ZE::SetPrivate::FSlot;

public:
    using ElementType = InElementType;
    using KeyInitType = typename KeyFuncs::KeyInitType;

    static_assert(!KeyFuncs::bAllowDuplicateKeys, "Sets with duplicate keys are not supported");

private:
    // Holds an index rather than an element pointer and reads the set's storage afresh on each
    // access. Compaction can still change which element the index names.
    template <bool bConst> class TBaseIterator
    {
    public:
        using SetType = std::conditional_t<bConst, const TSet, TSet>;
        using ItElementType = std::conditional_t<bConst, const ElementType, ElementType>;

        // Skipping at construction makes begin() land on a live element even when slot 0 has been
        // removed.
        TBaseIterator(SetType& InSet, int32 StartIndex) : Set(&InSet), Index(StartIndex) { SkipDead(); }

        TBaseIterator& operator++()
        {
            ++Index;
            SkipDead();
            return *this;
        }

        ItElementType& operator*() const { return Set->Elements[Index]; }
        ItElementType* operator->() const { return Set->Elements + Index; }
        explicit operator bool() const { return !AtEnd(); }

        [[nodiscard]] FSetElementId GetId() const { return FSetElementId::FromInteger(Index); }

        // The next ++ lands on the element after the removed one.
        void RemoveCurrent() requires(!bConst) { Set->RemoveAtIndex(Index); }

        friend bool operator==(const TBaseIterator& A, const TBaseIterator& B)
        {
            // Removal can shorten Slots while a loop still holds its old end. With three slots and
            // the iterator on slot 1, removing the last element leaves two slots; ++ then gives 2
            // against an end of 3, and both count as past the end.
            return A.Set == B.Set && (A.Index == B.Index || (A.AtEnd() && B.AtEnd()));
        }

    protected:
        [[nodiscard]] bool AtEnd() const { return Index >= Set->Slots.Num(); }

        void SkipDead()
        {
            // Read again on each call, because a removal between two steps may have dropped
            // trailing slots.
            const int32 NumSlots = Set->Slots.Num();
            const FSlot* SlotData = Set->Slots.GetData();
            while (Index < NumSlots && SlotData[Index].Next == ZE::SetPrivate::DeadSlot)
            {
                ++Index;
            }
        }

        SetType* Set;
        int32 Index;
    };

public:
    using TIterator = TBaseIterator<false>;
    using TConstIterator = TBaseIterator<true>;

    TSet() = default;

    TSet(std::initializer_list<ElementType> List)
    {
        // Sized for a list without repeats. A repeated key replaces the earlier element in its
        // place and leaves some capacity unused.
        Reserve(static_cast<int32>(List.size()));
        for (const ElementType& Element : List)
        {
            Add(Element);
        }
    }

    template <typename ArrayAllocator> explicit TSet(const TArray<ElementType, ArrayAllocator>& Array) { Append(Array); }

    // The copy is compacted, so ids taken from Other may name different elements in it.
    TSet(const TSet& Other) { CopyFrom(Other); }

    TSet(TSet&& Other) noexcept { TakeFrom(Other); }

    ~TSet()
    {
        // DestroyAll has to come first, since it runs destructors inside the storage that
        // FreeElements releases.
        DestroyAll();
        FreeElements();
    }

    TSet& operator=(const TSet& Other)
    {
        // Without this test, Reset would destroy the elements about to be copied.
        if (this != &Other)
        {
            Reset();
            CopyFrom(Other);
        }
        return *this;
    }

    TSet& operator=(TSet&& Other) noexcept
    {
        if (this != &Other)
        {
            // TakeFrom overwrites the storage pointer, so the old elements and memory must go
            // before it runs.
            DestroyAll();
            FreeElements();
            TakeFrom(Other);
        }
        return *this;
    }

    TSet& operator=(std::initializer_list<ElementType> List)
    {
        Reset();
        for (const ElementType& Element : List)
        {
            Add(Element);
        }
        return *this;
    }

    // ---- Size -----------------------------------------------------------

    [[nodiscard]] int32 Num() const { return NumElements; }
    [[nodiscard]] bool IsEmpty() const { return NumElements == 0; }
    // One past the highest slot in use; ids are below it.
    [[nodiscard]] int32 GetMaxIndex() const { return Slots.Num(); }

    // ---- Adding ---------------------------------------------------------

    // An element equal to one already there replaces it in its place.
    FSetElementId Add(const ElementType& Element, bool* bIsAlreadyInSetPtr = nullptr)
    {
        // Element may refer to something inside this set. Copying it first keeps the value usable
        // when the add moves the storage or destroys the equal element it replaces.
        ElementType Temp(Element);
        return FSetElementId::FromInteger(AddByMove(Temp, bIsAlreadyInSetPtr));
    }
    FSetElementId Add(ElementType&& Element, bool* bIsAlreadyInSetPtr = nullptr)
    {
        // Moved out first for the same reason: the replaced element is destroyed before the new
        // one is built from Temp.
        ElementType Temp(static_cast<ElementType&&>(Element));
        return FSetElementId::FromInteger(AddByMove(Temp, bIsAlreadyInSetPtr));
    }

    template <typename ArgType> FSetElementId Emplace(ArgType&& Arg, bool* bIsAlreadyInSetPtr = nullptr)
    {
        // The element is built before the lookup because its key comes from it, so it is
        // constructed even when the key is already present.
        ElementType Temp(std::forward<ArgType>(Arg));
        return FSetElementId::FromInteger(AddByMove(Temp, bIsAlreadyInSetPtr));
    }

    // The element equal to Element, adding it first if missing.
    ElementType& FindOrAdd(const ElementType& Element, bool* bIsAlreadyInSetPtr = nullptr)
    {
        // One hash serves both the lookup and the insert. Unlike Add, an element already present
        // is kept and Element is ignored.
        const uint32 Hash = KeyFuncs::GetKeyHash(KeyFuncs::GetSetKey(Element));
        const int32 Existing = FindIndexHashed(KeyFuncs::GetSetKey(Element), Hash);
        if (bIsAlreadyInSetPtr)
        {
            *bIsAlreadyInSetPtr = Existing != INDEX_NONE;
        }
        if (Existing != INDEX_NONE)
        {
            return Elements[Existing];
        }
        ElementType Temp(Element);
        // The add may reallocate: take the index before reading the storage.
        const int32 Index = AddNewByMove(Temp, Hash);
        return Elements[Index];
    }

    template <typename ArrayAllocator> void Append(const TArray<ElementType, ArrayAllocator>& Array)
    {
        // An upper bound that is exact when no keys repeat; it avoids regrowing step by step
        // during the loop.
        Reserve(NumElements + Array.Num());
        for (const ElementType& Element : Array)
        {
            Add(Element);
        }
    }
    template <typename ArrayAllocator> void Append(TArray<ElementType, ArrayAllocator>&& Array)
    {
        Reserve(NumElements + Array.Num());
        for (ElementType& Element : Array)
        {
            Add(static_cast<ElementType&&>(Element));
        }
        // The elements have been moved from, so the source is emptied rather than left holding
        // husks.
        Array.Reset();
    }
    void Append(const TSet& Other)
    {
        // Appending a set to itself adds nothing, and going on would replace each element during
        // the loop that reads it.
        if (this == &Other)
        {
            return;
        }
        Reserve(NumElements + Other.Num());
        for (const ElementType& Element : Other)
        {
            Add(Element);
        }
    }
    void Append(std::initializer_list<ElementType> List)
    {
        for (const ElementType& Element : List)
        {
            Add(Element);
        }
    }

    // ---- Removing -------------------------------------------------------

    // Returns 1 if an element went, else 0.
    int32 Remove(KeyInitType Key)
    {
        // Also a guard for the storage: a set that has not allocated has no buckets to index
        // below.
        if (NumElements == 0)
        {
            return 0;
        }
        const uint32 Hash = KeyFuncs::GetKeyHash(Key);
        FSlot* SlotData = Slots.GetData();
        // Link points at the integer that names the current slot, first the bucket head and then
        // the previous slot's Next. Unlinking is therefore one write in both cases: removing 2
        // from the chain 5, 2, 0 stores 0 in slot 5's Next.
        int32* Link = &Buckets.GetData()[BucketOf(Hash)];
        while (*Link != INDEX_NONE)
        {
            const int32 Index = *Link;
            if (SlotData[Index].Hash == Hash && KeyFuncs::Matches(KeyFuncs::GetSetKey(Elements[Index]), Key))
            {
                *Link = SlotData[Index].Next;
                // Comes after the unlinking, because it overwrites Next. Key is not read again, so
                // it may refer into the element being destroyed.
                KillUnlinkedSlot(Index);
                return 1;
            }
            Link = &SlotData[Index].Next;
        }
        return 0;
    }

    void Remove(FSetElementId Id)
    {
        check(IsValidId(Id));
        RemoveAtIndex(Id.AsInteger());
    }

    // Destroys every element and keeps the memory.
    void Reset()
    {
        // Runs while Slots still tells which elements are alive. The bucket count does not change,
        // so clearing the heads is enough and BucketShift stays right.
        DestroyAll();
        Slots.Reset();
        FillBuckets();
    }

    // Destroys every element and sizes the memory for ExpectedNumElements (Empty() frees it).
    void Empty(int32 ExpectedNumElements = 0)
    {
        check(ExpectedNumElements >= 0);
        DestroyAll();
        Slots.Empty(ExpectedNumElements);
        // Storage that already has the requested size is kept. Otherwise it is freed, and for a
        // request of zero nothing is allocated in its place.
        if (ExpectedNumElements != SlotMax)
        {
            FreeElements();
            if (ExpectedNumElements > 0)
            {
                Elements = ZE::ArrayPrivate::AllocateElements<ElementType>(ExpectedNumElements);
                SlotMax = ExpectedNumElements;
            }
        }
        Buckets.Empty();
        // With no slots left this just sizes the buckets for the new SlotMax and marks each of
        // them empty.
        RebuildBuckets();
    }

    // Closes the holes left by removals, keeping the order.
    void Compact()
    {
        // The two counts differ exactly when there are dead slots. Compacting changes ids: in A,
        // hole, C, the id of C goes from 2 to 1.
        if (Slots.Num() != NumElements)
        {
            CompactInPlace();
            RebuildBuckets();
        }
    }
    void CompactStable() { Compact(); }

    // Compacts and frees all slack.
    void Shrink()
    {
        if (SlotMax != NumElements)
        {
            // For an empty set this frees the element storage altogether. The rebuild inside also
            // cuts the bucket count to fit the new size.
            Reallocate(NumElements);
        }
        else
        {
            Compact();
        }
        Slots.Shrink();
        Buckets.Shrink();
    }

    void Reserve(int32 Number)
    {
        // Capacity counts slots, dead ones included, so after removals an Add can still compact or
        // regrow even though Reserve found enough room. A smaller Number does not shrink the set.
        if (Number > SlotMax)
        {
            Reallocate(Number);
        }
    }

    // ---- Lookup ---------------------------------------------------------

    [[nodiscard]] bool Contains(KeyInitType Key) const { return FindIndex(Key) != INDEX_NONE; }

    // The element can be changed through the pointer, but not its key: the slot keeps the old
    // hash, and later lookups would miss it.
    [[nodiscard]] ElementType* Find(KeyInitType Key)
    {
        const int32 Index = FindIndex(Key);
        return Index != INDEX_NONE ? Elements + Index : nullptr;
    }
    [[nodiscard]] const ElementType* Find(KeyInitType Key) const
    {
        const int32 Index = FindIndex(Key);
        return Index != INDEX_NONE ? Elements + Index : nullptr;
    }

    [[nodiscard]] FSetElementId FindId(KeyInitType Key) const { return FSetElementId::FromInteger(FindIndex(Key)); }

    [[nodiscard]] bool IsValidId(FSetElementId Id) const
    {
        const int32 Index = Id.AsInteger();
        // Catches removed and out-of-range slots. It cannot tell that an old id now names another
        // element after a compaction.
        return Index >= 0 && Index < Slots.Num() && Slots.GetData()[Index].Next != ZE::SetPrivate::DeadSlot;
    }

    ElementType& operator[](FSetElementId Id)
    {
        checkf(IsValidId(Id), "Invalid set element id");
        return Elements[Id.AsInteger()];
    }
    const ElementType& operator[](FSetElementId Id) const
    {
        checkf(IsValidId(Id), "Invalid set element id");
        return Elements[Id.AsInteger()];
    }

    // ---- Whole-set operations --------------------------------------------

    [[nodiscard]] TArray<ElementType> Array() const
    {
        TArray<ElementType> Result;
        Result.Reserve(NumElements);
        // The iterator passes over dead slots, so the array comes out without gaps and in
        // insertion order.
        for (const ElementType& Element : *this)
        {
            Result.Add(Element);
        }
        return Result;
    }

    // Elements of this set that Other also holds, in this set's order.
    [[nodiscard]] TSet Intersect(const TSet& Other) const
    {
        TSet Result;
        for (const ElementType& Element : *this)
        {
            // Only the key is looked up in Other; the element copied into the result is this set's
            // own.
            if (Other.Contains(KeyFuncs::GetSetKey(Element)))
            {
                Result.Add(Element);
            }
        }
        return Result;
    }

    [[nodiscard]] TSet Union(const TSet& Other) const
    {
        TSet Result(*this);
        // For keys in both sets, Other's element replaces this set's in its position: {1, 2} with
        // {2, 3} iterates as 1, 2, 3.
        Result.Append(Other);
        return Result;
    }

    // Elements of this set that Other lacks.
    [[nodiscard]] TSet Difference(const TSet& Other) const
    {
        TSet Result;
        for (const ElementType& Element : *this)
        {
            if (!Other.Contains(KeyFuncs::GetSetKey(Element)))
            {
                Result.Add(Element);
            }
        }
        return Result;
    }

    [[nodiscard]] bool Includes(const TSet& Other) const
    {
        // An empty Other gives true.
        for (const ElementType& Element : Other)
        {
            if (!Contains(KeyFuncs::GetSetKey(Element)))
            {
                return false;
            }
        }
        return true;
    }

    // Reorders the iteration; unstable. Pointer elements reach the predicate dereferenced.
    template <typename PredicateType> void Sort(const PredicateType& Predicate)
    {
        // The sort runs over Elements as one solid range, so holes, which hold destroyed elements,
        // have to be closed first.
        CompactInPlace();
        ZE::SortPrivate::IntroSort(Elements, NumElements, TDereferenceWrapper<ElementType, PredicateType>(Predicate));
        // Sorting moves elements but not their slots, so the stored hashes no longer match and
        // must be computed again before relinking.
        RehashAll();
    }

    template <typename PredicateType> void StableSort(const PredicateType& Predicate)
    {
        CompactInPlace();
        // Elements the predicate treats as equal keep their current order, which is their
        // insertion order unless the set was sorted before.
        ZE::SortPrivate::StableSort(Elements, NumElements, TDereferenceWrapper<ElementType, PredicateType>(Predicate));
        RehashAll();
    }

    // ---- Iteration ------------------------------------------------------

    TIterator CreateIterator() { return TIterator(*this, 0); }
    TConstIterator CreateConstIterator() const { return TConstIterator(*this, 0); }

    TIterator begin() { return TIterator(*this, 0); }
    TIterator end() { return TIterator(*this, Slots.Num()); }
    TConstIterator begin() const { return TConstIterator(*this, 0); }
    TConstIterator end() const { return TConstIterator(*this, Slots.Num()); }

private:
    // ---- Storage ----------------------------------------------------------

    [[nodiscard]] FORCEINLINE uint32 BucketOf(uint32 Hash) const
    {
        // Fibonacci hashing: the top bits of the product mix every bit of the
        // hash, so identity hashes of ints and aligned pointers spread well.
        return (Hash * 0x9E3779B9u) >> BucketShift;
    }

    [[nodiscard]] int32 FindIndex(KeyInitType Key) const
    {
        // Skips hashing the key when there is nothing to find.
        if (NumElements == 0)
        {
            return INDEX_NONE;
        }
        return FindIndexHashed(Key, KeyFuncs::GetKeyHash(Key));
    }

    // Hash must be the hash of Key. Taking it as a parameter lets callers that go on to insert
    // reuse it.
    [[nodiscard]] int32 FindIndexHashed(KeyInitType Key, uint32 Hash) const
    {
        // Needed here as well, since callers reach this directly and an unallocated set has no
        // buckets.
        if (NumElements == 0)
        {
            return INDEX_NONE;
        }
        const FSlot* SlotData = Slots.GetData();
        for (int32 Index = Buckets.GetData()[BucketOf(Hash)]; Index != INDEX_NONE; Index = SlotData[Index].Next)
        {
            // Different hashes can share a bucket. Comparing them first keeps Matches, which may
            // be costly, for likely hits.
            if (SlotData[Index].Hash == Hash && KeyFuncs::Matches(KeyFuncs::GetSetKey(Elements[Index]), Key))
            {
                return Index;
            }
        }
        return INDEX_NONE;
    }

    // Adds Temp (moved from) or replaces the equal element in its slot; returns the slot.
    int32 AddByMove(ElementType& Temp, bool* bIsAlreadyInSetPtr)
    {
        // Taken before Temp is moved from, as its key may be gone afterwards.
        const uint32 Hash = KeyFuncs::GetKeyHash(KeyFuncs::GetSetKey(Temp));
        return AddByMoveHashed(Temp, Hash, bIsAlreadyInSetPtr);
    }

    int32 AddByMoveHashed(ElementType& Temp, uint32 Hash, bool* bIsAlreadyInSetPtr)
    {
        const int32 Existing = FindIndexHashed(KeyFuncs::GetSetKey(Temp), Hash);
        if (bIsAlreadyInSetPtr)
        {
            *bIsAlreadyInSetPtr = Existing != INDEX_NONE;
        }
        if (Existing != INDEX_NONE)
        {
            // Rebuilt in place rather than assigned, so the type needs no assignment operator. The
            // slot's hash and link stay valid because equal keys hash equal. Temp must not be this
            // element itself, which the callers ensure by passing a local.
            Elements[Existing].~ElementType();
            ::new (static_cast<void*>(Elements + Existing)) ElementType(static_cast<ElementType&&>(Temp));
            return Existing;
        }
        return AddNewByMove(Temp, Hash);
    }

    // Temp's key must not be in the set yet.
    int32 AddNewByMove(ElementType& Temp, uint32 Hash)
    {
        // May move the elements, renumber the slots and resize the buckets, so the index, the
        // address and the bucket head are taken after it.
        ReserveSlot();
        const int32 Index = Slots.Num();
        ::new (static_cast<void*>(Elements + Index)) ElementType(static_cast<ElementType&&>(Temp));
        int32& Head = Buckets.GetData()[BucketOf(Hash)];
        // The new slot goes to the front of its chain. If the bucket's head is 2 and the new slot
        // is 5, slot 5 gets Next 2 and the head becomes 5. Head refers into Buckets, so growing
        // Slots does not disturb it.
        Slots.Add(FSlot{Hash, Head});
        Head = Index;
        ++NumElements;
        return Index;
    }

    // Index must name a live slot. Chains link one way, so the slot before it is found by walking
    // from the bucket given by the stored hash.
    void RemoveAtIndex(int32 Index)
    {
        FSlot* SlotData = Slots.GetData();
        int32* Link = &Buckets.GetData()[BucketOf(SlotData[Index].Hash)];
        while (*Link != Index)
        {
            // Reaching the end means the slot was not in its chain, for example because it had
            // already been removed.
            check(*Link != INDEX_NONE);
            Link = &SlotData[*Link].Next;
        }
        *Link = SlotData[Index].Next;
        KillUnlinkedSlot(Index);
    }

    // The slot must already be out of its chain, since its link is lost here. Other elements stay
    // where they are.
    void KillUnlinkedSlot(int32 Index)
    {
        Elements[Index].~ElementType();
        Slots.GetData()[Index].Next = ZE::SetPrivate::DeadSlot;
        --NumElements;
        // Dead slots at the end are in no chain: drop them at once.
        while (Slots.Num() > 0 && Slots.GetData()[Slots.Num() - 1].Next == ZE::SetPrivate::DeadSlot)
        {
            // Afterwards the last slot, if there is one, is live. Removing C from A, hole, C drops
            // two slots, and the next Add takes slot 1.
            Slots.Pop();
        }
    }

    void ReserveSlot()
    {
        // Dead slots take up capacity too, so the slot count is compared here and not the element
        // count.
        if (Slots.Num() < SlotMax)
        {
            return;
        }
        const int32 NumDead = Slots.Num() - NumElements;
        // Compacts when at least a quarter of the slots are dead, which frees enough room to pay
        // for the pass; otherwise it grows. With 8 slots full, 2 dead ones compact and 1 doubles
        // to 16. The first test matters below 4 slots, where a quarter rounds to 0.
        if (NumDead > 0 && NumDead >= Slots.Num() / 4)
        {
            CompactInPlace();
            RebuildBuckets();
        }
        else
        {
            Reallocate(SlotMax < 4 ? 4 : SlotMax * 2);
        }
    }

    // Moves the live elements down over the holes, keeping their order. Leaves the chains stale.
    void CompactInPlace()
    {
        FSlot* SlotData = Slots.GetData();
        int32 Write = 0;
        for (int32 Read = 0; Read < Slots.Num(); ++Read)
        {
            if (SlotData[Read].Next != ZE::SetPrivate::DeadSlot)
            {
                // Write trails Read once a hole has been passed, so the target is a hole or a
                // place already vacated. Before that, elements are left alone.
                if (Write != Read)
                {
                    ZE::ArrayPrivate::RelocateItems(Elements + Write, Elements + Read, 1);
                    SlotData[Write] = SlotData[Read];
                }
                ++Write;
            }
        }
        Slots.SetNum(Write);
    }

    // Moves the live elements, compacted, into storage for exactly NewMax.
    void Reallocate(int32 NewMax)
    {
        // Fewer places than live elements would overrun the new storage.
        check(NewMax >= NumElements);
        ElementType* NewElements = NewMax > 0 ? ZE::ArrayPrivate::AllocateElements<ElementType>(NewMax) : nullptr;
        FSlot* SlotData = Slots.GetData();
        int32 Write = 0;
        for (int32 Read = 0; Read < Slots.Num(); ++Read)
        {
            if (SlotData[Read].Next != ZE::SetPrivate::DeadSlot)
            {
                ZE::ArrayPrivate::RelocateItems(NewElements + Write, Elements + Read, 1);
                // Slots are compacted in step with the elements so that index i still describes
                // element i. Writing in place is fine because Write does not pass Read.
                SlotData[Write] = SlotData[Read];
                ++Write;
            }
        }
        Slots.SetNum(Write);
        // Gives Slots room for as many entries as Elements, so that adding a slot later need not
        // allocate.
        Slots.Reserve(NewMax);
        // The elements have moved out, so just the memory goes. This call also zeroes SlotMax,
        // which is why the new values are stored after it.
        FreeElements();
        Elements = NewElements;
        SlotMax = NewMax;
        RebuildBuckets();
    }

    // Sizes the bucket array for SlotMax and relinks every live slot.
    void RebuildBuckets()
    {
        // A power of two at least as large as SlotMax: 10 slots get 16 buckets. The minimum of 8
        // also keeps the shift below at 29 or less; a single bucket would need a shift by 32,
        // which is undefined for a 32-bit value.
        const int32 Wanted = SlotMax > 0 ? static_cast<int32>(std::bit_ceil(static_cast<uint32>(SlotMax < 8 ? 8 : SlotMax))) : 0;
        if (Buckets.Num() != Wanted)
        {
            Buckets.SetNumUninitialized(Wanted);
        }
        // 16 buckets give 32 - 4 = 28, leaving the top 4 bits as the bucket number. The 0 for no
        // buckets goes unused, as lookups in an empty set return first.
        BucketShift = Wanted > 0 ? 32 - std::countr_zero(static_cast<uint32>(Wanted)) : 0;
        FillBuckets();
        FSlot* SlotData = Slots.GetData();
        int32* BucketData = Buckets.GetData();
        for (int32 Index = 0; Index < Slots.Num(); ++Index)
        {
            // Of the old link, only the dead mark is read; the rest is overwritten, so stale
            // chains do no harm. Each slot is put at the front, so chains run from the highest
            // index down.
            if (SlotData[Index].Next != ZE::SetPrivate::DeadSlot)
            {
                int32& Head = BucketData[BucketOf(SlotData[Index].Hash)];
                SlotData[Index].Next = Head;
                Head = Index;
            }
        }
    }

    // Expects a compacted set, where slots 0 to NumElements - 1 are live. Used when elements have
    // changed places without their slots.
    void RehashAll()
    {
        FSlot* SlotData = Slots.GetData();
        for (int32 Index = 0; Index < NumElements; ++Index)
        {
            SlotData[Index].Hash = KeyFuncs::GetKeyHash(KeyFuncs::GetSetKey(Elements[Index]));
        }
        RebuildBuckets();
    }

    void FillBuckets()
    {
        int32* BucketData = Buckets.GetData();
        for (int32 Index = 0; Index < Buckets.Num(); ++Index)
        {
            BucketData[Index] = INDEX_NONE;
        }
    }

    // Leaves Slots and Buckets untouched and still describing destroyed elements, so a caller that
    // keeps the set must clear or replace them.
    void DestroyAll()
    {
        if constexpr (!std::is_trivially_destructible_v<ElementType>)
        {
            const FSlot* SlotData = Slots.GetData();
            for (int32 Index = 0; Index < Slots.Num(); ++Index)
            {
                if (SlotData[Index].Next != ZE::SetPrivate::DeadSlot)
                {
                    Elements[Index].~ElementType();
                }
            }
        }
        NumElements = 0;
    }

    // Runs no destructors: the elements must have been destroyed or moved out before.
    void FreeElements()
    {
        if (Elements != nullptr)
        {
            ZE::ArrayPrivate::FreeElements(Elements);
        }
        Elements = nullptr;
        SlotMax = 0;
    }

    // Expects a set without slots, as each copy is placed at Slots.Num(), which starts at 0 and
    // moves on with the Add that follows.
    void CopyFrom(const TSet& Other)
    {
        Reserve(Other.NumElements);
        const FSlot* OtherSlots = Other.Slots.GetData();
        for (int32 Index = 0; Index < Other.Slots.Num(); ++Index)
        {
            if (OtherSlots[Index].Next != ZE::SetPrivate::DeadSlot)
            {
                ::new (static_cast<void*>(Elements + Slots.Num())) ElementType(Other.Elements[Index]);
                // The hash is copied instead of computed. INDEX_NONE marks the slot as live until
                // RebuildBuckets sets the real link.
                Slots.Add(FSlot{OtherSlots[Index].Hash, INDEX_NONE});
            }
        }
        NumElements = Other.NumElements;
        RebuildBuckets();
    }

    // Overwrites the fields without freeing, so this set must own no elements or storage. Other
    // ends up empty but usable, and its next Add allocates afresh.
    void TakeFrom(TSet& Other)
    {
        Elements = Other.Elements;
        SlotMax = Other.SlotMax;
        NumElements = Other.NumElements;
        BucketShift = Other.BucketShift;
        Slots = static_cast<TArray<FSlot>&&>(Other.Slots);
        Buckets = static_cast<TArray<int32>&&>(Other.Buckets);
        Other.Elements = nullptr;
        Other.SlotMax = 0;
        Other.NumElements = 0;
        Other.BucketShift = 0;
        Other.Slots.Empty();
        Other.Buckets.Empty();
    }

    // Raw storage with room for SlotMax elements. Only places whose slot is live hold a
    // constructed object.
    ElementType* Elements = nullptr;
    int32 SlotMax = 0;
    // Live elements only; Slots.Num() minus this is the number of holes.
    int32 NumElements = 0;
    // Must change together with the size of Buckets, or BucketOf would give wrong or out-of-range
    // buckets.
    int32 BucketShift = 0;
    TArray<FSlot> Slots;
    // Index of the first slot in each chain, or INDEX_NONE for an empty bucket.
    TArray<int32> Buckets;
};
