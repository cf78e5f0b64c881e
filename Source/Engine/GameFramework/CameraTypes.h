// The view a camera hands to the camera manager each frame (FMinimalViewInfo) and the post
// process settings it carries. Camera components fill them in GetCameraView; the camera manager
// keeps the result for projection, the renderer and tests.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Core/Vector4.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"

class UObject;

namespace ECameraProjectionMode
{
enum Type : uint8
{
    Perspective,
    Orthographic,
};
}

struct FWeightedBlendable
{
    GENERATED_BODY(FWeightedBlendable)

    float Weight = -1.f;
    TObjectPtr<UObject> Object;

    FWeightedBlendable() = default;
    FWeightedBlendable(float InWeight, UObject* InObject) : Weight(InWeight), Object(InObject) {}
};

struct FWeightedBlendables
{
    GENERATED_BODY(FWeightedBlendables)

    TArray<FWeightedBlendable> Array;
};

// Only the settings the game drives; the renderer applies them, tests read them back.
struct FPostProcessSettings
{
    GENERATED_BODY(FPostProcessSettings)

    bool bOverride_ColorSaturation = false;
    bool bOverride_ColorContrast = false;
    bool bOverride_VignetteIntensity = false;

    FVector4 ColorSaturation = FVector4(1.0, 1.0, 1.0, 1.0);
    FVector4 ColorContrast = FVector4(1.0, 1.0, 1.0, 1.0);
    float VignetteIntensity = 0.4f;

    FWeightedBlendables WeightedBlendables;

    void AddBlendable(UObject* InBlendableObject, float InWeight)
    {
        WeightedBlendables.Array.Add(FWeightedBlendable(InWeight, InBlendableObject));
    }
    void RemoveBlendable(UObject* InBlendableObject);
};

struct FMinimalViewInfo
{
    GENERATED_BODY(FMinimalViewInfo)

    FVector Location = FVector::ZeroVector;
    FRotator Rotation = FRotator::ZeroRotator;
    // Horizontal, in degrees.
    float FOV = 90.f;
    float DesiredFOV = 90.f;
    float OrthoWidth = 512.f;
    float AspectRatio = 1.77777779f;
    bool bConstrainAspectRatio = false;
    ECameraProjectionMode::Type ProjectionMode = ECameraProjectionMode::Perspective;
    float PostProcessBlendWeight = 0.f;
    FPostProcessSettings PostProcessSettings;

    bool Equals(const FMinimalViewInfo& Other) const;
    // Location, rotation, FOV and aspect lerped; post process from whichever side weighs more.
    void BlendViewInfo(const FMinimalViewInfo& Other, float OtherWeight);
};
