/*
 * Measures and draws an image and a progress bar, and registers the reflected properties of both
 * and of the spacer. Both widgets paint by adding boxes to the draw list, with tints multiplied
 * together and a disabled effect when the parent is disabled. The image uses one layer; the bar
 * draws its background and puts the fill, placed by ZE_GetFillRect, one layer above.
 */
#include "UI/Image.h"

#include "Render/MaterialInstanceDynamic.h"
#include "Render/MaterialInterface.h"
#include "Render/Texture.h"
#include "UI/ProgressBar.h"
#include "UI/Spacer.h"
#include "UObject/Casts.h"
#include "UObject/Class.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(UImage, "/Script/UMG", nullptr, CLASS_None)
ZE_PROPERTY(Brush)
ZE_PROPERTY(ColorAndOpacity)
ZE_PROPERTY(DesiredSizeOverride)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(USpacer, "/Script/UMG", nullptr, CLASS_None)
ZE_PROPERTY(Size)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UProgressBar, "/Script/UMG", nullptr, CLASS_None)
ZE_PROPERTY(WidgetStyle)
ZE_PROPERTY(Percent)
ZE_PROPERTY(BarFillType)
ZE_PROPERTY(BarFillStyle)
ZE_PROPERTY(bIsMarquee)
ZE_PROPERTY(BorderPadding)
ZE_PROPERTY(FillColorAndOpacity)
ZE_END_REFLECT()

void UImage::SetBrushFromTexture(UTexture2D* Texture, bool bMatchSize)
{
    // A null texture clears the resource but leaves the image size as it was, so the widget keeps
    // its desired size.
    Brush.SetResourceObject(Texture);
    if (Texture && bMatchSize)
    {
        Brush.ImageSize = FVector2D(double(Texture->GetSizeX()), double(Texture->GetSizeY()));
    }
}

void UImage::SetBrushFromMaterial(UMaterialInterface* Material)
{
    Brush.SetResourceObject(Material);
}

// Puts the new instance back into the brush, so later calls return the same one and changes to it
// show up in the image. Setting another material or brush replaces it, and the next call then
// works from the new resource.
UMaterialInstanceDynamic* UImage::GetDynamicMaterial()
{
    UObject* Resource = Brush.GetResourceObject();
    // This test must come first: a dynamic instance is a material interface too, and would
    // otherwise be wrapped in a new instance on each call.
    if (UMaterialInstanceDynamic* Dynamic = Cast<UMaterialInstanceDynamic>(Resource))
    {
        return Dynamic;
    }
    UMaterialInterface* Material = Cast<UMaterialInterface>(Resource);
    // Reached with an empty brush or one that holds something else, such as a texture.
    if (!Material)
    {
        return nullptr;
    }
    UMaterialInstanceDynamic* Dynamic = UMaterialInstanceDynamic::Create(Material, this);
    Brush.SetResourceObject(Dynamic);
    return Dynamic;
}

FVector2D UImage::ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const
{
    return DesiredSizeOverride.IsNearlyZero() ? Brush.ImageSize : DesiredSizeOverride;
}

int32 UImage::ZE_Paint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                       FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                       bool bParentEnabled) const
{
    const ESlateDrawEffect Effects = bParentEnabled ? ESlateDrawEffect::None : ESlateDrawEffect::DisabledEffect;
    // The brush tint, the widget's colour and the inherited tint multiply, so an alpha of zero in
    // any of them makes the image invisible.
    FSlateDrawElement::MakeBox(OutDrawElements, uint32(LayerId), AllottedGeometry.ToPaintGeometry(), &Brush, Effects,
                               Brush.GetTint(InWidgetStyle) * ColorAndOpacity * InWidgetStyle.GetColorAndOpacityTint());
    return LayerId;
}

// The rectangle is relative to the area inside the border; ZE_Paint adds the border offset. At
// 0.25 in a 200 by 20 area, right to left fills X from 150 to 200, and horizontally from the
// centre from 75 to 125.
FSlateRect UProgressBar::ZE_GetFillRect(const FVector2D& LocalSize) const
{
    const float P = FMath::Clamp(Percent, 0.f, 1.f);
    const float W = float(LocalSize.X);
    const float H = float(LocalSize.Y);
    switch (BarFillType)
    {
    case EProgressBarFillType::RightToLeft:
        return FSlateRect(W * (1.f - P), 0.f, W, H);
    case EProgressBarFillType::TopToBottom:
        return FSlateRect(0.f, 0.f, W, H * P);
    case EProgressBarFillType::BottomToTop:
        return FSlateRect(0.f, H * (1.f - P), W, H);
    case EProgressBarFillType::FillFromCenter:
        // Both axes scale with the percentage, so the filled area grows with its square: at 0.5 it
        // covers a quarter of the bar.
        return FSlateRect(W * (1.f - P) * 0.5f, H * (1.f - P) * 0.5f, W * (1.f + P) * 0.5f, H * (1.f + P) * 0.5f);
    case EProgressBarFillType::FillFromCenterHorizontal:
        return FSlateRect(W * (1.f - P) * 0.5f, 0.f, W * (1.f + P) * 0.5f, H);
    case EProgressBarFillType::FillFromCenterVertical:
        return FSlateRect(0.f, H * (1.f - P) * 0.5f, W, H * (1.f + P) * 0.5f);
    default:
        return FSlateRect(0.f, 0.f, W * P, H);
    }
}

FVector2D UProgressBar::ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const
{
    return WidgetStyle.BackgroundImage.ImageSize;
}

int32 UProgressBar::ZE_Paint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                             FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                             bool bParentEnabled) const
{
    const ESlateDrawEffect Effects = bParentEnabled ? ESlateDrawEffect::None : ESlateDrawEffect::DisabledEffect;
    const FLinearColor Tint = InWidgetStyle.GetColorAndOpacityTint();
    FSlateDrawElement::MakeBox(OutDrawElements, uint32(LayerId), AllottedGeometry.ToPaintGeometry(), &WidgetStyle.BackgroundImage, Effects,
                               WidgetStyle.BackgroundImage.GetTint(InWidgetStyle) * Tint);
    // The border is taken off both sides: a 200 by 20 bar with a border of 2 leaves 196 by 16. A
    // bar smaller than its border gives an empty fill.
    const FVector2D Inner = FVector2D(AllottedGeometry.GetLocalSize()) - BorderPadding * 2.0;
    const FSlateRect Fill = ZE_GetFillRect(FVector2D(FMath::Max(Inner.X, 0.0), FMath::Max(Inner.Y, 0.0)));
    const FSlateBrush& FillBrush = bIsMarquee ? WidgetStyle.MarqueeImage : WidgetStyle.FillImage;
    // A marquee is drawn whatever the percentage and spans the whole inner area; a normal fill is
    // skipped when it is empty.
    if (bIsMarquee || Fill.GetArea() > 0.f)
    {
        const FVector2D Offset = BorderPadding + (bIsMarquee ? FVector2D::ZeroVector : FVector2D(Fill.GetTopLeft()));
        const FVector2D Size = bIsMarquee ? Inner : FVector2D(Fill.GetSize());
        FSlateDrawElement::MakeBox(OutDrawElements, uint32(LayerId + 1),
                                   AllottedGeometry.ToPaintGeometry(Size, FSlateLayoutTransform(Offset)), &FillBrush, Effects,
                                   FillBrush.GetTint(InWidgetStyle) * FillColorAndOpacity * Tint);
    }
    // The fill's layer is reported even when no fill was drawn, so what is painted above does not
    // change layer as the percentage leaves zero.
    return LayerId + 1;
}
