// A float curve asset: keys authored in content (time, value, interpolation, tangents) sampled by
// gameplay (an easing of a roll, a fade). Evaluation is the layer's ZE::FFloatCurveKeys.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Curves.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"

struct FRichCurveKey
{
    GENERATED_BODY(FRichCurveKey)

    ERichCurveInterpMode InterpMode = RCIM_Linear;
    ERichCurveTangentMode TangentMode = RCTM_Auto;
    float Time = 0.f;
    float Value = 0.f;
    float ArriveTangent = 0.f;
    float LeaveTangent = 0.f;

    FRichCurveKey() = default;
    FRichCurveKey(float InTime, float InValue) : Time(InTime), Value(InValue) {}
    bool operator==(const FRichCurveKey&) const = default;
};

struct FRichCurve
{
    GENERATED_BODY(FRichCurve)

    // Kept in time order by AddKey; content may list them in any order.
    TArray<FRichCurveKey> Keys;

    void AddKey(float InTime, float InValue, ERichCurveInterpMode InterpMode = RCIM_Linear);
    void Reset() { Keys.Reset(); }
    int32 GetNumKeys() const { return Keys.Num(); }
    // End values hold outside the keys; with no keys, DefaultValue.
    float Eval(float InTime, float InDefaultValue = 0.f) const;
    void GetTimeRange(float& MinTime, float& MaxTime) const;
    void GetValueRange(float& MinValue, float& MaxValue) const;

    // The keys as the evaluator takes them (sorted, auto tangents filled).
    ZE::FFloatCurveKeys ZE_ToCurveKeys() const;
};

class UCurveBase : public UObject
{
public:
    GENERATED_BODY(UCurveBase, UObject)
    UCurveBase() = default;
};

class UCurveFloat : public UCurveBase
{
public:
    GENERATED_BODY(UCurveFloat, UCurveBase)
    UCurveFloat() = default;

    float GetFloatValue(float InTime) const;
    void GetTimeRange(float& MinTime, float& MaxTime) const { FloatCurve.GetTimeRange(MinTime, MaxTime); }
    void GetValueRange(float& MinValue, float& MaxValue) const { FloatCurve.GetValueRange(MinValue, MaxValue); }

    FRichCurve FloatCurve;

    void PostLoad() override;

private:
    // Rebuilt when the keys change; FloatCurve is public, so a change is noticed by comparing.
    mutable ZE::FFloatCurveKeys Evaluator;
    mutable TArray<FRichCurveKey> EvaluatorSource;
};
