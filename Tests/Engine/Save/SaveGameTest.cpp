/*
 * Tests saving and loading USaveGame objects through UGameplayStatics and the slot handling
 * beneath it. A save becomes a JSON file in data/SaveGames that names its class and lists its
 * properties; loading creates an object of that class and sets the properties it finds, so the
 * rest keep their constructor values. Some tests save and load through the API, others write a
 * file by hand to see how old, edited or broken content is treated. A file that cannot be used is
 * moved aside under a number and its slot then counts as empty.
 */
#include "Save/SaveGame.h"
#include "Core/DateTime.h"
#include "Core/Logging.h"
#include "Core/Map.h"
#include "Core/Set.h"
#include "Core/Text.h"
#include "Core/Vector.h"
#include "Engine/Save/SaveTestDirs.h"
#include "GameFramework/GameplayStatics.h"
#include "Save/SaveGameSlots.h"
#include "UObject/Casts.h"
#include "UObject/Class.h"
#include "UObject/PropertyJson.h"

#include <gtest/gtest.h>

#include <csignal>
#include <limits>
#include <sys/resource.h>

UENUM()
enum class ESaveTestMood : uint8
{
    Calm,
    Happy,
    Grumpy,
};
// Saves store the enumerator's name, as in "mood": "Happy", which is what the hand-written file
// below relies on.
ZE_ENUM(ESaveTestMood, Calm, Happy, Grumpy)

USTRUCT()
struct FSaveTestEntry
{
    GENERATED_BODY(FSaveTestEntry)

    UPROPERTY()
    FName id;
    UPROPERTY()
    int32 count = 0;
    UPROPERTY()
    FVector where = FVector::ZeroVector;

    // Exact comparison, which holds after a round trip for the coordinates used here, as they are
    // whole numbers and 0.5.
    bool operator==(const FSaveTestEntry& Other) const { return id == Other.id && count == Other.count && where == Other.where; }
};
ZE_BEGIN_REFLECT_STRUCT(FSaveTestEntry)
ZE_PROPERTY(id)
ZE_PROPERTY(count)
ZE_PROPERTY(where)
ZE_END_REFLECT()

UCLASS()
class USaveTestGame : public USaveGame
{
public:
    // The initial values below are what a loaded object shows for properties its file lacks or
    // gives in a form that is refused.
    GENERATED_BODY(USaveTestGame, USaveGame)

    UPROPERTY()
    int32 version = 1;
    UPROPERTY()
    FString title = TEXT("untitled");
    UPROPERTY()
    FName hero;
    UPROPERTY()
    float runTime = 0.0f;
    UPROPERTY()
    ESaveTestMood mood = ESaveTestMood::Calm;
    UPROPERTY()
    FText banner;
    UPROPERTY()
    TArray<FSaveTestEntry> entries;
    UPROPERTY()
    TMap<FName, int32> levels;
    UPROPERTY()
    TSet<FName> seen;
    UPROPERTY()
    FDateTime savedAt;
    // The default is neither 0 nor the 99 the round-trip test sets, so after loading, 7 can have
    // come from the constructor alone.
    UPROPERTY(Transient)
    int32 scratch = 7;
};
ZE_BEGIN_REFLECT(USaveTestGame, nullptr, CLASS_None)
ZE_PROPERTY(version)
ZE_PROPERTY(title)
ZE_PROPERTY(hero)
ZE_PROPERTY(runTime)
ZE_PROPERTY(mood)
ZE_PROPERTY(banner)
ZE_PROPERTY(entries)
ZE_PROPERTY(levels)
ZE_PROPERTY(seen)
ZE_PROPERTY(savedAt)
ZE_PROPERTY_EX(scratch, CPF_Transient, "")
ZE_END_REFLECT()

UCLASS()
class USaveTestNotASave : public UObject
{
public:
    // A real, registered class that is not a USaveGame, used to check that a file cannot make the
    // loader create any class it names.
    GENERATED_BODY(USaveTestNotASave, UObject)
};
ZE_BEGIN_REFLECT(USaveTestNotASave, nullptr, CLASS_None)
ZE_END_REFLECT()

namespace
{
class SaveGame : public SaveTestDirs
{
protected:
    USaveTestGame* NewSave() const { return Cast<USaveTestGame>(UGameplayStatics::CreateSaveGameObject(USaveTestGame::StaticClass())); }

    // Gives null when the slot is absent or unreadable, and also when the file holds some other
    // save class.
    USaveTestGame* Load(const TCHAR* Slot, int32 UserIndex = 0) const
    {
        return Cast<USaveTestGame>(UGameplayStatics::LoadGameFromSlot(Slot, UserIndex));
    }

    // Asked from the class rather than spelled out, so hand-written files keep matching if the
    // path changes.
    static std::string ClassPath() { return ZE::ToUtf8(USaveTestGame::StaticClass()->GetPathName()); }
};
} // namespace

TEST_F(SaveGame, RoundTripKeepsEveryPropertyButTransientOnes)
{
    USaveTestGame* Save = NewSave();
    ASSERT_NE(Save, nullptr);
    Save->version = 4;
    // Accented letters and quotes have to pass through UTF-8 and JSON escaping unchanged.
    Save->title = TEXT("Gâteau \"au\" chocolat");
    Save->hero = FName(TEXT("Rensi"));
    Save->runTime = 61.25f;
    Save->mood = ESaveTestMood::Grumpy;
    Save->banner = FText::FromString(TEXT("Encore !"));
    Save->entries = {{FName(TEXT("sword")), 2, FVector(1, 2, 3)}, {FName(TEXT("shield")), 1, FVector(-4, 0, 0.5)}};
    Save->levels.Add(FName(TEXT("speed")), 3);
    Save->levels.Add(FName(TEXT("armor")), 1);
    Save->seen.Add(FName(TEXT("intro")));
    Save->seen.Add(FName(TEXT("boss")));
    Save->savedAt = FDateTime(2024, 6, 1, 12, 34, 56, 789);
    Save->scratch = 99;
    ASSERT_TRUE(UGameplayStatics::SaveGameToSlot(Save, TEXT("Run"), 0));

    // A listing with one name also shows that no temporary file was left.
    EXPECT_EQ(Listing("data/SaveGames"), (std::vector<std::string>{"Run.sav"}));
    ZE::FJsonValue Json;
    FString Error;
    // Reads the raw file, because a round trip alone would not show whether scratch had been
    // written and then ignored.
    ASSERT_TRUE(ZE::ParseJson(Read("data/SaveGames/Run.sav"), Json, Error)) << ZE::ToUtf8(Error);
    EXPECT_EQ(Json["class"], ClassPath());
    EXPECT_FALSE(Json["properties"].contains("scratch"));
    EXPECT_EQ(Json["properties"]["savedAt"], "2024-06-01T12:34:56.789Z");

    USaveTestGame* Loaded = Load(TEXT("Run"));
    ASSERT_NE(Loaded, nullptr);
    // Loading builds a new object, so the matches below cannot come from the original instance.
    EXPECT_NE(Loaded, Save);
    EXPECT_EQ(Loaded->version, 4);
    EXPECT_TRUE(Loaded->title.Equals(Save->title));
    EXPECT_EQ(Loaded->hero, FName(TEXT("Rensi")));
    EXPECT_FLOAT_EQ(Loaded->runTime, 61.25f);
    EXPECT_EQ(Loaded->mood, ESaveTestMood::Grumpy);
    EXPECT_TRUE(Loaded->banner.ToString().Equals(TEXT("Encore !")));
    EXPECT_EQ(Loaded->entries, Save->entries);
    EXPECT_EQ(Loaded->levels.Num(), 2);
    EXPECT_EQ(Loaded->levels.FindRef(FName(TEXT("speed"))), 3);
    EXPECT_EQ(Loaded->levels.FindRef(FName(TEXT("armor"))), 1);
    TArray<FName> Seen = Loaded->seen.Array();
    // The set must list its names in the order they were added.
    EXPECT_EQ(Seen, (TArray<FName>{FName(TEXT("intro")), FName(TEXT("boss"))}));
    EXPECT_EQ(Loaded->savedAt, Save->savedAt);
    EXPECT_EQ(Loaded->scratch, 7);
}

TEST_F(SaveGame, LoadSetsWhatIsPresentIgnoresUnknownNamesAndKeepsDefaults)
{
    ZE::FLogCapture Log(true);
    // Covers four situations at once: good values, a name the class does not have, a value of the
    // wrong type, and properties left out.
    Write("data/SaveGames/Old.sav", R"({"class": ")" + ClassPath() + R"(", "properties": {
        "version": 3, "ghost": 12, "hero": "Tolbo", "runTime": "not a number", "mood": "Happy"}})");

    USaveTestGame* Loaded = Load(TEXT("Old"));
    ASSERT_NE(Loaded, nullptr);
    EXPECT_EQ(Loaded->version, 3);
    EXPECT_EQ(Loaded->hero, FName(TEXT("Tolbo")));
    EXPECT_EQ(Loaded->mood, ESaveTestMood::Happy);
    // Missing, and present with a value of the wrong type: constructor defaults.
    EXPECT_TRUE(Loaded->title.Equals(TEXT("untitled")));
    EXPECT_FLOAT_EQ(Loaded->runTime, 0.0f);
    // A value that cannot be used is reported, while an unknown name is passed over silently, so a
    // property removed from a class does not fill the log for old saves.
    EXPECT_TRUE(Log.Contains(TEXT("runTime")));
    EXPECT_FALSE(Log.Contains(TEXT("ghost")));
    // A readable save stays where it is.
    EXPECT_TRUE(UGameplayStatics::DoesSaveGameExist(TEXT("Old"), 0));
    EXPECT_TRUE(ZE::FSaveGameSlots::FindCorruptCopies(TEXT("Old"), 0).IsEmpty());
}

// Numbers a field cannot hold, as such or inside a struct in its text form, keep the field's value and
// are named in a warning; a float the game let become infinite is saved as one the next load takes.
TEST_F(SaveGame, NumbersAFieldCannotHoldKeepItsValueAndTheGamesOwnSaveLoadsBack)
{
    ZE::FLogCapture Log(true);
    // The json delimiter is needed because the text contains a closing bracket followed by a
    // quote, which would end a plain raw string early. 4294967297 is 2^32 + 1, beyond the range of
    // int32.
    Write("data/SaveGames/Edited.sav", R"({"class": ")" + ClassPath() + R"json(", "properties": {
        "runTime": 1e39, "version": 4294967297, "entries": [{"id": "A", "count": 2}, "(id=B,count=2e60)"]}})json");
    USaveTestGame* Loaded = Load(TEXT("Edited"));
    ASSERT_NE(Loaded, nullptr);
    EXPECT_FLOAT_EQ(Loaded->runTime, 0.0f);
    // Wrapping around would also give 1, so it is the warning checked below that tells a refusal
    // from a truncated number.
    EXPECT_EQ(Loaded->version, 1);
    // The refused second entry keeps its place in the array with default members, so later entries
    // would not shift.
    ASSERT_EQ(Loaded->entries.Num(), 2);
    // The text gave a usable id, but the bad count refuses the struct as a whole.
    EXPECT_EQ(Loaded->entries[1].id, FName()) << "a struct whose text is refused keeps every member";
    EXPECT_EQ(Loaded->entries[1].count, 0);
    // Each warning carries the path to the value, down to the array index.
    for (const TCHAR* Named : {TEXT("properties.runTime: 1e+39"), TEXT("properties.version: 4294967297"), TEXT("properties.entries[1]")})
    {
        EXPECT_TRUE(Log.Contains(ELogVerbosity::Warning, Named)) << ZE::ToUtf8(Named);
    }

    // Drops the warnings expected so far, so that the final check covers just the save and reload.
    Log.Clear();
    // JSON has no notation for infinity, so the largest finite float is stored instead.
    Loaded->runTime = std::numeric_limits<float>::infinity();
    ASSERT_TRUE(UGameplayStatics::SaveGameToSlot(Loaded, TEXT("Again"), 0));
    USaveTestGame* Again = Load(TEXT("Again"));
    ASSERT_NE(Again, nullptr);
    EXPECT_EQ(Again->runTime, std::numeric_limits<float>::max());
    EXPECT_EQ(Log.NumWarningsOrWorse(), 0);
}

TEST_F(SaveGame, DatesReadTheSameIso8601TextFromConfigTextAndJson)
{
    const FDateTime Stamp(2024, 6, 1, 12, 34, 56, 789);
    // Differs from each accepted result, so a parser that refuses the text but still writes to the
    // target is caught.
    const FDateTime Untouched(1999, 12, 31);
    // In the second case 14:34 at two hours ahead of UTC is 12:34 UTC, the same instant as the
    // first. The refused ones include a day that does not exist and a valid date followed by extra
    // text.
    const struct
    {
        const char* Text;
        FDateTime Expected; // Untouched: refused
    } Cases[] = {
        {"2024-06-01T12:34:56.789Z", Stamp},
        {"2024-06-01T14:34:56.789+02:00", Stamp},
        {"2024-06-01", FDateTime(2024, 6, 1)},
        {"2024.06.01-12.34.56", Untouched},
        {"2024-02-30", Untouched},
        {"2024-06-01T12:34:56Z and more", Untouched},
        {"none", Untouched},
    };
    // Both parsers are reached through the reflected property, the way config and saves reach
    // them.
    const FProperty* Property = USaveTestGame::StaticClass()->FindPropertyByName(FName(TEXT("savedAt")));
    ASSERT_NE(Property, nullptr);
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Text);
        const bool bAccepted = Case.Expected != Untouched;
        FDateTime FromText = Untouched;
        // ImportText_Direct returns null when it refuses the text, and takes the address of the
        // value itself rather than of the object holding it.
        EXPECT_EQ(Property->ImportText_Direct(*FString(Case.Text), &FromText, nullptr, PPF_None) != nullptr, bAccepted);
        EXPECT_EQ(FromText, Case.Expected);

        ZE::FLogCapture Log(true);
        ZE::FJsonReadContext Context;
        FDateTime FromJson = Untouched;
        EXPECT_EQ(ZE::JsonToPropertyValue(Property, &FromJson, ZE::FJsonValue(Case.Text), nullptr, Context, TEXT("savedAt")), bAccepted);
        EXPECT_EQ(FromJson, Case.Expected);
    }

    FString Exported;
    Property->ExportTextItem_Direct(Exported, &Stamp, nullptr, nullptr, PPF_None);
    // Output has one form, in UTC with milliseconds, whichever accepted form was read.
    EXPECT_EQ(ZE::ToUtf8(Exported), "2024-06-01T12:34:56.789Z");
    EXPECT_EQ(ZE::PropertyValueToJson(Property, &Stamp), ZE::FJsonValue("2024-06-01T12:34:56.789Z"));
}

TEST_F(SaveGame, RefusedSlotNamesNeverTouchTheDisk)
{
    ZE::FLogCapture Log(true);
    USaveTestGame* Save = NewSave();
    // The names include path separators, a parent directory, spaces, a colon and a non-ASCII
    // letter, since a slot name becomes part of a file name.
    const TCHAR* Refused[] = {TEXT(""),          TEXT("a/b"),    TEXT("../Run"), TEXT("/tmp/x"), TEXT("a\\b"),
                              TEXT("two words"), TEXT("slot:1"), TEXT("Gâteau"), TEXT("tab\t")};
    for (const TCHAR* Slot : Refused)
    {
        SCOPED_TRACE(ZE::ToUtf8(Slot));
        EXPECT_FALSE(ZE::FSaveGameSlots::IsValidSlotName(Slot));
        EXPECT_FALSE(UGameplayStatics::SaveGameToSlot(Save, Slot, 0));
        EXPECT_EQ(UGameplayStatics::LoadGameFromSlot(Slot, 0), nullptr);
        EXPECT_FALSE(UGameplayStatics::DoesSaveGameExist(Slot, 0));
        EXPECT_FALSE(UGameplayStatics::DeleteGameInSlot(Slot, 0));
    }
    // A negative user index and a null object are refused too, even though the slot name is good.
    EXPECT_FALSE(UGameplayStatics::SaveGameToSlot(Save, TEXT("Run"), -1));
    EXPECT_FALSE(UGameplayStatics::SaveGameToSlot(nullptr, TEXT("Run"), 0));
    // Checked after the loop, so a directory created by a refused call would show up as well.
    EXPECT_TRUE(Listing("data").empty());
    EXPECT_TRUE(Listing("").size() == 2u); // project and data only: nothing escaped upwards
    EXPECT_TRUE(ZE::FSaveGameSlots::IsValidSlotName(TEXT("Run-2_b.final")));
}

TEST_F(SaveGame, EachUserHasItsOwnFile)
{
    struct FCase
    {
        int32 UserIndex;
        const char* File;
    };
    // User 0 has the plain file name; the others get .u and their index before the extension.
    const FCase Cases[] = {{0, "Run.sav"}, {1, "Run.u1.sav"}, {12, "Run.u12.sav"}};
    for (const FCase& Case : Cases)
    {
        USaveTestGame* Save = NewSave();
        // Gives 100, 101 and 112, so loading another user's file would show in the number.
        Save->version = 100 + Case.UserIndex;
        ASSERT_TRUE(UGameplayStatics::SaveGameToSlot(Save, TEXT("Run"), Case.UserIndex));
        EXPECT_TRUE(Exists(std::string("data/SaveGames/") + Case.File)) << Case.File;
    }
    EXPECT_EQ(Listing("data/SaveGames").size(), 3u);
    for (const FCase& Case : Cases)
    {
        USaveTestGame* Loaded = Load(TEXT("Run"), Case.UserIndex);
        ASSERT_NE(Loaded, nullptr);
        EXPECT_EQ(Loaded->version, 100 + Case.UserIndex);
    }
    // No one saved as user 2, and the files of the others must not answer for it.
    EXPECT_FALSE(UGameplayStatics::DoesSaveGameExist(TEXT("Run"), 2));
}

TEST_F(SaveGame, AFileThatCannotBeReadIsMovedAsideAndTheSlotIsAbsent)
{
    // In order: cut-off JSON, a root that is not an object, an empty file, no class, an unknown
    // class, a class that is not a save, the base class USaveGame itself, and properties that are
    // not an object.
    const std::string Cases[] = {
        "{\"class\": ",
        "[1, 2, 3]",
        "",
        "{\"properties\": {}}",
        R"({"class": "/Script/Zimble.NoSuchSaveClass", "properties": {}})",
        R"({"class": ")" + ZE::ToUtf8(USaveTestNotASave::StaticClass()->GetPathName()) + R"(", "properties": {}})",
        R"({"class": ")" + ZE::ToUtf8(USaveGame::StaticClass()->GetPathName()) + R"(", "properties": {}})",
        R"({"class": ")" + ClassPath() + R"(", "properties": [1]})",
    };
    for (const std::string& Bytes : Cases)
    {
        SCOPED_TRACE(Bytes);
        ZE::FLogCapture Log(true);
        ASSERT_TRUE(ZE::FSaveGameSlots::WriteRawSlotFile(TEXT("Broken"), 0, Bytes));
        // Existence is about the file being there; its content is first judged on loading.
        EXPECT_TRUE(UGameplayStatics::DoesSaveGameExist(TEXT("Broken"), 0));
        EXPECT_EQ(UGameplayStatics::LoadGameFromSlot(TEXT("Broken"), 0), nullptr);
        EXPECT_FALSE(UGameplayStatics::DoesSaveGameExist(TEXT("Broken"), 0));
        // The first load has moved the file away, so this one finds an empty slot and adds no
        // second warning.
        EXPECT_EQ(UGameplayStatics::LoadGameFromSlot(TEXT("Broken"), 0), nullptr);
        EXPECT_EQ(Log.NumWarningsOrWorse(), 1);
    }
    // Every broken file is still there, each under its own number.
    const TArray<FString> Copies = ZE::FSaveGameSlots::FindCorruptCopies(TEXT("Broken"), 0);
    ASSERT_EQ(Copies.Num(), int32(std::size(Cases)));
    for (int32 Index = 0; Index < Copies.Num(); ++Index)
    {
        // Copies are numbered from 1, so Cases[0] must be in the file ending in .corrupt.1.
        // Comparing the bytes shows that none was overwritten or altered.
        EXPECT_EQ(Read("data/SaveGames/Broken.sav.corrupt." + std::to_string(Index + 1)), Cases[Index]);
    }

    // A new save takes the slot again and leaves the copies alone.
    ASSERT_TRUE(UGameplayStatics::SaveGameToSlot(NewSave(), TEXT("Broken"), 0));
    EXPECT_NE(Load(TEXT("Broken")), nullptr);
    EXPECT_EQ(ZE::FSaveGameSlots::FindCorruptCopies(TEXT("Broken"), 0).Num(), Copies.Num());
}

TEST_F(SaveGame, AFailedWriteLeavesTheOldSave)
{
    USaveTestGame* Save = NewSave();
    Save->version = 1;
    // This first save still has the title "untitled", which the last check uses to recognise it.
    ASSERT_TRUE(UGameplayStatics::SaveGameToSlot(Save, TEXT("Run"), 0));
    const std::string Before = Read("data/SaveGames/Run.sav");

    // A file-size limit makes the temporary file's write fail, even for root.
    Save->title = FString::ChrN(4096, u'x');
    struct rlimit Old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &Old), 0);
    // Exceeding the limit raises SIGXFSZ, which ends the process by default; once ignored, the
    // write simply fails with an error.
    const auto OldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit Small = Old;
    // Lowers the soft limit alone, because a process without privileges could not raise the hard
    // limit again. The 4096-character title makes the save far larger than 256 bytes.
    Small.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &Small), 0);
    bool bSaved;
    {
        ZE::FLogCapture Log(true);
        bSaved = UGameplayStatics::SaveGameToSlot(Save, TEXT("Run"), 0);
    }
    ::setrlimit(RLIMIT_FSIZE, &Old);
    // Limit and handler are put back before the checks, so that loading and test output run under
    // normal conditions.
    std::signal(SIGXFSZ, OldHandler);

    EXPECT_FALSE(bSaved);
    EXPECT_EQ(Read("data/SaveGames/Run.sav"), Before);
    // The unfinished temporary file must be removed after the failure.
    EXPECT_EQ(Listing("data/SaveGames"), (std::vector<std::string>{"Run.sav"}));
    ASSERT_NE(Load(TEXT("Run")), nullptr);
    EXPECT_TRUE(Load(TEXT("Run"))->title.Equals(TEXT("untitled")));
}

TEST_F(SaveGame, DeleteRemovesOnlyThatSlotsFile)
{
    ASSERT_TRUE(UGameplayStatics::SaveGameToSlot(NewSave(), TEXT("Run"), 0));
    ASSERT_TRUE(UGameplayStatics::SaveGameToSlot(NewSave(), TEXT("Run"), 1));
    EXPECT_TRUE(UGameplayStatics::DeleteGameInSlot(TEXT("Run"), 0));
    EXPECT_FALSE(UGameplayStatics::DoesSaveGameExist(TEXT("Run"), 0));
    // Loading a deleted slot gives null just like one that was never written.
    EXPECT_EQ(UGameplayStatics::LoadGameFromSlot(TEXT("Run"), 0), nullptr);
    // A second delete returns false, as there is nothing left to remove.
    EXPECT_FALSE(UGameplayStatics::DeleteGameInSlot(TEXT("Run"), 0));
    EXPECT_TRUE(UGameplayStatics::DoesSaveGameExist(TEXT("Run"), 1));
}

TEST_F(SaveGame, CreateSaveGameObjectNeedsAConcreteSubclass)
{
    EXPECT_EQ(UGameplayStatics::CreateSaveGameObject(nullptr), nullptr);
    // The base class cannot be created as a save, matching the loader, which refuses a file that
    // names it.
    EXPECT_EQ(UGameplayStatics::CreateSaveGameObject(USaveGame::StaticClass()), nullptr);
    USaveGame* Save = UGameplayStatics::CreateSaveGameObject(USaveTestGame::StaticClass());
    ASSERT_NE(Save, nullptr);
    EXPECT_EQ(Save->GetClass(), USaveTestGame::StaticClass());
    EXPECT_EQ(Cast<USaveTestGame>(Save)->title, TEXT("untitled"));
}
