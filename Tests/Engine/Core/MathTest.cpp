/*
 * Pins down the numeric conventions of the math library: rounding of halves, interpolation limits,
 * angle ranges, rotation order, colour encoding, box edges and curve evaluation. Many tests run a
 * table of inputs and expected results through one function, and several send the same input
 * through sibling forms, such as rotator, quaternion and matrix, which must agree. The PrintTo
 * overloads and VecNear make a failed comparison readable. VecNear compares with a tolerance, for
 * results that carry rounding error.
 */
#include "Core/Box.h"
#include "Core/Color.h"
#include "Core/Curves.h"
#include "Core/IntPoint.h"
#include "Core/MathUtility.h"
#include "Core/Matrix.h"
#include "Core/Quat.h"
#include "Core/Rotator.h"
#include "Core/Transform.h"
#include "Core/Vector.h"
#include "Core/Vector2D.h"

#include <gtest/gtest.h>

#include <ostream>

namespace UE::Math
{
// GoogleTest finds PrintTo by argument-dependent lookup, so the overload has to sit in the
// namespace of the vector types. Without it a failed comparison may show only raw bytes.
template <typename T> void PrintTo(const TVector<T>& V, std::ostream* Os)
{
    *Os << "(" << V.X << ", " << V.Y << ", " << V.Z << ")";
}
template <typename T> void PrintTo(const TVector2<T>& V, std::ostream* Os)
{
    *Os << "(" << V.X << ", " << V.Y << ")";
}
} // namespace UE::Math

void PrintTo(const FRotator& R, std::ostream* Os)
{
    *Os << "P=" << R.Pitch << " Y=" << R.Yaw << " R=" << R.Roll;
}

// The channels are cast to int because a stream prints 8-bit integers as characters.
void PrintTo(const FColor& C, std::ostream* Os)
{
    *Os << "(" << int(C.R) << ", " << int(C.G) << ", " << int(C.B) << ", " << int(C.A) << ")";
}

namespace
{
constexpr double Tol = 1e-9;

::testing::AssertionResult VecNear(const FVector& Actual, const FVector& Expected, double Tolerance = Tol)
{
    if (Actual.Equals(Expected, Tolerance))
    {
        return ::testing::AssertionSuccess();
    }
    // Returning an AssertionResult lets EXPECT_TRUE print both vectors, where a plain bool would
    // only report false.
    return ::testing::AssertionFailure() << "got (" << Actual.X << ", " << Actual.Y << ", " << Actual.Z << "), want (" << Expected.X << ", "
                                         << Expected.Y << ", " << Expected.Z << ")";
}
} // namespace

// ---- Rounding and scalar helpers ---------------------------------------------------------

TEST(Math, RoundToIntSendsHalvesUpEvenBelowZero)
{
    // The Round column follows floor(x + 0.5): -1.5 becomes floor(-1.0) = -1 and -2.6 becomes
    // floor(-2.1) = -3. Truncation goes toward zero instead, so -2.6 gives -2.
    const struct
    {
        double In;
        int32 Round, Floor, Ceil, Trunc;
    } Cases[] = {
        {0.5, 1, 0, 1, 0},      {1.5, 2, 1, 2, 1},      {2.4, 2, 2, 3, 2},      {-0.5, 0, -1, 0, 0},
        {-1.5, -1, -2, -1, -1}, {-2.5, -2, -3, -2, -2}, {-2.6, -3, -3, -2, -2}, {0.0, 0, 0, 0, 0},
    };
    for (const auto& C : Cases)
    {
        SCOPED_TRACE(C.In);
        EXPECT_EQ(FMath::RoundToInt(C.In), C.Round);
        EXPECT_EQ(FMath::RoundToInt(float(C.In)), C.Round);
        EXPECT_EQ(FMath::FloorToInt(C.In), C.Floor);
        EXPECT_EQ(FMath::CeilToInt(C.In), C.Ceil);
        EXPECT_EQ(FMath::TruncToInt(C.In), C.Trunc);
        EXPECT_EQ(FMath::RoundToFloat(C.In), double(C.Round));
    }
}

TEST(Math, RoundHalfToEvenPicksTheEvenNeighbour)
{
    // A tie goes to the even integer, so 2.5 falls to 2 while 3.5 rises to 4. Anything off the tie
    // rounds to the nearest, as 2.4 and 2.6 show.
    const struct
    {
        double In, Out;
    } Cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {2.6, 3}, {2.4, 2}};
    for (const auto& C : Cases)
    {
        EXPECT_EQ(FMath::RoundHalfToEven(C.In), C.Out) << C.In;
        EXPECT_EQ(FMath::RoundHalfToEven(float(C.In)), float(C.Out)) << C.In;
    }
}

TEST(Math, FmodIsZeroForATinyDivisor)
{
    // The result takes the sign of X, so -7 mod 3 is -1 and 7.5 mod -2 is 1.5. A divisor of 1e-8
    // or smaller in magnitude gives 0, while 2e-8 already goes through the ordinary remainder.
    const struct
    {
        double X, Y, Out;
    } Cases[] = {{7, 3, 1}, {-7, 3, -1}, {7.5, -2, 1.5}, {5, 1e-8, 0}, {5, -1e-9, 0}, {5, 0, 0}, {5, 2e-8, std::fmod(5.0, 2e-8)}};
    for (const auto& C : Cases)
    {
        EXPECT_DOUBLE_EQ(FMath::Fmod(C.X, C.Y), C.Out) << C.X << " mod " << C.Y;
    }
    EXPECT_EQ(FMath::Fmod(5.f, 0.f), 0.f);
}

TEST(Math, FracIsDistanceAboveFloor)
{
    EXPECT_DOUBLE_EQ(FMath::Frac(1.25), 0.25);
    // Frac measures from the floor, -1.25 - (-2) = 0.75, while Fractional measures from the
    // truncated value, -1.25 - (-1) = -0.25.
    EXPECT_DOUBLE_EQ(FMath::Frac(-1.25), 0.75);
    EXPECT_DOUBLE_EQ(FMath::Fractional(-1.25), -0.25);
}

TEST(Math, MixedArgumentsResolveToTheWiderType)
{
    // These hold at compile time. Integer bounds do not widen a float, but a lone integer argument
    // is computed as double.
    static_assert(std::is_same_v<decltype(FMath::Max(1.f, 2.0)), double>);
    static_assert(std::is_same_v<decltype(FMath::Clamp(0.5f, 0, 1)), float>);
    static_assert(std::is_same_v<decltype(FMath::Min(int32(1), int64(2))), int64>);
    static_assert(std::is_same_v<decltype(FMath::Sqrt(4)), double>);
    static_assert(std::is_same_v<decltype(FMath::Pow(2.f, 3)), float>);
    EXPECT_EQ(FMath::Clamp(15, 0, 10), 10);
    EXPECT_EQ(FMath::Clamp(-1.5, 0.f, 1.f), 0.0);
    EXPECT_EQ(FMath::Sign(-3), -1);
    EXPECT_EQ(FMath::Sign(0.0), 0.0);
    EXPECT_NEAR(FMath::LogX(2.0, 8.0), 3.0, Tol);
    // The input is held to the valid range, so 2 acts as 1 and gives a quarter turn instead of
    // NaN.
    EXPECT_FLOAT_EQ(FMath::Asin(2.f), UE_HALF_PI);
    // An explicit type with mixed arguments once recursed forever.
    EXPECT_EQ(FMath::Min<int64>(int64(5), int32(3)), 3);
    EXPECT_EQ(FMath::Max<int64>(int64(5), int32(9)), 9);
    EXPECT_EQ(FMath::Min<double>(2.5, 1.f), 1.0);
}

TEST(Math, SmoothStepAndRanges)
{
    EXPECT_EQ(FMath::SmoothStep(0.0, 1.0, -1.0), 0.0);
    EXPECT_EQ(FMath::SmoothStep(0.0, 1.0, 1.0), 1.0);
    // Half way through the range t is 0.5, and t * t * (3 - 2t) = 0.25 * 2 = 0.5.
    EXPECT_DOUBLE_EQ(FMath::SmoothStep(0.0, 2.0, 1.0), 0.5);

    const FVector2D In(0, 10);
    EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueClamped(In, FVector2D(0, 100), 2.5), 25);
    EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueClamped(In, FVector2D(0, 100), 20), 100);
    EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueClamped(In, FVector2D(1, 0), -5), 1);
    EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueUnclamped(In, FVector2D(0, 100), 20), 200);
    // A zero-width input range steps at its single value.
    EXPECT_DOUBLE_EQ(FMath::GetRangePct(3.0, 3.0, 3.0), 1);
    EXPECT_DOUBLE_EQ(FMath::GetRangePct(3.0, 3.0, 2.9), 0);
    EXPECT_DOUBLE_EQ(FMath::GridSnap(14.0, 10.0), 10);
    // A value half way between two grid lines goes up, as 15 does to 20; -14 is nearer to -10 than
    // to -20.
    EXPECT_DOUBLE_EQ(FMath::GridSnap(15.0, 10.0), 20);
    EXPECT_DOUBLE_EQ(FMath::GridSnap(-14.0, 10.0), -10);
}

// ---- Interpolation -----------------------------------------------------------------------

TEST(Math, FInterpToMovesAShareAndSnapsNearTheTarget)
{
    // The share moved is Dt * Speed, at most 1: 0.1 * 5 = 0.5 of the distance 10 gives 5. In the
    // snapping rows, 5e-5 squared is 2.5e-9 and jumps to the target, while 2e-4 squared is 4e-8
    // and moves half way, by 1e-4.
    const struct
    {
        double Current, Target;
        float Dt, Speed;
        double Out;
    } Cases[] = {
        {0, 10, 0.1f, 5, 5},               // half way
        {0, 10, 1, 5, 10},                 // share clamps to 1
        {0, 10, 0.1f, 0, 10},              // speed 0 jumps
        {0, 10, 0.1f, -1, 10},             // negative speed too
        {1, 1 + 5e-5, 0.01f, 1, 1 + 5e-5}, // remainder squared below 1e-8 snaps
        {1, 1 + 2e-4, 0.5f, 1, 1 + 1e-4},  // just above it keeps easing
        {5, 0, 0, 3, 5},                   // no time, no move
    };
    for (const auto& C : Cases)
    {
        SCOPED_TRACE(::testing::Message() << C.Current << " -> " << C.Target << " dt " << C.Dt << " speed " << C.Speed);
        EXPECT_NEAR(FMath::FInterpTo(C.Current, C.Target, C.Dt, C.Speed), C.Out, 1e-12);
        // The vector forms get the same numbers on one axis with the others at zero, so they must
        // match the scalar form.
        const FVector V = FMath::VInterpTo(FVector(C.Current, 0, 0), FVector(C.Target, 0, 0), C.Dt, C.Speed);
        EXPECT_NEAR(V.X, C.Out, 1e-12);
        const FVector2D V2 = FMath::Vector2DInterpTo(FVector2D(0, C.Current), FVector2D(0, C.Target), C.Dt, C.Speed);
        EXPECT_NEAR(V2.Y, C.Out, 1e-12);
    }
}

TEST(Math, VInterpToSnapsOnTheWholeRemainder)
{
    // Each axis is tiny, but only the squared length decides.
    const FVector Target(6e-5, 6e-5, 6e-5);
    // The squared length is 3 * 3.6e-9 = 1.08e-8, just over the 1e-8 limit, so the vector moves by
    // the share 0.01 to 6e-7 on each axis.
    EXPECT_TRUE(VecNear(FMath::VInterpTo(FVector::ZeroVector, Target, 0.01f, 1.f), FVector(6e-7, 6e-7, 6e-7), 1e-12));
    // Here the sum is 2 * 2.5e-9 = 5e-9, under the limit, so the target is returned as is.
    EXPECT_EQ(FMath::VInterpTo(FVector::ZeroVector, FVector(5e-5, 5e-5, 0), 0.01f, 1.f), FVector(5e-5, 5e-5, 0));
}

TEST(Math, ConstantInterpStopsOnTheTarget)
{
    EXPECT_DOUBLE_EQ(FMath::FInterpConstantTo(0.0, 10.0, 0.5f, 4.f), 2.0);
    // The step is 0.5 * 4 = 2 but only 1 is left, so the result stops at the target instead of
    // passing it.
    EXPECT_DOUBLE_EQ(FMath::FInterpConstantTo(9.0, 10.0, 0.5f, 4.f), 10.0);
    EXPECT_DOUBLE_EQ(FMath::FInterpConstantTo(0.0, -10.0, 0.5f, 4.f), -2.0);
    // Speed 0 stands still here, whereas FInterpTo jumps to the target.
    EXPECT_DOUBLE_EQ(FMath::FInterpConstantTo(3.0, 10.0, 0.5f, 0.f), 3.0);
    EXPECT_TRUE(VecNear(FMath::VInterpConstantTo(FVector::ZeroVector, FVector(3, 4, 0), 1.f, 2.5f), FVector(1.5, 2, 0)));
    EXPECT_EQ(FMath::VInterpConstantTo(FVector::ZeroVector, FVector(3, 4, 0), 1.f, 10.f), FVector(3, 4, 0));
}

TEST(Math, RInterpToTurnsTheShortWay)
{
    // From 170 to -170 the short way is +20 degrees, and half of that reaches 180. Plain
    // subtraction would give -340 and turn through zero.
    const FRotator Out = FMath::RInterpTo(FRotator(0, 170, 0), FRotator(0, -170, 0), 0.5f, 1.f);
    EXPECT_NEAR(FRotator::NormalizeAxis(Out.Yaw), 180, 1e-9);
    EXPECT_EQ(FMath::RInterpTo(FRotator(0, 10, 0), FRotator(0, 50, 0), 0.1f, 0.f), FRotator(0, 50, 0));
    const FRotator NearlyThere(0, 50 + 5e-5, 0);
    EXPECT_EQ(FMath::RInterpTo(FRotator(0, 50, 0), NearlyThere, 0.01f, 1.f), NearlyThere);
    const FRotator Constant = FMath::RInterpConstantTo(FRotator(0, 350, 0), FRotator(0, 20, 0), 1.f, 10.f);
    EXPECT_NEAR(Constant.Yaw, 0, 1e-9);
}

TEST(Math, FixedTurnTakesTheShorterWayAtMostRate)
{
    // Going from 10 to 350 the shorter way is -20, so a rate of 5 gives 5 and a rate of 30 lands
    // on 350. The sign of the rate is ignored, and a turn that ends below zero is wrapped: -10 + 5
    // = -5 becomes 355.
    const struct
    {
        float Current, Desired, Rate, Out;
    } Cases[] = {
        {10, 20, 5, 15}, {10, 350, 5, 5},    {10, 350, 30, 350}, {350, 10, 5, 355}, {350, 10, 30, 10},
        {0, 90, 0, 0},   {-90, 90, 400, 90}, {10, 20, -5, 15},   {720, 0, 5, 0},    {-10, 10, 5, 355},
    };
    for (const auto& C : Cases)
    {
        EXPECT_NEAR(FMath::FixedTurn(C.Current, C.Desired, C.Rate), C.Out, 1e-4) << C.Current << " -> " << C.Desired << " at " << C.Rate;
    }
}

TEST(Math, AngleDeltasStayWithinHalfATurn)
{
    // A half turn keeps the sign of the raw difference, so both 180 and -180 can come back. Larger
    // differences lose whole turns first: 540 becomes 180 and -190 becomes 170.
    const struct
    {
        double A1, A2, Delta;
    } Cases[] = {{10, 350, -20}, {350, 10, 20}, {0, 180, 180}, {0, -180, -180}, {0, 540, 180}, {0, -190, 170}, {-720, 725, 5}};
    for (const auto& C : Cases)
    {
        EXPECT_NEAR(FMath::FindDeltaAngleDegrees(C.A1, C.A2), C.Delta, 1e-9) << C.A1 << " -> " << C.A2;
    }
    // Sweeps several turns in both directions. The step sizes are exact in binary, so the check
    // that A + D reaches B up to whole turns is not blurred by rounding.
    for (double A = -1000; A <= 1000; A += 37.5)
    {
        for (double B = -1000; B <= 1000; B += 41.25)
        {
            const double D = FMath::FindDeltaAngleDegrees(A, B);
            ASSERT_GE(D, -180.0);
            ASSERT_LE(D, 180.0);
            ASSERT_NEAR(FMath::Fmod(A + D - B, 360.0), 0.0, 1e-9);
        }
    }
    EXPECT_NEAR(FMath::FindDeltaAngleRadians(0.1, 2 * UE_DOUBLE_PI), -0.1, 1e-12);
    EXPECT_DOUBLE_EQ(FMath::UnwindDegrees(730.0), 10.0);
}

TEST(Math, ClampAngleKeepsTheArcEvenAcrossZero)
{
    // An angle outside the arc goes to the nearer end, and results use the signed range. For the
    // arc from 300 to 30 across zero, 350 is inside and returns as -10, while 250 lies 50 from 300
    // and 140 from 30, so it becomes -60.
    const struct
    {
        double Angle, Min, Max, Out;
    } Cases[] = {{45, -90, 90, 45}, {200, -90, 90, -90}, {100, -90, 90, 90}, {350, 300, 30, -10}, {90, 300, 30, 30}, {250, 300, 30, -60}};
    for (const auto& C : Cases)
    {
        EXPECT_NEAR(FMath::ClampAngle(C.Angle, C.Min, C.Max), C.Out, 1e-9) << C.Angle << " in [" << C.Min << ", " << C.Max << "]";
    }
}

TEST(Math, PerlinNoise1DIsBoundedSmoothAndZeroAtIntegers)
{
    for (int32 I = -50; I <= 50; ++I)
    {
        EXPECT_EQ(FMath::PerlinNoise1D(float(I)), 0.f) << I;
    }
    float MinSeen = 0, MaxSeen = 0, Previous = FMath::PerlinNoise1D(-20.f);
    for (float X = -20.f; X <= 20.f; X += 0.01f)
    {
        const float N = FMath::PerlinNoise1D(X);
        ASSERT_GE(N, -1.f);
        ASSERT_LE(N, 1.f);
        // Neighbouring samples are 0.01 apart, so a jump at a cell border would break this limit.
        ASSERT_LT(FMath::Abs(N - Previous), 0.1f) << X;
        Previous = N;
        MinSeen = FMath::Min(MinSeen, N);
        MaxSeen = FMath::Max(MaxSeen, N);
    }
    // A function that returned 0 everywhere would pass the checks so far; this demands real swings
    // both ways.
    EXPECT_LT(MinSeen, -0.2f);
    EXPECT_GT(MaxSeen, 0.2f);
    EXPECT_EQ(FMath::PerlinNoise1D(3.7f), FMath::PerlinNoise1D(3.7f));
}

// ---- Vectors -----------------------------------------------------------------------------

TEST(Vector, SafeNormalsAtTheTolerance)
{
    // The 3D form zeroes strictly below the tolerance, the 2D form at or below it.
    EXPECT_EQ(FVector(0.5, 0, 0).GetSafeNormal(0.25), FVector(1, 0, 0));
    // The tolerance is compared with the squared length: 0.5 squared is exactly 0.25, and 0.4
    // squared is 0.16, which is below it.
    EXPECT_EQ(FVector(0.4, 0, 0).GetSafeNormal(0.25), FVector::ZeroVector);
    EXPECT_EQ(FVector2D(0.5, 0).GetSafeNormal(0.25), FVector2D(0, 0));
    EXPECT_EQ(FVector2D(0.6, 0).GetSafeNormal(0.25), FVector2D(1, 0));
    EXPECT_EQ(FVector::ZeroVector.GetSafeNormal(), FVector::ZeroVector);
    EXPECT_TRUE(VecNear(FVector(3, 0, 4).GetSafeNormal(), FVector(0.6, 0, 0.8)));
    EXPECT_TRUE(VecNear(FVector(3, 4, 12).GetSafeNormal2D(), FVector(0.6, 0.8, 0)));
    EXPECT_EQ(FVector(0, 0, 5).GetSafeNormal2D(), FVector::ZeroVector);

    FVector Tiny(1e-5, 0, 0);
    // On failure Normalize returns false and leaves the vector unchanged, where GetSafeNormal
    // would return zero.
    EXPECT_FALSE(Tiny.Normalize());
    EXPECT_EQ(Tiny, FVector(1e-5, 0, 0));
}

TEST(Vector, SizesProductsAndDistances)
{
    const FVector A(1, 2, 3), B(4, 6, 15);
    EXPECT_DOUBLE_EQ(FVector::Dist(A, B), 13);
    EXPECT_DOUBLE_EQ(FVector::DistSquared(A, B), 169);
    EXPECT_DOUBLE_EQ(FVector::Dist2D(A, B), 5);
    EXPECT_DOUBLE_EQ(FVector(3, 4, 12).Size2D(), 5);
    EXPECT_DOUBLE_EQ(FVector::DotProduct(A, B), 4 + 12 + 45);
    EXPECT_EQ(FVector::CrossProduct(FVector::ForwardVector, FVector::RightVector), FVector::UpVector);
    EXPECT_EQ(FVector(1, -5, 2).GetAbs(), FVector(1, 5, 2));
    EXPECT_EQ(FVector(1, -5, 2).GetMax(), 2);
    EXPECT_EQ(2.0 * A, FVector(2, 4, 6));
    EXPECT_EQ(A * 2.f, FVector(2, 4, 6));
    EXPECT_EQ(A[2], 3);
    EXPECT_TRUE(FVector(1e-5, -1e-5, 9e-5).IsNearlyZero());
    EXPECT_FALSE(FVector(1e-5, -1e-5, 2e-4).IsNearlyZero());
}

TEST(Vector, ClampingSize)
{
    EXPECT_TRUE(VecNear(FVector(30, 40, 0).GetClampedToMaxSize(5), FVector(3, 4, 0)));
    EXPECT_EQ(FVector(3, 4, 0).GetClampedToMaxSize(10), FVector(3, 4, 0));
    EXPECT_EQ(FVector(3, 4, 0).GetClampedToMaxSize(0), FVector::ZeroVector);
    // A length of 0.5 is below the minimum 1, so the vector is stretched to length 1.
    EXPECT_TRUE(VecNear(FVector(0.3, 0.4, 0).GetClampedToSize(1, 2), FVector(0.6, 0.8, 0)));
    EXPECT_TRUE(VecNear(FVector(30, 40, 7).GetClampedToMaxSize2D(5), FVector(3, 4, 7)));
}

TEST(Vector, DirectionsAndRotationAboutAnAxis)
{
    EXPECT_TRUE(VecNear(FVector::ForwardVector.RotateAngleAxis(90, FVector::UpVector), FVector::RightVector));
    // A positive turn about forward takes right to up. A positive roll goes the other way, as the
    // rotator test vectors further down show.
    EXPECT_TRUE(VecNear(FVector::RightVector.RotateAngleAxis(90, FVector::ForwardVector), FVector::UpVector));

    const struct
    {
        FVector Dir;
        double Pitch, Yaw;
    } Cases[] = {{FVector(0, 1, 0), 0, 90}, {FVector(1, 0, 1), 45, 0}, {FVector(-1, 0, 0), 0, 180}, {FVector(0, -2, -2), -45, -90}};
    for (const auto& C : Cases)
    {
        const FRotator R = C.Dir.Rotation();
        EXPECT_NEAR(R.Pitch, C.Pitch, 1e-9);
        EXPECT_NEAR(R.Yaw, C.Yaw, 1e-9);
        EXPECT_EQ(R.Roll, 0);
        EXPECT_TRUE(VecNear(R.Vector(), C.Dir.GetSafeNormal()));
        EXPECT_TRUE(VecNear(C.Dir.ToOrientationQuat().GetForwardVector(), C.Dir.GetSafeNormal()));
    }
    EXPECT_NEAR(FVector(0, -1, 0).HeadingAngle(), -UE_DOUBLE_HALF_PI, 1e-9);
}

TEST(Vector2D, GetRotatedTurnsCounterClockwise)
{
    const FVector2D R = FVector2D(1, 0).GetRotated(90);
    EXPECT_NEAR(R.X, 0, 1e-12);
    EXPECT_NEAR(R.Y, 1, 1e-12);
    const FVector2D Back = FVector2D(0, 2).GetRotated(-90);
    EXPECT_NEAR(Back.X, 2, 1e-12);
    EXPECT_NEAR(Back.Y, 0, 1e-12);
    EXPECT_DOUBLE_EQ(FVector2D::CrossProduct(FVector2D(1, 0), FVector2D(0, 1)), 1);
    // Conversion rounds halves up as RoundToInt does: 2.5 gives 3 and -2.5 gives -2.
    EXPECT_EQ(FVector2D(2.5, -2.5).IntPoint(), FIntPoint(3, -2));
}

TEST(IntPoint, HashFollowsEquality)
{
    EXPECT_EQ(GetTypeHash(FIntPoint(3, 4)), GetTypeHash(FIntPoint(3, 4)));
    EXPECT_NE(GetTypeHash(FIntPoint(3, 4)), GetTypeHash(FIntPoint(4, 3)));
    // 0.0 and -0.0 compare equal, so they must hash alike; hashing the raw bits would tell them
    // apart.
    EXPECT_EQ(GetTypeHash(FVector(0.0, 1, 2)), GetTypeHash(FVector(-0.0, 1, 2)));
    EXPECT_EQ(FIntPoint(7, 9) - FIntPoint(2, 3), FIntPoint(5, 6));
    EXPECT_EQ(FIntPoint::DivideAndRoundUp(FIntPoint(7, 8), 4), FIntPoint(2, 2));
}

// ---- Rotators, quaternions and matrices --------------------------------------------------

TEST(Rotator, AxisTestVectors)
{
    // The arguments of FRotator are pitch, yaw and roll in degrees. Positive yaw turns forward to
    // right, positive pitch lifts forward to up, and positive roll takes right to down.
    const struct
    {
        FRotator Rot;
        FVector In, Out;
    } Cases[] = {
        {FRotator(0, 90, 0), FVector(1, 0, 0), FVector(0, 1, 0)},   {FRotator(90, 0, 0), FVector(1, 0, 0), FVector(0, 0, 1)},
        {FRotator(0, 0, 90), FVector(0, 1, 0), FVector(0, 0, -1)},  {FRotator(0, 0, 90), FVector(0, 0, 1), FVector(0, 1, 0)},
        {FRotator(0, -90, 0), FVector(1, 0, 0), FVector(0, -1, 0)},
    };
    for (const auto& C : Cases)
    {
        SCOPED_TRACE(::testing::PrintToString(C.Rot));
        EXPECT_TRUE(VecNear(C.Rot.RotateVector(C.In), C.Out));
        EXPECT_TRUE(VecNear(C.Rot.Quaternion().RotateVector(C.In), C.Out));
        EXPECT_TRUE(VecNear(FVector(FRotationMatrix(C.Rot).TransformVector(C.In)), C.Out));
        EXPECT_TRUE(VecNear(C.Rot.UnrotateVector(C.Out), C.In));
    }
}

TEST(Rotator, RollAppliesFirstThenPitchThenYaw)
{
    const FRotator R(30, 40, 50);
    const FVector V(1, 2, 3);
    // Read from the inside out: roll 50, then pitch 30, then yaw 40.
    const FVector Stepwise = FRotator(0, 40, 0).RotateVector(FRotator(30, 0, 0).RotateVector(FRotator(0, 0, 50).RotateVector(V)));
    EXPECT_TRUE(VecNear(R.RotateVector(V), Stepwise));
    EXPECT_TRUE(VecNear(R.Quaternion().RotateVector(V), Stepwise));
}

TEST(Rotator, NormalizeAndClampAxisRanges)
{
    // Normalized lies above -180 and up to 180, so -180 turns into 180; Clamped runs from 0 up to
    // but not including 360. For -1e-20, adding 360 rounds to exactly 360, which has to be folded
    // back to 0.
    const struct
    {
        double In, Normalized, Clamped;
    } Cases[] = {{180, 180, 180}, {-180, 180, 180},  {190, -170, 190}, {540, 180, 180}, {-1, -1, 359},
                 {360, 0, 0},     {720.5, 0.5, 0.5}, {-1e-20, 0, 0},   {-540, 180, 180}};
    for (const auto& C : Cases)
    {
        EXPECT_DOUBLE_EQ(FRotator::NormalizeAxis(C.In), C.Normalized) << C.In;
        EXPECT_DOUBLE_EQ(FRotator::ClampAxis(C.In), C.Clamped) << C.In;
    }
    EXPECT_TRUE(FRotator(360, -720, 1e-6).IsNearlyZero());
    EXPECT_TRUE(FRotator(0, 350, 0).Equals(FRotator(0, -10, 0)));
    EXPECT_EQ(FRotator(0, 270, -190).GetNormalized(), FRotator(0, -90, 170));
}

TEST(Rotator, SurvivesTheRoundTripThroughAQuaternion)
{
    const FRotator Cases[] = {FRotator(0, 0, 0),    FRotator(10, 20, 30),   FRotator(-45, 170, -100),
                              FRotator(89, -60, 5), FRotator(-89.9, 45, 0), FRotator(0, 180, 180)};
    for (const FRotator& R : Cases)
    {
        const FRotator Back = FQuat(R).Rotator();
        // Different angle triples can describe one rotation, so a result with other angles passes
        // as long as its quaternion matches.
        EXPECT_TRUE(Back.Equals(R, 1e-6) || Back.Quaternion().Equals(R.Quaternion(), 1e-9)) << ::testing::PrintToString(R);
        EXPECT_TRUE(FRotator(R.Quaternion()).Quaternion().Equals(R.Quaternion(), 1e-9));
        EXPECT_TRUE(VecNear(R.GetInverse().RotateVector(R.RotateVector(FVector(1, 2, 3))), FVector(1, 2, 3), 1e-9));
    }
    // Straight up pins the pitch and folds roll into yaw.
    const FRotator Up = FRotator(90, 30, 0).Quaternion().Rotator();
    EXPECT_DOUBLE_EQ(Up.Pitch, 90);
    EXPECT_TRUE(VecNear(Up.Vector(), FVector::UpVector, 1e-6));
}

TEST(Quat, ProductAppliesTheRightOperandFirst)
{
    const FQuat Yaw90(FVector::UpVector, UE_DOUBLE_HALF_PI);
    const FQuat Pitch90 = FRotator(90, 0, 0).Quaternion();
    EXPECT_TRUE(Yaw90.Equals(FRotator(0, 90, 0).Quaternion(), 1e-12));
    // Pitch first lifts +X to +Z, which yaw leaves alone.
    EXPECT_TRUE(VecNear((Yaw90 * Pitch90).RotateVector(FVector::ForwardVector), FVector::UpVector));
    // Yaw first turns +X to +Y, which pitch leaves alone.
    EXPECT_TRUE(VecNear((Pitch90 * Yaw90).RotateVector(FVector::ForwardVector), FVector::RightVector));
    EXPECT_TRUE((Yaw90 * Yaw90.Inverse()).IsIdentity(1e-12));
    EXPECT_TRUE(VecNear(Yaw90.UnrotateVector(Yaw90.RotateVector(FVector(1, 2, 3))), FVector(1, 2, 3)));
    EXPECT_TRUE(VecNear(Yaw90.GetAxisX(), FVector(0, 1, 0)));
    EXPECT_TRUE(VecNear(Yaw90.GetAxisY(), FVector(-1, 0, 0)));
    EXPECT_TRUE(VecNear(Yaw90.GetUpVector(), FVector(0, 0, 1)));
    EXPECT_NEAR(Yaw90.AngularDistance(FQuat::Identity), UE_DOUBLE_HALF_PI, 1e-9);
}

TEST(Quat, FindBetweenTakesOneDirectionToTheOther)
{
    // Opposite directions have a zero cross product and thus no unique axis, so the test checks
    // where A ends up and not which quaternion is returned.
    const struct
    {
        FVector A, B;
    } Cases[] = {{FVector(1, 0, 0), FVector(0, 1, 0)},
                 {FVector(1, 0, 0), FVector(1, 0, 0)},
                 {FVector(1, 0, 0), FVector(-1, 0, 0)},
                 {FVector(0, 0, 1), FVector(0, 0, -1)},
                 {FVector(0.6, 0.8, 0), FVector(0, 0.6, -0.8)}};
    for (const auto& C : Cases)
    {
        SCOPED_TRACE(::testing::PrintToString(C.A) + " to " + ::testing::PrintToString(C.B));
        const FQuat Q = FQuat::FindBetweenNormals(C.A, C.B);
        EXPECT_NEAR(Q.Size(), 1, 1e-12);
        EXPECT_TRUE(VecNear(Q.RotateVector(C.A), C.B));
        EXPECT_TRUE(VecNear(FQuat::FindBetweenVectors(C.A * 3, C.B * 0.5).RotateVector(C.A), C.B));
    }
}

TEST(Quat, SlerpBlendsTheShortWay)
{
    const FQuat A = FQuat::Identity;
    const FQuat B = FRotator(0, 90, 0).Quaternion();
    EXPECT_TRUE(FQuat::Slerp(A, B, 0.5).Equals(FRotator(0, 45, 0).Quaternion(), 1e-12));
    // -B is the same rotation; the blend must not go the long way round.
    EXPECT_TRUE(FQuat::Slerp(A, -B, 0.5).Equals(FRotator(0, 45, 0).Quaternion(), 1e-12));
    EXPECT_TRUE(FQuat::Slerp(A, B, 1.0).Equals(B, 1e-12));
    EXPECT_TRUE(FMath::QInterpTo(A, B, 0.1f, 0.f).Equals(B));
}

TEST(RotationMatrix, MakeFromKeepsTheFirstAxisExactly)
{
    using FMake = FMatrix (*)(const FVector&, const FVector&);
    const struct
    {
        FMake Make;
        EAxis::Type First, Second;
    } Forms[] = {
        {&FRotationMatrix::MakeFromXY, EAxis::X, EAxis::Y}, {&FRotationMatrix::MakeFromXZ, EAxis::X, EAxis::Z},
        {&FRotationMatrix::MakeFromYX, EAxis::Y, EAxis::X}, {&FRotationMatrix::MakeFromYZ, EAxis::Y, EAxis::Z},
        {&FRotationMatrix::MakeFromZX, EAxis::Z, EAxis::X}, {&FRotationMatrix::MakeFromZY, EAxis::Z, EAxis::Y},
    };
    // P and Q are neither unit length nor perpendicular, so the builder has to normalize the first
    // and straighten the second.
    const FVector P(0.3, -0.5, 0.8), Q(1, 1, 0.2);
    for (const auto& F : Forms)
    {
        SCOPED_TRACE(::testing::Message() << "first " << int(F.First) << " second " << int(F.Second));
        const FMatrix M = F.Make(P, Q);
        EXPECT_TRUE(VecNear(M.GetScaledAxis(F.First), P.GetSafeNormal(), 1e-12));
        // The second axis lies in the plane of the two inputs, on the same side.
        EXPECT_GT(M.GetScaledAxis(F.Second) | Q, 0);
        // Picks the axis named by neither First nor Second; for X and Y both conditions fail and Z
        // is left.
        const FVector Third = (F.First != EAxis::X && F.Second != EAxis::X)   ? M.GetScaledAxis(EAxis::X)
                              : (F.First != EAxis::Y && F.Second != EAxis::Y) ? M.GetScaledAxis(EAxis::Y)
                                                                              : M.GetScaledAxis(EAxis::Z);
        EXPECT_NEAR(Third | P, 0, 1e-12);
        EXPECT_NEAR(Third | Q, 0, 1e-12);
        EXPECT_NEAR(M.RotDeterminant(), 1, 1e-12);
        EXPECT_TRUE(VecNear(M.GetScaledAxis(EAxis::X) ^ M.GetScaledAxis(EAxis::Y), M.GetScaledAxis(EAxis::Z), 1e-12));
    }
}

TEST(RotationMatrix, MakeFromXKeepsZUp)
{
    const FMatrix M = FRotationMatrix::MakeFromX(FVector(1, 1, 0.5));
    EXPECT_TRUE(VecNear(M.GetUnitAxis(EAxis::X), FVector(1, 1, 0.5).GetSafeNormal()));
    EXPECT_NEAR(M.GetScaledAxis(EAxis::Y).Z, 0, 1e-12);
    EXPECT_GT(M.GetScaledAxis(EAxis::Z).Z, 0);
    // Straight up cannot use world up for the roll and must still give a valid basis.
    const FMatrix Up = FRotationMatrix::MakeFromX(FVector(0, 0, 2));
    EXPECT_TRUE(VecNear(Up.GetScaledAxis(EAxis::X), FVector::UpVector));
    EXPECT_NEAR(Up.RotDeterminant(), 1, 1e-12);
    EXPECT_TRUE(VecNear(FRotationMatrix::MakeFromX(FVector(0, 5, 0)).Rotator().Vector(), FVector::RightVector));
}

TEST(Matrix, AgreesWithTheRotatorAndInverts)
{
    const FRotator R(20, -130, 75);
    const FMatrix M = FRotationMatrix(R);
    EXPECT_TRUE(M.Rotator().Equals(R, 1e-9));
    EXPECT_TRUE(M.ToQuat().Equals(R.Quaternion(), 1e-12));
    EXPECT_TRUE(FQuatRotationMatrix(R.Quaternion()).Equals(M, 1e-12));
    const FMatrix Moved = M * FTranslationMatrix(FVector(5, 6, 7));
    EXPECT_TRUE((Moved * Moved.Inverse()).Equals(FMatrix::Identity, 1e-12));
    EXPECT_TRUE(VecNear(Moved.InverseTransformPosition(FVector(Moved.TransformPosition(FVector(1, 2, 3)))), FVector(1, 2, 3)));
}

// ---- Transforms --------------------------------------------------------------------------

TEST(Transform, ScalesThenRotatesThenTranslates)
{
    // For (1, 0, 0): scaling gives (2, 0, 0), the yaw of 90 turns it to (0, 2, 0) and the
    // translation makes (10, 2, 0). Vectors skip the translation, and the NoScale forms skip the
    // factor 2.
    const FTransform T(FRotator(0, 90, 0), FVector(10, 0, 0), FVector(2, 1, 1));
    EXPECT_TRUE(VecNear(T.TransformPosition(FVector(1, 0, 0)), FVector(10, 2, 0)));
    EXPECT_TRUE(VecNear(T.TransformVector(FVector(1, 0, 0)), FVector(0, 2, 0)));
    EXPECT_TRUE(VecNear(T.TransformPositionNoScale(FVector(1, 0, 0)), FVector(10, 1, 0)));
    EXPECT_TRUE(VecNear(T.InverseTransformPosition(FVector(10, 2, 0)), FVector(1, 0, 0)));
    EXPECT_TRUE(VecNear(T.InverseTransformPositionNoScale(FVector(10, 1, 0)), FVector(1, 0, 0)));
    EXPECT_TRUE(VecNear(T.InverseTransformVector(FVector(0, 2, 0)), FVector(1, 0, 0)));
    EXPECT_TRUE(VecNear(FVector(T.ToMatrixWithScale().TransformPosition(FVector(1, 0, 0))), FVector(10, 2, 0)));
}

TEST(Transform, CollapsedScaleInvertsToZero)
{
    // The inverse uses 0 as the reciprocal of a zero or tiny scale, so a collapsed axis comes back
    // as 0 and not as infinity; on X, 4 / 2 = 2.
    const FTransform Flat(FQuat::Identity, FVector::ZeroVector, FVector(2, 0, 1e-9));
    const FVector Back = Flat.InverseTransformPosition(FVector(4, 5, 6));
    EXPECT_EQ(Back, FVector(2, 0, 0));
    EXPECT_EQ(Flat.Inverse().GetScale3D(), FVector(0.5, 0, 0));
}

TEST(Transform, ProductAppliesTheLeftOperandFirst)
{
    const FTransform ChildRelative(FRotator(0, 0, 0), FVector(1, 0, 0), FVector(1, 1, 1));
    const FTransform ParentWorld(FRotator(0, 90, 0), FVector(0, 0, 5), FVector(2, 2, 2));
    // The child offset (1, 0, 0) is doubled, turned to (0, 2, 0) and raised by 5, which gives (0,
    // 2, 5). In the reverse order the offset would be applied last and end up unscaled and
    // unturned.
    const FTransform ChildWorld = ChildRelative * ParentWorld;
    EXPECT_TRUE(VecNear(ChildWorld.GetLocation(), FVector(0, 2, 5)));
    EXPECT_TRUE(ChildWorld.Rotator().Equals(FRotator(0, 90, 0)));
    EXPECT_EQ(ChildWorld.GetScale3D(), FVector(2, 2, 2));
    const FVector P(3, -1, 2);
    EXPECT_TRUE(VecNear(ChildWorld.TransformPosition(P), ParentWorld.TransformPosition(ChildRelative.TransformPosition(P))));
    EXPECT_TRUE(ChildWorld.GetRelativeTransform(ParentWorld).Equals(ChildRelative, 1e-9));
    EXPECT_TRUE((ParentWorld * ParentWorld.Inverse()).Equals(FTransform::Identity, 1e-9));
}

// ---- Colours -----------------------------------------------------------------------------

TEST(LinearColor, ToFColorSRGBCurveClampAndRounding)
{
    // Plain is the clamped value times 255, rounded: 0.5 * 255 = 127.5 gives 128. The sRGB curve
    // lifts dark values, so 0.001 gives 3 instead of 0, and inputs outside 0 to 1 are clamped on
    // both paths.
    const struct
    {
        float Linear;
        uint8 SRGB, Plain;
    } Cases[] = {{0.f, 0, 0},      {0.001f, 3, 0},  {0.2f, 124, 51}, {0.5f, 188, 128},
                 {0.8f, 231, 204}, {1.f, 255, 255}, {-1.f, 0, 0},    {2.f, 255, 255}};
    for (const auto& C : Cases)
    {
        SCOPED_TRACE(C.Linear);
        // Alpha never goes through the curve.
        const FColor S = FLinearColor(C.Linear, C.Linear, C.Linear, C.Linear).ToFColor(true);
        EXPECT_EQ(S, FColor(C.SRGB, C.SRGB, C.SRGB, C.Plain));
        EXPECT_EQ(FLinearColor(C.Linear, 0, 0, 1).ToFColor(false), FColor(C.Plain, 0, 0, 255));
    }
}

TEST(LinearColor, FromFColorDecodesSRGBAndRoundTrips)
{
    for (int32 I = 0; I < 256; ++I)
    {
        // Red, green and alpha each pass through all 256 byte values, and each must come back
        // exactly.
        const FColor C(uint8(I), uint8(255 - I), uint8(I / 2), uint8(I));
        ASSERT_EQ(FLinearColor(C).ToFColor(true), C) << I;
    }
    EXPECT_NEAR(FLinearColor::FromSRGBColor(FColor(188, 0, 0)).R, 0.5029f, 1e-4f);
    EXPECT_FLOAT_EQ(FLinearColor(FColor(0, 0, 0, 51)).A, 0.2f);
    EXPECT_EQ(FColor(255, 51, 0, 0).ReinterpretAsLinear(), FLinearColor(1.f, 0.2f, 0.f, 0.f));
}

TEST(LinearColor, HSVConversions)
{
    // Hue in degrees, saturation and value travel in the R, G and B fields. For the dull red row
    // the saturation is (0.5 - 0.25) / 0.5 = 0.5 and the value is the largest channel, 0.5.
    const struct
    {
        FLinearColor RGB;
        float H, S, V;
    } Cases[] = {{FLinearColor(1, 0, 0), 0, 1, 1},
                 {FLinearColor(0, 1, 0), 120, 1, 1},
                 {FLinearColor(0, 0, 1), 240, 1, 1},
                 {FLinearColor(1, 0, 1), 300, 1, 1},
                 {FLinearColor(0.5f, 0.25f, 0.25f), 0, 0.5f, 0.5f},
                 {FLinearColor(0, 0, 0), 0, 0, 0}};
    for (const auto& C : Cases)
    {
        const FLinearColor HSV = C.RGB.LinearRGBToHSV();
        EXPECT_NEAR(HSV.R, C.H, 1e-4f);
        EXPECT_NEAR(HSV.G, C.S, 1e-6f);
        EXPECT_NEAR(HSV.B, C.V, 1e-6f);
        EXPECT_TRUE(HSV.HSVToLinearRGB().Equals(C.RGB, 1e-6f));
    }
    EXPECT_TRUE(FLinearColor(360, 1, 1).HSVToLinearRGB().Equals(FLinearColor::Red, 1e-6f));
    EXPECT_TRUE(FLinearColor(-120, 1, 1).HSVToLinearRGB().Equals(FLinearColor::Blue, 1e-6f));
    // Red to blue the short way passes magenta, not green.
    const FLinearColor Mid = FLinearColor::LerpUsingHSV(FLinearColor::Red, FLinearColor::Blue, 0.5f);
    // Red counts as hue 360 here, so half way to blue at 240 is 300.
    EXPECT_TRUE(Mid.Equals(FLinearColor(1, 0, 1), 1e-5f));
}

// ---- Boxes -------------------------------------------------------------------------------

TEST(Box, GrowsFromPointsAndTestsContainment)
{
    FBox Box(ForceInit);
    EXPECT_FALSE(Box.IsValid);
    // The first point must replace the empty state. Were the origin counted in, Min.Y would be 0
    // and not 2.
    Box += FVector(1, 2, 3);
    Box += FVector(-1, 4, 0);
    EXPECT_TRUE(Box.IsValid);
    EXPECT_EQ(Box.Min, FVector(-1, 2, 0));
    EXPECT_EQ(Box.Max, FVector(1, 4, 3));
    EXPECT_EQ(Box.GetExtent(), FVector(1, 1, 1.5));
    // X = 1 lies on the face, which IsInside excludes and IsInsideOrOn accepts.
    EXPECT_FALSE(Box.IsInside(FVector(1, 3, 1)));
    EXPECT_TRUE(Box.IsInsideOrOn(FVector(1, 3, 1)));
    EXPECT_TRUE(Box.Intersect(FBox(FVector(1, 4, 3), FVector(5, 5, 5))));

    // The yaw maps (x, y) to (-y, x), so Y from 0 to 1 becomes X from -1 to 0, and adding 10 gives
    // 9 to 10.
    const FBox Turned = FBox(FVector(0, 0, 0), FVector(2, 1, 1)).TransformBy(FTransform(FRotator(0, 90, 0), FVector(10, 0, 0)));
    EXPECT_TRUE(Turned.Equals(FBox(FVector(9, 0, 0), FVector(10, 2, 1)), 1e-9));

    const FBoxSphereBounds Bounds(FBox(FVector(-2, -2, -1), FVector(2, 2, 1)));
    EXPECT_EQ(Bounds.BoxExtent, FVector(2, 2, 1));
    // sqrt(4 + 4 + 1) = 3, the distance from the centre to a corner.
    EXPECT_DOUBLE_EQ(Bounds.SphereRadius, 3);
}

// ---- Curves ------------------------------------------------------------------------------

TEST(FloatCurveKeys, EvaluatesEachKeyModeAndHoldsTheEnds)
{
    ZE::FFloatCurveKeys Empty;
    EXPECT_EQ(Empty.Eval(1.f, 7.f), 7.f);

    ZE::FFloatCurveKeys Curve;
    // The keys are added out of order, so the curve has to sort them by time for the lookups
    // below.
    Curve.AddKey(2.f, 20.f, RCIM_Constant);
    Curve.AddKey(0.f, 0.f, RCIM_Linear);
    Curve.AddKey(ZE::FFloatCurveKey{4.f, 0.f, RCIM_Cubic, RCTM_User, 0.f, 0.f});
    Curve.AddKey(6.f, 10.f);
    ASSERT_EQ(Curve.GetNumKeys(), 4);

    // The mode of the key at the left governs a span. At 4.5 the share is 0.25 and 0.0625 * (3 -
    // 0.5) = 0.15625, which times 10 is 1.5625.
    const struct
    {
        float Time, Value;
    } Cases[] = {
        {-5.f, 0.f}, {0.f, 0.f},    {1.f, 10.f},     // linear
        {2.f, 20.f}, {3.99f, 20.f},                  // constant holds until the next key
        {4.f, 0.f},  {5.f, 5.f},    {4.5f, 1.5625f}, // cubic with flat end tangents
        {6.f, 10.f}, {100.f, 10.f},
    };
    for (const auto& C : Cases)
    {
        EXPECT_NEAR(Curve.Eval(C.Time), C.Value, 1e-5f) << C.Time;
    }
}

TEST(FloatCurveKeys, AutoTangentsFollowTheNeighbours)
{
    ZE::FFloatCurveKeys Curve;
    Curve.AddKey(0.f, 0.f, RCIM_Cubic);
    Curve.AddKey(1.f, 1.f, RCIM_Cubic);
    Curve.AddKey(3.f, 5.f, RCIM_Cubic);
    // The slope runs between the two neighbours: (5 - 0) / (3 - 0). The first key has only one
    // neighbour and stays flat.
    EXPECT_FLOAT_EQ(Curve.Keys[1].LeaveTangent, 5.f / 3.f);
    EXPECT_FLOAT_EQ(Curve.Keys[0].LeaveTangent, 0.f);

    // A user tangent is kept; a straight line through both keys then evaluates exactly.
    ZE::FFloatCurveKey A{0.f, 0.f, RCIM_Cubic, RCTM_User, 2.f, 2.f};
    ZE::FFloatCurveKey B{1.f, 2.f, RCIM_Cubic, RCTM_User, 2.f, 2.f};
    ZE::FFloatCurveKeys Line;
    // Given in reverse, so SetKeys has to sort too; the keys then lie on value = 2 * time, which
    // gives 0.5 at 0.25.
    Line.SetKeys({B, A});
    EXPECT_FLOAT_EQ(Line.Eval(0.25f), 0.5f);
}
