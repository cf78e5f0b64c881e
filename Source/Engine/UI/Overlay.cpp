/*
 * Measures, places and paints children that all share one rectangle. The desired size is the
 * largest padded child on each axis, and arranging aligns each child on its own against the full
 * allotted size. Painting repeats the arrangement and hands the result to the stacked painter.
 * Slots are walked in array order throughout, so that order decides which child ends up on top.
 */
#include "UI/Overlay.h"

#include "UI/LayoutUtils.h"
#include "UObject/Casts.h"
#include "UObject/Class.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(UOverlaySlot, "/Script/UMG", nullptr, CLASS_None)
ZE_PROPERTY(Padding)
ZE_PROPERTY(HorizontalAlignment)
ZE_PROPERTY(VerticalAlignment)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UOverlay, "/Script/UMG", nullptr, CLASS_None)
ZE_END_REFLECT()

FVector2D UOverlay::ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const
{
    FVector2D Desired = FVector2D::ZeroVector;
    for (const TObjectPtr<UPanelSlot>& PanelSlot : Slots)
    {
        const UOverlaySlot* OverlaySlot = Cast<UOverlaySlot>(PanelSlot.Get());
        UWidget* Content = OverlaySlot ? OverlaySlot->Content.Get() : nullptr;
        // A collapsed child takes no room, padding included; a hidden one still counts towards the
        // size.
        if (IsValid(Content) && Content->GetVisibility() != ESlateVisibility::Collapsed)
        {
            const FVector2D ChildSize =
                FVector2D(Content->TakeWidget()->GetDesiredSize()) + FVector2D(OverlaySlot->Padding.GetDesiredSize());
            // The axes are maximised separately, so the result may match no single child: padded
            // children of 120x60 and 60x80 give 120x80.
            Desired = FVector2D(FMath::Max(Desired.X, ChildSize.X), FMath::Max(Desired.Y, ChildSize.Y));
        }
    }
    return Desired;
}

void UOverlay::ZE_ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
    for (const TObjectPtr<UPanelSlot>& PanelSlot : Slots)
    {
        const UOverlaySlot* OverlaySlot = Cast<UOverlaySlot>(PanelSlot.Get());
        UWidget* Content = OverlaySlot ? OverlaySlot->Content.Get() : nullptr;
        if (!IsValid(Content))
        {
            continue;
        }
        const TSharedRef<SWidget> Widget = Content->TakeWidget();
        FVector2D Offset;
        FVector2D Size;
        // The full local size is passed for each child, so one child's size or padding does not
        // move its siblings.
        ZE::Layout::AlignChild(AllottedGeometry.GetLocalSize(), Widget->GetDesiredSize(), OverlaySlot->Padding,
                               OverlaySlot->HorizontalAlignment, OverlaySlot->VerticalAlignment, Offset, Size);
        ArrangedChildren.AddWidget(AllottedGeometry.MakeChild(Widget, Offset, Size));
    }
}

int32 UOverlay::ZE_Paint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                         FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                         bool bParentEnabled) const
{
    FArrangedChildren Arranged;
    ZE_ArrangeChildren(AllottedGeometry, Arranged);
    // MyWidget is dereferenced here, so the Slate widget must exist before painting.
    return ZE::Layout::PaintStacked(*MyWidget, Arranged, Args, MyCullingRect, OutDrawElements, LayerId, InWidgetStyle, bParentEnabled);
}
