/*
 * Lays out and paints children placed by anchors, offsets and alignment. Measuring and arranging
 * both walk the list built by SortedChildren, which pairs each valid child with its slot in Z
 * order. Painting arranges again and hands that list on, so the sort decides what is drawn on top.
 * The four offsets change meaning per axis: for a point anchor they are position and size, for a
 * stretched one insets from the two anchor lines.
 */
#include "UI/CanvasPanel.h"

#include "Core/Algo.h"
#include "UI/LayoutUtils.h"
#include "UObject/Casts.h"
#include "UObject/Class.h"

ZE_BEGIN_REFLECT_STRUCT(FAnchorData)
ZE_PROPERTY(Offsets)
ZE_PROPERTY(Anchors)
ZE_PROPERTY(Alignment)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UCanvasPanelSlot, "/Script/UMG", nullptr, CLASS_None)
ZE_PROPERTY(LayoutData)
ZE_PROPERTY(bAutoSize)
ZE_PROPERTY(ZOrder)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UCanvasPanel, "/Script/UMG", nullptr, CLASS_None)
ZE_END_REFLECT()

UCanvasPanelSlot::UCanvasPanelSlot()
{
    // Left and Top are 0 and Right and Bottom hold the size, so a new slot with a point anchor is
    // 100 x 30 at its anchor.
    LayoutData.Offsets = FMargin(0.f, 0.f, 100.f, 30.f);
}

// Leaves Right and Bottom alone. On a stretched axis the value acts as the inset from the minimum
// anchor.
void UCanvasPanelSlot::SetPosition(FVector2D InPosition)
{
    LayoutData.Offsets.Left = float(InPosition.X);
    LayoutData.Offsets.Top = float(InPosition.Y);
}

// Leaves Left and Top alone. On a stretched axis the value becomes the inset from the maximum
// anchor, not a size.
void UCanvasPanelSlot::SetSize(FVector2D InSize)
{
    LayoutData.Offsets.Right = float(InSize.X);
    LayoutData.Offsets.Bottom = float(InSize.Y);
}

namespace
{
// Holds plain pointers and owns nothing, so it is meant to last only for one layout pass.
struct FCanvasChild
{
    const UCanvasPanelSlot* Slot;
    UWidget* Widget;
};

// In Z order; equal Z keeps the order children were added.
TArray<FCanvasChild> SortedChildren(const UCanvasPanel& Canvas)
{
    TArray<FCanvasChild> Children;
    for (const TObjectPtr<UPanelSlot>& PanelSlot : Canvas.GetSlots())
    {
        const UCanvasPanelSlot* CanvasSlot = Cast<UCanvasPanelSlot>(PanelSlot.Get());
        if (CanvasSlot && IsValid(CanvasSlot->Content.Get()))
        {
            Children.Add({CanvasSlot, CanvasSlot->Content.Get()});
        }
    }
    // The sort must be stable: an unstable one could swap overlapping children of equal ZOrder
    // between passes and make them flicker.
    Algo::StableSort(Children, [](const FCanvasChild& A, const FCanvasChild& B) { return A.Slot->ZOrder < B.Slot->ZOrder; });
    return Children;
}
} // namespace

// Finds the smallest extent from the origin that holds each child that is not collapsed. Anchor
// position and alignment do not enter, since the canvas size is not known yet. The result starts
// at zero, so negative offsets cannot make it negative.
FVector2D UCanvasPanel::ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const
{
    FVector2D Desired = FVector2D::ZeroVector;
    for (const FCanvasChild& Child : SortedChildren(*this))
    {
        if (Child.Widget->GetVisibility() == ESlateVisibility::Collapsed)
        {
            continue;
        }
        const FAnchorData& Layout = Child.Slot->LayoutData;
        const FVector2D ChildDesired = Child.Widget->TakeWidget()->GetDesiredSize();
        const FVector2D Size = Child.Slot->bAutoSize ? ChildDesired : FVector2D(Layout.Offsets.Right, Layout.Offsets.Bottom);
        // A stretched child needs both insets plus its own desired width: 10 + 20 + 50 = 80. A
        // point-anchored one needs its left offset plus its width: 10 + 100 = 110.
        const double X = Layout.Anchors.IsStretchedHorizontal() ? Layout.Offsets.Left + Layout.Offsets.Right + ChildDesired.X
                                                                : Layout.Offsets.Left + Size.X;
        const double Y = Layout.Anchors.IsStretchedVertical() ? Layout.Offsets.Top + Layout.Offsets.Bottom + ChildDesired.Y
                                                              : Layout.Offsets.Top + Size.Y;
        Desired = FVector2D(FMath::Max(Desired.X, X), FMath::Max(Desired.Y, Y));
    }
    return Desired;
}

void UCanvasPanel::ZE_ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
    const FVector2D Parent = AllottedGeometry.GetLocalSize();
    for (const FCanvasChild& Child : SortedChildren(*this))
    {
        const TSharedRef<SWidget> ChildWidget = Child.Widget->TakeWidget();
        const FAnchorData& Layout = Child.Slot->LayoutData;
        const FMargin& Offset = Layout.Offsets;
        const FAnchors& Anchors = Layout.Anchors;
        const FVector2D Size = Child.Slot->bAutoSize ? FVector2D(ChildWidget->GetDesiredSize()) : FVector2D(Offset.Right, Offset.Bottom);
        // Anchors are fractions of the canvas: 0.5 in a canvas 800 wide gives 400.
        const FVector2D AnchorMin(Anchors.Minimum.X * Parent.X, Anchors.Minimum.Y * Parent.Y);
        const FVector2D AnchorMax(Anchors.Maximum.X * Parent.X, Anchors.Maximum.Y * Parent.Y);

        FVector2D Position;
        FVector2D LocalSize;
        if (Anchors.IsStretchedHorizontal())
        {
            // Each axis is decided separately. With anchors 0 to 1 in a width of 1000, Left 10 and
            // Right 20, the child starts at 10 and is 1000 - 20 - 10 = 970 wide. Alignment and
            // auto size have no effect on a stretched axis.
            Position.X = AnchorMin.X + Offset.Left;
            LocalSize.X = AnchorMax.X - Offset.Right - Position.X;
        }
        else
        {
            // Alignment moves the child back by a fraction of its own size. Anchor 0.5 in a width
            // of 1000, Left 0, alignment 0.5 and width 100 give 500 + 0 - 50 = 450, which centres
            // it.
            Position.X = AnchorMin.X + Offset.Left - Layout.Alignment.X * Size.X;
            LocalSize.X = Size.X;
        }
        if (Anchors.IsStretchedVertical())
        {
            Position.Y = AnchorMin.Y + Offset.Top;
            LocalSize.Y = AnchorMax.Y - Offset.Bottom - Position.Y;
        }
        else
        {
            Position.Y = AnchorMin.Y + Offset.Top - Layout.Alignment.Y * Size.Y;
            LocalSize.Y = Size.Y;
        }
        ArrangedChildren.AddWidget(AllottedGeometry.MakeChild(ChildWidget, Position, LocalSize));
    }
}

int32 UCanvasPanel::ZE_Paint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                             FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                             bool bParentEnabled) const
{
    FArrangedChildren Arranged;
    ZE_ArrangeChildren(AllottedGeometry, Arranged);
    return ZE::Layout::PaintStacked(*MyWidget, Arranged, Args, MyCullingRect, OutDrawElements, LayerId, InWidgetStyle, bParentEnabled);
}
