// TUniquePtr: sole ownership of a heap object or array, for members whose type
// may be incomplete where they are declared (like the standard unique pointer).
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Templates.h"
#include "Core/TypeHash.h"

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

// Wraps std::unique_ptr so that one holder owns a heap object or array and deletes it when the
// holder dies, is reset or is assigned over. MakeUnique allocates and wraps in one step, a move
// hands the pointer on and leaves the source null, and Release gives the duty to delete back to
// the caller. Dereferencing a single object goes through check, while equality and hashing look at
// the address and not at the object.
template <typename T> using TDefaultDelete = std::default_delete<T>;

template <typename T, typename Deleter = TDefaultDelete<T>> class TUniquePtr
{
public:
    using ElementType = T;

    constexpr TUniquePtr() = default;
    // Implicit, so nullptr can be returned or passed where a TUniquePtr is expected; adopting a
    // raw pointer stays explicit.
    constexpr TUniquePtr(std::nullptr_t) {}
    explicit TUniquePtr(T* InPtr) : Ptr(InPtr) {}
    TUniquePtr(T* InPtr, Deleter InDeleter) : Ptr(InPtr, std::move(InDeleter)) {}

    TUniquePtr(TUniquePtr&&) noexcept = default;
    TUniquePtr& operator=(TUniquePtr&&) noexcept = default;
    TUniquePtr(const TUniquePtr&) = delete;
    TUniquePtr& operator=(const TUniquePtr&) = delete;

    // Takes over from a pointer to a convertible type, such as derived to base. Release empties
    // Other, so the object has one owner afterwards. Deleting through a base with the default
    // deleter needs a virtual destructor there.
    template <typename OtherT, typename OtherDeleter>
    requires std::is_convertible_v<OtherT*, T*> &&(!std::is_array_v<OtherT>)TUniquePtr(TUniquePtr<OtherT, OtherDeleter>&& Other)
        : Ptr(Other.Release(), std::forward<OtherDeleter>(Other.GetDeleter()))
    {
    }

    template <typename OtherT, typename OtherDeleter>
    requires std::is_convertible_v<OtherT*, T*> &&(!std::is_array_v<OtherT>)TUniquePtr& operator=(TUniquePtr<OtherT, OtherDeleter>&& Other)
    {
        Ptr.reset(Other.Release());
        return *this;
    }

    TUniquePtr& operator=(std::nullptr_t)
    {
        Ptr.reset();
        return *this;
    }

    [[nodiscard]] bool IsValid() const { return Ptr != nullptr; }
    explicit operator bool() const { return Ptr != nullptr; }
    [[nodiscard]] T* Get() const { return Ptr.get(); }

    T& operator*() const
    {
        check(IsValid());
        return *Ptr;
    }
    T* operator->() const
    {
        check(IsValid());
        return Ptr.get();
    }

    [[nodiscard]] T* Release() { return Ptr.release(); }
    // The old object is deleted after InPtr is stored, so InPtr must not be the pointer already
    // held: it would be kept and deleted.
    void Reset(T* InPtr = nullptr) { Ptr.reset(InPtr); }

    Deleter& GetDeleter() { return Ptr.get_deleter(); }
    const Deleter& GetDeleter() const { return Ptr.get_deleter(); }

private:
    std::unique_ptr<T, Deleter> Ptr;
};

// Arrays need their own form so that deletion uses delete[]. It offers indexing in place of * and
// ->, and has no converting move.
template <typename T, typename Deleter> class TUniquePtr<T[], Deleter>
{
public:
    using ElementType = T;

    constexpr TUniquePtr() = default;
    constexpr TUniquePtr(std::nullptr_t) {}
    explicit TUniquePtr(T* InPtr) : Ptr(InPtr) {}

    TUniquePtr(TUniquePtr&&) noexcept = default;
    TUniquePtr& operator=(TUniquePtr&&) noexcept = default;
    TUniquePtr(const TUniquePtr&) = delete;
    TUniquePtr& operator=(const TUniquePtr&) = delete;

    TUniquePtr& operator=(std::nullptr_t)
    {
        Ptr.reset();
        return *this;
    }

    [[nodiscard]] bool IsValid() const { return Ptr != nullptr; }
    explicit operator bool() const { return Ptr != nullptr; }
    [[nodiscard]] T* Get() const { return Ptr.get(); }
    // The length isn't stored, so the caller must keep Index below the count it allocated.
    T& operator[](SIZE_T Index) const { return Ptr[Index]; }

    [[nodiscard]] T* Release() { return Ptr.release(); }
    void Reset(T* InPtr = nullptr) { Ptr.reset(InPtr); }

private:
    std::unique_ptr<T[], Deleter> Ptr;
};

template <typename T, typename D, typename U, typename E> bool operator==(const TUniquePtr<T, D>& A, const TUniquePtr<U, E>& B)
{
    return A.Get() == B.Get();
}

template <typename T, typename D> bool operator==(const TUniquePtr<T, D>& A, std::nullptr_t)
{
    return !A.IsValid();
}

template <typename T, typename D> [[nodiscard]] uint32 GetTypeHash(const TUniquePtr<T, D>& Ptr)
{
    return GetTypeHash(Ptr.Get());
}

template <typename T, typename... ArgTypes>
requires(!std::is_array_v<T>) [[nodiscard]] TUniquePtr<T> MakeUnique(ArgTypes&&... Args)
{
    return TUniquePtr<T>(new T(std::forward<ArgTypes>(Args)...));
}

// Elements are value-initialised (numbers start at zero).
template <typename T>
requires std::is_unbounded_array_v<T>
[[nodiscard]] TUniquePtr<T> MakeUnique(SIZE_T Count)
{
    // The trailing () does the zeroing; without it plain numbers would be left uninitialised. A
    // Count of 0 still gives a non-null pointer, so IsValid is true.
    return TUniquePtr<T>(new std::remove_extent_t<T>[Count]());
}
