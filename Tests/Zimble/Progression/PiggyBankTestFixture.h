// The piggy bank's world: the hero's world (a cube and a hero to spawn) on a data dir that
// outlives a restart of the program, so a test can leave a slot on disk and boot on it again.
// The profile's achievements are given back at the end.
#pragma once

#include "Progression/PiggyBankSaveGame.h"
#include "Progression/PiggyBankSubsystem.h"
#include "Zimble/Player/PlayerTestFixture.h"

#include <string>

class FPiggyBankTest : public FPlayerTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    void ConfigureEngine(ZE::FEngineFixtureOptions& Options) override { Options.DataDir = DataDir; }

    // Ends the program and starts it again on the same data dir; the world is a new one.
    void Restart();
    UPiggyBankSubsystem* Bank() const;
    UPiggyBankSaveGame* Save() const;
    static int32 UpgradeRow(FName Id);
    static int32 ItemRow(const TCHAR* ItemId);
    // "<data>/SaveGames/PiggyBank.sav".
    std::string SlotFile() const;
    static std::string ReadBytes(const std::string& Path);

    FString DataDir;
    TArray<FName> ProfileAchievements;
};
