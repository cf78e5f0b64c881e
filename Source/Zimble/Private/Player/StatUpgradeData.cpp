/*
 * Registers the stat card's fields with the reflection system, with no parent data.
 */
#include "Player/StatUpgradeData.h"

#include "Render/Texture.h"

ZE_BEGIN_REFLECT(UStatUpgradeData, nullptr, CLASS_None)
ZE_PROPERTY(displayName)
ZE_PROPERTY(description)
ZE_PROPERTY(icon)
ZE_PROPERTY(stat)
ZE_PROPERTY(mode)
ZE_PROPERTY(value)
ZE_PROPERTY(maxStacks)
ZE_END_REFLECT()
