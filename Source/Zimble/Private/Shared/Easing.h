// The presentation's one easing step: a value moves a fraction of the way to its target each
// frame and lands on it once close, so a settled value is exactly its target.
#pragma once

#include "CoreMinimal.h"

// Fraction is clamped to 0..1 (a long frame arrives, never overshoots).
inline void EaseTowardSnapping(float& value, float target, float fraction)
{
    value += (target - value) * FMath::Clamp(fraction, 0.f, 1.f);
    if (FMath::Square(target - value) < 1e-8f)
    {
        value = target;
    }
}
