// Draw elements: what widgets paint. Nothing is rendered here; each element is recorded with
// everything a renderer or a test needs (type, layer, geometry, clip, brush, text, font, colour,
// points, vertices, resource and the widget that painted it). The UI step rebuilds the frame's
// list every frame and keeps the last one readable (FSlateApplication::ZE_GetLastFrameElements).
#pragma once

#include "Core/Array.h"
#include "Core/Color.h"
#include "Core/CoreTypes.h"
#include "Core/Optional.h"
#include "Core/SharedPointer.h"
#include "Core/String.h"
#include "Core/Templates.h"
#include "Core/Text.h"
#include "Core/Vector2D.h"
#include "UI/Geometry.h"
#include "UI/SlateTypes.h"
#include "UObject/ObjectHandle.h"

class SWidget;
class UObject;
class ISlateUpdatableInstanceBuffer;

enum class ESlateDrawEffect : uint8
{
    None = 0,
    NoBlending = 1 << 0,
    PreMultipliedAlpha = 1 << 1,
    NoGamma = 1 << 2,
    InvertAlpha = 1 << 3,
    NoPixelSnapping = 1 << 4,
    DisabledEffect = 1 << 5,
    IgnoreTextureAlpha = 1 << 6,
    ReverseGamma = 1 << 7,
};
ENUM_CLASS_FLAGS(ESlateDrawEffect)

enum class EElementType : uint8
{
    ET_Box,
    ET_DebugQuad,
    ET_Text,
    ET_ShapedText,
    ET_Spline,
    ET_Line,
    ET_Gradient,
    ET_Viewport,
    ET_Border,
    ET_Custom,
    ET_CustomVerts,
    ET_PostProcessPass,
    ET_RoundedBox,
    ET_Count,
};

using SlateIndex = uint32;

// One vertex of a custom-vertex element, in viewport pixels.
struct FSlateVertex
{
    FSlateVertex() = default;
    FSlateVertex(const FSlateRenderTransform& RenderTransform, const UE::Slate::FDeprecateVector2DParameter& InLocalPosition,
                 const UE::Slate::FDeprecateVector2DParameter& InTexCoord, const FColor& InColor,
                 const FColor& InSecondaryColor = FColor(0, 0, 0, 0));
    static FSlateVertex Make(const FSlateRenderTransform& RenderTransform, const UE::Slate::FDeprecateVector2DParameter& InLocalPosition,
                             const UE::Slate::FDeprecateVector2DParameter& InTexCoord, const FColor& InColor,
                             const FColor& InSecondaryColor = FColor(0, 0, 0, 0))
    {
        return FSlateVertex(RenderTransform, InLocalPosition, InTexCoord, InColor, InSecondaryColor);
    }

    float TexCoords[4] = {0.f, 0.f, 1.f, 1.f};
    FVector2f MaterialTexCoords = FVector2f(0.f, 0.f);
    FVector2f Position = FVector2f(0.f, 0.f);
    FColor Color = FColor(255, 255, 255, 255);
    FColor SecondaryColor = FColor(0, 0, 0, 0);
    uint16 PixelSize[2] = {0, 0};
};

struct FSlateGradientStop
{
    FSlateGradientStop(const UE::Slate::FDeprecateVector2DParameter& InPosition, const FLinearColor& InColor)
        : Position(InPosition), Color(InColor)
    {
    }
    FVector2f Position;
    FLinearColor Color;
};

// A clipping rectangle; a transformed geometry clips to its axis-aligned bounds.
class FSlateClippingZone
{
public:
    explicit FSlateClippingZone(const FSlateRect& AxisAlignedRect) : Rect(AxisAlignedRect) {}
    explicit FSlateClippingZone(const FGeometry& BoundingGeometry) : Rect(BoundingGeometry.GetRenderBoundingRect()) {}
    explicit FSlateClippingZone(const FPaintGeometry& PaintingGeometry) : Rect(PaintingGeometry.ZE_GetRenderBoundingRect()) {}
    FSlateRect GetBoundingBox() const { return Rect; }

private:
    FSlateRect Rect;
};

class FSlateWindowElementList;

// One recorded element. The Make* functions record into an element list.
class FSlateDrawElement
{
public:
    static void MakeBox(FSlateWindowElementList& ElementList, uint32 InLayer, const FPaintGeometry& PaintGeometry,
                        const FSlateBrush* InBrush, ESlateDrawEffect InDrawEffects = ESlateDrawEffect::None,
                        const FLinearColor& InTint = FLinearColor::White);
    // A box turned by an angle (radians) about a point given in local units.
    static void MakeRotatedBox(FSlateWindowElementList& ElementList, uint32 InLayer, const FPaintGeometry& PaintGeometry,
                               const FSlateBrush* InBrush, ESlateDrawEffect InDrawEffects = ESlateDrawEffect::None, float Angle = 0.0f,
                               TOptional<FVector2D> InRotationPoint = TOptional<FVector2D>(),
                               const FLinearColor& InTint = FLinearColor::White);
    static void MakeText(FSlateWindowElementList& ElementList, uint32 InLayer, const FPaintGeometry& PaintGeometry, const FString& InText,
                         const FSlateFontInfo& InFontInfo, ESlateDrawEffect InDrawEffects = ESlateDrawEffect::None,
                         const FLinearColor& InTint = FLinearColor::White);
    static void MakeText(FSlateWindowElementList& ElementList, uint32 InLayer, const FPaintGeometry& PaintGeometry, const FText& InText,
                         const FSlateFontInfo& InFontInfo, ESlateDrawEffect InDrawEffects = ESlateDrawEffect::None,
                         const FLinearColor& InTint = FLinearColor::White);
    // Characters [StartIndex, EndIndex) of the text.
    static void MakeText(FSlateWindowElementList& ElementList, uint32 InLayer, const FPaintGeometry& PaintGeometry, const FString& InText,
                         int32 StartIndex, int32 EndIndex, const FSlateFontInfo& InFontInfo,
                         ESlateDrawEffect InDrawEffects = ESlateDrawEffect::None, const FLinearColor& InTint = FLinearColor::White);
    // A strip through the points (local units of the paint geometry).
    static void MakeLines(FSlateWindowElementList& ElementList, uint32 InLayer, const FPaintGeometry& PaintGeometry,
                          const TArray<FVector2D>& Points, ESlateDrawEffect InDrawEffects = ESlateDrawEffect::None,
                          const FLinearColor& InTint = FLinearColor::White, bool bAntialias = true, float Thickness = 1.0f);
    static void MakeLines(FSlateWindowElementList& ElementList, uint32 InLayer, const FPaintGeometry& PaintGeometry,
                          const TArray<FVector2f>& Points, ESlateDrawEffect InDrawEffects = ESlateDrawEffect::None,
                          const FLinearColor& InTint = FLinearColor::White, bool bAntialias = true, float Thickness = 1.0f);
    static void MakeSpline(FSlateWindowElementList& ElementList, uint32 InLayer, const FPaintGeometry& PaintGeometry,
                           const UE::Slate::FDeprecateVector2DParameter& InStart, const UE::Slate::FDeprecateVector2DParameter& InStartDir,
                           const UE::Slate::FDeprecateVector2DParameter& InEnd, const UE::Slate::FDeprecateVector2DParameter& InEndDir,
                           float InThickness = 0.0f, ESlateDrawEffect InDrawEffects = ESlateDrawEffect::None,
                           const FLinearColor& InTint = FLinearColor::White);
    static void MakeGradient(FSlateWindowElementList& ElementList, uint32 InLayer, const FPaintGeometry& PaintGeometry,
                             TArray<FSlateGradientStop> InGradientStops, EOrientation InGradientType,
                             ESlateDrawEffect InDrawEffects = ESlateDrawEffect::None, FVector4 CornerRadius = FVector4(0.0, 0.0, 0.0, 0.0));
    // Vertices already in viewport pixels; every three indices make a triangle.
    static void MakeCustomVerts(FSlateWindowElementList& ElementList, uint32 InLayer, const FSlateResourceHandle& InRenderResourceHandle,
                                const TArray<FSlateVertex>& InVerts, const TArray<SlateIndex>& InIndexes,
                                ISlateUpdatableInstanceBuffer* InInstanceData, uint32 InInstanceOffset, uint32 InNumInstances,
                                ESlateDrawEffect InDrawEffects = ESlateDrawEffect::None);
    // A post-process pass over the rectangle (background blur): the strength is recorded.
    static void MakePostProcessPass(FSlateWindowElementList& ElementList, uint32 InLayer, const FPaintGeometry& PaintGeometry,
                                    const FVector4& Params, int32 DownsampleAmount,
                                    const FVector4& CornerRadius = FVector4(0.0, 0.0, 0.0, 0.0));

    EElementType GetElementType() const { return ElementType; }
    int32 GetLayer() const { return Layer; }
    ESlateDrawEffect GetDrawEffects() const { return DrawEffects; }
    const FSlateRenderTransform& GetRenderTransform() const { return PaintGeometry.GetAccumulatedRenderTransform(); }
    UE::Slate::FDeprecateVector2DResult GetLocalSize() const { return PaintGeometry.GetLocalSize(); }

    // ---- Recorded state ----
    EElementType ElementType = EElementType::ET_Box;
    int32 Layer = 0;
    FPaintGeometry PaintGeometry;
    // The clip in force when painted (viewport pixels); invalid when nothing clips.
    FSlateRect ClipRect;
    ESlateDrawEffect DrawEffects = ESlateDrawEffect::None;
    FSlateBrush Brush;
    FLinearColor Tint = FLinearColor::White;
    FString Text;
    FSlateFontInfo Font;
    TArray<FVector2f> Points;
    float Thickness = 1.f;
    bool bAntialias = false;
    TArray<FSlateVertex> Vertices;
    TArray<SlateIndex> Indices;
    FSlateResourceHandle Resource;
    // Rotated boxes: angle in radians and the pivot in local units.
    float Angle = 0.f;
    FVector2f RotationPoint = FVector2f(0.f, 0.f);
    // Splines: start, start direction, end, end direction.
    FVector2f SplinePoints[4] = {FVector2f(0.f, 0.f), FVector2f(0.f, 0.f), FVector2f(0.f, 0.f), FVector2f(0.f, 0.f)};
    TArray<FSlateGradientStop> GradientStops;
    EOrientation GradientOrientation = Orient_Horizontal;
    FVector4 CornerRadius = FVector4(0.0, 0.0, 0.0, 0.0);
    // Post-process passes: the parameters (X: blur strength) and downsample.
    FVector4 PostProcessParams = FVector4(0.0, 0.0, 0.0, 0.0);
    int32 DownsampleAmount = 0;

    // The widget that painted it, and its UObject (a UWidget) when it has one.
    TWeakPtr<const SWidget> ZE_Widget;
    ZE::FObjectHandle ZE_Object;
    UObject* ZE_GetObject() const { return ZE::ResolveObjectHandle(ZE_Object); }
    bool ZE_WasPaintedBy(const SWidget* Widget) const;
    bool ZE_WasPaintedBy(const UObject* Object) const;
    // The drawn rectangle's axis-aligned bounds in viewport pixels.
    FSlateRect ZE_GetBounds() const { return PaintGeometry.ZE_GetRenderBoundingRect(); }
};

// The elements of one paint, in the order they were made.
class FSlateWindowElementList
{
public:
    FSlateWindowElementList() = default;

    FSlateDrawElement& AddUninitialized();
    // Returns the clip's index; elements made until PopClip carry the intersection of every clip.
    int32 PushClip(const FSlateClippingZone& InClipZone);
    void PopClip();
    int32 GetClippingIndex() const { return ClipStack.Num() - 1; }

    // ---- ZE ----
    const TArray<FSlateDrawElement>& ZE_GetElements() const { return Elements; }
    int32 ZE_Num() const { return Elements.Num(); }
    void ZE_Reset();
    FSlateRect ZE_GetClipRect() const { return ClipStack.IsEmpty() ? FSlateRect() : ClipStack.Last(); }
    // -1 when empty.
    int32 ZE_GetMaxLayer() const;
    // Filters; null/unset arguments match everything.
    TArray<const FSlateDrawElement*> ZE_Find(const UObject* PaintedBy = nullptr, TOptional<EElementType> Type = TOptional<EElementType>(),
                                             TOptional<int32> InLayer = TOptional<int32>()) const;
    TArray<const FSlateDrawElement*> ZE_FindBySlateWidget(const SWidget* PaintedBy,
                                                          TOptional<EElementType> Type = TOptional<EElementType>(),
                                                          TOptional<int32> InLayer = TOptional<int32>()) const;
    TArray<const FSlateDrawElement*> ZE_FindText(const FString& InText) const;
    // Painting tracks which widget is drawing; SWidget::Paint pushes and pops itself.
    void ZE_PushPainter(const SWidget* Widget);
    void ZE_PopPainter();

private:
    TArray<FSlateDrawElement> Elements;
    TArray<FSlateRect> ClipStack;
    TArray<const SWidget*> Painters;
};
