/*
 * Tests the statistics of one run: the counters, the kill combo, the time spent on each cube face
 * and the summary built from them. Input comes in three ways: direct Record calls, kills broadcast
 * by the enemy subsystem, and stepped engine frames. Some tests set counters by hand so that the
 * summary's rounding and order can be checked exactly. The statistics belong to the world, so a
 * new world starts with new ones.
 */
#include "Cube/CubeWorld.h"
#include "Enemies/EnemySubsystem.h"
#include "Enemies/EnemyTypeData.h"
#include "GameFramework/World.h"
#include "Progression/RunStatsSubsystem.h"
#include "Testing/EngineTest.h"
#include "UObject/UObjectGlobals.h"

class RunStats : public ZE::FEngineTest
{
protected:
    void SetUp() override
    {
        FEngineTest::SetUp();
        World = Engine().CreateWorld();
        ASSERT_NE(World, nullptr);
        Stats = World->GetSubsystem<URunStatsSubsystem>();
        ASSERT_NE(Stats, nullptr);
        Enemies = World->GetSubsystem<UEnemySubsystem>();
        ASSERT_NE(Enemies, nullptr);
        // Logs each combo change in order, so a test can also see that no event was sent.
        Stats->OnComboChanged.AddLambda([this](int32 Combo) { comboEvents.Add(Combo); });
    }

    UEnemyTypeData* MakeKind(const TCHAR* Name, bool bBoss = false) const
    {
        // A new object on each call; to add up kills of one kind, a test must keep the pointer and
        // pass it again.
        UEnemyTypeData* Kind = NewObject<UEnemyTypeData>(World);
        Kind->displayName = FText::FromString(Name);
        Kind->bIsBoss = bBoss;
        return Kind;
    }

    void Kill(UEnemyTypeData* Kind, int32 Count = 1) const
    {
        for (int32 Index = 0; Index < Count; ++Index)
        {
            // Goes through the enemy subsystem's event, so the tests also cover the statistics'
            // subscription to it. Kind may be null.
            Enemies->OnEnemyKilled.Broadcast(Kind, FFacePoint());
        }
    }

    // "label=value" per line, a header as "[label]".
    TArray<FString> Summary() const
    {
        TArray<FString> Lines;
        for (const FRunStatLine& Line : Stats->BuildSummaryLines())
        {
            Lines.Add(Line.bHeader ? TEXT("[") + Line.label.ToString() + TEXT("]")
                                   : Line.label.ToString() + TEXT("=") + Line.value.ToString());
            if (Line.bHeader)
            {
                // A header must carry no value, since the joined text would hide one.
                EXPECT_TRUE(Line.value.IsEmpty());
            }
        }
        return Lines;
    }

    UWorld* World = nullptr;
    URunStatsSubsystem* Stats = nullptr;
    UEnemySubsystem* Enemies = nullptr;
    TArray<int32> comboEvents;
};

TEST_F(RunStats, DamageGoesToTheBucketOfItsSourceAndKeepsTheBiggestHit)
{
    // The call returns the running total of its bucket: 10, then 14 for weapons, while items start
    // on their own at 25.
    EXPECT_FLOAT_EQ(Stats->RecordDamageDealt(10.f, EDamageSource::Weapon), 10.f);
    EXPECT_FLOAT_EQ(Stats->RecordDamageDealt(4.f, EDamageSource::Weapon), 14.f);
    EXPECT_FLOAT_EQ(Stats->RecordDamageDealt(25.f, EDamageSource::Item), 25.f);
    // A source past the known ones shares the last bucket.
    EXPECT_FLOAT_EQ(Stats->RecordDamageDealt(3.f, EDamageSource(9)), 3.f);
    // The largest single hit, not the largest total.
    EXPECT_FLOAT_EQ(Stats->biggestHit, 25.f);

    // Negative amounts are ignored, not subtracted: -5 and then 7 gives 7. The same holds for
    // experience and distance.
    Stats->RecordCoins(-5);
    Stats->RecordCoins(7);
    Stats->RecordExperience(-1);
    Stats->RecordExperience(3);
    Stats->RecordDistance(-50.f);
    Stats->RecordDistance(1234.f);
    Stats->RecordLevel(4);
    // A lower level after a higher one doesn't bring the maximum down.
    Stats->RecordLevel(2);
    EXPECT_EQ(Stats->coinsCollected, 7);
    EXPECT_EQ(Stats->experienceCollected, 3);
    EXPECT_FLOAT_EQ(Stats->distance, 1234.f);
    EXPECT_EQ(Stats->levelReached, 4);
}

TEST_F(RunStats, KillsRaiseTheComboAndTheFirstRealDamageEndsIt)
{
    Kill(MakeKind(TEXT("Chaser")), 3);
    EXPECT_EQ(Stats->GetCombo(), 3);
    // No damage got through, so this counts as a hit and a shield block but leaves the combo
    // alone.
    Stats->RecordDamageTaken(0.f, true);
    EXPECT_EQ(Stats->GetCombo(), 3) << "a fully absorbed hit keeps the combo";
    Stats->RecordDamageTaken(6.f, false);
    // The combo is already 0, so this hit sends no second event; the list below holds a single 0
    // between 3 and 1.
    Stats->RecordDamageTaken(2.f, false);
    EXPECT_EQ(Stats->GetCombo(), 0);
    Kill(nullptr);
    EXPECT_EQ(comboEvents, (TArray<int32>{1, 2, 3, 0, 1}));
    EXPECT_EQ(Stats->bestCombo, 3);
    EXPECT_EQ(Stats->hitsTaken, 3);
    EXPECT_EQ(Stats->shieldBlocks, 1);
    EXPECT_FLOAT_EQ(Stats->damageTaken, 8.f);
    EXPECT_EQ(Stats->enemiesKilled, 4);
    EXPECT_EQ(Stats->killsPerType.Num(), 1) << "a kill without a kind counts only the kill and the combo";

    // Progress runs from one multiple of 50 to the next and starts over there: 49 gives 49/50 =
    // 0.98, 50 gives 0, and 75 gives 25/50 = 0.5.
    for (const auto& [Combo, Progress] : {std::pair{0, 0.f}, {49, 0.98f}, {50, 0.f}, {100, 0.f}, {75, 0.5f}})
    {
        Stats->combo = Combo;
        EXPECT_NEAR(Stats->GetComboProgress(), Progress, 1e-6f) << Combo;
    }
}

TEST_F(RunStats, TheTopFaceIsTimedWhileTheCubeStandsAndEachRollCountsOnce)
{
    Engine().StepFrames(30);
    // Thirty frames make half a second, so a frame is 1/60 s. Run time counts even without a cube.
    EXPECT_NEAR(Stats->runTime, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(Stats->timeOnFace[0], 0.f) << "no cube yet";

    ACubeWorld* Cube = World->SpawnActor<ACubeWorld>();
    ASSERT_NE(Cube, nullptr);
    Stats->cubeWorld = Cube;
    Engine().StepFrames(60);
    EXPECT_EQ(Stats->edgeCrossings, 0) << "the cube resting at the start is no crossing";
    // Sixty frames with the cube at rest make one second on top.
    EXPECT_NEAR(Stats->timeOnFace[int32(ECubeSide::Top)], 1.f, 1e-3f);

    for (int32 Roll = 0; Roll < 2; ++Roll)
    {
        ASSERT_TRUE(Cube->RequestEdgeCrossing(FVector2D(1.0, 0.0)));
        // A roll takes many frames, so wait for its end, at most 600 frames, before asking for the
        // next.
        ASSERT_TRUE(Engine().StepUntil([Cube] { return !Cube->IsRotating(); }, 600));
        // One more frame lets the statistics tick with the cube at rest again.
        Engine().StepFrame();
    }
    EXPECT_EQ(Stats->edgeCrossings, 2);
    // Run time went on during the rolls, unlike a clock that only ran while the cube stood still.
    EXPECT_NEAR(Stats->runTime, float(World->GetTimeSeconds()), 1e-3f);
}

TEST_F(RunStats, AQuietRunSummaryHasNoBossOrBestiarySection)
{
    // Times drop the fraction: 125.9 s shows as 02:05, not 02:06.
    Stats->runTime = 125.9f;
    Stats->timeOnFace[int32(ECubeSide::Top)] = 61.5f;
    // Less than a full second, so North gets no line in the summary, nor do the faces with no time
    // at all.
    Stats->timeOnFace[int32(ECubeSide::North)] = 0.9f;
    // Shown in metres at 100 units each: 12.34 becomes 12.
    Stats->distance = 1234.f;
    Stats->damageDealt[0] = 10.4f;
    // Items and abilities share one line and are added before rounding: 1.3 + 1.3 = 2.6 shows as
    // 3, while rounding each first would give 2.
    Stats->damageDealt[1] = 1.3f;
    Stats->damageDealt[2] = 1.3f;
    // Rounded up to 1235 and shown with a thousands separator.
    Stats->healed = 1234.5f;
    const TArray<FString> Expected = {
        TEXT("[La partie]"),
        TEXT("Temps total=02:05"),
        TEXT("Niveau atteint=1"),
        TEXT("Distance parcourue=12 m"),
        TEXT("Arêtes franchies=0"),
        TEXT("[Combat]"),
        TEXT("Ennemis vaincus=0"),
        TEXT("Meilleur combo=0"),
        TEXT("Dégâts des armes=10"),
        TEXT("Dégâts des objets et capacités=3"),
        TEXT("Plus gros coup=0"),
        TEXT("Coups reçus=0"),
        TEXT("Coups absorbés par le bouclier=0"),
        TEXT("Vie perdue=0"),
        TEXT("Vie récupérée=1,235"),
        TEXT("Dashs=0"),
        TEXT("Capacités spéciales=0"),
        TEXT("[Butin]"),
        TEXT("Pièces ramassées=0"),
        TEXT("Bonbons d'expérience=0"),
        TEXT("Cadeaux ouverts=0"),
        TEXT("[Temps par face]"),
        TEXT("Dessus=01:01"),
    };
    EXPECT_EQ(Summary(), Expected);
}

TEST_F(RunStats, BossesAreListedInKillOrderAndTheBestiaryByKills)
{
    UEnemyTypeData* Chaser = MakeKind(TEXT("Chasseur"));
    UEnemyTypeData* Tank = MakeKind(TEXT("Tank"));
    UEnemyTypeData* Guimauve = MakeKind(TEXT("Guimauve"), true);
    UEnemyTypeData* Top = MakeKind(TEXT("Toupie"), true);
    Kill(Chaser, 2);
    // Set before the kill, because a boss line keeps the run time at the moment of the kill: 75 s
    // is 01:15.
    Stats->runTime = 75.f;
    Kill(Guimauve);
    Kill(Tank, 5);
    Stats->runTime = 130.f;
    Kill(Top);
    // Adds to the total but has no kind, so it gets no bestiary line.
    Kill(nullptr);

    const TArray<FString> Lines = Summary();
    const int32 Bosses = Lines.IndexOfByKey(FString(TEXT("[Boss vaincus]")));
    ASSERT_NE(Bosses, INDEX_NONE);
    // The boss section stands between combat and loot, and only when a boss was killed.
    EXPECT_EQ(Lines[Bosses - 1], TEXT("Capacités spéciales=0"));
    EXPECT_EQ(Lines[Bosses + 1], TEXT("Guimauve=01:15"));
    EXPECT_EQ(Lines[Bosses + 2], TEXT("Toupie=02:10"));
    EXPECT_EQ(Lines[Bosses + 3], TEXT("[Butin]"));
    const int32 Bestiary = Lines.IndexOfByKey(FString(TEXT("[Tableau de chasse]")));
    ASSERT_NE(Bestiary, INDEX_NONE);
    EXPECT_EQ(Lines[Bestiary - 1], TEXT("Cadeaux ouverts=0"));
    // Most kills first, although Chasseur died before Tank.
    EXPECT_EQ(Lines[Bestiary + 1], TEXT("Tank=5"));
    EXPECT_EQ(Lines[Bestiary + 2], TEXT("Chasseur=2"));
    // The section ends after two lines, so bosses aren't repeated in the bestiary.
    EXPECT_EQ(Lines[Bestiary + 3], TEXT("[Temps par face]"));
    // 2 + 5 ordinary kills, 2 bosses and 1 without a kind.
    EXPECT_TRUE(Lines.Contains(FString(TEXT("Ennemis vaincus=10"))));
}

TEST_F(RunStats, EveryLevelLoadStartsFromZero)
{
    Kill(MakeKind(TEXT("Chasseur")), 4);
    Stats->RecordDash();
    // Proves there is something to reset before the world is replaced.
    ASSERT_EQ(Stats->enemiesKilled, 4);
    // Stats still refers to the earlier world's object, so the new one has to be fetched from the
    // new world.
    World = Engine().CreateWorld();
    URunStatsSubsystem* Fresh = World->GetSubsystem<URunStatsSubsystem>();
    ASSERT_NE(Fresh, nullptr);
    EXPECT_EQ(Fresh->enemiesKilled, 0);
    EXPECT_EQ(Fresh->dashes, 0);
    EXPECT_EQ(Fresh->killsPerType.Num(), 0);
}
