// The sky and fog components of a level. Headless they draw nothing; code finds them by class
// (to hide a level's own sky) and their settings are kept.
#pragma once

#include "Core/Color.h"
#include "Core/CoreTypes.h"
#include "GameFramework/SceneComponent.h"
#include "UObject/ObjectMacros.h"

class USkyAtmosphereComponent : public USceneComponent
{
public:
    GENERATED_BODY(USkyAtmosphereComponent, USceneComponent)
    USkyAtmosphereComponent() = default;

    void SetRayleighScatteringScale(float NewValue) { RayleighScatteringScale = NewValue; }
    void SetMieScatteringScale(float NewValue) { MieScatteringScale = NewValue; }

    // Kilometres, as the engine measures the atmosphere.
    float BottomRadius = 6360.f;
    float AtmosphereHeight = 60.f;
    float RayleighScatteringScale = 0.0331f;
    float MieScatteringScale = 0.003996f;
};

class UExponentialHeightFogComponent : public USceneComponent
{
public:
    GENERATED_BODY(UExponentialHeightFogComponent, USceneComponent)
    UExponentialHeightFogComponent() = default;

    void SetFogDensity(float Value) { FogDensity = Value; }
    void SetFogHeightFalloff(float Value) { FogHeightFalloff = Value; }
    void SetFogInscatteringColor(FLinearColor Value) { FogInscatteringLuminance = Value; }
    void SetStartDistance(float Value) { StartDistance = Value; }
    void SetVolumetricFog(bool bNewValue) { bEnableVolumetricFog = bNewValue; }

    float FogDensity = 0.02f;
    float FogHeightFalloff = 0.2f;
    FLinearColor FogInscatteringLuminance = FLinearColor(0.447f, 0.638f, 1.f, 1.f);
    float StartDistance = 0.f;
    bool bEnableVolumetricFog = false;
};
