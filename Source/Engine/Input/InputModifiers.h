// Modifiers reshape a key's raw value before triggers see it: turn a key's X into Y (swizzle),
// flip signs, cut a stick's dead zone, scale. Content puts them on mappings and actions as
// inline objects; the enhanced player input applies them in order every controller tick.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Vector.h"
#include "Input/InputAction.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"

class UEnhancedPlayerInput;

class UInputModifier : public UObject
{
public:
    GENERATED_BODY(UInputModifier, UObject)
    UInputModifier() = default;

    // The value's type stays what it was.
    virtual FInputActionValue ModifyRaw(const UEnhancedPlayerInput* PlayerInput, FInputActionValue CurrentValue, float DeltaTime);
};

enum class EInputAxisSwizzle : uint8
{
    // Swaps X and Y: a key's 1-D value becomes the Y of a 2-D action.
    YXZ,
    ZYX,
    XZY,
    YZX,
    ZXY,
};

class UInputModifierSwizzleAxis : public UInputModifier
{
public:
    GENERATED_BODY(UInputModifierSwizzleAxis, UInputModifier)
    UInputModifierSwizzleAxis() = default;

    FInputActionValue ModifyRaw(const UEnhancedPlayerInput* PlayerInput, FInputActionValue CurrentValue, float DeltaTime) override;

    EInputAxisSwizzle Order = EInputAxisSwizzle::YXZ;
};

class UInputModifierNegate : public UInputModifier
{
public:
    GENERATED_BODY(UInputModifierNegate, UInputModifier)
    UInputModifierNegate() = default;

    FInputActionValue ModifyRaw(const UEnhancedPlayerInput* PlayerInput, FInputActionValue CurrentValue, float DeltaTime) override;

    bool bX = true;
    bool bY = true;
    bool bZ = true;
};

enum class EDeadZoneType : uint8
{
    // Each component on its own.
    Axial,
    // The vector's length (sticks).
    Radial,
    UnscaledRadial,
};

// Values below LowerThreshold read as zero; the rest is rescaled to reach 1 at UpperThreshold.
class UInputModifierDeadZone : public UInputModifier
{
public:
    GENERATED_BODY(UInputModifierDeadZone, UInputModifier)
    UInputModifierDeadZone() = default;

    FInputActionValue ModifyRaw(const UEnhancedPlayerInput* PlayerInput, FInputActionValue CurrentValue, float DeltaTime) override;

    float LowerThreshold = 0.2f;
    float UpperThreshold = 1.f;
    EDeadZoneType Type = EDeadZoneType::Radial;
};

class UInputModifierScalar : public UInputModifier
{
public:
    GENERATED_BODY(UInputModifierScalar, UInputModifier)
    UInputModifierScalar() = default;

    FInputActionValue ModifyRaw(const UEnhancedPlayerInput* PlayerInput, FInputActionValue CurrentValue, float DeltaTime) override;

    FVector Scalar = FVector::OneVector;
};
