// How a floating text looks: chosen by whoever raises it, drawn by the HUD's floating-text layer.
#pragma once

#include "CoreMinimal.h"

UENUM(BlueprintType)
enum class EFeedbackTextStyle : uint8
{
    Damage = 0,
    DamageBig = 1,
    PlayerDamage = 2,
    Heal = 3,
    Coin = 4,
    Word = 5,
    Shout = 6,
};
