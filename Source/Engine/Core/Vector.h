// FVector (double) and FVector3f (float): positions, directions and offsets in world space.
// Left-handed, Z up, X forward, Y right, in centimetres.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/IntPoint.h"
#include "Core/MathFwd.h"
#include "Core/MathUtility.h"
#include "Core/TypeHash.h"
#include "Core/Vector2D.h"

namespace UE::Math
{
// Holds three floating-point components and measures, normalises, clamps, projects and rotates
// them. Set, Normalize, the compound assignments and the writable index access change the object;
// the other operations return new values. Longer operations rest on a small base, with SizeSquared
// behind the lengths and normals and operator| behind the projections. Methods differ in what they
// do with a vector too short to have a direction, so compare that before swapping one for another.
// The FMath functions at the end step a position toward a target, either by a share of the gap or
// at a fixed speed.
template <typename T> struct TVector
{
    static_assert(std::is_floating_point_v<T>, "TVector holds float or double");
    using FReal = T;

    T X = 0;
    T Y = 0;
    T Z = 0;

    static const TVector ZeroVector;
    static const TVector OneVector;
    static const TVector UpVector;
    static const TVector DownVector;
    static const TVector ForwardVector;
    static const TVector BackwardVector;
    static const TVector RightVector;
    static const TVector LeftVector;
    static const TVector XAxisVector;
    static const TVector YAxisVector;
    static const TVector ZAxisVector;

    static constexpr TVector Zero() { return TVector(0, 0, 0); }
    static constexpr TVector One() { return TVector(1, 1, 1); }
    static constexpr TVector UnitX() { return TVector(1, 0, 0); }
    static constexpr TVector UnitY() { return TVector(0, 1, 0); }
    static constexpr TVector UnitZ() { return TVector(0, 0, 1); }

    constexpr TVector() = default;
    constexpr TVector(T InX, T InY, T InZ) : X(InX), Y(InY), Z(InZ) {}
    explicit constexpr TVector(T InF) : X(InF), Y(InF), Z(InF) {}
    // The tag value is ignored; the member initialisers above give (0, 0, 0).
    explicit constexpr TVector(EForceInit) {}
    explicit constexpr TVector(const TVector2<T>& V, T InZ) : X(V.X), Y(V.Y), Z(InZ) {}
    explicit constexpr TVector(FIntVector V) : X(T(V.X)), Y(T(V.Y)), Z(T(V.Z)) {}
    explicit constexpr TVector(FIntPoint P) : X(T(P.X)), Y(T(P.Y)), Z(0) {}
    // Explicit because going from double to float can lose precision: 16777217 becomes 16777216 in
    // a float.
    template <typename U>
    requires(!std::is_same_v<T, U>) explicit constexpr TVector(const TVector<U>& From) : X(T(From.X)), Y(T(From.Y)), Z(T(From.Z)) {}
    // Drops W.
    explicit TVector(const FVector4& V);

    T& operator[](int32 Index)
    {
        // The choice below sends everything but 0 and 1 to Z, so this check is what catches a bad
        // index.
        check(Index >= 0 && Index < 3);
        return Index == 0 ? X : (Index == 1 ? Y : Z);
    }
    T operator[](int32 Index) const
    {
        check(Index >= 0 && Index < 3);
        return Index == 0 ? X : (Index == 1 ? Y : Z);
    }
    T& Component(int32 Index) { return (*this)[Index]; }
    T Component(int32 Index) const { return (*this)[Index]; }

    constexpr TVector operator+(const TVector& V) const { return TVector(X + V.X, Y + V.Y, Z + V.Z); }
    constexpr TVector operator-(const TVector& V) const { return TVector(X - V.X, Y - V.Y, Z - V.Z); }
    constexpr TVector operator*(const TVector& V) const { return TVector(X * V.X, Y * V.Y, Z * V.Z); }
    constexpr TVector operator/(const TVector& V) const { return TVector(X / V.X, Y / V.Y, Z / V.Z); }
    template <typename FArg>
    requires std::is_arithmetic_v<FArg>
    constexpr TVector operator*(FArg Scale) const { return TVector(X * T(Scale), Y * T(Scale), Z * T(Scale)); }
    // There is no test for zero: a zero divisor gives infinities, or NaN for a component that is
    // itself 0.
    template <typename FArg>
    requires std::is_arithmetic_v<FArg>
    constexpr TVector operator/(FArg Scale) const { return TVector(X / T(Scale), Y / T(Scale), Z / T(Scale)); }
    template <typename FArg>
    requires std::is_arithmetic_v<FArg>
    constexpr TVector operator+(FArg Bias) const { return TVector(X + T(Bias), Y + T(Bias), Z + T(Bias)); }
    template <typename FArg>
    requires std::is_arithmetic_v<FArg>
    constexpr TVector operator-(FArg Bias) const { return TVector(X - T(Bias), Y - T(Bias), Z - T(Bias)); }
    constexpr TVector operator-() const { return TVector(-X, -Y, -Z); }

    TVector& operator+=(const TVector& V) { return *this = *this + V; }
    TVector& operator-=(const TVector& V) { return *this = *this - V; }
    TVector& operator*=(const TVector& V) { return *this = *this * V; }
    TVector& operator/=(const TVector& V) { return *this = *this / V; }
    template <typename FArg>
    requires std::is_arithmetic_v<FArg> TVector& operator*=(FArg Scale) { return *this = *this * Scale; }
    template <typename FArg>
    requires std::is_arithmetic_v<FArg> TVector& operator/=(FArg Scale) { return *this = *this / Scale; }

    // Dot and cross products.
    constexpr T operator|(const TVector& V) const { return X * V.X + Y * V.Y + Z * V.Z; }
    // Order matters: (1,0,0) ^ (0,1,0) is (0,0,1), and swapping the two flips the sign. Both | and
    // ^ bind looser than +, - and == in C++, so they need parentheses inside larger expressions.
    constexpr TVector operator^(const TVector& V) const { return TVector(Y * V.Z - Z * V.Y, Z * V.X - X * V.Z, X * V.Y - Y * V.X); }

    constexpr bool operator==(const TVector& V) const { return X == V.X && Y == V.Y && Z == V.Z; }
    constexpr bool operator!=(const TVector& V) const { return !(*this == V); }

    static constexpr T DotProduct(const TVector& A, const TVector& B) { return A | B; }
    static constexpr TVector CrossProduct(const TVector& A, const TVector& B) { return A ^ B; }
    static constexpr T DistSquared(const TVector& A, const TVector& B)
    {
        return FMath::Square(B.X - A.X) + FMath::Square(B.Y - A.Y) + FMath::Square(B.Z - A.Z);
    }
    static T Dist(const TVector& A, const TVector& B) { return FMath::Sqrt(DistSquared(A, B)); }
    static T Distance(const TVector& A, const TVector& B) { return Dist(A, B); }
    static constexpr T DistSquaredXY(const TVector& A, const TVector& B) { return FMath::Square(B.X - A.X) + FMath::Square(B.Y - A.Y); }
    static constexpr T DistSquared2D(const TVector& A, const TVector& B) { return DistSquaredXY(A, B); }
    static T DistXY(const TVector& A, const TVector& B) { return FMath::Sqrt(DistSquaredXY(A, B)); }
    static T Dist2D(const TVector& A, const TVector& B) { return DistXY(A, B); }
    static constexpr TVector Max(const TVector& A, const TVector& B)
    {
        return TVector(FMath::Max(A.X, B.X), FMath::Max(A.Y, B.Y), FMath::Max(A.Z, B.Z));
    }
    static constexpr TVector Min(const TVector& A, const TVector& B)
    {
        return TVector(FMath::Min(A.X, B.X), FMath::Min(A.Y, B.Y), FMath::Min(A.Z, B.Z));
    }
    // V with its part along the (unit) plane normal removed.
    static constexpr TVector VectorPlaneProject(const TVector& V, const TVector& PlaneNormal)
    {
        // For V (3,0,4) and normal (0,0,1) the part along the normal is (0,0,4), which leaves
        // (3,0,0).
        return V - V.ProjectOnToNormal(PlaneNormal);
    }

    void Set(T InX, T InY, T InZ)
    {
        X = InX;
        Y = InY;
        Z = InZ;
    }

    constexpr T SizeSquared() const { return X * X + Y * Y + Z * Z; }
    T Size() const { return FMath::Sqrt(SizeSquared()); }
    T Length() const { return Size(); }
    constexpr T SquaredLength() const { return SizeSquared(); }
    constexpr T SizeSquared2D() const { return X * X + Y * Y; }
    T Size2D() const { return FMath::Sqrt(SizeSquared2D()); }

    constexpr T GetMax() const { return FMath::Max3(X, Y, Z); }
    constexpr T GetMin() const { return FMath::Min3(X, Y, Z); }
    constexpr T GetAbsMax() const { return FMath::Max3(FMath::Abs(X), FMath::Abs(Y), FMath::Abs(Z)); }
    constexpr T GetAbsMin() const { return FMath::Min3(FMath::Abs(X), FMath::Abs(Y), FMath::Abs(Z)); }
    constexpr TVector GetAbs() const { return TVector(FMath::Abs(X), FMath::Abs(Y), FMath::Abs(Z)); }
    // A component of 0 counts as positive, so the result holds no zeros: (-2,0,5) gives (-1,1,1).
    constexpr TVector GetSignVector() const { return TVector(X >= 0 ? T(1) : T(-1), Y >= 0 ? T(1) : T(-1), Z >= 0 ? T(1) : T(-1)); }
    constexpr TVector ComponentMin(const TVector& Other) const { return Min(*this, Other); }
    constexpr TVector ComponentMax(const TVector& Other) const { return Max(*this, Other); }

    // Zero when the squared size is below the tolerance; an exact unit vector comes back as is.
    TVector GetSafeNormal(T Tolerance = UE_SMALL_NUMBER, const TVector& ResultIfZero = ZeroVector) const
    {
        // The tolerance is compared with the squared size, so a limit of 0.01 rejects lengths
        // below 0.1, not below 0.01.
        const T SquareSum = SizeSquared();
        if (SquareSum == T(1))
        {
            return *this;
        }
        if (SquareSum < Tolerance)
        {
            return ResultIfZero;
        }
        const T Scale = FMath::InvSqrt(SquareSum);
        return TVector(X * Scale, Y * Scale, Z * Scale);
    }
    // The XY direction, Z set to 0.
    TVector GetSafeNormal2D(T Tolerance = UE_SMALL_NUMBER, const TVector& ResultIfZero = ZeroVector) const
    {
        // Z isn't measured, so a vertical vector such as (0,0,100) counts as too short and returns
        // ResultIfZero.
        const T SquareSum = SizeSquared2D();
        if (SquareSum == T(1))
        {
            return TVector(X, Y, 0);
        }
        if (SquareSum < Tolerance)
        {
            return ResultIfZero;
        }
        const T Scale = FMath::InvSqrt(SquareSum);
        return TVector(X * Scale, Y * Scale, 0);
    }
    // Makes no length test: the caller must know that the vector isn't zero, since there is no
    // direction to return then.
    TVector GetUnsafeNormal() const
    {
        const T Scale = FMath::InvSqrt(SizeSquared());
        return TVector(X * Scale, Y * Scale, Z * Scale);
    }
    // Leaves the vector untouched and returns false when it is too small to normalise.
    bool Normalize(T Tolerance = UE_SMALL_NUMBER)
    {
        const T SquareSum = SizeSquared();
        // Strictly greater here, while GetSafeNormal still normalises a squared size equal to the
        // tolerance. A NaN size fails too and returns false.
        if (SquareSum > Tolerance)
        {
            const T Scale = FMath::InvSqrt(SquareSum);
            X *= Scale;
            Y *= Scale;
            Z *= Scale;
            return true;
        }
        return false;
    }
    // Testing the squared length avoids a root but roughly doubles small errors: a length of 1.01
    // is 0.0201 away from 1 here.
    bool IsNormalized() const { return FMath::Abs(T(1) - SizeSquared()) < UE_THRESH_VECTOR_NORMALIZED; }
    bool IsUnit(T LengthSquaredTolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return FMath::Abs(T(1) - SizeSquared()) < LengthSquaredTolerance;
    }

    // Each component within the tolerance of 0.
    bool IsNearlyZero(T Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return FMath::Abs(X) <= Tolerance && FMath::Abs(Y) <= Tolerance && FMath::Abs(Z) <= Tolerance;
    }
    constexpr bool IsZero() const { return X == 0 && Y == 0 && Z == 0; }
    // Compares per component, so the two may be further apart in a straight line than Tolerance,
    // up to about 1.73 times it. A NaN component makes it false.
    bool Equals(const TVector& V, T Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return FMath::Abs(X - V.X) <= Tolerance && FMath::Abs(Y - V.Y) <= Tolerance && FMath::Abs(Z - V.Z) <= Tolerance;
    }
    bool AllComponentsEqual(T Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        // The third pair is needed: with a tolerance of 1, (0,1,-1) passes both tests against X,
        // yet Y and Z are 2 apart.
        return FMath::Abs(X - Y) <= Tolerance && FMath::Abs(X - Z) <= Tolerance && FMath::Abs(Y - Z) <= Tolerance;
    }
    bool ContainsNaN() const { return !FMath::IsFinite(X) || !FMath::IsFinite(Y) || !FMath::IsFinite(Z); }

    TVector GetClampedToMaxSize(T MaxSize) const
    {
        // Also catches a negative MaxSize, whose square below would otherwise act as a positive
        // limit.
        if (MaxSize < UE_KINDA_SMALL_NUMBER)
        {
            return ZeroVector;
        }
        const T VSq = SizeSquared();
        if (VSq > FMath::Square(MaxSize))
        {
            // This is MaxSize over the current length: (3,4,0) with a MaxSize of 2.5 has VSq 25
            // against 6.25, so Scale is 0.5 and the result (1.5,2,0).
            const T Scale = MaxSize * FMath::InvSqrt(VSq);
            return TVector(X * Scale, Y * Scale, Z * Scale);
        }
        return *this;
    }
    // Clamps only the XY length; Z is kept.
    TVector GetClampedToMaxSize2D(T MaxSize) const
    {
        if (MaxSize < UE_KINDA_SMALL_NUMBER)
        {
            return TVector(0, 0, Z);
        }
        const T VSq2D = SizeSquared2D();
        if (VSq2D > FMath::Square(MaxSize))
        {
            const T Scale = MaxSize * FMath::InvSqrt(VSq2D);
            return TVector(X * Scale, Y * Scale, Z);
        }
        return *this;
    }
    TVector GetClampedToSize(T MinSize, T MaxSize) const
    {
        T VecSize = Size();
        // At or below the threshold there is no usable direction, so the result is zero even when
        // MinSize is positive. Otherwise (0,0,2) with limits 5 and 10 becomes (0,0,5).
        const TVector VecDir = (VecSize > UE_SMALL_NUMBER) ? (*this / VecSize) : ZeroVector;
        VecSize = FMath::Clamp(VecSize, MinSize, MaxSize);
        return VecDir * VecSize;
    }
    // Clamps the axes separately, so the direction can change: (10,2,0) with a Radius of 5 gives
    // (5,2,0). Radius must not be negative, or the lower bound would exceed the upper.
    TVector BoundToCube(T Radius) const
    {
        return TVector(FMath::Clamp(X, -Radius, Radius), FMath::Clamp(Y, -Radius, Radius), FMath::Clamp(Z, -Radius, Radius));
    }
    TVector GridSnap(const T& GridSz) const
    {
        return TVector(FMath::GridSnap(X, GridSz), FMath::GridSnap(Y, GridSz), FMath::GridSnap(Z, GridSz));
    }

    // Dividing by A | A lets A have any length but zero: (3,4,0) onto (2,0,0) is 6 / 4 = 1.5 times
    // A, or (3,0,0).
    constexpr TVector ProjectOnTo(const TVector& A) const { return A * ((*this | A) / (A | A)); }
    // Leaves out that division, so Normal must be a unit vector; a length of 2 would make the
    // result four times too long.
    constexpr TVector ProjectOnToNormal(const TVector& Normal) const { return Normal * (*this | Normal); }
    // Reverses the part along a unit normal and keeps the rest: (1,0,-1) against (0,0,1) has a dot
    // of -1 and becomes (1,0,1), like a bounce off a floor.
    constexpr TVector MirrorByVector(const TVector& MirrorNormal) const { return *this - MirrorNormal * (T(2) * (*this | MirrorNormal)); }

    // Turns the vector by AngleDeg degrees about Axis (a unit vector), the way yaw turns +X to +Y about +Z.
    TVector RotateAngleAxis(const T AngleDeg, const TVector& Axis) const
    {
        T S, C;
        FMath::SinCos(&S, &C, FMath::DegreesToRadians(AngleDeg));
        const T XX = Axis.X * Axis.X;
        const T YY = Axis.Y * Axis.Y;
        const T ZZ = Axis.Z * Axis.Z;
        const T XY = Axis.X * Axis.Y;
        const T YZ = Axis.Y * Axis.Z;
        const T ZX = Axis.Z * Axis.X;
        const T XS = Axis.X * S;
        const T YS = Axis.Y * S;
        const T ZS = Axis.Z * S;
        const T OMC = T(1) - C;
        // These are the rows of the axis-angle rotation matrix, and they rely on XX + YY + ZZ
        // being 1; another axis length would distort the result. For 90 degrees about +Z, S is 1
        // and C is 0, so (1,0,0) gets 0 for X and ZS * 1 = 1 for Y.
        return TVector((OMC * XX + C) * X + (OMC * XY - ZS) * Y + (OMC * ZX + YS) * Z,
                       (OMC * XY + ZS) * X + (OMC * YY + C) * Y + (OMC * YZ - XS) * Z,
                       (OMC * ZX - YS) * X + (OMC * YZ + XS) * Y + (OMC * ZZ + C) * Z);
    }

    // Yaw of the XY direction in radians, in [-pi, pi].
    T HeadingAngle() const
    {
        // Normalising first brings PlaneDir.X into the range Acos takes. With no XY part the
        // direction is zero and the result is pi / 2.
        const TVector PlaneDir = TVector(X, Y, 0).GetSafeNormal();
        T Angle = FMath::Acos(PlaneDir.X);
        // Acos covers just 0 to pi, so the side comes from Y: (0,-1,0) gives pi / 2, which is
        // turned into -pi / 2.
        if (PlaneDir.Y < 0)
        {
            Angle *= T(-1);
        }
        return Angle;
    }
    // B is taken by value so that it can be flattened and normalised without touching the caller's
    // vector. A vertical vector flattens to zero, Normalize leaves it so, and the result is 0.
    T CosineAngle2D(TVector B) const
    {
        TVector A(X, Y, 0);
        B.Z = 0;
        A.Normalize();
        B.Normalize();
        return A | B;
    }

    // The rotator that points +X along this vector (no roll). Defined in Rotator.h.
    FRotator Rotation() const;
    FRotator ToOrientationRotator() const;
    // Defined in Quat.h.
    FQuat ToOrientationQuat() const;
};

// The constants are defined outside the struct because a TVector can't be built while its own type
// is still incomplete. Being compile-time values, they are ready before other static objects are
// constructed.
template <typename T> inline constexpr TVector<T> TVector<T>::ZeroVector(0, 0, 0);
template <typename T> inline constexpr TVector<T> TVector<T>::OneVector(1, 1, 1);
template <typename T> inline constexpr TVector<T> TVector<T>::UpVector(0, 0, 1);
template <typename T> inline constexpr TVector<T> TVector<T>::DownVector(0, 0, -1);
template <typename T> inline constexpr TVector<T> TVector<T>::ForwardVector(1, 0, 0);
template <typename T> inline constexpr TVector<T> TVector<T>::BackwardVector(-1, 0, 0);
template <typename T> inline constexpr TVector<T> TVector<T>::RightVector(0, 1, 0);
template <typename T> inline constexpr TVector<T> TVector<T>::LeftVector(0, -1, 0);
template <typename T> inline constexpr TVector<T> TVector<T>::XAxisVector(1, 0, 0);
template <typename T> inline constexpr TVector<T> TVector<T>::YAxisVector(0, 1, 0);
template <typename T> inline constexpr TVector<T> TVector<T>::ZAxisVector(0, 0, 1);

template <typename FArg, typename T>
requires std::is_arithmetic_v<FArg>
constexpr TVector<T> operator*(FArg Scale, const TVector<T>& V)
{
    return V * Scale;
}

template <typename T> inline TVector2<T>::TVector2(const TVector<T>& V) : X(V.X), Y(V.Y) {}

template <typename T> inline uint32 GetTypeHash(const TVector<T>& V)
{
    // The leading :: is needed: inside this namespace a plain GetTypeHash would find the vector
    // overloads, which hide the global ones for numbers.
    return ::HashCombine(::HashCombine(::GetTypeHash(V.X), ::GetTypeHash(V.Y)), ::GetTypeHash(V.Z));
}
} // namespace UE::Math

inline FVector FMath::VInterpTo(const FVector& Current, const FVector& Target, float DeltaTime, float InterpSpeed)
{
    // No speed means no smoothing: the target is reached at once, unlike VInterpConstantTo, which
    // stays put for a speed of 0.
    if (InterpSpeed <= 0.f)
    {
        return Target;
    }
    const FVector Dist = Target - Current;
    if (Dist.SizeSquared() < UE_SMALL_NUMBER)
    {
        return Target;
    }
    // Covers a share of the remaining gap: 0.1 s at speed 5 moves half of it, so steps get smaller
    // near the target. The upper clamp stops a long frame from overshooting.
    return Current + Dist * Clamp(DeltaTime * InterpSpeed, 0.f, 1.f);
}

inline FVector FMath::VInterpConstantTo(const FVector& Current, const FVector& Target, float DeltaTime, float InterpSpeed)
{
    const FVector Delta = Target - Current;
    const double DeltaM = Delta.Size();
    const double MaxStep = double(InterpSpeed) * DeltaTime;
    // A gap no longer than one step ends exactly on Target. This prevents overshoot and keeps a
    // zero DeltaM away from the division below.
    if (DeltaM > MaxStep)
    {
        // Speed is in units per second: 300 over 0.1 s makes a step of 30, so a gap of 100 along X
        // shrinks to 70. A zero or negative step holds Current.
        return MaxStep > 0 ? Current + (Delta / DeltaM) * MaxStep : Current;
    }
    return Target;
}

// Later math types add the conversions and members FVector declares.
#include "Core/Rotator.h"
#include "Core/Vector4.h"
