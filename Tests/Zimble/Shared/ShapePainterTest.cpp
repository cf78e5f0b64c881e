/*
 * Checks the geometry a shape batch builds and the draw elements that come out of it. Shapes
 * append vertices and indices to the batch, with positions already transformed and colours already
 * converted, and a flush turns them into one custom-vertex element and empties the batch. The
 * later tests cover the free functions that draw straight into an element list, and the white
 * brush handles, which depend on the current renderer. Several checks read vertices by index, so
 * they also fix the order in which a shape emits them.
 */
#include "Shared/ShapePainter.h"
#include "Shared/WhiteBrushes.h"
#include "Testing/EngineFixture.h"
#include "UI/SlateApplication.h"
#include "UI/UITestHooks.h"

#include <gtest/gtest.h>

namespace
{
const FLinearColor Red(1.f, 0.f, 0.f, 1.f);
// Has the same channels as Red apart from alpha, so a shape skipped with this colour was skipped
// for its alpha alone.
const FLinearColor Clear(1.f, 0.f, 0.f, 0.f);

// Uses the identity transform, so the vertex positions read back equal the local coordinates
// passed in.
FShapeBatch MakeBatch()
{
    return FShapeBatch(FSlateRenderTransform());
}

FVector2f PositionOf(const FShapeBatch& Batch, int32 Index)
{
    return Batch.GetVertices()[Index].Position;
}

void ExpectNear(const FVector2f& Actual, const FVector2f& Expected, const char* What)
{
    EXPECT_NEAR(Actual.X, Expected.X, 1e-3f) << What;
    EXPECT_NEAR(Actual.Y, Expected.Y, 1e-3f) << What;
}
} // namespace

TEST(ShapeBatch, EachShapeAddsItsVerticesAndTrianglesOrNothing)
{
    struct FCase
    {
        const char* Name;
        TFunction<void(FShapeBatch&)> Add;
        int32 Vertices;
        int32 Triangles;
    };
    const TArray<FVector2f> Two = {FVector2f(0.f, 0.f), FVector2f(10.f, 0.f)};
    const TArray<FVector2f> Square = {FVector2f(0.f, 0.f), FVector2f(10.f, 0.f), FVector2f(10.f, 10.f), FVector2f(0.f, 10.f)};
    const TArray<float> Widths = {2.f, 2.f};
    // An ellipse is a centre plus 72 rim points. An arc has two vertices per station and two
    // triangles per step, so 95 degrees gives 30 stations, 60 vertices, 29 steps and 58 triangles.
    // A polygon of n points makes n - 2 triangles. The ellipse, arc, polygon and polyline skip
    // alpha 0, while the quad and the slanted band still add their four vertices.
    const FCase Cases[] = {
        {"ellipse", [](FShapeBatch& B) { B.AddEllipse(FVector2f(0.f, 0.f), 10.f, 5.f, Red); }, 73, 72},
        {"ellipse of radius x 0", [](FShapeBatch& B) { B.AddEllipse(FVector2f(0.f, 0.f), 0.f, 5.f, Red); }, 0, 0},
        {"ellipse of radius y 0", [](FShapeBatch& B) { B.AddEllipse(FVector2f(0.f, 0.f), 5.f, 0.f, Red); }, 0, 0},
        {"ellipse of alpha 0", [](FShapeBatch& B) { B.AddEllipse(FVector2f(0.f, 0.f), 5.f, 5.f, Clear); }, 0, 0},
        {"arc of 10 degrees", [](FShapeBatch& B) { B.AddArc(FVector2f(0.f, 0.f), 50.f, 50.f, 4.f, 0.f, 10.f, Red); }, 10, 8},
        {"arc of 95 degrees", [](FShapeBatch& B) { B.AddArc(FVector2f(0.f, 0.f), 50.f, 50.f, 4.f, 0.f, 95.f, Red); }, 60, 58},
        {"arc of -185 degrees", [](FShapeBatch& B) { B.AddArc(FVector2f(0.f, 0.f), 50.f, 50.f, 4.f, 90.f, -95.f, Red); }, 114, 112},
        {"arc of no sweep", [](FShapeBatch& B) { B.AddArc(FVector2f(0.f, 0.f), 50.f, 50.f, 4.f, 30.f, 30.f, Red); }, 0, 0},
        {"arc of no thickness", [](FShapeBatch& B) { B.AddArc(FVector2f(0.f, 0.f), 50.f, 50.f, 0.f, 0.f, 90.f, Red); }, 0, 0},
        {"arc of alpha 0", [](FShapeBatch& B) { B.AddArc(FVector2f(0.f, 0.f), 50.f, 50.f, 4.f, 0.f, 90.f, Clear); }, 0, 0},
        {"polygon", [&](FShapeBatch& B) { B.AddPolygon(Square, Red); }, 4, 2},
        {"polygon of two points", [&](FShapeBatch& B) { B.AddPolygon(Two, Red); }, 0, 0},
        {"polygon of alpha 0", [&](FShapeBatch& B) { B.AddPolygon(Square, Clear); }, 0, 0},
        {"polyline", [&](FShapeBatch& B) { B.AddPolyline(Square, Widths, Red); }, 8, 6},
        {"polyline of alpha 0", [&](FShapeBatch& B) { B.AddPolyline(Square, Widths, Clear); }, 0, 0},
        {"quad of alpha 0", [](FShapeBatch& B) { B.AddQuad(FVector2f(0.f, 0.f), FVector2f(1.f, 1.f), Clear, Clear, Clear, Clear); }, 4, 2},
        {"gradient quad", [&](FShapeBatch& B) { B.AddGradientQuad(Square, FVector2f(10.f, 10.f)); }, 4, 2},
        {"slanted band of alpha 0", [](FShapeBatch& B) { B.AddSlantedBand(0.f, 10.f, 0.f, 5.f, 2.f, Clear, Clear); }, 4, 2},
        {"slanted band of no width", [](FShapeBatch& B) { B.AddSlantedBand(10.f, 10.f, 0.f, 5.f, 2.f, Red, Red); }, 0, 0},
        {"clipped band outside the clip", [](FShapeBatch& B) { B.AddClippedGradientBand(120.f, 150.f, 0.f, 100.f, 0.f, 10.f, 0.f); }, 0, 0},
    };
    for (const FCase& Case : Cases)
    {
        FShapeBatch Batch = MakeBatch();
        Case.Add(Batch);
        EXPECT_EQ(Batch.GetVertices().Num(), Case.Vertices) << Case.Name;
        // The index count is checked apart from the vertex count, at three indices per triangle,
        // so a shape that adds vertices without joining them fails here.
        EXPECT_EQ(Batch.GetIndices().Num(), Case.Triangles * 3) << Case.Name;
    }
}

TEST(ShapeBatch, VerticesCarryTheTransformAndTheSrgbColour)
{
    // Scale 2, then move by (100, 50).
    FShapeBatch Batch(FSlateRenderTransform(2.f, FVector2f(100.f, 50.f)));
    const int32 Index = Batch.AddVertex(FVector2f(3.f, 4.f), FLinearColor(0.5f, 0.f, 2.f, 0.5f));
    ASSERT_EQ(Index, 0);
    const FSlateVertex& Vertex = Batch.GetVertices()[0];
    // Scale comes before translation: 3 * 2 + 100 = 106 and 4 * 2 + 50 = 58.
    ExpectNear(Vertex.Position, FVector2f(106.f, 58.f), "position");
    // Linear 0.5 red becomes 188 through the sRGB curve, while alpha 0.5 is just 127.5 of 255,
    // rounded to 128.
    EXPECT_EQ(Vertex.Color, FColor(188, 0, 255, 128)) << "sRGB red, blue clamped, alpha linear";
    EXPECT_EQ(Vertex.SecondaryColor, FColor(0, 0, 0, 0));
    EXPECT_FLOAT_EQ(Vertex.TexCoords[0], 0.5f);
    EXPECT_FLOAT_EQ(Vertex.TexCoords[1], 0.5f);
    EXPECT_FLOAT_EQ(Vertex.TexCoords[2], 1.f);
    EXPECT_FLOAT_EQ(Vertex.TexCoords[3], 1.f);
    // The static function must build the same vertex as the batch does, so code that fills its own
    // vertex array matches batched shapes.
    const FSlateVertex Made = FShapeBatch::MakeVertex(FSlateRenderTransform(2.f, FVector2f(100.f, 50.f)), FVector2f(3.f, 4.f),
                                                      FLinearColor(0.5f, 0.f, 2.f, 0.5f));
    EXPECT_EQ(Made.Position, Vertex.Position);
    EXPECT_EQ(Made.Color, Vertex.Color);
}

TEST(ShapeBatch, ShapeGeometryFollowsItsRules)
{
    {
        FShapeBatch Batch = MakeBatch();
        // Without rotation the first rim vertex would be at (30, 30), one x radius to the right of
        // the centre. Turning it by 90 degrees puts it at (20, 40), as y grows downward.
        Batch.AddEllipse(FVector2f(20.f, 30.f), 10.f, 5.f, Red, 90.f);
        ExpectNear(PositionOf(Batch, 1), FVector2f(20.f, 40.f), "rotated 90: the rim starts below the centre");
    }
    {
        // The sweep runs from 90 degrees (down the screen) back through 0 toward the top.
        FShapeBatch Batch = MakeBatch();
        Batch.AddArc(FVector2f(0.f, 0.f), 50.f, 50.f, 4.f, 90.f, -95.f, Red);
        // The thickness straddles the radius: 50 plus half of 4 gives the outer edge at 52. Odd
        // indices are outer vertices, so index 3 below is the outer vertex of the second station.
        ExpectNear(PositionOf(Batch, 1), FVector2f(0.f, 52.f), "first outer vertex");
        EXPECT_LT(PositionOf(Batch, 3).X, 52.f);
        EXPECT_GT(PositionOf(Batch, 3).X, 0.f) << "the second station turned toward +x, counter-clockwise on screen";
    }
    {
        FShapeBatch Batch = MakeBatch();
        // The slant of 20 is wider than the band of 10. Unlimited, it would put the first corner
        // at x 20 and the third at x -10; they stop at 10 and 0 instead, so the edges cannot
        // cross.
        Batch.AddSlantedBand(0.f, 10.f, 0.f, 5.f, 20.f, Red, Red);
        ExpectNear(PositionOf(Batch, 0), FVector2f(10.f, 0.f), "the y0 edge shrinks to x1");
        ExpectNear(PositionOf(Batch, 2), FVector2f(0.f, 5.f), "the y1 edge shrinks to x0");
    }
    {
        FShapeBatch Batch = MakeBatch();
        // Two equal points give no direction to offset the width along. The four vertices must
        // still be there and collapse onto the point instead of becoming NaN.
        const TArray<FVector2f> Same = {FVector2f(5.f, 5.f), FVector2f(5.f, 5.f)};
        Batch.AddPolyline(Same, TArray<float>{4.f, 4.f}, Red);
        for (int32 Index = 0; Index < 4; ++Index)
        {
            ExpectNear(PositionOf(Batch, Index), FVector2f(5.f, 5.f), "no direction, no offset");
        }
    }
}

TEST(ShapeBatch, APolylinePointWithoutAWidthTakesTheLastOne)
{
    const TArray<FVector2f> Line = {FVector2f(0.f, 0.f), FVector2f(10.f, 0.f), FVector2f(20.f, 0.f)};
    struct FCase
    {
        const char* Name;
        TArray<float> Widths;
        float LastHalfWidth;
    };
    // For three points, widths {2, 6} leave the last point with 6, so its half width is 3. A
    // single 4 gives 2, and an empty list gives 0 instead of reading past the end.
    const FCase Cases[] = {{"one short", {2.f, 6.f}, 3.f}, {"one width", {4.f}, 2.f}, {"none", {}, 0.f}};
    for (const FCase& Case : Cases)
    {
        FShapeBatch Batch = MakeBatch();
        Batch.AddPolyline(Line, Case.Widths, Red);
        // Two vertices per point put the third point at indices 4 and 5, and the assert keeps
        // those reads in range.
        ASSERT_EQ(Batch.GetVertices().Num(), 6) << Case.Name;
        ExpectNear(PositionOf(Batch, 4), FVector2f(20.f, Case.LastHalfWidth), Case.Name);
        ExpectNear(PositionOf(Batch, 5), FVector2f(20.f, -Case.LastHalfWidth), Case.Name);
    }
}

TEST(ShapeBatch, GradientsRunFromBlueAtTheBottomLeftToTealAtTheTopRight)
{
    // The expected colours go through the same sRGB conversion as the vertices, so they can be
    // compared byte for byte.
    const FColor Blue = GetUiGradientColor(0.f).ToFColor(true);
    const FColor Teal = GetUiGradientColor(1.f).ToFColor(true);
    {
        FShapeBatch Batch = MakeBatch();
        Batch.AddGradientQuad({FVector2f(0.f, 0.f), FVector2f(100.f, 0.f), FVector2f(100.f, 50.f), FVector2f(0.f, 50.f)},
                              FVector2f(100.f, 50.f));
        EXPECT_EQ(Batch.GetVertices()[1].Color, Teal) << "top-right";
        EXPECT_EQ(Batch.GetVertices()[3].Color, Blue) << "bottom-left";
        // Both axes count for half: the top-left corner has none of the horizontal share and the
        // whole vertical one, which gives 0.5.
        EXPECT_EQ(Batch.GetVertices()[0].Color, GetUiGradientColor(0.5f).ToFColor(true));
    }
    {
        // A gauge filled over the left fifth shows the blue end of the full range's gradient.
        FShapeBatch Full = MakeBatch();
        FShapeBatch Part = MakeBatch();
        Full.AddClippedGradientBand(0.f, 100.f, 0.f, 100.f, 0.f, 10.f, 0.f);
        // The band from -50 to 20 is cut to 0 to 20, but the gradient is still measured over 0 to
        // 100.
        Part.AddClippedGradientBand(-50.f, 20.f, 0.f, 100.f, 0.f, 10.f, 0.f);
        ExpectNear(PositionOf(Part, 0), FVector2f(0.f, 0.f), "raised to the clip");
        EXPECT_EQ(Part.GetVertices()[0].Color, Full.GetVertices()[0].Color);
        // At x 20 the horizontal share is 0.5 * 20 / 100 = 0.1, and the top edge adds 0.5, hence
        // 0.6. Measured over the filled part instead, this corner would reach 1.
        EXPECT_EQ(Part.GetVertices()[1].Color, GetUiGradientColor(0.6f).ToFColor(true));
        EXPECT_NE(Part.GetVertices()[1].Color, Full.GetVertices()[1].Color);
        FShapeBatch Flat = MakeBatch();
        // A colour passed as the last argument replaces the gradient on every vertex.
        Flat.AddClippedGradientBand(0.f, 20.f, 0.f, 100.f, 0.f, 10.f, 0.f, Red);
        for (const FSlateVertex& Vertex : Flat.GetVertices())
        {
            EXPECT_EQ(Vertex.Color, FColor(255, 0, 0, 255));
        }
    }
}

TEST(ShapeBatch, FlushDrawsOnlyTrianglesAndKeepsCapacity)
{
    FSlateWindowElementList Elements;
    FShapeBatch Batch = MakeBatch();
    // A lone vertex adds no indices, so the first flush has nothing to draw and must leave the
    // vertex in place.
    Batch.AddVertex(FVector2f(0.f, 0.f), Red);
    Batch.Flush(Elements, 3);
    EXPECT_EQ(Elements.ZE_Num(), 0);
    EXPECT_EQ(Batch.GetVertices().Num(), 1) << "vertices without triangles stay";

    Batch.AddEllipse(FVector2f(0.f, 0.f), 4.f, 4.f, Red);
    // Read before the flush, so the check at the end shows that emptying the batch keeps its
    // allocation for the next paint.
    const int32 Capacity = Batch.GetVertices().Max();
    Batch.Flush(Elements, 3);
    // The batch is empty by now, so this second flush must add no element on layer 4.
    Batch.Flush(Elements, 4);
    ASSERT_EQ(Elements.ZE_Num(), 1);
    const FSlateDrawElement& Element = Elements.ZE_GetElements()[0];
    EXPECT_EQ(Element.GetElementType(), EElementType::ET_CustomVerts);
    EXPECT_EQ(Element.GetLayer(), 3);
    // The lone vertex is still in front of the ellipse: 1 + 73 = 74.
    EXPECT_EQ(Element.Vertices.Num(), 74);
    EXPECT_EQ(Element.Indices.Num(), 72 * 3);
    EXPECT_TRUE(Batch.GetVertices().IsEmpty());
    EXPECT_EQ(Batch.GetVertices().Max(), Capacity);
}

TEST(ShapeBatch, AResetBatchStartsAnotherPaintInTheNewGeometryKeepingItsCapacity)
{
    FShapeBatch Batch = MakeBatch();
    Batch.AddEllipse(FVector2f(0.f, 0.f), 4.f, 4.f, Red);
    const int32 Capacity = Batch.GetVertices().Max();
    // Unlike a flush, a reset drops the pending triangles without drawing them. It also replaces
    // the transform, so (1, 1) lands at 1 * 2 + 10 = 12 and 1 * 2 + 20 = 22.
    Batch.Reset(FGeometry::MakeRoot(FVector2f(100.f, 50.f), FSlateLayoutTransform(2.f, FVector2f(10.f, 20.f))));
    EXPECT_TRUE(Batch.GetVertices().IsEmpty());
    EXPECT_TRUE(Batch.GetIndices().IsEmpty());
    EXPECT_EQ(Batch.GetVertices().Max(), Capacity);
    Batch.AddVertex(FVector2f(1.f, 1.f), Red);
    ExpectNear(PositionOf(Batch, 0), FVector2f(12.f, 22.f), "the new geometry's transform");
}

TEST(ShapeFreeFunctions, OutlinesAndPolygonsDrawTheirOwnElements)
{
    const FGeometry Geometry = FGeometry::MakeRoot(FVector2D(200.0, 100.0), FSlateLayoutTransform(FVector2f(10.f, 20.f)));
    const TArray<FVector2f> Square = {FVector2f(0.f, 0.f), FVector2f(10.f, 0.f), FVector2f(10.f, 10.f), FVector2f(0.f, 10.f)};
    FSlateWindowElementList Elements;
    // One point makes no outline and two points make no polygon, so neither call adds an element.
    DrawOutline(Elements, 2, Geometry, {FVector2f(1.f, 1.f)}, Red, 2.f, true);
    DrawPolygon(Elements, 2, Geometry, {FVector2f(0.f, 0.f), FVector2f(1.f, 1.f)}, Red);
    EXPECT_EQ(Elements.ZE_Num(), 0);

    DrawOutline(Elements, 2, Geometry, Square, Red, 2.f, true);
    // The free function draws a fully transparent polygon, whereas AddPolygon on a batch skips it.
    DrawPolygon(Elements, 5, Geometry, Square, Clear);
    ASSERT_EQ(Elements.ZE_Num(), 2);
    const FSlateDrawElement& Outline = Elements.ZE_GetElements()[0];
    EXPECT_EQ(Outline.GetElementType(), EElementType::ET_Line);
    // Closing the outline repeats the first point at the end, so four corners become five points.
    EXPECT_EQ(Outline.Points.Num(), 5) << "closed: four segments";
    EXPECT_TRUE(Outline.bAntialias);
    EXPECT_FLOAT_EQ(Outline.Thickness, 2.f);
    const FSlateDrawElement& Polygon = Elements.ZE_GetElements()[1];
    EXPECT_EQ(Polygon.GetElementType(), EElementType::ET_CustomVerts);
    EXPECT_EQ(Polygon.GetLayer(), 5);
    EXPECT_EQ(Polygon.Indices.Num(), 6) << "no alpha test";
    ExpectNear(Polygon.Vertices[2].Position, FVector2f(20.f, 30.f), "through the geometry's transform");
}

TEST(WhiteBrushes, AreEmptyWithoutARendererAndFollowTheRendererThatGaveThem)
{
    {
        // Declared before the fixture so that the engine starts, and later shuts down, while the
        // UI is disabled.
        ZE::FScopedUIDisabled NoUI;
        ZE::FEngineFixture Engine;
        EXPECT_FALSE(GetWhiteBox().IsValid()) << "asked before any renderer exists";
        EXPECT_FALSE(GetWhiteBrush().IsValid());
    }
    FSlateResourceHandle First;
    {
        // A second engine, this time with a renderer. An empty handle cached by the block above
        // would make the next checks fail.
        ZE::FEngineFixture Engine;
        First = GetWhiteBox();
        EXPECT_TRUE(First.IsValid()) << "the empty answer was not kept";
        EXPECT_NE(GetWhiteBrush(), First) << "two distinct resources";
        EXPECT_EQ(GetWhiteBox(), First);
    }
    // Lives until the end of the test, so the renderer reference and the handles below stay
    // usable.
    ZE::FEngineFixture Engine;
    FSlateRenderer& Renderer = *FSlateApplication::Get().GetRenderer();
    // This renderer hands out its ids in another order than the last one did.
    const FSlateResourceHandle Brush = Renderer.GetResourceHandle(*FCoreStyle::Get().GetBrush(FName(TEXT("WhiteBrush"))));
    const FSlateResourceHandle Box = Renderer.GetResourceHandle(*FCoreStyle::Get().GetBrush(FName(TEXT("GenericWhiteBox"))));
    // The expected handles come straight from the current renderer, so an answer cached from the
    // previous engine would not match them.
    EXPECT_EQ(GetWhiteBox(), Box);
    EXPECT_EQ(GetWhiteBrush(), Brush);
    FSlateWindowElementList Elements;
    FShapeBatch Batch = MakeBatch();
    Batch.AddEllipse(FVector2f(0.f, 0.f), 4.f, 4.f, Red);
    Batch.Flush(Elements, 0);
    ASSERT_EQ(Elements.ZE_Num(), 1);
    // A flushed batch is drawn with the white box as its texture, which leaves the vertex colours
    // unchanged.
    EXPECT_EQ(Elements.ZE_GetElements()[0].Resource, Box);
}
