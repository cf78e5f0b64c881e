/*
 * Pins the two static tables of the piggy bank: the upgrades with their price per level, and the
 * items unlocked by an achievement or by coins. Order is part of what is checked, because the
 * bank's methods take row indices. The table tests call static functions and need no engine; the
 * icon test runs on the engine fixture. A change to a price or a row has to be matched in the
 * expected values here.
 */
#include "Core/StringConv.h"
#include "Progression/PiggyBankSubsystem.h"
#include "Render/Texture.h"
#include "Shared/ContentLoaders.h"
#include "Testing/EngineTest.h"

#include <gtest/gtest.h>

namespace
{
bool IsPiggyBankText(const FText& Text)
{
    // The namespace is optional, so a text without one fails the check instead of being read.
    const TOptional<FString> Namespace = FTextInspector::GetNamespace(Text);
    return Namespace.IsSet() && Namespace.GetValue().Equals(TEXT("ZimblePiggyBank"));
}
} // namespace

TEST(PiggyBankTables, EightUpgradesInOrderTakeTwentySevenLevelsAndSevenThousandNineHundredTwentyCoins)
{
    const TArray<FPiggyBankUpgrade>& Upgrades = UPiggyBankSubsystem::GetBonusDefinitions();
    // Same order as the table; the row count is asserted before the loop indexes this array.
    const TCHAR* const Ids[] = {TEXT("Health"), TEXT("Damage"),  TEXT("Speed"),    TEXT("Magnet"),
                                TEXT("Luck"),   TEXT("Rerolls"), TEXT("CoinGain"), TEXT("ExtraLife")};
    ASSERT_EQ(Upgrades.Num(), 8);
    int32 Levels = 0;
    int32 Coins = 0;
    for (int32 i = 0; i < Upgrades.Num(); ++i)
    {
        const FPiggyBankUpgrade& Upgrade = Upgrades[i];
        EXPECT_EQ(Upgrade.id, FName(Ids[i])) << i;
        EXPECT_TRUE(IsPiggyBankText(Upgrade.name) && IsPiggyBankText(Upgrade.effect)) << i;
        EXPECT_FALSE(Upgrade.effect.IsEmpty()) << i;
        // Each price buys one level, so the number of prices is the highest level of the row.
        Levels += Upgrade.prices.Num();
        for (int32 Price : Upgrade.prices)
        {
            Coins += Price;
        }
    }
    EXPECT_EQ(Levels, 27);
    EXPECT_EQ(Coins, 7920);
    // Same address on both calls: the table is handed out by reference, not built again, so
    // pointers to its rows can be compared.
    EXPECT_EQ(&Upgrades, &UPiggyBankSubsystem::GetBonusDefinitions());

    // The upgrade and the item of the same shoes are two texts.
    EXPECT_EQ(Upgrades[2].name.ToString(), FString(TEXT("Baskets à ressorts")));
    // The fixed indices follow the order checked above: 2 is Speed, 5 Rerolls, 6 CoinGain and 7
    // ExtraLife.
    EXPECT_EQ(Upgrades[2].stat, EPlayerStat::MoveSpeed);
    EXPECT_EQ(Upgrades[2].mode, EStatModifierMode::Multiplicative);
    EXPECT_EQ(Upgrades[5].kind, EPiggyBankUpgradeKind::Rerolls);
    EXPECT_EQ(Upgrades[6].kind, EPiggyBankUpgradeKind::CoinGain);
    EXPECT_EQ(Upgrades[7].kind, EPiggyBankUpgradeKind::ExtraLife);
    // The first extra life costs 400 and the second 1200; there is no third.
    EXPECT_EQ(Upgrades[7].prices, TArray<int32>({400, 1200}));
}

TEST(PiggyBankTables, SixteenItemsInOrderTheFirstEightByAchievementTheRestForCoins)
{
    struct FItemRow
    {
        const TCHAR* ItemId;
        // Null for a row sold for coins.
        const TCHAR* Achievement;
        // Zero for a row that an achievement unlocks.
        int32 Price;
    };
    const FItemRow Expected[] = {
        {TEXT("SuperheroCape"), TEXT("FirstBoss"), 0},
        {TEXT("JolletCrown"), TEXT("FirstWin"), 0},
        {TEXT("ShootingStar"), TEXT("Survivor"), 0},
        {TEXT("ChampionHeart"), TEXT("Endurance"), 0},
        {TEXT("RoyalFirework"), TEXT("Horde"), 0},
        {TEXT("DiscoBall"), TEXT("GoldenCombo"), 0},
        {TEXT("D20"), TEXT("MaxWeapon"), 0},
        {TEXT("SpringSneakers"), TEXT("Explorer"), 0},
        {TEXT("FourLeafClover"), nullptr, 150},
        {TEXT("BoxingGlove"), nullptr, 180},
        {TEXT("Tiramisu"), nullptr, 250},
        {TEXT("SurprisePopper"), nullptr, 300},
        {TEXT("BouncyConfetti"), nullptr, 300},
        {TEXT("BubbleWrap"), nullptr, 350},
        {TEXT("MagnifyingGlass"), nullptr, 380},
        {TEXT("ShipAnchor"), nullptr, 450},
    };
    const TArray<FPiggyBankItemUnlock>& Items = UPiggyBankSubsystem::GetItemUnlocks();
    // Fatal on a mismatch, because the loop reads Expected at the same index.
    ASSERT_EQ(Items.Num(), 16);
    for (int32 i = 0; i < Items.Num(); ++i)
    {
        const FPiggyBankItemUnlock& Item = Items[i];
        EXPECT_TRUE(Item.itemId.Equals(Expected[i].ItemId)) << i;
        // A row sold for coins must hold the empty name, which is what null is turned into here.
        EXPECT_EQ(Item.achievement, Expected[i].Achievement ? FName(Expected[i].Achievement) : FName()) << i;
        EXPECT_EQ(Item.price, Expected[i].Price) << i;
        EXPECT_TRUE(IsPiggyBankText(Item.name)) << i;
        // Only the rows sold for coins describe their effect.
        EXPECT_EQ(Item.effect.IsEmpty(), Expected[i].Achievement != nullptr) << i;
    }
    EXPECT_EQ(Items[7].name.ToString(), FString(TEXT("Baskets à ressort")));
}

TEST(PiggyBankTables, AnAchievementFindsTheItemItUnlocks)
{
    const FPiggyBankItemUnlock* Sneakers = UPiggyBankSubsystem::FindItemUnlockForAchievement(TEXT("Explorer"));
    ASSERT_NE(Sneakers, nullptr);
    // The result points at the table's own row, not at a copy. Explorer belongs to the eighth row,
    // index 7.
    EXPECT_EQ(Sneakers, &UPiggyBankSubsystem::GetItemUnlocks()[7]);
    // FName comparison ignores case, so the lower-case spelling finds the same row.
    EXPECT_EQ(UPiggyBankSubsystem::FindItemUnlockForAchievement(TEXT("explorer")), Sneakers);
    // The coin rows name no achievement; None must not find them.
    EXPECT_EQ(UPiggyBankSubsystem::FindItemUnlockForAchievement(NAME_None), nullptr);
    // No row names this achievement, so nothing is found.
    EXPECT_EQ(UPiggyBankSubsystem::FindItemUnlockForAchievement(TEXT("Pacifist")), nullptr);
}

using PiggyBankContent = ZE::FEngineTest;

TEST_F(PiggyBankContent, EveryIconTheTablesNameIsShipped)
{
    for (const FPiggyBankUpgrade& Upgrade : UPiggyBankSubsystem::GetBonusDefinitions())
    {
        // An upgrade names its icon in a field of its own.
        EXPECT_NE(MakeIconPath(*Upgrade.icon), nullptr) << ZE::ToUtf8(Upgrade.icon);
    }
    for (const FPiggyBankItemUnlock& Item : UPiggyBankSubsystem::GetItemUnlocks())
    {
        // An item has no icon field in use here; its id serves as the icon name, so renaming an id
        // also changes which icon is looked up.
        EXPECT_NE(MakeIconPath(*Item.itemId), nullptr) << ZE::ToUtf8(Item.itemId);
    }
}
