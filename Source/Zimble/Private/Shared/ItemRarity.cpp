#include "Shared/ItemRarity.h"

ZE_ENUM(EItemRarity, Common, Uncommon, Rare, Epic, Legendary)
