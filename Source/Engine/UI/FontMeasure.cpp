/*
 * Measures text arithmetically from font size, letter spacing and outline, without reading any
 * glyphs. The Measure overloads end in MeasureRange, which counts lines and the widest line, then
 * multiplies by the static advance and line height. The height, baseline and hit-test methods use
 * the same two metrics, so they agree with measured sizes. No state is kept between calls.
 */
#include "UI/FontMeasure.h"

#include "Core/MathUtility.h"

namespace
{
constexpr float AdvancePerSize = 0.6f;
constexpr float LineHeightPerSize = 1.2f;

FVector2D MeasureRange(const FString& Text, int32 Start, int32 End, const FSlateFontInfo& Font, float Scale)
{
    const float Advance = FSlateFontMeasure::ZE_CharacterAdvance(Font);
    const float Outline = 2.f * float(FMath::Max(Font.OutlineSettings.OutlineSize, 0));
    // Counting starts at one, so empty text still has one line's height and a trailing newline
    // adds another.
    int32 Lines = 1;
    int32 LineChars = 0;
    int32 WidestLine = 0;
    for (int32 Index = Start; Index < End; ++Index)
    {
        if (Text[Index] == TEXT('\n'))
        {
            ++Lines;
            LineChars = 0;
            continue;
        }
        if (Text[Index] == TEXT('\r'))
        {
            continue;
        }
        // Carriage returns never reach this count, so "\r\n" breaks a line without widening it.
        // "AB\nC" gives a widest line of 2 over 2 lines: at size 24, 28.8 by 57.6.
        WidestLine = FMath::Max(WidestLine, ++LineChars);
    }
    // The outline is added once per block, not per character or line, and before scaling, so it
    // grows with the scale.
    const float Width = float(WidestLine) * Advance + Outline;
    const float Height = float(Lines) * FSlateFontMeasure::ZE_LineHeight(Font) + Outline;
    return FVector2D(Width * Scale, Height * Scale);
}
} // namespace

float FSlateFontMeasure::ZE_CharacterAdvance(const FSlateFontInfo& InFontInfo)
{
    // Letter spacing is in thousandths of the font size: size 24 with spacing 100 advances 14.4 +
    // 2.4 = 16.8.
    return InFontInfo.Size * AdvancePerSize + InFontInfo.Size * float(InFontInfo.LetterSpacing) / 1000.f;
}

float FSlateFontMeasure::ZE_LineHeight(const FSlateFontInfo& InFontInfo)
{
    return InFontInfo.Size * LineHeightPerSize;
}

UE::Slate::FDeprecateVector2DResult FSlateFontMeasure::Measure(const FString& Text, const FSlateFontInfo& InFontInfo, float FontScale) const
{
    return MeasureRange(Text, 0, Text.Len(), InFontInfo, FontScale);
}

UE::Slate::FDeprecateVector2DResult FSlateFontMeasure::Measure(const FText& Text, const FSlateFontInfo& InFontInfo, float FontScale) const
{
    return Measure(Text.ToString(), InFontInfo, FontScale);
}

UE::Slate::FDeprecateVector2DResult FSlateFontMeasure::Measure(const TCHAR* Text, const FSlateFontInfo& InFontInfo, float FontScale) const
{
    return Measure(FString(Text ? Text : TEXT("")), InFontInfo, FontScale);
}

UE::Slate::FDeprecateVector2DResult FSlateFontMeasure::Measure(const FString& Text, int32 StartIndex, int32 EndIndex,
                                                               const FSlateFontInfo& InFontInfo, bool IncludeKerningWithPrecedingChar,
                                                               float FontScale) const
{
    const int32 Start = FMath::Clamp(StartIndex, 0, Text.Len());
    // Clamping the end to no less than the start turns a reversed range into an empty one, which
    // still measures one line high.
    const int32 End = FMath::Clamp(EndIndex, Start, Text.Len());
    return MeasureRange(Text, Start, End, InFontInfo, FontScale);
}

uint16 FSlateFontMeasure::GetMaxCharacterHeight(const FSlateFontInfo& InFontInfo, float FontScale) const
{
    const float Outline = 2.f * float(FMath::Max(InFontInfo.OutlineSettings.OutlineSize, 0));
    // Rounds up so the whole-number height never cuts the line short: 28.8 becomes 29.
    return uint16(FMath::CeilToInt((ZE_LineHeight(InFontInfo) + Outline) * FontScale));
}

int16 FSlateFontMeasure::GetBaseline(const FSlateFontInfo& InFontInfo, float FontScale) const
{
    // The baseline sits a sixth of the line up from its bottom.
    return int16(-FMath::RoundToInt(ZE_LineHeight(InFontInfo) * FontScale / 6.f));
}

int32 FSlateFontMeasure::FindCharacterIndexAtOffset(const FString& Text, const FSlateFontInfo& InFontInfo, const int32 HorizontalOffset,
                                                    float FontScale) const
{
    const float Advance = ZE_CharacterAdvance(InFontInfo) * FontScale;
    // Strongly negative letter spacing can make the advance zero or less, so this also guards the
    // division below.
    if (Advance <= 0.f || HorizontalOffset < 0)
    {
        return HorizontalOffset < 0 ? 0 : Text.Len();
    }
    // With an advance of 12, offset 30 gives 2.5 and so index 2; offset 100 in a five-character
    // text gives 8, capped to 5.
    return FMath::Min(FMath::FloorToInt(float(HorizontalOffset) / Advance), Text.Len());
}
