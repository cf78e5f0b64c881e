// A bar: its background over the whole rect, then the fill over Percent of it in the fill
// direction, one layer above.
#pragma once

#include "UI/SlateTypes.h"
#include "UI/Widget.h"

class UProgressBar : public UWidget
{
public:
    GENERATED_BODY(UProgressBar, UWidget)
    UProgressBar() = default;

    void SetPercent(float InPercent) { Percent = InPercent; }
    float GetPercent() const { return Percent; }
    void SetFillColorAndOpacity(FLinearColor InColor) { FillColorAndOpacity = InColor; }
    FLinearColor GetFillColorAndOpacity() const { return FillColorAndOpacity; }
    void SetIsMarquee(bool InbIsMarquee) { bIsMarquee = InbIsMarquee; }
    void SetBarFillType(EProgressBarFillType::Type InBarFillType) { BarFillType = InBarFillType; }
    void SetWidgetStyle(const FProgressBarStyle& InStyle) { WidgetStyle = InStyle; }
    const FProgressBarStyle& GetWidgetStyle() const { return WidgetStyle; }
    // The fill's rectangle in local units at a size.
    FSlateRect ZE_GetFillRect(const FVector2D& LocalSize) const;

    FVector2D ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const override;
    int32 ZE_Paint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                   FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                   bool bParentEnabled) const override;

    FProgressBarStyle WidgetStyle;
    float Percent = 0.f;
    EProgressBarFillType::Type BarFillType = EProgressBarFillType::LeftToRight;
    EProgressBarFillStyle::Type BarFillStyle = EProgressBarFillStyle::Mask;
    bool bIsMarquee = false;
    FVector2D BorderPadding = FVector2D::ZeroVector;
    FLinearColor FillColorAndOpacity = FLinearColor::White;
};
