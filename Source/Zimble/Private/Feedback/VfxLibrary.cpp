/*
 * Registers the effect entry and its cue table with the reflection system.
 */
#include "Feedback/VfxLibrary.h"

ZE_BEGIN_REFLECT_STRUCT(FVfxEntry)
ZE_PROPERTY(system)
ZE_PROPERTY(scale)
ZE_PROPERTY(note)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UVfxLibrary, nullptr, CLASS_None)
ZE_PROPERTY(effects)
ZE_END_REFLECT()
