// Glyph coverage masks from the shipped TrueType files, through FreeType. The software renderer
// asks for them while it draws a text element into a screenshot; layout never does (text is
// measured with the fixed metric). Faces and glyphs are loaded on first use and cached until Reset.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String.h"
#include "Core/UniquePtr.h"

struct FSlateFontInfo;

namespace ZE
{
struct FGlyphMask
{
    // Bitmap size in pixels.
    int32 Width = 0;
    int32 Height = 0;
    // From the pen position to the bitmap's left edge.
    int32 Left = 0;
    // From the baseline up to the bitmap's top edge.
    int32 Top = 0;
    // Width * Height, row-major, 0..255.
    TArray<uint8> Coverage;
};

class FGlyphRaster
{
public:
    static FGlyphRaster& Get();

    // The file of the typeface entry named TypefaceFontName in the composite font's default
    // typeface (else its first entry); FontObject may be a UFont or a UFontFace. Empty when
    // nothing resolves or the file does not exist.
    static FString ResolveFontFile(const FSlateFontInfo& Font);

    // Ascender and descender (both positive) at this pixel height; false when the file cannot be opened.
    bool GetLineMetrics(const FString& FontFile, int32 PixelSize, int32& OutAscender, int32& OutDescender);

    // Ch at this pixel height. A character the face lacks is drawn as GetGlyphFallback(Ch), else
    // as '?'. Null when the file cannot be opened or PixelSize is outside 1..512. The pointer
    // stays valid until Reset.
    const FGlyphMask* GetGlyph(const FString& FontFile, TCHAR Ch, int32 PixelSize);

    // Drops every face and glyph; a file that failed to open is tried again.
    void Reset();

    FGlyphRaster();
    ~FGlyphRaster();
    FGlyphRaster(const FGlyphRaster&) = delete;
    FGlyphRaster& operator=(const FGlyphRaster&) = delete;

private:
    struct FState;
    TUniquePtr<FState> State;
};

// The plain stand-in for a character fonts often lack: the unaccented letter of a Latin letter
// with a diacritic, ASCII for typographic quotes, dashes and spaces; 0 when there is none.
TCHAR GetGlyphFallback(TCHAR Ch);

// The mask grown by Radius pixels (the most coverage within a disc), for outlined text. Left and
// Top move out by Radius so the grown mask stays over the original.
FGlyphMask DilateMask(const FGlyphMask& Mask, int32 Radius);
} // namespace ZE
