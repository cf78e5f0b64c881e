// TArray: the contiguous dynamic array everything uses, every frame. Indices are
// int32 and a bad index is a fatal check. Capacity only ever shrinks through
// Empty() with a smaller slack or Shrink(): Reset, SetNum and the removals keep
// it, so a per-frame array stops allocating once it has grown.
// TInlineAllocator<N> keeps the first N elements inside the array object itself
// and moves to the heap only beyond that. TArrayView is a non-owning window.
#pragma once

#include "Core/Algo.h"
#include "Core/CoreTypes.h"
#include "Core/Templates.h"

#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

// Accepted for signature compatibility; arrays never shrink on removal anyway.
enum class EAllowShrinking : uint8
{
    No,
    Yes
};

// Tells TArray that it has no storage of its own: the null from GetData together with zero inline
// elements makes a new array start with a null buffer and capacity 0, without any allocation.
class FDefaultAllocator
{
public:
    static constexpr int32 NumInlineElements = 0;

    template <typename T> struct TInlineStorage
    {
        static constexpr T* GetData() { return nullptr; }
    };
};

// The secondary allocator is accepted and ignored: overflow always goes to the heap.
template <uint32 NumElements, typename SecondaryAllocator = FDefaultAllocator> class TInlineAllocator
{
public:
    static_assert(NumElements > 0, "TInlineAllocator needs at least one element");
    // Kept as int32 because it is compared with ArrayMax and the other signed counts.
    static constexpr int32 NumInlineElements = static_cast<int32>(NumElements);

    template <typename T> struct TInlineStorage
    {
        // Raw bytes, not T objects: TArray constructs and destroys the elements in here itself, so
        // an inline array with nothing in it runs no element constructor. alignas makes the first
        // byte a valid address for a T.
        alignas(T) unsigned char Bytes[NumElements * sizeof(T)];
        T* GetData() { return reinterpret_cast<T*>(Bytes); }
    };
};

// Declared ahead because TIsTArray names TArray before its definition. The default allocator is
// given here and must not be repeated there, since a default template argument may appear only
// once.
template <typename T, typename Allocator = FDefaultAllocator> class TArray;
template <typename T> class TArrayView;

namespace ZE::ArrayPrivate
{
// Returns raw memory with no elements constructed. Types aligned more strictly than plain operator
// new guarantees take the aligned overload, and FreeElements makes the same choice from the same
// condition; the two must change together, as the forms of new and delete have to match.
template <typename T> T* AllocateElements(int32 Count)
{
    const SIZE_T Bytes = sizeof(T) * static_cast<SIZE_T>(Count);
    if constexpr (alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        return static_cast<T*>(::operator new(Bytes, std::align_val_t(alignof(T))));
    else
        return static_cast<T*>(::operator new(Bytes));
}

// Releases the memory only. The elements must already have been destroyed or relocated, since no
// destructor runs here.
template <typename T> void FreeElements(T* Data)
{
    if constexpr (alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        ::operator delete(static_cast<void*>(Data), std::align_val_t(alignof(T)));
    else
        ::operator delete(static_cast<void*>(Data));
}

template <typename T> void DestroyItems(T* Data, int32 Count)
{
    // The loop is compiled out for types such as int32, so clearing an array of them costs nothing
    // per element.
    if constexpr (!std::is_trivially_destructible_v<T>)
    {
        for (int32 Index = 0; Index < Count; ++Index)
        {
            Data[Index].~T();
        }
    }
}

// Moves Count items to Dest and ends the lifetime of the sources. The ranges may
// overlap; the order of the moves keeps overlapping slots intact.
template <typename T> void RelocateItems(T* Dest, T* Source, int32 Count)
{
    // Count is 0 when an array without a buffer grows for the first time, so Source may be null
    // here. With Dest equal to Source the loops below would construct each item over itself and
    // then destroy it.
    if (Dest == Source || Count <= 0)
    {
        return;
    }
    if constexpr (std::is_trivially_copyable_v<T>)
    {
        // memmove rather than memcpy, because insertion and removal shift a tail onto slots it
        // partly occupies.
        std::memmove(static_cast<void*>(Dest), static_cast<const void*>(Source), sizeof(T) * static_cast<SIZE_T>(Count));
    }
    else if (Dest < Source)
    {
        // Moving down goes front to back. Shifting slots 2, 3, 4 to 1, 2, 3 first fills the raw
        // slot 1 and ends slot 2, which is then free to receive slot 3. The other direction would
        // construct over items not yet moved.
        for (int32 Index = 0; Index < Count; ++Index)
        {
            ::new (static_cast<void*>(Dest + Index)) T(static_cast<T&&>(Source[Index]));
            Source[Index].~T();
        }
    }
    else
    {
        // Moving up goes back to front for the same reason: shifting slots 1, 2, 3 to 2, 3, 4
        // starts with slot 3 into the raw slot 4.
        for (int32 Index = Count - 1; Index >= 0; --Index)
        {
            ::new (static_cast<void*>(Dest + Index)) T(static_cast<T&&>(Source[Index]));
            Source[Index].~T();
        }
    }
}

template <typename T> void ValueConstructItems(T* Data, int32 Count)
{
    // An empty array has no buffer, and memset of a null pointer is undefined even for 0 bytes.
    if (Count <= 0)
    {
        return;
    }
    if constexpr (std::is_trivially_default_constructible_v<T>)
    {
        // For these types value-initialisation means zeroing, so one memset replaces a constructor
        // call per element.
        std::memset(static_cast<void*>(Data), 0, sizeof(T) * static_cast<SIZE_T>(Count));
    }
    else
    {
        for (int32 Index = 0; Index < Count; ++Index)
        {
            ::new (static_cast<void*>(Data + Index)) T();
        }
    }
}

// Differs from ValueConstructItems in that the bytes are zeroed for every type, even one without a
// default constructor, for which the zeroed bytes are all it gets.
template <typename T> void ZeroConstructItems(T* Data, int32 Count)
{
    if (Count <= 0)
    {
        return;
    }
    std::memset(static_cast<void*>(Data), 0, sizeof(T) * static_cast<SIZE_T>(Count));
    if constexpr (!std::is_trivially_default_constructible_v<T> && std::is_default_constructible_v<T>)
    {
        for (int32 Index = 0; Index < Count; ++Index)
        {
            ::new (static_cast<void*>(Data + Index)) T();
        }
    }
}

// Dest must be raw memory, since nothing there is destroyed first, and it must not overlap Source
// because of the memcpy. Callers that may be handed a piece of their own array deal with that
// before they get here.
template <typename T> void CopyConstructItems(T* Dest, const T* Source, int32 Count)
{
    if constexpr (std::is_trivially_copyable_v<T>)
    {
        // A copy of an empty array can pass null for both pointers, which memcpy does not allow
        // even for 0 bytes.
        if (Count > 0)
        {
            std::memcpy(static_cast<void*>(Dest), static_cast<const void*>(Source), sizeof(T) * static_cast<SIZE_T>(Count));
        }
    }
    else
    {
        for (int32 Index = 0; Index < Count; ++Index)
        {
            ::new (static_cast<void*>(Dest + Index)) T(Source[Index]);
        }
    }
}

// True for TArray with any allocator. A const-qualified array type does not match the
// specialisation, so strip const before asking.
template <typename T> inline constexpr bool TIsTArray = false;
template <typename T, typename A> inline constexpr bool TIsTArray<TArray<T, A>> = true;
} // namespace ZE::ArrayPrivate

// Index-based iterator for CreateIterator/CreateConstIterator: survives
// RemoveCurrent, which the pointer iterators of range-for do not.
template <typename ContainerType, typename ElementType> class TIndexedContainerIterator
{
public:
    // Holds the container's address and an index instead of an element pointer, so a reallocation
    // does not invalidate it. The container itself must outlive the iterator and stay where it is.
    TIndexedContainerIterator(ContainerType& InContainer, int32 StartIndex = 0) : Container(&InContainer), Index(StartIndex) {}

    TIndexedContainerIterator& operator++()
    {
        ++Index;
        return *this;
    }
    TIndexedContainerIterator& operator--()
    {
        --Index;
        return *this;
    }

    ElementType& operator*() const { return (*Container)[Index]; }
    ElementType* operator->() const { return &(*Container)[Index]; }
    // Asks the container each time, so a loop ends correctly after removals have lowered the
    // count. It is also false for the index -1 that RemoveCurrent leaves after removing element 0,
    // until the next ++.
    explicit operator bool() const { return Container->IsValidIndex(Index); }

    [[nodiscard]] int32 GetIndex() const { return Index; }
    void Reset() { Index = 0; }
    // Leaves the index one past the last element, where dereferencing fails the range check; a
    // backward walk must apply -- first.
    void SetToEnd() { Index = Container->Num(); }

    // The next ++ lands on the element after the removed one.
    void RemoveCurrent()
    {
        Container->RemoveAt(Index);
        --Index;
    }
    void RemoveCurrentSwap()
    {
        // The last element now sits at Index. Stepping back makes the next ++ return to the same
        // slot, so the element swapped in is still visited.
        Container->RemoveAtSwap(Index);
        --Index;
    }

    // Two iterators are equal only over the same container object; equal contents in two arrays do
    // not count.
    friend bool operator==(const TIndexedContainerIterator& A, const TIndexedContainerIterator& B)
    {
        return A.Container == B.Container && A.Index == B.Index;
    }

private:
    ContainerType* Container;
    int32 Index;
};

template <typename InElementType, typename InAllocator> class TArray
{
    // Arrays of the same element with another allocator are a different class, yet TakeFrom and
    // the moving Append read and reset their private members.
    template <typename, typename> friend class TArray;

public:
    using ElementType = InElementType;
    using AllocatorType = InAllocator;
    using SizeType = int32;
    using TIterator = TIndexedContainerIterator<TArray, ElementType>;
    using TConstIterator = TIndexedContainerIterator<const TArray, const ElementType>;

    // The starting state the other constructors delegate to. Data and ArrayMax must describe real
    // storage before Append or TakeFrom runs, since both look at the present capacity.
    TArray() : Data(InlineData()), ArrayNum(0), ArrayMax(InAllocator::NumInlineElements) {}

    TArray(std::initializer_list<ElementType> List) : TArray() { Append(List.begin(), static_cast<int32>(List.size())); }

    TArray(const ElementType* Ptr, int32 Count) : TArray() { Append(Ptr, Count); }

    // Copies the elements but not the capacity: the size comes from GrowTarget, so copying 5
    // elements into a default array gives room for 22.
    TArray(const TArray& Other) : TArray() { Append(Other.Data, Other.ArrayNum); }

    // Needs no allocation, which is what lets it be noexcept: a heap buffer is stolen, and inline
    // elements are relocated into inline storage of the same size. A throwing element move would
    // end the program.
    TArray(TArray&& Other) noexcept : TArray() { TakeFrom(Other); }

    // The copy constructor serves its own type first, so an element type still incomplete (a node
    // holding an array of nodes) is never asked whether it converts.
    template <typename OtherElementType, typename OtherAllocator>
    requires(!std::is_same_v<TArray<OtherElementType, OtherAllocator>, TArray>) &&
        std::is_constructible_v<InElementType, const OtherElementType&> explicit TArray(
            const TArray<OtherElementType, OtherAllocator>& Other)
        : TArray()
    {
        AppendConverted(Other.GetData(), Other.Num());
    }

    // Not noexcept, unlike the move from the same type: elements leaving a larger inline buffer
    // may need a new heap block here.
    template <typename OtherAllocator>
    requires(!std::is_same_v<OtherAllocator, InAllocator>) TArray(TArray<InElementType, OtherAllocator>&& Other) : TArray()
    {
        TakeFrom(Other);
    }

    // Defined at the end of the file, where TArrayView is a complete type.
    template <typename OtherElementType> explicit TArray(const TArrayView<OtherElementType>& View);

    ~TArray()
    {
        ZE::ArrayPrivate::DestroyItems(Data, ArrayNum);
        FreeIfHeap(Data);
    }

    TArray& operator=(const TArray& Other)
    {
        // Without this test Reset would destroy the very elements about to be copied.
        if (this != &Other)
        {
            // Reset asks for exactly Other.ArrayNum when the present buffer is too small, without
            // the spare room that Append would add, and otherwise keeps the buffer. The slots are
            // raw afterwards, as CopyConstructItems requires.
            Reset(Other.ArrayNum);
            ZE::ArrayPrivate::CopyConstructItems(Data, Other.Data, Other.ArrayNum);
            ArrayNum = Other.ArrayNum;
        }
        return *this;
    }

    TArray& operator=(TArray&& Other) noexcept
    {
        if (this != &Other)
        {
            TakeFrom(Other);
        }
        return *this;
    }

    // Needs no self-assignment test, since the two arrays have different types and cannot be one
    // object.
    template <typename OtherAllocator>
    requires(!std::is_same_v<OtherAllocator, InAllocator>) TArray& operator=(const TArray<InElementType, OtherAllocator>& Other)
    {
        Reset(Other.Num());
        ZE::ArrayPrivate::CopyConstructItems(Data, Other.GetData(), Other.Num());
        ArrayNum = Other.Num();
        return *this;
    }

    template <typename OtherAllocator>
    requires(!std::is_same_v<OtherAllocator, InAllocator>) TArray& operator=(TArray<InElementType, OtherAllocator>&& Other)
    {
        TakeFrom(Other);
        return *this;
    }

    TArray& operator=(std::initializer_list<ElementType> List)
    {
        Reset(static_cast<int32>(List.size()));
        Append(List.begin(), static_cast<int32>(List.size()));
        return *this;
    }

    // ---- Size and access ------------------------------------------------

    [[nodiscard]] FORCEINLINE int32 Num() const { return ArrayNum; }
    [[nodiscard]] FORCEINLINE int32 Max() const { return ArrayMax; }
    [[nodiscard]] FORCEINLINE int32 Slack() const { return ArrayMax - ArrayNum; }
    [[nodiscard]] FORCEINLINE int32 GetSlack() const { return ArrayMax - ArrayNum; }
    [[nodiscard]] FORCEINLINE bool IsEmpty() const { return ArrayNum == 0; }
    [[nodiscard]] FORCEINLINE bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < ArrayNum; }
    [[nodiscard]] FORCEINLINE ElementType* GetData() { return Data; }
    [[nodiscard]] FORCEINLINE const ElementType* GetData() const { return Data; }
    [[nodiscard]] static constexpr SIZE_T GetTypeSize() { return sizeof(ElementType); }
    // Counts heap memory only, for the whole capacity rather than the elements in use. Inline
    // elements are part of the array object and report 0.
    [[nodiscard]] SIZE_T GetAllocatedSize() const { return IsUsingInline() ? 0 : static_cast<SIZE_T>(ArrayMax) * sizeof(ElementType); }

    FORCEINLINE void RangeCheck(int32 Index) const
    {
        // One unsigned comparison covers both ends: -1 becomes 4294967295, which is above any
        // count. An empty array rejects every index, since nothing is below 0.
        checkf(static_cast<uint32>(Index) < static_cast<uint32>(ArrayNum), "Array index out of bounds");
    }

    FORCEINLINE ElementType& operator[](int32 Index)
    {
        RangeCheck(Index);
        return Data[Index];
    }
    FORCEINLINE const ElementType& operator[](int32 Index) const
    {
        RangeCheck(Index);
        return Data[Index];
    }

    // Last(0) is the last element, Last(1) the one before.
    ElementType& Last(int32 IndexFromTheEnd = 0)
    {
        // On an empty array Last() asks for index 0 - 0 - 1 = -1, and Last(3) on three elements
        // also gives -1; both fail the check.
        RangeCheck(ArrayNum - IndexFromTheEnd - 1);
        return Data[ArrayNum - IndexFromTheEnd - 1];
    }
    const ElementType& Last(int32 IndexFromTheEnd = 0) const
    {
        RangeCheck(ArrayNum - IndexFromTheEnd - 1);
        return Data[ArrayNum - IndexFromTheEnd - 1];
    }
    ElementType& Top() { return Last(); }
    const ElementType& Top() const { return Last(); }

    // ---- Adding ---------------------------------------------------------

    template <typename... ArgTypes> int32 Emplace(ArgTypes&&... Args)
    {
        const int32 Index = ArrayNum;
        if (ArrayNum < ArrayMax)
        {
            ::new (static_cast<void*>(Data + Index)) ElementType(std::forward<ArgTypes>(Args)...);
        }
        else
        {
            // ArrayNum is left alone in there and raised just below, so both paths share one
            // increment, made after the element exists. A constructor that throws in the first
            // path therefore leaves the count unchanged.
            GrowAndEmplaceLast(std::forward<ArgTypes>(Args)...);
        }
        ++ArrayNum;
        return Index;
    }

    template <typename... ArgTypes> ElementType& Emplace_GetRef(ArgTypes&&... Args)
    {
        // Emplace may reallocate: take the index before reading Data.
        const int32 Index = Emplace(std::forward<ArgTypes>(Args)...);
        // The reference is good only until the array next grows or its elements shift.
        return Data[Index];
    }

    int32 Add(const ElementType& Item) { return Emplace(Item); }
    int32 Add(ElementType&& Item) { return Emplace(static_cast<ElementType&&>(Item)); }
    ElementType& Add_GetRef(const ElementType& Item) { return Emplace_GetRef(Item); }
    ElementType& Add_GetRef(ElementType&& Item) { return Emplace_GetRef(static_cast<ElementType&&>(Item)); }

    void Push(const ElementType& Item) { Emplace(Item); }
    void Push(ElementType&& Item) { Emplace(static_cast<ElementType&&>(Item)); }

    // The index of the equal element already there, or of the one added.
    int32 AddUnique(const ElementType& Item)
    {
        // A linear search with operator==, so filling an array this way costs quadratic time. An
        // equal element already present stays as it is; Item does not replace it.
        const int32 Existing = Find(Item);
        return Existing != INDEX_NONE ? Existing : Add(Item);
    }
    int32 AddUnique(ElementType&& Item)
    {
        const int32 Existing = Find(Item);
        return Existing != INDEX_NONE ? Existing : Add(static_cast<ElementType&&>(Item));
    }

    // Returns the index of the first element added.
    int32 AddDefaulted(int32 Count = 1)
    {
        const int32 Index = AddUninitialized(Count);
        // Data is read after AddUninitialized has returned, because that call may have moved the
        // buffer. The count already includes the new slots at this point.
        ZE::ArrayPrivate::ValueConstructItems(Data + Index, Count);
        return Index;
    }
    ElementType& AddDefaulted_GetRef()
    {
        const int32 Index = AddDefaulted(1);
        return Data[Index];
    }

    int32 AddZeroed(int32 Count = 1)
    {
        const int32 Index = AddUninitialized(Count);
        ZE::ArrayPrivate::ZeroConstructItems(Data + Index, Count);
        return Index;
    }
    ElementType& AddZeroed_GetRef()
    {
        const int32 Index = AddZeroed(1);
        return Data[Index];
    }

    // The new elements are raw memory the caller must construct.
    int32 AddUninitialized(int32 Count = 1)
    {
        check(Count >= 0);
        const int32 Index = ArrayNum;
        EnsureCapacity(ArrayNum + Count);
        // The new slots count as elements from here on, so for types with a destructor they must
        // be constructed before anything removes, resets or relocates them.
        ArrayNum += Count;
        return Index;
    }

    template <typename... ArgTypes> void EmplaceAt(int32 Index, ArgTypes&&... Args)
    {
        // Built first: the arguments may refer to elements about to move.
        ElementType Item(std::forward<ArgTypes>(Args)...);
        InsertUninitialized(Index, 1);
        ::new (static_cast<void*>(Data + Index)) ElementType(static_cast<ElementType&&>(Item));
    }

    template <typename... ArgTypes> ElementType& EmplaceAt_GetRef(int32 Index, ArgTypes&&... Args)
    {
        // The element is looked up after the insertion, which may have reallocated the buffer.
        EmplaceAt(Index, std::forward<ArgTypes>(Args)...);
        return Data[Index];
    }

    int32 Insert(const ElementType& Item, int32 Index)
    {
        EmplaceAt(Index, Item);
        return Index;
    }
    int32 Insert(ElementType&& Item, int32 Index)
    {
        EmplaceAt(Index, static_cast<ElementType&&>(Item));
        return Index;
    }
    ElementType& Insert_GetRef(const ElementType& Item, int32 Index) { return EmplaceAt_GetRef(Index, Item); }
    ElementType& Insert_GetRef(ElementType&& Item, int32 Index) { return EmplaceAt_GetRef(Index, static_cast<ElementType&&>(Item)); }

    int32 Insert(const ElementType* Ptr, int32 Count, int32 Index)
    {
        check(Ptr != nullptr || Count == 0);
        // Tests whether the source range overlaps this array's whole capacity, so it also catches
        // a range that only partly lies inside.
        if (Count > 0 && Ptr + Count > Data && Ptr < Data + ArrayMax)
        {
            // Inserting a piece of ourselves: copy it out before the shift moves it.
            TArray Copy(Ptr, Count);
            // The copy has its own storage, so the second call takes the direct path below and the
            // recursion goes one level deep.
            return Insert(Copy.Data, Count, Index);
        }
        InsertUninitialized(Index, Count);
        ZE::ArrayPrivate::CopyConstructItems(Data + Index, Ptr, Count);
        return Index;
    }
    template <typename OtherAllocator> int32 Insert(const TArray<ElementType, OtherAllocator>& Items, int32 Index)
    {
        return Insert(Items.GetData(), Items.Num(), Index);
    }
    int32 Insert(std::initializer_list<ElementType> List, int32 Index)
    {
        return Insert(List.begin(), static_cast<int32>(List.size()), Index);
    }

    void InsertUninitialized(int32 Index, int32 Count = 1)
    {
        // Index may equal ArrayNum, which appends: the tail is then empty and nothing is shifted.
        check(Index >= 0 && Index <= ArrayNum && Count >= 0);
        EnsureCapacity(ArrayNum + Count);
        // Opens the gap by moving the tail up. With 5 elements, Index 2 and Count 2, elements 2 to
        // 4 go to slots 4 to 6, leaving slots 2 and 3 raw for the caller to construct.
        ZE::ArrayPrivate::RelocateItems(Data + Index + Count, Data + Index, ArrayNum - Index);
        ArrayNum += Count;
    }
    void InsertDefaulted(int32 Index, int32 Count = 1)
    {
        InsertUninitialized(Index, Count);
        ZE::ArrayPrivate::ValueConstructItems(Data + Index, Count);
    }
    ElementType& InsertDefaulted_GetRef(int32 Index)
    {
        InsertDefaulted(Index, 1);
        return Data[Index];
    }
    void InsertZeroed(int32 Index, int32 Count = 1)
    {
        InsertUninitialized(Index, Count);
        ZE::ArrayPrivate::ZeroConstructItems(Data + Index, Count);
    }

    void Append(const ElementType* Ptr, int32 Count)
    {
        check(Count >= 0 && (Ptr != nullptr || Count == 0));
        if (Count == 0)
        {
            return;
        }
        // Growing frees the old buffer, and Ptr with it, so a source inside the array is
        // remembered as an offset. Without a reallocation nothing special is needed: the source
        // lies below ArrayNum and the copies go above it.
        if (ArrayNum + Count > ArrayMax && Ptr >= Data && Ptr < Data + ArrayNum)
        {
            // Appending a piece of ourselves across a reallocation.
            const SSIZE_T Offset = Ptr - Data;
            EnsureCapacity(ArrayNum + Count);
            Ptr = Data + Offset;
        }
        else
        {
            EnsureCapacity(ArrayNum + Count);
        }
        ZE::ArrayPrivate::CopyConstructItems(Data + ArrayNum, Ptr, Count);
        ArrayNum += Count;
    }
    template <typename OtherAllocator> void Append(const TArray<ElementType, OtherAllocator>& Source)
    {
        Append(Source.GetData(), Source.Num());
    }
    template <typename OtherAllocator> void Append(TArray<ElementType, OtherAllocator>&& Source)
    {
        // The addresses are compared as void pointers because the two arrays may be of different
        // types. Appending an array to itself copies it, so [1, 2] becomes [1, 2, 1, 2]; the
        // relocation below would end the source elements and leave nothing to keep.
        if (static_cast<const void*>(&Source) == static_cast<const void*>(this))
        {
            Append(Data, ArrayNum);
            return;
        }
        // Taking over the other array pays off only when this one is empty and too small. An array
        // that already has room keeps its buffer, so a reserved one does not lose its capacity.
        if (ArrayNum == 0 && Source.ArrayNum > ArrayMax)
        {
            TakeFrom(Source);
            return;
        }
        EnsureCapacity(ArrayNum + Source.ArrayNum);
        ZE::ArrayPrivate::RelocateItems(Data + ArrayNum, Source.Data, Source.ArrayNum);
        ArrayNum += Source.ArrayNum;
        // The relocation has already ended the lifetime of the source elements, so the count must
        // drop to 0 or the source would destroy them a second time. Its buffer stays with it.
        Source.ArrayNum = 0;
    }
    void Append(std::initializer_list<ElementType> List) { Append(List.begin(), static_cast<int32>(List.size())); }
    void Append(const TArrayView<const ElementType>& View);

    template <typename OtherAllocator> TArray& operator+=(const TArray<ElementType, OtherAllocator>& Source)
    {
        Append(Source);
        return *this;
    }
    TArray& operator+=(TArray&& Source)
    {
        Append(static_cast<TArray&&>(Source));
        return *this;
    }
    TArray& operator+=(std::initializer_list<ElementType> List)
    {
        Append(List);
        return *this;
    }

    // Replaces the contents with Count copies of Element.
    void Init(const ElementType& Element, int32 Count)
    {
        check(Count >= 0);
        // Reset would destroy Element if it lives in this array, so it is copied out first. The
        // copy lies outside the buffer, and the second call goes straight on.
        if (Count > 0 && &Element >= Data && &Element < Data + ArrayNum)
        {
            const ElementType Copy(Element);
            Init(Copy, Count);
            return;
        }
        Reset(Count);
        for (int32 Index = 0; Index < Count; ++Index)
        {
            ::new (static_cast<void*>(Data + Index)) ElementType(Element);
        }
        ArrayNum = Count;
    }

    // ---- Removing -------------------------------------------------------

    ElementType Pop(bool /*bAllowShrinking*/ = true)
    {
        // Popping an empty array is a fatal check, because index 0 is then out of range.
        RangeCheck(0);
        ElementType Result(static_cast<ElementType&&>(Data[ArrayNum - 1]));
        // Destroys the moved-from element and lowers the count. The capacity stays, and no tail
        // has to move.
        RemoveAt(ArrayNum - 1);
        return Result;
    }
    ElementType Pop(EAllowShrinking) { return Pop(); }

    // Keeps the order of the elements after the hole.
    void RemoveAt(int32 Index, int32 Count = 1, EAllowShrinking = EAllowShrinking::Yes)
    {
        if (Count == 0)
        {
            return;
        }
        // Written as a subtraction so that a large Index plus Count cannot overflow. A Count of 0
        // has already returned above, whatever the Index.
        check(Index >= 0 && Count > 0 && Index <= ArrayNum - Count);
        ZE::ArrayPrivate::DestroyItems(Data + Index, Count);
        // The hole was destroyed first because relocation constructs into raw slots. With 6
        // elements, Index 1 and Count 2, elements 3 to 5 move to slots 1 to 3 and the count
        // becomes 4.
        ZE::ArrayPrivate::RelocateItems(Data + Index, Data + Index + Count, ArrayNum - Index - Count);
        ArrayNum -= Count;
    }
    void RemoveAt(int32 Index, int32 Count, bool) { RemoveAt(Index, Count); }
    void RemoveAt(int32 Index, EAllowShrinking) { RemoveAt(Index, 1); }

    // Fills the hole with the last elements: O(1), but the order changes.
    void RemoveAtSwap(int32 Index, int32 Count = 1, EAllowShrinking = EAllowShrinking::Yes)
    {
        if (Count == 0)
        {
            return;
        }
        check(Index >= 0 && Count > 0 && Index <= ArrayNum - Count);
        ZE::ArrayPrivate::DestroyItems(Data + Index, Count);
        const int32 NumAfterHole = ArrayNum - (Index + Count);
        // Takes no more elements than lie behind the hole, so none is moved out of the hole
        // itself. With 6 elements, Index 3 and Count 2, one element is left behind it: slot 5
        // moves to slot 3, and the array ends as 0, 1, 2, 5.
        const int32 NumToMove = Count < NumAfterHole ? Count : NumAfterHole;
        ZE::ArrayPrivate::RelocateItems(Data + Index, Data + ArrayNum - NumToMove, NumToMove);
        ArrayNum -= Count;
    }
    void RemoveAtSwap(int32 Index, int32 Count, bool) { RemoveAtSwap(Index, Count); }
    void RemoveAtSwap(int32 Index, EAllowShrinking) { RemoveAtSwap(Index, 1); }

    // Removes every equal element; returns how many went.
    int32 Remove(const ElementType& Item)
    {
        // Removal shifts other elements into Item's slot, so a reference into this array would
        // change its value halfway through the pass. Comparing against a copy avoids that.
        if (&Item >= Data && &Item < Data + ArrayNum)
        {
            const ElementType Copy(Item);
            return Remove(Copy);
        }
        return RemoveAll([&Item](const ElementType& Elem) { return Elem == Item; });
    }

    // Removes the first equal element only; returns 0 or 1.
    int32 RemoveSingle(const ElementType& Item)
    {
        // Needs no copy of Item, because the search is over before anything moves.
        const int32 Index = Find(Item);
        if (Index == INDEX_NONE)
        {
            return 0;
        }
        RemoveAt(Index);
        return 1;
    }

    int32 RemoveSwap(const ElementType& Item)
    {
        if (&Item >= Data && &Item < Data + ArrayNum)
        {
            const ElementType Copy(Item);
            return RemoveSwap(Copy);
        }
        return RemoveAllSwap([&Item](const ElementType& Elem) { return Elem == Item; });
    }

    int32 RemoveSingleSwap(const ElementType& Item)
    {
        const int32 Index = Find(Item);
        if (Index == INDEX_NONE)
        {
            return 0;
        }
        RemoveAtSwap(Index);
        return 1;
    }

    // Order-keeping; the predicate sees each element once, in order.
    template <typename PredicateType> int32 RemoveAll(const PredicateType& Predicate)
    {
        // Write is the next slot to keep and never passes Read; the slots between them are raw.
        // Dropping the even numbers from [1, 2, 3, 4] destroys 2, moves 3 to slot 1, destroys 4
        // and leaves Write at 2. ArrayNum is stale until the loop ends, so the predicate must not
        // touch the array.
        int32 Write = 0;
        for (int32 Read = 0; Read < ArrayNum; ++Read)
        {
            if (::Invoke(Predicate, static_cast<const ElementType&>(Data[Read])))
            {
                Data[Read].~ElementType();
            }
            else
            {
                if (Write != Read)
                {
                    ZE::ArrayPrivate::RelocateItems(Data + Write, Data + Read, 1);
                }
                ++Write;
            }
        }
        const int32 Removed = ArrayNum - Write;
        ArrayNum = Write;
        return Removed;
    }

    template <typename PredicateType> int32 RemoveAllSwap(const PredicateType& Predicate)
    {
        int32 Removed = 0;
        for (int32 Index = 0; Index < ArrayNum;)
        {
            if (::Invoke(Predicate, static_cast<const ElementType&>(Data[Index])))
            {
                // Index stays put, since the slot now holds an element from the end that has not
                // been tested yet. Elements are therefore not visited in their original order.
                RemoveAtSwap(Index);
                ++Removed;
            }
            else
            {
                ++Index;
            }
        }
        return Removed;
    }

    // Destroys the elements, keeps the memory, and makes room for NewSize.
    void Reset(int32 NewSize = 0)
    {
        ZE::ArrayPrivate::DestroyItems(Data, ArrayNum);
        // Set before resizing, so that ResizeAllocation finds nothing to relocate into the new
        // buffer.
        ArrayNum = 0;
        if (NewSize > ArrayMax)
        {
            ResizeAllocation(NewSize);
        }
    }

    // Destroys the elements and sets the capacity to Slack: Empty() frees the memory.
    void Empty(int32 Slack = 0)
    {
        check(Slack >= 0);
        ZE::ArrayPrivate::DestroyItems(Data, ArrayNum);
        ArrayNum = 0;
        // Sets the capacity in both directions: a smaller Slack gives memory back, an equal one
        // keeps the present heap buffer. With an inline allocator, a Slack that fits returns the
        // array to its inline storage.
        ResizeAllocation(Slack);
    }

    // Reallocates to exactly the present count. An empty default array ends with no buffer, and an
    // inline one moves back inside when its elements fit.
    void Shrink() { ResizeAllocation(ArrayNum); }

    // Allocates exactly Number, with no spare room. Calling it with Num() + 1 before each Add
    // would reallocate every time, so reserve the final size once.
    void Reserve(int32 Number)
    {
        check(Number >= 0);
        if (Number > ArrayMax)
        {
            ResizeAllocation(Number);
        }
    }

    // New elements are value-initialised (numbers become zero). Never shrinks capacity.
    void SetNum(int32 NewNum, bool /*bAllowShrinking*/ = true)
    {
        check(NewNum >= 0);
        if (NewNum > ArrayNum)
        {
            AddDefaulted(NewNum - ArrayNum);
        }
        else if (NewNum < ArrayNum)
        {
            RemoveAt(NewNum, ArrayNum - NewNum);
        }
    }
    void SetNum(int32 NewNum, EAllowShrinking) { SetNum(NewNum); }

    // Like SetNum, except that added elements get their bytes zeroed before any default
    // constructor runs. Elements that remain are untouched.
    void SetNumZeroed(int32 NewNum, bool /*bAllowShrinking*/ = true)
    {
        check(NewNum >= 0);
        if (NewNum > ArrayNum)
        {
            AddZeroed(NewNum - ArrayNum);
        }
        else if (NewNum < ArrayNum)
        {
            RemoveAt(NewNum, ArrayNum - NewNum);
        }
    }
    void SetNumZeroed(int32 NewNum, EAllowShrinking) { SetNumZeroed(NewNum); }

    // Added elements are raw, under the same duty to construct them as after AddUninitialized.
    // Shrinking still destroys the elements cut off.
    void SetNumUninitialized(int32 NewNum, bool /*bAllowShrinking*/ = true)
    {
        check(NewNum >= 0);
        if (NewNum > ArrayNum)
        {
            AddUninitialized(NewNum - ArrayNum);
        }
        else if (NewNum < ArrayNum)
        {
            RemoveAt(NewNum, ArrayNum - NewNum);
        }
    }
    void SetNumUninitialized(int32 NewNum, EAllowShrinking) { SetNumUninitialized(NewNum); }

    // ---- Searching ------------------------------------------------------

    [[nodiscard]] int32 Find(const ElementType& Item) const
    {
        for (int32 Index = 0; Index < ArrayNum; ++Index)
        {
            if (Data[Index] == Item)
            {
                return Index;
            }
        }
        return INDEX_NONE;
    }
    // On a miss OutIndex is overwritten with INDEX_NONE, so an earlier value in it does not
    // survive.
    bool Find(const ElementType& Item, int32& OutIndex) const
    {
        OutIndex = Find(Item);
        return OutIndex != INDEX_NONE;
    }

    [[nodiscard]] int32 FindLast(const ElementType& Item) const
    {
        for (int32 Index = ArrayNum - 1; Index >= 0; --Index)
        {
            if (Data[Index] == Item)
            {
                return Index;
            }
        }
        return INDEX_NONE;
    }
    bool FindLast(const ElementType& Item, int32& OutIndex) const
    {
        OutIndex = FindLast(Item);
        return OutIndex != INDEX_NONE;
    }

    template <typename PredicateType> [[nodiscard]] int32 FindLastByPredicate(PredicateType Predicate) const
    {
        for (int32 Index = ArrayNum - 1; Index >= 0; --Index)
        {
            if (::Invoke(Predicate, Data[Index]))
            {
                return Index;
            }
        }
        return INDEX_NONE;
    }

    // Compares the element with the key directly, so a struct can be found by, say, an id if its
    // operator== accepts one; no temporary element is built. The first match wins.
    template <typename KeyType> [[nodiscard]] int32 IndexOfByKey(const KeyType& Key) const
    {
        for (int32 Index = 0; Index < ArrayNum; ++Index)
        {
            if (Data[Index] == Key)
            {
                return Index;
            }
        }
        return INDEX_NONE;
    }

    template <typename PredicateType> [[nodiscard]] int32 IndexOfByPredicate(PredicateType Predicate) const
    {
        for (int32 Index = 0; Index < ArrayNum; ++Index)
        {
            if (::Invoke(Predicate, Data[Index]))
            {
                return Index;
            }
        }
        return INDEX_NONE;
    }

    // The pointer leads into the buffer and goes stale when the array reallocates or elements in
    // front of it are removed. A miss returns null.
    template <typename KeyType> [[nodiscard]] ElementType* FindByKey(const KeyType& Key)
    {
        const int32 Index = IndexOfByKey(Key);
        return Index != INDEX_NONE ? Data + Index : nullptr;
    }
    template <typename KeyType> [[nodiscard]] const ElementType* FindByKey(const KeyType& Key) const
    {
        const int32 Index = IndexOfByKey(Key);
        return Index != INDEX_NONE ? Data + Index : nullptr;
    }

    template <typename PredicateType> [[nodiscard]] ElementType* FindByPredicate(PredicateType Predicate)
    {
        const int32 Index = IndexOfByPredicate(Predicate);
        return Index != INDEX_NONE ? Data + Index : nullptr;
    }
    template <typename PredicateType> [[nodiscard]] const ElementType* FindByPredicate(PredicateType Predicate) const
    {
        const int32 Index = IndexOfByPredicate(Predicate);
        return Index != INDEX_NONE ? Data + Index : nullptr;
    }

    template <typename KeyType> [[nodiscard]] bool Contains(const KeyType& Item) const { return IndexOfByKey(Item) != INDEX_NONE; }

    template <typename PredicateType> [[nodiscard]] bool ContainsByPredicate(PredicateType Predicate) const
    {
        return IndexOfByPredicate(Predicate) != INDEX_NONE;
    }

    // Copies the matches in their original order into an array with the default allocator,
    // whatever this array uses.
    template <typename PredicateType> [[nodiscard]] TArray<ElementType> FilterByPredicate(PredicateType Predicate) const
    {
        TArray<ElementType> Result;
        for (int32 Index = 0; Index < ArrayNum; ++Index)
        {
            if (::Invoke(Predicate, Data[Index]))
            {
                Result.Add(Data[Index]);
            }
        }
        return Result;
    }

    // ---- Ordering -------------------------------------------------------

    void Swap(int32 First, int32 Second)
    {
        // Both indices are checked even when they are equal, so swapping a bad index with itself
        // still fails.
        RangeCheck(First);
        RangeCheck(Second);
        if (First != Second)
        {
            ::Swap(Data[First], Data[Second]);
        }
    }
    void SwapMemory(int32 First, int32 Second) { Swap(First, Second); }

    // Unstable. With an array of pointers, operator< and the predicate see the pointees.
    void Sort() { Sort(TLess<>()); }

    template <typename PredicateType> void Sort(const PredicateType& Predicate)
    {
        // The wrapper hides the difference between values and pointers from the sort, which works
        // on the bare buffer. Elements that compare equal may change places.
        ZE::SortPrivate::IntroSort(Data, ArrayNum, TDereferenceWrapper<ElementType, PredicateType>(Predicate));
    }

    void StableSort() { StableSort(TLess<>()); }

    // Wraps the predicate in the same way as Sort, but elements that compare equal keep their
    // order.
    template <typename PredicateType> void StableSort(const PredicateType& Predicate)
    {
        ZE::SortPrivate::StableSort(Data, ArrayNum, TDereferenceWrapper<ElementType, PredicateType>(Predicate));
    }

    // ---- Iteration ------------------------------------------------------

    FORCEINLINE ElementType* begin() { return Data; }
    // For an array without a buffer both ends are null, so range-for does nothing. An Add inside
    // such a loop may reallocate and leave the loop's pointers dangling.
    FORCEINLINE ElementType* end() { return Data + ArrayNum; }
    FORCEINLINE const ElementType* begin() const { return Data; }
    FORCEINLINE const ElementType* end() const { return Data + ArrayNum; }

    TIterator CreateIterator() { return TIterator(*this); }
    TConstIterator CreateConstIterator() const { return TConstIterator(*this); }

    template <typename OtherAllocator> friend bool operator==(const TArray& A, const TArray<ElementType, OtherAllocator>& B)
    {
        // Differing counts settle the answer before any element is read. Capacity and allocator
        // play no part, while order does.
        if (A.Num() != B.Num())
        {
            return false;
        }
        for (int32 Index = 0; Index < A.Num(); ++Index)
        {
            if (!(A.Data[Index] == B.GetData()[Index]))
            {
                return false;
            }
        }
        return true;
    }

private:
    FORCEINLINE ElementType* InlineData() { return InlineStorage.GetData(); }
    FORCEINLINE bool IsUsingInline() const
    {
        // Without inline storage InlineData() is null, and an array with no buffer would compare
        // equal to it, so that case is answered at compile time. The const_cast serves only to
        // take the address.
        if constexpr (InAllocator::NumInlineElements > 0)
            return Data == const_cast<TArray*>(this)->InlineData();
        else
            return false;
    }

    void FreeIfHeap(ElementType* Ptr)
    {
        // Inline storage goes away with the array object and must not reach operator delete. The
        // caller has already destroyed or relocated the elements.
        if (Ptr != nullptr && Ptr != InlineData())
        {
            ZE::ArrayPrivate::FreeElements(Ptr);
        }
    }

    static int32 GrowTarget(int32 Required, int32 CurrentMax)
    {
        checkf(Required >= 0 && Required <= MAX_int32 / 2, "TArray too large");
        // The first allocation of a small array is 4 elements. An inline array does not come this
        // way, as its capacity never drops to 0.
        if (CurrentMax == 0 && Required <= 4)
        {
            return 4;
        }
        // Adds three eighths plus 16, so repeated adding reallocates ever more rarely: a full
        // array of 4 needs 5 and gets 5 + 1 + 16 = 22, and when those are full it needs 23 and
        // gets 23 + 8 + 16 = 47. The sum is made in 64 bits so that it cannot overflow.
        const int64 Grown = static_cast<int64>(Required) + 3 * static_cast<int64>(Required) / 8 + 16;
        // Close to the limit the spare room is dropped and exactly the required count is
        // allocated.
        return Grown > MAX_int32 / 2 ? Required : static_cast<int32>(Grown);
    }

    FORCEINLINE void EnsureCapacity(int32 Required)
    {
        if (Required > ArrayMax)
        {
            ResizeAllocation(GrowTarget(Required, ArrayMax));
        }
    }

    // Moves the elements into storage for exactly NewMax (or the inline buffer when it fits).
    void ResizeAllocation(int32 NewMax)
    {
        check(NewMax >= ArrayNum);
        ElementType* NewData;
        if (NewMax <= InAllocator::NumInlineElements)
        {
            // For the default allocator this branch is reached with a NewMax of 0 and yields null,
            // which is how its memory is freed. For an inline one it brings heap elements back
            // inside, or changes nothing if they are there already.
            NewData = InlineData();
            // The capacity never falls below the inline count, since that room exists anyway.
            NewMax = InAllocator::NumInlineElements;
        }
        else if (NewMax == ArrayMax)
        {
            return;
        }
        else
        {
            NewData = ZE::ArrayPrivate::AllocateElements<ElementType>(NewMax);
        }
        if (NewData != Data)
        {
            // Null means a capacity of 0, and the check above then guarantees that there are no
            // elements to move.
            if (NewData != nullptr)
            {
                ZE::ArrayPrivate::RelocateItems(NewData, Data, ArrayNum);
            }
            // Comes after the relocation, which still reads the old buffer, and before Data is
            // overwritten, which would lose its address.
            FreeIfHeap(Data);
            Data = NewData;
        }
        ArrayMax = NewMax;
    }

    template <typename... ArgTypes> void GrowAndEmplaceLast(ArgTypes&&... Args)
    {
        // The new element is built before the old ones move, since the
        // arguments may refer to them.
        const int32 NewMax = GrowTarget(ArrayNum + 1, ArrayMax);
        ElementType* NewData =
            NewMax <= InAllocator::NumInlineElements ? InlineData() : ZE::ArrayPrivate::AllocateElements<ElementType>(NewMax);
        ::new (static_cast<void*>(NewData + ArrayNum)) ElementType(std::forward<ArgTypes>(Args)...);
        // Fills the slots below the new element. The old buffer can be freed only now, because the
        // arguments used above may have pointed into it.
        ZE::ArrayPrivate::RelocateItems(NewData, Data, ArrayNum);
        FreeIfHeap(Data);
        Data = NewData;
        ArrayMax = NewMax;
    }

    // Takes Other's elements, stealing its heap buffer when it has one; Other ends empty.
    template <typename OtherAllocator> void TakeFrom(TArray<ElementType, OtherAllocator>& Other)
    {
        ZE::ArrayPrivate::DestroyItems(Data, ArrayNum);
        ArrayNum = 0;
        const bool bOtherOnHeap = Other.Data != nullptr && !Other.IsUsingInline();
        // A heap buffer no larger than this array's inline storage is not stolen, as that would
        // put the capacity below the inline count. An array with 8 inline elements receiving a
        // heap buffer of 4 relocates the elements inside instead.
        if (bOtherOnHeap && Other.ArrayMax > InAllocator::NumInlineElements)
        {
            FreeIfHeap(Data);
            Data = Other.Data;
            ArrayNum = Other.ArrayNum;
            ArrayMax = Other.ArrayMax;
            // Gives Other back its starting state, so that only one array will free the buffer and
            // Other can be used again.
            Other.Data = Other.InlineData();
            Other.ArrayNum = 0;
            Other.ArrayMax = OtherAllocator::NumInlineElements;
        }
        else
        {
            // Own storage is reused if large enough. Ten elements leaving another array's inline
            // storage for an array without a buffer get 10 + 3 + 16 = 29 slots.
            EnsureCapacity(Other.ArrayNum);
            ZE::ArrayPrivate::RelocateItems(Data, Other.Data, Other.ArrayNum);
            ArrayNum = Other.ArrayNum;
            // The elements were relocated, so Other must not destroy them. Here it keeps its own
            // buffer.
            Other.ArrayNum = 0;
        }
    }

    template <typename OtherElementType> void AppendConverted(const OtherElementType* Ptr, int32 Count)
    {
        // Sizes the buffer once and exactly. The source must not be this array's own memory, as
        // Ptr is not adjusted when the buffer moves; the callers are constructors, where the array
        // is still empty.
        Reserve(ArrayNum + Count);
        for (int32 Index = 0; Index < Count; ++Index)
        {
            ::new (static_cast<void*>(Data + ArrayNum)) ElementType(Ptr[Index]);
            // Raised one at a time, so the count matches the elements built so far. The
            // construction above is direct, so explicit converting constructors are accepted too.
            ++ArrayNum;
        }
    }

    // Points to the heap, to InlineStorage, or is null when a default array has no capacity. In
    // the inline case it points into this very object, so an array must be moved through its
    // constructors and not by copying its bytes.
    ElementType* Data;
    // Slots from 0 up to this count hold elements, apart from those just added uninitialized;
    // slots from here to ArrayMax are raw memory.
    int32 ArrayNum;
    int32 ArrayMax;
    // The default allocator's storage is an empty struct, and the attribute lets it take no room
    // in the array object.
    [[no_unique_address]] typename InAllocator::template TInlineStorage<ElementType> InlineStorage;
};

// A pointer and a count into someone else's elements; it owns nothing.
template <typename InElementType> class TArrayView
{
public:
    using ElementType = InElementType;
    using SizeType = int32;

    constexpr TArrayView() = default;
    constexpr TArrayView(ElementType* InData, int32 InNum) : DataPtr(InData), ArrayNum(InNum) { check(InNum >= 0); }

    // The test on array pointers admits added const but not a derived class viewed as its base,
    // where the element size could differ and indexing would land between objects.
    template <typename OtherElementType, typename Allocator>
    requires std::is_convertible_v<OtherElementType (*)[], ElementType (*)[]> TArrayView(TArray<OtherElementType, Allocator>& Other)
        : DataPtr(Other.GetData()), ArrayNum(Other.Num())
    {
    }

    // A const array can be viewed only with const elements, so the view does not become a way to
    // write to it.
    template <typename OtherElementType, typename Allocator>
    requires std::is_convertible_v<const OtherElementType (*)[], ElementType (*)[]>
    TArrayView(const TArray<OtherElementType, Allocator>& Other) : DataPtr(Other.GetData()), ArrayNum(Other.Num())
    {
    }

    // The same-type case is left to the implicit copy constructor; this one mainly turns a view of
    // T into a view of const T.
    template <typename OtherElementType>
    requires(
        !std::is_same_v<OtherElementType, ElementType> &&
        std::is_convertible_v<OtherElementType (*)[], ElementType (*)[]>) constexpr TArrayView(const TArrayView<OtherElementType>& Other)
        : DataPtr(Other.GetData()), ArrayNum(Other.Num())
    {
    }

    // Covers all N elements, so a string literal includes its terminating zero.
    template <typename OtherElementType, SIZE_T N>
    requires std::is_convertible_v<OtherElementType (*)[], ElementType (*)[]>
    constexpr TArrayView(OtherElementType (&Array)[N]) : DataPtr(Array), ArrayNum(static_cast<int32>(N)) {}

    // Only valid while the list lives: fine for a call argument, not for storage.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winit-list-lifetime"
#endif
    constexpr TArrayView(std::initializer_list<std::remove_const_t<ElementType>> List) requires std::is_const_v<ElementType>
        : DataPtr(List.begin()), ArrayNum(static_cast<int32>(List.size()))
    {
    }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

    [[nodiscard]] constexpr ElementType* GetData() const
    {
        return DataPtr;
    }
    [[nodiscard]] constexpr int32 Num() const
    {
        return ArrayNum;
    }
    [[nodiscard]] constexpr bool IsEmpty() const
    {
        return ArrayNum == 0;
    }
    [[nodiscard]] constexpr bool IsValidIndex(int32 Index) const
    {
        return Index >= 0 && Index < ArrayNum;
    }

    // A const view still hands out a writable element, since const applies to the pointer and
    // count and not to what they refer to. Use a const element type for read-only access.
    ElementType& operator[](int32 Index) const
    {
        checkf(static_cast<uint32>(Index) < static_cast<uint32>(ArrayNum), "Array index out of bounds");
        return DataPtr[Index];
    }
    ElementType& Last(int32 IndexFromTheEnd = 0) const
    {
        return (*this)[ArrayNum - IndexFromTheEnd - 1];
    }

    [[nodiscard]] TArrayView Slice(int32 Index, int32 Count) const
    {
        // Index may equal ArrayNum if Count is 0, giving an empty view at the end. The subtraction
        // keeps a large Index and Count from overflowing.
        check(Index >= 0 && Count >= 0 && Index <= ArrayNum - Count);
        return TArrayView(DataPtr + Index, Count);
    }
    [[nodiscard]] TArrayView Left(int32 Count) const
    {
        // Asking for more than there is yields the whole view; a negative Count fails the check in
        // Slice.
        return Slice(0, Count < ArrayNum ? Count : ArrayNum);
    }
    [[nodiscard]] TArrayView RightChop(int32 Count) const
    {
        // Clamped at both ends: of 5 elements, a Count of 2 leaves the last 3, 9 leaves none, and
        // -1 leaves all 5.
        const int32 Skip = Count < ArrayNum ? (Count > 0 ? Count : 0) : ArrayNum;
        return Slice(Skip, ArrayNum - Skip);
    }

    template <typename KeyType> [[nodiscard]] int32 IndexOfByKey(const KeyType& Key) const
    {
        for (int32 Index = 0; Index < ArrayNum; ++Index)
        {
            if (DataPtr[Index] == Key)
            {
                return Index;
            }
        }
        return INDEX_NONE;
    }
    template <typename PredicateType> [[nodiscard]] int32 IndexOfByPredicate(PredicateType Predicate) const
    {
        for (int32 Index = 0; Index < ArrayNum; ++Index)
        {
            if (::Invoke(Predicate, DataPtr[Index]))
            {
                return Index;
            }
        }
        return INDEX_NONE;
    }
    template <typename KeyType> [[nodiscard]] int32 Find(const KeyType& Key) const
    {
        return IndexOfByKey(Key);
    }
    template <typename KeyType> [[nodiscard]] bool Contains(const KeyType& Key) const
    {
        return IndexOfByKey(Key) != INDEX_NONE;
    }
    template <typename PredicateType> [[nodiscard]] bool ContainsByPredicate(PredicateType Predicate) const
    {
        return IndexOfByPredicate(Predicate) != INDEX_NONE;
    }
    // The pointer leads into the viewed memory and is valid only as long as that is, not as long
    // as the view. A miss returns null.
    template <typename KeyType> [[nodiscard]] ElementType* FindByKey(const KeyType& Key) const
    {
        const int32 Index = IndexOfByKey(Key);
        return Index != INDEX_NONE ? DataPtr + Index : nullptr;
    }
    template <typename PredicateType> [[nodiscard]] ElementType* FindByPredicate(PredicateType Predicate) const
    {
        const int32 Index = IndexOfByPredicate(Predicate);
        return Index != INDEX_NONE ? DataPtr + Index : nullptr;
    }

    constexpr ElementType* begin() const
    {
        return DataPtr;
    }
    constexpr ElementType* end() const
    {
        return DataPtr + ArrayNum;
    }

private:
    // Not updated when the viewed array reallocates, so a view must be made again after its array
    // has grown.
    ElementType* DataPtr = nullptr;
    int32 ArrayNum = 0;
};

template <typename T> using TConstArrayView = TArrayView<const T>;

// Lets the element type be deduced from the arguments, so callers need not spell it out.
template <typename T> [[nodiscard]] constexpr TArrayView<T> MakeArrayView(T* Data, int32 Num)
{
    return TArrayView<T>(Data, Num);
}

template <typename T, typename Allocator> [[nodiscard]] TArrayView<T> MakeArrayView(TArray<T, Allocator>& Array)
{
    return TArrayView<T>(Array);
}

template <typename T, typename Allocator> [[nodiscard]] TArrayView<const T> MakeArrayView(const TArray<T, Allocator>& Array)
{
    return TArrayView<const T>(Array);
}

template <typename T, SIZE_T N> [[nodiscard]] constexpr TArrayView<T> MakeArrayView(T (&Array)[N])
{
    return TArrayView<T>(Array);
}

template <typename InElementType, typename InAllocator>
template <typename OtherElementType>
TArray<InElementType, InAllocator>::TArray(const TArrayView<OtherElementType>& View) : TArray()
{
    // Allocates exactly View.Num() elements and converts each by direct construction, so a view of
    // const T can also fill an array of T.
    AppendConverted(View.GetData(), View.Num());
}

template <typename InElementType, typename InAllocator>
void TArray<InElementType, InAllocator>::Append(const TArrayView<const ElementType>& View)
{
    // Hands over to the pointer overload, so a view into this same array stays correct even when
    // the append reallocates.
    Append(View.GetData(), View.Num());
}
