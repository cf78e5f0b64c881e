// Input actions: content assets naming what the player does (move, dash), with the value type
// their mappings produce. The enhanced player input evaluates them each controller tick and
// hands bound functions an FInputActionValue or the whole FInputActionInstance.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/MathUtility.h"
#include "Core/Text.h"
#include "Core/Vector.h"
#include "Core/Vector2D.h"
#include "Input/InputTriggers.h"
#include "UObject/DataAsset.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"

#include <type_traits>

class UInputModifier;

enum class EInputActionValueType : uint8
{
    Boolean,
    Axis1D,
    Axis2D,
    Axis3D,
};

// How the values of several mappings of one action combine.
enum class EInputActionAccumulationBehavior : uint8
{
    // Per component, the value of largest magnitude (ties: the first mapping).
    TakeHighestAbsoluteValue,
    Cumulative,
};

struct FInputActionValue
{
    GENERATED_BODY(FInputActionValue)

    FInputActionValue() = default;
    FInputActionValue(bool bInValue) : Value(bInValue ? 1.0 : 0.0, 0.0, 0.0), ValueType(EInputActionValueType::Boolean) {}
    FInputActionValue(float InValue) : Value(InValue, 0.0, 0.0), ValueType(EInputActionValueType::Axis1D) {}
    FInputActionValue(FVector2D InValue) : Value(InValue.X, InValue.Y, 0.0), ValueType(EInputActionValueType::Axis2D) {}
    FInputActionValue(FVector InValue) : Value(InValue), ValueType(EInputActionValueType::Axis3D) {}
    // Components beyond the type's dimension are dropped.
    FInputActionValue(EInputActionValueType InValueType, FVector InValue);

    template <class T> T Get() const
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            return IsNonZero();
        }
        else if constexpr (std::is_same_v<T, float>)
        {
            return float(Value.X);
        }
        else if constexpr (std::is_same_v<T, FVector2D>)
        {
            return FVector2D(Value.X, Value.Y);
        }
        else
        {
            static_assert(std::is_same_v<T, FVector>, "FInputActionValue::Get takes bool, float, FVector2D or FVector");
            return Value;
        }
    }

    bool IsNonZero(float Tolerance = UE_KINDA_SMALL_NUMBER) const { return Value.SizeSquared() >= double(Tolerance) * Tolerance; }
    float GetMagnitudeSq() const;
    float GetMagnitude() const;
    EInputActionValueType GetValueType() const { return ValueType; }
    // Changes the type, dropping the components the new one lacks.
    void ConvertToType(EInputActionValueType NewType);
    FString ToString() const;

    FInputActionValue operator+(const FInputActionValue& Other) const;
    FInputActionValue& operator+=(const FInputActionValue& Other);
    bool operator==(const FInputActionValue& Other) const { return ValueType == Other.ValueType && Value == Other.Value; }

    FVector Value = FVector::ZeroVector;
    EInputActionValueType ValueType = EInputActionValueType::Boolean;
};

class UInputAction : public UDataAsset
{
public:
    GENERATED_BODY(UInputAction, UDataAsset)
    UInputAction() = default;

    FText ActionDescription;
    // Keys this action maps hide those keys from lower-priority mapping contexts.
    bool bConsumeInput = true;
    bool bTriggerWhenPaused = false;
    EInputActionValueType ValueType = EInputActionValueType::Boolean;
    EInputActionAccumulationBehavior AccumulationBehavior = EInputActionAccumulationBehavior::TakeHighestAbsoluteValue;
    // Applied after the per-mapping ones, to the combined value.
    TArray<TObjectPtr<UInputTrigger>> Triggers;
    TArray<TObjectPtr<UInputModifier>> Modifiers;
};

// One action's evaluation for one player, as of the last controller tick.
struct FInputActionInstance
{
    FInputActionInstance() = default;
    explicit FInputActionInstance(const UInputAction* InSourceAction);

    const UInputAction* GetSourceAction() const { return SourceAction; }
    // The events of the last evaluation, as a set of ETriggerEvent bits.
    ETriggerEvent GetTriggerEvent() const { return TriggerEvent; }
    bool ZE_HasEvent(ETriggerEvent Event) const;
    FInputActionValue GetValue() const { return Value; }
    // Seconds since the action left None, and since it was first Triggered in this actuation.
    float GetElapsedTime() const { return ElapsedProcessedTime; }
    float GetTriggeredTime() const { return ElapsedTriggeredTime; }
    ETriggerState ZE_GetTriggerState() const { return LastTriggerState; }

    const UInputAction* SourceAction = nullptr;
    ETriggerEvent TriggerEvent = ETriggerEvent::None;
    ETriggerState LastTriggerState = ETriggerState::None;
    FInputActionValue Value;
    float ElapsedProcessedTime = 0.f;
    float ElapsedTriggeredTime = 0.f;
};
