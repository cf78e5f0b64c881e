/*
 * Drives the wave spawner by hand and checks the difficulty values it writes into the enemy
 * subsystem, the requests it builds up for each row, and where and as what the enemies appear. A
 * spawner tick moves the run time on, writes the multipliers and chances, adds rate times seconds
 * to each active row's accumulator, and turns whole units into spawns. Rows and accumulators are
 * two arrays sharing one index, so tests that edit one keep the other in step. The last test
 * leaves the hand-made rows and examines the spawner placed in the real level.
 */
#include "EnemyTestFixture.h"

#include "Audio/AudioDevice.h"
#include "Core/JolletRunSettings.h"
#include "Enemies/EnemySpawner.h"
#include "Feedback/SoundLibrary.h"
#include "GameFramework/ActorIterator.h"
#include "GameFramework/World.h"
#include "Player/ProgressionComponent.h"
#include "Render/CurveFloat.h"
#include "UObject/UObjectGlobals.h"

#include <bit>
#include <cmath>
#include <limits>
#include <set>

// The enemy world with a spawner placed after world start (so it began play and started its
// waves) and driven frame by frame by hand.
class FEnemySpawnerTest : public FEnemyTest
{
protected:
    void SetUp() override
    {
        // The base class has to run first: it provides the world and the enemy subsystem that the
        // spawner looks up when it begins play.
        FEnemyTest::SetUp();
        Spawner = GetWorld()->SpawnActor<AEnemySpawner>(FVector::ZeroVector, FRotator::ZeroRotator);
        ASSERT_NE(Spawner, nullptr);
        ASSERT_EQ(Spawner->enemySubsystem, Enemies);
        ASSERT_TRUE(Spawner->bRunning);
        Kind = MakeType();
    }

    FEnemySpawnWave& AddRow(float SpawnsPerSecond, float StartTime = 0.f, float EndTime = -1.f)
    {
        // The accumulator is added along with the row because the spawner is already running and
        // sized its own list at the start. The growth of the row is zeroed so that its rate
        // depends on SpawnsPerSecond and the shared growth alone. A negative end time means that
        // the row never ends. The returned reference points into the array, so finish with it
        // before adding another row, which may move the storage.
        FEnemySpawnWave& Row = Spawner->waves.AddDefaulted_GetRef();
        Row.enemyType = Kind;
        Row.startTime = StartTime;
        Row.endTime = EndTime;
        Row.spawnsPerSecond = SpawnsPerSecond;
        Row.spawnRateGrowthPerMinute = 0.f;
        Spawner->spawnAccumulators.Add(0.f);
        return Row;
    }

    // One spawner frame at that run time, then one enemy tick of no time so the new slots count.
    void FrameAt(float RunTime, float Seconds)
    {
        // The tick adds Seconds before it looks at anything, so the values seen belong to RunTime
        // + Seconds: FrameAt(1499.5, 0.5) tests the moment 1500.
        Spawner->SetRunTime(RunTime);
        Spawner->Tick(Seconds);
        Tick();
    }

    AEnemySpawner* Spawner = nullptr;
    UEnemyTypeData* Kind = nullptr;
};

class WaveSpawner : public FEnemySpawnerTest
{
};

TEST_F(WaveSpawner, WritesTheRunValuesAsTheyGrowWithTime)
{
    // With m as the run time in minutes, health is 1 + 0.1m + 0.009m², damage 1 + 0.09m and speed
    // 1 + 0.025m up to 1.35. At m = 8 that gives 2.376, 1.72 and 1.2. Elites begin at one minute
    // with 0.01 and gain 0.004 a minute up to 0.05. Purple gains 0.08 a minute after the 13th up
    // to 0.35, and red 0.07 a minute after the 16th up to 0.3. The cases end before 1500 s, when
    // the sugar rush would raise health further.
    const struct
    {
        float time;
        float health, damage, speed, elite;
        int32 affixes;
        float purple, red;
    } Cases[] = {
        {0.f, 1.f, 1.f, 1.f, 0.f, 1, 0.f, 0.f},
        {59.9f, 1.f + 0.0998f + 0.00897f, 1.f + 0.0898f, 1.f + 0.02496f, 0.f, 1, 0.f, 0.f},
        {60.f, 1.109f, 1.09f, 1.025f, 0.01f, 1, 0.f, 0.f},
        {480.f, 1.f + 0.8f + 0.576f, 1.72f, 1.2f, 0.01f + 0.028f, 2, 0.f, 0.f},
        // Ten minutes: 1 + 1 + 0.9 health, 1.9 damage, 1.25 speed.
        {600.f, 2.9f, 1.9f, 1.25f, 0.046f, 2, 0.f, 0.f},
        {660.f, 1.f + 1.1f + 1.089f, 1.99f, 1.275f, 0.05f, 2, 0.f, 0.f},
        {780.f, 1.f + 1.3f + 1.521f, 2.17f, 1.325f, 0.05f, 2, 0.f, 0.f},
        {900.f, 1.f + 1.5f + 2.025f, 2.35f, 1.35f, 0.05f, 2, 0.16f, 0.f},
        {1020.f, 1.f + 1.7f + 2.601f, 2.53f, 1.35f, 0.05f, 2, 0.32f, 0.07f},
        {1042.5f, 1.f + 1.7375f + 2.7171f, 2.56375f, 1.35f, 0.05f, 2, 0.35f, 0.09625f},
        {1300.f, 1.f + 2.1667f + 4.225f, 2.95f, 1.35f, 0.05f, 2, 0.35f, 0.3f},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.time);
        // A frame of no length still writes the values, and keeps them exactly at the time of the
        // case.
        FrameAt(Case.time, 0.f);
        EXPECT_NEAR(Enemies->healthMultiplier, Case.health, 2e-3f);
        EXPECT_NEAR(Enemies->damageMultiplier, Case.damage, 1e-3f);
        EXPECT_NEAR(Enemies->speedMultiplier, Case.speed, 1e-3f);
        EXPECT_NEAR(Enemies->eliteChance, Case.elite, 1e-4f);
        EXPECT_EQ(Enemies->maxAffixes, Case.affixes);
        EXPECT_NEAR(Enemies->purpleChance, Case.purple, 1e-4f);
        EXPECT_NEAR(Enemies->redChance, Case.red, 1e-4f);
    }
}

TEST_F(WaveSpawner, BossesAndTheRunModifiersScaleHealthAndDamageButNeverBelowATenth)
{
    Spawner->NotifyBossDefeated();
    Spawner->NotifyBossDefeated();
    Spawner->runModifiers.health = 1.5f;
    Spawner->runModifiers.damage = 2.f;
    FrameAt(600.f, 0.f);
    // Each beaten boss adds 0.15 before the run modifier multiplies: (2.9 + 2 * 0.15) * 1.5 = 4.8
    // for health, and 2.2 * 2 = 4.4 for damage.
    EXPECT_NEAR(Enemies->healthMultiplier, (2.9f + 0.3f) * 1.5f, 1e-3f);
    EXPECT_NEAR(Enemies->damageMultiplier, (1.9f + 0.3f) * 2.f, 1e-3f);

    Spawner->runModifiers.health = 0.f;
    Spawner->runModifiers.damage = -1.f;
    Spawner->maxSpeedMultiplier = 0.f;
    FrameAt(600.f, 0.f);
    // The floor of 0.1 comes last, after the modifiers and the speed cap, so that a zero or
    // negative setting can't make enemies without health or ones that heal.
    EXPECT_FLOAT_EQ(Enemies->healthMultiplier, 0.1f);
    EXPECT_FLOAT_EQ(Enemies->damageMultiplier, 0.1f);
    EXPECT_FLOAT_EQ(Enemies->speedMultiplier, 0.1f);
}

TEST_F(WaveSpawner, AccumulatesEachRowsRateWithTheSharedGrowthAndCurve)
{
    AddRow(1.f);
    FEnemySpawnWave& Growing = AddRow(0.5f, 60.f);
    Growing.spawnRateGrowthPerMinute = 0.6f;
    // At ten minutes every rate is 1.8 times its own.
    FrameAt(600.f, 0.25f);
    EXPECT_NEAR(Spawner->spawnAccumulators[0], 1.8f * 1.f * 0.25f, 1e-3f);
    // The row's own growth counts from its start at 60 s, so nine minutes of it: 0.5 + 9 * 0.6 =
    // 5.9. Times 1.8 and 0.25 s this is about 2.655; two whole requests are spent and 0.655 stays.
    EXPECT_NEAR(Spawner->spawnAccumulators[1], 1.8f * (0.5f + 9.f * 0.6f) * 0.25f - 2.f, 2e-3f);
    EXPECT_EQ(Enemies->GetEnemyCount(), 2);

    Spawner->spawnAccumulators[0] = 0.f;
    Spawner->runModifiers.spawnRate = 0.5f;
    UCurveFloat* Curve = NewObject<UCurveFloat>(Spawner);
    Curve->FloatCurve.AddKey(0.f, 3.f);
    Spawner->spawnRateMultiplierCurve = Curve;
    FrameAt(0.f, 0.1f);
    // At time 0 the shared growth is still about 1, so curve value 3 times modifier 0.5 times 0.1
    // s leaves 0.15.
    EXPECT_NEAR(Spawner->spawnAccumulators[0], 3.f * 0.5f * 0.1f, 1e-3f);

    // A negative curve value stops every row.
    Curve->FloatCurve.Reset();
    Curve->FloatCurve.AddKey(0.f, -2.f);
    const float Before = Spawner->spawnAccumulators[0];
    FrameAt(0.f, 1.f);
    // The rate stops at zero and does not turn negative, which would drain what the row has saved
    // up.
    EXPECT_FLOAT_EQ(Spawner->spawnAccumulators[0], Before);
}

TEST_F(WaveSpawner, MakesAtMostTwentyRequestsAFrameAndLaterRowsKeepWhatTheyHold)
{
    AddRow(30.f);
    AddRow(30.f);
    FrameAt(0.f, 0.5f);
    // Each row earns 15 in half a second. The first spends all of its 15, the second gets the 5
    // requests left in the frame and carries 10 over to the next.
    EXPECT_EQ(Enemies->GetEnemyCount(), 20);
    EXPECT_NEAR(Spawner->spawnAccumulators[0], 0.f, 0.05f);
    EXPECT_NEAR(Spawner->spawnAccumulators[1], 10.f, 0.05f);

    // A group kind is one request however many it brings.
    Kind->groupSize = 4;
    // No time passes here, so the spawns come purely from the 10 carried over.
    FrameAt(0.f, 0.f);
    EXPECT_EQ(Enemies->GetEnemyCount(), 20 + 10 * 4);
    EXPECT_NEAR(Spawner->spawnAccumulators[1], 0.f, 0.05f);
}

TEST_F(WaveSpawner, RowsSpawnOnlyBetweenTheirStartAndEndTimes)
{
    AddRow(1.f, 100.f, 120.f);
    AddRow(1.f, 0.f, -1.f).enemyType = nullptr;
    const struct
    {
        float time;
        bool bGrows;
    } Cases[] = {{99.f, false}, {100.f, true}, {119.f, true}, {119.9f, false}, {130.f, false}};
    // With a step of 0.2 s, 99 becomes 99.2 and is still early, while 119.9 becomes 120.1 and is
    // past the end.
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.time);
        Spawner->spawnAccumulators[0] = 0.f;
        // The run time advances before the row is looked at.
        FrameAt(Case.time, 0.2f);
        EXPECT_EQ(Spawner->spawnAccumulators[0] > 0.f, Case.bGrows);
        EXPECT_FLOAT_EQ(Spawner->spawnAccumulators[1], 0.f) << "a row without a kind is skipped";
    }
}

TEST_F(WaveSpawner, WithEveryFaceLockedOrExcludedTheRequestsAreUsedUpWithoutSpawning)
{
    FEnemySpawnWave& Row = AddRow(10.f);
    Row.allowedFaces = {ECubeSide::North};
    Cube->SetFaceLocked(ECubeSide::North, true);
    FrameAt(0.f, 1.f);
    EXPECT_EQ(Enemies->GetEnemyCount(), 0);
    // Ten requests came due and found no face. They are spent all the same, leaving just a
    // fraction; if they were kept, they would all burst out as soon as a face opened.
    EXPECT_LT(Spawner->spawnAccumulators[0], 1.f);

    // An empty list allows all faces, so now the locks alone must stop the spawns.
    Row.allowedFaces.Reset();
    for (int32 Face = 0; Face < NumCubeSides; ++Face)
    {
        Cube->SetFaceLocked(ECubeSide(Face), true);
    }
    FrameAt(0.f, 1.f);
    EXPECT_EQ(Enemies->GetEnemyCount(), 0);
    EXPECT_LT(Spawner->spawnAccumulators[0], 1.f);
}

TEST_F(WaveSpawner, NothingAdvancesWhileTheCubeRolls)
{
    AddRow(5.f);
    FrameAt(600.f, 0.1f);
    ASSERT_TRUE(Cube->RequestEdgeCrossing(FVector2D(1.0, 0.0)));
    const float Accumulator = Spawner->spawnAccumulators[0];
    const int32 Count = Enemies->GetEnemyCount();
    // Values the spawner would not write at this run time; if they survive the tick, it wrote
    // nothing during the roll.
    Enemies->healthMultiplier = 7.f;
    Enemies->eliteChance = 0.7f;
    Spawner->Tick(0.5f);
    // Still the time from before the roll: 600 plus the 0.1 s frame.
    EXPECT_FLOAT_EQ(Spawner->GetRunTime(), 600.1f);
    EXPECT_FLOAT_EQ(Spawner->spawnAccumulators[0], Accumulator);
    EXPECT_FLOAT_EQ(Enemies->healthMultiplier, 7.f);
    EXPECT_FLOAT_EQ(Enemies->eliteChance, 0.7f);
    Tick();
    EXPECT_EQ(Enemies->GetEnemyCount(), Count);
}

TEST_F(WaveSpawner, StopsResumesAndRestarts)
{
    AddRow(1.f);
    FrameAt(200.f, 0.5f);
    Spawner->StopWaves();
    Spawner->Tick(1.f);
    EXPECT_FLOAT_EQ(Spawner->GetRunTime(), 200.5f);

    // Resuming keeps the time, and rebuilds the accumulators only when the rows changed.
    Spawner->spawnAccumulators[0] = 0.75f;
    Spawner->ResumeWaves();
    EXPECT_EQ(Spawner->spawnAccumulators[0], 0.75f);
    AddRow(1.f);
    // AddRow also added an accumulator. Taking it away leaves two rows with one accumulator, which
    // is how a row added from elsewhere would look to ResumeWaves.
    Spawner->spawnAccumulators.Pop();
    Spawner->ResumeWaves();
    ASSERT_EQ(Spawner->spawnAccumulators.Num(), 2);
    EXPECT_EQ(Spawner->spawnAccumulators[0], 0.f);
    Spawner->Tick(1.f);
    EXPECT_FLOAT_EQ(Spawner->GetRunTime(), 201.5f);

    Spawner->StartWaves();
    // Unlike resuming, starting sets the clock back to zero.
    EXPECT_EQ(Spawner->GetRunTime(), 0.f);
}

TEST_F(WaveSpawner, SetRunTimeContinuesTheTableThereAndRefusesWhatIsNoTime)
{
    AddRow(1.f, 300.f);
    // Negative, undefined and endless times all become 0. An undefined time that got through would
    // spread into each multiplier worked out from it.
    const struct
    {
        float given;
        float kept;
    } Cases[] = {{450.f, 450.f},
                 {0.f, 0.f},
                 {-20.f, 0.f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.f},
                 {std::numeric_limits<float>::infinity(), 0.f}};
    for (const auto& Case : Cases)
    {
        Spawner->SetRunTime(Case.given);
        EXPECT_EQ(Spawner->GetRunTime(), Case.kept) << Case.given;
    }
    Spawner->SetRunTime(450.f);
    Spawner->Tick(0.5f);
    EXPECT_FLOAT_EQ(Spawner->GetRunTime(), 450.5f);
    EXPECT_GT(Spawner->spawnAccumulators[0], 0.f) << "the row begun at 300 s runs";
    EXPECT_TRUE(std::isfinite(Enemies->healthMultiplier));
}

TEST_F(WaveSpawner, AfterPartyCandlesScaleTheRunsModifiersButNotItsCoins)
{
    const UJolletRunSettings* Settings = UJolletRunSettings::Get();
    const FRunDifficultyModifiers Run = Settings->GetRunModifiers();
    const FRunDifficultyModifiers& Per = Settings->perCandle;
    // A stray value: the call has to replace it with the run's own coins, without scaling them by
    // the candles.
    Spawner->runModifiers.coins = 3.f;
    Spawner->SetAfterPartyCandles(3);
    // The candles add up before they multiply: three of them at 0.1 each would give 1.3, not 1.1
    // three times over.
    EXPECT_FLOAT_EQ(Spawner->runModifiers.health, Run.health * (1.f + 3.f * Per.health));
    EXPECT_FLOAT_EQ(Spawner->runModifiers.damage, Run.damage * (1.f + 3.f * Per.damage));
    EXPECT_FLOAT_EQ(Spawner->runModifiers.spawnRate, Run.spawnRate * (1.f + 3.f * Per.spawnRate));
    EXPECT_FLOAT_EQ(Spawner->runModifiers.coins, Run.coins);

    // Each call starts again from the run's own modifiers; fewer than none count as none.
    Spawner->SetAfterPartyCandles(-4);
    EXPECT_FLOAT_EQ(Spawner->runModifiers.health, Run.health);
    EXPECT_FLOAT_EQ(Spawner->runModifiers.spawnRate, Run.spawnRate);
}

class FaceWaves : public FEnemySpawnerTest
{
};

TEST_F(FaceWaves, RowsAddedWhenAFaceOpensBeginThenAndOnlyOnThatFace)
{
    FEnemySpawnWave Row;
    Row.enemyType = Kind;
    Row.startTime = 10.f;
    Row.endTime = 50.f;
    Row.spawnsPerSecond = 20.f;
    // These faces are there to be overwritten; the opened face takes the place of any list the row
    // brought.
    Row.allowedFaces = {ECubeSide::North, ECubeSide::South};
    FEnemySpawnWave Endless = Row;
    Endless.endTime = -1.f;
    Endless.allowedFaces.Reset();

    Spawner->SetRunTime(300.f);
    Spawner->AddFaceWaves({Row, Endless}, ECubeSide::East);
    ASSERT_EQ(Spawner->waves.Num(), 2);
    ASSERT_EQ(Spawner->spawnAccumulators.Num(), 2);
    for (const FEnemySpawnWave& Added : Spawner->waves)
    {
        // Times in the given rows count from the opening, so at 300 s a start of 10 becomes 310
        // and an end of 50 becomes 350. The endless row's -1 must not be shifted, or it would turn
        // into a real end at 299.
        EXPECT_FLOAT_EQ(Added.startTime, 310.f);
        ASSERT_EQ(Added.allowedFaces.Num(), 1);
        EXPECT_EQ(Added.allowedFaces[0], ECubeSide::East);
    }
    EXPECT_FLOAT_EQ(Spawner->waves[0].endTime, 350.f);
    EXPECT_FLOAT_EQ(Spawner->waves[1].endTime, -1.f);

    // The rows are in the table but begin at 310, so at 305.5 nothing comes yet.
    FrameAt(305.f, 0.5f);
    EXPECT_EQ(Enemies->GetEnemyCount(), 0);
    FrameAt(311.f, 0.5f);
    ASSERT_GT(Enemies->GetEnemyCount(), 0);
    for (int32 Slot = 0; Slot < Enemies->GetEnemySlotCount(); ++Slot)
    {
        EXPECT_EQ(Enemies->faces[Slot], ECubeSide::East);
    }
}

TEST_F(FaceWaves, TheTableMayAddItsOwnRows)
{
    AddRow(1.f, 5.f);
    AddRow(2.f, 6.f);
    Spawner->SetRunTime(100.f);
    // The argument is the very array being added to. Growing it can move its storage, and reading
    // it while it grows could go on without end, so the call must cope with both and add exactly
    // the two rows that were there.
    Spawner->AddFaceWaves(Spawner->waves, ECubeSide::Bottom);
    ASSERT_EQ(Spawner->waves.Num(), 4);
    EXPECT_FLOAT_EQ(Spawner->waves[2].startTime, 105.f);
    EXPECT_FLOAT_EQ(Spawner->waves[3].spawnsPerSecond, 2.f);
}

class SpawnPoints : public FEnemySpawnerTest
{
protected:
    void SetUp() override
    {
        FEnemySpawnerTest::SetUp();
        // A fixed seed gives the same draws in each run, so the bounds below can't fail by chance
        // now and then.
        FMath::RandInit(21);
    }

    static constexpr int32 Draws = 400;
    // FindSpawnPoint is called directly with this row, so it needs allowed faces but no kind or
    // rate.
    FEnemySpawnWave Row;
};

TEST_F(SpawnPoints, NearThePlayerTheyRingItBetweenTheMinimumAndTheNearDistance)
{
    AddHero(500.0, -300.0);
    // A chance of 1 makes each draw a near one.
    Spawner->nearSpawnChance = 1.f;
    Row.allowedFaces = {ECubeSide::Top};
    // Half the width of the square that points may use. The ring around the hero sticks out over
    // it in places, so a point has to satisfy both limits.
    const float Extent = Cube->GetHalfSize() - Spawner->edgeMargin;
    for (int32 Draw = 0; Draw < Draws; ++Draw)
    {
        FFacePoint Point;
        ASSERT_TRUE(Spawner->FindSpawnPoint(Row, Point));
        EXPECT_EQ(Point.face, ECubeSide::Top);
        const double Distance = FVector2D::Distance(Point.position, FVector2D(500.0, -300.0));
        EXPECT_GE(Distance, 2000.0 - 1e-3);
        EXPECT_LE(Distance, 3400.0 + 1e-3);
        EXPECT_LE(FMath::Abs(Point.position.X), Extent);
        EXPECT_LE(FMath::Abs(Point.position.Y), Extent);
    }
}

TEST_F(SpawnPoints, FarFromThePlayerTheyKeepTheMinimumOnItsFaceOnly)
{
    AddHero();
    Spawner->nearSpawnChance = 0.f;
    int32 OnPlayerFace = 0, Beyond = 0;
    for (int32 Draw = 0; Draw < Draws; ++Draw)
    {
        FFacePoint Point;
        ASSERT_TRUE(Spawner->FindSpawnPoint(Row, Point));
        // The minimum distance applies on the hero's face alone; points on the other faces are not
        // measured.
        if (Point.face == ECubeSide::Top)
        {
            ++OnPlayerFace;
            EXPECT_GE(Point.position.Size(), 2000.0);
            Beyond += Point.position.Size() > 3400.0 ? 1 : 0;
        }
    }
    // Six faces drawn evenly would get about 67 of the 400 draws each. The bounds, 33 and 133,
    // leave room for chance but catch a face that is avoided or favoured.
    EXPECT_GT(OnPlayerFace, Draws / 12);
    EXPECT_LT(OnPlayerFace, Draws / 3);
    EXPECT_GT(Beyond, 0) << "far points are not held to the near ring";

    // Without a player, any point of the face.
    RemovePlayer();
    Row.allowedFaces = {ECubeSide::Top};
    bool bNearCentre = false;
    for (int32 Draw = 0; Draw < Draws && !bNearCentre; ++Draw)
    {
        FFacePoint Point;
        ASSERT_TRUE(Spawner->FindSpawnPoint(Row, Point));
        // Nearer than the minimum of 2000, so such a point can come up only when no player is
        // considered.
        bNearCentre = Point.position.Size() < 1000.0;
    }
    EXPECT_TRUE(bNearCentre);
}

TEST_F(SpawnPoints, LockedAndExcludedFacesGetNoPointAndATinyFaceCanFail)
{
    AddHero();
    Cube->SetFaceLocked(ECubeSide::North, true);
    // North is locked and Count is no face at all, which leaves West for all the draws.
    Row.allowedFaces = {ECubeSide::North, ECubeSide::West, ECubeSide::Count};
    for (int32 Draw = 0; Draw < Draws; ++Draw)
    {
        FFacePoint Point;
        ASSERT_TRUE(Spawner->FindSpawnPoint(Row, Point));
        EXPECT_EQ(Point.face, ECubeSide::West);
    }

    // The whole usable square lies within the minimum distance: six tries, then no point.
    Row.allowedFaces = {ECubeSide::Top};
    Spawner->edgeMargin = 3000.f;
    FFacePoint Point;
    EXPECT_FALSE(Spawner->FindSpawnPoint(Row, Point));
}

class SpawnRolls : public FEnemySpawnerTest
{
};

TEST_F(SpawnRolls, ElitesAndTiersFollowTheChancesOfTheRunTime)
{
    Kind->maxHealth = 10.f;
    const struct
    {
        float time;
        float elite, red, purple;
    } Cases[] = {
        {50.f, 0.f, 0.f, 0.f},
        {700.f, 0.05f, 0.f, 0.f},
        // Elites first, then red, then purple among the rest.
        {1100.f, 0.05f, 0.95f * 0.1633f, 0.95f * 0.8367f * 0.35f},
    };
    constexpr int32 Spawns = 1500;
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.time);
        FMath::RandInit(9);
        Enemies->ClearAllEnemies();
        Tick();
        Spawner->waves.Reset();
        // Cleared together with the rows, since AddRow adds one entry to each.
        Spawner->spawnAccumulators.Reset();
        AddRow(float(Spawns));
        // Over 75 frames of 20 requests each.
        Spawner->SetRunTime(Case.time);
        for (int32 Frame = 0; Frame < Spawns / 20; ++Frame)
        {
            // Filling the accumulator by hand and ticking with no time gives exactly 20 spawns a
            // frame, the most allowed, while the run time and so the chances stay those of the
            // case.
            Spawner->spawnAccumulators[0] = 20.f;
            Spawner->Tick(0.f);
        }
        Tick();
        ASSERT_EQ(Enemies->GetEnemyCount(), Spawns);
        int32 Elites = 0, Red = 0, Purple = 0, TwoAffixes = 0;
        for (int32 Slot = 0; Slot < Spawns; ++Slot)
        {
            const uint8 Affixes = Enemies->affixes[Slot];
            Elites += Affixes != 0 ? 1 : 0;
            // Each affix is one bit, so more than one bit set means more than one affix.
            TwoAffixes += std::popcount(unsigned(Affixes)) > 1 ? 1 : 0;
            Red += Enemies->tiers[Slot] == 2 ? 1 : 0;
            Purple += Enemies->tiers[Slot] == 1 ? 1 : 0;
        }
        const auto Near = [](int32 Count, float Chance)
        { return FMath::Abs(Count - Chance * Spawns) <= 4.f * FMath::Sqrt(Spawns * Chance + 1.f); };
        EXPECT_PRED2(Near, Elites, Case.elite);
        EXPECT_PRED2(Near, Red, Case.red);
        EXPECT_PRED2(Near, Purple, Case.purple);
        // A second affix is allowed from 480 s, and with some 75 elites at least one should have
        // rolled it.
        EXPECT_EQ(TwoAffixes > 0, Case.time >= 480.f);
    }
}

class SugarRush : public FEnemySpawnerTest
{
};

TEST_F(SugarRush, StartsAt1500SecondsForTheRestOfTheRunAndAnnouncesItself)
{
    // The alert is found through this library, so it must be set before the rush begins.
    Feedback->soundLibrary = LoadObject<USoundLibrary>(nullptr, TEXT("/Game/00-Zimble/01-Core/Data/DA_SoundLibrary.DA_SoundLibrary"));
    AddHero();
    UProgressionComponent* Progression = NewObject<UProgressionComponent>(Hero);
    // Registered on the hero before the rush, which has to find it there to raise the experience.
    Progression->RegisterComponent();
    AddRow(1.f);
    FrameAt(1499.f, 0.5f);
    // This frame ends at 1499.5 s, half a second short.
    EXPECT_FALSE(Spawner->bSugarRush);
    EXPECT_FLOAT_EQ(Progression->experienceMultiplier, 1.f);
    EXPECT_EQ(Feedback->GetFeed().Num(), 0);
    const int32 SoundsBefore = ZE::GetMainAudioDevice()->ZE_GetStartHistory().Num();

    // Ends exactly at 1500 s, which already counts as the start.
    FrameAt(1499.5f, 0.5f);
    EXPECT_TRUE(Spawner->bSugarRush);
    EXPECT_FLOAT_EQ(Progression->experienceMultiplier, 1.5f);
    ASSERT_EQ(Feedback->GetFeed().Num(), 1);
    EXPECT_EQ(ZE::ToUtf8(Feedback->GetFeed()[0].text.ToString()), "Rush de sucre : ennemis x2, expérience x1,5");
    EXPECT_GT(Feedback->trauma, 0.f);
    const TArray<ZE::FSoundStartRecord>& Sounds = ZE::GetMainAudioDevice()->ZE_GetStartHistory();
    ASSERT_EQ(Sounds.Num(), SoundsBefore + 1);
    EXPECT_TRUE(Sounds.Last().SoundPath.Contains(TEXT("S_UI_Alert")));
    EXPECT_TRUE(Sounds.Last().bUISound);

    // Doubled spawns, and health growing by a tenth per minute since the rush began.
    Spawner->spawnAccumulators[0] = 0.f;
    Spawner->waves[0].spawnsPerSecond = 0.1f;
    FrameAt(1559.75f, 0.25f);
    const float Minutes = 1560.f / 60.f;
    // At minute 26 the shared growth is 1 + 26 * 0.08 = 3.08; doubled, times 0.1 a second and 0.25
    // s, it gives 0.154.
    EXPECT_NEAR(Spawner->spawnAccumulators[0], 2.f * (1.f + Minutes * 0.08f) * 0.1f * 0.25f, 1e-4f);
    // One minute into the rush adds a tenth on top of the usual growth: 9.684 * 1.1 = 10.652.
    EXPECT_NEAR(Enemies->healthMultiplier, (1.f + Minutes * 0.1f + Minutes * Minutes * 0.009f) * 1.1f, 1e-3f);

    // It stays, even with the clock set back, and is announced once.
    FrameAt(100.f, 0.1f);
    EXPECT_TRUE(Spawner->bSugarRush);
    // Passing 1500 s a second time must not announce the rush again.
    FrameAt(1600.f, 0.1f);
    EXPECT_EQ(Feedback->GetFeed().Num(), 1);
}

class SpawnBurst : public FEnemySpawnerTest
{
};

TEST_F(SpawnBurst, RingsSingleEnemiesOfTheKindsActiveOnThatFace)
{
    FMath::RandInit(4);
    Kind->groupSize = 5;
    UEnemyTypeData* Other = MakeType();
    UEnemyTypeData* Elsewhere = MakeType();
    UEnemyTypeData* Later = MakeType();
    // A rate of 0 keeps the waves themselves quiet, yet the row still counts as active, which is
    // all that the burst asks of it.
    AddRow(0.f);
    AddRow(0.f).enemyType = Other;
    FEnemySpawnWave& NorthOnly = AddRow(0.f);
    NorthOnly.enemyType = Elsewhere;
    // Active at this time, but not on the top face where the burst happens.
    NorthOnly.allowedFaces = {ECubeSide::North};
    // Begins at 500 s, and the run stands at 100 s.
    AddRow(0.f, 500.f).enemyType = Later;
    Spawner->SetRunTime(100.f);

    EXPECT_EQ(Spawner->SpawnBurst(FFacePoint(ECubeSide::Top, FVector2D(200.0, 100.0)), 600.f, 12), 12);
    Tick();
    ASSERT_EQ(Enemies->GetEnemyCount(), 12) << "never groups";
    bool bSawKind = false, bSawOther = false;
    for (int32 Slot = 0; Slot < 12; ++Slot)
    {
        EXPECT_EQ(Enemies->faces[Slot], ECubeSide::Top);
        const double Distance = FVector2D::Distance(Enemies->positions[Slot], FVector2D(200.0, 100.0));
        // Each enemy may stray 15 percent from the ring, so between 510 and 690 for a radius of
        // 600.
        EXPECT_GE(Distance, 600.0 * 0.85 - 1e-3);
        EXPECT_LE(Distance, 600.0 * 1.15 + 1e-3);
        UEnemyTypeData* Type = Enemies->GetEnemyType(Slot);
        EXPECT_TRUE(Type == Kind || Type == Other);
        bSawKind |= Type == Kind;
        bSawOther |= Type == Other;
    }
    EXPECT_TRUE(bSawKind && bSawOther);
}

TEST_F(SpawnBurst, StaysInsideTheFaceAndSpawnsNothingWithoutAKindOrACount)
{
    AddRow(0.f);
    // The centre itself lies beyond the usable square of 3800. The points are pulled inside
    // instead of being dropped, so all 8 still spawn.
    EXPECT_EQ(Spawner->SpawnBurst(FFacePoint(ECubeSide::South, FVector2D(3900.0, -3900.0)), 800.f, 8), 8);
    Tick();
    for (int32 Slot = 0; Slot < Enemies->GetEnemySlotCount(); ++Slot)
    {
        EXPECT_EQ(Enemies->faces[Slot], ECubeSide::South);
        EXPECT_LE(FMath::Abs(Enemies->positions[Slot].X), 3800.0 + 1e-3);
        EXPECT_LE(FMath::Abs(Enemies->positions[Slot].Y), 3800.0 + 1e-3);
    }

    const FFacePoint Centre(ECubeSide::Top, FVector2D::ZeroVector);
    EXPECT_EQ(Spawner->SpawnBurst(Centre, 500.f, 0), 0);
    // Count is no face, so nothing may spawn.
    EXPECT_EQ(Spawner->SpawnBurst(FFacePoint(ECubeSide::Count, FVector2D::ZeroVector), 500.f, 4), 0);
    // From here on the count and the face are good, but the only row is first barred from the top
    // face and then already over.
    Spawner->waves[0].allowedFaces = {ECubeSide::Bottom};
    EXPECT_EQ(Spawner->SpawnBurst(Centre, 500.f, 4), 0);
    Spawner->waves[0].allowedFaces.Reset();
    Spawner->waves[0].endTime = 1.f;
    Spawner->SetRunTime(2.f);
    EXPECT_EQ(Spawner->SpawnBurst(Centre, 500.f, 4), 0);
}

class SpawnerContent : public ZE::FEngineTest
{
};

TEST_F(SpawnerContent, TheCubeLevelsSpawnerGrowsFromAThinFirstWaveToCrowds)
{
    // Opens the shipped level, so the test guards its data: edits to the wave table can make it
    // fail without any change in code.
    UWorld* World = Engine().OpenLevel(TEXT("L_Cube"));
    ASSERT_NE(World, nullptr);
    TActorIterator<AEnemySpawner> It(World);
    ASSERT_TRUE(It);
    AEnemySpawner* Spawner = *It;
    EXPECT_TRUE(Spawner->bAutoStart);
    EXPECT_TRUE(Spawner->bRunning);
    ASSERT_GE(Spawner->waves.Num(), 8);

    // Requests per second of the whole table at a run time, at normal modifiers.
    const auto Rate = [Spawner](float Time)
    {
        // Works out by hand what the spawner would ask for, but counts enemies instead of requests
        // by weighting each row with its group size. It reads the kind of each active row without
        // checking it, so the loop further down must first have ruled out rows without one.
        float Sum = 0.f;
        for (const FEnemySpawnWave& Row : Spawner->waves)
        {
            if (Time >= Row.startTime && (Row.endTime < 0.f || Time < Row.endTime))
            {
                const float Members = float(FMath::Max(Row.enemyType->groupSize, 1));
                Sum += Members * (Row.spawnsPerSecond + (Time - Row.startTime) / 60.f * Row.spawnRateGrowthPerMinute);
            }
        }
        return Sum * (1.f + Time / 60.f * Spawner->spawnGrowthPerMinute);
    };
    std::set<const UEnemyTypeData*> Kinds;
    // Larger than any start in the table, so the first row replaces it.
    float FirstStart = 1e9f;
    for (const FEnemySpawnWave& Row : Spawner->waves)
    {
        ASSERT_NE(Row.enemyType, nullptr);
        EXPECT_FALSE(Row.enemyType->bIsBoss);
        // Growth alone must not carry a row; each has to bring enemies from its own start.
        EXPECT_GT(Row.spawnsPerSecond, 0.f);
        EXPECT_TRUE(Row.endTime < 0.f || Row.endTime > Row.startTime);
        Kinds.insert(Row.enemyType.Get());
        FirstStart = FMath::Min(FirstStart, Row.startTime);
    }
    EXPECT_GE(Kinds.size(), 8u);
    // One second in, so that the first row is surely active.
    const float First = Rate(FirstStart + 1.f);
    EXPECT_GT(First, 0.f);
    EXPECT_LE(First, 1.f) << "a thin first wave";
    EXPECT_GT(Rate(600.f), 4.f * First);
    EXPECT_GT(Rate(1200.f), 25.f * First) << "crowds by twenty minutes";

    // Once the first row has begun, the level's own frames bring its enemies in.
    UEnemySubsystem* Enemies = World->GetSubsystem<UEnemySubsystem>();
    // Jumps over the quiet time before the first row, so that ten seconds of stepping are enough
    // to see enemies.
    Spawner->SetRunTime(FirstStart);
    Engine().StepGameTime(10.0);
    EXPECT_GT(Enemies->GetEnemyCount(), 0);
    EXPECT_NEAR(Spawner->GetRunTime(), FirstStart + 10.f, 0.1f);
}
