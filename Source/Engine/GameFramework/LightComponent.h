// Light components: point, directional and sky lights. Headless nothing is lit; the settings
// game code gives (intensity and its units, colour, radius, shadows) are kept for the software
// renderer and for tests, and the classes let code tell a level's lights apart.
#pragma once

#include "Core/Color.h"
#include "Core/CoreTypes.h"
#include "GameFramework/SceneComponent.h"
#include "UObject/ObjectMacros.h"

// Says how a local light's Intensity is to be read; the number itself carries no unit.
enum class ELightUnits : uint8
{
    Unitless,
    Candelas,
    Lumens,
    EV,
};

// Holds what every light has in common, sky lights included. The setters here and in the derived
// classes only store the value: nothing is clamped, converted to another unit or announced, so a
// reader has to look at the fields again to see a change.
class ULightComponentBase : public USceneComponent
{
public:
    GENERATED_BODY(ULightComponentBase, USceneComponent)
    ULightComponentBase() = default;

    void SetCastShadows(bool bNewValue) { CastShadows = bNewValue; }
    void SetAffectTranslucentLighting(bool bNewValue) { bAffectTranslucentLighting = bNewValue; }
    // The colour in linear space.
    FLinearColor GetLightColor() const { return FLinearColor(LightColor); }

    // Point lights start with this value; the directional and sky light constructors overwrite it.
    float Intensity = 3.1415927f;
    FColor LightColor = FColor(255, 255, 255, 255);
    bool bAffectsWorld = true;
    bool CastShadows = true;
    bool CastStaticShadows = true;
    bool CastDynamicShadows = true;
    bool bAffectTranslucentLighting = true;
    float IndirectLightingIntensity = 1.f;
    float VolumetricScatteringIntensity = 1.f;
};

// Adds colour temperature and the intensity and colour setters for lights other than the sky
// light, which branches off one level higher.
class ULightComponent : public ULightComponentBase
{
public:
    GENERATED_BODY(ULightComponent, ULightComponentBase)
    ULightComponent() = default;

    void SetIntensity(float NewIntensity) { Intensity = NewIntensity; }
    // bSRGB: the colour is stored through the sRGB curve (as an 8-bit colour picked on screen).
    void SetLightColor(FLinearColor NewLightColor, bool bSRGB = true) { LightColor = NewLightColor.ToFColor(bSRGB); }
    // Stores the bytes exactly as given, with no curve applied, unlike SetLightColor.
    void SetLightFColor(FColor NewLightColor) { LightColor = NewLightColor; }
    // Does not switch temperature on; bUseTemperature is a separate flag, and the value is kept
    // while that flag is false.
    void SetTemperature(float NewTemperature) { Temperature = NewTemperature; }
    void SetUseTemperature(bool bNewUseTemperature) { bUseTemperature = bNewUseTemperature; }
    void SetIndirectLightingIntensity(float NewIntensity) { IndirectLightingIntensity = NewIntensity; }
    void SetVolumetricScatteringIntensity(float NewIntensity) { VolumetricScatteringIntensity = NewIntensity; }

    float Temperature = 6500.f;
    bool bUseTemperature = false;
};

// Adds a reach and a choice of units, which directional and sky lights do without.
class ULocalLightComponent : public ULightComponent
{
public:
    GENERATED_BODY(ULocalLightComponent, ULightComponent)
    ULocalLightComponent() = default;

    void SetAttenuationRadius(float NewRadius) { AttenuationRadius = NewRadius; }
    // Changes the unit only. An Intensity of 5000 set as Lumens is still 5000 after a switch to
    // Candelas, so callers set both.
    void SetIntensityUnits(ELightUnits NewIntensityUnits) { IntensityUnits = NewIntensityUnits; }

    float AttenuationRadius = 1000.f;
    ELightUnits IntensityUnits = ELightUnits::Unitless;
};

class UPointLightComponent : public ULocalLightComponent
{
public:
    GENERATED_BODY(UPointLightComponent, ULocalLightComponent)
    UPointLightComponent() = default;

    void SetSourceRadius(float Value) { SourceRadius = Value; }
    void SetSoftSourceRadius(float Value) { SoftSourceRadius = Value; }
    void SetSourceLength(float Value) { SourceLength = Value; }

    float SourceRadius = 0.f;
    float SoftSourceRadius = 0.f;
    float SourceLength = 0.f;
    // Has no setter; code writes it directly or through its reflected name.
    bool bUseInverseSquaredFalloff = true;
};

class UDirectionalLightComponent : public ULightComponent
{
public:
    GENERATED_BODY(UDirectionalLightComponent, ULightComponent)
    UDirectionalLightComponent();

    void SetAtmosphereSunLight(bool bNewValue) { bAtmosphereSunLight = bNewValue; }

    bool bAtmosphereSunLight = true;
};

// Lacks temperature and the setters of ULightComponent, so code that handles every light has to
// work with ULightComponentBase.
class USkyLightComponent : public ULightComponentBase
{
public:
    GENERATED_BODY(USkyLightComponent, ULightComponentBase)
    USkyLightComponent();

    void SetIntensity(float NewIntensity) { Intensity = NewIntensity; }
    // Always goes through the sRGB curve, with no flag to skip it: a linear 0.5 is stored as about
    // 188 of 255, not 128.
    void SetLightColor(FLinearColor NewLightColor) { LightColor = NewLightColor.ToFColor(true); }
    // Nothing to capture headless; counted for tests.
    void RecaptureSky() { ++ZE_RecaptureCount; }

    bool bRealTimeCapture = false;
    // Goes up by one per RecaptureSky call and is left out of the reflected properties.
    int32 ZE_RecaptureCount = 0;
};
