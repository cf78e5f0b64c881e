// FQuat: a rotation as a unit quaternion, for composing and blending orientations without
// gimbal lock. A * B applies B first, then A; FQuat(Z, t) equals yaw t.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/MathFwd.h"
#include "Core/MathUtility.h"
#include "Core/Rotator.h"
#include "Core/Vector.h"

// For a turn by angle t about a unit axis, X, Y and Z hold the axis times sin(t/2) and W holds
// cos(t/2). The rotation methods rely on unit length but do not check it. The plain arithmetic
// operators do not restore it, so normalise after adding or scaling.
struct FQuat
{
    using FReal = double;

    double X = 0;
    double Y = 0;
    double Z = 0;
    double W = 1;

    // Only declared here, because the type is still incomplete inside its own body; the constexpr
    // definition follows the struct.
    static const FQuat Identity;

    constexpr FQuat() = default;
    constexpr FQuat(double InX, double InY, double InZ, double InW) : X(InX), Y(InY), Z(InZ), W(InW) {}
    // ForceInitToZero gives all zeros; ForceInit gives the identity.
    explicit constexpr FQuat(EForceInit ZeroOrNot) : W(ZeroOrNot == ForceInitToZero ? 0.0 : 1.0) {}
    explicit FQuat(const FRotator& R) { *this = R.Quaternion(); }
    // Turns AngleRad radians about Axis, which must be a unit vector.
    FQuat(const FVector& Axis, double AngleRad)
    {
        double S, C;
        // The half angle is what the quaternion stores: 90 degrees about Z gives (0, 0, 0.7071,
        // 0.7071). An axis that is not unit length gives a quaternion that is not unit length
        // either.
        FMath::SinCos(&S, &C, AngleRad * 0.5);
        X = S * Axis.X;
        Y = S * Axis.Y;
        Z = S * Axis.Z;
        W = C;
    }
    // Defined in Matrix.h.
    explicit FQuat(const FMatrix& M);

    static FQuat MakeFromRotator(const FRotator& R) { return R.Quaternion(); }
    static FQuat MakeFromEuler(const FVector& Euler) { return FRotator::MakeFromEuler(Euler).Quaternion(); }

    // Hamilton product: the result applies Q first, then this.
    constexpr FQuat operator*(const FQuat& Q) const
    {
        return FQuat(W * Q.X + X * Q.W + Y * Q.Z - Z * Q.Y, W * Q.Y - X * Q.Z + Y * Q.W + Z * Q.X, W * Q.Z + X * Q.Y - Y * Q.X + Z * Q.W,
                     W * Q.W - X * Q.X - Y * Q.Y - Z * Q.Z);
    }
    // Q goes on the right, so its rotation is applied before the one already held.
    FQuat& operator*=(const FQuat& Q) { return *this = *this * Q; }
    FVector operator*(const FVector& V) const { return RotateVector(V); }
    constexpr FQuat operator*(double Scale) const { return FQuat(X * Scale, Y * Scale, Z * Scale, W * Scale); }
    constexpr FQuat operator/(double Scale) const { return FQuat(X / Scale, Y / Scale, Z / Scale, W / Scale); }
    FQuat& operator*=(double Scale) { return *this = *this * Scale; }
    FQuat& operator/=(double Scale) { return *this = *this / Scale; }
    constexpr FQuat operator+(const FQuat& Q) const { return FQuat(X + Q.X, Y + Q.Y, Z + Q.Z, W + Q.W); }
    constexpr FQuat operator-(const FQuat& Q) const { return FQuat(X - Q.X, Y - Q.Y, Z - Q.Z, W - Q.W); }
    constexpr FQuat operator-() const { return FQuat(-X, -Y, -Z, -W); }
    FQuat& operator+=(const FQuat& Q) { return *this = *this + Q; }
    FQuat& operator-=(const FQuat& Q) { return *this = *this - Q; }
    // Dot product.
    constexpr double operator|(const FQuat& Q) const { return X * Q.X + Y * Q.Y + Z * Q.Z + W * Q.W; }
    // Compares components exactly, so Q and -Q differ here although they match in Equals.
    constexpr bool operator==(const FQuat& Q) const { return X == Q.X && Y == Q.Y && Z == Q.Z && W == Q.W; }
    constexpr bool operator!=(const FQuat& Q) const { return !(*this == Q); }

    // Q and -Q are the same rotation, so either sign matches.
    bool Equals(const FQuat& Q, double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return (FMath::Abs(X - Q.X) <= Tolerance && FMath::Abs(Y - Q.Y) <= Tolerance && FMath::Abs(Z - Q.Z) <= Tolerance &&
                FMath::Abs(W - Q.W) <= Tolerance) ||
               (FMath::Abs(X + Q.X) <= Tolerance && FMath::Abs(Y + Q.Y) <= Tolerance && FMath::Abs(Z + Q.Z) <= Tolerance &&
                FMath::Abs(W + Q.W) <= Tolerance);
    }
    bool IsIdentity(double Tolerance = UE_SMALL_NUMBER) const { return Equals(Identity, Tolerance); }
    bool ContainsNaN() const { return !FMath::IsFinite(X) || !FMath::IsFinite(Y) || !FMath::IsFinite(Z) || !FMath::IsFinite(W); }

    constexpr double SizeSquared() const { return X * X + Y * Y + Z * Z + W * W; }
    double Size() const { return FMath::Sqrt(SizeSquared()); }
    // Tests the squared length, which saves a square root.
    bool IsNormalized() const { return FMath::Abs(1.0 - SizeSquared()) < UE_THRESH_QUAT_NORMALIZED; }
    // A quaternion too small to normalise becomes the identity.
    void Normalize(double Tolerance = UE_SMALL_NUMBER)
    {
        const double SquareSum = SizeSquared();
        // Tolerance is compared with the squared length, not the length. A NaN fails this test
        // too, so it also ends as the identity.
        if (SquareSum >= Tolerance)
        {
            const double Scale = FMath::InvSqrt(SquareSum);
            X *= Scale;
            Y *= Scale;
            Z *= Scale;
            W *= Scale;
        }
        else
        {
            *this = Identity;
        }
    }
    FQuat GetNormalized(double Tolerance = UE_SMALL_NUMBER) const
    {
        FQuat Result = *this;
        Result.Normalize(Tolerance);
        return Result;
    }

    // The inverse of a unit quaternion.
    constexpr FQuat Inverse() const { return FQuat(-X, -Y, -Z, W); }

    // Gives the same result as Q * V * inverse(Q), using two cross products. For yaw 90 and V =
    // (1, 0, 0), TT is (0, 1.4142, 0), W * TT is (0, 1, 0) and the last product is (-1, 0, 0),
    // which sum to (0, 1, 0). This holds only for a unit quaternion.
    FVector RotateVector(const FVector& V) const
    {
        const FVector Q(X, Y, Z);
        const FVector TT = 2.0 * FVector::CrossProduct(Q, V);
        return V + (W * TT) + FVector::CrossProduct(Q, TT);
    }
    // Negating the vector part gives the inverse of a unit quaternion, so this undoes
    // RotateVector.
    FVector UnrotateVector(const FVector& V) const
    {
        const FVector Q(-X, -Y, -Z);
        const FVector TT = 2.0 * FVector::CrossProduct(Q, V);
        return V + (W * TT) + FVector::CrossProduct(Q, TT);
    }

    FVector GetAxisX() const { return RotateVector(FVector(1, 0, 0)); }
    FVector GetAxisY() const { return RotateVector(FVector(0, 1, 0)); }
    FVector GetAxisZ() const { return RotateVector(FVector(0, 0, 1)); }
    FVector GetForwardVector() const { return GetAxisX(); }
    FVector GetRightVector() const { return GetAxisY(); }
    FVector GetUpVector() const { return GetAxisZ(); }
    FVector Vector() const { return GetAxisX(); }

    // Radians in [0, 2pi].
    double GetAngle() const { return 2.0 * FMath::Acos(W); }
    FVector GetRotationAxis() const
    {
        // For a unit quaternion this is sin(angle / 2), and Max guards the root against W rounding
        // to just over 1. Near zero the axis is undefined and the division would blow up, so the X
        // axis is returned instead.
        const double S = FMath::Sqrt(FMath::Max(1.0 - W * W, 0.0));
        return S >= 0.0001 ? FVector(X / S, Y / S, Z / S) : FVector(1, 0, 0);
    }
    void ToAxisAndAngle(FVector& Axis, double& Angle) const
    {
        Angle = GetAngle();
        Axis = GetRotationAxis();
    }
    void ToAxisAndAngle(FVector& Axis, float& Angle) const
    {
        Angle = float(GetAngle());
        Axis = GetRotationAxis();
    }
    // The angle in radians of the rotation that takes this to Q.
    double AngularDistance(const FQuat& Q) const
    {
        const double InnerProd = *this | Q;
        return FMath::Acos((2 * InnerProd * InnerProd) - 1.0);
    }

    FRotator Rotator() const
    {
        // Equals half the sine of the pitch, so it runs from -0.5 to 0.5 for a unit quaternion.
        // The threshold below is reached within about 0.08 degrees of vertical.
        const double SingularityTest = Z * X - W * Y;
        const double YawY = 2.0 * (W * Z + X * Y);
        const double YawX = 1.0 - 2.0 * (FMath::Square(Y) + FMath::Square(Z));
        // Near straight up or down yaw and roll blur into one; the pitch is pinned to +-90.
        const double SingularityThreshold = 0.4999995;
        const double RadToDeg = 180.0 / UE_DOUBLE_PI;
        FRotator R;
        if (SingularityTest < -SingularityThreshold)
        {
            R.Pitch = -90.0;
            R.Yaw = FMath::Atan2(YawY, YawX) * RadToDeg;
            // At pitch -90 X and W fix only the sum of yaw and roll: 2 * Atan2(X, W) is minus that
            // sum. Roll takes whatever the chosen yaw leaves over, so the pair still describes the
            // same rotation.
            R.Roll = FRotator::NormalizeAxis(-R.Yaw - (2.0 * FMath::Atan2(X, W) * RadToDeg));
        }
        else if (SingularityTest > SingularityThreshold)
        {
            R.Pitch = 90.0;
            R.Yaw = FMath::Atan2(YawY, YawX) * RadToDeg;
            // At pitch +90 the same term is yaw minus roll, hence the other sign on Yaw. For yaw
            // 30 and roll 10 it is 20, and roll becomes the chosen yaw minus 20.
            R.Roll = FRotator::NormalizeAxis(R.Yaw - (2.0 * FMath::Atan2(X, W) * RadToDeg));
        }
        else
        {
            // Asin is given a value within its range here, because the steeper cases were taken
            // above.
            R.Pitch = FMath::Asin(2.0 * SingularityTest) * RadToDeg;
            R.Yaw = FMath::Atan2(YawY, YawX) * RadToDeg;
            R.Roll = FMath::Atan2(-2.0 * (W * X + Y * Z), 1.0 - 2.0 * (FMath::Square(X) + FMath::Square(Y))) * RadToDeg;
        }
        return R;
    }
    // (Roll, Pitch, Yaw) in degrees.
    FVector Euler() const { return Rotator().Euler(); }

    // The shortest rotation taking unit vector A to unit vector B.
    static FQuat FindBetweenNormals(const FVector& A, const FVector& B) { return FindBetweenHelper(A, B, 1.0); }
    static FQuat FindBetweenVectors(const FVector& A, const FVector& B)
    {
        // The helper needs the product of both lengths; multiplying the squares first takes one
        // square root instead of two.
        return FindBetweenHelper(A, B, FMath::Sqrt(A.SizeSquared() * B.SizeSquared()));
    }
    static FQuat FindBetween(const FVector& A, const FVector& B) { return FindBetweenVectors(A, B); }

    // Spherical blend the short way round; the result is normalised.
    static FQuat Slerp(const FQuat& Quat1, const FQuat& Quat2, double Alpha)
    {
        FQuat Result = Slerp_NotNormalized(Quat1, Quat2, Alpha);
        Result.Normalize();
        return Result;
    }
    // Weights the inputs by sines so that the angle changes evenly with Alpha. From the identity
    // to yaw 90, Cosom is 0.7071 and Omega is 45 degrees; at Alpha 0.5 both weights are 0.5412,
    // giving Z 0.3827 and W 0.9239, which is yaw 45. Alpha is not clamped.
    static FQuat Slerp_NotNormalized(const FQuat& Quat1, const FQuat& Quat2, double Alpha)
    {
        const double RawCosom = Quat1 | Quat2;
        const double Cosom = FMath::Abs(RawCosom);
        double Scale0, Scale1;
        if (Cosom < 0.9999)
        {
            const double Omega = FMath::Acos(Cosom);
            const double InvSin = 1.0 / FMath::Sin(Omega);
            Scale0 = FMath::Sin((1.0 - Alpha) * Omega) * InvSin;
            Scale1 = FMath::Sin(Alpha * Omega) * InvSin;
        }
        else
        {
            // Nearly the same rotation: a straight blend is exact enough and avoids 0/0.
            Scale0 = 1.0 - Alpha;
            Scale1 = Alpha;
        }
        // A negative dot product means the inputs lie on opposite signs. Negating the second
        // weight blends towards -Quat2, the same rotation by the shorter way, so Alpha 1 may
        // return -Quat2.
        Scale1 = RawCosom >= 0 ? Scale1 : -Scale1;
        return FQuat(Scale0 * Quat1.X + Scale1 * Quat2.X, Scale0 * Quat1.Y + Scale1 * Quat2.Y, Scale0 * Quat1.Z + Scale1 * Quat2.Z,
                     Scale0 * Quat1.W + Scale1 * Quat2.W);
    }

private:
    // The cross product with W = |A||B| + dot(A, B) points along the wanted quaternion, so
    // normalising it gives the half angle without any trigonometry. For (1, 0, 0) to (0, 1, 0) it
    // builds (0, 0, 1, 1), which becomes 90 degrees about Z. If either vector is zero the
    // components are all zero and Normalize returns the identity.
    static FQuat FindBetweenHelper(const FVector& A, const FVector& B, double NormAB)
    {
        double RealW = NormAB + FVector::DotProduct(A, B);
        FQuat Result;
        // The limit scales with the lengths, so the test for opposite directions does not depend
        // on how long the vectors are.
        if (RealW >= 1e-6 * NormAB)
        {
            Result = FQuat(A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X, RealW);
        }
        else
        {
            // Opposite directions: any axis perpendicular to A will do.
            RealW = 0.0;
            // Uses the larger of X and Y so the axis cannot vanish while A has length. With W at 0
            // this is a half turn: A = (1, 0, 0) turns about Z, and A = (0, 0, 1) about Y.
            Result = FMath::Abs(A.X) > FMath::Abs(A.Y) ? FQuat(-A.Z, 0.0, A.X, RealW) : FQuat(0.0, -A.Z, A.Y, RealW);
        }
        Result.Normalize();
        return Result;
    }
};

inline constexpr FQuat FQuat::Identity(0, 0, 0, 1);

// Lets the scale stand on the left as well.
constexpr FQuat operator*(double Scale, const FQuat& Q)
{
    return Q * Scale;
}

// Expands yaw * pitch * roll, so roll is applied first and yaw last. Positive pitch gives a
// negative Y and positive roll a negative X, the signs that FQuat::Rotator expects when it
// converts back.
inline FQuat FRotator::Quaternion() const
{
    // Converts degrees to radians and halves the angle in one factor: 90 degrees becomes pi/4.
    const double HalfDegToRad = UE_DOUBLE_PI / 360.0;
    double SP, CP, SY, CY, SR, CR;
    FMath::SinCos(&SP, &CP, FMath::Fmod(Pitch, 360.0) * HalfDegToRad);
    FMath::SinCos(&SY, &CY, FMath::Fmod(Yaw, 360.0) * HalfDegToRad);
    FMath::SinCos(&SR, &CR, FMath::Fmod(Roll, 360.0) * HalfDegToRad);
    return FQuat(CR * SP * SY - SR * CP * CY, -CR * SP * CY - SR * CP * SY, CR * CP * SY - SR * SP * CY, CR * CP * CY + SR * SP * SY);
}

inline FRotator::FRotator(const FQuat& Quat)
{
    *this = Quat.Rotator();
}

inline FRotator FRotator::GetInverse() const
{
    // Negating the three angles would not do, since the inverse must also undo them in the
    // opposite order.
    return Quaternion().Inverse().Rotator();
}

template <typename T> inline FQuat UE::Math::TVector<T>::ToOrientationQuat() const
{
    return Rotation().Quaternion();
}

inline FQuat FMath::Lerp(const FQuat& A, const FQuat& B, double Alpha)
{
    return FQuat::Slerp(A, B, Alpha);
}

inline FQuat FMath::Lerp(const FQuat& A, const FQuat& B, float Alpha)
{
    return FQuat::Slerp(A, B, Alpha);
}

// Covers a share of the remaining rotation on each call: speed 5 and a 0.1 second step go half of
// the way, so the motion slows near the target. A speed of zero or less jumps straight to Target.
inline FQuat FMath::QInterpTo(const FQuat& Current, const FQuat& Target, float DeltaTime, float InterpSpeed)
{
    if (InterpSpeed <= 0.f || Current.Equals(Target))
    {
        return Target;
    }
    // The upper clamp makes a long frame land on the target instead of passing it; the lower one
    // stops a negative DeltaTime from moving away.
    return FQuat::Slerp(Current, Target, Clamp(InterpSpeed * DeltaTime, 0.f, 1.f));
}
