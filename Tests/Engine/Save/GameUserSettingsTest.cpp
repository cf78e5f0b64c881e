/*
 * Checks the player's graphics and display settings: their defaults, clamping, saving and
 * reloading, and the hook that passes them to console variables. The tests go through the one
 * shared UGameUserSettings object, which reads DefaultGameUserSettings.ini from the project and
 * then GameUserSettings.ini from the user's data directory. Because that object and the config
 * cache outlive a single call, a test that needs the files read afresh uses Reopen, which drops
 * both. The hook is global as well, so the fixture saves it before a test and restores it
 * afterwards.
 */
#include "Save/GameUserSettings.h"
#include "Core/Logging.h"
#include "Engine/Save/SaveTestDirs.h"

#include <gtest/gtest.h>

namespace
{
class GameUserSettings : public SaveTestDirs
{
protected:
    // The console variables install their hook at start-up; tests that replace it put it back.
    void SetUp() override
    {
        SaveTestDirs::SetUp();
        // Taken before the test body can replace the hook, so TearDown has the original to put
        // back.
        InstalledHook = ZE::FGameUserSettingsHooks::ApplyToConsoleVariables;
    }
    void TearDown() override
    {
        // Without this the counting lambda of one test would stay installed for the tests after
        // it.
        ZE::FGameUserSettingsHooks::ApplyToConsoleVariables = InstalledHook;
        SaveTestDirs::TearDown();
    }

    // As a new run of the program would see it.
    UGameUserSettings* Reopen() const
    {
        // Both resets are needed: the first makes GetGameUserSettings build a new object, the
        // second makes that object read the files instead of cached values.
        ZE::FGameUserSettingsHooks::Reset();
        GConfig->ZE_Reset();
        return UGameUserSettings::GetGameUserSettings();
    }

    void (*InstalledHook)(const UGameUserSettings&) = nullptr;
    // Static because the hook is a plain function pointer, and a lambda converted to one cannot
    // capture the fixture.
    static inline int32 Applied = 0;
    static inline int32 AppliedShadowQuality = -1;
};
} // namespace

TEST_F(GameUserSettings, DefaultsWithNoConfig)
{
    UGameUserSettings* Settings = UGameUserSettings::GetGameUserSettings();
    ASSERT_NE(Settings, nullptr);
    // Repeated calls return the same object, so callers share one set of pending changes.
    EXPECT_EQ(UGameUserSettings::GetGameUserSettings(), Settings);
    // The overall level is a number only while the groups agree; the loop below checks that they
    // are all at 3.
    EXPECT_EQ(Settings->GetOverallScalabilityLevel(), 3);
    for (int32 Quality :
         {Settings->GetViewDistanceQuality(), Settings->GetAntiAliasingQuality(), Settings->GetShadowQuality(),
          Settings->GetGlobalIlluminationQuality(), Settings->GetReflectionQuality(), Settings->GetPostProcessingQuality(),
          Settings->GetTextureQuality(), Settings->GetVisualEffectQuality(), Settings->GetFoliageQuality(), Settings->GetShadingQuality()})
    {
        EXPECT_EQ(Quality, 3);
    }
    EXPECT_EQ(Settings->GetScreenResolution(), FIntPoint(1920, 1080));
    EXPECT_EQ(Settings->GetFullscreenMode(), EWindowMode::WindowedFullscreen);
    EXPECT_FALSE(Settings->IsVSyncEnabled());
    EXPECT_EQ(Settings->GetFrameRateLimit(), 0.0f);
    EXPECT_EQ(Settings->GetResolutionScaleNormalized(), 1.0f);

    TArray<FIntPoint> Resolutions;
    EXPECT_TRUE(UGameUserSettings::GetSupportedFullscreenResolutions(Resolutions));
    EXPECT_EQ(Resolutions, (TArray<FIntPoint>{FIntPoint(1280, 720), FIntPoint(1600, 900), FIntPoint(1920, 1080), FIntPoint(2560, 1440),
                                              FIntPoint(3840, 2160)}));
}

TEST_F(GameUserSettings, ApplySettingsSetsConsoleVariablesAndPersists)
{
    // Statics keep their values between runs in one process, so the count has to start over.
    Applied = 0;
    ZE::FGameUserSettingsHooks::ApplyToConsoleVariables = [](const UGameUserSettings& Settings)
    {
        ++Applied;
        AppliedShadowQuality = Settings.GetShadowQuality();
    };
    UGameUserSettings* Settings = UGameUserSettings::GetGameUserSettings();
    Settings->SetShadowQuality(1);
    Settings->SetScreenResolution(FIntPoint(2560, 1440));
    Settings->SetFullscreenMode(EWindowMode::Fullscreen);
    Settings->SetVSyncEnabled(true);
    Settings->SetFrameRateLimit(144.0f);
    Settings->SetResolutionScaleNormalized(0.5f);
    // One call both runs the hook and writes the user file.
    Settings->ApplySettings(false);
    EXPECT_EQ(Applied, 1);
    EXPECT_EQ(AppliedShadowQuality, 1);
    EXPECT_EQ(Listing("data/Config"), (std::vector<std::string>{"GameUserSettings.ini"}));
    EXPECT_TRUE(Listing("project/Config").empty());

    UGameUserSettings* Reopened = Reopen();
    // A different object shows that the values below come from the file and not from the one just
    // edited.
    EXPECT_NE(Reopened, Settings);
    EXPECT_EQ(Reopened->GetShadowQuality(), 1);
    // Shadows are at 1 and the other groups still at 3, so no single level fits and -1 is
    // returned.
    EXPECT_EQ(Reopened->GetOverallScalabilityLevel(), -1);
    EXPECT_EQ(Reopened->GetScreenResolution(), FIntPoint(2560, 1440));
    EXPECT_EQ(Reopened->GetFullscreenMode(), EWindowMode::Fullscreen);
    EXPECT_TRUE(Reopened->IsVSyncEnabled());
    EXPECT_EQ(Reopened->GetFrameRateLimit(), 144.0f);
    EXPECT_FLOAT_EQ(Reopened->GetResolutionScaleNormalized(), 0.5f);
}

TEST_F(GameUserSettings, ScalabilityLevelsClampAndTheBenchmarkGivesThree)
{
    UGameUserSettings* Settings = UGameUserSettings::GetGameUserSettings();
    // Levels are clamped to 0 through 4: 7 becomes 4 and -2 becomes 0.
    Settings->SetOverallScalabilityLevel(7);
    EXPECT_EQ(Settings->GetOverallScalabilityLevel(), 4);
    Settings->SetOverallScalabilityLevel(-2);
    EXPECT_EQ(Settings->GetOverallScalabilityLevel(), 0);
    Settings->SetVisualEffectQuality(2);
    EXPECT_EQ(Settings->GetOverallScalabilityLevel(), -1);

    Settings->RunHardwareBenchmark(10, 1.0f, 1.0f);
    EXPECT_EQ(Settings->GetOverallScalabilityLevel(), 3);
    // Running the benchmark changes the levels in memory; the file appears once the results are
    // applied.
    EXPECT_FALSE(Exists("data/Config/GameUserSettings.ini"));
    Settings->ApplyHardwareBenchmarkResults();
    EXPECT_TRUE(Exists("data/Config/GameUserSettings.ini"));

    float Normalized, Value, Min, Max;
    Settings->SetResolutionScaleNormalized(0.3f);
    Settings->GetResolutionScaleInformationEx(Normalized, Value, Min, Max);
    // The normalised value runs linearly from 50 to 100 percent: 50 + 0.3 * (100 - 50) = 65.
    EXPECT_FLOAT_EQ(Value, 65.0f);
    EXPECT_EQ(Min, 50.0f);
    EXPECT_EQ(Max, 100.0f);
    Settings->SetResolutionScaleNormalized(2.0f);
    EXPECT_EQ(Settings->GetResolutionScaleNormalized(), 1.0f);
}

TEST_F(GameUserSettings, ProjectDefaultsApplyUnderTheUserFile)
{
    Write("project/Config/DefaultGameUserSettings.ini", "[/Script/Engine.GameUserSettings]\nbUseVSync=True\nFrameRateLimit=60\n");
    Write("data/Config/GameUserSettings.ini", "[/Script/Engine.GameUserSettings]\nFrameRateLimit=30\n");
    // Reopened after the files are written, in case the shared object was already built from
    // others.
    UGameUserSettings* Settings = Reopen();
    EXPECT_TRUE(Settings->IsVSyncEnabled());
    // Both files set the limit and the user's 30 wins over the project's 60, while VSync comes
    // from the project alone.
    EXPECT_EQ(Settings->GetFrameRateLimit(), 30.0f);
}

// Numbers the field cannot hold keep the field's value, each with a warning naming the file, the key
// and the value.
TEST_F(GameUserSettings, NumbersTheirFieldCannotHoldKeepTheFieldsValue)
{
    // 2e60 is far beyond a 32-bit integer, and 1e39 is above the largest float, about 3.4e38.
    Write("data/Config/GameUserSettings.ini", "[/Script/Engine.GameUserSettings]\nResolutionSizeX=2e60\nFrameRateLimit=1e39\n");
    ZE::FLogCapture Log(true);
    UGameUserSettings* Settings = Reopen();
    EXPECT_EQ(Settings->GetScreenResolution().X, 1920);
    EXPECT_EQ(Settings->GetFrameRateLimit(), 0.0f);
    EXPECT_TRUE(Log.Contains(ELogVerbosity::Warning,
                             TEXT("GameUserSettings.ini [/Script/Engine.GameUserSettings] ResolutionSizeX: skipped \"2e60\"")));
    EXPECT_TRUE(Log.Contains(ELogVerbosity::Warning, TEXT("FrameRateLimit: skipped \"1e39\", not a 32-bit float")));
}
