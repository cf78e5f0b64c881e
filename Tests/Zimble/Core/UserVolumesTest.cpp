/*
 * Checks how the profile's volume steps and its motion blur switch reach the engine. A test writes
 * fields on the shared UJolletUserSettings, calls ApplyVolumes or ApplyMotionBlur, and reads the
 * result back from the audio device or the console variable. The helpers search the device's mixes
 * and class overrides by asset path. The fixtures supply the world that the volumes are applied
 * to, one with the shipped assets and one with only the files a test writes.
 */
#include "Zimble/Core/ProfileTest.h"

#include "Audio/AudioDevice.h"
#include "Audio/SoundBase.h"
#include "Audio/SoundClass.h"
#include "Audio/SoundMix.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/World.h"
#include "Render/ConsoleManager.h"
#include "Shared/ContentLoaders.h"
#include "UObject/Package.h"

namespace
{
const TCHAR* const MixPath = TEXT("/Game/00-Zimble/01-Core/Audio/SM_UserVolumes.SM_UserVolumes");

FAudioDevice& Device()
{
    return *ZE::GetMainAudioDevice();
}

// Gives null when no override targets the class, so the tests assert on the result before reading
// it. The pointer leads to an entry of the device's list, so it is read before volumes are applied
// again.
const ZE::FSoundMixClassOverride* FindOverride(const TCHAR* ClassPath)
{
    for (const ZE::FSoundMixClassOverride& Override : Device().ZE_GetClassOverrides())
    {
        // The override refers to its class weakly, so the reference is checked before the path is
        // read.
        if (Override.SoundClass.IsValid() && Override.SoundClass->GetPathName().Equals(ClassPath))
        {
            return &Override;
        }
    }
    return nullptr;
}

bool IsMixPushed()
{
    for (const ZE::FPushedSoundMix& Pushed : Device().ZE_GetPushedMixes())
    {
        if (Pushed.Mix.IsValid() && Pushed.Mix->GetPathName().Equals(MixPath))
        {
            return true;
        }
    }
    return false;
}

// The shipped mix and sound classes.
class UserVolumes : public ProfileTest
{
protected:
    void SetUp() override
    {
        ProfileTest::SetUp();
        World = Engine().CreateWorld();
        ASSERT_NE(World, nullptr);
    }

    UWorld* World = nullptr;
};

// Only what each test writes.
class UserVolumesMissingContent : public UserVolumes
{
protected:
    void ConfigureEngine(ZE::FEngineFixtureOptions& Options) override { Options.bTemporaryContentRoot = true; }
};
} // namespace

TEST_F(UserVolumes, VolumesReachTheUserMixOfTheWorld)
{
    UJolletUserSettings* S = UJolletUserSettings::Get();
    S->masterVolume = 5;
    S->musicVolume = 7;
    S->effectsVolume = 8;
    S->interfaceVolume = 0;
    UJolletUserSettings::ApplyVolumes(World);
    EXPECT_TRUE(IsMixPushed());

    struct FCase
    {
        const TCHAR* ClassPath;
        float Volume;
    };
    // A step counts in tenths and is squared, then multiplied by the squared master: music is 0.7²
    // * 0.5² = 0.49 * 0.25 = 0.1225, effects 0.64 * 0.25 = 0.16. An interface step of 0 still
    // needs its override, with volume 0, or the class would keep sounding.
    const FCase Cases[] = {
        {ZimbleAudio::SoundClassMusicPath, 0.49f * 0.25f},
        {ZimbleAudio::SoundClassEffectsPath, 0.64f * 0.25f},
        {ZimbleAudio::SoundClassUIPath, 0.0f},
    };
    for (const FCase& Case : Cases)
    {
        const ZE::FSoundMixClassOverride* Override = FindOverride(Case.ClassPath);
        ASSERT_NE(Override, nullptr) << ZE::ToUtf8(Case.ClassPath);
        EXPECT_FLOAT_EQ(Override->Volume, Case.Volume) << ZE::ToUtf8(Case.ClassPath);
        EXPECT_EQ(Override->Pitch, 1.0f);
        EXPECT_FLOAT_EQ(Override->FadeInTime, 0.08f);
        EXPECT_TRUE(Override->bApplyToChildren);
    }

    // A sound of the effects class plays at its share of the master volume, and follows a change.
    TWeakObjectPtr<USoundClass> EffectsSlot;
    USoundWave* Sound = NewObject<USoundWave>(GetTransientPackage());
    // Long enough for the voice to be still playing when it is looked up after each of the two
    // frames.
    Sound->Duration = 10.0f;
    Sound->SoundClassObject = LoadCachedSoundClass(EffectsSlot, ZimbleAudio::SoundClassEffectsPath);
    UAudioComponent* Voice = UGameplayStatics::SpawnSound2D(World, Sound);
    ASSERT_NE(Voice, nullptr);
    Engine().StepFrame();
    ASSERT_NE(Device().ZE_FindVoice(Voice), nullptr);
    EXPECT_FLOAT_EQ(Device().ZE_FindVoice(Voice)->Volume, 0.16f);

    S->masterVolume = 10;
    UJolletUserSettings::ApplyVolumes(World);
    Engine().StepFrame();
    // With the master at 10 its factor is 1, so the voice that is already playing rises from 0.16
    // to 0.64 without a restart.
    EXPECT_FLOAT_EQ(Device().ZE_FindVoice(Voice)->Volume, 0.64f);
    // Still three: the second call replaced the overrides of the same classes instead of adding to
    // them.
    EXPECT_EQ(Device().ZE_GetClassOverrides().Num(), 3);
    Sound->MarkAsGarbage();
}

TEST_F(UserVolumes, NothingIsPushedWithoutAWorld)
{
    // The world's own start already applied the volumes once.
    const int32 Pushed = Device().ZE_GetPushedMixes().Num();
    const int32 Overrides = Device().ZE_GetClassOverrides().Num();
    UJolletUserSettings::ApplyVolumes(nullptr);
    // The settings object is a valid context object that leads to no world, and must count the
    // same as null.
    UJolletUserSettings::ApplyVolumes(UJolletUserSettings::Get());
    EXPECT_EQ(Device().ZE_GetPushedMixes().Num(), Pushed);
    EXPECT_EQ(Device().ZE_GetClassOverrides().Num(), Overrides);
}

TEST_F(UserVolumesMissingContent, MissingAssetsLeaveOnlyTheirPartUndone)
{
    constexpr const char* SoundClassJson = R"({"class": "/Script/Engine.SoundClass", "properties": {}})";
    ZE::FLogCapture Log(true);
    UJolletUserSettings::ApplyVolumes(World);
    EXPECT_TRUE(Device().ZE_GetPushedMixes().IsEmpty());

    // Assets that appear later are found by the next call.
    ASSERT_TRUE(Engine().WriteContentFile(TEXT("00-Zimble/01-Core/Audio/SM_UserVolumes.json"),
                                          R"({"class": "/Script/Engine.SoundMix", "properties": {}})"));
    // Only music gets a class file, so one override is expected below instead of three.
    ASSERT_TRUE(Engine().WriteContentFile(TEXT("00-Zimble/01-Core/Audio/SC_Music.json"), SoundClassJson));
    UJolletUserSettings::ApplyVolumes(World);
    EXPECT_TRUE(IsMixPushed());
    EXPECT_EQ(Device().ZE_GetClassOverrides().Num(), 1);
    const ZE::FSoundMixClassOverride* Music = FindOverride(ZimbleAudio::SoundClassMusicPath);
    ASSERT_NE(Music, nullptr);
    // The test sets no volumes, so this is the fresh profile: 0.7² for music with a master factor
    // of 1.
    EXPECT_FLOAT_EQ(Music->Volume, 0.49f);
    // Missing assets are an accepted state, so neither call may log a warning or an error about
    // them.
    EXPECT_EQ(Log.Count(ELogVerbosity::Warning) + Log.Count(ELogVerbosity::Error), 0);
}

TEST_F(UserVolumes, MotionBlurSetsItsConsoleVariable)
{
    IConsoleVariable* Quality = IConsoleManager::Get().FindConsoleVariable(TEXT("r.MotionBlurQuality"));
    ASSERT_NE(Quality, nullptr);
    UJolletUserSettings* S = UJolletUserSettings::Get();
    for (const bool bOn : {true, false})
    {
        // Clears the records so that the count of one and entry 0 below belong to this pass alone.
        ZE::FConsoleTestHooks::ResetRecords();
        S->bMotionBlur = bOn;
        S->ApplyMotionBlur();
        ASSERT_EQ(ZE::FConsoleTestHooks::GetSets().Num(), 1);
        EXPECT_TRUE(ZE::FConsoleTestHooks::GetSets()[0].Name.Equals(TEXT("r.MotionBlurQuality"), ESearchCase::IgnoreCase));
        EXPECT_EQ(Quality->GetInt(), bOn ? 4 : 0);
    }
}
