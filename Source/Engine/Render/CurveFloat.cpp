/*
 * Turns authored curve keys into the evaluator's form and samples them there. An FRichCurve
 * converts its whole key list afresh for each evaluation or range query. UCurveFloat keeps the
 * converted curve beside a copy of the keys it came from, and converts again only when the live
 * keys differ from that copy.
 */
#include "Render/CurveFloat.h"

#include "UObject/Class.h"

ZE_ENUM(ERichCurveInterpMode, RCIM_Linear, RCIM_Constant, RCIM_Cubic, RCIM_None)
ZE_ENUM(ERichCurveTangentMode, RCTM_Auto, RCTM_User, RCTM_Break, RCTM_None)

ZE_BEGIN_REFLECT_STRUCT(FRichCurveKey)
ZE_PROPERTY(InterpMode)
ZE_PROPERTY(TangentMode)
ZE_PROPERTY(Time)
ZE_PROPERTY(Value)
ZE_PROPERTY(ArriveTangent)
ZE_PROPERTY(LeaveTangent)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_STRUCT(FRichCurve)
ZE_PROPERTY(Keys)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UCurveBase, "/Script/Engine", nullptr, CLASS_Abstract)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UCurveFloat, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(FloatCurve)
ZE_END_REFLECT()

void FRichCurve::AddKey(float InTime, float InValue, ERichCurveInterpMode InterpMode)
{
    // The scan stops at the first later key, so it relies on the list already being in time order.
    // A key with an equal time goes after those present: adding time 1 to keys at 0, 1, 1, 2
    // inserts at index 3.
    int32 Index = 0;
    while (Index < Keys.Num() && Keys[Index].Time <= InTime)
    {
        ++Index;
    }
    FRichCurveKey Key(InTime, InValue);
    Key.InterpMode = InterpMode;
    Keys.Insert(Key, Index);
}

ZE::FFloatCurveKeys FRichCurve::ZE_ToCurveKeys() const
{
    std::vector<ZE::FFloatCurveKey> Converted;
    Converted.reserve(size_t(Keys.Num()));
    for (const FRichCurveKey& Key : Keys)
    {
        ZE::FFloatCurveKey Out;
        Out.Time = Key.Time;
        Out.Value = Key.Value;
        Out.InterpMode = Key.InterpMode;
        Out.TangentMode = Key.TangentMode;
        Out.ArriveTangent = Key.ArriveTangent;
        Out.LeaveTangent = Key.LeaveTangent;
        Converted.push_back(Out);
    }
    ZE::FFloatCurveKeys Curve;
    Curve.SetKeys(std::move(Converted));
    return Curve;
}

float FRichCurve::Eval(float InTime, float InDefaultValue) const
{
    return ZE_ToCurveKeys().Eval(InTime, InDefaultValue);
}

void FRichCurve::GetTimeRange(float& MinTime, float& MaxTime) const
{
    ZE_ToCurveKeys().GetTimeRange(MinTime, MaxTime);
}

void FRichCurve::GetValueRange(float& MinValue, float& MaxValue) const
{
    ZE_ToCurveKeys().GetValueRange(MinValue, MaxValue);
}

void UCurveFloat::PostLoad()
{
    Super::PostLoad();
    // Evaluator and EvaluatorSource must be assigned together: GetFloatValue trusts the first only
    // because the second says which keys built it.
    Evaluator = FloatCurve.ZE_ToCurveKeys();
    EvaluatorSource = FloatCurve.Keys;
}

float UCurveFloat::GetFloatValue(float InTime) const
{
    // Compares each field of each key, so editing a value in place triggers a rebuild just as
    // adding a key does.
    if (!(EvaluatorSource == FloatCurve.Keys))
    {
        Evaluator = FloatCurve.ZE_ToCurveKeys();
        EvaluatorSource = FloatCurve.Keys;
    }
    return Evaluator.Eval(InTime);
}
