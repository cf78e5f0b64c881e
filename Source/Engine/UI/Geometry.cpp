/*
 * Builds the geometry of a widget tree and answers where a box lies on screen. MakeRoot starts a
 * tree from a layout transform; the MakeChild overloads then compose a child's own transforms in
 * front of its parent's, so parents have to be built before children. Two results travel together:
 * scale and absolute position for layout, and an accumulated render transform for drawing and hit
 * tests. The ToPaintGeometry family makes a temporary child where needed and flattens it into an
 * FPaintGeometry. Point conversions and render bounds go through the accumulated render transform,
 * while GetLayoutBoundingRect uses the layout values alone.
 */
#include "UI/Geometry.h"

#include "UI/SlateWidgets.h"

// Turns an angle for each axis into the factor its tangent gives: 45 degrees becomes 1, so x
// shifts by one unit for each unit of y. The clamp to 89 degrees limits a factor to about 57.3 in
// either direction.
FShear2D FShear2D::FromShearAngles(const FVector2D& InShearAngles)
{
    // Angles near 90 degrees would shear to infinity.
    const double ShearX = FMath::Clamp(InShearAngles.X, -89.0, 89.0);
    const double ShearY = FMath::Clamp(InShearAngles.Y, -89.0, 89.0);
    return FShear2D(float(FMath::Tan(FMath::DegreesToRadians(ShearX))), float(FMath::Tan(FMath::DegreesToRadians(ShearY))));
}

namespace
{
// Transforms the four corners and takes their extremes, because under rotation or shear any corner
// may end up leftmost or topmost. Transforming Min and Max alone would give too small a box for a
// rotated rectangle.
FSlateRect BoundsOfTransformedBox(const FSlateRenderTransform& Transform, const FVector2f& Min, const FVector2f& Max)
{
    const FVector2D Corners[4] = {Transform.TransformPoint(FVector2f(Min.X, Min.Y)), Transform.TransformPoint(FVector2f(Max.X, Min.Y)),
                                  Transform.TransformPoint(FVector2f(Max.X, Max.Y)), Transform.TransformPoint(FVector2f(Min.X, Max.Y))};
    // Starts from a real corner rather than from zero; a zero start would pull the viewport origin
    // into the bounds of a box that lies far from it.
    FSlateRect Rect(float(Corners[0].X), float(Corners[0].Y), float(Corners[0].X), float(Corners[0].Y));
    for (const FVector2D& C : Corners)
    {
        Rect.Left = FMath::Min(Rect.Left, float(C.X));
        Rect.Top = FMath::Min(Rect.Top, float(C.Y));
        Rect.Right = FMath::Max(Rect.Right, float(C.X));
        Rect.Bottom = FMath::Max(Rect.Bottom, float(C.Y));
    }
    return Rect;
}
} // namespace

// Position, size and scale come from the layout transform alone. The render transform is stored
// beside them and is expected to include the layout mapping already, since the bounds apply it
// directly to the local size.
FPaintGeometry::FPaintGeometry(const FSlateLayoutTransform& InAccumulatedLayoutTransform,
                               const FSlateRenderTransform& InAccumulatedRenderTransform,
                               const UE::Slate::FDeprecateVector2DParameter& InLocalSize, bool bInHasRenderTransform)
    : DrawPosition(InAccumulatedLayoutTransform.GetTranslation()), DrawSize(InLocalSize * InAccumulatedLayoutTransform.GetScale()),
      DrawScale(InAccumulatedLayoutTransform.GetScale()), AccumulatedRenderTransform(InAccumulatedRenderTransform), LocalSize(InLocalSize),
      bHasRenderTransform(bInHasRenderTransform)
{
}

// Rebuilds the local form from absolute values: a draw size of 200x100 at scale 2 gives a local
// size of 100x50, which the scale-2 transform maps back to 200x100. A scale of zero keeps the draw
// size as the local size to avoid dividing by zero. The render transform flag keeps its default of
// false.
FPaintGeometry::FPaintGeometry(const UE::Slate::FDeprecateVector2DParameter& InDrawPosition,
                               const UE::Slate::FDeprecateVector2DParameter& InDrawSize, float InDrawScale)
    : DrawPosition(InDrawPosition), DrawSize(InDrawSize), DrawScale(InDrawScale),
      AccumulatedRenderTransform(FSlateLayoutTransform(InDrawScale, InDrawPosition)),
      LocalSize(InDrawScale != 0.f ? FVector2f(InDrawSize / InDrawScale) : FVector2f(InDrawSize))
{
}

FSlateRect FPaintGeometry::ZE_GetRenderBoundingRect() const
{
    return BoundsOfTransformedBox(AccumulatedRenderTransform, FVector2f(0.f, 0.f), LocalSize);
}

// An empty box at the origin. The scale is 1, not 0, so that children composed onto a default
// geometry keep their size.
FGeometry::FGeometry() : Size(0.f, 0.f), Scale(1.f), AbsolutePosition(0.f, 0.f), Position(0.f, 0.f) {}

FGeometry FGeometry::MakeRoot(const UE::Slate::FDeprecateVector2DParameter& LocalSize, const FSlateLayoutTransform& LayoutTransform)
{
    // The render transform is the layout transform in matrix form, so the comparison in the other
    // overload finds them equal and the root reports no render transform.
    return MakeRoot(LocalSize, LayoutTransform, FSlateRenderTransform(LayoutTransform));
}

FGeometry FGeometry::MakeRoot(const UE::Slate::FDeprecateVector2DParameter& LocalSize, const FSlateLayoutTransform& LayoutTransform,
                              const FSlateRenderTransform& RenderTransform)
{
    FGeometry Root;
    Root.Size = LocalSize;
    Root.Scale = LayoutTransform.GetScale();
    Root.AbsolutePosition = FVector2f(LayoutTransform.GetTranslation());
    // A root has no parent, so its parent-relative position is its absolute one.
    Root.Position = Root.AbsolutePosition;
    Root.AccumulatedRenderTransform = RenderTransform;
    // The flag records a real difference from plain layout. The comparison is exact, so even a
    // tiny deviation sets it.
    Root.bHasRenderTransform = !(RenderTransform == FSlateRenderTransform(LayoutTransform));
    return Root;
}

FGeometry FGeometry::MakeChild(const UE::Slate::FDeprecateVector2DParameter& InLocalSize, const FSlateLayoutTransform& LayoutTransform,
                               const FSlateRenderTransform& RenderTransform,
                               const UE::Slate::FDeprecateVector2DParameter& RenderTransformPivot) const
{
    FGeometry Child;
    Child.Size = InLocalSize;
    // The child's transform comes first and the parent's second. With a parent at (100, 50) and
    // scale 2, a child offset of (10, 5) at scale 1.5 gives scale 3 and position (120, 60).
    // Swapping the arguments would scale the parent's position by the child's scale.
    const FSlateLayoutTransform Accumulated = Concatenate(LayoutTransform, GetAccumulatedLayoutTransform());
    Child.Scale = Accumulated.GetScale();
    Child.AbsolutePosition = FVector2f(Accumulated.GetTranslation());
    Child.Position = FVector2f(LayoutTransform.GetTranslation());
    // Own render transform about the pivot, then the layout offset, then the parent's render transform.
    const FVector2f PivotOffset = InLocalSize * RenderTransformPivot;
    // Moves the pivot to the origin, transforms, and moves it back, so the pivot point stays put
    // under rotation or scale. For a 100x40 box with pivot (0.5, 0.5) the offset is (50, 20);
    // scaling by 2 sends corner (0, 0) to (-50, -20) and leaves the centre where it was.
    const FSlateRenderTransform AboutPivot =
        FSlateRenderTransform(FVector2f(-PivotOffset)).Concatenate(RenderTransform).Concatenate(FSlateRenderTransform(PivotOffset));
    Child.AccumulatedRenderTransform =
        AboutPivot.Concatenate(FSlateRenderTransform(LayoutTransform)).Concatenate(AccumulatedRenderTransform);
    // The flag is inherited: once an ancestor has a render transform, its descendants report one
    // too, even if their own is identity.
    Child.bHasRenderTransform = bHasRenderTransform || !RenderTransform.IsIdentity();
    return Child;
}

FGeometry FGeometry::MakeChild(const UE::Slate::FDeprecateVector2DParameter& InLocalSize,
                               const FSlateLayoutTransform& LayoutTransform) const
{
    // With an identity render transform the pivot has no effect, so zero will do.
    return MakeChild(InLocalSize, LayoutTransform, FSlateRenderTransform(), FVector2f(0.f, 0.f));
}

FGeometry FGeometry::MakeChild(const UE::Slate::FDeprecateVector2DParameter& ChildOffset,
                               const UE::Slate::FDeprecateVector2DParameter& InLocalSize, float ChildScale) const
{
    // Offset comes first in this overload and size second; the call swaps them into the size-first
    // order of the others.
    return MakeChild(InLocalSize, FSlateLayoutTransform(ChildScale, ChildOffset));
}

FGeometry FGeometry::MakeChild(const FSlateRenderTransform& RenderTransform,
                               const UE::Slate::FDeprecateVector2DParameter& RenderTransformPivot) const
{
    // The copy keeps size, scale and both positions, so layout results stay the same and just the
    // drawing and hit-test mapping changes.
    FGeometry Child = *this;
    const FVector2f PivotOffset = Size * RenderTransformPivot;
    const FSlateRenderTransform AboutPivot =
        FSlateRenderTransform(FVector2f(-PivotOffset)).Concatenate(RenderTransform).Concatenate(FSlateRenderTransform(PivotOffset));
    // In local space: undo this geometry's transform, apply the extra one, redo.
    Child.AccumulatedRenderTransform = AboutPivot.Concatenate(AccumulatedRenderTransform);
    Child.bHasRenderTransform = bHasRenderTransform || !RenderTransform.IsIdentity();
    return Child;
}

FArrangedWidget FGeometry::MakeChild(const TSharedRef<SWidget>& ChildWidget, const UE::Slate::FDeprecateVector2DParameter& ChildOffset,
                                     const UE::Slate::FDeprecateVector2DParameter& InLocalSize, float ChildScale) const
{
    return MakeChild(ChildWidget, InLocalSize, FSlateLayoutTransform(ChildScale, ChildOffset));
}

FArrangedWidget FGeometry::MakeChild(const TSharedRef<SWidget>& ChildWidget, const UE::Slate::FDeprecateVector2DParameter& InLocalSize,
                                     const FSlateLayoutTransform& LayoutTransform) const
{
    // The widget's transform is optional. Its pivot is read only when a transform is set, as it
    // would have no effect otherwise.
    const TOptional<FSlateRenderTransform> Own = ChildWidget->GetRenderTransform();
    if (Own.IsSet())
    {
        return FArrangedWidget(ChildWidget,
                               MakeChild(InLocalSize, LayoutTransform, Own.GetValue(), ChildWidget->GetRenderTransformPivot()));
    }
    return FArrangedWidget(ChildWidget, MakeChild(InLocalSize, LayoutTransform));
}

FPaintGeometry FGeometry::ToPaintGeometry() const
{
    return FPaintGeometry(GetAccumulatedLayoutTransform(), AccumulatedRenderTransform, Size, bHasRenderTransform);
}

FPaintGeometry FGeometry::ToPaintGeometry(const UE::Slate::FDeprecateVector2DParameter& InLocalSize,
                                          const FSlateLayoutTransform& LayoutTransform) const
{
    return MakeChild(InLocalSize, LayoutTransform).ToPaintGeometry();
}

FPaintGeometry FGeometry::ToPaintGeometry(const UE::Slate::FDeprecateVector2DParameter& InLocalSize,
                                          const FSlateLayoutTransform& LayoutTransform, const FSlateRenderTransform& RenderTransform,
                                          const UE::Slate::FDeprecateVector2DParameter& RenderTransformPivot) const
{
    return MakeChild(InLocalSize, LayoutTransform, RenderTransform, RenderTransformPivot).ToPaintGeometry();
}

FPaintGeometry FGeometry::ToPaintGeometry(const FSlateLayoutTransform& LayoutTransform) const
{
    return MakeChild(Size, LayoutTransform).ToPaintGeometry();
}

FPaintGeometry FGeometry::ToPaintGeometry(const UE::Slate::FDeprecateVector2DParameter& LocalOffset,
                                          const UE::Slate::FDeprecateVector2DParameter& InLocalSize, float LocalScale) const
{
    return MakeChild(InLocalSize, FSlateLayoutTransform(LocalScale, LocalOffset)).ToPaintGeometry();
}

FPaintGeometry FGeometry::ToOffsetPaintGeometry(const UE::Slate::FDeprecateVector2DParameter& LocalOffset) const
{
    return MakeChild(Size, FSlateLayoutTransform(LocalOffset)).ToPaintGeometry();
}

FPaintGeometry FGeometry::ToInflatedPaintGeometry(const UE::Slate::FDeprecateVector2DParameter& InflateAmount) const
{
    // Grows the box on both sides, hence twice the amount in size and a shift back by one amount.
    // A 100x40 box inflated by (3, 2) becomes 106x44 at (-3, -2); negative amounts shrink it.
    return MakeChild(FVector2f(Size + InflateAmount * 2.f), FSlateLayoutTransform(FVector2f(-InflateAmount))).ToPaintGeometry();
}

UE::Slate::FDeprecateVector2DResult
FGeometry::GetAbsolutePositionAtCoordinates(const UE::Slate::FDeprecateVector2DParameter& NormalCoordinates) const
{
    // Coordinates are fractions of the size: (0, 0) is the top-left corner and (0.5, 0.5) the
    // centre, after any render transform.
    return AccumulatedRenderTransform.TransformPoint(FVector2f(NormalCoordinates * Size));
}

UE::Slate::FDeprecateVector2DResult FGeometry::AbsoluteToLocal(const UE::Slate::FDeprecateVector2DParameter& AbsoluteCoordinate) const
{
    // Inverts the transform anew on each call. If its matrix has a zero determinant, the inverse
    // falls back to subtracting the translation.
    return AccumulatedRenderTransform.Inverse().TransformPoint(AbsoluteCoordinate);
}

UE::Slate::FDeprecateVector2DResult FGeometry::LocalToAbsolute(const UE::Slate::FDeprecateVector2DParameter& LocalCoordinate) const
{
    return AccumulatedRenderTransform.TransformPoint(LocalCoordinate);
}

UE::Slate::FDeprecateVector2DResult FGeometry::LocalToRoundedLocal(const UE::Slate::FDeprecateVector2DParameter& LocalCoordinate) const
{
    // Rounding happens in viewport pixels, where the pixel grid is, and the result is mapped back.
    // At scale 2 with no offset, local 3.3 becomes pixel 6.6, rounds to 7 and returns as 3.5.
    const FVector2D Absolute = LocalToAbsolute(LocalCoordinate);
    return AbsoluteToLocal(FVector2D(FMath::RoundToDouble(Absolute.X), FMath::RoundToDouble(Absolute.Y)));
}

FSlateRect FGeometry::GetLayoutBoundingRect() const
{
    // Size is in local units and has to be scaled; AbsolutePosition is already in pixels.
    return FSlateRect(AbsolutePosition.X, AbsolutePosition.Y, AbsolutePosition.X + Size.X * Scale, AbsolutePosition.Y + Size.Y * Scale);
}

FSlateRect FGeometry::GetRenderBoundingRect() const
{
    return BoundsOfTransformedBox(AccumulatedRenderTransform, FVector2f(0.f, 0.f), Size);
}

FSlateRect FGeometry::GetRenderBoundingRect(const FSlateRect& LocalSpaceRect) const
{
    return BoundsOfTransformedBox(AccumulatedRenderTransform, FVector2f(LocalSpaceRect.Left, LocalSpaceRect.Top),
                                  FVector2f(LocalSpaceRect.Right, LocalSpaceRect.Bottom));
}

bool FGeometry::IsUnderLocation(const UE::Slate::FDeprecateVector2DParameter& AbsoluteCoordinate) const
{
    const FVector2D Local = AbsoluteToLocal(AbsoluteCoordinate);
    // Testing in local space handles rotated and sheared boxes with a plain range check. The left
    // and top edges count as inside, the right and bottom do not, so neighbours sharing an edge do
    // not both claim it, and a box of zero size contains no point.
    return Local.X >= 0.0 && Local.Y >= 0.0 && Local.X < Size.X && Local.Y < Size.Y;
}
