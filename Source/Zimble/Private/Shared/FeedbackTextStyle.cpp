/*
 * Passes the seven text style names to ZE_ENUM, in enum order.
 */
#include "Shared/FeedbackTextStyle.h"

ZE_ENUM(EFeedbackTextStyle, Damage, DamageBig, PlayerDamage, Heal, Coin, Word, Shout)
