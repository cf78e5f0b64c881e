// Stacks children vertically: automatic slots take their desired size, fill slots share the rest
// by weight; all children paint on the same layer.
#pragma once

#include "UI/PanelWidget.h"
#include "UI/VerticalBoxSlot.h"

class UVerticalBox : public UPanelWidget
{
public:
    GENERATED_BODY(UVerticalBox, UPanelWidget)
    UVerticalBox() = default;

    UVerticalBoxSlot* AddChildToVerticalBox(UWidget* Content) { return static_cast<UVerticalBoxSlot*>(AddChild(Content)); }

    FVector2D ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const override;
    void ZE_ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;

protected:
    UClass* GetSlotClass() const override { return UVerticalBoxSlot::StaticClass(); }
};
