// The annotations module headers carry (UCLASS, UPROPERTY, ...), the flag sets of objects,
// classes and properties, and the macros that declare and register a reflected type.
// Headers put GENERATED_BODY inside a class or struct; the source file beside it lists the
// members once with ZE_BEGIN_REFLECT ... ZE_END_REFLECT. Registration is read lazily, so the
// order of static initialisation does not matter.
//
//   class AMyActor : public AActor { GENERATED_BODY(AMyActor, AActor) ... };
//   struct FMyStruct { GENERATED_BODY(FMyStruct) ... };               // root struct
//   struct FMyDerived : FMyStruct { GENERATED_BODY(FMyDerived, FMyStruct) ... };
//
//   ZE_BEGIN_REFLECT(AMyActor, "Game", CLASS_None)       // config category or nullptr; class flags
//       ZE_PROPERTY(health)
//       ZE_PROPERTY_EX(timeOfDay, CPF_Config, "Time Of Day")   // flags; authored name ("" = member name)
//       ZE_PROPERTY_META(speed, "DisplayName", "Vitesse")       // after the member's ZE_PROPERTY
//       ZE_FUNCTION(HandleDeath)
//   ZE_END_REFLECT()
//   ZE_BEGIN_REFLECT_STRUCT(FMyStruct)
//       ZE_PROPERTY(value)
//   ZE_END_REFLECT()
//   ZE_ENUM(EBurstStyle, Spark, Shard, Puff)
//   ZE_ENUM_DISPLAY(EBurstStyle, Spark, "Étincelle")
//   ZE_ENUM_META(EBurstStyle, Puff, "Hidden", "")
//
// Also: ZE_BEGIN_REFLECT_IN_PACKAGE(UMySettings, "/Script/EngineSettings", "Engine", CLASS_None) for
// a class whose path is in another script package; ZE_BEGIN_REFLECT_EXTERNAL_STRUCT(FVector) for a
// type without GENERATED_BODY (public members only); ZE_STRUCT_TEXT_HOOKS(Export, Import) inside a
// struct block for a custom text form.
//
// GENERATED_BODY leaves the access at public. Members must be plain data members (no bit
// fields, no C arrays); delegates are never listed.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Templates.h"

#include <type_traits>

// Forward declarations are enough here because the header handles these types by pointer or
// reference. A source file that registers types needs more: the registration macros call members
// of TReflectBuilder and the MakeNative functions, so their definitions must be visible where
// ZE_BEGIN_REFLECT or its siblings expand.
class UObject;
class UClass;
class UScriptStruct;
class UEnum;
class FObjectInitializer;

// ---- Annotations: read by people, not by the build ----
#define UCLASS(...)
// Like the other annotations, this expands to nothing, so its arguments are never checked and have
// no effect on registration. A specifier written in UPROPERTY reaches the property table only if
// the matching CPF_ flag is also passed to ZE_PROPERTY_EX in the source file; keep the two in step
// by hand.
#define USTRUCT(...)
#define UENUM(...)
#define UPROPERTY(...)
#define UFUNCTION(...)
#define UMETA(...)
#define UPARAM(...)
#define UINTERFACE(...)
#define UDELEGATE(...)

// A virtual that subclasses must override but that keeps the class constructible (class defaults
// of every reflected class are built).
#define PURE_VIRTUAL(Function, ...)                                                                                                        \
    {                                                                                                                                      \
        ::ZE::CheckFailed("pure virtual called: " #Function, __FILE__, __LINE__);                                                          \
        __VA_ARGS__                                                                                                                        \
    }

// ---- Flags ----
enum EObjectFlags : uint32
{
    // Apart from this zero value and RF_AllFlags, each entry is a single bit, so flags combine
    // with | and are tested with &. The numbering has gaps; a new flag must take a free bit, since
    // reusing one makes two states indistinguishable.
    RF_NoFlags = 0x00000000,
    RF_Public = 0x00000001,
    RF_Standalone = 0x00000002,
    RF_MarkAsNative = 0x00000004,
    RF_Transactional = 0x00000008,
    RF_ClassDefaultObject = 0x00000010,
    RF_ArchetypeObject = 0x00000020,
    RF_Transient = 0x00000040,
    RF_MarkAsRootSet = 0x00000080,
    RF_NeedInitialization = 0x00000200,
    RF_NeedLoad = 0x00000400,
    RF_NeedPostLoad = 0x00001000,
    RF_BeginDestroyed = 0x00008000,
    RF_FinishDestroyed = 0x00010000,
    RF_DefaultSubObject = 0x00040000,
    RF_WasLoaded = 0x00080000,
    RF_LoadCompleted = 0x00200000,
    RF_DuplicateTransient = 0x00800000,
    RF_MirroredGarbage = 0x40000000,
    // Covers bits 0 to 30 and leaves out the top one: its complement is 0x80000000, not zero.
    // Masking a value with it therefore drops bit 31, so a flag placed there would also need this
    // mask widened.
    RF_AllFlags = 0x7FFFFFFF,
};
// A plain | on an unscoped enum yields an integer, which does not convert back to the enum
// implicitly. The operators supplied here keep the enum type, so combined flags can be passed on
// without a cast.
ENUM_CLASS_FLAGS(EObjectFlags)

enum EClassFlags : uint32
{
    // What a registration passes when it has no class flags to set. ZE_BEGIN_REFLECT_I casts its
    // flags argument to EClassFlags, so a combination that has decayed to an integer is accepted
    // too, and so is a number with no named flag: the cast checks nothing.
    CLASS_None = 0x00000000u,
    CLASS_Abstract = 0x00000001u,
    CLASS_DefaultConfig = 0x00000002u,
    CLASS_Config = 0x00000004u,
    CLASS_Transient = 0x00000008u,
    CLASS_Native = 0x00000080u,
    CLASS_NotPlaceable = 0x00000200u,
    CLASS_PerObjectConfig = 0x00000400u,
    CLASS_EditInlineNew = 0x00001000u,
    CLASS_Interface = 0x00004000u,
    CLASS_Const = 0x00010000u,
    CLASS_CompiledFromBlueprint = 0x00040000u,
    CLASS_DefaultToInstanced = 0x00200000u,
    CLASS_HasInstancedReference = 0x00800000u,
    CLASS_Hidden = 0x01000000u,
    CLASS_Deprecated = 0x02000000u,
    CLASS_GlobalUserConfig = 0x08000000u,
    CLASS_Intrinsic = 0x10000000u,
    CLASS_Constructed = 0x20000000u,
};
ENUM_CLASS_FLAGS(EClassFlags)

enum EPropertyFlags : uint64
{
    // The underlying type is 64 bits wide because the named flags run up to bit 49
    // (CPF_PersistentInstance). Hold combinations in EPropertyFlags or uint64, never in a 32-bit
    // variable.
    CPF_None = 0,
    CPF_Edit = 0x0000000000000001ull,
    CPF_ConstParm = 0x0000000000000002ull,
    CPF_BlueprintVisible = 0x0000000000000004ull,
    CPF_ExportObject = 0x0000000000000008ull,
    CPF_BlueprintReadOnly = 0x0000000000000010ull,
    CPF_Net = 0x0000000000000020ull,
    CPF_EditFixedSize = 0x0000000000000040ull,
    CPF_Parm = 0x0000000000000080ull,
    CPF_OutParm = 0x0000000000000100ull,
    CPF_ZeroConstructor = 0x0000000000000200ull,
    CPF_ReturnParm = 0x0000000000000400ull,
    CPF_DisableEditOnTemplate = 0x0000000000000800ull,
    CPF_Transient = 0x0000000000002000ull,
    CPF_Config = 0x0000000000004000ull,
    CPF_DisableEditOnInstance = 0x0000000000010000ull,
    CPF_EditConst = 0x0000000000020000ull,
    CPF_GlobalConfig = 0x0000000000040000ull,
    CPF_InstancedReference = 0x0000000000080000ull,
    CPF_DuplicateTransient = 0x0000000000200000ull,
    CPF_SaveGame = 0x0000000001000000ull,
    CPF_NoClear = 0x0000000002000000ull,
    CPF_ReferenceParm = 0x0000000008000000ull,
    CPF_BlueprintAssignable = 0x0000000010000000ull,
    CPF_Deprecated = 0x0000000020000000ull,
    CPF_IsPlainOldData = 0x0000000040000000ull,
    // First flag above the low 32 bits: 0x100000000 is bit 32. Narrowing to uint32 turns it, and
    // the flags listed after it, into zero without an error, while lower ones such as CPF_Config
    // survive, so such a loss is easy to overlook.
    CPF_RepNotify = 0x0000000100000000ull,
    CPF_EditorOnly = 0x0000000800000000ull,
    CPF_ContainsInstancedReference = 0x0000008000000000ull,
    CPF_AdvancedDisplay = 0x0000020000000000ull,
    CPF_BlueprintCallable = 0x0000200000000000ull,
    CPF_ExposeOnSpawn = 0x0001000000000000ull,
    CPF_PersistentInstance = 0x0002000000000000ull,
    // Sets all 64 bits, including those with no named flag, so masking with it changes nothing and
    // its complement is zero. RF_AllFlags differs in leaving its top bit out.
    CPF_AllFlags = 0xFFFFFFFFFFFFFFFFull,
};
ENUM_CLASS_FLAGS(EPropertyFlags)

// ---- Implementation details the macros expand to ----
namespace ZE
{
// One address per C++ type, taken without needing the type to be complete; registered types
// are found by it, so a TObjectPtr<UFoo> member works with UFoo only forward declared.
template <class T> struct TTypeTag
{
    // Only the address counts; the value is never consulted. Being inline, the variable is one
    // object shared by the source files of the program, so a tag taken in one file equals the tag
    // for the same type taken in another. A plain static at file scope would give each file its
    // own address and lookups would miss.
    static inline const char Tag = 0;
};

// Const and volatile are stripped first, so TypeTagOf<const UFoo>() and TypeTagOf<UFoo>() return
// the same address. Pointers and references are not stripped: TypeTagOf<UFoo*>() is a different
// tag, so pass the bare type.
template <class T> inline const void* TypeTagOf()
{
    return &TTypeTag<std::remove_cv_t<T>>::Tag;
}

namespace Private
{
// Declared but not defined here, which suffices for the reference parameter of
// ZE_DescribeReflection. Headers with GENERATED_BODY thus need no knowledge of how members are
// recorded.
template <class T> class TReflectBuilder;

using FFieldGetter = UObject* (*)();

// Queued at static initialisation; the type itself is built on first use.
struct FAutoRegistrant
{
    // Getter is a plain function pointer, so the lambdas the macros pass must capture nothing. The
    // first call of a getter runs the initialiser of a function-local static, which builds the
    // type; later calls return the same pointer. This is what lets a type be requested before or
    // after other registrants have been constructed.
    FAutoRegistrant(const void* TypeTag, FFieldGetter Getter);
};

// Names its enum by tag rather than by UEnum pointer, so creating one does not force the enum to
// be built and it may be constructed before the ZE_ENUM registrant of the same type.
struct FEnumDisplayRegistrant
{
    // The entry is identified by its numeric value, not its name. Two enumerators with equal
    // values cannot be told apart here, so a display name given for one is also addressed to the
    // other.
    FEnumDisplayRegistrant(const void* TypeTag, int64 Value, const char* Utf8DisplayName);
};

struct FEnumMetaRegistrant
{
    // Uses the same tag and value pair as the display registrant, plus a free-form key. Value may
    // be an empty string, as in the Hidden example, where the presence of the key carries the
    // meaning.
    FEnumMetaRegistrant(const void* TypeTag, int64 Value, const char* Key, const char* Utf8Value);
};

// Type-tag queries for templates that may see their type only forward declared.
UClass* ClassFromTag(const void* TypeTag);
// Takes a tag so that a template can ask about T through TypeTagOf<T>() while T is only forward
// declared. Calling T::StaticClass() there would require the complete type.
bool IsObjectOfTag(const UObject* Object, const void* TypeTag);
bool IsClassChildOfTag(const UClass* Class, const void* TypeTag);
UObject* GetClassDefaultObject(const UClass* Class);
// The object as a class, or null when it is not one.
UClass* ObjectAsClass(UObject* Object);
} // namespace Private
} // namespace ZE

// The ## operator pastes its operands as written, without expanding them. Used directly with
// __COUNTER__, this would produce a name containing the word __COUNTER__ instead of a number,
// hence the extra level below.
#define ZE_PP_CAT_I(A, B) A##B
// Arguments are expanded on the way into ZE_PP_CAT_I, so a counter or the result of ZE_PP_NARG
// becomes a number before pasting. With NARG giving 2, ZE_GENERATED_BODY_ becomes
// ZE_GENERATED_BODY_2.
#define ZE_PP_CAT(A, B) ZE_PP_CAT_I(A, B)
// Returns its fourth argument. The caller's arguments push the descending numbers to the right, so
// the number that lands in fourth place equals the count.
#define ZE_PP_NARG_I(_1, _2, _3, N, ...) N
// For (FMyStruct) the list is FMyStruct, 3, 2, 1, 0 and the fourth item is 1; for (AMyActor,
// AActor) it is AMyActor, AActor, 3, 2, 1, 0 and the fourth is 2. An empty list also yields 1,
// because an empty argument still occupies a place. More than three arguments give a wrong result,
// and a template name with a comma in it counts as two.
#define ZE_PP_NARG(...) ZE_PP_NARG_I(__VA_ARGS__, 3, 2, 1, 0)

// ---- Declaration inside the class or struct ----
#define GENERATED_BODY(...) ZE_PP_CAT(ZE_GENERATED_BODY_, ZE_PP_NARG(__VA_ARGS__))(__VA_ARGS__)
// Same expansion as GENERATED_BODY, so it needs the same type arguments and also leaves the access
// at public.
#define GENERATED_UCLASS_BODY(...) GENERATED_BODY(__VA_ARGS__)
#define GENERATED_USTRUCT_BODY(...) GENERATED_BODY(__VA_ARGS__)

// Form for a struct without a reflected base; void in ZE_StructSuper marks that. Everything added
// is an alias or a static function, so the size and layout of the struct do not change. Because
// ZE_DescribeReflection is a member, the list in the source file may name private and protected
// members. The functions are only declared here: using StaticStruct without a matching
// ZE_BEGIN_REFLECT_STRUCT fails at link time, as does calling StaticStruct on a class registered
// with ZE_BEGIN_REFLECT.
#define ZE_GENERATED_BODY_1(TThis)                                                                                                         \
public:                                                                                                                                    \
    using ThisStruct = TThis;                                                                                                              \
    using ZE_StructSuper = void;                                                                                                           \
    static ::UScriptStruct* StaticStruct();                                                                                                \
    static void ZE_DescribeReflection(::ZE::Private::TReflectBuilder<TThis>& ZE_Builder);                                                  \
                                                                                                                                           \
public:

// Classes and derived structs share the two-argument form; the source file's
// ZE_BEGIN_REFLECT or ZE_BEGIN_REFLECT_STRUCT defines the accessor that applies.
#define ZE_GENERATED_BODY_2(TThis, TSuper)                                                                                                 \
public:                                                                                                                                    \
    using ThisClass = TThis;                                                                                                               \
    using Super = TSuper;                                                                                                                  \
    using ZE_StructSuper = TSuper;                                                                                                         \
    static ::UClass* StaticClass();                                                                                                        \
    static ::UScriptStruct* StaticStruct();                                                                                                \
    static ::UObject* ZE_Construct(const ::FObjectInitializer& ZE_Initializer);                                                            \
    static void ZE_DescribeReflection(::ZE::Private::TReflectBuilder<TThis>& ZE_Builder);                                                  \
                                                                                                                                           \
public:

// ---- Registration in the source file beside the type ----
#define ZE_BEGIN_REFLECT(TClass, ConfigName, ClassFlags) ZE_BEGIN_REFLECT_I(TClass, ConfigName, ClassFlags, "/Script/Zimble", __COUNTER__)

// Same, for a class whose path lives in another script package ("/Script/EngineSettings").
#define ZE_BEGIN_REFLECT_IN_PACKAGE(TClass, PackagePath, ConfigName, ClassFlags)                                                           \
    ZE_BEGIN_REFLECT_I(TClass, ConfigName, ClassFlags, PackagePath, __COUNTER__)

// ZE_T is always TClass, since adding & to any type here gives a reference. Spelling it through
// decltype(ZE_I) makes it depend on the lambda's parameter, and only then does if constexpr
// discard the unused branches; otherwise new on an abstract class would not compile. An abstract
// class yields null, which callers must expect. A constructor taking FObjectInitializer wins over
// a default one when both exist; with neither, the last branch fails to compile. The macro ends
// inside the open body of ZE_DescribeReflection, so only ZE_END_REFLECT completes it.
#define ZE_BEGIN_REFLECT_I(TClass, ConfigName, ClassFlags, PackagePath, N)                                                                 \
    ::UObject* TClass::ZE_Construct(const ::FObjectInitializer& ZE_Initializer)                                                            \
    {                                                                                                                                      \
        /* A generic lambda keeps member access and lets the unused forms go uncompiled. */                                                \
        return [](const auto& ZE_I) -> ::UObject*                                                                                          \
        {                                                                                                                                  \
            using ZE_T = std::conditional_t<std::is_reference_v<decltype(ZE_I)&>, TClass, void>;                                           \
            if constexpr (std::is_abstract_v<ZE_T>)                                                                                        \
            {                                                                                                                              \
                return nullptr;                                                                                                            \
            }                                                                                                                              \
            else if constexpr (requires { new ZE_T(ZE_I); })                                                                               \
            {                                                                                                                              \
                return new ZE_T(ZE_I);                                                                                                     \
            }                                                                                                                              \
            else                                                                                                                           \
            {                                                                                                                              \
                return new ZE_T();                                                                                                         \
            }                                                                                                                              \
        }(ZE_Initializer);                                                                                                                 \
    }                                                                                                                                      \
    ::UClass* TClass::StaticClass()                                                                                                        \
    {                                                                                                                                      \
        static ::UClass* const ZE_Class =                                                                                                  \
            ::ZE::Private::MakeNativeClass<TClass>(#TClass, PackagePath, ConfigName, static_cast<::EClassFlags>(ClassFlags));              \
        return ZE_Class;                                                                                                                   \
    }                                                                                                                                      \
    static const ::ZE::Private::FAutoRegistrant ZE_PP_CAT(ZE_Registrant_, N)(                                                              \
        ::ZE::TypeTagOf<TClass>(), []() -> ::UObject* { return ::ZE::Private::AsObject(TClass::StaticClass()); });                         \
    void TClass::ZE_DescribeReflection(::ZE::Private::TReflectBuilder<TClass>& ZE_B)                                                       \
    {                                                                                                                                      \
        using ZE_Self [[maybe_unused]] = TClass;                                                                                           \
        (void)ZE_B;

// __COUNTER__ gives a new number at each use, so it is read once here and handed down as N.
// Several registrations in one source file then get distinct registrant names, and since those
// variables are static, equal numbers in different files do not clash.
#define ZE_BEGIN_REFLECT_STRUCT(TStruct) ZE_BEGIN_REFLECT_STRUCT_I(TStruct, __COUNTER__)
// The describe function goes in as a pointer, which lets structs with GENERATED_BODY and external
// ones share MakeNativeStruct. The static local builds the struct once, whether StaticStruct or
// the queued getter is called first. ZE_B and ZE_Self are the fixed names that the ZE_PROPERTY
// family relies on, so those macros work only inside such a block; the cast to void keeps an empty
// list free of an unused-parameter warning.
#define ZE_BEGIN_REFLECT_STRUCT_I(TStruct, N)                                                                                              \
    ::UScriptStruct* TStruct::StaticStruct()                                                                                               \
    {                                                                                                                                      \
        static ::UScriptStruct* const ZE_Struct = ::ZE::Private::MakeNativeStruct<TStruct>(#TStruct, &TStruct::ZE_DescribeReflection);     \
        return ZE_Struct;                                                                                                                  \
    }                                                                                                                                      \
    static const ::ZE::Private::FAutoRegistrant ZE_PP_CAT(ZE_Registrant_, N)(                                                              \
        ::ZE::TypeTagOf<TStruct>(), []() -> ::UObject* { return ::ZE::Private::AsObject(TStruct::StaticStruct()); });                      \
    void TStruct::ZE_DescribeReflection(::ZE::Private::TReflectBuilder<TStruct>& ZE_B)                                                     \
    {                                                                                                                                      \
        using ZE_Self [[maybe_unused]] = TStruct;                                                                                          \
        (void)ZE_B;

// For a struct whose header has no GENERATED_BODY (math types): its members must be public.
#define ZE_BEGIN_REFLECT_EXTERNAL_STRUCT(TStruct) ZE_BEGIN_REFLECT_EXTERNAL_STRUCT_I(TStruct, __COUNTER__)
// N must be the same number in the forward declaration, in the getter and in the definition, which
// is why it arrives as a parameter instead of being read from __COUNTER__ each time. The forward
// declaration is needed because the getter names the function before its body appears. No
// StaticStruct is added to the type, so it is reached through its type tag. All names are local to
// the file, so the linker will not report a second registration of the same struct elsewhere; keep
// it to one.
#define ZE_BEGIN_REFLECT_EXTERNAL_STRUCT_I(TStruct, N)                                                                                     \
    static void ZE_PP_CAT(ZE_DescribeExternal_, N)(::ZE::Private::TReflectBuilder<TStruct> & ZE_B);                                        \
    static const ::ZE::Private::FAutoRegistrant ZE_PP_CAT(ZE_Registrant_, N)(::ZE::TypeTagOf<TStruct>(),                                   \
                                                                             []() -> ::UObject*                                            \
                                                                             {                                                             \
                                                                                 static ::UScriptStruct* const ZE_Struct =                 \
                                                                                     ::ZE::Private::MakeNativeStruct<TStruct>(             \
                                                                                         #TStruct, &ZE_PP_CAT(ZE_DescribeExternal_, N));   \
                                                                                 return ::ZE::Private::AsObject(ZE_Struct);                \
                                                                             });                                                           \
    static void ZE_PP_CAT(ZE_DescribeExternal_, N)(::ZE::Private::TReflectBuilder<TStruct> & ZE_B)                                         \
    {                                                                                                                                      \
        using ZE_Self [[maybe_unused]] = TStruct;                                                                                          \
        (void)ZE_B;

// Forms a pointer to data member, which the language does not allow for bit fields or reference
// members. A misspelt name fails to compile. The semicolon is part of the macro, so list lines
// carry none. An inherited member belongs in its own type's block, because &ZE_Self::Member then
// has the base class in its type.
#define ZE_PROPERTY(Member) ZE_B.Property(&ZE_Self::Member, #Member);
// The cast accepts flags combined into a plain integer. AuthoredName does not replace the member
// name, which is still passed: timeOfDay with "Time Of Day" sends both strings.
#define ZE_PROPERTY_EX(Member, PropertyFlags, AuthoredName)                                                                                \
    ZE_B.Property(&ZE_Self::Member, #Member, static_cast<::EPropertyFlags>(PropertyFlags), AuthoredName);
// The member is passed only as text, so the compiler does not catch a misspelling here. Use the
// C++ member name, timeOfDay, and not its authored name.
#define ZE_PROPERTY_META(Member, Key, Value) ZE_B.Meta(#Member, Key, Value);
// Takes the function's address by bare name, so an overloaded function cannot be listed: nothing
// tells the compiler which overload is meant.
#define ZE_FUNCTION(FunctionName) ZE_B.Function(&ZE_Self::FunctionName, #FunctionName);
// Per-struct text form (FKey-like types): bool Export(const T&, FString&), const TCHAR* Import(const TCHAR*, T&).
#define ZE_STRUCT_TEXT_HOOKS(ExportFn, ImportFn) ZE_B.TextHooks(ExportFn, ImportFn);
// Closes the describe function that the begin macro left open. The lines between are ordinary
// statements and run in the order written, which is why metadata can rely on its property having
// been added before it.
#define ZE_END_REFLECT() }

// Entries are bare enumerator names, without the enum's prefix and without "= value". An entry
// that is also the name of a macro would be expanded on the way through, changing both its text
// and its value.
#define ZE_ENUM(TEnum, ...) ZE_ENUM_I(TEnum, __COUNTER__, __VA_ARGS__)
// Names and values come from the same argument list and correspond by position. With default
// numbering, Spark, Shard, Puff gives the text "Spark, Shard, Puff" and the values 0, 1, 2. The
// using enum line is what lets the bare names resolve in the braced list. The inner lambda is part
// of the static's initialiser, so it runs once, when the getter is first called. An enumerator
// left out of the list is not registered, and an empty list does not compile.
#define ZE_ENUM_I(TEnum, N, ...)                                                                                                           \
    static const ::ZE::Private::FAutoRegistrant ZE_PP_CAT(ZE_Registrant_, N)(                                                              \
        ::ZE::TypeTagOf<TEnum>(),                                                                                                          \
        []() -> ::UObject*                                                                                                                 \
        {                                                                                                                                  \
            static ::UEnum* const ZE_Enum = ::ZE::Private::MakeNativeEnum<TEnum>(#TEnum, #__VA_ARGS__, ::ZE::TypeTagOf<TEnum>(),           \
                                                                                 []()                                                      \
                                                                                 {                                                         \
                                                                                     using enum TEnum;                                     \
                                                                                     ::ZE::Private::FEnumValueList ZE_Values;              \
                                                                                     for (TEnum ZE_Value : {__VA_ARGS__})                  \
                                                                                         ZE_Values.Add(static_cast<int64>(ZE_Value));      \
                                                                                     return ZE_Values;                                     \
                                                                                 }());                                                     \
            return ::ZE::Private::AsObject(ZE_Enum);                                                                                       \
        });

// TEnum::Entry makes the compiler check that the enumerator exists, though not that ZE_ENUM lists
// it. For Shard in a default-numbered EBurstStyle the value passed is 1. The line needs no
// semicolon and stands at file scope, outside a reflect block.
#define ZE_ENUM_DISPLAY(TEnum, Entry, Utf8DisplayName)                                                                                     \
    static const ::ZE::Private::FEnumDisplayRegistrant ZE_PP_CAT(ZE_EnumDisplay_, __COUNTER__)(                                            \
        ::ZE::TypeTagOf<TEnum>(), static_cast<int64>(TEnum::Entry), Utf8DisplayName);

// Any other metadata pair for one entry (ToolTip, Hidden, ...).
#define ZE_ENUM_META(TEnum, Entry, Key, Utf8Value)                                                                                         \
    static const ::ZE::Private::FEnumMetaRegistrant ZE_PP_CAT(ZE_EnumMeta_, __COUNTER__)(                                                  \
        ::ZE::TypeTagOf<TEnum>(), static_cast<int64>(TEnum::Entry), Key, Utf8Value);
