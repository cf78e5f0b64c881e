// Weak references to objects, held as (array index, serial), so they never dangle: they turn
// null as soon as the object is marked as garbage and stay null after its slot is reused.
// Hashable, so they can key maps and sets. Types are expected to have UObject as their first base.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/TypeHash.h"
#include "UObject/ObjectHandle.h"
#include "UObject/ObjectPtr.h"

#include <cstddef>
#include <type_traits>

// Stores a handle instead of a raw pointer and looks the object up through that handle on each
// Get, so validity is decided at the time of the call. FWeakObjectPtr does this untyped;
// TWeakObjectPtr wraps one and adds the casts to and from T. Liveness tests resolve the handle,
// while equality between weak pointers, hashing and IsExplicitlyNull read only the stored handle.
// A pointer whose object is gone therefore tests invalid but still differs from one that was
// reset.
struct FWeakObjectPtr
{
    FWeakObjectPtr() = default;
    FWeakObjectPtr(std::nullptr_t) {}
    FWeakObjectPtr(const UObject* Object) : Handle(ZE::MakeObjectHandle(Object)) {}

    FWeakObjectPtr& operator=(const UObject* Object)
    {
        Handle = ZE::MakeObjectHandle(Object);
        return *this;
    }

    UObject* Get() const { return ZE::ResolveObjectHandle(Handle); }
    // Also returns an object marked as garbage whose memory is still there.
    UObject* Get(bool bEvenIfGarbage) const { return bEvenIfGarbage ? ZE::ResolveObjectHandleEvenIfGarbage(Handle) : Get(); }
    bool IsValid() const { return Get() != nullptr; }
    bool IsValid(bool bEvenIfGarbage, bool bThreadsafeTest = false) const { return Get(bEvenIfGarbage) != nullptr; }
    // Was set to an object that is gone now.
    bool IsStale(bool bIncludingGarbage = true) const
    {
        // A null handle is never stale. With bIncludingGarbage an object marked as garbage already
        // counts as gone; without it, only one that no longer resolves at all does.
        return !Handle.IsNull() && (bIncludingGarbage ? Get() == nullptr : ZE::ResolveObjectHandleEvenIfGarbage(Handle) == nullptr);
    }
    bool IsExplicitlyNull() const { return Handle.IsNull(); }
    void Reset() { Handle = ZE::FObjectHandle(); }
    ZE::FObjectHandle GetHandle() const { return Handle; }

    friend bool operator==(const FWeakObjectPtr& A, const FWeakObjectPtr& B) { return A.Handle == B.Handle; }
    // Hashes the same handle that equality compares, and resolving never changes it, so a key
    // keeps its place in a map or set after its object dies.
    friend uint32 GetTypeHash(const FWeakObjectPtr& P) { return HashCombineFast(uint32(P.Handle.Index), uint32(P.Handle.Serial)); }

private:
    ZE::FObjectHandle Handle;
};

// The reinterpret_casts need no definition of T, so a forward-declared class will do for members
// that take or return a plain T*. They adjust no address, hence the need for UObject as first
// base.
template <class T> class TWeakObjectPtr
{
public:
    using ElementType = T;

    TWeakObjectPtr() = default;
    TWeakObjectPtr(std::nullptr_t) {}
    TWeakObjectPtr(const T* Object) : Weak(reinterpret_cast<const UObject*>(Object)) {}
    // The static_cast to T* comes first because it applies any base-class offset, which the
    // reinterpret_cast would not.
    template <class U>
    requires(!std::is_same_v<U, T> && std::is_convertible_v<U*, T*>) TWeakObjectPtr(U* Object)
        : Weak(reinterpret_cast<const UObject*>(static_cast<T*>(Object)))
    {
    }
    template <class U>
    requires(std::is_convertible_v<U*, T*>) TWeakObjectPtr(const TObjectPtr<U>& Object)
        : Weak(reinterpret_cast<const UObject*>(static_cast<T*>(Object.Get())))
    {
    }
    // Copies the handle without resolving it, so a stale source gives a stale copy, not an
    // explicitly null one.
    template <class U>
    requires(!std::is_same_v<U, T> && std::is_convertible_v<U*, T*>) TWeakObjectPtr(const TWeakObjectPtr<U>& Other)
        : Weak(Other.ZE_GetWeak())
    {
    }

    TWeakObjectPtr& operator=(std::nullptr_t)
    {
        Weak.Reset();
        return *this;
    }
    TWeakObjectPtr& operator=(const T* Object)
    {
        Weak = reinterpret_cast<const UObject*>(Object);
        return *this;
    }
    template <class U>
    requires(!std::is_same_v<U, T> && std::is_convertible_v<U*, T*>) TWeakObjectPtr& operator=(U* Object)
    {
        Weak = reinterpret_cast<const UObject*>(static_cast<T*>(Object));
        return *this;
    }
    template <class U>
    requires(std::is_convertible_v<U*, T*>) TWeakObjectPtr& operator=(const TObjectPtr<U>& Object)
    {
        Weak = reinterpret_cast<const UObject*>(static_cast<T*>(Object.Get()));
        return *this;
    }

    T* Get() const { return reinterpret_cast<T*>(Weak.Get()); }
    T* Get(bool bEvenIfGarbage) const { return reinterpret_cast<T*>(Weak.Get(bEvenIfGarbage)); }
    T* operator->() const { return Get(); }
    // Callers must know the object is live: Get() may return null, and nothing is checked here.
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Weak.IsValid(); }
    bool IsValid() const { return Weak.IsValid(); }
    bool IsValid(bool bEvenIfGarbage, bool bThreadsafeTest = false) const { return Weak.IsValid(bEvenIfGarbage); }
    bool IsStale(bool bIncludingGarbage = true) const { return Weak.IsStale(bIncludingGarbage); }
    bool IsExplicitlyNull() const { return Weak.IsExplicitlyNull(); }
    void Reset() { Weak.Reset(); }
    // Lets the converting constructor read the handle of another instantiation, whose private
    // members it cannot reach.
    const FWeakObjectPtr& ZE_GetWeak() const { return Weak; }

    friend bool operator==(const TWeakObjectPtr& A, const TWeakObjectPtr& B) { return A.Weak == B.Weak; }
    friend bool operator==(const TWeakObjectPtr& A, const T* B) { return A.Weak == FWeakObjectPtr(reinterpret_cast<const UObject*>(B)); }
    // Tests liveness, not the handle: a stale pointer equals nullptr here, although
    // IsExplicitlyNull() is false for it.
    friend bool operator==(const TWeakObjectPtr& A, std::nullptr_t) { return !A.IsValid(); }
    friend uint32 GetTypeHash(const TWeakObjectPtr& P) { return GetTypeHash(P.Weak); }

private:
    FWeakObjectPtr Weak;
};

template <class T> TWeakObjectPtr<T> MakeWeakObjectPtr(T* Object)
{
    return TWeakObjectPtr<T>(Object);
}
