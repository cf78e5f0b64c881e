// Dynamic delegates: events bound by reflected function name, for widget and gameplay events
// (clicks, health changes) that objects subscribe to with AddDynamic. A binding is a weak object
// plus a function name; calls go through the class's reflected function table, so a binding never
// outlives its object and a mistyped or mismatched name fails when bound, not when called.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Name.h"
#include "UObject/Class.h"
#include "UObject/Object.h"
#include "UObject/ObjectHandle.h"

#include <memory>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace ZE::DelegatePrivate
{
// "&UFoo::HandleHit" -> "HandleHit": the macros pass the method's spelling.
constexpr const char* FunctionNameFromText(const char* Text)
{
    // Name moves past each "::" found, so the last one wins: "&ZE::UFoo::HandleHit" gives
    // "HandleHit". The result points into Text and copies nothing, so it is valid only as long as
    // Text is.
    const char* Name = Text;
    for (const char* P = Text; *P; ++P)
    {
        // P[1] may be the terminating zero, which can still be read, so looking one ahead stays
        // inside the string.
        if (P[0] == ':' && P[1] == ':')
        {
            Name = P + 2;
        }
    }
    // Strips what is left when the text has no "::", as in "&HandleHit", or when a space follows
    // the last one.
    while (*Name == '&' || *Name == ' ')
    {
        ++Name;
    }
    return Name;
}

// Fatal unless Obj's class reflects Name with exactly these decayed parameter and return types.
void CheckDynamicSignature(const UObject* Obj, const FName& Name, const std::type_info& Ret, const std::type_info* const* Params,
                           int32 NumParams);

// The run-time form of a parameter list, to compare with the types a reflected function reports.
// For (float, const FName&) Num is 2 and Types holds float, FName and the spare null.
template <class... Args> struct TDynamicSignature
{
    static constexpr int32 Num = int32(sizeof...(Args));
    // One spare slot so a signature without parameters still has an array.
    static inline const std::type_info* const Types[sizeof...(Args) + 1] = {&typeid(std::decay_t<Args>)..., nullptr};
};

// Splits a member function pointer into class, return type and parameters. The general case has no
// definition, so other forms, such as a noexcept or volatile method, do not compile.
template <class Method> struct TMethodSignature;
// Decay drops references and top-level const, so a method taking const float& matches a delegate
// that passes float.
template <class C, class R, class... P> struct TMethodSignature<R (C::*)(P...)>
{
    using Class = C;
    using Ret = R;
    using Decayed = std::tuple<std::decay_t<P>...>;
};
// Const methods inherit the same aliases, so they bind just like non-const ones.
template <class C, class R, class... P> struct TMethodSignature<R (C::*)(P...) const> : TMethodSignature<R (C::*)(P...)>
{
};

// DecayedArgs is std::tuple of the delegate's decayed parameter types.
template <class R, class DecayedArgs, class UserClass, class MethodPtr> constexpr void StaticCheckMethod()
{
    using FSig = TMethodSignature<MethodPtr>;
    // FSig::Class is the class that declares the method, so a method inherited from a base of
    // UserClass passes.
    static_assert(std::is_base_of_v<typename FSig::Class, UserClass>, "the method must belong to the bound object's class");
    // This is stricter than the run-time check: typeid ignores references and top-level const,
    // while is_same_v tells FName from const FName&.
    static_assert(std::is_same_v<typename FSig::Ret, R>, "the method's return type differs from the delegate's");
    // Comparing tuples checks count, order and types at once. No conversions count: a method
    // taking int32 does not match a delegate that passes float.
    static_assert(std::is_same_v<typename FSig::Decayed, DecayedArgs>, "the method's parameters differ from the delegate's");
}

// Arguments travel as untyped addresses. The const_cast lets const arguments share one void*
// array, and addressof is unaffected by an overloaded operator&. The pointer is good only while
// Arg lives.
template <class T> void* ArgPointer(T& Arg)
{
    return const_cast<void*>(static_cast<const void*>(std::addressof(Arg)));
}
} // namespace ZE::DelegatePrivate

// One (weak object, function name) binding without a compile-time signature.
class FScriptDelegate
{
public:
    FScriptDelegate() = default;

    // Fatal when Obj's class does not reflect FunctionName; a null object leaves it unbound.
    void BindUFunction(UObject* Obj, const FName& FunctionName);
    // Puts both fields back to their default-constructed values.
    void Unbind();

    // False once the object is garbage or freed.
    bool IsBound() const;
    // Obj is only compared, not read. Null gives false, even when the delegate itself is unbound.
    bool IsBoundToObject(const void* Obj) const;
    // Resolved afresh on each call; do not keep the result across code that may destroy the
    // object.
    UObject* GetUObject() const;
    // Still gives the name after the object has died, so it is no test for being bound.
    FName GetFunctionName() const { return FunctionName; }

    // Compares the stored handles without resolving them, so a dead binding still equals its
    // copies. The same object with another function name is a different binding.
    friend bool operator==(const FScriptDelegate& A, const FScriptDelegate& B)
    {
        return A.Object == B.Object && A.FunctionName == B.FunctionName;
    }

    // Args[i] points at the i-th parameter, Ret at the return value (or null). Returns false
    // without calling when the object is gone.
    bool ZE_ProcessDelegate(void* const* Args, void* Ret) const;

protected:
    // The list uses ZE_SetBinding to build search keys for Remove and Contains.
    friend class FMulticastScriptDelegate;
    // Stores the pair without checking that the function exists, so code that means to call the
    // binding must check the name first.
    void ZE_SetBinding(const UObject* Obj, const FName& Name);

private:
    // Weak: holding a delegate does not keep the object in memory.
    ZE::FObjectHandle Object;
    // Looked up in the object's class at each call; the function itself is not cached.
    FName FunctionName;
};

// An ordered list of dynamic bindings. Broadcast calls a snapshot of the list in binding order,
// so changes made by a callback take effect at the next broadcast.
class FMulticastScriptDelegate
{
public:
    // A second equal binding is added anyway but reported; use AddUnique to ignore it.
    void Add(const FScriptDelegate& Delegate);
    // When an equal binding is present, it keeps its place in the call order and nothing is added.
    void AddUnique(const FScriptDelegate& Delegate);
    // Each removes the first equal binding.
    void Remove(const FScriptDelegate& Delegate);
    // Finds the entry by object and name alone, so the caller need not have kept the delegate it
    // added.
    void Remove(const UObject* Obj, const FName& FunctionName);
    // Removes every binding to Obj; returns how many.
    int32 RemoveAll(const void* Obj);
    // A broadcast already running still calls the rest of its snapshot.
    void Clear();

    // True when at least one entry's object is alive, so it can be false while ZE_NumBindings is
    // above zero.
    bool IsBound() const;
    // Finds dead entries too, because equality does not resolve the object.
    bool Contains(const FScriptDelegate& Delegate) const;
    bool Contains(const UObject* Obj, const FName& FunctionName) const;
    // Counts stored entries, including dead ones that no add has pruned yet.
    int32 ZE_NumBindings() const { return int32(InvocationList.size()); }

    // Untyped broadcast: every bound function's parameters are checked against the arguments.
    template <class... Ts> void Broadcast(Ts&... Args) const
    {
        using FSig = ZE::DelegatePrivate::TDynamicSignature<Ts...>;
        // The extra null keeps the array from having zero length when there are no arguments. Num
        // does not count it, so it is not taken for a parameter.
        void* ArgPtrs[sizeof...(Ts) + 1] = {ZE::DelegatePrivate::ArgPointer(Args)..., nullptr};
        // This list has no signature of its own, so the argument types go along and a mismatch is
        // fatal at the call. The types must match after decay: an int32 is not converted for a
        // function taking float.
        ZE_ProcessMulticastDelegate(ArgPtrs, FSig::Types, FSig::Num);
    }

    // Calls the snapshot; when ParamTypes is given each function is checked against it first.
    void ZE_ProcessMulticastDelegate(void* const* Args, const std::type_info* const* ParamTypes = nullptr, int32 NumParams = 0) const;

private:
    // Run before each add. Broadcasts are const and only skip dead entries.
    void CompactDead();

    // Entries are stored in binding order, which is also the call order; erasing one keeps the
    // order of the rest.
    std::vector<FScriptDelegate> InvocationList;
};

// Left undefined, so that only the function form R(Args...) can be used.
template <class Signature> class TDynamicDelegate;
// Defined only for void results, since several listeners would give no single value to return.
template <class Signature> class TDynamicMulticastDelegate;

// One binding with a fixed signature. Types are checked when binding, against reflection and,
// through BindDynamic, by the compiler as well, so a call passes bare pointers without comparing
// types again. Bind through this type: its BindUFunction hides the base one, which checks only
// that the function exists.
template <class R, class... Args> class TDynamicDelegate<R(Args...)> : public FScriptDelegate
{
    using FSig = ZE::DelegatePrivate::TDynamicSignature<Args...>;

public:
    // Fatal unless the class reflects FunctionName with this delegate's signature.
    void BindUFunction(UObject* Obj, const FName& FunctionName)
    {
        // A null object has no class to check against; it goes on to ZE_SetBinding, which clears
        // the binding.
        if (Obj)
        {
            ZE::DelegatePrivate::CheckDynamicSignature(Obj, FunctionName, typeid(R), FSig::Types, FSig::Num);
        }
        // The base BindUFunction would look the function up a second time, so the pair is stored
        // directly.
        ZE_SetBinding(Obj, FunctionName);
    }

    // The method pointer's value is not used or stored: its type feeds the compile-time checks,
    // and calls go by FunctionName.
    template <class UserClass, class MethodPtr> void ZE_BindDynamic(UserClass* Obj, MethodPtr, const char* FunctionName)
    {
        ZE::DelegatePrivate::StaticCheckMethod<R, std::tuple<std::decay_t<Args>...>, UserClass, MethodPtr>();
        // Null is an error here, unlike in BindUFunction, where it leaves the delegate unbound.
        checkf(Obj != nullptr, "BindDynamic needs an object");
        BindUFunction(Obj, FName(FunctionName));
    }

    // Needs a live binding; use ExecuteIfBound where the object may be gone.
    R Execute(Args... InArgs) const
    {
        checkf(IsBound(), "Execute called on an unbound dynamic delegate");
        // A by-value parameter gives the address of this call's own copy, a reference parameter
        // that of the caller's object. Both outlive the call below.
        void* ArgPtrs[sizeof...(Args) + 1] = {ZE::DelegatePrivate::ArgPointer(InArgs)..., nullptr};
        if constexpr (std::is_void_v<R>)
        {
            ZE_ProcessDelegate(ArgPtrs, nullptr);
        }
        else
        {
            // The call writes its result through this address, so R must be default constructible.
            // Braces give it a defined start value, such as 0 for int32.
            R Result{};
            ZE_ProcessDelegate(ArgPtrs, &Result);
            return Result;
        }
    }

    // The bool tells whether the function was called, which leaves no way to hand back a result;
    // hence void only. Test and call are one step, so no separate IsBound is needed.
    bool ExecuteIfBound(Args... InArgs) const requires std::is_void_v<R>
    {
        void* ArgPtrs[sizeof...(Args) + 1] = {ZE::DelegatePrivate::ArgPointer(InArgs)..., nullptr};
        return ZE_ProcessDelegate(ArgPtrs, nullptr);
    }
};

// A list whose bindings share one signature. Broadcast compares no types, so entries must be added
// through this class: its Add and AddUnique hide the base versions, which do not check.
template <class... Args> class TDynamicMulticastDelegate<void(Args...)> : public FMulticastScriptDelegate
{
    using FSig = ZE::DelegatePrivate::TDynamicSignature<Args...>;

public:
    using FDelegate = TDynamicDelegate<void(Args...)>;

    // Untyped bindings are checked against this signature when added.
    void Add(const FScriptDelegate& Delegate)
    {
        // Runs before the list is touched, so a mismatched binding is not stored.
        CheckBinding(Delegate);
        FMulticastScriptDelegate::Add(Delegate);
    }
    void AddUnique(const FScriptDelegate& Delegate)
    {
        // The check comes first, so a mismatch is fatal before any search for duplicates.
        CheckBinding(Delegate);
        FMulticastScriptDelegate::AddUnique(Delegate);
    }

    // Binds a temporary delegate to get both the compile-time and the reflection check, then calls
    // the base Add directly, since CheckBinding would only repeat the work.
    template <class UserClass, class MethodPtr> void ZE_AddDynamic(UserClass* Obj, MethodPtr Method, const char* FunctionName)
    {
        FDelegate Delegate;
        Delegate.ZE_BindDynamic(Obj, Method, FunctionName);
        FMulticastScriptDelegate::Add(Delegate);
    }
    // The checks of ZE_AddDynamic run even when the binding is already present; only the insertion
    // is skipped.
    template <class UserClass, class MethodPtr> void ZE_AddUniqueDynamic(UserClass* Obj, MethodPtr Method, const char* FunctionName)
    {
        FDelegate Delegate;
        Delegate.ZE_BindDynamic(Obj, Method, FunctionName);
        FMulticastScriptDelegate::AddUnique(Delegate);
    }
    // Takes the method so that the macro has the same form as AddDynamic, but only object and name
    // select the entry. Nothing happens if the pair is not in the list.
    template <class UserClass, class MethodPtr> void ZE_RemoveDynamic(UserClass* Obj, MethodPtr, const char* FunctionName)
    {
        Remove(static_cast<const UObject*>(Obj), FName(FunctionName));
    }
    // Tests for this exact object and name; another method bound on the same object does not
    // count.
    template <class UserClass, class MethodPtr> bool ZE_IsAlreadyBound(UserClass* Obj, MethodPtr, const char* FunctionName) const
    {
        return Contains(static_cast<const UObject*>(Obj), FName(FunctionName));
    }

    // Takes the declared types, so an int32 passed for a float parameter is converted here, which
    // the hidden untyped Broadcast would not do. All listeners receive the same argument
    // addresses.
    void Broadcast(Args... InArgs) const
    {
        void* ArgPtrs[sizeof...(Args) + 1] = {ZE::DelegatePrivate::ArgPointer(InArgs)..., nullptr};
        // Leaving out ParamTypes skips the check on each call, because the bindings were checked
        // when added.
        ZE_ProcessMulticastDelegate(ArgPtrs);
    }

private:
    // An unbound or dead delegate passes, as it has no class to look in; a broadcast skips it
    // anyway.
    static void CheckBinding(const FScriptDelegate& Delegate)
    {
        if (const UObject* Obj = Delegate.GetUObject())
        {
            ZE::DelegatePrivate::CheckDynamicSignature(Obj, Delegate.GetFunctionName(), typeid(void), FSig::Types, FSig::Num);
        }
    }
};

// The function name is taken from the method's spelling: AddDynamic(this, &UFoo::HandleHit).
#define BindDynamic(UserObject, FuncName) ZE_BindDynamic(UserObject, FuncName, ::ZE::DelegatePrivate::FunctionNameFromText(#FuncName))
// #FuncName is the argument's text as written, so pass the method's address itself: a variable
// holding the pointer would give the variable's name.
#define AddDynamic(UserObject, FuncName) ZE_AddDynamic(UserObject, FuncName, ::ZE::DelegatePrivate::FunctionNameFromText(#FuncName))
#define AddUniqueDynamic(UserObject, FuncName)                                                                                             \
    ZE_AddUniqueDynamic(UserObject, FuncName, ::ZE::DelegatePrivate::FunctionNameFromText(#FuncName))
// Only the part after the last "::" counts, so &UBase::HandleHit and &UFoo::HandleHit remove the
// same binding.
#define RemoveDynamic(UserObject, FuncName) ZE_RemoveDynamic(UserObject, FuncName, ::ZE::DelegatePrivate::FunctionNameFromText(#FuncName))
#define IsAlreadyBound(UserObject, FuncName) ZE_IsAlreadyBound(UserObject, FuncName, ::ZE::DelegatePrivate::FunctionNameFromText(#FuncName))

// Makes an alias, not a new class: two names declared with the same signature are one type and
// cannot tell overloads apart.
#define DECLARE_DYNAMIC_DELEGATE(Name) using Name = TDynamicDelegate<void()>
// Each parameter is a type and a name, but the name is dropped on expansion. The preprocessor
// splits at commas, so a type such as TMap<FName, int32> needs an alias first.
#define DECLARE_DYNAMIC_DELEGATE_OneParam(Name, T1, P1) using Name = TDynamicDelegate<void(T1)>
#define DECLARE_DYNAMIC_DELEGATE_TwoParams(Name, T1, P1, T2, P2) using Name = TDynamicDelegate<void(T1, T2)>
#define DECLARE_DYNAMIC_DELEGATE_ThreeParams(Name, T1, P1, T2, P2, T3, P3) using Name = TDynamicDelegate<void(T1, T2, T3)>
#define DECLARE_DYNAMIC_DELEGATE_FourParams(Name, T1, P1, T2, P2, T3, P3, T4, P4) using Name = TDynamicDelegate<void(T1, T2, T3, T4)>
#define DECLARE_DYNAMIC_DELEGATE_FiveParams(Name, T1, P1, T2, P2, T3, P3, T4, P4, T5, P5)                                                  \
    using Name = TDynamicDelegate<void(T1, T2, T3, T4, T5)>
#define DECLARE_DYNAMIC_DELEGATE_SixParams(Name, T1, P1, T2, P2, T3, P3, T4, P4, T5, P5, T6, P6)                                           \
    using Name = TDynamicDelegate<void(T1, T2, T3, T4, T5, T6)>
#define DECLARE_DYNAMIC_DELEGATE_SevenParams(Name, T1, P1, T2, P2, T3, P3, T4, P4, T5, P5, T6, P6, T7, P7)                                 \
    using Name = TDynamicDelegate<void(T1, T2, T3, T4, T5, T6, T7)>
#define DECLARE_DYNAMIC_DELEGATE_EightParams(Name, T1, P1, T2, P2, T3, P3, T4, P4, T5, P5, T6, P6, T7, P7, T8, P8)                         \
    using Name = TDynamicDelegate<void(T1, T2, T3, T4, T5, T6, T7, T8)>
#define DECLARE_DYNAMIC_DELEGATE_NineParams(Name, T1, P1, T2, P2, T3, P3, T4, P4, T5, P5, T6, P6, T7, P7, T8, P8, T9, P9)                  \
    using Name = TDynamicDelegate<void(T1, T2, T3, T4, T5, T6, T7, T8, T9)>

// The return type comes before the name. Such delegates are called with Execute, as ExecuteIfBound
// exists only for void.
#define DECLARE_DYNAMIC_DELEGATE_RetVal(RetType, Name) using Name = TDynamicDelegate<RetType()>
#define DECLARE_DYNAMIC_DELEGATE_RetVal_OneParam(RetType, Name, T1, P1) using Name = TDynamicDelegate<RetType(T1)>
#define DECLARE_DYNAMIC_DELEGATE_RetVal_TwoParams(RetType, Name, T1, P1, T2, P2) using Name = TDynamicDelegate<RetType(T1, T2)>
#define DECLARE_DYNAMIC_DELEGATE_RetVal_ThreeParams(RetType, Name, T1, P1, T2, P2, T3, P3)                                                 \
    using Name = TDynamicDelegate<RetType(T1, T2, T3)>
#define DECLARE_DYNAMIC_DELEGATE_RetVal_FourParams(RetType, Name, T1, P1, T2, P2, T3, P3, T4, P4)                                          \
    using Name = TDynamicDelegate<RetType(T1, T2, T3, T4)>
#define DECLARE_DYNAMIC_DELEGATE_RetVal_FiveParams(RetType, Name, T1, P1, T2, P2, T3, P3, T4, P4, T5, P5)                                  \
    using Name = TDynamicDelegate<RetType(T1, T2, T3, T4, T5)>
#define DECLARE_DYNAMIC_DELEGATE_RetVal_SixParams(RetType, Name, T1, P1, T2, P2, T3, P3, T4, P4, T5, P5, T6, P6)                           \
    using Name = TDynamicDelegate<RetType(T1, T2, T3, T4, T5, T6)>
#define DECLARE_DYNAMIC_DELEGATE_RetVal_SevenParams(RetType, Name, T1, P1, T2, P2, T3, P3, T4, P4, T5, P5, T6, P6, T7, P7)                 \
    using Name = TDynamicDelegate<RetType(T1, T2, T3, T4, T5, T6, T7)>
#define DECLARE_DYNAMIC_DELEGATE_RetVal_EightParams(RetType, Name, T1, P1, T2, P2, T3, P3, T4, P4, T5, P5, T6, P6, T7, P7, T8, P8)         \
    using Name = TDynamicDelegate<RetType(T1, T2, T3, T4, T5, T6, T7, T8)>
#define DECLARE_DYNAMIC_DELEGATE_RetVal_NineParams(RetType, Name, T1, P1, T2, P2, T3, P3, T4, P4, T5, P5, T6, P6, T7, P7, T8, P8, T9, P9)  \
    using Name = TDynamicDelegate<RetType(T1, T2, T3, T4, T5, T6, T7, T8, T9)>

// There is no RetVal form here, because TDynamicMulticastDelegate is defined only for void.
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE(Name) using Name = TDynamicMulticastDelegate<void()>
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(Name, T1, P1) using Name = TDynamicMulticastDelegate<void(T1)>
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(Name, T1, P1, T2, P2) using Name = TDynamicMulticastDelegate<void(T1, T2)>
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_ThreeParams(Name, T1, P1, T2, P2, T3, P3)                                                       \
    using Name = TDynamicMulticastDelegate<void(T1, T2, T3)>
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_FourParams(Name, T1, P1, T2, P2, T3, P3, T4, P4)                                                \
    using Name = TDynamicMulticastDelegate<void(T1, T2, T3, T4)>
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_FiveParams(Name, T1, P1, T2, P2, T3, P3, T4, P4, T5, P5)                                        \
    using Name = TDynamicMulticastDelegate<void(T1, T2, T3, T4, T5)>
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_SixParams(Name, T1, P1, T2, P2, T3, P3, T4, P4, T5, P5, T6, P6)                                 \
    using Name = TDynamicMulticastDelegate<void(T1, T2, T3, T4, T5, T6)>
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_SevenParams(Name, T1, P1, T2, P2, T3, P3, T4, P4, T5, P5, T6, P6, T7, P7)                       \
    using Name = TDynamicMulticastDelegate<void(T1, T2, T3, T4, T5, T6, T7)>
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_EightParams(Name, T1, P1, T2, P2, T3, P3, T4, P4, T5, P5, T6, P6, T7, P7, T8, P8)               \
    using Name = TDynamicMulticastDelegate<void(T1, T2, T3, T4, T5, T6, T7, T8)>
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_NineParams(Name, T1, P1, T2, P2, T3, P3, T4, P4, T5, P5, T6, P6, T7, P7, T8, P8, T9, P9)        \
    using Name = TDynamicMulticastDelegate<void(T1, T2, T3, T4, T5, T6, T7, T8, T9)>

// Sparse events are plain dynamic multicast delegates here; the owner and member names are unused.
#define DECLARE_DYNAMIC_MULTICAST_SPARSE_DELEGATE(Name, OwningType, MemberName) using Name = TDynamicMulticastDelegate<void()>
// The two owner arguments must still be passed, or the later ones shift: (FHit, AFoo, OnHit,
// int32, Damage) becomes a delegate of void(int32).
#define DECLARE_DYNAMIC_MULTICAST_SPARSE_DELEGATE_OneParam(Name, OwningType, MemberName, T1, P1)                                           \
    using Name = TDynamicMulticastDelegate<void(T1)>
#define DECLARE_DYNAMIC_MULTICAST_SPARSE_DELEGATE_TwoParams(Name, OwningType, MemberName, T1, P1, T2, P2)                                  \
    using Name = TDynamicMulticastDelegate<void(T1, T2)>
#define DECLARE_DYNAMIC_MULTICAST_SPARSE_DELEGATE_ThreeParams(Name, OwningType, MemberName, T1, P1, T2, P2, T3, P3)                        \
    using Name = TDynamicMulticastDelegate<void(T1, T2, T3)>
#define DECLARE_DYNAMIC_MULTICAST_SPARSE_DELEGATE_FourParams(Name, OwningType, MemberName, T1, P1, T2, P2, T3, P3, T4, P4)                 \
    using Name = TDynamicMulticastDelegate<void(T1, T2, T3, T4)>
#define DECLARE_DYNAMIC_MULTICAST_SPARSE_DELEGATE_FiveParams(Name, OwningType, MemberName, T1, P1, T2, P2, T3, P3, T4, P4, T5, P5)         \
    using Name = TDynamicMulticastDelegate<void(T1, T2, T3, T4, T5)>
#define DECLARE_DYNAMIC_MULTICAST_SPARSE_DELEGATE_SixParams(Name, OwningType, MemberName, T1, P1, T2, P2, T3, P3, T4, P4, T5, P5, T6, P6)  \
    using Name = TDynamicMulticastDelegate<void(T1, T2, T3, T4, T5, T6)>
#define DECLARE_DYNAMIC_MULTICAST_SPARSE_DELEGATE_SevenParams(Name, OwningType, MemberName, T1, P1, T2, P2, T3, P3, T4, P4, T5, P5, T6,    \
                                                              P6, T7, P7)                                                                  \
    using Name = TDynamicMulticastDelegate<void(T1, T2, T3, T4, T5, T6, T7)>
#define DECLARE_DYNAMIC_MULTICAST_SPARSE_DELEGATE_EightParams(Name, OwningType, MemberName, T1, P1, T2, P2, T3, P3, T4, P4, T5, P5, T6,    \
                                                              P6, T7, P7, T8, P8)                                                          \
    using Name = TDynamicMulticastDelegate<void(T1, T2, T3, T4, T5, T6, T7, T8)>
#define DECLARE_DYNAMIC_MULTICAST_SPARSE_DELEGATE_NineParams(Name, OwningType, MemberName, T1, P1, T2, P2, T3, P3, T4, P4, T5, P5, T6, P6, \
                                                             T7, P7, T8, P8, T9, P9)                                                       \
    using Name = TDynamicMulticastDelegate<void(T1, T2, T3, T4, T5, T6, T7, T8, T9)>
