// The HUD's full-screen, paint-only danger layer: a red vignette at the screen edges, arcs on an
// ellipse round the screen centre towards recent hits, the dash-charge ring at the hero's feet and
// labelled arcs for sound cues. The HUD root adds hits from the hero's damage event and writes
// the other fields every tick; the widget ages the hits on the undilated frame time.
#pragma once

#include "CoreMinimal.h"
#include "UI/DrawElements.h"
#include "UI/UserWidget.h"

struct FHitIndicator
{
    // Radians on screen: 0 points right and the angle grows clockwise (y grows downward).
    float angle = 0.f;
    float age = 0.f;
    float intensity = 1.f;
    // The hit landed on the shield.
    bool bShield = false;
};

struct FSoundCueMarker
{
    float angle = 0.f;
    FText label;
    FLinearColor color = FLinearColor::White;
    float fade = 0.f;
};

// A thick elliptical arc strip as one custom-vertex element with the "WhiteBrush" resource;
// angles in radians. With bTaper the alpha falls to nothing at both ends.
void DrawArc(FSlateWindowElementList& ElementList, int32 Layer, const FGeometry& Geometry, const FVector2f& Centre, float RadiusX,
             float RadiusY, float StartAngle, float EndAngle, float Thickness, const FLinearColor& Color, int32 Segments, bool bTaper);

UCLASS()
class UHudOverlayWidget : public UUserWidget
{
public:
    GENERATED_BODY(UHudOverlayWidget, UUserWidget)
    UHudOverlayWidget() = default;

    static constexpr int32 MaxHitIndicators = 6;

    // Direction from the hero towards the hit's source on screen; a merge keeps one arc per side.
    void AddHitIndicator(FVector2D screenDirection, bool bShield, float intensity);

    void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;
    int32 NativePaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                      FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                      bool bParentEnabled) const override;

    // ---- Written by the HUD root ----
    TArray<FHitIndicator, TInlineAllocator<MaxHitIndicators>> hitIndicators;
    float vignetteAlpha = 0.f;
    bool bShowDashRing = false;
    // The hero's feet in the widget's coordinates.
    FVector2D feetPosition = FVector2D(0.0, 0.0);
    int32 dashCharges = 0;
    int32 dashMaxCharges = 0;
    // Progress of the recharging charge.
    float dashRecharge = 0.f;
    // Seconds since the charge count last changed.
    float dashChangeTime = 10.f;
    // 1 when a charge was just gained.
    float dashFlash = 0.f;
    TArray<FSoundCueMarker> soundCues;

private:
    void AgeHitIndicators(float DeltaTime);
    void PaintVignette(const FSlateResourceHandle& Brush, const FGeometry& Geometry, FSlateWindowElementList& OutDrawElements,
                       int32 Layer) const;
    void PaintDashRing(const FSlateResourceHandle& Brush, const FGeometry& Geometry, FSlateWindowElementList& OutDrawElements,
                       int32 BaseLayer) const;
    void PaintHitIndicators(const FSlateResourceHandle& Brush, const FGeometry& Geometry, FSlateWindowElementList& OutDrawElements,
                            int32 BaseLayer) const;
    void PaintSoundCues(const FSlateResourceHandle& Brush, const FGeometry& Geometry, FSlateWindowElementList& OutDrawElements,
                        int32 BaseLayer) const;
};
