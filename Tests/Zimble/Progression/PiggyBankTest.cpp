/*
 * Covers buying, the gate that keeps locked items out of the loot, and the effect of bought
 * upgrades on a hero. Tests usually write coins and levels straight into Save(), then act through
 * Bank() with the row indices that UpgradeRow() and ItemRow() look up. A spawned hero receives the
 * stored levels on its own, so whether levels are set before or after SpawnPlayer() decides what a
 * test measures. Achievements live in the user settings, not in the save, and the fixtures put
 * them back afterwards.
 */
#include "PiggyBankTestFixture.h"

#include "Core/JolletUserSettings.h"
#include "Core/StringConv.h"
#include "Enemies/ItemData.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/World.h"
#include "Player/HealthComponent.h"
#include "Player/PlayerStatsComponent.h"
#include "Player/ProgressionComponent.h"
#include "Player/WalletComponent.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

using PiggyBank = FPiggyBankTest;

namespace
{
// Each in its own package, as content loads them, so names that differ only in case can coexist.
UItemData* MakeItem(const TCHAR* AssetName)
{
    // Counts up over the whole run, so each call gets a new package name: Item1, Item2 and so on.
    static int32 Made = 0;
    UPackage* Package = CreatePackage(*FString::Printf(TEXT("/Game/PiggyBankTest/Item%d"), ++Made));
    return NewObject<UItemData>(Package, FName(AssetName));
}
} // namespace

TEST_F(PiggyBank, IsFoundFromAnyObjectOfTheGameInstance)
{
    ASSERT_NE(Bank(), nullptr);
    EXPECT_EQ(UPiggyBankSubsystem::Get(GetWorld()), Bank());
    // Any object that leads to the game instance will do as context; null gives null.
    EXPECT_EQ(UPiggyBankSubsystem::Get(Cube), Bank());
    EXPECT_EQ(UPiggyBankSubsystem::Get(nullptr), nullptr);
    ASSERT_NE(Save(), nullptr);
    EXPECT_EQ(Bank()->GetCoins(), 0);
}

TEST_F(PiggyBank, AnUpgradeLevelCostsItsPriceAndIsWrittenAtOnce)
{
    const int32 Health = UpgradeRow(TEXT("Health"));
    // Pays the first level at 80 and leaves 149, one coin short of the second at 150.
    Save()->coins = 229;
    EXPECT_EQ(Bank()->GetNextPrice(Health), 80);
    ASSERT_TRUE(Bank()->BuyUpgrade(Health));
    EXPECT_EQ(Bank()->GetLevel(Health), 1);
    EXPECT_EQ(Bank()->GetNextPrice(Health), 150);
    // 149 coins left: one short.
    EXPECT_FALSE(Bank()->BuyUpgrade(Health));
    EXPECT_EQ(Bank()->GetCoins(), 149);

    // Exactly the price succeeds and leaves nothing.
    Save()->coins = 150;
    ASSERT_TRUE(Bank()->BuyUpgrade(Health));
    EXPECT_EQ(Bank()->GetCoins(), 0);
    EXPECT_EQ(Bank()->GetLevel(Health), 2);

    // Reads the slot directly, without a call to SavePiggyBank(), to show that the purchase itself
    // did the writing.
    UPiggyBankSaveGame* OnDisk = Cast<UPiggyBankSaveGame>(UGameplayStatics::LoadGameFromSlot(TEXT("PiggyBank"), 0));
    ASSERT_NE(OnDisk, nullptr);
    EXPECT_EQ(OnDisk->coins, 0);
    EXPECT_EQ(OnDisk->levels.FindRef(TEXT("Health")), 2);
}

TEST_F(PiggyBank, AStoredLevelOutsideThePricesCountsAsTheNearestEnd)
{
    struct FCase
    {
        // The raw number in the save, which may lie outside the range of real levels.
        int32 Stored;
        int32 Level;
        // -1 when no level is left to buy.
        int32 NextPrice;
    };
    // Speed has three prices: 90, 200, 360.
    const FCase Cases[] = {{-4, 0, 90}, {0, 0, 90}, {2, 2, 360}, {3, 3, -1}, {9, 3, -1}};
    const int32 Speed = UpgradeRow(TEXT("Speed"));
    for (const FCase& Case : Cases)
    {
        // Add() replaces the value of an existing key, so the level bought in the case before
        // doesn't carry over.
        Save()->levels.Add(TEXT("Speed"), Case.Stored);
        Save()->coins = 10000;
        EXPECT_EQ(Bank()->GetLevel(Speed), Case.Level) << Case.Stored;
        EXPECT_EQ(Bank()->GetNextPrice(Speed), Case.NextPrice) << Case.Stored;
        // A purchase goes through exactly when there is a next price; with 10000 coins the money
        // is never the obstacle.
        EXPECT_EQ(Bank()->BuyUpgrade(Speed), Case.NextPrice >= 0) << Case.Stored;
        EXPECT_EQ(Bank()->GetCoins(), Case.NextPrice >= 0 ? 10000 - Case.NextPrice : 10000) << Case.Stored;
    }
    // The edited level above the maximum stays as it was written.
    EXPECT_EQ(Save()->levels.FindRef(TEXT("Speed")), 9);
}

TEST_F(PiggyBank, RowsOutsideTheTablesAndAMissingSaveBuyNothing)
{
    Save()->coins = 10000;
    // 8 is one past the last upgrade and 16 one past the last item; -1 and 100 lie outside both
    // tables.
    for (int32 Row : {-1, 8, 16, 100})
    {
        EXPECT_EQ(Bank()->GetLevel(Row), 0) << Row;
        EXPECT_EQ(Bank()->GetNextPrice(Row), -1) << Row;
        EXPECT_FALSE(Bank()->BuyUpgrade(Row)) << Row;
        // Row 8 is a real item, FourLeafClover at 150 coins, and would be bought. The row just
        // past the item table stands in for it.
        EXPECT_FALSE(Bank()->BuyItem(Row == 8 ? 16 : Row)) << Row;
    }
    // A row outside the item table counts as unlocked: only listed items can be held back.
    EXPECT_TRUE(Bank()->IsItemUnlockedAt(16));
    EXPECT_EQ(Bank()->GetCoins(), 10000);

    // Stored before the save is dropped, so the level 0 below comes from the missing save and not
    // from an empty one.
    Save()->levels.Add(TEXT("Health"), 2);
    // Without a save the bank reads as empty, refuses purchases and reports that saving failed.
    Bank()->save = nullptr;
    EXPECT_EQ(Bank()->GetCoins(), 0);
    EXPECT_EQ(Bank()->GetLevel(UpgradeRow(TEXT("Health"))), 0);
    EXPECT_FALSE(Bank()->BuyUpgrade(UpgradeRow(TEXT("Health"))));
    EXPECT_FALSE(Bank()->BuyItem(ItemRow(TEXT("Tiramisu"))));
    EXPECT_FALSE(Bank()->IsItemUnlockedAt(ItemRow(TEXT("Tiramisu"))));
    EXPECT_FALSE(Bank()->SavePiggyBank());
}

TEST_F(PiggyBank, AnItemIsBoughtOnceAndAnAchievementItemNeverForCoins)
{
    const int32 Tiramisu = ItemRow(TEXT("Tiramisu"));
    const int32 Cape = ItemRow(TEXT("SuperheroCape"));
    Save()->coins = 10000;
    // The row's price is 0, so coins can't be the reason for the refusal: achievement rows aren't
    // for sale.
    EXPECT_FALSE(Bank()->BuyItem(Cape));
    EXPECT_EQ(Bank()->GetCoins(), 10000);
    EXPECT_FALSE(Bank()->IsItemUnlockedAt(Cape));
    // The unlock is read from the settings at the time of the call; the bank needs no notice of
    // it.
    UJolletUserSettings::Get()->achievements.AddUnique(TEXT("FirstBoss"));
    EXPECT_TRUE(Bank()->IsItemUnlockedAt(Cape));
    // Still refused once unlocked.
    EXPECT_FALSE(Bank()->BuyItem(Cape));

    EXPECT_FALSE(Bank()->IsItemUnlockedAt(Tiramisu));
    ASSERT_TRUE(Bank()->BuyItem(Tiramisu));
    EXPECT_TRUE(Bank()->IsItemUnlockedAt(Tiramisu));
    // The second attempt fails and takes no coins: 250 is charged once and the list holds the name
    // once.
    EXPECT_FALSE(Bank()->BuyItem(Tiramisu));
    EXPECT_EQ(Bank()->GetCoins(), 10000 - 250);
    EXPECT_EQ(Save()->boughtItems, TArray<FName>({TEXT("Tiramisu")}));

    // Exactly the price buys; one short does not.
    Save()->coins = 449;
    EXPECT_FALSE(Bank()->BuyItem(ItemRow(TEXT("ShipAnchor"))));
    Save()->coins = 450;
    EXPECT_TRUE(Bank()->BuyItem(ItemRow(TEXT("ShipAnchor"))));
    EXPECT_EQ(Bank()->GetCoins(), 0);
}

TEST_F(PiggyBank, TheLootGateMatchesItemAssetsByNameIgnoringCase)
{
    struct FCase
    {
        const TCHAR* AssetName;
        // Whether the item may drop with nothing bought and nothing achieved.
        bool bBefore;
        // Once Tiramisu is bought and FirstBoss achieved.
        bool bAfter;
    };
    // The gate needs the whole asset name to be DA_Item_ plus an item id, in any case. A longer
    // name such as TiramisuBig, a name without the prefix, or an item with no row, such as
    // Pretzel, is never held back. BoxingGlove has a row but is not bought here, so it stays out.
    const FCase Cases[] = {
        {TEXT("DA_Item_Tiramisu"), false, true}, {TEXT("da_item_TIRAMISU"), false, true},      {TEXT("DA_Item_TiramisuBig"), true, true},
        {TEXT("Tiramisu"), true, true},          {TEXT("DA_Item_SuperheroCape"), false, true}, {TEXT("DA_Item_BoxingGlove"), false, false},
        {TEXT("DA_Item_Pretzel"), true, true},
    };
    TArray<UItemData*> Items;
    for (const FCase& Case : Cases)
    {
        // Kept for the second pass, which asks about the same objects after the unlocks.
        Items.Add(MakeItem(Case.AssetName));
        EXPECT_EQ(UPiggyBankSubsystem::IsItemUnlocked(Items.Last()), Case.bBefore) << ZE::ToUtf8(Case.AssetName);
    }
    Save()->coins = 250;
    ASSERT_TRUE(Bank()->BuyItem(ItemRow(TEXT("Tiramisu"))));
    UJolletUserSettings::Get()->achievements.AddUnique(TEXT("FirstBoss"));
    for (int32 i = 0; i < Items.Num(); ++i)
    {
        EXPECT_EQ(UPiggyBankSubsystem::IsItemUnlocked(Items[i]), Cases[i].bAfter) << ZE::ToUtf8(Cases[i].AssetName);
    }
    // No item counts as unlocked, like an item the table doesn't list.
    EXPECT_TRUE(UPiggyBankSubsystem::IsItemUnlocked(nullptr));
}

// A game without a piggy bank: nothing bought can be proven, so purchasable items stay out.
class PiggyBankAbsent : public ZE::FEngineTest
{
protected:
    // Leaves the bank out of the game instance, so Get() finds none even with a valid world.
    void ConfigureEngine(ZE::FEngineFixtureOptions& Options) override { Options.WithoutSubsystems({UPiggyBankSubsystem::StaticClass()}); }
    void SetUp() override
    {
        ZE::FEngineTest::SetUp();
        // Copied after the base setup and put back before the base teardown, while the engine is
        // still up. Otherwise an achievement added by the test would stay in the settings.
        ProfileAchievements = UJolletUserSettings::Get()->achievements;
    }
    void TearDown() override
    {
        UJolletUserSettings::Get()->achievements = ProfileAchievements;
        ZE::FEngineTest::TearDown();
    }
    TArray<FName> ProfileAchievements;
};

TEST_F(PiggyBankAbsent, KeepsPurchasableItemsOutWhileAchievementItemsFollowTheProfile)
{
    ASSERT_NE(Engine().CreateWorld(), nullptr);
    EXPECT_EQ(UPiggyBankSubsystem::Get(GetWorld()), nullptr);
    UItemData* Tiramisu = MakeItem(TEXT("DA_Item_Tiramisu"));
    UItemData* Cape = MakeItem(TEXT("DA_Item_SuperheroCape"));
    EXPECT_FALSE(UPiggyBankSubsystem::IsItemUnlocked(Tiramisu));
    EXPECT_FALSE(UPiggyBankSubsystem::IsItemUnlocked(Cape));
    EXPECT_TRUE(UPiggyBankSubsystem::IsItemUnlocked(MakeItem(TEXT("DA_Item_Pretzel"))));
    // The achievement path depends on the settings alone, so it works without a bank; Tiramisu
    // stays locked because only a purchase could open it.
    UJolletUserSettings::Get()->achievements.AddUnique(TEXT("FirstBoss"));
    EXPECT_TRUE(UPiggyBankSubsystem::IsItemUnlocked(Cape));
    EXPECT_FALSE(UPiggyBankSubsystem::IsItemUnlocked(Tiramisu));
}

TEST_F(PiggyBank, EachStatRowAddsOneModifierCarryingAllItsLevels)
{
    struct FCase
    {
        const TCHAR* Id;
        int32 Level;
        EPlayerStat Stat;
        // Picks which of the two modifier arrays must change; the other must stay as it was.
        bool bMultiplicative;
        // The total for all the levels, not the step of one.
        float Amount;
    };
    // Amounts grow evenly with the level: Health gives 10 a level, so 20 at level 2 and 50 at
    // level 5. Damage gives 0.06, so 0.3 at level 5.
    const FCase Cases[] = {
        {TEXT("Health"), 2, EPlayerStat::MaxHealth, false, 20.f},   {TEXT("Health"), 5, EPlayerStat::MaxHealth, false, 50.f},
        {TEXT("Damage"), 5, EPlayerStat::Damage, true, 0.3f},       {TEXT("Speed"), 3, EPlayerStat::MoveSpeed, true, 0.15f},
        {TEXT("Magnet"), 3, EPlayerStat::MagnetRadius, true, 0.6f}, {TEXT("Luck"), 3, EPlayerStat::Luck, false, 0.3f},
    };
    for (const FCase& Case : Cases)
    {
        // Cleared before the spawn, or the hero would start with the levels of the case before.
        Save()->levels.Reset();
        APlayerCharacter* Hero = SpawnPlayer(0, 0);
        ASSERT_NE(Hero, nullptr);
        UPlayerStatsComponent* Stats = Hero->statsComponent;
        const int32 Index = int32(Case.Stat);
        // The hero may have modifiers already, so only the difference is checked.
        const float AdditiveBefore = Stats->additiveModifiers[Index];
        const float MultiplicativeBefore = Stats->multiplicativeModifiers[Index];
        int32 Changes = 0;
        Stats->OnStatsChanged.AddLambda([&Changes] { ++Changes; });

        Save()->levels.Add(Case.Id, Case.Level);
        Bank()->ApplyUpgrades(Hero);
        // One change for five levels as for two: the levels are summed into a single modifier, not
        // added one by one.
        EXPECT_EQ(Changes, 1) << ZE::ToUtf8(Case.Id);
        EXPECT_NEAR(Stats->additiveModifiers[Index] - AdditiveBefore, Case.bMultiplicative ? 0.f : Case.Amount, 1e-5)
            << ZE::ToUtf8(Case.Id);
        EXPECT_NEAR(Stats->multiplicativeModifiers[Index] - MultiplicativeBefore, Case.bMultiplicative ? Case.Amount : 0.f, 1e-5)
            << ZE::ToUtf8(Case.Id);
        // The handler holds a reference to Changes, which ends with this pass of the loop, while
        // the hero lives on.
        Stats->OnStatsChanged.Clear();
    }
}

TEST_F(PiggyBank, CoinGainReplacesTheMultiplierAndExtraLivesAddUp)
{
    APlayerCharacter* Hero = SpawnPlayer(0, 0);
    ASSERT_NE(Hero, nullptr);
    // An odd starting value, so that replacing it can be told from adding to it or multiplying it.
    Hero->walletComponent->coinMultiplier = 1.7f;
    const int32 LivesBefore = Hero->healthComponent->extraLives;
    Bank()->ApplyUpgrades(Hero);
    // Nothing bought: the multiplier stays whatever it was.
    EXPECT_FLOAT_EQ(Hero->walletComponent->coinMultiplier, 1.7f);
    EXPECT_EQ(Hero->healthComponent->extraLives, LivesBefore);

    Save()->levels.Add(TEXT("CoinGain"), 3);
    Save()->levels.Add(TEXT("ExtraLife"), 2);
    Bank()->ApplyUpgrades(Hero);
    // Level 3 sets 1.3 outright; adding 0.3 would give 2.0 and multiplying would give 2.21.
    EXPECT_FLOAT_EQ(Hero->walletComponent->coinMultiplier, 1.3f);
    // Lives are added to those the hero has, one for each level.
    EXPECT_EQ(Hero->healthComponent->extraLives, LivesBefore + 2);
    // A null hero must be tolerated.
    Bank()->ApplyUpgrades(nullptr);
}

TEST_F(PiggyBank, TheRerollsRowGivesTheHeroMoreLevelUpRerolls)
{
    // Stored before the spawn, because the hero gets its rerolls then; ApplyUpgrades() isn't
    // called here.
    Save()->levels.Add(TEXT("Rerolls"), 2);
    APlayerCharacter* Hero = SpawnPlayer(0, 0);
    ASSERT_NE(Hero, nullptr);
    const UProgressionComponent* Progression = Hero->progressionComponent;
    EXPECT_EQ(Progression->GetRerolls(), Progression->startingRerolls + 2);
    // Banishes must not grow along with the rerolls.
    EXPECT_EQ(Progression->GetBanishes(), Progression->startingBanishes);
}

TEST_F(PiggyBank, EveryNewHeroReceivesTheBoughtUpgradesFromScratch)
{
    // Spawned while no level is stored, so it gives the base values for the others.
    APlayerCharacter* Plain = SpawnPlayer(0, 0);
    ASSERT_NE(Plain, nullptr);
    const float PlainHealth = Plain->healthComponent->maxHealth;
    const float PlainSpeed = Plain->GetCharacterMovement()->MaxWalkSpeed;

    Save()->levels.Add(TEXT("Health"), 2);
    Save()->levels.Add(TEXT("Speed"), 3);
    APlayerCharacter* First = SpawnPlayer(100, 0);
    APlayerCharacter* Second = SpawnPlayer(-100, 0);
    ASSERT_TRUE(First && Second);
    for (APlayerCharacter* Hero : {First, Second})
    {
        // Both get +20. If the bonus built up from hero to hero, the second would have +40.
        EXPECT_FLOAT_EQ(Hero->healthComponent->maxHealth, PlainHealth + 20.f);
        // Current health rises with the maximum, so the hero starts full.
        EXPECT_FLOAT_EQ(Hero->healthComponent->health, PlainHealth + 20.f);
        // Three Speed levels of 0.05 each make 15 percent.
        EXPECT_FLOAT_EQ(Hero->GetCharacterMovement()->MaxWalkSpeed, PlainSpeed * 1.15f);
    }

    // Bought between runs: the heroes in play keep theirs, the next one has it.
    Save()->coins = 380;
    // Raises the stored Health level from 2 to 3, which is worth 30 to the next hero.
    ASSERT_TRUE(Bank()->BuyUpgrade(UpgradeRow(TEXT("Health"))));
    APlayerCharacter* Next = SpawnPlayer(0, 100);
    ASSERT_NE(Next, nullptr);
    EXPECT_FLOAT_EQ(First->healthComponent->maxHealth, PlainHealth + 20.f);
    EXPECT_FLOAT_EQ(Next->healthComponent->maxHealth, PlainHealth + 30.f);
}
