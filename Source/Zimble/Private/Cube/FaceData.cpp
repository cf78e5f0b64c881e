/*
 * Registers the face asset type for reflection, with no properties listed.
 */
#include "Cube/FaceData.h"

ZE_BEGIN_REFLECT(UFaceData, nullptr, CLASS_None)
ZE_END_REFLECT()
