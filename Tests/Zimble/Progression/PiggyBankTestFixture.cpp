/*
 * Gives each test a temporary data dir of its own and boots the player fixture on it. Restart()
 * cycles only the base fixture, so the dir and its slot file survive until TearDown(). The lookups
 * ask the running game instance on each call and therefore stay valid after a restart.
 */
#include "PiggyBankTestFixture.h"

#include "Core/FileHelper.h"
#include "Core/JolletUserSettings.h"
#include "Core/StringConv.h"
#include "GameFramework/GameInstance.h"
#include "Save/SaveGameSlots.h"

#include <cstdlib>
#include <filesystem>

void FPiggyBankTest::SetUp()
{
    char Template[] = "/tmp/zimble-piggybank-XXXXXX";
    // mkdtemp() fills in the name in place, which is why Template is a writable array.
    ASSERT_NE(::mkdtemp(Template), nullptr);
    // Must be set before the base setup, where ConfigureEngine() passes it to the engine.
    DataDir = ZE::FromUtf8(Template);
    FPlayerTest::SetUp();
    ProfileAchievements = UJolletUserSettings::Get()->achievements;
}

void FPiggyBankTest::TearDown()
{
    UJolletUserSettings::Get()->achievements = ProfileAchievements;
    FPlayerTest::TearDown();
    // Last, once the engine that uses the dir is down.
    std::filesystem::remove_all(ZE::ToUtf8(DataDir));
}

void FPiggyBankTest::Restart()
{
    // Both point into the world that is about to end.
    Player = nullptr;
    Traversal = nullptr;
    // The base versions by name: this class's own TearDown() would delete the data dir.
    FPlayerTest::TearDown();
    FPlayerTest::SetUp();
}

UPiggyBankSubsystem* FPiggyBankTest::Bank() const
{
    return UGameInstance::GetSubsystem<UPiggyBankSubsystem>(Fixture->GetGameInstance());
}

UPiggyBankSaveGame* FPiggyBankTest::Save() const
{
    return Bank() ? Bank()->save.Get() : nullptr;
}

int32 FPiggyBankTest::UpgradeRow(FName Id)
{
    // Gives -1 for an unknown id, a row the bank refuses.
    return UPiggyBankSubsystem::GetBonusDefinitions().IndexOfByPredicate([Id](const FPiggyBankUpgrade& Row) { return Row.id == Id; });
}

int32 FPiggyBankTest::ItemRow(const TCHAR* ItemId)
{
    return UPiggyBankSubsystem::GetItemUnlocks().IndexOfByPredicate([ItemId](const FPiggyBankItemUnlock& Row)
                                                                    { return Row.itemId.Equals(ItemId); });
}

std::string FPiggyBankTest::SlotFile() const
{
    return ZE::ToUtf8(ZE::FSaveGameSlots::GetSlotFilePath(UPiggyBankSubsystem::SlotName, UPiggyBankSubsystem::UserIndex));
}

std::string FPiggyBankTest::ReadBytes(const std::string& Path)
{
    std::string Bytes;
    // EXPECT, since ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(ZE::FFileUtil::ReadFile(ZE::FromUtf8(Path), Bytes)) << Path;
    return Bytes;
}
