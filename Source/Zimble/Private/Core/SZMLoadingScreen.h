// The hand-painted full-screen card of level changes: a wipe-in (mode 0), the loading card
// (mode 1, shown behind and after the level load) and a wipe-out (mode 2). It runs on the
// platform clock from its first paint, so pause and dilation do not touch it.
#pragma once

#include "CoreMinimal.h"
#include "UI/SlateWidgets.h"

class FShapeBatch;

class SZMLoadingScreen : public SLeafWidget
{
public:
    SLATE_BEGIN_ARGS(SZMLoadingScreen) : _Mode(1), _FadeTime(0.6f), _HoldTime(0.f) {}
    SLATE_ARGUMENT(uint8, Mode)
    SLATE_ARGUMENT(float, FadeTime)
    SLATE_ARGUMENT(float, HoldTime)
    SLATE_ARGUMENT(FText, Tip)
    SLATE_END_ARGS()

    static constexpr uint8 ModeWipeIn = 0;
    static constexpr uint8 ModeLoading = 1;
    static constexpr uint8 ModeWipeOut = 2;

    void Construct(const FArguments& InArgs);

    // Platform seconds since the first paint; 0 before it.
    double GetElapsed() const;
    // Never in mode 1, nor before the first paint.
    bool IsFinished() const;
    uint8 GetMode() const { return mode; }
    float GetFadeTime() const { return fadeTime; }
    float GetHoldTime() const { return holdTime; }
    const FText& GetTip() const { return tip; }
    bool HasBeenPainted() const { return bPainted; }

    FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
    int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                  FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                  bool bParentEnabled) const override;

    // The band from X0 to X1 leaning by the slant K over the whole height H.
    static void DrawSlantedBand(FShapeBatch& Batch, TArray<FVector2f>& Scratch, float X0, float X1, float H, float K,
                                const FLinearColor& Color);
    static void DrawPill(FShapeBatch& Batch, TArray<FVector2f>& Scratch, const FVector2f& Centre, float Width, float Height,
                         const FLinearColor& Color);
    // An orthographic cube turned about the screen's vertical axis by the yaw and tilted toward
    // the viewer by the pitch (degrees), each seen face with its 3 x 3 grid and outline.
    static void DrawSpinningCube(FShapeBatch& Batch, TArray<FVector2f>& Scratch, TArray<float>& Widths, const FVector2f& Centre,
                                 float HalfSize, float YawDegrees, float PitchDegrees, float Alpha);

private:
    struct FPaintFrame;

    float GetProgress() const;
    float PaintCard(FPaintFrame& Frame) const;
    void PaintStripes(FPaintFrame& Frame) const;
    void PaintCubeAndConfetti(FPaintFrame& Frame) const;
    void PaintProgressPill(FPaintFrame& Frame) const;
    void PaintTipBacking(FPaintFrame& Frame) const;
    void PaintTitle(FPaintFrame& Frame, FSlateWindowElementList& OutDrawElements, int32 Layer) const;
    void PaintTip(FPaintFrame& Frame, FSlateWindowElementList& OutDrawElements, int32 Layer) const;

    uint8 mode = ModeLoading;
    float fadeTime = 0.6f;
    float holdTime = 0.f;
    mutable double startTime = 0.0;
    // Apart from startTime, which a clock reading 0 at the first paint would leave looking unset.
    mutable bool bPainted = false;
    FText tip;
    FSlateFontInfo titleFont;
    FSlateFontInfo bodyFont;
    // Reused by every paint so the per-frame path makes no shape arrays.
    mutable TArray<FVector2f> scratchPoints;
    mutable TArray<float> scratchWidths;
};
