/*
 * Draws the level-change card from shapes and text, without ticking: each paint works out the
 * picture from the platform clock. The first paint sets the start time, GetProgress turns elapsed
 * time into an eased 0 to 1, and PaintCard places the slanted edge from it and returns the opacity
 * for the content. The other paint steps read that opacity from a shared FPaintFrame, so PaintCard
 * has to run first. Shapes are gathered into one batch on the given layer and text goes on the
 * layer above. Sizes are mostly multiples of a scale that is 1 at a height of 1080.
 */
#include "Core/SZMLoadingScreen.h"

#include "Core/PlatformTime.h"
#include "Menus/UiStyle.h"
#include "Shared/ShapePainter.h"
#include "UI/FontMeasure.h"

namespace
{
// Shared beyond the bands: the first three colour the confetti, the first the pill's runner and
// the fourth the tip's backing.
const FLinearColor BandColors[4] = {FLinearColor(1.0f, 0.28f, 0.58f, 1.f), FLinearColor(0.8f, 0.96f, 0.18f, 1.f),
                                    FLinearColor(0.2f, 0.95f, 0.95f, 1.f), FLinearColor(1.0f, 0.98f, 0.95f, 1.f)};
// Where each band starts past the card's edge and how wide it is, in units of the scale.
constexpr float BandOffsets[4] = {26.f, 90.f, 140.f, 190.f};
// The last band ends at 190 + 46 = 236, the number PaintCard uses to push the whole set off
// screen; changing the last offset or width means changing it there too.
constexpr float BandWidths[4] = {34.f, 22.f, 18.f, 46.f};
const FLinearColor Ink(0.1f, 0.13f, 0.55f, 1.f);

const FString& TitleWord()
{
    static const FString Word(TEXT("CHARGEMENT"));
    return Word;
}

const FString& Dot()
{
    static const FString Text(TEXT("."));
    return Text;
}

FLinearColor WithAlpha(FLinearColor Color, float Alpha)
{
    Color.A = Alpha;
    return Color;
}

// The layer's fixed metric, the same with or without a renderer.
const FSlateFontMeasure& Metric()
{
    // Built once and used for both layout and drawing, so measured widths agree between the title,
    // the tip and its backing.
    static const FSlateFontMeasure Measure;
    return Measure;
}

FVector2f MeasureText(const FString& Text, const FSlateFontInfo& Font)
{
    return FVector2f(Metric().Measure(Text, Font));
}

// Measures the one-character range from Index to Index + 1, so Index must be below the text's
// length.
FVector2f MeasureLetter(const FString& Text, int32 Index, const FSlateFontInfo& Font)
{
    return FVector2f(Metric().Measure(Text, Index, Index + 1, Font));
}

// One face of the cube: its normal and the two axes across it, in the cube's own frame (Z up).
struct FCubeFace
{
    // Corners are built as Normal ± AxisA ± AxisB, so the three must be perpendicular unit
    // vectors; the cube then spans -1 to 1 on each axis.
    FVector Normal;
    FVector AxisA;
    FVector AxisB;
    FLinearColor Color;
};

const FCubeFace CubeFaces[6] = {
    {FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1), FLinearColor(0.35f, 0.8f, 0.35f, 1.f)},
    {FVector(-1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1), FLinearColor(1.0f, 0.55f, 0.75f, 1.f)},
    {FVector(0, 1, 0), FVector(1, 0, 0), FVector(0, 0, 1), FLinearColor(0.95f, 0.75f, 0.4f, 1.f)},
    {FVector(0, -1, 0), FVector(1, 0, 0), FVector(0, 0, 1), FLinearColor(0.6f, 0.85f, 1.0f, 1.f)},
    {FVector(0, 0, 1), FVector(1, 0, 0), FVector(0, 1, 0), FLinearColor(0.95f, 0.35f, 0.2f, 1.f)},
    {FVector(0, 0, -1), FVector(1, 0, 0), FVector(0, 1, 0), FLinearColor(0.6f, 0.45f, 0.9f, 1.f)},
};

// The cube's frame seen by the viewer: X right, Y up on screen, Z toward the viewer.
struct FCubeView
{
    // The sines and cosines are worked out once here because ToView runs for each corner and grid
    // line of the cube.
    FCubeView(float YawDegrees, float PitchDegrees)
        : CosYaw(FMath::Cos(FMath::DegreesToRadians(YawDegrees))), SinYaw(FMath::Sin(FMath::DegreesToRadians(YawDegrees))),
          CosPitch(FMath::Cos(FMath::DegreesToRadians(PitchDegrees))), SinPitch(FMath::Sin(FMath::DegreesToRadians(PitchDegrees)))
    {
    }
    // Turns about the vertical by the yaw, then tilts by the pitch. With yaw 0 and pitch 26 the
    // top normal (0, 0, 1) becomes about (0, 0.90, 0.44): mostly up on screen, and partly toward
    // the viewer, so the top face is visible.
    FVector ToView(const FVector& Local) const
    {
        const double TurnedX = Local.X * CosYaw - Local.Y * SinYaw;
        const double Away = Local.X * SinYaw + Local.Y * CosYaw;
        const double Up = Local.Z * CosPitch + Away * SinPitch;
        const double Toward = Local.Z * SinPitch - Away * CosPitch;
        return FVector(TurnedX, Up, Toward);
    }
    double CosYaw, SinYaw, CosPitch, SinPitch;
};

// Scales the colour but replaces the alpha, so darkening a face does not make it more transparent.
FLinearColor Shade(const FLinearColor& Color, float Factor, float Alpha)
{
    return FLinearColor(Color.R * Factor, Color.G * Factor, Color.B * Factor, Alpha);
}
} // namespace

// Values shared by the steps of one paint. It holds a reference to the paint's geometry, so it
// must not outlive OnPaint.
struct SZMLoadingScreen::FPaintFrame
{
    FShapeBatch Batch;
    const FGeometry& Geometry;
    float W = 0.f;
    float H = 0.f;
    float S = 1.f;
    // The slant: an edge is moved right by K at the top and left by K at the bottom. At a height
    // of 1080, K is 162, so an edge leans 324 across in total.
    float K = 0.f;
    float T = 0.f;
    float Alpha = 0.f;
};

// The fade is kept at 0.05 s or more because GetProgress divides by it, and a negative hold
// becomes 0 so it cannot shorten the card's life.
void SZMLoadingScreen::Construct(const FArguments& InArgs)
{
    mode = InArgs._Mode;
    fadeTime = InArgs._FadeTime > 0.05f ? InArgs._FadeTime : 0.05f;
    holdTime = InArgs._HoldTime > 0.f ? InArgs._HoldTime : 0.f;
    tip = InArgs._Tip;
    titleFont = UiStyle::TitleFont(40, 4);
    bodyFont = UiStyle::BoldFont(26);
    SetCanTick(false);
    // With ticking off, nothing else asks for a repaint; being volatile keeps Slate from reusing a
    // cached picture, which would freeze the animation.
    ForceVolatile(true);
}

double SZMLoadingScreen::GetElapsed() const
{
    return bPainted ? FPlatformTime::Seconds() - startTime : 0.0;
}

// A wipe-out with a 0.5 s hold and a 0.7 s fade is finished 1.2 s after its first paint. Creation
// time does not count, so a card that waits to be drawn is not cut short.
bool SZMLoadingScreen::IsFinished() const
{
    return mode != ModeLoading && HasBeenPainted() && GetElapsed() >= double(holdTime) + double(fadeTime);
}

FVector2D SZMLoadingScreen::ComputeDesiredSize(float) const
{
    return FVector2D(1920.0, 1080.0);
}

// A cubic ease, slow at both ends. For a 0.5 s hold and 0.7 s fade, 0.675 s elapsed gives a ratio
// of 0.25 and a result of 4 * 0.25³ = 0.0625; at 0.85 s the ratio is 0.5 and both formulas give
// 0.5, so the halves join without a jump.
float SZMLoadingScreen::GetProgress() const
{
    if (mode == ModeLoading)
    {
        return 1.f;
    }
    // Negative during the hold, which the clamp turns into 0: the card stands still until the hold
    // is over.
    const float Ratio = FMath::Clamp((float(GetElapsed()) - holdTime) / fadeTime, 0.f, 1.f);
    if (Ratio < 0.5f)
    {
        return 4.f * Ratio * Ratio * Ratio;
    }
    const float Rest = 2.f - 2.f * Ratio;
    return 1.f - Rest * Rest * Rest / 2.f;
}

int32 SZMLoadingScreen::OnPaint(const FPaintArgs&, const FGeometry& AllottedGeometry, const FSlateRect&,
                                FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle&, bool) const
{
    // Starting the clock here and not in Construct means time spent before the card reaches the
    // screen does not eat into the wipe.
    if (!bPainted)
    {
        startTime = FPlatformTime::Seconds();
        bPainted = true;
    }
    const FVector2f Size(AllottedGeometry.GetLocalSize());
    FPaintFrame Frame{FShapeBatch(AllottedGeometry), AllottedGeometry, Size.X, Size.Y};
    Frame.S = Frame.H / 1080.f;
    Frame.K = 0.15f * Frame.H;
    // Wrapped at an hour before the cast to float, since a long uptime in seconds would leave too
    // little precision for smooth sine motion.
    Frame.T = float(FMath::Fmod(FPlatformTime::Seconds(), 3600.0));
    Frame.Alpha = PaintCard(Frame);
    if (Frame.Alpha > 0.f)
    {
        PaintStripes(Frame);
        PaintCubeAndConfetti(Frame);
        PaintProgressPill(Frame);
        PaintTipBacking(Frame);
    }
    // Flushed even when the content is fully transparent, because the card and its bands are still
    // on screen at the start of a wipe-in and the end of a wipe-out.
    Frame.Batch.Flush(OutDrawElements, LayerId);
    if (Frame.Alpha <= 0.f)
    {
        return LayerId;
    }
    PaintTitle(Frame, OutDrawElements, LayerId + 1);
    PaintTip(Frame, OutDrawElements, LayerId + 1);
    return LayerId + 1;
}

// Places the card and its bands, and returns how opaque the content on top should be. Shapes go
// through scratchPoints, which each helper resets before filling.
float SZMLoadingScreen::PaintCard(FPaintFrame& Frame) const
{
    const float P = GetProgress();
    const float W = Frame.W, H = Frame.H, S = Frame.S, K = Frame.K;
    TArray<FVector2f>& Corners = scratchPoints;
    Corners.Reset();
    if (mode == ModeLoading)
    {
        // The loading card fills the screen with no edge or bands, so it matches the fully covered
        // state the wipes start from or end in.
        Corners.Append({FVector2f(0.f, 0.f), FVector2f(W, 0.f), FVector2f(W, H), FVector2f(0.f, H)});
        Frame.Batch.AddGradientQuad(Corners, FVector2f(W, H));
        return 1.f;
    }
    const bool bWipeIn = mode == ModeWipeIn;
    // The ends are chosen so nothing shows at progress 0 or 1. At 1920 x 1080 a wipe-in starts at
    // -162 - 236 - 10 = -408, where the outermost band's top right corner is at -408 + 236 + 162 =
    // -10, and ends at 2092, where the card's lower corner is at 1930, past the right side.
    const float From = bWipeIn ? -K - 236.f * S - 10.f : -K - 10.f;
    const float To = bWipeIn ? W + K + 10.f : W + K + 236.f * S + 10.f;
    const float Edge = FMath::Lerp(From, To, P);
    if (bWipeIn)
    {
        Corners.Append({FVector2f(-10.f, -2.f), FVector2f(Edge + K, -2.f), FVector2f(Edge - K, H + 2.f), FVector2f(-10.f, H + 2.f)});
    }
    else
    {
        // The wipe-out keeps the part right of the edge, so the level appears from the left as the
        // edge travels right.
        Corners.Append({FVector2f(Edge + K, -2.f), FVector2f(W + 10.f, -2.f), FVector2f(W + 10.f, H + 2.f), FVector2f(Edge - K, H + 2.f)});
    }
    Frame.Batch.AddGradientQuad(Corners, FVector2f(W, H));
    for (int32 Band = 0; Band < 4; ++Band)
    {
        // Leading the edge on the way in, trailing it on the way out.
        const float Start = bWipeIn ? Edge + BandOffsets[Band] * S : Edge - (BandOffsets[Band] + BandWidths[Band]) * S;
        // At scale 1 the first band covers Edge + 26 to Edge + 60 on the way in and Edge - 60 to
        // Edge - 26 on the way out, a mirror image about the edge.
        DrawSlantedBand(Frame.Batch, scratchPoints, Start, Start + BandWidths[Band] * S, H, K, BandColors[Band]);
    }
    // The content fades in late, from progress 0.55 to 1, once the card covers much of the screen;
    // on the way out it is gone by 0.35, before the edge sweeps across it. A wipe-in at 0.775
    // gives 0.225 * 2.222 = 0.5.
    return bWipeIn ? FMath::Clamp((P - 0.55f) * 2.2222223f, 0.f, 1.f) : 1.f - FMath::Clamp(2.857143f * P, 0.f, 1.f);
}

void SZMLoadingScreen::PaintStripes(FPaintFrame& Frame) const
{
    const float Spacing = 170.f * Frame.S;
    const FLinearColor Color(1.f, 1.f, 1.f, 0.06f * Frame.Alpha);
    // Stripes drift 30 units a second and wrap at the 170 spacing, where the pattern repeats, so
    // the wrap is invisible. Starting one spacing plus the slant left of the card keeps a leaning
    // stripe from popping in; at 1920 x 1080 and time 0 the loop runs from -332 to below 2252 and
    // draws 16.
    for (float X = FMath::Fmod(30.f * Frame.S * Frame.T, Spacing) - (Spacing + Frame.K); X < Frame.W + Frame.K + Spacing; X += Spacing)
    {
        DrawSlantedBand(Frame.Batch, scratchPoints, X, X + 28.f * Frame.S, Frame.H, Frame.K, Color);
    }
}

// The cube's bob and the shadow's width use the same sine, so they stay in step; the shadow keeps
// its own height while the cube moves.
void SZMLoadingScreen::PaintCubeAndConfetti(FPaintFrame& Frame) const
{
    const float S = Frame.S, T = Frame.T, A = Frame.Alpha;
    const float CentreX = Frame.W / 2.f;
    Frame.Batch.AddEllipse(FVector2f(CentreX, 0.4f * Frame.H + 190.f * S), (130.f - 7.8f * FMath::Sin(2.f * T)) * S, 22.f * S,
                           FLinearColor(0.03f, 0.2f, 0.68f, FMath::Clamp(0.3f * A, 0.f, 1.f)));
    const float CubeY = 0.4f * Frame.H + 10.f * S * FMath::Sin(2.f * T);
    // The yaw grows by 50 degrees a second, a full turn in 7.2 s, while the pitch stays at 26 so
    // the top face remains in view.
    DrawSpinningCube(Frame.Batch, scratchPoints, scratchWidths, FVector2f(CentreX, CubeY), 92.f * S, 50.f * T, 26.f, A);
    for (int32 Index = 0; Index < 6; ++Index)
    {
        // Six pieces sit 60 degrees apart on a flattened orbit, 190 wide by 54 high in half-axes,
        // which reads as a ring seen at an angle around the cube.
        const float Q = FMath::DegreesToRadians(Index * 60.f) + 1.6f * T;
        const FVector2f Centre(CentreX + 190.f * S * FMath::Cos(Q), CubeY + (54.f * FMath::Sin(Q) - 10.f) * S);
        // Swings between 5 and 9 units; adding Index shifts the phase so the pieces do not pulse
        // together.
        const float HalfDiagonal = (2.f * FMath::Sin(Index + 4.f * T) + 7.f) * S;
        const float Turn = Index + 3.f * T;
        scratchPoints.Reset();
        for (int32 Corner = 0; Corner < 4; ++Corner)
        {
            const float Angle = Turn + Corner * UE_HALF_PI;
            scratchPoints.Add(Centre + FVector2f(FMath::Cos(Angle), FMath::Sin(Angle)) * HalfDiagonal);
        }
        Frame.Batch.AddPolygon(scratchPoints, WithAlpha(BandColors[Index % 3], A));
    }
}

// The runner shows activity, not real load progress. Its centre moves between 150 left and 150
// right of the middle, so with a width of 120 its ends just reach those of the 420 track.
void SZMLoadingScreen::PaintProgressPill(FPaintFrame& Frame) const
{
    const float S = Frame.S;
    const float Y = 0.7f * Frame.H;
    DrawPill(Frame.Batch, scratchPoints, FVector2f(Frame.W / 2.f, Y), 420.f * S, 16.f * S, FLinearColor(1.f, 1.f, 1.f, 0.3f * Frame.Alpha));
    const float RunnerX = Frame.W / 2.f - 210.f * S + 60.f * S + (FMath::Sin(2.4f * Frame.T) + 1.f) / 2.f * 300.f * S;
    DrawPill(Frame.Batch, scratchPoints, FVector2f(RunnerX, Y), 120.f * S, 16.f * S, WithAlpha(BandColors[0], Frame.Alpha));
}

// Measures the same string in the same font and at the same centre as PaintTip, so the two must
// change together. The padding leaves 35 on each side and 13 above and below the text.
void SZMLoadingScreen::PaintTipBacking(FPaintFrame& Frame) const
{
    if (tip.IsEmpty())
    {
        return;
    }
    const FVector2f Size = MeasureText(tip.ToString(), bodyFont) + FVector2f(70.f, 26.f);
    DrawPill(Frame.Batch, scratchPoints, FVector2f(Frame.W / 2.f, 0.82f * Frame.H), Size.X, Size.Y,
             WithAlpha(BandColors[3], 0.92f * Frame.Alpha));
}

// Draws letter by letter so that each can ride the wave by its own amount. The width used for
// centring reserves room for three dots, so the word does not shift as dots come and go.
void SZMLoadingScreen::PaintTitle(FPaintFrame& Frame, FSlateWindowElementList& OutDrawElements, int32 Layer) const
{
    const FString& Word = TitleWord();
    const FVector2f DotSize = MeasureText(Dot(), titleFont);
    const float DotAdvance = DotSize.X + 4.f;
    float WordWidth = 0.f;
    for (int32 Index = 0; Index < Word.Len(); ++Index)
    {
        WordWidth += MeasureLetter(Word, Index, titleFont).X + 4.f;
    }
    const FLinearColor Color(1.f, 1.f, 1.f, Frame.Alpha);
    const float Baseline = 0.62f * Frame.H;
    float X = Frame.W / 2.f - (WordWidth + 3.f * DotAdvance) / 2.f;
    for (int32 Index = 0; Index < Word.Len(); ++Index)
    {
        const FVector2f Letter = MeasureLetter(Word, Index, titleFont);
        // Each letter lags the one before by half a radian, which makes the 6-unit bob travel
        // along the word.
        const float Y = Baseline + 6.f * FMath::Sin(5.f * Frame.T - 0.5f * Index) - Letter.Y / 2.f;
        FSlateDrawElement::MakeText(OutDrawElements, uint32(Layer),
                                    Frame.Geometry.ToPaintGeometry(Letter, FSlateLayoutTransform(FVector2f(X, Y))), Word, Index, Index + 1,
                                    titleFont, ESlateDrawEffect::None, Color);
        X += Letter.X + 4.f;
    }
    // Steps 2.5 times a second through 0, 1, 2 and 3 dots, a cycle of 1.6 s; at time 1, floor(2.5)
    // gives 2 dots.
    const int32 Dots = FMath::FloorToInt(2.5f * Frame.T) % 4;
    for (int32 Index = 0; Index < Dots; ++Index)
    {
        FSlateDrawElement::MakeText(
            OutDrawElements, uint32(Layer),
            Frame.Geometry.ToPaintGeometry(DotSize, FSlateLayoutTransform(FVector2f(X, Baseline - DotSize.Y / 2.f))), Dot(), titleFont,
            ESlateDrawEffect::None, Color);
        X += DotAdvance;
    }
}

// Goes on the text layer, above the backing pill already flushed with the shapes.
void SZMLoadingScreen::PaintTip(FPaintFrame& Frame, FSlateWindowElementList& OutDrawElements, int32 Layer) const
{
    if (tip.IsEmpty())
    {
        return;
    }
    const FVector2f Size = MeasureText(tip.ToString(), bodyFont);
    const FVector2f TopLeft(Frame.W / 2.f - Size.X / 2.f, 0.82f * Frame.H - Size.Y / 2.f);
    FSlateDrawElement::MakeText(OutDrawElements, uint32(Layer), Frame.Geometry.ToPaintGeometry(Size, FSlateLayoutTransform(TopLeft)), tip,
                                bodyFont, ESlateDrawEffect::None, WithAlpha(Ink, FMath::Clamp(Frame.Alpha, 0.f, 1.f)));
}

// With X0 = 100, X1 = 134, H = 1080 and K = 162 the top runs from 262 to 296 and the bottom from
// -62 to -28. The 2 extra units above and below keep the ends off the visible border.
void SZMLoadingScreen::DrawSlantedBand(FShapeBatch& Batch, TArray<FVector2f>& Scratch, float X0, float X1, float H, float K,
                                       const FLinearColor& Color)
{
    Scratch.Reset();
    Scratch.Append({FVector2f(X0 + K, -2.f), FVector2f(X1 + K, -2.f), FVector2f(X1 - K, H + 2.f), FVector2f(X0 - K, H + 2.f)});
    Batch.AddPolygon(Scratch, Color);
}

void SZMLoadingScreen::DrawPill(FShapeBatch& Batch, TArray<FVector2f>& Scratch, const FVector2f& Centre, float Width, float Height,
                                const FLinearColor& Color)
{
    // A 120 x 16 pill gets a rectangle of half-length 52 and two round ends of radius 8, 120 in
    // total. When the height exceeds the width this is 0, leaving a circle as wide as the height.
    const float HalfLength = FMath::Max(Width / 2.f - Height / 2.f, 0.f);
    const float HalfHeight = Height / 2.f;
    Scratch.Reset();
    Scratch.Append({Centre + FVector2f(-HalfLength, -HalfHeight), Centre + FVector2f(HalfLength, -HalfHeight),
                    Centre + FVector2f(HalfLength, HalfHeight), Centre + FVector2f(-HalfLength, HalfHeight)});
    Batch.AddPolygon(Scratch, Color);
    Batch.AddEllipse(Centre - FVector2f(HalfLength, 0.f), HalfHeight, HalfHeight, Color);
    Batch.AddEllipse(Centre + FVector2f(HalfLength, 0.f), HalfHeight, HalfHeight, Color);
}

// Needs no depth sorting: a cube is convex, so once the faces turned away are skipped, those left
// cannot cover one another.
void SZMLoadingScreen::DrawSpinningCube(FShapeBatch& Batch, TArray<FVector2f>& Scratch, TArray<float>& Widths, const FVector2f& Centre,
                                        float HalfSize, float YawDegrees, float PitchDegrees, float Alpha)
{
    const FCubeView View(YawDegrees, PitchDegrees);
    const float FaceAlpha = FMath::Clamp(Alpha, 0.f, 1.f);
    auto ToScreen = [&](const FVector& Local)
    {
        const FVector Seen = View.ToView(Local);
        // View space has Y up while Slate's Y grows downward, hence the negated Y.
        return Centre + FVector2f(float(Seen.X), float(-Seen.Y)) * HalfSize;
    };
    auto Stroke = [&](const FVector& From, const FVector& To, float Width, const FLinearColor& Color)
    {
        Scratch.Reset();
        Scratch.Append({ToScreen(From), ToScreen(To)});
        Widths.Reset();
        Widths.Append({Width, Width});
        Batch.AddPolyline(Scratch, Widths, Color);
    };
    for (const FCubeFace& Face : CubeFaces)
    {
        const FVector Normal = View.ToView(Face.Normal);
        const float Facing = float(Normal.Z);
        // Drops faces turned away and those almost edge-on, which would be slivers covered by
        // their own outline.
        if (Facing <= 0.02f)
        {
            continue;
        }
        const FVector& N = Face.Normal;
        const FVector& A = Face.AxisA;
        const FVector& B = Face.AxisB;
        Scratch.Reset();
        Scratch.Append({ToScreen(N - A - B), ToScreen(N + A - B), ToScreen(N + A + B), ToScreen(N - A + B)});
        // Brighter when facing the viewer or pointing up: the top face at pitch 26 gets 0.62 + 0.3
        // * 0.44 + 0.18 * 0.90, about 0.91. The fill must be added before the grid, as Stroke
        // overwrites the same scratch array.
        Batch.AddPolygon(Scratch, Shade(Face.Color, 0.62f + 0.3f * Facing + 0.18f * float(Normal.Y), FaceAlpha));
        const FLinearColor GridColor = Shade(Face.Color, 0.72f, FaceAlpha);
        // Offsets of a third either side of the middle split the -1 to 1 face into three equal
        // strips in both directions.
        for (const double Offset : {-1.0 / 3.0, 1.0 / 3.0})
        {
            Stroke(N + A * Offset - B, N + A * Offset + B, 0.03f * HalfSize, GridColor);
            Stroke(N - A + B * Offset, N + A + B * Offset, 0.03f * HalfSize, GridColor);
        }
        Scratch.Reset();
        // The first corner is repeated at the end to close the outline.
        Scratch.Append({ToScreen(N - A - B), ToScreen(N + A - B), ToScreen(N + A + B), ToScreen(N - A + B), ToScreen(N - A - B)});
        Widths.Reset();
        Widths.Append({0.048f * HalfSize});
        Batch.AddPolyline(Scratch, Widths, WithAlpha(Ink, FaceAlpha));
    }
}
