/*
 * Lists the hero passives for reflection, None first, in enum order.
 */
#include "Shared/CharacterPassive.h"

ZE_ENUM(ECharacterPassive, None, HeroOfTheDay, StaticCharge, CakeSlices, IceSkates, LastStand, Repellent, MeltingHeart)
