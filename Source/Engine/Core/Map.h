// TMap: key/value storage that iterates in insertion order, removals included.
// Add on a key already present replaces that pair in its place. Range-for yields
// TPair<Key, Value>& (structured bindings work); CreateIterator gives It.Key(),
// It.Value() and It.RemoveCurrent().
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Set.h"
#include "Core/Templates.h"
#include "Core/Tuple.h"
#include "Core/TypeHash.h"

#include <initializer_list>
#include <type_traits>
#include <utility>

// Tells the underlying set to hash and compare only the key half of each pair. The key type's
// operator== and GetTypeHash must agree: keys that compare equal must hash alike, or lookups miss.
template <typename KeyType, typename ValueType, bool bInAllowDuplicateKeys>
struct TDefaultMapKeyFuncs : BaseKeyFuncs<TPair<KeyType, ValueType>, KeyType, bInAllowDuplicateKeys>
{
    static const KeyType& GetSetKey(const TPair<KeyType, ValueType>& Element) { return Element.Key; }
    static bool Matches(const KeyType& A, const KeyType& B) { return A == B; }
    static uint32 GetKeyHash(const KeyType& Key) { return GetTypeHash(Key); }
};

// Adds nothing to its base; it only gives TMap's default policy a name of its own.
template <typename KeyType, typename ValueType, bool bInAllowDuplicateKeys>
struct TDefaultMapHashableKeyFuncs : TDefaultMapKeyFuncs<KeyType, ValueType, bInAllowDuplicateKeys>
{
};

// A thin layer over a set of pairs that is searched by key. Find, Add and the lookups hand out
// pointers or references into the set's storage, so a later add that reallocates, or removal of
// that pair, leaves them dangling.
template <typename InKeyType, typename InValueType, typename SetAllocator = FDefaultSetAllocator,
          typename KeyFuncs = TDefaultMapHashableKeyFuncs<InKeyType, InValueType, false>>
class TMap
{
public:
    using KeyType = InKeyType;
    using ValueType = InValueType;
    using ElementType = TPair<InKeyType, InValueType>;
    using KeyInitType = typename KeyFuncs::KeyInitType;
    using ElementSetType = TSet<ElementType, KeyFuncs, SetAllocator>;

private:
    // Reuses the set's iterator for walking and removal, and adds access to the two halves of the
    // pair. The const form yields const keys and values.
    template <bool bConst> class TBaseIterator : public ElementSetType::template TBaseIterator<bConst>
    {
        using Super = typename ElementSetType::template TBaseIterator<bConst>;

    public:
        using ItKeyType = std::conditional_t<bConst, const KeyType, KeyType>;
        using ItValueType = std::conditional_t<bConst, const ValueType, ValueType>;

        using Super::Super;

        // Redeclared so that the result is the map's iterator and not the set's, which has no
        // Key() or Value().
        TBaseIterator& operator++()
        {
            Super::operator++();
            return *this;
        }

        // The non-const iterator gives a writable key. Its hash and equality must not be changed
        // through it, because the pair was filed under the hash it had when added.
        ItKeyType& Key() const { return Super::operator*().Key; }
        ItValueType& Value() const { return Super::operator*().Value; }
    };

public:
    using TIterator = TBaseIterator<false>;
    using TConstIterator = TBaseIterator<true>;

    TMap() = default;
    TMap(const TMap&) = default;
    TMap(TMap&&) noexcept = default;
    TMap& operator=(const TMap&) = default;
    TMap& operator=(TMap&&) noexcept = default;

    // Elements of an initializer_list are const, so pairs are copied. A repeated key keeps its
    // first position and takes the last value: {1, A}, {2, B}, {1, C} iterates as 1:C, 2:B.
    TMap(std::initializer_list<ElementType> List)
    {
        Pairs.Reserve(static_cast<int32>(List.size()));
        for (const ElementType& Pair : List)
        {
            Add(Pair.Key, Pair.Value);
        }
    }

    // ---- Size -----------------------------------------------------------

    [[nodiscard]] int32 Num() const { return Pairs.Num(); }
    [[nodiscard]] bool IsEmpty() const { return Pairs.IsEmpty(); }

    void Empty(int32 ExpectedNumElements = 0) { Pairs.Empty(ExpectedNumElements); }
    void Reset() { Pairs.Reset(); }
    void Shrink() { Pairs.Shrink(); }
    void Compact() { Pairs.Compact(); }
    void CompactStable() { Pairs.CompactStable(); }
    void Reserve(int32 Number) { Pairs.Reserve(Number); }

    // ---- Adding ---------------------------------------------------------

    // A key already present keeps its place; its pair is replaced.
    ValueType& Add(const KeyType& InKey, const ValueType& InValue) { return Emplace(InKey, InValue); }
    // The static_cast to an rvalue reference does the job of std::move, so the value is moved into
    // the pair instead of copied.
    ValueType& Add(const KeyType& InKey, ValueType&& InValue) { return Emplace(InKey, static_cast<ValueType&&>(InValue)); }
    ValueType& Add(KeyType&& InKey, const ValueType& InValue) { return Emplace(static_cast<KeyType&&>(InKey), InValue); }
    ValueType& Add(KeyType&& InKey, ValueType&& InValue)
    {
        return Emplace(static_cast<KeyType&&>(InKey), static_cast<ValueType&&>(InValue));
    }
    // Adds (or resets to) a default value.
    ValueType& Add(const KeyType& InKey) { return Emplace(InKey); }
    ValueType& Add(KeyType&& InKey) { return Emplace(static_cast<KeyType&&>(InKey)); }
    ValueType& Add(const ElementType& Pair) { return Emplace(Pair.Key, Pair.Value); }
    ValueType& Add(ElementType&& Pair) { return Emplace(static_cast<KeyType&&>(Pair.Key), static_cast<ValueType&&>(Pair.Value)); }

    // The pair is built before the set is touched, so the arguments may refer to something already
    // in this map. In Map.Add(NewKey, Map[OldKey]) the value is copied into Temp before any
    // reallocation can move its source.
    template <typename KeyArg, typename ValueArg> ValueType& Emplace(KeyArg&& InKey, ValueArg&& InValue)
    {
        ElementType Temp(std::forward<KeyArg>(InKey), std::forward<ValueArg>(InValue));
        // The add may reallocate: take the index before reading the storage.
        const int32 Index = Pairs.AddByMove(Temp, nullptr);
        return Pairs.Elements[Index].Value;
    }

    template <typename KeyArg> ValueType& Emplace(KeyArg&& InKey)
    {
        // ValueType() value-initialises, so an int value starts at 0 and a pointer at null. Since
        // this replaces an existing pair, calling Add(Key) on a counter resets it; FindOrAdd keeps
        // the old value.
        ElementType Temp(std::forward<KeyArg>(InKey), ValueType());
        // The add may reallocate: take the index before reading the storage.
        const int32 Index = Pairs.AddByMove(Temp, nullptr);
        return Pairs.Elements[Index].Value;
    }

    // The value for Key, adding a default one first if missing.
    ValueType& FindOrAdd(const KeyType& InKey)
    {
        // The default is passed as a lambda so that it is constructed only when the key turns out
        // to be missing.
        return FindOrAddImpl(InKey, [] { return ValueType(); });
    }
    ValueType& FindOrAdd(KeyType&& InKey)
    {
        return FindOrAddImpl(static_cast<KeyType&&>(InKey), [] { return ValueType(); });
    }
    ValueType& FindOrAdd(const KeyType& InKey, const ValueType& InValue)
    {
        return FindOrAddImpl(InKey, [&InValue] { return ValueType(InValue); });
    }
    ValueType& FindOrAdd(const KeyType& InKey, ValueType&& InValue)
    {
        // The move sits inside the lambda, so when the key already exists InValue is left unmoved
        // and the stored value stays as it was.
        return FindOrAddImpl(InKey, [&InValue] { return ValueType(static_cast<ValueType&&>(InValue)); });
    }
    ValueType& FindOrAdd(KeyType&& InKey, ValueType&& InValue)
    {
        return FindOrAddImpl(static_cast<KeyType&&>(InKey), [&InValue] { return ValueType(static_cast<ValueType&&>(InValue)); });
    }

    // Takes maps with a different allocator or key policy. For keys in both maps, Other's value
    // wins and this map's position is kept: {1:A, 2:B} plus {2:C, 3:D} gives 1:A, 2:C, 3:D.
    template <typename OtherSetAllocator, typename OtherKeyFuncs>
    void Append(const TMap<KeyType, ValueType, OtherSetAllocator, OtherKeyFuncs>& Other)
    {
        // The two maps may be of different types, so addresses are compared as void pointers.
        // Appending a map to itself would change nothing, and returning here avoids adding to the
        // set while iterating over it.
        if (static_cast<const void*>(&Other) == static_cast<const void*>(this))
        {
            return;
        }
        // An upper bound, since shared keys need no new slot: 3 pairs plus 2 with one key in
        // common reserves 5 and ends with 4.
        Pairs.Reserve(Num() + Other.Num());
        for (const ElementType& Pair : Other)
        {
            Add(Pair.Key, Pair.Value);
        }
    }
    void Append(TMap&& Other)
    {
        if (&Other == this)
        {
            return;
        }
        Pairs.Reserve(Num() + Other.Num());
        for (ElementType& Pair : Other)
        {
            Add(static_cast<KeyType&&>(Pair.Key), static_cast<ValueType&&>(Pair.Value));
        }
        // Other's keys and values have been moved from and no longer match the hashes they were
        // stored under, so the map is cleared before anyone can look in it.
        Other.Reset();
    }

    // ---- Removing -------------------------------------------------------

    // Returns 1 if the key was there, else 0.
    int32 Remove(KeyInitType InKey) { return Pairs.Remove(InKey); }

    // Moves the value out in spite of the name, so it works for move-only values too.
    // OutRemovedValue is untouched when the key is missing.
    bool RemoveAndCopyValue(KeyInitType InKey, ValueType& OutRemovedValue)
    {
        const int32 Index = Pairs.FindIndex(InKey);
        if (Index == INDEX_NONE)
        {
            return false;
        }
        // The value has to be taken before the removal, which destroys the pair. Removing by index
        // then saves a second lookup and no longer needs InKey.
        OutRemovedValue = static_cast<ValueType&&>(Pairs.Elements[Index].Value);
        Pairs.RemoveAtIndex(Index);
        return true;
    }

    // For callers that know the key is present, since a missing one is a fatal check. The value is
    // moved into a local first because a reference would not outlive the removal.
    ValueType FindAndRemoveChecked(KeyInitType InKey)
    {
        const int32 Index = Pairs.FindIndex(InKey);
        checkf(Index != INDEX_NONE, "Key not found in map");
        ValueType Result(static_cast<ValueType&&>(Pairs.Elements[Index].Value));
        Pairs.RemoveAtIndex(Index);
        return Result;
    }

    // ---- Lookup ---------------------------------------------------------

    [[nodiscard]] bool Contains(KeyInitType InKey) const { return Pairs.FindIndex(InKey) != INDEX_NONE; }

    // Returns null for a missing key and adds nothing. The pointer leads into the map's storage,
    // so use it before adding or removing.
    [[nodiscard]] ValueType* Find(KeyInitType InKey)
    {
        const int32 Index = Pairs.FindIndex(InKey);
        return Index != INDEX_NONE ? &Pairs.Elements[Index].Value : nullptr;
    }
    [[nodiscard]] const ValueType* Find(KeyInitType InKey) const
    {
        const int32 Index = Pairs.FindIndex(InKey);
        return Index != INDEX_NONE ? &Pairs.Elements[Index].Value : nullptr;
    }

    // A copy of the value, or a default-constructed one when the key is missing.
    [[nodiscard]] ValueType FindRef(KeyInitType InKey) const
    {
        const ValueType* Found = Find(InKey);
        return Found ? *Found : ValueType();
    }
    // DefaultValue is taken by value and is constructed even when the key is found. The result is
    // a copy, so changing it does not affect the map.
    [[nodiscard]] ValueType FindRef(KeyInitType InKey, ValueType DefaultValue) const
    {
        const ValueType* Found = Find(InKey);
        return Found ? *Found : DefaultValue;
    }

    // For keys that must exist; use Find when absence is a normal case.
    ValueType& FindChecked(KeyInitType InKey)
    {
        ValueType* Found = Find(InKey);
        checkf(Found != nullptr, "Key not found in map");
        return *Found;
    }
    const ValueType& FindChecked(KeyInitType InKey) const
    {
        const ValueType* Found = Find(InKey);
        checkf(Found != nullptr, "Key not found in map");
        return *Found;
    }

    // A missing key is a fatal check, as with FindChecked.
    ValueType& operator[](KeyInitType InKey) { return FindChecked(InKey); }
    const ValueType& operator[](KeyInitType InKey) const { return FindChecked(InKey); }

    // The first key, in iteration order, whose value equals Value.
    [[nodiscard]] const KeyType* FindKey(const ValueType& InValue) const
    {
        // Values are not hashed, so this is a linear scan that stops at the first match. It
        // returns null when no value matches.
        for (const ElementType& Pair : Pairs)
        {
            if (Pair.Value == InValue)
            {
                return &Pair.Key;
            }
        }
        return nullptr;
    }

    // ---- Whole-map operations --------------------------------------------

    template <typename ArrayAllocator> void GenerateKeyArray(TArray<KeyType, ArrayAllocator>& OutArray) const
    {
        // Discards what the caller had in the array and reserves room for every key up front. Keys
        // come out in iteration order, so entry i here pairs with entry i of GenerateValueArray
        // while the map is unchanged.
        OutArray.Reset(Num());
        for (const ElementType& Pair : Pairs)
        {
            OutArray.Add(Pair.Key);
        }
    }

    template <typename ArrayAllocator> void GenerateValueArray(TArray<ValueType, ArrayAllocator>& OutArray) const
    {
        OutArray.Reset(Num());
        for (const ElementType& Pair : Pairs)
        {
            OutArray.Add(Pair.Value);
        }
    }

    template <typename ArrayAllocator> int32 GetKeys(TArray<KeyType, ArrayAllocator>& OutKeys) const
    {
        GenerateKeyArray(OutKeys);
        return OutKeys.Num();
    }

    // The target set may use its own key policy. If that treats two of this map's keys as equal
    // they merge, so the returned count can be smaller than Num().
    template <typename OtherKeyFuncs, typename OtherAllocator> int32 GetKeys(TSet<KeyType, OtherKeyFuncs, OtherAllocator>& OutKeys) const
    {
        OutKeys.Reset();
        for (const ElementType& Pair : Pairs)
        {
            OutKeys.Add(Pair.Key);
        }
        return OutKeys.Num();
    }

    [[nodiscard]] TArray<ElementType> Array() const { return Pairs.Array(); }

    // The predicate receives the whole pair. Matches are copied into a new map in iteration order,
    // and this map is left as it was.
    template <typename PredicateType> [[nodiscard]] TMap FilterByPredicate(PredicateType Predicate) const
    {
        TMap Result;
        for (const ElementType& Pair : Pairs)
        {
            if (::Invoke(Predicate, Pair))
            {
                Result.Add(Pair.Key, Pair.Value);
            }
        }
        return Result;
    }

    // Same pairs, whatever the order.
    [[nodiscard]] bool OrderIndependentCompareEqual(const TMap& Other) const
    {
        // With equal counts and unique keys, finding every pair of this map in Other is enough;
        // Other has no room for an extra key. {1:A, 2:B} equals {2:B, 1:A}, while {1:A} and {1:C}
        // differ at the value test.
        if (Num() != Other.Num())
        {
            return false;
        }
        for (const ElementType& Pair : Pairs)
        {
            const ValueType* OtherValue = Other.Find(Pair.Key);
            if (OtherValue == nullptr || !(*OtherValue == Pair.Value))
            {
                return false;
            }
        }
        return true;
    }

    // Unstable; pointer keys and values reach the predicate dereferenced.
    template <typename PredicateType> void KeySort(const PredicateType& Predicate) { Pairs.Sort(TKeyComparer<PredicateType>{Predicate}); }
    // Reorders the stored pairs, so later iteration follows the sorted order. Pairs added
    // afterwards are not sorted into place.
    template <typename PredicateType> void ValueSort(const PredicateType& Predicate)
    {
        Pairs.Sort(TValueComparer<PredicateType>{Predicate});
    }
    // Pairs the predicate cannot tell apart keep their earlier relative order, which the plain
    // sort does not promise.
    template <typename PredicateType> void KeyStableSort(const PredicateType& Predicate)
    {
        Pairs.StableSort(TKeyComparer<PredicateType>{Predicate});
    }
    // With values a:2, b:1, c:2 and a less-than predicate, the result is b, a, c: a stays ahead of
    // c because their values tie.
    template <typename PredicateType> void ValueStableSort(const PredicateType& Predicate)
    {
        Pairs.StableSort(TValueComparer<PredicateType>{Predicate});
    }

    // ---- Iteration ------------------------------------------------------

    TIterator CreateIterator() { return TIterator(Pairs, 0); }
    TConstIterator CreateConstIterator() const { return TConstIterator(Pairs, 0); }

    TIterator begin() { return TIterator(Pairs, 0); }
    // Ends at the set's slot bound and not at Num(), because iterators work on slot indices rather
    // than on a count of pairs.
    TIterator end() { return TIterator(Pairs, Pairs.GetMaxIndex()); }
    TConstIterator begin() const { return TConstIterator(Pairs, 0); }
    TConstIterator end() const { return TConstIterator(Pairs, Pairs.GetMaxIndex()); }

private:
    // Adapts a predicate on keys to the pairs the set sorts. It holds the predicate by reference,
    // which is enough because the comparer lives only for the duration of the sort call.
    template <typename PredicateType> struct TKeyComparer
    {
        const PredicateType& Predicate;
        bool operator()(const ElementType& A, const ElementType& B) const
        {
            return TDereferenceWrapper<KeyType, PredicateType>(Predicate)(A.Key, B.Key);
        }
    };

    template <typename PredicateType> struct TValueComparer
    {
        const PredicateType& Predicate;
        bool operator()(const ElementType& A, const ElementType& B) const
        {
            return TDereferenceWrapper<ValueType, PredicateType>(Predicate)(A.Value, B.Value);
        }
    };

    // Shared by the FindOrAdd overloads. One hash serves both the lookup and the insertion, so a
    // missing key is not hashed twice. Calling FindOrAdd(5) twice adds a pair the first time and
    // returns that same value the second time.
    template <typename KeyArg, typename MakeValueType> ValueType& FindOrAddImpl(KeyArg&& InKey, const MakeValueType& MakeValue)
    {
        // Hash and search come before the key is forwarded, since a moved-from key could no longer
        // be used for either.
        const uint32 Hash = KeyFuncs::GetKeyHash(InKey);
        const int32 Existing = Pairs.FindIndexHashed(InKey, Hash);
        if (Existing != INDEX_NONE)
        {
            return Pairs.Elements[Existing].Value;
        }
        ElementType Temp(std::forward<KeyArg>(InKey), MakeValue());
        // AddNewByMove is reached only after the lookup has failed, which keeps keys unique. The
        // returned index is read after any reallocation, so the reference is into the current
        // storage.
        const int32 Index = Pairs.AddNewByMove(Temp, Hash);
        return Pairs.Elements[Index].Value;
    }

    // The map's only state. Methods above also index its Elements directly, using indices the set
    // has just returned.
    ElementSetType Pairs;
};
