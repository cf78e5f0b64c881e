// The per-world settings actor, spawned first into every world: time dilation and its bounds,
// and the frame-time clamp. Level files may name a subclass and set its properties.
#pragma once

#include "GameFramework/Actor.h"

class AWorldSettings : public AActor
{
public:
    GENERATED_BODY(AWorldSettings, AActor)
    AWorldSettings();

    // Clamped to [MinGlobalTimeDilation, MaxGlobalTimeDilation]; returns the value kept.
    virtual float SetTimeDilation(float NewTimeDilation);
    // The dilation the world applies this frame (clamped).
    virtual float GetEffectiveTimeDilation() const;
    // The dilated delta, with the undilated step capped at MaxUndilatedFrameTime.
    virtual float FixupDeltaSeconds(float DeltaSeconds, float RealDeltaSeconds) const;

    // Begins play on every actor of the world not begun yet, then marks the world as in play.
    // The world calls it from BeginPlay; a game mode's StartPlay may call it first.
    virtual void NotifyBeginPlay();

    float TimeDilation = 1.f;
    float MinGlobalTimeDilation = 0.0001f;
    float MaxGlobalTimeDilation = 20.f;
    float MaxUndilatedFrameTime = 0.4f;
};
