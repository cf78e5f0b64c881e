// Rumble: the force-feedback effect asset and the per-controller record that
// APlayerController::PlayDynamicForceFeedback and ClientPlayForceFeedback fill. The engine
// loop's force-feedback step (after audio) counts every rumble down once a frame and works out
// the four motors' output. There is no pad: tests read the records and the output.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Name.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"
#include "UObject/WeakObjectPtr.h"

class APlayerController;

typedef uint64 FDynamicForceFeedbackHandle;

namespace EDynamicForceFeedbackAction
{
enum Type : uint8
{
    Start,
    Update,
    Stop,
};
} // namespace EDynamicForceFeedbackAction

// Motor strengths in [0, 1].
struct FForceFeedbackValues
{
    float LeftLarge = 0.f;
    float LeftSmall = 0.f;
    float RightLarge = 0.f;
    float RightSmall = 0.f;

    bool operator==(const FForceFeedbackValues&) const = default;
};

struct FForceFeedbackCurveKey
{
    GENERATED_BODY(FForceFeedbackCurveKey)

    float Time = 0.f;
    float Value = 0.f;
};

// One intensity curve and the motors it drives.
struct FForceFeedbackChannelDetails
{
    GENERATED_BODY(FForceFeedbackChannelDetails)

    // Linear between keys, holding the end values outside them; 0 without keys.
    float Evaluate(float Time) const;

    bool bAffectsLeftLarge = true;
    bool bAffectsLeftSmall = true;
    bool bAffectsRightLarge = true;
    bool bAffectsRightSmall = true;
    TArray<FForceFeedbackCurveKey> Curve;
};

class UForceFeedbackEffect : public UObject
{
public:
    GENERATED_BODY(UForceFeedbackEffect, UObject)
    UForceFeedbackEffect() = default;

    // The last key time over all channels.
    float GetDuration() const;
    // Raises each motor to the channels' value at EvalTime x ValueMultiplier (never lowers it).
    void GetValues(float EvalTime, FForceFeedbackValues& Values, float ValueMultiplier = 1.f) const;

    TArray<FForceFeedbackChannelDetails> ChannelDetails;
};

struct FForceFeedbackParameters
{
    FName Tag;
    bool bLooping = false;
    // Counts on the undilated step instead of the dilated one.
    bool bIgnoreTimeDilation = false;
    bool bPlayWhilePaused = false;
};

namespace ZE
{
struct FDynamicForceFeedbackEntry
{
    FDynamicForceFeedbackHandle Handle = 0;
    float Intensity = 0.f;
    float TimeLeft = 0.f;
    // Started with a negative duration: plays until stopped.
    bool bUntilStopped = false;
    bool bAffectsLeftLarge = true;
    bool bAffectsLeftSmall = true;
    bool bAffectsRightLarge = true;
    bool bAffectsRightSmall = true;
};

struct FActiveForceFeedbackEffect
{
    TWeakObjectPtr<UForceFeedbackEffect> Effect;
    FForceFeedbackParameters Parameters;
    float PlayTime = 0.f;
};

struct FControllerForceFeedback
{
    TWeakObjectPtr<APlayerController> Controller;
    // The local player's controller id (the pad); -1 without a local player.
    int32 ControllerId = -1;
    TArray<FDynamicForceFeedbackEntry> DynamicEntries;
    TArray<FActiveForceFeedbackEffect> Effects;
    // After the last force-feedback step; zero while the game is paused.
    FForceFeedbackValues Output;
    bool bPaused = false;
    // Dynamic starts and effect plays so far.
    int32 NumStarts = 0;
};

class FForceFeedback
{
public:
    // As APlayerController::PlayDynamicForceFeedback: Start makes an entry (or updates the one
    // ActionHandle names) and returns its handle; Update changes a live entry; Stop removes it.
    static FDynamicForceFeedbackHandle PlayDynamic(APlayerController* Controller, float Intensity, float Duration, bool bAffectsLeftLarge,
                                                   bool bAffectsLeftSmall, bool bAffectsRightLarge, bool bAffectsRightSmall,
                                                   EDynamicForceFeedbackAction::Type Action, FDynamicForceFeedbackHandle ActionHandle);
    static void PlayEffect(APlayerController* Controller, UForceFeedbackEffect* Effect, const FForceFeedbackParameters& Parameters);
    // A none tag stops every play of the effect.
    static void StopEffect(APlayerController* Controller, UForceFeedbackEffect* Effect, FName Tag);

    // The loop's step: counts down on DeltaSeconds (undilated); nothing counts while paused.
    static void Update(float DeltaSeconds);
    static const FControllerForceFeedback* Find(const APlayerController* Controller);
    static FForceFeedbackValues GetOutput(const APlayerController* Controller);
    static const TArray<FControllerForceFeedback>& GetAll();
    static void Reset();
};
} // namespace ZE
