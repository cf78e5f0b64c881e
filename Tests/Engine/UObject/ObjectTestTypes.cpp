/*
 * Defines the reflected objects, structs and enums that the object tests work on, and lists which
 * of their members reflection knows. Constructors and PostInitProperties leave traces, either as
 * log lines or as a copy of a value taken at that moment, so tests can check the order of the
 * construction steps. The flags in the property lists matter as much as the members, because they
 * decide what is copied, shared or left out. The log is shared by the whole program, so a test
 * clears it before the part it measures.
 */
#include "ObjectTestTypes.h"

// Created on the first call, so it is ready even for an object constructed early in the program's
// start.
std::vector<std::string>& ObjTestLog()
{
    static std::vector<std::string> Log;
    return Log;
}

ZE_ENUM(EObjTestShape, Spark, Shard, Puff)
ZE_ENUM_DISPLAY(EObjTestShape, Shard, "Éclat")
ZE_ENUM(EObjTestWide, Low, High)

ZE_BEGIN_REFLECT_STRUCT(FObjTestInner)
ZE_PROPERTY(X)
ZE_PROPERTY(Y)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_STRUCT(FObjTestDerivedInner)
ZE_PROPERTY(Z)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_STRUCT(FObjTestRecord)
ZE_PROPERTY(Count)
ZE_PROPERTY(Scale)
ZE_PROPERTY(bEnabled)
ZE_PROPERTY(Tag)
ZE_PROPERTY(Label)
ZE_PROPERTY(Shape)
ZE_PROPERTY(Wide)
ZE_PROPERTY(Inner)
ZE_PROPERTY(Numbers)
ZE_PROPERTY(Points)
ZE_PROPERTY(ShapeByName)
ZE_PROPERTY(Words)
ZE_PROPERTY(Offset)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_STRUCT(FObjTestRefs)
ZE_PROPERTY(Target)
ZE_PROPERTY(List)
ZE_END_REFLECT()

UObjTestThing::UObjTestThing()
{
    // The object's name must already be set while its constructor runs, as the tests expect it in
    // this line.
    ObjTestLog().push_back("ctor " + ZE::ToUtf8(GetName()));
}

void UObjTestThing::PostInitProperties()
{
    Super::PostInitProperties();
    // Freezes the value as it stands in this step. A later change to Health leaves it alone, so it
    // shows what had been copied by then.
    HealthAtPostInit = Health;
    ObjTestLog().push_back("postinit " + ZE::ToUtf8(GetName()));
}

int32 UObjTestThing::AddHealth(int32 Amount, const FString& Why)
{
    Health += Amount;
    LastWhy = Why;
    return Health;
}

FString UObjTestThing::Describe() const
{
    return FString(TEXT("thing"));
}

// Returns its results through two reference parameters. Halving is integer division, so 7 gives 3
// and the text "7".
void UObjTestThing::Split(int32 Value, int32& OutHalf, FString& OutText)
{
    OutHalf = Value / 2;
    OutText = FString::FromInt(Value);
}

int32 UObjTestThing::Twice(int32 Value)
{
    return Value * 2;
}

// HealthAtPostInit and LastWhy are not listed, so reflection does not see them. Scratch is listed
// but marked transient.
ZE_BEGIN_REFLECT(UObjTestThing, nullptr, CLASS_None)
ZE_PROPERTY(Health)
ZE_PROPERTY_EX(Scratch, CPF_Transient, "")
ZE_PROPERTY(Other)
ZE_FUNCTION(AddHealth)
ZE_FUNCTION(Describe)
ZE_FUNCTION(Split)
ZE_FUNCTION(Twice)
ZE_END_REFLECT()

FString UObjTestThingChild::Describe() const
{
    return FString(TEXT("child thing"));
}

ZE_BEGIN_REFLECT(UObjTestThingChild, nullptr, CLASS_None)
ZE_PROPERTY(Extra)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UObjTestOtherThing, nullptr, CLASS_None)
ZE_END_REFLECT()

UObjTestSettings::UObjTestSettings()
{
    ObjTestLog().push_back("settings ctor " + ZE::ToUtf8(GetName()));
}

void UObjTestSettings::PostInitProperties()
{
    Super::PostInitProperties();
    // Shows whether config values had arrived by the time of this call.
    VolumeAtPostInit = Volume;
}

// Only Volume carries the config flag. NotConfig is the counterpart that must not follow the
// defaults of the native class.
ZE_BEGIN_REFLECT(UObjTestSettings, "Game", CLASS_None)
ZE_PROPERTY_EX(Volume, CPF_Config, "")
ZE_PROPERTY(NotConfig)
ZE_END_REFLECT()

UObjTestPart::UObjTestPart() = default;

void UObjTestPart::PostInitProperties()
{
    Super::PostInitProperties();
    SizeAtPostInit = Size;
}

ZE_BEGIN_REFLECT(UObjTestPart, nullptr, CLASS_None)
ZE_PROPERTY(Size)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UObjTestBigPart, nullptr, CLASS_None)
ZE_END_REFLECT()

UObjTestOwner::UObjTestOwner(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
    // UObjTestBigOwner refers to both subobjects by these texts when it replaces one and drops the
    // other, so a renamed text has to change there too.
    Part = CreateDefaultSubobject<UObjTestPart>(TEXT("Part"));
    OptionalPart = CreateDefaultSubobject<UObjTestPart>(TEXT("OptionalPart"));
}

// Inline, Shared and Cache differ in their flags on purpose: duplication gives Inline its own
// copy, keeps pointing to the same Shared object, and leaves the transient Cache behind.
ZE_BEGIN_REFLECT(UObjTestOwner, nullptr, CLASS_None)
ZE_PROPERTY(Part)
ZE_PROPERTY(OptionalPart)
ZE_PROPERTY(Level)
ZE_PROPERTY_EX(Inline, CPF_InstancedReference, "")
ZE_PROPERTY(Shared)
ZE_PROPERTY_EX(Cache, CPF_Transient, "")
ZE_END_REFLECT()

UObjTestBigOwner::UObjTestBigOwner(const FObjectInitializer& ObjectInitializer)
    : Super(ObjectInitializer.SetDefaultSubobjectClass<UObjTestBigPart>(TEXT("Part")).DoNotCreateDefaultSubobject(TEXT("OptionalPart")))
{
}

ZE_BEGIN_REFLECT(UObjTestBigOwner, nullptr, CLASS_None)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UObjTestHolder, nullptr, CLASS_None)
ZE_PROPERTY(Hard)
ZE_PROPERTY(Raw)
ZE_PROPERTY(Weak)
ZE_PROPERTY(Array)
ZE_PROPERTY(ByName)
ZE_PROPERTY(ByObject)
ZE_PROPERTY(Set)
ZE_PROPERTY(Refs)
ZE_PROPERTY(RefsList)
ZE_PROPERTY(ThingClass)
ZE_PROPERTY(SoftThing)
ZE_PROPERTY(SoftThingClass)
ZE_PROPERTY(Record)
ZE_PROPERTY(Caption)
ZE_PROPERTY(Precise)
ZE_PROPERTY(Big)
ZE_PROPERTY(Byte)
ZE_PROPERTY_EX(TimeOfDay, CPF_Config, "Time Of Day")
ZE_PROPERTY(Speed)
ZE_PROPERTY_META(Speed, "DisplayName", "Vitesse")
ZE_END_REFLECT()
