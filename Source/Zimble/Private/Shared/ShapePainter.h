// The painter of every hand-painted widget: a paint routine makes a batch on the stack from its
// allotted geometry, adds flat shapes in widget-local units and flushes them into the element list
// as one custom-vertex element per layer. DrawOutline and DrawPolygon draw a single shape straight
// into the list. Angles are degrees, growing clockwise on screen.
#pragma once

#include "Core/Optional.h"
#include "CoreMinimal.h"
#include "UI/DrawElements.h"
#include "UI/Geometry.h"

// The interface gradient: deep blue (0.02, 0.30, 0.90) at 0 to teal (0.25, 0.90, 0.76) at 1.
FLinearColor GetUiGradientColor(float T);

class FShapeBatch
{
public:
    explicit FShapeBatch(const FGeometry& AllottedGeometry);
    explicit FShapeBatch(const FSlateRenderTransform& RenderTransform);
    // Starts another paint with a batch kept by its widget: the geometry's transform, empty arrays
    // that keep their capacity, so a frame's paint allocates nothing for its shapes.
    void Reset(const FGeometry& AllottedGeometry);

    // One vertex of the painter's format: the point through the transform, the colour through the
    // sRGB curve. Every painted vertex of the game is made here.
    static FSlateVertex MakeVertex(const FSlateRenderTransform& RenderTransform, const FVector2f& Point, const FLinearColor& Color);
    static FSlateVertex MakeVertex(const FSlateRenderTransform& RenderTransform, const FVector2f& Point, const FColor& SrgbColor);

    int32 AddVertex(const FVector2f& Point, const FLinearColor& Color);
    void AddTriangle(int32 A, int32 B, int32 C);
    void AddQuad(const FVector2f& Min, const FVector2f& Max, const FLinearColor& C0, const FLinearColor& C1, const FLinearColor& C2,
                 const FLinearColor& C3);
    // Corners in the widget's frame of size W x H: bottom-left blue, top-right teal.
    void AddGradientQuad(const TArray<FVector2f>& Corners, const FVector2f& Size);
    void AddSlantedBand(float X0, float X1, float Y0, float Y1, float Slant, const FLinearColor& TopColor, const FLinearColor& BottomColor);
    // Without a colour the gradient is laid over the whole clip range, so a part-filled gauge shows
    // the part of the gradient under its fill.
    void AddClippedGradientBand(float X0, float X1, float ClipMin, float ClipMax, float Y0, float Y1, float Slant,
                                const TOptional<FLinearColor>& Color = TOptional<FLinearColor>());
    void AddPolygon(const TArray<FVector2f>& Points, const FLinearColor& Color);
    // A point past the end of Widths takes the last width given (0 when there is none).
    void AddPolyline(const TArray<FVector2f>& Points, const TArray<float>& Widths, const FLinearColor& Color);
    void AddEllipse(const FVector2f& Centre, float RadiusX, float RadiusY, const FLinearColor& Color, float RotationDegrees = 0.f);
    void AddArc(const FVector2f& Centre, float RadiusX, float RadiusY, float Thickness, float StartDegrees, float EndDegrees,
                const FLinearColor& Color, float RotationDegrees = 0.f);

    // One custom-vertex element of what was added since the last flush; the arrays keep their
    // capacity for the next layer. Nothing without triangles.
    void Flush(FSlateWindowElementList& ElementList, int32 Layer);

    const TArray<FSlateVertex>& GetVertices() const { return Vertices; }
    const TArray<SlateIndex>& GetIndices() const { return Indices; }

private:
    void SetTransform(const FSlateRenderTransform& RenderTransform);
    int32 AddConverted(const FVector2f& Point, const FColor& SrgbColor);
    // Room for Count more vertices or indices, filled by the caller; the hot shapes write through these.
    FSlateVertex* AppendVertices(int32 Count);
    SlateIndex* AppendIndices(int32 Count);
    FSlateVertex MakeTemplate(const FColor& SrgbColor) const;
    FVector2f ToWindow(const FVector2f& Point) const
    {
        return FVector2f(Point.X * M00 + Point.Y * M10 + Tx, Point.X * M01 + Point.Y * M11 + Ty);
    }
    // Triangles (First, First + i - 1, First + i) for i = 2 .. Count - 1.
    void AddFanIndices(int32 First, int32 Count);
    void AddQuadIndices(int32 First);

    float M00 = 1.f;
    float M01 = 0.f;
    float M10 = 0.f;
    float M11 = 1.f;
    float Tx = 0.f;
    float Ty = 0.f;
    TArray<FSlateVertex> Vertices;
    TArray<SlateIndex> Indices;
};

// A line strip through the points (closed: back to the first), anti-aliased, in the geometry's
// paint geometry. Nothing with fewer than 2 points.
void DrawOutline(FSlateWindowElementList& ElementList, int32 Layer, const FGeometry& Geometry, const TArray<FVector2f>& Points,
                 const FLinearColor& Color, float Thickness, bool bClosed);
// A filled convex polygon as its own element, with the "WhiteBrush" resource. Nothing with fewer
// than 3 points; no alpha test.
void DrawPolygon(FSlateWindowElementList& ElementList, int32 Layer, const FGeometry& Geometry, const TArray<FVector2f>& Points,
                 const FLinearColor& Color);
