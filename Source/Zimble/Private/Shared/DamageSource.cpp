/*
 * Passes the two damage tags to ZE_ENUM, in enum order.
 */
#include "Shared/DamageSource.h"

ZE_ENUM(EDamageSource, Weapon, Item)
