/*
 * Checks what the enemy subsystem answers about its slots and how pushes, stuns, slows and
 * shockwaves change them. The tests spawn through the fixture, call the subsystem directly and
 * then read its per-slot arrays, which share one slot index. Several need a Tick between spawning
 * and asking, and a death frees its slot only on the tick after it. The later groups bring in the
 * cube's roll, the perfect dash and the hero's revive, which reach the same arrays by other ways.
 */
#include "EnemyTestFixture.h"

#include "Core/MathUtility.h"
#include "GameFramework/CapsuleComponent.h"

class EnemyQueries : public FEnemyTest
{
};

TEST_F(EnemyQueries, OutOfRangeSlotsGiveNeutralAnswers)
{
    Spawn(MakeType(), ECubeSide::Bottom, FVector2D(10, 10));
    // The only enemy sits in slot 0, so these are a slot below the range, the first one past it
    // and one far past it.
    for (const int32 Slot : {-1, 1, 5000})
    {
        SCOPED_TRACE(Slot);
        EXPECT_FALSE(Enemies->IsEnemyAlive(Slot));
        EXPECT_FALSE(Enemies->IsEnemySpawning(Slot));
        EXPECT_FALSE(Enemies->IsEnemyTargetable(Slot));
        EXPECT_EQ(Enemies->GetEnemyFacePoint(Slot), FFacePoint(ECubeSide::Top, FVector2D::ZeroVector));
        EXPECT_EQ(Enemies->GetEnemyHealthPercent(Slot), 0.f);
        EXPECT_EQ(Enemies->GetEnemyId(Slot), 0);
        EXPECT_EQ(Enemies->GetEnemyRadius(Slot), 0.f);
        EXPECT_EQ(Enemies->GetEnemyType(Slot), nullptr);
        EXPECT_EQ(Enemies->GetEnemyAffixes(Slot), 0);
        // These four return nothing; the count of 1 at the end shows that they left the real enemy
        // alone.
        Enemies->ApplyKnockback(Slot, FVector2D(5, 5));
        Enemies->StunEnemy(Slot, 1.f, true);
        Enemies->SlowEnemy(Slot, 0.5f, 1.f);
        Enemies->DespawnEnemy(Slot);
    }
    TArray<int32> Found;
    // Faces are numbered from 0 to 5, so 6 is the first number that is no face.
    Enemies->QueryEnemiesInRadius(6, FVector2D::ZeroVector, 1000.f, Found);
    EXPECT_TRUE(Found.IsEmpty());
    EXPECT_EQ(Enemies->FindNearestEnemy(6, FVector2D::ZeroVector, 1000.f), -1);
    // 0 is what GetEnemyId gives for a slot without an enemy, so looking it up must find nobody.
    EXPECT_EQ(Enemies->FindEnemyById(0), -1);
    EXPECT_EQ(Enemies->FindEnemyById(42), -1);
    EXPECT_EQ(Enemies->GetEnemyCount(), 1);
}

TEST_F(EnemyQueries, TheNearestSkipsArrivingAndBurrowedEnemiesAndTheRangeIsStrict)
{
    UEnemyTypeData* Plain = MakeType();
    UEnemyTypeData* Burrower = MakeType();
    Burrower->ability = EEnemyAbility::Burrow;
    const int32 Arriving = Spawn(Plain, ECubeSide::Top, FVector2D(50, 0));
    const int32 Burrowed = SpawnArrived(Burrower, FVector2D(60, 0));
    const int32 Far = SpawnArrived(Plain, FVector2D(300, 0));
    Tick();
    ASSERT_TRUE(Enemies->IsEnemySpawning(Arriving));
    // The arriving enemy at 50 and the burrowed one at 60 are both nearer, yet the answer is the
    // one at 300.
    EXPECT_EQ(Enemies->FindNearestEnemy(0, FVector2D::ZeroVector, 1000.f), Far);
    // An enemy exactly at the range is out: 300 is not less than 300, but it is less than 300.01.
    EXPECT_EQ(Enemies->FindNearestEnemy(0, FVector2D::ZeroVector, 300.f), -1);
    EXPECT_EQ(Enemies->FindNearestEnemy(0, FVector2D::ZeroVector, 300.01f), Far);
    EXPECT_EQ(Enemies->FindNearestEnemy(1, FVector2D::ZeroVector, 1000.f), -1);

    // Collecting takes arriving enemies, not burrowed ones; it appends.
    TArray<int32> Found = {-7};
    // The arriving enemy's centre is 50 away, so a radius of 10 reaches it only because its own
    // radius counts too. The -7 put in beforehand must still be there.
    Enemies->QueryEnemiesInRadius(0, FVector2D::ZeroVector, 10.f, Found);
    EXPECT_EQ(Found, (TArray<int32>{-7, Arriving}));

    // A surfaced burrower counts again.
    Enemies->abilityStates[Burrowed] = 2;
    EXPECT_EQ(Enemies->FindNearestEnemy(0, FVector2D::ZeroVector, 1000.f), Burrowed);
}

TEST_F(EnemyQueries, TouchingCirclesAreCollected)
{
    UEnemyTypeData* Type = MakeType();
    Type->radius = 40.f;
    // Query radius 100 plus enemy radius 40 reaches centres up to and including 140; the next
    // enemy, at 140.5, is just out.
    const int32 Touching = SpawnArrived(Type, FVector2D(140, 0));
    SpawnArrived(Type, FVector2D(140.5, 0));
    Tick();
    TArray<int32> Found;
    Enemies->QueryEnemiesInRadius(0, FVector2D::ZeroVector, 100.f, Found);
    EXPECT_EQ(Found, (TArray<int32>{Touching}));
}

// A grown enemy (elites, tiers, spawned children) counts by its scaled circle, also when its
// centre lies cells beyond the reach of its kind's own radius.
TEST_F(EnemyQueries, AGrownEnemyIsCollectedByItsScaledCircle)
{
    UEnemyTypeData* Type = MakeType();
    Type->radius = 40.f;
    // The scale is taken when the enemy spawns, so it is set for this one spawn and put back. The
    // circle becomes 40 * 10 = 400, and 900 - 400 = 500 just touches the query; with the plain
    // radius the reach would end at 540.
    Enemies->spawnScale = 10.f;
    const int32 Grown = SpawnArrived(Type, FVector2D(900, 0));
    Enemies->spawnScale = 1.f;
    Tick();
    TArray<int32> Found;
    Enemies->QueryEnemiesInRadius(0, FVector2D::ZeroVector, 500.f, Found);
    EXPECT_EQ(Found, (TArray<int32>{Grown}));
}

TEST_F(EnemyQueries, DeadSlotsAnswerAsDeadUntilTheNextTickRemovesThem)
{
    UEnemyTypeData* Type = MakeType();
    for (int32 Index = 0; Index < 4; ++Index)
    {
        Spawn(Type, ECubeSide::Bottom, FVector2D(Index * 100.0, 0));
    }
    // Kept now, because the enemy in slot 3 will have another slot after the tick.
    const int32 LastId = Enemies->GetEnemyId(3);
    Enemies->DamageEnemy(1, 100.f, EDamageSource::Item);
    // The kill lowers the counts at once, while the dead slot stays in the arrays so that the
    // other indices hold until the tick.
    EXPECT_EQ(Enemies->GetEnemyCount(), 3);
    EXPECT_EQ(Enemies->GetEnemySlotCount(), 4);
    EXPECT_EQ(Enemies->GetEnemyCountOnFace(ECubeSide::Bottom), 3);
    EXPECT_EQ(Enemies->GetEnemyCountOnFace(ECubeSide::Top), 0);
    EXPECT_EQ(Enemies->FindEnemyById(Enemies->GetEnemyId(1)), -1);
    Tick();
    EXPECT_EQ(Enemies->GetEnemySlotCount(), 3);
    // The last slot moved into the hole; its id still finds it.
    EXPECT_EQ(Enemies->FindEnemyById(LastId), 1);
    EXPECT_EQ(Enemies->positions[1], FVector2D(300, 0));
}

TEST_F(EnemyQueries, ClearingEmptiesEverythingButIdsKeepCounting)
{
    UEnemyTypeData* Boss = MakeBoss();
    Spawn(Boss, ECubeSide::Bottom, FVector2D::ZeroVector);
    Enemies->pendingBlasts.AddDefaulted();
    Enemies->ClearAllEnemies();
    EXPECT_EQ(Enemies->GetEnemyCount(), 0);
    EXPECT_EQ(Enemies->GetEnemySlotCount(), 0);
    EXPECT_EQ(Enemies->bossesAlive, 0);
    EXPECT_TRUE(Enemies->pendingBlasts.IsEmpty());
    Spawn(Boss, ECubeSide::Bottom, FVector2D::ZeroVector);
    // The first boss had id 1. Clearing does not start the count again, so an id kept from before
    // can't find a newer enemy.
    EXPECT_EQ(Enemies->GetEnemyId(0), 2);
}

TEST_F(EnemyQueries, ThePlayerCacheFollowsTheHero)
{
    EXPECT_FALSE(Enemies->HasPlayer());
    // The radius given while there is no hero.
    EXPECT_FLOAT_EQ(Enemies->GetPlayerRadius(), 40.f);
    AddHero(250, -125);
    EXPECT_TRUE(Enemies->HasPlayer());
    EXPECT_EQ(Enemies->GetPlayerFacePoint().face, ECubeSide::Top);
    EXPECT_NEAR(FVector2D::Distance(Enemies->GetPlayerFacePoint().position,
                                    Cube->WorldToFacePoint(ECubeSide::Top, Hero->GetActorLocation()).position),
                0.0, 1e-6);
    EXPECT_FLOAT_EQ(Enemies->GetPlayerRadius(), Hero->GetCapsuleComponent()->GetUnscaledCapsuleRadius());
    Hero->health->Kill();
    // The cache notices the death on the next tick.
    Tick();
    EXPECT_FALSE(Enemies->HasPlayer());
}

class EnemyTick : public FEnemyTest
{
};

TEST_F(EnemyTick, StandsStillWhileTheCubeRollsAndFollowsANewTopFace)
{
    Tick();
    const int32 Frames = Enemies->frameCounter;
    EXPECT_EQ(Enemies->lastTopFace, uint8(ECubeSide::Top));
    ASSERT_TRUE(Cube->RequestEdgeCrossing(FVector2D(1, 0)));
    Tick();
    // The frame counter stands still during the roll, which shows that the tick did no work.
    EXPECT_EQ(Enemies->frameCounter, Frames);
    // Cleared here so that a flag found set below must have been set after this point. A new top
    // face has to mark all the faces, not just the old and the new one.
    Enemies->faceDirty.Init(false, NumCubeSides);
    ASSERT_TRUE(Engine().StepUntil([this] { return !Cube->IsRotating(); }, 600));
    Tick();
    EXPECT_EQ(Enemies->lastTopFace, uint8(Cube->GetTopFace()));
    EXPECT_NE(Cube->GetTopFace(), ECubeSide::Top);
    for (int32 Face = 0; Face < NumCubeSides; ++Face)
    {
        EXPECT_TRUE(Enemies->faceDirty[Face]) << Face;
    }
}

class EnemyEffects : public FEnemyTest
{
};

TEST_F(EnemyEffects, BossesShrugOffPushesStunsAndSlows)
{
    UEnemyTypeData* Plain = MakeType();
    UEnemyTypeData* Boss = MakeBoss();
    const int32 Minion = Spawn(Plain, ECubeSide::Bottom, FVector2D::ZeroVector);
    const int32 Big = Spawn(Boss, ECubeSide::Bottom, FVector2D::ZeroVector);
    Enemies->ApplyKnockback(Minion, FVector2D(100, 0));
    Enemies->ApplyKnockback(Big, FVector2D(100, 0));
    EXPECT_NEAR(Enemies->knockbacks[Minion].X, 100.0, 1e-4);
    // A boss takes 8 of a push of 100, 0.6 s of a 2 s stun, and half of a slow: a factor of 0.5
    // becomes 0.75.
    EXPECT_NEAR(Enemies->knockbacks[Big].X, 8.0, 1e-4);

    Enemies->StunEnemy(Big, 2.f, false);
    EXPECT_FLOAT_EQ(Enemies->stunTimers[Big], 0.6f);
    Enemies->StunEnemy(Minion, 2.f, false);
    // A shorter stun does not cut a longer one, and a stun of no time changes nothing.
    Enemies->StunEnemy(Minion, 1.f, false);
    EXPECT_FLOAT_EQ(Enemies->stunTimers[Minion], 2.f);
    Enemies->StunEnemy(Minion, 0.f, false);
    EXPECT_FLOAT_EQ(Enemies->stunTimers[Minion], 2.f);

    Enemies->SlowEnemy(Big, 0.5f, 1.f);
    EXPECT_FLOAT_EQ(Enemies->slowFactors[Big], 0.75f);
    Enemies->SlowEnemy(Minion, 0.5f, 1.f);
    // The stronger factor and the longer time are kept apart: 0.5 for 1 s and then 0.8 for 3 s
    // gives 0.5 for 3 s.
    Enemies->SlowEnemy(Minion, 0.8f, 3.f);
    EXPECT_FLOAT_EQ(Enemies->slowFactors[Minion], 0.5f);
    EXPECT_FLOAT_EQ(Enemies->slowTimers[Minion], 3.f);
    // A factor of 1 slows nothing, so its 9 s must not lengthen the slow already running.
    Enemies->SlowEnemy(Minion, 1.f, 9.f);
    EXPECT_FLOAT_EQ(Enemies->slowTimers[Minion], 3.f);
}

TEST_F(EnemyEffects, AStunCancelsARunningAbilityButLeavesABurrowerInTheGround)
{
    UEnemyTypeData* Charger = MakeType();
    Charger->ability = EEnemyAbility::Charge;
    Charger->abilityCooldown = 4.f;
    UEnemyTypeData* Burrower = MakeType();
    Burrower->ability = EEnemyAbility::Burrow;
    const int32 Charging = Spawn(Charger, ECubeSide::Bottom, FVector2D::ZeroVector);
    const int32 Digging = Spawn(Burrower, ECubeSide::Bottom, FVector2D::ZeroVector);
    Enemies->abilityStates[Charging] = 2;
    Enemies->abilityTimers[Charging] = 0.1f;
    Enemies->abilityDirections[Charging] = FVector2D(1, 0);
    Enemies->abilityStates[Digging] = 1;
    Enemies->StunEnemy(Charging, 1.f, false);
    Enemies->StunEnemy(Digging, 1.f, false);
    EXPECT_EQ(Enemies->abilityStates[Charging], 0);
    // The cancelled charge goes back to state 0 and waits 2 s, half of its cooldown of 4, instead
    // of the 0.1 s it had left.
    EXPECT_FLOAT_EQ(Enemies->abilityTimers[Charging], 2.f);
    EXPECT_TRUE(Enemies->abilityDirections[Charging].IsNearlyZero());
    // State 1 is kept, so the stun does not bring the burrower up.
    EXPECT_EQ(Enemies->abilityStates[Digging], 1);
}

TEST_F(EnemyEffects, AShockwavePushesHarderAtTheCentreAndNamesOnlyTheFirstFiveStunned)
{
    AddHero(3000, 3000);
    UEnemyTypeData* Type = MakeType();
    Type->maxHealth = 100.f;
    for (int32 Index = 0; Index < 20; ++Index)
    {
        // Centres run from 10 to 390 in steps of 20.
        SpawnArrived(Type, FVector2D(10.0 + Index * 20.0, 0));
    }
    const int32 Outside = SpawnArrived(Type, FVector2D(1200, 0));
    Tick();
    const int32 Reached =
        Enemies->ShockwaveInRadius(FFacePoint(ECubeSide::Top, FVector2D::ZeroVector), 1000.f, 5.f, 1000.f, 1.f, EDamageSource::Item);
    EXPECT_EQ(Reached, 20);
    // The push falls in a straight line with distance, losing 55 percent at the rim. At 10 of 1000
    // it is 994.5, and at 390 it is 785.5.
    EXPECT_NEAR(Enemies->knockbacks[0].X, 1000.0 * (1.0 - 0.55 * 0.01), 1e-3);
    EXPECT_NEAR(Enemies->knockbacks[19].X, 1000.0 * (1.0 - 0.55 * 0.39), 1e-3);
    EXPECT_TRUE(Enemies->knockbacks[Outside].IsNearlyZero());
    EXPECT_FLOAT_EQ(Enemies->healths[0], 95.f);
    EXPECT_FLOAT_EQ(Enemies->stunTimers[19], 1.f);
    // The hero is on the face but far away; the word shows over the first five only.
    int32 Words = 0;
    for (const std::string& Text : Texts)
    {
        Words += Text == "@_@" ? 1 : 0;
    }
    EXPECT_EQ(Words, 5);
}

TEST_F(EnemyEffects, AShockwaveKillThatSetsOffAnotherWaveFinishesItsOwnList)
{
    UEnemyTypeData* Type = MakeType();
    for (int32 Index = 0; Index < 6; ++Index)
    {
        SpawnArrived(Type, FVector2D(Index * 30.0, 0));
    }
    SpawnArrived(Type, FVector2D(-2000, 0));
    Tick();
    int32 Kills = 0;
    Enemies->OnEnemyKilled.AddLambda(
        [&](UEnemyTypeData*, const FFacePoint&)
        {
            // Only the first kill sets off the second wave; without this test each further kill
            // would start one more. That wave runs inside the first one's loop, so the two must
            // not share a list of targets: the outer call still has to return its own 6, and the
            // far enemy makes the seventh kill.
            if (++Kills == 1)
            {
                Enemies->ShockwaveInRadius(FFacePoint(ECubeSide::Top, FVector2D(-2000, 0)), 100.f, 100.f, 0.f, 0.f, EDamageSource::Item);
            }
        });
    EXPECT_EQ(Enemies->ShockwaveInRadius(FFacePoint(ECubeSide::Top, FVector2D::ZeroVector), 500.f, 100.f, 0.f, 0.f, EDamageSource::Item),
              6);
    EXPECT_EQ(Kills, 7);
    EXPECT_EQ(Enemies->GetEnemyCount(), 0);
}

TEST_F(EnemyEffects, DespawningABossLetsTheBossesCountDownWithoutAKill)
{
    int32 Kills = 0;
    Enemies->OnEnemyKilled.AddLambda([&](UEnemyTypeData*, const FFacePoint&) { ++Kills; });
    UEnemyTypeData* Boss = MakeBoss();
    const int32 Slot = Spawn(Boss, ECubeSide::Bottom, FVector2D::ZeroVector);
    ASSERT_EQ(Enemies->bossesAlive, 1);
    Enemies->DespawnEnemy(Slot);
    EXPECT_EQ(Enemies->bossesAlive, 0);
    EXPECT_FALSE(Enemies->IsEnemyAlive(Slot));
    // A second despawn of the same slot must not take the count below zero.
    Enemies->DespawnEnemy(Slot);
    EXPECT_EQ(Enemies->bossesAlive, 0);
    EXPECT_EQ(Kills, 0);
}

TEST_F(EnemyEffects, StickyEdgesKeepTheLongerTimeAndAShortestStick)
{
    Enemies->ApplyStickyEdges(5.f, 0.f);
    Enemies->ApplyStickyEdges(2.f, 1.5f);
    // The timer keeps the longest time given, whereas the stick time follows the latest call and
    // is raised to at least 0.1: 0, then 1.5, then 0.01 ends at 0.1.
    EXPECT_FLOAT_EQ(Enemies->stickyEdgeTimer, 5.f);
    EXPECT_FLOAT_EQ(Enemies->stickyEdgeStickTime, 1.5f);
    Enemies->ApplyStickyEdges(1.f, 0.01f);
    EXPECT_FLOAT_EQ(Enemies->stickyEdgeStickTime, 0.1f);
}

TEST_F(EnemyEffects, APerfectDashIsSpentOnlyWhileItsWindowIsOpen)
{
    AddHero(0, 0);
    int32 Dashes = 0;
    Hero->health->OnPerfectDash.AddLambda([&] { ++Dashes; });
    EXPECT_FALSE(Enemies->IsPerfectDashWindowOpen());
    // With the window closed, the notice must not reach the listeners.
    Enemies->NotifyPerfectDashUsed();
    EXPECT_EQ(Dashes, 0);
    Hero->health->perfectDashTimer = 0.3f;
    EXPECT_TRUE(Enemies->IsPerfectDashWindowOpen());
    Enemies->NotifyPerfectDashUsed();
    EXPECT_EQ(Dashes, 1);
    // Using the dash closes the window, so one dodge can't be spent twice.
    EXPECT_FALSE(Enemies->IsPerfectDashWindowOpen());
}

class HealthRevive : public FEnemyTest
{
};

TEST_F(HealthRevive, TheReviveShockwavePushesAndStunsNearbyEnemies)
{
    AddHero(0, 0);
    UEnemyTypeData* Type = MakeType();
    const int32 Near = SpawnArrived(Type, FVector2D(500, 0));
    const int32 Far = SpawnArrived(Type, FVector2D(2000, 0));
    Tick();
    UHealthComponent* Health = Hero->health;
    Health->extraLives = 1;
    // With no shield and 1 health left, the hit of 1000 is deadly and uses the extra life.
    Health->shieldSegments = 0;
    Health->health = 1.f;
    Health->ApplyDamage(1000.f, false);
    ASSERT_FALSE(Health->IsDead());
    ASSERT_EQ(Health->revivesUsed, 1);
    EXPECT_GT(Enemies->knockbacks[Near].X, 1000.0);
    EXPECT_FLOAT_EQ(Enemies->stunTimers[Near], 1.5f);
    // The wave pushes and stuns but does no damage.
    EXPECT_FLOAT_EQ(Enemies->healths[Near], 10.f);
    EXPECT_TRUE(Enemies->knockbacks[Far].IsNearlyZero());
    EXPECT_FLOAT_EQ(Enemies->stunTimers[Far], 0.f);
}
