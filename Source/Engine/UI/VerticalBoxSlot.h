// A child's place in a vertical box: automatic (its desired size) or fill (a share of what is
// left, by weight), with padding and alignment.
#pragma once

#include "UI/PanelSlot.h"
#include "UI/SlateTypes.h"

class UVerticalBoxSlot : public UPanelSlot
{
public:
    GENERATED_BODY(UVerticalBoxSlot, UPanelSlot)
    UVerticalBoxSlot();

    void SetPadding(FMargin InPadding) { Padding = InPadding; }
    FMargin GetPadding() const { return Padding; }
    void SetSize(FSlateChildSize InSize) { Size = InSize; }
    FSlateChildSize GetSize() const { return Size; }
    void SetHorizontalAlignment(EHorizontalAlignment InHorizontalAlignment) { HorizontalAlignment = InHorizontalAlignment; }
    EHorizontalAlignment GetHorizontalAlignment() const { return HorizontalAlignment; }
    void SetVerticalAlignment(EVerticalAlignment InVerticalAlignment) { VerticalAlignment = InVerticalAlignment; }
    EVerticalAlignment GetVerticalAlignment() const { return VerticalAlignment; }

    FSlateChildSize Size;
    FMargin Padding;
    EHorizontalAlignment HorizontalAlignment = HAlign_Fill;
    EVerticalAlignment VerticalAlignment = VAlign_Fill;
};
