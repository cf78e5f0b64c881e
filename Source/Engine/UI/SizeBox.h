// Gives its one child a size: width and height overrides replace the child's desired size, then
// the minimum and maximum clamp it.
#pragma once

#include "UI/ContentWidget.h"
#include "UI/SlateTypes.h"

// Holds how the single child sits inside the box. Changes take effect the next time the box is
// measured or arranged, since both steps read these fields directly.
class USizeBoxSlot : public UPanelSlot
{
public:
    GENERATED_BODY(USizeBoxSlot, UPanelSlot)
    USizeBoxSlot() = default;

    void SetPadding(FMargin InPadding) { Padding = InPadding; }
    void SetHorizontalAlignment(EHorizontalAlignment InHorizontalAlignment) { HorizontalAlignment = InHorizontalAlignment; }
    void SetVerticalAlignment(EVerticalAlignment InVerticalAlignment) { VerticalAlignment = InVerticalAlignment; }

    FMargin Padding;
    // With Fill on both axes the child takes the granted size less the padding, so the box's
    // overrides reach the child unless the alignment is changed.
    EHorizontalAlignment HorizontalAlignment = HAlign_Fill;
    EVerticalAlignment VerticalAlignment = VAlign_Fill;
};

// Each limit is a value paired with a bOverride_ flag, and the value counts only while its flag is
// set. Set the two together, as the setters do, when writing the public fields directly.
class USizeBox : public UContentWidget
{
public:
    GENERATED_BODY(USizeBox, UContentWidget)
    USizeBox() = default;

    void SetWidthOverride(float InWidthOverride);
    // Clearing drops the flag and keeps the number, so the width follows the child again while the
    // old value stays stored.
    void ClearWidthOverride() { bOverride_WidthOverride = false; }
    void SetHeightOverride(float InHeightOverride);
    void ClearHeightOverride() { bOverride_HeightOverride = false; }
    void SetMinDesiredWidth(float InMinDesiredWidth);
    void ClearMinDesiredWidth() { bOverride_MinDesiredWidth = false; }
    void SetMinDesiredHeight(float InMinDesiredHeight);
    void ClearMinDesiredHeight() { bOverride_MinDesiredHeight = false; }
    void SetMaxDesiredWidth(float InMaxDesiredWidth);
    void ClearMaxDesiredWidth() { bOverride_MaxDesiredWidth = false; }
    void SetMaxDesiredHeight(float InMaxDesiredHeight);
    void ClearMaxDesiredHeight() { bOverride_MaxDesiredHeight = false; }
    void SetMinAspectRatio(float InMinAspectRatio);
    void SetMaxAspectRatio(float InMaxAspectRatio);
    // Returns the stored number whether or not it is in effect: 0 before the first set, and the
    // previous value after a clear. Check bOverride_WidthOverride to tell the cases apart.
    float GetWidthOverride() const { return WidthOverride; }
    float GetHeightOverride() const { return HeightOverride; }

    FVector2D ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const override;
    void ZE_ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;

    float WidthOverride = 0.f;
    float HeightOverride = 0.f;
    float MinDesiredWidth = 0.f;
    float MinDesiredHeight = 0.f;
    float MaxDesiredWidth = 0.f;
    float MaxDesiredHeight = 0.f;
    float MinAspectRatio = 1.f;
    float MaxAspectRatio = 1.f;
    bool bOverride_WidthOverride = false;
    bool bOverride_HeightOverride = false;
    bool bOverride_MinDesiredWidth = false;
    bool bOverride_MinDesiredHeight = false;
    bool bOverride_MaxDesiredWidth = false;
    bool bOverride_MaxDesiredHeight = false;
    bool bOverride_MinAspectRatio = false;
    bool bOverride_MaxAspectRatio = false;

protected:
    // Names the slot type, which the layout code casts the content slot to before reading padding
    // and alignment.
    UClass* GetSlotClass() const override { return USizeBoxSlot::StaticClass(); }
};
