/*
 * Defines the reflection block of UWeaponData, whose constructor and level cap are inline.
 */
#include "Player/WeaponData.h"

ZE_BEGIN_REFLECT(UWeaponData, nullptr, CLASS_None)
ZE_END_REFLECT()
