// Text measuring with the layer's fixed metric, the same on every machine: each character advances 0.6 x size (plus the
// font's letter spacing), a line is 1.2 x size high, the width is the widest line, an outline adds
// 2 x its size to both, and the result is x scale. Text blocks, widgets and the module's own
// painting all measure through here (FSlateApplication::Get().GetRenderer()->GetFontMeasureService()).
#pragma once

#include "Core/CoreTypes.h"
#include "Core/SharedPointer.h"
#include "Core/String.h"
#include "Core/Text.h"
#include "UI/Geometry.h"
#include "UI/SlateTypes.h"

class FSlateFontMeasure
{
public:
    static TSharedRef<FSlateFontMeasure> Create() { return MakeShared<FSlateFontMeasure>(); }

    UE::Slate::FDeprecateVector2DResult Measure(const FString& Text, const FSlateFontInfo& InFontInfo, float FontScale = 1.0f) const;
    UE::Slate::FDeprecateVector2DResult Measure(const FText& Text, const FSlateFontInfo& InFontInfo, float FontScale = 1.0f) const;
    UE::Slate::FDeprecateVector2DResult Measure(const TCHAR* Text, const FSlateFontInfo& InFontInfo, float FontScale = 1.0f) const;
    // Characters [StartIndex, EndIndex).
    UE::Slate::FDeprecateVector2DResult Measure(const FString& Text, int32 StartIndex, int32 EndIndex, const FSlateFontInfo& InFontInfo,
                                                bool IncludeKerningWithPrecedingChar = true, float FontScale = 1.0f) const;

    // One line's height (outline included).
    uint16 GetMaxCharacterHeight(const FSlateFontInfo& InFontInfo, float FontScale = 1.0f) const;
    // How far below the top the baseline sits (negative, as the toolkit reports it).
    int16 GetBaseline(const FSlateFontInfo& InFontInfo, float FontScale = 1.0f) const;
    int8 GetKerning(const FSlateFontInfo& InFontInfo, float FontScale, TCHAR PreviousCharacter, TCHAR CurrentCharacter) const { return 0; }
    // The index of the character under a horizontal offset, or the text length past its end.
    int32 FindCharacterIndexAtOffset(const FString& Text, const FSlateFontInfo& InFontInfo, const int32 HorizontalOffset,
                                     float FontScale = 1.0f) const;

    // ---- ZE ----
    // One character's advance and one line's height, at scale 1 without outline.
    static float ZE_CharacterAdvance(const FSlateFontInfo& InFontInfo);
    static float ZE_LineHeight(const FSlateFontInfo& InFontInfo);
};
