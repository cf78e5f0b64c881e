// Which sound class a played sound goes through, and so which user volume it follows.
// Auto lets the feedback subsystem decide from the cue name.
#pragma once

#include "CoreMinimal.h"

UENUM(BlueprintType)
enum class EZMSoundCategory : uint8
{
    Auto = 0,
    Effects = 1,
    Interface = 2,
    Music = 3,
};
