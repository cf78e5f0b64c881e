// Stacks children horizontally: automatic slots take their desired size, fill slots share the rest
// by weight; all children paint on the same layer.
#pragma once

#include "UI/HorizontalBoxSlot.h"
#include "UI/PanelWidget.h"

class UHorizontalBox : public UPanelWidget
{
public:
    GENERATED_BODY(UHorizontalBox, UPanelWidget)
    UHorizontalBox() = default;

    UHorizontalBoxSlot* AddChildToHorizontalBox(UWidget* Content) { return static_cast<UHorizontalBoxSlot*>(AddChild(Content)); }

    FVector2D ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const override;
    void ZE_ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;

protected:
    UClass* GetSlotClass() const override { return UHorizontalBoxSlot::StaticClass(); }
};
