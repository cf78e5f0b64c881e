/*
 * Registers the sound mix asset and its per-class adjustments for reflection; the file holds no
 * mixing logic.
 */
#include "Audio/SoundMix.h"

#include "Audio/SoundClass.h"
#include "UObject/Class.h"

ZE_BEGIN_REFLECT_STRUCT(FSoundClassAdjuster)
ZE_PROPERTY(SoundClassObject)
ZE_PROPERTY(VolumeAdjuster)
ZE_PROPERTY(PitchAdjuster)
ZE_PROPERTY(bApplyToChildren)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(USoundMix, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(SoundClassEffects)
ZE_END_REFLECT()
