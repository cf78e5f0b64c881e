// A clickable box around one child. Mouse: pressed on the left button's down, OnClicked on its
// release over the button; keys: Enter, SpaceBar and the bottom face button press on down and
// click on up. A disabled button ignores input. The brush follows the state (normal,
// hovered, pressed, disabled). The button outlives its OnClicked broadcast even when a handler
// removes the screen it is on: freeing waits for the end of the frame.
#pragma once

#include "UI/ContentWidget.h"
#include "UI/SlateTypes.h"
#include "UObject/DynamicDelegate.h"

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnButtonClickedEvent);
DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnButtonPressedEvent);
DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnButtonReleasedEvent);
DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnButtonHoverEvent);

namespace EButtonClickMethod
{
enum Type : uint8
{
    DownAndUp,
    MouseDown,
    MouseUp,
    PreciseClick,
};
}

namespace EButtonTouchMethod
{
enum Type : uint8
{
    DownAndUp,
    Down,
    PreciseTap,
};
}

namespace EButtonPressMethod
{
enum Type : uint8
{
    DownAndUp,
    ButtonPress,
    ButtonRelease,
};
}

class UButtonSlot : public UPanelSlot
{
public:
    GENERATED_BODY(UButtonSlot, UPanelSlot)
    UButtonSlot() = default;

    void SetPadding(FMargin InPadding) { Padding = InPadding; }
    void SetHorizontalAlignment(EHorizontalAlignment InHorizontalAlignment) { HorizontalAlignment = InHorizontalAlignment; }
    void SetVerticalAlignment(EVerticalAlignment InVerticalAlignment) { VerticalAlignment = InVerticalAlignment; }

    FMargin Padding = FMargin(4.f, 2.f);
    EHorizontalAlignment HorizontalAlignment = HAlign_Center;
    EVerticalAlignment VerticalAlignment = VAlign_Center;
};

class UButton : public UContentWidget
{
public:
    GENERATED_BODY(UButton, UContentWidget)
    UButton();

    void SetStyle(const FButtonStyle& InStyle) { WidgetStyle = InStyle; }
    const FButtonStyle& GetStyle() const { return WidgetStyle; }
    void SetColorAndOpacity(FLinearColor InColorAndOpacity) { ColorAndOpacity = InColorAndOpacity; }
    FLinearColor GetColorAndOpacity() const { return ColorAndOpacity; }
    void SetBackgroundColor(FLinearColor InBackgroundColor) { BackgroundColor = InBackgroundColor; }
    FLinearColor GetBackgroundColor() const { return BackgroundColor; }
    void SetClickMethod(EButtonClickMethod::Type InClickMethod) { ClickMethod = InClickMethod; }
    void SetTouchMethod(EButtonTouchMethod::Type InTouchMethod) { TouchMethod = InTouchMethod; }
    void SetPressMethod(EButtonPressMethod::Type InPressMethod) { PressMethod = InPressMethod; }
    bool GetIsFocusable() const { return IsFocusable; }
    bool IsPressed() const { return bPressed; }
    bool IsHovered() const override;
    // The brush the current state paints with.
    const FSlateBrush& ZE_GetCurrentBrush() const;

    FOnButtonClickedEvent OnClicked;
    FOnButtonPressedEvent OnPressed;
    FOnButtonReleasedEvent OnReleased;
    FOnButtonHoverEvent OnHovered;
    FOnButtonHoverEvent OnUnhovered;

    FVector2D ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const override;
    void ZE_ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;
    int32 ZE_Paint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                   FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                   bool bParentEnabled) const override;
    bool ZE_SupportsKeyboardFocus() const override { return IsFocusable; }
    FReply ZE_OnKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) override;
    FReply ZE_OnKeyUp(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) override;
    FReply ZE_OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
    FReply ZE_OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
    void ZE_OnMouseEnter(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
    void ZE_OnMouseLeave(const FPointerEvent& MouseEvent) override;
    void ZE_OnMouseCaptureLost() override;
    void ZE_OnFocusLost(const FFocusEvent& InFocusEvent) override;
    // Test hook: OnHovered / OnUnhovered when a test forces the hover.
    void ZE_NotifyHoverChanged(bool bHovered);

    FButtonStyle WidgetStyle;
    FLinearColor ColorAndOpacity = FLinearColor::White;
    FLinearColor BackgroundColor = FLinearColor::White;
    EButtonClickMethod::Type ClickMethod = EButtonClickMethod::DownAndUp;
    EButtonTouchMethod::Type TouchMethod = EButtonTouchMethod::DownAndUp;
    EButtonPressMethod::Type PressMethod = EButtonPressMethod::DownAndUp;
    bool IsFocusable = true;

protected:
    UClass* GetSlotClass() const override { return UButtonSlot::StaticClass(); }

private:
    bool CanInteract() const;
    void Press();
    // Broadcasts OnReleased, and OnClicked when bClick.
    void Release(bool bClick);

    bool bPressed = false;
    bool bPressedByKey = false;
};
