// ZE::FFloatCurveKeys: the key list and evaluator behind float curve assets. A curve asset
// wraps one and evaluates it each time gameplay samples the curve.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/MathUtility.h"

#include <algorithm>
#include <vector>

// How the segment that starts at a key is filled.
enum ERichCurveInterpMode : uint8
{
    RCIM_Linear,
    RCIM_Constant,
    RCIM_Cubic,
    RCIM_None
};

// Whether a cubic key's tangents are computed from its neighbours (Auto) or given (User, Break).
enum ERichCurveTangentMode : uint8
{
    RCTM_Auto,
    RCTM_User,
    RCTM_Break,
    RCTM_None
};

namespace ZE
{
struct FFloatCurveKey
{
    float Time = 0.f;
    float Value = 0.f;
    ERichCurveInterpMode InterpMode = RCIM_Linear;
    ERichCurveTangentMode TangentMode = RCTM_Auto;
    // Slopes in value per unit of time.
    float ArriveTangent = 0.f;
    float LeaveTangent = 0.f;

    bool operator==(const FFloatCurveKey&) const = default;
};

class FFloatCurveKeys
{
public:
    // Kept sorted by time. Edit through AddKey/SetKeys, or call AutoSetTangents after
    // changing Keys directly.
    std::vector<FFloatCurveKey> Keys;

    // Inserts after any key at the same time; returns the new key's index.
    int32 AddKey(float Time, float Value, ERichCurveInterpMode InterpMode = RCIM_Linear)
    {
        FFloatCurveKey Key;
        Key.Time = Time;
        Key.Value = Value;
        Key.InterpMode = InterpMode;
        return AddKey(Key);
    }
    int32 AddKey(const FFloatCurveKey& Key)
    {
        const auto It = std::upper_bound(Keys.begin(), Keys.end(), Key.Time, [](float T, const FFloatCurveKey& K) { return T < K.Time; });
        const int32 Index = int32(It - Keys.begin());
        Keys.insert(It, Key);
        AutoSetTangents();
        return Index;
    }
    void SetKeys(std::vector<FFloatCurveKey> InKeys)
    {
        Keys = std::move(InKeys);
        std::stable_sort(Keys.begin(), Keys.end(), [](const FFloatCurveKey& A, const FFloatCurveKey& B) { return A.Time < B.Time; });
        AutoSetTangents();
    }
    void Reset() { Keys.clear(); }
    int32 GetNumKeys() const { return int32(Keys.size()); }
    bool IsEmpty() const { return Keys.empty(); }

    // Auto keys get the slope between their neighbours (Catmull-Rom), scaled by 1 - Tension;
    // the first and last keys get a flat slope.
    void AutoSetTangents(float Tension = 0.f)
    {
        if (Keys.empty())
        {
            return;
        }
        SetAutoTangent(Keys.front(), 0.f);
        SetAutoTangent(Keys.back(), 0.f);
        for (size_t i = 1; i + 1 < Keys.size(); ++i)
        {
            const FFloatCurveKey& Prev = Keys[i - 1];
            const FFloatCurveKey& Next = Keys[i + 1];
            const float TimeSpan = FMath::Max(UE_KINDA_SMALL_NUMBER, Next.Time - Prev.Time);
            SetAutoTangent(Keys[i], (1.f - Tension) * (Next.Value - Prev.Value) / TimeSpan);
        }
    }

    // Before the first key and after the last the end values hold; with no keys, DefaultValue.
    float Eval(float InTime, float DefaultValue = 0.f) const
    {
        if (Keys.empty())
        {
            return DefaultValue;
        }
        if (InTime <= Keys.front().Time)
        {
            return Keys.front().Value;
        }
        if (InTime >= Keys.back().Time)
        {
            return Keys.back().Value;
        }
        const auto It = std::upper_bound(Keys.begin(), Keys.end(), InTime, [](float T, const FFloatCurveKey& K) { return T < K.Time; });
        const FFloatCurveKey& Key2 = *It;
        const FFloatCurveKey& Key1 = *(It - 1);
        const float Diff = Key2.Time - Key1.Time;
        if (Diff <= 0.f || Key1.InterpMode == RCIM_Constant)
        {
            return Key1.Value;
        }
        const float Alpha = (InTime - Key1.Time) / Diff;
        if (Key1.InterpMode == RCIM_Cubic)
        {
            // Bezier control points a third of the way along each tangent.
            const float P0 = Key1.Value;
            const float P3 = Key2.Value;
            const float P1 = P0 + Key1.LeaveTangent * Diff / 3.f;
            const float P2 = P3 - Key2.ArriveTangent * Diff / 3.f;
            const float OneMinus = 1.f - Alpha;
            return OneMinus * OneMinus * OneMinus * P0 + 3.f * OneMinus * OneMinus * Alpha * P1 + 3.f * OneMinus * Alpha * Alpha * P2 +
                   Alpha * Alpha * Alpha * P3;
        }
        return FMath::Lerp(Key1.Value, Key2.Value, Alpha);
    }

    void GetTimeRange(float& MinTime, float& MaxTime) const
    {
        MinTime = Keys.empty() ? 0.f : Keys.front().Time;
        MaxTime = Keys.empty() ? 0.f : Keys.back().Time;
    }
    // The smallest and largest key values (the cubic segments may overshoot them).
    void GetValueRange(float& MinValue, float& MaxValue) const
    {
        if (Keys.empty())
        {
            MinValue = MaxValue = 0.f;
            return;
        }
        MinValue = MaxValue = Keys.front().Value;
        for (const FFloatCurveKey& Key : Keys)
        {
            MinValue = FMath::Min(MinValue, Key.Value);
            MaxValue = FMath::Max(MaxValue, Key.Value);
        }
    }

private:
    static void SetAutoTangent(FFloatCurveKey& Key, float Tangent)
    {
        if (Key.TangentMode == RCTM_Auto)
        {
            Key.ArriveTangent = Tangent;
            Key.LeaveTangent = Tangent;
        }
    }
};
} // namespace ZE
