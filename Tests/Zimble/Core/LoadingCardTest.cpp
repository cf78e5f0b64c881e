/*
 * Tests SZMLoadingScreen by itself, without the subsystem that shows it. The fixture stops frames
 * from moving the clock, so time passes only where a test advances it. A test makes a card, paints
 * it into an element list and then checks its timing, the recorded elements or the pixels a
 * software renderer draws from them. A card's elapsed time starts at its first paint, so a test
 * that needs a certain moment must paint, advance and, to see the result, paint again.
 */
#include "Core/PlatformTime.h"
#include "Core/SZMLoadingScreen.h"
#include "Render/GlyphRaster.h"
#include "Render/SoftwareRenderer.h"
#include "Shared/ShapePainter.h"
#include "Testing/EngineTest.h"
#include "UI/UITestHooks.h"

namespace
{
const FVector2D CardSize(1920.0, 1080.0);

class LoadingCard : public ZE::FEngineTest
{
protected:
    void ConfigureEngine(ZE::FEngineFixtureOptions& Options) override { Options.bAdvanceClockWithFrames = false; }

    static TSharedRef<SZMLoadingScreen> Make(uint8 Mode, float Fade = 0.6f, float Hold = 0.f, const TCHAR* Tip = TEXT("Astuce"))
    {
        return SNew(SZMLoadingScreen).Mode(Mode).FadeTime(Fade).HoldTime(Hold).Tip(FText::FromString(Tip));
    }

    static FSlateWindowElementList Paint(const TSharedRef<SZMLoadingScreen>& Card)
    {
        FSlateWindowElementList Elements;
        ZE::FUITestHooks::PaintWidget(Card, CardSize, Elements);
        return Elements;
    }

    static int32 Count(const FSlateWindowElementList& Elements, EElementType Type, int32 Layer)
    {
        return Elements.ZE_Find(nullptr, Type, Layer).Num();
    }
};
} // namespace

TEST_F(LoadingCard, TimesAreFlooredAndOnlyAPaintedWipeFinishes)
{
    // Fade time has a floor of 0.05 s, so 0.01 is raised while 0.6 passes through; a negative hold
    // becomes 0.
    EXPECT_FLOAT_EQ(Make(0, 0.01f)->GetFadeTime(), 0.05f);
    EXPECT_FLOAT_EQ(Make(0, 0.6f)->GetFadeTime(), 0.6f);
    EXPECT_FLOAT_EQ(Make(2, 0.7f, -1.f)->GetHoldTime(), 0.f);
    EXPECT_FLOAT_EQ(Make(2, 0.7f, 0.5f)->GetHoldTime(), 0.5f);

    const TSharedRef<SZMLoadingScreen> WipeIn = Make(SZMLoadingScreen::ModeWipeIn);
    const TSharedRef<SZMLoadingScreen> Loading = Make(SZMLoadingScreen::ModeLoading);
    // These five seconds pass before any paint and must not count, or the wipe would be over
    // before it was ever seen.
    ZE::FClockHooks::Advance(5.0);
    EXPECT_FALSE(WipeIn->IsFinished()) << "never painted";
    EXPECT_EQ(WipeIn->GetElapsed(), 0.0);
    Paint(WipeIn);
    Paint(Loading);
    // 0.59 s falls just short of the 0.6 s fade, and the further 0.011 s brings the total to 0.601
    // s, just past it.
    ZE::FClockHooks::Advance(0.59);
    EXPECT_FALSE(WipeIn->IsFinished());
    ZE::FClockHooks::Advance(0.011);
    EXPECT_TRUE(WipeIn->IsFinished());
    ZE::FClockHooks::Advance(100.0);
    EXPECT_FALSE(Loading->IsFinished()) << "the loading card never finishes";
}

TEST_F(LoadingCard, EachModeRecordsOneShapeElementWithTheTextsALayerAbove)
{
    struct FCase
    {
        const char* Name;
        uint8 Mode;
        float Hold;
        double SecondsAfterFirstPaint;
        bool bTexts;
    };
    // The last wipe-out case is past its whole run: 0.5 s hold plus 0.7 s fade is 1.2 s, and it
    // paints at 1.3 s.
    const FCase Cases[] = {
        {"loading", SZMLoadingScreen::ModeLoading, 0.f, 0.0, true},
        {"wipe-in at its start: the card alone", SZMLoadingScreen::ModeWipeIn, 0.f, 0.0, false},
        {"wipe-in near its end", SZMLoadingScreen::ModeWipeIn, 0.f, 0.55, true},
        {"wipe-out in its hold", SZMLoadingScreen::ModeWipeOut, 0.5f, 0.2, true},
        {"wipe-out at its end", SZMLoadingScreen::ModeWipeOut, 0.5f, 1.3, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const TSharedRef<SZMLoadingScreen> Card = Make(Case.Mode, Case.Mode == SZMLoadingScreen::ModeWipeOut ? 0.7f : 0.6f, Case.Hold);
        // This paint only starts the card's time; without it the advance would leave the card at
        // zero. The second paint yields the elements under test.
        Paint(Card);
        ZE::FClockHooks::Advance(Case.SecondsAfterFirstPaint);
        const FSlateWindowElementList Elements = Paint(Card);
        EXPECT_EQ(Count(Elements, EElementType::ET_CustomVerts, 0), 1);
        // Searching without a layer as well proves that no second shape batch sits on another
        // layer.
        EXPECT_EQ(Elements.ZE_Find(nullptr, EElementType::ET_CustomVerts).Num(), 1) << "one batch per paint";
        const TArray<const FSlateDrawElement*> Texts = Elements.ZE_Find(nullptr, EElementType::ET_Text);
        if (!Case.bTexts)
        {
            EXPECT_TRUE(Texts.IsEmpty());
            continue;
        }
        const double T = FMath::Fmod(FPlatformTime::Seconds(), 3600.0);
        // The dots step 2.5 times a second through 0 to 3. At T = 1.0, floor(2.5) % 4 gives 2
        // dots, so 10 letters, 2 dots and the tip make 13 texts; at T = 1.6 the count wraps to 0
        // and leaves 11. The clock must not move between the paint and this line.
        const int32 Dots = FMath::FloorToInt(2.5f * float(T)) % 4;
        ASSERT_EQ(Texts.Num(), 10 + Dots + 1);
        FString Title;
        for (int32 Index = 0; Index < 10; ++Index)
        {
            EXPECT_EQ(Texts[Index]->GetLayer(), 1);
            Title += Texts[Index]->Text;
        }
        EXPECT_TRUE(Title.Equals(TEXT("CHARGEMENT")));
        EXPECT_TRUE(Texts.Last()->Text.Equals(TEXT("Astuce")));
        EXPECT_EQ(Texts.Last()->GetLayer(), 1);
    }
}

TEST_F(LoadingCard, TheLoadingCardRendersItsGradientAndATitleOfGlyphs)
{
    const TSharedRef<SZMLoadingScreen> Card = Make(SZMLoadingScreen::ModeLoading);
    const FSlateWindowElementList Elements = Paint(Card);
    ZE::FSoftwareRenderer Renderer(FIntPoint(1920, 1080));
    Renderer.Clear(FLinearColor::Black);
    Renderer.DrawElements(Elements);

    // The vertex colours went out as sRGB and come back linear: the gradient's own ends.
    auto ExpectNear = [&](int32 X, int32 Y, const FLinearColor& Expected, const char* Where)
    {
        const FLinearColor Pixel = Renderer.GetPixel(X, Y);
        // A faint drifting stripe may lie over the corner.
        EXPECT_NEAR(Pixel.R, Expected.R, 0.07f) << Where;
        EXPECT_NEAR(Pixel.G, Expected.G, 0.07f) << Where;
        EXPECT_NEAR(Pixel.B, Expected.B, 0.07f) << Where;
    };
    // Y grows downwards, so 1078 is near the bottom edge; both samples sit one pixel inside the
    // 1920 by 1080 card.
    ExpectNear(1, 1078, GetUiGradientColor(0.f), "bottom-left, deep blue");
    ExpectNear(1918, 1, GetUiGradientColor(1.f), "top-right, teal");

    const TArray<const FSlateDrawElement*> Texts = Elements.ZE_Find(nullptr, EElementType::ET_Text);
    ASSERT_FALSE(Texts.IsEmpty());
    const FSlateDrawElement& Letter = *Texts[0];
    ASSERT_TRUE(Letter.Text.Equals(TEXT("C")));
    EXPECT_TRUE(ZE::FGlyphRaster::ResolveFontFile(Letter.Font).EndsWith(TEXT("Px_IBM_CGA-2y.ttf"))) << "the title font's face";
    const FSlateRect Bounds = Letter.ZE_GetBounds();
    int32 White = 0;
    int32 Total = 0;
    // Rounding outwards takes in pixels the bounds cover only in part.
    for (int32 Y = FMath::FloorToInt(Bounds.Top); Y < FMath::CeilToInt(Bounds.Bottom); ++Y)
    {
        for (int32 X = FMath::FloorToInt(Bounds.Left); X < FMath::CeilToInt(Bounds.Right); ++X)
        {
            const FLinearColor Pixel = Renderer.GetPixel(X, Y);
            White += Pixel.R > 0.9f && Pixel.G > 0.9f && Pixel.B > 0.9f ? 1 : 0;
            ++Total;
        }
    }
    // For bounds of 10000 pixels, more than 500 and fewer than 5000 must be near white.
    EXPECT_GT(White, Total / 20) << "the letter shows";
    EXPECT_LT(White, Total / 2) << "as a glyph's strokes, not a block";
}
