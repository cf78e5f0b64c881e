/*
 * These tests follow pickups from their drop until they lie still: throws, bounces and drag, the
 * face edge, the cap on the number of rows, and the drops of killed enemies. Drops are made
 * directly, by broadcasting a kill, or by damaging a spawned enemy, and the results are read from
 * the pickup subsystem's parallel arrays. New pickups are appended, so tests find them by the
 * order in which they were dropped. Speeds and directions have a random part and are mostly
 * checked as ranges, while values and pile sizes are checked exactly.
 */
#include "PickupTestFixture.h"

#include "Core/Random.h"
#include "Enemies/EnemyTypeData.h"
#include "Render/EngineAssets.h"

#include <string>
#include <vector>

namespace
{
class PickupDrop : public FPickupTest
{
protected:
    // Values come out in row order, which is the order of dropping, so the expected lists in the
    // tests depend on that order too.
    TArray<int32> ValuesOf(uint8 Kind) const
    {
        TArray<int32> Values;
        for (int32 Index = 0; Index < Pickups->GetPickupCount(); ++Index)
        {
            if (Pickups->pickupKinds[Index] == Kind)
            {
                Values.Add(Pickups->pickupValues[Index]);
            }
        }
        return Values;
    }
};
} // namespace

// Steps ten seconds of frames for each throw and checks the arc, the rebounds and the final rest.
TEST_F(PickupDrop, FallsInAnArcBouncesAndComesToRest)
{
    struct FCase
    {
        const char* What;
        float Upward;
        bool bBounces;
    };
    const FCase Cases[] = {
        {"a high throw lands fast and bounces", 600.f, true},
        {"a low throw lands softly and stays", 60.f, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        // Empties the rows so that the new throw is row 0 again.
        Pickups->ClearAllPickups();
        Pickups->AddPickup(UPickupSubsystem::KindSweet, Top(0, 0), 1, FVector2D(300, 0), Case.Upward);
        ASSERT_EQ(Pickups->GetPickupCount(), 1);
        EXPECT_FLOAT_EQ(Pickups->pickupHeights[0], 1.f) << "a thrown pickup starts just above the face";

        // Has to match the time one stepped frame advances, since the expected speeds and heights
        // are worked out from it.
        const float Step = 1.f / 60.f;
        float Highest = 0.f;
        int32 Bounces = 0;
        for (int32 Frame = 0; Frame < 600; ++Frame)
        {
            // Read before the frame, because the frame replaces the landing speed with the rebound
            // speed.
            const float SpeedBefore = Pickups->pickupVerticalSpeeds[0];
            Engine().StepFrame();
            Highest = FMath::Max(Highest, Pickups->pickupHeights[0]);
            // A bounce shows as a height of exactly 0 together with an upward speed. A pickup at
            // rest has the height but no speed.
            if (Pickups->pickupHeights[0] == 0.f && Pickups->pickupVerticalSpeeds[0] > 0.f)
            {
                ++Bounces;
                // Gravity of 2400 takes 40 off the speed in the landing frame, then 0.45 of it is
                // turned upward: -560 becomes -600 and rebounds at 270.
                EXPECT_NEAR(Pickups->pickupVerticalSpeeds[0], -0.45f * (SpeedBefore - 2400.f * Step), 1e-3f);
            }
        }
        // The top of an arc is speed squared over twice the gravity: 600 gives 75 units and 60
        // gives 0.75. The tolerance, one frame's travel at the starting speed, covers the stepping
        // and the start 1 unit up.
        EXPECT_NEAR(Highest, Case.Upward * Case.Upward / 4800.f, Case.Upward * Step) << "the arc's top";
        EXPECT_EQ(Bounces > 0, Case.bBounces);
        EXPECT_FLOAT_EQ(Pickups->pickupHeights[0], 0.f);
        EXPECT_FLOAT_EQ(Pickups->pickupVerticalSpeeds[0], 0.f);
        EXPECT_EQ(Pickups->pickupVelocities[0], FVector2D::ZeroVector) << "a slow slide stops on landing";
        const FVector2D Rest = Pickups->pickupPositions[0];
        EXPECT_GT(Rest.X, 0.0);
        // Slowed by 3 per second, a slide covers at most speed / 3, here 300 / 3 = 100 units.
        EXPECT_LT(Rest.X, 100.0) << "drag of 3 per second stops a slide of 300 within 100 units";
        // Ten more frames show that the pickup stays at rest and does not creep.
        Engine().StepFrames(10);
        EXPECT_EQ(Pickups->pickupPositions[0], Rest);
    }
}

// The fixture spawns no hero by itself, so the sweet stays where it is through all five frames.
TEST_F(PickupDrop, NothingIsCollectedWithoutAHero)
{
    Place(UPickupSubsystem::KindSweet, Top(0, 0));
    Engine().StepFrames(5);
    EXPECT_FALSE(Enemies->HasPlayer());
    EXPECT_EQ(Pickups->GetPickupCount(), 1);
}

// Starts 10 units from the limit at 3000 a second, close to 50 units a frame, so it would cross at
// once. X and Y are both held, at 3980 and -3980.
TEST_F(PickupDrop, StaysInsideTheFaceEdge)
{
    Pickups->AddPickup(UPickupSubsystem::KindCoin, Top(3970, -3970), 1, FVector2D(3000, -3000), 300.f);
    Engine().StepFrames(30);
    EXPECT_DOUBLE_EQ(Pickups->pickupPositions[0].X, 3980.0);
    EXPECT_DOUBLE_EQ(Pickups->pickupPositions[0].Y, -3980.0);
}

// While the cube rotates, neither the slide nor gravity advances. A normal frame would have moved
// the pickup and taken 40 off its upward speed.
TEST_F(PickupDrop, StandsStillWhileTheCubeRolls)
{
    Pickups->AddPickup(UPickupSubsystem::KindSweet, Top(0, 0), 1, FVector2D(300, 0), 500.f);
    Cube->RequestEdgeCrossing(FVector2D(1, 0));
    ASSERT_TRUE(Cube->IsRotating());
    Engine().StepFrame();
    EXPECT_EQ(Pickups->pickupPositions[0], FVector2D::ZeroVector);
    EXPECT_FLOAT_EQ(Pickups->pickupVerticalSpeeds[0], 500.f);
}

// With all rows taken, a new pickup adds its value to an existing one of its kind, preferring the
// nearest on the same face.
TEST_F(PickupDrop, AtTheCapAValueMergesIntoItsKindOrIsLost)
{
    // 1530 sweets a row on the top face two units apart, six coins on the north face.
    for (int32 Index = 0; Index < 1530; ++Index)
    {
        Place(UPickupSubsystem::KindSweet, Top(Index * 2.0, 0));
    }
    for (int32 Index = 0; Index < 6; ++Index)
    {
        Place(UPickupSubsystem::KindCoin, FFacePoint(ECubeSide::North, FVector2D(Index * 10.0, 0)));
    }
    ASSERT_EQ(Pickups->GetPickupCount(), UPickupSubsystem::MaxPickups);

    // X = 101 lies 1 unit from both row 50 at 100 and row 51 at 102. The lower row wins, and its
    // value goes from 1 to 4.
    Pickups->DropExperience(Top(101, 0), 3, false);
    EXPECT_EQ(Pickups->pickupValues[50], 4) << "into the nearest sweet on its face; the first of two as near";
    EXPECT_EQ(Pickups->pickupValues[51], 1);

    // The coins start at row 1530, after the sweets. Distance plays no part across faces, so the
    // first coin takes the 5 and is worth 6.
    Pickups->AddPickup(UPickupSubsystem::KindCoin, Top(0, 0), 5, FVector2D::ZeroVector, 0.f);
    EXPECT_EQ(Pickups->pickupValues[1530], 6) << "no coin on its face: into the first coin anywhere";

    Pickups->DropCakeSlice(Top(0, 0), 0.5f, nullptr);
    EXPECT_EQ(Pickups->GetPickupCount(), UPickupSubsystem::MaxPickups);
    int32 Total = 0;
    for (const int32 Value : Pickups->pickupValues)
    {
        Total += Value;
    }
    // The sum covers the 1536 starting pickups of value 1 and the two merged drops. Had the slice
    // been merged into another kind, its value would show here.
    EXPECT_EQ(Total, 1536 + 3 + 5) << "a cake slice with none of its kind anywhere is lost";
}

// Covers the arguments of both drop calls: amount, thrown or laid down, fraction and mesh.
TEST_F(PickupDrop, ExperienceAndCakeSlicesAreThrownAsAsked)
{
    Pickups->DropExperience(Top(0, 0), 0, true);
    Pickups->DropExperience(Top(0, 0), -4, false);
    EXPECT_EQ(Pickups->GetPickupCount(), 0) << "nothing below 1";

    // Not thrown means placed exactly at the point, with no speed and no height.
    Pickups->DropExperience(Top(10, 20), 7, false);
    ASSERT_EQ(Pickups->GetPickupCount(), 1);
    EXPECT_EQ(Pickups->pickupPositions[0], FVector2D(10, 20));
    EXPECT_EQ(Pickups->pickupVelocities[0], FVector2D::ZeroVector);
    EXPECT_FLOAT_EQ(Pickups->pickupHeights[0], 0.f);
    EXPECT_FLOAT_EQ(Pickups->pickupVerticalSpeeds[0], 0.f);

    Pickups->DropExperience(Top(0, 0), 2, true);
    ASSERT_EQ(Pickups->GetPickupCount(), 2);
    // The direction is random, so only the length of the sideways velocity is checked.
    const double Sideways = Pickups->pickupVelocities[1].Size();
    EXPECT_GE(Sideways, 80.0);
    EXPECT_LE(Sideways, 220.0);
    EXPECT_GE(Pickups->pickupVerticalSpeeds[1], 350.f);
    EXPECT_LE(Pickups->pickupVerticalSpeeds[1], 550.f);

    UStaticMesh* Slice = ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Cylinder);
    // A slice's value is its fraction in thousandths, with a minimum of 1: 0.0004 gives 0.4, which
    // is raised to 1, while 0.25 gives 250.
    Pickups->DropCakeSlice(FFacePoint(ECubeSide::East, FVector2D(5, 5)), 0.0004f, Slice);
    Pickups->DropCakeSlice(Top(0, 0), 0.25f, ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Box));
    EXPECT_EQ(Pickups->pickupKinds[2], UPickupSubsystem::KindCakeSlice);
    EXPECT_EQ(Pickups->pickupFaces[2], ECubeSide::East);
    EXPECT_EQ(Pickups->pickupValues[2], 1) << "a tiny fraction is still worth a thousandth";
    EXPECT_EQ(Pickups->pickupValues[3], 250);
    EXPECT_NEAR(Pickups->pickupVelocities[2].Size(), 160.0, 1e-3);
    EXPECT_FLOAT_EQ(Pickups->pickupVerticalSpeeds[2], 650.f);
    ASSERT_NE(Pickups->cakeVisual, INDEX_NONE);
    // The second slice brought a box mesh, which is ignored because the visual was already set.
    EXPECT_EQ(Pickups->renderer.visualMeshes[Pickups->cakeVisual], Slice) << "the first mesh given stays the slice's";
}

// Coins are split into equal piles and the last pile takes the remainder. An ordinary enemy makes
// at most 6 piles and a boss at most 24.
TEST_F(PickupDrop, AKillDropsASweetAndCoinsInPiles)
{
    struct FCase
    {
        const char* What;
        int32 Experience;
        float Chance;
        int32 CoinsMin;
        int32 CoinsMax;
        bool bBoss;
        // The first roll of the drop.
        int32 Roll;
        std::vector<int32> Piles;
    };
    // For 30 coins in 24 piles the share is 1 and the last pile gets 1 + 6 = 7. For 20 in 6 piles
    // the share is 3 and the last gets 3 + 2 = 5. The rolls 16383 and 16384 are neighbours on
    // either side of a chance of one half.
    const FCase Cases[] = {
        {"a boss's 30 coins make 24 piles", 0, 1.f, 30, 30, true, 0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                                      1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 7}},
        {"an ordinary 3 make 3 piles of 1", 0, 1.f, 3, 3, false, 0, {1, 1, 1}},
        {"an ordinary 20 make 6 piles", 0, 1.f, 20, 20, false, 0, {3, 3, 3, 3, 3, 5}},
        {"a minimum below 1 counts as 1", 0, 1.f, -5, 1, false, 0, {1}},
        {"a roll just below the chance drops", 0, 0.5f, 2, 2, false, 16383, {1, 1}},
        {"a roll at the chance drops nothing", 0, 0.5f, 2, 2, false, 16384, {}},
        {"no coins without a maximum", 0, 1.f, 4, 0, false, 0, {}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        Pickups->ClearAllPickups();
        UEnemyTypeData* Kind = NewObject<UEnemyTypeData>();
        Kind->experienceReward = Case.Experience;
        Kind->coinDropChance = Case.Chance;
        Kind->coinDropAmountMin = Case.CoinsMin;
        Kind->coinDropAmountMax = Case.CoinsMax;
        Kind->bIsBoss = Case.bBoss;
        {
            // The fixed roll lasts only for this block, so it has to enclose the broadcast that
            // rolls for the drop.
            ZE::FScopedRandomSequence Rolls({Case.Roll});
            Enemies->OnEnemyKilled.Broadcast(Kind, Top(100, -50));
        }
        const TArray<int32> Piles = ValuesOf(UPickupSubsystem::KindCoin);
        EXPECT_EQ(std::vector<int32>(Piles.begin(), Piles.end()), Case.Piles);
        EXPECT_TRUE(ValuesOf(UPickupSubsystem::KindSweet).IsEmpty());
        for (int32 Index = 0; Index < Pickups->GetPickupCount(); ++Index)
        {
            EXPECT_EQ(Pickups->pickupPositions[Index], FVector2D(100, -50));
            const double Sideways = Pickups->pickupVelocities[Index].Size();
            // A pile either goes straight up or flies off sideways at 150 to 450.
            EXPECT_TRUE(Sideways == 0.0 || (Sideways >= 150.0 && Sideways <= 450.0)) << Sideways;
            EXPECT_GE(Pickups->pickupVerticalSpeeds[Index], 500.f);
            EXPECT_LE(Pickups->pickupVerticalSpeeds[Index], 850.f);
        }
    }
}

// With a maximum of 0 no coins can mix into the count. The second broadcast has no enemy type and
// must add nothing.
TEST_F(PickupDrop, AKillWorthExperienceThrowsOneSweet)
{
    UEnemyTypeData* Kind = NewObject<UEnemyTypeData>();
    Kind->experienceReward = 4;
    Kind->coinDropAmountMax = 0;
    Enemies->OnEnemyKilled.Broadcast(Kind, FFacePoint(ECubeSide::South, FVector2D(-20, 30)));
    Enemies->OnEnemyKilled.Broadcast(nullptr, Top(0, 0));
    ASSERT_EQ(Pickups->GetPickupCount(), 1);
    EXPECT_EQ(Pickups->pickupKinds[0], UPickupSubsystem::KindSweet);
    EXPECT_EQ(Pickups->pickupValues[0], 4);
    EXPECT_EQ(Pickups->pickupFaces[0], ECubeSide::South);
    EXPECT_GE(Pickups->pickupVerticalSpeeds[0], 350.f);
}

// Takes the real route, spawning and then lethal damage, where the tests above broadcast the kill
// themselves.
TEST_F(PickupDrop, AnEnemyKilledThroughTheDamagePipelineDropsItsSweet)
{
    UEnemyTypeData* Kind = NewObject<UEnemyTypeData>(Enemies);
    Kind->mesh = NewObject<UStaticMesh>(Kind);
    Kind->experienceReward = 3;
    Kind->coinDropAmountMax = 0;
    // An elite would drop extra experience and spoil the exact list expected below.
    Kind->bCanBeElite = false;
    ASSERT_TRUE(Enemies->SpawnEnemy(Kind, Top(-300, 200)));
    // Ends the spawn-in phase at once, so that the enemy is hit as a fully appeared one.
    Enemies->appearTimers[0] = 0.f;
    Engine().StepFrame();
    ASSERT_TRUE(Enemies->DamageEnemy(0, 1.0e6f, EDamageSource::Item));
    ASSERT_EQ(ValuesOf(UPickupSubsystem::KindSweet), TArray<int32>({3}));
    EXPECT_EQ(Pickups->pickupFaces[0], ECubeSide::Top);
    // The comparison is loose because a frame has passed between the spawn and the kill.
    EXPECT_NEAR(FVector2D::Distance(Pickups->pickupPositions[0], FVector2D(-300, 200)), 0.0, 50.0);
}

// Elites throw four times their reward on top of the sweet; a tinted enemy its tier times it, unthrown.
TEST_F(PickupDrop, ElitesAndTintedEnemiesDropTheirBonusExperience)
{
    struct FCase
    {
        uint8 Affixes;
        uint8 Tier;
        TArray<int32> Sweets;
    };
    // A reward of 3 gives an elite a second sweet worth 3 x 4 = 12, and a tier 2 enemy one worth 3
    // x 2 = 6. The ordinary sweet comes first.
    const FCase Cases[] = {
        {0, 0, {3}},
        {UEnemySubsystem::AffixTough, 0, {3, 12}},
        {0, 2, {3, 6}},
    };
    for (const FCase& Case : Cases)
    {
        Pickups->ClearAllPickups();
        // Makes the next enemy row 0, where the affixes and the tier are written below.
        Enemies->ClearAllEnemies();
        UEnemyTypeData* Kind = NewObject<UEnemyTypeData>(Enemies);
        Kind->mesh = NewObject<UStaticMesh>(Kind);
        Kind->experienceReward = 3;
        Kind->coinDropAmountMax = 0;
        // Keeps the spawn from choosing affixes by itself, so that only the values set by the test
        // count.
        Kind->bCanBeElite = false;
        ASSERT_TRUE(Enemies->SpawnEnemy(Kind, Top(100, 100)));
        Enemies->affixes[0] = Case.Affixes;
        Enemies->tiers[0] = Case.Tier;
        ASSERT_TRUE(Enemies->DamageEnemy(0, 1.0e6f, EDamageSource::Item));
        EXPECT_EQ(ValuesOf(UPickupSubsystem::KindSweet), Case.Sweets) << "affixes " << int(Case.Affixes) << " tier " << int(Case.Tier);
    }
}
