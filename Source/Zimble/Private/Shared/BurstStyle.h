// How a particle burst moves and fades: chosen by whoever asks for it, simulated by the feedback
// subsystem.
#pragma once

#include "CoreMinimal.h"

UENUM(BlueprintType)
enum class EBurstStyle : uint8
{
    Spark = 0,
    Shard = 1,
    Puff = 2,
    Confetti = 3,
    Sparkle = 4,
};
