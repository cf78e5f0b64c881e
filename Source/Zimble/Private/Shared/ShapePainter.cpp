/*
 * Turns simple 2D shapes into coloured triangles for Slate. A batch takes its transform from a
 * widget's geometry, converts points to window space as they are added, and gathers vertices and
 * indices from many shapes until Flush emits them as one draw element. Indices count from the
 * start of the batch, so each shape notes its first vertex before it appends. DrawOutline and
 * DrawPolygon stand apart: they use no batch and emit their own element at once.
 */
#include "Shared/ShapePainter.h"

#include "Shared/WhiteBrushes.h"

namespace
{
// 360 / 72 gives one rim vertex every 5 degrees, whatever the ellipse's size.
constexpr int32 EllipseSegments = 72;

struct FUnitCircle
{
    FUnitCircle()
    {
        for (int32 Index = 0; Index < EllipseSegments; ++Index)
        {
            const float Radians = FMath::DegreesToRadians(float(Index) * (360.f / EllipseSegments));
            Cos[Index] = FMath::Cos(Radians);
            Sin[Index] = FMath::Sin(Radians);
        }
    }
    float Cos[EllipseSegments];
    float Sin[EllipseSegments];
};

// The ellipse's rim directions, every 5 degrees: a constant table, not paint state.
const FUnitCircle& UnitCircle()
{
    // Filled on the first call and only read afterwards.
    static const FUnitCircle Table;
    return Table;
}

FColor ToSrgb(const FLinearColor& Color)
{
    // True asks for sRGB encoding, since vertex colours are stored as 8-bit values.
    return Color.ToFColor(true);
}

// Slate's Y axis points down, so a positive angle turns clockwise on screen: (1, 0) turned by 90
// degrees becomes (0, 1), which is below.
FVector2f Rotate(float X, float Y, float CosR, float SinR)
{
    return FVector2f(X * CosR - Y * SinR, X * SinR + Y * CosR);
}

// U runs rightwards and V downwards, both 0 to 1. The result is 0 at the bottom left, 1 at the top
// right and 0.5 at the other two corners.
float GradientParameter(float U, float V)
{
    return FMath::Clamp((U + 1.f - V) * 0.5f, 0.f, 1.f);
}
} // namespace

// Linear blend from (0.02, 0.30, 0.90) at T = 0 to (0.25, 0.90, 0.76) at T = 1. T is not clamped
// here; callers in this file pass it through GradientParameter.
FLinearColor GetUiGradientColor(float T)
{
    return FLinearColor(0.02f + 0.23f * T, 0.30f + 0.60f * T, 0.90f - 0.14f * T, 1.f);
}

FShapeBatch::FShapeBatch(const FGeometry& AllottedGeometry) : FShapeBatch(AllottedGeometry.GetAccumulatedRenderTransform()) {}

FShapeBatch::FShapeBatch(const FSlateRenderTransform& RenderTransform)
{
    SetTransform(RenderTransform);
}

// Starts a new paint with the same batch: shapes not yet flushed are dropped, while the arrays
// keep their memory for reuse.
void FShapeBatch::Reset(const FGeometry& AllottedGeometry)
{
    SetTransform(AllottedGeometry.GetAccumulatedRenderTransform());
    Vertices.Reset();
    Indices.Reset();
}

// Affects only points added afterwards, because vertices already in the batch hold converted
// positions.
void FShapeBatch::SetTransform(const FSlateRenderTransform& RenderTransform)
{
    RenderTransform.GetMatrix().GetMatrix(M00, M01, M10, M11);
    Tx = RenderTransform.GetTranslation().X;
    Ty = RenderTransform.GetTranslation().Y;
}

FSlateVertex FShapeBatch::MakeVertex(const FSlateRenderTransform& RenderTransform, const FVector2f& Point, const FLinearColor& Color)
{
    return MakeVertex(RenderTransform, Point, ToSrgb(Color));
}

// The texture coordinates stay at the middle of the brush, so the vertex colour alone decides the
// look. The position leaves here already in window space.
FSlateVertex FShapeBatch::MakeVertex(const FSlateRenderTransform& RenderTransform, const FVector2f& Point, const FColor& SrgbColor)
{
    FSlateVertex Vertex;
    Vertex.TexCoords[0] = 0.5f;
    Vertex.TexCoords[1] = 0.5f;
    Vertex.TexCoords[2] = 1.f;
    Vertex.TexCoords[3] = 1.f;
    Vertex.Position = RenderTransform.GetMatrix().TransformPoint(Point) + RenderTransform.GetTranslation();
    Vertex.Color = SrgbColor;
    Vertex.SecondaryColor = FColor(0, 0, 0, 0);
    return Vertex;
}

FSlateVertex FShapeBatch::MakeTemplate(const FColor& SrgbColor) const
{
    // The position is a placeholder that callers overwrite; sharing the rest spares a full vertex
    // set-up for each point.
    return MakeVertex(FSlateRenderTransform(), FVector2f(0.f, 0.f), SrgbColor);
}

// Returns raw storage: the caller must construct all Count vertices. The pointer holds only until
// the next append, which may move the array.
FSlateVertex* FShapeBatch::AppendVertices(int32 Count)
{
    const int32 First = Vertices.AddUninitialized(Count);
    return Vertices.GetData() + First;
}

// Same contract as AppendVertices: write all Count entries before appending again.
SlateIndex* FShapeBatch::AppendIndices(int32 Count)
{
    const int32 First = Indices.AddUninitialized(Count);
    return Indices.GetData() + First;
}

int32 FShapeBatch::AddConverted(const FVector2f& Point, const FColor& SrgbColor)
{
    // Placement new, because the appended slot is uninitialised memory that must not be assigned
    // to as if it held a vertex.
    FSlateVertex* Vertex = ::new (static_cast<void*>(AppendVertices(1))) FSlateVertex(MakeTemplate(SrgbColor));
    Vertex->Position = ToWindow(Point);
    return Vertices.Num() - 1;
}

// Joins the first vertex to each later edge, so the outline must be convex, or at least wholly
// visible from that vertex. Five vertices give (0,1,2), (0,2,3), (0,3,4); fewer than three give
// nothing.
void FShapeBatch::AddFanIndices(int32 First, int32 Count)
{
    for (int32 Index = 2; Index < Count; ++Index)
    {
        AddTriangle(First, First + Index - 1, First + Index);
    }
}

// The four vertices must follow the perimeter; the quad is split along the diagonal from the first
// to the third.
void FShapeBatch::AddQuadIndices(int32 First)
{
    AddTriangle(First, First + 1, First + 2);
    AddTriangle(First, First + 2, First + 3);
}

int32 FShapeBatch::AddVertex(const FVector2f& Point, const FLinearColor& Color)
{
    return AddConverted(Point, ToSrgb(Color));
}

// A, B and C are batch indices as returned by AddVertex, and are not range-checked.
void FShapeBatch::AddTriangle(int32 A, int32 B, int32 C)
{
    SlateIndex* Triangle = AppendIndices(3);
    Triangle[0] = SlateIndex(A);
    Triangle[1] = SlateIndex(B);
    Triangle[2] = SlateIndex(C);
}

// Colours go clockwise from the top left: C0 top left, C1 top right, C2 bottom right, C3 bottom
// left.
void FShapeBatch::AddQuad(const FVector2f& Min, const FVector2f& Max, const FLinearColor& C0, const FLinearColor& C1,
                          const FLinearColor& C2, const FLinearColor& C3)
{
    const int32 First = AddVertex(Min, C0);
    AddVertex(FVector2f(Max.X, Min.Y), C1);
    AddVertex(Max, C2);
    AddVertex(FVector2f(Min.X, Max.Y), C3);
    AddQuadIndices(First);
}

// Corners are in perimeter order and measured in the same units as Size, whose two components must
// be non-zero because they divide. The gradient spans the whole of Size, so a smaller quad shows
// just its part of it.
void FShapeBatch::AddGradientQuad(const TArray<FVector2f>& Corners, const FVector2f& Size)
{
    check(Corners.Num() == 4);
    const int32 First = Vertices.Num();
    for (const FVector2f& Corner : Corners)
    {
        AddVertex(Corner, GetUiGradientColor(GradientParameter(Corner.X / Size.X, Corner.Y / Size.Y)));
    }
    AddQuadIndices(First);
}

void FShapeBatch::AddSlantedBand(float X0, float X1, float Y0, float Y1, float Slant, const FLinearColor& TopColor,
                                 const FLinearColor& BottomColor)
{
    if (X0 >= X1)
    {
        return;
    }
    const FColor Top = ToSrgb(TopColor);
    const FColor Bottom = ToSrgb(BottomColor);
    // The slant is cut out of the band rather than added to it: for X0 = 0, X1 = 100 and Slant =
    // 20 the top edge runs 20 to 100 and the bottom 0 to 80. The clamps stop a large slant from
    // pushing a corner past the other side.
    const int32 First = AddConverted(FVector2f(FMath::Min(X0 + Slant, X1), Y0), Top);
    AddConverted(FVector2f(X1, Y0), Top);
    AddConverted(FVector2f(FMath::Max(X1 - Slant, X0), Y1), Bottom);
    AddConverted(FVector2f(X0, Y1), Bottom);
    AddQuadIndices(First);
}

// Clips the band before slanting it, then shifts the top edge right and the bottom edge left, so
// corners may pass the clip range by up to Slant. Without a colour it uses the interface gradient.
void FShapeBatch::AddClippedGradientBand(float X0, float X1, float ClipMin, float ClipMax, float Y0, float Y1, float Slant,
                                         const TOptional<FLinearColor>& Color)
{
    const float Left = FMath::Max(X0, ClipMin);
    const float Right = FMath::Min(X1, ClipMax);
    if (Right <= Left)
    {
        return;
    }
    const FVector2f Corners[4] = {FVector2f(Left + Slant, Y0), FVector2f(Right + Slant, Y0), FVector2f(Right - Slant, Y1),
                                  FVector2f(Left - Slant, Y1)};
    // The gradient is laid over the full clip range plus the slant on both sides, not over this
    // band, so neighbouring bands join without a step. With clip 0 to 200 and Slant 10 it starts
    // at -10 and is 220 wide; a band from 50 to 300 ends at 200, and its top right corner at 210
    // gets (210 + 10) / 220 = 1.
    const float GradientLeft = ClipMin - Slant;
    const float GradientWidth = FMath::Max(ClipMax - ClipMin + 2.f * Slant, 1.f);
    const float Height = FMath::Max(Y1 - Y0, 1.f);
    const FColor Flat = Color.IsSet() ? ToSrgb(Color.GetValue()) : FColor(0, 0, 0, 0);
    const int32 First = Vertices.Num();
    for (const FVector2f& Corner : Corners)
    {
        AddConverted(Corner, Color.IsSet() ? Flat
                                           : ToSrgb(GetUiGradientColor(
                                                 GradientParameter((Corner.X - GradientLeft) / GradientWidth, (Corner.Y - Y0) / Height))));
    }
    AddQuadIndices(First);
}

// The points are fanned from the first one, so they should outline a convex shape in order. A
// fully transparent colour adds nothing.
void FShapeBatch::AddPolygon(const TArray<FVector2f>& Points, const FLinearColor& Color)
{
    if (Points.Num() < 3 || Color.A <= 0.f)
    {
        return;
    }
    const FColor Converted = ToSrgb(Color);
    const int32 First = Vertices.Num();
    for (const FVector2f& Point : Points)
    {
        AddConverted(Point, Converted);
    }
    AddFanIndices(First, Points.Num());
}

// Builds a ribbon with two vertices per point, one on each side, so neighbouring segments share
// their edge and leave no gap at a bend.
void FShapeBatch::AddPolyline(const TArray<FVector2f>& Points, const TArray<float>& Widths, const FLinearColor& Color)
{
    const int32 Count = Points.Num();
    if (Count < 2 || Color.A <= 0.f)
    {
        return;
    }
    const FColor Converted = ToSrgb(Color);
    const int32 First = Vertices.Num();
    for (int32 Index = 0; Index < Count; ++Index)
    {
        // The direction at a point runs from its previous to its next neighbour, which averages
        // the bend; the end points use their single segment.
        const FVector2f Delta = Points[FMath::Min(Index + 1, Count - 1)] - Points[FMath::Max(Index - 1, 0)];
        const float LengthSquared = Delta.SizeSquared();
        // Coinciding neighbours have no direction; zero avoids the division and pinches the ribbon
        // to the point itself.
        const FVector2f Direction = LengthSquared > 1e-8f ? Delta / FMath::Sqrt(LengthSquared) : FVector2f(0.f, 0.f);
        // Points beyond the width list reuse its last entry; an empty list gives width 0.
        const float Width = Widths.IsValidIndex(Index) ? Widths[Index] : (Widths.IsEmpty() ? 0.f : Widths.Last());
        const FVector2f Offset = FVector2f(-Direction.Y, Direction.X) * (Width * 0.5f);
        AddConverted(Points[Index] + Offset, Converted);
        AddConverted(Points[Index] - Offset, Converted);
        if (Index > 0)
        {
            // Each point's pair starts at an even offset. For Index 1 the triangles are First +
            // (0,1,3) and First + (0,3,2).
            const int32 Left = First + Index * 2;
            AddTriangle(Left - 2, Left - 1, Left + 1);
            AddTriangle(Left - 2, Left + 1, Left);
        }
    }
}

void FShapeBatch::AddEllipse(const FVector2f& Centre, float RadiusX, float RadiusY, const FLinearColor& Color, float RotationDegrees)
{
    if (Color.A <= 0.f || RadiusX <= 0.f || RadiusY <= 0.f)
    {
        return;
    }
    const FSlateVertex Template = MakeTemplate(ToSrgb(Color));
    const float Rotation = FMath::DegreesToRadians(RotationDegrees);
    const float CosR = FMath::Cos(Rotation);
    const float SinR = FMath::Sin(Rotation);
    const FUnitCircle& Circle = UnitCircle();
    // Read before the append, while the vertex count still equals the index the centre will get.
    const SlateIndex CentreIndex = SlateIndex(Vertices.Num());
    FSlateVertex* Out = AppendVertices(EllipseSegments + 1);
    ::new (static_cast<void*>(Out)) FSlateVertex(Template);
    Out->Position = ToWindow(Centre);
    for (int32 Index = 0; Index < EllipseSegments; ++Index)
    {
        FSlateVertex* Rim = ::new (static_cast<void*>(Out + 1 + Index)) FSlateVertex(Template);
        // The radii scale the unit circle before the rotation, so the ellipse's own axes turn with
        // it.
        Rim->Position = ToWindow(Centre + Rotate(RadiusX * Circle.Cos[Index], RadiusY * Circle.Sin[Index], CosR, SinR));
    }
    SlateIndex* Triangle = AppendIndices(EllipseSegments * 3);
    for (int32 Index = 1; Index <= EllipseSegments; ++Index, Triangle += 3)
    {
        Triangle[0] = CentreIndex;
        Triangle[1] = CentreIndex + SlateIndex(Index);
        // The last triangle closes back onto the first rim vertex.
        Triangle[2] = CentreIndex + SlateIndex(Index == EllipseSegments ? 1 : Index + 1);
    }
}

// Draws a band centred on the ellipse's rim, half the thickness to each side. The sign of the
// sweep sets the direction; a zero sweep adds nothing, so a full ring needs 360 degrees between
// start and end.
void FShapeBatch::AddArc(const FVector2f& Centre, float RadiusX, float RadiusY, float Thickness, float StartDegrees, float EndDegrees,
                         const FLinearColor& Color, float RotationDegrees)
{
    const float Sweep = EndDegrees - StartDegrees;
    if (Color.A <= 0.f || Thickness <= 0.f || FMath::Abs(Sweep) <= 1e-8f)
    {
        return;
    }
    const FSlateVertex Template = MakeTemplate(ToSrgb(Color));
    const float Rotation = FMath::DegreesToRadians(RotationDegrees);
    const float CosR = FMath::Cos(Rotation);
    const float SinR = FMath::Sin(Rotation);
    // About one segment per 3.3 degrees, and at least 4: a sweep of 95 degrees gives 28.5, rounded
    // up to 29, while 5 degrees gives 2, raised to 4.
    const int32 Segments = FMath::Max(4, FMath::CeilToInt(0.3f * FMath::Abs(Sweep)));
    const float Half = Thickness * 0.5f;
    const SlateIndex First = SlateIndex(Vertices.Num());
    // N segments need N + 1 stations, each with an inner and an outer vertex. A full ring repeats
    // its first station at the end instead of wrapping the indices.
    FSlateVertex* Out = AppendVertices((Segments + 1) * 2);
    // Each station turns the last by one step; in double the walk stays on the exact angles.
    const double Start = FMath::DegreesToRadians(double(StartDegrees));
    const double Step = FMath::DegreesToRadians(double(Sweep)) / Segments;
    const double CosStep = FMath::Cos(Step);
    const double SinStep = FMath::Sin(Step);
    double CosTheta = FMath::Cos(Start);
    double SinTheta = FMath::Sin(Start);
    for (int32 Index = 0; Index <= Segments; ++Index, Out += 2)
    {
        const float CosT = float(CosTheta);
        const float SinT = float(SinTheta);
        // Angle-addition formulas replace a sine and cosine call per station. The new cosine is
        // held aside because the sine's update still needs the old one.
        const double NextCos = CosTheta * CosStep - SinTheta * SinStep;
        SinTheta = SinTheta * CosStep + CosTheta * SinStep;
        CosTheta = NextCos;
        ::new (static_cast<void*>(Out)) FSlateVertex(Template);
        ::new (static_cast<void*>(Out + 1)) FSlateVertex(Template);
        Out[0].Position = ToWindow(Centre + Rotate((RadiusX - Half) * CosT, (RadiusY - Half) * SinT, CosR, SinR));
        Out[1].Position = ToWindow(Centre + Rotate((RadiusX + Half) * CosT, (RadiusY + Half) * SinT, CosR, SinR));
    }
    SlateIndex* Triangle = AppendIndices(Segments * 6);
    for (int32 Index = 1; Index <= Segments; ++Index, Triangle += 6)
    {
        // Even offsets are inner vertices and odd ones outer, so Inner - 2 and Inner - 1 are the
        // previous station's pair.
        const SlateIndex Inner = First + SlateIndex(Index * 2);
        Triangle[0] = Inner - 2;
        Triangle[1] = Inner - 1;
        Triangle[2] = Inner + 1;
        Triangle[3] = Inner - 2;
        Triangle[4] = Inner + 1;
        Triangle[5] = Inner;
    }
}

// Emits the gathered shapes on one layer, in the order they were added, then empties the batch so
// it can be filled for another layer. The transform is kept.
void FShapeBatch::Flush(FSlateWindowElementList& ElementList, int32 Layer)
{
    if (Indices.IsEmpty())
    {
        return;
    }
    FSlateDrawElement::MakeCustomVerts(ElementList, uint32(Layer), GetWhiteBox(), Vertices, Indices, nullptr, 0, 0);
    Vertices.Reset();
    Indices.Reset();
}

void DrawOutline(FSlateWindowElementList& ElementList, int32 Layer, const FGeometry& Geometry, const TArray<FVector2f>& Points,
                 const FLinearColor& Color, float Thickness, bool bClosed)
{
    if (Points.Num() < 2)
    {
        return;
    }
    TArray<FVector2f> Strip = Points;
    if (bClosed)
    {
        // Repeating the first point makes the line strip draw the closing edge.
        Strip.Add(Points[0]);
    }
    // Points stay in local space here; the paint geometry carries the transform.
    FSlateDrawElement::MakeLines(ElementList, uint32(Layer), Geometry.ToPaintGeometry(), Strip, ESlateDrawEffect::None, Color, true,
                                 Thickness);
}

// Converts the points to window space itself, since custom vertices take no geometry. The fan from
// point 0 suits convex outlines given in order.
void DrawPolygon(FSlateWindowElementList& ElementList, int32 Layer, const FGeometry& Geometry, const TArray<FVector2f>& Points,
                 const FLinearColor& Color)
{
    if (Points.Num() < 3)
    {
        return;
    }
    const FSlateRenderTransform& Transform = Geometry.GetAccumulatedRenderTransform();
    const FColor Converted = ToSrgb(Color);
    TArray<FSlateVertex> Vertices;
    Vertices.Reserve(Points.Num());
    for (const FVector2f& Point : Points)
    {
        Vertices.Add(FShapeBatch::MakeVertex(Transform, Point, Converted));
    }
    TArray<SlateIndex> Indices;
    // N points make N - 2 triangles: 5 points need 9 indices.
    Indices.Reserve((Points.Num() - 2) * 3);
    for (int32 Index = 2; Index < Points.Num(); ++Index)
    {
        Indices.Add(0);
        Indices.Add(SlateIndex(Index - 1));
        Indices.Add(SlateIndex(Index));
    }
    FSlateDrawElement::MakeCustomVerts(ElementList, uint32(Layer), GetWhiteBrush(), Vertices, Indices, nullptr, 0, 0);
}
