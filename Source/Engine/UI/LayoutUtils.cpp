/*
 * Fits a child into a padded box, one axis at a time, and paints arranged children while tracking
 * the highest layer used. Panels call AlignChild to place a child and one of the two paint
 * functions to draw; nothing is stored between calls.
 */
#include "UI/LayoutUtils.h"

namespace ZE::Layout
{
// In 200 with padding of 10 and 20, 170 is available. A child wanting 50 starts at 10, 70 or 130
// for start, centre or end; fill ignores its wish and gives it 170 from 10.
FAxisPlacement AlignAxis(float Allotted, float ChildDesired, float PaddingBefore, float PaddingAfter, int32 Align)
{
    const float Available = FMath::Max(Allotted - PaddingBefore - PaddingAfter, 0.f);
    FAxisPlacement Placement;
    if (Align == 0)
    {
        Placement.Offset = PaddingBefore;
        Placement.Size = Available;
        return Placement;
    }
    Placement.Size = FMath::Min(ChildDesired, Available);
    if (Align == 1)
    {
        Placement.Offset = PaddingBefore;
    }
    else if (Align == 2)
    {
        Placement.Offset = PaddingBefore + (Available - Placement.Size) * 0.5f;
    }
    else
    {
        Placement.Offset = Allotted - PaddingAfter - Placement.Size;
    }
    return Placement;
}

void AlignChild(const FVector2D& AllottedSize, const FVector2D& ChildDesired, const FMargin& Padding, EHorizontalAlignment HAlign,
                EVerticalAlignment VAlign, FVector2D& OutOffset, FVector2D& OutSize)
{
    // The casts depend on both enums keeping the numbering that AlignAxis expects.
    const FAxisPlacement X = AlignAxis(float(AllottedSize.X), float(ChildDesired.X), Padding.Left, Padding.Right, int32(HAlign));
    const FAxisPlacement Y = AlignAxis(float(AllottedSize.Y), float(ChildDesired.Y), Padding.Top, Padding.Bottom, int32(VAlign));
    OutOffset = FVector2D(X.Offset, Y.Offset);
    OutSize = FVector2D(X.Size, Y.Size);
}

int32 PaintOnOneLayer(const SWidget& Parent, const FArrangedChildren& Children, const FPaintArgs& Args, const FSlateRect& CullingRect,
                      FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& Style, bool bEnabled)
{
    int32 MaxLayer = LayerId;
    for (const FArrangedWidget& Child : Children)
    {
        // Children may draw on the same layers, so this suits those that do not overlap.
        MaxLayer = FMath::Max(MaxLayer, Child.Widget->Paint(Args, Child.Geometry, CullingRect, OutDrawElements, LayerId, Style, bEnabled));
    }
    return MaxLayer;
}

int32 PaintStacked(const SWidget& Parent, const FArrangedChildren& Children, const FPaintArgs& Args, const FSlateRect& CullingRect,
                   FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& Style, bool bEnabled)
{
    int32 MaxLayer = LayerId;
    for (const FArrangedWidget& Child : Children)
    {
        // Starting at layer 5, the first child gets 6; if it returns 8, the next gets 9. With no
        // children, LayerId comes back unchanged.
        MaxLayer =
            FMath::Max(MaxLayer, Child.Widget->Paint(Args, Child.Geometry, CullingRect, OutDrawElements, MaxLayer + 1, Style, bEnabled));
    }
    return MaxLayer;
}
} // namespace ZE::Layout
