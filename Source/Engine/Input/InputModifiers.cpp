/*
 * Implements the steps that reshape an input value, and registers their settings for reflection.
 * Each ModifyRaw takes the value by copy, computes a new vector from its three components and
 * wraps it in the original value type. None of them keeps state between calls or reads the player
 * input or the frame time, so the result depends only on the value and the modifier's own
 * settings.
 */
#include "Input/InputModifiers.h"

#include "Core/MathUtility.h"
#include "UObject/Class.h"
#include "UObject/ReflectionBuilder.h"

ZE_ENUM(EInputAxisSwizzle, YXZ, ZYX, XZY, YZX, ZXY)
ZE_ENUM(EDeadZoneType, Axial, Radial, UnscaledRadial)

ZE_BEGIN_REFLECT(UInputModifier, nullptr, CLASS_Abstract | CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UInputModifierSwizzleAxis, nullptr, CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_PROPERTY(Order)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UInputModifierNegate, nullptr, CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_PROPERTY(bX)
ZE_PROPERTY(bY)
ZE_PROPERTY(bZ)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UInputModifierDeadZone, nullptr, CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_PROPERTY(LowerThreshold)
ZE_PROPERTY(UpperThreshold)
ZE_PROPERTY(Type)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UInputModifierScalar, nullptr, CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_PROPERTY(Scalar)
ZE_END_REFLECT()

FInputActionValue UInputModifier::ModifyRaw(const UEnhancedPlayerInput* PlayerInput, FInputActionValue CurrentValue, float DeltaTime)
{
    // The base passes the value through, so a subclass that does not override this has no effect.
    return CurrentValue;
}

FInputActionValue UInputModifierSwizzleAxis::ModifyRaw(const UEnhancedPlayerInput* PlayerInput, FInputActionValue CurrentValue,
                                                       float DeltaTime)
{
    const FVector V = CurrentValue.Value;
    FVector Out = V;
    // Each name lists the source of the new X, Y and Z in turn. With YZX, (1, 2, 3) becomes (2, 3,
    // 1); with YXZ, a key's (1, 0, 0) becomes (0, 1, 0).
    switch (Order)
    {
    case EInputAxisSwizzle::YXZ:
        Out = FVector(V.Y, V.X, V.Z);
        break;
    case EInputAxisSwizzle::ZYX:
        Out = FVector(V.Z, V.Y, V.X);
        break;
    case EInputAxisSwizzle::XZY:
        Out = FVector(V.X, V.Z, V.Y);
        break;
    case EInputAxisSwizzle::YZX:
        Out = FVector(V.Y, V.Z, V.X);
        break;
    case EInputAxisSwizzle::ZXY:
        Out = FVector(V.Z, V.X, V.Y);
        break;
    }
    return FInputActionValue(CurrentValue.GetValueType(), Out);
}

FInputActionValue UInputModifierNegate::ModifyRaw(const UEnhancedPlayerInput* PlayerInput, FInputActionValue CurrentValue, float DeltaTime)
{
    const FVector V = CurrentValue.Value;
    return FInputActionValue(CurrentValue.GetValueType(), FVector(bX ? -V.X : V.X, bY ? -V.Y : V.Y, bZ ? -V.Z : V.Z));
}

FInputActionValue UInputModifierDeadZone::ModifyRaw(const UEnhancedPlayerInput* PlayerInput, FInputActionValue CurrentValue,
                                                    float DeltaTime)
{
    const EInputActionValueType ValueType = CurrentValue.GetValueType();
    // An on/off value has no range to rescale, so it passes unchanged.
    if (ValueType == EInputActionValueType::Boolean)
    {
        return CurrentValue;
    }
    const double Lower = LowerThreshold;
    // Keeps Upper above Lower, so that Rescale does not divide by zero when the two thresholds are
    // equal.
    const double Upper = FMath::Max(double(UpperThreshold), Lower + UE_SMALL_NUMBER);
    const FVector V = CurrentValue.Value;
    // With thresholds 0.2 and 1, an amount of 0.6 gives 0.5. An amount of 0.1 would come out
    // negative and is clamped to 0, and anything past Upper gives 1.
    auto Rescale = [Lower, Upper](double Amount) { return FMath::Clamp((Amount - Lower) / (Upper - Lower), 0.0, 1.0); };
    FVector Out = FVector::ZeroVector;
    switch (Type)
    {
    case EDeadZoneType::Axial:
        // Works on the magnitude and puts the sign back, so -0.6 becomes -0.5. Each axis has its
        // own dead zone, so a small sideways drift is removed even while the other axis is far
        // out.
        Out.X = FMath::Sign(V.X) * Rescale(FMath::Abs(V.X));
        Out.Y = FMath::Sign(V.Y) * Rescale(FMath::Abs(V.Y));
        Out.Z = FMath::Sign(V.Z) * Rescale(FMath::Abs(V.Z));
        break;
    case EDeadZoneType::Radial:
        if (V.Size() > Lower)
        {
            // Scales the length and keeps the direction: (0.36, 0.48, 0) has length 0.6, which
            // rescales to 0.5 and gives (0.3, 0.4, 0).
            Out = V.GetSafeNormal() * Rescale(V.Size());
        }
        break;
    case EDeadZoneType::UnscaledRadial:
        if (V.Size() > Lower)
        {
            // Caps the length at Upper without rescaling. A length of 0.6 stays 0.6, so the output
            // jumps from zero to just over Lower at the edge of the dead zone.
            Out = V.GetSafeNormal() * FMath::Min(V.Size(), Upper);
        }
        break;
    }
    return FInputActionValue(ValueType, Out);
}

FInputActionValue UInputModifierScalar::ModifyRaw(const UEnhancedPlayerInput* PlayerInput, FInputActionValue CurrentValue, float DeltaTime)
{
    const FVector V = CurrentValue.Value;
    // Multiplies component by component, so a zero in Scalar mutes that axis and a negative number
    // flips it.
    return FInputActionValue(CurrentValue.GetValueType(), FVector(V.X * Scalar.X, V.Y * Scalar.Y, V.Z * Scalar.Z));
}
