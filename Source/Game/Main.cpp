// The zimble program: reads the engine's command line, seeds the game's random generator, finds
// the project and data folders, checks every content file, then opens the map and runs the engine
// loop. With -Seconds=N it runs N seconds unpaced on the virtual clock and prints one summary line;
// without it, it runs paced in real time until something asks the engine to exit. -Input=FILE
// plays a script of timed key and axis events through the engine's input path, and commands. A command line or
// input script it cannot take is refused with one line on stderr and exit code 2, before any run.
#include "Core/CommandLine.h"
#include "Core/FileHelper.h"
#include "Core/JolletGameMode.h"
#include "Core/Parse.h"
#include "Core/Paths.h"
#include "Core/PlatformMisc.h"
#include "CoreMinimal.h"
#include "Cube/CubeTraversalComponent.h"
#include "Cube/CubeWorld.h"
#include "Cube/GroundTrailSubsystem.h"
#include "Cube/PropSubsystem.h"
#include "Enemies/EnemySubsystem.h"
#include "Enemies/EnemyTypeData.h"
#include "Enemies/ItemComponent.h"
#include "Enemies/ItemData.h"
#include "Feedback/FeedbackSubsystem.h"
#include "Feedback/GameEventSubsystem.h"
#include "Feedback/PlayerFeedbackComponent.h"
#include "GameFramework/ActorIterator.h"
#include "GameFramework/EngineLoop.h"
#include "GameFramework/GameInstance.h"
#include "GameFramework/World.h"
#include "Input/InputInjection.h"
#include "Platform/Platform.h"
#include "Player/CharacterData.h"
#include "Player/CoPilotPawn.h"
#include "Player/HealthComponent.h"
#include "Player/PlayerCharacter.h"
#include "Player/ProgressionComponent.h"
#include "Player/SpecialAbilityComponent.h"
#include "Player/WeaponComponent.h"
#include "Progression/PiggyBankSubsystem.h"
#include "Progression/RunStatsSubsystem.h"
#include "Render/EngineAssets.h"
#include "Render/Screenshot.h"
#include "Render/ScreenshotSchedule.h"
#include "UObject/AssetRegistry.h"
#include "UObject/UObjectGlobals.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
bool CheckSeconds(const TCHAR* Cmd, const TCHAR* Key, FString& OutError)
{
    double Seconds = 0.0;
    return ZE::FCommandLineValues::ReadSeconds(Cmd, Key, Seconds, OutError);
}

bool CheckSecondsList(const TCHAR* Cmd, const TCHAR* Key, FString& OutError)
{
    TArray<double> Times;
    return ZE::FCommandLineValues::ReadSecondsList(Cmd, Key, Times, OutError);
}

bool CheckPath(const TCHAR* Cmd, const TCHAR* Key, FString& OutError)
{
    FString Path;
    return ZE::FCommandLineValues::ReadPath(Cmd, Key, Path, OutError);
}

bool CheckBonusKind(const TCHAR* Cmd, const TCHAR* Key, FString& OutError)
{
    FString Kind;
    if (!FParse::Value(Cmd, Key, Kind))
    {
        return true;
    }
    for (const TCHAR* Known : {TEXT("Magnet"), TEXT("Bomb"), TEXT("Freeze"), TEXT("Cake")})
    {
        if (Kind.Equals(Known, ESearchCase::IgnoreCase))
        {
            return true;
        }
    }
    OutError = FString::Printf(TEXT("-%s takes Magnet, Bomb, Freeze or Cake, not '%s'"), Key, *Kind);
    return false;
}

// Every flag the program knows: the unknown-flag refusal and -help both read this table. A name
// ending in '=' takes a value; Check refuses a bad one (the layer's own flags are checked by
// FEngineLoop::PreInit, the module's where they are read when they have none here).
struct FFlag
{
    const TCHAR* Name;
    const char* Shown;
    const char* Help;
    bool (*Check)(const TCHAR* Cmd, const TCHAR* Key, FString& OutError);
};

const FFlag Flags[] = {
    {TEXT("Seconds="), "-Seconds=N", "headless run: N seconds of game time, then exit with the summary", &CheckSeconds},
    {TEXT("Seed="), "-Seed=S", "seed of the game's 15-bit random generator, 0 to 4294967295 (printed at start)", nullptr},
    {TEXT("DataDir="), "-DataDir=DIR",
     "where saves, config and screenshots go, created when missing\n"
     "                    (default: $XDG_DATA_HOME/zimble)",
     nullptr},
    {TEXT("ProjectDir="), "-ProjectDir=DIR", "where Content/ and Config/ are (default: found from the executable)", nullptr},
    {TEXT("FPS="), "-FPS=N", "frames per second of the fixed step (default: 60)", nullptr},
    {TEXT("Unpaced"), "-Unpaced", "run frames back to back instead of in real time", nullptr},
    {TEXT("VirtualClock"), "-VirtualClock", "real time advances by one step per frame", nullptr},
    {TEXT("ResX="), "-ResX=W", "the viewport's width, 1 to 8192 (default: 1920 headless, 1280 in a window)", nullptr},
    {TEXT("ResY="), "-ResY=H", "the viewport's height, 1 to 8192 (default: 1080 headless, 720 in a window)", nullptr},
    {TEXT("Windowed"), "-Windowed", "open a window even for a -Seconds= run", nullptr},
    {TEXT("Headless"), "-Headless", "no window, even for a paced run on a desktop", nullptr},
    {TEXT("Input="), "-Input=FILE",
     "timed input: one \"SECONDS KEY VALUE [CONTROLLER]\" a line (W 1 holds W, W 0 lets go,\n"
     "                    Gamepad_LeftY 0.5 sets an axis, Gamepad_LeftY 0.5 1 pad 1's; only pad keys\n"
     "                    take a controller, 0 to 7, default 0), \"SECONDS Spawn KIND COUNT DISTANCE\"\n"
     "                    (COUNT enemies of DA_Enemy_KIND on a circle round the hero),\n"
     "                    \"SECONDS Choose N\" (card N of the first level-up offer open then;\n"
     "                    without a Choose line every offer takes its card 0 at once), or\n"
     "                    \"SECONDS Item ID\" (one copy of the item DA_Item_ID for the hero);\n"
     "                    seconds of the run's clock; # comments",
     &CheckPath},
    {TEXT("ShotAt="), "-ShotAt=T1,T2", "screenshots (PNG, in the data folder's Screenshots/) at those run times", &CheckSecondsList},
    {TEXT("ShotEvery="), "-ShotEvery=S", "a screenshot every S seconds of the run", &CheckSeconds},
    {TEXT("NullRHI"), "-NullRHI", "no rendering", nullptr},
    {TEXT("RenderOffscreen"), "-RenderOffscreen", "losing the window's focus does not pause", nullptr},
    {TEXT("ZMNoIntro"), "-ZMNoIntro", "no intro before the main menu", nullptr},
    {TEXT("ZMBonus="), "-ZMBonus=KIND", "every world bonus is of that kind (Magnet, Bomb, Freeze, Cake)", &CheckBonusKind},
    {TEXT("ZMBonusAt="), "-ZMBonusAt=T1,T2", "world bonuses at those run times", &CheckSecondsList},
    {TEXT("ZMDualRoll"), "-ZMDualRoll", "every gift offers two items", nullptr},
    {TEXT("help"), "-help, --help", "this text", nullptr},
};

bool WantsHelp(int ArgC, char** ArgV)
{
    for (int i = 1; i < ArgC; ++i)
    {
        if (std::strcmp(ArgV[i], "--help") == 0 || std::strcmp(ArgV[i], "-help") == 0 || std::strcmp(ArgV[i], "-h") == 0)
        {
            return true;
        }
    }
    return false;
}

void PrintUsage()
{
    std::fputs("usage: zimble [MAP] [-Flag] [-Key=Value] ...\n\n"
               "  MAP               the level to open (L_Cube, L_EngineSmoke); default: Config's GameDefaultMap\n",
               stdout);
    for (const FFlag& Flag : Flags)
    {
        std::printf("  %-18s%s\n", Flag.Shown, Flag.Help);
    }
    std::fputs("\nA refused command line exits with 2, a run that could not write a file it wanted to with 3.\n", stdout);
}

// "--Flag" is read as "-Flag".
std::vector<std::string> SingleDashArguments(int ArgC, char** ArgV)
{
    std::vector<std::string> Arguments(ArgV, ArgV + ArgC);
    for (size_t Index = 1; Index < Arguments.size(); ++Index)
    {
        if (Arguments[Index].size() > 2 && Arguments[Index].starts_with("--"))
        {
            Arguments[Index].erase(0, 1);
        }
    }
    return Arguments;
}

const FFlag* FindFlag(const FString& Name)
{
    for (const FFlag& Flag : Flags)
    {
        if (Name.Equals(Flag.Name, ESearchCase::IgnoreCase))
        {
            return &Flag;
        }
    }
    return nullptr;
}

FString KnownFlagNames()
{
    FString Names;
    for (const FFlag& Flag : Flags)
    {
        Names += (Names.IsEmpty() ? TEXT("-") : TEXT(" -")) + FString(Flag.Name);
    }
    return Names;
}

// One token of the command line: a known flag written as it takes its value, or the one map.
bool CheckToken(const FString& Token, FString& InOutMap, FString& OutError)
{
    if (!Token.StartsWith(TEXT("-")))
    {
        if (!InOutMap.IsEmpty())
        {
            OutError = FString::Printf(TEXT("'%s': one map at most, and '%s' was already named"), *Token, *InOutMap);
            return false;
        }
        InOutMap = Token;
        return true;
    }
    const FString Body = Token.Mid(1);
    int32 Equals = INDEX_NONE;
    const bool bHasValue = Body.FindChar(u'=', Equals);
    const FString Name = bHasValue ? Body.Left(Equals + 1) : Body;
    if (FindFlag(Name))
    {
        return true;
    }
    if (const FFlag* Other = FindFlag(bHasValue ? Body.Left(Equals) : Body + TEXT("=")))
    {
        OutError = bHasValue ? FString::Printf(TEXT("-%s takes no value, not '%s'"), Other->Name, *Token)
                             : FString::Printf(TEXT("-%s needs a value: %hs"), *Body, Other->Shown);
        return false;
    }
    OutError = FString::Printf(TEXT("unknown flag '%s'; the known flags are %s (-help explains them)"), *Token, *KnownFlagNames());
    return false;
}

bool CheckTokens(const TCHAR* Cmd, FString& OutError)
{
    const TCHAR* Cursor = Cmd;
    FString Token;
    FString Map;
    while (FParse::Token(Cursor, Token, false))
    {
        if (!CheckToken(Token, Map, OutError))
        {
            return false;
        }
    }
    return true;
}

bool CheckFlagValues(const TCHAR* Cmd, FString& OutError)
{
    for (const FFlag& Flag : Flags)
    {
        if (Flag.Check && !Flag.Check(Cmd, Flag.Name, OutError))
        {
            return false;
        }
    }
    return true;
}

// Ctrl-C ends a paced run like an exit request, after the frame, so the summary still prints.
volatile std::sig_atomic_t GInterrupted = 0;

void OnInterrupt(int)
{
    GInterrupted = 1;
}

void PrintLine(const FString& Line)
{
    std::printf("%s\n", ZE::ToUtf8(Line).c_str());
}

void PrintError(const FString& Message)
{
    std::fprintf(stderr, "zimble: %s\n", ZE::ToUtf8(Message).c_str());
}

// The screenshot writer the engine installed, wrapped so a file it could not write counts as a failed write.
bool (*GEngineScreenshotWriter)(const ZE::FScreenshotRecord& Request) = nullptr;

bool WriteScreenshotNotingFailure(const ZE::FScreenshotRecord& Request)
{
    const FString Path = ZE::FScreenshotSchedule::ResolveFilename(Request);
    if (GEngineScreenshotWriter(Request))
    {
        return true;
    }
    ZE::FFileUtil::NoteFailedWrite(Path);
    return false;
}

// One line of an -Input script: a key or axis event, or a command.
struct FScriptedInput
{
    double Time = 0.0;
    FKey Key;
    float Value = 0.f;
    // The pad a pad key or axis comes from (the fourth field); keyboard and mouse are always 0.
    int32 ControllerId = 0;
    // "Spawn KIND COUNT DISTANCE": COUNT shipped enemies of DA_Enemy_KIND on a circle round the hero.
    bool bSpawn = false;
    FString Kind;
    int32 Count = 0;
    double Distance = 0.0;
    UEnemyTypeData* KindAsset = nullptr;
    // "Choose N": card N of the first level-up offer open at or after the line's time.
    bool bChoose = false;
    int32 Card = 0;
    // "Item ID": one copy of the item DA_Item_ID for the hero.
    bool bItem = false;
    FString ItemId;
    UItemData* ItemAsset = nullptr;
    // Where the line came from, for the refusal of a kind the content does not have.
    FString Source;
};

// The most enemies the enemy subsystem holds at once.
constexpr int64 MaxScriptedSpawns = 2048;
// The highest pad a script may name: eight pads, more than the game has players for.
constexpr int32 MaxScriptedController = 7;

// A script line's number field, read into the type that stores it: false when it is not a finite
// number from Min to Max (a whole one, for an integer type).
template <class T> bool ReadScriptNumber(const FString& Field, T Min, T Max, T& Out)
{
    static_assert(std::is_floating_point_v<T> || sizeof(T) <= 4, "every bound of the type must be exact in a double");
    double Value = 0.0;
    if (!ZE::FCommandLineValues::ParseNumber(Field, Value) || Value < double(Min) || Value > double(Max))
    {
        return false;
    }
    if (std::is_integral_v<T> && Value != std::floor(Value))
    {
        return false;
    }
    Out = T(Value);
    return true;
}

// The whole range of the type that stores the field.
template <class T> bool ReadScriptNumber(const FString& Field, T& Out)
{
    return ReadScriptNumber(Field, std::numeric_limits<T>::lowest(), std::numeric_limits<T>::max(), Out);
}

bool IsKindName(const FString& Kind)
{
    if (Kind.IsEmpty())
    {
        return false;
    }
    for (TCHAR Char : Kind)
    {
        if (!FChar::IsIdentifier(Char))
        {
            return false;
        }
    }
    return true;
}

// A Spawn line's fields after its time: null when they are good, else what is wrong.
const TCHAR* ReadSpawnFields(const TArray<FString>& Fields, FScriptedInput& Event)
{
    if (Fields.Num() != 5)
    {
        return TEXT("expected SECONDS Spawn KIND COUNT DISTANCE");
    }
    if (!IsKindName(Fields[2]))
    {
        return TEXT("the kind is a name of letters, digits and _");
    }
    if (!ReadScriptNumber(Fields[3], int32(1), int32(MaxScriptedSpawns), Event.Count))
    {
        return TEXT("the count is a whole number from 1 to 2048");
    }
    if (!ReadScriptNumber(Fields[4], 0.0, std::numeric_limits<double>::max(), Event.Distance))
    {
        return TEXT("the distance is a number of units from 0");
    }
    Event.bSpawn = true;
    Event.Kind = Fields[2];
    return nullptr;
}

// A Choose line's fields after its time: null when they are good, else what is wrong.
const TCHAR* ReadChooseFields(const TArray<FString>& Fields, FScriptedInput& Event)
{
    if (Fields.Num() != 3)
    {
        return TEXT("expected SECONDS Choose N");
    }
    if (!ReadScriptNumber(Fields[2], int32(0), MAX_int32, Event.Card))
    {
        return TEXT("the card is a whole number from 0");
    }
    Event.bChoose = true;
    return nullptr;
}

// A key line's optional fourth field, the pad it comes from: null when it is good, else what is wrong.
const TCHAR* ReadControllerField(const FString& Field, FScriptedInput& Event)
{
    if (!Event.Key.IsGamepadKey())
    {
        return TEXT("a controller is given for pad keys and axes only");
    }
    if (!ReadScriptNumber(Field, int32(0), MaxScriptedController, Event.ControllerId))
    {
        return TEXT("the controller is a whole number from 0 to 7");
    }
    return nullptr;
}

// An Item line's fields after its time: null when they are good, else what is wrong.
const TCHAR* ReadItemFields(const TArray<FString>& Fields, FScriptedInput& Event)
{
    if (Fields.Num() != 3)
    {
        return TEXT("expected SECONDS Item ID");
    }
    if (!IsKindName(Fields[2]))
    {
        return TEXT("the item id is a name of letters, digits and _");
    }
    Event.bItem = true;
    Event.ItemId = Fields[2];
    return nullptr;
}

// One script line's fields: null when they are good, else what is wrong.
const TCHAR* ReadScriptLine(const TArray<FString>& Fields, FScriptedInput& Event)
{
    const bool bSpawn = Fields.Num() >= 2 && Fields[1].Equals(TEXT("Spawn"));
    const bool bChoose = Fields.Num() >= 2 && Fields[1].Equals(TEXT("Choose"));
    const bool bItem = Fields.Num() >= 2 && Fields[1].Equals(TEXT("Item"));
    if (!bSpawn && !bChoose && !bItem && Fields.Num() != 3 && Fields.Num() != 4)
    {
        return TEXT("expected SECONDS KEY VALUE [CONTROLLER]");
    }
    if (!ReadScriptNumber(Fields[0], 0.0, std::numeric_limits<double>::max(), Event.Time))
    {
        return TEXT("the time is not a number of seconds from 0");
    }
    if (bSpawn)
    {
        return ReadSpawnFields(Fields, Event);
    }
    if (bChoose)
    {
        return ReadChooseFields(Fields, Event);
    }
    if (bItem)
    {
        return ReadItemFields(Fields, Event);
    }
    if (!(Event.Key = FKey(*Fields[1])).IsValid())
    {
        return TEXT("unknown key");
    }
    if (!ReadScriptNumber(Fields[2], Event.Value))
    {
        return TEXT("the value is not a number within float range");
    }
    return Fields.Num() == 4 ? ReadControllerField(Fields[3], Event) : nullptr;
}

// -Input=FILE: false, with the file and line named, when the file cannot be read or a line is malformed.
bool ReadInputScript(const TCHAR* Cmd, TArray<FScriptedInput>& OutEvents)
{
    FString Path;
    if (!FParse::Value(Cmd, TEXT("Input="), Path, false))
    {
        return true;
    }
    FString Text;
    if (!FFileHelper::LoadFileToString(Text, *Path))
    {
        PrintError(FString::Printf(TEXT("-Input=%s: cannot read the file"), *Path));
        return false;
    }
    TArray<FString> Lines;
    Text.ParseIntoArrayLines(Lines, false);
    for (int32 Index = 0; Index < Lines.Num(); ++Index)
    {
        const FString Line = Lines[Index].TrimStartAndEnd();
        if (Line.IsEmpty() || Line.StartsWith(TEXT("#")))
        {
            continue;
        }
        TArray<FString> Fields;
        Line.ParseIntoArrayWS(Fields);
        FScriptedInput Event;
        const TCHAR* Problem = ReadScriptLine(Fields, Event);
        if (Problem)
        {
            PrintError(FString::Printf(TEXT("%s:%d: %s: '%s'"), *Path, Index + 1, Problem, *Line));
            return false;
        }
        Event.Source = FString::Printf(TEXT("%s:%d"), *Path, Index + 1);
        OutEvents.Add(Event);
    }
    std::stable_sort(OutEvents.begin(), OutEvents.end(), [](const FScriptedInput& A, const FScriptedInput& B) { return A.Time < B.Time; });
    return true;
}

// After the content check: every Spawn line's kind is a shipped enemy kind, else the script is refused.
bool ResolveScriptKinds(TArray<FScriptedInput>& Script)
{
    for (FScriptedInput& Event : Script)
    {
        if (!Event.bSpawn)
        {
            continue;
        }
        const FString Asset = TEXT("DA_Enemy_") + Event.Kind;
        const FString Path = FString::Printf(TEXT("/Game/00-Zimble/02-Blueprints/Characters/Enemies/Data/%s.%s"), *Asset, *Asset);
        // Looked up before loading, so a mistyped kind is one refusal line, not a load warning too.
        const bool bShipped = FPaths::FileExists(ZE::FContentRegistry::Get().GetFilenameForPath(Path));
        Event.KindAsset = bShipped ? LoadObject<UEnemyTypeData>(nullptr, *Path) : nullptr;
        if (!Event.KindAsset)
        {
            PrintError(
                FString::Printf(TEXT("%s: unknown enemy kind '%s' (no %s among the enemy kinds)"), *Event.Source, *Event.Kind, *Asset));
            return false;
        }
    }
    return true;
}

// After the content check: every Item line's id is a shipped item, else the script is refused.
bool ResolveScriptItems(TArray<FScriptedInput>& Script)
{
    for (FScriptedInput& Event : Script)
    {
        if (!Event.bItem)
        {
            continue;
        }
        const FString Asset = TEXT("DA_Item_") + Event.ItemId;
        const FString Path = FString::Printf(TEXT("/Game/00-Zimble/02-Blueprints/Items/Data/%s.%s"), *Asset, *Asset);
        const bool bShipped = FPaths::FileExists(ZE::FContentRegistry::Get().GetFilenameForPath(Path));
        Event.ItemAsset = bShipped ? LoadObject<UItemData>(nullptr, *Path) : nullptr;
        if (!Event.ItemAsset)
        {
            PrintError(FString::Printf(TEXT("%s: unknown item '%s' (no %s among the items)"), *Event.Source, *Event.ItemId, *Asset));
            return false;
        }
    }
    return true;
}

void GiveHeroItem(UWorld* World, const FScriptedInput& Event)
{
    TActorIterator<APlayerCharacter> Hero(World);
    UItemComponent* Items = Hero ? Hero->FindComponentByClass<UItemComponent>() : nullptr;
    if (!Items)
    {
        PrintError(FString::Printf(TEXT("%s: this level has no hero to hold items; the Item line does nothing"), *Event.Source));
        return;
    }
    if (!Items->AddItem(Event.ItemAsset))
    {
        PrintError(FString::Printf(TEXT("%s: the hero already holds as many '%s' as it may"), *Event.Source, *Event.ItemId));
    }
}

// Evenly on a circle round the hero's point on its face; points past an edge wrap onto the next face.
void SpawnAroundHero(UWorld* World, const FScriptedInput& Event)
{
    UEnemySubsystem* Enemies = World ? World->GetSubsystem<UEnemySubsystem>() : nullptr;
    if (!Enemies || !Enemies->GetCubeWorld())
    {
        PrintError(FString::Printf(TEXT("%s: this level has no enemies; the Spawn line does nothing"), *Event.Source));
        return;
    }
    const FFacePoint Hero = Enemies->GetPlayerFacePoint();
    for (int32 Index = 0; Index < Event.Count; ++Index)
    {
        const double Angle = 2.0 * double(UE_PI) * Index / Event.Count;
        FFacePoint Point = Hero;
        Point.position += FVector2D(std::cos(Angle), std::sin(Angle)) * Event.Distance;
        Enemies->SpawnEnemy(Event.KindAsset, Point);
    }
}

void InjectScriptedInput(UWorld* World, const FScriptedInput& Event)
{
    if (Event.bSpawn)
    {
        SpawnAroundHero(World, Event);
    }
    else if (Event.bItem)
    {
        GiveHeroItem(World, Event);
    }
    else if (Event.Key.IsAnalog())
    {
        ZE::FInputInjector::SetAxis(Event.Key, Event.Value, Event.ControllerId);
    }
    else if (Event.Value != 0.f)
    {
        ZE::FInputInjector::KeyDown(Event.Key, Event.ControllerId);
    }
    else
    {
        ZE::FInputInjector::KeyUp(Event.Key, Event.ControllerId);
    }
}

UProgressionComponent* FindHeroProgression(UWorld& World)
{
    TActorIterator<APlayerCharacter> Hero(&World);
    return Hero ? Hero->progressionComponent.Get() : nullptr;
}

// The program shows no level-up screen, so it answers the hero's offers itself: each due Choose
// line takes its card of the first offer open, in script order; a script without one (or no
// script) takes card 0 of every offer at once.
struct FLevelUpAnswers
{
    explicit FLevelUpAnswers(const TArray<FScriptedInput>& Script)
    {
        bScripted = Script.ContainsByPredicate([](const FScriptedInput& Event) { return Event.bChoose; });
    }

    bool bScripted = false;
    // Choose lines whose time has come, waiting for an offer.
    TArray<const FScriptedInput*> Due;
    int32 NextDue = 0;
};

void AnswerLevelUps(UWorld* World, FLevelUpAnswers& Answers)
{
    UProgressionComponent* Progression = World ? FindHeroProgression(*World) : nullptr;
    if (!Progression)
    {
        return;
    }
    if (!Answers.bScripted)
    {
        // One answer per queued level: an offer without cards could never be answered.
        for (int32 Left = Progression->GetPendingLevelUps(); Left > 0 && Progression->IsChoosingUpgrade(); --Left)
        {
            Progression->ChooseUpgrade(0);
        }
        return;
    }
    while (Answers.NextDue < Answers.Due.Num() && Progression->IsChoosingUpgrade())
    {
        const FScriptedInput& Line = *Answers.Due[Answers.NextDue++];
        const int32 Cards = Progression->GetCurrentChoices().Num();
        if (Line.Card >= Cards)
        {
            PrintError(FString::Printf(TEXT("%s: the offer has %d cards, no card %d; the Choose line does nothing"), *Line.Source, Cards,
                                       Line.Card));
            continue;
        }
        Progression->ChooseUpgrade(Line.Card);
    }
}

// Counts the hero's finished edge crossings over the whole run, whatever level it is in.
int32 GCrossings = 0;
std::set<const UCubeTraversalComponent*> GWatchedTraversals;

void WatchCrossings(UWorld* World)
{
    if (!World)
    {
        return;
    }
    for (TActorIterator<APlayerCharacter> Hero(World); Hero; ++Hero)
    {
        UCubeTraversalComponent* Traversal = Hero->GetCubeTraversal();
        if (Traversal && GWatchedTraversals.insert(Traversal).second)
        {
            Traversal->OnCrossingFinished.AddLambda([](bool) { ++GCrossings; });
        }
    }
}

// Counts the enemy subsystem's hits over the whole run, whatever level it is in.
int32 GEnemyHits = 0;
TWeakObjectPtr<UEnemySubsystem> GWatchedEnemies;

void WatchEnemies(UWorld* World)
{
    UEnemySubsystem* Enemies = World ? World->GetSubsystem<UEnemySubsystem>() : nullptr;
    if (!Enemies || GWatchedEnemies.Get() == Enemies)
    {
        return;
    }
    GWatchedEnemies = Enemies;
    Enemies->OnEnemyHit.AddLambda([](int32, float, bool) { ++GEnemyHits; });
}

// Counts the hero's successful special-ability activations over the whole run.
int32 GSpecials = 0;
std::set<const USpecialAbilityComponent*> GWatchedSpecials;

void WatchSpecials(UWorld* World)
{
    if (!World)
    {
        return;
    }
    for (TActorIterator<APlayerCharacter> Hero(World); Hero; ++Hero)
    {
        USpecialAbilityComponent* Special = Hero->specialAbilityComponent;
        if (Special && GWatchedSpecials.insert(Special).second)
        {
            Special->OnAbilityActivated.AddLambda([] { ++GSpecials; });
        }
    }
}

// The run shows its frames in a window (the platform layer opened one).
bool GWindowed = false;

// The game's keys of the summary line, read from the world the run ended in. A reader that finds
// nothing to report (a level without a cube) leaves its key out.
struct FSummaryKey
{
    const char* Key;
    bool (*Read)(UWorld& World, FString& OutValue);
};

bool ReadTopFace(UWorld& World, FString& OutValue)
{
    const ACubeWorld* Cube = ACubeWorld::Find(&World);
    if (!Cube)
    {
        return false;
    }
    OutValue = StaticEnum<ECubeSide>()->GetNameStringByValue(int64(Cube->GetTopFace()));
    return true;
}

bool ReadHeroPosition(UWorld& World, FString& OutValue)
{
    TActorIterator<APlayerCharacter> Hero(&World);
    if (!Hero)
    {
        return false;
    }
    const FVector Location = Hero->GetActorLocation();
    OutValue = FString::Printf(TEXT("%.0f,%.0f,%.0f"), Location.X, Location.Y, Location.Z);
    return true;
}

bool ReadCrossings(UWorld& World, FString& OutValue)
{
    TActorIterator<APlayerCharacter> Hero(&World);
    if (!Hero)
    {
        return false;
    }
    OutValue = FString::Printf(TEXT("%d"), GCrossings);
    return true;
}

bool ReadSpecials(UWorld& World, FString& OutValue)
{
    TActorIterator<APlayerCharacter> Hero(&World);
    if (!Hero)
    {
        return false;
    }
    OutValue = FString::Printf(TEXT("%d"), GSpecials);
    return true;
}

bool ReadLivingEnemies(UWorld& World, FString& OutValue)
{
    const UEnemySubsystem* Enemies = World.GetSubsystem<UEnemySubsystem>();
    if (!Enemies || !Enemies->GetCubeWorld())
    {
        return false;
    }
    OutValue = FString::Printf(TEXT("%d"), Enemies->GetEnemyCount());
    return true;
}

bool ReadHeroHealth(UWorld& World, FString& OutValue)
{
    TActorIterator<APlayerCharacter> Hero(&World);
    const UHealthComponent* Health = Hero ? Hero->FindComponentByClass<UHealthComponent>() : nullptr;
    if (!Health)
    {
        return false;
    }
    OutValue = FString::Printf(TEXT("%d"), FMath::RoundToInt(Health->GetHealth()));
    return true;
}

bool ReadBankCoins(UWorld& World, FString& OutValue)
{
    const UPiggyBankSubsystem* Bank = UPiggyBankSubsystem::Get(&World);
    if (!Bank)
    {
        return false;
    }
    OutValue = FString::Printf(TEXT("%d"), Bank->GetCoins());
    return true;
}

bool ReadShots(UWorld& World, FString& OutValue)
{
    TActorIterator<APlayerCharacter> Hero(&World);
    const UWeaponComponent* Weapons = Hero ? Hero->FindComponentByClass<UWeaponComponent>() : nullptr;
    if (!Weapons)
    {
        return false;
    }
    OutValue = FString::Printf(TEXT("%d"), Weapons->GetShotsFired());
    return true;
}

// The run's count behind the hits= and kills= keys, reported only where there is a hero.
bool ReadRunCount(UWorld& World, int32 Count, FString& OutValue)
{
    TActorIterator<APlayerCharacter> Hero(&World);
    if (!Hero)
    {
        return false;
    }
    OutValue = FString::Printf(TEXT("%d"), Count);
    return true;
}

bool ReadHits(UWorld& World, FString& OutValue)
{
    return ReadRunCount(World, GEnemyHits, OutValue);
}

bool ReadKills(UWorld& World, FString& OutValue)
{
    const AJolletGameMode* RunMode = World.GetAuthGameMode<AJolletGameMode>();
    if (!RunMode)
    {
        return false;
    }
    OutValue = FString::Printf(TEXT("%d"), RunMode->GetKillCount());
    return true;
}

bool ReadRunClock(UWorld& World, FString& OutValue)
{
    const AJolletGameMode* RunMode = World.GetAuthGameMode<AJolletGameMode>();
    if (!RunMode)
    {
        return false;
    }
    OutValue = FString::Printf(TEXT("%.2f"), RunMode->GetRunTime());
    return true;
}

bool ReadHeroName(UWorld& World, FString& OutValue)
{
    TActorIterator<APlayerCharacter> Hero(&World);
    const UCharacterData* Data = Hero ? Hero->GetCharacterData() : nullptr;
    if (!Data)
    {
        return false;
    }
    OutValue = Data->GetName();
    OutValue.RemoveFromStart(TEXT("DA_Character_"));
    return true;
}

bool ReadHeroAlive(UWorld& World, FString& OutValue)
{
    TActorIterator<APlayerCharacter> Hero(&World);
    const UHealthComponent* Health = Hero ? Hero->FindComponentByClass<UHealthComponent>() : nullptr;
    if (!Health)
    {
        return false;
    }
    OutValue = Health->IsDead() ? TEXT("0") : TEXT("1");
    return true;
}

bool ReadMainMusic(UWorld& World, FString& OutValue)
{
    const UFeedbackSubsystem* Feedback = World.GetSubsystem<UFeedbackSubsystem>();
    if (!Feedback)
    {
        return false;
    }
    OutValue = Feedback->currentMusicCue.ToString();
    return true;
}

bool ReadGameEvents(UWorld& World, FString& OutValue)
{
    const UGameEventSubsystem* Bus = UGameInstance::GetSubsystem<UGameEventSubsystem>(World.GetGameInstance());
    if (!Bus)
    {
        return false;
    }
    OutValue = FString::Printf(TEXT("%d"), Bus->GetFiredEventCount());
    return true;
}

bool ReadPeakParticles(UWorld& World, FString& OutValue)
{
    const UFeedbackSubsystem* Feedback = World.GetSubsystem<UFeedbackSubsystem>();
    if (!Feedback)
    {
        return false;
    }
    OutValue = FString::Printf(TEXT("%d"), Feedback->GetPeakParticleCount());
    return true;
}

bool ReadHitStops(UWorld& World, FString& OutValue)
{
    const UFeedbackSubsystem* Feedback = World.GetSubsystem<UFeedbackSubsystem>();
    if (!Feedback)
    {
        return false;
    }
    OutValue = FString::Printf(TEXT("%d"), Feedback->GetHitStopCount());
    return true;
}

bool ReadProps(UWorld& World, FString& OutValue)
{
    const UPropSubsystem* Props = World.GetSubsystem<UPropSubsystem>();
    if (!Props || !ACubeWorld::Find(&World))
    {
        return false;
    }
    OutValue = FString::Printf(TEXT("%d"), Props->GetPropCount());
    return true;
}

bool ReadStamps(UWorld& World, FString& OutValue)
{
    const UGroundTrailSubsystem* Trails = World.GetSubsystem<UGroundTrailSubsystem>();
    if (!Trails || !ACubeWorld::Find(&World))
    {
        return false;
    }
    OutValue = FString::Printf(TEXT("%d"), Trails->GetStampsDrawn());
    return true;
}

bool ReadHeroLevel(UWorld& World, FString& OutValue)
{
    const UProgressionComponent* Progression = FindHeroProgression(World);
    if (!Progression)
    {
        return false;
    }
    OutValue = FString::Printf(TEXT("%d"), Progression->GetLevel());
    return true;
}

// Offers answered: every level gained but those whose offer is still open or queued.
bool ReadCardsTaken(UWorld& World, FString& OutValue)
{
    const UProgressionComponent* Progression = FindHeroProgression(World);
    if (!Progression)
    {
        return false;
    }
    OutValue = FString::Printf(TEXT("%d"), Progression->GetLevel() - 1 - Progression->GetPendingLevelUps());
    return true;
}

bool ReadCoPilotJoined(UWorld& World, FString& OutValue)
{
    TActorIterator<ACoPilotPawn> CoPilot(&World);
    if (!CoPilot)
    {
        return false;
    }
    OutValue = CoPilot->bJoined ? TEXT("1") : TEXT("0");
    return true;
}

bool ReadGhosts(UWorld& World, FString& OutValue)
{
    TActorIterator<APlayerCharacter> Hero(&World);
    const UPlayerFeedbackComponent* Feedback = Hero ? Hero->FindComponentByClass<UPlayerFeedbackComponent>() : nullptr;
    if (!Feedback)
    {
        return false;
    }
    OutValue = FString::Printf(TEXT("%d"), Feedback->GetGhostsSpawned());
    return true;
}

// Copies held, or distinct items.
bool ReadHeroItems(UWorld& World, bool bDistinct, FString& OutValue)
{
    TActorIterator<APlayerCharacter> Hero(&World);
    const UItemComponent* Items = Hero ? Hero->FindComponentByClass<UItemComponent>() : nullptr;
    if (!Items)
    {
        return false;
    }
    int32 Copies = 0;
    for (const FItemStack& Stack : Items->GetItems())
    {
        Copies += Stack.count;
    }
    OutValue = FString::Printf(TEXT("%d"), bDistinct ? Items->GetItems().Num() : Copies);
    return true;
}

bool ReadItemCopies(UWorld& World, FString& OutValue)
{
    return ReadHeroItems(World, false, OutValue);
}

bool ReadItemStacks(UWorld& World, FString& OutValue)
{
    return ReadHeroItems(World, true, OutValue);
}

bool ReadPresentedFrames(UWorld& World, FString& OutValue)
{
    if (!GWindowed)
    {
        return false;
    }
    OutValue = FString::Printf(TEXT("%lld"), (long long)ZE::FPlatform::GetPresentedFrames());
    return true;
}

// One row a key, in the order they print (kept one a line so a new key is a one-line change).
// clang-format off
const FSummaryKey GameSummaryKeys[] = {
    {"clock", &ReadRunClock},
    {"top", &ReadTopFace},
    {"pos", &ReadHeroPosition},
    {"crossings", &ReadCrossings},
    {"enemies", &ReadLivingEnemies},
    {"hero", &ReadHeroName},
    {"hp", &ReadHeroHealth},
    {"alive", &ReadHeroAlive},
    {"bank", &ReadBankCoins},
    {"shots", &ReadShots},
    {"hits", &ReadHits},
    {"kills", &ReadKills},
    {"specials", &ReadSpecials},
    {"music", &ReadMainMusic},
    {"events", &ReadGameEvents},
    {"particles", &ReadPeakParticles},
    {"hitstops", &ReadHitStops},
    {"props", &ReadProps},
    {"stamps", &ReadStamps},
    {"copilot", &ReadCoPilotJoined},
    {"ghosts", &ReadGhosts},
    {"level", &ReadHeroLevel},
    {"cards", &ReadCardsTaken},
    {"items", &ReadItemCopies},
    {"stacks", &ReadItemStacks},
    {"presented", &ReadPresentedFrames},
};
// clang-format on

std::string GameSummary(UWorld* World)
{
    std::string Keys;
    FString Value;
    for (const FSummaryKey& Key : GameSummaryKeys)
    {
        if (World && Key.Read(*World, Value))
        {
            Keys += std::string(" ") + Key.Key + "=" + ZE::ToUtf8(Value);
        }
    }
    return Keys;
}
} // namespace

namespace
{
// Exit codes: a refused command line or input script, and a run that could not write a file it
// wanted to (after its summary line).
constexpr int ExitRefused = 2;
constexpr int ExitWriteFailed = 3;

// What the command line asks of the run beyond what the engine reads.
struct FRunRequest
{
    double Seconds = 0.0;
    TArray<FScriptedInput> Script;
};

// The command line refused with one line on stderr and no run, or read into Request.
bool ReadCommandLine(FEngineLoop& Loop, const FString& CommandLine, FRunRequest& Request)
{
    FString Error;
    if (!CheckTokens(*CommandLine, Error))
    {
        PrintError(Error);
        return false;
    }
    if (Loop.PreInit(*CommandLine) != 0)
    {
        PrintError(Loop.ZE_GetLastError());
        return false;
    }
    const TCHAR* Cmd = FCommandLine::Get();
    if (!CheckFlagValues(Cmd, Error))
    {
        PrintError(Error);
        return false;
    }
    ZE::FCommandLineValues::ReadSeconds(Cmd, TEXT("Seconds="), Request.Seconds, Error);
    return ReadInputScript(Cmd, Request.Script);
}

// Prints the project and data folders and checks every content file: the exit code when there is
// no project to run (ExitRefused) or its content has errors (1), else 0.
int32 CheckProject()
{
    const FString ProjectDir = FPaths::ProjectDir();
    if (ProjectDir.IsEmpty() || !FPaths::DirectoryExists(FPaths::ProjectContentDir()))
    {
        PrintError(TEXT("no project found (a folder with Content/ and Config/); pass -ProjectDir=DIR"));
        return ExitRefused;
    }
    PrintLine(FString::Printf(TEXT("project=%s"), *ProjectDir));
    PrintLine(FString::Printf(TEXT("data=%s"), *FPaths::ProjectSavedDir()));

    ZE::FContentRegistry& Registry = ZE::FContentRegistry::Get();
    // Content may name the built-in shapes, which exist in memory only once registered.
    ZE::FEngineAssets::Register();
    const TArray<ZE::FContentError> Errors = Registry.ValidateAll();
    for (const ZE::FContentError& Error : Errors)
    {
        std::fprintf(stderr, "content error: %s\n", ZE::ToUtf8(Error.ToString()).c_str());
    }
    PrintLine(FString::Printf(TEXT("content: levels=%d errors=%d"), Registry.GetLevelPackages().Num(), Errors.Num()));
    return Errors.IsEmpty() ? 0 : 1;
}

// Checked before the engine starts, so a mistyped map is refused like any other bad argument.
bool CheckMapExists(const FString& Map)
{
    ZE::FContentRegistry& Registry = ZE::FContentRegistry::Get();
    if (Map.IsEmpty() || !Registry.FindLevelFile(Map).IsEmpty())
    {
        return true;
    }
    FString Levels;
    for (const FString& Package : Registry.GetLevelPackages())
    {
        Levels += (Levels.IsEmpty() ? TEXT("") : TEXT(", ")) + FPaths::GetBaseFilename(Package);
    }
    PrintError(FString::Printf(TEXT("cannot open map '%s': no such level (the levels are %s)"), *Map, *Levels));
    return false;
}

// A window opens for a paced run, or for any run with -Windowed, unless -Headless says no. Where
// none can be opened (no display) the run says so in one line and goes on headless.
void StartPlatform(const FEngineLoop& Loop, const FRunRequest& Request)
{
    const TCHAR* Cmd = FCommandLine::Get();
    if (FParse::Param(Cmd, TEXT("Headless")) || (Request.Seconds > 0.0 && !FParse::Param(Cmd, TEXT("Windowed"))))
    {
        return;
    }
    ZE::FPlatformOptions Options;
    FString Given;
    if (FParse::Value(Cmd, TEXT("ResX="), Given) || FParse::Value(Cmd, TEXT("ResY="), Given))
    {
        Options.WindowSize = Loop.ZE_Settings().ViewportSize;
    }
    FString Error;
    GWindowed = ZE::FPlatform::Start(Options, Error);
    if (!GWindowed)
    {
        PrintLine(FString::Printf(TEXT("no window (%s): the run goes on headless"), *Error));
    }
}

void SayHowAPacedRunEnds(const FEngineLoop& Loop)
{
    const UWorld* World = Loop.ZE_GetWorld();
    const std::string Level = World ? ZE::ToUtf8(World->GetMapName()) : std::string("no level");
    const char* Pace = Loop.ZE_Settings().bUnpaced ? "as fast as it can" : "at real speed";
    if (GWindowed)
    {
        const FIntPoint Size = ZE::FPlatform::GetWindowSize();
        std::printf("%s runs in a %dx%d window %s; closing it or Ctrl-C ends it with the summary\n", Level.c_str(), Size.X, Size.Y, Pace);
    }
    else
    {
        std::printf("%s runs headless (no window) %s; Ctrl-C ends it with the summary\n", Level.c_str(), Pace);
    }
    std::fflush(stdout);
}

void RunFrames(FEngineLoop& Loop, const FRunRequest& Request)
{
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    int32 NextScripted = 0;
    const TArray<FScriptedInput>& Script = Request.Script;
    FLevelUpAnswers Answers(Script);
    // The script's times are the run's clock, which runs on under pause, so it can drive menus too.
    auto TickWithScript = [&]
    {
        WatchCrossings(Loop.ZE_GetWorld());
        WatchEnemies(Loop.ZE_GetWorld());
        WatchSpecials(Loop.ZE_GetWorld());
        while (NextScripted < Script.Num() && Script[NextScripted].Time <= Loop.ZE_GetRunTime() + 1e-9)
        {
            const FScriptedInput& Event = Script[NextScripted++];
            if (Event.bChoose)
            {
                Answers.Due.Add(&Event);
            }
            else
            {
                InjectScriptedInput(Loop.ZE_GetWorld(), Event);
            }
        }
        AnswerLevelUps(Loop.ZE_GetWorld(), Answers);
        Loop.Tick();
    };
    if (Request.Seconds > 0.0)
    {
        // The run's length is counted in frame steps, so a pause or a level change cannot stretch it.
        const uint64 Frames = uint64(std::ceil(Request.Seconds / Loop.ZE_GetStep() - 1e-6));
        for (uint64 Frame = 0; Frame < Frames && !IsEngineExitRequested() && !GInterrupted; ++Frame)
        {
            TickWithScript();
        }
        return;
    }
    SayHowAPacedRunEnds(Loop);
    while (!IsEngineExitRequested() && !GInterrupted)
    {
        TickWithScript();
    }
}

// The run summary's lines, one a line; a header shows its label alone.
void PrintRunStats(const UWorld* World)
{
    const URunStatsSubsystem* Stats = World ? World->GetSubsystem<URunStatsSubsystem>() : nullptr;
    if (!Stats)
    {
        return;
    }
    for (const FRunStatLine& Line : Stats->BuildSummaryLines())
    {
        const FString Text = Line.bHeader ? Line.label.ToString() : Line.label.ToString() + TEXT(": ") + Line.value.ToString();
        std::printf("stats: %s\n", ZE::ToUtf8(Text).c_str());
    }
}

void PrintSummary(const FEngineLoop& Loop)
{
    UWorld* World = Loop.ZE_GetWorld();
    PrintRunStats(World);
    std::printf("summary: time=%.2f frames=%llu actors=%d%s map=%s\n", Loop.ZE_GetRunTime(),
                static_cast<unsigned long long>(Loop.ZE_GetFramesRun()), World ? World->ZE_NumActors() : 0, GameSummary(World).c_str(),
                World ? ZE::ToUtf8(World->GetMapName()).c_str() : "none");
    std::fflush(stdout);
}

// After the summary: the files the run could not write turn the exit code to ExitWriteFailed.
int32 ReportFailedWrites(int32 ReturnCode)
{
    const TArray<FString> Failed = ZE::FFileUtil::GetFailedWrites();
    if (Failed.IsEmpty())
    {
        return ReturnCode;
    }
    FString Paths;
    for (const FString& Path : Failed)
    {
        Paths += (Paths.IsEmpty() ? TEXT("") : TEXT(", ")) + Path;
    }
    PrintError(FString::Printf(TEXT("could not write %d file%s: %s"), Failed.Num(), Failed.Num() == 1 ? TEXT("") : TEXT("s"), *Paths));
    return ExitWriteFailed;
}
} // namespace

int main(int ArgC, char** ArgV)
{
    std::vector<std::string> Arguments = SingleDashArguments(ArgC, ArgV);
    std::vector<char*> ArgumentPointers;
    for (std::string& Argument : Arguments)
    {
        ArgumentPointers.push_back(Argument.data());
    }
    if (WantsHelp(ArgC, ArgumentPointers.data()))
    {
        PrintUsage();
        return 0;
    }

    const FString CommandLine = FCommandLine::BuildFromArgV(nullptr, ArgC, ArgumentPointers.data(), nullptr);
    FEngineLoop Loop;
    FRunRequest Request;
    if (!ReadCommandLine(Loop, CommandLine, Request))
    {
        return ExitRefused;
    }
    PrintLine(FString::Printf(TEXT("seed=%u"), Loop.ZE_Settings().Seed));
    if (const int32 ProjectResult = CheckProject(); ProjectResult != 0)
    {
        return ProjectResult;
    }
    if (!CheckMapExists(Loop.ZE_Settings().MapToOpen) || !ResolveScriptKinds(Request.Script) || !ResolveScriptItems(Request.Script))
    {
        return ExitRefused;
    }

    if (Loop.Init() != 0)
    {
        // A map that is not there is a refusal of the command line (or of the config naming it).
        PrintError(Loop.ZE_GetLastError());
        Loop.Exit();
        return ExitRefused;
    }
    GEngineScreenshotWriter = ZE::FScreenshotHooks::WriteScreenshot;
    if (GEngineScreenshotWriter)
    {
        ZE::FScreenshotHooks::WriteScreenshot = &WriteScreenshotNotingFailure;
    }
    StartPlatform(Loop, Request);
    RunFrames(Loop, Request);
    PrintSummary(Loop);
    const int32 ReturnCode = ZE::FExitHooks::GetReturnCode();
    ZE::FPlatform::Stop();
    Loop.Exit();
    return ReportFailedWrites(ReturnCode);
}
