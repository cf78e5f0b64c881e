// Reflected types: classes, structs, enums and functions, each an object in the script package
// of its module ("/Script/Zimble.MyActor"). Native types are registered by the ZE_ macros in
// the source file beside them and built on first use; blueprint classes are made at run time
// from a native parent by content loading. Serializers, config, save games, duplication and
// dynamic delegates read the property and function tables kept here.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Function.h"
#include "Core/Map.h"
#include "Core/Name.h"
#include "Core/String.h"
#include "Core/Text.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"

#include <string_view>
#include <typeinfo>

class FProperty;
class UStruct;
class UClass;
class UScriptStruct;
class UEnum;
class UFunction;

template <class T> UEnum* StaticEnum();
template <class T> UScriptStruct* StaticStruct();

namespace EIncludeSuperFlag
{
enum Type
{
    ExcludeSuper,
    IncludeSuper
};
}

enum EFunctionFlags : uint32
{
    FUNC_None = 0x00000000,
    FUNC_Final = 0x00000001,
    FUNC_Native = 0x00000400,
    FUNC_Event = 0x00000800,
    FUNC_Static = 0x00002000,
    FUNC_Public = 0x00020000,
    FUNC_HasOutParms = 0x00400000,
    FUNC_BlueprintCallable = 0x04000000,
    FUNC_HasDefaults = 0x10000000,
    FUNC_Const = 0x40000000,
};
ENUM_CLASS_FLAGS(EFunctionFlags)

namespace ZE
{
template <class T> inline constexpr bool TIsUObjectType = requires
{
    typename T::ZE_UObjectMarker;
};
} // namespace ZE

// A reflected type or function. Named, with its outer the script package (or its class for a function).
class UField : public UObject
{
public:
    GENERATED_BODY(UField, UObject)
    UField() = default;
};

// Something with a property table: a struct, a class or a function's parameter list.
class UStruct : public UField
{
public:
    GENERATED_BODY(UStruct, UField)
    UStruct() = default;
    ~UStruct() override;

    UStruct* GetSuperStruct() const;
    bool IsChildOf(const UStruct* SomeBase) const;
    template <class T> bool IsChildOf() const
    {
        if constexpr (::ZE::TIsUObjectType<T>)
        {
            return IsChildOf(static_cast<const UStruct*>(T::StaticClass()));
        }
        else
        {
            return IsChildOf(static_cast<const UStruct*>(StaticStruct<T>()));
        }
    }

    // Own and inherited; also matches the C++ member name when an authored name differs.
    FProperty* FindPropertyByName(FName InName) const;
    // Inherited first, then own, in declaration order.
    const TArray<FProperty*>& ZE_GetProperties() const;
    const TArray<FProperty*>& ZE_GetOwnProperties() const;

    int32 GetPropertiesSize() const { return PropertiesSize; }
    int32 GetStructureSize() const { return PropertiesSize; }
    int32 GetMinAlignment() const { return MinAlignment; }

    // Struct-level metadata (DisplayName, ...).
    const FString* FindMetaData(FName Key) const;
    FString GetMetaData(FName Key) const;
    bool HasMetaData(FName Key) const { return FindMetaData(Key) != nullptr; }
    void SetMetaData(FName Key, const FString& Value);

    // Registration internals (builders and runtime classes).
    using FDescribeFn = void (*)(UStruct* Target);
    using FStructGetterFn = UStruct* (*)();
    void ZE_AddProperty(FProperty* Property);
    void ZE_SetSuperStruct(UStruct* NewSuper) { SuperStruct = NewSuper; }
    void ZE_SetSuperGetter(FStructGetterFn Getter) { SuperGetter = Getter; }
    void ZE_SetDescribe(FDescribeFn Fn) { Describe = Fn; }
    void ZE_SetLayout(int32 Size, int32 Alignment)
    {
        PropertiesSize = Size;
        MinAlignment = Alignment;
    }
    void ZE_EnsureLinked() const;
    // True if any property (nested too) holds a hard or weak object reference.
    bool ZE_HasObjectReferences() const;

protected:
    virtual void ZE_Link();

    mutable UStruct* SuperStruct = nullptr;
    FStructGetterFn SuperGetter = nullptr;
    FDescribeFn Describe = nullptr;
    TArray<FProperty*> OwnProperties;
    TArray<FProperty*> AllProperties;
    TMap<FName, FString> MetaData;
    int32 PropertiesSize = 0;
    int32 MinAlignment = 1;
    mutable int8 LinkState = 0; // 0 not built, 1 building, 2 built
    mutable int8 ObjectRefState = -1;
    // Whether a CPF_Config property is among AllProperties: -1 not known since the last change.
    mutable int8 ConfigPropertyState = -1;
};

using FClassDefaultsInitializer = TFunction<void(UObject* DefaultObject)>;

class UClass : public UStruct
{
public:
    GENERATED_BODY(UClass, UStruct)
    UClass() = default;
    ~UClass() override;

    using FConstructFn = UObject* (*)(const FObjectInitializer& Initializer);

    UClass* GetSuperClass() const { return static_cast<UClass*>(GetSuperStruct()); }
    using UStruct::IsChildOf;
    bool IsChildOf(const UClass* SomeBase) const { return UStruct::IsChildOf(SomeBase); }

    bool HasAnyClassFlags(EClassFlags Flags) const { return (ClassFlags & Flags) != 0; }
    bool HasAllClassFlags(EClassFlags Flags) const { return (ClassFlags & Flags) == Flags; }
    EClassFlags GetClassFlags() const { return ClassFlags; }

    // Built on first use: constructor, then config, then blueprint defaults. Null for a C++ abstract class.
    UObject* GetDefaultObject(bool bCreateIfNeeded = true) const;
    template <class T> T* GetDefaultObject() const { return static_cast<T*>(GetDefaultObject()); }
    FName GetDefaultObjectName() const;

    UFunction* FindFunctionByName(FName InName, EIncludeSuperFlag::Type IncludeSuper = EIncludeSuperFlag::IncludeSuper) const;
    const TArray<UFunction*>& ZE_GetOwnFunctions() const;

    // "A" for actors, "U" otherwise (as the C++ names are spelled).
    FString GetPrefixCPP() const;
    // The C++ spelling for native classes ("AMyActor"); the class name for blueprints.
    FString ZE_GetCppName() const { return CppName; }
    bool ZE_IsBlueprintClass() const { return HasAnyClassFlags(CLASS_CompiledFromBlueprint); }
    // The nearest native class at or above this one.
    UClass* ZE_GetNativeClass() const;
    UClass* GetAuthoritativeClass() { return this; }
    const UClass* GetAuthoritativeClass() const { return this; }
    // Any CPF_Config property here or above, or a config category.
    bool ZE_IsConfigClass() const;

    EClassFlags ClassFlags = CLASS_None;
    FName ClassConfigName;

    // Registration internals.
    const void* ZE_TypeTag = nullptr;
    FConstructFn ZE_Constructor = nullptr;
    FString CppName;
    int32 ZE_NameCounter = 0;
    FClassDefaultsInitializer ZE_DefaultsInitializer;
    mutable UObject* ClassDefaultObject = nullptr;
    void ZE_AddFunction(UFunction* Function);

protected:
    void ZE_Link() override;

private:
    TArray<UFunction*> OwnFunctions;
    mutable bool bBuildingDefaultObject = false;
};

// A reflected value type. Ops construct, destroy, copy and compare values of it.
class UScriptStruct : public UStruct
{
public:
    GENERATED_BODY(UScriptStruct, UStruct)
    UScriptStruct() = default;

    struct FCppStructOps
    {
        void (*Construct)(void* Dest) = nullptr;
        void (*Destruct)(void* Dest) = nullptr;
        void (*Copy)(void* Dest, const void* Src) = nullptr;
        // Null when the type has no operator==; values then compare member by member.
        bool (*Equals)(const void* A, const void* B) = nullptr;
    };
    // A custom text form replaces the (A=1,B=2) one (e.g. a key written by its name).
    struct FTextHooks
    {
        bool (*Export)(const void* Value, FString& Out) = nullptr;
        const TCHAR* (*Import)(const TCHAR* Buffer, void* Value) = nullptr;
    };

    void InitializeStruct(void* Dest, int32 ArrayDim = 1) const;
    void DestroyStruct(void* Dest, int32 ArrayDim = 1) const;
    void CopyScriptStruct(void* Dest, const void* Src, int32 ArrayDim = 1) const;
    bool CompareScriptStruct(const void* A, const void* B, uint32 PortFlags = 0) const;

    const FCppStructOps& GetCppStructOps() const { return Ops; }
    // Describe sets them, so the struct is linked first.
    const FTextHooks& ZE_GetTextHooks() const
    {
        ZE_EnsureLinked();
        return TextHooks;
    }
    void ZE_SetCppStructOps(const FCppStructOps& InOps) { Ops = InOps; }
    void ZE_SetTextHooks(const FTextHooks& InHooks) { TextHooks = InHooks; }
    // Free slots for other serializers' per-struct hooks (JSON), keyed by their own name.
    void ZE_SetHook(FName Key, const void* Hook) { Hooks.Add(Key, Hook); }
    const void* ZE_GetHook(FName Key) const;
    FString ZE_GetCppName() const { return CppName; }

    FString CppName;

private:
    FCppStructOps Ops;
    FTextHooks TextHooks;
    TMap<FName, const void*> Hooks;
};

// A reflected enum: entries with short and qualified names, values and display names.
// As in the engine, the list ends with a generated "<Enum>_MAX" entry (value one above the largest).
class UEnum : public UField
{
public:
    GENERATED_BODY(UEnum, UField)
    UEnum() = default;

    enum class ECppForm
    {
        Regular,
        Namespaced,
        EnumClass
    };

    int32 NumEnums() const { return Entries.Num(); }
    int64 GetValueByIndex(int32 Index) const;
    // Qualified for enum classes and namespaced enums ("EFoo::Bar").
    FName GetNameByIndex(int32 Index) const;
    FName GetNameByValue(int64 Value) const;
    // Short ("Bar").
    FString GetNameStringByIndex(int32 Index) const;
    FString GetNameStringByValue(int64 Value) const;
    // The ZE_ENUM_DISPLAY name, else the short name.
    FText GetDisplayNameTextByIndex(int32 Index) const;
    FText GetDisplayNameTextByValue(int64 Value) const;
    int32 GetIndexByValue(int64 Value) const;
    // Accept short or qualified names; INDEX_NONE when unknown.
    int32 GetIndexByName(FName InName) const;
    int32 GetIndexByNameString(const FString& InName) const;
    int64 GetValueByName(FName InName) const;
    int64 GetValueByNameString(const FString& InName) const;
    int64 GetMaxEnumValue() const;
    bool IsValidEnumValue(int64 Value) const { return GetIndexByValue(Value) != INDEX_NONE; }
    bool IsValidEnumName(FName InName) const { return GetIndexByName(InName) != INDEX_NONE; }
    FString GetMetaData(const TCHAR* Key, int32 Index = INDEX_NONE) const;
    bool HasMetaData(const TCHAR* Key, int32 Index = INDEX_NONE) const;
    ECppForm GetCppForm() const { return CppForm; }
    FString CppType;

    template <class T> static FString GetValueAsString(T EnumValue)
    {
        UEnum* Enum = StaticEnum<T>();
        return Enum ? Enum->GetNameByValue(static_cast<int64>(EnumValue)).ToString() : FString();
    }
    template <class T> static FName GetValueAsName(T EnumValue)
    {
        UEnum* Enum = StaticEnum<T>();
        return Enum ? Enum->GetNameByValue(static_cast<int64>(EnumValue)) : FName();
    }
    template <class T> static FText GetDisplayValueAsText(T EnumValue)
    {
        UEnum* Enum = StaticEnum<T>();
        return Enum ? Enum->GetDisplayNameTextByValue(static_cast<int64>(EnumValue)) : FText();
    }

    // Registration internals.
    struct FEntry
    {
        FString ShortName;
        FName QualifiedName;
        int64 Value = 0;
        FString DisplayName; // empty: use the short name
        TMap<FName, FString> Meta;
    };
    void ZE_SetEntries(ECppForm Form, TArray<FEntry>&& InEntries);
    TArray<FEntry>& ZE_GetEntries() { return Entries; }

private:
    ECppForm CppForm = ECppForm::EnumClass;
    TArray<FEntry> Entries;
};

// A reflected member (or static) function: its parameters are its properties, laid out in a
// block of ParmsSize bytes (parameters in order, then the return value, each aligned).
// Callers build the block, initialise every parameter, write the inputs, call ProcessEvent,
// then destroy the block.
class UFunction : public UStruct
{
public:
    GENERATED_BODY(UFunction, UStruct)
    UFunction() = default;

    EFunctionFlags FunctionFlags = FUNC_Native;
    uint8 NumParms = 0;
    uint16 ParmsSize = 0;
    uint16 ReturnValueOffset = 0xFFFF;

    FProperty* GetReturnProperty() const;
    UClass* GetOwnerClass() const;
    bool HasAnyFunctionFlags(EFunctionFlags Flags) const { return (FunctionFlags & Flags) != 0; }
    // Calls on a parameter block as ProcessEvent does.
    void Invoke(UObject* Object, void* Parms) const;

    // Typed calls for dynamic delegates.
    const std::type_info* ZE_ReturnType() const { return ReturnType; }
    const TArray<const std::type_info*>& ZE_ParamTypes() const { return ParamTypes; }
    // Args[i] points at a value of ZE_ParamTypes()[i]; Ret at a live return value (assigned) or null.
    void ZE_Invoke(UObject* Obj, void* const* Args, void* Ret) const;

    // Registration internals.
    using FInvokerFn = void (*)(const void* Callable, UObject* Obj, void* const* Args, void* Ret);
    static constexpr int32 ZE_CallableStorageSize = 16;
    alignas(void*) unsigned char ZE_Callable[ZE_CallableStorageSize] = {};
    FInvokerFn ZE_Invoker = nullptr;
    const std::type_info* ReturnType = &typeid(void);
    TArray<const std::type_info*> ParamTypes;
};

namespace ZE
{
// Hooks content loading fills.
struct FBlueprintHooks
{
    // Applied to a blueprint class's default object after the per-class initializer.
    static inline void (*ApplyBlueprintDefaults)(UClass* Class, UObject* DefaultObject) = nullptr;
};

// A class made at run time from a parent (native or blueprint). Its default object is built on
// first use as a copy of the parent's (default subobjects included, by name), then config, then
// ApplyDefaults. Discard a class that failed to load with MarkAsGarbage.
UClass* CreateBlueprintClass(UClass* Parent, UObject* Outer, FName Name, FClassDefaultsInitializer ApplyDefaults = nullptr);

// "MyActor", "AMyActor", "/Script/<Module>.MyActor", or an object path of a blueprint class.
// Null when unknown or ambiguous.
UClass* FindClassByName(const FString& NameOrPath);
UScriptStruct* FindStructByName(const FString& NameOrPath);
UEnum* FindEnumByName(const FString& NameOrPath);

namespace Private
{
inline UObject* AsObject(UObject* Field)
{
    return Field;
}
void ProcessPendingRegistrations();
UObject* FindRegisteredByTag(const void* TypeTag);

struct FNativeClassParams
{
    const char* CppName = nullptr;
    const char* PackagePath = nullptr;
    const char* ConfigName = nullptr;
    EClassFlags Flags = CLASS_None;
    const void* TypeTag = nullptr;
    UStruct* (*SuperGetter)() = nullptr;
    UClass::FConstructFn Construct = nullptr;
    UStruct::FDescribeFn Describe = nullptr;
    int32 Size = 0;
    int32 Alignment = 1;
    bool bAbstract = false;
};
UClass* RegisterNativeClass(const FNativeClassParams& Params);

struct FNativeStructParams
{
    const char* CppName = nullptr;
    const void* TypeTag = nullptr;
    UStruct* (*SuperGetter)() = nullptr;
    UStruct::FDescribeFn Describe = nullptr;
    UScriptStruct::FCppStructOps Ops;
    int32 Size = 0;
    int32 Alignment = 1;
};
UScriptStruct* RegisterNativeStruct(const FNativeStructParams& Params);

using FEnumValueList = TArray<int64>;
UEnum* RegisterNativeEnum(const char* CppName, const char* NamesText, const void* TypeTag, UEnum::ECppForm Form,
                          const FEnumValueList& Values);

template <class T> UClass* MakeNativeClass(const char* CppName, const char* PackagePath, const char* ConfigName, EClassFlags Flags)
{
    FNativeClassParams P;
    P.CppName = CppName;
    P.PackagePath = PackagePath;
    P.ConfigName = ConfigName;
    P.Flags = Flags;
    P.TypeTag = TypeTagOf<T>();
    if constexpr (requires { typename T::Super; })
    {
        P.SuperGetter = []() -> UStruct* { return T::Super::StaticClass(); };
    }
    P.Construct = &T::ZE_Construct;
    P.Describe = [](UStruct* Target)
    {
        TReflectBuilder<T> Builder(Target);
        T::ZE_DescribeReflection(Builder);
    };
    P.Size = int32(sizeof(T));
    P.Alignment = int32(alignof(T));
    P.bAbstract = std::is_abstract_v<T>;
    return RegisterNativeClass(P);
}

template <class T> UScriptStruct* MakeNativeStruct(const char* CppName, void (*DescribeFn)(TReflectBuilder<T>&))
{
    static void (*const StoredDescribe)(TReflectBuilder<T>&) = DescribeFn;
    FNativeStructParams P;
    P.CppName = CppName;
    P.TypeTag = TypeTagOf<T>();
    if constexpr (requires { typename T::ZE_StructSuper; })
    {
        if constexpr (!std::is_void_v<typename T::ZE_StructSuper>)
        {
            P.SuperGetter = []() -> UStruct* { return StaticStruct<typename T::ZE_StructSuper>(); };
        }
    }
    P.Describe = [](UStruct* Target)
    {
        TReflectBuilder<T> Builder(Target);
        StoredDescribe(Builder);
    };
    P.Ops.Construct = [](void* Dest) { new (Dest) T(); };
    P.Ops.Destruct = [](void* Dest) { static_cast<T*>(Dest)->~T(); };
    P.Ops.Copy = [](void* Dest, const void* Src) { *static_cast<T*>(Dest) = *static_cast<const T*>(Src); };
    if constexpr (requires(const T& A) {
                      {
                          A == A
                          } -> std::convertible_to<bool>;
                  })
    {
        P.Ops.Equals = [](const void* A, const void* B) -> bool { return *static_cast<const T*>(A) == *static_cast<const T*>(B); };
    }
    P.Size = int32(sizeof(T));
    P.Alignment = int32(alignof(T));
    return RegisterNativeStruct(P);
}

template <class E> UEnum* MakeNativeEnum(const char* CppName, const char* NamesText, const void* TypeTag, const FEnumValueList& Values)
{
    // "EFoo::Type" is the old namespaced form; any other qualifier is just where the enum lives.
    const std::string_view Name(CppName);
    UEnum::ECppForm Form =
        Name.size() > 6 && Name.substr(Name.size() - 6) == "::Type" ? UEnum::ECppForm::Namespaced : UEnum::ECppForm::Regular;
    if (Form == UEnum::ECppForm::Regular && !std::is_convertible_v<E, std::underlying_type_t<E>>)
    {
        Form = UEnum::ECppForm::EnumClass;
    }
    return RegisterNativeEnum(CppName, NamesText, TypeTag, Form, Values);
}
} // namespace Private
} // namespace ZE

template <class T> UEnum* StaticEnum()
{
    static UEnum* Cached = nullptr;
    if (!Cached)
    {
        Cached = static_cast<UEnum*>(::ZE::Private::FindRegisteredByTag(::ZE::TypeTagOf<T>()));
    }
    return Cached;
}

template <class T> UScriptStruct* StaticStruct()
{
    static_assert(!::ZE::TIsUObjectType<T>, "StaticStruct is for structs; use T::StaticClass for objects");
    if constexpr (requires { T::StaticStruct(); } && !::ZE::TIsUObjectType<T>)
    {
        return T::StaticStruct();
    }
    else
    {
        static UScriptStruct* Cached = nullptr;
        if (!Cached)
        {
            Cached = static_cast<UScriptStruct*>(::ZE::Private::FindRegisteredByTag(::ZE::TypeTagOf<T>()));
        }
        return Cached;
    }
}

template <class T> struct TBaseStructure
{
    static UScriptStruct* Get() { return StaticStruct<T>(); }
};

// Classes derived from Class (all levels when bRecursive), in registration order; garbage classes skipped.
void GetDerivedClasses(const UClass* ClassToLookFor, TArray<UClass*>& Results, bool bRecursive = true);

#include "UObject/ReflectionBuilder.h"
