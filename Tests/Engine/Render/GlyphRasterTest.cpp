/*
 * Checks the raster that turns a font file, a character and a pixel size into a coverage mask, and
 * the helpers around it: fallback characters, resolving a font description to a file, and growing
 * a mask into an outline. Most tests fetch masks of a shipped pixel font from the process-wide
 * raster and compare their boxes and bytes. Those masks belong to the raster's cache, so their
 * pointers must not be kept across a Reset. Coverage is stored row by row, one byte per pixel,
 * with Top counted upwards from the baseline.
 */
#include "Render/GlyphRaster.h"
#include "Core/Logging.h"
#include "Core/Paths.h"
#include "Core/StringConv.h"
#include "Testing/EngineTest.h"
#include "UI/FontFace.h"
#include "UI/SlateTypes.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Fonts are read straight from the source tree, because most tests here run without an engine to
// find content for them.
FString FontsDir()
{
    return FPaths::Combine(FString(ZIMBLE_SOURCE_DIR), TEXT("Content/00-Zimble/03-Assets/UI/Fonts"));
}

FString FontFile(const TCHAR* Name)
{
    return FPaths::Combine(FontsDir(), Name);
}

// Any non-zero byte counts, so a faint grey pixel is covered as much as a full one.
int32 CoveredPixels(const ZE::FGlyphMask& Mask)
{
    return int32(std::count_if(Mask.Coverage.begin(), Mask.Coverage.end(), [](uint8 V) { return V != 0; }));
}

// Placement is compared as well as pixels: the same shape at another offset is a different mask.
bool SameMask(const ZE::FGlyphMask& A, const ZE::FGlyphMask& B)
{
    return A.Width == B.Width && A.Height == B.Height && A.Left == B.Left && A.Top == B.Top && A.Coverage == B.Coverage;
}

// The raster is a process-wide cache; each test starts and ends with it empty.
class GlyphRaster : public ::testing::Test
{
protected:
    void SetUp() override { ZE::FGlyphRaster::Get().Reset(); }
    void TearDown() override { ZE::FGlyphRaster::Get().Reset(); }

    // Gives null when the raster cannot draw the request, such as a size out of range.
    const ZE::FGlyphMask* Glyph(TCHAR Ch, int32 Size = 16) { return ZE::FGlyphRaster::Get().GetGlyph(Vga, Ch, Size); }

    const FString Vga = FontFile(TEXT("Px_IBM_VGA8.ttf"));
};

TEST_F(GlyphRaster, LetterHasAPlausibleBoxAndSpaceHasNoCoverage)
{
    const ZE::FGlyphMask* A = Glyph(TEXT('A'));
    ASSERT_NE(A, nullptr);
    EXPECT_GE(A->Width, 1);
    EXPECT_LE(A->Width, 16);
    EXPECT_GE(A->Height, 1);
    EXPECT_LE(A->Height, 16);
    EXPECT_GE(A->Left, 0);
    // Top is the height of the box's upper edge above the baseline, so at least half the box must
    // lie above it: a box 10 high needs a Top of 5 or more.
    EXPECT_GE(A->Top, A->Height / 2) << "a capital stands on the baseline";
    EXPECT_EQ(A->Coverage.Num(), A->Width * A->Height);
    EXPECT_GT(CoveredPixels(*A), 0);

    // A blank is a successful result with no ink. Null is kept for failure, so callers can tell
    // the two apart.
    const ZE::FGlyphMask* Space = Glyph(TEXT(' '));
    ASSERT_NE(Space, nullptr);
    EXPECT_EQ(CoveredPixels(*Space), 0);
}

TEST_F(GlyphRaster, LineMetricsFillTheFontsCell)
{
    int32 Ascender = 0, Descender = 0;
    ASSERT_TRUE(ZE::FGlyphRaster::Get().GetLineMetrics(Vga, 16, Ascender, Descender));
    EXPECT_GT(Ascender, 0);
    EXPECT_GE(Descender, 0);
    // Descender is a positive distance below the baseline, so the two add up to the whole line
    // height of 16.
    EXPECT_EQ(Ascender + Descender, 16);
}

// The pixel fonts must stay crisp: twice the design size is every pixel doubled, with no grey.
TEST_F(GlyphRaster, PixelFontDoublesCleanlyAtTwiceItsDesignSize)
{
    // Besides a capital, the samples include a letter with a descender, a symbol and an accented
    // letter, so offsets below the baseline and high above it are doubled too.
    for (const TCHAR Ch : {TEXT('A'), TEXT('g'), TEXT('%'), TEXT('\u00E9')})
    {
        const ZE::FGlyphMask* Small = Glyph(Ch, 16);
        const ZE::FGlyphMask* Big = Glyph(Ch, 32);
        ASSERT_TRUE(Small && Big);
        ASSERT_EQ(Big->Width, 2 * Small->Width);
        ASSERT_EQ(Big->Height, 2 * Small->Height);
        EXPECT_EQ(Big->Left, 2 * Small->Left);
        EXPECT_EQ(Big->Top, 2 * Small->Top);
        for (int32 Y = 0; Y < Big->Height; ++Y)
        {
            for (int32 X = 0; X < Big->Width; ++X)
            {
                const uint8 V = Big->Coverage[Y * Big->Width + X];
                ASSERT_TRUE(V == 0 || V == 255) << "grey at " << X << "," << Y;
                // Halving both coordinates finds the source pixel: (5, 3) in the big mask comes
                // from (2, 1) in the small one, so each small pixel fills a 2 x 2 block.
                ASSERT_EQ(V, Small->Coverage[(Y / 2) * Small->Width + X / 2]) << X << "," << Y;
            }
        }
    }
}

TEST_F(GlyphRaster, GlyphsAreCachedAndStayPut)
{
    const ZE::FGlyphMask* A = Glyph(TEXT('A'));
    ASSERT_NE(A, nullptr);
    // A copy of the contents, because an unchanged pointer alone would not show that the bytes
    // behind it were left alone.
    const ZE::FGlyphMask Copy = *A;
    // Three sizes of 352 characters make 1056 lookups while A is held, so the cache grows around
    // an entry that must neither move nor change.
    for (int32 Size : {12, 16, 24})
    {
        for (TCHAR Ch = 0x20; Ch < 0x180; ++Ch)
        {
            Glyph(Ch, Size);
        }
    }
    EXPECT_EQ(Glyph(TEXT('A')), A);
    EXPECT_TRUE(SameMask(*A, Copy));
    // The size is part of what identifies an entry, so the same letter at 24 is another mask.
    EXPECT_NE(Glyph(TEXT('A'), 24), A);
}

TEST(GlyphFallback, MapsFrenchLettersAndPunctuationToPlainOnes)
{
    // From lists all the characters that share one fallback, and the inner loop walks them up to
    // the terminator. Ligatures give their first letter, so U+0152 becomes O.
    const struct
    {
        const TCHAR* From;
        TCHAR To;
    } Cases[] = {
        {TEXT("\u00C0\u00C2\u00C4\u00C6"), TEXT('A')},
        {TEXT("\u00E0\u00E2\u00E4\u00E6"), TEXT('a')},
        {TEXT("\u00C7"), TEXT('C')},
        {TEXT("\u00E7"), TEXT('c')},
        {TEXT("\u00C9\u00C8\u00CA\u00CB"), TEXT('E')},
        {TEXT("\u00E9\u00E8\u00EA\u00EB"), TEXT('e')},
        {TEXT("\u00CE\u00CF"), TEXT('I')},
        {TEXT("\u00EE\u00EF"), TEXT('i')},
        {TEXT("\u00D4\u00D6\u0152"), TEXT('O')},
        {TEXT("\u00F4\u00F6\u0153"), TEXT('o')},
        {TEXT("\u00D9\u00DB\u00DC"), TEXT('U')},
        {TEXT("\u00F9\u00FB\u00FC"), TEXT('u')},
        {TEXT("\u0178"), TEXT('Y')},
        {TEXT("\u00FF"), TEXT('y')},
        {TEXT("\u00AB"), TEXT('<')},
        {TEXT("\u00BB"), TEXT('>')},
        {TEXT("\u2019"), TEXT('\'')},
        {TEXT("\u00A0\u202F"), TEXT(' ')},
    };
    for (const auto& Case : Cases)
    {
        for (const TCHAR* Ch = Case.From; *Ch; ++Ch)
        {
            EXPECT_EQ(ZE::GetGlyphFallback(*Ch), Case.To) << "U+" << std::hex << int(*Ch);
        }
    }
    // Zero means there is no plain substitute. The multiplication and division signs sit among the
    // accented letters in Latin-1 and must not be taken for them.
    for (const TCHAR Plain : {TEXT('A'), TEXT('z'), TEXT('?'), TEXT('\u00D7'), TEXT('\u00F7'), TEXT('\u4E00')})
    {
        EXPECT_EQ(ZE::GetGlyphFallback(Plain), 0) << "U+" << std::hex << int(Plain);
    }
}

// The shipped faces hold every French letter; the narrow no-break space and CJK are what they lack.
TEST_F(GlyphRaster, MissingCharactersFallBackToAPlainOneThenToQuestionMark)
{
    // First step of the chain: the face lacks U+202F, GetGlyphFallback gives a space, and the
    // space's mask is what comes back.
    const ZE::FGlyphMask* Narrow = Glyph(TEXT('\u202F'));
    ASSERT_NE(Narrow, nullptr);
    EXPECT_TRUE(SameMask(*Narrow, *Glyph(TEXT(' '))));

    // Second step: this character has no fallback of its own, so the question mark stands in and
    // the caller still gets a mask.
    const ZE::FGlyphMask* Han = Glyph(TEXT('\u4E00'));
    ASSERT_NE(Han, nullptr);
    EXPECT_TRUE(SameMask(*Han, *Glyph(TEXT('?'))));

    // A letter the face has is its own glyph, not the fallback's.
    EXPECT_FALSE(SameMask(*Glyph(TEXT('\u00C9')), *Glyph(TEXT('E'))));
}

TEST_F(GlyphRaster, UnknownFileYieldsNothingAndIsReportedOnceUntilReset)
{
    const FString Missing = FontFile(TEXT("NoSuchFont.ttf"));
    ZE::FLogCapture Log(true);
    int32 Ascender = 0, Descender = 0;
    EXPECT_EQ(ZE::FGlyphRaster::Get().GetGlyph(Missing, TEXT('A'), 16), nullptr);
    // Another character and the metrics hit the same missing file, yet the count stays at 1: the
    // failure is remembered per file, not per glyph.
    EXPECT_EQ(ZE::FGlyphRaster::Get().GetGlyph(Missing, TEXT('B'), 16), nullptr);
    EXPECT_FALSE(ZE::FGlyphRaster::Get().GetLineMetrics(Missing, 16, Ascender, Descender));
    EXPECT_EQ(Log.NumWarningsOrWorse(), 1);
    EXPECT_TRUE(Log.Contains(TEXT("NoSuchFont.ttf")));

    // Reset forgets failures along with glyphs, so the next lookup tries the file again and logs a
    // second warning.
    ZE::FGlyphRaster::Get().Reset();
    EXPECT_EQ(ZE::FGlyphRaster::Get().GetGlyph(Missing, TEXT('A'), 16), nullptr);
    EXPECT_EQ(Log.NumWarningsOrWorse(), 2);

    EXPECT_EQ(ZE::FGlyphRaster::Get().GetGlyph(FString(), TEXT('A'), 16), nullptr);
}

TEST_F(GlyphRaster, PixelSizeMustBeWithinRange)
{
    // Both limits are inclusive: 1 and 512 draw, 0 and 513 do not. Glyphs and line metrics must
    // agree on the range.
    const struct
    {
        int32 Size;
        bool bDrawn;
    } Cases[] = {{-1, false}, {0, false}, {1, true}, {512, true}, {513, false}};
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(Glyph(TEXT('A'), Case.Size) != nullptr, Case.bDrawn) << Case.Size;
        int32 Ascender = 0, Descender = 0;
        EXPECT_EQ(ZE::FGlyphRaster::Get().GetLineMetrics(Vga, Case.Size, Ascender, Descender), Case.bDrawn) << Case.Size;
    }
}

using GlyphFontFile = ZE::FEngineTest;

// Uses the engine fixture, since the test loads a content asset and creates font objects. A case
// passes when the resolver picks the expected file, or an empty path where no usable file exists.
TEST_F(GlyphFontFile, ResolvesTheNamedTypefaceElseTheFirst)
{
    const FString Vga = FontFile(TEXT("Px_IBM_VGA8.ttf"));
    const FString Cga = FontFile(TEXT("Px_IBM_CGA.ttf"));
    // The regular face comes from its content asset, so its file is found beside the asset.
    const UFontFace* RegularFace =
        LoadObject<UFontFace>(nullptr, TEXT("/Game/00-Zimble/03-Assets/UI/Fonts/FF_PixelifySans_Regular.FF_PixelifySans_Regular"));
    ASSERT_NE(RegularFace, nullptr);

    // One entry refers to a face asset and the other to a file path, so both kinds are resolved.
    // Regular is added first, which makes it the answer for an unknown or missing name.
    TSharedRef<FStandaloneCompositeFont> Family = MakeShared<FStandaloneCompositeFont>();
    Family->DefaultTypeface.Fonts.Emplace(FName(TEXT("Regular")), RegularFace);
    Family->DefaultTypeface.Fonts.Emplace(FName(TEXT("Bold")), Cga);
    // Broken names a file that does not exist and Empty has no entries at all. Both must give an
    // empty path, not some other font.
    TSharedRef<FStandaloneCompositeFont> Broken = MakeShared<FStandaloneCompositeFont>(FName(TEXT("Regular")), FontFile(TEXT("Gone.ttf")));
    TSharedRef<FStandaloneCompositeFont> Empty = MakeShared<FStandaloneCompositeFont>();

    UFont* FontAsset = NewObject<UFont>(GetTransientPackage());
    FontAsset->CompositeFont = *Family;
    // A face can also be used directly, without a family around it; only its source file name
    // matters here.
    UFontFace* LooseFace = NewObject<UFontFace>(GetTransientPackage());
    LooseFace->SourceFilename = Cga;

    const struct
    {
        const char* Label;
        FSlateFontInfo Font;
        FString Expected;
    } Cases[] = {
        {"named entry", FSlateFontInfo(TSharedPtr<const FCompositeFont>(Family), 16.f, FName(TEXT("Bold"))), Cga},
        {"asset entry", FSlateFontInfo(TSharedPtr<const FCompositeFont>(Family), 16.f, FName(TEXT("Regular"))), Vga},
        {"unknown name", FSlateFontInfo(TSharedPtr<const FCompositeFont>(Family), 16.f, FName(TEXT("Italic"))), Vga},
        {"no name", FSlateFontInfo(TSharedPtr<const FCompositeFont>(Family), 16.f), Vga},
        {"font asset", FSlateFontInfo(FontAsset, 16.f, FName(TEXT("Bold"))), Cga},
        {"face asset", FSlateFontInfo(LooseFace, 16.f), Cga},
        {"missing file", FSlateFontInfo(TSharedPtr<const FCompositeFont>(Broken), 16.f), FString()},
        {"empty family", FSlateFontInfo(TSharedPtr<const FCompositeFont>(Empty), 16.f), FString()},
        {"legacy name only", FSlateFontInfo(TEXT("Roboto"), 16.f), FString()},
    };
    for (const auto& Case : Cases)
    {
        const FString File = ZE::FGlyphRaster::ResolveFontFile(Case.Font);
        // Only file names are compared, as the asset route may spell the folder differently from
        // FontFile.
        EXPECT_EQ(FPaths::GetCleanFilename(File), FPaths::GetCleanFilename(Case.Expected)) << Case.Label << ": " << ZE::ToUtf8(File);
        // A path ending in a folder also has an empty file name, so emptiness is checked on the
        // whole path.
        EXPECT_EQ(File.IsEmpty(), Case.Expected.IsEmpty()) << Case.Label;
    }
}

TEST(GlyphDilate, GrowsByADiscAndKeepsTheShapeInside)
{
    // A single pixel of 200 in the middle of a 3 x 3 mask, which makes the shape of the growth
    // easy to see.
    ZE::FGlyphMask Dot;
    Dot.Width = 3;
    Dot.Height = 3;
    Dot.Left = 1;
    Dot.Top = 5;
    Dot.Coverage = {0, 0, 0, 0, 200, 0, 0, 0, 0};

    // Radius 1 adds a pixel on every side: 3 becomes 5, Left goes from 1 to 0, and Top from 5 to 6
    // because it counts upwards.
    const ZE::FGlyphMask Grown = ZE::DilateMask(Dot, 1);
    EXPECT_EQ(Grown.Width, 5);
    EXPECT_EQ(Grown.Height, 5);
    EXPECT_EQ(Grown.Left, 0);
    EXPECT_EQ(Grown.Top, 6);
    // The four direct neighbours are reached, but the diagonal ones are about 1.41 away and stay
    // empty. Grown pixels take the source's 200 instead of full coverage.
    const TArray<uint8> Expected = {
        0, 0,   0,   0,   0, //
        0, 0,   200, 0,   0, //
        0, 200, 200, 200, 0, //
        0, 0,   200, 0,   0, //
        0, 0,   0,   0,   0, //
    };
    EXPECT_EQ(Grown.Coverage, Expected);

    // Radius 0 changes nothing, and an empty mask stays empty instead of growing into a blank 4 x
    // 4 box.
    EXPECT_TRUE(SameMask(ZE::DilateMask(Dot, 0), Dot));
    EXPECT_TRUE(SameMask(ZE::DilateMask(ZE::FGlyphMask(), 2), ZE::FGlyphMask()));
}

TEST_F(GlyphRaster, DilatedLetterCoversTheLetter)
{
    const ZE::FGlyphMask& A = *Glyph(TEXT('A'));
    const int32 Radius = 2;
    const ZE::FGlyphMask Outline = ZE::DilateMask(A, Radius);
    ASSERT_EQ(Outline.Width, A.Width + 2 * Radius);
    ASSERT_EQ(Outline.Height, A.Height + 2 * Radius);
    EXPECT_EQ(Outline.Left, A.Left - Radius);
    EXPECT_EQ(Outline.Top, A.Top + Radius);
    for (int32 Y = 0; Y < A.Height; ++Y)
    {
        for (int32 X = 0; X < A.Width; ++X)
        {
            if (A.Coverage[Y * A.Width + X] == 255)
            {
                // The outline's box starts Radius pixels further left and up, so letter pixel (0,
                // 0) is found at (2, 2). Every solid pixel must stay solid there, or the letter
                // would show gaps against its outline.
                ASSERT_EQ(Outline.Coverage[(Y + Radius) * Outline.Width + X + Radius], 255) << X << "," << Y;
            }
        }
    }
    // Keeping the letter is not enough: the outline must also reach beyond it.
    EXPECT_GT(CoveredPixels(Outline), CoveredPixels(A));
}
} // namespace
