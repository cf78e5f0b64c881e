// FTransform: scale, rotation and translation, the placement of actors and components.
// A point is scaled first, then rotated, then moved. A * B applies A, then B, so
// ChildRelative * ParentWorld gives the child's world transform.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/MathFwd.h"
#include "Core/MathUtility.h"
#include "Core/Matrix.h"
#include "Core/Quat.h"
#include "Core/Rotator.h"
#include "Core/Vector.h"

// Places points, directions and rotations in a parent space and brings them back. The forward
// methods scale, rotate and then translate; the inverse methods undo those steps in the opposite
// order and divide through GetSafeScaleReciprocal, so an axis with zero scale comes back as 0 and
// its original value is lost. operator* chains a child onto its parent, and GetRelativeTransform
// takes the parent out again. Rotation is used as stored: composing does not call
// NormalizeRotation, so code that needs unit length after many products must call it.
class FTransform
{
public:
    using FReal = double;

    static const FTransform Identity;

    FTransform() = default;
    // The single-part constructors are explicit, so a bare vector or rotation is not silently
    // taken for a transform. The parts not given keep their member defaults: identity rotation,
    // zero translation, scale one.
    explicit FTransform(const FVector& InTranslation) : Translation(InTranslation) {}
    explicit FTransform(const FQuat& InRotation) : Rotation(InRotation) {}
    explicit FTransform(const FRotator& InRotation) : Rotation(InRotation.Quaternion()) {}
    FTransform(const FQuat& InRotation, const FVector& InTranslation, const FVector& InScale3D = FVector::OneVector)
        : Rotation(InRotation), Translation(InTranslation), Scale3D(InScale3D)
    {
    }
    FTransform(const FRotator& InRotation, const FVector& InTranslation, const FVector& InScale3D = FVector::OneVector)
        : Rotation(InRotation.Quaternion()), Translation(InTranslation), Scale3D(InScale3D)
    {
    }

    FVector GetLocation() const { return Translation; }
    FVector GetTranslation() const { return Translation; }
    void SetLocation(const FVector& V) { Translation = V; }
    void SetTranslation(const FVector& V) { Translation = V; }
    void AddToTranslation(const FVector& Delta) { Translation += Delta; }
    FQuat GetRotation() const { return Rotation; }
    void SetRotation(const FQuat& Q) { Rotation = Q; }
    FRotator Rotator() const { return Rotation.Rotator(); }
    FVector GetScale3D() const { return Scale3D; }
    void SetScale3D(const FVector& S) { Scale3D = S; }
    void SetComponents(const FQuat& InRotation, const FVector& InTranslation, const FVector& InScale3D)
    {
        Rotation = InRotation;
        Translation = InTranslation;
        Scale3D = InScale3D;
    }
    void SetIdentity() { *this = FTransform(); }
    void NormalizeRotation() { Rotation.Normalize(); }
    bool IsRotationNormalized() const { return Rotation.IsNormalized(); }
    // Works on absolute values, so mirroring does not matter: a scale of (-3, 1, 2) gives 3 here
    // and 1 from GetMinimumAxisScale.
    double GetMaximumAxisScale() const { return Scale3D.GetAbsMax(); }
    double GetMinimumAxisScale() const { return Scale3D.GetAbsMin(); }
    bool ContainsNaN() const { return Rotation.ContainsNaN() || Translation.ContainsNaN() || Scale3D.ContainsNaN(); }
    // Also demands a unit rotation, not just finite-looking numbers. Zero scale passes, although
    // such a transform cannot be undone.
    bool IsValid() const { return !ContainsNaN() && Rotation.IsNormalized(); }

    // Example with scale 2, a quarter turn taking X onto Y, and translation (10, 0, 0): the point
    // (1, 0, 0) scales to (2, 0, 0), rotates to (0, 2, 0) and ends at (10, 2, 0).
    FVector TransformPosition(const FVector& V) const { return Rotation.RotateVector(Scale3D * V) + Translation; }
    FVector TransformPositionNoScale(const FVector& V) const { return Rotation.RotateVector(V) + Translation; }
    // Leaves translation out, since a direction or offset does not depend on where the origin
    // lies.
    FVector TransformVector(const FVector& V) const { return Rotation.RotateVector(Scale3D * V); }
    FVector TransformVectorNoScale(const FVector& V) const { return Rotation.RotateVector(V); }
    FQuat TransformRotation(const FQuat& Q) const { return Rotation * Q; }

    FVector InverseTransformPosition(const FVector& V) const
    {
        // Undoes the steps last to first. With the transform from the TransformPosition example,
        // (10, 2, 0) becomes (0, 2, 0), then (2, 0, 0), then (1, 0, 0).
        return Rotation.UnrotateVector(V - Translation) * GetSafeScaleReciprocal(Scale3D);
    }
    FVector InverseTransformPositionNoScale(const FVector& V) const { return Rotation.UnrotateVector(V - Translation); }
    FVector InverseTransformVector(const FVector& V) const { return Rotation.UnrotateVector(V) * GetSafeScaleReciprocal(Scale3D); }
    FVector InverseTransformVectorNoScale(const FVector& V) const { return Rotation.UnrotateVector(V); }
    FQuat InverseTransformRotation(const FQuat& Q) const { return Rotation.Inverse() * Q; }

    // Goes through the NoScale path, so with a unit rotation the result has length one whatever
    // the scale. A value other than X, Y or Z gives the zero vector, which callers must not
    // normalise blindly.
    FVector GetUnitAxis(EAxis::Type Axis) const
    {
        switch (Axis)
        {
        case EAxis::X:
            return TransformVectorNoScale(FVector(1, 0, 0));
        case EAxis::Y:
            return TransformVectorNoScale(FVector(0, 1, 0));
        case EAxis::Z:
            return TransformVectorNoScale(FVector(0, 0, 1));
        default:
            return FVector::ZeroVector;
        }
    }
    // Unlike GetUnitAxis, the length carries the scale of that axis, and a negative scale flips
    // the direction.
    FVector GetScaledAxis(EAxis::Type Axis) const
    {
        switch (Axis)
        {
        case EAxis::X:
            return TransformVector(FVector(1, 0, 0));
        case EAxis::Y:
            return TransformVector(FVector(0, 1, 0));
        case EAxis::Z:
            return TransformVector(FVector(0, 0, 1));
        default:
            return FVector::ZeroVector;
        }
    }

    // Applies this, then Other. Non-uniform scale under a rotated parent shears, which a
    // transform cannot hold; the result keeps scale per axis as the engine does.
    FTransform operator*(const FTransform& Other) const
    {
        FTransform Result;
        // Quaternion products apply the right-hand factor first, so the order is the reverse of
        // the transform product: this rotation acts first, then Other's.
        Result.Rotation = Other.Rotation * Rotation;
        Result.Scale3D = Scale3D * Other.Scale3D;
        // This origin is treated as a point in Other's space. A child at (1, 0, 0) under an
        // unrotated parent at (5, 0, 0) with scale 2 lands at (7, 0, 0).
        Result.Translation = Other.Rotation.RotateVector(Other.Scale3D * Translation) + Other.Translation;
        return Result;
    }
    // The product is finished as a separate value before the assignment, so T *= T is fine.
    FTransform& operator*=(const FTransform& Other) { return *this = *this * Other; }

    FTransform Inverse() const
    {
        const FQuat InvRotation = Rotation.Inverse();
        const FVector InvScale3D = GetSafeScaleReciprocal(Scale3D);
        // The result scales and rotates before it adds its translation, so the negated offset must
        // pass through the same two steps. Without rotation, scale 2 and translation (10, 0, 0)
        // give scale 0.5 and translation (-5, 0, 0), which takes 10 back to 0.
        const FVector InvTranslation = InvRotation.RotateVector(InvScale3D * -Translation);
        return FTransform(InvRotation, InvTranslation, InvScale3D);
    }

    // This transform expressed in Other's space: this * Other.Inverse().
    FTransform GetRelativeTransform(const FTransform& Other) const
    {
        const FVector SafeRecipScale3D = GetSafeScaleReciprocal(Other.Scale3D, UE_SMALL_NUMBER);
        const FQuat InvRotation = Other.Rotation.Inverse();
        FTransform Result;
        Result.Scale3D = Scale3D * SafeRecipScale3D;
        Result.Rotation = InvRotation * Rotation;
        // The same steps as Other.InverseTransformPosition(Translation): world (7, 0, 0) under an
        // unrotated parent at (5, 0, 0) with scale 2 gives (1, 0, 0). Where the parent's scale is
        // zero, both offset and scale become 0 on that axis, and multiplying by the parent does
        // not restore them.
        Result.Translation = InvRotation.RotateVector(Translation - Other.Translation) * SafeRecipScale3D;
        return Result;
    }
    void SetToRelativeTransform(const FTransform& ParentTransform) { *this = GetRelativeTransform(ParentTransform); }

    // One tolerance serves quaternion components, distances and scale factors alike, so a value
    // loosened for large distances also loosens the rotation test.
    bool Equals(const FTransform& Other, double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return Rotation.Equals(Other.Rotation, Tolerance) && Translation.Equals(Other.Translation, Tolerance) &&
               Scale3D.Equals(Other.Scale3D, Tolerance);
    }
    bool EqualsNoScale(const FTransform& Other, double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return Rotation.Equals(Other.Rotation, Tolerance) && Translation.Equals(Other.Translation, Tolerance);
    }

    FMatrix ToMatrixWithScale() const
    {
        FMatrix M = FQuatRotationTranslationMatrix(Rotation, Translation);
        // Rows 0 to 2 hold the rotated axes, so each row is multiplied by one scale component,
        // which amounts to scaling before rotating. Row 3 holds the translation and must stay
        // unscaled.
        for (int32 Col = 0; Col < 3; ++Col)
        {
            M.M[0][Col] *= Scale3D.X;
            M.M[1][Col] *= Scale3D.Y;
            M.M[2][Col] *= Scale3D.Z;
        }
        return M;
    }
    FMatrix ToMatrixNoScale() const { return FQuatRotationTranslationMatrix(Rotation, Translation); }

    // 1/s per component, with |s| <= Tolerance giving 0 instead of a huge value.
    static FVector GetSafeScaleReciprocal(const FVector& InScale, double Tolerance = UE_SMALL_NUMBER)
    {
        // Testing the absolute value keeps mirrored axes: (2, 0, -4) gives (0.5, 0, -0.25). A NaN
        // fails the comparison and so stays NaN, where ContainsNaN can still find it.
        return FVector(FMath::Abs(InScale.X) <= Tolerance ? 0.0 : 1.0 / InScale.X,
                       FMath::Abs(InScale.Y) <= Tolerance ? 0.0 : 1.0 / InScale.Y,
                       FMath::Abs(InScale.Z) <= Tolerance ? 0.0 : 1.0 / InScale.Z);
    }

    // Public only so the reflection registry can name them; code goes through the accessors.
    FQuat Rotation = FQuat::Identity;
    FVector Translation = FVector::ZeroVector;
    FVector Scale3D = FVector::OneVector;
};

// Defined after the class because a member of the class's own type needs the complete type. Being
// inline, it is one object shared by all files that include this header.
inline const FTransform FTransform::Identity{};
