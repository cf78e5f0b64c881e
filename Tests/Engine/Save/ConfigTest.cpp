/*
 * Exercises GConfig and the LoadConfig/SaveConfig path of reflected objects against real ini files
 * in a test directory tree. The project file, project/Config/DefaultGame.ini, is read first and
 * the user file, data/Config/Game.ini, is laid over it; saves and flushes go to the user file and
 * leave the project's alone. The fixture empties the config cache before a test body runs, so a
 * test writes its files first and then loads an object or queries GConfig. A test that changes
 * files midway, or wants to prove what reached the disk, has to call ZE_Reset again.
 */
#include "Core/Logging.h"
#include "Core/Map.h"
#include "Core/Set.h"
#include "Engine/Save/SaveTestDirs.h"
#include "Save/ConfigCacheIni.h"
#include "Save/DeveloperSettings.h"
#include "UObject/Class.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

UENUM()
enum class EConfigTestMood : uint8
{
    Calm,
    Grumpy,
};
// Config text carries the enumerator's name rather than its number, so Grumpy is saved as
// mood=Grumpy and not as mood=1.
ZE_ENUM(EConfigTestMood, Calm, Grumpy)

USTRUCT()
struct FConfigTestPair
{
    GENERATED_BODY(FConfigTestPair)

    UPROPERTY()
    int32 A = 1;
    UPROPERTY()
    float B = 2.5f;

    // Compares floats exactly. The tests use 0.5, 1.5 and 2.5, which have exact binary forms and
    // survive the trip through text such as 1.500000.
    bool operator==(const FConfigTestPair& Other) const { return A == Other.A && B == Other.B; }
};
// The registered names show up in the struct's one-line text form, for example
// pair=(A=7,B=1.500000).
ZE_BEGIN_REFLECT_STRUCT(FConfigTestPair)
ZE_PROPERTY(A)
ZE_PROPERTY(B)
ZE_END_REFLECT()

UCLASS(config = Game)
class UConfigTestSettings : public UObject
{
public:
    // The initial values below are what remains when neither file mentions a key or its value is
    // refused. Several tests check against them, so changing one here means changing the
    // expectations too.
    GENERATED_BODY(UConfigTestSettings, UObject)

    UPROPERTY(config)
    int32 lives = 3;
    UPROPERTY(config)
    FString greeting = TEXT("hello");
    UPROPERTY(config)
    FConfigTestPair pair;
    // Starts non-empty so that replacing and appending give different results: a file holding just
    // +steps=7 must yield {7}, not {1, 2, 7}.
    UPROPERTY(config)
    TArray<int32> steps = {1, 2};
    UPROPERTY(config)
    TArray<FString> words;
    UPROPERTY(config)
    TMap<FName, FString> labels;
    UPROPERTY(config)
    TSet<FName> tags;
    UPROPERTY(config)
    EConfigTestMood mood = EConfigTestMood::Calm;
    // Has no config flag, so a saved object leaves it out and a reloaded one shows 5 again.
    UPROPERTY()
    float notConfig = 5.0f;
};
// "Game" ties the class to the category that GGameIni names. The save test compares the file byte
// for byte and expects the keys in the order registered here.
ZE_BEGIN_REFLECT(UConfigTestSettings, "Game", CLASS_None)
ZE_PROPERTY_EX(lives, CPF_Config, "")
ZE_PROPERTY_EX(greeting, CPF_Config, "")
ZE_PROPERTY_EX(pair, CPF_Config, "")
ZE_PROPERTY_EX(steps, CPF_Config, "")
ZE_PROPERTY_EX(words, CPF_Config, "")
ZE_PROPERTY_EX(labels, CPF_Config, "")
ZE_PROPERTY_EX(tags, CPF_Config, "")
ZE_PROPERTY_EX(mood, CPF_Config, "")
ZE_PROPERTY(notConfig)
ZE_END_REFLECT()

// Config category inherited from UDeveloperSettings.
UCLASS()
class UConfigTestProjectSettings : public UDeveloperSettings
{
public:
    GENERATED_BODY(UConfigTestProjectSettings, UDeveloperSettings)

    UPROPERTY(config)
    int32 difficulty = 1;
    UPROPERTY(config)
    FString motto;
};
ZE_BEGIN_REFLECT(UConfigTestProjectSettings, nullptr, CLASS_None)
ZE_PROPERTY_EX(difficulty, CPF_Config, "")
ZE_PROPERTY_EX(motto, CPF_Config, "")
ZE_END_REFLECT()

UCLASS()
class UConfigTestProjectSettingsChild : public UConfigTestProjectSettings
{
public:
    // Adds one property of its own and inherits difficulty and motto, which lets a test tell
    // whether an inherited value came from the parent's section or the child's.
    GENERATED_BODY(UConfigTestProjectSettingsChild, UConfigTestProjectSettings)

    UPROPERTY(config)
    float speed = 1.0f;
};
ZE_BEGIN_REFLECT(UConfigTestProjectSettingsChild, nullptr, CLASS_None)
ZE_PROPERTY_EX(speed, CPF_Config, "")
ZE_END_REFLECT()

namespace
{
// A class's section is its name without the U prefix, after the module path: UConfigTestSettings
// is stored under ConfigTestSettings.
const TCHAR* const Section = TEXT("/Script/Zimble.ConfigTestSettings");
const std::string SectionHeader = "[/Script/Zimble.ConfigTestSettings]\n";

class Config : public SaveTestDirs
{
protected:
    void SetUp() override
    {
        SaveTestDirs::SetUp();
        // Built with no config at all, so instances start from the constructor's values; the files
        // each test writes are then read afresh.
        GetDefault<UConfigTestSettings>();
        GConfig->ZE_Reset();
    }

    // Creates a new object and overlays the config values on it. The values come through the
    // GConfig cache, so call ZE_Reset first when the point is to check what is on disk. Repeated
    // calls give separate objects.
    UConfigTestSettings* Loaded() const
    {
        UConfigTestSettings* Settings = NewObject<UConfigTestSettings>();
        Settings->LoadConfig();
        return Settings;
    }
};
} // namespace

TEST_F(Config, ProjectDefaultsAreOverlaidByTheUserFile)
{
    // The project file gives words two entries and sets lives, greeting and pair, but says nothing
    // about steps.
    Write("project/Config/DefaultGame.ini",
          SectionHeader + "lives=5\ngreeting=from the project\npair=(A=4,B=0.5)\n+words=alpha\n+words=beta\n");
    // A plain key replaces the project's value, so lives goes from 5 to 9, while + extends the
    // list the project file began.
    Write("data/Config/Game.ini", SectionHeader + "lives=9\n+words=gamma\n");

    UConfigTestSettings* Settings = Loaded();
    EXPECT_EQ(Settings->lives, 9);
    EXPECT_TRUE(Settings->greeting.Equals(TEXT("from the project")));
    EXPECT_EQ(Settings->pair, (FConfigTestPair{4, 0.5f}));
    // The project's entries come first and the user's follow, giving alpha, beta, gamma.
    EXPECT_EQ(Settings->words, (TArray<FString>{TEXT("alpha"), TEXT("beta"), TEXT("gamma")}));
    // Neither file mentions steps, so the constructor's list stays.
    EXPECT_EQ(Settings->steps, (TArray<int32>{1, 2}));

    // The same merged values must be visible when GConfig is asked directly, without any object.
    int32 Lives = 0;
    FString Greeting;
    EXPECT_TRUE(GConfig->GetInt(Section, TEXT("lives"), Lives, GGameIni));
    EXPECT_EQ(Lives, 9);
    EXPECT_TRUE(GConfig->GetString(Section, TEXT("greeting"), Greeting, GGameIni));
    EXPECT_TRUE(Greeting.Equals(TEXT("from the project")));
    // A missing key, and below it a missing section, is reported through the return value.
    EXPECT_FALSE(GConfig->GetString(Section, TEXT("missing"), Greeting, GGameIni));
    EXPECT_FALSE(GConfig->GetInt(TEXT("/Script/Zimble.Nowhere"), TEXT("lives"), Lives, GGameIni));
    // Every spelling of the file names the same category.
    for (const FString& Name : {FString(TEXT("Game")), FString(TEXT("Game.ini")), ZE::FromUtf8(PathOf("project/Config/DefaultGame.ini"))})
    {
        // Cleared on each pass, since a lookup that failed to write would otherwise still show the
        // 9 of the pass before.
        Lives = 0;
        EXPECT_TRUE(GConfig->GetInt(Section, TEXT("lives"), Lives, Name)) << ZE::ToUtf8(Name);
        EXPECT_EQ(Lives, 9);
    }
}

TEST_F(Config, ListLinesFollowTheirOperatorsAcrossBothFiles)
{
    // Project and User are the lines put under [S] in the two files; Expected is the list after
    // both have been applied in that order.
    struct FCase
    {
        const char* Project;
        const char* User;
        TArray<FString> Expected;
    };
    // The cases pin down the operators. + adds a value unless it is already there, . adds it even
    // when it is, - removes it, ! empties the list, and a bare key replaces what came before. In
    // the fourth case the project gives {a}, the user's +k=a changes nothing and .k=a appends, so
    // the result is {a, a}.
    const FCase Cases[] = {
        {"+k=a\n+k=b\n", "+k=c\n", {TEXT("a"), TEXT("b"), TEXT("c")}},
        {"+k=a\n+k=b\n", "!k=ClearArray\n+k=c\n", {TEXT("c")}},
        {"+k=a\n+k=b\n", "-k=a\n", {TEXT("b")}},
        {"+k=a\n", "+k=a\n.k=a\n", {TEXT("a"), TEXT("a")}},
        {"k=a\n", "k=b\n", {TEXT("b")}},
        {"+k=a\n+k=b\n", "!k=ClearArray\n", {}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(std::string(Case.Project) + "|" + Case.User);
        Write("project/Config/DefaultGame.ini", "[S]\n" + std::string(Case.Project));
        Write("data/Config/Game.ini", "[S]\n" + std::string(Case.User));
        // Without this the cache could still answer from the files of the previous case.
        GConfig->ZE_Reset();
        TArray<FString> Values;
        // GetArray returns the number of values, which is 0 for the list that was cleared and not
        // refilled.
        EXPECT_EQ(GConfig->GetArray(TEXT("S"), TEXT("k"), Values, GGameIni), Case.Expected.Num());
        EXPECT_EQ(Values, Case.Expected);
    }
}

TEST_F(Config, SaveConfigRewritesItsSectionInTheUserFileOnly)
{
    const std::string Project = SectionHeader + "lives=5\n";
    Write("project/Config/DefaultGame.ini", Project);
    // The comment and the foreign section must survive the save. The key stale belongs to no
    // property of the class and must disappear, because the object's own section is rewritten
    // whole.
    Write("data/Config/Game.ini", "; notes of my own\n[/Script/Other.Thing]\nkeep=me\n\n" + SectionHeader + "lives=9\nstale=1\n");

    UConfigTestSettings* Settings = Loaded();
    Settings->lives = 12;
    // Outer spaces would be lost in a bare value, so this one has to be written in quotes.
    Settings->greeting = TEXT("  spaced, out ");
    Settings->pair = {7, 1.5f};
    // The repeated 4 forces the save to use the . operator, as a second +steps=4 would be dropped
    // on reading.
    Settings->steps = {4, 4, 5};
    // Commas and a closing bracket need no quoting here, since each list entry has a line to
    // itself.
    Settings->words = {TEXT("a, b"), TEXT("c)")};
    Settings->labels.Add(FName(TEXT("north")), TEXT("Nord"));
    // Inside a (key,value) pair a comma would be ambiguous, so map values are quoted.
    Settings->labels.Add(FName(TEXT("south")), TEXT("Sud, loin"));
    Settings->tags.Add(FName(TEXT("sweet")));
    Settings->tags.Add(FName(TEXT("spicy")));
    Settings->mood = EConfigTestMood::Grumpy;
    Settings->notConfig = 42.0f;
    Settings->SaveConfig();

    EXPECT_EQ(Read("project/Config/DefaultGame.ini"), Project);
    // Lists open with ClearArray so that entries from the project file are not added to again on
    // the next load. With + lines alone, a list set in both files would grow instead of being
    // replaced.
    EXPECT_EQ(Read("data/Config/Game.ini"), "; notes of my own\n[/Script/Other.Thing]\nkeep=me\n\n" + SectionHeader +
                                                "lives=12\n"
                                                "greeting=\"  spaced, out \"\n"
                                                "pair=(A=7,B=1.500000)\n"
                                                "!steps=ClearArray\n+steps=4\n.steps=4\n+steps=5\n"
                                                "!words=ClearArray\n+words=a, b\n+words=c)\n"
                                                "!labels=ClearArray\n+labels=(north,\"Nord\")\n+labels=(south,\"Sud, loin\")\n"
                                                "!tags=ClearArray\n+tags=sweet\n+tags=spicy\n"
                                                "mood=Grumpy\n");
    // Also shows that the save left no temporary file behind.
    EXPECT_EQ(Listing("data/Config"), (std::vector<std::string>{"Game.ini"}));

    // Forces the second load to read the file just written rather than values still held in
    // memory.
    GConfig->ZE_Reset();
    UConfigTestSettings* Reloaded = Loaded();
    EXPECT_EQ(Reloaded->lives, 12);
    EXPECT_TRUE(Reloaded->greeting.Equals(Settings->greeting));
    EXPECT_EQ(Reloaded->pair, Settings->pair);
    EXPECT_EQ(Reloaded->steps, Settings->steps);
    EXPECT_EQ(Reloaded->words, Settings->words);
    EXPECT_EQ(Reloaded->labels.Num(), 2);
    EXPECT_TRUE(Reloaded->labels.FindRef(FName(TEXT("south"))).Equals(TEXT("Sud, loin")));
    // Compared as an array, so the order in which tags were added has to survive as well.
    EXPECT_EQ(Reloaded->tags.Array(), (TArray<FName>{FName(TEXT("sweet")), FName(TEXT("spicy"))}));
    EXPECT_EQ(Reloaded->mood, EConfigTestMood::Grumpy);
    // The saved object held 42, so 5 proves the value was neither written nor read.
    EXPECT_EQ(Reloaded->notConfig, 5.0f);

    // An emptied list stays empty rather than falling back to the constructor's entries.
    Reloaded->steps.Reset();
    // With no entries left the section must still say that the list is empty; a section silent
    // about steps would bring back 1 and 2.
    Reloaded->SaveConfig();
    EXPECT_TRUE(Loaded()->steps.IsEmpty());
}

TEST_F(Config, BadLinesAreSkippedWithAWarningAndTheFileIsKept)
{
    // Broken lines are mixed with good ones to show that each is judged alone. The broken header
    // does not end the current section, so greeting and steps after it still belong to the class.
    const std::string User = "stray=before any section\n" + SectionHeader +
                             "this line has no equals sign\n"
                             "[broken header\n"
                             "=nokey\n"
                             "lives=many\n"
                             "greeting=still read\n"
                             "+steps=7\n"
                             "+steps=seven\n"
                             "pair=(A=oops)\n";
    Write("data/Config/Game.ini", User);
    ZE::FLogCapture Log(true);

    UConfigTestSettings* Settings = Loaded();
    EXPECT_TRUE(Settings->greeting.Equals(TEXT("still read")));
    EXPECT_EQ(Settings->lives, 3);
    // The good entry replaces the constructor's {1, 2}, and the entry "seven" is dropped without
    // spoiling the list.
    EXPECT_EQ(Settings->steps, (TArray<int32>{7}));
    // A struct with one bad member is refused as a whole and keeps A=1, B=2.5.
    EXPECT_EQ(Settings->pair, FConfigTestPair());
    // Four lines that are not config, three values that do not fit their property.
    EXPECT_EQ(Log.Count(ELogVerbosity::Warning), 7);
    // Loading must not tidy the user's file, even when parts of it made no sense.
    EXPECT_EQ(Read("data/Config/Game.ini"), User);
    EXPECT_EQ(Listing("data/Config"), (std::vector<std::string>{"Game.ini"}));
}

TEST_F(Config, AnUnreadableUserFileIsKeptAsideAndDefaultsStayInForce)
{
    Write("project/Config/DefaultGame.ini", SectionHeader + "lives=5\n");
    // The NUL is appended as a separate string because one inside the literal would cut it short
    // when converted to std::string. Unlike the Latin-1 bytes in the next test, which cost just
    // their own lines, this content makes the whole file unreadable.
    const std::string Garbage = SectionHeader + "lives=\xFF\xFE" + std::string(1, '\0') + "\n";
    Write("data/Config/Game.ini", Garbage);
    ZE::FLogCapture Log(true);

    UConfigTestSettings* Settings = Loaded();
    // With the user file out of play, the project's 5 applies rather than the constructor's 3.
    EXPECT_EQ(Settings->lives, 5);
    // The file is renamed, not copied, so Game.ini itself is gone until the next save.
    EXPECT_EQ(Listing("data/Config"), (std::vector<std::string>{"Game.ini.corrupt.1"}));
    EXPECT_EQ(Read("data/Config/Game.ini.corrupt.1"), Garbage);
    EXPECT_EQ(Log.Count(ELogVerbosity::Warning), 1);

    Settings->lives = 6;
    Settings->SaveConfig();
    // Saving creates a new Game.ini and must leave the kept copy as it was.
    EXPECT_EQ(Read("data/Config/Game.ini.corrupt.1"), Garbage);
    GConfig->ZE_Reset();
    EXPECT_EQ(Loaded()->lives, 6);
}

TEST_F(Config, ALineThatIsNotUtf8IsSkippedAndTheOriginalIsKeptBeforeTheFirstRewrite)
{
    // A Latin-1 "é" in a hand-edited comment and in a value.
    const std::string User = SectionHeader + "lives=7\n"
                                             "; r\xE9glages\n"
                                             "greeting=caf\xE9\n"
                                             "+steps=4\n";
    // In UTF-8 the byte E9 opens a three-byte sequence, and neither the g nor the newline after it
    // can continue one, so both lines are invalid.
    Write("data/Config/Game.ini", User);
    ZE::FLogCapture Log(true);

    UConfigTestSettings* Settings = Loaded();
    EXPECT_EQ(Settings->lives, 7);
    EXPECT_TRUE(Settings->greeting.Equals(TEXT("hello")));
    EXPECT_EQ(Settings->steps, (TArray<int32>{4}));
    EXPECT_EQ(Log.Count(ELogVerbosity::Warning), 2);
    EXPECT_TRUE(Log.Contains(TEXT("Game.ini:3:")));
    EXPECT_TRUE(Log.Contains(TEXT("Game.ini:4:")));
    EXPECT_EQ(Read("data/Config/Game.ini"), User) << "reading never rewrites";

    Settings->lives = 8;
    // Rewriting would lose the lines that could not be decoded, so the original is set aside
    // before the new file takes its place.
    Settings->SaveConfig();
    EXPECT_EQ(Listing("data/Config"), (std::vector<std::string>{"Game.ini", "Game.ini.corrupt.1"}));
    EXPECT_EQ(Read("data/Config/Game.ini.corrupt.1"), User);
    EXPECT_EQ(Read("data/Config/Game.ini").find('\xE9'), std::string::npos);
    // Once: the rewritten file is clean, so later saves keep nothing more aside.
    Settings->lives = 9;
    Settings->SaveConfig();
    GConfig->ZE_Reset();
    EXPECT_EQ(Loaded()->lives, 9);
    // Repeats the save from a freshly read cache, to show that the decision to keep a copy depends
    // on the file's content and not on something remembered from the first load.
    Loaded()->SaveConfig();
    EXPECT_EQ(Listing("data/Config"), (std::vector<std::string>{"Game.ini", "Game.ini.corrupt.1"}));
}

TEST_F(Config, SettersChangeTheCacheAndFlushWritesTheUserFile)
{
    // Outer spaces and embedded quotes are the characters an ini line loses most easily; the value
    // must come back unchanged after the flush.
    GConfig->SetString(TEXT("S"), TEXT("name"), TEXT("  padded \"q\" "), GGameIni);
    GConfig->SetInt(TEXT("S"), TEXT("count"), -4, GGameIni);
    GConfig->SetBool(TEXT("S"), TEXT("on"), true, GGameIni);
    GConfig->SetFloat(TEXT("S"), TEXT("ratio"), 0.25f, GGameIni);
    GConfig->SetArray(TEXT("S"), TEXT("list"), {TEXT("a"), TEXT("a"), TEXT("b")}, GGameIni);
    int32 Count = 0;
    EXPECT_TRUE(GConfig->GetInt(TEXT("S"), TEXT("count"), Count, GGameIni));
    EXPECT_EQ(Count, -4);
    // Setters work in memory, so the value is readable at once while no file exists yet.
    EXPECT_FALSE(Exists("data/Config/Game.ini"));

    GConfig->Flush(true, GGameIni);
    ASSERT_TRUE(Exists("data/Config/Game.ini"));
    // The project directory stays empty because a flush writes the user file.
    EXPECT_TRUE(Listing("project/Config").empty());
    FString Name;
    bool bOn = false;
    float Ratio = 0.0f;
    TArray<FString> List;
    EXPECT_TRUE(GConfig->GetString(TEXT("S"), TEXT("name"), Name, GGameIni));
    EXPECT_TRUE(Name.Equals(TEXT("  padded \"q\" ")));
    EXPECT_TRUE(GConfig->GetInt(TEXT("S"), TEXT("count"), Count, GGameIni));
    EXPECT_EQ(Count, -4);
    EXPECT_TRUE(GConfig->GetBool(TEXT("S"), TEXT("on"), bOn, GGameIni));
    EXPECT_TRUE(bOn);
    EXPECT_TRUE(GConfig->GetFloat(TEXT("S"), TEXT("ratio"), Ratio, GGameIni));
    EXPECT_EQ(Ratio, 0.25f);
    EXPECT_EQ(GConfig->GetArray(TEXT("S"), TEXT("list"), List, GGameIni), 3);
    EXPECT_EQ(List, (TArray<FString>{TEXT("a"), TEXT("a"), TEXT("b")}));
}

TEST_F(Config, EmptySectionHidesTheProjectDefaultsToo)
{
    Write("project/Config/DefaultGame.ini", "[S]\na=1\n+b=2\n");
    Write("data/Config/Game.ini", "[S]\nc=3\n");
    EXPECT_TRUE(GConfig->DoesSectionExist(TEXT("S"), GGameIni));
    EXPECT_FALSE(GConfig->DoesSectionExist(TEXT("T"), GGameIni));

    // The project file may not be changed, yet its a and b must vanish from the merged view along
    // with the user's c.
    GConfig->EmptySection(TEXT("S"), GGameIni);
    EXPECT_FALSE(GConfig->DoesSectionExist(TEXT("S"), GGameIni));
    GConfig->Flush(true, GGameIni);
    // Asked again after the flush, since writing must not bring the project's values back.
    EXPECT_FALSE(GConfig->DoesSectionExist(TEXT("S"), GGameIni));
    FString Value;
    EXPECT_FALSE(GConfig->GetString(TEXT("S"), TEXT("a"), Value, GGameIni));
    EXPECT_EQ(Read("project/Config/DefaultGame.ini"), "[S]\na=1\n+b=2\n");
}

TEST_F(Config, DeveloperSettingsDefaultObjectsReadTheirSections)
{
    Write("project/Config/DefaultGame.ini", "[/Script/Zimble.ConfigTestProjectSettings]\ndifficulty=2\nmotto=Bon appétit\n"
                                            "[/Script/Zimble.ConfigTestProjectSettingsChild]\nspeed=1.5\n");
    // Sets difficulty under the child's section, although the property is declared in the parent.
    Write("data/Config/Game.ini", "[/Script/Zimble.ConfigTestProjectSettingsChild]\ndifficulty=3\n");
    // Defaults an earlier run in this process built read this test's files again.
    for (UClass* Class : {UConfigTestProjectSettings::StaticClass(), UConfigTestProjectSettingsChild::StaticClass()})
    {
        // Passing false avoids creating a default object. Where none exists yet there is nothing
        // to refresh, and GetDefault below builds it from the files.
        if (UObject* Built = Class->GetDefaultObject(false))
        {
            Built->LoadConfig();
        }
    }

    // No LoadConfig call is needed here, as the default object of a developer settings class reads
    // its config when it is built.
    const UConfigTestProjectSettings* Parent = GetDefault<UConfigTestProjectSettings>();
    EXPECT_EQ(Parent->difficulty, 2);
    EXPECT_TRUE(Parent->motto.Equals(TEXT("Bon appétit")));
    EXPECT_EQ(Parent->GetContainerName(), FName(TEXT("Project")));
    EXPECT_EQ(Parent->GetCategoryName(), FName(TEXT("Game")));
    EXPECT_EQ(Parent->GetSectionName(), FName(TEXT("ConfigTestProjectSettings")));

    // A subclass reads its parents' sections first, then its own.
    const UConfigTestProjectSettingsChild* Child = GetDefault<UConfigTestProjectSettingsChild>();
    // The parent's section gives 2, then the child's section overrides it with 3; the parent's own
    // default object stays at 2.
    EXPECT_EQ(Child->difficulty, 3);
    EXPECT_TRUE(Child->motto.Equals(TEXT("Bon appétit")));
    EXPECT_EQ(Child->speed, 1.5f);
    // New instances start from the class's default object, so they show 3 without loading
    // anything.
    EXPECT_EQ(NewObject<UConfigTestProjectSettingsChild>()->difficulty, 3);

    // Tests may also set them directly.
    GetMutableDefault<UConfigTestProjectSettings>()->difficulty = 0;
    // The change stays in the shared default object after the test ends; the reload loop above
    // repairs it when the test runs again in the same process.
    EXPECT_EQ(GetDefault<UConfigTestProjectSettings>()->difficulty, 0);
}
