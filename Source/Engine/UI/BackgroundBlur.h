// Blurs what is behind it (recorded as a post-process element with its strength) and shows one
// padded, aligned child above.
#pragma once

#include "Core/Vector4.h"
#include "UI/ContentWidget.h"
#include "UI/SlateTypes.h"

class UBackgroundBlurSlot : public UPanelSlot
{
public:
    GENERATED_BODY(UBackgroundBlurSlot, UPanelSlot)
    UBackgroundBlurSlot() = default;

    // The reflection block in Border.cpp lists these three members by name, so a rename here has
    // to be repeated there.
    FMargin Padding = FMargin(4.f, 2.f);
    EHorizontalAlignment HorizontalAlignment = HAlign_Fill;
    EVerticalAlignment VerticalAlignment = VAlign_Fill;
};

// The widget's own Padding and alignments drive both its desired size and the child's arrangement.
// The blur settings affect painting only, so changing them leaves the layout as it was.
class UBackgroundBlur : public UContentWidget
{
public:
    GENERATED_BODY(UBackgroundBlur, UContentWidget)
    UBackgroundBlur() = default;

    // The value is stored without clamping. At zero or below, painting skips the blur pass but
    // still draws the child.
    void SetBlurStrength(float InStrength) { BlurStrength = InStrength; }
    float GetBlurStrength() const { return BlurStrength; }
    void SetBlurRadius(int32 InBlurRadius)
    {
        BlurRadius = InBlurRadius;
        bOverrideAutoRadiusCalculation = true;
    }
    void SetApplyAlphaToBlur(bool bInApplyAlphaToBlur) { bApplyAlphaToBlur = bInApplyAlphaToBlur; }
    void SetLowQualityFallbackBrush(const FSlateBrush& InBrush) { LowQualityFallbackBrush = InBrush; }
    void SetPadding(FMargin InPadding) { Padding = InPadding; }
    void SetHorizontalAlignment(EHorizontalAlignment InHorizontalAlignment) { HorizontalAlignment = InHorizontalAlignment; }
    void SetVerticalAlignment(EVerticalAlignment InVerticalAlignment) { VerticalAlignment = InVerticalAlignment; }
    void SetCornerRadius(FVector4 InCornerRadius) { CornerRadius = InCornerRadius; }

    FVector2D ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const override;
    void ZE_ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;
    // Records the blur on LayerId and the child on LayerId + 1, which keeps the child above the
    // blurred area.
    int32 ZE_Paint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                   FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                   bool bParentEnabled) const override;

    FMargin Padding = FMargin(4.f, 2.f);
    EHorizontalAlignment HorizontalAlignment = HAlign_Fill;
    EVerticalAlignment VerticalAlignment = VAlign_Fill;
    float BlurStrength = 0.f;
    // Painting passes this on unchanged beside the strength, including the default 0.
    int32 BlurRadius = 0;
    // When set, the inherited opacity scales the strength: 10 at alpha 0.5 is recorded as 5. When
    // clear, it stays 10 however faded the widget is.
    bool bApplyAlphaToBlur = true;
    bool bOverrideAutoRadiusCalculation = false;
    FSlateBrush LowQualityFallbackBrush;
    FVector4 CornerRadius = FVector4(0.0, 0.0, 0.0, 0.0);

protected:
    UClass* GetSlotClass() const override { return UBackgroundBlurSlot::StaticClass(); }
};
