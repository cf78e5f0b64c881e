// Callable wrappers: TFunction (owning, copyable), TUniqueFunction (owning,
// move-only, for callbacks that capture move-only state) and TFunctionRef
// (non-owning, for parameters that are called before the callee returns).
// Calling an unset TFunction or TUniqueFunction is a fatal check.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Templates.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// Declared ahead so that the wrapper trait below can be specialised on all three. Each is defined
// further down only for a signature of the form Ret(ParamTypes...), so TFunction<int()> works
// while TFunction<int> names an incomplete type.
template <typename FuncType> class TFunction;
template <typename FuncType> class TUniqueFunction;
template <typename FuncType> class TFunctionRef;

namespace ZE::FunctionPrivate
{
// Lets the owning wrappers' converting constructors reject another wrapper. If one were stored as
// an ordinary callable, the outer wrapper would report itself set even when the inner one was
// unset.
template <typename T> inline constexpr bool TIsFunctionWrapper = false;
template <typename F> inline constexpr bool TIsFunctionWrapper<TFunction<F>> = true;
template <typename F> inline constexpr bool TIsFunctionWrapper<TUniqueFunction<F>> = true;
template <typename F> inline constexpr bool TIsFunctionWrapper<TFunctionRef<F>> = true;

// Tests the callable as an lvalue, which is how the wrappers invoke it. The result only has to
// convert to Ret, and a void Ret accepts any result: a lambda returning int fits void().
template <typename F, typename Ret, typename... ParamTypes>
concept CCallableAs = std::is_invocable_r_v<Ret, F&, ParamTypes...>;

// A null function pointer (or member pointer) wraps as an unset function.
template <typename F> bool IsNullCallable(const F& Func)
{
    // Only pointer types can be compared with nullptr here. A function passed by name deduces a
    // function type rather than a pointer, so it takes the false branch.
    if constexpr (std::is_pointer_v<F> || std::is_member_pointer_v<F>)
    {
        return Func == nullptr;
    }
    else
    {
        return false;
    }
}
} // namespace ZE::FunctionPrivate

template <typename Ret, typename... ParamTypes> class TFunction<Ret(ParamTypes...)>
{
public:
    TFunction() = default;
    TFunction(std::nullptr_t) {}

    // A null pointer leaves Impl empty, so IsSet() is false. Storage is std::function, which needs
    // a copyable callable; a lambda that captures a unique_ptr belongs in TUniqueFunction.
    template <typename F>
    requires(!std::is_same_v<std::decay_t<F>, TFunction> && !ZE::FunctionPrivate::TIsFunctionWrapper<std::decay_t<F>> &&
             ZE::FunctionPrivate::CCallableAs<std::decay_t<F>, Ret, ParamTypes...>) TFunction(F&& Func)
    {
        if (!ZE::FunctionPrivate::IsNullCallable(Func))
        {
            Impl = std::forward<F>(Func);
        }
    }

    // Const applies to the wrapper, not to the callable: a mutable lambda can still change its
    // captured state. Forwarding moves by-value parameters onward and leaves reference parameters
    // as references.
    Ret operator()(ParamTypes... Params) const
    {
        checkf(static_cast<bool>(Impl), "Attempting to call an unbound TFunction");
        return Impl(std::forward<ParamTypes>(Params)...);
    }

    explicit operator bool() const { return static_cast<bool>(Impl); }
    [[nodiscard]] bool IsSet() const { return static_cast<bool>(Impl); }
    void Reset() { Impl = nullptr; }

    friend bool operator==(const TFunction& Func, std::nullptr_t) { return !Func.Impl; }

private:
    std::function<Ret(ParamTypes...)> Impl;
};

template <typename Ret, typename... ParamTypes> class TUniqueFunction<Ret(ParamTypes...)>
{
public:
    TUniqueFunction() = default;
    TUniqueFunction(std::nullptr_t) {}
    TUniqueFunction(TUniqueFunction&&) noexcept = default;
    TUniqueFunction& operator=(TUniqueFunction&&) noexcept = default;
    TUniqueFunction(const TUniqueFunction&) = delete;
    TUniqueFunction& operator=(const TUniqueFunction&) = delete;

    template <typename F>
    requires(!std::is_same_v<std::decay_t<F>, TUniqueFunction> && !ZE::FunctionPrivate::TIsFunctionWrapper<std::decay_t<F>> &&
             ZE::FunctionPrivate::CCallableAs<std::decay_t<F>, Ret, ParamTypes...>) TUniqueFunction(F&& Func)
    {
        if (!ZE::FunctionPrivate::IsNullCallable(Func))
        {
            // The decayed type is stored, so an lvalue callable is copied and an rvalue is moved
            // into the heap object. Neither leaves a reference to the caller's variable.
            Impl = std::make_unique<TCallable<std::decay_t<F>>>(std::forward<F>(Func));
        }
    }

    // The template constructor excludes TFunction, so conversion from one with the same signature
    // happens here. An unset source leaves Impl null instead of becoming a set wrapper that fails
    // when called.
    TUniqueFunction(const TFunction<Ret(ParamTypes...)>& Func)
    {
        if (Func)
        {
            Impl = std::make_unique<TCallable<TFunction<Ret(ParamTypes...)>>>(Func);
        }
    }
    TUniqueFunction(TFunction<Ret(ParamTypes...)>&& Func)
    {
        if (Func)
        {
            Impl = std::make_unique<TCallable<TFunction<Ret(ParamTypes...)>>>(std::move(Func));
        }
    }

    Ret operator()(ParamTypes... Params) const
    {
        checkf(Impl != nullptr, "Attempting to call an unbound TUniqueFunction");
        return Impl->Call(std::forward<ParamTypes>(Params)...);
    }

    explicit operator bool() const { return Impl != nullptr; }
    [[nodiscard]] bool IsSet() const { return Impl != nullptr; }
    void Reset() { Impl.reset(); }

    friend bool operator==(const TUniqueFunction& Func, std::nullptr_t) { return Func.Impl == nullptr; }

private:
    // Hides the callable's concrete type behind a virtual call. The virtual destructor lets
    // unique_ptr<ICallable> destroy the derived object and its captures.
    struct ICallable
    {
        virtual ~ICallable() = default;
        virtual Ret Call(ParamTypes... Params) = 0;
    };

    template <typename F> struct TCallable final : ICallable
    {
        F Func;

        template <typename Arg> explicit TCallable(Arg&& InFunc) : Func(std::forward<Arg>(InFunc)) {}

        Ret Call(ParamTypes... Params) override
        {
            // A void signature may wrap a callable that returns a value, so this branch discards
            // the result; returning it from a void function would not compile.
            if constexpr (std::is_void_v<Ret>)
            {
                std::invoke(Func, std::forward<ParamTypes>(Params)...);
            }
            else
            {
                return std::invoke(Func, std::forward<ParamTypes>(Params)...);
            }
        }
    };

    std::unique_ptr<ICallable> Impl;
};

// Never null, never owning: the callable must outlive every call through the ref.
template <typename Ret, typename... ParamTypes> class TFunctionRef<Ret(ParamTypes...)>
{
public:
    // Copying is left to the copy constructor by excluding TFunctionRef itself. The owning
    // wrappers are accepted: binding to an unset TFunction succeeds, and the fatal check comes
    // when the ref is called.
    template <typename F>
    requires(!std::is_same_v<std::decay_t<F>, TFunctionRef> &&
             ZE::FunctionPrivate::CCallableAs<std::remove_reference_t<F>, Ret, ParamTypes...>) TFunctionRef(F&& Func)
    {
        using FuncType = std::remove_reference_t<F>;
        // A function's address is not portably convertible to void*, so functions use the other
        // union member and a matching thunk.
        if constexpr (std::is_function_v<FuncType>)
        {
            Target.Fn = reinterpret_cast<void (*)()>(&Func);
            Thunk = &CallFunction<FuncType>;
        }
        else
        {
            if constexpr (std::is_pointer_v<std::decay_t<F>>)
            {
                checkf(Func != nullptr, "TFunctionRef bound to a null function pointer");
            }
            // For a function pointer this stores the address of the pointer variable, not of the
            // function, so that variable must stay alive too. The const removed here returns in
            // CallObject, because FuncType keeps the const of the bound object.
            Target.Obj = const_cast<void*>(static_cast<const void*>(std::addressof(Func)));
            Thunk = &CallObject<FuncType>;
        }
    }

    TFunctionRef(const TFunctionRef&) = default;
    TFunctionRef& operator=(const TFunctionRef&) = delete;

    Ret operator()(ParamTypes... Params) const { return Thunk(Target, std::forward<ParamTypes>(Params)...); }

private:
    // Carries no tag: the constructor sets the member and the matching Thunk together, and that
    // thunk reads only the member it was chosen for.
    union FTarget
    {
        void* Obj;
        void (*Fn)();
    };

    template <typename FuncType> static Ret CallFunction(FTarget T, ParamTypes... Params)
    {
        if constexpr (std::is_void_v<Ret>)
            std::invoke(reinterpret_cast<FuncType*>(T.Fn), std::forward<ParamTypes>(Params)...);
        else
            return std::invoke(reinterpret_cast<FuncType*>(T.Fn), std::forward<ParamTypes>(Params)...);
    }

    template <typename FuncType> static Ret CallObject(FTarget T, ParamTypes... Params)
    {
        if constexpr (std::is_void_v<Ret>)
            std::invoke(*static_cast<FuncType*>(T.Obj), std::forward<ParamTypes>(Params)...);
        else
            return std::invoke(*static_cast<FuncType*>(T.Obj), std::forward<ParamTypes>(Params)...);
    }

    FTarget Target{};
    // Remembers the erased type: each thunk instantiation casts Target back to the exact type that
    // was bound before invoking it.
    Ret (*Thunk)(FTarget, ParamTypes...) = nullptr;
};
