// A brush behind one padded, aligned child: the brush paints on the border's layer, the content
// one layer above, tinted by the content colour.
#pragma once

#include "UI/ContentWidget.h"
#include "UI/SlateTypes.h"

class UTexture2D;
class UMaterialInterface;

// Holds a second copy of the border's padding and alignments, so they can be read or set from
// either side. Use the setters once the slot is in a border: they update both copies, while a
// direct field write changes one.
class UBorderSlot : public UPanelSlot
{
public:
    GENERATED_BODY(UBorderSlot, UPanelSlot)
    UBorderSlot() = default;

    void SetPadding(FMargin InPadding);
    FMargin GetPadding() const { return Padding; }
    void SetHorizontalAlignment(EHorizontalAlignment InHorizontalAlignment);
    EHorizontalAlignment GetHorizontalAlignment() const { return HorizontalAlignment; }
    void SetVerticalAlignment(EVerticalAlignment InVerticalAlignment);
    EVerticalAlignment GetVerticalAlignment() const { return VerticalAlignment; }

    FMargin Padding = FMargin(4.f, 2.f);
    EHorizontalAlignment HorizontalAlignment = HAlign_Fill;
    EVerticalAlignment VerticalAlignment = VAlign_Fill;
};

class UBorder : public UContentWidget
{
public:
    GENERATED_BODY(UBorder, UContentWidget)
    UBorder() = default;

    void SetBrush(const FSlateBrush& InBrush) { Background = InBrush; }
    const FSlateBrush& GetBrush() const { return Background; }
    void SetBrushColor(FLinearColor InBrushColor) { BrushColor = InBrushColor; }
    FLinearColor GetBrushColor() const { return BrushColor; }
    void SetBrushFromTexture(UTexture2D* Texture);
    void SetBrushFromMaterial(UMaterialInterface* Material);
    // Copies the brush, so later edits to the asset do not show here. Null keeps the current
    // brush.
    void SetBrushFromAsset(const FSlateBrush* Asset)
    {
        if (Asset)
        {
            Background = *Asset;
        }
    }
    void SetContentColorAndOpacity(FLinearColor InContentColorAndOpacity) { ContentColorAndOpacity = InContentColorAndOpacity; }
    FLinearColor GetContentColorAndOpacity() const { return ContentColorAndOpacity; }
    // This and the two alignment setters also write to the content slot, if there is one.
    void SetPadding(FMargin InPadding);
    FMargin GetPadding() const { return Padding; }
    void SetHorizontalAlignment(EHorizontalAlignment InHorizontalAlignment);
    EHorizontalAlignment GetHorizontalAlignment() const { return HorizontalAlignment; }
    void SetVerticalAlignment(EVerticalAlignment InVerticalAlignment);
    EVerticalAlignment GetVerticalAlignment() const { return VerticalAlignment; }
    // Multiplies the desired size, padding included; the arrangement of the child within the
    // allotted space ignores it.
    void SetDesiredSizeScale(FVector2D InScale) { DesiredSizeScale = InScale; }
    void SetShowEffectWhenDisabled(bool bInShowEffectWhenDisabled) { bShowEffectWhenDisabled = bInShowEffectWhenDisabled; }

    FVector2D ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const override;
    void ZE_ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;
    int32 ZE_Paint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                   FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                   bool bParentEnabled) const override;

    FSlateBrush Background;
    // Tints the brush box only, while ContentColorAndOpacity tints the child only. The inherited
    // tint multiplies into both.
    FLinearColor BrushColor = FLinearColor::White;
    FLinearColor ContentColorAndOpacity = FLinearColor::White;
    // Layout reads this and the alignments below, not the slot's copies. The defaults match those
    // of UBorderSlot, so a fresh pair agrees.
    FMargin Padding = FMargin(4.f, 2.f);
    FVector2D DesiredSizeScale = FVector2D(1.0, 1.0);
    EHorizontalAlignment HorizontalAlignment = HAlign_Fill;
    EVerticalAlignment VerticalAlignment = VAlign_Fill;
    // When clear, the box is drawn without the disabled effect even under a disabled parent.
    bool bShowEffectWhenDisabled = true;

protected:
    // Must stay UBorderSlot or a subclass: OnSlotAdded and the setters cast to it and skip other
    // slot types silently.
    UClass* GetSlotClass() const override { return UBorderSlot::StaticClass(); }
    void OnSlotAdded(UPanelSlot* InSlot) override;
};
