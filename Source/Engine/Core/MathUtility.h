// FMath: the scalar maths, rounding, angle and interpolation helpers that all game code calls.
// Functions on vectors, rotators, quaternions and colours are declared here and defined in the
// header of the type they work on; the 15-bit random generator lives in Random.cpp.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/MathFwd.h"

#include <cmath>
#include <type_traits>

// These constants are typed float so that mixing one into a float expression keeps the arithmetic
// in float. A calculation in double should take the UE_DOUBLE_ counterpart, because widening UE_PI
// to double keeps its float rounding error of roughly 9e-8.
inline constexpr float UE_PI = 3.1415926535897932f;
inline constexpr float UE_INV_PI = 0.31830988618f;
inline constexpr float UE_HALF_PI = 1.57079632679f;
inline constexpr float UE_TWO_PI = 6.28318530717f;
inline constexpr float UE_PI_SQUARED = 9.86960440108f;
inline constexpr float UE_SMALL_NUMBER = 1.e-8f;
inline constexpr float UE_KINDA_SMALL_NUMBER = 1.e-4f;
// Slightly below UE_MAX_FLT, so it is still a finite float and serves as a starting value for a
// minimum search.
inline constexpr float UE_BIG_NUMBER = 3.4e+38f;
inline constexpr float UE_EULERS_NUMBER = 2.71828182845904523536f;
inline constexpr float UE_GOLDEN_RATIO = 1.6180339887498948482045868343656381f;
inline constexpr float UE_MAX_FLT = 3.402823466e+38f;
inline constexpr float UE_DELTA = 0.00001f;
inline constexpr float UE_THRESH_VECTOR_NORMALIZED = 0.01f;
inline constexpr float UE_THRESH_QUAT_NORMALIZED = 0.01f;

inline constexpr double UE_DOUBLE_PI = 3.141592653589793238462643383279502884197169399;
inline constexpr double UE_DOUBLE_INV_PI = 0.31830988618379067154;
inline constexpr double UE_DOUBLE_HALF_PI = 1.57079632679489661923;
inline constexpr double UE_DOUBLE_TWO_PI = 6.28318530717958647692;
inline constexpr double UE_DOUBLE_SMALL_NUMBER = 1.e-8;
inline constexpr double UE_DOUBLE_KINDA_SMALL_NUMBER = 1.e-4;
// Stays at the float-sized 3.4e+38 although a double reaches much further, so narrowing it to
// float still gives a finite value.
inline constexpr double UE_DOUBLE_BIG_NUMBER = 3.4e+38;

// Older spellings still found in engine-style code.
inline constexpr float PI = UE_PI;
// These names are plain aliases of the UE_ constants, so a change of value belongs there and
// reaches both spellings.
inline constexpr float HALF_PI = UE_HALF_PI;
inline constexpr float TWO_PI = UE_TWO_PI;
inline constexpr float INV_PI = UE_INV_PI;
inline constexpr float SMALL_NUMBER = UE_SMALL_NUMBER;
inline constexpr float KINDA_SMALL_NUMBER = UE_KINDA_SMALL_NUMBER;
inline constexpr float BIG_NUMBER = UE_BIG_NUMBER;
inline constexpr double DOUBLE_PI = UE_DOUBLE_PI;

namespace ZE::MathDetail
{
// True for two different arithmetic types that can share a common type without a signed/unsigned
// clash. int32 with int64 or with float passes; int32 with uint32 does not, because the common
// type would turn -1 into a huge positive number. Equal types are excluded so that the single-type
// overloads keep handling them.
template <typename A, typename B>
inline constexpr bool bMixedArithmetic =
    std::is_arithmetic_v<A>&& std::is_arithmetic_v<B> && !std::is_same_v<A, B> &&
    (std::is_floating_point_v<A> || std::is_floating_point_v<B> || std::is_signed_v<A> == std::is_signed_v<B>);

// The three-argument form. It needs at least one type to differ, and one floating type among the
// three is enough to skip the signedness test. Clamp(5, 0.f, 1.5f) therefore qualifies, while a
// mix of int32 and uint32 alone does not.
template <typename A, typename B, typename C>
inline constexpr bool bMixedArithmetic3 = std::is_arithmetic_v<A>&& std::is_arithmetic_v<B>&& std::is_arithmetic_v<C> &&
                                          !(std::is_same_v<A, B> && std::is_same_v<B, C>)&&(
                                              std::is_floating_point_v<A> || std::is_floating_point_v<B> || std::is_floating_point_v<C> ||
                                              (std::is_signed_v<A> == std::is_signed_v<B> && std::is_signed_v<B> == std::is_signed_v<C>));

// float stays float, anything with a double is double, and two integers compute in double.
template <typename A, typename B>
using TFloatResult =
    std::conditional_t<std::is_floating_point_v<A> && std::is_floating_point_v<B>, std::common_type_t<A, B>,
                       std::conditional_t<std::is_floating_point_v<A>, A, std::conditional_t<std::is_floating_point_v<B>, B, double>>>;
} // namespace ZE::MathDetail

// Generates three overloads of one function. Expr must refer to its argument as Value, which is
// float, double, or an integer already widened to double. Without the integral template a call
// such as Sqrt(2) would be ambiguous, since an int converts equally well to float and double; with
// it the answer is a double. Integer literals inside Expr leave the float version in float.
#define ZE_MATH_UNARY(Name, Expr)                                                                                                          \
    static FORCEINLINE float Name(float Value)                                                                                             \
    {                                                                                                                                      \
        return Expr;                                                                                                                       \
    }                                                                                                                                      \
    static FORCEINLINE double Name(double Value)                                                                                           \
    {                                                                                                                                      \
        return Expr;                                                                                                                       \
    }                                                                                                                                      \
    template <typename TArg>                                                                                                               \
    requires std::is_integral_v<TArg>                                                                                                      \
    static FORCEINLINE double Name(TArg InValue)                                                                                           \
    {                                                                                                                                      \
        const double Value = double(InValue);                                                                                              \
        return Expr;                                                                                                                       \
    }

// Generates one template for two arithmetic arguments. Expr sees them as A and B, both already
// converted to the result type R, so mixed calls follow TFloatResult: Pow(2.f, 3) computes in
// float and Pow(2, 3) in double. Argument order is that of Expr, which makes A the base in LogX
// and the y value in Atan2.
#define ZE_MATH_BINARY(Name, Expr)                                                                                                         \
    template <typename TA, typename TB>                                                                                                    \
    requires(std::is_arithmetic_v<TA> && std::is_arithmetic_v<TB>) static FORCEINLINE ZE::MathDetail::TFloatResult<TA, TB> Name(TA InA,    \
                                                                                                                                TB InB)    \
    {                                                                                                                                      \
        using R = ZE::MathDetail::TFloatResult<TA, TB>;                                                                                    \
        const R A = R(InA);                                                                                                                \
        const R B = R(InB);                                                                                                                \
        return Expr;                                                                                                                       \
    }

// Holds static functions and no data, so it acts as a namespace that can also have private
// helpers. Function bodies inside a class may use members declared further down, which is how
// ClampAngle reaches the angle helpers at the bottom.
struct FMath
{
    // ---- Min, max, clamp -------------------------------------------------------------------

    template <typename T> static constexpr FORCEINLINE T Min(const T A, const T B) { return (A <= B) ? A : B; }
    // Like Min, it gives A on a tie and B when the comparison fails because of a NaN. Max(NaN, 1)
    // is therefore 1 while Max(1, NaN) is NaN, so argument order matters if NaN can occur.
    template <typename T> static constexpr FORCEINLINE T Max(const T A, const T B) { return (A >= B) ? A : B; }
    // Takes calls whose arguments differ in type, which the single-type Min could not deduce.
    // Min(3, 2.5f) compares as float and returns 2.5f.
    template <typename A, typename B>
    requires ZE::MathDetail::bMixedArithmetic<A, B>
    static constexpr FORCEINLINE std::common_type_t<A, B> Min(const A InA, const B InB)
    {
        // Both converted first: with an explicit type such as Min<int64>(int64, int32) this overload
        // is chosen again, and uncast arguments would bring the call straight back here.
        using R = std::common_type_t<A, B>;
        return Min<R>(R(InA), R(InB));
    }
    // Mirrors the mixed Min, with the same rule about converting first.
    template <typename A, typename B>
    requires ZE::MathDetail::bMixedArithmetic<A, B>
    static constexpr FORCEINLINE std::common_type_t<A, B> Max(const A InA, const B InB)
    {
        using R = std::common_type_t<A, B>;
        // With both arguments of type R, bMixedArithmetic is false and the single-type Max is
        // chosen, which ends the recursion.
        return Max<R>(R(InA), R(InB));
    }
    template <typename T> static constexpr FORCEINLINE T Min3(const T A, const T B, const T C) { return Min(Min(A, B), C); }
    template <typename T> static constexpr FORCEINLINE T Max3(const T A, const T B, const T C) { return Max(Max(A, B), C); }

    template <typename T> static constexpr FORCEINLINE T Clamp(const T X, const T MinValue, const T MaxValue)
    {
        // The lower bound is tested first. If the bounds are swapped, X below MinValue gives
        // MinValue and everything else gives MaxValue. A NaN fails both comparisons and comes out
        // as MaxValue.
        return X < MinValue ? MinValue : (X < MaxValue ? X : MaxValue);
    }
    // Lets bounds be written as plain literals of another type. The result has the common type, so
    // Clamp(5, 0.f, 1.5f) returns the float 1.5f rather than an int.
    template <typename A, typename B, typename C>
    requires ZE::MathDetail::bMixedArithmetic3<A, B, C>
    static constexpr FORCEINLINE std::common_type_t<A, B, C> Clamp(const A X, const B MinValue, const C MaxValue)
    {
        using R = std::common_type_t<A, B, C>;
        return Clamp<R>(R(X), R(MinValue), R(MaxValue));
    }

    // The most negative value of a signed integer type has no positive counterpart in that type,
    // so callers must keep it out.
    template <typename T> static constexpr FORCEINLINE T Abs(const T A) { return (A < T(0)) ? -A : A; }
    // Gives exactly -1, 0 or 1 in the type of A. Zero gives 0, and so does NaN, since it fails
    // both comparisons.
    template <typename T> static constexpr FORCEINLINE T Sign(const T A) { return (A > T(0)) ? T(1) : ((A < T(0)) ? T(-1) : T(0)); }
    template <typename T> static constexpr FORCEINLINE T Square(const T A) { return A * A; }
    template <typename T> static constexpr FORCEINLINE T Cube(const T A) { return A * A * A; }

    // True when Min <= Test < Max.
    template <typename T, typename U> static constexpr FORCEINLINE bool IsWithin(const T& Test, const U& MinValue, const U& MaxValue)
    {
        return Test >= MinValue && Test < MaxValue;
    }
    // Differs from IsWithin at the upper end alone: 10 in the range 0 to 10 passes here and fails
    // there. Both bounds share the type U, so they must be passed as the same type.
    template <typename T, typename U>
    static constexpr FORCEINLINE bool IsWithinInclusive(const T& Test, const U& MinValue, const U& MaxValue)
    {
        return Test >= MinValue && Test <= MaxValue;
    }

    // Brings X into [Min, Max] by whole periods of (Max - Min).
    template <typename T> static T Wrap(const T X, const T MinValue, const T MaxValue)
    {
        // The period is the distance between the bounds, so the steps below rely on MinValue not
        // being above MaxValue.
        const T Size = MaxValue - MinValue;
        // An empty range has to leave early: fmod by zero would give NaN, and the integer loops
        // below would add zero without end.
        if (Size == T(0))
        {
            return MaxValue;
        }
        T EndVal = X;
        if constexpr (std::is_floating_point_v<T>)
        {
            // Both ends count as inside and are returned unchanged, so Wrap(360.0, 0.0, 360.0)
            // stays 360 and does not become 0.
            if (EndVal < MinValue || EndVal > MaxValue)
            {
                // fmod removes the whole periods in one step, however far away X is, but the
                // remainder keeps the sign of its dividend. For -30 in 0 to 360 it is -30, which
                // is why the next test adds one more period to reach 330.
                EndVal = MinValue + std::fmod(EndVal - MinValue, Size);
                if (EndVal < MinValue)
                {
                    EndVal += Size;
                }
            }
        }
        else
        {
            // Integers step one period at a time, so the cost grows with the distance from the
            // range. In 0 to 10, -1 becomes 9 and 12 becomes 2. At most one of the two loops does
            // any work when the bounds are in order.
            while (EndVal < MinValue)
            {
                EndVal += Size;
            }
            while (EndVal > MaxValue)
            {
                EndVal -= Size;
            }
        }
        return EndVal;
    }

    // Subtracting 1 flips the lowest set bit and the bits below it, so the AND is zero when there
    // was a single set bit: 8 & 7 is 0, but 12 & 11 is 8. Zero passes as well, so a caller that
    // must exclude it needs its own test.
    template <typename T> static constexpr FORCEINLINE bool IsPowerOfTwo(T Value) { return (Value & (Value - 1)) == T(0); }
    template <typename T> static constexpr FORCEINLINE T DivideAndRoundUp(T Dividend, T Divisor)
    {
        // Adding Divisor - 1 pushes any remainder over to the next whole result: 10 by 4 is 13 / 4
        // = 3, while 8 by 4 is 11 / 4 = 2. Meant for integers with a non-negative dividend and a
        // positive divisor, and the sum must fit in the type.
        return (Dividend + Divisor - 1) / Divisor;
    }
    template <typename T> static constexpr FORCEINLINE T DivideAndRoundDown(T Dividend, T Divisor) { return Dividend / Divisor; }

    // ---- Powers, logs, trigonometry --------------------------------------------------------

    ZE_MATH_UNARY(Sqrt, std::sqrt(Value))
    ZE_MATH_UNARY(InvSqrt, 1 / std::sqrt(Value))
    ZE_MATH_UNARY(InvSqrtEst, 1 / std::sqrt(Value))
    ZE_MATH_UNARY(Exp, std::exp(Value))
    ZE_MATH_UNARY(Exp2, std::exp2(Value))
    ZE_MATH_UNARY(Loge, std::log(Value))
    ZE_MATH_UNARY(Log2, std::log2(Value))
    ZE_MATH_UNARY(Sin, std::sin(Value))
    ZE_MATH_UNARY(Cos, std::cos(Value))
    ZE_MATH_UNARY(Tan, std::tan(Value))
    ZE_MATH_UNARY(Atan, std::atan(Value))
    // Out-of-range inputs clamp instead of giving NaN.
    ZE_MATH_UNARY(Asin, std::asin(Value < -1 ? -1 : (Value < 1 ? Value : 1)))
    ZE_MATH_UNARY(Acos, std::acos(Value < -1 ? -1 : (Value < 1 ? Value : 1)))
    ZE_MATH_UNARY(FastAsin, std::asin(Value < -1 ? -1 : (Value < 1 ? Value : 1)))

    ZE_MATH_BINARY(Pow, std::pow(A, B))
    ZE_MATH_BINARY(Atan2, std::atan2(A, B))
    ZE_MATH_BINARY(LogX, std::log(B) / std::log(A))

    // A divisor this small would blow up, so the result is 0 instead.
    ZE_MATH_BINARY(Fmod, (Abs(B) <= R(1.e-8)) ? R(0) : std::fmod(A, B))

    static FORCEINLINE void SinCos(float* ScalarSin, float* ScalarCos, float Value)
    {
        *ScalarSin = std::sin(Value);
        *ScalarCos = std::cos(Value);
    }
    static FORCEINLINE void SinCos(double* ScalarSin, double* ScalarCos, double Value)
    {
        *ScalarSin = std::sin(Value);
        *ScalarCos = std::cos(Value);
    }

    // ---- Classification --------------------------------------------------------------------

    static FORCEINLINE bool IsNaN(float A) { return std::isnan(A); }
    static FORCEINLINE bool IsNaN(double A) { return std::isnan(A); }
    // False for NaN as well as for both infinities, so one call covers the three cases.
    static FORCEINLINE bool IsFinite(float A) { return std::isfinite(A); }
    static FORCEINLINE bool IsFinite(double A) { return std::isfinite(A); }

    // The tolerance is absolute and does not scale with the inputs. Neighbouring floats around 1
    // are about 6e-8 or more apart, so the default accepts only identical values there; pass a
    // larger tolerance for computed results. NaN fails the test, and so do two equal infinities,
    // because their difference is NaN.
    static FORCEINLINE bool IsNearlyEqual(float A, float B, float ErrorTolerance = UE_SMALL_NUMBER) { return Abs(A - B) <= ErrorTolerance; }
    static FORCEINLINE bool IsNearlyEqual(double A, double B, double ErrorTolerance = UE_DOUBLE_SMALL_NUMBER)
    {
        return Abs(A - B) <= ErrorTolerance;
    }
    // Handles integers and mixed types by comparing in double. Two floats or two doubles with the
    // default tolerance still go to the plain overloads, which win over a template on an equal
    // match. A float keeps its own rounding when widened: 0.3f and 0.3 differ by about 1.2e-8 and
    // fail the default.
    template <typename TA, typename TB, typename TC = double>
    requires(std::is_arithmetic_v<TA>&& std::is_arithmetic_v<TB>&& std::is_arithmetic_v<TC>) static FORCEINLINE
        bool IsNearlyEqual(TA A, TB B, TC ErrorTolerance = UE_DOUBLE_SMALL_NUMBER)
    {
        return Abs(double(A) - double(B)) <= double(ErrorTolerance);
    }
    static FORCEINLINE bool IsNearlyZero(float Value, float ErrorTolerance = UE_SMALL_NUMBER) { return Abs(Value) <= ErrorTolerance; }
    static FORCEINLINE bool IsNearlyZero(double Value, double ErrorTolerance = UE_DOUBLE_SMALL_NUMBER)
    {
        return Abs(Value) <= ErrorTolerance;
    }
    // Same role as the mixed IsNearlyEqual: it takes integers, and a value whose tolerance has
    // another type, and compares in double.
    template <typename TA, typename TB = double>
    requires(std::is_arithmetic_v<TA>&& std::is_arithmetic_v<TB>) static FORCEINLINE
        bool IsNearlyZero(TA Value, TB ErrorTolerance = UE_DOUBLE_SMALL_NUMBER)
    {
        return Abs(double(Value)) <= double(ErrorTolerance);
    }

    // ---- Rounding --------------------------------------------------------------------------
    // The int conversions return int32 for float and double alike; the *64 forms keep range.

    static FORCEINLINE int32 TruncToInt32(float F) { return int32(F); }
    // The cast drops the fraction toward zero, so -2.7 becomes -2. The truncated value must fit in
    // int32; for anything larger, or NaN, the C++ conversion is undefined. The same limit holds
    // for the floor, ceil and round forms below.
    static FORCEINLINE int32 TruncToInt32(double F) { return int32(F); }
    static FORCEINLINE int64 TruncToInt64(double F) { return int64(F); }
    static FORCEINLINE int32 TruncToInt(float F) { return int32(F); }
    static FORCEINLINE int32 TruncToInt(double F) { return int32(F); }
    static FORCEINLINE float TruncToFloat(float F) { return std::trunc(F); }
    static FORCEINLINE double TruncToFloat(double F) { return std::trunc(F); }
    static FORCEINLINE double TruncToDouble(double F) { return std::trunc(F); }

    // The floor has to come before the cast, which by itself rounds toward zero: -2.1 must give
    // -3, not -2.
    static FORCEINLINE int32 FloorToInt32(float F) { return int32(std::floor(F)); }
    static FORCEINLINE int32 FloorToInt32(double F) { return int32(std::floor(F)); }
    static FORCEINLINE int64 FloorToInt64(double F) { return int64(std::floor(F)); }
    static FORCEINLINE int32 FloorToInt(float F) { return FloorToInt32(F); }
    static FORCEINLINE int32 FloorToInt(double F) { return FloorToInt32(F); }
    static FORCEINLINE float FloorToFloat(float F) { return std::floor(F); }
    static FORCEINLINE double FloorToFloat(double F) { return std::floor(F); }
    static FORCEINLINE double FloorToDouble(double F) { return std::floor(F); }

    // Ceil goes toward positive infinity, so 2.1 gives 3 and -2.7 gives -2.
    static FORCEINLINE int32 CeilToInt32(float F) { return int32(std::ceil(F)); }
    static FORCEINLINE int32 CeilToInt32(double F) { return int32(std::ceil(F)); }
    static FORCEINLINE int64 CeilToInt64(double F) { return int64(std::ceil(F)); }
    static FORCEINLINE int32 CeilToInt(float F) { return CeilToInt32(F); }
    static FORCEINLINE int32 CeilToInt(double F) { return CeilToInt32(F); }
    static FORCEINLINE float CeilToFloat(float F) { return std::ceil(F); }
    static FORCEINLINE double CeilToFloat(double F) { return std::ceil(F); }
    static FORCEINLINE double CeilToDouble(double F) { return std::ceil(F); }

    // Halves go up, also below zero: -2.5 gives -2.
    static FORCEINLINE int32 RoundToInt32(float F) { return FloorToInt32(F + 0.5f); }
    static FORCEINLINE int32 RoundToInt32(double F) { return FloorToInt32(F + 0.5); }
    // Goes through the 64-bit floor, so results beyond the int32 range survive.
    static FORCEINLINE int64 RoundToInt64(double F) { return FloorToInt64(F + 0.5); }
    static FORCEINLINE int32 RoundToInt(float F) { return RoundToInt32(F); }
    static FORCEINLINE int32 RoundToInt(double F) { return RoundToInt32(F); }
    static FORCEINLINE float RoundToFloat(float F) { return FloorToFloat(F + 0.5f); }
    static FORCEINLINE double RoundToFloat(double F) { return FloorToFloat(F + 0.5); }
    static FORCEINLINE double RoundToDouble(double F) { return FloorToFloat(F + 0.5); }

    // A whole number has nothing to round, so this and the three templates below merely convert.
    // They exist because an integer argument would fit the float and double overloads equally well
    // and the call would be ambiguous. The result is int32 even for an int64 argument, so the
    // value must fit.
    template <typename T>
    requires std::is_integral_v<T>
    static FORCEINLINE int32 TruncToInt(T F) { return int32(F); }
    template <typename T>
    requires std::is_integral_v<T>
    static FORCEINLINE int32 FloorToInt(T F) { return int32(F); }
    template <typename T>
    requires std::is_integral_v<T>
    static FORCEINLINE int32 CeilToInt(T F) { return int32(F); }
    template <typename T>
    requires std::is_integral_v<T>
    static FORCEINLINE int32 RoundToInt(T F) { return int32(F); }

    // Breaks ties toward the even neighbour, so that repeated rounding does not drift upward. 2.5
    // gives 2, 3.5 gives 4 and -2.5 gives -2.
    template <typename T>
    requires std::is_floating_point_v<T>
    static T RoundHalfToEven(T F)
    {
        const T Floored = std::floor(F);
        // The distance above the floor is non-negative for negative inputs too: -2.5 has floor -3
        // and Diff 0.5, so one pair of comparisons serves both signs.
        const T Diff = F - Floored;
        if (Diff > T(0.5))
        {
            return Floored + 1;
        }
        if (Diff < T(0.5))
        {
            return Floored;
        }
        // Reached on an exact tie. Floored is kept if it is even; otherwise the next integer up is
        // the even one. For -2.5, fmod(-3, 2) is -1, which is not 0, so the result is -2.
        return (std::fmod(Floored, T(2)) == 0) ? Floored : Floored + 1;
    }
    // Rounds the magnitude and puts the sign back, which makes the result symmetric around zero:
    // 2.5 gives 3 and -2.5 gives -3.
    template <typename T>
    requires std::is_floating_point_v<T>
    static T RoundHalfFromZero(T F) { return (F < 0) ? -std::floor(-F + T(0.5)) : std::floor(F + T(0.5)); }
    // Ceil of the magnitude minus one half leaves ties at the smaller magnitude: 2.5 gives
    // ceil(2.0) = 2, while 2.6 gives ceil(2.1) = 3. Negative inputs mirror this, so -2.5 gives -2.
    template <typename T>
    requires std::is_floating_point_v<T>
    static T RoundHalfToZero(T F) { return (F < 0) ? -std::ceil(-F - T(0.5)) : std::ceil(F - T(0.5)); }

    // x - floor(x), so always in [0, 1).
    static FORCEINLINE float Frac(float Value) { return Value - std::floor(Value); }
    static FORCEINLINE double Frac(double Value) { return Value - std::floor(Value); }
    // x - trunc(x), keeping the sign of x.
    static FORCEINLINE float Fractional(float Value) { return Value - std::trunc(Value); }
    // Differs from Frac below zero: for -1.25 this gives -0.25, while Frac gives 0.75.
    static FORCEINLINE double Fractional(double Value) { return Value - std::trunc(Value); }

    template <typename T>
    requires std::is_floating_point_v<T>
    static FORCEINLINE T GridSnap(T Location, T Grid)
    {
        // Adding half a cell before the floor picks the nearest multiple of Grid, with ties going
        // up. With a grid of 5, 7 gives floor(1.9) * 5 = 5 and 7.5 gives floor(2.0) * 5 = 10. A
        // zero grid means no snapping and also avoids the division by zero.
        return (Grid == T(0)) ? Location : std::floor((Location + T(0.5) * Grid) / Grid) * Grid;
    }
    // Lets a location and a grid of different types be combined, as in GridSnap(7, 5.f), which
    // works in float. Two integers of the same type match neither overload, so one of them has to
    // be converted by the caller.
    template <typename TA, typename TB>
    requires ZE::MathDetail::bMixedArithmetic<TA, TB>
    static FORCEINLINE ZE::MathDetail::TFloatResult<TA, TB> GridSnap(TA Location, TB Grid)
    {
        using R = ZE::MathDetail::TFloatResult<TA, TB>;
        return GridSnap<R>(R(Location), R(Grid));
    }

    // ---- Angles ----------------------------------------------------------------------------

    template <typename T> static constexpr FORCEINLINE auto DegreesToRadians(const T& DegVal) -> decltype(DegVal * (UE_PI / 180.f))
    {
        // The return type is whatever multiplying by a float yields, so an int gives a float, and
        // a type with its own operator* can be converted as a whole.
        return DegVal * (UE_PI / 180.f);
    }
    // For a double this plain overload beats the template and uses the double constant, which
    // avoids the rounding error of the float ratio.
    static constexpr FORCEINLINE double DegreesToRadians(const double& DegVal) { return DegVal * (UE_DOUBLE_PI / 180.0); }
    template <typename T> static constexpr FORCEINLINE auto RadiansToDegrees(const T& RadVal) -> decltype(RadVal * (180.f / UE_PI))
    {
        return RadVal * (180.f / UE_PI);
    }
    // Keeps doubles at full precision, as in the opposite conversion.
    static constexpr FORCEINLINE double RadiansToDegrees(const double& RadVal) { return RadVal * (180.0 / UE_DOUBLE_PI); }

    // Into [-180, 180].
    template <typename T>
    requires std::is_floating_point_v<T>
    static T UnwindDegrees(T A)
    {
        // Angles already in range come back untouched, so both 180 and -180 are possible results
        // although they point the same way.
        if (A > T(180) || A < T(-180))
        {
            // fmod leaves a remainder between -360 and 360 with the sign of A, so a single
            // correction by 360 is enough: 190 becomes -170, and -550 becomes -190 and then 170.
            A = std::fmod(A, T(360));
            if (A > T(180))
            {
                A -= T(360);
            }
            else if (A < T(-180))
            {
                A += T(360);
            }
        }
        return A;
    }
    template <typename T>
    requires std::is_floating_point_v<T>
    static T UnwindRadians(T A)
    {
        // Pi is rounded to T once, so the comparison and the period below agree with each other
        // for float as well as double.
        const T Pi = T(UE_DOUBLE_PI);
        if (A > Pi || A < -Pi)
        {
            A = std::fmod(A, T(2) * Pi);
            if (A > Pi)
            {
                A -= T(2) * Pi;
            }
            else if (A < -Pi)
            {
                A += T(2) * Pi;
            }
        }
        return A;
    }

    // The signed turn from A1 to A2 the shorter way, in [-180, 180].
    template <typename TA, typename TB>
    requires(std::is_arithmetic_v<TA>&& std::is_arithmetic_v<TB>) static ZE::MathDetail::TFloatResult<TA, TB> FindDeltaAngleDegrees(TA A1,
                                                                                                                                    TB A2)
    {
        using R = ZE::MathDetail::TFloatResult<TA, TB>;
        // The raw difference may span almost a full circle, and unwinding turns it into the short
        // way. From 350 to 10 it is -340, which becomes +20; from 10 to 350 it is 340, which
        // becomes -20.
        return UnwindDegrees<R>(R(A2) - R(A1));
    }
    template <typename TA, typename TB>
    requires(std::is_arithmetic_v<TA>&& std::is_arithmetic_v<TB>) static ZE::MathDetail::TFloatResult<TA, TB> FindDeltaAngleRadians(TA A1,
                                                                                                                                    TB A2)
    {
        using R = ZE::MathDetail::TFloatResult<TA, TB>;
        return UnwindRadians<R>(R(A2) - R(A1));
    }

    // Keeps an angle inside the arc that runs from Min to Max (degrees, any winding); an angle
    // outside snaps to the nearer end. The result is in (-180, 180].
    template <typename T>
    requires std::is_floating_point_v<T>
    static T ClampAngle(T AngleDegrees, T MinAngleDegrees, T MaxAngleDegrees)
    {
        // Half the width of the arc. Wrapping the difference into [0, 360) is what lets an arc
        // cross zero: from 350 to 10 the difference is -340, which wraps to 20, so MaxDelta is 10.
        const T MaxDelta = ClampAxisDegrees(MaxAngleDegrees - MinAngleDegrees) * T(0.5);
        const T RangeCenter = ClampAxisDegrees(MinAngleDegrees + MaxDelta);
        // Measuring the signed offset from the middle of the arc reduces the test to one symmetric
        // range. With the arc 350 to 10 the centre is 0, so 30 has offset 30, exceeds 10 and snaps
        // to 10, while 355 has offset -5 and is kept, returned as -5.
        const T DeltaFromCenter = NormalizeAxisDegrees(AngleDegrees - RangeCenter);
        if (DeltaFromCenter > MaxDelta)
        {
            return NormalizeAxisDegrees(RangeCenter + MaxDelta);
        }
        if (DeltaFromCenter < -MaxDelta)
        {
            return NormalizeAxisDegrees(RangeCenter - MaxDelta);
        }
        return NormalizeAxisDegrees(AngleDegrees);
    }
    // Takes mixed types and integers; the constraint leaves three equal floating types to the
    // version above, so the forwarded call cannot come back here. The result type is built from
    // left to right: two ints first make a double, so (int, int, float) works in double, whereas
    // (float, int, int) stays in float.
    template <typename TA, typename TB, typename TC>
    requires(std::is_arithmetic_v<TA>&& std::is_arithmetic_v<TB>&& std::is_arithmetic_v<TC> &&
             !(std::is_same_v<TA, TB> && std::is_same_v<TB, TC> &&
               std::is_floating_point_v<TA>)) static auto ClampAngle(TA AngleDegrees, TB MinAngleDegrees, TC MaxAngleDegrees)
    {
        using R = ZE::MathDetail::TFloatResult<ZE::MathDetail::TFloatResult<TA, TB>, TC>;
        return ClampAngle<R>(R(AngleDegrees), R(MinAngleDegrees), R(MaxAngleDegrees));
    }

    // Turns Current toward Desired the shorter way by at most DeltaRate degrees; result in [0, 360).
    static float FixedTurn(float InCurrent, float InDesired, float InDeltaRate);

    // ---- Interpolation ---------------------------------------------------------------------

    template <typename T, typename U> static constexpr FORCEINLINE T Lerp(const T& A, const T& B, const U& Alpha)
    {
        // Alpha is not clamped, so values outside 0 to 1 extrapolate. The cast back to T drops the
        // fraction for integers: Lerp(0, 10, 0.25f) computes 2.5 and returns 2.
        return T(A + Alpha * (B - A));
    }
    // Lets the ends differ in type, as in Lerp(0, 1.f, 0.5f). The result takes the common type of
    // the ends, here float, so it is 0.5 and not cut to an int; the type of Alpha has no say in
    // it.
    template <typename TA, typename TB, typename U>
    requires ZE::MathDetail::bMixedArithmetic<TA, TB>
    static constexpr FORCEINLINE std::common_type_t<TA, TB> Lerp(const TA& A, const TB& B, const U& Alpha)
    {
        using R = std::common_type_t<TA, TB>;
        return Lerp<R, U>(R(A), R(B), Alpha);
    }
    // Rotators blend the short way round; quaternions through Slerp.
    static FRotator Lerp(const FRotator& A, const FRotator& B, float Alpha);
    // The double overloads are needed next to the float ones. Without them a double Alpha would
    // match the generic template exactly, and that match would be preferred over converting Alpha
    // to float, so the rotation would be blended as a plain sum.
    static FRotator Lerp(const FRotator& A, const FRotator& B, double Alpha);
    static FQuat Lerp(const FQuat& A, const FQuat& B, float Alpha);
    static FQuat Lerp(const FQuat& A, const FQuat& B, double Alpha);

    template <typename T, typename U> static constexpr FORCEINLINE T LerpStable(const T& A, const T& B, const U& Alpha)
    {
        // Weighting each end separately returns finite ends exactly at Alpha 0 and 1. Lerp can
        // lose a small end beside a large one: in float, from 1e8 to 1 at Alpha 1, B - A rounds to
        // -1e8 and the sum is 0, whereas this form gives 1.
        return T((A * (U(1) - Alpha)) + (B * Alpha));
    }

    // Bends Alpha before the blend. An Exp above 1 gives a slow start: Alpha 0.5 with Exp 2 blends
    // by 0.25. Keep Alpha within 0 to 1 in the three easing functions, since a negative base with
    // a fractional exponent makes Pow return NaN.
    template <typename T> static T InterpEaseIn(const T& A, const T& B, float Alpha, float Exp) { return Lerp(A, B, Pow(Alpha, Exp)); }
    template <typename T> static T InterpEaseOut(const T& A, const T& B, float Alpha, float Exp)
    {
        // The ease-in curve turned around, so the change is fast first and slow at the end: Alpha
        // 0.5 with Exp 2 blends by 0.75.
        return Lerp(A, B, 1.f - Pow(1.f - Alpha, Exp));
    }
    template <typename T> static T InterpEaseInOut(const T& A, const T& B, float Alpha, float Exp)
    {
        // Each half runs its own curve scaled to half height, and the two meet at 0.5. With Exp 2,
        // Alpha 0.25 gives 0.5 * 0.25 = 0.125 and Alpha 0.75 gives 1 - 0.5 * 0.25 = 0.875.
        const float Modified = (Alpha < 0.5f) ? 0.5f * Pow(2.f * Alpha, Exp) : 1.f - 0.5f * Pow(2.f * (1.f - Alpha), Exp);
        return Lerp(A, B, Modified);
    }

    // Hermite spline through P0 and P1 with tangents T0 and T1.
    template <typename T, typename U> static T CubicInterp(const T& P0, const T& T0, const T& P1, const T& T1, const U& A)
    {
        const U A2 = A * A;
        const U A3 = A2 * A;
        // The weights of P0 and P1 add up to 1, and those of the tangents vanish at both ends, so
        // A = 0 gives P0 and A = 1 gives P1. Halfway the weights are 0.5, 0.125, -0.125 and 0.5
        // for P0, T0, T1 and P1.
        return T((((2 * A3) - (3 * A2) + 1) * P0) + ((A3 - (2 * A2) + A) * T0) + ((A3 - A2) * T1) + (((-2 * A3) + (3 * A2)) * P1));
    }

    // 0 below A, 1 at or above B, the smooth Hermite step between.
    template <typename T>
    requires std::is_floating_point_v<T>
    static T SmoothStep(T A, T B, T X)
    {
        if (X < A)
        {
            return T(0);
        }
        // Using >= here also covers A equal to B: X is then either below A or at least B, so the
        // division below is not reached with a zero width.
        if (X >= B)
        {
            return T(1);
        }
        // From 0 to 10, X = 2.5 gives the fraction 0.25 and the result 0.0625 * 2.5 = 0.15625.
        const T InterpFraction = (X - A) / (B - A);
        return InterpFraction * InterpFraction * (T(3) - T(2) * InterpFraction);
    }
    template <typename TA, typename TB, typename TC>
    requires(std::is_arithmetic_v<TA>&& std::is_arithmetic_v<TB>&& std::is_arithmetic_v<TC> &&
             !(std::is_same_v<TA, TB> && std::is_same_v<TB, TC> && std::is_floating_point_v<TA>)) static auto SmoothStep(TA A, TB B, TC X)
    {
        using R = ZE::MathDetail::TFloatResult<ZE::MathDetail::TFloatResult<TA, TB>, TC>;
        return SmoothStep<R>(R(A), R(B), R(X));
    }

    // Moves a share dt x speed of the way (at most all of it); speed <= 0 jumps to the target.
    template <typename TA, typename TB>
    requires(std::is_arithmetic_v<TA>&& std::is_arithmetic_v<TB>) static ZE::MathDetail::TFloatResult<TA, TB> FInterpTo(TA InCurrent,
                                                                                                                        TB InTarget,
                                                                                                                        float DeltaTime,
                                                                                                                        float InterpSpeed)
    {
        using R = ZE::MathDetail::TFloatResult<TA, TB>;
        const R Current = R(InCurrent);
        const R Target = R(InTarget);
        if (InterpSpeed <= 0.f)
        {
            return Target;
        }
        const R Dist = Target - Current;
        // The squared distance is compared, so this snaps once the gap is below 1e-4. Without it a
        // proportional approach would keep creeping toward the target in ever smaller steps.
        if (Dist * Dist < R(UE_SMALL_NUMBER))
        {
            return Target;
        }
        // The clamp keeps a long frame from overshooting. With DeltaTime 0.1 and InterpSpeed 5 the
        // share is 0.5, so going from 0 to 10 passes 5, 7.5 and 8.75. Integer inputs are carried
        // as double, so the fractions are not lost within a call.
        return Current + Dist * R(Clamp(DeltaTime * InterpSpeed, 0.f, 1.f));
    }

    // Moves at a constant speed (units per second) and stops on the target; speed <= 0 stays put.
    template <typename TA, typename TB>
    requires(std::is_arithmetic_v<TA>&& std::is_arithmetic_v<TB>) static ZE::MathDetail::TFloatResult<TA, TB> FInterpConstantTo(
        TA InCurrent, TB InTarget, float DeltaTime, float InterpSpeed)
    {
        using R = ZE::MathDetail::TFloatResult<TA, TB>;
        const R Current = R(InCurrent);
        const R Target = R(InTarget);
        const R Dist = Target - Current;
        // This test comes before the speed is looked at, so a value within 1e-4 lands on the
        // target even when the speed is zero.
        if (Dist * Dist < R(UE_SMALL_NUMBER))
        {
            return Target;
        }
        const R Step = R(InterpSpeed) * R(DeltaTime);
        // Besides holding the value still, this guarantees that -Step lies below Step for the
        // clamp that follows.
        if (Step <= 0)
        {
            return Current;
        }
        // Clamping the signed distance handles both directions and the arrival. At speed 4 and
        // DeltaTime 0.5 the step is 2: a distance of 10 moves by 2, one of -10 by -2, and one of
        // 1.5 by exactly 1.5.
        return Current + Clamp(Dist, -Step, Step);
    }

    // The forward declarations are enough for these signatures, even for types returned by value.
    // A caller needs the full type, and so must include that type's own header.
    static FVector VInterpTo(const FVector& Current, const FVector& Target, float DeltaTime, float InterpSpeed);
    static FVector VInterpConstantTo(const FVector& Current, const FVector& Target, float DeltaTime, float InterpSpeed);
    static FVector2D Vector2DInterpTo(const FVector2D& Current, const FVector2D& Target, float DeltaTime, float InterpSpeed);
    static FVector2D Vector2DInterpConstantTo(const FVector2D& Current, const FVector2D& Target, float DeltaTime, float InterpSpeed);
    static FRotator RInterpTo(const FRotator& Current, const FRotator& Target, float DeltaTime, float InterpSpeed);
    static FRotator RInterpConstantTo(const FRotator& Current, const FRotator& Target, float DeltaTime, float InterpSpeed);
    static FQuat QInterpTo(const FQuat& Current, const FQuat& Target, float DeltaTime, float InterpSpeed);
    static FLinearColor CInterpTo(const FLinearColor& Current, const FLinearColor& Target, float DeltaTime, float InterpSpeed);

    // ---- Ranges ----------------------------------------------------------------------------

    // Where Value sits between Min and Max (0 at Min, 1 at Max, unclamped).
    template <typename T>
    requires std::is_floating_point_v<T>
    static T GetRangePct(T MinValue, T MaxValue, T Value)
    {
        // The width may be negative: with Min 10 and Max 0, Value 4 gives -6 / -10 = 0.6, so a
        // reversed range still runs from 0 to 1.
        const T Divisor = MaxValue - MinValue;
        // A range this narrow cannot be divided by sensibly, so the result becomes a step: 0 below
        // MaxValue and 1 from there on.
        if (IsNearlyZero(Divisor))
        {
            return (Value >= MaxValue) ? T(1) : T(0);
        }
        return (Value - MinValue) / Divisor;
    }
    // Takes integers and mixed types; three ints compute in double, so GetRangePct(0, 10, 4) is
    // 0.4 and not an integer division.
    template <typename TA, typename TB, typename TC>
    requires(std::is_arithmetic_v<TA>&& std::is_arithmetic_v<TB>&& std::is_arithmetic_v<TC> &&
             !(std::is_same_v<TA, TB> && std::is_same_v<TB, TC> &&
               std::is_floating_point_v<TA>)) static auto GetRangePct(TA MinValue, TB MaxValue, TC Value)
    {
        using R = ZE::MathDetail::TFloatResult<ZE::MathDetail::TFloatResult<TA, TB>, TC>;
        return GetRangePct<R>(R(MinValue), R(MaxValue), R(Value));
    }
    static double GetRangePct(const FVector2D& Range, double Value);
    static double GetRangeValue(const FVector2D& Range, double Pct);
    static double GetMappedRangeValueClamped(const FVector2D& InputRange, const FVector2D& OutputRange, double Value);
    static double GetMappedRangeValueUnclamped(const FVector2D& InputRange, const FVector2D& OutputRange, double Value);

    // ---- Noise -----------------------------------------------------------------------------

    // Smooth gradient noise from a fixed table: in [-1, 1] and exactly 0 at whole numbers.
    static float PerlinNoise1D(float Value);

    // ---- The 15-bit generator (Random.cpp) -------------------------------------------------

    static void RandInit(int32 Seed);
    // 0..32767.
    static int32 Rand();
    // Rand() / 32767, so 1.0 is a possible result.
    static float FRand();
    // 0..A-1 (0 when A <= 0).
    static int32 RandHelper(int32 A);
    static int64 RandHelper64(int64 A);
    // Min..Max inclusive; Min when Max < Min.
    static int32 RandRange(int32 Min, int32 Max);
    static int64 RandRange(int64 Min, int64 Max);
    static float RandRange(float InMin, float InMax);
    static double RandRange(double InMin, double InMax);
    static float FRandRange(float InMin, float InMax);
    static double FRandRange(double InMin, double InMax);
    // A float paired with a double would fit the float and double overloads equally well, making
    // the call ambiguous. Converting both to R first picks one of them, here double.
    template <typename TA, typename TB>
    requires ZE::MathDetail::bMixedArithmetic<TA, TB>
    static ZE::MathDetail::TFloatResult<TA, TB> FRandRange(TA InMin, TB InMax)
    {
        using R = ZE::MathDetail::TFloatResult<TA, TB>;
        return FRandRange(R(InMin), R(InMax));
    }
    static bool RandBool();
    // Uniform direction on the unit sphere.
    static FVector VRand();

private:
    // Maps an angle to [0, 360). It is the common form in which ClampAngle and FixedTurn compare
    // directions.
    template <typename T> static T ClampAxisDegrees(T Angle)
    {
        Angle = std::fmod(Angle, T(360));
        // fmod keeps the sign of the angle, so -30 stays -30 and needs one turn added to become
        // 330.
        if (Angle < T(0))
        {
            Angle += T(360);
        }
        // A tiny negative remainder plus 360 rounds to 360 itself.
        return Angle >= T(360) ? T(0) : Angle;
    }
    // Maps an angle to (-180, 180]. Unlike UnwindDegrees it gives each direction one form: -180
    // first becomes 180 and stays there.
    template <typename T> static T NormalizeAxisDegrees(T Angle)
    {
        Angle = ClampAxisDegrees(Angle);
        return Angle > T(180) ? Angle - T(360) : Angle;
    }
};

#undef ZE_MATH_UNARY
#undef ZE_MATH_BINARY

// Defined outside the class but in a header, so it needs inline to be included from several source
// files.
inline float FMath::FixedTurn(float InCurrent, float InDesired, float InDeltaRate)
{
    // No turn is made, but the angle is still brought into [0, 360) so that the range of the
    // result holds on this path too.
    if (InDeltaRate == 0.f)
    {
        return ClampAxisDegrees(InCurrent);
    }
    // A full turn or more reaches the target from anywhere, so the direction does not matter.
    if (InDeltaRate >= 360.f)
    {
        return ClampAxisDegrees(InDesired);
    }
    // The sign of the rate is ignored; the direction comes from the two angles alone.
    const float Rate = Abs(InDeltaRate);
    const float Current = ClampAxisDegrees(InCurrent);
    const float Desired = ClampAxisDegrees(InDesired);
    float Result = Current;
    // With both angles in [0, 360), the larger one and the size of the gap decide the direction. A
    // gap under 180 is closed directly, and a larger one across zero. A gap of exactly 180 also
    // goes across zero, upward from 270 to 90 and downward from 90 to 270.
    if (Current > Desired)
    {
        if (Current - Desired < 180.f)
        {
            Result -= Min(Current - Desired, Rate);
        }
        else
        {
            // The way up across zero. From 350 to 10 the remaining turn is 20: a rate of 5 gives
            // 355, and a rate of 30 is cut to 20 and gives 370.
            Result += Min(Desired + 360.f - Current, Rate);
        }
    }
    else
    {
        // Equal angles arrive here with a gap of 0, so Min adds nothing and the angle stays.
        if (Desired - Current < 180.f)
        {
            Result += Min(Desired - Current, Rate);
        }
        else
        {
            // The way down across zero. From 10 to 350 with rate 30 the turn is cut to 20, leaving
            // -10.
            Result -= Min(Current + 360.f - Desired, Rate);
        }
    }
    // A turn across zero may have left the range, as with 370 or -10, which become 10 and 350.
    return ClampAxisDegrees(Result);
}
