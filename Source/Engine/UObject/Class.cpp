/*
 * Builds and serves the runtime objects that describe native classes, structs, enums and
 * functions, and creates blueprint classes on top of them. Static registrants only queue a type
 * tag and a getter; the first lookup moves the queue into the registry, and a type is built when
 * its getter runs. Parents, properties and default objects are filled in later still, at first
 * use, so types may refer to each other whatever order they were registered in. Most queries
 * therefore link the type first and then read cached lists. Name lookups need every type to exist,
 * so they build all of them before scanning the object array.
 */
#include "UObject/Class.h"

#include "UObject/ObjectInternals.h"
#include "UObject/Package.h"
#include "UObject/Property.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UObjectIterator.h"

#include <string>
#include <string_view>
#include <vector>

using namespace ZE::Private;

ZE_BEGIN_REFLECT_IN_PACKAGE(UField, "/Script/CoreUObject", nullptr, CLASS_Abstract)
ZE_END_REFLECT()
ZE_BEGIN_REFLECT_IN_PACKAGE(UStruct, "/Script/CoreUObject", nullptr, CLASS_None)
ZE_END_REFLECT()
ZE_BEGIN_REFLECT_IN_PACKAGE(UClass, "/Script/CoreUObject", nullptr, CLASS_None)
ZE_END_REFLECT()
ZE_BEGIN_REFLECT_IN_PACKAGE(UScriptStruct, "/Script/CoreUObject", nullptr, CLASS_None)
ZE_END_REFLECT()
ZE_BEGIN_REFLECT_IN_PACKAGE(UEnum, "/Script/CoreUObject", nullptr, CLASS_None)
ZE_END_REFLECT()
ZE_BEGIN_REFLECT_IN_PACKAGE(UFunction, "/Script/CoreUObject", nullptr, CLASS_None)
ZE_END_REFLECT()
ZE_BEGIN_REFLECT_IN_PACKAGE(UPackage, "/Script/CoreUObject", nullptr, CLASS_None)
ZE_END_REFLECT()

// ---- Registration ----

namespace
{
// The tag's address is the type's identity in the registry maps; the getter is stored here and not
// called, so queueing a type builds nothing.
struct FPendingRegistrant
{
    const void* Tag;
    ZE::Private::FFieldGetter Getter;
};

// One text for one enum value, matched by tag and value when the enum is built.
struct FEnumDisplay
{
    const void* Tag;
    int64 Value;
    const char* Key; // null: display name
    const char* Text;
};

// Filled during static initialisation, before anything else of the object system exists.
std::vector<FPendingRegistrant>& PendingRegistrants()
{
    // Created on first use, so registrants in other translation units can run in any static
    // initialisation order. The list is never deleted and stays usable during static destruction.
    static auto* List = new std::vector<FPendingRegistrant>();
    return *List;
}

std::vector<FEnumDisplay>& PendingEnumDisplays()
{
    static auto* List = new std::vector<FEnumDisplay>();
    return *List;
}

// Borrows the string's buffer: S must outlive the view and stay unchanged while it is in use.
std::u16string_view ViewOf(const FString& S)
{
    return std::u16string_view(*S, size_t(S.Len()));
}

// These three getters are plain functions so that their address can be handed to CreateIntrinsic.
// The class of a new type object is then not needed at the call itself, which matters when that
// class is UClass and is the very thing being built.
UClass* GetUClassClass()
{
    return UClass::StaticClass();
}
UClass* GetUScriptStructClass()
{
    return UScriptStruct::StaticClass();
}
UClass* GetUEnumClass()
{
    return UEnum::StaticClass();
}
} // namespace

namespace ZE::Private
{
FAutoRegistrant::FAutoRegistrant(const void* TypeTag, FFieldGetter Getter)
{
    PendingRegistrants().push_back({TypeTag, Getter});
}

// Shares one list with FEnumMetaRegistrant; the null key marks the text as a display name.
FEnumDisplayRegistrant::FEnumDisplayRegistrant(const void* TypeTag, int64 Value, const char* Utf8DisplayName)
{
    PendingEnumDisplays().push_back({TypeTag, Value, nullptr, Utf8DisplayName});
}

FEnumMetaRegistrant::FEnumMetaRegistrant(const void* TypeTag, int64 Value, const char* Key, const char* Utf8Value)
{
    PendingEnumDisplays().push_back({TypeTag, Value, Key, Utf8Value});
}

// Moves queued getters into the registry without running them. It is cheap to call before each
// lookup, and types queued later, after the first lookups, are still picked up.
void ProcessPendingRegistrations()
{
    auto& Pending = PendingRegistrants();
    if (Pending.empty())
    {
        return;
    }
    FObjectRegistry& R = Registry();
    // The queue is emptied before the batch is walked, so each entry is handled once.
    const std::vector<FPendingRegistrant> Batch = std::move(Pending);
    Pending.clear();
    for (const FPendingRegistrant& Entry : Batch)
    {
        // The same tag may be queued more than once; the first getter wins and the tag keeps one
        // place in TagOrder.
        if (!R.TagGetters.count(Entry.Tag))
        {
            R.TagGetters[Entry.Tag] = Entry.Getter;
            R.TagOrder.push_back(Entry.Tag);
            // A new tag makes an earlier "all built" answer stale, so the next EnsureAllTypesBuilt
            // walks the list again.
            R.bAllTypesBuilt = false;
        }
    }
}

// Answers from the resolved cache when it can; otherwise drains the queue and runs the type's
// getter. An unknown tag gives null and is not cached, so it can still be found once it has been
// registered.
UObject* FindRegisteredByTag(const void* TypeTag)
{
    FObjectRegistry& R = Registry();
    auto Resolved = R.TagResolved.find(TypeTag);
    if (Resolved != R.TagResolved.end())
    {
        return Resolved->second;
    }
    ProcessPendingRegistrations();
    auto It = R.TagGetters.find(TypeTag);
    if (It == R.TagGetters.end())
    {
        return nullptr;
    }
    UObject* Field = It->second();
    R.TagResolved[TypeTag] = Field;
    return Field;
}

void EnsureAllTypesBuilt()
{
    ProcessPendingRegistrations();
    FObjectRegistry& R = Registry();
    if (R.bAllTypesBuilt)
    {
        return;
    }
    // Set before the loop so that a getter which asks for all types again returns at once instead
    // of recursing.
    R.bAllTypesBuilt = true;
    // Walks by index and rereads the size each round, because a getter can cause more tags to be
    // appended to TagOrder, which would invalidate iterators.
    for (size_t I = 0; I < R.TagOrder.size(); ++I)
    {
        FindRegisteredByTag(R.TagOrder[I]);
    }
}

// Drops the namespace, then the type prefix, but only when the second character is a capital:
// class "ZE::AActor" gives "Actor", struct "FVector" gives "Vector", while "Actor" stays whole
// because of its lower-case "c". bStruct selects F; otherwise U or A is stripped.
FString StripCppName(const char* CppName, bool bStruct)
{
    std::string_view Name(CppName);
    const size_t Colons = Name.rfind("::");
    if (Colons != std::string_view::npos)
    {
        Name = Name.substr(Colons + 2);
    }
    if (Name.size() > 1 && (Name[1] >= 'A' && Name[1] <= 'Z'))
    {
        const char Prefix = Name[0];
        if ((bStruct && Prefix == 'F') || (!bStruct && (Prefix == 'U' || Prefix == 'A')))
        {
            Name = Name.substr(1);
        }
    }
    return FString(std::string(Name).c_str());
}

static FString WithoutNamespace(const char* CppName)
{
    std::string_view Name(CppName);
    const size_t Colons = Name.rfind("::");
    return FString(std::string(Colons == std::string_view::npos ? Name : Name.substr(Colons + 2)).c_str());
}

// Creates the class object and stores what is needed to finish it. The parent getter and Describe
// are kept, not called, so registering one class does not pull in its parent or property types.
UClass* RegisterNativeClass(const FNativeClassParams& Params)
{
    UClass* Class =
        CreateIntrinsic<UClass>(FName(*StripCppName(Params.CppName, false)), GetScriptPackage(Params.PackagePath), &GetUClassClass);
    Class->CppName = WithoutNamespace(Params.CppName);
    Class->ClassFlags = Params.Flags | CLASS_Native | CLASS_Constructed;
    // Abstract classes get the flag here and no constructor below; GetDefaultObject returns null
    // for a class whose nearest native class has no constructor.
    if (Params.bAbstract)
    {
        Class->ClassFlags |= CLASS_Abstract;
    }
    if (Params.ConfigName && *Params.ConfigName)
    {
        Class->ClassConfigName = FName(Params.ConfigName);
        Class->ClassFlags |= CLASS_Config;
    }
    Class->ZE_TypeTag = Params.TypeTag;
    Class->ZE_Constructor = Params.bAbstract ? nullptr : Params.Construct;
    Class->ZE_SetSuperGetter(Params.SuperGetter);
    Class->ZE_SetDescribe(Params.Describe);
    Class->ZE_SetLayout(Params.Size, Params.Alignment);
    // Recorded here as well as in FindRegisteredByTag, so a type built by a direct call to its
    // getter is also found by tag without running the getter again.
    Registry().TagResolved[Params.TypeTag] = Class;
    return Class;
}

// Same steps as for a class, with the lifetime and comparison operations in Ops taking the place
// of a constructor.
UScriptStruct* RegisterNativeStruct(const FNativeStructParams& Params)
{
    UScriptStruct* Struct = CreateIntrinsic<UScriptStruct>(FName(*StripCppName(Params.CppName, true)), GetScriptPackage("/Script/Zimble"),
                                                           &GetUScriptStructClass);
    Struct->CppName = WithoutNamespace(Params.CppName);
    Struct->ZE_SetCppStructOps(Params.Ops);
    Struct->ZE_SetSuperGetter(Params.SuperGetter);
    Struct->ZE_SetDescribe(Params.Describe);
    Struct->ZE_SetLayout(Params.Size, Params.Alignment);
    Registry().TagResolved[Params.TypeTag] = Struct;
    return Struct;
}

// Splits the enum's source text into names, pairs them with the values by position, adds a _MAX
// entry if there is none and attaches the queued display names and metadata. Texts queued after
// this has run are not applied.
UEnum* RegisterNativeEnum(const char* CppName, const char* NamesText, const void* TypeTag, UEnum::ECppForm Form,
                          const FEnumValueList& Values)
{
    // "EFoo::Type" (namespaced) is named after the namespace; "UOwner::EState" after the enum.
    std::string TypeName(CppName);
    if (Form == UEnum::ECppForm::Namespaced)
    {
        // Cuts the 6 characters of "::Type", so "EFoo::Type" becomes "EFoo".
        TypeName = TypeName.substr(0, TypeName.size() - 6);
    }
    const size_t LastColons = TypeName.rfind("::");
    if (LastColons != std::string::npos)
    {
        TypeName = TypeName.substr(LastColons + 2);
    }
    UEnum* Enum = CreateIntrinsic<UEnum>(FName(TypeName.c_str()), GetScriptPackage("/Script/Zimble"), &GetUEnumClass);
    Enum->CppType = FString(CppName);

    std::vector<std::string> Names;
    std::string Current;
    // The terminating zero ends the last name just as a comma does, so "A, B" gives "A" and "B"
    // after trimming. A trailing comma would add an empty name and trip the count check below.
    for (const char* C = NamesText;; ++C)
    {
        if (*C == ',' || *C == '\0')
        {
            const size_t First = Current.find_first_not_of(" \t\r\n");
            const size_t Last = Current.find_last_not_of(" \t\r\n");
            Names.push_back(First == std::string::npos ? std::string() : Current.substr(First, Last - First + 1));
            Current.clear();
            if (*C == '\0')
            {
                break;
            }
        }
        else
        {
            Current += *C;
        }
    }
    checkf(int32(Names.size()) == Values.Num(), "ZE_ENUM names and values disagree");

    // Only regular enums keep bare entry names; the other forms get "EFoo::A" as the qualified
    // name, while ShortName is "A" in each case.
    const bool bQualified = Form != UEnum::ECppForm::Regular;
    auto Qualify = [&](const std::string& Short) { return bQualified ? TypeName + "::" + Short : Short; };
    TArray<UEnum::FEntry> Entries;
    // Starting at -1 makes the added _MAX 0 when there are no values above -1.
    int64 MaxValue = -1;
    bool bHasMax = false;
    for (int32 I = 0; I < Values.Num(); ++I)
    {
        UEnum::FEntry Entry;
        Entry.ShortName = FString(Names[size_t(I)].c_str());
        Entry.QualifiedName = FName(Qualify(Names[size_t(I)]).c_str());
        Entry.Value = Values[I];
        MaxValue = Values[I] > MaxValue ? Values[I] : MaxValue;
        bHasMax |= Names[size_t(I)] == TypeName + "_MAX";
        Entries.Add(MoveTemp(Entry));
    }
    // The added entry is one past the largest value: values 0, 1 and 5 give EFoo_MAX = 6. An enum
    // that declares its own EFoo_MAX keeps that one.
    if (!bHasMax)
    {
        UEnum::FEntry Max;
        Max.ShortName = FString((TypeName + "_MAX").c_str());
        Max.QualifiedName = FName(Qualify(TypeName + "_MAX").c_str());
        Max.Value = MaxValue + 1;
        Entries.Add(MoveTemp(Max));
    }
    for (const FEnumDisplay& Display : PendingEnumDisplays())
    {
        if (Display.Tag != TypeTag)
        {
            continue;
        }
        for (UEnum::FEntry& Entry : Entries)
        {
            if (Entry.Value == Display.Value)
            {
                if (Display.Key)
                {
                    Entry.Meta.Add(FName(Display.Key), FString(Display.Text));
                }
                else
                {
                    Entry.DisplayName = FString(Display.Text);
                }
                // Only the first entry with the value gets the text; a later entry that shares the
                // value does not.
                break;
            }
        }
    }
    Enum->ZE_SetEntries(Form, MoveTemp(Entries));
    Registry().TagResolved[TypeTag] = Enum;
    return Enum;
}

UClass* ClassFromTag(const void* TypeTag)
{
    UObject* Found = FindRegisteredByTag(TypeTag);
    return ObjectAsClass(Found);
}

// Null for a null object as well as for one that is not a class.
UClass* ObjectAsClass(UObject* Object)
{
    return Object && Object->IsA(UClass::StaticClass()) ? static_cast<UClass*>(Object) : nullptr;
}

// An unregistered tag resolves to no class, so the answer is false, as it is for a null object.
bool IsObjectOfTag(const UObject* Object, const void* TypeTag)
{
    UClass* Class = ClassFromTag(TypeTag);
    return Object && Class && Object->IsA(Class);
}

bool IsClassChildOfTag(const UClass* Class, const void* TypeTag)
{
    UClass* Base = ClassFromTag(TypeTag);
    return Class && Base && Class->IsChildOf(Base);
}

UObject* GetClassDefaultObject(const UClass* Class)
{
    return Class ? Class->GetDefaultObject() : nullptr;
}

UEnum* EnumFromTag(const void* TypeTag)
{
    UObject* Found = FindRegisteredByTag(TypeTag);
    return Found && Found->IsA(UEnum::StaticClass()) ? static_cast<UEnum*>(Found) : nullptr;
}

UScriptStruct* StructFromTag(const void* TypeTag)
{
    UObject* Found = FindRegisteredByTag(TypeTag);
    return Found && Found->IsA(UScriptStruct::StaticClass()) ? static_cast<UScriptStruct*>(Found) : nullptr;
}

// Creates the function as an inner object of its class. Parameters are added afterwards, and the
// class lists the function only once FinishNativeFunction is called.
UFunction* NewNativeFunction(UStruct* Owner, const char* Name)
{
    checkf(Owner->IsA(UClass::StaticClass()), "functions are reflected on classes only");
    FStaticConstructObjectParameters Params;
    Params.Class = UFunction::StaticClass();
    Params.Outer = Owner;
    Params.Name = FName(Name);
    Params.SetFlags = RF_Public | RF_MarkAsNative;
    return static_cast<UFunction*>(StaticConstructObject_Internal(Params));
}

// Takes the strictest parameter alignment as that of the whole parameter block: alignments 4, 8
// and 1 give 8, and a function without parameters gets 1. The cast of Owner relies on the check in
// NewNativeFunction.
void FinishNativeFunction(UStruct* Owner, UFunction* Function)
{
    int32 Alignment = 1;
    for (FProperty* Param : Function->ZE_GetOwnProperties())
    {
        Alignment = Param->GetMinAlignment() > Alignment ? Param->GetMinAlignment() : Alignment;
    }
    Function->ZE_SetLayout(Function->ParmsSize, Alignment);
    static_cast<UClass*>(Owner)->ZE_AddFunction(Function);
}
} // namespace ZE::Private

// ---- UStruct ----

UStruct::~UStruct()
{
    // Only own properties are deleted. AllProperties also points at inherited ones, which belong
    // to the parent struct.
    for (FProperty* Property : OwnProperties)
    {
        delete Property;
    }
}

// The parent of a native type is resolved on the first call and kept; a blueprint class has it set
// directly and needs no getter. Null means a root type.
UStruct* UStruct::GetSuperStruct() const
{
    if (!SuperStruct && SuperGetter)
    {
        SuperStruct = SuperGetter();
    }
    return SuperStruct;
}

// A type counts as a child of itself; a null base gives false.
bool UStruct::IsChildOf(const UStruct* SomeBase) const
{
    if (!SomeBase)
    {
        return false;
    }
    for (const UStruct* Struct = this; Struct; Struct = Struct->GetSuperStruct())
    {
        if (Struct == SomeBase)
        {
            return true;
        }
    }
    return false;
}

// Takes ownership of the property. Before or during linking it only joins the own list, which
// ZE_Link copies at its end; once linked, it must join the combined list here too, and the cached
// object reference answer is dropped.
void UStruct::ZE_AddProperty(FProperty* Property)
{
    OwnProperties.Add(Property);
    ConfigPropertyState = -1;
    if (LinkState == 2)
    {
        AllProperties.Add(Property);
        ObjectRefState = -1;
    }
}

void UStruct::ZE_EnsureLinked() const
{
    if (LinkState == 0)
    {
        const_cast<UStruct*>(this)->ZE_Link();
    }
}

// Goes from state 0 (not linked) through 1 (linking) to 2 (linked). The parent is linked first so
// that its properties lead AllProperties, followed by the own ones that Describe adds.
void UStruct::ZE_Link()
{
    // Set before anything else: Describe may query this same type, and ZE_EnsureLinked acts only
    // on state 0, so the nested call returns instead of recursing. It sees the lists as far as
    // they are filled.
    LinkState = 1;
    UStruct* Super = GetSuperStruct();
    if (Super)
    {
        Super->ZE_EnsureLinked();
    }
    if (Describe)
    {
        Describe(this);
    }
    AllProperties.Reset();
    if (Super)
    {
        AllProperties.Append(Super->AllProperties);
    }
    AllProperties.Append(OwnProperties);
    ConfigPropertyState = -1;
    LinkState = 2;
}

const TArray<FProperty*>& UStruct::ZE_GetProperties() const
{
    ZE_EnsureLinked();
    return AllProperties;
}

const TArray<FProperty*>& UStruct::ZE_GetOwnProperties() const
{
    ZE_EnsureLinked();
    return OwnProperties;
}

// Searches backwards because own properties come after inherited ones, so a child's property hides
// a parent's of the same name. C++ names are tried only when no reflected name matches in the
// whole list.
FProperty* UStruct::FindPropertyByName(FName InName) const
{
    const TArray<FProperty*>& Properties = ZE_GetProperties();
    for (int32 I = Properties.Num() - 1; I >= 0; --I)
    {
        if (Properties[I]->GetFName() == InName)
        {
            return Properties[I];
        }
    }
    for (int32 I = Properties.Num() - 1; I >= 0; --I)
    {
        if (Properties[I]->ZE_GetCppName() == InName)
        {
            return Properties[I];
        }
    }
    return nullptr;
}

bool UStruct::ZE_HasObjectReferences() const
{
    if (ObjectRefState < 0)
    {
        // Stored before the scan so that a type which reaches itself through one of its properties
        // gets an answer instead of endless recursion.
        ObjectRefState = 0;
        for (FProperty* Property : ZE_GetProperties())
        {
            if (Property->ZE_ContainsObjectReference())
            {
                ObjectRefState = 1;
                break;
            }
        }
    }
    return ObjectRefState == 1;
}

const FString* UStruct::FindMetaData(FName Key) const
{
    return MetaData.Find(Key);
}

FString UStruct::GetMetaData(FName Key) const
{
    const FString* Found = FindMetaData(Key);
    return Found ? *Found : FString();
}

void UStruct::SetMetaData(FName Key, const FString& Value)
{
    MetaData.Add(Key, Value);
}

// ---- UClass ----

UClass::~UClass() = default;

void UClass::ZE_Link()
{
    UStruct::ZE_Link();
}

void UClass::ZE_AddFunction(UFunction* Function)
{
    OwnFunctions.Add(Function);
}

// Links first, since Describe can add functions as well as properties.
const TArray<UFunction*>& UClass::ZE_GetOwnFunctions() const
{
    ZE_EnsureLinked();
    return OwnFunctions;
}

// Walks from this class upwards, so a child's function hides a parent's of the same name.
// ExcludeSuper stops after this class.
UFunction* UClass::FindFunctionByName(FName InName, EIncludeSuperFlag::Type IncludeSuper) const
{
    for (const UClass* Class = this; Class; Class = Class->GetSuperClass())
    {
        for (UFunction* Function : Class->ZE_GetOwnFunctions())
        {
            if (Function->GetFName() == InName)
            {
                return Function;
            }
        }
        if (IncludeSuper == EIncludeSuperFlag::ExcludeSuper)
        {
            break;
        }
    }
    return nullptr;
}

FName UClass::GetDefaultObjectName() const
{
    return FName(*(FString(TEXT("Default__")) + GetName()));
}

// Creates the default object on first demand and keeps it. Null is a valid result: for an abstract
// native class, for a class already marked as garbage without one, with bCreateIfNeeded false, or
// when asked again while the object is being built.
UObject* UClass::GetDefaultObject(bool bCreateIfNeeded) const
{
    if (ClassDefaultObject || !bCreateIfNeeded || bBuildingDefaultObject || IsGarbage())
    {
        return ClassDefaultObject;
    }
    // A blueprint class has no constructor of its own, so what matters is whether its nearest
    // native class can be constructed.
    UClass* Native = ZE_GetNativeClass();
    if (!Native || !Native->ZE_Constructor)
    {
        return nullptr;
    }
    // Guards against re-entry: constructing the object may ask for this class's default object
    // again, and that nested call must return null rather than start a second one.
    bBuildingDefaultObject = true;
    if (UClass* Super = GetSuperClass())
    {
        // The parent's default object is built first so that it exists when the child's is
        // constructed.
        Super->GetDefaultObject();
    }
    FStaticConstructObjectParameters Params;
    Params.Class = this;
    Params.Outer = GetOuter();
    Params.Name = GetDefaultObjectName();
    Params.SetFlags = RF_Public | RF_ClassDefaultObject | RF_ArchetypeObject | RF_MarkAsRootSet;
    UObject* Defaults = StaticConstructObject_Internal(Params);
    bBuildingDefaultObject = false;
    ClassDefaultObject = Defaults;
    return ClassDefaultObject;
}

// Reads the first letter of the nearest native class's C++ name, so a blueprint child of AActor
// also gives "A". Anything that does not start with A gives "U".
FString UClass::GetPrefixCPP() const
{
    const UClass* Native = ZE_GetNativeClass();
    const FString& Name = Native ? Native->CppName : CppName;
    return Name.Len() > 0 && (*Name)[0] == u'A' ? FString(TEXT("A")) : FString(TEXT("U"));
}

UClass* UClass::ZE_GetNativeClass() const
{
    for (const UClass* Class = this; Class; Class = Class->GetSuperClass())
    {
        if (Class->HasAnyClassFlags(CLASS_Native))
        {
            return const_cast<UClass*>(Class);
        }
    }
    return nullptr;
}

// True when this class or a parent names a config file, or when a property, own or inherited, is
// flagged as config.
bool UClass::ZE_IsConfigClass() const
{
    for (const UClass* Class = this; Class; Class = Class->GetSuperClass())
    {
        if (!Class->ClassConfigName.IsNone())
        {
            return true;
        }
    }
    // Asked at every construction, so the property scan is kept until the properties change.
    const TArray<FProperty*>& Properties = ZE_GetProperties();
    if (ConfigPropertyState < 0)
    {
        // ZE_GetProperties has to run before the cached state is read, because linking resets that
        // state to -1.
        ConfigPropertyState =
            Properties.ContainsByPredicate([](const FProperty* Property) { return Property->HasAnyPropertyFlags(CPF_Config); }) ? 1 : 0;
    }
    return ConfigPropertyState == 1;
}

// ---- UScriptStruct ----

void UScriptStruct::InitializeStruct(void* Dest, int32 ArrayDim) const
{
    // Elements lie PropertiesSize bytes apart: with a size of 24, element 2 starts at byte 48. The
    // index is widened first so that the offset is computed in 64 bits.
    for (int32 I = 0; I < ArrayDim; ++I)
    {
        Ops.Construct(static_cast<uint8*>(Dest) + int64(I) * PropertiesSize);
    }
}

void UScriptStruct::DestroyStruct(void* Dest, int32 ArrayDim) const
{
    for (int32 I = 0; I < ArrayDim; ++I)
    {
        Ops.Destruct(static_cast<uint8*>(Dest) + int64(I) * PropertiesSize);
    }
}

void UScriptStruct::CopyScriptStruct(void* Dest, const void* Src, int32 ArrayDim) const
{
    for (int32 I = 0; I < ArrayDim; ++I)
    {
        Ops.Copy(static_cast<uint8*>(Dest) + int64(I) * PropertiesSize, static_cast<const uint8*>(Src) + int64(I) * PropertiesSize);
    }
}

// The struct's own equality decides when it has one, and PortFlags then plays no part. Otherwise
// the properties are compared one by one up to the first difference; a struct with no properties
// compares equal.
bool UScriptStruct::CompareScriptStruct(const void* A, const void* B, uint32 PortFlags) const
{
    if (Ops.Equals)
    {
        return Ops.Equals(A, B);
    }
    for (FProperty* Property : ZE_GetProperties())
    {
        if (!Property->Identical_InContainer(A, B, 0, PortFlags))
        {
            return false;
        }
    }
    return true;
}

const void* UScriptStruct::ZE_GetHook(FName Key) const
{
    const void* const* Found = Hooks.Find(Key);
    return Found ? *Found : nullptr;
}

// ---- UEnum ----

void UEnum::ZE_SetEntries(ECppForm Form, TArray<FEntry>&& InEntries)
{
    CppForm = Form;
    Entries = MoveTemp(InEntries);
}

// An index out of range gives INDEX_NONE. The lookups by name and by value pass their own
// INDEX_NONE straight through here, so a failed search needs no separate check.
int64 UEnum::GetValueByIndex(int32 Index) const
{
    return Entries.IsValidIndex(Index) ? Entries[Index].Value : INDEX_NONE;
}

FName UEnum::GetNameByIndex(int32 Index) const
{
    return Entries.IsValidIndex(Index) ? Entries[Index].QualifiedName : FName();
}

FName UEnum::GetNameByValue(int64 Value) const
{
    return GetNameByIndex(GetIndexByValue(Value));
}

FString UEnum::GetNameStringByIndex(int32 Index) const
{
    return Entries.IsValidIndex(Index) ? Entries[Index].ShortName : FString();
}

FString UEnum::GetNameStringByValue(int64 Value) const
{
    return GetNameStringByIndex(GetIndexByValue(Value));
}

FText UEnum::GetDisplayNameTextByIndex(int32 Index) const
{
    if (!Entries.IsValidIndex(Index))
    {
        return FText::GetEmpty();
    }
    const FEntry& Entry = Entries[Index];
    // Entries without a display name show their short name.
    return FText::FromString(Entry.DisplayName.IsEmpty() ? Entry.ShortName : Entry.DisplayName);
}

FText UEnum::GetDisplayNameTextByValue(int64 Value) const
{
    return GetDisplayNameTextByIndex(GetIndexByValue(Value));
}

// When several entries share a value, the first one declared is returned, so names looked up by
// value come from that entry.
int32 UEnum::GetIndexByValue(int64 Value) const
{
    for (int32 I = 0; I < Entries.Num(); ++I)
    {
        if (Entries[I].Value == Value)
        {
            return I;
        }
    }
    return INDEX_NONE;
}

int32 UEnum::GetIndexByName(FName InName) const
{
    return GetIndexByNameString(InName.ToString());
}

// Accepts "Value" or "EFoo::Value". The split is at the last "::", and everything before it must
// equal this enum's name.
int32 UEnum::GetIndexByNameString(const FString& InName) const
{
    std::u16string_view Name = ViewOf(InName);
    const size_t Colons = Name.rfind(u"::");
    if (Colons != std::u16string_view::npos)
    {
        // "EOther::Value" is not an entry of this enum.
        const FString Prefix(std::u16string(Name.substr(0, Colons)));
        if (!(Prefix == GetName()))
        {
            return INDEX_NONE;
        }
        Name = Name.substr(Colons + 2);
    }
    const FString Short{std::u16string(Name)};
    for (int32 I = 0; I < Entries.Num(); ++I)
    {
        if (Entries[I].ShortName == Short)
        {
            return I;
        }
    }
    return INDEX_NONE;
}

int64 UEnum::GetValueByName(FName InName) const
{
    return GetValueByIndex(GetIndexByName(InName));
}

int64 UEnum::GetValueByNameString(const FString& InName) const
{
    return GetValueByIndex(GetIndexByNameString(InName));
}

// Starts at 0, so an enum that is empty or has only negative values gives 0. The _MAX entry counts
// like any other.
int64 UEnum::GetMaxEnumValue() const
{
    int64 Max = 0;
    for (const FEntry& Entry : Entries)
    {
        Max = Entry.Value > Max ? Entry.Value : Max;
    }
    return Max;
}

// Explicit metadata comes first; the DisplayName key then falls back to the entry's own field,
// where display names without a key are stored. HasMetaData checks both places as well.
FString UEnum::GetMetaData(const TCHAR* Key, int32 Index) const
{
    if (!Entries.IsValidIndex(Index))
    {
        return FString();
    }
    const FString* Found = Entries[Index].Meta.Find(FName(Key));
    if (Found)
    {
        return *Found;
    }
    if (FName(Key) == FName(TEXT("DisplayName")))
    {
        return Entries[Index].DisplayName;
    }
    return FString();
}

bool UEnum::HasMetaData(const TCHAR* Key, int32 Index) const
{
    if (!Entries.IsValidIndex(Index))
    {
        return false;
    }
    if (FName(Key) == FName(TEXT("DisplayName")) && !Entries[Index].DisplayName.IsEmpty())
    {
        return true;
    }
    return Entries[Index].Meta.Contains(FName(Key));
}

// ---- UFunction ----

FProperty* UFunction::GetReturnProperty() const
{
    for (FProperty* Param : ZE_GetOwnProperties())
    {
        if (Param->HasAnyPropertyFlags(CPF_ReturnParm))
        {
            return Param;
        }
    }
    return nullptr;
}

UClass* UFunction::GetOwnerClass() const
{
    UObject* Outer = GetOuter();
    return Outer && Outer->IsA(UClass::StaticClass()) ? static_cast<UClass*>(Outer) : nullptr;
}

// Args holds one pointer per parameter without the return value, in declaration order. Obj may be
// null only for static functions.
void UFunction::ZE_Invoke(UObject* Obj, void* const* Args, void* Ret) const
{
    checkf(ZE_Invoker, "function has no invoker");
    checkf(HasAnyFunctionFlags(FUNC_Static) || Obj, "calling a member function without an object");
    ZE_Invoker(ZE_Callable, Obj, Args, Ret);
}

// Turns a packed parameter block into the pointer list that ZE_Invoke takes. With two inputs and a
// return value, Args[0] and Args[1] point at the inputs and Ret at the return slot. The pointers
// lead into Parms itself, so results land there; Ret stays null for a function that returns
// nothing.
void UFunction::Invoke(UObject* Object, void* Parms) const
{
    constexpr int32 MaxArgs = 32;
    void* Args[MaxArgs];
    int32 NumArgs = 0;
    void* Ret = nullptr;
    for (FProperty* Param : ZE_GetOwnProperties())
    {
        void* Value = Param->ContainerPtrToValuePtr<void>(Parms);
        if (Param->HasAnyPropertyFlags(CPF_ReturnParm))
        {
            Ret = Value;
        }
        else
        {
            checkf(NumArgs < MaxArgs, "too many parameters");
            Args[NumArgs++] = Value;
        }
    }
    ZE_Invoke(Object, Args, Ret);
}

// ---- Blueprint classes and lookups ----

namespace ZE
{
// Makes a class at run time that adds no storage: it takes over the parent's size and alignment
// and differs by its defaults initializer. Without an Outer it goes into the transient package; a
// missing parent fails the check.
UClass* CreateBlueprintClass(UClass* Parent, UObject* Outer, FName Name, FClassDefaultsInitializer ApplyDefaults)
{
    checkf(Parent, "a blueprint class needs a parent");
    FStaticConstructObjectParameters Params;
    Params.Class = UClass::StaticClass();
    Params.Outer = Outer ? Outer : GetTransientPackage();
    Params.Name = Name;
    Params.SetFlags = RF_Public | RF_MarkAsRootSet;
    UClass* Class = static_cast<UClass*>(StaticConstructObject_Internal(Params));
    Class->ZE_SetSuperStruct(Parent);
    constexpr EClassFlags Inherited = CLASS_Config | CLASS_DefaultConfig | CLASS_PerObjectConfig | CLASS_EditInlineNew |
                                      CLASS_DefaultToInstanced | CLASS_NotPlaceable | CLASS_GlobalUserConfig | CLASS_Transient;
    // Only the listed flags pass down. Native and abstract are left out: without CLASS_Native,
    // ZE_GetNativeClass walks on to the parent, where the constructor is found.
    Class->ClassFlags = (Parent->ClassFlags & Inherited) | CLASS_CompiledFromBlueprint | CLASS_Constructed;
    Class->ClassConfigName = Parent->ClassConfigName;
    Class->CppName = Name.ToString();
    Class->ZE_SetLayout(Parent->GetPropertiesSize(), Parent->GetMinAlignment());
    Class->ZE_DefaultsInitializer = MoveTemp(ApplyDefaults);
    return Class;
}

// Finds a type by script path, object path or bare name. Null means not found, an empty name, or a
// name that more than one type matches.
template <class TField> static TField* FindFieldByName(UClass* FieldClass, const FString& NameOrPath, bool bMatchCppName)
{
    Private::EnsureAllTypesBuilt();
    std::u16string_view Path = ViewOf(NameOrPath);
    if (Path.empty())
    {
        return nullptr;
    }
    // "/Script/Zimble.MyActor" is reduced to "MyActor" and searched like a bare name; a script
    // path without a dot names only a package and gives null. Other paths starting with a slash
    // are looked up as they stand.
    if (Path.substr(0, 8) == u"/Script/")
    {
        const size_t Dot = Path.find(u'.');
        if (Dot == std::u16string_view::npos)
        {
            return nullptr;
        }
        Path = Path.substr(Dot + 1);
    }
    else if (Path[0] == u'/')
    {
        UObject* Found = StaticFindObject(FieldClass, nullptr, *NameOrPath);
        return static_cast<TField*>(Found);
    }
    const FString Wanted{std::u16string(Path)};
    TField* Match = nullptr;
    const int32 Num = Private::GetObjectArrayNum();
    for (int32 Index = 0; Index < Num; ++Index)
    {
        UObject* Object = Private::GetLiveObjectAt(Index);
        // Default objects are skipped because the default object of UClass is itself a UClass and
        // would otherwise count as a type.
        if (!Object || !Object->IsA(FieldClass) || Object->HasAnyFlags(RF_ClassDefaultObject))
        {
            continue;
        }
        TField* Field = static_cast<TField*>(Object);
        bool bMatches = Field->GetName() == Wanted;
        // Enums are kept out at compile time; bMatchCppName alone would still need ZE_GetCppName
        // to compile for UEnum.
        if constexpr (!std::is_same_v<TField, UEnum>)
        {
            bMatches = bMatches || (bMatchCppName && Field->ZE_GetCppName().Equals(Wanted));
        }
        if (bMatches)
        {
            if (Match && Match != Field)
            {
                // A second match makes the name ambiguous, and null is returned rather than
                // whichever type happens to come first in the array.
                return nullptr;
            }
            Match = Field;
        }
    }
    return Match;
}

UClass* FindClassByName(const FString& NameOrPath)
{
    return FindFieldByName<UClass>(UClass::StaticClass(), NameOrPath, true);
}

UScriptStruct* FindStructByName(const FString& NameOrPath)
{
    return FindFieldByName<UScriptStruct>(UScriptStruct::StaticClass(), NameOrPath, true);
}

UEnum* FindEnumByName(const FString& NameOrPath)
{
    return FindFieldByName<UEnum>(UEnum::StaticClass(), NameOrPath, false);
}
} // namespace ZE

// Adds to Results without clearing it. Types are built first, because a class that does not exist
// yet cannot be found in the object array.
void GetDerivedClasses(const UClass* ClassToLookFor, TArray<UClass*>& Results, bool bRecursive)
{
    EnsureAllTypesBuilt();
    const int32 Num = GetObjectArrayNum();
    for (int32 Index = 0; Index < Num; ++Index)
    {
        UObject* Object = GetLiveObjectAt(Index);
        // IsChildOf is true for the class itself, so it has to be left out here.
        if (!Object || Object == ClassToLookFor || !Object->IsA(UClass::StaticClass()))
        {
            continue;
        }
        UClass* Class = static_cast<UClass*>(Object);
        if (bRecursive ? Class->IsChildOf(ClassToLookFor) : Class->GetSuperClass() == ClassToLookFor)
        {
            Results.Add(Class);
        }
    }
}
