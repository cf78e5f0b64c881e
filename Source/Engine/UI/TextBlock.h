// A text, measured with the layer's fixed metric (every character equally wide): it wraps at spaces at WrapTextAt, or at the
// allotted width with AutoWrapText; each line is one text element, after its shadow when the
// shadow colour is not transparent.
#pragma once

#include "Core/Text.h"
#include "UI/SlateTypes.h"
#include "UI/Widget.h"

// What text widgets share: justification, wrapping and margin.
class UTextLayoutWidget : public UWidget
{
public:
    GENERATED_BODY(UTextLayoutWidget, UWidget)
    UTextLayoutWidget() = default;

    void SetJustification(ETextJustify::Type InJustification) { Justification = InJustification; }
    ETextJustify::Type GetJustification() const { return Justification; }
    void SetAutoWrapText(bool InAutoTextWrap) { AutoWrapText = InAutoTextWrap; }
    bool GetAutoWrapText() const { return AutoWrapText; }
    void SetWrapTextAt(float InWrapTextAt) { WrapTextAt = InWrapTextAt; }
    float GetWrapTextAt() const { return WrapTextAt; }
    void SetMargin(const FMargin& InMargin) { Margin = InMargin; }
    void SetLineHeightPercentage(float InLineHeightPercentage) { LineHeightPercentage = InLineHeightPercentage; }

    ETextJustify::Type Justification = ETextJustify::Left;
    bool AutoWrapText = false;
    float WrapTextAt = 0.f;
    FMargin Margin;
    float LineHeightPercentage = 1.f;
};

class UTextBlock : public UTextLayoutWidget
{
public:
    GENERATED_BODY(UTextBlock, UTextLayoutWidget)
    UTextBlock();

    void SetText(FText InText) { Text = InText; }
    FText GetText() const { return Text; }
    void SetColorAndOpacity(FSlateColor InColorAndOpacity) { ColorAndOpacity = InColorAndOpacity; }
    const FSlateColor& GetColorAndOpacity() const { return ColorAndOpacity; }
    void SetOpacity(float InOpacity);
    void SetFont(FSlateFontInfo InFontInfo) { Font = InFontInfo; }
    const FSlateFontInfo& GetFont() const { return Font; }
    void SetShadowOffset(FVector2D InShadowOffset) { ShadowOffset = InShadowOffset; }
    void SetShadowColorAndOpacity(FLinearColor InShadowColorAndOpacity) { ShadowColorAndOpacity = InShadowColorAndOpacity; }
    void SetMinDesiredWidth(float InMinDesiredWidth) { MinDesiredWidth = InMinDesiredWidth; }
    void SetStrikeBrush(FSlateBrush InStrikeBrush) { StrikeBrush = InStrikeBrush; }
    // The lines the text breaks into at a wrap width (0: only at line breaks).
    TArray<FString> ZE_GetLines(float WrapWidth) const;

    FVector2D ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const override;
    int32 ZE_Paint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                   FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                   bool bParentEnabled) const override;

    FText Text;
    FSlateColor ColorAndOpacity = FLinearColor::White;
    FSlateFontInfo Font;
    FSlateBrush StrikeBrush;
    FVector2D ShadowOffset = FVector2D(1.0, 1.0);
    FLinearColor ShadowColorAndOpacity = FLinearColor::Transparent;
    float MinDesiredWidth = 0.f;

private:
    float EffectiveWrapWidth(float AllottedWidth) const;
    // The width the last paint or arrangement allotted, for auto wrap's desired size.
    mutable float LastAllottedWidth = 0.f;
};
