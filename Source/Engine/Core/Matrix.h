// FMatrix and its builders (FRotationMatrix and friends): 4x4 transforms in row-vector form,
// for building bases from directions (MakeFromX and the two-axis forms) and for render code.
// Rows 0-2 are where +X, +Y, +Z go; row 3 is the origin. A * B applies A, then B.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/MathFwd.h"
#include "Core/MathUtility.h"
#include "Core/Quat.h"
#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "Core/Vector4.h"

// Does 4x4 matrix arithmetic and converts between basis axes, rotators, quaternions and matrices.
// Points and directions both go through TransformFVector4, differing only in W, and the inverse
// transforms build a fresh Inverse() on each call because nothing is cached. The derived structs
// add no data: they only fill the base M, so slicing one to a plain FMatrix loses nothing.
// GetScaledAxis feeds the scale readers, Inverse, Rotator and the FQuat constructor, so they all
// depend on the axes staying in rows 0-2. Methods returning an FMatrix by value leave the source
// alone, while SetAxis, SetOrigin, RemoveScaling, SetIdentity and *= edit it in place.
struct FMatrix
{
    using FReal = double;

    // Indexed M[Row][Col] and stored row by row. The default value is the identity, so a
    // default-constructed matrix can be used at once.
    alignas(16) double M[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static const FMatrix Identity;

    constexpr FMatrix() = default;
    // All zeros.
    explicit constexpr FMatrix(EForceInit) : M{} {}
    // Column 3 is fixed at 0, 0, 0, 1, so this can only build affine matrices. A perspective
    // matrix has to write its fourth column through M.
    constexpr FMatrix(const FVector& InX, const FVector& InY, const FVector& InZ, const FVector& InW)
        : M{{InX.X, InX.Y, InX.Z, 0}, {InY.X, InY.Y, InY.Z, 0}, {InZ.X, InZ.Y, InZ.Z, 0}, {InW.X, InW.Y, InW.Z, 1}}
    {
    }

    void SetIdentity() { *this = FMatrix(); }

    // Order matters. With S scaling by 2 and T moving by (5,0,0), S * T has origin 5 and takes x=1
    // to 7, while T * S has origin 10 and takes x=1 to 12.
    FMatrix operator*(const FMatrix& Other) const
    {
        FMatrix Result(ForceInit);
        for (int32 Row = 0; Row < 4; ++Row)
        {
            for (int32 Col = 0; Col < 4; ++Col)
            {
                Result.M[Row][Col] =
                    M[Row][0] * Other.M[0][Col] + M[Row][1] * Other.M[1][Col] + M[Row][2] * Other.M[2][Col] + M[Row][3] * Other.M[3][Col];
            }
        }
        return Result;
    }
    // The full product is built in a temporary before the assignment, so M *= M reads no
    // half-written elements.
    FMatrix& operator*=(const FMatrix& Other) { return *this = *this * Other; }
    // Adds all sixteen elements, including M[3][3]: two affine matrices sum to a 2 there. A blend
    // stays affine only if its weights add up to 1.
    FMatrix operator+(const FMatrix& Other) const
    {
        FMatrix Result(ForceInit);
        for (int32 Row = 0; Row < 4; ++Row)
        {
            for (int32 Col = 0; Col < 4; ++Col)
            {
                Result.M[Row][Col] = M[Row][Col] + Other.M[Row][Col];
            }
        }
        return Result;
    }
    // Scales all sixteen elements, M[3][3] included, so this is not a scaling transform: M * 2
    // doubles the output W along with X, Y and Z. Use ApplyScale to change size.
    FMatrix operator*(double Scale) const
    {
        FMatrix Result(ForceInit);
        for (int32 Row = 0; Row < 4; ++Row)
        {
            for (int32 Col = 0; Col < 4; ++Col)
            {
                Result.M[Row][Col] = M[Row][Col] * Scale;
            }
        }
        return Result;
    }
    // Exact comparison with no tolerance, so two routes to the same transform can differ by
    // rounding. Equals is the tolerant form.
    bool operator==(const FMatrix& Other) const
    {
        for (int32 Row = 0; Row < 4; ++Row)
        {
            for (int32 Col = 0; Col < 4; ++Col)
            {
                if (M[Row][Col] != Other.M[Row][Col])
                {
                    return false;
                }
            }
        }
        return true;
    }
    bool operator!=(const FMatrix& Other) const { return !(*this == Other); }
    // The tolerance is absolute and applies to each element separately, so large origins get no
    // extra slack. A difference exactly equal to Tolerance still passes.
    bool Equals(const FMatrix& Other, double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        for (int32 Row = 0; Row < 4; ++Row)
        {
            for (int32 Col = 0; Col < 4; ++Col)
            {
                if (FMath::Abs(M[Row][Col] - Other.M[Row][Col]) > Tolerance)
                {
                    return false;
                }
            }
        }
        return true;
    }

    // The row vector goes on the left, so each output component is P dotted with one column. There
    // is no divide by W; after a projection the caller has to do it.
    FVector4 TransformFVector4(const FVector4& P) const
    {
        return FVector4(
            P.X * M[0][0] + P.Y * M[1][0] + P.Z * M[2][0] + P.W * M[3][0], P.X * M[0][1] + P.Y * M[1][1] + P.Z * M[2][1] + P.W * M[3][1],
            P.X * M[0][2] + P.Y * M[1][2] + P.Z * M[2][2] + P.W * M[3][2], P.X * M[0][3] + P.Y * M[1][3] + P.Z * M[2][3] + P.W * M[3][3]);
    }
    // W = 1 brings in row 3, the translation.
    FVector4 TransformPosition(const FVector& V) const { return TransformFVector4(FVector4(V, 1.0)); }
    // W = 0 cancels row 3, so directions rotate and scale but do not move. Lengths are not
    // preserved under scale.
    FVector4 TransformVector(const FVector& V) const { return TransformFVector4(FVector4(V, 0.0)); }
    // Inverts the whole matrix on each call, so for many points call Inverse() once and reuse it.
    // The result's W is dropped without a divide. If the matrix is singular, the fallbacks in
    // Inverse decide the answer.
    FVector InverseTransformPosition(const FVector& V) const { return FVector(Inverse().TransformPosition(V)); }
    FVector InverseTransformVector(const FVector& V) const { return FVector(Inverse().TransformVector(V)); }

    // For a pure rotation with no translation or scale this equals the inverse at far less cost.
    // With a translation it does not: the origin moves into column 3.
    FMatrix GetTransposed() const
    {
        FMatrix Result(ForceInit);
        for (int32 Row = 0; Row < 4; ++Row)
        {
            for (int32 Col = 0; Col < 4; ++Col)
            {
                Result.M[Row][Col] = M[Col][Row];
            }
        }
        return Result;
    }

    double Determinant() const
    {
        // Cofactor expansion down column 0, with signs alternating +, -, +, -. For an affine
        // matrix the last term vanishes and the value equals RotDeterminant().
        return M[0][0] * (M[1][1] * (M[2][2] * M[3][3] - M[2][3] * M[3][2]) - M[2][1] * (M[1][2] * M[3][3] - M[1][3] * M[3][2]) +
                          M[3][1] * (M[1][2] * M[2][3] - M[1][3] * M[2][2])) -
               M[1][0] * (M[0][1] * (M[2][2] * M[3][3] - M[2][3] * M[3][2]) - M[2][1] * (M[0][2] * M[3][3] - M[0][3] * M[3][2]) +
                          M[3][1] * (M[0][2] * M[2][3] - M[0][3] * M[2][2])) +
               M[2][0] * (M[0][1] * (M[1][2] * M[3][3] - M[1][3] * M[3][2]) - M[1][1] * (M[0][2] * M[3][3] - M[0][3] * M[3][2]) +
                          M[3][1] * (M[0][2] * M[1][3] - M[0][3] * M[1][2])) -
               M[3][0] * (M[0][1] * (M[1][2] * M[2][3] - M[1][3] * M[2][2]) - M[1][1] * (M[0][2] * M[2][3] - M[0][3] * M[2][2]) +
                          M[2][1] * (M[0][2] * M[1][3] - M[0][3] * M[1][2]));
    }
    // The 3x3 part only.
    double RotDeterminant() const
    {
        // The sign shows handedness: a scale of (-1,1,1) gives -1, meaning the axes are mirrored.
        // The size is the volume scale, so a scale of (2,3,4) gives 24.
        return M[0][0] * (M[1][1] * M[2][2] - M[1][2] * M[2][1]) - M[1][0] * (M[0][1] * M[2][2] - M[0][2] * M[2][1]) +
               M[2][0] * (M[0][1] * M[1][2] - M[0][2] * M[1][1]);
    }

    // A matrix that scales everything away inverts to zeros; any other singular one to the identity.
    FMatrix Inverse() const
    {
        // Tested before the determinant so that a fully collapsed matrix gets zeros rather than
        // the identity. The zeros include M[3][3].
        if (GetScaledAxis(EAxis::X).IsNearlyZero(UE_SMALL_NUMBER) && GetScaledAxis(EAxis::Y).IsNearlyZero(UE_SMALL_NUMBER) &&
            GetScaledAxis(EAxis::Z).IsNearlyZero(UE_SMALL_NUMBER))
        {
            return FMatrix(ForceInit);
        }
        const double Det = Determinant();
        // Only an exact zero is caught, so a nearly singular matrix carries on and yields very
        // large elements. A scale of (1,1,0) has determinant 0 and returns the identity.
        if (Det == 0.0)
        {
            return FMatrix();
        }
        // Cofactors, then the adjugate over the determinant.
        const double(&A)[4][4] = M;
        // A separate result is needed because each cofactor reads the original elements.
        FMatrix R(ForceInit);
        // R.M[i][j] is the signed minor of A with row j and column i removed. The swapped indices
        // do the transpose as the terms are written, so no later pass is needed. The sign is
        // negative where i + j is odd.
        R.M[0][0] = A[1][1] * (A[2][2] * A[3][3] - A[2][3] * A[3][2]) - A[1][2] * (A[2][1] * A[3][3] - A[2][3] * A[3][1]) +
                    A[1][3] * (A[2][1] * A[3][2] - A[2][2] * A[3][1]);
        R.M[0][1] = -(A[0][1] * (A[2][2] * A[3][3] - A[2][3] * A[3][2]) - A[0][2] * (A[2][1] * A[3][3] - A[2][3] * A[3][1]) +
                      A[0][3] * (A[2][1] * A[3][2] - A[2][2] * A[3][1]));
        R.M[0][2] = A[0][1] * (A[1][2] * A[3][3] - A[1][3] * A[3][2]) - A[0][2] * (A[1][1] * A[3][3] - A[1][3] * A[3][1]) +
                    A[0][3] * (A[1][1] * A[3][2] - A[1][2] * A[3][1]);
        R.M[0][3] = -(A[0][1] * (A[1][2] * A[2][3] - A[1][3] * A[2][2]) - A[0][2] * (A[1][1] * A[2][3] - A[1][3] * A[2][1]) +
                      A[0][3] * (A[1][1] * A[2][2] - A[1][2] * A[2][1]));
        R.M[1][0] = -(A[1][0] * (A[2][2] * A[3][3] - A[2][3] * A[3][2]) - A[1][2] * (A[2][0] * A[3][3] - A[2][3] * A[3][0]) +
                      A[1][3] * (A[2][0] * A[3][2] - A[2][2] * A[3][0]));
        R.M[1][1] = A[0][0] * (A[2][2] * A[3][3] - A[2][3] * A[3][2]) - A[0][2] * (A[2][0] * A[3][3] - A[2][3] * A[3][0]) +
                    A[0][3] * (A[2][0] * A[3][2] - A[2][2] * A[3][0]);
        R.M[1][2] = -(A[0][0] * (A[1][2] * A[3][3] - A[1][3] * A[3][2]) - A[0][2] * (A[1][0] * A[3][3] - A[1][3] * A[3][0]) +
                      A[0][3] * (A[1][0] * A[3][2] - A[1][2] * A[3][0]));
        R.M[1][3] = A[0][0] * (A[1][2] * A[2][3] - A[1][3] * A[2][2]) - A[0][2] * (A[1][0] * A[2][3] - A[1][3] * A[2][0]) +
                    A[0][3] * (A[1][0] * A[2][2] - A[1][2] * A[2][0]);
        R.M[2][0] = A[1][0] * (A[2][1] * A[3][3] - A[2][3] * A[3][1]) - A[1][1] * (A[2][0] * A[3][3] - A[2][3] * A[3][0]) +
                    A[1][3] * (A[2][0] * A[3][1] - A[2][1] * A[3][0]);
        R.M[2][1] = -(A[0][0] * (A[2][1] * A[3][3] - A[2][3] * A[3][1]) - A[0][1] * (A[2][0] * A[3][3] - A[2][3] * A[3][0]) +
                      A[0][3] * (A[2][0] * A[3][1] - A[2][1] * A[3][0]));
        R.M[2][2] = A[0][0] * (A[1][1] * A[3][3] - A[1][3] * A[3][1]) - A[0][1] * (A[1][0] * A[3][3] - A[1][3] * A[3][0]) +
                    A[0][3] * (A[1][0] * A[3][1] - A[1][1] * A[3][0]);
        R.M[2][3] = -(A[0][0] * (A[1][1] * A[2][3] - A[1][3] * A[2][1]) - A[0][1] * (A[1][0] * A[2][3] - A[1][3] * A[2][0]) +
                      A[0][3] * (A[1][0] * A[2][1] - A[1][1] * A[2][0]));
        R.M[3][0] = -(A[1][0] * (A[2][1] * A[3][2] - A[2][2] * A[3][1]) - A[1][1] * (A[2][0] * A[3][2] - A[2][2] * A[3][0]) +
                      A[1][2] * (A[2][0] * A[3][1] - A[2][1] * A[3][0]));
        R.M[3][1] = A[0][0] * (A[2][1] * A[3][2] - A[2][2] * A[3][1]) - A[0][1] * (A[2][0] * A[3][2] - A[2][2] * A[3][0]) +
                    A[0][2] * (A[2][0] * A[3][1] - A[2][1] * A[3][0]);
        R.M[3][2] = -(A[0][0] * (A[1][1] * A[3][2] - A[1][2] * A[3][1]) - A[0][1] * (A[1][0] * A[3][2] - A[1][2] * A[3][0]) +
                      A[0][2] * (A[1][0] * A[3][1] - A[1][1] * A[3][0]));
        R.M[3][3] = A[0][0] * (A[1][1] * A[2][2] - A[1][2] * A[2][1]) - A[0][1] * (A[1][0] * A[2][2] - A[1][2] * A[2][0]) +
                    A[0][2] * (A[1][0] * A[2][1] - A[1][1] * A[2][0]);
        // The determinant is divided out once here, using the scalar operator* that scales all
        // sixteen elements.
        return R * (1.0 / Det);
    }
    // Takes the same path as Inverse, including the singular fallbacks, so it saves no time.
    FMatrix InverseFast() const { return Inverse(); }

    // Returns the row as stored, so its length is the scale on that axis. Any value other than X,
    // Y or Z gives the zero vector.
    FVector GetScaledAxis(EAxis::Type Axis) const
    {
        switch (Axis)
        {
        case EAxis::X:
            return FVector(M[0][0], M[0][1], M[0][2]);
        case EAxis::Y:
            return FVector(M[1][0], M[1][1], M[1][2]);
        case EAxis::Z:
            return FVector(M[2][0], M[2][1], M[2][2]);
        default:
            return FVector::ZeroVector;
        }
    }
    void GetScaledAxes(FVector& X, FVector& Y, FVector& Z) const
    {
        X = GetScaledAxis(EAxis::X);
        Y = GetScaledAxis(EAxis::Y);
        Z = GetScaledAxis(EAxis::Z);
    }
    // A row too short to normalize comes back as the zero vector, so callers must not assume unit
    // length on a collapsed axis.
    FVector GetUnitAxis(EAxis::Type Axis) const { return GetScaledAxis(Axis).GetSafeNormal(); }
    void GetUnitAxes(FVector& X, FVector& Y, FVector& Z) const
    {
        X = GetUnitAxis(EAxis::X);
        Y = GetUnitAxis(EAxis::Y);
        Z = GetUnitAxis(EAxis::Z);
    }
    // Writes three elements and leaves column 3 as it was. Nothing is normalized or made
    // perpendicular, so the caller keeps the basis consistent. Row 3 is refused; SetOrigin handles
    // it.
    void SetAxis(int32 Index, const FVector& Axis)
    {
        check(Index >= 0 && Index <= 2);
        M[Index][0] = Axis.X;
        M[Index][1] = Axis.Y;
        M[Index][2] = Axis.Z;
    }
    // Reads rows 0-2 only, leaving out the origin row. Index 3 is allowed and gives the W weights,
    // which are zero in an affine matrix.
    FVector GetColumn(int32 Index) const
    {
        check(Index >= 0 && Index <= 3);
        return FVector(M[0][Index], M[1][Index], M[2][Index]);
    }
    FVector GetOrigin() const { return FVector(M[3][0], M[3][1], M[3][2]); }
    void SetOrigin(const FVector& Origin)
    {
        M[3][0] = Origin.X;
        M[3][1] = Origin.Y;
        M[3][2] = Origin.Z;
    }
    // Adds to row 3 directly, moving the result in the target space after all rotation and scale.
    // This matches *this * FTranslationMatrix(Translation) only when column 3 is 0, 0, 0, 1.
    FMatrix ConcatTranslation(const FVector& Translation) const
    {
        FMatrix Result = *this;
        Result.M[3][0] += Translation.X;
        Result.M[3][1] += Translation.Y;
        Result.M[3][2] += Translation.Z;
        return Result;
    }
    FMatrix RemoveTranslation() const
    {
        FMatrix Result = *this;
        Result.SetOrigin(FVector::ZeroVector);
        return Result;
    }

    // Axis lengths; an axis shorter than the tolerance reads as 0.
    FVector GetScaleVector(double Tolerance = UE_SMALL_NUMBER) const
    {
        FVector Scale(1, 1, 1);
        for (int32 i = 0; i < 3; ++i)
        {
            // The squared length is what gets compared with Tolerance, so a tolerance of 1e-8 cuts
            // off at a length of 1e-4. Lengths carry no sign: a scale of (-2,1,1) reads as
            // (2,1,1).
            const double SquareSum = M[i][0] * M[i][0] + M[i][1] * M[i][1] + M[i][2] * M[i][2];
            Scale[i] = SquareSum > Tolerance ? FMath::Sqrt(SquareSum) : 0.0;
        }
        return Scale;
    }
    // Normalizes rows 0-2 in place and leaves the origin alone. The factors are positive, so a
    // mirrored basis stays mirrored, and axes that are not perpendicular stay that way.
    void RemoveScaling(double Tolerance = UE_SMALL_NUMBER)
    {
        for (int32 i = 0; i < 3; ++i)
        {
            const double SquareSum = M[i][0] * M[i][0] + M[i][1] * M[i][1] + M[i][2] * M[i][2];
            // An axis at or under the tolerance is multiplied by 1 and keeps its tiny value, which
            // avoids dividing by zero. GetScaleVector reports 0 for the same axis.
            const double Scale = SquareSum > Tolerance ? FMath::InvSqrt(SquareSum) : 1.0;
            M[i][0] *= Scale;
            M[i][1] *= Scale;
            M[i][2] *= Scale;
        }
    }
    FMatrix GetMatrixWithoutScale(double Tolerance = UE_SMALL_NUMBER) const
    {
        FMatrix Result = *this;
        Result.RemoveScaling(Tolerance);
        return Result;
    }
    double GetMaximumAxisScale() const
    {
        // Compares squared lengths so that only one square root is needed. A scale of (1,-3,2)
        // gives 3.
        return FMath::Sqrt(FMath::Max3(GetScaledAxis(EAxis::X).SizeSquared(), GetScaledAxis(EAxis::Y).SizeSquared(),
                                       GetScaledAxis(EAxis::Z).SizeSquared()));
    }
    FMatrix ApplyScale(double Scale) const;

    FRotator Rotator() const;
    // The conversion expects unit axes, so call GetMatrixWithoutScale() first if the matrix
    // carries scale.
    FQuat ToQuat() const { return FQuat(*this); }
    // Returns true for infinities as well as NaN, since the test is for finite values.
    bool ContainsNaN() const
    {
        for (int32 Row = 0; Row < 4; ++Row)
        {
            for (int32 Col = 0; Col < 4; ++Col)
            {
                if (!FMath::IsFinite(M[Row][Col]))
                {
                    return true;
                }
            }
        }
        return false;
    }
};

// Defined after the struct because a static member of the struct's own type needs the complete
// type. Being constexpr, it is ready before any dynamic initialization runs.
inline constexpr FMatrix FMatrix::Identity{};

struct FTranslationMatrix : FMatrix
{
    explicit FTranslationMatrix(const FVector& Delta) : FMatrix(FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1), Delta) {}
    static FMatrix Make(const FVector& Delta) { return FTranslationMatrix(Delta); }
};

struct FScaleMatrix : FMatrix
{
    explicit FScaleMatrix(double Scale) : FMatrix(FVector(Scale, 0, 0), FVector(0, Scale, 0), FVector(0, 0, Scale), FVector::ZeroVector) {}
    explicit FScaleMatrix(const FVector& Scale)
        : FMatrix(FVector(Scale.X, 0, 0), FVector(0, Scale.Y, 0), FVector(0, 0, Scale.Z), FVector::ZeroVector)
    {
    }
    static FMatrix Make(double Scale) { return FScaleMatrix(Scale); }
    static FMatrix Make(const FVector& Scale) { return FScaleMatrix(Scale); }
};

struct FRotationTranslationMatrix : FMatrix
{
    FRotationTranslationMatrix(const FRotator& Rot, const FVector& Origin)
    {
        FVector AxisX, AxisY, AxisZ;
        Rot.GetAxes(AxisX, AxisY, AxisZ);
        // Assigns through the base because a plain FMatrix does not convert to the derived type.
        // This replaces the identity that the default base constructor wrote.
        static_cast<FMatrix&>(*this) = FMatrix(AxisX, AxisY, AxisZ, Origin);
    }
    static FMatrix Make(const FRotator& Rot, const FVector& Origin) { return FRotationTranslationMatrix(Rot, Origin); }
};

struct FQuatRotationTranslationMatrix : FMatrix
{
    // Q must be unit length; it is not normalized here, and any other length distorts the axes.
    FQuatRotationTranslationMatrix(const FQuat& Q, const FVector& Origin)
    {
        // Doubling first puts the factor of 2 into every product below. For a 90 degree yaw, Z = W
        // = 0.7071, so ZZ = 1 and WZ = 1, giving an X row of (0,1,0) and a Y row of (-1,0,0).
        const double X2 = Q.X + Q.X, Y2 = Q.Y + Q.Y, Z2 = Q.Z + Q.Z;
        const double XX = Q.X * X2, XY = Q.X * Y2, XZ = Q.X * Z2;
        const double YY = Q.Y * Y2, YZ = Q.Y * Z2, ZZ = Q.Z * Z2;
        const double WX = Q.W * X2, WY = Q.W * Y2, WZ = Q.W * Z2;
        static_cast<FMatrix&>(*this) = FMatrix(FVector(1.0 - (YY + ZZ), XY + WZ, XZ - WY), FVector(XY - WZ, 1.0 - (XX + ZZ), YZ + WX),
                                               FVector(XZ + WY, YZ - WX, 1.0 - (XX + YY)), Origin);
    }
    static FMatrix Make(const FQuat& Q, const FVector& Origin) { return FQuatRotationTranslationMatrix(Q, Origin); }
};

struct FQuatRotationMatrix : FQuatRotationTranslationMatrix
{
    explicit FQuatRotationMatrix(const FQuat& Q) : FQuatRotationTranslationMatrix(Q, FVector::ZeroVector) {}
    static FMatrix Make(const FQuat& Q) { return FQuatRotationMatrix(Q); }
};

// A rotation-only matrix. The Make* builders keep the first named axis's direction exactly
// and use the second only to fix the roll; MakeFromX keeps +Z as near world up as it can.
struct FRotationMatrix : FRotationTranslationMatrix
{
    explicit FRotationMatrix(const FRotator& Rot) : FRotationTranslationMatrix(Rot, FVector::ZeroVector) {}

    static FMatrix Make(const FRotator& Rot) { return FRotationMatrix(Rot); }
    // Goes straight from the quaternion to the axes, with no FRotator step in between.
    static FMatrix Make(const FQuat& Rot) { return FQuatRotationMatrix(Rot); }

    // XAxis may have any length but must not be zero: a zero input gives three zero axes, not the
    // identity.
    static FMatrix MakeFromX(const FVector& XAxis)
    {
        const FVector NewX = XAxis.GetSafeNormal();
        // World up cannot be crossed with a vertical X, so +X stands in. For X = (0,0,1) this
        // gives Y = (0,-1,0) and Z = (1,0,0).
        const FVector Up = FMath::Abs(NewX.Z) < (1.0 - UE_KINDA_SMALL_NUMBER) ? FVector(0, 0, 1) : FVector(1, 0, 0);
        const FVector NewY = (Up ^ NewX).GetSafeNormal();
        // Needs no normalizing, as the cross product of two perpendicular unit vectors is already
        // unit length. The operand order keeps X ^ Y = Z.
        const FVector NewZ = NewX ^ NewY;
        return FMatrix(NewX, NewY, NewZ, FVector::ZeroVector);
    }
    // World up steers X here, not Z: for YAxis = (0,1,0) the result has X = (0,0,1) and Z =
    // (-1,0,0), not the identity.
    static FMatrix MakeFromY(const FVector& YAxis)
    {
        const FVector NewY = YAxis.GetSafeNormal();
        const FVector Up = FMath::Abs(NewY.Z) < (1.0 - UE_KINDA_SMALL_NUMBER) ? FVector(0, 0, 1) : FVector(1, 0, 0);
        const FVector NewZ = (Up ^ NewY).GetSafeNormal();
        const FVector NewX = NewY ^ NewZ;
        return FMatrix(NewX, NewY, NewZ, FVector::ZeroVector);
    }
    static FMatrix MakeFromZ(const FVector& ZAxis)
    {
        const FVector NewZ = ZAxis.GetSafeNormal();
        const FVector Up = FMath::Abs(NewZ.Z) < (1.0 - UE_KINDA_SMALL_NUMBER) ? FVector(1, 0, 0) : FVector(0, 1, 0);
        const FVector NewY = (NewZ ^ Up).GetSafeNormal();
        const FVector NewX = NewY ^ NewZ;
        return FMatrix(NewX, NewY, NewZ, FVector::ZeroVector);
    }
    // YAxis need not be perpendicular to XAxis. With X = (1,0,0) and Y = (1,1,0), the first cross
    // gives Z = (0,0,1) and the second squares Y up to (0,1,0).
    static FMatrix MakeFromXY(const FVector& XAxis, const FVector& YAxis)
    {
        const FVector NewX = XAxis.GetSafeNormal();
        const FVector Norm = PickSecond(NewX, YAxis, FVector(0, 0, 1), FVector(1, 0, 0));
        const FVector NewZ = (NewX ^ Norm).GetSafeNormal();
        const FVector NewY = NewZ ^ NewX;
        return FMatrix(NewX, NewY, NewZ, FVector::ZeroVector);
    }
    // Crosses in the order Z ^ X to get Y, then rebuilds Z from X and Y. Swapping the operands
    // would flip Y and turn the basis half a turn about X.
    static FMatrix MakeFromXZ(const FVector& XAxis, const FVector& ZAxis)
    {
        const FVector NewX = XAxis.GetSafeNormal();
        const FVector Norm = PickSecond(NewX, ZAxis, FVector(0, 0, 1), FVector(1, 0, 0));
        const FVector NewY = (Norm ^ NewX).GetSafeNormal();
        const FVector NewZ = NewX ^ NewY;
        return FMatrix(NewX, NewY, NewZ, FVector::ZeroVector);
    }
    static FMatrix MakeFromYX(const FVector& YAxis, const FVector& XAxis)
    {
        const FVector NewY = YAxis.GetSafeNormal();
        const FVector Norm = PickSecond(NewY, XAxis, FVector(0, 0, 1), FVector(1, 0, 0));
        const FVector NewZ = (Norm ^ NewY).GetSafeNormal();
        const FVector NewX = NewY ^ NewZ;
        return FMatrix(NewX, NewY, NewZ, FVector::ZeroVector);
    }
    static FMatrix MakeFromYZ(const FVector& YAxis, const FVector& ZAxis)
    {
        const FVector NewY = YAxis.GetSafeNormal();
        const FVector Norm = PickSecond(NewY, ZAxis, FVector(0, 0, 1), FVector(1, 0, 0));
        const FVector NewX = (NewY ^ Norm).GetSafeNormal();
        const FVector NewZ = NewX ^ NewY;
        return FMatrix(NewX, NewY, NewZ, FVector::ZeroVector);
    }
    static FMatrix MakeFromZX(const FVector& ZAxis, const FVector& XAxis)
    {
        const FVector NewZ = ZAxis.GetSafeNormal();
        const FVector Norm = PickSecond(NewZ, XAxis, FVector(1, 0, 0), FVector(0, 1, 0));
        const FVector NewY = (NewZ ^ Norm).GetSafeNormal();
        const FVector NewX = NewY ^ NewZ;
        return FMatrix(NewX, NewY, NewZ, FVector::ZeroVector);
    }
    static FMatrix MakeFromZY(const FVector& ZAxis, const FVector& YAxis)
    {
        const FVector NewZ = ZAxis.GetSafeNormal();
        const FVector Norm = PickSecond(NewZ, YAxis, FVector(1, 0, 0), FVector(0, 1, 0));
        const FVector NewX = (Norm ^ NewZ).GetSafeNormal();
        const FVector NewY = NewZ ^ NewX;
        return FMatrix(NewX, NewY, NewZ, FVector::ZeroVector);
    }

private:
    // The second axis, or a stand-in when it is parallel to the first and cannot fix the roll.
    static FVector PickSecond(const FVector& First, const FVector& Second, const FVector& Fallback, const FVector& FallbackIfUp)
    {
        const FVector Norm = Second.GetSafeNormal();
        // The absolute value catches opposite directions as well as equal ones, since either makes
        // the cross product vanish.
        if (FMath::IsNearlyEqual(FMath::Abs(First | Norm), 1.0))
        {
            return FMath::Abs(First.Z) < (1.0 - UE_KINDA_SMALL_NUMBER) ? Fallback : FallbackIfUp;
        }
        return Norm;
    }
};

// Defined down here because it needs the complete FScaleMatrix, which itself derives from FMatrix.
// Scale goes on the left, so it applies before this transform: rows 0-2 are multiplied and the
// origin stays put.
inline FMatrix FMatrix::ApplyScale(double Scale) const
{
    return FScaleMatrix(Scale) * (*this);
}

inline FRotator FMatrix::Rotator() const
{
    const FVector XAxis = GetScaledAxis(EAxis::X);
    const FVector YAxis = GetScaledAxis(EAxis::Y);
    const FVector ZAxis = GetScaledAxis(EAxis::Z);
    const double RadToDeg = 180.0 / UE_DOUBLE_PI;
    // Pitch and yaw come from the X axis alone. Both are ratios, so the length of X drops out. X =
    // (0,1,0) gives pitch 0 and yaw 90.
    FRotator R(FMath::Atan2(XAxis.Z, FMath::Sqrt(FMath::Square(XAxis.X) + FMath::Square(XAxis.Y))) * RadToDeg,
               FMath::Atan2(XAxis.Y, XAxis.X) * RadToDeg, 0);
    // Builds the Y axis that this pitch and yaw would have with no roll. It must run while R.Roll
    // is still 0, as it is the reference that roll is measured from.
    const FVector SYAxis = FRotationMatrix(R).GetScaledAxis(EAxis::Y);
    // Roll is the angle between the real Y and Z axes and that reference. Equal positive scale on
    // Y and Z cancels out, but unequal scale skews the angle.
    R.Roll = FMath::Atan2(ZAxis | SYAxis, YAxis | SYAxis) * RadToDeg;
    return R;
}

inline FQuat::FQuat(const FMatrix& InM)
{
    // A matrix with a collapsed axis has no rotation to read.
    if (InM.GetScaledAxis(EAxis::X).IsNearlyZero() || InM.GetScaledAxis(EAxis::Y).IsNearlyZero() ||
        InM.GetScaledAxis(EAxis::Z).IsNearlyZero())
    {
        *this = Identity;
        return;
    }
    const auto& M = InM.M;
    const double Trace = M[0][0] + M[1][1] + M[2][2];
    // For a pure rotation Trace + 1 is 4 * W * W, so a positive trace means W is large enough to
    // divide by. A 90 degree yaw has trace 1, giving W = 0.7071, S = 0.3536 and Z = 2 * S =
    // 0.7071.
    if (Trace > 0.0)
    {
        const double InvS = FMath::InvSqrt(Trace + 1.0);
        W = 0.5 * (1.0 / InvS);
        const double S = 0.5 * InvS;
        X = (M[1][2] - M[2][1]) * S;
        Y = (M[2][0] - M[0][2]) * S;
        Z = (M[0][1] - M[1][0]) * S;
    }
    else
    {
        // W may be near zero here, so the largest diagonal element picks the largest of X, Y and Z
        // to divide by instead. For a pure rotation the S below is then at least 1.
        int32 I = 0;
        if (M[1][1] > M[0][0])
        {
            I = 1;
        }
        if (M[2][2] > M[I][I])
        {
            I = 2;
        }
        // Steps X to Y to Z and back to X. Keeping I, J, K in this cyclic order is what gives
        // Qt[3] the right sign.
        static constexpr int32 Next[3] = {1, 2, 0};
        const int32 J = Next[I];
        const int32 K = Next[J];
        // A 180 degree yaw has diagonal (-1,-1,1), so I = 2 and S = 1 + 1 + 1 + 1 = 4. Then Qt[2]
        // = 1 and the other three are 0.
        double S = M[I][I] - M[J][J] - M[K][K] + 1.0;
        const double InvS = FMath::InvSqrt(S);
        double Qt[4];
        Qt[I] = 0.5 * (1.0 / InvS);
        S = 0.5 * InvS;
        Qt[3] = (M[J][K] - M[K][J]) * S;
        Qt[J] = (M[I][J] + M[J][I]) * S;
        Qt[K] = (M[I][K] + M[K][I]) * S;
        X = Qt[0];
        Y = Qt[1];
        Z = Qt[2];
        W = Qt[3];
    }
}
