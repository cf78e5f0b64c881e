// Triggers decide when an action fires from its (modified) value: held, just pressed, just
// released. Content puts them on actions and mappings as inline objects; the enhanced player
// input keeps its own copies per player, since triggers remember the last value.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Templates.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"

struct FInputActionValue;
class UEnhancedPlayerInput;

// What bound functions ask for. Several can happen in one evaluation (Started with Triggered).
enum class ETriggerEvent : uint8
{
    None = 0,
    Triggered = 1 << 0,
    Started = 1 << 1,
    Ongoing = 1 << 2,
    Canceled = 1 << 3,
    Completed = 1 << 4,
};
ENUM_CLASS_FLAGS(ETriggerEvent)

enum class ETriggerState : uint8
{
    None,
    // Actuating, but the trigger's condition is not met yet.
    Ongoing,
    Triggered,
};

enum class ETriggerType : uint8
{
    // At least one explicit trigger must fire.
    Explicit,
    // Every implicit trigger must fire.
    Implicit,
    // Firing blocks the action.
    Blocker,
};

class UInputTrigger : public UObject
{
public:
    GENERATED_BODY(UInputTrigger, UObject)
    UInputTrigger() = default;

    virtual ETriggerType GetTriggerType() const { return ETriggerType::Explicit; }
    // Called once per evaluation; keeps LastValue for the next.
    ETriggerState ZE_Evaluate(const UEnhancedPlayerInput* PlayerInput, const FInputActionValue& ModifiedValue, float DeltaTime);
    bool IsActuated(const FInputActionValue& ForValue) const;

    // The magnitude from which a value counts as actuated.
    float ActuationThreshold = 0.5f;
    // The value at the previous evaluation, as its magnitude.
    float LastValueMagnitude = 0.f;

protected:
    virtual ETriggerState UpdateState(const UEnhancedPlayerInput* PlayerInput, const FInputActionValue& ModifiedValue, float DeltaTime);
    bool WasActuated() const { return LastValueMagnitude >= ActuationThreshold; }
};

// Fires every evaluation the value is actuated.
class UInputTriggerDown : public UInputTrigger
{
public:
    GENERATED_BODY(UInputTriggerDown, UInputTrigger)
    UInputTriggerDown() = default;

protected:
    ETriggerState UpdateState(const UEnhancedPlayerInput* PlayerInput, const FInputActionValue& ModifiedValue, float DeltaTime) override;
};

// Fires once, on the evaluation the value becomes actuated.
class UInputTriggerPressed : public UInputTrigger
{
public:
    GENERATED_BODY(UInputTriggerPressed, UInputTrigger)
    UInputTriggerPressed() = default;

protected:
    ETriggerState UpdateState(const UEnhancedPlayerInput* PlayerInput, const FInputActionValue& ModifiedValue, float DeltaTime) override;
};

// Ongoing while actuated; fires once, on the evaluation the value stops being actuated.
class UInputTriggerReleased : public UInputTrigger
{
public:
    GENERATED_BODY(UInputTriggerReleased, UInputTrigger)
    UInputTriggerReleased() = default;

protected:
    ETriggerState UpdateState(const UEnhancedPlayerInput* PlayerInput, const FInputActionValue& ModifiedValue, float DeltaTime) override;
};
