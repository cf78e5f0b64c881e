// TObjectPtr<T>: the hard reference to an object that reflected members use. It is exactly a
// pointer (the property table reads and nulls it as one), so it converts freely to and from T*.
// The end-of-frame purge nulls reflected TObjectPtr members that point at freed objects.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/TypeHash.h"

#include <cstddef>
#include <type_traits>

template <class T> class TObjectPtr
{
public:
    using ElementType = T;

    TObjectPtr() = default;
    TObjectPtr(std::nullptr_t) {}
    TObjectPtr(T* InPtr) : Ptr(InPtr) {}
    template <class U>
    requires(!std::is_same_v<U, T> && std::is_convertible_v<U*, T*>) TObjectPtr(U* InPtr) : Ptr(InPtr) {}
    template <class U>
    requires(!std::is_same_v<U, T> && std::is_convertible_v<U*, T*>) TObjectPtr(const TObjectPtr<U>& Other) : Ptr(Other.Get()) {}

    TObjectPtr& operator=(std::nullptr_t)
    {
        Ptr = nullptr;
        return *this;
    }
    TObjectPtr& operator=(T* InPtr)
    {
        Ptr = InPtr;
        return *this;
    }
    template <class U>
    requires(!std::is_same_v<U, T> && std::is_convertible_v<U*, T*>) TObjectPtr& operator=(U* InPtr)
    {
        Ptr = InPtr;
        return *this;
    }

    template <class U>
    requires(!std::is_same_v<U, T> && std::is_convertible_v<U*, T*>) TObjectPtr& operator=(const TObjectPtr<U>& Other)
    {
        Ptr = Other.Get();
        return *this;
    }

    T* Get() const { return Ptr; }
    operator T*() const { return Ptr; }
    explicit operator bool() const { return Ptr != nullptr; }
    T* operator->() const { return Ptr; }
    T& operator*() const { return *Ptr; }

    friend bool operator==(const TObjectPtr& A, const TObjectPtr& B) { return A.Ptr == B.Ptr; }
    template <class U> friend bool operator==(const TObjectPtr& A, U* B) { return A.Ptr == B; }
    friend bool operator==(const TObjectPtr& A, std::nullptr_t) { return A.Ptr == nullptr; }
    friend uint32 GetTypeHash(const TObjectPtr& P) { return PointerHash(P.Ptr); }

private:
    T* Ptr = nullptr;
};

template <class T> T* ToRawPtr(const TObjectPtr<T>& P)
{
    return P.Get();
}
template <class T> T* ToRawPtr(T* P)
{
    return P;
}
