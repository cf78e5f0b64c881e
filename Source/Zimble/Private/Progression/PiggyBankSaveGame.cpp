/*
 * Registers the balance, levels, lifetime total and purchases for reflection.
 */
#include "Progression/PiggyBankSaveGame.h"

ZE_BEGIN_REFLECT(UPiggyBankSaveGame, nullptr, CLASS_None)
ZE_PROPERTY(coins)
ZE_PROPERTY(levels)
ZE_PROPERTY(lifetimeCoins)
ZE_PROPERTY(boughtItems)
ZE_END_REFLECT()
