// Stacks children on top of each other: each child is aligned in the whole overlay and paints
// from the previous child's top layer + 1.
#pragma once

#include "UI/OverlaySlot.h"
#include "UI/PanelWidget.h"

class UOverlay : public UPanelWidget
{
public:
    GENERATED_BODY(UOverlay, UPanelWidget)
    UOverlay() = default;

    UOverlaySlot* AddChildToOverlay(UWidget* Content) { return static_cast<UOverlaySlot*>(AddChild(Content)); }

    FVector2D ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const override;
    void ZE_ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;
    int32 ZE_Paint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                   FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                   bool bParentEnabled) const override;

protected:
    UClass* GetSlotClass() const override { return UOverlaySlot::StaticClass(); }
};
