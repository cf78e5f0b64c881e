/*
 * Works in two halves joined by the targets list: the tick rebuilds it from the world, and
 * painting reads it together with hintAlpha and clock. A tick first collects what it needs in an
 * FTickView, then finds a screen direction for a boss or the hint, and AddTarget turns that
 * direction into an arrow position through ClampToEdge. Directions come from projecting world
 * points to the screen, with a fallback on world axes when the projection fails. While the cube
 * rotates the list stays empty, but the hint panel keeps sliding.
 */
#include "HUD/BossCompassWidget.h"

#include "Cube/CubeWorld.h"
#include "Enemies/EnemySubsystem.h"
#include "Enemies/EnemyTypeData.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/World.h"
#include "Menus/UiStyle.h"
#include "Shared/ShapePainter.h"
#include "UI/FontMeasure.h"
#include "UI/WidgetLayoutLibrary.h"

#define LOCTEXT_NAMESPACE "ZimbleBossCompass"

namespace
{
// Arrows stop this far inside the left, right and bottom edges, and further below the top, where
// the HUD's upper rows sit.
constexpr float EdgeMargin = 70.f;
constexpr float TopMargin = 165.f;
// Added along the direction after clamping, so an arrow pointing straight right has its tip 35
// from the right edge rather than 70, before the bobbing of up to 6 in PaintTargets.
constexpr float ArrowPush = 35.f;
constexpr float HintSlideSeconds = 0.45f;
// How far along a neighbouring face's normal the point projected to aim at it lies.
constexpr double FaceProbeDistance = 1500.0;

const FLinearColor BossRed(1.f, 0.24f, 0.26f, 1.f);
const FLinearColor HintGold(1.f, 0.8f, 0.2f, 1.f);
const FLinearColor RimGold(1.f, 0.85f, 0.3f, 1.f);
const FLinearColor LabelColor(1.f, 0.97f, 0.92f, 1.f);

// The arrow's three layers: length and half width; an arrow to another face is 0.85 of these.
struct FArrowSize
{
    float Length;
    // Half of what DrawArrow takes as Width; PaintTargets doubles it.
    float HalfWidth;
};
// The tips are set 5, 2 and 0 ahead of the target's tip, so at full scale the backs lie 53, 49 and
// 46 behind it. Each lower layer therefore shows as a border at both ends; keep that nesting when
// changing a length.
constexpr FArrowSize ShadowSize{58.f, 28.f};
constexpr FArrowSize RimSize{51.f, 24.f};
constexpr FArrowSize CoreSize{46.f, 21.f};
constexpr float OtherFaceScale = 0.85f;

// The text is built on the first call and then lives on, so callers may hold the returned
// reference, as BuildBossTargets does for its label.
const FText& BossText()
{
    static const FText Text = LOCTEXT("Boss", "Boss");
    return Text;
}

const FText& HintArrowText()
{
    static const FText Text = LOCTEXT("HintArrow", "Face inexplorée");
    return Text;
}

const FText& HintTitleText()
{
    static const FText Text = LOCTEXT("HintTitle", "Face inexplorée !");
    return Text;
}

const FText& HintLineText()
{
    static const FText Text = LOCTEXT("HintLine", "Un boss t'y attend : suis la flèche dorée.");
    return Text;
}

const FText& OtherFaceFormat()
{
    static const FText Text = LOCTEXT("OtherFace", "{0} (autre face)");
    return Text;
}

bool IsNearZero(const FVector2f& Direction)
{
    return FMath::Abs(Direction.X) <= 1e-4f && FMath::Abs(Direction.Y) <= 1e-4f;
}

// Unset when the projection fails, so callers must choose a fallback; Position is not used in that
// case.
TOptional<FVector2f> Project(APlayerController* Player, const FVector& WorldLocation)
{
    FVector2D Position;
    if (!UWidgetLayoutLibrary::ProjectWorldLocationToWidgetPosition(Player, WorldLocation, Position, true))
    {
        return TOptional<FVector2f>();
    }
    return FVector2f(Position);
}

// Ease-in-out cubic.
float EaseInOut(float Alpha)
{
    // The two halves meet at 0.5: an Alpha of 0.25 gives 0.0625, 0.5 gives 0.5 and 0.75 gives
    // 0.9375.
    return Alpha < 0.5f ? 4.f * Alpha * Alpha * Alpha : 1.f - 0.5f * FMath::Pow(2.f - 2.f * Alpha, 3.f);
}

// Polygon corners handed to DrawPolygon, one list per caller; kept so a paint adds nothing of its
// own to the heap.
TArray<FVector2f>& ScratchPoints(TArray<FVector2f>& Points)
{
    // Emptying keeps the allocation. The callers pass function-local statics, so a list's contents
    // last only until the same function runs again.
    Points.Reset();
    return Points;
}

void DrawText(FSlateWindowElementList& ElementList, int32 Layer, const FGeometry& Geometry, const FText& Text, const FSlateFontInfo& Font,
              const FVector2f& TopLeft, const FVector2f& Size, const FLinearColor& Color)
{
    FSlateDrawElement::MakeText(ElementList, uint32(Layer), Geometry.ToPaintGeometry(Size, FSlateLayoutTransform(TopLeft)), Text, Font,
                                ESlateDrawEffect::None, Color);
}
} // namespace

FVector2f ClampToEdge(const FVector2f& Size, const FVector2f& Direction)
{
    const FVector2f Centre = Size * 0.5f;
    const FVector2f Unit = Direction.GetSafeNormal();
    // The floor of 1 keeps the room positive in a widget smaller than its margins, where the point
    // would otherwise land on the opposite side of the centre.
    const float RoomX = FMath::Max(Centre.X - EdgeMargin, 1.f);
    const float RoomDown = FMath::Max(Centre.Y - EdgeMargin, 1.f);
    const float RoomUp = FMath::Max(Centre.Y - TopMargin, 1.f);
    TOptional<float> Distance;
    auto Limit = [&Distance](float Room, float Component)
    {
        // A component near zero never reaches its edge, and dividing by it would give a huge or
        // infinite distance.
        if (FMath::Abs(Component) > 1e-4f)
        {
            const float Along = Room / FMath::Abs(Component);
            Distance = Distance.IsSet() ? FMath::Min(Distance.GetValue(), Along) : Along;
        }
    };
    Limit(RoomX, Unit.X);
    Limit(Unit.Y > 0.f ? RoomDown : RoomUp, Unit.Y);
    return Distance.IsSet() ? Centre + Distance.GetValue() * Unit : Centre;
}

void DrawArrow(FSlateWindowElementList& ElementList, int32 Layer, const FGeometry& Geometry, const FVector2f& Tip,
               const FVector2f& Direction, float Length, float Width, const FLinearColor& Color)
{
    // With the tip at (100, 50), direction (1, 0), length 30 and width 34, Base is (70, 50), the
    // back corners are (70, 67) and (70, 33), and the notch is (79, 50).
    const FVector2f Unit = Direction.GetSafeNormal();
    const FVector2f Base = Tip - Length * Unit;
    const FVector2f Side = 0.5f * Width * FVector2f(-Unit.Y, Unit.X);
    const FVector2f Notch = Base + 0.3f * Length * Unit;
    static TArray<FVector2f> Corners;
    TArray<FVector2f>& Points = ScratchPoints(Corners);
    // The notch makes the whole outline concave, so it is split along the line from tip to notch
    // into two triangles.
    Points.Append({Tip, Base + Side, Notch});
    DrawPolygon(ElementList, Layer, Geometry, Points, Color);
    Points.Reset();
    Points.Append({Tip, Notch, Base - Side});
    DrawPolygon(ElementList, Layer, Geometry, Points, Color);
}

void UBossCompassWidget::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
    Super::NativeTick(MyGeometry, InDeltaTime);
    // Cleared before the early return below, so arrows from the previous tick do not linger once
    // the view cannot be made.
    targets.Reset();
    clock += InDeltaTime;
    SlideHint(InDeltaTime);
    FTickView View;
    if (!MakeTickView(MyGeometry, View))
    {
        return;
    }
    BuildBossTargets(View);
    AddHintTarget(View);
}

void UBossCompassWidget::SlideHint(float DeltaTime)
{
    const float Step = DeltaTime / HintSlideSeconds;
    hintAlpha = FMath::Clamp(hintAlpha + (bHint ? Step : -Step), 0.f, 1.f);
}

// A true result guarantees that Enemies, Cube and Player are set, and the target builders use them
// unchecked. PawnOnScreen may still be unset.
bool UBossCompassWidget::MakeTickView(const FGeometry& Geometry, FTickView& View) const
{
    if (bossIds.IsEmpty() && !bHint)
    {
        return false;
    }
    View.Enemies = UWorld::GetSubsystem<UEnemySubsystem>(GetWorld());
    View.Cube = View.Enemies ? View.Enemies->GetCubeWorld() : nullptr;
    View.Player = GetOwningPlayer();
    const APawn* Pawn = View.Player ? View.Player->GetPawn() : nullptr;
    if (!IsValid(View.Cube) || !IsValid(Pawn) || View.Cube->IsRotating())
    {
        return false;
    }
    View.PawnLocation = Pawn->GetActorLocation();
    View.Size = FVector2f(Geometry.GetLocalSize());
    View.Centre = View.Size * 0.5f;
    View.PawnOnScreen = Project(View.Player, View.PawnLocation);
    return true;
}

void UBossCompassWidget::BuildBossTargets(const FTickView& View)
{
    const ECubeSide Top = View.Cube->GetTopFace();
    for (const int32 Id : bossIds)
    {
        const int32 Slot = View.Enemies->FindEnemyById(Id);
        // The id may no longer match an enemy, and one that is still spawning gets no arrow yet.
        if (Slot < 0 || View.Enemies->IsEnemySpawning(Slot))
        {
            continue;
        }
        const UEnemyTypeData* Type = View.Enemies->GetEnemyType(Slot);
        const FLinearColor Color = Type ? Type->feedbackColor : BossRed;
        const FText& Label = Type ? Type->displayName : BossText();
        const FFacePoint Point = View.Enemies->GetEnemyFacePoint(Slot);
        if (Point.face == Top)
        {
            if (const TOptional<FVector2f> Direction = DirectionOnTopFace(View, View.Cube->FacePointToWorld(Point)))
            {
                AddTarget(View, Direction.GetValue(), Color, Label, false, false);
            }
        }
        else if (ACubeWorld::AreFacesAdjacent(Top, Point.face))
        {
            // A boss on a face that is neither the top one nor its neighbour gets no arrow.
            if (const TOptional<FVector2f> Direction = DirectionToFace(View, Point.face))
            {
                AddTarget(View, Direction.GetValue(), Color, Label, true, false);
            }
        }
    }
}

void UBossCompassWidget::AddHintTarget(const FTickView& View)
{
    // Count is ruled out first, so the adjacency test is not asked about a value that is no face.
    if (!bHint || hintFace == ECubeSide::Count || !ACubeWorld::AreFacesAdjacent(View.Cube->GetTopFace(), hintFace))
    {
        return;
    }
    if (const TOptional<FVector2f> Direction = DirectionToFace(View, hintFace))
    {
        AddTarget(View, Direction.GetValue(), HintGold, HintArrowText(), true, true);
    }
}

TOptional<FVector2f> UBossCompassWidget::DirectionOnTopFace(const FTickView& View, const FVector& BossLocation) const
{
    const TOptional<FVector2f> OnScreen = Project(View.Player, BossLocation);
    if (!OnScreen.IsSet())
    {
        // World Y becomes screen right and world X screen up, negated because screen Y grows
        // downwards: an offset of (300, 100) gives (100, -300). The length does not matter, since
        // AddTarget normalises it.
        const FVector Offset = BossLocation - View.PawnLocation;
        return FVector2f(float(Offset.Y), float(-Offset.X));
    }
    const FVector2f Point = OnScreen.GetValue();
    // EdgeMargin applies to all four sides here, unlike in ClampToEdge, which keeps arrows
    // TopMargin below the top.
    const bool bWellInside =
        Point.X > EdgeMargin && Point.X < View.Size.X - EdgeMargin && Point.Y > EdgeMargin && Point.Y < View.Size.Y - EdgeMargin;
    if (bWellInside)
    {
        return TOptional<FVector2f>();
    }
    return Point - View.Centre;
}

TOptional<FVector2f> UBossCompassWidget::DirectionToFace(const FTickView& View, ECubeSide Face) const
{
    const FVector Normal = View.Cube->GetCubeRotation().RotateVector(ACubeWorld::GetFaceNormal(Face));
    if (View.PawnOnScreen.IsSet())
    {
        // The probe is level with the pawn. A normal with no horizontal part leaves it on the pawn
        // itself, which yields a zero direction that AddTarget drops.
        const FVector Probe = View.PawnLocation + FaceProbeDistance * Normal.GetSafeNormal2D();
        if (const TOptional<FVector2f> OnScreen = Project(View.Player, Probe))
        {
            // Measured from the pawn's screen position, not the widget's centre, so the arrow
            // shows the way to walk even when the pawn stands off-centre.
            return OnScreen.GetValue() - View.PawnOnScreen.GetValue();
        }
    }
    return FVector2f(float(Normal.Y), float(-Normal.X));
}

void UBossCompassWidget::AddTarget(const FTickView& View, const FVector2f& Direction, const FLinearColor& Color, const FText& Label,
                                   bool bOtherFace, bool bIsHint)
{
    // Without a direction ClampToEdge would return the centre and an arrow would sit in the middle
    // of the screen.
    if (IsNearZero(Direction))
    {
        return;
    }
    const FVector2f Unit = Direction.GetSafeNormal();
    FCompassTarget& Target = targets.AddDefaulted_GetRef();
    Target.position = ClampToEdge(View.Size, Unit) + ArrowPush * Unit;
    Target.direction = Unit;
    Target.color = Color;
    Target.label = Label;
    Target.bOtherFace = bOtherFace;
    Target.bHint = bIsHint;
}

int32 UBossCompassWidget::NativePaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                                      FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                                      bool bParentEnabled) const
{
    // If the parent returns 10, the panel uses layers 11 to 14, Base becomes 15, the arrows use 16
    // to 19 and 19 is returned. Without the panel the arrows start right above the parent.
    const int32 Layer = Super::NativePaint(Args, AllottedGeometry, MyCullingRect, OutDrawElements, LayerId, InWidgetStyle, bParentEnabled);
    int32 Base = Layer;
    // Tests the slide rather than bHint, so the panel is still drawn while it slides out after the
    // hint has ended.
    if (hintAlpha > 0.f)
    {
        PaintHintPanel(AllottedGeometry, OutDrawElements, Layer);
        Base = Layer + 5;
    }
    if (targets.IsEmpty())
    {
        return Base;
    }
    PaintTargets(AllottedGeometry, OutDrawElements, Base);
    return Base + 4;
}

void UBossCompassWidget::PaintHintPanel(const FGeometry& Geometry, FSlateWindowElementList& OutDrawElements, int32 LayerId) const
{
    const FVector2f Size(Geometry.GetLocalSize());
    const float Slide = 576.f * EaseInOut(hintAlpha);
    // The right edge lies beyond the widget, which hides the slanted end. On a width of 1920 Right
    // is 1952, and Left moves from 1952 when closed to 1376 when fully open.
    const float Right = Size.X + 32.f;
    const float Top = 0.46f * Size.Y - 46.f;
    const float Bottom = Top + 92.f;
    const float Left = Right - Slide;
    const FVector2f Corners[4] = {FVector2f(Left + 22.f, Top), FVector2f(Right, Top), FVector2f(Right - 22.f, Bottom),
                                  FVector2f(Left, Bottom)};
    static TArray<FVector2f> Panel;
    TArray<FVector2f>& Points = ScratchPoints(Panel);
    for (const FVector2f& Corner : Corners)
    {
        Points.Add(Corner + FVector2f(6.f, 6.f));
    }
    DrawPolygon(OutDrawElements, LayerId + 1, Geometry, Points, FLinearColor(0.f, 0.f, 0.f, 0.35f));
    Points.Reset();
    // These points serve both the fill and the outline, so they must stay unchanged between the
    // two calls.
    Points.Append(Corners, 4);
    DrawPolygon(OutDrawElements, LayerId + 2, Geometry, Points, FLinearColor(0.13f, 0.10f, 0.24f, 0.92f));
    DrawOutline(OutDrawElements, LayerId + 3, Geometry, Points, HintGold, 3.f, true);
    DrawArrow(OutDrawElements, LayerId + 4, Geometry, FVector2f(Left + 64.f + 2.f * FMath::Sin(5.f * clock), 0.5f * (Top + Bottom)),
              FVector2f(1.f, 0.f), 30.f, 34.f, HintGold);
    const FSlateFontMeasure Measure;
    const FSlateFontInfo TitleFont = UiStyle::BoldOutlinedFont(22, 2);
    DrawText(OutDrawElements, LayerId + 4, Geometry, HintTitleText(), TitleFont, FVector2f(Left + 84.f, Top + 14.f),
             FVector2f(Measure.Measure(HintTitleText(), TitleFont)), HintGold);
    const FSlateFontInfo LineFont = UiStyle::BoldFont(15);
    DrawText(OutDrawElements, LayerId + 4, Geometry, HintLineText(), LineFont, FVector2f(Left + 78.f, Top + 52.f),
             FVector2f(Measure.Measure(HintLineText(), LineFont)), FLinearColor(0.95f, 0.95f, 1.f, 1.f));
}

void UBossCompassWidget::PaintTargets(const FGeometry& Geometry, FSlateWindowElementList& OutDrawElements, int32 BaseLayer) const
{
    const float WidgetWidth = float(Geometry.GetLocalSize().X);
    // Swings between 0 and 6 along the arrow's direction, about once every 1.26 seconds.
    const float Bob = 3.f * (FMath::Sin(5.f * clock) + 1.f);
    const FSlateFontInfo Font = UiStyle::BoldOutlinedFont(13, 2);
    const FSlateFontMeasure Measure;
    for (const FCompassTarget& Target : targets)
    {
        const FVector2f Tip = Target.position + Bob * Target.direction;
        const float Scale = Target.bOtherFace ? OtherFaceScale : 1.f;
        auto Arrow = [&](int32 Layer, const FVector2f& At, const FArrowSize& ArrowSize, const FLinearColor& Color) {
            DrawArrow(OutDrawElements, Layer, Geometry, At, Target.direction, Scale * ArrowSize.Length, 2.f * Scale * ArrowSize.HalfWidth,
                      Color);
        };
        Arrow(BaseLayer + 1, Tip + 5.f * Target.direction, ShadowSize, FLinearColor(0.05f, 0.03f, 0.08f, 0.9f));
        Arrow(BaseLayer + 2, Tip + 2.f * Target.direction, RimSize, Target.bHint ? FLinearColor::White : RimGold);
        // The core is three quarters BossRed and one quarter the boss's own colour, so arrows stay
        // recognisably red yet differ between bosses.
        Arrow(BaseLayer + 3, Tip, CoreSize, Target.bHint ? HintGold : FMath::Lerp(BossRed, Target.color, 0.25f));

        const FText Label = Target.bHint || !Target.bOtherFace ? Target.label : FText::Format(OtherFaceFormat(), Target.label);
        const FVector2f LabelSize(Measure.Measure(Label, Font));
        // The label's centre sits 22 behind the core's back: 68 from the tip at full size, 61.1
        // for an arrow to another face.
        const FVector2f Behind = Tip - (Scale * CoreSize.Length + 22.f) * Target.direction;
        const float HalfWidth = 0.5f * LabelSize.X;
        // Keeps the label 8 inside both sides. The inner Max stops the upper bound from falling
        // below the lower one when the label is wider than the widget; it then starts at 8.
        const float CentreX = FMath::Clamp(Behind.X, 8.f + HalfWidth, FMath::Max(WidgetWidth - 8.f - HalfWidth, 8.f + HalfWidth));
        DrawText(OutDrawElements, BaseLayer + 4, Geometry, Label, Font, FVector2f(CentreX - HalfWidth, Behind.Y - 0.5f * LabelSize.Y),
                 LabelSize, LabelColor);
    }
}

#undef LOCTEXT_NAMESPACE

ZE_BEGIN_REFLECT(UBossCompassWidget, nullptr, CLASS_None)
ZE_END_REFLECT()
