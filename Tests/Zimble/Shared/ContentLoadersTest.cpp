/*
 * Checks two cached asset loaders against small JSON assets that the tests write into a temporary
 * content root. Both tests share the fixture below, and the order inside them matters: the sound
 * class is asked for before its file exists and again afterwards, and the icon misses come after a
 * load that worked.
 */
#include "Shared/ContentLoaders.h"

#include "Audio/SoundClass.h"
#include "Core/Logging.h"
#include "Render/Texture.h"
#include "Testing/EngineTest.h"

#include <gtest/gtest.h>

namespace
{
constexpr const char* SoundClassJson = R"({"class": "/Script/Engine.SoundClass", "properties": {}})";
constexpr const char* TextureJson = R"({"class": "/Script/Engine.Texture2D", "properties": {"SizeX": 32, "SizeY": 32}})";

class ContentLoaders : public ZE::FEngineTest
{
protected:
    void ConfigureEngine(ZE::FEngineFixtureOptions& Options) override { Options.bTemporaryContentRoot = true; }
};
} // namespace

TEST_F(ContentLoaders, ASoundClassSlotLoadsOnceAndKeepsWhatItHolds)
{
    const TCHAR* const First = TEXT("/Game/Audio/SC_First.SC_First");
    const TCHAR* const Second = TEXT("/Game/Audio/SC_Second.SC_Second");
    TWeakObjectPtr<USoundClass> Slot;
    // No file exists yet, so the load fails and the slot stays empty. The same call succeeds below
    // once the file is written, so a failure is not remembered.
    EXPECT_EQ(LoadCachedSoundClass(Slot, First), nullptr);
    EXPECT_FALSE(Slot.IsValid());

    ASSERT_TRUE(Engine().WriteContentFile(TEXT("Audio/SC_First.json"), SoundClassJson));
    ASSERT_TRUE(Engine().WriteContentFile(TEXT("Audio/SC_Second.json"), SoundClassJson));
    USoundClass* Loaded = LoadCachedSoundClass(Slot, First);
    ASSERT_NE(Loaded, nullptr);
    EXPECT_TRUE(Loaded->GetPathName().Equals(First));
    // The slot is a weak pointer and keeps nothing alive; the root flag is what protects the
    // object from garbage collection.
    EXPECT_TRUE(Loaded->IsRooted());
    EXPECT_EQ(Slot.Get(), Loaded);
    // A held slot is not loaded again, whatever path comes with it.
    EXPECT_EQ(LoadCachedSoundClass(Slot, Second), Loaded);
}

TEST_F(ContentLoaders, IconsLoadByNameAndAnythingElseGivesNull)
{
    ASSERT_TRUE(Engine().WriteContentFile(TEXT("00-Zimble/03-Assets/UI/Icons/T_Icon_Skull.json"), TextureJson));
    // The file exists under a valid icon name but holds a sound class, so asking for Bell tests
    // the type check rather than a missing file.
    ASSERT_TRUE(Engine().WriteContentFile(TEXT("00-Zimble/03-Assets/UI/Icons/T_Icon_Bell.json"), SoundClassJson));
    UTexture2D* Skull = MakeIconPath(TEXT("Skull"));
    ASSERT_NE(Skull, nullptr);
    EXPECT_TRUE(Skull->GetPathName().Equals(TEXT("/Game/00-Zimble/03-Assets/UI/Icons/T_Icon_Skull.T_Icon_Skull")));
    EXPECT_EQ(MakeIconPath(FName("Skull")), Skull);

    ZE::FLogCapture Log(true);
    EXPECT_EQ(MakeIconPath(TEXT("Crown")), nullptr);
    EXPECT_EQ(MakeIconPath(TEXT("Bell")), nullptr);
    EXPECT_EQ(MakeIconPath(static_cast<const TCHAR*>(nullptr)), nullptr);
    EXPECT_EQ(MakeIconPath(NAME_None), nullptr);
    EXPECT_EQ(Log.Count(ELogVerbosity::Warning) + Log.Count(ELogVerbosity::Error), 0);
}
