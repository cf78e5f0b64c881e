/*
 * Exposes both fields of the face point to the reflection macros.
 */
#include "Shared/FacePoint.h"

ZE_BEGIN_REFLECT_STRUCT(FFacePoint)
ZE_PROPERTY(face)
ZE_PROPERTY(position)
ZE_END_REFLECT()
