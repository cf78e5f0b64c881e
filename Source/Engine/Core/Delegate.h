// Single-cast native delegates: a callable that timers, loaders and UI code store now and run
// later. Bindings to a UObject, a weak lambda or a shared pointer are weak, so a callback never
// reaches an object that died in the meantime. Binding never allocates for small targets.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/SharedPointer.h"
#include "UObject/ObjectHandle.h"

#include <atomic>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

// The forward declaration is enough here because the casts to UObject sit inside templates. The
// bound class must be complete, with its UObject base visible, where CreateUObject or
// CreateWeakLambda is instantiated.
class UObject;

// Identifies one binding so a multicast delegate can remove it later. Copies of a bound
// delegate share its handle; every new binding gets a fresh one.
class FDelegateHandle
{
public:
    // Tag that keeps the two constructors apart: a default-constructed handle is empty, while one
    // built with this value draws a new id.
    enum EGenerateNewHandleType
    {
        GenerateNewHandle
    };

    FDelegateHandle() = default;
    explicit FDelegateHandle(EGenerateNewHandleType) : Id(NextId()) {}

    // Zero is reserved for "no binding". NextId increments before it returns, so the first id
    // handed out is 1.
    bool IsValid() const { return Id != 0; }
    void Reset() { Id = 0; }

    // Two empty handles compare equal, so test IsValid first when a match has to mean the same
    // binding.
    friend bool operator==(const FDelegateHandle& A, const FDelegateHandle& B) { return A.Id == B.Id; }
    // Folds both halves of the id together so the high bits count too: id 5 hashes to 5, and id
    // 2^32 + 5 hashes to 5 ^ 1 = 4.
    friend uint32 GetTypeHash(const FDelegateHandle& H) { return uint32(H.Id) ^ uint32(H.Id >> 32); }

private:
    static uint64 NextId()
    {
        // One counter serves all delegate signatures, because this class is not a template. Being
        // atomic, it gives two threads that bind at the same time different ids.
        static std::atomic<uint64> Counter{0};
        return ++Counter;
    }

    // Plain value with no link back to the delegate, so a stored handle may outlive the binding it
    // names.
    uint64 Id = 0;
};

// Declared without a body; the partial specialisation below for R(Args...) supplies it, so an
// argument that is not a function type fails to compile.
template <class Signature> class TDelegate;
template <class Signature> class TMulticastDelegate;

namespace ZE::DelegatePrivate
{
// A method pointer, an object, its handle and a couple of payload values fit.
inline constexpr SIZE_T InlineBytes = 64;
inline constexpr SIZE_T InlineAlign = alignof(std::max_align_t);

// Decides between the delegate's own buffer and the heap. On a typical 64-bit ABI a raw method
// binding needs 8 bytes of vtable pointer, 8 of object and 16 of method pointer, which leaves
// about half the buffer for payload; a lambda with 64 bytes of captures exceeds the limit once the
// vtable pointer is added. The nothrow move is required because TDelegate::MoveFrom is noexcept
// and moves inline instances by construction.
template <class T>
inline constexpr bool TFitsInline = (sizeof(T) <= InlineBytes) && (alignof(T) <= InlineAlign) && std::is_nothrow_move_constructible_v<T>;

// Type-erased face of a binding. TDelegate sees bindings through this interface alone, so the
// concrete callable, its object and its payload types stay out of the delegate's own type.
template <class R, class... Args> class IInstance
{
public:
    // Must stay virtual: TDelegate destroys instances through this base, both by explicit
    // destructor call and by delete.
    virtual ~IInstance() = default;
    virtual R Execute(Args... InArgs) const = 0;
    // Asked before Execute, which itself does not refuse a dead or null target.
    virtual bool IsSafeToExecute() const = 0;
    virtual bool HasSameObject(const void* Obj) const = 0;
    virtual UObject* GetUObject() const = 0;
    // Copies the instance either into the given buffer or onto the heap and reports which through
    // bOutInline. The caller has to remember the answer, since it decides how the copy is
    // destroyed.
    virtual IInstance* CloneInto(void* Inline, bool& bOutInline) const = 0;
    // Only called on instances that live in inline storage.
    virtual IInstance* MoveInto(void* Inline) = 0;
};

// Supplies cloning and moving once for all binding kinds. Derived passes itself as the template
// argument, so the static_casts here recover the full type, including captures and payload,
// without run-time type checks.
template <class Derived, class R, class... Args> class TInstanceBase : public IInstance<R, Args...>
{
public:
    using IBase = IInstance<R, Args...>;

    IBase* CloneInto(void* Inline, bool& bOutInline) const override
    {
        const Derived& Self = static_cast<const Derived&>(*this);
        // The same trait is used in TDelegate::Emplace, so a copy lands in the same kind of
        // storage as its source.
        bOutInline = TFitsInline<Derived>;
        if constexpr (TFitsInline<Derived>)
        {
            return ::new (Inline) Derived(Self);
        }
        else
        {
            return new Derived(Self);
        }
    }

    IBase* MoveInto(void* Inline) override
    {
        if constexpr (TFitsInline<Derived>)
        {
            return ::new (Inline) Derived(std::move(static_cast<Derived&>(*this)));
        }
        else
        {
            // MoveFrom transfers a heap instance by handing over its pointer, so a type too large
            // for the buffer does not come through here.
            checkNoEntry();
        }
    }

    // Default for bindings without an object. Static functions and plain lambdas keep it, so they
    // never match an object query.
    bool HasSameObject(const void*) const override { return false; }
    UObject* GetUObject() const override { return nullptr; }
};

// Looks at the decayed types, since those are what gets stored. With no payload the fold is true.
// Copyability is needed even if a delegate is never copied, because the virtual CloneInto is
// compiled for each binding type.
template <class... Vars> inline constexpr bool TPayloadCopyable = (std::is_copy_constructible_v<std::decay_t<Vars>> && ...);

// Groups the binding kinds under one signature, so each of them can name Args while adding its own
// parameter pack for payload types.
template <class R, class... Args> struct TInstances
{
    template <class Derived> using TBase = TInstanceBase<Derived, R, Args...>;

    // Binding to a free function. No object is involved, so a null function pointer is the one
    // thing that makes it unsafe to run.
    template <class FuncPtr, class... Vars> class TStatic final : public TBase<TStatic<FuncPtr, Vars...>>
    {
    public:
        template <class... V> TStatic(FuncPtr InFunc, V&&... InVars) : Func(InFunc), Payload(std::forward<V>(InVars)...) {}
        R Execute(Args... InArgs) const override
        {
            // Call arguments come first, then the payload: a delegate void(int) bound with payload
            // 7 and executed with 3 calls Func(3, 7). The payload is passed as lvalues and not
            // moved out, so the delegate can run again with the same values.
            return std::apply([&](auto&... P) -> R { return Func(std::forward<Args>(InArgs)..., P...); }, Payload);
        }
        bool IsSafeToExecute() const override { return Func != nullptr; }

    private:
        FuncPtr Func;
        // Mutable because Execute is const while the payload is passed on as non-const references.
        mutable std::tuple<Vars...> Payload;
    };

    // Owns its functor by value and watches no object, so whatever the functor captured by pointer
    // or reference must outlive the binding.
    template <class Functor, class... Vars> class TLambda final : public TBase<TLambda<Functor, Vars...>>
    {
    public:
        template <class F, class... V>
        TLambda(F&& InFunctor, V&&... InVars) : Func(std::forward<F>(InFunctor)), Payload(std::forward<V>(InVars)...)
        {
        }
        R Execute(Args... InArgs) const override
        {
            return std::apply([&](auto&... P) -> R { return Func(std::forward<Args>(InArgs)..., P...); }, Payload);
        }
        bool IsSafeToExecute() const override { return true; }

    private:
        // Mutable so that lambdas declared mutable can be called from the const Execute. Their
        // state persists: a captured counter starting at 0 is 2 after two calls, and a delegate
        // copied at that point goes on counting from 2 on its own.
        mutable Functor Func;
        mutable std::tuple<Vars...> Payload;
    };

    // Weak through the object handle: the context object is never touched, only watched.
    template <class Functor, class... Vars> class TWeakLambda final : public TBase<TWeakLambda<Functor, Vars...>>
    {
    public:
        template <class F, class... V>
        TWeakLambda(const void* InUserObj, const UObject* InContext, F&& InFunctor, V&&... InVars)
            : Handle(ZE::MakeObjectHandle(InContext)), UserObj(InUserObj), Context(InContext), Func(std::forward<F>(InFunctor)),
              Payload(std::forward<V>(InVars)...)
        {
        }
        R Execute(Args... InArgs) const override
        {
            return std::apply([&](auto&... P) -> R { return Func(std::forward<Args>(InArgs)..., P...); }, Payload);
        }
        // Asks the handle and not the stored pointer, because after the object dies its address
        // says nothing about whether it is still the same object.
        bool IsSafeToExecute() const override { return ZE::ResolveObjectHandle(Handle) != nullptr; }
        bool HasSameObject(const void* Obj) const override
        {
            // The caller may hold the object as its own class or as UObject, and these addresses
            // can differ under multiple inheritance, so both were recorded at binding. A dead
            // context matches nothing, even if a new object now has the same address.
            return Obj && (Obj == UserObj || Obj == static_cast<const void*>(Context)) && IsSafeToExecute();
        }
        UObject* GetUObject() const override { return ZE::ResolveObjectHandle(Handle); }

    private:
        ZE::FObjectHandle Handle;
        const void* UserObj;
        // Used for address comparison only; live access goes through Handle.
        const UObject* Context;
        mutable Functor Func;
        mutable std::tuple<Vars...> Payload;
    };

    // Binding to a plain object pointer with no lifetime tracking. Whoever binds must unbind
    // before the object is destroyed.
    template <class UserClass, class MethodPtr, class... Vars>
    class TRawMethod final : public TBase<TRawMethod<UserClass, MethodPtr, Vars...>>
    {
    public:
        template <class... V>
        TRawMethod(UserClass* InObj, MethodPtr InMethod, V&&... InVars) : Obj(InObj), Method(InMethod), Payload(std::forward<V>(InVars)...)
        {
        }
        R Execute(Args... InArgs) const override
        {
            return std::apply([&](auto&... P) -> R { return (Obj->*Method)(std::forward<Args>(InArgs)..., P...); }, Payload);
        }
        // Catches a null object only; it cannot tell whether a non-null pointer still refers to a
        // living object.
        bool IsSafeToExecute() const override { return Obj != nullptr; }
        bool HasSameObject(const void* InObj) const override { return InObj && InObj == static_cast<const void*>(Obj); }

    private:
        UserClass* Obj;
        MethodPtr Method;
        mutable std::tuple<Vars...> Payload;
    };

    // Method binding that keeps both a handle and a typed pointer: the handle answers whether the
    // object is alive, and the pointer has the static type that the member call needs.
    template <class UserClass, class MethodPtr, class... Vars>
    class TUObjectMethod final : public TBase<TUObjectMethod<UserClass, MethodPtr, Vars...>>
    {
    public:
        template <class... V>
        TUObjectMethod(UserClass* InObj, MethodPtr InMethod, V&&... InVars)
            : Handle(ZE::MakeObjectHandle(static_cast<const UObject*>(InObj))), Obj(InObj), Method(InMethod),
              Payload(std::forward<V>(InVars)...)
        {
        }
        R Execute(Args... InArgs) const override
        {
            // Uses the typed pointer without resolving the handle again, so IsSafeToExecute must
            // have returned true just before.
            return std::apply([&](auto&... P) -> R { return (Obj->*Method)(std::forward<Args>(InArgs)..., P...); }, Payload);
        }
        bool IsSafeToExecute() const override { return ZE::ResolveObjectHandle(Handle) != nullptr; }
        // Callers may pass the object or its UObject base; they differ under multiple inheritance.
        bool HasSameObject(const void* InObj) const override
        {
            return InObj &&
                   (InObj == static_cast<const void*>(Obj) || InObj == static_cast<const void*>(static_cast<const UObject*>(Obj))) &&
                   IsSafeToExecute();
        }
        // Gives null once the object has died, so the result can differ between two calls on the
        // same binding.
        UObject* GetUObject() const override { return ZE::ResolveObjectHandle(Handle); }

    private:
        ZE::FObjectHandle Handle;
        UserClass* Obj;
        MethodPtr Method;
        mutable std::tuple<Vars...> Payload;
    };

    // Method binding to an object owned by shared pointers. It is built from a shared reference
    // but stores a weak one, so the binding by itself does not prolong the object's life.
    template <class UserClass, ESPMode Mode, class MethodPtr, class... Vars>
    class TSPMethod final : public TBase<TSPMethod<UserClass, Mode, MethodPtr, Vars...>>
    {
    public:
        template <class... V>
        TSPMethod(const TSharedRef<UserClass, Mode>& InObj, MethodPtr InMethod, V&&... InVars)
            : Obj(InObj), Method(InMethod), Payload(std::forward<V>(InVars)...)
        {
        }
        R Execute(Args... InArgs) const override
        {
            // Holding the pin keeps the object alive even if the call drops the last owner.
            TSharedPtr<UserClass, Mode> Pinned = Obj.Pin();
            UserClass* Raw = Pinned.Get();
            return std::apply([&](auto&... P) -> R { return (Raw->*Method)(std::forward<Args>(InArgs)..., P...); }, Payload);
        }
        bool IsSafeToExecute() const override { return Obj.Pin().IsValid(); }
        // After the object dies the pin yields null, which cannot equal the non-null InObj, so a
        // dead target never matches.
        bool HasSameObject(const void* InObj) const override { return InObj && static_cast<const void*>(Obj.Pin().Get()) == InObj; }

    private:
        TWeakPtr<UserClass, Mode> Obj;
        MethodPtr Method;
        mutable std::tuple<Vars...> Payload;
    };
};
} // namespace ZE::DelegatePrivate

// Owns at most one instance, in Storage or on the heap. Instance tells whether there is a binding,
// bInline how it must be destroyed, and Handle which binding it is; Emplace, CopyFrom, MoveFrom
// and Unbind keep the three in step.
template <class R, class... Args> class TDelegate<R(Args...)>
{
    using FInstances = ZE::DelegatePrivate::TInstances<R, Args...>;
    using IInstance = ZE::DelegatePrivate::IInstance<R, Args...>;

    // type_identity makes this parameter non-deduced, so Vars comes from the payload arguments
    // alone and the function must then fit. For TDelegate<void(float)> with an int payload the
    // expected type is void(*)(float, int), whether the int was passed as a variable or a literal.
    template <class... Vars> using TFuncPtr = std::type_identity_t<R (*)(Args..., std::decay_t<Vars>...)>;
    // Since the method is not deduced either, UserClass is taken from the object argument, and a
    // method inherited from a base class converts to the expected type.
    template <class UserClass, class... Vars> using TMethodPtr = std::type_identity_t<R (UserClass::*)(Args..., std::decay_t<Vars>...)>;
    template <class UserClass, class... Vars>
    using TConstMethodPtr = std::type_identity_t<R (UserClass::*)(Args..., std::decay_t<Vars>...) const>;

public:
    using RetValType = R;

    TDelegate() = default;
    // The copy shares the source's handle, but has its own instance with its own captures and
    // payload.
    TDelegate(const TDelegate& Other) { CopyFrom(Other); }
    TDelegate(TDelegate&& Other) noexcept { MoveFrom(Other); }
    ~TDelegate() { Unbind(); }

    TDelegate& operator=(const TDelegate& Other)
    {
        if (this != &Other)
        {
            // Other may be owned by our own binding (a payload or capture), so copy before unbinding.
            TDelegate Copy(Other);
            Unbind();
            // Takes over Copy's instance and handle, leaving Copy empty. Had the cloning thrown,
            // the old binding would still be in place, because it is dropped only afterwards.
            MoveFrom(Copy);
        }
        return *this;
    }

    TDelegate& operator=(TDelegate&& Other) noexcept
    {
        if (this != &Other)
        {
            Unbind();
            MoveFrom(Other);
        }
        return *this;
    }

    // --- Creation ---

    template <class... Vars> [[nodiscard]] static TDelegate CreateStatic(TFuncPtr<Vars...> Func, Vars&&... InVars)
    {
        static_assert(ZE::DelegatePrivate::TPayloadCopyable<Vars...>, "delegate payloads must be copyable");
        TDelegate D;
        D.template Emplace<typename FInstances::template TStatic<TFuncPtr<Vars...>, std::decay_t<Vars>...>>(Func,
                                                                                                            std::forward<Vars>(InVars)...);
        return D;
    }

    template <class F, class... Vars> [[nodiscard]] static TDelegate CreateLambda(F&& Functor, Vars&&... InVars)
    {
        // Checked up front to give a readable message; otherwise a move-only capture would fail
        // deep inside CloneInto.
        static_assert(std::is_copy_constructible_v<std::decay_t<F>>, "delegate lambdas must be copyable");
        static_assert(ZE::DelegatePrivate::TPayloadCopyable<Vars...>, "delegate payloads must be copyable");
        TDelegate D;
        D.template Emplace<typename FInstances::template TLambda<std::decay_t<F>, std::decay_t<Vars>...>>(std::forward<F>(Functor),
                                                                                                          std::forward<Vars>(InVars)...);
        return D;
    }

    template <class UserClass, class F, class... Vars>
    [[nodiscard]] static TDelegate CreateWeakLambda(UserClass* Context, F&& Functor, Vars&&... InVars)
    {
        static_assert(std::is_copy_constructible_v<std::decay_t<F>>, "delegate lambdas must be copyable");
        static_assert(ZE::DelegatePrivate::TPayloadCopyable<Vars...>, "delegate payloads must be copyable");
        TDelegate D;
        // The context is passed twice, as its original address and as its UObject base, so
        // HasSameObject can recognise either one.
        D.template Emplace<typename FInstances::template TWeakLambda<std::decay_t<F>, std::decay_t<Vars>...>>(
            static_cast<const void*>(Context), static_cast<const UObject*>(Context), std::forward<F>(Functor),
            std::forward<Vars>(InVars)...);
        return D;
    }

    template <class UserClass, class... Vars>
    [[nodiscard]] static TDelegate CreateRaw(UserClass* Obj, TMethodPtr<UserClass, Vars...> Method, Vars&&... InVars)
    {
        return MakeMethod<typename FInstances::template TRawMethod<UserClass, TMethodPtr<UserClass, Vars...>, std::decay_t<Vars>...>,
                          Vars...>(Obj, Method, std::forward<Vars>(InVars)...);
    }
    // Overload for const methods. It also accepts a non-const object, because the pointer converts
    // to const while a const method does not fit the overload above.
    template <class UserClass, class... Vars>
    [[nodiscard]] static TDelegate CreateRaw(const UserClass* Obj, TConstMethodPtr<UserClass, Vars...> Method, Vars&&... InVars)
    {
        return MakeMethod<
            typename FInstances::template TRawMethod<const UserClass, TConstMethodPtr<UserClass, Vars...>, std::decay_t<Vars>...>, Vars...>(
            Obj, Method, std::forward<Vars>(InVars)...);
    }

    template <class UserClass, class... Vars>
    [[nodiscard]] static TDelegate CreateUObject(UserClass* Obj, TMethodPtr<UserClass, Vars...> Method, Vars&&... InVars)
    {
        return MakeMethod<typename FInstances::template TUObjectMethod<UserClass, TMethodPtr<UserClass, Vars...>, std::decay_t<Vars>...>,
                          Vars...>(Obj, Method, std::forward<Vars>(InVars)...);
    }
    template <class UserClass, class... Vars>
    [[nodiscard]] static TDelegate CreateUObject(const UserClass* Obj, TConstMethodPtr<UserClass, Vars...> Method, Vars&&... InVars)
    {
        return MakeMethod<
            typename FInstances::template TUObjectMethod<const UserClass, TConstMethodPtr<UserClass, Vars...>, std::decay_t<Vars>...>,
            Vars...>(Obj, Method, std::forward<Vars>(InVars)...);
    }

    // Mode is deduced from the reference and carried into the weak pointer, so the binding uses
    // the same reference-counting mode as the owners.
    template <class UserClass, ESPMode Mode, class... Vars>
    [[nodiscard]] static TDelegate CreateSP(const TSharedRef<UserClass, Mode>& Obj, TMethodPtr<UserClass, Vars...> Method, Vars&&... InVars)
    {
        return MakeMethod<typename FInstances::template TSPMethod<UserClass, Mode, TMethodPtr<UserClass, Vars...>, std::decay_t<Vars>...>,
                          Vars...>(Obj, Method, std::forward<Vars>(InVars)...);
    }
    template <class UserClass, ESPMode Mode, class... Vars>
    [[nodiscard]] static TDelegate CreateSP(const TSharedRef<UserClass, Mode>& Obj, TConstMethodPtr<UserClass, Vars...> Method,
                                            Vars&&... InVars)
    {
        return MakeMethod<
            typename FInstances::template TSPMethod<UserClass, Mode, TConstMethodPtr<UserClass, Vars...>, std::decay_t<Vars>...>, Vars...>(
            Obj, Method, std::forward<Vars>(InVars)...);
    }
    template <class UserClass, ESPMode Mode, class... Vars>
    [[nodiscard]] static TDelegate CreateSP(const TSharedPtr<UserClass, Mode>& Obj, TMethodPtr<UserClass, Vars...> Method, Vars&&... InVars)
    {
        // Needs a non-null pointer, because a shared reference has no empty state.
        return CreateSP(Obj.ToSharedRef(), Method, std::forward<Vars>(InVars)...);
    }
    template <class UserClass, ESPMode Mode, class... Vars>
    [[nodiscard]] static TDelegate CreateSP(const TSharedPtr<UserClass, Mode>& Obj, TConstMethodPtr<UserClass, Vars...> Method,
                                            Vars&&... InVars)
    {
        return CreateSP(Obj.ToSharedRef(), Method, std::forward<Vars>(InVars)...);
    }
    // For objects deriving from TSharedFromThis.
    template <class UserClass, class... Vars>
    [[nodiscard]] static TDelegate CreateSP(UserClass* Obj, TMethodPtr<UserClass, Vars...> Method, Vars&&... InVars)
    {
        // The object must already be owned by a shared pointer here, so this cannot be used in its
        // constructor. The cast restores UserClass when AsShared is typed on a base class.
        return CreateSP(StaticCastSharedRef<UserClass>(Obj->AsShared()), Method, std::forward<Vars>(InVars)...);
    }
    template <class UserClass, class... Vars>
    [[nodiscard]] static TDelegate CreateSP(UserClass* Obj, TConstMethodPtr<UserClass, Vars...> Method, Vars&&... InVars)
    {
        return CreateSP(StaticCastSharedRef<UserClass>(Obj->AsShared()), Method, std::forward<Vars>(InVars)...);
    }

    // --- Binding: same arguments as the matching Create* ---

    template <class... T> void BindStatic(T&&... A) { *this = CreateStatic(std::forward<T>(A)...); }
    // The new delegate is complete before the assignment drops the old binding, so arguments may
    // refer to things the old binding owns. Rebinding gives a fresh handle, and handles saved
    // earlier stop matching. An overloaded function name needs a cast here, since T is deduced
    // from the argument itself.
    template <class... T> void BindLambda(T&&... A) { *this = CreateLambda(std::forward<T>(A)...); }
    template <class... T> void BindWeakLambda(T&&... A) { *this = CreateWeakLambda(std::forward<T>(A)...); }
    template <class... T> void BindRaw(T&&... A) { *this = CreateRaw(std::forward<T>(A)...); }
    template <class... T> void BindUObject(T&&... A) { *this = CreateUObject(std::forward<T>(A)...); }
    template <class... T> void BindSP(T&&... A) { *this = CreateSP(std::forward<T>(A)...); }

    // --- Use ---

    // False when unbound or when a weakly bound object has died.
    bool IsBound() const { return Instance && Instance->IsSafeToExecute(); }
    // Answers for the exact object only; static and plain lambda bindings give false.
    bool IsBoundToObject(const void* Obj) const { return Instance && Instance->HasSameObject(Obj); }
    UObject* GetUObject() const { return Instance ? Instance->GetUObject() : nullptr; }
    // Stays valid after a weakly bound object has died, until the delegate is unbound or
    // reassigned. Use IsBound to ask about the target.
    FDelegateHandle GetHandle() const { return Handle; }

    // There is no fallback return value, so a caller that is not sure of the binding should test
    // IsBound first.
    R Execute(Args... InArgs) const
    {
        checkf(IsBound(), "Execute called on an unbound delegate");
        return Instance->Execute(std::forward<Args>(InArgs)...);
    }

    // Restricted to void signatures, because with a return type there would be no value to give
    // when nothing is bound. The bool tells whether the target ran.
    bool ExecuteIfBound(Args... InArgs) const requires std::is_void_v<R>
    {
        if (!IsBound())
        {
            return false;
        }
        Instance->Execute(std::forward<Args>(InArgs)...);
        return true;
    }

    // Must not be called by the binding's own target while it runs.
    void Unbind()
    {
        if (Instance)
        {
            if (bInline)
            {
                // The instance was built by placement new in Storage, so only its destructor may
                // run; delete would try to free part of this object.
                Instance->~IInstance();
            }
            else
            {
                delete Instance;
            }
            // Null marks the delegate as empty, so calling Unbind again, or destroying the
            // delegate later, does not destroy the instance twice.
            Instance = nullptr;
        }
        Handle.Reset();
    }

private:
    template <class> friend class TMulticastDelegate;

    // Common tail of the method-binding Create functions. InstanceType and Vars are given
    // explicitly, the rest is deduced; Vars is passed only for the payload check.
    template <class InstanceType, class... Vars, class UserPtr, class MethodPtr, class... V>
    static TDelegate MakeMethod(const UserPtr& Obj, MethodPtr Method, V&&... InVars)
    {
        static_assert(ZE::DelegatePrivate::TPayloadCopyable<Vars...>, "delegate payloads must be copyable");
        TDelegate D;
        D.template Emplace<InstanceType>(Obj, Method, std::forward<V>(InVars)...);
        return D;
    }

    template <class T, class... CtorArgs> void Emplace(CtorArgs&&... A)
    {
        // Storage may hold a live instance, which has to be destroyed before another is built over
        // it.
        Unbind();
        if constexpr (ZE::DelegatePrivate::TFitsInline<T>)
        {
            Instance = ::new (static_cast<void*>(Storage)) T(std::forward<CtorArgs>(A)...);
            bInline = true;
        }
        else
        {
            Instance = new T(std::forward<CtorArgs>(A)...);
            bInline = false;
        }
        // Assigned last, so if the constructor above throws, the delegate is left empty with an
        // empty handle.
        Handle = FDelegateHandle(FDelegateHandle::GenerateNewHandle);
    }

    // Expects this delegate to be empty, since it overwrites Instance without destroying anything.
    // An unbound source leaves it empty.
    void CopyFrom(const TDelegate& Other)
    {
        if (Other.Instance)
        {
            Instance = Other.Instance->CloneInto(Storage, bInline);
            Handle = Other.Handle;
        }
    }

    // Also expects an empty destination. The handle travels with the binding, so a handle saved
    // before the move still identifies it afterwards.
    void MoveFrom(TDelegate& Other) noexcept
    {
        if (!Other.Instance)
        {
            return;
        }
        if (Other.bInline)
        {
            // An inline instance lives inside Other and cannot be taken by pointer, so it is
            // move-constructed here and the emptied original is then destroyed in place.
            Instance = Other.Instance->MoveInto(Storage);
            bInline = true;
            Other.Instance->~IInstance();
        }
        else
        {
            Instance = Other.Instance;
            bInline = false;
        }
        // Without this, Other's destructor would destroy the instance a second time, or delete the
        // heap object this delegate now owns.
        Other.Instance = nullptr;
        Handle = Other.Handle;
        Other.Handle.Reset();
    }

    // Left uninitialised, and meaningful only while bInline is true. Instance may then point into
    // this very object, so a delegate must be moved by its move operations and not as raw bytes.
    alignas(ZE::DelegatePrivate::InlineAlign) unsigned char Storage[ZE::DelegatePrivate::InlineBytes];
    IInstance* Instance = nullptr;
    FDelegateHandle Handle;
    bool bInline = false;
};

// The macros make aliases, not new types, so two names declared with the same signature are
// interchangeable.
#define DECLARE_DELEGATE(Name) using Name = TDelegate<void()>
// Variadic so that a parameter type containing commas, such as a map with key and value types,
// arrives whole. The parameter count lives in the macro's name alone; the variants expand alike.
#define DECLARE_DELEGATE_OneParam(Name, ...) using Name = TDelegate<void(__VA_ARGS__)>
#define DECLARE_DELEGATE_TwoParams(Name, ...) using Name = TDelegate<void(__VA_ARGS__)>
#define DECLARE_DELEGATE_ThreeParams(Name, ...) using Name = TDelegate<void(__VA_ARGS__)>
#define DECLARE_DELEGATE_FourParams(Name, ...) using Name = TDelegate<void(__VA_ARGS__)>
#define DECLARE_DELEGATE_FiveParams(Name, ...) using Name = TDelegate<void(__VA_ARGS__)>
#define DECLARE_DELEGATE_SixParams(Name, ...) using Name = TDelegate<void(__VA_ARGS__)>
#define DECLARE_DELEGATE_SevenParams(Name, ...) using Name = TDelegate<void(__VA_ARGS__)>
#define DECLARE_DELEGATE_EightParams(Name, ...) using Name = TDelegate<void(__VA_ARGS__)>
#define DECLARE_DELEGATE_NineParams(Name, ...) using Name = TDelegate<void(__VA_ARGS__)>

// RetType is an ordinary macro parameter, so a return type containing a comma needs an alias of
// its own first.
#define DECLARE_DELEGATE_RetVal(RetType, Name) using Name = TDelegate<RetType()>
#define DECLARE_DELEGATE_RetVal_OneParam(RetType, Name, ...) using Name = TDelegate<RetType(__VA_ARGS__)>
#define DECLARE_DELEGATE_RetVal_TwoParams(RetType, Name, ...) using Name = TDelegate<RetType(__VA_ARGS__)>
#define DECLARE_DELEGATE_RetVal_ThreeParams(RetType, Name, ...) using Name = TDelegate<RetType(__VA_ARGS__)>
#define DECLARE_DELEGATE_RetVal_FourParams(RetType, Name, ...) using Name = TDelegate<RetType(__VA_ARGS__)>
#define DECLARE_DELEGATE_RetVal_FiveParams(RetType, Name, ...) using Name = TDelegate<RetType(__VA_ARGS__)>
#define DECLARE_DELEGATE_RetVal_SixParams(RetType, Name, ...) using Name = TDelegate<RetType(__VA_ARGS__)>
#define DECLARE_DELEGATE_RetVal_SevenParams(RetType, Name, ...) using Name = TDelegate<RetType(__VA_ARGS__)>
#define DECLARE_DELEGATE_RetVal_EightParams(RetType, Name, ...) using Name = TDelegate<RetType(__VA_ARGS__)>
#define DECLARE_DELEGATE_RetVal_NineParams(RetType, Name, ...) using Name = TDelegate<RetType(__VA_ARGS__)>
