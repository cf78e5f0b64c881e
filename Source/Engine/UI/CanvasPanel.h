// Places children by anchors and offsets (UCanvasPanelSlot). A point anchor puts the top-left at
// anchor x parent size + position - alignment x size; stretched anchors inset the edges by the
// offsets. Children paint in Z order, each from the previous top layer + 1.
#pragma once

#include "UI/CanvasPanelSlot.h"
#include "UI/PanelWidget.h"

class UCanvasPanel : public UPanelWidget
{
public:
    GENERATED_BODY(UCanvasPanel, UPanelWidget)
    UCanvasPanel() = default;

    UCanvasPanelSlot* AddChildToCanvas(UWidget* Content) { return static_cast<UCanvasPanelSlot*>(AddChild(Content)); }

    FVector2D ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const override;
    void ZE_ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;
    int32 ZE_Paint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                   FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                   bool bParentEnabled) const override;

protected:
    UClass* GetSlotClass() const override { return UCanvasPanelSlot::StaticClass(); }
};
