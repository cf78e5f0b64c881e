/*
 * Checks the hero's coin wallet through its total and the change events it broadcasts. The fixture
 * records each event as a pair of new total and delta, so a test can tell a silent refusal from an
 * announced change.
 */
#include "HeroTestFixture.h"

#include <limits>

class WalletComponent : public FHeroTest
{
protected:
    void SetUp() override
    {
        FHeroTest::SetUp();
        Wallet = Hero->wallet;
        Wallet->OnCoinsChanged.AddLambda([this](int32 Coins, int32 Delta) { Changes.Add({Coins, Delta}); });
    }

    UWalletComponent* Wallet = nullptr;
    TArray<TPair<int32, int32>> Changes;
};

TEST_F(WalletComponent, AddsAndSpends)
{
    // Adding zero or a negative amount is silent, whereas spending zero succeeds and announces a
    // delta of 0.
    Wallet->AddCoins(0);
    Wallet->AddCoins(-3);
    EXPECT_EQ(Changes.Num(), 0);

    Wallet->AddCoins(9);
    EXPECT_FALSE(Wallet->SpendCoins(10));
    EXPECT_FALSE(Wallet->SpendCoins(-1));
    EXPECT_EQ(Changes.Num(), 1);
    EXPECT_TRUE(Wallet->SpendCoins(0));
    ASSERT_EQ(Changes.Num(), 2);
    EXPECT_EQ(Changes.Last().Value, 0);

    Wallet->AddCoins(1);
    EXPECT_TRUE(Wallet->SpendCoins(10));
    EXPECT_EQ(Wallet->GetCoins(), 0);
    EXPECT_EQ(Changes.Last().Key, 0);
    EXPECT_EQ(Changes.Last().Value, -10);
}

TEST_F(WalletComponent, CollectedCoinsFollowTheMultiplierAndCarryTheFraction)
{
    // At 1.25 the carried fraction goes 0.25, 0.5, 0.75 and then completes a coin, so the fourth
    // pickup gives 2. At 0.3 the first three pickups reach only 0.9 and announce nothing; the
    // fourth makes 1.2 and gives 1.
    const struct
    {
        float multiplier;
        TArray<int32> pickups;
        TArray<int32> gained;
    } Cases[] = {
        {1.25f, {1, 1, 1, 1}, {1, 1, 1, 2}},
        {0.f, {5, 5}, {}},
        {0.3f, {1, 1, 1, 1}, {1}},
        {2.f, {3}, {6}},
    };
    for (const auto& Case : Cases)
    {
        // A new hero starts with no coins and no fraction carried over from the previous case.
        AHeroTestCharacter* Fresh = SpawnHero();
        UWalletComponent* Collector = Fresh->wallet;
        TArray<int32> Gained;
        Collector->OnCoinsChanged.AddLambda([&Gained](int32, int32 Delta) { Gained.Add(Delta); });
        Collector->coinMultiplier = Case.multiplier;
        for (int32 Amount : Case.pickups)
        {
            Collector->HandleCoinsCollected(Amount);
            EXPECT_GE(Collector->coinRemainder, 0.f);
            EXPECT_LT(Collector->coinRemainder, 1.f);
        }
        EXPECT_EQ(Gained, Case.gained) << Case.multiplier;
    }
}

TEST_F(WalletComponent, TheTotalSaturatesInsteadOfWrapping)
{
    constexpr int32 Max = std::numeric_limits<int32>::max();
    Wallet->AddCoins(Max - 10);
    Wallet->AddCoins(100);
    EXPECT_EQ(Wallet->GetCoins(), Max);
    // The event reports the 10 coins that fitted, not the 100 offered.
    EXPECT_EQ(Changes.Last().Value, 10);

    Wallet->coinMultiplier = 1000.f;
    // The multiplied amount is far beyond int32, so it has to be limited before it is added.
    Wallet->HandleCoinsCollected(Max);
    EXPECT_EQ(Wallet->GetCoins(), Max);
    EXPECT_TRUE(Wallet->SpendCoins(Max));
    EXPECT_EQ(Wallet->GetCoins(), 0);
}
