/*
 * Runs the enemy subsystem through short spans of simulated time and compares positions,
 * velocities, faces, healths and counts with values worked out by hand. A test first tunes a kind,
 * then places enemies, then runs. Positions are two-dimensional coordinates on the enemy's current
 * face, so distances mean something only between points on the same face. Where enemies may die or
 * change face over a long run, the tests keep the enemy's id and look its slot up again
 * afterwards.
 */
#include "EnemyTestFixture.h"

#include "GameFramework/World.h"
#include "Player/ProjectileSubsystem.h"
#include "Render/StaticMesh.h"
#include "UObject/UObjectGlobals.h"

class EnemyMovement : public FEnemyTest
{
protected:
    // A quick kind that reaches its desired velocity within one step.
    UEnemyTypeData* MakeSnappyType(float Speed)
    {
        UEnemyTypeData* Type = MakeType();
        Type->moveSpeed = Speed;
        Type->acceleration = 1000.f;
        return Type;
    }
};

TEST_F(EnemyMovement, AChaserClosesOnTheHeroAcrossAnEdge)
{
    AddHero(0, 0);
    UEnemyTypeData* Type = MakeSnappyType(1500.f);
    const int32 Slot = Spawn(Type, ECubeSide::North, FVector2D(0, 0));
    ASSERT_GE(Slot, 0);
    // The id is taken before the run because a slot number is not relied on over so many frames.
    const int32 Id = Enemies->GetEnemyId(Slot);
    RunFor(8.f);
    const int32 Now = Enemies->FindEnemyById(Id);
    // The lookup gives -1 for an enemy that is gone, so this must hold before the slot is used as
    // an index.
    ASSERT_GE(Now, 0);
    EXPECT_EQ(Enemies->faces[Now], ECubeSide::Top);
    // It stops on contact.
    EXPECT_LE(Enemies->positions[Now].Size(), Enemies->GetPlayerRadius() + Type->radius + 10.0);
}

TEST_F(EnemyMovement, TheOppositeFaceSeesTheHeroOverItsFourEdges)
{
    AddHero(500, 0);
    // The targets of each face are worked out during a tick, so one has to run before they are
    // read.
    Tick();
    const FFaceTargets& Opposite = Enemies->faceTargets[int32(ECubeSide::Bottom)];
    ASSERT_EQ(Opposite.count, 4);
    // Walking over any edge to the hero is the face's width plus the rest of the way.
    const double Half = Cube->GetHalfSize();
    for (int32 Index = 0; Index < 4; ++Index)
    {
        SCOPED_TRACE(Index);
        // Taking the larger coordinate lets one bound serve for all four edges. The points lie
        // outside the face itself, whose coordinates end at Half, so an enemy walking towards one
        // is led over that edge.
        EXPECT_GT(Opposite.points[Index].GetAbsMax(), 3.0 * Half - 600.0);
    }
    // The hero's own face and a face next to it need just one target each.
    EXPECT_EQ(Enemies->faceTargets[int32(ECubeSide::Top)].count, 1);
    EXPECT_EQ(Enemies->faceTargets[int32(ECubeSide::North)].count, 1);
}

TEST_F(EnemyMovement, AFarFaceMovesEveryFourthFrameWithTheSummedTimeAndASlowFrameIsCapped)
{
    AddHero(0, 0);
    UEnemyTypeData* Type = MakeSnappyType(600.f);
    const int32 Near = SpawnArrived(Type, FVector2D(-3000, 0));
    const int32 Far = Spawn(Type, ECubeSide::Bottom, FVector2D(0, 0));
    // This first tick brings the near enemy to full speed, so that the distances measured from
    // here on are exact multiples of its speed.
    Tick();
    const FVector2D NearStart = Enemies->positions[Near];
    std::vector<double> FarMoves;
    FVector2D FarLast = Enemies->positions[Far];
    // Eight frames are two periods of four, so the far enemy has to move exactly twice.
    for (int32 Frame = 0; Frame < 8; ++Frame)
    {
        Tick(1.f / 60.f);
        if (Enemies->positions[Far] != FarLast)
        {
            FarMoves.push_back(FVector2D::Distance(FarLast, Enemies->positions[Far]));
        }
        FarLast = Enemies->positions[Far];
    }
    ASSERT_EQ(FarMoves.size(), 2u);
    // The second move is checked because the first may still include time from the tick before the
    // loop. Four frames at 600 a second make 40 units.
    EXPECT_NEAR(FarMoves[1], 600.0 * 4.0 / 60.0, 0.5);
    // The near enemy moves in every frame and covers 80 units in the same time.
    EXPECT_NEAR(FVector2D::Distance(NearStart, Enemies->positions[Near]), 600.0 * 8.0 / 60.0, 0.5);

    // A hitch of half a second moves a near face by a tenth of a second.
    const FVector2D Before = Enemies->positions[Near];
    // Without the cap this frame would carry the enemy 300 units instead of 60.
    Tick(0.5f);
    EXPECT_NEAR(FVector2D::Distance(Before, Enemies->positions[Near]), 60.0, 0.5);
}

TEST_F(EnemyMovement, ARangedKindHoldsItsDistanceAndFires)
{
    AddHero(0, 0);
    UProjectileSubsystem* Projectiles = GetWorld()->GetSubsystem<UProjectileSubsystem>();
    ASSERT_NE(Projectiles, nullptr);
    UEnemyTypeData* Type = MakeSnappyType(300.f);
    Type->behavior = EEnemyBehavior::Ranged;
    Type->preferredDistance = 1000.f;
    Type->attackRange = 1500.f;
    Type->attackInterval = 0.25f;
    Type->projectileMesh = NewObject<UStaticMesh>(Type);
    Type->projectilesPerShot = 3;

    struct FCase
    {
        // At 800 the enemy is nearer than its preferred 1000 and must still hold, so the zone in
        // which it stands still reaches below that distance. 600 is too near, and 2000 is beyond
        // the attack range.
        double Distance;
        int32 Direction; // -1 backs away, 0 holds, +1 closes
    };
    for (const FCase Case : {FCase{600.0, -1}, FCase{800.0, 0}, FCase{2000.0, 1}})
    {
        SCOPED_TRACE(Case.Distance);
        // Both enemies and shots are cleared, so the counts below belong to this case alone.
        Enemies->ClearAllEnemies();
        Projectiles->ClearAllProjectiles();
        const int32 Slot = SpawnArrived(Type, FVector2D(Case.Distance, 0));
        RunFor(0.2f);
        // The hero is at the origin and the enemy on the positive side, so a positive value means
        // backing away.
        const double Moved = Enemies->positions[Slot].X - Case.Distance;
        if (Case.Direction == 0)
        {
            EXPECT_NEAR(Moved, 0.0, 1.0);
        }
        else
        {
            // The sign flip makes the wanted movement positive in both directions. At full speed
            // it would be 60 units in 0.2 s, and half of that is enough.
            EXPECT_GT(Moved * -Case.Direction, 30.0);
        }
        // Within range it shoots a volley of three; beyond it, it holds its fire.
        RunFor(0.6f);
        // After 0.8 s at 300 a second the closing enemy is still about 1760 away, outside its
        // range of 1500, so no shot may exist yet.
        if (Case.Direction > 0)
        {
            EXPECT_EQ(Projectiles->GetProjectileCount(), 0);
        }
        else
        {
            EXPECT_GE(Projectiles->GetProjectileCount(), 3);
            // A remainder would mean that a volley was fired only in part.
            EXPECT_EQ(Projectiles->GetProjectileCount() % 3, 0);
        }
    }
}

TEST_F(EnemyMovement, SeparationKeepsTwoEnemiesApartWithoutAPlayer)
{
    RemovePlayer();
    ASSERT_FALSE(Enemies->HasPlayer());
    UEnemyTypeData* Type = MakeType();
    // Two such enemies touch at a distance of 80, so the 75 demanded below leaves room for a
    // slight overlap.
    Type->radius = 40.f;
    const int32 First = SpawnArrived(Type, FVector2D(0, 0));
    // The small offset gives the two a direction in which to part.
    const int32 Second = SpawnArrived(Type, FVector2D(10, 0));
    RunFor(1.f);
    EXPECT_GE(FVector2D::Distance(Enemies->positions[First], Enemies->positions[Second]), 75.0);
    // Nothing draws them anywhere else.
    EXPECT_LT(Enemies->positions[First].GetAbsMax(), 200.0);
}

TEST_F(EnemyMovement, AnEnemyWalkingOffAFaceContinuesOnTheNeighbourWithItsVelocity)
{
    RemovePlayer();
    UEnemyTypeData* Type = MakeType();
    // No acceleration: it glides at the speed it was given.
    Type->acceleration = 0.f;
    const double Half = Cube->GetHalfSize();
    // Only 5 units from the edge, so 0.1 s at 600 a second takes the enemy about 55 units into the
    // next face.
    const int32 Slot = SpawnArrived(Type, FVector2D(Half - 5.0, 100.0));
    Enemies->velocities[Slot] = FVector2D(600.0, 0.0);
    RunFor(0.1f);
    EXPECT_NE(Enemies->faces[Slot], ECubeSide::Top);
    EXPECT_NEAR(Enemies->velocities[Slot].Size(), 600.0, 1.0);
    // It moves away from the edge it came over, into the new face.
    const FVector2D Position = Enemies->positions[Slot];
    const FVector2D Velocity = Enemies->velocities[Slot];
    // The neighbour has its own axes, so the edge crossed may lie along either one. The enemy is
    // still close to it, which makes the larger coordinate the one that points at that edge.
    const bool bAlongX = FMath::Abs(Position.X) > FMath::Abs(Position.Y);
    const double Edge = bAlongX ? Position.X : Position.Y;
    const double Inward = bAlongX ? Velocity.X : Velocity.Y;
    EXPECT_GT(FMath::Abs(Edge), Half - 100.0);
    // Opposite signs mean movement towards the face's centre, whether the edge lies on the
    // positive or the negative side.
    EXPECT_LT(Edge * Inward, 0.0);
    // The enemy crossed at a right angle, so the turn into the new axes must leave no sideways
    // speed.
    EXPECT_NEAR(FMath::Abs(bAlongX ? Velocity.Y : Velocity.X), 0.0, 1.0);
}

TEST_F(EnemyMovement, StickyEdgesStopAndStunAnEnemyThatCrosses)
{
    AddHero(0, 0);
    UEnemyTypeData* Type = MakeSnappyType(900.f);
    const int32 Slot = Spawn(Type, ECubeSide::North, FVector2D(0, 0));
    const int32 Id = Enemies->GetEnemyId(Slot);
    Enemies->ApplyStickyEdges(10.f, 0.5f);
    RunFor(6.f);
    const int32 Now = Enemies->FindEnemyById(Id);
    ASSERT_GE(Now, 0);
    // The stun only delays the enemy, which must still reach the hero's face within the run.
    EXPECT_EQ(Enemies->faces[Now], ECubeSide::Top);
    EXPECT_TRUE(SawText("SCOTCHÉ !"));
}

TEST_F(EnemyMovement, AFollowerWhoseLeaderDiedChasesAlone)
{
    AddHero(0, 0);
    UEnemyTypeData* Type = MakeSnappyType(300.f);
    Type->groupSize = 3;
    Type->groupShape = EEnemyGroupShape::Chain;
    Type->groupSpacing = 120.f;
    ASSERT_EQ(Enemies->SpawnEnemyGroup(Type, FFacePoint(ECubeSide::North, FVector2D(0, 0))), 3);
    // In a chain of three the first has no leader, so two are followers.
    ASSERT_EQ(Enemies->followerCount, 2);
    RunFor(0.5f);
    // The followers trail their leaders at a gap.
    EXPECT_GE(FVector2D::Distance(Enemies->positions[0], Enemies->positions[1]), 1.5 * Type->radius);
    // Slot 0 is the head of the chain. Its loss frees the middle enemy and leaves the link between
    // the last two intact.
    Enemies->DespawnEnemy(0);
    RunFor(0.5f);
    // The middle one leads now; the last keeps following it.
    EXPECT_EQ(Enemies->followerCount, 1);
    EXPECT_EQ(Enemies->GetEnemyCount(), 2);
}

TEST_F(EnemyMovement, RepellentMakesNearEnemiesFleeMiddleOnesWaitAndStopsAbilities)
{
    AddHero(0, 0);
    UEnemyTypeData* Type = MakeSnappyType(200.f);
    Type->ability = EEnemyAbility::Explode;
    // The range covers all three distances and the windup is shorter than the run, so without the
    // repellent the ability would have time to start and the state check below would notice.
    Type->abilityRange = 5000.f;
    Type->abilityWindup = 0.05f;
    Enemies->repelStrength = 2.f;
    // At 200 a second, fleeing at double speed for 0.25 s makes 100 units outwards, and closing in
    // at normal speed makes 50 inwards. Each range allows 5 units to either side.
    struct FCase
    {
        double Distance;
        double MinMove;
        double MaxMove;
    };
    // Fleeing at twice its speed for 0.25 s, waiting, or closing in.
    for (const FCase Case : {FCase{1000.0, 95.0, 105.0}, FCase{1500.0, -1.0, 1.0}, FCase{2000.0, -55.0, -45.0}})
    {
        SCOPED_TRACE(Case.Distance);
        Enemies->ClearAllEnemies();
        const int32 Slot = SpawnArrived(Type, FVector2D(Case.Distance, 0));
        RunFor(0.25f);
        const double Moved = Enemies->positions[Slot].X - Case.Distance;
        EXPECT_GE(Moved, Case.MinMove);
        EXPECT_LE(Moved, Case.MaxMove);
        EXPECT_EQ(Enemies->abilityStates[Slot], 0) << "no ability while repelled";
    }
}

TEST_F(EnemyMovement, ABurnOfThreeSecondsAtTenDealsSixTicksOfFive)
{
    RemovePlayer();
    UEnemyTypeData* Type = MakeType();
    Type->maxHealth = 100.f;
    const int32 Slot = SpawnArrived(Type, FVector2D(0, 0));
    std::vector<float> Ticks;
    // The handler records every hit on any enemy, which is exact here because only one exists and
    // nothing but the burn hurts it.
    Enemies->OnEnemyHit.AddLambda([&](int32, float Amount, bool) { Ticks.push_back(Amount); });
    Enemies->burnTimers[Slot] = 3.f;
    Enemies->burnDamages[Slot] = 10.f;
    // One tick, at 0.5 s, has been dealt by now and about 2.1 s of burning are left.
    RunFor(0.9f);
    // A weapon refreshing the burn midway adds no tick of its own.
    Enemies->burnTimers[Slot] = 2.2f;
    // The refreshed burn ends at about 3.1 s, after the tick at 3.0 s and before one at 3.5 s
    // could fall due. That keeps the total at six ticks and 30 damage.
    RunFor(2.5f);
    EXPECT_EQ(Ticks.size(), 6u);
    for (const float Amount : Ticks)
    {
        EXPECT_FLOAT_EQ(Amount, 5.f);
    }
    EXPECT_FLOAT_EQ(Enemies->healths[Slot], 70.f);
}

TEST_F(EnemyMovement, TimersEndLifetimesRegenerateAndEnrageBosses)
{
    RemovePlayer();
    UEnemyTypeData* Brief = MakeType();
    Brief->lifetime = 0.5f;
    UEnemyTypeData* Boss = MakeBoss();
    Boss->enrageTime = 1.f;
    UEnemyTypeData* Plain = MakeType();
    Plain->maxHealth = 100.f;
    // The three stand thousands of units apart, so none of them disturbs another.
    const int32 Short = SpawnArrived(Brief, FVector2D(-2000, 0));
    const int32 Angry = SpawnArrived(Boss, FVector2D(2000, 0));
    const int32 Healing = SpawnArrived(Plain, FVector2D(0, 2000));
    Enemies->affixes[Healing] = UEnemySubsystem::AffixRegenerating;
    Enemies->healths[Healing] = 50.f;
    // The short-lived enemy leaves during the run, so all three are found by id afterwards.
    const int32 ShortId = Enemies->GetEnemyId(Short);
    const int32 BossId = Enemies->GetEnemyId(Angry);
    const int32 HealingId = Enemies->GetEnemyId(Healing);
    int32 Kills = 0;
    Enemies->OnEnemyKilled.AddLambda([&](UEnemyTypeData*, const FFacePoint&) { ++Kills; });
    // Just past the boss's enrage time of 1 s and well past the lifetime of 0.5 s.
    RunFor(1.05f);
    EXPECT_EQ(Enemies->FindEnemyById(ShortId), -1);
    // An enemy whose lifetime runs out is removed without being reported as a kill.
    EXPECT_EQ(Kills, 0);
    // Only this one bit is tested, so other affixes on the boss would not matter.
    EXPECT_TRUE(Enemies->GetEnemyAffixes(Enemies->FindEnemyById(BossId)) & UEnemySubsystem::AffixEnraged);
    EXPECT_TRUE(SawText("ENRAGÉ !"));
    // 3 % of its 100 a second.
    EXPECT_NEAR(Enemies->healths[Enemies->FindEnemyById(HealingId)], 50.f + 3.f * 1.05f, 0.2f);
}

TEST_F(EnemyMovement, ASummonerCallsItsKindOnThePlayersFaceOnly)
{
    AddHero(0, 0);
    UEnemyTypeData* Minion = MakeType();
    UEnemyTypeData* Summoner = MakeType();
    Summoner->summonType = Minion;
    Summoner->summonCount = 2;
    Summoner->summonInterval = 0.5f;
    // A summoner that cannot walk stays on the face it was placed on, which keeps the counts per
    // face meaningful.
    Summoner->moveSpeed = 0.f;
    SpawnArrived(Summoner, FVector2D(1500, 0));
    // The same kind on the far face serves as the counterexample, since only the face differs.
    Spawn(Summoner, ECubeSide::Bottom, FVector2D(0, 0));
    // Covers two summon intervals of 0.5 s.
    RunFor(1.1f);
    // Two or four a cast on the top face, none below.
    EXPECT_GE(Enemies->GetEnemyCountOnFace(ECubeSide::Top), 3);
    // Without the summoner itself, the rest must be even, because minions come in twos or fours.
    EXPECT_EQ((Enemies->GetEnemyCountOnFace(ECubeSide::Top) - 1) % 2, 0);
    EXPECT_EQ(Enemies->GetEnemyCountOnFace(ECubeSide::Bottom), 1);
}
