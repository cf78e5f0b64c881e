#include "Enemies/ItemEffect.h"

ZE_BEGIN_REFLECT(UItemEffect, nullptr, CLASS_Abstract | CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_END_REFLECT()
