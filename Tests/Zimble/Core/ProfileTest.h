// A booted engine whose profile starts from the files on disk, as a new start of the program
// would read them, with helpers to edit and list the user config files.
#pragma once

#include "Core/FileHelper.h"
#include "Core/JolletUserSettings.h"
#include "Core/StringConv.h"
#include "Save/ConfigCacheIni.h"
#include "Testing/EngineTest.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

inline const std::string ProfileSectionHeader = "[/Script/Zimble.JolletUserSettings]\n";

class ProfileTest : public ZE::FEngineTest
{
protected:
    void SetUp() override
    {
        FEngineTest::SetUp();
        ConfigDir = ZE::ToUtf8(Engine().GetDataDir()) + "/Config";
        UserFile = ConfigDir + "/GameUserSettings.ini";
        Restart();
    }

    void TearDown() override
    {
        DropProfile();
        FEngineTest::TearDown();
    }

    // The profile as the next start of the program reads it from disk.
    static UJolletUserSettings* Restart()
    {
        DropProfile();
        GConfig->ZE_Reset();
        return UJolletUserSettings::Get();
    }

    static void DropProfile()
    {
        if (UObject* Profile = UJolletUserSettings::StaticClass()->GetDefaultObject(false))
        {
            Profile->RemoveFromRoot();
            Profile->MarkAsGarbage();
            ZE::PurgeGarbage();
        }
    }

    void WriteUserFile(const std::string& Bytes) const
    {
        std::filesystem::create_directories(ConfigDir);
        ASSERT_TRUE(ZE::FFileUtil::WriteAtomically(ZE::FromUtf8(UserFile), Bytes));
    }

    static std::string ReadFile(const std::string& Path)
    {
        std::string Bytes;
        EXPECT_TRUE(ZE::FFileUtil::ReadFile(ZE::FromUtf8(Path), Bytes)) << Path;
        return Bytes;
    }

    std::vector<std::string> ConfigListing() const
    {
        std::vector<std::string> Names;
        if (std::filesystem::exists(ConfigDir))
        {
            for (const auto& Entry : std::filesystem::directory_iterator(ConfigDir))
            {
                Names.push_back(Entry.path().filename().string());
            }
        }
        std::sort(Names.begin(), Names.end());
        return Names;
    }

    std::string ConfigDir;
    std::string UserFile;
};
