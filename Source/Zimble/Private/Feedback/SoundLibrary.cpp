/*
 * Registers the sound and music entry fields with the reflection system and gives each new library
 * its default distance falloff.
 */
#include "Feedback/SoundLibrary.h"

ZE_BEGIN_REFLECT_STRUCT(FSoundEntry)
ZE_PROPERTY(sound)
ZE_PROPERTY(volume)
ZE_PROPERTY(pitch)
ZE_PROPERTY(pitchVariance)
ZE_PROPERTY(minInterval)
ZE_PROPERTY(fadeOutTime)
ZE_PROPERTY(bSpatialized)
ZE_PROPERTY(distanceScale)
ZE_PROPERTY(bLoop)
ZE_PROPERTY(category)
ZE_PROPERTY(note)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_STRUCT(FMusicEntry)
ZE_PROPERTY(sound)
ZE_PROPERTY(volume)
ZE_PROPERTY(bLoop)
ZE_PROPERTY(fadeInTime)
ZE_PROPERTY(fadeOutTime)
ZE_PROPERTY(note)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(USoundLibrary, nullptr, CLASS_None)
ZE_PROPERTY(sounds)
ZE_PROPERTY(music)
ZE_PROPERTY(spatialAttenuation)
ZE_END_REFLECT()

USoundLibrary::USoundLibrary()
{
    spatialAttenuation.bAttenuate = true;
    spatialAttenuation.bSpatialize = true;
    spatialAttenuation.DistanceAlgorithm = EAttenuationDistanceModel::Linear;
    spatialAttenuation.AttenuationShape = EAttenuationShape::Sphere;
    // A sphere reads only X as its radius. Volume holds to 900 units, then falls linearly over
    // FalloffDistance: half at 2300, silent at 3700.
    spatialAttenuation.AttenuationShapeExtents = FVector(900.0, 0.0, 0.0);
    spatialAttenuation.FalloffDistance = 2800.f;
    // Panning fades out as the listener nears, from 450 units down to none at 150.
    spatialAttenuation.NonSpatializedRadiusStart = 450.f;
    spatialAttenuation.NonSpatializedRadiusEnd = 150.f;
}
