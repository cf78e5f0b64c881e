/*
 * Wraps, measures and paints a text block. Sizing and painting both take their lines from
 * ZE_GetLines at the width EffectiveWrapWidth gives, so they break the text alike when they see
 * the same width. Painting stores its allotted width in LastAllottedWidth and sizing reads it
 * back, because auto wrap needs a width before the parent has used the desired size.
 */
#include "UI/TextBlock.h"

#include "UI/FontMeasure.h"
#include "UObject/Class.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(UTextLayoutWidget, "/Script/UMG", nullptr, CLASS_Abstract)
ZE_PROPERTY(Justification)
ZE_PROPERTY(AutoWrapText)
ZE_PROPERTY(WrapTextAt)
ZE_PROPERTY(Margin)
ZE_PROPERTY(LineHeightPercentage)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UTextBlock, "/Script/UMG", nullptr, CLASS_None)
ZE_PROPERTY(Text)
ZE_PROPERTY(ColorAndOpacity)
ZE_PROPERTY(Font)
ZE_PROPERTY(StrikeBrush)
ZE_PROPERTY(ShadowOffset)
ZE_PROPERTY(ShadowColorAndOpacity)
ZE_PROPERTY(MinDesiredWidth)
ZE_END_REFLECT()

namespace
{
const FSlateFontMeasure& Measurer()
{
    // Created on the first call and then shared by every text block.
    static const TSharedRef<FSlateFontMeasure> Measure = FSlateFontMeasure::Create();
    return *Measure;
}
} // namespace

UTextBlock::UTextBlock() : Font(FCoreStyle::GetDefaultFontStyle(FName(TEXT("Regular")), 24.f)) {}

void UTextBlock::SetOpacity(float InOpacity)
{
    FLinearColor Color = ColorAndOpacity.GetSpecifiedColor();
    Color.A = InOpacity;
    ColorAndOpacity = FSlateColor(Color);
}

// Returns 0 for no wrapping. With WrapTextAt 300, an allotted width of 200 and side margins of 10
// each, auto wrap gives min(300, 180) = 180; without auto wrap it is 300.
float UTextBlock::EffectiveWrapWidth(float AllottedWidth) const
{
    const float Available = FMath::Max(AllottedWidth - Margin.Left - Margin.Right, 0.f);
    if (WrapTextAt > 0.f)
    {
        return AutoWrapText && Available > 0.f ? FMath::Min(WrapTextAt, Available) : WrapTextAt;
    }
    // Before any width is known Available is 0, so auto wrap alone leaves the lines whole.
    return AutoWrapText ? Available : 0.f;
}

TArray<FString> UTextBlock::ZE_GetLines(float WrapWidth) const
{
    TArray<FString> Paragraphs;
    // False keeps empty pieces, so a blank line between two paragraphs survives as a line of its
    // own.
    Text.ToString().ParseIntoArray(Paragraphs, TEXT("\n"), false);
    if (Paragraphs.IsEmpty())
    {
        Paragraphs.Add(FString());
    }
    if (WrapWidth <= 0.f)
    {
        return Paragraphs;
    }
    TArray<FString> Lines;
    for (const FString& Paragraph : Paragraphs)
    {
        TArray<FString> Words;
        // True drops empty pieces, so wrapping collapses runs of spaces; the unwrapped return
        // above keeps them.
        Paragraph.ParseIntoArray(Words, TEXT(" "), true);
        FString Current;
        for (const FString& Word : Words)
        {
            const FString Candidate = Current.IsEmpty() ? Word : Current + TEXT(" ") + Word;
            // A word wider than the wrap width stands on its own line.
            if (Current.IsEmpty() || Measurer().Measure(Candidate, Font).X <= double(WrapWidth))
            {
                // If each character were 10 wide and the limit 70, "aaa bbb ccc" would give "aaa
                // bbb" (exactly 70, still fits) and then "ccc".
                Current = Candidate;
            }
            else
            {
                Lines.Add(Current);
                Current = Word;
            }
        }
        // Flushes the last line; an empty paragraph has no words and adds an empty line here.
        Lines.Add(Current);
    }
    return Lines;
}

FVector2D UTextBlock::ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const
{
    // A cached width of 0 means no arrangement yet, so the previous LastAllottedWidth stays in
    // use.
    if (MyWidget && MyWidget->GetCachedGeometry().GetLocalSize().X > 0.0)
    {
        LastAllottedWidth = float(MyWidget->GetCachedGeometry().GetLocalSize().X);
    }
    const FString Joined = FString::Join(ZE_GetLines(EffectiveWrapWidth(LastAllottedWidth)), TEXT("\n"));
    const FVector2D Measured = Measurer().Measure(Joined, Font);
    // The minimum applies to the text alone and margins come on top: text 40, minimum 100 and side
    // margins of 5 give 110.
    return FVector2D(FMath::Max(Measured.X, double(MinDesiredWidth)) + Margin.Left + Margin.Right, Measured.Y + Margin.Top + Margin.Bottom);
}

int32 UTextBlock::ZE_Paint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                           FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                           bool bParentEnabled) const
{
    const double Width = AllottedGeometry.GetLocalSize().X;
    LastAllottedWidth = float(Width);
    const TArray<FString> Lines = ZE_GetLines(EffectiveWrapWidth(float(Width)));
    const ESlateDrawEffect Effects = bParentEnabled ? ESlateDrawEffect::None : ESlateDrawEffect::DisabledEffect;
    const FLinearColor TextColor = ColorAndOpacity.GetColor(InWidgetStyle) * InWidgetStyle.GetColorAndOpacityTint();
    const bool bShadow = ShadowColorAndOpacity.A > 0.f && !(ShadowOffset.X == 0.0 && ShadowOffset.Y == 0.0);
    FLinearColor ShadowColor = ShadowColorAndOpacity;
    // The shadow takes only the tint's alpha, so it fades with the widget but keeps its own hue.
    ShadowColor.A *= InWidgetStyle.GetColorAndOpacityTint().A;
    const double LineHeight = FSlateFontMeasure::ZE_LineHeight(Font);
    const int32 TextLayer = bShadow ? LayerId + 1 : LayerId;

    for (int32 Index = 0; Index < Lines.Num(); ++Index)
    {
        // Skipped lines still advance Index, so the text below a blank line keeps its vertical
        // place.
        if (Lines[Index].IsEmpty())
        {
            continue;
        }
        const FVector2D LineSize = Measurer().Measure(Lines[Index], Font);
        double X = Margin.Left;
        if (Justification == ETextJustify::Center)
        {
            X = (Width - LineSize.X) * 0.5;
        }
        else if (Justification == ETextJustify::Right || Justification == ETextJustify::InvariantRight)
        {
            X = Width - Margin.Right - LineSize.X;
        }
        const FVector2D Position(X, Margin.Top + LineHeight * Index);
        if (bShadow)
        {
            FSlateDrawElement::MakeText(OutDrawElements, uint32(LayerId),
                                        AllottedGeometry.ToPaintGeometry(LineSize, FSlateLayoutTransform(Position + ShadowOffset)),
                                        Lines[Index], Font, Effects, ShadowColor);
        }
        FSlateDrawElement::MakeText(OutDrawElements, uint32(TextLayer),
                                    AllottedGeometry.ToPaintGeometry(LineSize, FSlateLayoutTransform(Position)), Lines[Index], Font,
                                    Effects, TextColor);
    }
    // The highest layer used: one above LayerId when a shadow lies beneath the text.
    return TextLayer;
}
