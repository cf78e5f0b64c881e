#include "Player/SpecialAbility.h"

ZE_BEGIN_REFLECT(USpecialAbility, nullptr, CLASS_Abstract | CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_END_REFLECT()
