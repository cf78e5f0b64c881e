// Soft references: a path plus a weak cache of the object once it is loaded. Get() returns only
// what is loaded (and of the right class); LoadSynchronous() loads now. Reflected members of
// these types are written and read as paths by content, config and save games.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String.h"
#include "Core/TypeHash.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"
#include "UObject/SoftObjectPath.h"
#include "UObject/WeakObjectPtr.h"

#include <cstddef>

// Path is the identity and Weak only a shortcut to the object. Each assignment has to update both,
// because Get() trusts Weak before it looks at Path.
struct FSoftObjectPtr
{
    FSoftObjectPtr() = default;
    FSoftObjectPtr(std::nullptr_t) {}
    FSoftObjectPtr(const FSoftObjectPath& InPath) : Path(InPath) {}
    // Fills the cache at once, so the first Get() needs no lookup by path. A null Object gives a
    // null path.
    FSoftObjectPtr(const UObject* Object) : Path(Object), Weak(Object) {}

    FSoftObjectPtr& operator=(const FSoftObjectPath& InPath)
    {
        Path = InPath;
        // Without this reset Get() would go on returning the object of the old path for as long as
        // it lives.
        Weak.Reset();
        return *this;
    }
    FSoftObjectPtr& operator=(const UObject* Object)
    {
        Path = FSoftObjectPath(Object);
        Weak = Object;
        return *this;
    }
    FSoftObjectPtr& operator=(std::nullptr_t)
    {
        Reset();
        return *this;
    }

    // Loaded only.
    UObject* Get() const;
    UObject* LoadSynchronous() const;
    bool IsNull() const { return Path.IsNull(); }
    // Goes through Get(), so this query may search by path and fill the cache.
    bool IsValid() const { return Get() != nullptr; }
    // True for any path that is set but has no loaded object, whether or not a load was ever
    // requested. A null pointer is not pending.
    bool IsPending() const { return !IsNull() && Get() == nullptr; }
    // Asks the cache alone and does not try the path, unlike IsValid().
    bool IsStale() const { return Weak.IsStale(); }
    const FSoftObjectPath& ToSoftObjectPath() const { return Path; }
    const FSoftObjectPath& GetUniqueID() const { return Path; }
    FString ToString() const { return Path.ToString(); }
    FString GetLongPackageName() const { return Path.GetLongPackageName(); }
    FString GetAssetName() const { return Path.GetAssetName(); }
    void Reset()
    {
        Path.Reset();
        Weak.Reset();
    }

    // Compares paths and ignores the cache, so a pointer that has resolved still equals one that
    // has not, and its hash does not change when the object loads.
    friend bool operator==(const FSoftObjectPtr& A, const FSoftObjectPtr& B) { return A.Path == B.Path; }
    friend uint32 GetTypeHash(const FSoftObjectPtr& P) { return GetTypeHash(P.Path); }

private:
    FSoftObjectPath Path;
    // Mutable because the const functions Get() and LoadSynchronous() store what they find. Being
    // weak, it does not keep the object alive.
    mutable FWeakObjectPtr Weak;
};

// Typed front for FSoftObjectPtr. A path is stored without any class check; the check against T
// happens each time the object is read, in Checked().
template <class T> class TSoftObjectPtr
{
public:
    using ElementType = T;

    TSoftObjectPtr() = default;
    TSoftObjectPtr(std::nullptr_t) {}
    TSoftObjectPtr(const FSoftObjectPath& Path) : Soft(Path) {}
    // reinterpret_cast compiles even where T is only forward declared. It adjusts no address, so
    // the UObject base must sit at the very start of T.
    TSoftObjectPtr(const T* Object) : Soft(reinterpret_cast<const UObject*>(Object)) {}
    template <class U>
    requires(std::is_convertible_v<U*, T*>) TSoftObjectPtr(const TObjectPtr<U>& Object)
        : Soft(reinterpret_cast<const UObject*>(static_cast<T*>(Object.Get())))
    {
    }
    // Widening only, from a derived U to its base T. Just the path is copied, so the new pointer
    // looks the object up on its first Get().
    template <class U>
    requires(!std::is_same_v<U, T> && std::is_convertible_v<U*, T*>) TSoftObjectPtr(const TSoftObjectPtr<U>& Other)
        : Soft(Other.ToSoftObjectPath())
    {
    }

    TSoftObjectPtr& operator=(const T* Object)
    {
        Soft = reinterpret_cast<const UObject*>(Object);
        return *this;
    }
    TSoftObjectPtr& operator=(const FSoftObjectPath& Path)
    {
        Soft = Path;
        return *this;
    }
    TSoftObjectPtr& operator=(std::nullptr_t)
    {
        Soft.Reset();
        return *this;
    }

    // Loaded and of class T, else null.
    T* Get() const { return Checked(Soft.Get()); }
    // An object of another class is still loaded and cached in Soft, but the caller gets null.
    T* LoadSynchronous() const { return Checked(Soft.LoadSynchronous()); }
    // Null while the object is not loaded or is not a T, so test the pointer before using the
    // arrow.
    T* operator->() const { return Get(); }
    bool IsNull() const { return Soft.IsNull(); }
    bool IsValid() const { return Get() != nullptr; }
    bool IsPending() const { return !IsNull() && Get() == nullptr; }
    explicit operator bool() const { return IsValid(); }
    const FSoftObjectPath& ToSoftObjectPath() const { return Soft.ToSoftObjectPath(); }
    FString ToString() const { return Soft.ToString(); }
    FString GetLongPackageName() const { return Soft.GetLongPackageName(); }
    FString GetAssetName() const { return Soft.GetAssetName(); }
    void Reset() { Soft.Reset(); }

    friend bool operator==(const TSoftObjectPtr& A, const TSoftObjectPtr& B) { return A.Soft == B.Soft; }
    friend uint32 GetTypeHash(const TSoftObjectPtr& P) { return GetTypeHash(P.Soft); }

private:
    // Tests the type through a tag rather than T::StaticClass(), so T's full definition is not
    // needed for the cast.
    static T* Checked(UObject* Object)
    {
        return Object && ZE::Private::IsObjectOfTag(Object, ZE::TypeTagOf<T>()) ? reinterpret_cast<T*>(Object) : nullptr;
    }
    FSoftObjectPtr Soft;
};

// The path names a class, and T is the base that class must derive from. Reads therefore return a
// UClass*, not a T*.
template <class T> class TSoftClassPtr
{
public:
    using ElementType = T;

    TSoftClassPtr() = default;
    TSoftClassPtr(std::nullptr_t) {}
    TSoftClassPtr(const FSoftObjectPath& Path) : Soft(Path) {}
    TSoftClassPtr(const UClass* Class) : Soft(reinterpret_cast<const UObject*>(Class)) {}
    // A soft class of a derived U may become one of its base T, but not the reverse. The cache is
    // not carried over.
    template <class U>
    requires(!std::is_same_v<U, T> && std::is_convertible_v<U*, T*>) TSoftClassPtr(const TSoftClassPtr<U>& Other)
        : Soft(Other.ToSoftObjectPath())
    {
    }

    TSoftClassPtr& operator=(const UClass* Class)
    {
        Soft = reinterpret_cast<const UObject*>(Class);
        return *this;
    }
    TSoftClassPtr& operator=(const FSoftObjectPath& Path)
    {
        Soft = Path;
        return *this;
    }
    TSoftClassPtr& operator=(std::nullptr_t)
    {
        Soft.Reset();
        return *this;
    }

    // Loaded and a child of T, else null.
    UClass* Get() const { return Checked(Soft.Get()); }
    UClass* LoadSynchronous() const { return Checked(Soft.LoadSynchronous()); }
    bool IsNull() const { return Soft.IsNull(); }
    bool IsValid() const { return Get() != nullptr; }
    bool IsPending() const { return !IsNull() && Get() == nullptr; }
    explicit operator bool() const { return IsValid(); }
    const FSoftObjectPath& ToSoftObjectPath() const { return Soft.ToSoftObjectPath(); }
    FString ToString() const { return Soft.ToString(); }
    FString GetLongPackageName() const { return Soft.GetLongPackageName(); }
    FString GetAssetName() const { return Soft.GetAssetName(); }
    void Reset() { Soft.Reset(); }

    friend bool operator==(const TSoftClassPtr& A, const TSoftClassPtr& B) { return A.Soft == B.Soft; }
    friend uint32 GetTypeHash(const TSoftClassPtr& P) { return GetTypeHash(P.Soft); }

private:
    // Two steps: the object must itself be a class, then that class must be T or descend from it.
    // Failing either gives null.
    static UClass* Checked(UObject* Object)
    {
        UClass* Class = ZE::Private::ObjectAsClass(Object);
        return Class && ZE::Private::IsClassChildOfTag(Class, ZE::TypeTagOf<T>()) ? Class : nullptr;
    }
    FSoftObjectPtr Soft;
};
