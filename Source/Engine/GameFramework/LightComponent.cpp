/*
 * Registers the light, sky atmosphere and height fog components for reflection and gives
 * directional and sky lights their own starting values. Each block lists the members its own class
 * contributes by name, and these reflected names are what a level file's component overrides use.
 * The three classes marked abstract only supply shared settings to the concrete lights below them.
 */
#include "GameFramework/LightComponent.h"

#include "GameFramework/SkyAtmosphereComponent.h"
#include "UObject/Class.h"

// Repeats the enumerators of ELightUnits by hand, so a unit added to the enum has to be added here
// too.
ZE_ENUM(ELightUnits, Unitless, Candelas, Lumens, EV)

ZE_BEGIN_REFLECT_IN_PACKAGE(ULightComponentBase, "/Script/Engine", nullptr, CLASS_Abstract)
ZE_PROPERTY(Intensity)
ZE_PROPERTY(LightColor)
ZE_PROPERTY(bAffectsWorld)
ZE_PROPERTY(CastShadows)
ZE_PROPERTY(CastStaticShadows)
ZE_PROPERTY(CastDynamicShadows)
ZE_PROPERTY(bAffectTranslucentLighting)
ZE_PROPERTY(IndirectLightingIntensity)
ZE_PROPERTY(VolumetricScatteringIntensity)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(ULightComponent, "/Script/Engine", nullptr, CLASS_Abstract)
ZE_PROPERTY(Temperature)
ZE_PROPERTY(bUseTemperature)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(ULocalLightComponent, "/Script/Engine", nullptr, CLASS_Abstract)
ZE_PROPERTY(AttenuationRadius)
ZE_PROPERTY(IntensityUnits)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UPointLightComponent, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(SourceRadius)
ZE_PROPERTY(SoftSourceRadius)
ZE_PROPERTY(SourceLength)
ZE_PROPERTY(bUseInverseSquaredFalloff)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UDirectionalLightComponent, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(bAtmosphereSunLight)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(USkyLightComponent, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(bRealTimeCapture)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(USkyAtmosphereComponent, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(BottomRadius)
ZE_PROPERTY(AtmosphereHeight)
ZE_PROPERTY(RayleighScatteringScale)
ZE_PROPERTY(MieScatteringScale)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UExponentialHeightFogComponent, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(FogDensity)
ZE_PROPERTY(FogHeightFalloff)
ZE_PROPERTY(FogInscatteringLuminance)
ZE_PROPERTY(StartDistance)
ZE_PROPERTY(bEnableVolumetricFog)
ZE_END_REFLECT()

// Directional and sky lights light the whole level; the engine makes them stationary.
UDirectionalLightComponent::UDirectionalLightComponent()
{
    // Runs after the base class's member initialiser, so it replaces the 3.1415927 set there.
    Intensity = 10.f;
    // An inherited member can't go in this constructor's initialiser list, hence the assignment in
    // the body.
    Mobility = EComponentMobility::Stationary;
}

// Sets its own mobility because it derives straight from ULightComponentBase and shares nothing
// with the directional light's constructor.
USkyLightComponent::USkyLightComponent()
{
    Intensity = 1.f;
    Mobility = EComponentMobility::Stationary;
}
