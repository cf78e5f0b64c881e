/*
 * Drops and collections are triggered near or away from a hero on the top face, and the particles
 * and rings they leave in the feedback service are counted. The service is cleared before each
 * case in a loop, so that the counts belong to that case alone.
 */
#include "PickupTestFixture.h"

#include "Enemies/EnemyTypeData.h"
#include "GameFramework/InstancedStaticMeshComponent.h"

namespace
{
// The hero at the top face's centre, and the feedback service with the meshes it draws with.
class PickupFeedback : public FPickupTest
{
protected:
    // The base set-up has to run first, because the cube and the feedback service used here come
    // from it. The service gets its cube and meshes by hand.
    void SetUp() override
    {
        FPickupTest::SetUp();
        ASSERT_NE(SpawnHero(FVector2D::ZeroVector), nullptr);
        Feedback->cubeWorld = Cube;
        Feedback->particleMesh = NewObject<UInstancedStaticMeshComponent>(Cube);
        Feedback->ringMesh = NewObject<UInstancedStaticMeshComponent>(Cube);
    }
};

const FLinearColor CakePink(1.f, 0.55f, 0.6f, 1.f);
const FLinearColor CoinGold(1.f, 0.78f, 0.15f, 1.f);
} // namespace

// The pickup is placed under the hero, so a single frame collects it and starts the effect.
TEST_F(PickupFeedback, ACollectionSparklesOverTheHeroAndCoinsAndCakeRing)
{
    const struct
    {
        const char* name;
        uint8 kind;
        int32 sparkles;
        FLinearColor colour;
        // 0: no ring.
        float ringEnd;
    } Cases[] = {
        {"sweet", UPickupSubsystem::KindSweet, 2, FLinearColor(0.35f, 0.7f, 1.f, 1.f), 0.f},
        {"coin", UPickupSubsystem::KindCoin, 5, CoinGold, 90.f},
        {"cake slice", UPickupSubsystem::KindCakeSlice, 10, CakePink, 120.f},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.name);
        Feedback->ClearAll();
        Place(Case.kind, Top(0, 0), 3);
        Engine().StepFrame();
        // Shows that the pickup was really collected before its effects are looked at.
        ASSERT_EQ(Pickups->GetPickupCount(), 0);
        // Asserted, not just expected, because the next lines read the first particle.
        ASSERT_EQ(Feedback->GetParticleCount(), Case.sparkles);
        EXPECT_EQ(Feedback->particleStyles[0], EBurstStyle::Sparkle);
        EXPECT_EQ(Feedback->particleColours[0], Case.colour);
        ASSERT_EQ(Feedback->GetRings().Num(), Case.ringEnd > 0.f ? 1 : 0);
        if (Case.ringEnd > 0.f)
        {
            EXPECT_EQ(Feedback->GetRings()[0].colour, Case.colour);
            EXPECT_FLOAT_EQ(Feedback->GetRings()[0].endRadius, Case.ringEnd);
        }
    }
}

// Everything falls 500 units from the hero and no frame is stepped, so the sparkles come from the
// drop and not from a collection.
TEST_F(PickupFeedback, ACakeSliceAndABigCoinDropSparkleWhereTheyFall)
{
    Pickups->DropCakeSlice(Top(500, 0), 0.1f, nullptr);
    ASSERT_EQ(Feedback->GetParticleCount(), 6);
    EXPECT_EQ(Feedback->particleColours[0], CakePink);

    // More than 4 coins: 8 sparkles and a ring to 180; 4 or fewer: neither.
    UEnemyTypeData* Type = NewObject<UEnemyTypeData>(Enemies);
    // Without experience no sweet is dropped, and a chance of 1 makes the coins certain.
    Type->experienceReward = 0;
    Type->coinDropChance = 1.f;
    for (const int32 Coins : {5, 4})
    {
        SCOPED_TRACE(Coins);
        Feedback->ClearAll();
        // Equal minimum and maximum fix the number of coins, here on both sides of the limit of 4.
        Type->coinDropAmountMin = Coins;
        Type->coinDropAmountMax = Coins;
        Pickups->HandleEnemyKilled(Type, Top(500, 0));
        EXPECT_EQ(Feedback->GetParticleCount(), Coins > 4 ? 8 : 0);
        ASSERT_EQ(Feedback->GetRings().Num(), Coins > 4 ? 1 : 0);
        if (Coins > 4)
        {
            EXPECT_EQ(Feedback->GetRings()[0].colour, CoinGold);
            EXPECT_FLOAT_EQ(Feedback->GetRings()[0].endRadius, 180.f);
        }
    }
}
