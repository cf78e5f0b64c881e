/*
 * Keeps a short list of recent hits and paints it, together with a vignette, a dash ring and sound
 * cues, as custom vertices straight into the element list. AddHitIndicator merges or appends hits,
 * NativeTick ages them out and fades the dash flash, and NativePaint reads the resulting fields
 * without changing them. The arcs go through DrawArcWith, which shares one static vertex buffer
 * with the vignette, so an element has to be emitted before the next one is built. Angles are in
 * radians with y pointing down.
 */
#include "HUD/HudOverlayWidget.h"

#include "Menus/UiStyle.h"
#include "Shared/ShapePainter.h"
#include "Shared/WhiteBrushes.h"
#include "UI/FontMeasure.h"

namespace
{
constexpr float HitLifetime = 0.9f;
// Radians, about 14 degrees to either side.
constexpr float MergeAngle = 0.25f;

// The dash ring: the lower arc of an ellipse under the feet, cut into one segment per charge.
constexpr float RingRadiusX = 38.f;
constexpr float RingRadiusY = 14.f;
constexpr float RingDrop = 4.f;
// 18 degrees. With a span of 144 degrees the ring runs from 18 to 162, which lies below the centre
// because y grows downward, and goes from right to left.
constexpr float RingStart = 0.31416f;
constexpr float RingSpan = 2.51327f;
constexpr float RingGap = 0.14f;

const FLinearColor HitRed(1.f, 0.12f, 0.12f, 1.f);
const FLinearColor ShieldBlue(0.45f, 0.75f, 1.f, 1.f);

// The arc and vignette vertices are built here and copied into their element, so a paint adds
// nothing of its own to the heap once these have grown.
struct FScratchVerts
{
    TArray<FSlateVertex> Vertices;
    TArray<SlateIndex> Indices;
};

// Reset empties the arrays but keeps their memory. The same buffer is returned at each call, so a
// reference from an earlier call must be finished with before Scratch is called again.
FScratchVerts& Scratch()
{
    static FScratchVerts Verts;
    Verts.Vertices.Reset();
    Verts.Indices.Reset();
    return Verts;
}

// A unit vector turned by a fixed angle at each step.
struct FUnitTurn
{
    FUnitTurn(double Start, double Turn)
        : Cos(FMath::Cos(Start)), Sin(FMath::Sin(Start)), StepCos(FMath::Cos(Turn)), StepSin(FMath::Sin(Turn))
    {
    }
    // The angle-sum formulas: cos(a + t) = cos a cos t - sin a sin t, and likewise for the sine.
    // NextCos is held back because the sine's line still needs the old cosine.
    void Step()
    {
        const double NextCos = Cos * StepCos - Sin * StepSin;
        Sin = Sin * StepCos + Cos * StepSin;
        Cos = NextCos;
    }
    double Cos;
    double Sin;
    double StepCos;
    double StepSin;
};

// Splits the quad along A-C. The corners must be given in order round the outline, or the two
// triangles would overlap instead of filling it.
void AddQuad(TArray<SlateIndex>& Indices, SlateIndex A, SlateIndex B, SlateIndex C, SlateIndex D)
{
    Indices.Append({A, B, C, A, C, D});
}

FVector2f ScreenCentre(const FVector2f& Size)
{
    return Size * 0.5f;
}

// The ellipse the hit and sound-cue arcs ride on.
FVector2f HitRadii(const FVector2f& Size)
{
    return FVector2f(0.46f * Size.X, 0.43f * Size.Y);
}

// DrawArc with the brush already looked up, so a paint of many arcs looks it up once. Every
// vertex is a copy of one made by the painter's vertex maker, so the colour is converted once per
// arc (along a taper only the alpha changes, and alpha converts linearly); the positions go
// through the same transform, taken apart once: a station is the transformed centre plus its
// cosine and sine times the transformed radii.
void DrawArcWith(const FSlateResourceHandle& Brush, FSlateWindowElementList& ElementList, int32 Layer, const FGeometry& Geometry,
                 const FVector2f& Centre, float RadiusX, float RadiusY, float StartAngle, float EndAngle, float Thickness,
                 const FLinearColor& Color, int32 Segments, bool bTaper)
{
    // At least one segment, so the divisions by Count below are defined even when zero or fewer
    // are asked for.
    const int32 Count = FMath::Max(1, Segments);
    const FSlateRenderTransform& Transform = Geometry.GetAccumulatedRenderTransform();
    const FSlateVertex Template = FShapeBatch::MakeVertex(Transform, Centre, Color);
    const float HalfThickness = 0.5f * Thickness;
    // Radii are directions, so they take the transform without its translation; the translation
    // comes in once, through the centre in Template.Position.
    auto Axis = [&Transform](float X, float Y) { return FVector2f(Transform.TransformVector(FVector2f(X, Y))); };
    const FVector2f InnerX = Axis(RadiusX - HalfThickness, 0.f);
    const FVector2f InnerY = Axis(0.f, RadiusY - HalfThickness);
    const FVector2f OuterX = Axis(RadiusX + HalfThickness, 0.f);
    const FVector2f OuterY = Axis(0.f, RadiusY + HalfThickness);
    FScratchVerts& Verts = Scratch();
    // One inner and one outer vertex at each of Count + 1 stations, and two triangles between
    // neighbouring stations: 8 segments make 18 vertices and 48 indices. The memory is
    // uninitialised, so the loop has to fill every entry.
    Verts.Vertices.SetNumUninitialized(2 * (Count + 1));
    Verts.Indices.SetNumUninitialized(6 * Count);
    FSlateVertex* Out = Verts.Vertices.GetData();
    SlateIndex* Triangle = Verts.Indices.GetData();
    // Each station turns the last by one step, and the taper's sine steps by pi / n alongside;
    // in double the walk stays on the exact angles.
    FUnitTurn Direction(StartAngle, double(EndAngle - StartAngle) / Count);
    // Half a turn over the whole arc, so its sine is 0 at both ends and 1 in the middle: with 20
    // segments, station 10 has the full alpha.
    FUnitTurn Taper(0.0, double(PI) / Count);
    for (int32 Index = 0; Index <= Count; ++Index, Direction.Step(), Taper.Step())
    {
        const float Cos = float(Direction.Cos);
        const float Sin = float(Direction.Sin);
        FSlateVertex* Inner = ::new (static_cast<void*>(Out++)) FSlateVertex(Template);
        FSlateVertex* Outer = ::new (static_cast<void*>(Out++)) FSlateVertex(Template);
        Inner->Position = Template.Position + Cos * InnerX + Sin * InnerY;
        Outer->Position = Template.Position + Cos * OuterX + Sin * OuterY;
        if (bTaper)
        {
            Inner->Color.A = Color.CopyWithNewOpacity(Color.A * float(Taper.Sin)).ToFColor(false).A;
            Outer->Color.A = Inner->Color.A;
        }
        // Station 0 has no predecessor to join. At station 1, First is 2 and the triangles are 0,
        // 1, 2 and 1, 3, 2, which share the diagonal between vertices 1 and 2.
        if (Index > 0)
        {
            const SlateIndex First = SlateIndex(2 * Index);
            Triangle[0] = First - 2;
            Triangle[1] = First - 1;
            Triangle[2] = First;
            Triangle[3] = First - 1;
            Triangle[4] = First + 1;
            Triangle[5] = First;
            Triangle += 6;
        }
    }
    FSlateDrawElement::MakeCustomVerts(ElementList, uint32(Layer), Brush, Verts.Vertices, Verts.Indices, nullptr, 0, 0);
}
} // namespace

void DrawArc(FSlateWindowElementList& ElementList, int32 Layer, const FGeometry& Geometry, const FVector2f& Centre, float RadiusX,
             float RadiusY, float StartAngle, float EndAngle, float Thickness, const FLinearColor& Color, int32 Segments, bool bTaper)
{
    DrawArcWith(GetWhiteBrush(), ElementList, Layer, Geometry, Centre, RadiusX, RadiusY, StartAngle, EndAngle, Thickness, Color, Segments,
                bTaper);
}

void UHudOverlayWidget::AddHitIndicator(FVector2D screenDirection, bool bShield, float intensity)
{
    // A direction this short has no usable angle, so the hit is dropped rather than shown pointing
    // right, as Atan2 of two zeros would have it.
    if (FMath::Abs(screenDirection.X) <= 1e-4 && FMath::Abs(screenDirection.Y) <= 1e-4)
    {
        return;
    }
    const float Angle = float(FMath::Atan2(screenDirection.Y, screenDirection.X));
    // The floor of 0.3 keeps weak hits visible.
    const float Intensity = FMath::Clamp(intensity, 0.3f, 1.f);
    for (FHitIndicator& Indicator : hitIndicators)
    {
        // The difference is unwound because angles jump at pi: 3.1 and -3.1 differ by 6.2 but lie
        // 0.083 apart on screen, so they merge. Shield hits and health hits keep separate arcs
        // even in the same direction.
        if (Indicator.bShield == bShield && FMath::Abs(FMath::UnwindRadians(Angle - Indicator.angle)) <= MergeAngle)
        {
            // The arc moves to the newest direction and starts its life again, while the stronger
            // of the two intensities is kept.
            Indicator.angle = Angle;
            Indicator.age = 0.f;
            Indicator.intensity = FMath::Max(Indicator.intensity, Intensity);
            return;
        }
    }
    if (hitIndicators.Num() >= MaxHitIndicators)
    {
        // New hits are appended, so index 0 is the entry that was added first. Dropping it keeps
        // the list within its inline storage.
        hitIndicators.RemoveAt(0);
    }
    FHitIndicator& Added = hitIndicators.AddDefaulted_GetRef();
    Added.angle = Angle;
    Added.bShield = bShield;
    Added.intensity = Intensity;
}

void UHudOverlayWidget::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
    Super::NativeTick(MyGeometry, InDeltaTime);
    AgeHitIndicators(InDeltaTime);
    dashChangeTime += InDeltaTime;
    // A full flash of 1 is gone after a third of a second.
    dashFlash = FMath::Max(dashFlash - 3.f * InDeltaTime, 0.f);
}

void UHudOverlayWidget::AgeHitIndicators(float DeltaTime)
{
    for (FHitIndicator& Indicator : hitIndicators)
    {
        Indicator.age += DeltaTime;
    }
    // Ageing comes before removal, so an indicator that reaches its lifetime in this tick is gone
    // before the next paint.
    hitIndicators.RemoveAll([](const FHitIndicator& Indicator) { return Indicator.age >= HitLifetime; });
}

int32 UHudOverlayWidget::NativePaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                                     FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                                     bool bParentEnabled) const
{
    // Base is the highest layer in use so far. The vignette takes one layer; the other passes
    // paint at Base + 1 and Base + 2 and reserve three, so later passes lie over earlier ones:
    // vignette, dash ring, hits, sound cues.
    int32 Base = Super::NativePaint(Args, AllottedGeometry, MyCullingRect, OutDrawElements, LayerId, InWidgetStyle, bParentEnabled);
    const FSlateResourceHandle Brush = GetWhiteBrush();
    if (vignetteAlpha > 0.f)
    {
        PaintVignette(Brush, AllottedGeometry, OutDrawElements, Base + 1);
        Base += 1;
    }
    if (bShowDashRing)
    {
        PaintDashRing(Brush, AllottedGeometry, OutDrawElements, Base);
        Base += 3;
    }
    if (!hitIndicators.IsEmpty())
    {
        PaintHitIndicators(Brush, AllottedGeometry, OutDrawElements, Base);
        Base += 3;
    }
    if (!soundCues.IsEmpty())
    {
        PaintSoundCues(Brush, AllottedGeometry, OutDrawElements, Base);
        Base += 3;
    }
    return Base;
}

void UHudOverlayWidget::PaintVignette(const FSlateResourceHandle& Brush, const FGeometry& Geometry,
                                      FSlateWindowElementList& OutDrawElements, int32 Layer) const
{
    const FVector2f Size(Geometry.GetLocalSize());
    // 22 % of the shorter side, so the band is equally wide on all four edges: 237.6 units on 1920
    // by 1080.
    const float Band = 0.22f * FMath::Min(Size.X, Size.Y);
    // The outer corners come first and the inner ones follow in the same order, so the inner
    // partner of corner i is i + 4.
    const FVector2f Corners[8] = {FVector2f(0.f, 0.f),
                                  FVector2f(Size.X, 0.f),
                                  FVector2f(Size.X, Size.Y),
                                  FVector2f(0.f, Size.Y),
                                  FVector2f(Band, Band),
                                  FVector2f(Size.X - Band, Band),
                                  FVector2f(Size.X - Band, Size.Y - Band),
                                  FVector2f(Band, Size.Y - Band)};
    const FSlateRenderTransform& Transform = Geometry.GetAccumulatedRenderTransform();
    FScratchVerts& Verts = Scratch();
    // The outer ring in the vignette's red, the inner one transparent.
    const FSlateVertex Edge = FShapeBatch::MakeVertex(Transform, Corners[0], HitRed.CopyWithNewOpacity(vignetteAlpha));
    // Edge and Inside are made for their converted colours, which the loop below reuses, so the
    // conversion runs twice and not eight times.
    const FSlateVertex Inside = FShapeBatch::MakeVertex(Transform, Corners[4], HitRed.CopyWithNewOpacity(0.f));
    for (int32 Index = 0; Index < 8; ++Index)
    {
        Verts.Vertices.Add(FShapeBatch::MakeVertex(Transform, Corners[Index], Index < 4 ? Edge.Color : Inside.Color));
    }
    // Each outer edge with the inner edge facing it.
    for (SlateIndex Side = 0; Side < 4; ++Side)
    {
        const SlateIndex Next = (Side + 1) % 4;
        // The last side wraps round: Side 3 has Next 0 and joins corners 3, 0, 4 and 7. The middle
        // of the screen gets no triangles, and the red fades across the band because the vertex
        // alphas are interpolated.
        AddQuad(Verts.Indices, Side, Next, Next + 4, Side + 4);
    }
    FSlateDrawElement::MakeCustomVerts(OutDrawElements, uint32(Layer), Brush, Verts.Vertices, Verts.Indices, nullptr, 0, 0);
}

void UHudOverlayWidget::PaintDashRing(const FSlateResourceHandle& Brush, const FGeometry& Geometry,
                                      FSlateWindowElementList& OutDrawElements, int32 BaseLayer) const
{
    const int32 Segments = dashMaxCharges;
    if (Segments <= 0)
    {
        return;
    }
    const FVector2f Centre = FVector2f(feetPosition) + FVector2f(0.f, RingDrop);
    // Past 18 charges the gaps alone fill the arc; a segment of no length draws nothing.
    const float Length = FMath::Max((RingSpan - RingGap * float(Segments - 1)) / float(Segments), 0.f);
    if (Length <= 0.f)
    {
        return;
    }
    const bool bAllFull = dashCharges >= dashMaxCharges;
    // A full ring stays bright for one second after the last change, then dims over half a second
    // to 28 %: at 1.5 s the clamp reaches 1 and Dim is 1 - 0.72. A ring that is still missing
    // charges is not dimmed.
    const float Dim = bAllFull ? 1.f - 0.72f * FMath::Clamp(2.f * dashChangeTime - 2.f, 0.f, 1.f) : 1.f;
    auto Segment = [&](int32 Layer, float Start, float End, float Thickness, const FLinearColor& Color)
    { DrawArcWith(Brush, OutDrawElements, Layer, Geometry, Centre, RingRadiusX, RingRadiusY, Start, End, Thickness, Color, 8, false); };
    for (int32 Index = 0; Index < Segments; ++Index)
    {
        // Index 0 is the right end of the arc, so the numbering is turned round: charge 0 sits at
        // the left and the ring fills from left to right.
        const int32 Charge = Segments - 1 - Index;
        const float Start = RingStart + float(Index) * (Length + RingGap);
        const float End = Start + Length;
        Segment(BaseLayer + 1, Start, End, 7.f, FLinearColor(0.02f, 0.02f, 0.05f, 0.55f * Dim));
        if (Charge < dashCharges)
        {
            // The last charge held is the one just gained, so it carries the flash: at 1 it is
            // white and 8 thick, and it settles towards the yellow of the others.
            if (Charge == dashCharges - 1 && dashFlash > 0.f)
            {
                Segment(BaseLayer + 2, Start, End, 5.f + 3.f * dashFlash,
                        FLinearColor(1.f, 0.82f + 0.18f * dashFlash, 0.25f + 0.75f * dashFlash, Dim));
            }
            else
            {
                Segment(BaseLayer + 2, Start, End, 4.5f, FLinearColor(1.f, 0.82f, 0.25f, Dim));
            }
        }
        else if (Charge == dashCharges && dashRecharge > 0.f)
        {
            // Grows from End, the left side of the segment, towards the right, in step with the
            // ring's filling order. The minimum keeps it inside its segment when the progress
            // exceeds 1.
            Segment(BaseLayer + 2, End - Length * FMath::Min(dashRecharge, 1.f), End, 3.f, FLinearColor(0.7f, 0.574f, 0.175f, 0.8f * Dim));
        }
    }
}

void UHudOverlayWidget::PaintHitIndicators(const FSlateResourceHandle& Brush, const FGeometry& Geometry,
                                           FSlateWindowElementList& OutDrawElements, int32 BaseLayer) const
{
    const FVector2f Size(Geometry.GetLocalSize());
    const FVector2f Centre = ScreenCentre(Size);
    const FVector2f Radii = HitRadii(Size);
    for (const FHitIndicator& Indicator : hitIndicators)
    {
        const float Age = Indicator.age;
        const float Strength = Indicator.intensity;
        // Runs from 0 to 1 over the hit's life. A merge sets the age back to 0, so the arc fades
        // in anew.
        const float U = Age / HitLifetime;
        const float Rest = FMath::Max(1.f - U, 0.f);
        // A quick fade-in over 0.06 s, then an ease-out.
        const float Fade = FMath::Sqrt(Rest) * Rest * FMath::Min(16.6667f * Age, 1.f);
        // The arc widens and thins as it ages.
        const float HalfWidth = 0.192f + 0.128f * Strength + 0.048f * U + 0.032f * Strength * U;
        // At full strength the thickness goes from 34 to 23.8, while the half width above goes
        // from 0.32 to 0.4 radians.
        const float Thickness = 18.f + 16.f * Strength - (5.4f * U + 4.8f * Strength * U);
        const FLinearColor& Color = Indicator.bShield ? ShieldBlue : HitRed;
        // A soft glow, a quarter wider and 2.2 times as thick as the arc proper, which follows one
        // layer above it.
        DrawArcWith(Brush, OutDrawElements, BaseLayer + 1, Geometry, Centre, Radii.X, Radii.Y, Indicator.angle - 1.25f * HalfWidth,
                    Indicator.angle + 1.25f * HalfWidth, 2.2f * Thickness, Color.CopyWithNewOpacity(0.3f * Fade), 20, true);
        DrawArcWith(Brush, OutDrawElements, BaseLayer + 2, Geometry, Centre, Radii.X, Radii.Y, Indicator.angle - HalfWidth,
                    Indicator.angle + HalfWidth, Thickness, Color.CopyWithNewOpacity(0.85f * Fade), 20, true);
    }
}

void UHudOverlayWidget::PaintSoundCues(const FSlateResourceHandle& Brush, const FGeometry& Geometry,
                                       FSlateWindowElementList& OutDrawElements, int32 BaseLayer) const
{
    const FVector2f Size(Geometry.GetLocalSize());
    const FVector2f Centre = ScreenCentre(Size);
    const FVector2f Radii = HitRadii(Size);
    const FSlateFontInfo Font = UiStyle::BoldOutlinedFont(19, 2);
    const FSlateFontMeasure Measure;
    // The cues are not aged here: their opacity is whatever fade the list holds at the time of
    // painting.
    for (const FSoundCueMarker& Cue : soundCues)
    {
        const FLinearColor Color = Cue.color.CopyWithNewOpacity(Cue.color.A * Cue.fade);
        DrawArcWith(Brush, OutDrawElements, BaseLayer + 1, Geometry, Centre, Radii.X, Radii.Y, Cue.angle - 0.14f, Cue.angle + 0.14f, 12.f,
                    Color, 10, true);
        // The label sits on the same ray as its arc but at 86 % of the radii, so it stays inside
        // the ellipse. Half its measured size is taken off below to centre it on that point.
        const FVector2f LabelCentre = Centre + 0.86f * FVector2f(Radii.X * FMath::Cos(Cue.angle), Radii.Y * FMath::Sin(Cue.angle));
        const FVector2f LabelSize(Measure.Measure(Cue.label, Font));
        FSlateDrawElement::MakeText(OutDrawElements, uint32(BaseLayer + 2),
                                    Geometry.ToPaintGeometry(LabelSize, FSlateLayoutTransform(LabelCentre - 0.5f * LabelSize)), Cue.label,
                                    Font, ESlateDrawEffect::None, Color);
    }
}

ZE_BEGIN_REFLECT(UHudOverlayWidget, nullptr, CLASS_None)
ZE_END_REFLECT()
