// Scales its one child to fit (or fill, or by a user scale), keeping the child's desired size as
// its layout size; the child is aligned in the box.
#pragma once

#include "UI/ContentWidget.h"
#include "UI/SlateTypes.h"

class UScaleBoxSlot : public UPanelSlot
{
public:
    GENERATED_BODY(UScaleBoxSlot, UPanelSlot)
    UScaleBoxSlot() = default;

    void SetHorizontalAlignment(EHorizontalAlignment InHorizontalAlignment) { HorizontalAlignment = InHorizontalAlignment; }
    void SetVerticalAlignment(EVerticalAlignment InVerticalAlignment) { VerticalAlignment = InVerticalAlignment; }

    EHorizontalAlignment HorizontalAlignment = HAlign_Center;
    EVerticalAlignment VerticalAlignment = VAlign_Center;
};

class UScaleBox : public UContentWidget
{
public:
    GENERATED_BODY(UScaleBox, UContentWidget)
    UScaleBox() = default;

    void SetStretch(EStretch::Type InStretch) { Stretch = InStretch; }
    void SetStretchDirection(EStretchDirection::Type InStretchDirection) { StretchDirection = InStretchDirection; }
    void SetUserSpecifiedScale(float InUserSpecifiedScale) { UserSpecifiedScale = InUserSpecifiedScale; }
    void SetIgnoreInheritedScale(bool bInIgnoreInheritedScale) { IgnoreInheritedScale = bInIgnoreInheritedScale; }
    EStretch::Type GetStretch() const { return Stretch; }
    // The scale the last arrangement applied.
    float ZE_GetLastScale() const { return LastScale; }

    FVector2D ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const override;
    void ZE_ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;

    EStretch::Type Stretch = EStretch::ScaleToFit;
    EStretchDirection::Type StretchDirection = EStretchDirection::Both;
    float UserSpecifiedScale = 1.f;
    bool IgnoreInheritedScale = false;

protected:
    UClass* GetSlotClass() const override { return UScaleBoxSlot::StaticClass(); }

private:
    mutable float LastScale = 1.f;
};
