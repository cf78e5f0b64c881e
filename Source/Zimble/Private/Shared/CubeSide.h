// The six faces of the cube. Every per-face table in the game is indexed by it.
#pragma once

#include "CoreMinimal.h"

UENUM(BlueprintType)
enum class ECubeSide : uint8
{
    Top = 0,
    Bottom = 1,
    North = 2,
    South = 3,
    East = 4,
    West = 5,
    Count = 6 UMETA(Hidden),
};

// Per-face tables are sized by this.
constexpr int32 NumCubeSides = static_cast<int32>(ECubeSide::Count);
