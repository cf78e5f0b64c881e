/*
 * Tests how JSON content files become typed objects: field conversion, hard and soft references,
 * blueprint classes, paths into inline objects, and the errors recorded when something is wrong. A
 * test writes files first, loads them by content path, and then checks the objects or the
 * registry's error list. Loaded packages and recorded errors stay in the registry, so later steps
 * of a test see what earlier ones left. The last tests go round object loading and check path
 * parsing, validation of the whole content tree and the lookup of level files.
 */
#include "Core/Logging.h"
#include "Engine/Content/ContentTestTypes.h"
#include "UObject/Package.h"
#include "UObject/PropertyJson.h"

#include <string>

namespace
{
// Turns engine strings into UTF-8 so that gtest can compare them with plain literals and print
// them readably.
std::string U(const FString& S)
{
    return ZE::ToUtf8(S);
}

// This one names its class by full script path and the next by bare class name; both forms are
// accepted.
constexpr std::string_view MeshJson = R"({"class": "/Script/Zimble.ContentTestMesh", "properties": {"Size": 25, "Color": [1, 0, 0]}})";
constexpr std::string_view OkDataJson = R"({"class": "ContentTestData", "properties": {"Count": 1}})";
} // namespace

TEST_F(Content, DataAssetLoadsEveryField)
{
    Write("Meshes/SM_Box.json", MeshJson);
    Write("Meshes/SM_Lazy.json", MeshJson);
    // Enum entries may be bare or qualified with the enum's name. A map keyed by names is written
    // as an object, while maps keyed by enums or vectors are lists of key and value pairs, since a
    // JSON key can only be a string. Inline objects give their class, name and properties, and the
    // class and name may be left out.
    Write("Data/DA_Full.json", R"({
        "class": "/Script/Zimble.ContentTestData",
        "properties": {
            "Count": -12, "Small": 200, "Speed": 2.5, "Precise": 0.125, "bEnabled": true,
            "Label": "Étiquette", "Id": "Hero", "Title": {"ns": "Menu", "key": "Play", "text": "Jouer"},
            "Shape": "Sphere", "Mood": "EContentTestMood::Angry",
            "Offset": [1, 2, 3], "Turn": [10, 20, 30], "Tint": {"R": 0.5, "G": 0.25},
            "Slot": {"Point": {"Count": 4}, "Values": [7, 8], "Shape": "Cone"},
            "Slots": [{}, {"Point": {"Tag": "Second", "Weight": 2}}],
            "Tags": ["A", "B", "A"],
            "Scores": {"Zed": 3, "Alpha": 1},
            "ByShape": [["Cone", "pointy"], ["Cube", "boxy"]],
            "ByOffset": [[[1, 0, 0], 5]],
            "Mesh": "/Game/Meshes/SM_Box.SM_Box",
            "LazyMesh": "/Game/Meshes/SM_Lazy",
            "MeshClass": "/Script/Zimble.ContentTestMesh",
            "Modifier": {"class": "ContentTestScaledModifier", "name": "Boost", "properties": {"Amount": 2, "Scale": 3}},
            "Modifiers": [{"properties": {"Amount": 1}}, null]
        }
    })");

    // Loaded by its full object path here and by the bare package path further down; both must
    // lead to the same object.
    UContentTestData* Data = LoadObject<UContentTestData>(nullptr, TEXT("/Game/Data/DA_Full.DA_Full"));
    ASSERT_NE(Data, nullptr) << U(ErrorText());
    EXPECT_EQ(U(Data->GetName()), "DA_Full");
    EXPECT_EQ(U(Data->GetPathName()), "/Game/Data/DA_Full.DA_Full");
    // Checked again after the second load, which must not run the post-load step a second time.
    EXPECT_EQ(Data->PostLoadCount, 1);

    EXPECT_EQ(Data->Count, -12);
    EXPECT_EQ(Data->Small, 200);
    EXPECT_FLOAT_EQ(Data->Speed, 2.5f);
    EXPECT_DOUBLE_EQ(Data->Precise, 0.125);
    EXPECT_TRUE(Data->bEnabled);
    EXPECT_EQ(U(Data->Label), "Étiquette");
    EXPECT_EQ(Data->Id, FName(TEXT("Hero")));
    EXPECT_EQ(U(Data->Title.ToString()), "Jouer");
    // Namespace and key are kept beside the text, so the title is still a localisable text and not
    // a plain string.
    EXPECT_EQ(U(FTextInspector::GetNamespace(Data->Title).GetValue()), "Menu");
    EXPECT_EQ(U(FTextInspector::GetKey(Data->Title).GetValue()), "Play");
    EXPECT_EQ(Data->Shape, EContentTestShape::Sphere);
    EXPECT_EQ(Data->Mood, EContentTestMood::Angry);
    EXPECT_EQ(Data->Offset, FVector(1, 2, 3));
    EXPECT_EQ(Data->Turn, FRotator(10, 20, 30));
    EXPECT_FLOAT_EQ(Data->Tint.R, 0.5f);
    EXPECT_FLOAT_EQ(Data->Tint.G, 0.25f);
    EXPECT_FLOAT_EQ(Data->Tint.A, 1.0f) << "members left out keep their defaults";

    EXPECT_EQ(Data->Slot.Point.Count, 4);
    // The file sets just Count in this point, so Weight keeps its default even two structs deep.
    EXPECT_FLOAT_EQ(Data->Slot.Point.Weight, 0.5f);
    EXPECT_EQ(Data->Slot.Values, (TArray<int32>{7, 8}));
    EXPECT_EQ(Data->Slot.Shape, EContentTestShape::Cone);
    ASSERT_EQ(Data->Slots.Num(), 2);
    // An empty element still makes an entry, filled with the struct's defaults.
    EXPECT_EQ(Data->Slots[0].Point.Count, 1);
    EXPECT_EQ(Data->Slots[1].Point.Tag, FName(TEXT("Second")));
    EXPECT_FLOAT_EQ(Data->Slots[1].Point.Weight, 2.0f);

    // Three tags are written, but the repeated A is held once.
    EXPECT_EQ(Data->Tags.Num(), 2);
    EXPECT_TRUE(Data->Tags.Contains(FName(TEXT("B"))));
    TArray<FName> ScoreKeys;
    Data->Scores.GenerateKeyArray(ScoreKeys);
    EXPECT_EQ(ScoreKeys, (TArray<FName>{FName(TEXT("Zed")), FName(TEXT("Alpha"))})) << "object order is kept";
    EXPECT_EQ(Data->Scores.FindRef(FName(TEXT("Zed"))), 3);
    EXPECT_EQ(U(Data->ByShape.FindRef(EContentTestShape::Cone)), "pointy");
    // The key was written as an array and must be converted to a vector before the lookup can
    // match.
    EXPECT_EQ(Data->ByOffset.FindRef(FVector(1, 0, 0)), 5);

    ASSERT_NE(Data->Mesh, nullptr);
    EXPECT_EQ(U(Data->Mesh->GetPathName()), "/Game/Meshes/SM_Box.SM_Box");
    EXPECT_FLOAT_EQ(Data->Mesh->Size, 25.0f);
    EXPECT_EQ(Data->MeshClass.Get(), UContentTestMesh::StaticClass());

    ASSERT_NE(Data->Modifier, nullptr);
    // The class named in the file wins over the property's own class, and the new object has the
    // asset as its outer.
    EXPECT_EQ(Data->Modifier->GetClass(), UContentTestScaledModifier::StaticClass());
    EXPECT_EQ(Data->Modifier->GetOuter(), Data);
    EXPECT_FLOAT_EQ(static_cast<UContentTestScaledModifier*>(Data->Modifier.Get())->Scale, 3.0f);
    ASSERT_EQ(Data->Modifiers.Num(), 2);
    ASSERT_NE(Data->Modifiers[0], nullptr);
    EXPECT_EQ(Data->Modifiers[0]->GetClass(), UContentTestModifier::StaticClass()) << "the property's class when none is named";
    EXPECT_FLOAT_EQ(Data->Modifiers[0]->Amount, 1.0f);
    // A null in the list keeps its place as an empty entry; it is neither dropped nor an error.
    EXPECT_EQ(Data->Modifiers[1], nullptr);

    EXPECT_EQ(LoadObject<UContentTestData>(nullptr, TEXT("/Game/Data/DA_Full")), Data) << "a path loads once";
    EXPECT_EQ(Data->PostLoadCount, 1);
    EXPECT_TRUE(Registry().GetErrors().IsEmpty()) << U(ErrorText());
}

TEST_F(Content, HardReferencesLoadWithTheFileSoftOnesWhenAsked)
{
    Write("Meshes/SM_Box.json", MeshJson);
    Write("Meshes/SM_Lazy.json", MeshJson);
    Write("Data/DA_Refs.json", R"({"class": "ContentTestData",
        "properties": {"Mesh": "/Game/Meshes/SM_Box", "LazyMesh": "/Game/Meshes/SM_Lazy.SM_Lazy"}})");

    UContentTestData* Data = LoadObject<UContentTestData>(nullptr, TEXT("/Game/Data/DA_Refs.DA_Refs"));
    ASSERT_NE(Data, nullptr) << U(ErrorText());
    // FindLoadedObject does not load anything, so it tells what the load above pulled in by
    // itself.
    EXPECT_NE(Registry().FindLoadedObject(TEXT("/Game/Meshes/SM_Box.SM_Box")), nullptr);
    EXPECT_EQ(Registry().FindLoadedObject(TEXT("/Game/Meshes/SM_Lazy.SM_Lazy")), nullptr);
    // Pending means that the path is known but its object has not been loaded, so Get gives null
    // rather than loading it.
    EXPECT_TRUE(Data->LazyMesh.IsPending());
    EXPECT_EQ(Data->LazyMesh.Get(), nullptr);

    UContentTestMesh* Lazy = Data->LazyMesh.LoadSynchronous();
    ASSERT_NE(Lazy, nullptr);
    EXPECT_EQ(U(Lazy->GetPathName()), "/Game/Meshes/SM_Lazy.SM_Lazy");
    // After the load the same soft reference resolves directly, and a separate path without the
    // object name finds the same object.
    EXPECT_EQ(Data->LazyMesh.Get(), Lazy);
    EXPECT_EQ(FSoftObjectPath(TEXT("/Game/Meshes/SM_Lazy")).TryLoad(), Lazy);
}

TEST_F(Content, CyclesOfHardReferencesLoad)
{
    // The two files point at each other, so while DA_B loads, its reference back must find the
    // DA_A that is still being loaded. Starting a second load would never end or would make a
    // second object.
    Write("Data/DA_A.json", R"({"class": "ContentTestData", "properties": {"Count": 1, "Next": "/Game/Data/DA_B"}})");
    Write("Data/DA_B.json", R"({"class": "ContentTestData", "properties": {"Count": 2, "Next": "/Game/Data/DA_A"}})");

    UContentTestData* A = LoadObject<UContentTestData>(nullptr, TEXT("/Game/Data/DA_A"));
    ASSERT_NE(A, nullptr) << U(ErrorText());
    ASSERT_NE(A->Next, nullptr);
    EXPECT_EQ(A->Next->Count, 2);
    // Going round the cycle returns to the first object, and the post-load step ran once for each.
    EXPECT_EQ(A->Next->Next, A);
    EXPECT_EQ(A->PostLoadCount, 1);
    EXPECT_EQ(A->Next->PostLoadCount, 1);
}

// One failing load: the files on disk, the path and class asked for, and what the first recorded
// error must say.
struct FLoadErrorCase
{
    const char* Name;
    // Files written before the load, as (relative file, text) pairs.
    std::initializer_list<std::pair<const char*, std::string_view>> Files;
    const TCHAR* Path;
    // Held as a function, so the class is fetched when the row is run.
    UClass* (*Class)();
    // Relative to the content root. A path that is refused before it maps to a file appears here
    // as it was given.
    const char* ExpectedFile;
    // The place inside the JSON, with dots between members and brackets for list positions, such
    // as properties.Slots[1].Point.Count. Empty when the error concerns the path or the file as a
    // whole.
    const char* ExpectedField;
    // Needs to be just a part of the recorded message.
    const char* ExpectedMessage;
};

TEST_F(Content, LoadErrorsNameTheFileAndField)
{
    // Rows with a faulty file write DA_X, while DA_Ok is valid. Where DA_Ok is written but the
    // path is malformed, the file does exist, so the refusal must come from the form of the path.
    // A soft reference is not loaded with its file, yet its path is still checked.
    const FLoadErrorCase Cases[] = {
        {"missing file",
         {},
         TEXT("/Game/Data/DA_Missing"),
         &UContentTestData::StaticClass,
         "Data/DA_Missing.json",
         "",
         "no asset /Game/Data/DA_Missing.DA_Missing"},
        {"wrong class",
         {{"Data/DA_Ok.json", OkDataJson}},
         TEXT("/Game/Data/DA_Ok"),
         &UContentTestMesh::StaticClass,
         "Data/DA_Ok.json",
         "",
         "is a ContentTestData, not a ContentTestMesh"},
        {"unknown field",
         {{"Data/DA_X.json", R"({"class": "ContentTestData", "properties": {"Nope": 1}})"}},
         TEXT("/Game/Data/DA_X"),
         &UContentTestData::StaticClass,
         "Data/DA_X.json",
         "properties.Nope",
         "has no property Nope"},
        {"wrong type",
         {{"Data/DA_X.json", R"({"class": "ContentTestData", "properties": {"Count": "three"}})"}},
         TEXT("/Game/Data/DA_X"),
         &UContentTestData::StaticClass,
         "Data/DA_X.json",
         "properties.Count",
         "expected a number, got a string"},
        {"nested wrong type",
         {{"Data/DA_X.json", R"({"class": "ContentTestData", "properties": {"Slots": [{}, {"Point": {"Count": true}}]}})"}},
         TEXT("/Game/Data/DA_X"),
         &UContentTestData::StaticClass,
         "Data/DA_X.json",
         "properties.Slots[1].Point.Count",
         "expected a number"},
        {"unknown enum entry",
         {{"Data/DA_X.json", R"({"class": "ContentTestData", "properties": {"Shape": "Torus"}})"}},
         TEXT("/Game/Data/DA_X"),
         &UContentTestData::StaticClass,
         "Data/DA_X.json",
         "properties.Shape",
         "has no entry Torus"},
        {"out of range",
         {{"Data/DA_X.json", R"({"class": "ContentTestData", "properties": {"Small": 300}})"}},
         TEXT("/Game/Data/DA_X"),
         &UContentTestData::StaticClass,
         "Data/DA_X.json",
         "properties.Small",
         "out of range"},
        {"malformed JSON",
         {{"Data/DA_X.json", R"({"class": "ContentTestData", "properties": {)"}},
         TEXT("/Game/Data/DA_X"),
         &UContentTestData::StaticClass,
         "Data/DA_X.json",
         "",
         "malformed JSON"},
        {"unknown class",
         {{"Data/DA_X.json", R"({"class": "/Script/Zimble.NoSuchClass"})"}},
         TEXT("/Game/Data/DA_X"),
         &UContentTestData::StaticClass,
         "Data/DA_X.json",
         "class",
         "no native type /Script/Zimble.NoSuchClass"},
        {"missing hard reference",
         {{"Data/DA_X.json", R"({"class": "ContentTestData", "properties": {"Slots": [], "Mesh": "/Game/M/SM_None"}})"}},
         TEXT("/Game/Data/DA_X"),
         &UContentTestData::StaticClass,
         "Data/DA_X.json",
         "properties.Mesh",
         "no asset /Game/M/SM_None.SM_None"},
        {"reference of the wrong class",
         {{"Data/DA_X.json", R"({"class": "ContentTestData", "properties": {"Mesh": "/Game/Data/DA_Ok"}})"},
          {"Data/DA_Ok.json", OkDataJson}},
         TEXT("/Game/Data/DA_X"),
         &UContentTestData::StaticClass,
         "Data/DA_X.json",
         "properties.Mesh",
         "not a ContentTestMesh"},
        {"soft reference outside the content",
         {{"Data/DA_X.json", R"({"class": "ContentTestData", "properties": {"LazyMesh": "/Game/../etc/passwd"}})"}},
         TEXT("/Game/Data/DA_X"),
         &UContentTestData::StaticClass,
         "Data/DA_X.json",
         "properties.LazyMesh",
         "refused path"},
        {"dot-dot",
         {{"Data/DA_Ok.json", OkDataJson}},
         TEXT("/Game/Data/../Data/DA_Ok"),
         &UContentTestData::StaticClass,
         "/Game/Data/../Data/DA_Ok",
         "",
         "refused path"},
        {"backslash",
         {{"Data/DA_Ok.json", OkDataJson}},
         TEXT("/Game/Data\\DA_Ok"),
         &UContentTestData::StaticClass,
         "/Game/Data\\DA_Ok",
         "",
         "backslash"},
        {"absolute file path", {}, TEXT("/etc/passwd"), &UContentTestData::StaticClass, "/etc/passwd", "", "outside /Game/ and /Script/"},
        {"empty segment",
         {{"Data/DA_Ok.json", OkDataJson}},
         TEXT("/Game//Data/DA_Ok"),
         &UContentTestData::StaticClass,
         "/Game//Data/DA_Ok",
         "",
         "empty segment"},
        {"other root",
         {},
         TEXT("/Engine/Data/DA_Ok"),
         &UContentTestData::StaticClass,
         "/Engine/Data/DA_Ok",
         "",
         "outside /Game/ and /Script/"},
        {"relative path",
         {{"Data/DA_Ok.json", OkDataJson}},
         TEXT("Data/DA_Ok"),
         &UContentTestData::StaticClass,
         "Data/DA_Ok",
         "",
         "outside /Game/ and /Script/"},
    };
    for (const FLoadErrorCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Rows reuse the same file names, so each one starts from a fresh fixture. Tearing down
        // first and setting up again keeps the calls paired with those gtest makes around the
        // whole test.
        TearDown();
        SetUp();
        for (const auto& [File, Text] : Case.Files)
        {
            Write(File, Text);
        }
        ZE::FLogCapture Log(true);
        // The class is passed at run time, so one loop can cover rows that ask for different
        // types.
        EXPECT_EQ(StaticLoadObject(Case.Class(), nullptr, Case.Path), nullptr);
        EXPECT_EQ(Log.Count(ELogVerbosity::Warning), 1) << "one warning per failed load";

        const TArray<ZE::FContentError>& Errors = Registry().GetErrors();
        // Stops here when the list is empty, because the checks below read its first entry.
        ASSERT_FALSE(Errors.IsEmpty());
        EXPECT_EQ(U(Errors[0].File), Case.ExpectedFile) << U(ErrorText());
        EXPECT_EQ(U(Errors[0].Field), Case.ExpectedField) << U(ErrorText());
        EXPECT_NE(U(Errors[0].Message).find(Case.ExpectedMessage), std::string::npos) << U(ErrorText());
        // This matters for the rows that write DA_X: a file that failed must not count as loaded.
        EXPECT_FALSE(Registry().IsPackageLoaded(TEXT("/Game/Data/DA_X")));

        // Log and errors are both emptied so that the second attempt is judged alone. It must fail
        // again, which also shows that the first failure left no object behind for it to find.
        Log.Clear();
        Registry().ClearErrors();
        EXPECT_EQ(StaticLoadObject(Case.Class(), nullptr, Case.Path, nullptr, LOAD_NoWarn), nullptr);
        EXPECT_EQ(Log.Count(ELogVerbosity::Warning), 0) << "LOAD_NoWarn keeps quiet";
        EXPECT_FALSE(Registry().GetErrors().IsEmpty()) << "the error is still recorded";
    }
}

TEST_F(Content, AFailedLoadLeavesNothingBehind)
{
    Write("Meshes/SM_Box.json", MeshJson);
    // The mesh reference is good and Count is not, so the load fails although its dependency is
    // valid.
    Write("Data/DA_X.json", R"({"class": "ContentTestData", "properties": {"Mesh": "/Game/Meshes/SM_Box", "Count": "bad"}})");

    EXPECT_EQ(LoadObject<UContentTestData>(nullptr, TEXT("/Game/Data/DA_X"), nullptr, LOAD_NoWarn), nullptr);
    EXPECT_FALSE(Registry().IsPackageLoaded(TEXT("/Game/Data/DA_X")));
    // The mesh file has no fault of its own; it is unloaded because the load that asked for it
    // failed.
    EXPECT_FALSE(Registry().IsPackageLoaded(TEXT("/Game/Meshes/SM_Box"))) << "what the failed file pulled in goes with it";
    EXPECT_EQ(FindObject<UContentTestData>(nullptr, TEXT("/Game/Data/DA_X.DA_X")), nullptr);

    // Fixed on disk, the same path loads, since the failed attempt freed its names.
    Write("Data/DA_X.json", R"({"class": "ContentTestData", "properties": {"Mesh": "/Game/Meshes/SM_Box", "Count": 5}})");
    UContentTestData* Data = LoadObject<UContentTestData>(nullptr, TEXT("/Game/Data/DA_X"));
    ASSERT_NE(Data, nullptr) << U(ErrorText());
    EXPECT_EQ(Data->Count, 5);
    EXPECT_EQ(U(Data->GetPathName()), "/Game/Data/DA_X.DA_X");
    EXPECT_NE(Data->Mesh, nullptr);
}

TEST_F(Content, AReferenceToABrokenFileFailsTheReferrer)
{
    // Size is given as a list, so the mesh fails while it is being read and the data asset cannot
    // get its hard reference.
    Write("Meshes/SM_Broken.json", R"({"class": "ContentTestMesh", "properties": {"Size": [1]}})");
    Write("Data/DA_X.json", R"({"class": "ContentTestData", "properties": {"Mesh": "/Game/Meshes/SM_Broken"}})");

    EXPECT_EQ(LoadObject<UContentTestData>(nullptr, TEXT("/Game/Data/DA_X"), nullptr, LOAD_NoWarn), nullptr);
    // Two errors are recorded, one for the real cause in the mesh file and one for the property
    // that pointed at it, so the chain can be followed from either end.
    EXPECT_TRUE(Registry().HasError(TEXT("Meshes/SM_Broken.json: properties.Size: expected a number"))) << U(ErrorText());
    EXPECT_TRUE(Registry().HasError(TEXT("Data/DA_X.json: properties.Mesh: /Game/Meshes/SM_Broken.SM_Broken failed to load")))
        << U(ErrorText());
}

TEST_F(Content, BlueprintDefaultsAndComponentOverridesReachNewObjects)
{
    // A blueprint file defines a class. Its defaults apply to the object's own properties, and its
    // components apply to default subobjects, found by name.
    Write("BP/BP_Pawn.json", R"({"blueprint": {"parent": "/Script/Zimble.ContentTestPawn",
        "defaults": {"Health": 50}, "components": {"Body": {"Size": 7}}}})");
    // The parent is another blueprint, named by its generated class, whose name is the file's name
    // with _C added.
    Write("BP/BP_Tough.json", R"({"blueprint": {"parent": "/Game/BP/BP_Pawn.BP_Pawn_C", "defaults": {"Lives": 9}}})");
    // The class of a data file may be a blueprint too, so loading this one also needs BP_Tough
    // and, through it, BP_Pawn.
    Write("Data/DA_Pawn.json", R"({"class": "/Game/BP/BP_Tough.BP_Tough_C", "properties": {"Lives": 1}})");

    UClass* PawnClass = LoadClass<UContentTestPawn>(nullptr, TEXT("/Game/BP/BP_Pawn.BP_Pawn_C"));
    ASSERT_NE(PawnClass, nullptr) << U(ErrorText());
    EXPECT_EQ(U(PawnClass->GetName()), "BP_Pawn_C");
    EXPECT_EQ(U(PawnClass->GetPathName()), "/Game/BP/BP_Pawn.BP_Pawn_C");
    EXPECT_TRUE(PawnClass->IsChildOf(UContentTestPawn::StaticClass()));

    UContentTestPawn* Pawn = NewObject<UContentTestPawn>(GetTransientPackage(), PawnClass);
    EXPECT_FLOAT_EQ(Pawn->Health, 50.0f);
    // BP_Pawn does not mention Lives, so the native default of 3 shows through.
    EXPECT_EQ(Pawn->Lives, 3);
    ASSERT_NE(Pawn->Body, nullptr);
    EXPECT_EQ(Pawn->Body->GetOuter(), Pawn) << "the instance has its own subobject";
    EXPECT_FLOAT_EQ(Pawn->Body->Size, 7.0f);

    // Made after the blueprint class was loaded, to show that its overrides were not written into
    // the parent's defaults.
    UContentTestPawn* Native = NewObject<UContentTestPawn>(GetTransientPackage());
    EXPECT_FLOAT_EQ(Native->Health, 100.0f);
    EXPECT_FLOAT_EQ(Native->Body->Size, 100.0f) << "the native class is untouched";

    UContentTestPawn* FromData = LoadObject<UContentTestPawn>(nullptr, TEXT("/Game/Data/DA_Pawn"));
    ASSERT_NE(FromData, nullptr) << U(ErrorText());
    EXPECT_EQ(U(FromData->GetClass()->GetName()), "BP_Tough_C");
    EXPECT_FLOAT_EQ(FromData->Health, 50.0f) << "inherited from the parent blueprint";
    // Lives is 3 in the native class, 9 in BP_Tough and 1 in the file; the value nearest the
    // object wins.
    EXPECT_EQ(FromData->Lives, 1);
    // The component override comes down from the grandparent blueprint, since neither BP_Tough nor
    // the data file mentions Body.
    EXPECT_FLOAT_EQ(FromData->Body->Size, 7.0f);
    EXPECT_EQ(LoadClass<UObject>(nullptr, TEXT("/Game/BP/BP_Tough")), FromData->GetClass()) << "the package path names the class too";
}

TEST_F(Content, BlueprintErrorsNameTheirField)
{
    // There are two separate faults here, a default of the wrong type and a component the parent
    // does not have. Both must be reported from one load, so reading goes on after the first.
    Write("BP/BP_Bad.json",
          R"({"blueprint": {"parent": "ContentTestPawn", "defaults": {"Health": "lots"}, "components": {"Arm": {"Size": 1}}}})");
    Write("BP/BP_Orphan.json", R"({"blueprint": {"parent": "/Script/Zimble.NoSuchParent"}})");

    EXPECT_EQ(LoadClass<UContentTestPawn>(nullptr, TEXT("/Game/BP/BP_Bad.BP_Bad_C"), nullptr, LOAD_NoWarn), nullptr);
    EXPECT_TRUE(Registry().HasError(TEXT("BP/BP_Bad.json: blueprint.defaults.Health: expected a number"))) << U(ErrorText());
    EXPECT_TRUE(Registry().HasError(TEXT("BP/BP_Bad.json: blueprint.components.Arm: ContentTestPawn has no default subobject Arm")))
        << U(ErrorText());
    // The failed class must not stay findable under its name, just as with failed objects.
    EXPECT_EQ(FindObject<UClass>(nullptr, TEXT("/Game/BP/BP_Bad.BP_Bad_C")), nullptr);

    EXPECT_EQ(LoadClass<UObject>(nullptr, TEXT("/Game/BP/BP_Orphan.BP_Orphan_C"), nullptr, LOAD_NoWarn), nullptr);
    // The error names the blueprint's parent field, not just the missing type, so it points to the
    // line to edit.
    EXPECT_TRUE(Registry().HasError(TEXT("BP/BP_Orphan.json: blueprint.parent: no native type /Script/Zimble.NoSuchParent")))
        << U(ErrorText());
}

TEST_F(Content, SubobjectPathsReachInlineObjects)
{
    // The inline object gets the name Boost, and a path reaches it with a colon after the asset's
    // name. SharedModifier points back into the file being loaded, which works here because
    // Modifier comes before it.
    Write("Data/DA_Mods.json", R"({"class": "ContentTestData", "properties": {
        "Modifier": {"name": "Boost", "properties": {"Amount": 2}},
        "SharedModifier": "/Game/Data/DA_Mods.DA_Mods:Boost"}})");
    Write("Data/DA_User.json", R"({"class": "ContentTestData", "properties": {"SharedModifier": "/Game/Data/DA_Mods.DA_Mods:Boost"}})");
    // Body gives no class and no name; it changes the subobject that the pawn already has.
    Write("Data/DA_Pawn.json", R"({"class": "ContentTestPawn", "properties": {"Body": {"properties": {"Size": 3}}}})");

    // Loading the user also loads DA_Mods, since the modifier it refers to lives inside that
    // asset.
    UContentTestData* User = LoadObject<UContentTestData>(nullptr, TEXT("/Game/Data/DA_User"));
    ASSERT_NE(User, nullptr) << U(ErrorText());
    UContentTestModifier* Boost = LoadObject<UContentTestModifier>(nullptr, TEXT("/Game/Data/DA_Mods.DA_Mods:Boost"));
    ASSERT_NE(Boost, nullptr);
    // Both routes must give the one object inside DA_Mods, not a copy for each referrer.
    EXPECT_EQ(User->SharedModifier, Boost);
    EXPECT_FLOAT_EQ(Boost->Amount, 2.0f);
    EXPECT_EQ(U(Boost->GetPathName()), "/Game/Data/DA_Mods.DA_Mods:Boost");
    EXPECT_EQ(LoadObject<UContentTestData>(nullptr, TEXT("/Game/Data/DA_Mods"))->SharedModifier, Boost) << "earlier in the same file";

    // DA_Pawn has not been loaded yet, so asking for a subobject has to load the asset that holds
    // it first.
    UContentTestMesh* Body = LoadObject<UContentTestMesh>(nullptr, TEXT("/Game/Data/DA_Pawn.DA_Pawn:Body"));
    ASSERT_NE(Body, nullptr) << U(ErrorText());
    EXPECT_FLOAT_EQ(Body->Size, 3.0f) << "a nested object without a class overrides the default subobject";

    // The asset itself exists and is loaded, so the error is about the missing subobject and names
    // the asset that was searched.
    EXPECT_EQ(LoadObject<UObject>(nullptr, TEXT("/Game/Data/DA_Mods.DA_Mods:Nothing"), nullptr, LOAD_NoWarn), nullptr);
    EXPECT_TRUE(Registry().HasError(TEXT("no subobject Nothing in /Game/Data/DA_Mods.DA_Mods"))) << U(ErrorText());
}

TEST_F(Content, ScriptPathsFindNativeTypes)
{
    EXPECT_EQ(LoadObject<UClass>(nullptr, TEXT("/Script/Zimble.ContentTestMesh")), UContentTestMesh::StaticClass());
    // The class found may be a subclass of the one asked for.
    EXPECT_EQ(LoadClass<UContentTestModifier>(nullptr, TEXT("/Script/Zimble.ContentTestScaledModifier")),
              UContentTestScaledModifier::StaticClass());
    // The type exists but does not derive from the class asked for, so the result is null, as it
    // is for an unknown type.
    EXPECT_EQ(LoadClass<UContentTestMesh>(nullptr, TEXT("/Script/Zimble.ContentTestModifier"), nullptr, LOAD_NoWarn), nullptr);
    EXPECT_EQ(LoadObject<UClass>(nullptr, TEXT("/Script/Zimble.NoSuchType"), nullptr, LOAD_NoWarn), nullptr);
    EXPECT_TRUE(Registry().HasError(TEXT("no native type /Script/Zimble.NoSuchType"))) << U(ErrorText());
}

TEST_F(Content, RegisteredObjectsStandInForFiles)
{
    UContentTestMesh* Fake = NewObject<UContentTestMesh>(GetTransientPackage());
    Fake->Size = 9.0f;
    // No file exists at this path, so every lookup below must be answered by the registered
    // object. It is registered before the data file is loaded, because the hard reference is
    // resolved during that load.
    Registry().RegisterObjectAtPath(TEXT("/Game/Fake/SM_Fake"), Fake);
    Write("Data/DA_UsesFake.json", R"({"class": "ContentTestData", "properties": {"Mesh": "/Game/Fake/SM_Fake.SM_Fake"}})");

    EXPECT_EQ(LoadObject<UContentTestMesh>(nullptr, TEXT("/Game/Fake/SM_Fake.SM_Fake")), Fake);
    // Registered under the package path, the object is found with or without the object name.
    EXPECT_EQ(Registry().FindLoadedObject(TEXT("/Game/Fake/SM_Fake")), Fake);
    UContentTestData* Data = LoadObject<UContentTestData>(nullptr, TEXT("/Game/Data/DA_UsesFake"));
    ASSERT_NE(Data, nullptr) << U(ErrorText());
    EXPECT_EQ(Data->Mesh, Fake);

    // With the registration gone the path falls back to the content files, and there is none, so
    // the load fails.
    Registry().UnregisterPath(TEXT("/Game/Fake/SM_Fake"));
    EXPECT_EQ(LoadObject<UContentTestMesh>(nullptr, TEXT("/Game/Fake/SM_Fake"), nullptr, LOAD_NoWarn), nullptr);
}

TEST_F(Content, ParsePathSplitsAndNormalises)
{
    // A path and the parts it must split into; Sub is empty when there is no colon.
    struct FCase
    {
        const TCHAR* Path;
        const char* Normalised;
        const char* Package;
        const char* Object;
        const char* Sub;
    };
    // Without an object name the last segment serves as one, so /Game/A/B/Name becomes
    // /Game/A/B/Name.Name. A given name is kept even when it differs from the package's, as with
    // the _C of a blueprint class. After the colon the text is kept whole, dots included. In a
    // script path the dot divides the package from the type.
    const FCase Cases[] = {
        {TEXT("/Game/A/B/Name"), "/Game/A/B/Name.Name", "/Game/A/B/Name", "Name", ""},
        {TEXT("/Game/A/B/Name.Name"), "/Game/A/B/Name.Name", "/Game/A/B/Name", "Name", ""},
        {TEXT("/Game/A/BP_X.BP_X_C"), "/Game/A/BP_X.BP_X_C", "/Game/A/BP_X", "BP_X_C", ""},
        {TEXT("/Game/A/DA_X.DA_X:Sub.Inner"), "/Game/A/DA_X.DA_X:Sub.Inner", "/Game/A/DA_X", "DA_X", "Sub.Inner"},
        {TEXT("/Script/Zimble.FaceData"), "/Script/Zimble.FaceData", "/Script/Zimble", "FaceData", ""},
    };
    for (const FCase& Case : Cases)
    {
        ZE::FContentPath Parsed;
        ASSERT_TRUE(ZE::FContentRegistry::ParsePath(Case.Path, Parsed)) << U(Case.Path);
        EXPECT_EQ(U(Parsed.ToString()), Case.Normalised);
        EXPECT_EQ(U(Parsed.PackageName), Case.Package);
        EXPECT_EQ(U(Parsed.ObjectName), Case.Object);
        EXPECT_EQ(U(Parsed.SubPath), Case.Sub);
    }
    // Each of these lacks a part or has one in the wrong place: no package name, a dot segment,
    // nothing after the dot or the colon, a script path without a type or with an extra segment, a
    // dot before the last segment, and an empty string.
    for (const TCHAR* Refused : {TEXT("/Game/"), TEXT("/Game/A/./B"), TEXT("/Game/A/B."), TEXT("/Script/Zimble"), TEXT("/Script/A/B.C"),
                                 TEXT("/Game/A.B/C"), TEXT("/Game/A:"), TEXT("")})
    {
        ZE::FContentPath Parsed;
        EXPECT_FALSE(ZE::FContentRegistry::ParsePath(Refused, Parsed)) << U(Refused);
    }
    // The package part alone decides the file; the object name after the dot is dropped.
    EXPECT_EQ(U(Registry().GetFilenameForPath(TEXT("/Game/A/B/Name.Name"))), Root.string() + "/A/B/Name.json");
}

TEST_F(Content, ValidateAllReportsEveryBrokenFileAndIndexesLevels)
{
    Write("Meshes/SM_Box.json", MeshJson);
    // Of the files below, this one has one fault and L_Bad has three: an unknown field, an actor
    // without a class and a name that is not a string. That makes the four errors expected in all.
    Write("Data/DA_Broken.json", R"({"class": "ContentTestData", "properties": {"Count": "x"}})");
    Write("BP/BP_Pawn.json", R"({"blueprint": {"parent": "ContentTestPawn"}})");
    Write("Maps/L_Test.json",
          R"({"level": {"gameMode": "/Script/Zimble.SomeMode", "actors": [{"class": "ContentTestPawn", "name": "P1"}]}})");
    Write("Maps/Old/L_Bad.json", R"({"level": {"actors": [{"name": 3}], "music": "loud"}})");
    // Lies outside Maps and is still indexed, so a file counts as a level by its content, not by
    // its folder. It also shares its short name with Maps/L_Test.
    Write("Other/L_Test.json", R"({"level": {}})");

    TArray<ZE::FContentError> Errors = Registry().ValidateAll();
    FString All;
    for (const ZE::FContentError& Error : Errors)
    {
        // Errors are joined into one text so that the checks do not depend on the order in which
        // files are visited.
        All += Error.ToString() + TEXT("\n");
    }
    EXPECT_TRUE(All.Contains(TEXT("Data/DA_Broken.json: properties.Count: expected a number"))) << U(All);
    EXPECT_TRUE(All.Contains(TEXT("Maps/Old/L_Bad.json: level.music: unknown field"))) << U(All);
    EXPECT_TRUE(All.Contains(TEXT("Maps/Old/L_Bad.json: level.actors[0].class: expected a class path"))) << U(All);
    EXPECT_TRUE(All.Contains(TEXT("Maps/Old/L_Bad.json: level.actors[0].name: expected a string"))) << U(All);
    // The exact count shows that the sound files add no errors and that one broken file does not
    // stop the others from being checked.
    EXPECT_EQ(Errors.Num(), 4) << U(All);
    // Files that pass stay loaded after validation.
    EXPECT_TRUE(Registry().IsPackageLoaded(TEXT("/Game/BP/BP_Pawn")));
    EXPECT_TRUE(Registry().IsPackageLoaded(TEXT("/Game/Meshes/SM_Box")));

    // L_Bad is listed in spite of its errors; the index does not require a valid level.
    EXPECT_EQ(Registry().GetLevelPackages(),
              (TArray<FString>{TEXT("/Game/Maps/L_Test"), TEXT("/Game/Maps/Old/L_Bad"), TEXT("/Game/Other/L_Test")}));
    EXPECT_EQ(U(Registry().FindLevelFile(TEXT("L_Bad"))), "/Game/Maps/Old/L_Bad");
    // A full package path is unambiguous, so it works even for the short name that two levels
    // share.
    EXPECT_EQ(U(Registry().FindLevelFile(TEXT("/Game/Other/L_Test"))), "/Game/Other/L_Test");
    {
        ZE::FLogCapture Log(true);
        // An ambiguous short name gives an empty result, the same as a level that does not exist,
        // rather than one of the two at random.
        EXPECT_EQ(U(Registry().FindLevelFile(TEXT("L_Test"))), "") << "two levels share the short name";
    }
    EXPECT_EQ(U(Registry().FindLevelFile(TEXT("L_Nowhere"))), "");
    // Written once the index exists, so a lookup that misses has to look at the disk again before
    // it gives up.
    Write("Maps/L_Late.json", R"({"level": {}})");
    EXPECT_EQ(U(Registry().FindLevelFile(TEXT("L_Late"))), "/Game/Maps/L_Late") << "a level written after the index was built";

    ZE::FJsonValue Level;
    // Gives back the JSON itself, with level still as its outermost member, and creates no actors.
    EXPECT_TRUE(Registry().ReadLevelFile(TEXT("/Game/Maps/L_Test"), Level));
    EXPECT_EQ(Level["level"]["actors"][0]["name"], "P1");
}
