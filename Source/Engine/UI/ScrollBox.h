// A list that scrolls: children stack along the orientation at their desired sizes, offset by
// the scroll offset and clipped to the box. Animated scrolling (the wheel with
// bAnimateWheelScrolling, ScrollWidgetIntoView with AnimateScroll) eases toward its target with
// FInterpTo at speed 15 each tick.
#pragma once

#include "UI/PanelWidget.h"
#include "UI/SlateTypes.h"

enum class EDescendantScrollDestination : uint8
{
    IntoView,
    TopOrLeft,
    Center,
    BottomOrRight,
};

enum class EConsumeMouseWheel : uint8
{
    WhenScrollingPossible,
    Always,
    Never,
};

class UScrollBoxSlot : public UPanelSlot
{
public:
    GENERATED_BODY(UScrollBoxSlot, UPanelSlot)
    UScrollBoxSlot() = default;

    void SetPadding(FMargin InPadding) { Padding = InPadding; }
    void SetHorizontalAlignment(EHorizontalAlignment InHorizontalAlignment) { HorizontalAlignment = InHorizontalAlignment; }
    void SetVerticalAlignment(EVerticalAlignment InVerticalAlignment) { VerticalAlignment = InVerticalAlignment; }

    FMargin Padding;
    EHorizontalAlignment HorizontalAlignment = HAlign_Fill;
    EVerticalAlignment VerticalAlignment = VAlign_Fill;
};

class UScrollBox : public UPanelWidget
{
public:
    GENERATED_BODY(UScrollBox, UPanelWidget)
    UScrollBox();

    // Jumps there at once (clamped to [0, GetScrollOffsetOfEnd()]).
    void SetScrollOffset(float NewScrollOffset);
    float GetScrollOffset() const { return ScrollOffset; }
    // How far the content can scroll: content length - view length, at least 0.
    float GetScrollOffsetOfEnd() const;
    float GetViewFraction() const;
    float GetViewOffsetFraction() const;
    void ScrollToStart();
    void ScrollToEnd();
    void ScrollWidgetIntoView(UWidget* WidgetToFind, bool AnimateScroll = true,
                              EDescendantScrollDestination ScrollDestination = EDescendantScrollDestination::IntoView, float Padding = 0.f);
    void EndInertialScrolling() { TargetOffset = ScrollOffset; }
    void SetOrientation(EOrientation NewOrientation) { Orientation = NewOrientation; }
    EOrientation GetOrientation() const { return Orientation; }
    void SetScrollBarVisibility(ESlateVisibility NewScrollBarVisibility) { ScrollBarVisibility = NewScrollBarVisibility; }
    void SetAlwaysShowScrollbar(bool NewAlwaysShowScrollbar) { AlwaysShowScrollbar = NewAlwaysShowScrollbar; }
    void SetAnimateWheelScrolling(bool bShouldAnimateWheelScrolling) { bAnimateWheelScrolling = bShouldAnimateWheelScrolling; }
    void SetWheelScrollMultiplier(float NewWheelScrollMultiplier) { WheelScrollMultiplier = NewWheelScrollMultiplier; }
    void SetConsumeMouseWheel(EConsumeMouseWheel NewConsumeMouseWheel) { ConsumeMouseWheel = NewConsumeMouseWheel; }
    void SetAllowOverscroll(bool NewAllowOverscroll) { AllowOverscroll = NewAllowOverscroll; }
    // Where an animated scroll is heading.
    float ZE_GetTargetOffset() const { return TargetOffset; }

    FVector2D ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const override;
    void ZE_ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;
    int32 ZE_Paint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                   FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                   bool bParentEnabled) const override;
    void ZE_Tick(const FGeometry& MyGeometry, float InDeltaTime) override;
    FReply ZE_OnMouseWheel(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;

    EOrientation Orientation = Orient_Vertical;
    ESlateVisibility ScrollBarVisibility = ESlateVisibility::Visible;
    EConsumeMouseWheel ConsumeMouseWheel = EConsumeMouseWheel::WhenScrollingPossible;
    bool AlwaysShowScrollbar = false;
    bool AllowOverscroll = true;
    bool bAnimateWheelScrolling = false;
    float WheelScrollMultiplier = 1.f;

protected:
    UClass* GetSlotClass() const override { return UScrollBoxSlot::StaticClass(); }

private:
    // Along the orientation: each child's start and length (padding included), and the total.
    void MeasureContent(TArray<float>& OutStarts, TArray<float>& OutLengths, float& OutTotal) const;
    float GetViewLength() const;
    float ClampOffset(float Offset) const;

    float ScrollOffset = 0.f;
    float TargetOffset = 0.f;
    bool bAnimating = false;
};
