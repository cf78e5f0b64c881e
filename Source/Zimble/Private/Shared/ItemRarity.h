// The loot tiers: chests, the merchant, the scrapper, the HUD and every item screen colour and
// name an item by its tier.
#pragma once

#include "Core/Color.h"
#include "CoreMinimal.h"

UENUM(BlueprintType)
enum class EItemRarity : uint8
{
    Common = 0,
    Uncommon = 1,
    Rare = 2,
    Epic = 3,
    Legendary = 4,
    Count = 5,
};

// Any value outside Uncommon to Legendary (Count included) reads as Common.
FLinearColor GetRarityColor(EItemRarity rarity);
FText GetRarityName(EItemRarity rarity);
