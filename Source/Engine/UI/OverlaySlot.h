// A child's place in an overlay: aligned and padded within the whole overlay.
#pragma once

#include "UI/PanelSlot.h"
#include "UI/SlateTypes.h"

// Holds one child's padding and alignment as plain values. The setters only write the fields;
// UOverlay reads them afresh whenever it measures or arranges, so a change takes effect at the
// next layout. The defaults place a child at the top left.
class UOverlaySlot : public UPanelSlot
{
public:
    GENERATED_BODY(UOverlaySlot, UPanelSlot)
    UOverlaySlot() = default;

    void SetPadding(FMargin InPadding) { Padding = InPadding; }
    FMargin GetPadding() const { return Padding; }
    void SetHorizontalAlignment(EHorizontalAlignment InHorizontalAlignment) { HorizontalAlignment = InHorizontalAlignment; }
    EHorizontalAlignment GetHorizontalAlignment() const { return HorizontalAlignment; }
    void SetVerticalAlignment(EVerticalAlignment InVerticalAlignment) { VerticalAlignment = InVerticalAlignment; }
    EVerticalAlignment GetVerticalAlignment() const { return VerticalAlignment; }

    FMargin Padding;
    EHorizontalAlignment HorizontalAlignment = HAlign_Left;
    EVerticalAlignment VerticalAlignment = VAlign_Top;
};
