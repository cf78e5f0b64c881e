// Geometry conversions between viewport pixels, widget-local units and viewport (widget) units.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Vector2D.h"
#include "GameFramework/BlueprintFunctionLibrary.h"
#include "UI/Geometry.h"

// Stateless static helpers that convert points, sizes and lengths for a geometry the caller
// supplies. The inline ones read or forward to the FGeometry and return the result by value. The
// screen and viewport conversions take a world context object as well and hand their results back
// through reference parameters.
class USlateBlueprintLibrary : public UBlueprintFunctionLibrary
{
public:
    GENERATED_BODY(USlateBlueprintLibrary, UBlueprintFunctionLibrary)
    USlateBlueprintLibrary() = default;

    // The point must be in absolute coordinates; put a widget-local one through LocalToAbsolute
    // first.
    static bool IsUnderLocation(const FGeometry& Geometry, const FVector2D& AbsoluteCoordinate)
    {
        return Geometry.IsUnderLocation(AbsoluteCoordinate);
    }
    static FVector2D AbsoluteToLocal(const FGeometry& Geometry, FVector2D AbsoluteCoordinate)
    {
        return Geometry.AbsoluteToLocal(AbsoluteCoordinate);
    }
    static FVector2D LocalToAbsolute(const FGeometry& Geometry, FVector2D LocalCoordinate)
    {
        return Geometry.LocalToAbsolute(LocalCoordinate);
    }
    // Copies the stored Position with no conversion; for the corner in absolute coordinates, pass
    // (0, 0) to LocalToAbsolute.
    static FVector2D GetLocalTopLeft(const FGeometry& Geometry) { return FVector2D(Geometry.Position.X, Geometry.Position.Y); }
    static FVector2D GetLocalSize(const FGeometry& Geometry) { return Geometry.GetLocalSize(); }
    static FVector2D GetAbsoluteSize(const FGeometry& Geometry) { return Geometry.GetAbsoluteSize(); }
    static float TransformScalarAbsoluteToLocal(const FGeometry& Geometry, float AbsoluteScalar);
    static float TransformScalarLocalToAbsolute(const FGeometry& Geometry, float LocalScalar);
    // A screen (viewport pixel) position in the geometry's local units.
    static void ScreenToWidgetLocal(UObject* WorldContextObject, const FGeometry& Geometry, FVector2D ScreenPosition,
                                    FVector2D& LocalCoordinate, bool bIncludeWindowPosition = false);
    // Takes no geometry, so the result is not relative to any widget.
    static void ScreenToWidgetAbsolute(UObject* WorldContextObject, FVector2D ScreenPosition, FVector2D& AbsoluteCoordinate,
                                       bool bIncludeWindowPosition = false);
    // Pixels to viewport units (pixels / application scale).
    static void ScreenToViewport(UObject* WorldContextObject, FVector2D ScreenPosition, FVector2D& ViewportPosition);
    // Both outputs describe one point in two units: with a viewport short side of 2160 the
    // application scale is 2, so pixel (400, 200) is viewport (200, 100).
    static void LocalToViewport(UObject* WorldContextObject, const FGeometry& Geometry, FVector2D LocalCoordinate, FVector2D& PixelPosition,
                                FVector2D& ViewportPosition);
    // Needs no geometry, unlike LocalToViewport, because the input is already absolute.
    static void AbsoluteToViewport(UObject* WorldContextObject, FVector2D AbsoluteDesktopCoordinate, FVector2D& PixelPosition,
                                   FVector2D& ViewportPosition);
};
