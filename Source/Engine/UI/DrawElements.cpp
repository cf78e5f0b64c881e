/*
 * Records what widgets paint as a flat list of draw elements. Each Make function drops input that
 * would draw nothing where it checks for it, then calls Begin, which appends an element and fills
 * in the fields common to all types; the Make function adds the rest. The list stamps each new
 * element with the clip rectangle and painter on top of its stacks at that moment, so both must be
 * pushed before drawing and popped afterwards. The find functions use those stamps to look up
 * elements by who painted them.
 */
#include "UI/DrawElements.h"

#include "UI/SlateWidgets.h"

// The position is transformed here, once, so the stored vertex no longer depends on the render
// transform. Only the first texture coordinate pair comes from the caller; the second is fixed at
// 1.
FSlateVertex::FSlateVertex(const FSlateRenderTransform& RenderTransform, const UE::Slate::FDeprecateVector2DParameter& InLocalPosition,
                           const UE::Slate::FDeprecateVector2DParameter& InTexCoord, const FColor& InColor, const FColor& InSecondaryColor)
    : Position(RenderTransform.TransformPoint(InLocalPosition)), Color(InColor), SecondaryColor(InSecondaryColor)
{
    TexCoords[0] = InTexCoord.X;
    TexCoords[1] = InTexCoord.Y;
    TexCoords[2] = 1.f;
    TexCoords[3] = 1.f;
}

namespace
{
// The returned reference points into the list's array, so it must be filled in before another
// element is added, which may move the storage.
FSlateDrawElement& Begin(FSlateWindowElementList& List, EElementType Type, uint32 Layer, const FPaintGeometry& Geometry,
                         ESlateDrawEffect Effects)
{
    FSlateDrawElement& Element = List.AddUninitialized();
    Element.ElementType = Type;
    Element.Layer = int32(Layer);
    Element.PaintGeometry = Geometry;
    Element.DrawEffects = Effects;
    return Element;
}
} // namespace

void FSlateDrawElement::MakeBox(FSlateWindowElementList& ElementList, uint32 InLayer, const FPaintGeometry& PaintGeometry,
                                const FSlateBrush* InBrush, ESlateDrawEffect InDrawEffects, const FLinearColor& InTint)
{
    // Nothing is appended for a missing brush or one set to draw nothing, so callers may pass
    // either without checking.
    if (!InBrush || InBrush->DrawAs == ESlateBrushDrawType::NoDrawType)
    {
        return;
    }
    // Rounded boxes and borders get their own types; every other draw type that gets this far is
    // recorded as a plain box.
    const EElementType Type = InBrush->DrawAs == ESlateBrushDrawType::RoundedBox ? EElementType::ET_RoundedBox
                              : InBrush->DrawAs == ESlateBrushDrawType::Border   ? EElementType::ET_Border
                                                                                 : EElementType::ET_Box;
    FSlateDrawElement& Element = Begin(ElementList, Type, InLayer, PaintGeometry, InDrawEffects);
    // The brush is stored by value, so a later change to the widget's style does not alter what
    // was already recorded.
    Element.Brush = *InBrush;
    Element.Tint = InTint;
    Element.Resource = InBrush->GetRenderingResource();
    Element.CornerRadius = InBrush->OutlineSettings.CornerRadii;
}

void FSlateDrawElement::MakeRotatedBox(FSlateWindowElementList& ElementList, uint32 InLayer, const FPaintGeometry& PaintGeometry,
                                       const FSlateBrush* InBrush, ESlateDrawEffect InDrawEffects, float Angle,
                                       TOptional<FVector2D> InRotationPoint, const FLinearColor& InTint)
{
    if (!InBrush || InBrush->DrawAs == ESlateBrushDrawType::NoDrawType)
    {
        return;
    }
    // The type is a plain box whatever the brush's DrawAs says, so a rounded or border brush loses
    // that distinction here.
    FSlateDrawElement& Element = Begin(ElementList, EElementType::ET_Box, InLayer, PaintGeometry, InDrawEffects);
    Element.Brush = *InBrush;
    Element.Tint = InTint;
    Element.Resource = InBrush->GetRenderingResource();
    Element.Angle = Angle;
    // The pivot is in the box's local space. Without one, the box turns about its centre: (100,
    // 25) for a box of 200 x 50.
    const FVector2D Pivot = InRotationPoint.IsSet() ? InRotationPoint.GetValue() : FVector2D(PaintGeometry.GetLocalSize()) * 0.5;
    Element.RotationPoint = FVector2f(float(Pivot.X), float(Pivot.Y));
}

void FSlateDrawElement::MakeText(FSlateWindowElementList& ElementList, uint32 InLayer, const FPaintGeometry& PaintGeometry,
                                 const FString& InText, const FSlateFontInfo& InFontInfo, ESlateDrawEffect InDrawEffects,
                                 const FLinearColor& InTint)
{
    // The other two overloads end up here, so this test also covers an empty FText and an empty
    // range.
    if (InText.IsEmpty())
    {
        return;
    }
    FSlateDrawElement& Element = Begin(ElementList, EElementType::ET_Text, InLayer, PaintGeometry, InDrawEffects);
    Element.Text = InText;
    Element.Font = InFontInfo;
    Element.Tint = InTint;
}

void FSlateDrawElement::MakeText(FSlateWindowElementList& ElementList, uint32 InLayer, const FPaintGeometry& PaintGeometry,
                                 const FText& InText, const FSlateFontInfo& InFontInfo, ESlateDrawEffect InDrawEffects,
                                 const FLinearColor& InTint)
{
    // The text is turned into a string at paint time, so the element keeps what was shown then.
    MakeText(ElementList, InLayer, PaintGeometry, InText.ToString(), InFontInfo, InDrawEffects, InTint);
}

// Draws the characters from StartIndex up to but not including EndIndex. Only that piece is
// stored, and it is drawn at the origin of PaintGeometry, so the caller has to shift the geometry
// if the piece belongs further along a line.
void FSlateDrawElement::MakeText(FSlateWindowElementList& ElementList, uint32 InLayer, const FPaintGeometry& PaintGeometry,
                                 const FString& InText, int32 StartIndex, int32 EndIndex, const FSlateFontInfo& InFontInfo,
                                 ESlateDrawEffect InDrawEffects, const FLinearColor& InTint)
{
    const int32 Start = FMath::Clamp(StartIndex, 0, InText.Len());
    // Clamping End to Start keeps the length from going negative. For "Hello", 2 to 99 becomes 2
    // to 5 and gives "llo"; 4 to 1 becomes 4 to 4, which is empty and draws nothing.
    const int32 End = FMath::Clamp(EndIndex, Start, InText.Len());
    MakeText(ElementList, InLayer, PaintGeometry, InText.Mid(Start, End - Start), InFontInfo, InDrawEffects, InTint);
}

// Converts the points to single precision and passes them to the other overload, which also does
// the check on their number.
void FSlateDrawElement::MakeLines(FSlateWindowElementList& ElementList, uint32 InLayer, const FPaintGeometry& PaintGeometry,
                                  const TArray<FVector2D>& Points, ESlateDrawEffect InDrawEffects, const FLinearColor& InTint,
                                  bool bAntialias, float Thickness)
{
    TArray<FVector2f> Narrow;
    Narrow.Reserve(Points.Num());
    for (const FVector2D& P : Points)
    {
        Narrow.Add(FVector2f(float(P.X), float(P.Y)));
    }
    MakeLines(ElementList, InLayer, PaintGeometry, Narrow, InDrawEffects, InTint, bAntialias, Thickness);
}

void FSlateDrawElement::MakeLines(FSlateWindowElementList& ElementList, uint32 InLayer, const FPaintGeometry& PaintGeometry,
                                  const TArray<FVector2f>& Points, ESlateDrawEffect InDrawEffects, const FLinearColor& InTint,
                                  bool bAntialias, float Thickness)
{
    // A line needs two points; one point or none adds no element.
    if (Points.Num() < 2)
    {
        return;
    }
    FSlateDrawElement& Element = Begin(ElementList, EElementType::ET_Line, InLayer, PaintGeometry, InDrawEffects);
    Element.Points = Points;
    Element.Tint = InTint;
    Element.bAntialias = bAntialias;
    Element.Thickness = Thickness;
}

void FSlateDrawElement::MakeSpline(FSlateWindowElementList& ElementList, uint32 InLayer, const FPaintGeometry& PaintGeometry,
                                   const UE::Slate::FDeprecateVector2DParameter& InStart,
                                   const UE::Slate::FDeprecateVector2DParameter& InStartDir,
                                   const UE::Slate::FDeprecateVector2DParameter& InEnd,
                                   const UE::Slate::FDeprecateVector2DParameter& InEndDir, float InThickness,
                                   ESlateDrawEffect InDrawEffects, const FLinearColor& InTint)
{
    FSlateDrawElement& Element = Begin(ElementList, EElementType::ET_Spline, InLayer, PaintGeometry, InDrawEffects);
    // The order is start, start direction, end, end direction. The second and fourth entries are
    // directions, not points on the curve.
    Element.SplinePoints[0] = InStart;
    Element.SplinePoints[1] = InStartDir;
    Element.SplinePoints[2] = InEnd;
    Element.SplinePoints[3] = InEndDir;
    Element.Thickness = InThickness;
    Element.Tint = InTint;
}

void FSlateDrawElement::MakeGradient(FSlateWindowElementList& ElementList, uint32 InLayer, const FPaintGeometry& PaintGeometry,
                                     TArray<FSlateGradientStop> InGradientStops, EOrientation InGradientType,
                                     ESlateDrawEffect InDrawEffects, FVector4 CornerRadius)
{
    FSlateDrawElement& Element = Begin(ElementList, EElementType::ET_Gradient, InLayer, PaintGeometry, InDrawEffects);
    // The stops were taken by value, so they can be moved into the element without a second copy.
    Element.GradientStops = MoveTemp(InGradientStops);
    Element.GradientOrientation = InGradientType;
    Element.CornerRadius = CornerRadius;
}

void FSlateDrawElement::MakeCustomVerts(FSlateWindowElementList& ElementList, uint32 InLayer,
                                        const FSlateResourceHandle& InRenderResourceHandle, const TArray<FSlateVertex>& InVerts,
                                        const TArray<SlateIndex>& InIndexes, ISlateUpdatableInstanceBuffer* InInstanceData,
                                        uint32 InInstanceOffset, uint32 InNumInstances, ESlateDrawEffect InDrawEffects)
{
    // Takes no paint geometry, since FSlateVertex has already applied the render transform to each
    // position. The element gets a default geometry, which says nothing about where the vertices
    // are.
    FSlateDrawElement& Element = Begin(ElementList, EElementType::ET_CustomVerts, InLayer, FPaintGeometry(), InDrawEffects);
    Element.Resource = InRenderResourceHandle;
    Element.Vertices = InVerts;
    Element.Indices = InIndexes;
}

void FSlateDrawElement::MakePostProcessPass(FSlateWindowElementList& ElementList, uint32 InLayer, const FPaintGeometry& PaintGeometry,
                                            const FVector4& Params, int32 InDownsampleAmount, const FVector4& InCornerRadius)
{
    FSlateDrawElement& Element = Begin(ElementList, EElementType::ET_PostProcessPass, InLayer, PaintGeometry, ESlateDrawEffect::None);
    Element.PostProcessParams = Params;
    Element.DownsampleAmount = InDownsampleAmount;
    Element.CornerRadius = InCornerRadius;
}

// The painter is held weakly, so this is false once that widget is gone, even if a new widget has
// the same address.
bool FSlateDrawElement::ZE_WasPaintedBy(const SWidget* Widget) const
{
    const TSharedPtr<const SWidget> Painter = ZE_Widget.Pin();
    // Without the null test, a null Widget would match every element whose painter is missing or
    // destroyed.
    return Widget && Painter.Get() == Widget;
}

bool FSlateDrawElement::ZE_WasPaintedBy(const UObject* Object) const
{
    // A null Object never matches, so elements with no object are not reported as painted by it.
    return Object && ZE_GetObject() == Object;
}

// Despite its name it constructs the element, then stamps it with the current clip and painter.
// Later pushes and pops do not affect elements already in the list.
FSlateDrawElement& FSlateWindowElementList::AddUninitialized()
{
    FSlateDrawElement& Element = Elements.Emplace_GetRef();
    Element.ClipRect = ZE_GetClipRect();
    // The stack may be empty or have null on top; the element then keeps no painter, and a search
    // by painter does not find it.
    if (!Painters.IsEmpty() && Painters.Last())
    {
        const SWidget* Painter = Painters.Last();
        Element.ZE_Widget = Painter->AsWeak();
        Element.ZE_Object = ZE::MakeObjectHandle(Painter->ZE_GetObject());
    }
    return Element;
}

// Each entry is already cut down to the one below it, so the top alone is the full clip.
// Horizontally, 0 to 100 followed by 50 to 150 leaves 50 to 100. Returns the new entry's index, 0
// for the first.
int32 FSlateWindowElementList::PushClip(const FSlateClippingZone& InClipZone)
{
    // Clipping works on upright rectangles, so a rotated zone is widened to its bounding box.
    FSlateRect Rect = InClipZone.GetBoundingBox();
    if (!ClipStack.IsEmpty())
    {
        Rect = Rect.IntersectionWith(ClipStack.Last());
    }
    ClipStack.Add(Rect);
    return ClipStack.Num() - 1;
}

void FSlateWindowElementList::PopClip()
{
    // An extra pop on an empty stack does nothing, but one made inside a nested clip removes the
    // parent's rectangle.
    if (!ClipStack.IsEmpty())
    {
        ClipStack.Pop();
    }
}

// Clears the stacks along with the elements, so an unmatched push cannot carry over into the next
// use. Pointers returned earlier by the find functions become invalid.
void FSlateWindowElementList::ZE_Reset()
{
    Elements.Reset();
    ClipStack.Reset();
    Painters.Reset();
}

int32 FSlateWindowElementList::ZE_GetMaxLayer() const
{
    // An empty list gives -1, so the result plus 1 is a usable first layer, 0.
    int32 Max = -1;
    for (const FSlateDrawElement& Element : Elements)
    {
        Max = FMath::Max(Max, Element.Layer);
    }
    return Max;
}

// Filters combine with "and"; a null painter or an unset option matches everything, so a null
// painter alone returns the whole list in paint order. The pointers refer into the list and last
// only until it is added to or reset.
TArray<const FSlateDrawElement*> FSlateWindowElementList::ZE_Find(const UObject* PaintedBy, TOptional<EElementType> Type,
                                                                  TOptional<int32> InLayer) const
{
    TArray<const FSlateDrawElement*> Found;
    for (const FSlateDrawElement& Element : Elements)
    {
        if ((!PaintedBy || Element.ZE_WasPaintedBy(PaintedBy)) && (!Type.IsSet() || Element.ElementType == Type.GetValue()) &&
            (!InLayer.IsSet() || Element.Layer == InLayer.GetValue()))
        {
            Found.Add(&Element);
        }
    }
    return Found;
}

// Same rules as ZE_Find, but compares the toolkit widget itself, which also works for widgets that
// have no object behind them.
TArray<const FSlateDrawElement*> FSlateWindowElementList::ZE_FindBySlateWidget(const SWidget* PaintedBy, TOptional<EElementType> Type,
                                                                               TOptional<int32> InLayer) const
{
    TArray<const FSlateDrawElement*> Found;
    for (const FSlateDrawElement& Element : Elements)
    {
        if ((!PaintedBy || Element.ZE_WasPaintedBy(PaintedBy)) && (!Type.IsSet() || Element.ElementType == Type.GetValue()) &&
            (!InLayer.IsSet() || Element.Layer == InLayer.GetValue()))
        {
            Found.Add(&Element);
        }
    }
    return Found;
}

TArray<const FSlateDrawElement*> FSlateWindowElementList::ZE_FindText(const FString& InText) const
{
    TArray<const FSlateDrawElement*> Found;
    for (const FSlateDrawElement& Element : Elements)
    {
        // The whole stored string must match. Text drawn through the range overload is found by
        // the piece drawn, not by the full string.
        if (Element.ElementType == EElementType::ET_Text && Element.Text.Equals(InText))
        {
            Found.Add(&Element);
        }
    }
    return Found;
}

// Stored as a raw pointer and read each time an element is added, so the widget must stay alive
// until the matching pop.
void FSlateWindowElementList::ZE_PushPainter(const SWidget* Widget)
{
    Painters.Add(Widget);
}

void FSlateWindowElementList::ZE_PopPainter()
{
    // Popping brings back the parent as painter, so what it draws after its children is credited
    // to it again.
    if (!Painters.IsEmpty())
    {
        Painters.Pop();
    }
}
