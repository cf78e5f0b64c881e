/*
 * Registers the attenuation types for reflection and computes the volume factor of a source from
 * its distance to the listener.
 */
#include "Audio/SoundAttenuation.h"

#include "Core/MathUtility.h"
#include "UObject/Class.h"

ZE_ENUM(EAttenuationDistanceModel, Linear, Logarithmic, Inverse, LogReverse, NaturalSound, Custom)
ZE_ENUM(EAttenuationShape::Type, Sphere, Capsule, Box, Cone)

ZE_BEGIN_REFLECT_STRUCT(FSoundAttenuationSettings)
ZE_PROPERTY(bAttenuate)
ZE_PROPERTY(bSpatialize)
ZE_PROPERTY(DistanceAlgorithm)
ZE_PROPERTY(AttenuationShape)
ZE_PROPERTY(AttenuationShapeExtents)
ZE_PROPERTY(ConeOffset)
ZE_PROPERTY(FalloffDistance)
ZE_PROPERTY(dBAttenuationAtMax)
ZE_PROPERTY(NonSpatializedRadiusStart)
ZE_PROPERTY(NonSpatializedRadiusEnd)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(USoundAttenuation, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(Attenuation)
ZE_END_REFLECT()

float FSoundAttenuationSettings::Evaluate(const FTransform& Origin, const FVector& Location, float DistanceScale) const
{
    // A negative scale, radius or falloff counts as zero. The scale stretches the radius and the
    // falloff alike.
    const double Scale = FMath::Max(double(DistanceScale), 0.0);
    const double Radius = FMath::Max(AttenuationShapeExtents.X, 0.0) * Scale;
    const double Falloff = FMath::Max(double(FalloffDistance), 0.0) * Scale;
    const double Beyond = FVector::Distance(Origin.GetLocation(), Location) - Radius;
    if (Beyond <= 0.0)
    {
        return 1.f;
    }
    // Without a falloff the edge is hard, and leaving here also avoids dividing by zero.
    if (Falloff <= 0.0)
    {
        return 0.f;
    }
    // With the default radius 400 and falloff 3600, a distance of 2200 is 1800 beyond the radius
    // and gives 0.5.
    return float(FMath::Clamp(1.0 - Beyond / Falloff, 0.0, 1.0));
}
