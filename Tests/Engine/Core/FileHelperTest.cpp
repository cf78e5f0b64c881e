/*
 * Tests the file helpers against the real disk, inside a temporary folder that SetUp creates and
 * TearDown deletes with all its content. Paths are built under Root by Path, while Listing and
 * Read inspect the outcome, Listing through the standard library and not the code under test. The
 * tests cover atomic writes, failed writes, moving damaged files aside, text encodings and raw
 * bytes.
 */
#include "Core/FileHelper.h"
#include "Core/Logging.h"
#include "Core/Paths.h"
#include "Core/StringConv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
class FileHelper : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in place, so this has to be a writable array and
        // not a string literal.
        char Template[] = "/tmp/zimble-filehelper-XXXXXX";
        ASSERT_NE(::mkdtemp(Template), nullptr);
        Root = Template;
    }
    void TearDown() override { std::filesystem::remove_all(Root); }

    FString Path(const char* Relative) const { return ZE::FromUtf8(Root + "/" + Relative); }

    std::vector<std::string> Listing(const char* Relative = "") const
    {
        std::vector<std::string> Names;
        for (const auto& Entry : std::filesystem::directory_iterator(Root + "/" + Relative))
        {
            Names.push_back(Entry.path().filename().string());
        }
        // directory_iterator gives entries in no set order, so they are sorted to compare with a
        // fixed list.
        std::sort(Names.begin(), Names.end());
        return Names;
    }

    std::string Read(const FString& File) const
    {
        std::string Bytes;
        EXPECT_TRUE(ZE::FFileUtil::ReadFile(File, Bytes));
        return Bytes;
    }

    std::string Root;
};
} // namespace

TEST_F(FileHelper, AtomicWriteCreatesFoldersReplacesAndLeavesNoTemporary)
{
    const FString Slot = Path("SaveGames/slot.sav");
    ASSERT_TRUE(ZE::FFileUtil::WriteAtomically(Slot, "first"));
    ASSERT_TRUE(ZE::FFileUtil::WriteAtomically(Slot, "second"));
    EXPECT_EQ(Read(Slot), "second");
    // An exact listing also proves that no temporary file stays beside the target.
    EXPECT_EQ(Listing("SaveGames"), (std::vector<std::string>{"slot.sav"}));
}

TEST_F(FileHelper, FailedWriteKeepsWhatWasThere)
{
    ZE::FLogCapture Log(true);
    // A folder in the way makes the final rename fail.
    const FString Blocked = Path("blocked");
    ASSERT_TRUE(ZE::FFileUtil::MakeDirectoryTree(Blocked / u"inside"));
    EXPECT_FALSE(ZE::FFileUtil::WriteAtomically(Blocked, "data"));
    EXPECT_TRUE(FPaths::DirectoryExists(Blocked / u"inside"));
    // The failed rename must clean up after itself, so the folder is still the only entry.
    EXPECT_EQ(Listing(), (std::vector<std::string>{"blocked"}));

    // A file where a folder should be makes the write fail before anything is created.
    ASSERT_TRUE(ZE::FFileUtil::WriteAtomically(Path("file"), "keep"));
    EXPECT_FALSE(ZE::FFileUtil::WriteAtomically(Path("file/child.txt"), "x"));
    EXPECT_EQ(Read(Path("file")), "keep");
    // The two refused writes account for the two warnings.
    EXPECT_EQ(Log.Count(ELogVerbosity::Warning), 2);
}

TEST_F(FileHelper, MoveAsideTakesTheFirstFreeNumber)
{
    const FString Broken = Path("slot.sav");
    ASSERT_TRUE(ZE::FFileUtil::WriteAtomically(Broken, "{oops"));
    const FString First = ZE::FFileUtil::MoveAside(Broken);
    EXPECT_EQ(ZE::ToUtf8(First), Root + "/slot.sav.corrupt.1");
    EXPECT_FALSE(FPaths::FileExists(Broken));
    EXPECT_EQ(Read(First), "{oops");

    ASSERT_TRUE(ZE::FFileUtil::WriteAtomically(Broken, "{again"));
    // Number 1 is taken by the earlier move and 2 by this file, so the next free number is 3.
    ASSERT_TRUE(ZE::FFileUtil::WriteAtomically(Path("slot.sav.corrupt.2"), "taken"));
    const FString Third = ZE::FFileUtil::MoveAside(Broken);
    EXPECT_EQ(ZE::ToUtf8(Third), Root + "/slot.sav.corrupt.3");
    EXPECT_EQ(Read(Path("slot.sav.corrupt.2")), "taken");
    EXPECT_EQ(Read(Third), "{again");

    // With nothing to move, the empty path is the sign of failure.
    EXPECT_TRUE(ZE::FFileUtil::MoveAside(Path("missing.sav")).IsEmpty());
}

TEST_F(FileHelper, StringsRoundTripAsUtf8AndLoadWithByteOrderMarks)
{
    const FString File = Path("Config/Game.ini");
    const FString Text(u"[Section]\ntitle=Gâteau à l'œuf\n");
    ASSERT_TRUE(FFileHelper::SaveStringToFile(Text, *File));
    EXPECT_EQ(Read(File), "[Section]\ntitle=Gâteau à l'œuf\n");
    FString Loaded;
    ASSERT_TRUE(FFileHelper::LoadFileToString(Loaded, *File));
    EXPECT_TRUE(Loaded.Equals(Text));

    // The first three bytes are the UTF-8 byte order mark; it must be stripped, leaving one
    // character.
    ASSERT_TRUE(ZE::FFileUtil::WriteAtomically(Path("bom8.txt"), "\xEF\xBB\xBFé"));
    ASSERT_TRUE(FFileHelper::LoadFileToString(Loaded, *Path("bom8.txt")));
    EXPECT_TRUE(Loaded.Equals(u"é"));
    ASSERT_TRUE(FFileHelper::SaveStringToFile(FString(u"œ!"), *Path("bom16.txt"), FFileHelper::EEncodingOptions::ForceUnicode));
    ASSERT_TRUE(FFileHelper::LoadFileToString(Loaded, *Path("bom16.txt")));
    EXPECT_TRUE(Loaded.Equals(u"œ!"));

    TArray<FString> Lines;
    ASSERT_TRUE(FFileHelper::LoadFileToStringArray(Lines, *File));
    // The newline at the end of the text does not produce an empty third line.
    ASSERT_EQ(Lines.Num(), 2);
    EXPECT_TRUE(Lines[1].Equals(u"title=Gâteau à l'œuf"));

    EXPECT_FALSE(FFileHelper::LoadFileToString(Loaded, *Path("nope.txt")));
    EXPECT_FALSE(FFileHelper::LoadFileToString(Loaded, *Path("Config")));
}

TEST_F(FileHelper, BytesRoundTrip)
{
    TArray<uint8> Bytes;
    // Covers each byte value, among them zero and the line-ending bytes, so any text conversion
    // would change the data.
    for (int32 I = 0; I < 256; ++I)
    {
        Bytes.Add(uint8(I));
    }
    ASSERT_TRUE(FFileHelper::SaveArrayToFile(Bytes, *Path("bin/all.bytes")));
    TArray<uint8> Loaded;
    ASSERT_TRUE(FFileHelper::LoadFileToArray(Loaded, *Path("bin/all.bytes")));
    EXPECT_EQ(Loaded, Bytes);
    EXPECT_FALSE(FFileHelper::LoadFileToArray(Loaded, *Path("bin/none")));
    EXPECT_TRUE(ZE::FFileUtil::DeleteFile(Path("bin/all.bytes")));
    EXPECT_FALSE(FPaths::FileExists(Path("bin/all.bytes")));
}
