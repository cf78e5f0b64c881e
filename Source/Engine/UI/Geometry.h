// Where a widget sits and how it is drawn: the layout transform (uniform scale and offset) that
// layout builds top-down from the viewport's root geometry, and the render transform (a 2x2
// matrix and a translation) that painting and hit tests use. Absolute space is viewport pixels.
#pragma once

#include "Core/Color.h"
#include "Core/CoreTypes.h"
#include "Core/MathUtility.h"
#include "Core/SharedPointer.h"
#include "Core/Vector2D.h"

namespace UE::Slate
{
// What geometry getters return: usable as either vector precision.
struct FDeprecateVector2DResult : public FVector2D
{
    FDeprecateVector2DResult() : FVector2D(0.0, 0.0) {}
    // Implicit, so a getter can return a double vector directly; the float form below widens
    // without loss.
    FDeprecateVector2DResult(const FVector2D& V) : FVector2D(V) {}
    FDeprecateVector2DResult(const FVector2f& V) : FVector2D(double(V.X), double(V.Y)) {}
    // Narrows to float on demand, which lets callers that store FVector2f take a getter's result
    // without a cast.
    operator FVector2f() const { return FVector2f(float(X), float(Y)); }
};

// What geometry parameters take: either vector precision.
struct FDeprecateVector2DParameter : public FVector2f
{
    FDeprecateVector2DParameter() : FVector2f(0.f, 0.f) {}
    // Double input is narrowed here, so values passed as parameters carry float precision from
    // this point on, whatever the caller used.
    FDeprecateVector2DParameter(const FVector2D& V) : FVector2f(float(V.X), float(V.Y)) {}
    FDeprecateVector2DParameter(const FVector2f& V) : FVector2f(V) {}
    FDeprecateVector2DParameter(float InX, float InY) : FVector2f(InX, InY) {}
    // Widening back to double does not restore digits lost when the parameter was made.
    operator FVector2D() const { return FVector2D(double(X), double(Y)); }
};
} // namespace UE::Slate

// ---- 2-D transforms (row vectors: p' = p * M + T) ----

struct FScale2D
{
    // Starts at 1 on both axes, the scale that leaves points unchanged.
    FScale2D() : Scale(1.f, 1.f) {}
    // Explicit, so a plain number is not silently taken as a scale where another type is expected.
    explicit FScale2D(float Uniform) : Scale(Uniform, Uniform) {}
    FScale2D(float X, float Y) : Scale(X, Y) {}
    explicit FScale2D(const UE::Slate::FDeprecateVector2DParameter& In) : Scale(In) {}
    const FVector2f& GetVector() const { return Scale; }
    // Scales about the origin, each axis on its own. To scale about another point, translate
    // before and after, as FGeometry::MakeChild does for its pivot.
    FVector2f TransformPoint(const FVector2f& P) const { return P * Scale; }

    FVector2f Scale;
};

// Shear by factors (x picks up y * Shear.X, y picks up x * Shear.Y).
struct FShear2D
{
    // Zero factors mean no shear, so this default maps to the identity matrix.
    FShear2D() : Shear(0.f, 0.f) {}
    // Takes factors, not angles; use FromShearAngles for degrees. A factor of 1 equals 45 degrees.
    FShear2D(float X, float Y) : Shear(X, Y) {}
    // Angles in degrees, as FWidgetTransform authors them.
    static FShear2D FromShearAngles(const FVector2D& InShearAngles);
    const FVector2f& GetVector() const { return Shear; }

    FVector2f Shear;
};

// A rotation by an angle in radians; positive turns clockwise on screen (y grows downward).
struct FQuat2D
{
    FQuat2D() = default;
    // Sine and cosine are computed once here, so transforming many points costs multiplications
    // and additions alone.
    explicit FQuat2D(float InAngleRadians) : Cos(FMath::Cos(InAngleRadians)), Sin(FMath::Sin(InAngleRadians)) {}
    // A quarter turn has Cos 0 and Sin 1 and sends (1, 0) to (0, 1), which points down on screen
    // and so is a clockwise turn.
    FVector2f TransformPoint(const FVector2f& P) const { return FVector2f(P.X * Cos - P.Y * Sin, P.X * Sin + P.Y * Cos); }

    // The defaults describe a zero angle. The two values must stay the cosine and sine of one
    // angle, or the rotation would also change lengths.
    float Cos = 1.f;
    float Sin = 0.f;
};

// With row vectors, row 0 is where the unit x axis lands and row 1 where the unit y axis lands.
// Concatenation, inversion and GetScale all depend on this layout, so code that fills the matrix
// has to follow it.
template <typename T> struct TMatrix2x2
{
    TMatrix2x2()
    {
        M[0][0] = 1;
        M[0][1] = 0;
        M[1][0] = 0;
        M[1][1] = 1;
    }
    // Arguments run row by row, the same order in which GetMatrix hands them back.
    TMatrix2x2(T M00, T M01, T M10, T M11)
    {
        M[0][0] = M00;
        M[0][1] = M01;
        M[1][0] = M10;
        M[1][1] = M11;
    }
    explicit TMatrix2x2(const FScale2D& S) : TMatrix2x2(T(S.Scale.X), 0, 0, T(S.Scale.Y)) {}
    // Shear.Y goes in row 0 and Shear.X in row 1, because x' takes y times M[1][0]. With factors
    // (0.5, 0), the point (0, 10) moves to (5, 10).
    explicit TMatrix2x2(const FShear2D& S) : TMatrix2x2(1, T(S.Shear.Y), T(S.Shear.X), 1) {}
    // The negative sine sits in row 1, so x' is x * Cos - y * Sin, matching
    // FQuat2D::TransformPoint.
    explicit TMatrix2x2(const FQuat2D& Q) : TMatrix2x2(T(Q.Cos), T(Q.Sin), T(-Q.Sin), T(Q.Cos)) {}

    UE::Math::TVector2<T> TransformPoint(const UE::Math::TVector2<T>& P) const
    {
        return UE::Math::TVector2<T>(P.X * M[0][0] + P.Y * M[1][0], P.X * M[0][1] + P.Y * M[1][1]);
    }
    // This, then Other.
    TMatrix2x2 Concatenate(const TMatrix2x2& Other) const
    {
        // For row vectors, applying this and then Other is the product this * Other. The order
        // matters: rotating and then scaling unevenly differs from scaling first.
        return TMatrix2x2(M[0][0] * Other.M[0][0] + M[0][1] * Other.M[1][0], M[0][0] * Other.M[0][1] + M[0][1] * Other.M[1][1],
                          M[1][0] * Other.M[0][0] + M[1][1] * Other.M[1][0], M[1][0] * Other.M[0][1] + M[1][1] * Other.M[1][1]);
    }
    // The signed area factor: a scale of (2, 3) gives 6, a mirror on one axis gives a negative
    // value, and zero means the plane collapses to a line or a point.
    T Determinant() const { return M[0][0] * M[1][1] - M[0][1] * M[1][0]; }
    TMatrix2x2 Inverse() const
    {
        const T Det = Determinant();
        // A collapsed matrix has no inverse, so identity is returned instead of dividing by zero.
        // The test is exact: a tiny but non-zero determinant is still inverted and yields very
        // large entries.
        if (Det == T(0))
        {
            return TMatrix2x2();
        }
        const T InvDet = T(1) / Det;
        // The 2x2 inverse swaps the diagonal, negates the other two entries and divides by the
        // determinant. A scale of (2, 4) has determinant 8 and gives (4/8, 2/8), that is (0.5,
        // 0.25).
        return TMatrix2x2(M[1][1] * InvDet, -M[0][1] * InvDet, -M[1][0] * InvDet, M[0][0] * InvDet);
    }
    void GetMatrix(T& A, T& B, T& C, T& D) const
    {
        A = M[0][0];
        B = M[0][1];
        C = M[1][0];
        D = M[1][1];
    }
    // The length of each transformed axis.
    FScale2D GetScale() const
    {
        // Lengths lose the sign, so a mirrored axis with scale -2 reports 2. Shear counts too: a
        // Shear.X of 1 makes row 1 equal to (1, 1), whose length is about 1.41.
        return FScale2D(float(FMath::Sqrt(M[0][0] * M[0][0] + M[0][1] * M[0][1])),
                        float(FMath::Sqrt(M[1][0] * M[1][0] + M[1][1] * M[1][1])));
    }
    // Compares exactly, so a matrix that went through rounding, such as a rotation and its
    // reverse, may not count as identity.
    bool IsIdentity() const { return M[0][0] == 1 && M[0][1] == 0 && M[1][0] == 0 && M[1][1] == 1; }
    bool operator==(const TMatrix2x2& O) const
    {
        return M[0][0] == O.M[0][0] && M[0][1] == O.M[0][1] && M[1][0] == O.M[1][0] && M[1][1] == O.M[1][1];
    }

    // Indexed as row, then column; translation is not part of it and is kept by TTransform2.
    T M[2][2];
};
using FMatrix2x2 = TMatrix2x2<float>;
using FMatrix2x2f = TMatrix2x2<float>;

// Declared early so that TTransform2 can name it in a constructor; the body of that constructor
// has to wait until the class is complete.
class FSlateLayoutTransform;

// A 2x2 matrix then a translation: how a widget's local space maps to viewport pixels when drawn.
template <typename T> class TTransform2
{
public:
    // The matrix starts as identity through its own default constructor, so a default transform
    // leaves points unchanged.
    TTransform2() : Trans(0, 0) {}
    explicit TTransform2(const UE::Slate::FDeprecateVector2DParameter& Translation) : Trans(T(Translation.X), T(Translation.Y)) {}
    // Not explicit, so a bare matrix can be passed where a render transform is expected, with zero
    // translation.
    TTransform2(const TMatrix2x2<T>& InM,
                const UE::Slate::FDeprecateVector2DParameter& Translation = UE::Slate::FDeprecateVector2DParameter())
        : M(InM), Trans(T(Translation.X), T(Translation.Y))
    {
    }
    // Explicit, unlike the matrix form, so that a number does not turn into a transform unnoticed.
    explicit TTransform2(float UniformScale,
                         const UE::Slate::FDeprecateVector2DParameter& Translation = UE::Slate::FDeprecateVector2DParameter())
        : M(TMatrix2x2<T>(FScale2D(UniformScale))), Trans(T(Translation.X), T(Translation.Y))
    {
    }
    explicit TTransform2(const FScale2D& S,
                         const UE::Slate::FDeprecateVector2DParameter& Translation = UE::Slate::FDeprecateVector2DParameter())
        : M(TMatrix2x2<T>(S)), Trans(T(Translation.X), T(Translation.Y))
    {
    }
    explicit TTransform2(const FShear2D& S,
                         const UE::Slate::FDeprecateVector2DParameter& Translation = UE::Slate::FDeprecateVector2DParameter())
        : M(TMatrix2x2<T>(S)), Trans(T(Translation.X), T(Translation.Y))
    {
    }
    explicit TTransform2(const FQuat2D& Q,
                         const UE::Slate::FDeprecateVector2DParameter& Translation = UE::Slate::FDeprecateVector2DParameter())
        : M(TMatrix2x2<T>(Q)), Trans(T(Translation.X), T(Translation.Y))
    {
    }
    // An implicit conversion, because a uniform scale with an offset can be written as a matrix
    // with a translation. The reverse is not offered, since a matrix may hold rotation or shear
    // that a layout transform cannot.
    TTransform2(const FSlateLayoutTransform& Layout);

    UE::Slate::FDeprecateVector2DResult TransformPoint(const UE::Slate::FDeprecateVector2DParameter& P) const
    {
        // The matrix applies before the translation, so the translation is in target units and is
        // not scaled by this transform.
        const UE::Math::TVector2<T> Q = M.TransformPoint(UE::Math::TVector2<T>(T(P.X), T(P.Y))) + Trans;
        return UE::Slate::FDeprecateVector2DResult(FVector2D(double(Q.X), double(Q.Y)));
    }
    UE::Slate::FDeprecateVector2DResult TransformVector(const UE::Slate::FDeprecateVector2DParameter& V) const
    {
        // Leaves the translation out, as suits sizes, directions and differences between points:
        // moving a box must not change its extent.
        const UE::Math::TVector2<T> Q = M.TransformPoint(UE::Math::TVector2<T>(T(V.X), T(V.Y)));
        return UE::Slate::FDeprecateVector2DResult(FVector2D(double(Q.X), double(Q.Y)));
    }
    // This, then Other.
    TTransform2 Concatenate(const TTransform2& Other) const
    {
        // From (p * M1 + T1) * M2 + T2 follows the matrix M1 * M2 and the translation T1 * M2 +
        // T2. A move by (10, 0) followed by a scale of 2 therefore ends as a move by (20, 0).
        return TTransform2(M.Concatenate(Other.M), FVector2f(Other.M.TransformPoint(Trans) + Other.Trans));
    }
    TTransform2 Inverse() const
    {
        const TMatrix2x2<T> InvM = M.Inverse();
        // Solving p' = p * M + T for p gives the translation -T * InvM. When the matrix cannot be
        // inverted, InvM is identity and the result just takes the translation off again.
        return TTransform2(InvM, FVector2f(-InvM.TransformPoint(Trans)));
    }
    const TMatrix2x2<T>& GetMatrix() const { return M; }
    const UE::Math::TVector2<T>& GetTranslation() const { return Trans; }
    // Replaces the translation and leaves the matrix alone; the value is in target units, after
    // scaling.
    void SetTranslation(const UE::Slate::FDeprecateVector2DParameter& In) { Trans = UE::Math::TVector2<T>(T(In.X), T(In.Y)); }
    bool IsIdentity() const { return M.IsIdentity() && Trans.X == 0 && Trans.Y == 0; }
    // Exact comparison of matrix and translation. FGeometry::MakeRoot relies on it to tell a plain
    // layout mapping from one with an extra render transform.
    bool operator==(const TTransform2& O) const { return M == O.M && Trans == O.Trans; }
    bool operator!=(const TTransform2& O) const { return !(*this == O); }

private:
    TMatrix2x2<T> M;
    UE::Math::TVector2<T> Trans;
};
using FTransform2D = TTransform2<float>;
using FTransform2f = TTransform2<float>;
using FSlateRenderTransform = TTransform2<float>;

// Uniform scale then translation: the transform layout composes.
class FSlateLayoutTransform
{
public:
    // Scale 1 and no offset: composing with it on either side changes nothing.
    FSlateLayoutTransform() : Scale(1.f), Translation(0.f, 0.f) {}
    explicit FSlateLayoutTransform(float InScale,
                                   const UE::Slate::FDeprecateVector2DParameter& InTranslation = UE::Slate::FDeprecateVector2DParameter())
        : Scale(InScale), Translation(InTranslation)
    {
    }
    // A pure move at scale 1. Explicit, so a size or position is not taken for a transform by
    // accident.
    explicit FSlateLayoutTransform(const UE::Slate::FDeprecateVector2DParameter& InTranslation) : Scale(1.f), Translation(InTranslation) {}

    UE::Slate::FDeprecateVector2DResult TransformPoint(const UE::Slate::FDeprecateVector2DParameter& P) const
    {
        // Scales before it offsets, the same order as TTransform2, so converting to a render
        // transform maps points the same way.
        return UE::Slate::FDeprecateVector2DResult(FVector2f(P * Scale + Translation));
    }
    UE::Slate::FDeprecateVector2DResult TransformVector(const UE::Slate::FDeprecateVector2DParameter& V) const
    {
        // Sizes scale but do not move, hence no translation here.
        return UE::Slate::FDeprecateVector2DResult(FVector2f(V * Scale));
    }
    // This, then Other.
    FSlateLayoutTransform Concatenate(const FSlateLayoutTransform& Other) const
    {
        // The first offset is scaled by the second transform. Scale 2 with offset (10, 5),
        // followed by scale 3 with offset (1, 1), gives scale 6 and offset (31, 16).
        return FSlateLayoutTransform(Scale * Other.Scale, FVector2f(Translation * Other.Scale + Other.Translation));
    }
    FSlateLayoutTransform Inverse() const
    {
        // A zero scale yields an inverse with scale zero and no offset, which maps points to the
        // origin. This differs from TMatrix2x2::Inverse, which falls back to identity.
        const float InvScale = Scale != 0.f ? 1.f / Scale : 0.f;
        return FSlateLayoutTransform(InvScale, FVector2f(-Translation * InvScale));
    }
    float GetScale() const { return Scale; }
    UE::Slate::FDeprecateVector2DResult GetTranslation() const { return UE::Slate::FDeprecateVector2DResult(Translation); }
    bool operator==(const FSlateLayoutTransform& O) const { return Scale == O.Scale && Translation == O.Translation; }

private:
    // A single factor for both axes, which is why composing layout transforms cannot introduce
    // stretch, rotation or shear.
    float Scale;
    FVector2f Translation;
};

// Defined here because it calls members of FSlateLayoutTransform, which is still incomplete where
// TTransform2 is declared.
template <typename T>
inline TTransform2<T>::TTransform2(const FSlateLayoutTransform& Layout)
    : M(TMatrix2x2<T>(FScale2D(Layout.GetScale()))), Trans(T(Layout.GetTranslation().X), T(Layout.GetTranslation().Y))
{
}

// The free functions apply their arguments from left to right. Two layout transforms give a layout
// transform; once a render transform takes part the result is a render transform, since a single
// scale could not hold its matrix.
inline FSlateLayoutTransform Concatenate(const FSlateLayoutTransform& A, const FSlateLayoutTransform& B)
{
    return A.Concatenate(B);
}
inline FSlateRenderTransform Concatenate(const FSlateRenderTransform& A, const FSlateRenderTransform& B)
{
    return A.Concatenate(B);
}
// Lifts the layout transform to matrix form first, then applies the render transform after it.
inline FSlateRenderTransform Concatenate(const FSlateLayoutTransform& A, const FSlateRenderTransform& B)
{
    return FSlateRenderTransform(A).Concatenate(B);
}
inline FSlateRenderTransform Concatenate(const FSlateRenderTransform& A, const FSlateLayoutTransform& B)
{
    return A.Concatenate(FSlateRenderTransform(B));
}
// Applies A first and C last. Regrouping the steps gives the same mapping apart from rounding, but
// reordering them does not.
inline FSlateRenderTransform Concatenate(const FSlateRenderTransform& A, const FSlateRenderTransform& B, const FSlateRenderTransform& C)
{
    return A.Concatenate(B).Concatenate(C);
}
inline FSlateRenderTransform Concatenate(const FSlateRenderTransform& A, const FSlateRenderTransform& B, const FSlateRenderTransform& C,
                                         const FSlateRenderTransform& D)
{
    return A.Concatenate(B).Concatenate(C).Concatenate(D);
}
inline FSlateLayoutTransform Inverse(const FSlateLayoutTransform& T)
{
    return T.Inverse();
}
inline FSlateRenderTransform Inverse(const FSlateRenderTransform& T)
{
    return T.Inverse();
}
// A template, so one call form serves both layout and render transforms through their member of
// the same name.
template <class TTransform>
inline UE::Slate::FDeprecateVector2DResult TransformPoint(const TTransform& T, const UE::Slate::FDeprecateVector2DParameter& P)
{
    return T.TransformPoint(P);
}
template <class TTransform>
inline UE::Slate::FDeprecateVector2DResult TransformVector(const TTransform& T, const UE::Slate::FDeprecateVector2DParameter& V)
{
    return T.TransformVector(V);
}

// ---- Rectangles ----

class FSlateRect
{
public:
    // With no arguments all four edges are -1, the marker that IsValid treats as unset.
    FSlateRect(float InLeft = -1.f, float InTop = -1.f, float InRight = -1.f, float InBottom = -1.f)
        : Left(InLeft), Top(InTop), Right(InRight), Bottom(InBottom)
    {
    }
    // The second argument is the opposite corner, not a size; use FromPointAndExtent for a corner
    // and a size.
    FSlateRect(const UE::Slate::FDeprecateVector2DParameter& StartPos, const UE::Slate::FDeprecateVector2DParameter& EndPos)
        : Left(StartPos.X), Top(StartPos.Y), Right(EndPos.X), Bottom(EndPos.Y)
    {
    }
    static FSlateRect FromPointAndExtent(const FVector2D& TopLeft, const FVector2D& Size)
    {
        // Adds in double precision and narrows once at the end, so the far edge is rounded a
        // single time.
        return FSlateRect(float(TopLeft.X), float(TopLeft.Y), float(TopLeft.X + Size.X), float(TopLeft.Y + Size.Y));
    }

    // The marker needs its own test because it would pass the ordering checks. A rectangle of zero
    // size elsewhere, such as one with all edges 0, is valid, though IsEmpty reports it as empty.
    bool IsValid() const { return !(Left == -1 && Right == -1 && Bottom == -1 && Top == -1) && Right >= Left && Bottom >= Top; }
    bool IsEmpty() const { return GetArea() <= 0.f; }
    // Signed: a rectangle flipped on one axis has a negative area, which IsEmpty counts as empty
    // along with zero width or height.
    float GetArea() const { return (Right - Left) * (Bottom - Top); }
    // Not clamped, so a flipped axis shows up as a negative size.
    UE::Slate::FDeprecateVector2DResult GetSize() const { return FVector2D(Right - Left, Bottom - Top); }
    UE::Slate::FDeprecateVector2DResult GetCenter() const { return FVector2D((Left + Right) * 0.5, (Top + Bottom) * 0.5); }
    UE::Slate::FDeprecateVector2DResult GetTopLeft() const { return FVector2D(Left, Top); }
    UE::Slate::FDeprecateVector2DResult GetBottomRight() const { return FVector2D(Right, Bottom); }
    FSlateRect OffsetBy(const FVector2D& Offset) const
    {
        return FSlateRect(float(Left + Offset.X), float(Top + Offset.Y), float(Right + Offset.X), float(Bottom + Offset.Y));
    }
    // Moves each edge outward by Amount, so width and height grow by twice that. A negative amount
    // shrinks the rectangle, and too large a shrink can push opposite edges past each other.
    FSlateRect ExtendBy(float Amount) const { return FSlateRect(Left - Amount, Top - Amount, Right + Amount, Bottom + Amount); }
    FSlateRect IntersectionWith(const FSlateRect& Other) const
    {
        // For callers that do not need the flag; without an overlap they get the zero rectangle.
        bool bOverlapping = false;
        return IntersectionWith(Other, bOverlapping);
    }
    FSlateRect IntersectionWith(const FSlateRect& Other, bool& OutOverlapping) const
    {
        // The overlap runs from the later of the two starts to the earlier of the two ends. For
        // spans 0 to 10 and 6 to 20 that is 6 to 10.
        FSlateRect Result(FMath::Max(Left, Other.Left), FMath::Max(Top, Other.Top), FMath::Min(Right, Other.Right),
                          FMath::Min(Bottom, Other.Bottom));
        // Strict comparison: rectangles that merely share an edge, such as 0 to 10 and 10 to 20,
        // do not overlap here.
        OutOverlapping = Result.Right > Result.Left && Result.Bottom > Result.Top;
        if (!OutOverlapping)
        {
            // Without this reset the result could have its edges crossed, and later size or area
            // calculations would see negative extents.
            Result = FSlateRect(0, 0, 0, 0);
        }
        return Result;
    }
    // Points on any of the four edges count as inside, unlike FGeometry::IsUnderLocation, which
    // leaves out the right and bottom edges.
    bool ContainsPoint(const FVector2D& P) const { return P.X >= Left && P.X <= Right && P.Y >= Top && P.Y <= Bottom; }
    static bool DoRectanglesIntersect(const FSlateRect& A, const FSlateRect& B)
    {
        // Negates the four ways of being apart. Touching edges count as intersecting, so this can
        // return true where IntersectionWith reports no overlap.
        return !(A.Right < B.Left || B.Right < A.Left || A.Bottom < B.Top || B.Bottom < A.Top);
    }
    bool operator==(const FSlateRect& O) const { return Left == O.Left && Top == O.Top && Right == O.Right && Bottom == O.Bottom; }
    bool operator!=(const FSlateRect& O) const { return !(*this == O); }

    // Edges are stored as positions, not as a corner and a size. Top is the smaller y, since y
    // grows downward, and nothing here enforces the order; IsValid checks it.
    float Left;
    float Top;
    float Right;
    float Bottom;
};

// ---- Paint geometry ----

// Where an element is drawn: a local size under an accumulated render transform.
struct FPaintGeometry
{
    // An empty element at the origin, with scale 1 and an identity render transform.
    FPaintGeometry() : DrawPosition(0.f, 0.f), DrawSize(0.f, 0.f), DrawScale(1.f), LocalSize(0.f, 0.f) {}
    // The render transform must map local space all the way to viewport pixels, layout included;
    // the layout transform just fills the three Draw members.
    FPaintGeometry(const FSlateLayoutTransform& InAccumulatedLayoutTransform, const FSlateRenderTransform& InAccumulatedRenderTransform,
                   const UE::Slate::FDeprecateVector2DParameter& InLocalSize, bool bInHasRenderTransform);
    // Legacy form: an absolute position and size at a scale, no render transform.
    FPaintGeometry(const UE::Slate::FDeprecateVector2DParameter& InDrawPosition, const UE::Slate::FDeprecateVector2DParameter& InDrawSize,
                   float InDrawScale);

    UE::Slate::FDeprecateVector2DResult GetLocalSize() const { return UE::Slate::FDeprecateVector2DResult(LocalSize); }
    const FSlateRenderTransform& GetAccumulatedRenderTransform() const { return AccumulatedRenderTransform; }
    bool HasRenderTransform() const { return bHasRenderTransform; }
    // The axis-aligned bounds of the drawn rectangle in viewport pixels.
    FSlateRect ZE_GetRenderBoundingRect() const;

    // Absolute position and size of the layout box, ignoring any render transform.
    FVector2f DrawPosition;
    FVector2f DrawSize;
    // The accumulated layout scale: pixels for each local unit, before any render transform.
    float DrawScale;

private:
    // Together with LocalSize this defines the drawn rectangle. Both are private, so changing the
    // public Draw members does not move what ZE_GetRenderBoundingRect reports.
    FSlateRenderTransform AccumulatedRenderTransform;
    FVector2f LocalSize;
    // The default matters to the constructor that takes a draw position, which does not set the
    // flag.
    bool bHasRenderTransform = false;
};

// Declarations are enough here, as the header uses these types just in references and return
// types; the source file includes the full definitions.
class SWidget;
struct FArrangedWidget;

// A widget's allotted space: its local size, the layout transform to viewport pixels and the
// accumulated render transform (its own render transform included).
class FGeometry
{
public:
    // Size zero and scale 1, so IsUnderLocation is false for a default geometry until it is given
    // a size.
    FGeometry();
    // The root of a tree: size in local units, layout transform to viewport pixels.
    static FGeometry MakeRoot(const UE::Slate::FDeprecateVector2DParameter& LocalSize, const FSlateLayoutTransform& LayoutTransform);
    // RenderTransform replaces the layout mapping for drawing and is not added to it, so it has to
    // contain the scale and offset of LayoutTransform if those should show on screen.
    static FGeometry MakeRoot(const UE::Slate::FDeprecateVector2DParameter& LocalSize, const FSlateLayoutTransform& LayoutTransform,
                              const FSlateRenderTransform& RenderTransform);

    // A child box at a layout transform relative to this one, drawn with an extra render
    // transform about a pivot given as a fraction of its size.
    FGeometry MakeChild(const UE::Slate::FDeprecateVector2DParameter& InLocalSize, const FSlateLayoutTransform& LayoutTransform,
                        const FSlateRenderTransform& RenderTransform,
                        const UE::Slate::FDeprecateVector2DParameter& RenderTransformPivot) const;
    FGeometry MakeChild(const UE::Slate::FDeprecateVector2DParameter& InLocalSize, const FSlateLayoutTransform& LayoutTransform) const;
    // Mind the order: offset first here, size first in the overloads that take a layout transform.
    // Both are vectors, so swapping them compiles without complaint.
    FGeometry MakeChild(const UE::Slate::FDeprecateVector2DParameter& ChildOffset,
                        const UE::Slate::FDeprecateVector2DParameter& InLocalSize, float ChildScale = 1.0f) const;
    // The same box under one more render transform.
    FGeometry MakeChild(const FSlateRenderTransform& RenderTransform,
                        const UE::Slate::FDeprecateVector2DParameter& RenderTransformPivot = FVector2f(0.5f, 0.5f)) const;
    // A widget's box with the widget's own render transform applied (what panels arrange).
    FArrangedWidget MakeChild(const TSharedRef<SWidget>& ChildWidget, const UE::Slate::FDeprecateVector2DParameter& ChildOffset,
                              const UE::Slate::FDeprecateVector2DParameter& InLocalSize, float ChildScale = 1.0f) const;
    // Reads the widget's render transform and pivot when called, so a later change to the widget
    // needs a new arrangement to take effect.
    FArrangedWidget MakeChild(const TSharedRef<SWidget>& ChildWidget, const UE::Slate::FDeprecateVector2DParameter& InLocalSize,
                              const FSlateLayoutTransform& LayoutTransform) const;

    // Flattens this box as it stands. The overloads with arguments first build a child through
    // MakeChild, so they inherit this geometry's transforms and its render transform flag.
    FPaintGeometry ToPaintGeometry() const;
    FPaintGeometry ToPaintGeometry(const UE::Slate::FDeprecateVector2DParameter& InLocalSize,
                                   const FSlateLayoutTransform& LayoutTransform) const;
    // Pivot fractions refer to InLocalSize, not to this geometry's size; the default turns and
    // scales about the centre of the new box.
    FPaintGeometry ToPaintGeometry(const UE::Slate::FDeprecateVector2DParameter& InLocalSize, const FSlateLayoutTransform& LayoutTransform,
                                   const FSlateRenderTransform& RenderTransform,
                                   const UE::Slate::FDeprecateVector2DParameter& RenderTransformPivot = FVector2f(0.5f, 0.5f)) const;
    // Keeps this geometry's own size, so a scale in LayoutTransform changes the drawn size but not
    // the local one.
    FPaintGeometry ToPaintGeometry(const FSlateLayoutTransform& LayoutTransform) const;
    // Legacy form: an offset and size in local units, at a local scale.
    FPaintGeometry ToPaintGeometry(const UE::Slate::FDeprecateVector2DParameter& LocalOffset,
                                   const UE::Slate::FDeprecateVector2DParameter& InLocalSize, float LocalScale = 1.0f) const;
    FPaintGeometry ToOffsetPaintGeometry(const UE::Slate::FDeprecateVector2DParameter& LocalOffset) const;
    // InflateAmount is in local units and is added on both sides of each axis, so it grows on
    // screen with the accumulated scale.
    FPaintGeometry ToInflatedPaintGeometry(const UE::Slate::FDeprecateVector2DParameter& InflateAmount) const;

    UE::Slate::FDeprecateVector2DResult GetLocalSize() const { return UE::Slate::FDeprecateVector2DResult(Size); }
    UE::Slate::FDeprecateVector2DResult GetAbsolutePosition() const { return UE::Slate::FDeprecateVector2DResult(AbsolutePosition); }
    // Layout size in pixels: a local size of 100x40 at scale 1.5 gives 150x60. Render scaling is
    // not included; GetRenderBoundingRect accounts for it.
    UE::Slate::FDeprecateVector2DResult GetAbsoluteSize() const { return UE::Slate::FDeprecateVector2DResult(FVector2f(Size * Scale)); }
    UE::Slate::FDeprecateVector2DResult
    GetAbsolutePositionAtCoordinates(const UE::Slate::FDeprecateVector2DParameter& NormalCoordinates) const;
    // Goes through the render transform, so on a rotated or scaled widget the result matches what
    // is drawn and not the layout box.
    UE::Slate::FDeprecateVector2DResult AbsoluteToLocal(const UE::Slate::FDeprecateVector2DParameter& AbsoluteCoordinate) const;
    UE::Slate::FDeprecateVector2DResult LocalToAbsolute(const UE::Slate::FDeprecateVector2DParameter& LocalCoordinate) const;
    UE::Slate::FDeprecateVector2DResult LocalToRoundedLocal(const UE::Slate::FDeprecateVector2DParameter& LocalCoordinate) const;
    FSlateRect GetLayoutBoundingRect() const;
    FSlateRect GetRenderBoundingRect() const;
    // LocalSpaceRect is in this geometry's local units and may reach beyond its size; nothing is
    // clipped to the box.
    FSlateRect GetRenderBoundingRect(const FSlateRect& LocalSpaceRect) const;
    bool IsUnderLocation(const UE::Slate::FDeprecateVector2DParameter& AbsoluteCoordinate) const;
    const FSlateRenderTransform& GetAccumulatedRenderTransform() const { return AccumulatedRenderTransform; }
    // Rebuilt from Scale and AbsolutePosition on demand. Writing to those public fields changes
    // this result but leaves the accumulated render transform as it was, so drawing and hit tests
    // would no longer agree with layout.
    FSlateLayoutTransform GetAccumulatedLayoutTransform() const { return FSlateLayoutTransform(Scale, AbsolutePosition); }
    bool HasRenderTransform() const { return bHasRenderTransform; }
    bool operator==(const FGeometry& O) const
    {
        // Position and the render transform flag are left out: two boxes that land on the same
        // pixels in the same way are equal even if their offsets within their parents differ.
        return Size == O.Size && Scale == O.Scale && AbsolutePosition == O.AbsolutePosition &&
               AccumulatedRenderTransform == O.AccumulatedRenderTransform;
    }
    bool operator!=(const FGeometry& O) const { return !(*this == O); }

    // Size in local units.
    FVector2f Size;
    // The accumulated layout scale.
    float Scale;
    // The top-left corner in viewport pixels, by layout.
    FVector2f AbsolutePosition;
    // The top-left corner in the parent's local units.
    FVector2f Position;

private:
    // Maps local units straight to viewport pixels, with this box's transforms and those of its
    // ancestors already combined. It is private so that it is set through MakeRoot and MakeChild.
    FSlateRenderTransform AccumulatedRenderTransform;
    // Passed down by MakeChild, so true means that this box or an ancestor has a render transform
    // beyond plain layout.
    bool bHasRenderTransform = false;
};

// The colour state painting passes down: render opacity and colour tints multiply into it, so a
// widget's own paint multiplies its colours by GetColorAndOpacityTint().
class FWidgetStyle
{
public:
    // White is the neutral value for multiplication, so an untouched style leaves a widget's
    // colours as they are.
    FWidgetStyle()
        : ColorAndOpacityTint(FLinearColor::White), ForegroundColor(FLinearColor::White), SubduedForegroundColor(FLinearColor::White)
    {
    }

    FWidgetStyle& BlendColorAndOpacityTint(const FLinearColor& InTint)
    {
        // Multiplies channel by channel, alpha included, so nested opacities combine: 0.5 inside
        // 0.5 gives 0.25. Copy the style before blending for a child, or siblings painted later
        // would inherit the tint.
        ColorAndOpacityTint = ColorAndOpacityTint * InTint;
        return *this;
    }
    FWidgetStyle& SetColorAndOpacityTint(const FLinearColor& InTint)
    {
        // Overwrites the tint, dropping what ancestors blended in; use BlendColorAndOpacityTint to
        // keep their opacity.
        ColorAndOpacityTint = InTint;
        return *this;
    }
    FWidgetStyle& SetForegroundColor(const FLinearColor& InForeground)
    {
        ForegroundColor = InForeground;
        // Derived here so that it follows the foreground: the same colour at 60 percent of its
        // alpha, so an alpha of 0.5 becomes 0.3.
        SubduedForegroundColor = FLinearColor(InForeground.R, InForeground.G, InForeground.B, InForeground.A * 0.6f);
        return *this;
    }
    const FLinearColor& GetColorAndOpacityTint() const { return ColorAndOpacityTint; }
    const FLinearColor& GetForegroundColor() const { return ForegroundColor; }
    const FLinearColor& GetSubduedForegroundColor() const { return SubduedForegroundColor; }

private:
    FLinearColor ColorAndOpacityTint;
    FLinearColor ForegroundColor;
    // Has no setter of its own. It starts white at full alpha and takes the reduced alpha on the
    // first call to SetForegroundColor.
    FLinearColor SubduedForegroundColor;
};
