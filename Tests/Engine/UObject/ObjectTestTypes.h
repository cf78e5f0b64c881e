// Small reflected types the object-model tests build on: a class tree with config and
// subobjects, a struct with every container kind, an enum, and functions to call by name.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Class.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/SubclassOf.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/WeakObjectPtr.h"

#include <string>
#include <vector>

UENUM()
enum class EObjTestShape : uint8
{
    Spark,
    Shard,
    // The jump to 5 leaves 4 without a name, so lookups by value have a gap to miss. It also
    // separates index from value: Puff sits at index 2 but holds 5, and the generated _MAX entry
    // becomes 6.
    Puff = 5,
};

UENUM()
enum class EObjTestWide : int32
{
    Low = -2,
    // Too large for a byte, and Low is negative, so the enum needs its signed 32-bit base. A
    // property of this type reflects as an enum property over an int property, while EObjTestShape
    // reflects as a byte property that carries its enum.
    High = 40000,
};

// Filled by the test classes' constructors and PostInitProperties, in the order they run.
std::vector<std::string>& ObjTestLog();

USTRUCT()
struct FObjTestInner
{
    GENERATED_BODY(FObjTestInner)

    UPROPERTY()
    int32 X = 0;
    UPROPERTY()
    int32 Y = 0;
};

// Adds one member to a reflected base, so iterating the properties has to yield X and Y before Z.
USTRUCT()
struct FObjTestDerivedInner : public FObjTestInner
{
    GENERATED_BODY(FObjTestDerivedInner, FObjTestInner)

    UPROPERTY()
    int32 Z = 0;
};

USTRUCT()
struct FObjTestRecord
{
    GENERATED_BODY(FObjTestRecord)

    UPROPERTY()
    int32 Count = 0;
    UPROPERTY()
    float Scale = 1.f;
    UPROPERTY()
    bool bEnabled = false;
    UPROPERTY()
    FName Tag;
    UPROPERTY()
    FString Label;
    UPROPERTY()
    EObjTestShape Shape = EObjTestShape::Spark;
    UPROPERTY()
    EObjTestWide Wide = EObjTestWide::Low;
    UPROPERTY()
    FObjTestInner Inner;
    UPROPERTY()
    TArray<int32> Numbers;
    UPROPERTY()
    TArray<FObjTestInner> Points;
    UPROPERTY()
    TMap<FName, EObjTestShape> ShapeByName;
    UPROPERTY()
    TSet<FString> Words;
    UPROPERTY()
    FVector Offset = FVector::ZeroVector;
};

// References to other objects in every shape the purge must null.
USTRUCT()
struct FObjTestRefs
{
    GENERATED_BODY(FObjTestRefs)

    UPROPERTY()
    TObjectPtr<UObject> Target;
    UPROPERTY()
    TArray<TObjectPtr<UObject>> List;
};

UCLASS()
class UObjTestThing : public UObject
{
public:
    GENERATED_BODY(UObjTestThing, UObject)

    UObjTestThing();
    void PostInitProperties() override;

    UPROPERTY()
    int32 Health = 10;
    UPROPERTY(Transient)
    int32 Scratch = 0;
    UPROPERTY()
    TObjectPtr<UObject> Other;
    // The value PostInitProperties saw.
    int32 HealthAtPostInit = -1;

    // Reflection names parameters by position: Amount is Param0, Why is Param1 and the result is
    // ReturnValue. The tests rely on the new Health coming back, so 10 plus 5 returns 15, and on
    // Why being kept in LastWhy.
    UFUNCTION()
    int32 AddHealth(int32 Amount, const FString& Why);
    // Registered on this class alone. The child's override carries no UFUNCTION, so a lookup on
    // the child finds this function and the virtual call picks the body.
    UFUNCTION()
    virtual FString Describe() const;
    // The two non-const references are out parameters, so results travel back through Param1 and
    // Param2. Splitting 7 gives 3 and the text "7".
    UFUNCTION()
    void Split(int32 Value, int32& OutHalf, FString& OutText);
    UFUNCTION()
    static int32 Twice(int32 Value);

    // Not a property, so it must stay out of the list of reflected names that the tests compare
    // exactly.
    FString LastWhy;
};

UCLASS()
class UObjTestThingChild : public UObjTestThing
{
public:
    GENERATED_BODY(UObjTestThingChild, UObjTestThing)

    FString Describe() const override;

    UPROPERTY()
    FString Extra = TEXT("child");
};

// Shares nothing with UObjTestThing but UObject, which makes it the wrong class in tests of casts,
// class references and soft references.
UCLASS()
class UObjTestOtherThing : public UObject
{
public:
    GENERATED_BODY(UObjTestOtherThing, UObject)
};

UCLASS(config = Game)
class UObjTestSettings : public UObject
{
public:
    GENERATED_BODY(UObjTestSettings, UObject)

    UObjTestSettings();
    void PostInitProperties() override;

    UPROPERTY(config)
    int32 Volume = 5;
    UPROPERTY()
    int32 NotConfig = 1;
    // Starts at -1, which differs from the default Volume of 5, so a hook that never ran can be
    // told from one that saw the default.
    int32 VolumeAtPostInit = -1;
};

UCLASS()
class UObjTestPart : public UObject
{
public:
    GENERATED_BODY(UObjTestPart, UObject)

    UObjTestPart();
    void PostInitProperties() override;

    UPROPERTY()
    int32 Size = 1;
    int32 SizeAtPostInit = -1;
};

UCLASS()
class UObjTestBigPart : public UObjTestPart
{
public:
    GENERATED_BODY(UObjTestBigPart, UObjTestPart)
};

// Owns a default subobject and points at it, like an actor and its root component.
UCLASS()
class UObjTestOwner : public UObject
{
public:
    GENERATED_BODY(UObjTestOwner, UObject)

    UObjTestOwner(const FObjectInitializer& ObjectInitializer);

    UPROPERTY()
    TObjectPtr<UObjTestPart> Part;
    UPROPERTY()
    TObjectPtr<UObjTestPart> OptionalPart;
    UPROPERTY()
    int32 Level = 1;
    UPROPERTY(Instanced)
    TObjectPtr<UObjTestThing> Inline;
    UPROPERTY()
    TObjectPtr<UObjTestThing> Shared;
    UPROPERTY(Transient)
    int32 Cache = 0;
};

// Swaps the part for a bigger one and drops the optional one, as a derived actor would.
UCLASS()
class UObjTestBigOwner : public UObjTestOwner
{
public:
    GENERATED_BODY(UObjTestBigOwner, UObjTestOwner)
    UObjTestBigOwner(const FObjectInitializer& ObjectInitializer);
};

UCLASS()
class UObjTestHolder : public UObject
{
public:
    GENERATED_BODY(UObjTestHolder, UObject)

    UPROPERTY()
    TObjectPtr<UObject> Hard;
    // Reflects as the same property kind as the TObjectPtr above, so code that walks object
    // properties has to handle both forms.
    UPROPERTY()
    UObject* Raw = nullptr;
    UPROPERTY()
    TWeakObjectPtr<UObject> Weak;
    UPROPERTY()
    TArray<TObjectPtr<UObject>> Array;
    UPROPERTY()
    TMap<FName, TObjectPtr<UObject>> ByName;
    UPROPERTY()
    TMap<TObjectPtr<UObject>, int32> ByObject;
    UPROPERTY()
    TSet<UObject*> Set;
    UPROPERTY()
    FObjTestRefs Refs;
    // Puts references two levels down: an array of structs, each with a pointer and an array of
    // pointers of its own.
    UPROPERTY()
    TArray<FObjTestRefs> RefsList;
    UPROPERTY()
    TSubclassOf<UObjTestThing> ThingClass;
    UPROPERTY()
    TSoftObjectPtr<UObjTestThing> SoftThing;
    UPROPERTY()
    TSoftClassPtr<UObjTestThing> SoftThingClass;
    UPROPERTY()
    FObjTestRecord Record;
    UPROPERTY()
    FText Caption;
    UPROPERTY()
    double Precise = 0.0;
    UPROPERTY()
    int64 Big = 0;
    UPROPERTY()
    uint8 Byte = 0;
    // Registered under the authored name "Time Of Day" and flagged as config. Lookups by that name
    // and by the member name must reach the same property.
    UPROPERTY()
    float TimeOfDay = 0.f;
    UPROPERTY()
    float Speed = 1.f;
};
