// TStaticArray: a fixed-size array with checked indexing. Elements are
// value-initialised, so numbers start at zero.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Templates.h"
#include "Core/TypeHash.h"

#include <array>

// Holds a compile-time number of elements inline in a std::array, so the array makes no allocation
// of its own and copies by value. Both index operators check their argument, while GetData, begin
// and end hand out raw pointers without a check; the hash and fill helpers below loop over those.
// Alignment applies to the array object as a whole, not to each element.
template <typename InElementType, uint32 NumElements, uint32 Alignment = alignof(InElementType)> class alignas(Alignment) TStaticArray
{
public:
    using ElementType = InElementType;

    constexpr TStaticArray() : Storage() {}

    [[nodiscard]] static constexpr int32 Num() { return static_cast<int32>(NumElements); }
    [[nodiscard]] static constexpr bool IsEmpty() { return NumElements == 0; }
    [[nodiscard]] static constexpr bool IsValidIndex(int32 Index) { return Index >= 0 && Index < static_cast<int32>(NumElements); }

    constexpr ElementType& operator[](int32 Index)
    {
        // The cast folds both bounds into one test: -1 becomes 4294967295, which is never below
        // NumElements.
        checkf(static_cast<uint32>(Index) < NumElements, "Static array index out of bounds");
        return Storage[static_cast<SIZE_T>(Index)];
    }
    constexpr const ElementType& operator[](int32 Index) const
    {
        checkf(static_cast<uint32>(Index) < NumElements, "Static array index out of bounds");
        return Storage[static_cast<SIZE_T>(Index)];
    }

    [[nodiscard]] constexpr ElementType* GetData() { return Storage.data(); }
    [[nodiscard]] constexpr const ElementType* GetData() const { return Storage.data(); }

    constexpr ElementType* begin() { return Storage.data(); }
    constexpr ElementType* end() { return Storage.data() + NumElements; }
    constexpr const ElementType* begin() const { return Storage.data(); }
    constexpr const ElementType* end() const { return Storage.data() + NumElements; }

    friend constexpr bool operator==(const TStaticArray& A, const TStaticArray& B) { return A.Storage == B.Storage; }

private:
    std::array<ElementType, NumElements> Storage;
};

template <typename ElementType, uint32 NumElements, uint32 Alignment>
[[nodiscard]] uint32 GetTypeHash(const TStaticArray<ElementType, NumElements, Alignment>& Array)
{
    // Elements are folded in by index order, and an array of no elements hashes to 0.
    uint32 Hash = 0;
    for (const ElementType& Element : Array)
    {
        Hash = HashCombine(Hash, GetTypeHash(Element));
    }
    return Hash;
}

template <typename ElementType, uint32 NumElements>
[[nodiscard]] TStaticArray<ElementType, NumElements> MakeUniformStaticArray(const ElementType& Value)
{
    // The elements are constructed first and assigned afterwards, so ElementType needs a default
    // constructor as well as copy assignment.
    TStaticArray<ElementType, NumElements> Result;
    for (ElementType& Element : Result)
    {
        Element = Value;
    }
    return Result;
}
