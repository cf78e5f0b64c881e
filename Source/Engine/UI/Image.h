// A brush drawn over the whole widget. Its desired size is the override when set, else the
// brush's image size.
#pragma once

#include "UI/SlateTypes.h"
#include "UI/Widget.h"

class UTexture2D;
class UMaterialInterface;
class UMaterialInstanceDynamic;

class UImage : public UWidget
{
public:
    GENERATED_BODY(UImage, UWidget)
    UImage() = default;

    void SetBrush(const FSlateBrush& InBrush) { Brush = InBrush; }
    const FSlateBrush& GetBrush() const { return Brush; }
    // bMatchSize sets the image size to the texture's.
    void SetBrushFromTexture(UTexture2D* Texture, bool bMatchSize = false);
    void SetBrushFromMaterial(UMaterialInterface* Material);
    void SetBrushResourceObject(UObject* ResourceObject) { Brush.SetResourceObject(ResourceObject); }
    void SetBrushTintColor(FSlateColor TintColor) { Brush.TintColor = TintColor; }
    void SetBrushSize(FVector2D DesiredSize) { Brush.ImageSize = DesiredSize; }
    void SetColorAndOpacity(FLinearColor InColorAndOpacity) { ColorAndOpacity = InColorAndOpacity; }
    FLinearColor GetColorAndOpacity() const { return ColorAndOpacity; }
    void SetOpacity(float InOpacity) { ColorAndOpacity.A = InOpacity; }
    void SetDesiredSizeOverride(FVector2D DesiredSize) { DesiredSizeOverride = DesiredSize; }
    // The brush's material as a dynamic instance, made on first use (null without a material).
    UMaterialInstanceDynamic* GetDynamicMaterial();

    FVector2D ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const override;
    int32 ZE_Paint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                   FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                   bool bParentEnabled) const override;

    FSlateBrush Brush;
    FLinearColor ColorAndOpacity = FLinearColor::White;
    // Zero: no override.
    FVector2D DesiredSizeOverride = FVector2D::ZeroVector;
    bool bFlipForRightToLeftFlowDirection = false;
};
