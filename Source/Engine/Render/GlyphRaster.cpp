/*
 * Loads font faces through FreeType and turns single characters into coverage masks. A request
 * first finds or opens the face for its file, then looks in that face's glyph cache, and only on a
 * miss sets the pixel size, picks a glyph and renders it. Faces, glyphs and the FreeType library
 * all belong to one FState, so replacing that object resets everything at once. The free functions
 * supply substitute characters and thicken finished masks for outlines.
 */
#include "Render/GlyphRaster.h"

#include "Core/Logging.h"
#include "Core/Map.h"
#include "Core/Paths.h"
#include "Core/StringConv.h"
#include "UI/FontFace.h"
#include "UI/SlateTypes.h"
#include "UObject/Casts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

DEFINE_LOG_CATEGORY_STATIC(LogFont, Log, All);

namespace ZE
{
namespace
{
// One open font file with its rendered glyphs. FreeType keeps a single current size per face, so
// PixelSize remembers which one is set.
struct FFace
{
    FT_Face Face = nullptr;
    int32 PixelSize = 0;
    // Keyed by (pixel size, character); masks are boxed so handed-out pointers survive growth.
    TMap<uint64, TUniquePtr<FGlyphMask>> Glyphs;

    ~FFace()
    {
        if (Face)
        {
            FT_Done_Face(Face);
        }
    }

    // Must succeed before metrics are read or a glyph is loaded, since both use the face's current
    // size. PixelSize changes only on success, so a refused size is tried again next time. The
    // starting 0 matches no size that OpenFace lets through.
    bool SetPixelSize(int32 InPixelSize)
    {
        if (PixelSize != InPixelSize)
        {
            if (FT_Set_Pixel_Sizes(Face, 0, FT_UInt(InPixelSize)) != 0)
            {
                return false;
            }
            PixelSize = InPixelSize;
        }
        return true;
    }
};

// Copies FreeType's bitmap into tightly packed rows of one byte per pixel. A glyph with no pixels,
// such as a space, gives an empty Coverage and the loops do not run.
void CopyBitmap(const FT_Bitmap& Bitmap, FGlyphMask& Out)
{
    Out.Width = int32(Bitmap.width);
    Out.Height = int32(Bitmap.rows);
    Out.Coverage.SetNumZeroed(Out.Width * Out.Height);
    for (int32 Y = 0; Y < Out.Height; ++Y)
    {
        // Source rows are Bitmap.pitch bytes apart, which can differ from the width because of
        // padding; destination rows are exactly Width apart.
        const uint8* Row = Bitmap.buffer + Y * Bitmap.pitch;
        uint8* Dest = Out.Coverage.GetData() + Y * Out.Width;
        // In a one-bit bitmap the leftmost pixel is the highest bit of its byte. X = 10 reads byte
        // 1, bit 5, and becomes 255 or 0.
        for (int32 X = 0; X < Out.Width; ++X)
        {
            // Embedded bitmaps may be one bit per pixel.
            Dest[X] = Bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? ((Row[X >> 3] >> (7 - (X & 7))) & 1 ? 255 : 0) : Row[X];
        }
    }
}
} // namespace

struct FGlyphRaster::FState
{
    FT_Library Library = nullptr;
    // A null face marks a file that failed to open, so it is reported once.
    TMap<FString, TUniquePtr<FFace>> Faces;

    ~FState()
    {
        // Faces must close before the library does. Left to the member destructors, they would be
        // closed after FT_Done_FreeType had already destroyed them.
        Faces.Empty();
        if (Library)
        {
            FT_Done_FreeType(Library);
        }
    }

    // Null for a pixel size outside 1..512 as for a file that will not open.
    FFace* OpenFace(const FString& File, int32 PixelSize)
    {
        constexpr int32 MaxPixelSize = 512;
        return PixelSize >= 1 && PixelSize <= MaxPixelSize ? FindFace(File) : nullptr;
    }

    FFace* FindFace(const FString& File)
    {
        if (File.IsEmpty())
        {
            return nullptr;
        }
        if (TUniquePtr<FFace>* Found = Faces.Find(File))
        {
            return Found->Get();
        }
        // The null entry goes in before anything can fail, so both early returns below leave the
        // marker behind and later calls stop at the lookup above.
        TUniquePtr<FFace>& Entry = Faces.Add(File, nullptr);
        if (!Library && FT_Init_FreeType(&Library) != 0)
        {
            Library = nullptr;
            UE_LOG(LogFont, Error, TEXT("font: FreeType failed to start"));
            return nullptr;
        }
        FT_Face Face = nullptr;
        if (const FT_Error Error = FT_New_Face(Library, ToUtf8(File).c_str(), 0, &Face))
        {
            UE_LOG(LogFont, Warning, TEXT("font: cannot open %s (FreeType error %d)"), *File, int32(Error));
            return nullptr;
        }
        Entry = MakeUnique<FFace>();
        Entry->Face = Face;
        return Entry.Get();
    }
};

FGlyphRaster::FGlyphRaster() : State(MakeUnique<FState>()) {}
// Defined here, where FState is complete, because TUniquePtr needs the full type to delete it.
FGlyphRaster::~FGlyphRaster() = default;

FGlyphRaster& FGlyphRaster::Get()
{
    static FGlyphRaster Instance;
    return Instance;
}

FString FGlyphRaster::ResolveFontFile(const FSlateFontInfo& Font)
{
    FString File;
    if (const FCompositeFont* Composite = Font.GetCompositeFont())
    {
        const TArray<FTypefaceEntry>& Entries = Composite->DefaultTypeface.Fonts;
        const FTypefaceEntry* Entry = Composite->DefaultTypeface.ZE_FindFont(Font.TypefaceFontName);
        // An unknown typeface name falls back to the first entry. A composite font with no entries
        // resolves to nothing; FontObject is not then tried as a UFontFace.
        if (!Entry && Entries.Num() > 0)
        {
            Entry = &Entries[0];
        }
        if (Entry)
        {
            File = Entry->Font.GetFontFilename();
        }
    }
    else if (const UFontFace* Face = Cast<UFontFace>(Font.FontObject))
    {
        File = Face->ZE_GetFontFilePath();
    }
    return !File.IsEmpty() && FPaths::FileExists(File) ? File : FString();
}

bool FGlyphRaster::GetLineMetrics(const FString& FontFile, int32 PixelSize, int32& OutAscender, int32& OutDescender)
{
    FFace* Face = State->OpenFace(FontFile, PixelSize);
    if (!Face || !Face->SetPixelSize(PixelSize))
    {
        return false;
    }
    // 26.6 fixed point; round outward so the line box holds every glyph.
    const FT_Size_Metrics& Metrics = Face->Face->size->metrics;
    // Units are 1/64 pixel, so adding 63 before the shift rounds up: 950 (about 14.8 pixels) gives
    // 1013 >> 6 = 15.
    OutAscender = int32((Metrics.ascender + 63) >> 6);
    // FreeType gives the descender as negative below the baseline, so it is negated first: -200
    // becomes 263 >> 6 = 4.
    OutDescender = int32((-Metrics.descender + 63) >> 6);
    return true;
}

const FGlyphMask* FGlyphRaster::GetGlyph(const FString& FontFile, TCHAR Ch, int32 PixelSize)
{
    FFace* Face = State->OpenFace(FontFile, PixelSize);
    if (!Face)
    {
        return nullptr;
    }
    // The size sits above the low 16 bits, which hold the character. Size 24 with 'A' (65) gives
    // 24 * 65536 + 65 = 1572929.
    const uint64 Key = (uint64(PixelSize) << 16) | uint64(Ch);
    if (const TUniquePtr<FGlyphMask>* Found = Face->Glyphs.Find(Key))
    {
        return Found->Get();
    }
    if (!Face->SetPixelSize(PixelSize))
    {
        return nullptr;
    }
    FT_UInt Index = FT_Get_Char_Index(Face->Face, FT_ULong(Ch));
    // FreeType returns index 0 for a character the face lacks. The fallback letter is tried first,
    // then '?'; if that is missing too, index 0 stays and the face's own missing-glyph shape is
    // drawn.
    if (Index == 0)
    {
        if (const TCHAR Fallback = GetGlyphFallback(Ch))
        {
            Index = FT_Get_Char_Index(Face->Face, FT_ULong(Fallback));
        }
    }
    if (Index == 0)
    {
        Index = FT_Get_Char_Index(Face->Face, FT_ULong('?'));
    }
    TUniquePtr<FGlyphMask> Mask = MakeUnique<FGlyphMask>();
    // A glyph that will not load stays an empty mask rather than being retried every frame.
    if (FT_Load_Glyph(Face->Face, Index, FT_LOAD_RENDER) == 0)
    {
        // The slot belongs to the face and the next load overwrites it, so the pixels are copied
        // out.
        const FT_GlyphSlot Slot = Face->Face->glyph;
        CopyBitmap(Slot->bitmap, *Mask);
        Mask->Left = Slot->bitmap_left;
        Mask->Top = Slot->bitmap_top;
    }
    // Stored under the character asked for, not its substitute, so the fallback search runs once
    // per character and size.
    return Face->Glyphs.Add(Key, MoveTemp(Mask)).Get();
}

// Destroys the old state, and with it every mask GetGlyph handed out, so callers must drop those
// pointers first. FreeType starts again with the next file opened.
void FGlyphRaster::Reset()
{
    State = MakeUnique<FState>();
}

TCHAR GetGlyphFallback(TCHAR Ch)
{
    struct FRange
    {
        TCHAR First;
        TCHAR Last;
        TCHAR Fallback;
    };
    static constexpr FRange Ranges[] = {
        {u'\u00A0', u'\u00A0', u' '}, {u'\u00AB', u'\u00AB', u'<'}, {u'\u00BB', u'\u00BB', u'>'},  {u'\u00C0', u'\u00C6', u'A'},
        {u'\u00C7', u'\u00C7', u'C'}, {u'\u00C8', u'\u00CB', u'E'}, {u'\u00CC', u'\u00CF', u'I'},  {u'\u00D1', u'\u00D1', u'N'},
        {u'\u00D2', u'\u00D6', u'O'}, {u'\u00D8', u'\u00D8', u'O'}, {u'\u00D9', u'\u00DC', u'U'},  {u'\u00DD', u'\u00DD', u'Y'},
        {u'\u00E0', u'\u00E6', u'a'}, {u'\u00E7', u'\u00E7', u'c'}, {u'\u00E8', u'\u00EB', u'e'},  {u'\u00EC', u'\u00EF', u'i'},
        {u'\u00F1', u'\u00F1', u'n'}, {u'\u00F2', u'\u00F6', u'o'}, {u'\u00F8', u'\u00F8', u'o'},  {u'\u00F9', u'\u00FC', u'u'},
        {u'\u00FD', u'\u00FD', u'y'}, {u'\u00FF', u'\u00FF', u'y'}, {u'\u0152', u'\u0152', u'O'},  {u'\u0153', u'\u0153', u'o'},
        {u'\u0178', u'\u0178', u'Y'}, {u'\u2013', u'\u2014', u'-'}, {u'\u2018', u'\u2019', u'\''}, {u'\u201C', u'\u201D', u'"'},
        {u'\u202F', u'\u202F', u' '},
    };
    // Both ends of a range are included and no ranges overlap, so their order does not matter.
    // U+00C9 falls in U+00C8 to U+00CB and gives 'E'; U+00D7 lies between two ranges and gives 0.
    for (const FRange& Range : Ranges)
    {
        if (Ch >= Range.First && Ch <= Range.Last)
        {
            return Range.Fallback;
        }
    }
    return 0;
}

// Each covered pixel stamps a disc of its own value into a larger mask. A radius of 0 or less, or
// an empty mask, returns the input unchanged.
FGlyphMask DilateMask(const FGlyphMask& Mask, int32 Radius)
{
    if (Radius <= 0 || Mask.Width <= 0 || Mask.Height <= 0)
    {
        return Mask;
    }
    FGlyphMask Out;
    // Room for the disc on both sides: a 10 by 12 mask with radius 2 becomes 14 by 16. Top grows
    // while Left shrinks because Top is measured upwards from the baseline.
    Out.Width = Mask.Width + 2 * Radius;
    Out.Height = Mask.Height + 2 * Radius;
    Out.Left = Mask.Left - Radius;
    Out.Top = Mask.Top + Radius;
    Out.Coverage.SetNumZeroed(Out.Width * Out.Height);

    // Half-width of the disc on each row, so each covered pixel stamps the disc row by row.
    TArray<int32> Span;
    Span.SetNumZeroed(2 * Radius + 1);
    for (int32 Dy = -Radius; Dy <= Radius; ++Dy)
    {
        int32 S = 0;
        // Finds the largest S with S * S + Dy * Dy within Radius squared. Radius 2 gives spans 0,
        // 1, 2, 1, 0 for Dy from -2 to 2.
        while ((S + 1) * (S + 1) + Dy * Dy <= Radius * Radius)
        {
            ++S;
        }
        Span[Dy + Radius] = S;
    }

    for (int32 Y = 0; Y < Mask.Height; ++Y)
    {
        for (int32 X = 0; X < Mask.Width; ++X)
        {
            const uint8 Value = Mask.Coverage[Y * Mask.Width + X];
            if (Value == 0)
            {
                continue;
            }
            for (int32 Dy = -Radius; Dy <= Radius; ++Dy)
            {
                const int32 S = Span[Dy + Radius];
                // Points at the disc's centre column, so Dx may be negative. The border of Radius
                // pixels on each side keeps every write inside Out, so no clipping is needed.
                uint8* Row = Out.Coverage.GetData() + (Y + Radius + Dy) * Out.Width + X + Radius;
                for (int32 Dx = -S; Dx <= S; ++Dx)
                {
                    // Overlapping discs keep the strongest coverage instead of adding up, so the
                    // sum cannot overflow a byte and the order of pixels makes no difference.
                    Row[Dx] = std::max(Row[Dx], Value);
                }
            }
        }
    }
    return Out;
}
} // namespace ZE
