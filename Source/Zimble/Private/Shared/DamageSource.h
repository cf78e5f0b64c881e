// The tag every hit on an enemy carries. Weapon damage runs the item effects' outgoing filter,
// pushes the enemy back and raises the hit event; item damage (blasts, charges, item effects)
// does none of these. Burn ticks count as weapon damage.
#pragma once

#include "CoreMinimal.h"

UENUM(BlueprintType)
enum class EDamageSource : uint8
{
    Weapon = 0,
    Item = 1,
};
