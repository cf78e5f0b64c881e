// The hero passives a hero asset can name; the passive component wires the behaviour of each.
#pragma once

#include "CoreMinimal.h"

UENUM(BlueprintType)
enum class ECharacterPassive : uint8
{
    None = 0,
    HeroOfTheDay = 1,
    StaticCharge = 2,
    CakeSlices = 3,
    IceSkates = 4,
    LastStand = 5,
    Repellent = 6,
    MeltingHeart = 7,
};
