/*
 * Checks how pickups are drawn to the hero, flown in and paid out. SetUp puts a hero at the centre
 * of the top face and records every experience payout, so the tests can tell one payment of 5 from
 * two smaller ones. Pickups are placed at chosen distances, the engine is stepped frame by frame,
 * and the pickup arrays are read in between. A magnet speed other than 0 marks a pickup as
 * attracted, which is why several tests look at that value.
 */
#include "PickupTestFixture.h"

#include "Core/PlatformTime.h"
#include "Player/HealthComponent.h"
#include "Player/ProgressionComponent.h"
#include "Player/WalletComponent.h"

namespace
{
class PickupCollection : public FPickupTest
{
protected:
    void SetUp() override
    {
        FPickupTest::SetUp();
        ASSERT_NE(SpawnHero(FVector2D::ZeroVector), nullptr);
        Pickups->OnExperienceCollected.AddLambda([this](int32 Amount) { Experience.Add(Amount); });
    }

    // Measures from the centre of the face, so it is right only while the hero stands where SetUp
    // put it.
    double DistanceToHero(int32 Index) const { return Pickups->pickupPositions[Index].Size(); }

    // Frames until no pickup is left, or -1.
    int32 FramesToCollectAll(int32 MaxFrames)
    {
        // Looks after each step, so pickups taken at once give 1.
        for (int32 Frame = 1; Frame <= MaxFrames; ++Frame)
        {
            Engine().StepFrame();
            if (Pickups->GetPickupCount() == 0)
            {
                return Frame;
            }
        }
        return -1;
    }

    TArray<int32> Experience;
};
} // namespace

TEST_F(PickupCollection, AttractsWithinTheMagnetRadius)
{
    struct FCase
    {
        const char* What;
        bool bStats;
        double Distance;
        bool bAttracted;
    };
    // The hero's stats give a magnet radius of 350; without them it is 250.
    const FCase Cases[] = {
        {"inside the stats' radius", true, 340.0, true},
        {"beyond the stats' radius", true, 360.0, false},
        {"inside the default radius", false, 240.0, true},
        {"beyond the default radius", false, 260.0, false},
    };
    // A pawn without a stats component, placed where the hero stands so that the distances hold
    // for both.
    APawn* Bare = GetWorld()->SpawnActor<APawn>(Hero->GetActorLocation(), FRotator::ZeroRotator);
    ASSERT_NE(Bare, nullptr);
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        Pickups->ClearAllPickups();
        // Drops the stats kept from the previous case, so that the radius comes from the pawn
        // chosen below. The pickups were cleared for a similar reason: index 0 must be this case's
        // sweet.
        Pickups->playerStats = nullptr;
        Enemies->playerPawn = Case.bStats ? static_cast<APawn*>(Hero) : Bare;
        Place(UPickupSubsystem::KindSweet, Top(0, Case.Distance));
        Engine().StepFrame();
        EXPECT_EQ(Pickups->pickupMagnetSpeeds[0] != 0.f, Case.bAttracted);
    }
}

TEST_F(PickupCollection, AnAttractedSweetHopsAwayThenFliesIn)
{
    Place(UPickupSubsystem::KindSweet, Top(200, 0));
    Engine().StepFrame();
    // The flight starts at 250 away from the hero and gains 3000 per second towards it, so one
    // frame leaves -200.
    EXPECT_FLOAT_EQ(Pickups->pickupMagnetSpeeds[0], -250.f + 3000.f / 60.f);
    EXPECT_GT(DistanceToHero(0), 200.0) << "first a hop away";
    // The speed needs 250 / 3000 s, about five frames, just to turn round, so collection has to
    // take longer than that.
    EXPECT_GT(FramesToCollectAll(60), 5);
    ASSERT_EQ(Experience.Num(), 1);
}

TEST_F(PickupCollection, TheHopNeverStallsTheFlight)
{
    // At 48 frames a second the hop's speed climbs back to exactly 0, where it would read as not
    // attracted yet and hop again.
    Engine().SetStep(1.f / 48.f);
    // Each step of 1 / 48 s adds 62.5, so the fourth one takes -250 to 0. The sweet lies just
    // inside the radius of 350, and the 48 frames allowed are one second.
    Place(UPickupSubsystem::KindSweet, Top(0, -330));
    EXPECT_NE(FramesToCollectAll(48), -1);
}

TEST_F(PickupCollection, ARisingSweetIsNotAttractedUntilItFalls)
{
    // Thrown upwards at 500 and only 100 from the hero, well inside the radius, so nothing but the
    // rise can hold the attraction back.
    Pickups->AddPickup(UPickupSubsystem::KindSweet, Top(100, 0), 1, FVector2D::ZeroVector, 500.f);
    int32 RisingFrames = 0;
    while (Pickups->pickupVerticalSpeeds[0] > 0.f)
    {
        EXPECT_FLOAT_EQ(Pickups->pickupMagnetSpeeds[0], 0.f);
        Engine().StepFrame();
        ++RisingFrames;
        // Ends the test if the sweet never starts to fall, where the loop would otherwise run on.
        ASSERT_LT(RisingFrames, 60);
    }
    EXPECT_GT(RisingFrames, 5);
    // The loop stops as soon as the sweet no longer rises; the attraction starts in the step after
    // that.
    Engine().StepFrame();
    EXPECT_NE(Pickups->pickupMagnetSpeeds[0], 0.f);
}

TEST_F(PickupCollection, AttractedPickupsKeepFlyingBeyondTheRadius)
{
    Place(UPickupSubsystem::KindSweet, Top(300, 0));
    Engine().StepFrame();
    ASSERT_NE(Pickups->pickupMagnetSpeeds[0], 0.f);
    MoveHero(FVector2D(2000, 0));
    // The coin is 1000 from the hero's new place and was never attracted. The sweet is 1700 away
    // but was caught before the move, so only it may arrive.
    Place(UPickupSubsystem::KindCoin, Top(1000, 0));
    Engine().StepFrames(120);
    ASSERT_EQ(Pickups->GetPickupCount(), 1) << "the sweet followed the hero 1700 units away";
    EXPECT_EQ(Pickups->pickupKinds[0], UPickupSubsystem::KindCoin) << "a pickup left behind beyond the radius stays";
    EXPECT_EQ(Experience, TArray<int32>({1}));
}

TEST_F(PickupCollection, OnlyTheHerosFaceIsCollected)
{
    // Same coordinates as the hero but on another face. Comparing positions without the face would
    // collect it.
    Place(UPickupSubsystem::KindSweet, FFacePoint(ECubeSide::North, FVector2D::ZeroVector));
    Place(UPickupSubsystem::KindSweet, Top(0, 0));
    Engine().StepFrame();
    ASSERT_EQ(Pickups->GetPickupCount(), 1);
    EXPECT_EQ(Pickups->pickupFaces[0], ECubeSide::North);
}

TEST_F(PickupCollection, PaysExperienceCoinsAndHealingOncePerFrame)
{
    UHealthComponent* Health = Hero->FindComponentByClass<UHealthComponent>();
    UWalletComponent* Wallet = Hero->FindComponentByClass<UWalletComponent>();
    ASSERT_NE(Health, nullptr);
    ASSERT_NE(Wallet, nullptr);
    const float MaxHealth = Health->GetMaxHealth();
    // Half health leaves room for the healing to show.
    Health->SetHealth(MaxHealth * 0.5f);
    TArray<int32> Coins;
    Pickups->OnCoinsCollected.AddLambda([&Coins](int32 Amount) { Coins.Add(Amount); });

    // Within the collect distance: the hero's radius (40) + 30.
    Place(UPickupSubsystem::KindSweet, Top(0, 0), 2);
    // One unit inside the collect distance of 70, so it is taken in the same frame as the others.
    Place(UPickupSubsystem::KindSweet, Top(69, 0), 3);
    Place(UPickupSubsystem::KindCoin, Top(0, 10), 4);
    Place(UPickupSubsystem::KindCakeSlice, Top(-10, 0), 100);
    Engine().StepFrame();
    EXPECT_EQ(Pickups->GetPickupCount(), 0);
    // The two sweets are paid as one sum, 2 + 3. Coins have their own event, and the cake slice
    // lifts health from 0.5 to 0.6 of the maximum without adding to either.
    EXPECT_EQ(Experience, TArray<int32>({5}));
    EXPECT_EQ(Coins, TArray<int32>({4}));
    EXPECT_EQ(Wallet->GetCoins(), 4);
    EXPECT_NEAR(Health->GetHealth(), MaxHealth * 0.6f, 1e-3f);
}

TEST_F(PickupCollection, CollectedCoinsReachTheWalletThroughItsMultiplier)
{
    UWalletComponent* Wallet = Hero->FindComponentByClass<UWalletComponent>();
    ASSERT_NE(Wallet, nullptr);
    Wallet->coinMultiplier = 1.5f;
    Place(UPickupSubsystem::KindCoin, Top(0, 0), 3);
    Engine().StepFrame();
    // 3 x 1.5 = 4.5 pays 4 and keeps 0.5. The next coin brings 1.5, which with the rest makes 2
    // and a total of 6.
    EXPECT_EQ(Wallet->GetCoins(), 4);
    Place(UPickupSubsystem::KindCoin, Top(0, 0), 1);
    Engine().StepFrame();
    EXPECT_EQ(Wallet->GetCoins(), 6) << "the half coin carried";

    Hero->Destroy();
    Engine().StepFrame();
    EXPECT_FALSE(Pickups->OnCoinsCollected.IsBound()) << "the wallet unbinds when it ends";
}

TEST_F(PickupCollection, TheCollectCueClimbsASemitoneAFrameUpToAnOctave)
{
    AddCollectCues();
    // Sixteen sweets would level the hero up, and the level-up's own sound would join the history.
    Hero->progressionComponent->baseExperience = 1000.f;
    // A reference to the growing history, so the length has to be copied before each sweet to see
    // what that sweet added.
    const auto& Starts = ZE::GetMainAudioDevice()->ZE_GetStartHistory();
    TArray<float> Pitches;
    auto CollectOne = [&]
    {
        const int32 Before = Starts.Num();
        // Past the sound gate's real-time interval; the ladder counts world time.
        ZE::FClockHooks::Advance(0.05);
        Place(UPickupSubsystem::KindSweet, Top(0, 0));
        Engine().StepFrame();
        ASSERT_EQ(Starts.Num(), Before + 1);
        const UAudioComponent* Audio = Starts.Last().Component.Get();
        ASSERT_NE(Audio, nullptr);
        Pitches.Add(Audio->PitchMultiplier);
    };
    for (int32 Frame = 0; Frame < 15; ++Frame)
    {
        CollectOne();
    }
    // Only game time passes here, which is what the pitch ladder counts.
    Engine().StepGameTime(0.5);
    CollectOne();
    // A failed assertion inside the lambda leaves only the lambda, so a missing pitch is caught
    // here before the indices are used.
    ASSERT_EQ(Pitches.Num(), 16);
    for (int32 Index = 0; Index < 15; ++Index)
    {
        // A semitone is a factor of 2^(1/12). The first sweet plays at 1, the thirteenth reaches
        // 2, and the two after it stay there.
        EXPECT_NEAR(Pitches[Index], std::exp2(float(FMath::Min(Index, 12)) / 12.f), 1e-5f) << Index;
    }
    EXPECT_FLOAT_EQ(Pitches[15], 1.f) << "half a second without a sweet starts over";
}
