// The statistics the hero's gear can change, and how a change combines with the others. Every
// per-stat table is indexed by EPlayerStat; the stats component computes the final values.
#pragma once

#include "CoreMinimal.h"

UENUM(BlueprintType)
enum class EPlayerStat : uint8
{
    MaxHealth = 0,
    HealthRegen = 1,
    Armor = 2,
    MoveSpeed = 3,
    Damage = 4,
    AttackSpeed = 5,
    Area = 6,
    ProjectileCount = 7,
    ProjectileSpeed = 8,
    MagnetRadius = 9,
    ExperienceGain = 10,
    Luck = 11,
    ChainJumps = 12,
    Count = 13 UMETA(Hidden),
};

// Any byte other than 0 counts as Multiplicative.
UENUM(BlueprintType)
enum class EStatModifierMode : uint8
{
    Additive = 0,
    Multiplicative = 1,
};

inline constexpr int32 NumPlayerStats = static_cast<int32>(EPlayerStat::Count);

inline bool IsMultiplicative(EStatModifierMode mode)
{
    return static_cast<uint8>(mode) != 0;
}
