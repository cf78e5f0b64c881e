// The player's video settings: scalability groups, resolution, window mode, vsync, frame limit and
// resolution scale, kept in GameUserSettings.ini. Menus read and change the one object
// GetGameUserSettings gives, then ApplySettings pushes the values to the console variables and saves.
// The headless viewport keeps its size whatever resolution is stored.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/IntPoint.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"

namespace EWindowMode
{
enum Type : int
{
    Fullscreen,
    WindowedFullscreen,
    Windowed,
    NumWindowModes
};

inline Type ConvertIntToWindowMode(int32 InWindowMode)
{
    switch (InWindowMode)
    {
    case 0:
        return Fullscreen;
    case 2:
        return Windowed;
    default:
        return WindowedFullscreen;
    }
}
} // namespace EWindowMode

class UGameUserSettings;

namespace ZE
{
struct FGameUserSettingsHooks
{
    // Sets r.VSync, t.MaxFPS, r.ScreenPercentage and the scalability groups from the settings (filled by
    // the console variables).
    static inline void (*ApplyToConsoleVariables)(const UGameUserSettings& Settings) = nullptr;
    // Drops the object GetGameUserSettings made, so the next call reads the current config afresh.
    static void Reset();
};
} // namespace ZE

UCLASS(config = GameUserSettings, configdonotcheckdefaults)
class UGameUserSettings : public UObject
{
public:
    GENERATED_BODY(UGameUserSettings, UObject)
    UGameUserSettings();

    // One object for the process, made and loaded on first use.
    static UGameUserSettings* GetGameUserSettings();

    // Scalability groups: 0 low .. 3 epic, 4 cinematic; setters clamp.
    void SetViewDistanceQuality(int32 Value);
    int32 GetViewDistanceQuality() const { return ViewDistanceQuality; }
    void SetAntiAliasingQuality(int32 Value);
    int32 GetAntiAliasingQuality() const { return AntiAliasingQuality; }
    void SetShadowQuality(int32 Value);
    int32 GetShadowQuality() const { return ShadowQuality; }
    void SetGlobalIlluminationQuality(int32 Value);
    int32 GetGlobalIlluminationQuality() const { return GlobalIlluminationQuality; }
    void SetReflectionQuality(int32 Value);
    int32 GetReflectionQuality() const { return ReflectionQuality; }
    void SetPostProcessingQuality(int32 Value);
    int32 GetPostProcessingQuality() const { return PostProcessQuality; }
    void SetTextureQuality(int32 Value);
    int32 GetTextureQuality() const { return TextureQuality; }
    void SetVisualEffectQuality(int32 Value);
    int32 GetVisualEffectQuality() const { return EffectsQuality; }
    void SetFoliageQuality(int32 Value);
    int32 GetFoliageQuality() const { return FoliageQuality; }
    void SetShadingQuality(int32 Value);
    int32 GetShadingQuality() const { return ShadingQuality; }
    // Every group at once.
    void SetOverallScalabilityLevel(int32 Value);
    // The level all groups share, or -1 when they differ (a custom mix).
    int32 GetOverallScalabilityLevel() const;

    FIntPoint GetScreenResolution() const;
    void SetScreenResolution(FIntPoint Resolution);
    FIntPoint GetLastConfirmedScreenResolution() const;
    FIntPoint GetDesktopResolution() const;
    // 720p, 900p, 1080p, 1440p and 2160p, smallest first.
    static bool GetSupportedFullscreenResolutions(TArray<FIntPoint>& OutResolutions);

    EWindowMode::Type GetFullscreenMode() const { return EWindowMode::ConvertIntToWindowMode(FullscreenMode); }
    void SetFullscreenMode(EWindowMode::Type InFullscreenMode);
    EWindowMode::Type GetLastConfirmedFullscreenMode() const { return EWindowMode::ConvertIntToWindowMode(LastConfirmedFullscreenMode); }
    // The current resolution and mode become the confirmed ones.
    void ConfirmVideoMode();

    void SetVSyncEnabled(bool bEnable) { bUseVSync = bEnable; }
    bool IsVSyncEnabled() const { return bUseVSync; }

    // Frames per second; 0 is no limit.
    void SetFrameRateLimit(float NewLimit);
    float GetFrameRateLimit() const { return FrameRateLimit; }

    // 0..1 across the screen percentages 50..100.
    void SetResolutionScaleNormalized(float NewScaleNormalized);
    float GetResolutionScaleNormalized() const;
    void GetResolutionScaleInformationEx(float& CurrentScaleNormalized, float& CurrentScaleValue, float& MinScaleValue,
                                         float& MaxScaleValue) const;

    // Console variables, then SaveSettings. Command-line resolution overrides change nothing headless.
    virtual void ApplySettings(bool bCheckForCommandLineOverrides);
    virtual void SaveSettings();
    // Reads the config into this object; bForceReload reads the files from disk again first.
    virtual void LoadSettings(bool bForceReload = false);
    virtual void SetToDefaults();

    // Headless there is nothing to measure: the result is level 3 in every group.
    void RunHardwareBenchmark(int32 WorkScale = 10, float CPUMultiplier = 1.0f, float GPUMultiplier = 1.0f);
    // Pushes the benchmark's levels to the console variables and saves.
    void ApplyHardwareBenchmarkResults();

    static constexpr float MinResolutionScale = 50.0f;
    static constexpr float MaxResolutionScale = 100.0f;

protected:
    // Values in SetToDefaults.
    UPROPERTY(config)
    uint32 ResolutionSizeX;
    UPROPERTY(config)
    uint32 ResolutionSizeY;
    UPROPERTY(config)
    uint32 LastUserConfirmedResolutionSizeX;
    UPROPERTY(config)
    uint32 LastUserConfirmedResolutionSizeY;
    UPROPERTY(config)
    int32 FullscreenMode;
    UPROPERTY(config)
    int32 LastConfirmedFullscreenMode;
    UPROPERTY(config)
    bool bUseVSync;
    UPROPERTY(config)
    float FrameRateLimit;
    // Screen percentage, MinResolutionScale..MaxResolutionScale.
    UPROPERTY(config)
    float ResolutionQuality;
    UPROPERTY(config)
    int32 ViewDistanceQuality;
    UPROPERTY(config)
    int32 AntiAliasingQuality;
    UPROPERTY(config)
    int32 ShadowQuality;
    UPROPERTY(config)
    int32 GlobalIlluminationQuality;
    UPROPERTY(config)
    int32 ReflectionQuality;
    UPROPERTY(config)
    int32 PostProcessQuality;
    UPROPERTY(config)
    int32 TextureQuality;
    UPROPERTY(config)
    int32 EffectsQuality;
    UPROPERTY(config)
    int32 FoliageQuality;
    UPROPERTY(config)
    int32 ShadingQuality;
};
