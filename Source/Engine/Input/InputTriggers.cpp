/*
 * Decides trigger states by comparing a value's magnitude with a threshold, both now and at the
 * previous evaluation. ZE_Evaluate is the way in: it runs the class's own UpdateState, then stores
 * the magnitude that WasActuated reads next time. Press and release are changes between those two
 * readings, so a trigger instance must follow one value and be evaluated once per step.
 */
#include "Input/InputTriggers.h"

#include "Input/InputAction.h"
#include "UObject/Class.h"
#include "UObject/ReflectionBuilder.h"

ZE_ENUM(ETriggerEvent, None, Triggered, Started, Ongoing, Canceled, Completed)
ZE_ENUM(ETriggerState, None, Ongoing, Triggered)
ZE_ENUM(ETriggerType, Explicit, Implicit, Blocker)

// Inline objects in content: each mapping gets its own copy.
ZE_BEGIN_REFLECT(UInputTrigger, nullptr, CLASS_Abstract | CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_PROPERTY(ActuationThreshold)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UInputTriggerDown, nullptr, CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UInputTriggerPressed, nullptr, CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UInputTriggerReleased, nullptr, CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_END_REFLECT()

ETriggerState UInputTrigger::ZE_Evaluate(const UEnhancedPlayerInput* PlayerInput, const FInputActionValue& ModifiedValue, float DeltaTime)
{
    // Must run before the store below. Otherwise WasActuated would see the new value, and neither
    // Pressed nor Released could fire.
    const ETriggerState State = UpdateState(PlayerInput, ModifiedValue, DeltaTime);
    LastValueMagnitude = ModifiedValue.GetMagnitude();
    return State;
}

bool UInputTrigger::IsActuated(const FInputActionValue& ForValue) const
{
    // The threshold itself counts: at 0.5, a magnitude of 0.5 is actuated and 0.49 is not.
    return ForValue.GetMagnitude() >= ActuationThreshold;
}

ETriggerState UInputTrigger::UpdateState(const UEnhancedPlayerInput* PlayerInput, const FInputActionValue& ModifiedValue, float DeltaTime)
{
    return IsActuated(ModifiedValue) ? ETriggerState::Triggered : ETriggerState::None;
}

ETriggerState UInputTriggerDown::UpdateState(const UEnhancedPlayerInput* PlayerInput, const FInputActionValue& ModifiedValue,
                                             float DeltaTime)
{
    return IsActuated(ModifiedValue) ? ETriggerState::Triggered : ETriggerState::None;
}

ETriggerState UInputTriggerPressed::UpdateState(const UEnhancedPlayerInput* PlayerInput, const FInputActionValue& ModifiedValue,
                                                float DeltaTime)
{
    // With threshold 0.5, readings of 0, 0.8 and 0.9 fire at 0.8 only.
    return IsActuated(ModifiedValue) && !WasActuated() ? ETriggerState::Triggered : ETriggerState::None;
}

ETriggerState UInputTriggerReleased::UpdateState(const UEnhancedPlayerInput* PlayerInput, const FInputActionValue& ModifiedValue,
                                                 float DeltaTime)
{
    if (IsActuated(ModifiedValue))
    {
        return ETriggerState::Ongoing;
    }
    // Readings of 0.8 then 0.2 fire here; another 0.2 gives None, since the stored magnitude is
    // then below the threshold.
    return WasActuated() ? ETriggerState::Triggered : ETriggerState::None;
}
