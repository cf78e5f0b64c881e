// The HUD's full-screen, paint-only layer that points at bosses the hero cannot see: an arrow at
// the screen edge for each boss off-screen on the top face or on a neighbouring face, and a golden
// arrow with a sliding panel towards a face still unexplored. The HUD root writes the boss ids and
// the hint every tick; the widget's own tick (undilated frame time) turns them into arrows.
#pragma once

#include "CoreMinimal.h"
#include "Shared/CubeSide.h"
#include "UI/DrawElements.h"
#include "UI/UserWidget.h"

class ACubeWorld;
class APawn;
class APlayerController;
class UEnemySubsystem;

struct FCompassTarget
{
    // The arrow's tip on screen.
    FVector2f position = FVector2f(0.f, 0.f);
    // Unit length.
    FVector2f direction = FVector2f(1.f, 0.f);
    FLinearColor color = FLinearColor::White;
    FText label;
    bool bOtherFace = false;
    bool bHint = false;
};

// Where the ray from the centre along the direction meets the margin (70 from the left, right and
// bottom edges, 165 from the top); the centre for a zero direction.
FVector2f ClampToEdge(const FVector2f& Size, const FVector2f& Direction);
// An arrowhead with a notched back, its tip at Tip, as two polygons.
void DrawArrow(FSlateWindowElementList& ElementList, int32 Layer, const FGeometry& Geometry, const FVector2f& Tip,
               const FVector2f& Direction, float Length, float Width, const FLinearColor& Color);

UCLASS()
class UBossCompassWidget : public UUserWidget
{
public:
    GENERATED_BODY(UBossCompassWidget, UUserWidget)
    UBossCompassWidget() = default;

    void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;
    int32 NativePaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                      FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                      bool bParentEnabled) const override;

    // bossIds, bHint and hintFace are written by the HUD root every tick.
    TArray<int32> bossIds;
    TArray<FCompassTarget> targets;
    // Seconds since creation.
    float clock = 0.f;
    bool bHint = false;
    // Count: no face.
    ECubeSide hintFace = ECubeSide::Count;
    // Slide-in of the hint panel, 0..1.
    float hintAlpha = 0.f;

private:
    // What one tick's targets are computed from.
    struct FTickView
    {
        const UEnemySubsystem* Enemies = nullptr;
        const ACubeWorld* Cube = nullptr;
        APlayerController* Player = nullptr;
        FVector PawnLocation = FVector::ZeroVector;
        FVector2f Size = FVector2f(0.f, 0.f);
        FVector2f Centre = FVector2f(0.f, 0.f);
        // The pawn on screen, when its projection worked.
        TOptional<FVector2f> PawnOnScreen;
    };

    void SlideHint(float DeltaTime);
    bool MakeTickView(const FGeometry& Geometry, FTickView& View) const;
    void BuildBossTargets(const FTickView& View);
    void AddHintTarget(const FTickView& View);
    // The screen direction towards a boss on the top face; none when it stands well inside.
    TOptional<FVector2f> DirectionOnTopFace(const FTickView& View, const FVector& BossLocation) const;
    TOptional<FVector2f> DirectionToFace(const FTickView& View, ECubeSide Face) const;
    void AddTarget(const FTickView& View, const FVector2f& Direction, const FLinearColor& Color, const FText& Label, bool bOtherFace,
                   bool bIsHint);
    void PaintHintPanel(const FGeometry& Geometry, FSlateWindowElementList& OutDrawElements, int32 LayerId) const;
    void PaintTargets(const FGeometry& Geometry, FSlateWindowElementList& OutDrawElements, int32 BaseLayer) const;
};
