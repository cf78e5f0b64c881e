// Small reflected types and a temporary content root shared by the content tests.
#pragma once

#include "Core/Color.h"
#include "Core/Map.h"
#include "Core/Rotator.h"
#include "Core/Set.h"
#include "Core/StringConv.h"
#include "Core/Text.h"
#include "Core/Transform.h"
#include "Core/Vector.h"
#include "UObject/AssetRegistry.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/StreamableManager.h"
#include "UObject/SubclassOf.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

UENUM()
enum class EContentTestShape : uint8
{
    Cube,
    Sphere,
    Cone,
};

// The gap before Angry makes its position, 1, differ from its value, 7, so code that confuses the
// two fails the round trip.
UENUM()
enum class EContentTestMood : int32
{
    Calm,
    Angry = 7,
};

// Count and Weight have defaults other than zero, so a test can tell a member that kept its
// default from one that was zeroed: reading only Values into a slot must leave Count 1 and Weight
// 0.5.
USTRUCT()
struct FContentTestPoint
{
    GENERATED_BODY(FContentTestPoint)

    UPROPERTY()
    int32 Count = 1;
    UPROPERTY()
    float Weight = 0.5f;
    UPROPERTY()
    FName Tag;
};

// Nests a struct, an array and an enum, which gives errors a path of several steps, such as
// properties.Slot.Point.Bogus.
USTRUCT()
struct FContentTestSlot
{
    GENERATED_BODY(FContentTestSlot)

    UPROPERTY()
    FContentTestPoint Point;
    UPROPERTY()
    TArray<int32> Values;
    UPROPERTY()
    EContentTestShape Shape = EContentTestShape::Cube;
};

UCLASS()
class UContentTestMesh : public UObject
{
public:
    GENERATED_BODY(UContentTestMesh, UObject)

    UPROPERTY()
    float Size = 100.0f;
    UPROPERTY()
    FLinearColor Color = FLinearColor::White;
};

UCLASS(EditInlineNew)
class UContentTestModifier : public UObject
{
public:
    GENERATED_BODY(UContentTestModifier, UObject)

    UPROPERTY()
    float Amount = 0.0f;
};

// Derived from the type that the Modifier property declares, so tests can check that an inline
// object gets the class named in its JSON and not just the declared one.
UCLASS(EditInlineNew)
class UContentTestScaledModifier : public UContentTestModifier
{
public:
    GENERATED_BODY(UContentTestScaledModifier, UContentTestModifier)

    UPROPERTY()
    float Scale = 1.0f;
};

// Holds one property of each kind the JSON code is tested with. A new property needs its
// ZE_PROPERTY line in the .cpp file as well.
UCLASS()
class UContentTestData : public UObject
{
public:
    GENERATED_BODY(UContentTestData, UObject)

    UPROPERTY()
    int32 Count = 0;
    UPROPERTY()
    uint8 Small = 0;
    UPROPERTY()
    float Speed = 0.0f;
    UPROPERTY()
    double Precise = 0.0;
    UPROPERTY()
    bool bEnabled = false;
    UPROPERTY()
    FString Label;
    UPROPERTY()
    FName Id;
    UPROPERTY()
    FText Title;
    UPROPERTY()
    EContentTestShape Shape = EContentTestShape::Cube;
    UPROPERTY()
    EContentTestMood Mood = EContentTestMood::Calm;
    UPROPERTY()
    FVector Offset = FVector::ZeroVector;
    UPROPERTY()
    FRotator Turn = FRotator::ZeroRotator;
    UPROPERTY()
    FLinearColor Tint = FLinearColor::Black;
    UPROPERTY()
    FTransform Placement;
    UPROPERTY()
    FContentTestSlot Slot;
    UPROPERTY()
    TArray<FContentTestSlot> Slots;
    UPROPERTY()
    TSet<FName> Tags;
    UPROPERTY()
    TMap<FName, int32> Scores;
    UPROPERTY()
    TMap<EContentTestShape, FString> ByShape;
    // A vector cannot be a JSON object key, so this map is written as a list of pairs: (0, 0, 1)
    // mapped to 7 becomes [[[0, 0, 1], 7]].
    UPROPERTY()
    TMap<FVector, int32> ByOffset;
    UPROPERTY()
    TObjectPtr<UContentTestMesh> Mesh;
    UPROPERTY()
    TSoftObjectPtr<UContentTestMesh> LazyMesh;
    UPROPERTY()
    TSubclassOf<UContentTestMesh> MeshClass;
    UPROPERTY()
    FSoftObjectPath AnyPath;
    // Instanced objects are written inline with their class and name, and reading creates a new
    // object owned by the reader's target. Mesh above is written as a path instead, and both sides
    // share the object.
    UPROPERTY(Instanced)
    TObjectPtr<UContentTestModifier> Modifier;
    UPROPERTY(Instanced)
    TArray<TObjectPtr<UContentTestModifier>> Modifiers;
    // Same type as Modifier but without Instanced, so it is a plain reference.
    UPROPERTY()
    TObjectPtr<UContentTestModifier> SharedModifier;
    UPROPERTY()
    TObjectPtr<UContentTestData> Next;
    UPROPERTY(Transient)
    int32 Scratch = 0;

    // Neither a UPROPERTY nor registered, so it stays out of the JSON; it only counts PostLoad
    // calls on this object.
    int32 PostLoadCount = 0;
    void PostLoad() override
    {
        Super::PostLoad();
        ++PostLoadCount;
    }
};

// A native parent for blueprint files: defaults and a default subobject.
UCLASS()
class UContentTestPawn : public UObject
{
public:
    GENERATED_BODY(UContentTestPawn, UObject)

    UContentTestPawn() { Body = CreateDefaultSubobject<UContentTestMesh>(TEXT("Body")); }

    UPROPERTY()
    float Health = 100.0f;
    UPROPERTY()
    int32 Lives = 3;
    // Created by the constructor, so each pawn starts with a Body of its own before any content is
    // applied.
    UPROPERTY(VisibleAnywhere)
    TObjectPtr<UContentTestMesh> Body;
};

// A fresh content root per test; everything loaded is forgotten between tests.
class Content : public ::testing::Test
{
protected:
    // A test may call TearDown and then SetUp itself to start over halfway; each SetUp picks a new
    // Root.
    void SetUp() override;
    void TearDown() override;

    // Writes Content/<Relative> with the given text.
    void Write(std::string_view Relative, std::string_view Text) const;

    // One registry serves the whole process, which is why both SetUp and TearDown reset it.
    static ZE::FContentRegistry& Registry() { return ZE::FContentRegistry::Get(); }
    // The recorded errors, one per line, for failure messages.
    static FString ErrorText();

    std::filesystem::path Root;
};
