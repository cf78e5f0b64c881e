/*
 * These tests exercise the reflection layer from class checks and enum lookups, through calling
 * functions by name and the property tables, to writing values as text and reading them back. The
 * usual path is to find a property or function on a class or struct, turn a container address into
 * a value address, act through the generic interface, and then check the typed member directly.
 * The fixture gives each test a fresh package as the outer for its objects and purges garbage
 * afterwards. Calls by name go through a parameter block that must be initialised before use and
 * destroyed after it.
 */
#include "ObjectTestTypes.h"

#include "UObject/Casts.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/Property.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>

// Entry names that begin like the words inf and nan.
UENUM()
enum class EObjTestPace : uint8
{
    Idle,
    Normal,
    Sprint,
};
ZE_ENUM(EObjTestPace, Idle, Normal, Sprint)

USTRUCT()
struct FObjTestPaced
{
    GENERATED_BODY(FObjTestPaced)

    UPROPERTY()
    EObjTestPace Pace = EObjTestPace::Sprint;
};
ZE_BEGIN_REFLECT_STRUCT(FObjTestPaced)
ZE_PROPERTY(Pace)
ZE_END_REFLECT()

namespace
{
// Converts to std::string so that failed comparisons print readable text.
std::string Utf8(const FString& S)
{
    return ZE::ToUtf8(S);
}

// Accepts the member name or the authored name. A miss records a failure but does not stop the
// test, so null can still come back and callers that dereference the result at once would crash.
FProperty* HolderProperty(const char* Name)
{
    FProperty* Property = UObjTestHolder::StaticClass()->FindPropertyByName(FName(Name));
    EXPECT_NE(Property, nullptr) << Name;
    return Property;
}

// A parameter block laid out and initialised the way callers of ProcessEvent must.
class FParmsBlock
{
public:
    explicit FParmsBlock(UFunction* InFunction) : Function(InFunction)
    {
        // The extra byte keeps the request above zero for a function without parameters. The
        // alignment of 16 has to match the one given to operator delete in the destructor.
        Memory = static_cast<uint8*>(::operator new(Function->ParmsSize + 1, std::align_val_t(16)));
        // The memory is raw at this point. Parameters such as FString must be constructed before a
        // test assigns to them or a call reads them. The iteration covers the return value too, as
        // it is a property of the function.
        for (TFieldIterator<FProperty> It(Function); It; ++It)
        {
            It->InitializeValue_InContainer(Memory);
        }
    }
    ~FParmsBlock()
    {
        // Values are destroyed before the memory goes, so strings release what they own, including
        // any that the call wrote as results.
        for (TFieldIterator<FProperty> It(Function); It; ++It)
        {
            It->DestroyValue_InContainer(Memory);
        }
        ::operator delete(Memory, std::align_val_t(16));
    }
    // T must be the exact type of the named parameter, since nothing here compares it with the
    // property. The reference points into the block and dies with it.
    template <class T> T& Param(const char* Name)
    {
        FProperty* Property = Function->FindPropertyByName(FName(Name));
        check(Property);
        return *Property->ContainerPtrToValuePtr<T>(Memory);
    }
    void* Get() const { return Memory; }

private:
    UFunction* Function;
    uint8* Memory;
};

class Reflection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Static, so the number keeps rising across tests in one process: the first package is
        // /Temp/Reflection0, the next /Temp/Reflection1. Reusing a name could bring two tests
        // together in one package.
        static int32 Counter = 0;
        Package = CreatePackage(*(FString(TEXT("/Temp/Reflection")) + FString::FromInt(Counter++)));
    }
    void TearDown() override
    {
        // The mark has to come before the purge, which would otherwise run with the package still
        // in use.
        Package->MarkAsGarbage();
        ZE::PurgeGarbage();
    }
    UPackage* Package = nullptr;
};
} // namespace

// ---- Casts and class checks ----

TEST_F(Reflection, CastFollowsTheClassTree)
{
    // The variables are typed as plain UObject, so the casts below must decide from the class of
    // the object at run time and not from the static type.
    UObject* Thing = NewObject<UObjTestThing>(Package);
    UObject* Child = NewObject<UObjTestThingChild>(Package);
    UObject* Other = NewObject<UObjTestOtherThing>(Package);

    EXPECT_EQ(Cast<UObjTestThing>(Child), Child);
    EXPECT_EQ(Cast<UObjTestThingChild>(Thing), nullptr);
    EXPECT_EQ(Cast<UObjTestThing>(Other), nullptr);
    // The static_cast gives the null pointer a type from which the template can deduce its source.
    EXPECT_EQ(Cast<UObjTestThing>(static_cast<UObject*>(nullptr)), nullptr);
    // An exact cast compares the class itself, so a child does not pass as its parent even though
    // Cast accepts it.
    EXPECT_EQ(ExactCast<UObjTestThing>(Child), nullptr);
    EXPECT_EQ(ExactCast<UObjTestThingChild>(Child), Child);
    EXPECT_EQ(CastChecked<UObjTestThing>(Child), Child);
    const UObject* ConstChild = Child;
    const UObjTestThing* ConstThing = Cast<UObjTestThing>(ConstChild);
    EXPECT_EQ(ConstThing, Child);

    EXPECT_TRUE(Child->IsA<UObjTestThing>());
    EXPECT_TRUE(Child->IsA(UObject::StaticClass()));
    EXPECT_FALSE(Thing->IsA<UObjTestThingChild>());
    EXPECT_TRUE(UObjTestThingChild::StaticClass()->IsChildOf(UObjTestThing::StaticClass()));
    EXPECT_FALSE(UObjTestThing::StaticClass()->IsChildOf(UObjTestThingChild::StaticClass()));
    EXPECT_EQ(UObjTestThingChild::StaticClass()->GetSuperClass(), UObjTestThing::StaticClass());
}

TEST_F(Reflection, SubclassOfRefusesClassesOutsideItsBase)
{
    TSubclassOf<UObjTestThing> Class = UObjTestThingChild::StaticClass();
    EXPECT_EQ(Class.Get(), UObjTestThingChild::StaticClass());
    // The default object comes from the class held, which is the child, and not from the base in
    // the template argument.
    EXPECT_EQ(Class.GetDefaultObject(), GetDefault<UObjTestThingChild>());
    // This compiles because any UClass pointer can be assigned; the base is checked at run time. A
    // refused class also clears the value, so the child class stored before does not survive.
    Class = UObjTestOtherThing::StaticClass();
    EXPECT_EQ(Class.Get(), nullptr);

    // The same rule holds when the value is written through its property.
    auto* Holder = NewObject<UObjTestHolder>(Package);
    auto* Property = CastField<FClassProperty>(HolderProperty("ThingClass"));
    ASSERT_NE(Property, nullptr);
    EXPECT_EQ(Property->MetaClass, UObjTestThing::StaticClass());
    // A valid class goes in first, so the null after the next write shows that the refusal cleared
    // the member and that it was not empty all along.
    Property->SetObjectPropertyValue_InContainer(Holder, UObjTestThingChild::StaticClass());
    EXPECT_EQ(Holder->ThingClass.Get(), UObjTestThingChild::StaticClass());
    Property->SetObjectPropertyValue_InContainer(Holder, UObjTestOtherThing::StaticClass());
    EXPECT_EQ(Holder->ThingClass.Get(), nullptr);
}

// ---- Enums ----

TEST_F(Reflection, EnumLookupsAcceptShortAndQualifiedNames)
{
    UEnum* Enum = StaticEnum<EObjTestShape>();
    ASSERT_NE(Enum, nullptr);
    EXPECT_EQ(Utf8(Enum->GetName()), "EObjTestShape");
    EXPECT_EQ(Enum->NumEnums(), 4) << "the entries and the generated _MAX";
    // Indices follow declaration order while values follow the enum: index 2 is Puff with 5, and
    // index 3 is the generated entry, one above the highest value.
    EXPECT_EQ(Enum->GetValueByIndex(2), 5);
    EXPECT_EQ(Enum->GetValueByIndex(3), 6);
    EXPECT_EQ(Utf8(Enum->GetNameStringByIndex(3)), "EObjTestShape_MAX");

    // Lookup ignores case and accepts the enum's own prefix. A prefix naming another enum fails
    // even though the entry part exists here, and a miss gives INDEX_NONE.
    const struct
    {
        const char* Name;
        int64 Value;
    } Lookups[] = {
        {"Shard", 1}, {"EObjTestShape::Shard", 1}, {"shard", 1}, {"Puff", 5}, {"EObjTestWide::Shard", INDEX_NONE}, {"Nope", INDEX_NONE},
    };
    for (const auto& Lookup : Lookups)
    {
        EXPECT_EQ(Enum->GetValueByNameString(FString(Lookup.Name)), Lookup.Value) << Lookup.Name;
    }
    EXPECT_EQ(Utf8(Enum->GetNameStringByValue(5)), "Puff");
    EXPECT_EQ(Utf8(Enum->GetNameByValue(5).ToString()), "EObjTestShape::Puff");
    // 4 lies in the gap between Shard and Puff. An unnamed value gives an empty string, not the
    // nearest entry.
    EXPECT_EQ(Utf8(Enum->GetNameStringByValue(4)), "");
    EXPECT_EQ(Utf8(UEnum::GetValueAsString(EObjTestShape::Shard)), "EObjTestShape::Shard");
    // Shard was registered with a display name of its own; Spark has none and falls back to its
    // entry name.
    EXPECT_EQ(Utf8(Enum->GetDisplayNameTextByValue(1).ToString()), "Éclat");
    EXPECT_EQ(Utf8(Enum->GetDisplayNameTextByValue(0).ToString()), "Spark");
    EXPECT_EQ(ZE::FindEnumByName(FString(TEXT("EObjTestShape"))), Enum);

    UEnum* Wide = StaticEnum<EObjTestWide>();
    EXPECT_EQ(Wide->GetValueByNameString(FString(TEXT("Low"))), -2);
    // Low and High take indices 0 and 1, so index 2 is the generated maximum, 40000 plus 1.
    EXPECT_EQ(Wide->GetValueByIndex(2), 40001);
}

// ---- Functions ----

TEST_F(Reflection, ProcessEventCallsByNameWithParametersAndReturnValue)
{
    auto* Thing = NewObject<UObjTestThing>(Package);
    UFunction* Function = Thing->FindFunction(FName(TEXT("AddHealth")));
    ASSERT_NE(Function, nullptr);
    // The return value counts as a parameter here: two arguments and one result make three.
    EXPECT_EQ(Function->NumParms, 3);
    // 0xFFFF is the offset of a function that returns nothing, as the check on Split below shows.
    ASSERT_NE(Function->ReturnValueOffset, 0xFFFF);
    FProperty* Return = Function->GetReturnProperty();
    ASSERT_NE(Return, nullptr);
    EXPECT_TRUE(Return->HasAllPropertyFlags(CPF_Parm | CPF_OutParm | CPF_ReturnParm));
    EXPECT_EQ(Return->GetOffset_ForUFunction(), Function->ReturnValueOffset);
    EXPECT_NE(CastField<FStrProperty>(Function->FindPropertyByName(FName(TEXT("Param1")))), nullptr);

    FParmsBlock Parms(Function);
    // Arguments are written into the block and the result is read from the same block after the
    // call. Health starts at 10, so adding 5 must give 15 both in the block and on the object.
    Parms.Param<int32>("Param0") = 5;
    Parms.Param<FString>("Param1") = TEXT("potion");
    Thing->ProcessEvent(Function, Parms.Get());
    EXPECT_EQ(Parms.Param<int32>("ReturnValue"), 15);
    EXPECT_EQ(Thing->Health, 15);
    EXPECT_EQ(Utf8(Thing->LastWhy), "potion");

    EXPECT_EQ(Thing->FindFunction(FName(TEXT("NoSuchFunction"))), nullptr);
}

TEST_F(Reflection, TypedInvokeMatchesTheRegisteredSignature)
{
    auto* Thing = NewObject<UObjTestThing>(Package);
    UFunction* Function = Thing->FindFunction(FName(TEXT("AddHealth")));
    ASSERT_NE(Function, nullptr);
    // This list leaves out the return type, so it holds 2 entries where NumParms says 3.
    ASSERT_EQ(Function->ZE_ParamTypes().Num(), 2);
    EXPECT_EQ(*Function->ZE_ParamTypes()[0], typeid(int32));
    // The parameter is declared as a const reference, but typeid ignores references and top-level
    // const, so it compares equal to plain FString.
    EXPECT_EQ(*Function->ZE_ParamTypes()[1], typeid(FString));
    EXPECT_EQ(*Function->ZE_ReturnType(), typeid(int32));

    int32 Amount = 2;
    FString Why = TEXT("typed");
    // The typed path takes the address of each argument in declared order instead of a parameter
    // block. Since void pointers carry no type, the variables must have exactly the types checked
    // above.
    void* Args[] = {&Amount, &Why};
    int32 Result = 0;
    Function->ZE_Invoke(Thing, Args, &Result);
    EXPECT_EQ(Result, 12);
    // A null result pointer discards the return value but the call still runs. Health goes from 10
    // to 12 in the first call and to 14 here.
    Function->ZE_Invoke(Thing, Args, nullptr);
    EXPECT_EQ(Thing->Health, 14);

    UFunction* Describe = Thing->FindFunction(FName(TEXT("Describe")));
    EXPECT_EQ(*Describe->ZE_ReturnType(), typeid(FString));
    EXPECT_TRUE(Describe->ZE_ParamTypes().IsEmpty());
    EXPECT_TRUE(Describe->HasAnyFunctionFlags(FUNC_Const));
}

TEST_F(Reflection, FunctionsAreInheritedAndDispatchVirtually)
{
    auto* Child = NewObject<UObjTestThingChild>(Package);
    UFunction* Describe = Child->FindFunction(FName(TEXT("Describe")));
    ASSERT_NE(Describe, nullptr);
    // The function belongs to the parent because the override is not registered separately. The
    // text "child thing" below therefore proves that invoking it still dispatches virtually.
    EXPECT_EQ(Describe->GetOwnerClass(), UObjTestThing::StaticClass());
    FString Result;
    Describe->ZE_Invoke(Child, nullptr, &Result);
    EXPECT_EQ(Utf8(Result), "child thing");
}

TEST_F(Reflection, OutParametersAndStaticFunctionsGoThroughTheBlock)
{
    auto* Thing = NewObject<UObjTestThing>(Package);
    UFunction* Split = Thing->FindFunction(FName(TEXT("Split")));
    ASSERT_NE(Split, nullptr);
    EXPECT_TRUE(Split->HasAnyFunctionFlags(FUNC_HasOutParms));
    EXPECT_EQ(Split->ReturnValueOffset, 0xFFFF);
    // A non-const reference carries both flags, which tells a caller to read the slot back after
    // the call. Param0 is passed by value and must not have the out flag.
    EXPECT_TRUE(Split->FindPropertyByName(FName(TEXT("Param1")))->HasAllPropertyFlags(CPF_OutParm | CPF_ReferenceParm));
    EXPECT_FALSE(Split->FindPropertyByName(FName(TEXT("Param0")))->HasAnyPropertyFlags(CPF_OutParm));
    FParmsBlock Parms(Split);
    Parms.Param<int32>("Param0") = 7;
    Thing->ProcessEvent(Split, Parms.Get());
    // Integer division drops the remainder, so half of 7 is 3. The result is read from the block,
    // which shows that the out reference was written back there.
    EXPECT_EQ(Parms.Param<int32>("Param1"), 3);
    EXPECT_EQ(Utf8(Parms.Param<FString>("Param2")), "7");

    UFunction* Twice = UObjTestThing::StaticClass()->FindFunctionByName(FName(TEXT("Twice")));
    ASSERT_NE(Twice, nullptr);
    EXPECT_TRUE(Twice->HasAnyFunctionFlags(FUNC_Static));
    int32 Value = 21;
    void* Args[] = {&Value};
    int32 Result = 0;
    // A static function needs no object, so null stands in for the instance.
    Twice->ZE_Invoke(nullptr, Args, &Result);
    EXPECT_EQ(Result, 42);
}

// ---- The property table ----

TEST_F(Reflection, PropertyKindsAreDeducedFromMemberTypes)
{
    // Pairs a member with the exact property class its C++ type should yield. The comparison uses
    // GetClass, so a base or derived property kind does not count as a match.
    const struct
    {
        const char* Name;
        FFieldClass* Kind;
    } Cases[] = {
        {"Hard", FObjectProperty::StaticClass()},
        {"Raw", FObjectProperty::StaticClass()},
        {"Weak", FWeakObjectProperty::StaticClass()},
        {"Array", FArrayProperty::StaticClass()},
        {"ByName", FMapProperty::StaticClass()},
        {"Set", FSetProperty::StaticClass()},
        {"Refs", FStructProperty::StaticClass()},
        {"ThingClass", FClassProperty::StaticClass()},
        {"SoftThing", FSoftObjectProperty::StaticClass()},
        {"SoftThingClass", FSoftClassProperty::StaticClass()},
        {"Caption", FTextProperty::StaticClass()},
        {"Precise", FDoubleProperty::StaticClass()},
        {"Big", FInt64Property::StaticClass()},
        {"Byte", FByteProperty::StaticClass()},
        {"Speed", FFloatProperty::StaticClass()},
    };
    for (const auto& Case : Cases)
    {
        FProperty* Property = HolderProperty(Case.Name);
        ASSERT_NE(Property, nullptr);
        EXPECT_EQ(Property->GetClass(), Case.Kind) << Case.Name;
    }
    EXPECT_EQ(CastField<FObjectProperty>(HolderProperty("Hard"))->PropertyClass, UObject::StaticClass());
    EXPECT_NE(CastField<FObjectProperty>(CastField<FArrayProperty>(HolderProperty("Array"))->Inner), nullptr);
    EXPECT_EQ(CastField<FStructProperty>(HolderProperty("Refs"))->Struct, FObjTestRefs::StaticStruct());
    EXPECT_EQ(CastField<FSoftObjectProperty>(HolderProperty("SoftThing"))->PropertyClass, UObjTestThing::StaticClass());
    // A soft class property keeps its allowed base in MetaClass, while the soft object property
    // checked above keeps its own in PropertyClass.
    EXPECT_EQ(CastField<FSoftClassProperty>(HolderProperty("SoftThingClass"))->MetaClass, UObjTestThing::StaticClass());
    // A plain uint8 and a uint8 enum share one property kind. The Enum pointer tells them apart:
    // null here, and set for Shape below.
    EXPECT_EQ(CastField<FByteProperty>(HolderProperty("Byte"))->Enum, nullptr);

    UScriptStruct* Record = FObjTestRecord::StaticStruct();
    EXPECT_EQ(CastField<FByteProperty>(Record->FindPropertyByName(FName(TEXT("Shape"))))->Enum, StaticEnum<EObjTestShape>());
    auto* Wide = CastField<FEnumProperty>(Record->FindPropertyByName(FName(TEXT("Wide"))));
    ASSERT_NE(Wide, nullptr);
    EXPECT_EQ(Wide->GetEnum(), StaticEnum<EObjTestWide>());
    EXPECT_NE(CastField<FIntProperty>(Wide->GetUnderlyingProperty()), nullptr);
    EXPECT_EQ(CastField<FStructProperty>(Record->FindPropertyByName(FName(TEXT("Offset"))))->Struct, TBaseStructure<FVector>::Get());
    EXPECT_TRUE(CastField<FNumericProperty>(HolderProperty("Precise"))->IsFloatingPoint());
}

TEST_F(Reflection, PropertiesAreFoundByAuthoredOrMemberNameWithMetadata)
{
    FProperty* Authored = HolderProperty("Time Of Day");
    ASSERT_NE(Authored, nullptr);
    EXPECT_EQ(HolderProperty("TimeOfDay"), Authored);
    EXPECT_EQ(Utf8(Authored->GetAuthoredName()), "Time Of Day");
    EXPECT_TRUE(Authored->HasAnyPropertyFlags(CPF_Config));
    EXPECT_EQ(Utf8(HolderProperty("Speed")->GetDisplayNameText().ToString()), "Vitesse");
    EXPECT_EQ(Utf8(HolderProperty("Big")->GetDisplayNameText().ToString()), "Big");
    EXPECT_EQ(FindFProperty<FFloatProperty>(UObjTestHolder::StaticClass(), FName(TEXT("Speed"))), HolderProperty("Speed"));
    // The name exists but the property is a float, so asking for an int property gives null
    // instead of a wrongly typed pointer.
    EXPECT_EQ(FindFProperty<FIntProperty>(UObjTestHolder::StaticClass(), FName(TEXT("Speed"))), nullptr);

    std::vector<std::string> Names;
    for (TFieldIterator<FProperty> It(UObjTestThingChild::StaticClass()); It; ++It)
    {
        Names.push_back(Utf8(It->GetName()));
    }
    // Inherited properties come first, then the child's own. HealthAtPostInit and LastWhy are
    // ordinary members and must not appear.
    EXPECT_EQ(Names, (std::vector<std::string>{"Health", "Scratch", "Other", "Extra"}));
    EXPECT_TRUE(UObjTestThingChild::StaticClass()->FindPropertyByName(FName(TEXT("Scratch")))->HasAnyPropertyFlags(CPF_Transient));
}

// A table built only when the test below asks, so a name of another spelling surely exists first.
struct FSpellingProbe
{
    int32 ComboCount = 0;
    float TimeOfDusk = 0.f;
};

void DescribeSpellingProbe(ZE::Private::TReflectBuilder<FSpellingProbe>& Builder)
{
    Builder.Property(&FSpellingProbe::ComboCount, "ComboCount");
    Builder.Property(&FSpellingProbe::TimeOfDusk, "TimeOfDusk", CPF_Config, "Time Of Dusk");
}

TEST_F(Reflection, PropertiesKeepTheirRegisteredSpellingWhateverNamesCameFirst)
{
    // FName compares without regard to case and keeps the first spelling it meets. These names
    // must exist before the table is built on the next line, or the test would not cover a clash
    // of spellings.
    const FName Earlier[] = {FName(TEXT("combocount")), FName(TEXT("TIME OF DUSK"))};
    // Static, so running the test again in the same process reuses the struct instead of building
    // a second one.
    static UScriptStruct* const Probe = ZE::Private::MakeNativeStruct<FSpellingProbe>("FSpellingProbe", &DescribeSpellingProbe);
    const FProperty* Count = Probe->FindPropertyByName(Earlier[0]);
    const FProperty* Dusk = Probe->FindPropertyByName(Earlier[1]);
    ASSERT_NE(Count, nullptr);
    ASSERT_NE(Dusk, nullptr);
    EXPECT_EQ(Utf8(Count->GetName()), "ComboCount");
    EXPECT_EQ(Utf8(Dusk->GetName()), "Time Of Dusk");
    EXPECT_EQ(Utf8(Dusk->GetAuthoredName()), "Time Of Dusk");
    EXPECT_EQ(Utf8(Earlier[0].ToString()), "combocount") << "the name itself keeps its first spelling";
}

TEST_F(Reflection, ConfigClassFollowsPropertiesAddedAfterItWasAsked)
{
    // Every construction asks; the answer is kept, so a table that grows must drop it.
    UClass* Class = ZE::CreateBlueprintClass(UObjTestThing::StaticClass(), Package, FName(TEXT("ObjTestLateConfig")));
    // This first question makes the class store the answer false. Without it, the check after the
    // addition would pass even if growing the table did not drop the stored answer.
    EXPECT_FALSE(Class->ZE_IsConfigClass());
    ZE::Private::TReflectBuilder<UObjTestThing>(Class).Property(&UObjTestThing::HealthAtPostInit, "HealthAtPostInit", CPF_Config);
    EXPECT_TRUE(Class->ZE_IsConfigClass());
    EXPECT_FALSE(UObjTestThing::StaticClass()->ZE_IsConfigClass());
}

TEST_F(Reflection, GenericHelpersEditContainersEnumsAndReferences)
{
    auto* Holder = NewObject<UObjTestHolder>(Package);
    UScriptStruct* RecordStruct = FObjTestRecord::StaticStruct();
    // Points into the holder itself, so edits made through the generic helpers below show up in
    // the typed members of Holder->Record.
    void* Record = HolderProperty("Record")->ContainerPtrToValuePtr<void>(Holder);

    auto* Numbers = CastField<FArrayProperty>(RecordStruct->FindPropertyByName(FName(TEXT("Numbers"))));
    FScriptArrayHelper Array(Numbers, Numbers->ContainerPtrToValuePtr<void>(Record));
    // The array starts empty, so the new element has index 0. It receives 12, and growing to 3
    // fills the rest with zeros, giving 12, 0, 0.
    const int32 Index = Array.AddValue();
    CastField<FNumericProperty>(Numbers->Inner)->SetIntPropertyValue(Array.GetRawPtr(Index), int64(12));
    Array.Resize(3);
    EXPECT_EQ(Holder->Record.Numbers, (TArray<int32>{12, 0, 0}));

    auto* ByName = CastField<FMapProperty>(RecordStruct->FindPropertyByName(FName(TEXT("ShapeByName"))));
    FScriptMapHelper Map(ByName, ByName->ContainerPtrToValuePtr<void>(Record));
    const FName Key(TEXT("Z"));
    // Takes the key by address and returns the address of the value stored in the map. Nothing is
    // added to the map between here and the last use of Value, so the pointer stays usable.
    void* Value = Map.FindOrAdd(&Key);
    EXPECT_TRUE(ZE::SetEnumPropertyByName(ByName->ValueProp, Value, FString(TEXT("EObjTestShape::Puff"))));
    // An unknown entry name is reported as false and must not disturb the value, which is why the
    // map still holds Puff afterwards.
    EXPECT_FALSE(ZE::SetEnumPropertyByName(ByName->ValueProp, Value, FString(TEXT("Bogus"))));
    EXPECT_EQ(Holder->Record.ShapeByName.FindRef(Key), EObjTestShape::Puff);

    auto* Words = CastField<FSetProperty>(RecordStruct->FindPropertyByName(FName(TEXT("Words"))));
    FScriptSetHelper Set(Words, Words->ContainerPtrToValuePtr<void>(Record));
    // Holds one element of the set's type, built through the element property, so generic code can
    // fill it before offering it to the set.
    ZE::FScopedPropertyValue Word(Words->ElementProp);
    *static_cast<FString*>(Word.Get()) = TEXT("hello");
    EXPECT_TRUE(Set.AddElement(Word.Get()));
    // The same value is offered twice. The second call returns false and the count stays at 1.
    EXPECT_FALSE(Set.AddElement(Word.Get()));
    EXPECT_EQ(Set.Num(), 1);
    EXPECT_TRUE(Holder->Record.Words.Contains(FString(TEXT("hello"))));

    auto* Hard = CastField<FObjectPropertyBase>(HolderProperty("Hard"));
    auto* Thing = NewObject<UObjTestThing>(Package);
    Hard->SetObjectPropertyValue_InContainer(Holder, Thing);
    EXPECT_EQ(Holder->Hard, Thing);
    auto* Soft = CastField<FSoftObjectProperty>(HolderProperty("SoftThing"));
    Soft->SetObjectPropertyValue_InContainer(Holder, NewObject<UObjTestOtherThing>(Package));
    EXPECT_TRUE(Holder->SoftThing.IsNull()) << "an object of the wrong class is refused";
    // This call expects the address of the value, not of the holder, hence the conversion. The
    // InContainer calls above do that step themselves.
    Soft->SetSoftObjectPath(Soft->ContainerPtrToValuePtr<void>(Holder), FSoftObjectPath(Thing));
    EXPECT_EQ(Holder->SoftThing.Get(), Thing);
}

TEST_F(Reflection, DerivedStructsCarryTheirBaseMembersFirst)
{
    UScriptStruct* Derived = FObjTestDerivedInner::StaticStruct();
    EXPECT_TRUE(Derived->IsChildOf(FObjTestInner::StaticStruct()));
    EXPECT_EQ(Derived->GetSuperStruct(), FObjTestInner::StaticStruct());
    EXPECT_EQ(Derived->GetStructureSize(), int32(sizeof(FObjTestDerivedInner)));
    FObjTestDerivedInner Value;
    Value.X = 1;
    Value.Y = 2;
    Value.Z = 3;
    // Export appends to the string it is given. The three members write 1, 2 and 3 into the same
    // text, so "123" confirms both their order and their offsets.
    FString Text;
    std::vector<std::string> Names;
    for (FProperty* Member : TFieldIterator<FProperty>(Derived))
    {
        Names.push_back(Utf8(Member->GetName()));
        Member->ExportTextItem_Direct(Text, Member->ContainerPtrToValuePtr<void>(&Value), nullptr, nullptr, PPF_None);
    }
    EXPECT_EQ(Names, (std::vector<std::string>{"X", "Y", "Z"}));
    EXPECT_EQ(Utf8(Text), "123");
}

// ---- Text form ----

TEST_F(Reflection, StructTextRoundTripsWithContainersEnumsAndQuotes)
{
    // The members are set to something other than their defaults. One that got lost in the text
    // would come back as its default and fail the comparison at the end.
    FObjTestRecord Record;
    Record.Count = -3;
    Record.Scale = 0.25f;
    Record.bEnabled = true;
    Record.Tag = FName(TEXT("Hello World"));
    Record.Label = TEXT("say \"hi\", (ok)");
    Record.Shape = EObjTestShape::Puff;
    Record.Wide = EObjTestWide::High;
    Record.Inner = {1, 2};
    Record.Numbers = {1, 2, 3};
    Record.Points = {FObjTestInner{1, 2}, FObjTestInner{3, 4}};
    Record.ShapeByName.Add(FName(TEXT("KeyAlpha")), EObjTestShape::Shard);
    // The space forces quotes around this key in the text, whereas KeyAlpha is written bare. The
    // two keys cover both forms.
    Record.ShapeByName.Add(FName(TEXT("B C")), EObjTestShape::Puff);
    Record.Words = {FString(TEXT("x")), FString(TEXT("y z"))};
    Record.Offset = FVector(1, 2.5, -3);

    FProperty* Property = HolderProperty("Record");
    FString Text;
    // The Direct calls take the address of the value, so a record on the stack works although the
    // property belongs to UObjTestHolder.
    Property->ExportTextItem_Direct(Text, &Record, nullptr, nullptr, PPF_None);
    const std::string Exported = Utf8(Text);
    for (const char* Piece : {"Count=-3", "Scale=0.250000", "bEnabled=True", "Tag=\"Hello World\"", "Shape=Puff", "Wide=High",
                              "Inner=(X=1,Y=2)", "Numbers=(1,2,3)", "Points=((X=1,Y=2),(X=3,Y=4))",
                              "ShapeByName=((KeyAlpha,Shard),(\"B C\",Puff))", "Label=\"say \\\"hi\\\", (ok)\""})
    {
        // Searching for pieces leaves the order of members open. Words and Offset are not among
        // the pieces and are covered by the round trip alone.
        EXPECT_NE(Exported.find(Piece), std::string::npos) << Piece << " in " << Exported;
    }

    FObjTestRecord Back;
    // Import returns the position after the last character it read, or null on failure. Finding
    // the terminator there shows that the whole text was used.
    const TCHAR* End = Property->ImportText_Direct(*Text, &Back, nullptr, PPF_None);
    ASSERT_NE(End, nullptr) << Exported;
    EXPECT_EQ(*End, u'\0');
    EXPECT_TRUE(Property->Identical(&Record, &Back)) << Exported;
    EXPECT_EQ(Utf8(Back.Label), "say \"hi\", (ok)");
    EXPECT_EQ(Back.ShapeByName.FindRef(FName(TEXT("B C"))), EObjTestShape::Puff);
    EXPECT_EQ(Back.Offset.Y, 2.5);
}

TEST_F(Reflection, TextImportRefusesWhatIsNotAValue)
{
    FProperty* Property = HolderProperty("Record");
    // In order: an unknown member, an unknown enum entry, a missing closing bracket, no brackets
    // at all, an inner list closed but not the outer one, and a word that is not a boolean.
    for (const char* Bad : {"(Count=1,Nope=2)", "(Shape=Bogus)", "(Count=1", "Count=1", "(Numbers=(1,2)", "(bEnabled=maybe)"})
    {
        // A new record for each text, so nothing written before a failure can carry over to the
        // next one.
        FObjTestRecord Value;
        EXPECT_EQ(Property->ImportText_Direct(*FString(Bad), &Value, nullptr, PPF_None), nullptr) << Bad;
    }
    // Members left out keep their values; spaces are allowed around the parts.
    FObjTestRecord Value;
    Value.Count = 4;
    ASSERT_NE(Property->ImportText_Direct(TEXT("( Scale = 2 , Shape = EObjTestShape::Shard )"), &Value, nullptr, PPF_None), nullptr);
    EXPECT_EQ(Value.Count, 4);
    EXPECT_EQ(Value.Scale, 2.f);
    EXPECT_EQ(Value.Shape, EObjTestShape::Shard);
}

TEST_F(Reflection, NumbersReadOnlyNumeralsAndTheWordsTheyExportTo)
{
    // Marks a case that must fail. It works because no case expects this number as a real result,
    // so it must not be used as one in a new row.
    const double Refused = -12345.0;
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const double Inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* Property;
        const char* Text;
        double Expected; // Refused: the text is not a value and the member keeps its value
    } Cases[] = {
        {"Big", "12", 12},
        {"Big", "-3", -3},
        {"Big", "none", Refused},
        {"Big", "nope", Refused},
        {"Big", "Idle", Refused},
        {"Big", "inf", Refused},
        {"Byte", "nan", Refused},
        {"Precise", "1e3", 1000},
        {"Precise", "inf", Inf},
        {"Precise", "-inf", -Inf},
        {"Precise", "nan", NaN},
        {"Precise", "none", Refused},
        {"Precise", "infinity", Refused},
        {"Precise", "Inf", Refused},
        {"Precise", "NaN", Refused},
        {"Time Of Day", "0.25f", 0.25},
        {"Time Of Day", "inf", Inf},
        {"Time Of Day", "normal", Refused},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(std::string(Case.Property) + " = " + Case.Text);
        auto* Numeric = CastField<FNumericProperty>(HolderProperty(Case.Property));
        ASSERT_NE(Numeric, nullptr);
        auto* Holder = NewObject<UObjTestHolder>(Package);
        void* Value = Numeric->ContainerPtrToValuePtr<void>(Holder);
        // A known value that no case expects. After a refusal it must still be 7, and after a
        // successful read it must have been replaced.
        Numeric->SetIntPropertyValue(Value, int64(7));
        const bool bRead = Numeric->ImportText_Direct(*FString(Case.Text), Value, nullptr, PPF_None) != nullptr;
        // NaN differs from every number, so the NaN case counts as expected to succeed without
        // special handling.
        EXPECT_EQ(bRead, Case.Expected != Refused);
        const double Read =
            Numeric->IsFloatingPoint() ? Numeric->GetFloatingPointPropertyValue(Value) : double(Numeric->GetSignedIntPropertyValue(Value));
        if (!bRead)
        {
            EXPECT_EQ(Read, 7.0);
        }
        else if (std::isnan(Case.Expected))
        {
            // NaN is not equal to itself, so an equality check would fail here even after a
            // correct read.
            EXPECT_TRUE(std::isnan(Read));
        }
        else
        {
            EXPECT_EQ(Read, Case.Expected);
        }
        // The infinities and NaN must export as exactly the word that was read, including the sign
        // of "-inf". This keeps the accepted words and the written words the same.
        if (bRead && !std::isfinite(Case.Expected))
        {
            FString Exported;
            Numeric->ExportTextItem_Direct(Exported, Value, nullptr, nullptr, PPF_None);
            EXPECT_EQ(Utf8(Exported), Case.Text) << "the word reads back as written";
        }
    }

    const FProperty* Pace = FObjTestPaced::StaticStruct()->FindPropertyByName(FName(TEXT("Pace")));
    ASSERT_NE(Pace, nullptr);
    // Idle and Normal start with the same letters as inf and nan, so this guards against a number
    // parser claiming them. The text "1" shows that an enum also accepts a numeral, here the value
    // of Normal.
    for (const auto& [Text, Expected] :
         {std::pair{"Idle", EObjTestPace::Idle}, std::pair{"Normal", EObjTestPace::Normal}, std::pair{"1", EObjTestPace::Normal}})
    {
        // Starts at an entry that none of the texts name, so an import that succeeds without
        // writing is noticed.
        EObjTestPace Value = EObjTestPace::Sprint;
        EXPECT_NE(Pace->ImportText_Direct(*FString(Text), &Value, nullptr, PPF_None), nullptr) << Text;
        EXPECT_EQ(Value, Expected) << Text;
    }
}

TEST_F(Reflection, ReferencesAndTextsUseTheirTextForms)
{
    auto* Holder = NewObject<UObjTestHolder>(Package);
    auto* Target = NewObject<UObjTestThing>(Package, FName(TEXT("Target")));
    Holder->Hard = Target;
    Holder->ThingClass = UObjTestThingChild::StaticClass();
    Holder->Caption = NSLOCTEXT("Menu", "Play", "Jouer");

    const struct
    {
        const char* Name;
        std::string Expected;
    } Exports[] = {
        {"Hard", Utf8(Target->GetPathName())},
        {"Raw", "None"},
        {"ThingClass", "/Script/Zimble.ObjTestThingChild"},
        {"Caption", "NSLOCTEXT(\"Menu\", \"Play\", \"Jouer\")"},
    };
    for (const auto& Case : Exports)
    {
        FString Text;
        HolderProperty(Case.Name)->ExportText_InContainer(0, Text, Holder, nullptr, nullptr, PPF_None);
        EXPECT_EQ(Utf8(Text), Case.Expected) << Case.Name;
    }

    // Starts without any of the values set on Holder, so what the comparison finds equal must have
    // come through the text.
    auto* Copy = NewObject<UObjTestHolder>(Package);
    for (const char* Name : {"Hard", "ThingClass", "Caption"})
    {
        FString Text;
        FProperty* Property = HolderProperty(Name);
        Property->ExportText_InContainer(0, Text, Holder, nullptr, nullptr, PPF_None);
        EXPECT_NE(Property->ImportText_InContainer(*Text, Copy, nullptr, PPF_None), nullptr) << Name;
        EXPECT_TRUE(Property->Identical_InContainer(Holder, Copy)) << Name;
    }
    EXPECT_EQ(Copy->Hard, Target);
    // Checks the key because the visible string alone would match even if the text had come back
    // without its localisation identity.
    EXPECT_EQ(Utf8(FTextInspector::GetKey(Copy->Caption).GetValue()), "Play");
    EXPECT_EQ(HolderProperty("ThingClass")->ImportText_InContainer(TEXT("/Script/Zimble.ObjTestOtherThing"), Copy, nullptr, PPF_None),
              nullptr)
        << "a class outside the base is refused";
    // None is a valid value, so the import succeeds and clears the reference, which pointed at
    // Target until now. A null return would mean failure instead.
    EXPECT_NE(HolderProperty("Hard")->ImportText_InContainer(TEXT("None"), Copy, nullptr, PPF_None), nullptr);
    EXPECT_EQ(Copy->Hard, nullptr);
}
