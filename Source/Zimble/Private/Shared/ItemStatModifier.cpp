/*
 * Exposes the modifier's three fields to reflection, in declaration order.
 */
#include "Shared/ItemStatModifier.h"

ZE_BEGIN_REFLECT_STRUCT(FItemStatModifier)
ZE_PROPERTY(stat)
ZE_PROPERTY(mode)
ZE_PROPERTY(value)
ZE_END_REFLECT()
