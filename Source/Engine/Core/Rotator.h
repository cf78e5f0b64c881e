// FRotator: an orientation as pitch, yaw and roll in degrees, the form actors, cameras and
// content files use. Roll applies first, then pitch, then yaw: yaw 90 turns +X to +Y,
// pitch 90 turns +X to +Z, roll 90 turns +Y to -Z.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/MathFwd.h"
#include "Core/MathUtility.h"
#include "Core/Vector.h"

// Angles are stored as given and the operators work axis by axis without wrapping, so yaw 370 and
// yaw 10 are the same orientation but different values. Wrapping happens where a method asks for
// it through ClampAxis or NormalizeAxis.
struct FRotator
{
    using FReal = double;

    double Pitch = 0;
    double Yaw = 0;
    double Roll = 0;

    static const FRotator ZeroRotator;

    constexpr FRotator() = default;
    constexpr FRotator(double InPitch, double InYaw, double InRoll) : Pitch(InPitch), Yaw(InYaw), Roll(InRoll) {}
    explicit constexpr FRotator(double InF) : Pitch(InF), Yaw(InF), Roll(InF) {}
    explicit constexpr FRotator(EForceInit) {}
    // Defined in Quat.h.
    explicit FRotator(const FQuat& Quat);

    // Adds angles per axis, which in general is not the same as applying one rotation after the
    // other.
    constexpr FRotator operator+(const FRotator& R) const { return FRotator(Pitch + R.Pitch, Yaw + R.Yaw, Roll + R.Roll); }
    constexpr FRotator operator-(const FRotator& R) const { return FRotator(Pitch - R.Pitch, Yaw - R.Yaw, Roll - R.Roll); }
    constexpr FRotator operator-() const { return FRotator(-Pitch, -Yaw, -Roll); }
    template <typename FArg>
    requires std::is_arithmetic_v<FArg>
    constexpr FRotator operator*(FArg Scale) const { return FRotator(Pitch * double(Scale), Yaw * double(Scale), Roll * double(Scale)); }
    FRotator& operator+=(const FRotator& R) { return *this = *this + R; }
    FRotator& operator-=(const FRotator& R) { return *this = *this - R; }
    template <typename FArg>
    requires std::is_arithmetic_v<FArg> FRotator& operator*=(FArg Scale) { return *this = *this * Scale; }
    // Exact and without wrapping: yaw 360 differs from yaw 0 here, while Equals treats them as the
    // same.
    constexpr bool operator==(const FRotator& R) const { return Pitch == R.Pitch && Yaw == R.Yaw && Roll == R.Roll; }
    constexpr bool operator!=(const FRotator& R) const { return !(*this == R); }

    // Each axis within the tolerance of a whole turn.
    bool IsNearlyZero(double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return FMath::Abs(NormalizeAxis(Pitch)) <= Tolerance && FMath::Abs(NormalizeAxis(Yaw)) <= Tolerance &&
               FMath::Abs(NormalizeAxis(Roll)) <= Tolerance;
    }
    // No tolerance, but whole turns count as zero, so 360 and -720 pass.
    bool IsZero() const { return ClampAxis(Pitch) == 0 && ClampAxis(Yaw) == 0 && ClampAxis(Roll) == 0; }
    // Compares modulo whole turns.
    bool Equals(const FRotator& R, double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        // The difference is wrapped, not the inputs: 179 against -179 gives 358, which becomes -2.
        return FMath::Abs(NormalizeAxis(Pitch - R.Pitch)) <= Tolerance && FMath::Abs(NormalizeAxis(Yaw - R.Yaw)) <= Tolerance &&
               FMath::Abs(NormalizeAxis(Roll - R.Roll)) <= Tolerance;
    }
    // Infinite angles are reported as well, since the test is for finite values.
    bool ContainsNaN() const { return !FMath::IsFinite(Pitch) || !FMath::IsFinite(Yaw) || !FMath::IsFinite(Roll); }

    // Changes this rotator and returns a copy, so a chained second Add would change the copy
    // alone.
    FRotator Add(double DeltaPitch, double DeltaYaw, double DeltaRoll)
    {
        Pitch += DeltaPitch;
        Yaw += DeltaYaw;
        Roll += DeltaRoll;
        return *this;
    }

    // Into [0, 360).
    static double ClampAxis(double Angle)
    {
        // Fmod keeps the sign of the angle: 725 leaves 5, but -30 stays -30 and needs the turn
        // added below to become 330.
        Angle = FMath::Fmod(Angle, 360.0);
        if (Angle < 0.0)
        {
            Angle += 360.0;
        }
        // A tiny negative remainder plus 360 rounds to 360 itself.
        return Angle >= 360.0 ? 0.0 : Angle;
    }
    // Into (-180, 180].
    static double NormalizeAxis(double Angle)
    {
        Angle = ClampAxis(Angle);
        // 270 becomes -90, while 180 stays; -180 arrives here as 180, so a half turn has a single
        // form.
        return Angle > 180.0 ? Angle - 360.0 : Angle;
    }

    // Each axis wraps on its own. A pitch of 135 stays 135 and is not folded into -90..90 by
    // turning yaw and roll.
    void Normalize()
    {
        Pitch = NormalizeAxis(Pitch);
        Yaw = NormalizeAxis(Yaw);
        Roll = NormalizeAxis(Roll);
    }
    FRotator GetNormalized() const
    {
        FRotator R = *this;
        R.Normalize();
        return R;
    }
    FRotator GetDenormalized() const { return FRotator(ClampAxis(Pitch), ClampAxis(Yaw), ClampAxis(Roll)); }
    FRotator Clamp() const { return GetDenormalized(); }
    FRotator GetInverse() const;

    // The direction +X points to once rotated.
    FVector Vector() const
    {
        // Roll is left out because it turns about +X and cannot move it. Whole turns are dropped
        // while still in degrees, where 360 is exact, before the conversion to radians rounds.
        double SP, CP, SY, CY;
        FMath::SinCos(&SP, &CP, FMath::DegreesToRadians(FMath::Fmod(Pitch, 360.0)));
        FMath::SinCos(&SY, &CY, FMath::DegreesToRadians(FMath::Fmod(Yaw, 360.0)));
        return FVector(CP * CY, CP * SY, SP);
    }
    FQuat Quaternion() const;
    // (Roll, Pitch, Yaw) as X, Y, Z.
    FVector Euler() const { return FVector(Roll, Pitch, Yaw); }
    static FRotator MakeFromEuler(const FVector& Euler) { return FRotator(Euler.Y, Euler.Z, Euler.X); }

    FVector RotateVector(const FVector& V) const
    {
        FVector AxisX, AxisY, AxisZ;
        GetAxes(AxisX, AxisY, AxisZ);
        // V's components weight the rotated axes: with yaw 90, (1, 0, 0) gives AxisX, which is (0,
        // 1, 0).
        return AxisX * V.X + AxisY * V.Y + AxisZ * V.Z;
    }
    FVector UnrotateVector(const FVector& V) const
    {
        FVector AxisX, AxisY, AxisZ;
        GetAxes(AxisX, AxisY, AxisZ);
        // The axes are orthogonal and of unit length, so a dot product with each one undoes
        // RotateVector without computing inverse angles.
        return FVector(AxisX | V, AxisY | V, AxisZ | V);
    }

    // Where +X, +Y and +Z end up: the rows of the rotation matrix.
    void GetAxes(FVector& AxisX, FVector& AxisY, FVector& AxisZ) const
    {
        double SP, CP, SY, CY, SR, CR;
        FMath::SinCos(&SP, &CP, FMath::DegreesToRadians(Pitch));
        FMath::SinCos(&SY, &CY, FMath::DegreesToRadians(Yaw));
        FMath::SinCos(&SR, &CR, FMath::DegreesToRadians(Roll));
        AxisX = FVector(CP * CY, CP * SY, SP);
        // With roll 90 alone, SR is 1 and CR is 0, so AxisY becomes (0, 0, -1) and AxisZ (0, 1,
        // 0).
        AxisY = FVector(SR * SP * CY - CR * SY, SR * SP * SY + CR * CY, -SR * CP);
        AxisZ = FVector(-(CR * SP * CY + SR * SY), CY * SR - CR * SP * SY, CR * CP);
    }
};

// Defined outside the struct because a constexpr value of this type needs the complete type.
inline constexpr FRotator FRotator::ZeroRotator(0, 0, 0);

template <typename FArg>
requires std::is_arithmetic_v<FArg>
constexpr FRotator operator*(FArg Scale, const FRotator& R)
{
    return R * Scale;
}

// Lives here rather than with the vector because returning an FRotator by value needs its full
// definition.
template <typename T> inline FRotator UE::Math::TVector<T>::Rotation() const
{
    const double Yaw = FMath::RadiansToDegrees(FMath::Atan2(double(Y), double(X)));
    // The horizontal length is not negative, so pitch stays within -90..90. A direction says
    // nothing about roll, which is set to 0.
    const double Pitch = FMath::RadiansToDegrees(FMath::Atan2(double(Z), FMath::Sqrt(double(X) * X + double(Y) * Y)));
    return FRotator(Pitch, Yaw, 0);
}

template <typename T> inline FRotator UE::Math::TVector<T>::ToOrientationRotator() const
{
    return Rotation();
}

inline FRotator FMath::Lerp(const FRotator& A, const FRotator& B, double Alpha)
{
    // Takes the short way round: yaw 350 to 10 is wrapped from -340 to 20, so Alpha 0.5 gives 360.
    // The result is not normalized.
    return A + (B - A).GetNormalized() * Alpha;
}

inline FRotator FMath::Lerp(const FRotator& A, const FRotator& B, float Alpha)
{
    // The cast selects the double overload; without it the call would recurse into this one.
    return Lerp(A, B, double(Alpha));
}

inline FRotator FMath::RInterpTo(const FRotator& Current, const FRotator& Target, float DeltaTime, float InterpSpeed)
{
    // Tested before DeltaTime, so a speed of zero or less jumps to Target even when no time has
    // passed. RInterpConstantTo tests in the opposite order.
    if (InterpSpeed <= 0.f)
    {
        return Target;
    }
    if (DeltaTime == 0.f || Current == Target)
    {
        return Current;
    }
    const FRotator Delta = (Target - Current).GetNormalized();
    // Each step covers a fraction of what is left, so without this snap the approach would creep
    // on close to Target.
    if (Square(Delta.Pitch) + Square(Delta.Yaw) + Square(Delta.Roll) < UE_SMALL_NUMBER)
    {
        return Target;
    }
    // DeltaTime 0.1 at speed 5 covers half the remaining turn. The clamp stops a long frame from
    // overshooting.
    return (Current + Delta * Clamp(DeltaTime * InterpSpeed, 0.f, 1.f)).GetNormalized();
}

inline FRotator FMath::RInterpConstantTo(const FRotator& Current, const FRotator& Target, float DeltaTime, float InterpSpeed)
{
    if (DeltaTime == 0.f || Current == Target)
    {
        return Current;
    }
    if (InterpSpeed <= 0.f)
    {
        return Target;
    }
    // The largest change per axis in this call: speed 45 and DeltaTime 0.5 allow 22.5 degrees.
    // Axes are limited separately, so the one with the smaller turn arrives first.
    const double Step = double(InterpSpeed) * DeltaTime;
    const FRotator Delta = (Target - Current).GetNormalized();
    FRotator Result = Current;
    Result.Pitch += Clamp(Delta.Pitch, -Step, Step);
    Result.Yaw += Clamp(Delta.Yaw, -Step, Step);
    Result.Roll += Clamp(Delta.Roll, -Step, Step);
    return Result.GetNormalized();
}

#include "Core/Quat.h"
