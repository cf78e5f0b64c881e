/*
 * Sizes, arranges and paints the two single-child panels, the border and the background blur, and
 * registers their reflected properties. Both go through the same two helpers, so a change to
 * padding or alignment handling there reaches both. Painting arranges the child afresh with the
 * widget's own ZE_ArrangeChildren, then draws it one layer above the brush or blur. The border and
 * its slot each hold a copy of padding and alignment, which the setters on either side keep equal;
 * layout reads the border's copy.
 */
#include "UI/Border.h"

#include "Render/MaterialInterface.h"
#include "Render/Texture.h"
#include "UI/BackgroundBlur.h"
#include "UI/LayoutUtils.h"
#include "UObject/Casts.h"
#include "UObject/Class.h"

// Each entry names a member of the class, so these lists must follow renames in Border.h and
// BackgroundBlur.h.
ZE_BEGIN_REFLECT_IN_PACKAGE(UBorderSlot, "/Script/UMG", nullptr, CLASS_None)
ZE_PROPERTY(Padding)
ZE_PROPERTY(HorizontalAlignment)
ZE_PROPERTY(VerticalAlignment)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UBorder, "/Script/UMG", nullptr, CLASS_None)
ZE_PROPERTY(Background)
ZE_PROPERTY(BrushColor)
ZE_PROPERTY(ContentColorAndOpacity)
ZE_PROPERTY(Padding)
ZE_PROPERTY(DesiredSizeScale)
ZE_PROPERTY(HorizontalAlignment)
ZE_PROPERTY(VerticalAlignment)
ZE_PROPERTY(bShowEffectWhenDisabled)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UBackgroundBlurSlot, "/Script/UMG", nullptr, CLASS_None)
ZE_PROPERTY(Padding)
ZE_PROPERTY(HorizontalAlignment)
ZE_PROPERTY(VerticalAlignment)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UBackgroundBlur, "/Script/UMG", nullptr, CLASS_None)
ZE_PROPERTY(Padding)
ZE_PROPERTY(HorizontalAlignment)
ZE_PROPERTY(VerticalAlignment)
ZE_PROPERTY(BlurStrength)
ZE_PROPERTY(BlurRadius)
ZE_PROPERTY(bApplyAlphaToBlur)
ZE_PROPERTY(LowQualityFallbackBrush)
ZE_PROPERTY(CornerRadius)
ZE_END_REFLECT()

namespace
{
// Adds the padding to the child's desired size; missing or collapsed content leaves the padding
// alone. With 4 on the left and right and 2 above and below, a 100 x 20 child gives 108 x 24, and
// no child gives 8 x 4.
FVector2D PaddedContentSize(const UContentWidget& Widget, const FMargin& Padding)
{
    UWidget* Content = Widget.GetContent();
    // IsValid has to come first, because GetVisibility is called through the pointer.
    if (!IsValid(Content) || Content->GetVisibility() == ESlateVisibility::Collapsed)
    {
        return Padding.GetDesiredSize();
    }
    return FVector2D(Content->TakeWidget()->GetDesiredSize()) + FVector2D(Padding.GetDesiredSize());
}

// Appends one entry for the content, or none when there is no valid content. AlignChild fills in
// Offset and Size from the allotted size, the child's desired size, the padding and the
// alignments; MakeChild then places the result within the parent's geometry.
void ArrangeContent(const UContentWidget& Widget, const FMargin& Padding, EHorizontalAlignment HAlign, EVerticalAlignment VAlign,
                    const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren)
{
    UWidget* Content = Widget.GetContent();
    if (!IsValid(Content))
    {
        return;
    }
    const TSharedRef<SWidget> ContentWidget = Content->TakeWidget();
    FVector2D Offset;
    FVector2D Size;
    ZE::Layout::AlignChild(AllottedGeometry.GetLocalSize(), ContentWidget->GetDesiredSize(), Padding, HAlign, VAlign, Offset, Size);
    ArrangedChildren.AddWidget(AllottedGeometry.MakeChild(ContentWidget, Offset, Size));
}
} // namespace

// Updates the slot's copy, then the owning border's, since layout reads only the latter. It writes
// the border's field rather than calling its setter: setters calling each other from both sides
// would recurse without end.
void UBorderSlot::SetPadding(FMargin InPadding)
{
    Padding = InPadding;
    // The cast yields null for a slot with no parent or with another kind of parent, and then only
    // the slot's copy changes. OnSlotAdded replaces that value with the border's when it runs.
    if (UBorder* Border = Cast<UBorder>(Parent.Get()))
    {
        Border->Padding = InPadding;
    }
}

void UBorderSlot::SetHorizontalAlignment(EHorizontalAlignment InHorizontalAlignment)
{
    HorizontalAlignment = InHorizontalAlignment;
    if (UBorder* Border = Cast<UBorder>(Parent.Get()))
    {
        Border->HorizontalAlignment = InHorizontalAlignment;
    }
}

void UBorderSlot::SetVerticalAlignment(EVerticalAlignment InVerticalAlignment)
{
    VerticalAlignment = InVerticalAlignment;
    if (UBorder* Border = Cast<UBorder>(Parent.Get()))
    {
        Border->VerticalAlignment = InVerticalAlignment;
    }
}

// Goes through the existing brush instead of assigning a new one, so this function replaces no
// other brush settings itself. The pointer is handed on without a null check.
void UBorder::SetBrushFromTexture(UTexture2D* Texture)
{
    Background.SetResourceObject(Texture);
}

void UBorder::SetBrushFromMaterial(UMaterialInterface* Material)
{
    Background.SetResourceObject(Material);
}

// The mirror of the slot's setter, again by direct field write. Without a content slot the value
// stays in the border until OnSlotAdded copies it into a new one.
void UBorder::SetPadding(FMargin InPadding)
{
    Padding = InPadding;
    if (UBorderSlot* BorderSlot = Cast<UBorderSlot>(GetContentSlot()))
    {
        BorderSlot->Padding = InPadding;
    }
}

void UBorder::SetHorizontalAlignment(EHorizontalAlignment InHorizontalAlignment)
{
    HorizontalAlignment = InHorizontalAlignment;
    if (UBorderSlot* BorderSlot = Cast<UBorderSlot>(GetContentSlot()))
    {
        BorderSlot->HorizontalAlignment = InHorizontalAlignment;
    }
}

void UBorder::SetVerticalAlignment(EVerticalAlignment InVerticalAlignment)
{
    VerticalAlignment = InVerticalAlignment;
    if (UBorderSlot* BorderSlot = Cast<UBorderSlot>(GetContentSlot()))
    {
        BorderSlot->VerticalAlignment = InVerticalAlignment;
    }
}

// The border's values win over whatever the slot held. After SetPadding with 10 on each side, a
// slot added later starts with 10, not with its default of 4 and 2.
void UBorder::OnSlotAdded(UPanelSlot* InSlot)
{
    if (UBorderSlot* BorderSlot = Cast<UBorderSlot>(InSlot))
    {
        BorderSlot->Padding = Padding;
        BorderSlot->HorizontalAlignment = HorizontalAlignment;
        BorderSlot->VerticalAlignment = VerticalAlignment;
    }
}

// The scale covers the padding as well as the content: a 100 x 20 child padded to 108 x 24 with a
// scale of (2, 1) asks for 216 x 24.
FVector2D UBorder::ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const
{
    return PaddedContentSize(*this, Padding) * DesiredSizeScale;
}

void UBorder::ZE_ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
    ArrangeContent(*this, Padding, HorizontalAlignment, VerticalAlignment, AllottedGeometry, ArrangedChildren);
}

// Draws the brush box on LayerId and the content from LayerId + 1, and returns the layer that
// PaintOnOneLayer reports.
int32 UBorder::ZE_Paint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                        FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                        bool bParentEnabled) const
{
    // The disabled look depends on the bParentEnabled argument and applies to the brush box only.
    // The content receives the flag itself and decides on its own effect.
    const ESlateDrawEffect Effects = !bParentEnabled && bShowEffectWhenDisabled ? ESlateDrawEffect::DisabledEffect : ESlateDrawEffect::None;
    // Three tints multiply: the brush's own, BrushColor and the inherited one. Alphas of 1, 0.5
    // and 0.5 draw the box at 0.25.
    FSlateDrawElement::MakeBox(OutDrawElements, uint32(LayerId), AllottedGeometry.ToPaintGeometry(), &Background, Effects,
                               Background.GetTint(InWidgetStyle) * BrushColor * InWidgetStyle.GetColorAndOpacityTint());
    FArrangedChildren Arranged;
    ZE_ArrangeChildren(AllottedGeometry, Arranged);
    // Blends into a copy, so the content colour reaches the child but not the box above.
    // BrushColor in turn never enters this style.
    FWidgetStyle ContentStyle = InWidgetStyle;
    ContentStyle.BlendColorAndOpacityTint(ContentColorAndOpacity);
    return ZE::Layout::PaintOnOneLayer(*MyWidget, Arranged, Args, MyCullingRect, OutDrawElements, LayerId + 1, ContentStyle,
                                       bParentEnabled);
}

FVector2D UBackgroundBlur::ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const
{
    return PaddedContentSize(*this, Padding);
}

void UBackgroundBlur::ZE_ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
    ArrangeContent(*this, Padding, HorizontalAlignment, VerticalAlignment, AllottedGeometry, ArrangedChildren);
}

int32 UBackgroundBlur::ZE_Paint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                                FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                                bool bParentEnabled) const
{
    // Without a pass the content still goes to LayerId + 1, so switching the blur on or off does
    // not move it to another layer.
    if (BlurStrength > 0.f)
    {
        const float Alpha = bApplyAlphaToBlur ? InWidgetStyle.GetColorAndOpacityTint().A : 1.f;
        // The first two vector components carry strength and radius, in that order; the other two
        // stay zero.
        FSlateDrawElement::MakePostProcessPass(OutDrawElements, uint32(LayerId), AllottedGeometry.ToPaintGeometry(),
                                               FVector4(double(BlurStrength * Alpha), double(BlurRadius), 0.0, 0.0), 0, CornerRadius);
    }
    FArrangedChildren Arranged;
    ZE_ArrangeChildren(AllottedGeometry, Arranged);
    // Passes the inherited style on as it came, as the blur has no content colour to blend in.
    return ZE::Layout::PaintOnOneLayer(*MyWidget, Arranged, Args, MyCullingRect, OutDrawElements, LayerId + 1, InWidgetStyle,
                                       bParentEnabled);
}
