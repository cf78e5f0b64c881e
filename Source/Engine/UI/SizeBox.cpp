/*
 * Implements two single-child boxes: one that overrides and clamps the desired size it reports,
 * and one that scales its child to the area it is given. Layout runs in two steps:
 * ZE_ComputeDesiredSize reports a wish upward, then ZE_ArrangeChildren places the child in the
 * geometry the parent granted, which may differ from that wish. The reflection entries for both
 * boxes and their slots are here as well.
 */
#include "UI/SizeBox.h"

#include "UI/LayoutUtils.h"
#include "UI/ScaleBox.h"
#include "UObject/Casts.h"
#include "UObject/Class.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(USizeBoxSlot, "/Script/UMG", nullptr, CLASS_None)
ZE_PROPERTY(Padding)
ZE_PROPERTY(HorizontalAlignment)
ZE_PROPERTY(VerticalAlignment)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(USizeBox, "/Script/UMG", nullptr, CLASS_None)
ZE_PROPERTY(WidthOverride)
ZE_PROPERTY(HeightOverride)
ZE_PROPERTY(MinDesiredWidth)
ZE_PROPERTY(MinDesiredHeight)
ZE_PROPERTY(MaxDesiredWidth)
ZE_PROPERTY(MaxDesiredHeight)
ZE_PROPERTY(bOverride_WidthOverride)
ZE_PROPERTY(bOverride_HeightOverride)
ZE_PROPERTY(bOverride_MinDesiredWidth)
ZE_PROPERTY(bOverride_MinDesiredHeight)
ZE_PROPERTY(bOverride_MaxDesiredWidth)
ZE_PROPERTY(bOverride_MaxDesiredHeight)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UScaleBoxSlot, "/Script/UMG", nullptr, CLASS_None)
ZE_PROPERTY(HorizontalAlignment)
ZE_PROPERTY(VerticalAlignment)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UScaleBox, "/Script/UMG", nullptr, CLASS_None)
ZE_PROPERTY(Stretch)
ZE_PROPERTY(StretchDirection)
ZE_PROPERTY(UserSpecifiedScale)
ZE_PROPERTY(IgnoreInheritedScale)
ZE_END_REFLECT()

void USizeBox::SetWidthOverride(float InWidthOverride)
{
    // The flag is what puts the value into effect, so an override of 0 differs from having none.
    bOverride_WidthOverride = true;
    WidthOverride = InWidthOverride;
}

void USizeBox::SetHeightOverride(float InHeightOverride)
{
    bOverride_HeightOverride = true;
    HeightOverride = InHeightOverride;
}

void USizeBox::SetMinDesiredWidth(float InMinDesiredWidth)
{
    // A minimum raises the width after any override, so it also affects a box whose width is
    // overridden.
    bOverride_MinDesiredWidth = true;
    MinDesiredWidth = InMinDesiredWidth;
}

void USizeBox::SetMinDesiredHeight(float InMinDesiredHeight)
{
    bOverride_MinDesiredHeight = true;
    MinDesiredHeight = InMinDesiredHeight;
}

void USizeBox::SetMaxDesiredWidth(float InMaxDesiredWidth)
{
    // The maximum is applied last to the width and therefore limits both the override and the
    // minimum.
    bOverride_MaxDesiredWidth = true;
    MaxDesiredWidth = InMaxDesiredWidth;
}

void USizeBox::SetMaxDesiredHeight(float InMaxDesiredHeight)
{
    bOverride_MaxDesiredHeight = true;
    MaxDesiredHeight = InMaxDesiredHeight;
}

void USizeBox::SetMinAspectRatio(float InMinAspectRatio)
{
    bOverride_MinAspectRatio = true;
    MinAspectRatio = InMinAspectRatio;
}

void USizeBox::SetMaxAspectRatio(float InMaxAspectRatio)
{
    bOverride_MaxAspectRatio = true;
    MaxAspectRatio = InMaxAspectRatio;
}

// Starts from the child's size plus padding, or zero for a missing or collapsed child, then works
// out each axis separately. An empty box can still take up room through an override or a minimum.
FVector2D USizeBox::ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const
{
    const USizeBoxSlot* BoxSlot = Cast<USizeBoxSlot>(GetContentSlot());
    UWidget* Content = GetContent();
    FVector2D Child = FVector2D::ZeroVector;
    if (IsValid(Content) && Content->GetVisibility() != ESlateVisibility::Collapsed)
    {
        // Padding counts towards the child's size only; an override replaces the sum, so the
        // padding then comes out of the overridden size.
        Child = FVector2D(Content->TakeWidget()->GetDesiredSize()) +
                (BoxSlot ? FVector2D(BoxSlot->Padding.GetDesiredSize()) : FVector2D::ZeroVector);
    }
    // Overrides first, then the minimum and maximum clamp.
    double Width = bOverride_WidthOverride ? double(WidthOverride) : Child.X;
    double Height = bOverride_HeightOverride ? double(HeightOverride) : Child.Y;
    // The minimum comes before the maximum, so the maximum wins when they conflict: minimum 200
    // with maximum 100 gives 100. An override of 300 with maximum 250 gives 250.
    if (bOverride_MinDesiredWidth)
    {
        Width = FMath::Max(Width, double(MinDesiredWidth));
    }
    if (bOverride_MaxDesiredWidth)
    {
        Width = FMath::Min(Width, double(MaxDesiredWidth));
    }
    if (bOverride_MinDesiredHeight)
    {
        Height = FMath::Max(Height, double(MinDesiredHeight));
    }
    if (bOverride_MaxDesiredHeight)
    {
        Height = FMath::Min(Height, double(MaxDesiredHeight));
    }
    return FVector2D(Width, Height);
}

// Aligns the child within whatever size the parent granted. The overrides and limits are not
// applied again here; they act through the desired size alone.
void USizeBox::ZE_ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
    const USizeBoxSlot* BoxSlot = Cast<USizeBoxSlot>(GetContentSlot());
    UWidget* Content = GetContent();
    if (!BoxSlot || !IsValid(Content))
    {
        return;
    }
    const TSharedRef<SWidget> Widget = Content->TakeWidget();
    FVector2D Offset;
    FVector2D Size;
    ZE::Layout::AlignChild(AllottedGeometry.GetLocalSize(), Widget->GetDesiredSize(), BoxSlot->Padding, BoxSlot->HorizontalAlignment,
                           BoxSlot->VerticalAlignment, Offset, Size);
    ArrangedChildren.AddWidget(AllottedGeometry.MakeChild(Widget, Offset, Size));
}

// Reports the child's size, multiplied for the two user-specified modes. The other modes derive
// their scale from the granted area, which is not known while measuring, so they report the
// unscaled size.
FVector2D UScaleBox::ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const
{
    UWidget* Content = GetContent();
    if (!IsValid(Content) || Content->GetVisibility() == ESlateVisibility::Collapsed)
    {
        return FVector2D::ZeroVector;
    }
    const FVector2D Child = Content->TakeWidget()->GetDesiredSize();
    const bool bUserScale = Stretch == EStretch::UserSpecified || Stretch == EStretch::UserSpecifiedWithClipping;
    return bUserScale ? Child * double(UserSpecifiedScale) : Child;
}

// Chooses a scale from the stretch mode, limits it by the stretch direction, then places the child
// with that scale as a layout transform.
void UScaleBox::ZE_ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
    const UScaleBoxSlot* BoxSlot = Cast<UScaleBoxSlot>(GetContentSlot());
    UWidget* Content = GetContent();
    if (!IsValid(Content))
    {
        return;
    }
    const TSharedRef<SWidget> Widget = Content->TakeWidget();
    const FVector2D Child = Widget->GetDesiredSize();
    const FVector2D Area = AllottedGeometry.GetLocalSize();
    // The scale that would make the child match the area on each axis. A child with no extent on
    // an axis gets 1, which avoids a division by zero.
    const double FitX = Child.X > 0.0 ? Area.X / Child.X : 1.0;
    const double FitY = Child.Y > 0.0 ? Area.Y / Child.Y : 1.0;
    double Scale = 1.0;
    switch (Stretch)
    {
    // For a 100 by 100 child in a 400 by 200 area the factors are 4 and 2. Fitting takes 2 and
    // shows the whole child; filling takes 4 and covers the area, with the child overflowing
    // vertically.
    case EStretch::ScaleToFit:
        Scale = FMath::Min(FitX, FitY);
        break;
    case EStretch::ScaleToFitX:
        Scale = FitX;
        break;
    case EStretch::ScaleToFitY:
        Scale = FitY;
        break;
    case EStretch::ScaleToFill:
        Scale = FMath::Max(FitX, FitY);
        break;
    case EStretch::UserSpecified:
    case EStretch::UserSpecifiedWithClipping:
        Scale = UserSpecifiedScale;
        break;
    default:
        break;
    }
    // Down-only caps the scale at 1, so a small child is not enlarged; up-only does the reverse
    // and lets a large child overflow.
    if (StretchDirection == EStretchDirection::DownOnly)
    {
        Scale = FMath::Min(Scale, 1.0);
    }
    else if (StretchDirection == EStretchDirection::UpOnly)
    {
        Scale = FMath::Max(Scale, 1.0);
    }
    LastScale = float(Scale);
    // Fill resizes the child to the area instead of scaling it, so its contents are laid out anew
    // at that size and the slot's alignment is not used.
    if (Stretch == EStretch::Fill)
    {
        ArrangedChildren.AddWidget(AllottedGeometry.MakeChild(Widget, FVector2D::ZeroVector, Area));
        return;
    }
    // The child keeps its desired size as its layout size and is scaled, then aligned (it may overflow).
    const FVector2D Scaled = Child * Scale;
    // Without a slot of the expected type the child is centred.
    const EHorizontalAlignment HAlign = BoxSlot ? BoxSlot->HorizontalAlignment : HAlign_Center;
    const EVerticalAlignment VAlign = BoxSlot ? BoxSlot->VerticalAlignment : VAlign_Center;
    // Fill alignment takes the centred branch too. The offset turns negative when the scaled child
    // is larger than the area: 200 minus 400, halved, gives -100, so it overflows equally on both
    // sides.
    const FVector2D Offset(HAlign == HAlign_Left    ? 0.0
                           : HAlign == HAlign_Right ? Area.X - Scaled.X
                                                    : (Area.X - Scaled.X) * 0.5,
                           VAlign == VAlign_Top      ? 0.0
                           : VAlign == VAlign_Bottom ? Area.Y - Scaled.Y
                                                     : (Area.Y - Scaled.Y) * 0.5);
    ArrangedChildren.AddWidget(AllottedGeometry.MakeChild(Widget, Child, FSlateLayoutTransform(float(Scale), Offset)));
}
