// Shared arithmetic of panel layout: placing a child in a padded box by alignment, and painting
// arranged children either on one layer or stacked one above the other.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Vector2D.h"
#include "UI/SlateTypes.h"
#include "UI/SlateWidgets.h"

namespace ZE::Layout
{
struct FAxisPlacement
{
    float Offset = 0.f;
    float Size = 0.f;
};

// Along one axis: Align is 0 fill, 1 start, 2 centre, 3 end (the numbering both alignment enums
// share). The child never gets more than the space inside the padding.
FAxisPlacement AlignAxis(float Allotted, float ChildDesired, float PaddingBefore, float PaddingAfter, int32 Align);

// A child's offset and size in a box.
void AlignChild(const FVector2D& AllottedSize, const FVector2D& ChildDesired, const FMargin& Padding, EHorizontalAlignment HAlign,
                EVerticalAlignment VAlign, FVector2D& OutOffset, FVector2D& OutSize);

// Every child from LayerId; returns the highest layer.
int32 PaintOnOneLayer(const SWidget& Parent, const FArrangedChildren& Children, const FPaintArgs& Args, const FSlateRect& CullingRect,
                      FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& Style, bool bEnabled);
// Each child from the previous top layer + 1; returns the highest layer.
int32 PaintStacked(const SWidget& Parent, const FArrangedChildren& Children, const FPaintArgs& Args, const FSlateRect& CullingRect,
                   FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& Style, bool bEnabled);
} // namespace ZE::Layout
