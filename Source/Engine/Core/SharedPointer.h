// Reference-counted ownership for non-UObject data: TSharedRef (never null),
// TSharedPtr, TWeakPtr and TSharedFromThis. Built on the standard shared and
// weak pointers; the thread-safety mode is accepted and always thread-safe.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Templates.h"
#include "Core/TypeHash.h"

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

// TSharedRef, TSharedPtr and TWeakPtr each hold one standard pointer in StdPtr, and their
// conversions hand that pointer on, so wrappers made from one another share a single control
// block. A raw object enters through a constructor or MakeShareable, or is built in place by
// MakeShared; from then on ownership must spread by copying wrappers, not by wrapping the raw
// pointer again. A weak pointer gets back to an owner through Pin, and a class deriving from
// TSharedFromThis finds its owner through its standard base. Mode selects no code, but the
// converting constructors accept only wrappers of the same mode.
enum class ESPMode : uint8
{
    NotThreadSafe = 0,
    ThreadSafe = 1
};

// The default mode is given on these declarations alone, because C++ forbids repeating a default
// template argument at the definitions below. The wrappers also name one another before they are
// defined.
template <typename ObjectType, ESPMode Mode = ESPMode::ThreadSafe> class TSharedRef;
template <typename ObjectType, ESPMode Mode = ESPMode::ThreadSafe> class TSharedPtr;
template <typename ObjectType, ESPMode Mode = ESPMode::ThreadSafe> class TWeakPtr;
template <typename ObjectType, ESPMode Mode = ESPMode::ThreadSafe> class TSharedFromThis;

namespace ZE::SharedPrivate
{
// What MakeShareable hands to TSharedPtr/TSharedRef: ownership not yet claimed.
template <typename ObjectType> struct TRawPtrProxy
{
    // A plain pointer: a proxy dropped without reaching a wrapper frees nothing. Giving the same
    // proxy to two wrappers creates two separate control blocks, and each would delete the object.
    ObjectType* Object;
};

template <typename ObjectType, typename DeleterType> struct TRawPtrProxyWithDeleter
{
    ObjectType* Object;
    // For an lvalue deleter DeleterType is deduced as a reference, so the proxy then refers to the
    // caller's deleter. The wrapper constructors take the proxy by const reference and copy the
    // deleter, so it must be copyable.
    DeleterType Deleter;
};

// The only door to the standard pointer inside, so the wrappers can convert
// between element types without befriending every instantiation.
struct FAccess
{
    // Works on any wrapper that has a StdPtr member and befriends FAccess. The result refers into
    // the wrapper and lives no longer than it does.
    template <typename PtrType> static auto& Std(PtrType& Ptr) { return Ptr.StdPtr; }
    template <typename PtrType> static const auto& Std(const PtrType& Ptr) { return Ptr.StdPtr; }
};
} // namespace ZE::SharedPrivate

template <typename ObjectType> [[nodiscard]] ZE::SharedPrivate::TRawPtrProxy<ObjectType> MakeShareable(ObjectType* Object)
{
    return {Object};
}

template <typename ObjectType, typename DeleterType>
[[nodiscard]] ZE::SharedPrivate::TRawPtrProxyWithDeleter<ObjectType, DeleterType> MakeShareable(ObjectType* Object, DeleterType&& Deleter)
{
    return {Object, std::forward<DeleterType>(Deleter)};
}

// The non-null rule holds because each constructor taking a raw or standard pointer checks it,
// there is no default constructor or reset, and a move leaves its source intact. Get and the
// operators dereference without a check on the strength of this, so a new way in has to check as
// well.
template <typename ObjectType, ESPMode Mode> class TSharedRef
{
public:
    using ElementType = ObjectType;

    // StdPtr is built from the OtherType pointer, and std::shared_ptr remembers that type for the
    // delete. A derived object is therefore destroyed whole even when ObjectType has no virtual
    // destructor.
    template <typename OtherType>
    requires std::is_convertible_v<OtherType*, ObjectType*>
    explicit TSharedRef(OtherType* InObject) : StdPtr(InObject) { check(InObject != nullptr); }

    // Deleter runs in place of delete once the last owner lets go.
    template <typename OtherType, typename DeleterType>
    requires std::is_convertible_v<OtherType*, ObjectType*> TSharedRef(OtherType* InObject, DeleterType&& Deleter)
        : StdPtr(InObject, std::forward<DeleterType>(Deleter))
    {
        check(InObject != nullptr);
    }

    // Left implicit so that the result of MakeShareable can be returned or passed directly where a
    // TSharedRef is expected.
    template <typename OtherType>
    requires std::is_convertible_v<OtherType*, ObjectType*> TSharedRef(const ZE::SharedPrivate::TRawPtrProxy<OtherType>& Proxy)
        : StdPtr(Proxy.Object)
    {
        check(Proxy.Object != nullptr);
    }

    template <typename OtherType, typename DeleterType>
    requires std::is_convertible_v<OtherType*, ObjectType*>
    TSharedRef(const ZE::SharedPrivate::TRawPtrProxyWithDeleter<OtherType, DeleterType>& Proxy) : StdPtr(Proxy.Object, Proxy.Deleter)
    {
        check(Proxy.Object != nullptr);
    }

    // A moved-from reference must stay valid, so moving copies.
    TSharedRef(const TSharedRef&) = default;
    // Other keeps its share, so a move raises the reference count by one until Other is destroyed
    // or reassigned.
    TSharedRef(TSharedRef&& Other) : StdPtr(Other.StdPtr) {}
    TSharedRef& operator=(const TSharedRef&) = default;
    TSharedRef& operator=(TSharedRef&& Other)
    {
        StdPtr = Other.StdPtr;
        return *this;
    }

    template <typename OtherType>
    requires std::is_convertible_v<OtherType*, ObjectType*> TSharedRef(const TSharedRef<OtherType, Mode>& Other)
        : StdPtr(ZE::SharedPrivate::FAccess::Std(Other))
    {
    }

    // Shares ownership with Owner while pointing at InObject (a member of it, say).
    template <typename OtherType>
    TSharedRef(const TSharedRef<OtherType, Mode>& Owner, ObjectType* InObject) : StdPtr(ZE::SharedPrivate::FAccess::Std(Owner), InObject)
    {
        // InObject is stored exactly as given, so a valid Owner proves nothing about it and it
        // needs its own check.
        check(InObject != nullptr);
    }

    [[nodiscard]] ObjectType& Get() const { return *StdPtr; }
    ObjectType& operator*() const { return *StdPtr; }
    ObjectType* operator->() const { return StdPtr.get(); }

    [[nodiscard]] TSharedPtr<ObjectType, Mode> ToSharedPtr() const { return TSharedPtr<ObjectType, Mode>(*this); }
    [[nodiscard]] TWeakPtr<ObjectType, Mode> ToWeakPtr() const { return TWeakPtr<ObjectType, Mode>(*this); }

    // Counts strong owners only, this one included. While other threads copy or drop wrappers the
    // number can be out of date as soon as it is read.
    [[nodiscard]] int32 GetSharedReferenceCount() const { return static_cast<int32>(StdPtr.use_count()); }
    [[nodiscard]] bool IsUnique() const { return StdPtr.use_count() == 1; }
    [[nodiscard]] bool IsValid() const { return true; }

private:
    // TSharedPtr and TWeakPtr read StdPtr directly in their converting constructors, and
    // TSharedPtr::ToSharedRef calls the private constructor below, so both need this access.
    template <typename, ESPMode> friend class TSharedRef;
    template <typename, ESPMode> friend class TSharedPtr;
    template <typename, ESPMode> friend class TWeakPtr;
    template <typename, ESPMode> friend class TSharedFromThis;
    friend struct ZE::SharedPrivate::FAccess;

    // Adopts an existing control block instead of creating one, which is what lets casts and
    // AsShared join the current owners.
    explicit TSharedRef(std::shared_ptr<ObjectType>&& InPtr) : StdPtr(std::move(InPtr)) { check(StdPtr != nullptr); }

    std::shared_ptr<ObjectType> StdPtr;

public:
    // Layer-internal: for MakeShared, the casts and TSharedFromThis.
    static TSharedRef ZE_FromStd(std::shared_ptr<ObjectType> InPtr) { return TSharedRef(std::move(InPtr)); }
};

// The nullable owner. Unlike TSharedRef it really moves: the source ends up null and the count
// does not change. The dereferencing operators check for null, while Get returns null quietly.
template <typename ObjectType, ESPMode Mode> class TSharedPtr
{
public:
    using ElementType = ObjectType;

    TSharedPtr() = default;
    TSharedPtr(std::nullptr_t) {}

    // Explicit, so a raw pointer never turns into an owner unnoticed. Null is accepted and gives a
    // pointer for which IsValid is false.
    template <typename OtherType>
    requires std::is_convertible_v<OtherType*, ObjectType*>
    explicit TSharedPtr(OtherType* InObject) : StdPtr(InObject) {}

    // std::shared_ptr calls a custom deleter even when the pointer it was given is null, so a
    // deleter used with a possibly null InObject must cope with that.
    template <typename OtherType, typename DeleterType>
    requires std::is_convertible_v<OtherType*, ObjectType*> TSharedPtr(OtherType* InObject, DeleterType&& Deleter)
        : StdPtr(InObject, std::forward<DeleterType>(Deleter))
    {
    }

    template <typename OtherType>
    requires std::is_convertible_v<OtherType*, ObjectType*> TSharedPtr(const ZE::SharedPrivate::TRawPtrProxy<OtherType>& Proxy)
        : StdPtr(Proxy.Object)
    {
    }

    template <typename OtherType, typename DeleterType>
    requires std::is_convertible_v<OtherType*, ObjectType*>
    TSharedPtr(const ZE::SharedPrivate::TRawPtrProxyWithDeleter<OtherType, DeleterType>& Proxy) : StdPtr(Proxy.Object, Proxy.Deleter)
    {
    }

    template <typename OtherType>
    requires std::is_convertible_v<OtherType*, ObjectType*> TSharedPtr(const TSharedPtr<OtherType, Mode>& Other) : StdPtr(Other.StdPtr) {}

    template <typename OtherType>
    requires std::is_convertible_v<OtherType*, ObjectType*> TSharedPtr(TSharedPtr<OtherType, Mode>&& Other)
        : StdPtr(std::move(Other.StdPtr))
    {
    }

    // Going from a reference to a pointer cannot fail and is implicit; the way back goes through
    // ToSharedRef, which checks.
    template <typename OtherType>
    requires std::is_convertible_v<OtherType*, ObjectType*> TSharedPtr(const TSharedRef<OtherType, Mode>& Other) : StdPtr(Other.StdPtr) {}

    // Shares Owner's control block but points at InObject. If Owner is null, InObject is still
    // stored and returned by Get, yet nothing keeps it alive.
    template <typename OtherType>
    TSharedPtr(const TSharedPtr<OtherType, Mode>& Owner, ObjectType* InObject) : StdPtr(Owner.StdPtr, InObject)
    {
    }

    TSharedPtr(const TSharedPtr&) = default;
    TSharedPtr(TSharedPtr&&) noexcept = default;
    TSharedPtr& operator=(const TSharedPtr&) = default;
    TSharedPtr& operator=(TSharedPtr&&) noexcept = default;

    TSharedPtr& operator=(std::nullptr_t)
    {
        StdPtr.reset();
        return *this;
    }

    template <typename OtherType>
    requires std::is_convertible_v<OtherType*, ObjectType*> TSharedPtr& operator=(const ZE::SharedPrivate::TRawPtrProxy<OtherType>& Proxy)
    {
        // Makes a new control block, so Proxy.Object must not have an owner already. A proxy with
        // a deleter has no assignment of its own and arrives through the implicit constructor
        // followed by a move.
        StdPtr.reset(Proxy.Object);
        return *this;
    }

    [[nodiscard]] ObjectType* Get() const { return StdPtr.get(); }
    [[nodiscard]] bool IsValid() const { return StdPtr != nullptr; }
    explicit operator bool() const { return StdPtr != nullptr; }

    ObjectType& operator*() const
    {
        check(IsValid());
        return *StdPtr;
    }
    ObjectType* operator->() const
    {
        check(IsValid());
        return StdPtr.get();
    }

    void Reset() { StdPtr.reset(); }

    [[nodiscard]] TSharedRef<ObjectType, Mode> ToSharedRef() const
    {
        check(IsValid());
        // The private TSharedRef constructor takes an rvalue, so a copy is made for it and this
        // pointer keeps its own share.
        return TSharedRef<ObjectType, Mode>(std::shared_ptr<ObjectType>(StdPtr));
    }
    [[nodiscard]] TWeakPtr<ObjectType, Mode> ToWeakPtr() const { return TWeakPtr<ObjectType, Mode>(*this); }

    [[nodiscard]] int32 GetSharedReferenceCount() const { return static_cast<int32>(StdPtr.use_count()); }
    [[nodiscard]] bool IsUnique() const { return StdPtr.use_count() == 1; }

private:
    template <typename, ESPMode> friend class TSharedRef;
    template <typename, ESPMode> friend class TSharedPtr;
    template <typename, ESPMode> friend class TWeakPtr;
    friend struct ZE::SharedPrivate::FAccess;

    // Null is allowed here, which Pin relies on when the object is already gone.
    explicit TSharedPtr(std::shared_ptr<ObjectType>&& InPtr) : StdPtr(std::move(InPtr)) {}

    std::shared_ptr<ObjectType> StdPtr;

public:
    // Layer-internal: for MakeShared, the casts and TSharedFromThis.
    static TSharedPtr ZE_FromStd(std::shared_ptr<ObjectType> InPtr) { return TSharedPtr(std::move(InPtr)); }
};

// Observes without keeping the object alive. StdPtr knows whether the object still exists; Object
// is the address taken at creation and must not be dereferenced, since the object may be gone. The
// two fields have to be set and cleared together.
template <typename ObjectType, ESPMode Mode> class TWeakPtr
{
public:
    using ElementType = ObjectType;

    TWeakPtr() = default;
    TWeakPtr(std::nullptr_t) {}

    template <typename OtherType>
    requires std::is_convertible_v<OtherType*, ObjectType*> TWeakPtr(const TSharedRef<OtherType, Mode>& Shared)
        : StdPtr(Shared.StdPtr), Object(Shared.StdPtr.get())
    {
    }

    template <typename OtherType>
    requires std::is_convertible_v<OtherType*, ObjectType*> TWeakPtr(const TSharedPtr<OtherType, Mode>& Shared)
        : StdPtr(Shared.StdPtr), Object(Shared.StdPtr.get())
    {
    }

    template <typename OtherType>
    requires std::is_convertible_v<OtherType*, ObjectType*> TWeakPtr(const TWeakPtr<OtherType, Mode>& Other)
        : StdPtr(Other.StdPtr), Object(Other.Object)
    {
    }

    TWeakPtr(const TWeakPtr&) = default;
    // Object is a plain pointer that a defaulted move would merely copy. Clearing it by hand keeps
    // the moved-from pointer from hashing as though it still referred to the object.
    TWeakPtr(TWeakPtr&& Other) noexcept : StdPtr(std::move(Other.StdPtr)), Object(Other.Object) { Other.Object = nullptr; }
    TWeakPtr& operator=(const TWeakPtr&) = default;
    TWeakPtr& operator=(TWeakPtr&& Other) noexcept
    {
        StdPtr = std::move(Other.StdPtr);
        Object = Other.Object;
        Other.Object = nullptr;
        return *this;
    }
    TWeakPtr& operator=(std::nullptr_t)
    {
        Reset();
        return *this;
    }

    // lock tests and takes ownership in one atomic step. Pin and test the result instead of
    // calling IsValid first, because the last owner may let go between the two calls.
    [[nodiscard]] TSharedPtr<ObjectType, Mode> Pin() const { return TSharedPtr<ObjectType, Mode>(StdPtr.lock()); }
    // A TSharedPtr built from a null raw pointer still has a control block, so expired() alone
    // would report its weak pointer as live. The Object test catches that case.
    [[nodiscard]] bool IsValid() const { return Object != nullptr && !StdPtr.expired(); }
    void Reset()
    {
        StdPtr.reset();
        Object = nullptr;
    }

    // A dead object pins to null, so its old address no longer matches even if a new object now
    // sits there.
    [[nodiscard]] bool HasSameObject(const void* Other) const { return Pin().Get() == Other; }

    friend uint32 GetTypeHash(const TWeakPtr& Weak) { return GetTypeHash(Weak.Object); }

private:
    template <typename, ESPMode> friend class TWeakPtr;
    template <typename, ESPMode> friend class TSharedFromThis;
    friend struct ZE::SharedPrivate::FAccess;

    std::weak_ptr<ObjectType> StdPtr;
    ObjectType* Object = nullptr; // kept for hashing, which must not change when the object dies
};

// Derive from this to hand out shared references to yourself. Only valid once
// some TSharedPtr/TSharedRef owns the object (not inside its constructor).
template <typename ObjectType, ESPMode Mode> class TSharedFromThis : public std::enable_shared_from_this<ObjectType>
{
public:
    [[nodiscard]] TSharedRef<ObjectType, Mode> AsShared()
    {
        // The standard base holds a weak pointer that is filled in when the first shared pointer
        // takes the object. Locking it joins that control block, where wrapping the raw this
        // pointer would start a second one.
        std::shared_ptr<ObjectType> Ptr = this->weak_from_this().lock();
        checkf(Ptr != nullptr, "AsShared called on an object no shared pointer owns");
        return TSharedRef<ObjectType, Mode>::ZE_FromStd(std::move(Ptr));
    }
    [[nodiscard]] TSharedRef<const ObjectType, Mode> AsShared() const
    {
        std::shared_ptr<const ObjectType> Ptr = this->weak_from_this().lock();
        checkf(Ptr != nullptr, "AsShared called on an object no shared pointer owns");
        return TSharedRef<const ObjectType, Mode>::ZE_FromStd(std::move(Ptr));
    }

    [[nodiscard]] TWeakPtr<ObjectType, Mode> AsWeak()
    {
        // No check here, unlike AsShared: with no owner the lock gives null and the caller
        // receives a null weak pointer.
        std::shared_ptr<ObjectType> Ptr = this->weak_from_this().lock();
        return TWeakPtr<ObjectType, Mode>(TSharedPtr<ObjectType, Mode>::ZE_FromStd(std::move(Ptr)));
    }
    [[nodiscard]] TWeakPtr<const ObjectType, Mode> AsWeak() const
    {
        std::shared_ptr<const ObjectType> Ptr = this->weak_from_this().lock();
        return TWeakPtr<const ObjectType, Mode>(TSharedPtr<const ObjectType, Mode>::ZE_FromStd(std::move(Ptr)));
    }

    // False in the constructor and again in the destructor, since by then no strong owner is left.
    [[nodiscard]] bool DoesSharedInstanceExist() const { return !this->weak_from_this().expired(); }

protected:
    TSharedFromThis() = default;
    // Copying an object must not copy who owns it.
    TSharedFromThis(const TSharedFromThis&) : std::enable_shared_from_this<ObjectType>() {}
    // The standard base is left alone, so the target keeps its own owner.
    TSharedFromThis& operator=(const TSharedFromThis&) { return *this; }
    ~TSharedFromThis() = default;

    // A shared reference to this typed as the derived class.
    template <typename OtherType> static TSharedRef<OtherType, Mode> SharedThis(OtherType* This)
    {
        std::shared_ptr<ObjectType> Ptr = This->weak_from_this().lock();
        checkf(Ptr != nullptr, "SharedThis called on an object no shared pointer owns");
        // The base only knows ObjectType, so the locked pointer is cast down. The cast is sound
        // because This already has the type OtherType, and it keeps the same control block.
        return TSharedRef<OtherType, Mode>::ZE_FromStd(std::static_pointer_cast<OtherType>(std::move(Ptr)));
    }
    template <typename OtherType> static TSharedRef<const OtherType, Mode> SharedThis(const OtherType* This)
    {
        std::shared_ptr<const ObjectType> Ptr = This->weak_from_this().lock();
        checkf(Ptr != nullptr, "SharedThis called on an object no shared pointer owns");
        return TSharedRef<const OtherType, Mode>::ZE_FromStd(std::static_pointer_cast<const OtherType>(std::move(Ptr)));
    }
};

// make_shared places object and control block in one allocation, so the memory itself stays taken
// until the last weak pointer is gone too, although the destructor runs with the last owner. The
// result has the default mode.
template <typename ObjectType, typename... ArgTypes> [[nodiscard]] TSharedRef<ObjectType> MakeShared(ArgTypes&&... Args)
{
    return TSharedRef<ObjectType>::ZE_FromStd(std::make_shared<ObjectType>(std::forward<ArgTypes>(Args)...));
}

// The result shares ownership with Ptr, and null stays null. Nothing is verified at run time, so
// the caller must know that the object really is a ToType.
template <typename ToType, typename FromType, ESPMode Mode>
[[nodiscard]] TSharedPtr<ToType, Mode> StaticCastSharedPtr(const TSharedPtr<FromType, Mode>& Ptr)
{
    return TSharedPtr<ToType, Mode>::ZE_FromStd(std::static_pointer_cast<ToType>(ZE::SharedPrivate::FAccess::Std(Ptr)));
}

template <typename ToType, typename FromType, ESPMode Mode>
[[nodiscard]] TSharedRef<ToType, Mode> StaticCastSharedRef(const TSharedRef<FromType, Mode>& Ref)
{
    // A static cast of a non-null pointer stays non-null, so the check in the TSharedRef
    // constructor holds.
    return TSharedRef<ToType, Mode>::ZE_FromStd(std::static_pointer_cast<ToType>(ZE::SharedPrivate::FAccess::Std(Ref)));
}

// Removes const from the pointer only; writing through the result is undefined if the object
// itself was created const.
template <typename ToType, typename FromType, ESPMode Mode>
[[nodiscard]] TSharedPtr<ToType, Mode> ConstCastSharedPtr(const TSharedPtr<FromType, Mode>& Ptr)
{
    return TSharedPtr<ToType, Mode>::ZE_FromStd(std::const_pointer_cast<ToType>(ZE::SharedPrivate::FAccess::Std(Ptr)));
}

template <typename ToType, typename FromType, ESPMode Mode>
[[nodiscard]] TSharedRef<ToType, Mode> ConstCastSharedRef(const TSharedRef<FromType, Mode>& Ref)
{
    return TSharedRef<ToType, Mode>::ZE_FromStd(std::const_pointer_cast<ToType>(ZE::SharedPrivate::FAccess::Std(Ref)));
}

// Comparisons go by the object pointed at.
template <typename A, typename B, ESPMode Mode> bool operator==(const TSharedPtr<A, Mode>& L, const TSharedPtr<B, Mode>& R)
{
    // Ownership plays no part: two pointers with the same control block that point at different
    // members compare unequal.
    return L.Get() == R.Get();
}
template <typename A, typename B, ESPMode Mode> bool operator==(const TSharedRef<A, Mode>& L, const TSharedRef<B, Mode>& R)
{
    return &L.Get() == &R.Get();
}
template <typename A, typename B, ESPMode Mode> bool operator==(const TSharedPtr<A, Mode>& L, const TSharedRef<B, Mode>& R)
{
    // C++20 also uses this operator for swapped operands and for !=, so no mirrored version is
    // needed.
    return L.Get() == &R.Get();
}
template <typename A, ESPMode Mode> bool operator==(const TSharedPtr<A, Mode>& L, std::nullptr_t)
{
    return !L.IsValid();
}
template <typename A, typename B, ESPMode Mode> bool operator==(const TWeakPtr<A, Mode>& L, const TWeakPtr<B, Mode>& R)
{
    // Both sides are pinned for the comparison, so a pointer whose object has died compares as
    // null.
    return L.Pin().Get() == R.Pin().Get();
}
template <typename A, ESPMode Mode> bool operator==(const TWeakPtr<A, Mode>& L, std::nullptr_t)
{
    return !L.IsValid();
}

template <typename ObjectType, ESPMode Mode> [[nodiscard]] uint32 GetTypeHash(const TSharedPtr<ObjectType, Mode>& Ptr)
{
    return GetTypeHash(Ptr.Get());
}

template <typename ObjectType, ESPMode Mode> [[nodiscard]] uint32 GetTypeHash(const TSharedRef<ObjectType, Mode>& Ref)
{
    // Hashes the address, in step with the equality above.
    return GetTypeHash(&Ref.Get());
}
