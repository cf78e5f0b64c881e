// Axis-aligned boxes and bounds: FBox, FBox2D, FSphere and FBoxSphereBounds, for component
// bounds, overlap tests and UI rectangles. BoxExtent and GetExtent are half sizes.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/MathFwd.h"
#include "Core/MathUtility.h"
#include "Core/Transform.h"
#include "Core/Vector.h"
#include "Core/Vector2D.h"

// Boxes are grown by adding points or other boxes, then measured, tested, moved or transformed,
// mostly by returning new values. FBox and FBox2D carry a validity flag so that an empty box
// differs from a box of zero size at the origin; adding and comparing respect it, while measuring
// and containment methods read only the corners, so check it first where a box may be empty.
// FBoxSphereBounds is built from an FBox, optionally with an FSphere, and goes back through GetBox
// to form unions. Nothing here sorts corners, so Min must not exceed Max on any axis.
struct FBox
{
    FVector Min = FVector::ZeroVector;
    FVector Max = FVector::ZeroVector;
    // An empty box (built with no points) is invalid; adding a point makes it valid.
    uint8 IsValid = 0;

    constexpr FBox() = default;
    explicit constexpr FBox(EForceInit) {}
    // Marks the box valid without comparing the corners, so the caller must pass them in order.
    constexpr FBox(const FVector& InMin, const FVector& InMax) : Min(InMin), Max(InMax), IsValid(1) {}
    // Starts from the empty state, so a Count of zero leaves the box invalid.
    FBox(const FVector* Points, int32 Count)
    {
        for (int32 i = 0; i < Count; ++i)
        {
            *this += Points[i];
        }
    }

    static FBox BuildAABB(const FVector& Origin, const FVector& Extent) { return FBox(Origin - Extent, Origin + Extent); }

    bool operator==(const FBox& Other) const { return Min == Other.Min && Max == Other.Max && IsValid == Other.IsValid; }
    bool operator!=(const FBox& Other) const { return !(*this == Other); }
    bool Equals(const FBox& Other, double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        return Min.Equals(Other.Min, Tolerance) && Max.Equals(Other.Max, Tolerance) && IsValid == Other.IsValid;
    }

    FBox& operator+=(const FVector& Other)
    {
        if (IsValid)
        {
            Min = FVector::Min(Min, Other);
            Max = FVector::Max(Max, Other);
        }
        else
        {
            // The first point replaces both corners. Merging it with the zero defaults would
            // stretch the box to the origin: a first point of (5,5,5) would give 0 to 5 instead of
            // a single point.
            Min = Max = Other;
            IsValid = 1;
        }
        return *this;
    }
    FBox operator+(const FVector& Other) const { return FBox(*this) += Other; }
    FBox& operator+=(const FBox& Other)
    {
        // An invalid Other changes nothing, and an invalid left side simply becomes Other, so the
        // zero corners of an empty box never leak into the result.
        if (IsValid && Other.IsValid)
        {
            Min = FVector::Min(Min, Other.Min);
            Max = FVector::Max(Max, Other.Max);
        }
        else if (Other.IsValid)
        {
            *this = Other;
        }
        return *this;
    }
    FBox operator+(const FBox& Other) const { return FBox(*this) += Other; }

    FVector GetCenter() const { return (Min + Max) * 0.5; }
    FVector GetExtent() const { return (Max - Min) * 0.5; }
    FVector GetSize() const { return Max - Min; }
    double GetVolume() const { return (Max.X - Min.X) * (Max.Y - Min.Y) * (Max.Z - Min.Z); }
    void GetCenterAndExtents(FVector& Center, FVector& Extents) const
    {
        Extents = GetExtent();
        // Uses the half size just computed: Min 2 and Max 10 give an extent of 4 and a centre of 2
        // + 4 = 6.
        Center = Min + Extents;
    }

    // W is added on both sides, so each dimension grows by twice W. A negative W shrinks the box
    // and must not exceed half the smallest dimension, or the corners cross.
    FBox ExpandBy(double W) const { return FBox(Min - FVector(W), Max + FVector(W)); }
    FBox ExpandBy(const FVector& V) const { return FBox(Min - V, Max + V); }
    FBox ShiftBy(const FVector& Offset) const { return FBox(Min + Offset, Max + Offset); }
    // Moves the centre to Destination and keeps the size.
    FBox MoveTo(const FVector& Destination) const
    {
        const FVector Offset = Destination - GetCenter();
        return FBox(Min + Offset, Max + Offset);
    }

    // Strictly inside: a point on a face is not.
    bool IsInside(const FVector& In) const
    {
        return In.X > Min.X && In.X < Max.X && In.Y > Min.Y && In.Y < Max.Y && In.Z > Min.Z && In.Z < Max.Z;
    }
    bool IsInsideOrOn(const FVector& In) const
    {
        return In.X >= Min.X && In.X <= Max.X && In.Y >= Min.Y && In.Y <= Max.Y && In.Z >= Min.Z && In.Z <= Max.Z;
    }
    // Testing the two extreme corners is enough for axis-aligned boxes. The test is strict, so a
    // box is not inside itself or inside one that shares a face with it.
    bool IsInside(const FBox& Other) const { return IsInside(Other.Min) && IsInside(Other.Max); }
    bool IsInsideXY(const FVector& In) const { return In.X > Min.X && In.X < Max.X && In.Y > Min.Y && In.Y < Max.Y; }
    // Touching faces count as intersecting.
    bool Intersect(const FBox& Other) const
    {
        // A gap on one axis is enough to separate the boxes, so this looks for such a gap and
        // negates the answer.
        return !(Min.X > Other.Max.X || Other.Min.X > Max.X || Min.Y > Other.Max.Y || Other.Min.Y > Max.Y || Min.Z > Other.Max.Z ||
                 Other.Min.Z > Max.Z);
    }
    bool IntersectXY(const FBox& Other) const
    {
        return !(Min.X > Other.Max.X || Other.Min.X > Max.X || Min.Y > Other.Max.Y || Other.Min.Y > Max.Y);
    }
    // The shared part, or an invalid box when they do not meet.
    FBox Overlap(const FBox& Other) const
    {
        if (!Intersect(Other))
        {
            return FBox(ForceInit);
        }
        // Takes the larger minimum and the smaller maximum. Boxes that only touch give a valid box
        // with no thickness: 0 to 4 and 4 to 9 on X share 4 to 4.
        return FBox(FVector::Max(Min, Other.Min), FVector::Min(Max, Other.Max));
    }

    // Clamps each axis separately, so a point already inside comes back unchanged and its distance
    // is zero. For a box from 0 to 10 on each axis, (13, 5, -4) gives (10, 5, 0), a squared
    // distance of 9 + 16 = 25.
    FVector GetClosestPointTo(const FVector& Point) const
    {
        return FVector(FMath::Clamp(Point.X, Min.X, Max.X), FMath::Clamp(Point.Y, Min.Y, Max.Y), FMath::Clamp(Point.Z, Min.Z, Max.Z));
    }
    double ComputeSquaredDistanceToPoint(const FVector& Point) const { return FVector::DistSquared(Point, GetClosestPointTo(Point)); }

    // The box around the eight transformed corners.
    FBox TransformBy(const FTransform& M) const
    {
        // Without this check the zero corners would be transformed and added as real points,
        // turning an empty box into a valid one.
        if (!IsValid)
        {
            return FBox(ForceInit);
        }
        FBox Result(ForceInit);
        for (int32 i = 0; i < 8; ++i)
        {
            // The low three bits of i choose Max or Min for X, Y and Z, which visits each corner
            // once. For example, i = 5 is binary 101 and picks Max.X, Min.Y, Max.Z.
            const FVector Corner((i & 1) ? Max.X : Min.X, (i & 2) ? Max.Y : Min.Y, (i & 4) ? Max.Z : Min.Z);
            Result += M.TransformPosition(Corner);
        }
        return Result;
    }
    // The result encloses the transformed corners, so under rotation a round trip through
    // TransformBy can return a larger box than the original.
    FBox InverseTransformBy(const FTransform& M) const { return TransformBy(M.Inverse()); }
};

// The planar counterpart of FBox, with the same rules for empty boxes and corner order.
struct FBox2D
{
    FVector2D Min = FVector2D::ZeroVector;
    FVector2D Max = FVector2D::ZeroVector;
    bool bIsValid = false;

    constexpr FBox2D() = default;
    explicit constexpr FBox2D(EForceInit) {}
    constexpr FBox2D(const FVector2D& InMin, const FVector2D& InMax) : Min(InMin), Max(InMax), bIsValid(true) {}

    bool operator==(const FBox2D& Other) const { return Min == Other.Min && Max == Other.Max && bIsValid == Other.bIsValid; }
    bool operator!=(const FBox2D& Other) const { return !(*this == Other); }

    FBox2D& operator+=(const FVector2D& Other)
    {
        if (bIsValid)
        {
            Min = FVector2D::Min(Min, Other);
            Max = FVector2D::Max(Max, Other);
        }
        else
        {
            // As in FBox, the first point sets both corners so the origin is not pulled in.
            Min = Max = Other;
            bIsValid = true;
        }
        return *this;
    }
    FBox2D operator+(const FVector2D& Other) const { return FBox2D(*this) += Other; }
    FBox2D& operator+=(const FBox2D& Other)
    {
        if (bIsValid && Other.bIsValid)
        {
            Min = FVector2D::Min(Min, Other.Min);
            Max = FVector2D::Max(Max, Other.Max);
        }
        else if (Other.bIsValid)
        {
            *this = Other;
        }
        return *this;
    }
    FBox2D operator+(const FBox2D& Other) const { return FBox2D(*this) += Other; }

    FVector2D GetCenter() const { return (Min + Max) * 0.5; }
    FVector2D GetExtent() const { return (Max - Min) * 0.5; }
    FVector2D GetSize() const { return Max - Min; }
    double GetArea() const { return (Max.X - Min.X) * (Max.Y - Min.Y); }
    FBox2D ExpandBy(double W) const { return FBox2D(Min - FVector2D(W, W), Max + FVector2D(W, W)); }
    FBox2D ShiftBy(const FVector2D& Offset) const { return FBox2D(Min + Offset, Max + Offset); }

    bool IsInside(const FVector2D& P) const { return P.X > Min.X && P.X < Max.X && P.Y > Min.Y && P.Y < Max.Y; }
    bool IsInsideOrOn(const FVector2D& P) const { return P.X >= Min.X && P.X <= Max.X && P.Y >= Min.Y && P.Y <= Max.Y; }
    bool IsInside(const FBox2D& Other) const { return IsInside(Other.Min) && IsInside(Other.Max); }
    // Shared edges count as intersecting, unlike IsInside, which excludes them.
    bool Intersect(const FBox2D& Other) const
    {
        return !(Min.X > Other.Max.X || Other.Min.X > Max.X || Min.Y > Other.Max.Y || Other.Min.Y > Max.Y);
    }
    FVector2D GetClosestPointTo(const FVector2D& P) const
    {
        return FVector2D(FMath::Clamp(P.X, Min.X, Max.X), FMath::Clamp(P.Y, Min.Y, Max.Y));
    }
    double ComputeSquaredDistanceToPoint(const FVector2D& P) const { return FVector2D::DistSquared(P, GetClosestPointTo(P)); }
};

struct FSphere
{
    FVector Center = FVector::ZeroVector;
    // The radius, in the same units as Center.
    double W = 0;

    constexpr FSphere() = default;
    explicit constexpr FSphere(EForceInit) {}
    constexpr FSphere(const FVector& InCenter, double InW) : Center(InCenter), W(InW) {}

    bool IsInside(const FVector& In, double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        // Compares squared lengths to avoid a square root. Points on the surface count as inside.
        return (Center - In).SizeSquared() <= FMath::Square(W + Tolerance);
    }
    bool Intersects(const FSphere& Other, double Tolerance = UE_KINDA_SMALL_NUMBER) const
    {
        // Spheres meet when their centres are no further apart than the sum of the radii: 3 and 4
        // still meet at a distance of 7. The clamp to zero matters because squaring a negative sum
        // would make it positive and report false hits.
        return (Center - Other.Center).SizeSquared() <= FMath::Square(FMath::Max(0.0, Other.W + W + Tolerance));
    }
    // The largest axis scale keeps the result a sphere that still covers the stretched shape: W =
    // 2 under scale (1, 2, 3) becomes 6.
    FSphere TransformBy(const FTransform& M) const { return FSphere(M.TransformPosition(Center), M.GetMaximumAxisScale() * W); }
};

// A box and a sphere sharing one centre, both meant to enclose the same contents. The sphere may
// be smaller than the box's half diagonal, because contents need not reach the corners.
struct FBoxSphereBounds
{
    FVector Origin = FVector::ZeroVector;
    // Half the box size on each axis.
    FVector BoxExtent = FVector::ZeroVector;
    double SphereRadius = 0;

    constexpr FBoxSphereBounds() = default;
    explicit constexpr FBoxSphereBounds(EForceInit) {}
    constexpr FBoxSphereBounds(const FVector& InOrigin, const FVector& InBoxExtent, double InSphereRadius)
        : Origin(InOrigin), BoxExtent(InBoxExtent), SphereRadius(InSphereRadius)
    {
    }
    explicit FBoxSphereBounds(const FBox& Box)
    {
        Box.GetCenterAndExtents(Origin, BoxExtent);
        // The half diagonal reaches every corner: an extent of (3, 4, 12) gives a radius of 13.
        SphereRadius = BoxExtent.Size();
    }
    FBoxSphereBounds(const FBox& Box, const FSphere& Sphere)
    {
        Box.GetCenterAndExtents(Origin, BoxExtent);
        // The sphere is moved to the box centre, so its radius grows by the distance moved to keep
        // covering the same space. The half diagonal is used if smaller: with extent (3, 4, 12), a
        // sphere of radius 10 centred 1 away gives min(13, 11) = 11.
        SphereRadius = FMath::Min(BoxExtent.Size(), (Sphere.Center - Origin).Size() + Sphere.W);
    }

    bool operator==(const FBoxSphereBounds& Other) const
    {
        return Origin == Other.Origin && BoxExtent == Other.BoxExtent && SphereRadius == Other.SphereRadius;
    }
    bool operator!=(const FBoxSphereBounds& Other) const { return !(*this == Other); }

    // The returned box is always marked valid. Bounds have no empty state, so default bounds act
    // as a point at the origin in a union; start an accumulation from the first real bounds.
    FBox GetBox() const { return FBox(Origin - BoxExtent, Origin + BoxExtent); }
    // Zero selects the minimum corner and any other value the maximum.
    FVector GetBoxExtrema(uint32 Extrema) const { return Extrema ? Origin + BoxExtent : Origin - BoxExtent; }
    FSphere GetSphere() const { return FSphere(Origin, SphereRadius); }
    FBoxSphereBounds ExpandBy(double ExpandAmount) const
    {
        return FBoxSphereBounds(Origin, BoxExtent + FVector(ExpandAmount), SphereRadius + ExpandAmount);
    }

    // The union: the box around both boxes, with a sphere about its centre that holds both spheres.
    FBoxSphereBounds operator+(const FBoxSphereBounds& Other) const
    {
        FBox Box = GetBox();
        Box += Other.GetBox();
        FBoxSphereBounds Result(Box);
        // Each radius is measured from the new centre to the far side of the old sphere. Two
        // bounds with extent (1,1,1) and radius 1 at X = 0 and X = 4 give centre X = 2 and R1 = R2
        // = 3, tighter than the new half diagonal of about 3.32.
        const double R1 = (Origin - Result.Origin).Size() + SphereRadius;
        const double R2 = (Other.Origin - Result.Origin).Size() + Other.SphereRadius;
        Result.SphereRadius = FMath::Min(Result.SphereRadius, FMath::Max(R1, R2));
        return Result;
    }

    FBoxSphereBounds TransformBy(const FTransform& M) const
    {
        const FVector NewOrigin = M.TransformPosition(Origin);
        // Each half axis is transformed as a direction, without translation, and made absolute
        // before summing; otherwise opposite signs would cancel. Turning extent (1,1,1) by 45
        // degrees about Z gives about (1.41, 1.41, 1).
        const FVector AxisX = M.TransformVector(FVector(BoxExtent.X, 0, 0)).GetAbs();
        const FVector AxisY = M.TransformVector(FVector(0, BoxExtent.Y, 0)).GetAbs();
        const FVector AxisZ = M.TransformVector(FVector(0, 0, BoxExtent.Z)).GetAbs();
        const FVector NewExtent = AxisX + AxisY + AxisZ;
        // Both candidates enclose the contents, so the smaller is kept. Scaling by the largest
        // axis can overestimate when the scale is uneven, and the new half diagonal then limits
        // it.
        const double NewRadius = FMath::Min(SphereRadius * M.GetMaximumAxisScale(), NewExtent.Size());
        return FBoxSphereBounds(NewOrigin, NewExtent, NewRadius);
    }
};
