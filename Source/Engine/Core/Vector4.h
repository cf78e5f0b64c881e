// FVector4: four doubles, for homogeneous points and packed material parameters.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/MathFwd.h"
#include "Core/MathUtility.h"
#include "Core/Vector.h"

// Holds four doubles and offers two kinds of operation on them. Arithmetic, comparison,
// SizeSquared and Dot4 treat W like the other components, while the measures ending in 3 and
// GetSafeNormal look at X, Y and Z alone. W starts at 1 unless a constructor sets it otherwise, so
// a default value is (0, 0, 0, 1) and not zero.
struct FVector4
{
    double X = 0;
    double Y = 0;
    double Z = 0;
    double W = 1;

    constexpr FVector4() = default;
    constexpr FVector4(double InX, double InY, double InZ, double InW = 1.0) : X(InX), Y(InY), Z(InZ), W(InW) {}
    // Not explicit, so an FVector turns into a point with W = 1 wherever an FVector4 is expected:
    // (1, 2, 3, 1) plus FVector(1, 0, 0) gives (2, 2, 3, 2).
    constexpr FVector4(const FVector& V, double InW = 1.0) : X(V.X), Y(V.Y), Z(V.Z), W(InW) {}
    explicit constexpr FVector4(const FVector2D& XY, const FVector2D& ZW) : X(XY.X), Y(XY.Y), Z(ZW.X), W(ZW.Y) {}
    // X, Y and Z keep their initialisers, so this is the all-zero vector.
    explicit constexpr FVector4(EForceInit) : W(0) {}

    double& operator[](int32 Index)
    {
        check(Index >= 0 && Index < 4);
        return Index == 0 ? X : (Index == 1 ? Y : (Index == 2 ? Z : W));
    }
    double operator[](int32 Index) const
    {
        check(Index >= 0 && Index < 4);
        return Index == 0 ? X : (Index == 1 ? Y : (Index == 2 ? Z : W));
    }

    constexpr FVector4 operator+(const FVector4& V) const { return FVector4(X + V.X, Y + V.Y, Z + V.Z, W + V.W); }
    constexpr FVector4 operator-(const FVector4& V) const { return FVector4(X - V.X, Y - V.Y, Z - V.Z, W - V.W); }
    constexpr FVector4 operator*(const FVector4& V) const { return FVector4(X * V.X, Y * V.Y, Z * V.Z, W * V.W); }
    constexpr FVector4 operator/(const FVector4& V) const { return FVector4(X / V.X, Y / V.Y, Z / V.Z, W / V.W); }
    constexpr FVector4 operator*(double S) const { return FVector4(X * S, Y * S, Z * S, W * S); }
    constexpr FVector4 operator/(double S) const { return FVector4(X / S, Y / S, Z / S, W / S); }
    constexpr FVector4 operator-() const { return FVector4(-X, -Y, -Z, -W); }
    FVector4& operator+=(const FVector4& V) { return *this = *this + V; }
    FVector4& operator-=(const FVector4& V) { return *this = *this - V; }
    FVector4& operator*=(const FVector4& V) { return *this = *this * V; }
    FVector4& operator*=(double S) { return *this = *this * S; }
    FVector4& operator/=(double S) { return *this = *this / S; }

    constexpr bool operator==(const FVector4& V) const { return X == V.X && Y == V.Y && Z == V.Z && W == V.W; }
    constexpr bool operator!=(const FVector4& V) const { return !(*this == V); }

    // The tolerance applies to each component, not to the distance: with 0.1, (0, 0, 0, 0) equals
    // (0.1, 0.1, 0.1, 0.1). A NaN makes the result false.
    bool Equals(const FVector4& V, double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return FMath::Abs(X - V.X) <= Tolerance && FMath::Abs(Y - V.Y) <= Tolerance && FMath::Abs(Z - V.Z) <= Tolerance &&
               FMath::Abs(W - V.W) <= Tolerance;
    }
    bool IsNearlyZero3(double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return FMath::Abs(X) <= Tolerance && FMath::Abs(Y) <= Tolerance && FMath::Abs(Z) <= Tolerance;
    }
    // Infinities count as well, because the test is for finite values.
    bool ContainsNaN() const { return !FMath::IsFinite(X) || !FMath::IsFinite(Y) || !FMath::IsFinite(Z) || !FMath::IsFinite(W); }

    constexpr double SizeSquared3() const { return X * X + Y * Y + Z * Z; }
    double Size3() const { return FMath::Sqrt(SizeSquared3()); }
    constexpr double SizeSquared() const { return X * X + Y * Y + Z * Z + W * W; }
    double Size() const { return FMath::Sqrt(SizeSquared()); }
    // Normalises XYZ and sets W to 0; zero when too small.
    FVector4 GetSafeNormal(double Tolerance = UE_SMALL_NUMBER) const
    {
        const double SquareSum = SizeSquared3();
        // Tolerance is held against the squared length, so 0.01 rejects lengths up to about 0.1.
        // For (3, 0, 4, 7), SquareSum is 25 and Scale 0.2, giving (0.6, 0, 0.8, 0).
        if (SquareSum > Tolerance)
        {
            const double Scale = FMath::InvSqrt(SquareSum);
            return FVector4(X * Scale, Y * Scale, Z * Scale, 0.0);
        }
        return FVector4(0, 0, 0, 0);
    }

    static constexpr double Dot3(const FVector4& A, const FVector4& B) { return A.X * B.X + A.Y * B.Y + A.Z * B.Z; }
    static constexpr double Dot4(const FVector4& A, const FVector4& B) { return A.X * B.X + A.Y * B.Y + A.Z * B.Z + A.W * B.W; }
};

constexpr FVector4 operator*(double S, const FVector4& V)
{
    return V * S;
}

// Drops W without dividing by it: (2, 4, 6, 2) becomes (2, 4, 6). The body needs FVector4
// complete, so it stands after the struct.
template <typename T> inline UE::Math::TVector<T>::TVector(const FVector4& V) : X(T(V.X)), Y(T(V.Y)), Z(T(V.Z)) {}
