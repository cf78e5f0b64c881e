// How a 3-D voice fades with its distance to the listener: the settings struct (also embedded in
// game data) and the asset that wraps it. The audio device evaluates it on every update.
#pragma once

#include "Core/Transform.h"
#include "Core/Vector.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"

enum class EAttenuationDistanceModel : uint8
{
    Linear,
    Logarithmic,
    Inverse,
    LogReverse,
    NaturalSound,
    Custom,
};

namespace EAttenuationShape
{
enum Type : uint8
{
    Sphere,
    Capsule,
    Box,
    Cone,
};
} // namespace EAttenuationShape

struct FSoundAttenuationSettings
{
    GENERATED_BODY(FSoundAttenuationSettings)

    // The volume factor in [0, 1] for a listener at Location and a source at Origin: 1 inside the
    // shape's radius (AttenuationShapeExtents.X, scaled), then a straight ramp to 0 over
    // FalloffDistance. The headless device ramps every distance model and shape this way.
    float Evaluate(const FTransform& Origin, const FVector& Location, float DistanceScale = 1.f) const;

    bool bAttenuate = true;
    bool bSpatialize = true;
    EAttenuationDistanceModel DistanceAlgorithm = EAttenuationDistanceModel::Linear;
    EAttenuationShape::Type AttenuationShape = EAttenuationShape::Sphere;
    FVector AttenuationShapeExtents = FVector(400.0, 0.0, 0.0);
    float ConeOffset = 0.f;
    float FalloffDistance = 3600.f;
    float dBAttenuationAtMax = -60.f;
    // Panning only: inside these radii a voice is heard less from one side.
    float NonSpatializedRadiusStart = 0.f;
    float NonSpatializedRadiusEnd = 0.f;
};

class USoundAttenuation : public UObject
{
public:
    GENERATED_BODY(USoundAttenuation, UObject)
    USoundAttenuation() = default;

    FSoundAttenuationSettings Attenuation;
};
