/*
 * Checks what reaches the slot file and what a later boot makes of it. The tests put coins
 * straight into the save, buy through the bank, then call Restart() to boot again on the same data
 * dir and read the result back. Restart() replaces the whole engine, so Bank() and Save() are
 * called anew each time and no pointer is held across it.
 */
#include "PiggyBankTestFixture.h"

#include "Core/StringConv.h"
#include "GameFramework/GameplayStatics.h"
#include "Save/SaveGameSlots.h"

#include <filesystem>

// Another save of the game, as a slot written by some other save class would hold it.
UCLASS()
class UPiggyBankOtherSave : public USaveGame
{
public:
    GENERATED_BODY(UPiggyBankOtherSave, USaveGame)

    UPROPERTY()
    int32 coins = 0;
};
ZE_BEGIN_REFLECT(UPiggyBankOtherSave, nullptr, CLASS_None)
ZE_PROPERTY(coins)
ZE_END_REFLECT()

using PiggyBankSave = FPiggyBankTest;

TEST_F(PiggyBankSave, StartsEmptyWithoutWritingAndComesBackAfterARestart)
{
    ASSERT_NE(Save(), nullptr);
    EXPECT_EQ(Save()->coins, 0);
    EXPECT_TRUE(Save()->levels.IsEmpty());
    EXPECT_TRUE(Save()->boughtItems.IsEmpty());
    // Booting makes the save in memory only; looking at it creates no file.
    EXPECT_FALSE(std::filesystem::exists(SlotFile()));

    // Setting the fields writes nothing. The purchases below write the whole save, which is how
    // lifetimeCoins gets to disk too.
    Save()->coins = 1000;
    Save()->lifetimeCoins = 1200;
    ASSERT_TRUE(Bank()->BuyUpgrade(UpgradeRow(TEXT("Luck"))));
    ASSERT_TRUE(Bank()->BuyItem(ItemRow(TEXT("BubbleWrap"))));
    Restart();
    ASSERT_NE(Save(), nullptr);
    // Luck's first level costs 120 and BubbleWrap 350, which leaves 530.
    EXPECT_EQ(Bank()->GetCoins(), 1000 - 120 - 350);
    // Spending lowers the coins but not the lifetime total.
    EXPECT_EQ(Save()->lifetimeCoins, 1200);
    EXPECT_EQ(Bank()->GetLevel(UpgradeRow(TEXT("Luck"))), 1);
    EXPECT_TRUE(Bank()->IsItemUnlockedAt(ItemRow(TEXT("BubbleWrap"))));
}

TEST_F(PiggyBankSave, APurchaseWhoseWriteFailedIsKeptAndWrittenByTheNext)
{
    // A folder where the slot file goes: no write can land.
    std::filesystem::create_directories(SlotFile());
    const int32 Health = UpgradeRow(TEXT("Health"));
    // Exactly the first two Health levels: 80 now, 150 for the second purchase.
    Save()->coins = 230;
    EXPECT_TRUE(Bank()->BuyUpgrade(Health));
    // The purchase succeeds in memory although nothing landed; only the explicit save reports the
    // failure.
    EXPECT_FALSE(Bank()->SavePiggyBank());
    EXPECT_EQ(Bank()->GetLevel(Health), 1);
    EXPECT_EQ(Bank()->GetCoins(), 150);

    // The folder has to go first, or the next write would fail as well. That write then carries
    // both levels.
    std::filesystem::remove(SlotFile());
    ASSERT_TRUE(Bank()->BuyUpgrade(Health));
    Restart();
    EXPECT_EQ(Bank()->GetLevel(Health), 2);
    EXPECT_EQ(Bank()->GetCoins(), 0);
}

TEST_F(PiggyBankSave, ASlotThatIsNotAPiggyBankIsKeptAsideBeforeTheFreshSaveIsWritten)
{
    struct FCase
    {
        const char* Name;
        // Leaves the slot file on disk.
        TFunction<void()> Write;
    };
    // One slot is cut off in the middle of its JSON, the other is a well-formed save of the wrong
    // class. The writers return nothing because ASSERT_* needs a void function.
    const FCase Cases[] = {
        {"unparsable", [] { ASSERT_TRUE(ZE::FSaveGameSlots::WriteRawSlotFile(TEXT("PiggyBank"), 0, "{\"class\": \"/Script/Zi")); }},
        {"another save class",
         []
         {
             auto* Other = Cast<UPiggyBankOtherSave>(UGameplayStatics::CreateSaveGameObject(UPiggyBankOtherSave::StaticClass()));
             ASSERT_NE(Other, nullptr);
             // A value that would show up in GetCoins() if the foreign coins were taken over.
             Other->coins = 999;
             ASSERT_TRUE(UGameplayStatics::SaveGameToSlot(Other, TEXT("PiggyBank"), 0));
         }},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Removes the earlier case's slot and its copy, or the count of one below would find two.
        std::filesystem::remove_all(ZE::ToUtf8(ZE::FSaveGameSlots::GetSaveGamesDir()));
        Case.Write();
        // Read before the restart, since the boot sets this file aside.
        const std::string Written = ReadBytes(SlotFile());
        Restart();

        ASSERT_NE(Save(), nullptr);
        EXPECT_EQ(Bank()->GetCoins(), 0);
        const TArray<FString> Aside = ZE::FSaveGameSlots::FindCorruptCopies(TEXT("PiggyBank"), 0);
        ASSERT_EQ(Aside.Num(), 1);
        EXPECT_EQ(ReadBytes(ZE::ToUtf8(Aside[0])), Written);

        // Enough for one Health level, so the purchase writes a fresh slot where the bad one was.
        Save()->coins = 80;
        ASSERT_TRUE(Bank()->BuyUpgrade(UpgradeRow(TEXT("Health"))));
        EXPECT_EQ(ReadBytes(ZE::ToUtf8(Aside[0])), Written);
        Restart();
        EXPECT_EQ(Bank()->GetLevel(UpgradeRow(TEXT("Health"))), 1);
        // The second boot finds a readable slot and sets nothing more aside.
        EXPECT_EQ(ZE::FSaveGameSlots::FindCorruptCopies(TEXT("PiggyBank"), 0).Num(), 1);
    }
}
