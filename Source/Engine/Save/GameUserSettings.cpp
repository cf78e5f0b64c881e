/*
 * Keeps the player's video settings in one rooted object that is created, set to defaults and
 * loaded from config on first request. Setters clamp or filter what they are given and change
 * memory only; ApplySettings or ApplyHardwareBenchmarkResults then pushes the values through the
 * console variable hook and saves them. The current and last confirmed video modes are separate
 * fields, joined by ConfirmVideoMode. Values read from config bypass the setters, which is why
 * some getters clamp or convert again.
 */
#include "Save/GameUserSettings.h"

#include "Core/MathUtility.h"
#include "Save/ConfigCacheIni.h"
#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

// CPF_Config on an entry is what brings its field into LoadConfig and SaveConfig.
ZE_BEGIN_REFLECT_IN_PACKAGE(UGameUserSettings, "/Script/Engine", "GameUserSettings", CLASS_None)
ZE_PROPERTY_EX(ResolutionSizeX, CPF_Config, "")
ZE_PROPERTY_EX(ResolutionSizeY, CPF_Config, "")
ZE_PROPERTY_EX(LastUserConfirmedResolutionSizeX, CPF_Config, "")
ZE_PROPERTY_EX(LastUserConfirmedResolutionSizeY, CPF_Config, "")
ZE_PROPERTY_EX(FullscreenMode, CPF_Config, "")
ZE_PROPERTY_EX(LastConfirmedFullscreenMode, CPF_Config, "")
ZE_PROPERTY_EX(bUseVSync, CPF_Config, "")
ZE_PROPERTY_EX(FrameRateLimit, CPF_Config, "")
ZE_PROPERTY_EX(ResolutionQuality, CPF_Config, "")
ZE_PROPERTY_EX(ViewDistanceQuality, CPF_Config, "")
ZE_PROPERTY_EX(AntiAliasingQuality, CPF_Config, "")
ZE_PROPERTY_EX(ShadowQuality, CPF_Config, "")
ZE_PROPERTY_EX(GlobalIlluminationQuality, CPF_Config, "")
ZE_PROPERTY_EX(ReflectionQuality, CPF_Config, "")
ZE_PROPERTY_EX(PostProcessQuality, CPF_Config, "")
ZE_PROPERTY_EX(TextureQuality, CPF_Config, "")
ZE_PROPERTY_EX(EffectsQuality, CPF_Config, "")
ZE_PROPERTY_EX(FoliageQuality, CPF_Config, "")
ZE_PROPERTY_EX(ShadingQuality, CPF_Config, "")
ZE_END_REFLECT()

namespace
{
// Upper bound for the group setters: 9 is stored as 4 and -2 as 0.
constexpr int32 MaxQualityLevel = 4;
constexpr int32 DefaultQualityLevel = 3;

// A plain pointer that the garbage collector does not see as a reference, so the object is rooted
// for as long as it is held here.
UGameUserSettings* GSettingsObject = nullptr;

int32 ClampQuality(int32 Value)
{
    return FMath::Clamp(Value, 0, MaxQualityLevel);
}
} // namespace

void ZE::FGameUserSettingsHooks::Reset()
{
    // With no object made yet there is nothing to drop. Otherwise the root is removed first, since
    // a rooted object would outlive being marked as garbage.
    if (GSettingsObject)
    {
        GSettingsObject->RemoveFromRoot();
        GSettingsObject->MarkAsGarbage();
        GSettingsObject = nullptr;
    }
}

UGameUserSettings::UGameUserSettings()
{
    // The qualified name spells out that a subclass override of SetToDefaults does not run during
    // construction.
    UGameUserSettings::SetToDefaults();
}

UGameUserSettings* UGameUserSettings::GetGameUserSettings()
{
    // IsValid covers both the first call, when the pointer is null, and an object that has since
    // been marked as garbage.
    if (!IsValid(GSettingsObject))
    {
        GSettingsObject = NewObject<UGameUserSettings>(GetTransientPackage(), StaticClass());
        GSettingsObject->AddToRoot();
        // The class defaults may have read another data dir's file; start from the defaults.
        GSettingsObject->SetToDefaults();
        // Loading comes after the defaults, so a key absent from the config keeps its default
        // value.
        GSettingsObject->LoadSettings();
    }
    return GSettingsObject;
}

void UGameUserSettings::SetViewDistanceQuality(int32 Value)
{
    ViewDistanceQuality = ClampQuality(Value);
}

void UGameUserSettings::SetAntiAliasingQuality(int32 Value)
{
    AntiAliasingQuality = ClampQuality(Value);
}

void UGameUserSettings::SetShadowQuality(int32 Value)
{
    ShadowQuality = ClampQuality(Value);
}

void UGameUserSettings::SetGlobalIlluminationQuality(int32 Value)
{
    GlobalIlluminationQuality = ClampQuality(Value);
}

void UGameUserSettings::SetReflectionQuality(int32 Value)
{
    ReflectionQuality = ClampQuality(Value);
}

void UGameUserSettings::SetPostProcessingQuality(int32 Value)
{
    PostProcessQuality = ClampQuality(Value);
}

void UGameUserSettings::SetTextureQuality(int32 Value)
{
    TextureQuality = ClampQuality(Value);
}

void UGameUserSettings::SetVisualEffectQuality(int32 Value)
{
    EffectsQuality = ClampQuality(Value);
}

void UGameUserSettings::SetFoliageQuality(int32 Value)
{
    FoliageQuality = ClampQuality(Value);
}

void UGameUserSettings::SetShadingQuality(int32 Value)
{
    ShadingQuality = ClampQuality(Value);
}

void UGameUserSettings::SetOverallScalabilityLevel(int32 Value)
{
    // Clamped once before the loop, so the groups end up equal: 7 stores 4 everywhere, and
    // GetOverallScalabilityLevel then returns 4.
    const int32 Level = ClampQuality(Value);
    // A new scalability group has to be added here and to the comparison list in
    // GetOverallScalabilityLevel, or the two methods stop agreeing.
    for (int32* Group : {&ViewDistanceQuality, &AntiAliasingQuality, &ShadowQuality, &GlobalIlluminationQuality, &ReflectionQuality,
                         &PostProcessQuality, &TextureQuality, &EffectsQuality, &FoliageQuality, &ShadingQuality})
    {
        *Group = Level;
    }
}

int32 UGameUserSettings::GetOverallScalabilityLevel() const
{
    // ViewDistanceQuality is the value the others are compared with, so it is missing from the
    // list. With shadows at 1 and the rest at 3, the first mismatch returns -1.
    for (int32 Group : {AntiAliasingQuality, ShadowQuality, GlobalIlluminationQuality, ReflectionQuality, PostProcessQuality,
                        TextureQuality, EffectsQuality, FoliageQuality, ShadingQuality})
    {
        if (Group != ViewDistanceQuality)
        {
            return -1;
        }
    }
    return ViewDistanceQuality;
}

FIntPoint UGameUserSettings::GetScreenResolution() const
{
    return FIntPoint(int32(ResolutionSizeX), int32(ResolutionSizeY));
}

void UGameUserSettings::SetScreenResolution(FIntPoint Resolution)
{
    // Both sides must be positive or neither is stored: 1920 by 0 leaves the old resolution whole.
    // The test also guards the unsigned casts, where -1 would become 4294967295.
    if (Resolution.X > 0 && Resolution.Y > 0)
    {
        ResolutionSizeX = uint32(Resolution.X);
        ResolutionSizeY = uint32(Resolution.Y);
    }
}

FIntPoint UGameUserSettings::GetLastConfirmedScreenResolution() const
{
    return FIntPoint(int32(LastUserConfirmedResolutionSizeX), int32(LastUserConfirmedResolutionSizeY));
}

FIntPoint UGameUserSettings::GetDesktopResolution() const
{
    // A fixed size, equal to the default resolution; no display is asked.
    return FIntPoint(1920, 1080);
}

bool UGameUserSettings::GetSupportedFullscreenResolutions(TArray<FIntPoint>& OutResolutions)
{
    // Assignment replaces whatever the caller's array held.
    OutResolutions = {FIntPoint(1280, 720), FIntPoint(1600, 900), FIntPoint(1920, 1080), FIntPoint(2560, 1440), FIntPoint(3840, 2160)};
    return true;
}

void UGameUserSettings::SetFullscreenMode(EWindowMode::Type InFullscreenMode)
{
    // The conversion folds values that are not real modes into WindowedFullscreen, so passing
    // NumWindowModes stores 1 rather than 3.
    FullscreenMode = EWindowMode::ConvertIntToWindowMode(InFullscreenMode);
}

void UGameUserSettings::ConfirmVideoMode()
{
    // Changes this object only; the confirmed values reach the config file with the next
    // SaveSettings.
    LastUserConfirmedResolutionSizeX = ResolutionSizeX;
    LastUserConfirmedResolutionSizeY = ResolutionSizeY;
    LastConfirmedFullscreenMode = FullscreenMode;
}

void UGameUserSettings::SetFrameRateLimit(float NewLimit)
{
    // Negative limits become 0, meaning no limit. NaN does too, because its comparison with 0 is
    // false.
    FrameRateLimit = NewLimit > 0.0f ? NewLimit : 0.0f;
}

void UGameUserSettings::SetResolutionScaleNormalized(float NewScaleNormalized)
{
    // Clamping the input first keeps the result within the scale's bounds: 0.5 gives 75, and 1.7
    // counts as 1 and gives 100.
    ResolutionQuality = FMath::Lerp(MinResolutionScale, MaxResolutionScale, FMath::Clamp(NewScaleNormalized, 0.0f, 1.0f));
}

float UGameUserSettings::GetResolutionScaleNormalized() const
{
    // The inverse of the setter: 75 gives (75 - 50) / 50 = 0.5. The clamp matters for a percentage
    // loaded from config, where 25 would otherwise give -0.5.
    return FMath::Clamp((ResolutionQuality - MinResolutionScale) / (MaxResolutionScale - MinResolutionScale), 0.0f, 1.0f);
}

void UGameUserSettings::GetResolutionScaleInformationEx(float& CurrentScaleNormalized, float& CurrentScaleValue, float& MinScaleValue,
                                                        float& MaxScaleValue) const
{
    CurrentScaleNormalized = GetResolutionScaleNormalized();
    // Clamped like the normalized value, so the two outputs describe the same position even when
    // the stored percentage is out of range.
    CurrentScaleValue = FMath::Clamp(ResolutionQuality, MinResolutionScale, MaxResolutionScale);
    MinScaleValue = MinResolutionScale;
    MaxScaleValue = MaxResolutionScale;
}

void UGameUserSettings::ApplySettings(bool bCheckForCommandLineOverrides)
{
    // The hook is null until the console variables fill it; without it the settings are still
    // saved, just not pushed.
    if (ZE::FGameUserSettingsHooks::ApplyToConsoleVariables)
    {
        ZE::FGameUserSettingsHooks::ApplyToConsoleVariables(*this);
    }
    SaveSettings();
}

void UGameUserSettings::SaveSettings()
{
    SaveConfig();
}

void UGameUserSettings::LoadSettings(bool bForceReload)
{
    if (bForceReload)
    {
        // The cached copy of the file has to go before LoadConfig, or the load would repeat the
        // values already in memory.
        GConfig->Flush(true, GGameUserSettingsIni);
    }
    LoadConfig();
}

void UGameUserSettings::SetToDefaults()
{
    // The confirmed resolution starts equal to the current one, so a caller going back to it has a
    // usable size before ConfirmVideoMode has ever run.
    ResolutionSizeX = LastUserConfirmedResolutionSizeX = 1920;
    ResolutionSizeY = LastUserConfirmedResolutionSizeY = 1080;
    FullscreenMode = LastConfirmedFullscreenMode = EWindowMode::WindowedFullscreen;
    bUseVSync = false;
    FrameRateLimit = 0.0f;
    ResolutionQuality = MaxResolutionScale;
    SetOverallScalabilityLevel(DefaultQualityLevel);
}

void UGameUserSettings::RunHardwareBenchmark(int32 WorkScale, float CPUMultiplier, float GPUMultiplier)
{
    SetOverallScalabilityLevel(DefaultQualityLevel);
}

void UGameUserSettings::ApplyHardwareBenchmarkResults()
{
    if (ZE::FGameUserSettingsHooks::ApplyToConsoleVariables)
    {
        ZE::FGameUserSettingsHooks::ApplyToConsoleVariables(*this);
    }
    SaveSettings();
}
