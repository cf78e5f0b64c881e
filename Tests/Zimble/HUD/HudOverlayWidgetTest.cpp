/*
 * Checks the full-screen HUD overlay: a red vignette, a dash ring at the feet, arcs pointing at
 * hits and labelled arcs for sound cues. Tests set the overlay's fields or call AddHitIndicator,
 * advance time with Tick, then call Paint and look up the drawn elements by type and layer. Arc
 * shapes are read back from the vertices, where InnerAngle and StationThickness undo the drawing
 * math. Angles are in radians with y pointing down, so 0 is right and a small positive angle turns
 * towards the bottom of the screen. The last test rasterises a frame and reads its pixels.
 */
#include "HUD/HudOverlayWidget.h"
#include "GameFramework/World.h"
#include "Render/SoftwareRenderer.h"
#include "Shared/WhiteBrushes.h"
#include "Testing/EngineTest.h"
#include "UI/UITestHooks.h"

namespace
{
const FVector2D ScreenSize(1920.0, 1080.0);
// About 0.1 pi and 0.8 pi: the ring runs from 0.1 pi to 0.9 pi, where the sine is positive, which
// with y down is the lower side of the ellipse.
constexpr float RingStart = 0.31416f;
constexpr float RingSpan = 2.51327f;

class HudOverlay : public ZE::FEngineTest
{
protected:
    void SetUp() override
    {
        ZE::FEngineTest::SetUp();
        ASSERT_NE(Engine().CreateWorld(), nullptr);
        Overlay = CreateWidget<UHudOverlayWidget>(GetWorld());
        ASSERT_NE(Overlay, nullptr);
    }

    void Tick(float Seconds) { Overlay->NativeTick(FGeometry::MakeRoot(ScreenSize, FSlateLayoutTransform()), Seconds); }

    // The list is emptied first so that lookups see one frame. Find returns pointers to elements
    // of this list, so a test has to be done with them before it paints again.
    int32 Paint()
    {
        Elements.ZE_Reset();
        return ZE::FUITestHooks::PaintWidget(Overlay, ScreenSize, Elements);
    }

    TArray<const FSlateDrawElement*> Find(EElementType Type, int32 Layer) const { return Elements.ZE_Find(Overlay, Type, Layer); }

    // Recharge, change time and flash keep their earlier values, so they have to be set apart from
    // this call.
    void ShowDashRing(int32 Charges, int32 MaxCharges)
    {
        Overlay->bShowDashRing = true;
        Overlay->feetPosition = FVector2D(900.0, 700.0);
        Overlay->dashCharges = Charges;
        Overlay->dashMaxCharges = MaxCharges;
    }

    UHudOverlayWidget* Overlay = nullptr;
    FSlateWindowElementList Elements;
};

FVector2D Towards(float Angle)
{
    return FVector2D(FMath::Cos(Angle), FMath::Sin(Angle));
}

// The angle on an ellipse of radii (RadiusX, RadiusY) about Centre of an arc's inner vertex,
// which lies HalfThickness inside the ellipse along the radial direction.
float InnerAngle(const FSlateVertex& Vertex, const FVector2f& Centre, float RadiusX, float RadiusY, float HalfThickness)
{
    const FVector2f Offset = Vertex.Position - Centre;
    // The inner vertex is Centre + ((RadiusX - h) cos a, (RadiusY - h) sin a), with h the half
    // thickness, so dividing by the shortened radii leaves cos a and sin a. A plain Atan2 of the
    // offset would be wrong off the axes, since the two radii differ.
    return FMath::Atan2(Offset.Y / (RadiusY - HalfThickness), Offset.X / (RadiusX - HalfThickness));
}

// The distance between a station's inner and outer vertices.
float StationThickness(const FSlateDrawElement& Arc, int32 Station)
{
    // Vertices come in pairs, the inner one at the even index, and an arc has one station more
    // than it has segments. Eight segments thus give 9 stations and 18 vertices, the last pair
    // being 16 and 17.
    return (Arc.Vertices[2 * Station + 1].Position - Arc.Vertices[2 * Station].Position).Size();
}

uint8 MaxAlpha(const FSlateDrawElement& Element)
{
    uint8 Alpha = 0;
    for (const FSlateVertex& Vertex : Element.Vertices)
    {
        Alpha = FMath::Max(Alpha, Vertex.Color.A);
    }
    return Alpha;
}
} // namespace

TEST_F(HudOverlay, HitsMergeByDirectionAndSideAndTheSeventhDropsTheOldest)
{
    struct FHit
    {
        FVector2D Direction;
        bool bShield;
        float Intensity;
    };
    struct FExpected
    {
        float Angle;
        bool bShield;
        float Intensity;
    };
    struct FCase
    {
        const char* Name;
        TArray<FHit> Hits;
        TArray<FExpected> Indicators;
    };
    // A hit merges with an indicator of the same kind that is close in angle: 0.2 rad merges and
    // 0.3 does not. The directions (-1, 0.05) and (-1, -0.05) lie at 3.0916 and -3.0916, 6.18
    // apart as numbers but 0.1 across pi. In the last case -3 and 3 are 0.283 apart in the same
    // way, still too far, so the seventh hit is added with its own 0.5 and the one at -3 goes.
    const FCase Cases[] = {
        {"two health hits 0.2 rad apart merge at the newer angle and the larger intensity",
         {{Towards(0.5f), false, 0.8f}, {Towards(0.7f), false, 0.5f}},
         {{0.7f, false, 0.8f}}},
        {"a health and a shield hit from one direction stay apart",
         {{Towards(0.5f), false, 0.8f}, {Towards(0.5f), true, 0.6f}},
         {{0.5f, false, 0.8f}, {0.5f, true, 0.6f}}},
        {"0.3 rad apart is too far to merge",
         {{Towards(0.5f), false, 1.f}, {Towards(0.8f), false, 1.f}},
         {{0.5f, false, 1.f}, {0.8f, false, 1.f}}},
        {"the difference wraps across pi",
         {{FVector2D(-1.0, 0.05), false, 0.5f}, {FVector2D(-1.0, -0.05), false, 0.5f}},
         {{-3.0916f, false, 0.5f}}},
        {"a zero direction is ignored", {{FVector2D(1e-5, -1e-5), false, 1.f}}, {}},
        {"intensity is clamped to 0.3 .. 1",
         {{Towards(0.f), false, 0.1f}, {Towards(2.f), false, 1.7f}},
         {{0.f, false, 0.3f}, {2.f, false, 1.f}}},
        {"a seventh hit from a new direction removes the first",
         {{Towards(-3.f), false, 1.f},
          {Towards(-2.f), false, 1.f},
          {Towards(-1.f), false, 1.f},
          {Towards(0.f), false, 1.f},
          {Towards(1.f), false, 1.f},
          {Towards(2.f), false, 1.f},
          {Towards(3.f), false, 0.5f}},
         {{-2.f, false, 1.f}, {-1.f, false, 1.f}, {0.f, false, 1.f}, {1.f, false, 1.f}, {2.f, false, 1.f}, {3.f, false, 0.5f}}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Overlay->hitIndicators.Reset();
        for (const FHit& Hit : Case.Hits)
        {
            Overlay->AddHitIndicator(Hit.Direction, Hit.bShield, Hit.Intensity);
        }
        ASSERT_EQ(Overlay->hitIndicators.Num(), Case.Indicators.Num());
        for (int32 Index = 0; Index < Case.Indicators.Num(); ++Index)
        {
            const FHitIndicator& Indicator = Overlay->hitIndicators[Index];
            EXPECT_NEAR(Indicator.angle, Case.Indicators[Index].Angle, 1e-3f) << Index;
            EXPECT_EQ(Indicator.bShield, Case.Indicators[Index].bShield) << Index;
            EXPECT_FLOAT_EQ(Indicator.intensity, Case.Indicators[Index].Intensity) << Index;
            EXPECT_EQ(Indicator.age, 0.f) << Index;
        }
    }
}

// Ages follow the ticks: the first hit reaches 0.5, 0.8, 0.89 and then 0.91 s, past the limit of
// 0.9. The second is 0.3 s old when a hit 0.1 rad away resets it, so it ends at 0.11 s and stays.
TEST_F(HudOverlay, TickAgesHitsAwayAtNineTenthsAndFadesTheDashFlash)
{
    Overlay->AddHitIndicator(Towards(0.f), false, 1.f);
    Tick(0.5f);
    Overlay->AddHitIndicator(Towards(2.f), false, 1.f);
    Tick(0.3f);
    // A merge restarts the first indicator's age.
    Overlay->AddHitIndicator(Towards(2.1f), false, 1.f);
    ASSERT_EQ(Overlay->hitIndicators.Num(), 2);
    EXPECT_FLOAT_EQ(Overlay->hitIndicators[0].age, 0.8f);
    EXPECT_EQ(Overlay->hitIndicators[1].age, 0.f);
    Overlay->AddHitIndicator(Towards(-2.f), true, 1.f);
    Tick(0.09f);
    ASSERT_EQ(Overlay->hitIndicators.Num(), 3) << "0.89 s old: still shown";
    Tick(0.02f);
    ASSERT_EQ(Overlay->hitIndicators.Num(), 2);
    EXPECT_NEAR(Overlay->hitIndicators[0].angle, 2.1f, 1e-4f) << "order kept";
    EXPECT_TRUE(Overlay->hitIndicators[1].bShield);

    Overlay->dashChangeTime = 0.f;
    Overlay->dashFlash = 1.f;
    // The flash loses 3 per second: 1 - 0.25 * 3 leaves 0.25, and the next quarter second would
    // take it to -0.5, so it has to stop at 0. The change time counts seconds upwards.
    Tick(0.25f);
    EXPECT_FLOAT_EQ(Overlay->dashChangeTime, 0.25f);
    EXPECT_FLOAT_EQ(Overlay->dashFlash, 0.25f);
    Tick(0.25f);
    EXPECT_EQ(Overlay->dashFlash, 0.f);
}

// The vignette takes one layer; the ring, the hits and the cues take three apiece, of which the
// first two hold elements here. With everything on this gives 1, then 2 to 4, 5 to 7 and 8 to 10,
// and the paint returns 10. A section that is off takes no layer, so hits after the vignette alone
// start at 2.
TEST_F(HudOverlay, EachSectionTakesItsLayersAboveTheLastAndThePaintReturnsTheTop)
{
    struct FCase
    {
        const char* Name;
        bool bVignette, bDash, bHits, bCues;
        // Layer of the vignette, the dash ring's first, the hits' first and the cues' first (0: none).
        int32 Vignette, Dash, Hits, Cues;
        int32 Returned;
    };
    const FCase Cases[] = {
        {"nothing", false, false, false, false, 0, 0, 0, 0, 0},      {"the vignette", true, false, false, false, 1, 0, 0, 0, 1},
        {"the dash ring", false, true, false, false, 0, 1, 0, 0, 3}, {"hits", false, false, true, false, 0, 0, 1, 0, 3},
        {"sound cues", false, false, false, true, 0, 0, 0, 1, 3},    {"the vignette and hits", true, false, true, false, 1, 0, 2, 0, 4},
        {"everything", true, true, true, true, 1, 2, 5, 8, 10},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Overlay->vignetteAlpha = Case.bVignette ? 0.5f : 0.f;
        Overlay->bShowDashRing = false;
        if (Case.bDash)
        {
            ShowDashRing(1, 2);
        }
        Overlay->hitIndicators.Reset();
        if (Case.bHits)
        {
            Overlay->AddHitIndicator(Towards(1.f), false, 1.f);
        }
        Overlay->soundCues.Reset();
        if (Case.bCues)
        {
            FSoundCueMarker& Cue = Overlay->soundCues.AddDefaulted_GetRef();
            Cue.angle = -1.f;
            Cue.label = FText::FromString(TEXT("Pas"));
            Cue.fade = 1.f;
        }
        EXPECT_EQ(Paint(), Case.Returned);
        // Sums the counts checked by layer. Comparing the sum with the whole list below catches an
        // element on a layer where none was looked for.
        int32 Expected = 0;
        auto ExpectLayer = [&](int32 Layer, EElementType Type, int32 Count, const char* What)
        {
            EXPECT_EQ(Find(Type, Layer).Num(), Count) << What << " at " << Layer;
            Expected += Count;
        };
        if (Case.Vignette)
        {
            ExpectLayer(Case.Vignette, EElementType::ET_CustomVerts, 1, "vignette");
        }
        if (Case.Dash)
        {
            ExpectLayer(Case.Dash, EElementType::ET_CustomVerts, 2, "dash backgrounds");
            ExpectLayer(Case.Dash + 1, EElementType::ET_CustomVerts, 1, "dash charge");
        }
        if (Case.Hits)
        {
            ExpectLayer(Case.Hits, EElementType::ET_CustomVerts, 1, "hit glow");
            ExpectLayer(Case.Hits + 1, EElementType::ET_CustomVerts, 1, "hit core");
        }
        if (Case.Cues)
        {
            ExpectLayer(Case.Cues, EElementType::ET_CustomVerts, 1, "cue arc");
            ExpectLayer(Case.Cues + 1, EElementType::ET_Text, 1, "cue label");
        }
        EXPECT_EQ(Elements.ZE_Num(), Expected) << "nothing beyond the sections";
    }
}

TEST_F(HudOverlay, TheVignetteFadesFromTheScreenEdgeOverAFifthOfTheShortSide)
{
    Overlay->vignetteAlpha = 0.4f;
    Paint();
    const TArray<const FSlateDrawElement*> Vignette = Find(EElementType::ET_CustomVerts, 1);
    ASSERT_EQ(Vignette.Num(), 1);
    const FSlateDrawElement& Frame = *Vignette[0];
    EXPECT_EQ(Frame.Resource, GetWhiteBrush());
    ASSERT_EQ(Frame.Vertices.Num(), 8);
    EXPECT_EQ(Frame.Indices.Num(), 24) << "four quads";
    // The band is 237.6 units on both axes because it comes from the shorter side alone, so the
    // inner corners lie at x 237.6 and 1682.4 and at y 237.6 and 842.4. Corners run clockwise from
    // the top left, the outer four first.
    const float Band = 0.22f * 1080.f;
    const FVector2f Corners[8] = {{0.f, 0.f},
                                  {1920.f, 0.f},
                                  {1920.f, 1080.f},
                                  {0.f, 1080.f},
                                  {Band, Band},
                                  {1920.f - Band, Band},
                                  {1920.f - Band, 1080.f - Band},
                                  {Band, 1080.f - Band}};
    for (int32 Index = 0; Index < 8; ++Index)
    {
        const FSlateVertex& Vertex = Frame.Vertices[Index];
        EXPECT_NEAR(Vertex.Position.X, Corners[Index].X, 1e-3f) << Index;
        EXPECT_NEAR(Vertex.Position.Y, Corners[Index].Y, 1e-3f) << Index;
        // At the screen edge 0.4 * 255 is 102. The inner vertices keep full red and lose their
        // alpha, so the blend between the two rings changes opacity and not hue.
        EXPECT_EQ(Vertex.Color.A, Index < 4 ? 102 : 0) << Index;
        EXPECT_EQ(Vertex.Color.R, 255) << Index;
    }
    // Every triangle joins the outer ring to the inner one.
    for (int32 Triangle = 0; Triangle < 8; ++Triangle)
    {
        // Three outer corners would make a triangle across the screen, and none would tint the
        // middle, which has to stay clear.
        int32 Outer = 0;
        for (int32 Corner = 0; Corner < 3; ++Corner)
        {
            Outer += Frame.Indices[3 * Triangle + Corner] < 4 ? 1 : 0;
        }
        EXPECT_TRUE(Outer == 1 || Outer == 2) << Triangle;
    }
}

TEST_F(HudOverlay, DrawArcMakesOneTransformedStripWithTaperedEnds)
{
    const FGeometry Geometry = FGeometry::MakeRoot(ScreenSize, FSlateLayoutTransform(2.f, FVector2f(10.f, 20.f)));
    FSlateWindowElementList List;
    const FVector2f Centre(100.f, 50.f);
    DrawArc(List, 7, Geometry, Centre, 40.f, 20.f, 0.f, PI / 2.f, 6.f, FLinearColor(1.f, 1.f, 1.f, 1.f), 4, true);
    ASSERT_EQ(List.ZE_Num(), 1);
    const FSlateDrawElement& Arc = List.ZE_GetElements()[0];
    EXPECT_EQ(Arc.GetElementType(), EElementType::ET_CustomVerts);
    EXPECT_EQ(Arc.GetLayer(), 7);
    EXPECT_EQ(Arc.Resource, GetWhiteBrush());
    ASSERT_EQ(Arc.Vertices.Num(), 10);
    const TArray<SlateIndex> FirstQuad = {0, 1, 2, 1, 3, 2};
    ASSERT_EQ(Arc.Indices.Num(), 24);
    for (int32 Index = 0; Index < 6; ++Index)
    {
        EXPECT_EQ(Arc.Indices[Index], FirstQuad[Index]);
    }
    // The offset is radial, not scaled by the radii: at angle 0 the inner point is 3 inside x.
    const FVector2f FirstInner = FVector2f(10.f, 20.f) + 2.f * (Centre + FVector2f(37.f, 0.f));
    // In numbers, local (137, 50) doubled and shifted is (284, 120).
    EXPECT_NEAR(Arc.Vertices[0].Position.X, FirstInner.X, 1e-3f);
    EXPECT_NEAR(Arc.Vertices[0].Position.Y, FirstInner.Y, 1e-3f);
    const FVector2f LastOuter = FVector2f(10.f, 20.f) + 2.f * (Centre + FVector2f(0.f, 23.f));
    // At pi / 2 the outer point lies 20 + 3 below the centre, local (100, 73), which lands on
    // (210, 166).
    EXPECT_NEAR(Arc.Vertices[9].Position.X, LastOuter.X, 1e-3f);
    EXPECT_NEAR(Arc.Vertices[9].Position.Y, LastOuter.Y, 1e-3f);
    EXPECT_EQ(Arc.Vertices[0].Color.A, 0) << "tapered to nothing";
    EXPECT_EQ(Arc.Vertices[9].Color.A, 0);
    EXPECT_EQ(Arc.Vertices[4].Color.A, 255) << "full at the middle";
    EXPECT_EQ(Arc.Vertices[4].TexCoords[0], 0.5f) << "the painter's vertex format";

    List.ZE_Reset();
    // Zero segments are raised to one, which has two stations and so four vertices.
    DrawArc(List, 0, Geometry, Centre, 40.f, 20.f, 0.f, 1.f, 6.f, FLinearColor::White, 0, false);
    ASSERT_EQ(List.ZE_Num(), 1);
    EXPECT_EQ(List.ZE_GetElements()[0].Vertices.Num(), 4) << "at least one segment";
    EXPECT_EQ(List.ZE_GetElements()[0].Vertices[0].Color.A, 255) << "no taper";
}

TEST_F(HudOverlay, TheDashRingSplitsTheLowerArcIntoOneSegmentPerCharge)
{
    struct FCase
    {
        const char* Name;
        int32 Charges, MaxCharges;
        float Recharge;
        float SegmentLength;
        int32 Gold;
        // The recharging part's length, 0 for none.
        float RechargeLength;
    };
    // A segment's length is the span less the 0.14 gaps, shared out: (2.51327 - 2 * 0.14) / 3 is
    // 0.7444 for three charges, while 18 charges leave 0.1333 in total, about 0.0074 for one
    // segment. The recharging part is that length times the recharge, so 0.3722 at one half.
    const FCase Cases[] = {
        {"three full charges", 3, 3, 0.f, 0.7444f, 3, 0.f},
        {"one of three, the second half recharged", 1, 3, 0.5f, 0.7444f, 1, 0.3722f},
        {"a single charge spans the whole arc", 0, 1, 0.25f, RingSpan, 0, 0.25f * RingSpan},
        {"18 charges still fit", 18, 18, 0.f, (RingSpan - 0.14f * 17.f) / 18.f, 18, 0.f},
    };
    // The ring's centre lies 4 units below the feet, which ShowDashRing puts at (900, 700).
    const FVector2f Centre(900.f, 704.f);
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        ShowDashRing(Case.Charges, Case.MaxCharges);
        Overlay->dashRecharge = Case.Recharge;
        Overlay->dashChangeTime = 0.f;
        Paint();
        const TArray<const FSlateDrawElement*> Backgrounds = Find(EElementType::ET_CustomVerts, 1);
        ASSERT_EQ(Backgrounds.Num(), Case.MaxCharges);
        for (int32 Index = 0; Index < Case.MaxCharges; ++Index)
        {
            const FSlateDrawElement& Arc = *Backgrounds[Index];
            ASSERT_EQ(Arc.Vertices.Num(), 18) << "8 segments";
            const float Start = InnerAngle(Arc.Vertices[0], Centre, 38.f, 14.f, 3.5f);
            const float End = InnerAngle(Arc.Vertices[16], Centre, 38.f, 14.f, 3.5f);
            EXPECT_NEAR(Start, RingStart + Index * (Case.SegmentLength + 0.14f), 1e-3f) << Index;
            EXPECT_NEAR(End - Start, Case.SegmentLength, 1e-3f) << Index;
            EXPECT_NEAR(StationThickness(Arc, 0), 7.f, 1e-3f);
            EXPECT_EQ(Arc.Vertices[0].Color.A, 140) << "0.55 alpha";
        }
        const TArray<const FSlateDrawElement*> Fills = Find(EElementType::ET_CustomVerts, 2);
        ASSERT_EQ(Fills.Num(), Case.Gold + (Case.RechargeLength > 0.f ? 1 : 0));
        // Segments are drawn from the right; charge 0 is the leftmost, so the recharging one comes
        // before the full ones.
        const int32 FirstGold = Case.RechargeLength > 0.f ? 1 : 0;
        for (int32 Index = 0; Index < Case.Gold; ++Index)
        {
            const FSlateDrawElement& Gold = *Fills[FirstGold + Index];
            const float Start = InnerAngle(Gold.Vertices[0], Centre, 38.f, 14.f, 2.25f);
            // Full charges fill the segments from the left, the end with the largest angle. With
            // one of three the index is 3 - 1 + 0 = 2, so the gold starts at 0.31416 + 2 * 0.8844,
            // about 2.083.
            EXPECT_NEAR(Start, RingStart + (Case.MaxCharges - Case.Gold + Index) * (Case.SegmentLength + 0.14f), 1e-3f) << Index;
            EXPECT_NEAR(StationThickness(Gold, 0), 4.5f, 1e-3f);
            EXPECT_EQ(Gold.Vertices[0].Color, FLinearColor(1.f, 0.82f, 0.25f, 1.f).ToFColor(true));
        }
        if (Case.RechargeLength > 0.f)
        {
            const FSlateDrawElement& Recharging = *Fills[0];
            // The segment next to the full ones recharges. For one of three it is 3 - 1 - 1 = 1,
            // which ends at about 1.943, and the arc reaches back from there by 0.3722 to about
            // 1.571, so it grows from left to right.
            const int32 Segment = Case.MaxCharges - 1 - Case.Charges;
            const float SegmentEnd = RingStart + Segment * (Case.SegmentLength + 0.14f) + Case.SegmentLength;
            EXPECT_NEAR(InnerAngle(Recharging.Vertices[16], Centre, 38.f, 14.f, 1.5f), SegmentEnd, 1e-3f) << "from the segment's end";
            EXPECT_NEAR(InnerAngle(Recharging.Vertices[0], Centre, 38.f, 14.f, 1.5f), SegmentEnd - Case.RechargeLength, 1e-3f);
            EXPECT_EQ(Recharging.Vertices[0].Color.A, 204) << "0.8 alpha";
        }
    }
}

// Eighteen gaps of 0.14 take 2.52 rad of the 2.51327, so a segment's length would come out below
// zero. The section then draws nothing but still returns 3, so the layers of the sections above do
// not depend on the number of charges.
TEST_F(HudOverlay, ManyChargesLeaveNoRoomAndDrawNoSegmentsBackwards)
{
    // From 19 charges the gaps alone are longer than the arc.
    ShowDashRing(19, 19);
    EXPECT_EQ(Paint(), 3) << "the section keeps its layers";
    EXPECT_EQ(Elements.ZE_Num(), 0);
}

TEST_F(HudOverlay, AFullRingDimsAfterASecondAndTheNewestChargeFlashes)
{
    struct FCase
    {
        int32 Charges;
        float ChangeTime;
        uint8 GoldAlpha;
    };
    // A full ring holds its alpha for 1 s, then falls to 0.28 within half a second: 1.25 s is
    // halfway, 0.64 * 255 = 163, and the end is 71. Two charges of three stay at 255 even after 30
    // s.
    const FCase Cases[] = {{3, 0.f, 255}, {3, 1.f, 255}, {3, 1.25f, 163}, {3, 1.5f, 71}, {3, 30.f, 71}, {2, 30.f, 255}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.ChangeTime);
        ShowDashRing(Case.Charges, 3);
        Overlay->dashChangeTime = Case.ChangeTime;
        Paint();
        const TArray<const FSlateDrawElement*> Fills = Find(EElementType::ET_CustomVerts, 2);
        ASSERT_FALSE(Fills.IsEmpty());
        EXPECT_EQ(Fills[0]->Vertices[0].Color.A, Case.GoldAlpha);
    }

    ShowDashRing(2, 3);
    Overlay->dashChangeTime = 0.f;
    // Half a flash adds 2 to the 4.5 thickness and moves the gold halfway to white: 0.82 becomes
    // 0.91 and 0.25 becomes 0.625.
    Overlay->dashFlash = 0.5f;
    Paint();
    const TArray<const FSlateDrawElement*> Fills = Find(EElementType::ET_CustomVerts, 2);
    ASSERT_EQ(Fills.Num(), 2);
    // Charge 1, the newest, is the middle segment, drawn first.
    EXPECT_NEAR(StationThickness(*Fills[0], 0), 6.5f, 1e-3f);
    EXPECT_EQ(Fills[0]->Vertices[0].Color, FLinearColor(1.f, 0.91f, 0.625f, 1.f).ToFColor(true));
    EXPECT_NEAR(StationThickness(*Fills[1], 0), 4.5f, 1e-3f);
}

TEST_F(HudOverlay, HitArcsFadeInOverSixHundredthsAndPointAtTheHit)
{
    Overlay->AddHitIndicator(Towards(1.f), true, 1.f);
    Paint();
    ASSERT_EQ(Find(EElementType::ET_CustomVerts, 2).Num(), 1);
    EXPECT_EQ(MaxAlpha(*Find(EElementType::ET_CustomVerts, 2)[0]), 0) << "invisible at age 0";

    Tick(0.06f);
    Paint();
    const FSlateDrawElement& Glow = *Find(EElementType::ET_CustomVerts, 1)[0];
    const FSlateDrawElement& Core = *Find(EElementType::ET_CustomVerts, 2)[0];
    ASSERT_EQ(Core.Vertices.Num(), 42) << "20 segments";
    // At 0.06 s the fade-in has just finished, so the alpha is down to the fade-out alone: 0.9333
    // to the power 1.5 is about 0.902. That gives the core a peak of about 195 and the glow about
    // 69.
    const float Rest = 1.f - 0.06f / 0.9f;
    const float Fade = FMath::Sqrt(Rest) * Rest;
    EXPECT_NEAR(MaxAlpha(Core), 0.85f * Fade * 255.f, 1.5f);
    EXPECT_NEAR(MaxAlpha(Glow), 0.3f * Fade * 255.f, 1.5f);
    const FColor Blue = FLinearColor(0.45f, 0.75f, 1.f, 1.f).ToFColor(true);
    EXPECT_EQ(Core.Vertices[20].Color.R, Blue.R) << "a shield hit is blue";
    EXPECT_EQ(Core.Vertices[20].Color.G, Blue.G);

    const float U = 0.06f / 0.9f;
    const float Thickness = 34.f - (5.4f * U + 4.8f * U);
    EXPECT_NEAR(StationThickness(Core, 10), Thickness, 1e-2f);
    EXPECT_NEAR(StationThickness(Glow, 10), 2.2f * Thickness, 1e-2f);
    // The middle station sits on the ellipse (0.46 w, 0.43 h) at the hit's angle.
    const FVector2f Middle = 0.5f * (Core.Vertices[20].Position + Core.Vertices[21].Position);
    EXPECT_NEAR(Middle.X, 960.f + 0.46f * 1920.f * FMath::Cos(1.f), 1e-2f);
    EXPECT_NEAR(Middle.Y, 540.f + 0.43f * 1080.f * FMath::Sin(1.f), 1e-2f);
    // The arc widens with age, to 0.3253 rad on either side here, and the glow spans 1.25 times
    // that. InnerAngle takes half the thickness, hence 1.1 for a glow 2.2 times as thick as the
    // core.
    const float HalfWidth = 0.32f + 0.08f * U;
    const FVector2f Centre(960.f, 540.f);
    EXPECT_NEAR(InnerAngle(Core.Vertices[0], Centre, 0.46f * 1920.f, 0.43f * 1080.f, 0.5f * Thickness), 1.f - HalfWidth, 1e-3f);
    EXPECT_NEAR(InnerAngle(Glow.Vertices[0], Centre, 0.46f * 1920.f, 0.43f * 1080.f, 1.1f * Thickness), 1.f - 1.25f * HalfWidth, 1e-3f);
}

TEST_F(HudOverlay, SoundCueLabelsSitInsideTheirArcInTheCueColour)
{
    FSoundCueMarker& Cue = Overlay->soundCues.AddDefaulted_GetRef();
    Cue.angle = PI;
    Cue.label = FText::FromString(TEXT("Coffre"));
    Cue.color = FLinearColor(0.2f, 1.f, 0.4f, 0.8f);
    Cue.fade = 0.5f;
    EXPECT_EQ(Paint(), 3);
    const TArray<const FSlateDrawElement*> Arcs = Find(EElementType::ET_CustomVerts, 1);
    ASSERT_EQ(Arcs.Num(), 1);
    EXPECT_EQ(Arcs[0]->Vertices.Num(), 22) << "10 segments";
    // The colour's alpha and the fade multiply, 0.8 * 0.5 = 0.4, for the arc and the label alike.
    EXPECT_NEAR(MaxAlpha(*Arcs[0]), 0.4f * 255.f, 1.f);
    const TArray<const FSlateDrawElement*> Labels = Find(EElementType::ET_Text, 2);
    ASSERT_EQ(Labels.Num(), 1);
    const FSlateDrawElement& Label = *Labels[0];
    EXPECT_TRUE(Label.Text.Equals(TEXT("Coffre")));
    EXPECT_EQ(Label.Font.Size, 19);
    EXPECT_EQ(Label.Font.OutlineSettings.OutlineSize, 2);
    EXPECT_NEAR(Label.Tint.A, 0.4f, 1e-5f);
    const FSlateRect Bounds = Label.ZE_GetBounds();
    // The label sits at 0.86 of the arc's radius: at angle pi this is 960 - 759.55, about x 200,
    // while the arc itself is at 76.8.
    EXPECT_NEAR(0.5f * (Bounds.Left + Bounds.Right), 960.f - 0.86f * 0.46f * 1920.f, 1e-2f);
    EXPECT_NEAR(0.5f * (Bounds.Top + Bounds.Bottom), 540.f, 1e-2f);
}

TEST_F(HudOverlay, DrawnFramesShowTheRedEdgeAndAHitArc)
{
    Overlay->vignetteAlpha = 1.f;
    Overlay->AddHitIndicator(Towards(PI / 4.f), false, 1.f);
    Tick(0.1f);
    Paint();
    ZE::FSoftwareRenderer Renderer(FIntPoint(1920, 1080));
    Renderer.Clear(FLinearColor::Black);
    Renderer.DrawElements(Elements);

    const FLinearColor Edge = Renderer.GetPixel(2, 540);
    EXPECT_GT(Edge.R, 0.9f) << "full red at the edge";
    EXPECT_LT(Edge.G, 0.2f);
    EXPECT_LT(Renderer.GetPixel(400, 540).R, 0.01f) << "the vignette ends 0.22 of the height in";
    // The arc's middle, down and to the right on the ellipse, where the vignette is faint.
    const FLinearColor Arc =
        Renderer.GetPixel(int32(960.f + 0.46f * 1920.f * FMath::Cos(PI / 4.f)), int32(540.f + 0.43f * 1080.f * FMath::Sin(PI / 4.f)));
    // The pixel is (1584, 868), about 26 units into the bottom band of the vignette, whose alpha
    // there is about 0.11, so a red above 0.5 must come from the arc.
    EXPECT_GT(Arc.R, 0.5f);
    EXPECT_LT(Arc.G, 0.2f);
    EXPECT_LT(Renderer.GetPixel(1300, 700).R, 0.01f) << "inside the ellipse nothing is drawn";
}
