/*
 * Drives level loading and travel from JSON files to running worlds. The fixture writes two levels
 * into a temporary content root, and some tests add their own. Tests open a level, then check the
 * world, its actors and the order of entries in the shared event log, which SetUp empties. The
 * engine's own OpenLevel has the world ready when it returns, while the gameplay static leaves a
 * request that the next stepped frame carries out. Failures are read from the travel delegate, the
 * travel records and the content registry.
 */
#include "LoopTestTypes.h"

#include "GameFramework/ActorIterator.h"
#include "GameFramework/CoreUObjectDelegates.h"
#include "GameFramework/Engine.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/LevelLoader.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/World.h"
#include "Testing/EngineTest.h"
#include "UObject/AssetRegistry.h"
#include "UObject/UObjectGlobals.h"

using LoopTests::Events;
using LoopTests::IndexOf;

namespace
{
// PropA carries an override of each kind: transform, properties and a component's offset. PropB
// has none, so it shows the class defaults next to it.
const char* const OverridesLevel = R"({"level": {
  "gameMode": "/Script/Zimble.LtGameMode",
  "worldSettings": {"class": "/Script/Zimble.LtWorldSettings", "properties": {"TimeDilation": 0.5, "Marker": 3}},
  "actors": [
    {"class": "/Script/Zimble.LtProp", "name": "PropA",
     "transform": {"location": [100, 200, 300], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
     "properties": {"Health": 7, "Label": "gauche"},
     "components": {"Tag": {"RelativeLocation": [0, 0, 50]}}},
    {"class": "/Script/Zimble.LtProp", "name": "PropB"}
  ]}})";

// Shares the game mode and prop class with the first level but names its prop PropC, so log
// entries from the two worlds can be told apart.
const char* const SecondLevel = R"({"level": {
  "gameMode": "/Script/Zimble.LtGameMode",
  "actors": [{"class": "/Script/Zimble.LtProp", "name": "PropC"}]}})";

class Level : public ZE::FEngineTest
{
protected:
    void ConfigureEngine(ZE::FEngineFixtureOptions& Options) override { Options.bTemporaryContentRoot = true; }

    void SetUp() override
    {
        // The log and the switch are static and outlive a test. Both are set before the base
        // SetUp, so that a world made from there on gets the subsystem and logs into an empty
        // list.
        Events().Reset();
        LoopTests::SubsystemEnabled() = true;
        FEngineTest::SetUp();
        ASSERT_TRUE(Engine().WriteContentFile(TEXT("Maps/L_Overrides.json"), OverridesLevel));
        ASSERT_TRUE(Engine().WriteContentFile(TEXT("Maps/L_Second.json"), SecondLevel));
    }

    void TearDown() override
    {
        FEngineTest::TearDown();
        // Cleared again because the switch would otherwise stay on for other tests in the same
        // process.
        LoopTests::SubsystemEnabled() = false;
    }

    // Searches the current world by exact name and returns the first match, or null. After a
    // travel it therefore looks in the new world, not the old one.
    template <class T> T* FindActor(const TCHAR* Name) const
    {
        for (TActorIterator<T> It(GetWorld()); It; ++It)
        {
            if (It->GetName() == Name)
            {
                return *It;
            }
        }
        return nullptr;
    }
};

TEST_F(Level, OpensALevelFileWithItsOverridesApplied)
{
    UWorld* World = Engine().OpenLevel(TEXT("L_Overrides"));
    ASSERT_NE(World, nullptr);
    EXPECT_TRUE(World->IsGameWorld());
    EXPECT_TRUE(World->HasBegunPlay());
    EXPECT_EQ(UGameplayStatics::GetCurrentLevelName(World), TEXT("L_Overrides"));
    EXPECT_TRUE(Cast<ALtGameMode>(World->GetAuthGameMode()));

    ALtWorldSettings* Settings = Cast<ALtWorldSettings>(World->GetWorldSettings());
    ASSERT_NE(Settings, nullptr);
    EXPECT_FLOAT_EQ(Settings->TimeDilation, 0.5f);
    EXPECT_EQ(Settings->Marker, 3);

    ALtProp* PropA = FindActor<ALtProp>(TEXT("PropA"));
    ALtProp* PropB = FindActor<ALtProp>(TEXT("PropB"));
    ASSERT_NE(PropA, nullptr);
    ASSERT_NE(PropB, nullptr);
    EXPECT_EQ(PropA->Health, 7);
    EXPECT_EQ(PropA->HealthAtConstruction, 7) << "overrides must be in place before the construction script";
    EXPECT_EQ(PropA->Label, TEXT("gauche"));
    EXPECT_TRUE(PropA->GetActorLocation().Equals(FVector(100, 200, 300)));
    EXPECT_NEAR(PropA->GetActorRotation().Yaw, 90.0, 1e-3);
    EXPECT_TRUE(PropA->GetActorScale3D().Equals(FVector(2, 2, 2)));
    // 50 up, doubled by the actor's scale.
    EXPECT_TRUE(PropA->Tag->GetComponentLocation().Equals(FVector(100, 200, 400), 1e-3));
    // Nothing in the file overrides PropB, so it keeps Health 1 from its class and sits at the
    // origin.
    EXPECT_EQ(PropB->Health, 1);
    EXPECT_TRUE(PropB->GetActorLocation().IsZero());

    // Placed actors keep file order.
    TArray<FString> Order;
    for (TActorIterator<ALtProp> It(World); It; ++It)
    {
        Order.Add(It->GetName());
    }
    EXPECT_EQ(Order, (TArray<FString>{TEXT("PropA"), TEXT("PropB")}));
    EXPECT_TRUE(ZE::FContentRegistry::Get().GetErrors().IsEmpty());
}

TEST_F(Level, StartsPlayInOrderAfterPossessionAndBeforePostLoad)
{
    // Logged into the same list as the actors' events, so that its position can be compared with
    // theirs.
    FCoreUObjectDelegates::PostLoadMapWithWorld.AddLambda([](UWorld* World) { LoopTests::Record(TEXT("PostLoadMapWithWorld")); });
    ASSERT_NE(Engine().OpenLevel(TEXT("L_Overrides")), nullptr);

    const int32 Possessed = IndexOf(TEXT("Pawn.PossessedBy"));
    const int32 SubsystemBegin = IndexOf(TEXT("Subsystem.OnWorldBeginPlay(L_Overrides)"));
    const int32 StartPlay = IndexOf(TEXT("GameMode.StartPlay"));
    const int32 PropA = IndexOf(TEXT("PropA.BeginPlay"));
    const int32 PropB = IndexOf(TEXT("PropB.BeginPlay"));
    const int32 PawnBegin = IndexOf(TEXT("Pawn.BeginPlay"));
    const int32 PostLoad = IndexOf(TEXT("PostLoadMapWithWorld"));
    // Every event must be found before positions are compared: INDEX_NONE is -1 and would pass the
    // less-than checks below as if the event had come first.
    for (int32 Index : {Possessed, SubsystemBegin, StartPlay, PropA, PropB, PawnBegin, PostLoad})
    {
        ASSERT_NE(Index, INDEX_NONE) << FString::Join(Events(), TEXT(", "));
    }
    EXPECT_LT(Possessed, SubsystemBegin);
    EXPECT_LT(SubsystemBegin, StartPlay);
    EXPECT_LT(StartPlay, PropA);
    EXPECT_LT(PropA, PropB);
    EXPECT_LT(StartPlay, PawnBegin);
    // Must follow whichever of the two came last. The order between the pawn and the props is left
    // open.
    EXPECT_GT(PostLoad, FMath::Max(PropB, PawnBegin));
}

TEST_F(Level, OpenLevelRunsAtTheStartOfTheNextFrame)
{
    UWorld* First = Engine().OpenLevel(TEXT("L_Overrides"));
    ASSERT_NE(First, nullptr);
    // Weak pointers do not keep their objects alive, so they can show whether the old world and
    // its prop were freed.
    TWeakObjectPtr<UWorld> WeakFirst(First);
    TWeakObjectPtr<ALtProp> WeakPropA(FindActor<ALtProp>(TEXT("PropA")));
    // Drops the entries of the first load, leaving the log to the travel alone.
    Events().Reset();
    FCoreUObjectDelegates::PreLoadMap.AddLambda([](const FString& Map) { LoopTests::Record(TEXT("PreLoadMap")); });
    FCoreUObjectDelegates::PostLoadMapWithWorld.AddLambda([](UWorld* World) { LoopTests::Record(TEXT("PostLoadMapWithWorld")); });

    UGameplayStatics::OpenLevel(First, FName(TEXT("L_Second")), true, TEXT("Mode=Fast"));
    EXPECT_EQ(GetWorld(), First) << "the request waits for the next frame";
    EXPECT_TRUE(Events().IsEmpty());

    Engine().StepFrame();
    UWorld* Second = GetWorld();
    ASSERT_NE(Second, nullptr);
    EXPECT_NE(Second, First);
    EXPECT_EQ(Second->GetMapName(), TEXT("L_Second"));
    EXPECT_TRUE(Second->HasBegunPlay());
    EXPECT_FALSE(Second->IsPaused());
    // The part of the travel URL after the question mark reaches InitGame of the new game mode.
    EXPECT_TRUE(Cast<ALtGameMode>(Second->GetAuthGameMode())->InitOptions.Contains(TEXT("Mode=Fast")));
    EXPECT_FALSE(WeakFirst.IsValid()) << "the old world is freed at the end of the travel frame";
    EXPECT_FALSE(WeakPropA.IsValid());

    // The old world's actors end play and its subsystem goes away before anything in the new world
    // begins play.
    const TArray<FString> Expected = {
        TEXT("PreLoadMap"),
        TEXT("PropA.EndPlay(LevelTransition)"),
        TEXT("PropB.EndPlay(LevelTransition)"),
        TEXT("Subsystem.Deinitialize(L_Overrides)"),
        TEXT("Subsystem.OnWorldBeginPlay(L_Second)"),
        TEXT("GameMode.StartPlay"),
        TEXT("PropC.BeginPlay"),
    };
    TArray<FString> Seen;
    for (const FString& Event : Events())
    {
        // Keeps the listed events in logged order and ignores others, such as the pawn's. A listed
        // event that happens twice is added twice and fails the comparison.
        if (Expected.Contains(Event))
        {
            Seen.Add(Event);
        }
    }
    EXPECT_EQ(Seen, Expected) << FString::Join(Events(), TEXT(", "));
    EXPECT_EQ(Events().Last(), TEXT("PostLoadMapWithWorld"));
    // The local player came along and owns a controller in the new world.
    EXPECT_NE(Engine().GetPlayerController(0), nullptr);
    EXPECT_EQ(Engine().GetPlayerController(0)->GetWorld(), Second);
}

// One failing travel: the file to write, the level to ask for, and the failure expected. ErrorText
// is matched as a part of both the delegate's message and the registry's error, so it needs to
// hold just the telling piece.
struct FTravelFailureCase
{
    const char* Name;
    const char* File; // written as Maps/L_Broken.json when set
    const TCHAR* Level;
    ETravelFailure::Type Failure;
    const TCHAR* ErrorText;
};

TEST_F(Level, AFailedTravelKeepsTheWorldRunning)
{
    // Covers a file that does not exist, broken JSON and three faults inside valid JSON. The
    // latter are reported by their path in the file: a location of two numbers gives
    // level.actors[0].transform.location. A class that exists but is not an actor fails in the
    // same way as an unknown one.
    const FTravelFailureCase Cases[] = {
        {"missing", nullptr, TEXT("L_Nowhere"), ETravelFailure::PackageMissing, TEXT("no level L_Nowhere")},
        {"not json", "{\"level\": ", TEXT("/Game/Maps/L_Broken"), ETravelFailure::LoadMapFailure, TEXT("Maps/L_Broken.json")},
        {"unknown class", R"({"level": {"actors": [{"class": "/Script/Zimble.NoSuchActor"}]}})", TEXT("L_Broken"),
         ETravelFailure::LoadMapFailure, TEXT("level.actors[0].class")},
        {"bad transform", R"({"level": {"actors": [{"class": "/Script/Zimble.LtProp", "transform": {"location": [1, 2]}}]}})",
         TEXT("L_Broken"), ETravelFailure::LoadMapFailure, TEXT("level.actors[0].transform.location")},
        {"not an actor", R"({"level": {"actors": [{"class": "/Script/Engine.SceneComponent"}]}})", TEXT("L_Broken"),
         ETravelFailure::LoadMapFailure, TEXT("level.actors[0].class")},
    };
    UWorld* World = Engine().OpenLevel(TEXT("L_Second"));
    ASSERT_NE(World, nullptr);
    TArray<ETravelFailure::Type> Failures;
    TArray<FString> Messages;
    GEngine->OnTravelFailure().AddLambda(
        [&](UWorld* InWorld, ETravelFailure::Type Type, const FString& Message)
        {
            EXPECT_EQ(InWorld, World);
            Failures.Add(Type);
            Messages.Add(Message);
        });
    // Counting starts after L_Second has opened, so that load is not included and the total must
    // stay 0 through the failed travels.
    int32 PostLoads = 0;
    FCoreUObjectDelegates::PostLoadMapWithWorld.AddLambda([&](UWorld*) { ++PostLoads; });

    for (const FTravelFailureCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        if (Case.File)
        {
            // The cases overwrite one file in turn, so each travel has to read the level from disk
            // afresh.
            ASSERT_TRUE(Engine().WriteContentFile(TEXT("Maps/L_Broken.json"), Case.File));
        }
        // Emptied for each case, so that the count of 1 below belongs to this travel.
        Failures.Reset();
        Messages.Reset();
        const double TimeBefore = World->GetTimeSeconds();
        UGameplayStatics::OpenLevel(World, FName(Case.Level));
        // The first frame carries out the request and fails. The second shows that the failure is
        // not tried again, as exactly one failure may be reported over both.
        Engine().StepFrames(2);
        EXPECT_EQ(GetWorld(), World);
        EXPECT_GT(World->GetTimeSeconds(), TimeBefore) << "the current world keeps ticking";
        ASSERT_EQ(Failures.Num(), 1);
        EXPECT_EQ(Failures[0], Case.Failure);
        EXPECT_TRUE(Messages[0].Contains(Case.ErrorText)) << Messages[0];
        EXPECT_TRUE(ZE::FContentRegistry::Get().HasError(Case.ErrorText));
    }
    EXPECT_EQ(PostLoads, 0);
    // The placed actor is still there, so the failed loads did not take the running level apart.
    EXPECT_TRUE(FindActor<ALtProp>(TEXT("PropC")));
}

TEST_F(Level, TheFailSwitchFailsOnlyTheNextTravel)
{
    UWorld* World = Engine().OpenLevel(TEXT("L_Second"));
    ASSERT_NE(World, nullptr);
    // The switch is used up by one travel: the first attempt fails although the file is good, and
    // the same call then succeeds.
    ZE::FTravel::FailNextTravel(ETravelFailure::LoadMapFailure);
    EXPECT_FALSE(Engine().TravelTo(TEXT("L_Overrides")));
    EXPECT_EQ(GetWorld(), World);
    EXPECT_EQ(ZE::FTravel::CountRecords(ZE::ETravelEvent::Failed), 1);
    EXPECT_TRUE(Engine().TravelTo(TEXT("L_Overrides")));
    EXPECT_EQ(GetWorld()->GetMapName(), TEXT("L_Overrides"));
}

TEST_F(Level, AnUnsettablePropertyIsRecordedAndTheLevelStillOpens)
{
    // An unknown property and an unknown component are recorded by path without stopping the load,
    // unlike a bad class or transform, which fails the whole travel.
    ASSERT_TRUE(Engine().WriteContentFile(TEXT("Maps/L_Loose.json"), R"({"level": {"actors": [
        {"class": "/Script/Zimble.LtProp", "name": "Loose", "properties": {"NoSuchMember": 1}, "components": {"Nope": {}}}]}})"));
    UWorld* World = Engine().OpenLevel(TEXT("L_Loose"));
    ASSERT_NE(World, nullptr);
    EXPECT_NE(FindActor<ALtProp>(TEXT("Loose")), nullptr);
    EXPECT_TRUE(ZE::FContentRegistry::Get().HasError(TEXT("level.actors[0].properties.NoSuchMember")));
    EXPECT_TRUE(ZE::FContentRegistry::Get().HasError(TEXT("level.actors[0].components.Nope")));
    // No game mode named: the default one.
    EXPECT_NE(World->GetAuthGameMode(), nullptr);
}

// A number its property cannot hold is recorded with its field; the property keeps its value.
TEST_F(Level, ANumberItsPropertyCannotHoldIsRecordedAndThePropertyKeepsItsValue)
{
    // Health is a 32-bit integer, whose largest value is 2147483647, so 2e60 cannot be stored. The
    // actor still spawns with its default Health of 1.
    ASSERT_TRUE(Engine().WriteContentFile(TEXT("Maps/L_Huge.json"), R"({"level": {"actors": [
        {"class": "/Script/Zimble.LtProp", "name": "Huge", "properties": {"Health": 2e60}}]}})"));
    ASSERT_NE(Engine().OpenLevel(TEXT("L_Huge")), nullptr);
    ALtProp* Prop = FindActor<ALtProp>(TEXT("Huge"));
    ASSERT_NE(Prop, nullptr);
    EXPECT_EQ(Prop->Health, 1);
    EXPECT_TRUE(
        ZE::FContentRegistry::Get().HasError(TEXT("level.actors[0].properties.Health: 2e+60: out of range for a 32-bit signed integer")));
}

TEST_F(Level, TravelRecordsRequestsLoadsAndPostLoads)
{
    ASSERT_NE(Engine().OpenLevel(TEXT("L_Second")), nullptr);
    // Removes the records of the first open, so the count of three covers the request, the load
    // and the post-load of one travel.
    ZE::FTravel::ClearRecords();
    UGameplayStatics::OpenLevel(GetWorld(), FName(TEXT("L_Overrides")));
    Engine().StepFrame();
    const TArray<ZE::FTravelRecord>& Records = ZE::FTravel::GetRecords();
    ASSERT_EQ(Records.Num(), 3);
    EXPECT_EQ(Records[0].Event, ZE::ETravelEvent::Requested);
    EXPECT_EQ(Records[0].Level, TEXT("L_Overrides"));
    EXPECT_EQ(Records[1].Event, ZE::ETravelEvent::Loaded);
    EXPECT_EQ(Records[2].Event, ZE::ETravelEvent::PostLoad);
    // The post-load carries the current frame number, so the whole travel finished inside the
    // single step above.
    EXPECT_EQ(Records[2].Frame, GFrameCounter);
}
} // namespace
