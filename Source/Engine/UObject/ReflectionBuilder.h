// What the ZE_BEGIN_REFLECT blocks expand into: property kinds deduced from member types,
// functions registered from member function pointers with their parameter layout and invoker.
// Another area adds a leaf type by specialising ZE::TPropertyFactory<T> (a static Create taking
// ZE::FPropertyParams) in a header seen by the registering source file.
#pragma once

#include "Core/Array.h"
#include "Core/Map.h"
#include "Core/Name.h"
#include "Core/Set.h"
#include "Core/String.h"
#include "Core/Text.h"
#include "UObject/Class.h"
#include "UObject/ObjectPtr.h"
#include "UObject/Property.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/SubclassOf.h"
#include "UObject/WeakObjectPtr.h"

#include <cstring>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace ZE
{
// Turns C++ members and functions into runtime property and function descriptions. TReflectBuilder
// takes a member pointer, works out its offset and hands FPropertyParams to TPropertyFactory,
// which by default picks a property kind at compile time and attaches tables of type-erased
// operations for the member's exact type. Containers go through the factory again for their
// elements, so nesting and specialised leaf types combine. Functions take the same route for each
// parameter while a running offset lays out the parameter block, and TInvoker later calls the
// stored pointer from untyped argument addresses. The operation tables are static, one per type,
// and shared by the properties of that type.
struct FPropertyParams
{
    FName Name;
    // The name as written at registration; empty means Name's own spelling.
    FString Spelling;
    // The C++ identifier, kept next to Name because a member can be registered under a different
    // authored name. For function parameters both hold the same generated name.
    FName CppName;
    // Bytes from the start of the reflected type for a member, or from the start of the parameter
    // block for a function parameter.
    int32 Offset = 0;
    EPropertyFlags Flags = CPF_None;
    // The struct, class or function the property is added to. A container's element, or an enum's
    // underlying number, is instead tied to its parent property through OwnerField.
    UStruct* Owner = nullptr;
    FField* OwnerField = nullptr;
    // Parameters accept any type (as opaque values); members must be reflectable.
    bool bForFunctionParameter = false;
};

// Builds the table once per T and bWithEquals pair and returns the same address each time, so
// properties can keep the pointer for the life of the program. The flag is explicit because a type
// without operator== would not compile with the Equals lambda; callers pass false for text,
// containers, structs and opaque values.
template <class T, bool bWithEquals> const FValueOps* ValueOpsOf()
{
    static const FValueOps Ops = []
    {
        FValueOps O;
        O.Size = int32(sizeof(T));
        O.Alignment = int32(alignof(T));
        // A type without a default constructor still gets a table, but Construct keeps its
        // FValueOps default. The same goes for Copy when T can't be assigned.
        if constexpr (std::is_default_constructible_v<T>)
        {
            O.Construct = [](void* Dest) { new (Dest) T(); };
        }
        O.Destruct = [](void* Dest) { static_cast<T*>(Dest)->~T(); };
        if constexpr (std::is_copy_assignable_v<T>)
        {
            // This assigns, it does not construct, so Dest must already hold a live T.
            O.Copy = [](void* Dest, const void* Src) { *static_cast<T*>(Dest) = *static_cast<const T*>(Src); };
        }
        if constexpr (bWithEquals)
        {
            O.Equals = [](const void* A, const void* B) -> bool { return *static_cast<const T*>(A) == *static_cast<const T*>(B); };
        }
        return O;
    }();
    return &Ops;
}

template <class T, class Enable = void> struct TPropertyFactory;

namespace Private
{
void InitProperty(FProperty* Property, const FPropertyParams& Params, const FValueOps* Ops);
FPropertyParams InnerParams(const FPropertyParams& Outer, FField* OwnerField);
// Being noreturn matters: callers use it as the last statement of functions that return a value,
// and the code after a failed class or struct lookup relies on the pointer being non-null.
[[noreturn]] void UnsupportedPropertyType(const FPropertyParams& Params, const char* Why);
UEnum* EnumFromTag(const void* TypeTag);
UScriptStruct* StructFromTag(const void* TypeTag);
UFunction* NewNativeFunction(UStruct* Owner, const char* Name);
void FinishNativeFunction(UStruct* Owner, UFunction* Function);
void SetPropertyMeta(UStruct* Owner, const char* CppName, const char* Key, const char* Utf8Value);

// Sorts types into 0 not a container, 1 array, 2 set, 3 map. The specialisations also match the
// allocator and key-function arguments, so a container with custom ones is still recognised.
template <class T> struct TContainerKind
{
    static constexpr int Value = 0;
};
template <class E, class A> struct TContainerKind<TArray<E, A>>
{
    static constexpr int Value = 1;
    using Element = E;
};
template <class E, class K, class A> struct TContainerKind<TSet<E, K, A>>
{
    static constexpr int Value = 2;
    using Element = E;
};
template <class K, class V, class A, class F> struct TContainerKind<TMap<K, V, A, F>>
{
    static constexpr int Value = 3;
    using Key = K;
    using ValueT = V;
};

template <class T> struct TObjectRefKind
{
    static constexpr int Value = 0; // 1 hard, 2 subclass, 3 weak, 4 soft object, 5 soft class
};
// Matches every raw pointer, int* included, so kind 1 alone does not prove an object reference;
// CreateObjectRefProperty still has to find a class for Target. Const is stripped from Target so
// that a const U* looks up the same class as a U*.
template <class U> struct TObjectRefKind<U*>
{
    static constexpr int Value = 1;
    using Target = std::remove_cv_t<U>;
};
template <class U> struct TObjectRefKind<TObjectPtr<U>>
{
    static constexpr int Value = 1;
    using Target = std::remove_cv_t<U>;
};
template <class U> struct TObjectRefKind<TSubclassOf<U>>
{
    static constexpr int Value = 2;
    using Target = U;
};
template <class U> struct TObjectRefKind<TWeakObjectPtr<U>>
{
    static constexpr int Value = 3;
    using Target = U;
};
template <> struct TObjectRefKind<FWeakObjectPtr>
{
    static constexpr int Value = 3;
    using Target = UObject;
};
template <class U> struct TObjectRefKind<TSoftObjectPtr<U>>
{
    static constexpr int Value = 4;
    using Target = U;
};
template <> struct TObjectRefKind<FSoftObjectPtr>
{
    static constexpr int Value = 4;
    using Target = UObject;
};
template <class U> struct TObjectRefKind<TSoftClassPtr<U>>
{
    static constexpr int Value = 5;
    using Target = U;
};

// The property kind and the stored type are separate arguments because one kind can serve several
// C++ types. FObjectProperty covers both U* and TObjectPtr<U>, yet each gets operations that copy
// and compare its own type.
template <class TProp, class T, bool bWithEquals> TProp* NewLeaf(const FPropertyParams& Params)
{
    TProp* Prop = new TProp();
    InitProperty(Prop, Params, ValueOpsOf<T, bWithEquals>());
    return Prop;
}

template <class T> FProperty* NewOpaque(const FPropertyParams& Params)
{
    return NewLeaf<FZEOpaqueProperty, T, false>(Params);
}

// Chooses by size and signedness instead of by type name, so distinct types of equal width share a
// kind: long long and a 64-bit long both become FInt64Property. The bool type must be handled
// before this, since it would otherwise match the one-byte unsigned case.
template <class T> FNumericProperty* NewNumeric(const FPropertyParams& Params)
{
    if constexpr (std::is_same_v<T, float>)
        return NewLeaf<FFloatProperty, T, true>(Params);
    else if constexpr (std::is_same_v<T, double>)
        return NewLeaf<FDoubleProperty, T, true>(Params);
    else if constexpr (sizeof(T) == 1 && std::is_signed_v<T>)
        return NewLeaf<FInt8Property, T, true>(Params);
    else if constexpr (sizeof(T) == 1)
        return NewLeaf<FByteProperty, T, true>(Params);
    else if constexpr (sizeof(T) == 2 && std::is_signed_v<T>)
        return NewLeaf<FInt16Property, T, true>(Params);
    else if constexpr (sizeof(T) == 2)
        return NewLeaf<FUInt16Property, T, true>(Params);
    else if constexpr (sizeof(T) == 4 && std::is_signed_v<T>)
        return NewLeaf<FIntProperty, T, true>(Params);
    else if constexpr (sizeof(T) == 4)
        return NewLeaf<FUInt32Property, T, true>(Params);
    else if constexpr (sizeof(T) == 8 && std::is_signed_v<T>)
        return NewLeaf<FInt64Property, T, true>(Params);
    else
        return NewLeaf<FUInt64Property, T, true>(Params);
}

template <class A> const FArrayOps* ArrayOpsOf()
{
    static const FArrayOps Ops = []
    {
        FArrayOps O;
        O.Num = [](const void* Arr) -> int32 { return static_cast<const A*>(Arr)->Num(); };
        O.GetData = [](void* Arr) -> void* { return static_cast<A*>(Arr)->GetData(); };
        O.Resize = [](void* Arr, int32 NewNum) { static_cast<A*>(Arr)->SetNum(NewNum); };
        O.InsertDefaulted = [](void* Arr, int32 Index, int32 Count) { static_cast<A*>(Arr)->InsertDefaulted(Index, Count); };
        O.RemoveAt = [](void* Arr, int32 Index, int32 Count) { static_cast<A*>(Arr)->RemoveAt(Index, Count); };
        O.Empty = [](void* Arr, int32 Slack) { static_cast<A*>(Arr)->Empty(Slack); };
        return O;
    }();
    return &Ops;
}

template <class S, class E> const FSetOps* SetOpsOf()
{
    static const FSetOps Ops = []
    {
        FSetOps O;
        O.Num = [](const void* Set) -> int32 { return static_cast<const S*>(Set)->Num(); };
        // Appends pointers to the elements inside the set, without clearing Out first. They go
        // stale once the set changes, and writing through them must not alter what the element
        // hashes or compares by, or later lookups will miss it.
        O.GetElements = [](const void* Set, TArray<void*>& Out)
        {
            for (const E& Element : *static_cast<const S*>(Set))
            {
                Out.Add(const_cast<void*>(static_cast<const void*>(&Element)));
            }
        };
        // True means the element was new, the reverse of the flag the set reports. Adding 5 to {5}
        // sets bAlreadyInSet and returns false.
        O.Add = [](void* Set, const void* Element) -> bool
        {
            bool bAlreadyInSet = false;
            static_cast<S*>(Set)->Add(*static_cast<const E*>(Element), &bAlreadyInSet);
            return !bAlreadyInSet;
        };
        O.Remove = [](void* Set, const void* Element) -> int32 { return static_cast<S*>(Set)->Remove(*static_cast<const E*>(Element)); };
        O.Contains = [](const void* Set, const void* Element) -> bool
        { return static_cast<const S*>(Set)->Contains(*static_cast<const E*>(Element)); };
        O.Empty = [](void* Set) { static_cast<S*>(Set)->Empty(); };
        return O;
    }();
    return &Ops;
}

template <class M, class K, class V> const FMapOps* MapOpsOf()
{
    static const FMapOps Ops = []
    {
        FMapOps O;
        O.Num = [](const void* Map) -> int32 { return static_cast<const M*>(Map)->Num(); };
        // Appends addresses of the live keys and values, not copies. A value may be edited in
        // place, but a key must keep its hash and equality, and adding or removing entries can
        // invalidate the addresses.
        O.GetPairs = [](const void* Map, TArray<TPair<void*, void*>>& Out)
        {
            for (auto& Pair : *const_cast<M*>(static_cast<const M*>(Map)))
            {
                Out.Add(TPair<void*, void*>(static_cast<void*>(const_cast<K*>(&Pair.Key)), static_cast<void*>(&Pair.Value)));
            }
        };
        // Visits the pairs without building a list. Visit is a plain function pointer, so the
        // caller's state travels through Context, and Visit must not add to or remove from the map
        // while the loop runs.
        O.ForEachPair = [](void* Map, void (*Visit)(void* Key, void* Value, void* Context), void* Context)
        {
            for (auto& Pair : *static_cast<M*>(Map))
            {
                Visit(const_cast<K*>(&Pair.Key), &Pair.Value, Context);
            }
        };
        // Returns the address of the value inside the map, making a default one if the key is
        // missing. Use it before the next insertion, which may move the storage.
        O.FindOrAdd = [](void* Map, const void* Key) -> void* { return &static_cast<M*>(Map)->FindOrAdd(*static_cast<const K*>(Key)); };
        O.Find = [](const void* Map, const void* Key) -> void*
        { return const_cast<V*>(static_cast<const M*>(Map)->Find(*static_cast<const K*>(Key))); };
        O.Add = [](void* Map, const void* Key, const void* Value)
        { static_cast<M*>(Map)->Add(*static_cast<const K*>(Key), *static_cast<const V*>(Value)); };
        O.Remove = [](void* Map, const void* Key) -> int32 { return static_cast<M*>(Map)->Remove(*static_cast<const K*>(Key)); };
        O.Empty = [](void* Map) { static_cast<M*>(Map)->Empty(); };
        return O;
    }();
    return &Ops;
}

template <class T> FProperty* CreateObjectRefProperty(const FPropertyParams& Params)
{
    using Kind = TObjectRefKind<T>;
    using Target = typename Kind::Target;
    constexpr bool bTargetIsClass = std::is_same_v<Target, UClass>;
    UClass* TargetClass = ClassFromTag(TypeTagOf<Target>());
    // No reflected class is known for the target. A function parameter that is a plain or hard
    // pointer, such as const char*, can still be carried as an opaque value; a data member, or a
    // subclass, weak or soft reference, is refused.
    if (!TargetClass)
    {
        if (Params.bForFunctionParameter && Kind::Value == 1)
        {
            return NewOpaque<T>(Params);
        }
        UnsupportedPropertyType(Params, "reference to a type that is not a reflected class");
    }
    if constexpr (Kind::Value == 1)
    {
        if constexpr (bTargetIsClass)
        {
            FClassProperty* Prop = NewLeaf<FClassProperty, T, true>(Params);
            Prop->PropertyClass = TargetClass;
            // A plain UClass pointer says nothing about which classes it may hold, so the bound is
            // UObject, the widest. TSubclassOf<U> below sets the bound to U's class instead.
            Prop->MetaClass = ClassFromTag(TypeTagOf<UObject>());
            return Prop;
        }
        else
        {
            FObjectProperty* Prop = NewLeaf<FObjectProperty, T, true>(Params);
            Prop->PropertyClass = TargetClass;
            return Prop;
        }
    }
    else if constexpr (Kind::Value == 2)
    {
        FClassProperty* Prop = NewLeaf<FClassProperty, T, true>(Params);
        // The value stored is itself a class object, so PropertyClass is UClass, and the U of
        // TSubclassOf<U> goes into MetaClass. Soft class references follow the same split.
        Prop->PropertyClass = ClassFromTag(TypeTagOf<UClass>());
        Prop->MetaClass = TargetClass;
        return Prop;
    }
    else if constexpr (Kind::Value == 3)
    {
        FWeakObjectProperty* Prop = NewLeaf<FWeakObjectProperty, T, true>(Params);
        Prop->PropertyClass = TargetClass;
        return Prop;
    }
    else if constexpr (Kind::Value == 4)
    {
        FSoftObjectProperty* Prop = NewLeaf<FSoftObjectProperty, T, true>(Params);
        Prop->PropertyClass = TargetClass;
        return Prop;
    }
    else
    {
        FSoftClassProperty* Prop = NewLeaf<FSoftClassProperty, T, true>(Params);
        Prop->PropertyClass = ClassFromTag(TypeTagOf<UClass>());
        Prop->MetaClass = TargetClass;
        return Prop;
    }
}

// The order of the tests matters. bool is also arithmetic, and names, strings, object wrappers and
// containers are all class types, so each must be caught before the broader test that would claim
// it. A type that reaches the end is opaque as a parameter and refused as a member.
template <class T> FProperty* CreateBuiltinProperty(const FPropertyParams& Params)
{
    static_assert(!std::is_array_v<T>, "C arrays are not reflected; use TArray or TStaticArray-free members");
    static_assert(!std::is_reference_v<T>, "reference members are not reflected");
    if constexpr (std::is_same_v<T, bool>)
    {
        return NewLeaf<FBoolProperty, T, true>(Params);
    }
    else if constexpr (std::is_arithmetic_v<T>)
    {
        return NewNumeric<T>(Params);
    }
    else if constexpr (std::is_enum_v<T>)
    {
        using U = std::underlying_type_t<T>;
        UEnum* Enum = EnumFromTag(TypeTagOf<T>());
        // An enum over uint8 is stored as a byte property with Enum set. Any other width gets an
        // enum property plus a numeric child for its storage: an enum over int32 has an
        // FIntProperty underneath.
        if constexpr (std::is_same_v<U, uint8>)
        {
            FByteProperty* Prop = NewLeaf<FByteProperty, T, true>(Params);
            Prop->Enum = Enum;
            return Prop;
        }
        else
        {
            FEnumProperty* Prop = NewLeaf<FEnumProperty, T, true>(Params);
            FNumericProperty* Underlying = NewNumeric<U>(InnerParams(Params, Prop));
            Prop->ZE_SetEnum(Enum, Underlying);
            return Prop;
        }
    }
    else if constexpr (std::is_same_v<T, FName>)
    {
        return NewLeaf<FNameProperty, T, true>(Params);
    }
    else if constexpr (std::is_same_v<T, FString>)
    {
        return NewLeaf<FStrProperty, T, true>(Params);
    }
    else if constexpr (std::is_same_v<T, FText>)
    {
        return NewLeaf<FTextProperty, T, false>(Params);
    }
    else if constexpr (TObjectRefKind<T>::Value != 0)
    {
        return CreateObjectRefProperty<T>(Params);
    }
    else if constexpr (TContainerKind<T>::Value == 1)
    {
        using E = typename TContainerKind<T>::Element;
        // The array property must exist before its element, because the element's parameters name
        // it as owner. Creating the element through TPropertyFactory handles nesting and
        // specialisations: TArray<TArray<float>> gives array, array, float.
        FArrayProperty* Prop = NewLeaf<FArrayProperty, T, false>(Params);
        Prop->ArrayOps = ArrayOpsOf<T>();
        Prop->Inner = TPropertyFactory<E>::Create(InnerParams(Params, Prop));
        return Prop;
    }
    else if constexpr (TContainerKind<T>::Value == 2)
    {
        using E = typename TContainerKind<T>::Element;
        FSetProperty* Prop = NewLeaf<FSetProperty, T, false>(Params);
        Prop->SetOps = SetOpsOf<T, E>();
        Prop->ElementProp = TPropertyFactory<E>::Create(InnerParams(Params, Prop));
        return Prop;
    }
    else if constexpr (TContainerKind<T>::Value == 3)
    {
        using K = typename TContainerKind<T>::Key;
        using V = typename TContainerKind<T>::ValueT;
        FMapProperty* Prop = NewLeaf<FMapProperty, T, false>(Params);
        Prop->MapOps = MapOpsOf<T, K, V>();
        Prop->KeyProp = TPropertyFactory<K>::Create(InnerParams(Params, Prop));
        Prop->ValueProp = TPropertyFactory<V>::Create(InnerParams(Params, Prop));
        return Prop;
    }
    else if constexpr (std::is_class_v<T>)
    {
        UScriptStruct* Struct = nullptr;
        // A struct that supplies its own StaticStruct is asked directly; others are looked up by
        // type tag. UObject types are kept out of the first path even if the expression compiles
        // for them.
        if constexpr (requires { T::StaticStruct(); } && !TIsUObjectType<T>)
        {
            Struct = T::StaticStruct();
        }
        else
        {
            Struct = StructFromTag(TypeTagOf<T>());
        }
        if (!Struct)
        {
            if (Params.bForFunctionParameter)
            {
                return NewOpaque<T>(Params);
            }
            UnsupportedPropertyType(Params, "struct without ZE_BEGIN_REFLECT_STRUCT");
        }
        FStructProperty* Prop = NewLeaf<FStructProperty, T, false>(Params);
        Prop->Struct = Struct;
        return Prop;
    }
    else
    {
        if (Params.bForFunctionParameter)
        {
            return NewOpaque<T>(Params);
        }
        UnsupportedPropertyType(Params, "type has no property kind");
    }
}

// Offset of a data member without constructing the type (nothing is read through the pointer).
template <class T, class C, class M> __attribute__((no_sanitize("undefined"))) int32 MemberOffset(M C::*Member)
{
    alignas(T) static unsigned char Storage[sizeof(T)];
    const T* Fake = reinterpret_cast<const T*>(Storage);
    const C* AsMemberOwner = Fake;
    return int32(reinterpret_cast<const unsigned char*>(&(AsMemberOwner->*Member)) - Storage);
}

// Turns an argument address back into what parameter type P expects. An rvalue reference gets an
// rvalue and may move out of the caller's slot; anything else gets an lvalue, so a by-value
// parameter is copied and a non-const reference writes straight into the slot.
template <class P> decltype(auto) ForwardParam(void* Ptr)
{
    using D = std::remove_cvref_t<P>;
    if constexpr (std::is_rvalue_reference_v<P>)
    {
        return static_cast<D&&>(*static_cast<D*>(Ptr));
    }
    else
    {
        return (*static_cast<D*>(Ptr));
    }
}

template <class FnPtr, class C, class R, class... P> struct TInvoker
{
    // Args needs one pointer per parameter, in declaration order, each to a live value of the
    // parameter's type without const or reference. Nothing is checked here: the caller must match
    // the types, and Obj must be a C unless the function is static.
    static void Invoke(const void* Callable, UObject* Obj, void* const* Args, void* Ret)
    {
        Call(Callable, Obj, Args, Ret, std::index_sequence_for<P...>{});
    }

    template <size_t... I> static void Call(const void* Callable, UObject* Obj, void* const* Args, void* Ret, std::index_sequence<I...>)
    {
        FnPtr Fn;
        // The pointer was stored as raw bytes, so it is copied into a properly typed and aligned
        // variable before use. FnPtr must be the type RegisterFunction stored, which holds because
        // both come from the same instantiation.
        std::memcpy(static_cast<void*>(&Fn), Callable, sizeof(Fn));
        auto Run = [&]() -> decltype(auto)
        {
            // C is void for static functions, which ignore Obj.
            if constexpr (std::is_void_v<C>)
            {
                return Fn(ForwardParam<P>(Args[I])...);
            }
            else
            {
                return (static_cast<C*>(Obj)->*Fn)(ForwardParam<P>(Args[I])...);
            }
        };
        if constexpr (std::is_void_v<R>)
        {
            Run();
        }
        else
        {
            // The result is assigned, so Ret must point to an already constructed value. A
            // function returning a reference has its target copied there. With a null Ret the
            // function still runs and its result is dropped.
            if (Ret)
            {
                *static_cast<std::remove_cvref_t<R>*>(Ret) = Run();
            }
            else
            {
                Run();
            }
        }
    }
};

// Rounds Offset up to the next multiple of Alignment, which must be positive. For 5 and 4: (5 + 3)
// / 4 * 4 = 8; an offset already at 8 stays there, since 11 / 4 * 4 = 8.
inline int32 AlignOffset(int32 Offset, int32 Alignment)
{
    return (Offset + Alignment - 1) / Alignment * Alignment;
}

// Adds one parameter and advances the running Offset past it. References take the room of the
// value itself, not of a pointer, because the block holds D for each parameter. Calls must follow
// declaration order, with the return value last.
template <class P> void AddFunctionParam(UFunction* Function, int32 Index, int32& Offset, int32& MaxAlign, bool bReturn)
{
    using D = std::remove_cvref_t<P>;
    FPropertyParams Params;
    if (bReturn)
    {
        Params.Name = FName(TEXT("ReturnValue"));
    }
    else
    {
        Params.Name = FName(*(FString(TEXT("Param")) + FString::FromInt(Index)));
    }
    Params.CppName = Params.Name;
    Params.Owner = Function;
    Params.bForFunctionParameter = true;
    Params.Flags = CPF_Parm;
    if (bReturn)
    {
        Params.Flags |= CPF_OutParm | CPF_ReturnParm;
    }
    else if constexpr (std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>)
    {
        Params.Flags |= CPF_OutParm | CPF_ReferenceParm;
    }
    else if constexpr (std::is_reference_v<P> || std::is_const_v<P>)
    {
        Params.Flags |= CPF_ConstParm;
    }
    Offset = AlignOffset(Offset, int32(alignof(D)));
    Params.Offset = Offset;
    FProperty* Prop = TPropertyFactory<D>::Create(Params);
    Function->ZE_AddProperty(Prop);
    Offset += int32(sizeof(D));
    // The widest alignment seen is kept so that the finished block can be padded to it.
    MaxAlign = MaxAlign > int32(alignof(D)) ? MaxAlign : int32(alignof(D));
}

template <class FnPtr, class C, class R, class... P>
void RegisterFunction(UStruct* Owner, FnPtr Fn, const char* Name, EFunctionFlags ExtraFlags)
{
    // The size of a member function pointer depends on the ABI and can exceed that of a plain
    // pointer, so the fixed storage is checked at compile time before the bytes are copied in.
    static_assert(sizeof(FnPtr) <= UFunction::ZE_CallableStorageSize, "member function pointer too large");
    UFunction* Function = NewNativeFunction(Owner, Name);
    std::memcpy(Function->ZE_Callable, static_cast<const void*>(&Fn), sizeof(Fn));
    Function->ZE_Invoker = &TInvoker<FnPtr, C, R, P...>::Invoke;
    if constexpr (std::is_void_v<R>)
    {
        Function->ReturnType = &typeid(void);
    }
    else
    {
        Function->ReturnType = &typeid(std::remove_cvref_t<R>);
    }
    (Function->ParamTypes.Add(&typeid(std::remove_cvref_t<P>)), ...);
    // Offset, MaxAlign and Index are shared by all parameters, and the comma fold guarantees
    // left-to-right evaluation. For bool F(uint8, int32) the parameters land at 0 and 4 and the
    // return value at 8, ending at 9; padding to alignment 4 makes ParmsSize 12, with NumParms 3.
    int32 Offset = 0;
    int32 MaxAlign = 1;
    int32 Index = 0;
    (AddFunctionParam<P>(Function, Index++, Offset, MaxAlign, false), ...);
    if constexpr (!std::is_void_v<R>)
    {
        // Aligned here so that ReturnValueOffset is final before it is stored. AddFunctionParam
        // aligns again to the same boundary, which changes nothing, so the property gets the same
        // offset.
        Offset = AlignOffset(Offset, int32(alignof(std::remove_cvref_t<R>)));
        Function->ReturnValueOffset = uint16(Offset);
        AddFunctionParam<R>(Function, Index, Offset, MaxAlign, true);
    }
    // The size is narrowed to 16 bits and the count below to 8, so a signature must stay under
    // 65536 bytes and 256 entries, return value included.
    Function->ParmsSize = uint16(AlignOffset(Offset, MaxAlign));
    Function->NumParms = uint8(sizeof...(P) + (std::is_void_v<R> ? 0 : 1));
    Function->FunctionFlags |= FUNC_Native | FUNC_Public | ExtraFlags;
    if constexpr ((... || (std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>)))
    {
        Function->FunctionFlags |= FUNC_HasOutParms;
    }
    // Comes last, once the parameters, sizes and flags are all filled in.
    FinishNativeFunction(Owner, Function);
}

// Filled by the ZE_BEGIN_REFLECT block of type T.
template <class T> class TReflectBuilder
{
public:
    explicit TReflectBuilder(UStruct* InTarget) : Target(InTarget) {}

    template <class C, class M>
    void Property(M C::*Member, const char* CppName, EPropertyFlags Flags = CPF_None, const char* AuthoredName = "")
    {
        static_assert(std::is_base_of_v<C, T>, "the member does not belong to this type");
        // A pointer to a member function also fits M C::*, with M a function type, so this turns a
        // mix-up into a readable error.
        static_assert(!std::is_function_v<M>, "use ZE_FUNCTION for functions");
        FPropertyParams Params;
        Params.CppName = FName(CppName);
        // A non-empty authored name becomes the reflected name, while CppName keeps the
        // identifier: "bOpen" with authored name "Open" is registered as Open. A null or empty
        // authored name falls back to the C++ one.
        Params.Spelling = FString((AuthoredName && *AuthoredName) ? AuthoredName : CppName);
        Params.Name = FName(Params.Spelling);
        Params.Offset = MemberOffset<T>(Member);
        Params.Flags = Flags;
        Params.Owner = Target;
        // Const is dropped from the member type so that the factory sees the plain type; a const
        // int32 member would otherwise match no specialisation written for int32.
        Target->ZE_AddProperty(TPropertyFactory<std::remove_cv_t<M>>::Create(Params));
    }

    void Meta(const char* CppName, const char* Key, const char* Utf8Value) { SetPropertyMeta(Target, CppName, Key, Utf8Value); }

    // C is deduced from the pointer, not taken from T. For a method inherited from a base, C is
    // that base, and the invoker casts the object to it. Const methods have a different pointer
    // type and so need the overload below.
    template <class C, class R, class... P> void Function(R (C::*Fn)(P...), const char* Name)
    {
        RegisterFunction<R (C::*)(P...), C, R, P...>(Target, Fn, Name, FUNC_None);
    }
    template <class C, class R, class... P> void Function(R (C::*Fn)(P...) const, const char* Name)
    {
        RegisterFunction<R (C::*)(P...) const, C, R, P...>(Target, Fn, Name, FUNC_Const);
    }
    template <class R, class... P> void Function(R (*Fn)(P...), const char* Name)
    {
        // Passing void as C selects the invoker branch that calls without an object.
        RegisterFunction<R (*)(P...), void, R, P...>(Target, Fn, Name, FUNC_Static);
    }

    // Target must be a UScriptStruct here, as the cast is unchecked. The hooks take untyped
    // pointers, so small lambdas cast the value to T and forward to the typed functions.
    void TextHooks(bool (*ExportFn)(const T&, FString&), const TCHAR* (*ImportFn)(const TCHAR*, T&))
    {
        StoredExport = ExportFn;
        StoredImport = ImportFn;
        UScriptStruct::FTextHooks Hooks;
        Hooks.Export = [](const void* Value, FString& Out) -> bool { return StoredExport(*static_cast<const T*>(Value), Out); };
        Hooks.Import = [](const TCHAR* Buffer, void* Value) -> const TCHAR* { return StoredImport(Buffer, *static_cast<T*>(Value)); };
        static_cast<UScriptStruct*>(Target)->ZE_SetTextHooks(Hooks);
    }

private:
    // Static because a lambda that captures nothing is what converts to a plain function pointer,
    // leaving it no other way to reach the typed functions. There is one pair per T, so a second
    // TextHooks call for the same type replaces the first.
    static inline bool (*StoredExport)(const T&, FString&) = nullptr;
    static inline const TCHAR* (*StoredImport)(const TCHAR*, T&) = nullptr;
    UStruct* Target;
};
} // namespace Private

// The extension point: specialise for a new leaf type.
template <class T, class Enable> struct TPropertyFactory
{
    static FProperty* Create(const FPropertyParams& Params) { return Private::CreateBuiltinProperty<T>(Params); }
};
} // namespace ZE

template <class T> TFieldIterator<T>::TFieldIterator(const UStruct* InStruct, EFieldIteratorFlags::SuperClassFlags SuperFlags)
{
    // A null struct leaves the iterator with no list to walk. Otherwise it points at the struct's
    // list without copying it, so that list must not change during the walk, and SkipToMatch moves
    // to the first property of kind T.
    if (InStruct)
    {
        Properties = SuperFlags == EFieldIteratorFlags::IncludeSuper ? &InStruct->ZE_GetProperties() : &InStruct->ZE_GetOwnProperties();
        SkipToMatch();
    }
}

template <class T> T* FindFProperty(const UStruct* Owner, FName FieldName)
{
    // Gives null for a null Owner, and also when the property exists but is of another kind, so
    // null does not prove that the name is unused.
    return Owner ? CastField<T>(Owner->FindPropertyByName(FieldName)) : nullptr;
}
