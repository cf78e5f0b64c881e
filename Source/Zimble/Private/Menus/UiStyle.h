// The shared interface style: the two pixel font families every screen, the HUD and the painted
// cards draw their texts with, and the outline colour of outlined texts. Nothing else in the
// module makes font objects.
#pragma once

#include "CoreMinimal.h"
#include "UI/SlateTypes.h"

namespace UiStyle
{
inline const FLinearColor OutlineColor(0.05f, 0.02f, 0.08f, 1.f);
inline const FLinearColor White(1.f, 1.f, 1.f, 1.f);

// The pixel family ("Regular" and "Bold"), built on first use; null when either face is missing.
TSharedPtr<const FCompositeFont> GetFontFamily();
// Without a family the info names only the typeface and size, so the toolkit's fallback draws it.
FSlateFontInfo MakeFontInfo(const TSharedPtr<const FCompositeFont>& Family, FName TypefaceName, int32 Size);
FSlateFontInfo RegularFont(int32 Size);
FSlateFontInfo BoldFont(int32 Size);
FSlateFontInfo BoldOutlinedFont(int32 Size, int32 OutlineSize);
// The title family ("Regular", falling back to the bold pixel face), outlined.
FSlateFontInfo TitleFont(int32 Size, int32 OutlineSize);

// The asset at the path, loaded now and rooted for the process; null when it does not load.
UObject* LoadFont(const TCHAR* AssetPath);
TSharedPtr<FStandaloneCompositeFont> MakeCompositeFont();
void AddTypeface(TArray<FTypefaceEntry>& Typefaces, FName TypefaceName, const UObject* Font);

// The families as the first use builds them, from the assets loadable now.
TSharedPtr<const FCompositeFont> BuildPixelFamily();
TSharedPtr<const FCompositeFont> BuildTitleFamily();
} // namespace UiStyle
