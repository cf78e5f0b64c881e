/*
 * Implements the value type that carries input through modifiers and triggers, and the per-action
 * record of the last evaluation. Values are always stored as a three-component vector plus a type
 * tag, and the constructor, conversion and addition here all pass through one truncation step that
 * zeroes the components the type lacks.
 */
#include "Input/InputAction.h"

#include "Input/InputModifiers.h"
#include "UObject/Class.h"
#include "UObject/ReflectionBuilder.h"

ZE_ENUM(EInputActionValueType, Boolean, Axis1D, Axis2D, Axis3D)
ZE_ENUM(EInputActionAccumulationBehavior, TakeHighestAbsoluteValue, Cumulative)

ZE_BEGIN_REFLECT_STRUCT(FInputActionValue)
ZE_PROPERTY(Value)
ZE_PROPERTY(ValueType)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UInputAction, nullptr, CLASS_None)
ZE_PROPERTY(ActionDescription)
ZE_PROPERTY(bConsumeInput)
ZE_PROPERTY(bTriggerWhenPaused)
ZE_PROPERTY(ValueType)
ZE_PROPERTY(AccumulationBehavior)
ZE_PROPERTY(Triggers)
ZE_PROPERTY(Modifiers)
ZE_END_REFLECT()

namespace
{
// Boolean keeps X as it is rather than rounding to 0 or 1, and a Boolean or Axis1D built from (0,
// 1, 0) becomes zero.
FVector Truncate(EInputActionValueType Type, FVector V)
{
    switch (Type)
    {
    case EInputActionValueType::Boolean:
    case EInputActionValueType::Axis1D:
        return FVector(V.X, 0.0, 0.0);
    case EInputActionValueType::Axis2D:
        return FVector(V.X, V.Y, 0.0);
    case EInputActionValueType::Axis3D:
        break;
    }
    return V;
}
} // namespace

FInputActionValue::FInputActionValue(EInputActionValueType InValueType, FVector InValue)
    : Value(Truncate(InValueType, InValue)), ValueType(InValueType)
{
}

float FInputActionValue::GetMagnitudeSq() const
{
    return float(Value.SizeSquared());
}

float FInputActionValue::GetMagnitude() const
{
    return float(Value.Size());
}

// Narrowing cannot be undone: an Axis2D of (3, 4, 0) has magnitude 5, turns into (3, 0, 0) as
// Axis1D, and stays that way when converted back.
void FInputActionValue::ConvertToType(EInputActionValueType NewType)
{
    Value = Truncate(NewType, Value);
    ValueType = NewType;
}

FString FInputActionValue::ToString() const
{
    switch (ValueType)
    {
    case EInputActionValueType::Boolean:
        return IsNonZero() ? FString(TEXT("true")) : FString(TEXT("false"));
    case EInputActionValueType::Axis1D:
        return FString::Printf(TEXT("%3.3f"), Value.X);
    case EInputActionValueType::Axis2D:
        return FString::Printf(TEXT("X=%3.3f Y=%3.3f"), Value.X, Value.Y);
    case EInputActionValueType::Axis3D:
        break;
    }
    return FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), Value.X, Value.Y, Value.Z);
}

FInputActionValue FInputActionValue::operator+(const FInputActionValue& Other) const
{
    FInputActionValue Sum = *this;
    Sum += Other;
    return Sum;
}

FInputActionValue& FInputActionValue::operator+=(const FInputActionValue& Other)
{
    // The wider type wins, so a 1-D value added to a 2-D one keeps the Y.
    if (uint8(Other.ValueType) > uint8(ValueType))
    {
        // Relies on the enumerators being declared from narrowest to widest.
        ValueType = Other.ValueType;
    }
    // Axis1D (1, 0, 0) plus Axis2D (0.5, 2, 0) gives Axis2D (1.5, 2, 0). Nothing is clamped, so
    // two true Booleans sum to an X of 2.
    Value = Truncate(ValueType, Value + Other.Value);
    return *this;
}

// A null action leaves the default value, a Boolean zero.
FInputActionInstance::FInputActionInstance(const UInputAction* InSourceAction) : SourceAction(InSourceAction)
{
    if (SourceAction)
    {
        Value = FInputActionValue(SourceAction->ValueType, FVector::ZeroVector);
    }
}

// With several bits in Event, one match is enough.
bool FInputActionInstance::ZE_HasEvent(ETriggerEvent Event) const
{
    return EnumHasAnyFlags(TriggerEvent, Event);
}
