// Fixed rules of the enemies that the spawning, movement and drawing code share: the colour-tier
// tables and the random helpers of their rolls.
#pragma once

#include "CoreMinimal.h"

namespace EnemyRules
{
// Colour tiers 0 normal, 1 purple, 2 red.
constexpr float TierHealthFactor[3] = {1.f, 4.f, 9.f};
constexpr float TierContactFactor[3] = {1.f, 1.6f, 2.4f};
constexpr float TierSpeedFactor[3] = {1.f, 1.18f, 1.36f};
constexpr float TierScaleFactor[3] = {1.f, 1.12f, 1.25f};
inline const FLinearColor TierGlow[3] = {FLinearColor(0.f, 0.f, 0.f, 1.f), FLinearColor(0.62f, 0.12f, 1.f, 1.f),
                                         FLinearColor(1.f, 0.06f, 0.06f, 1.f)};

// Ability states.
constexpr uint8 AbilityIdle = 0;
constexpr uint8 AbilityWindup = 1;
constexpr uint8 AbilityActive = 2;
constexpr uint8 AbilityRecovery = 3;

// Uniform in [0, 1].
inline float Roll()
{
    return FMath::FRand();
}

inline FVector2D RandomDirection()
{
    const double Angle = Roll() * 2.0 * PI;
    return FVector2D(FMath::Cos(Angle), FMath::Sin(Angle));
}

// Degrees.
inline float HeadingOf(const FVector2D& Direction)
{
    return float(FMath::RadiansToDegrees(FMath::Atan2(Direction.Y, Direction.X)));
}
// Turned counter-clockwise by that many degrees.
inline FVector2D Rotated(const FVector2D& Vector, double Degrees)
{
    // No turn is common (a turn already made): a zero is its own sine.
    const double Radians = FMath::DegreesToRadians(Degrees);
    const double Sin = Radians == 0.0 ? Radians : FMath::Sin(Radians);
    const double Cos = Radians == 0.0 ? 1.0 : FMath::Cos(Radians);
    return FVector2D(Vector.X * Cos - Vector.Y * Sin, Vector.X * Sin + Vector.Y * Cos);
}
} // namespace EnemyRules
