/*
 * Registers the card type's enumerators and the card's fields with the reflection system, so both
 * can be handled by name.
 */
#include "Player/UpgradeChoice.h"

#include "Player/StatUpgradeData.h"
#include "Player/WeaponData.h"

ZE_ENUM(EUpgradeChoiceType, NewWeapon, WeaponLevel, Stat, Heal, Coins, Overflow)

ZE_BEGIN_REFLECT_STRUCT(FUpgradeChoice)
ZE_PROPERTY(type)
ZE_PROPERTY(weapon)
ZE_PROPERTY(statUpgrade)
ZE_PROPERTY(newLevel)
ZE_PROPERTY(maxLevel)
ZE_PROPERTY(rarity)
ZE_PROPERTY(levelsGained)
ZE_PROPERTY(statValue)
ZE_PROPERTY(title)
ZE_PROPERTY(description)
ZE_END_REFLECT()
