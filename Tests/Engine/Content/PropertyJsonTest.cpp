/*
 * Checks how reflected properties are turned into JSON and back. One test sends a fully filled
 * object through export, print, parse and import, then exports it again; the table-driven ones
 * feed single values through ReadProperty and compare the field or the error that results. Reading
 * reports problems through the error list in the read context, so tests check that list as well as
 * the values. Numbers get tests of their own, because JSON, text import and the writer must agree
 * on what a field can hold.
 */
#include "UObject/PropertyJson.h"
#include "Engine/Content/ContentTestTypes.h"
#include "UObject/Casts.h"

#include <cmath>
#include <limits>
#include <string>

namespace
{
std::string U(const FString& S)
{
    return ZE::ToUtf8(S);
}

// Also builds the expected values, so comparisons are between JSON values and spacing in the
// literals does not matter. A parse failure fails the test but does not stop it.
ZE::FJsonValue Parse(std::string_view Text)
{
    ZE::FJsonValue Out;
    FString Error;
    EXPECT_TRUE(ZE::ParseJson(Text, Out, Error)) << U(Error);
    return Out;
}

// Reads {"<Name>": <Json>} into Object and returns the errors.
TArray<ZE::FContentError> ReadProperty(UObject* Object, const char* Name, std::string_view Json, bool bIgnoreUnknown = false)
{
    // The context only points at this list, so the list has to outlive the read. Object is changed
    // in place, and properties other than Name are not touched.
    TArray<ZE::FContentError> Errors;
    ZE::FJsonReadContext Context;
    Context.File = TEXT("test.json");
    Context.Errors = &Errors;
    Context.bIgnoreUnknownProperties = bIgnoreUnknown;
    ZE::FJsonValue Properties = ZE::FJsonValue::object();
    // Wrapping the value under its property name gives the reader the object it expects; errors
    // then name the field as properties.<Name>.
    Properties[Name] = Parse(Json);
    ZE::JsonToObjectProperties(Object, Properties, Context);
    return Errors;
}
} // namespace

// Gives the source values that differ from the defaults, checks the exported JSON, then rebuilds a
// second object from the printed text and compares the two.
TEST_F(Content, ExportedObjectsReadBackTheSame)
{
    // Mesh is exported as a path, so a real asset has to stand behind it for the import to find
    // the same object again.
    Write("Meshes/SM_Box.json", R"({"class": "ContentTestMesh"})");
    UContentTestMesh* Box = LoadObject<UContentTestMesh>(nullptr, TEXT("/Game/Meshes/SM_Box"));
    ASSERT_NE(Box, nullptr);

    UContentTestData* Source = NewObject<UContentTestData>(GetTransientPackage());
    Source->Count = -5;
    Source->Small = 250;
    Source->Speed = 0.1f;
    Source->Precise = 1.0 / 3.0;
    Source->bEnabled = true;
    Source->Label = TEXT("Guillemets « »");
    Source->Id = FName(TEXT("Chef"));
    Source->Title = NSLOCTEXT("Menu", "Quit", "Quitter");
    Source->Shape = EContentTestShape::Cone;
    Source->Mood = EContentTestMood::Angry;
    Source->Offset = FVector(1.5, 2, -3);
    Source->Turn = FRotator(10, 20, 30);
    Source->Tint = FLinearColor(0.1f, 0.2f, 0.3f, 0.4f);
    Source->Placement = FTransform(FRotator(0, 90, 0), FVector(1, 2, 3), FVector(2, 2, 2));
    Source->Slot.Point.Tag = FName(TEXT("Tagged"));
    Source->Slot.Values = TArray<int32>{3, 1, 2};
    Source->Slots.AddDefaulted(2);
    Source->Slots[1].Shape = EContentTestShape::Sphere;
    Source->Tags.Add(FName(TEXT("Z")));
    Source->Tags.Add(FName(TEXT("A")));
    Source->Scores.Add(FName(TEXT("Zed")), 3);
    Source->Scores.Add(FName(TEXT("Alpha")), 1);
    Source->ByShape.Add(EContentTestShape::Sphere, TEXT("round"));
    Source->ByOffset.Add(FVector(0, 0, 1), 7);
    Source->Mesh = Box;
    // No such file is written in this test. A soft reference carries only its path, so it must
    // survive the round trip without the asset.
    Source->LazyMesh = FSoftObjectPath(TEXT("/Game/Meshes/SM_Lazy.SM_Lazy"));
    Source->MeshClass = UContentTestMesh::StaticClass();
    // Owned by Source and of a class derived from the declared one, so the export has to record
    // the class for the copy to get its Scale back.
    UContentTestScaledModifier* Boost = NewObject<UContentTestScaledModifier>(Source, FName(TEXT("Boost")));
    Boost->Amount = 4.0f;
    Boost->Scale = 0.5f;
    Source->Modifier = Boost;
    Source->Modifiers.Add(NewObject<UContentTestModifier>(Source));
    Source->Modifiers[0]->Amount = -1.0f;
    // Differs from the default 0, so finding 0 in the copy shows that the value was not carried
    // over.
    Source->Scratch = 42;

    const ZE::FJsonValue Json = ZE::ObjectToJson(Source);
    const ZE::FJsonValue& Props = Json["properties"];
    EXPECT_EQ(Json["class"], "/Script/Zimble.ContentTestData");
    EXPECT_FALSE(Props.contains("Scratch")) << "transient properties stay out";
    // Widened to double, 0.1f is about 0.10000000149, which does not equal 0.1. The check passes
    // only if the writer picks the short decimal that still reads back to the same float.
    EXPECT_EQ(Props["Speed"], 0.1) << "floats print with the digits that read back to them";
    EXPECT_EQ(Props["Offset"], Parse("[1.5, 2, -3]"));
    EXPECT_EQ(Props["Turn"], Parse("[10, 20, 30]"));
    EXPECT_EQ(Props["Title"], Parse(R"({"ns": "Menu", "key": "Quit", "text": "Quitter"})"));
    EXPECT_EQ(Props["Shape"], "Cone");
    EXPECT_EQ(Props["Scores"], Parse(R"({"Zed": 3, "Alpha": 1})"));
    EXPECT_EQ(Props["ByOffset"], Parse("[[[0, 0, 1], 7]]")) << "keys that are not names make a list of pairs";
    EXPECT_EQ(Props["Mesh"], "/Game/Meshes/SM_Box.SM_Box");
    EXPECT_EQ(Props["MeshClass"], "/Script/Zimble.ContentTestMesh");
    EXPECT_EQ(Props["Modifier"]["class"], "/Script/Zimble.ContentTestScaledModifier");
    EXPECT_EQ(Props["Modifier"]["name"], "Boost");

    // Goes through printed text instead of reusing the JSON value, so number formatting and the
    // non-ASCII label are tested too.
    ZE::FJsonValue Reread = Parse(ZE::PrintJson(Json));
    TArray<ZE::FContentError> Errors;
    ZE::FJsonReadContext Context;
    Context.File = TEXT("save.json");
    Context.Errors = &Errors;
    UContentTestData* Copy =
        Cast<UContentTestData>(ZE::NewObjectFromJson(Reread, GetTransientPackage(), NAME_None, UContentTestData::StaticClass(), Context));
    // Stops here on null, since every check below uses Copy.
    ASSERT_NE(Copy, nullptr);
    EXPECT_TRUE(Errors.IsEmpty()) << (Errors.IsEmpty() ? "" : U(Errors[0].ToString()));

    EXPECT_EQ(Copy->Count, -5);
    EXPECT_EQ(Copy->Small, 250);
    EXPECT_EQ(Copy->Speed, 0.1f);
    EXPECT_EQ(Copy->Precise, 1.0 / 3.0);
    EXPECT_TRUE(Copy->bEnabled);
    EXPECT_EQ(U(Copy->Label), "Guillemets « »");
    EXPECT_EQ(Copy->Id, FName(TEXT("Chef")));
    // The key is compared because the visible string alone would not show whether the text kept
    // its localization identity.
    EXPECT_EQ(U(FTextInspector::GetKey(Copy->Title).GetValue()), "Quit");
    EXPECT_EQ(Copy->Shape, EContentTestShape::Cone);
    EXPECT_EQ(Copy->Mood, EContentTestMood::Angry);
    EXPECT_EQ(Copy->Offset, Source->Offset);
    EXPECT_EQ(Copy->Turn, Source->Turn);
    EXPECT_EQ(Copy->Tint, Source->Tint);
    // Uses Equals and not ==, as converting between angles and a quaternion can round.
    EXPECT_TRUE(Copy->Placement.GetRotation().Equals(Source->Placement.GetRotation()));
    EXPECT_EQ(Copy->Placement.GetLocation(), FVector(1, 2, 3));
    EXPECT_EQ(Copy->Slot.Point.Tag, FName(TEXT("Tagged")));
    EXPECT_EQ(Copy->Slot.Values, Source->Slot.Values);
    ASSERT_EQ(Copy->Slots.Num(), 2);
    EXPECT_EQ(Copy->Slots[1].Shape, EContentTestShape::Sphere);
    EXPECT_EQ(Copy->Tags.Num(), 2);
    EXPECT_EQ(Copy->Scores.FindRef(FName(TEXT("Alpha"))), 1);
    EXPECT_EQ(U(Copy->ByShape.FindRef(EContentTestShape::Sphere)), "round");
    EXPECT_EQ(Copy->ByOffset.FindRef(FVector(0, 0, 1)), 7);
    // A plain reference leads back to the very same object, unlike the instanced Modifier below.
    EXPECT_EQ(Copy->Mesh, Box);
    EXPECT_EQ(Copy->LazyMesh.ToSoftObjectPath(), Source->LazyMesh.ToSoftObjectPath());
    EXPECT_EQ(Copy->MeshClass.Get(), UContentTestMesh::StaticClass());
    ASSERT_NE(Copy->Modifier, nullptr);
    EXPECT_NE(Copy->Modifier, Source->Modifier) << "instanced objects are copied, not shared";
    // The copy owns its modifier. With Source as the outer, the two objects would still be tied
    // together.
    EXPECT_EQ(Copy->Modifier->GetOuter(), Copy);
    EXPECT_EQ(Copy->Modifier->GetClass(), UContentTestScaledModifier::StaticClass());
    EXPECT_EQ(static_cast<UContentTestScaledModifier*>(Copy->Modifier.Get())->Scale, 0.5f);
    ASSERT_EQ(Copy->Modifiers.Num(), 1);
    EXPECT_EQ(Copy->Modifiers[0]->Amount, -1.0f);
    EXPECT_EQ(Copy->Scratch, 0);

    // Compares everything in one go, including properties that have no check of their own above.
    EXPECT_EQ(ZE::ObjectToJson(Copy), Json) << "a second export gives the same JSON";
}

// Reads each accepted spelling into a new object and exports the property again; the result must
// equal the canonical form. So [0.5, 0.25, 1] for Tint comes back with an alpha of 1, and
// /Game/A/SM_X comes back as /Game/A/SM_X.SM_X.
TEST_F(Content, JsonFormsReadToTheSameValues)
{
    struct FCase
    {
        const char* Property;
        std::string_view Json;
        std::string_view Canonical;
    };
    const FCase Cases[] = {
        {"Tint", "[0.5, 0.25, 1]", "[0.5, 0.25, 1, 1]"},
        {"Tint", R"({"B": 1})", "[0, 0, 1, 1]"},
        {"Offset", R"({"Y": 2})", "[0, 2, 0]"},
        {"Turn", R"({"Yaw": 90})", "[0, 90, 0]"},
        // Names spell themselves as first made anywhere in the program, so these are spelt nowhere else.
        {"Scores", R"([["Brass", 2], ["Amber", 1]])", R"({"Brass": 2, "Amber": 1})"},
        {"ByShape", R"({"Cone": "x", "Cube": "y"})", R"({"Cone": "x", "Cube": "y"})"},
        {"Title", R"("plain")", R"("plain")"},
        {"Count", "3.0", "3"},
        {"Id", R"("")", R"("")"},
        {"Slot", R"({"Values": [1]})", R"({"Point": {"Count": 1, "Weight": 0.5, "Tag": ""}, "Values": [1], "Shape": "Cube"})"},
        {"Tags", R"(["Crisp", "Mild", "Crisp"])", R"(["Crisp", "Mild"])"},
        {"LazyMesh", R"("/Game/A/SM_X")", R"("/Game/A/SM_X.SM_X")"},
        {"LazyMesh", "null", "null"},
        {"MeshClass", "null", "null"},
        {"AnyPath", R"("/Game/A/DA_X:Sub")", R"("/Game/A/DA_X.DA_X:Sub")"},
        {"Modifiers", "[]", "[]"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(std::string(Case.Property) + " = " + std::string(Case.Json));
        // A new object for each case matters for partial values, as members that are not named
        // keep their defaults: {"B": 1} on the black Tint gives [0, 0, 1, 1].
        UContentTestData* Object = NewObject<UContentTestData>(GetTransientPackage());
        TArray<ZE::FContentError> Errors = ReadProperty(Object, Case.Property, Case.Json);
        EXPECT_TRUE(Errors.IsEmpty()) << (Errors.IsEmpty() ? "" : U(Errors[0].ToString()));
        const FProperty* Prop = Object->GetClass()->FindPropertyByName(FName(Case.Property));
        ASSERT_NE(Prop, nullptr);
        EXPECT_EQ(ZE::PropertyValueToJson(Prop, Prop->ContainerPtrToValuePtr<void>(Object)), Parse(Case.Canonical));
    }
}

TEST_F(Content, TransformsReadLocationRotationAndScale)
{
    UContentTestData* Object = NewObject<UContentTestData>(GetTransientPackage());
    // A single number for scale applies to all three axes, so 2 reads as (2, 2, 2).
    EXPECT_TRUE(ReadProperty(Object, "Placement", R"({"location": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2})").IsEmpty());
    EXPECT_EQ(Object->Placement.GetLocation(), FVector(1, 2, 3));
    EXPECT_TRUE(Object->Placement.GetRotation().Equals(FRotator(0, 90, 0).Quaternion()));
    EXPECT_EQ(Object->Placement.GetScale3D(), FVector(2, 2, 2));

    TArray<ZE::FContentError> Errors = ReadProperty(Object, "Placement", R"({"position": [0, 0, 0]})");
    ASSERT_EQ(Errors.Num(), 1);
    // The error names the property and not the unknown member, so the path stops at Placement.
    EXPECT_EQ(U(Errors[0].Field), "properties.Placement");
    EXPECT_NE(U(Errors[0].Message).find("unknown member"), std::string::npos);
}

// Each case holds one mistake and must give exactly one error, with the file, the path to the
// offending value and a telling part of the message.
TEST_F(Content, MismatchedJsonNamesTheField)
{
    struct FCase
    {
        const char* Property;
        std::string_view Json;
        const char* Field;
        const char* Message;
    };
    // The path follows the JSON form used: a map given as a list is indexed by position,
    // Scores[0], and one given as an object by key, Scores[A]. Mesh refuses an inline object
    // because it is not instanced, while Modifier accepts one and refuses only its class.
    // -2147483649 is one below the lowest int32.
    const FCase Cases[] = {
        {"Tint", "[1]", "properties.Tint", "expected 4 numbers"},
        {"Count", "1.5", "properties.Count", "expected a whole number"},
        {"Count", "-2147483649", "properties.Count", "out of range"},
        {"bEnabled", "1", "properties.bEnabled", "expected true or false"},
        {"Scores", R"([["A"]])", "properties.Scores[0]", "expected [key, value]"},
        {"Scores", R"({"A": "one"})", "properties.Scores[A]", "expected a number"},
        {"Title", R"({"text": "x", "nspace": "y"})", "properties.Title.nspace", "unknown text field"},
        {"Slot", R"({"Point": {"Bogus": 1}})", "properties.Slot.Point.Bogus", "has no member Bogus"},
        {"Mesh", R"({"class": "ContentTestMesh"})", "properties.Mesh", "expected a path string or null"},
        {"Modifier", R"({"class": "ContentTestMesh"})", "properties.Modifier.class", "is not a ContentTestModifier"},
        {"MeshClass", R"("/Script/Zimble.ContentTestModifier")", "properties.MeshClass", "is not a ContentTestMesh"},
        {"AnyPath", R"("/Game/A/../../etc")", "properties.AnyPath", "refused path"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(std::string(Case.Property) + " = " + std::string(Case.Json));
        UContentTestData* Object = NewObject<UContentTestData>(GetTransientPackage());
        TArray<ZE::FContentError> Errors = ReadProperty(Object, Case.Property, Case.Json);
        ASSERT_EQ(Errors.Num(), 1);
        EXPECT_EQ(U(Errors[0].File), "test.json");
        EXPECT_EQ(U(Errors[0].Field), Case.Field);
        EXPECT_NE(U(Errors[0].Message).find(Case.Message), std::string::npos) << U(Errors[0].Message);
    }
}

TEST_F(Content, SaveGamesMayIgnoreUnknownNames)
{
    UContentTestData* Object = NewObject<UContentTestData>(GetTransientPackage());
    TArray<ZE::FContentError> Errors;
    ZE::FJsonReadContext Context;
    Context.Errors = &Errors;
    Context.bIgnoreUnknownProperties = true;
    // Has an unknown name at the top and another inside Slot, so the setting must reach nested
    // structs, and the known names after them must still be read.
    ZE::JsonToObjectProperties(Object, Parse(R"({"Retired": 1, "Count": 4, "Slot": {"Gone": 2, "Shape": "Cone"}})"), Context);
    EXPECT_TRUE(Errors.IsEmpty());
    EXPECT_EQ(Object->Count, 4);
    EXPECT_EQ(Object->Slot.Shape, EContentTestShape::Cone);
}

// The one number rule, in JSON and in text form: an integer out of its field's range or with a
// fraction, and a float beyond its range, are refused and the field keeps its value.
TEST_F(Content, NumbersTheirFieldCannotHoldAreRefusedInJsonAndText)
{
    // Serves both as the value the field holds before each read and as the mark for a refusal, so
    // no accepted number in the table may be 42. It fits all the tested fields, even the uint8.
    constexpr double Kept = 42.0;
    const double FloatMax = double(std::numeric_limits<float>::max());
    struct FCase
    {
        const char* Property;
        const char* Number;
        double Expected; // Kept: refused
    };
    // Several cases would look plausible if cut down to the field's size: 4294967297 is 2^32 + 1
    // and would become 1 in an int32, as would 257 in a uint8. 3.4028235e38 rounds to the largest
    // float and is taken, while 1e39 lies beyond it.
    const FCase Cases[] = {
        {"Count", "2e60", Kept},
        {"Count", "4294967297", Kept},
        {"Count", "99999999999999999999", Kept},
        {"Count", "3.9", Kept},
        {"Count", "3.0", 3},
        {"Count", "1e3", 1000},
        {"Count", "-2147483648", -2147483648.0},
        {"Small", "257", Kept},
        {"Small", "255", 255},
        {"Speed", "1e39", Kept},
        {"Speed", "-1e39", Kept},
        {"Speed", "3.4028235e38", FloatMax},
        {"Speed", "1e300", Kept},
        {"Precise", "1e300", 1e300},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(std::string(Case.Property) + " = " + Case.Number);
        UContentTestData* Object = NewObject<UContentTestData>(GetTransientPackage());
        const FNumericProperty* Prop = CastField<FNumericProperty>(Object->GetClass()->FindPropertyByName(FName(Case.Property)));
        ASSERT_NE(Prop, nullptr);
        void* Value = Prop->ContainerPtrToValuePtr<void>(Object);
        // Brings integer and floating fields to double for one comparison; every int32, uint8 and
        // float fits a double exactly.
        auto Read = [&]
        { return Prop->IsFloatingPoint() ? Prop->GetFloatingPointPropertyValue(Value) : double(Prop->GetSignedIntPropertyValue(Value)); };

        // Seeds the field with 42 so that a refused read can be told from one that reset it to 0.
        Prop->SetIntPropertyValue(Value, int64(Kept));
        const TArray<ZE::FContentError> Errors = ReadProperty(Object, Case.Property, Case.Number);
        EXPECT_EQ(Errors.Num(), Case.Expected == Kept ? 1 : 0);
        if (!Errors.IsEmpty())
        {
            EXPECT_EQ(U(Errors[0].Field), std::string("properties.") + Case.Property);
        }
        EXPECT_EQ(Read(), Case.Expected) << "JSON";

        // Seeds it again, because an accepted JSON number has replaced the 42.
        Prop->SetIntPropertyValue(Value, int64(Kept));
        // A null result means the text was refused; otherwise the import returns a position in the
        // text.
        const bool bTaken = Prop->ImportText_Direct(*ZE::FromUtf8(Case.Number), Value, nullptr, PPF_None) != nullptr;
        EXPECT_EQ(bTaken, Case.Expected != Kept);
        EXPECT_EQ(Read(), Case.Expected) << "text";
    }

    // Beyond double range JSON does not parse at all; in text it would become infinity.
    UContentTestData* Object = NewObject<UContentTestData>(GetTransientPackage());
    // Kept out of the table because each case there also goes through Parse, which would fail the
    // test on this number.
    Object->Precise = Kept;
    const FProperty* Precise = Object->GetClass()->FindPropertyByName(FName(TEXT("Precise")));
    EXPECT_EQ(Precise->ImportText_Direct(TEXT("1e400"), &Object->Precise, nullptr, PPF_None), nullptr);
    EXPECT_EQ(Object->Precise, Kept);
}

// JSON has no spelling for infinity or NaN, so the writer must replace them with numbers:
// infinities become the largest float of the same sign and NaN becomes 0. The values are read into
// a second object without errors.
TEST_F(Content, WritersPutDownOnlyNumbersTheirReadersTake)
{
    const float Inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float Speed;
        float Expected;
    } Cases[] = {{Inf, std::numeric_limits<float>::max()}, {-Inf, -std::numeric_limits<float>::max()}, {std::nanf(""), 0.f}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Speed);
        UContentTestData* Written = NewObject<UContentTestData>(GetTransientPackage());
        Written->Speed = Case.Speed;
        // The double field gets the same special value, but is only required to come back finite,
        // whatever number was written.
        Written->Precise = double(Case.Speed);
        UContentTestData* Read = NewObject<UContentTestData>(GetTransientPackage());
        TArray<ZE::FContentError> Errors;
        ZE::FJsonReadContext Context;
        Context.Errors = &Errors;
        ZE::JsonToObjectProperties(Read, ZE::ObjectPropertiesToJson(Written), Context);
        EXPECT_TRUE(Errors.IsEmpty()) << (Errors.IsEmpty() ? "" : U(Errors[0].ToString()));
        EXPECT_EQ(Read->Speed, Case.Expected);
        EXPECT_TRUE(std::isfinite(Read->Precise));
    }
}
