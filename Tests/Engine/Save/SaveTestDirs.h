// A temporary project dir (Config/) and data dir (SaveGames/, Config/) per test, with config
// forgotten on both sides so nothing leaks between tests.
#pragma once

#include "Core/FileHelper.h"
#include "Core/Paths.h"
#include "Core/StringConv.h"
#include "Save/ConfigCacheIni.h"
#include "Save/GameUserSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Each test gets its own root folder. SetUp points the engine's path hooks at two folders under it
// and then clears the config cache and user settings; TearDown undoes this in reverse order and
// deletes the tree last. The helpers take paths relative to the root, so a test can plant or
// inspect a file without asking the engine where it lies.
class SaveTestDirs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array.
        char Template[] = "/tmp/zimble-save-XXXXXX";
        ASSERT_NE(::mkdtemp(Template), nullptr);
        Root = Template;
        std::filesystem::create_directories(Root + "/project/Config");
        std::filesystem::create_directories(Root + "/data");
        ZE::FPathHooks::SetProjectDir(ZE::FromUtf8(Root + "/project"));
        ZE::FPathHooks::SetDataDir(ZE::FromUtf8(Root + "/data"));
        GConfig->ZE_Reset();
        ZE::FGameUserSettingsHooks::Reset();
    }

    void TearDown() override
    {
        ZE::FGameUserSettingsHooks::Reset();
        GConfig->ZE_Reset();
        ZE::FPathHooks::Reset();
        std::filesystem::remove_all(Root);
    }

    // Relative to the temporary root: "project/Config/DefaultGame.ini", "data/SaveGames/Run.sav".
    std::string PathOf(const std::string& Relative) const { return Root + "/" + Relative; }

    // The assertion needs a void function, and when it fails it leaves only this helper, not the
    // calling test.
    void Write(const std::string& Relative, const std::string& Bytes) const
    {
        ASSERT_TRUE(ZE::FFileUtil::WriteAtomically(ZE::FromUtf8(PathOf(Relative)), Bytes));
    }

    std::string Read(const std::string& Relative) const
    {
        std::string Bytes;
        EXPECT_TRUE(ZE::FFileUtil::ReadFile(ZE::FromUtf8(PathOf(Relative)), Bytes)) << Relative;
        return Bytes;
    }

    bool Exists(const std::string& Relative) const { return std::filesystem::exists(PathOf(Relative)); }

    // A missing folder gives an empty list. Names are sorted because directory_iterator promises
    // no order.
    std::vector<std::string> Listing(const std::string& Relative) const
    {
        std::vector<std::string> Names;
        if (std::filesystem::is_directory(PathOf(Relative)))
        {
            for (const auto& Entry : std::filesystem::directory_iterator(PathOf(Relative)))
            {
                Names.push_back(Entry.path().filename().string());
            }
        }
        std::sort(Names.begin(), Names.end());
        return Names;
    }

    std::string Root;
};
