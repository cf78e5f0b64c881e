// FVector2D (double) and FVector2f (float): screen positions, UI sizes and flat-plane maths.
// Angles turn counter-clockwise, from +X toward +Y.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/IntPoint.h"
#include "Core/MathFwd.h"
#include "Core/MathUtility.h"
#include "Core/TypeHash.h"

namespace UE::Math
{
// Holds two floating-point components and offers arithmetic, measuring, clamping and rotation on
// them, plus a scalar cross product and whole-vector comparisons. Normalize zeroes the vector when
// it fails, which the TVector version doesn't do, so code moved between the two can change
// behaviour. The FMath functions after the struct use FVector2D in two ways: as a point that moves
// toward a target, and as a pair of range ends, X the start and Y the end, through which a value
// is turned into a fraction and back.
template <typename T> struct TVector2
{
    static_assert(std::is_floating_point_v<T>, "TVector2 holds float or double");
    using FReal = T;

    T X = 0;
    T Y = 0;

    static const TVector2 ZeroVector;
    // Both components are 1, so its length is about 1.414; Unit45Deg is the diagonal whose length
    // is 1.
    static const TVector2 UnitVector;
    static const TVector2 Unit45Deg;

    static constexpr TVector2 Zero() { return TVector2(0, 0); }
    static constexpr TVector2 One() { return TVector2(1, 1); }
    static constexpr TVector2 UnitX() { return TVector2(1, 0); }
    static constexpr TVector2 UnitY() { return TVector2(0, 1); }

    constexpr TVector2() = default;
    constexpr TVector2(T InX, T InY) : X(InX), Y(InY) {}
    explicit constexpr TVector2(T InF) : X(InF), Y(InF) {}
    explicit constexpr TVector2(EForceInit) {}
    // Implicit, so an FIntPoint can be passed where a TVector2 is expected; conversion between
    // float and double vectors stays explicit.
    constexpr TVector2(FIntPoint InPos) : X(T(InPos.X)), Y(T(InPos.Y)) {}
    template <typename U>
    requires(!std::is_same_v<T, U>) explicit constexpr TVector2(const TVector2<U>& From) : X(T(From.X)), Y(T(From.Y)) {}
    // Drops Z.
    explicit TVector2(const TVector<T>& V);

    T& operator[](int32 Index)
    {
        check(Index >= 0 && Index < 2);
        return Index == 0 ? X : Y;
    }
    T operator[](int32 Index) const
    {
        check(Index >= 0 && Index < 2);
        return Index == 0 ? X : Y;
    }
    T& Component(int32 Index) { return (*this)[Index]; }
    T Component(int32 Index) const { return (*this)[Index]; }

    constexpr TVector2 operator+(const TVector2& V) const { return TVector2(X + V.X, Y + V.Y); }
    constexpr TVector2 operator-(const TVector2& V) const { return TVector2(X - V.X, Y - V.Y); }
    constexpr TVector2 operator*(const TVector2& V) const { return TVector2(X * V.X, Y * V.Y); }
    constexpr TVector2 operator/(const TVector2& V) const { return TVector2(X / V.X, Y / V.Y); }
    template <typename FArg>
    requires std::is_arithmetic_v<FArg>
    constexpr TVector2 operator*(FArg Scale) const { return TVector2(X * T(Scale), Y * T(Scale)); }
    template <typename FArg>
    requires std::is_arithmetic_v<FArg>
    constexpr TVector2 operator/(FArg Scale) const { return TVector2(X / T(Scale), Y / T(Scale)); }
    template <typename FArg>
    requires std::is_arithmetic_v<FArg>
    constexpr TVector2 operator+(FArg A) const { return TVector2(X + T(A), Y + T(A)); }
    template <typename FArg>
    requires std::is_arithmetic_v<FArg>
    constexpr TVector2 operator-(FArg A) const { return TVector2(X - T(A), Y - T(A)); }
    constexpr TVector2 operator-() const { return TVector2(-X, -Y); }

    TVector2& operator+=(const TVector2& V) { return *this = *this + V; }
    TVector2& operator-=(const TVector2& V) { return *this = *this - V; }
    TVector2& operator*=(const TVector2& V) { return *this = *this * V; }
    TVector2& operator/=(const TVector2& V) { return *this = *this / V; }
    template <typename FArg>
    requires std::is_arithmetic_v<FArg> TVector2& operator*=(FArg Scale) { return *this = *this * Scale; }
    template <typename FArg>
    requires std::is_arithmetic_v<FArg> TVector2& operator/=(FArg Scale) { return *this = *this / Scale; }

    // Dot and 2D cross (the Z of the 3D cross product).
    constexpr T operator|(const TVector2& V) const { return X * V.X + Y * V.Y; }
    // Positive when V lies counter-clockwise of this vector: (1,0) ^ (0,1) is 1, and swapped it is
    // -1. Zero means that they are parallel or that one of them is zero.
    constexpr T operator^(const TVector2& V) const { return X * V.Y - Y * V.X; }

    constexpr bool operator==(const TVector2& V) const { return X == V.X && Y == V.Y; }
    constexpr bool operator!=(const TVector2& V) const { return !(*this == V); }
    // Component-wise: true only when it holds for both.
    constexpr bool operator<(const TVector2& V) const { return X < V.X && Y < V.Y; }
    // These comparisons don't give a sort order: (1,5) is neither below nor above (2,3), and A < B
    // being false doesn't imply A >= B.
    constexpr bool operator>(const TVector2& V) const { return X > V.X && Y > V.Y; }
    constexpr bool operator<=(const TVector2& V) const { return X <= V.X && Y <= V.Y; }
    constexpr bool operator>=(const TVector2& V) const { return X >= V.X && Y >= V.Y; }

    static constexpr T DotProduct(const TVector2& A, const TVector2& B) { return A | B; }
    static constexpr T CrossProduct(const TVector2& A, const TVector2& B) { return A ^ B; }
    static constexpr T DistSquared(const TVector2& A, const TVector2& B) { return FMath::Square(B.X - A.X) + FMath::Square(B.Y - A.Y); }
    static T Distance(const TVector2& A, const TVector2& B) { return FMath::Sqrt(DistSquared(A, B)); }
    static constexpr TVector2 Max(const TVector2& A, const TVector2& B) { return TVector2(FMath::Max(A.X, B.X), FMath::Max(A.Y, B.Y)); }
    static constexpr TVector2 Min(const TVector2& A, const TVector2& B) { return TVector2(FMath::Min(A.X, B.X), FMath::Min(A.Y, B.Y)); }
    // Each axis has its own bounds: (12,-3) between (0,0) and (10,5) becomes (10,0). MinValue must
    // not exceed MaxValue on either axis.
    static constexpr TVector2 Clamp(const TVector2& V, const TVector2& MinValue, const TVector2& MaxValue)
    {
        return TVector2(FMath::Clamp(V.X, MinValue.X, MaxValue.X), FMath::Clamp(V.Y, MinValue.Y, MaxValue.Y));
    }

    void Set(T InX, T InY)
    {
        X = InX;
        Y = InY;
    }

    constexpr T SizeSquared() const { return X * X + Y * Y; }
    T Size() const { return FMath::Sqrt(SizeSquared()); }
    T Length() const { return Size(); }
    constexpr T SquaredLength() const { return SizeSquared(); }
    constexpr T GetMax() const { return FMath::Max(X, Y); }
    constexpr T GetMin() const { return FMath::Min(X, Y); }
    constexpr T GetAbsMax() const { return FMath::Max(FMath::Abs(X), FMath::Abs(Y)); }
    constexpr T GetAbsMin() const { return FMath::Min(FMath::Abs(X), FMath::Abs(Y)); }
    constexpr TVector2 GetAbs() const { return TVector2(FMath::Abs(X), FMath::Abs(Y)); }
    constexpr TVector2 GetSignVector() const { return TVector2(X >= 0 ? T(1) : T(-1), Y >= 0 ? T(1) : T(-1)); }
    constexpr TVector2 ClampAxes(T MinAxisVal, T MaxAxisVal) const
    {
        return TVector2(FMath::Clamp(X, MinAxisVal, MaxAxisVal), FMath::Clamp(Y, MinAxisVal, MaxAxisVal));
    }

    // Zero at or below the tolerance.
    TVector2 GetSafeNormal(T Tolerance = UE_SMALL_NUMBER) const
    {
        const T SquareSum = SizeSquared();
        // The tolerance is measured against the squared size, so 0.01 rejects lengths up to 0.1. A
        // NaN size fails as well and gives (0,0).
        if (SquareSum > Tolerance)
        {
            const T Scale = FMath::InvSqrt(SquareSum);
            return TVector2(X * Scale, Y * Scale);
        }
        return TVector2(0, 0);
    }
    // Returns whether there was a direction to keep. On failure the vector is overwritten with
    // zero, so a caller that needs the old value must copy it first.
    bool Normalize(T Tolerance = UE_SMALL_NUMBER)
    {
        const T SquareSum = SizeSquared();
        if (SquareSum > Tolerance)
        {
            const T Scale = FMath::InvSqrt(SquareSum);
            X *= Scale;
            Y *= Scale;
            return true;
        }
        X = 0;
        Y = 0;
        return false;
    }
    bool IsNearlyZero(T Tolerance = UE_KINDA_SMALL_NUMBER) const { return FMath::Abs(X) <= Tolerance && FMath::Abs(Y) <= Tolerance; }
    constexpr bool IsZero() const { return X == 0 && Y == 0; }
    bool Equals(const TVector2& V, T Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return FMath::Abs(X - V.X) <= Tolerance && FMath::Abs(Y - V.Y) <= Tolerance;
    }
    bool ContainsNaN() const { return !FMath::IsFinite(X) || !FMath::IsFinite(Y); }

    TVector2 GetClampedToMaxSize(T MaxSize) const
    {
        // Needed for negative limits too, since squaring MaxSize below would lose the sign.
        if (MaxSize < UE_KINDA_SMALL_NUMBER)
        {
            return TVector2(0, 0);
        }
        const T VSq = SizeSquared();
        if (VSq > FMath::Square(MaxSize))
        {
            // (6,8) with a MaxSize of 5 has VSq 100 against 25, so Scale is 5 / 10 and the result
            // (3,4).
            const T Scale = MaxSize * FMath::InvSqrt(VSq);
            return TVector2(X * Scale, Y * Scale);
        }
        return *this;
    }
    TVector2 GetClampedToSize(T MinSize, T MaxSize) const
    {
        T VecSize = Size();
        // A vector too short to have a direction comes out as (0,0), even if MinSize is above 0;
        // (0,2) with limits 5 and 10 becomes (0,5).
        const TVector2 VecDir = (VecSize > UE_SMALL_NUMBER) ? (*this / VecSize) : TVector2(0, 0);
        VecSize = FMath::Clamp(VecSize, MinSize, MaxSize);
        return VecDir * VecSize;
    }

    // Turns counter-clockwise by AngleDeg degrees.
    TVector2 GetRotated(T AngleDeg) const
    {
        T S, C;
        FMath::SinCos(&S, &C, FMath::DegreesToRadians(AngleDeg));
        // At 90 degrees S is 1 and C is 0, so (1,0) becomes (0,1). The length is kept because S
        // and C come from the same angle.
        return TVector2(C * X - S * Y, S * X + C * Y);
    }

    // Rounds to the nearest whole number instead of truncating, so (2.9,0.2) becomes (3,0).
    FIntPoint IntPoint() const { return FIntPoint(FMath::RoundToInt(X), FMath::RoundToInt(Y)); }
    TVector2 RoundToVector() const { return TVector2(FMath::RoundToFloat(X), FMath::RoundToFloat(Y)); }
};

template <typename T> inline constexpr TVector2<T> TVector2<T>::ZeroVector(0, 0);
template <typename T> inline constexpr TVector2<T> TVector2<T>::UnitVector(1, 1);
template <typename T> inline constexpr TVector2<T> TVector2<T>::Unit45Deg(T(0.70710678118654752440), T(0.70710678118654752440));

template <typename FArg, typename T>
requires std::is_arithmetic_v<FArg>
constexpr TVector2<T> operator*(FArg Scale, const TVector2<T>& V)
{
    return V * Scale;
}

template <typename T> inline uint32 GetTypeHash(const TVector2<T>& V)
{
    // Argument lookup finds this overload through the namespace of TVector2, while the calls
    // inside must name the global one to reach the versions for plain numbers.
    return ::HashCombine(::GetTypeHash(V.X), ::GetTypeHash(V.Y));
}
} // namespace UE::Math

inline FVector2D FMath::Vector2DInterpTo(const FVector2D& Current, const FVector2D& Target, float DeltaTime, float InterpSpeed)
{
    if (InterpSpeed <= 0.f)
    {
        return Target;
    }
    const FVector2D Dist = Target - Current;
    // A share below 1 leaves part of the gap behind on each call, so this test closes the last
    // sliver.
    if (Dist.SizeSquared() < UE_SMALL_NUMBER)
    {
        return Target;
    }
    // From (0,0) to (10,0), 0.1 s at speed 2 covers 0.2 of the gap and reaches (2,0); an equal
    // second call reaches (3.6,0). The clamp to 1 makes a long frame land on Target, not past it.
    return Current + Dist * Clamp(DeltaTime * InterpSpeed, 0.f, 1.f);
}

inline FVector2D FMath::Vector2DInterpConstantTo(const FVector2D& Current, const FVector2D& Target, float DeltaTime, float InterpSpeed)
{
    const FVector2D Delta = Target - Current;
    const double DeltaM = Delta.Size();
    const double MaxStep = double(InterpSpeed) * DeltaTime;
    if (DeltaM > MaxStep)
    {
        // Delta / DeltaM is the unit direction, and DeltaM can't be 0 here because it exceeds a
        // positive MaxStep. With a step of 2, a gap of (6,8) moves by (1.2,1.6). A step of 0 or
        // less keeps Current.
        return MaxStep > 0 ? Current + (Delta / DeltaM) * MaxStep : Current;
    }
    return Target;
}

inline double FMath::GetRangePct(const FVector2D& Range, double Value)
{
    return GetRangePct(Range.X, Range.Y, Value);
}

// Pct isn't limited here, so 1.5 on the range (0,10) gives 15.
inline double FMath::GetRangeValue(const FVector2D& Range, double Pct)
{
    return Lerp(Range.X, Range.Y, Pct);
}

inline double FMath::GetMappedRangeValueClamped(const FVector2D& InputRange, const FVector2D& OutputRange, double Value)
{
    // Clamping the fraction and not the result also works when the output range runs downward: an
    // input of 15 on (0,10) is limited to 1, which on (100,50) is 50.
    return GetRangeValue(OutputRange, Clamp(GetRangePct(InputRange, Value), 0.0, 1.0));
}

inline double FMath::GetMappedRangeValueUnclamped(const FVector2D& InputRange, const FVector2D& OutputRange, double Value)
{
    // Values outside the input range carry on along the same line: 15 on (0,10) is 1.5, which on
    // (100,200) is 250.
    return GetRangeValue(OutputRange, GetRangePct(InputRange, Value));
}

// The 3D types define the conversions to and from FVector2D.
#include "Core/Vector.h"
