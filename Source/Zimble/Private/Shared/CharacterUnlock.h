// How a hero is unlocked; the run settings evaluate the rule with the hero's unlock amount.
#pragma once

#include "CoreMinimal.h"

UENUM(BlueprintType)
enum class ECharacterUnlock : uint8
{
    Free = 0,
    BossesDefeated = 1,
    SpicyVictory = 2,
    PadlockSpam = 3,
    Pacifist = 4,
    CandleVictory = 5,
};
