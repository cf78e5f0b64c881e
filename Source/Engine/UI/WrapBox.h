// Children in a row that wraps to a new line at the wrap size (the explicit one, or the allotted
// width), with padding between them.
#pragma once

#include "UI/PanelWidget.h"
#include "UI/SlateTypes.h"

// Layout settings for one child of a UWrapBox. The setters store the value and do nothing more;
// they request no new layout.
class UWrapBoxSlot : public UPanelSlot
{
public:
    GENERATED_BODY(UWrapBoxSlot, UPanelSlot)
    UWrapBoxSlot() = default;

    void SetPadding(FMargin InPadding) { Padding = InPadding; }
    void SetFillEmptySpace(bool InbFillEmptySpace) { bFillEmptySpace = InbFillEmptySpace; }
    void SetFillSpanWhenLessThan(float InFillSpanWhenLessThan) { FillSpanWhenLessThan = InFillSpanWhenLessThan; }
    void SetNewLine(bool InForceNewLine) { bForceNewLine = InForceNewLine; }
    void SetHorizontalAlignment(EHorizontalAlignment InHorizontalAlignment) { HorizontalAlignment = InHorizontalAlignment; }
    void SetVerticalAlignment(EVerticalAlignment InVerticalAlignment) { VerticalAlignment = InVerticalAlignment; }

    FMargin Padding;
    EHorizontalAlignment HorizontalAlignment = HAlign_Left;
    EVerticalAlignment VerticalAlignment = VAlign_Top;
    float FillSpanWhenLessThan = 0.f;
    bool bFillEmptySpace = false;
    bool bForceNewLine = false;
};

// Settings live in public fields with plain setters. The layout overrides are const, so they can
// read these fields but not change them, apart from the mutable LastAllottedWidth.
class UWrapBox : public UPanelWidget
{
public:
    GENERATED_BODY(UWrapBox, UPanelWidget)
    UWrapBox() = default;

    // The static_cast relies on GetSlotClass naming UWrapBoxSlot; a subclass that returns an
    // unrelated slot class would break it.
    UWrapBoxSlot* AddChildToWrapBox(UWidget* Content) { return static_cast<UWrapBoxSlot*>(AddChild(Content)); }
    void SetInnerSlotPadding(FVector2D InPadding) { InnerSlotPadding = InPadding; }
    void SetWrapSize(float InWrapSize) { WrapSize = InWrapSize; }
    void SetExplicitWrapSize(bool bInExplicitWrapSize) { bExplicitWrapSize = bInExplicitWrapSize; }
    void SetHorizontalAlignment(EHorizontalAlignment InHorizontalAlignment) { HorizontalAlignment = InHorizontalAlignment; }

    FVector2D ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const override;
    void ZE_ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;

    FVector2D InnerSlotPadding = FVector2D::ZeroVector;
    // Goes together with bExplicitWrapSize, which is off by default and which SetWrapSize does not
    // turn on.
    float WrapSize = 500.f;
    bool bExplicitWrapSize = false;
    EHorizontalAlignment HorizontalAlignment = HAlign_Left;
    EOrientation Orientation = Orient_Horizontal;

protected:
    UClass* GetSlotClass() const override { return UWrapBoxSlot::StaticClass(); }

private:
    // Offset and size of one child's cell, as filled in by Place.
    struct FPlacement
    {
        FVector2D Offset;
        FVector2D Size;
    };
    // Each child's cell (padding included) when wrapping at a width; returns the extent.
    FVector2D Place(float WrapWidth, TArray<FPlacement>& OutPlacements) const;
    // Mutable so that a const layout method can store it between calls; 0 until a width is stored.
    mutable float LastAllottedWidth = 0.f;
};
