// How rare an item, a level-up card, a chest or a weapon is: shared by items, cards, chests, shops,
// the scrapper and the weapon data.
#pragma once

#include "CoreMinimal.h"

UENUM(BlueprintType)
enum class EItemRarity : uint8
{
    Common = 0,
    Uncommon = 1,
    Rare = 2,
    Epic = 3,
    Legendary = 4,
};
