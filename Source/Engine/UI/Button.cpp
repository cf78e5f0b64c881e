/*
 * Draws a button and turns mouse and key input into its press, release, click and hover events.
 * Both input paths share bPressed, while bPressedByKey records which one started the press, so a
 * key up cannot end a mouse press or the reverse. Down handlers go through Press and up handlers
 * through Release; losing mouse capture or focus clears the press without broadcasting. Layout and
 * painting read the same state, so brush, text colour and content position follow a press
 * together.
 */
#include "UI/Button.h"

#include "UI/LayoutUtils.h"
#include "UI/SlateApplication.h"
#include "UObject/Casts.h"
#include "UObject/Class.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(UButtonSlot, "/Script/UMG", nullptr, CLASS_None)
ZE_PROPERTY(Padding)
ZE_PROPERTY(HorizontalAlignment)
ZE_PROPERTY(VerticalAlignment)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UButton, "/Script/UMG", nullptr, CLASS_None)
ZE_PROPERTY(WidgetStyle)
ZE_PROPERTY(ColorAndOpacity)
ZE_PROPERTY(BackgroundColor)
ZE_PROPERTY(IsFocusable)
ZE_END_REFLECT()

UButton::UButton()
{
    WidgetStyle.NormalPadding = FMargin(2.f, 2.f, 2.f, 2.f);
    // Top and bottom still add up to 4, as in the normal padding, so pressing moves the content
    // down by 1 without changing the desired size.
    WidgetStyle.PressedPadding = FMargin(2.f, 3.f, 2.f, 1.f);
}

bool UButton::IsHovered() const
{
    return Super::IsHovered();
}

bool UButton::CanInteract() const
{
    return GetIsEnabled();
}

const FSlateBrush& UButton::ZE_GetCurrentBrush() const
{
    if (!GetIsEnabled())
    {
        return WidgetStyle.Disabled;
    }
    // Pressed is tested before hover because a button held by the mouse is usually hovered too,
    // and the pressed look has to win.
    if (bPressed)
    {
        return WidgetStyle.Pressed;
    }
    return IsHovered() ? WidgetStyle.Hovered : WidgetStyle.Normal;
}

namespace
{
// Adds the slot's padding to the style's padding for the given state. With the default slot margin
// (4, 2) and the constructor's style, the top is 2 + 2 = 4 at rest and 2 + 3 = 5 when pressed.
// Without a slot, only the style's padding counts.
FMargin ContentPadding(const UButton& Button, bool bPressed)
{
    const UButtonSlot* ButtonSlot = Cast<UButtonSlot>(Button.GetContentSlot());
    const FMargin SlotPadding = ButtonSlot ? ButtonSlot->Padding : FMargin();
    return SlotPadding + (bPressed ? Button.WidgetStyle.PressedPadding : Button.WidgetStyle.NormalPadding);
}
} // namespace

// Padding counts even when there is no content or it is collapsed. With the defaults it is 12 x 8,
// so a 50 x 20 child asks for 62 x 28.
FVector2D UButton::ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const
{
    const FMargin Padding = ContentPadding(*this, bPressed);
    UWidget* Content = GetContent();
    FVector2D Desired = Padding.GetDesiredSize();
    if (IsValid(Content) && Content->GetVisibility() != ESlateVisibility::Collapsed)
    {
        Desired += FVector2D(Content->TakeWidget()->GetDesiredSize());
    }
    return Desired;
}

void UButton::ZE_ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
    const UButtonSlot* ButtonSlot = Cast<UButtonSlot>(GetContentSlot());
    UWidget* Content = GetContent();
    if (!ButtonSlot || !IsValid(Content))
    {
        return;
    }
    const TSharedRef<SWidget> Widget = Content->TakeWidget();
    FVector2D Offset;
    FVector2D Size;
    ZE::Layout::AlignChild(AllottedGeometry.GetLocalSize(), Widget->GetDesiredSize(), ContentPadding(*this, bPressed),
                           ButtonSlot->HorizontalAlignment, ButtonSlot->VerticalAlignment, Offset, Size);
    ArrangedChildren.AddWidget(AllottedGeometry.MakeChild(Widget, Offset, Size));
}

int32 UButton::ZE_Paint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                        FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                        bool bParentEnabled) const
{
    const FSlateBrush& Brush = bParentEnabled ? ZE_GetCurrentBrush() : WidgetStyle.Disabled;
    const ESlateDrawEffect Effects = bParentEnabled ? ESlateDrawEffect::None : ESlateDrawEffect::DisabledEffect;
    // BackgroundColor tints only this box. ColorAndOpacity is left for the content below, so the
    // two can be changed independently.
    FSlateDrawElement::MakeBox(OutDrawElements, uint32(LayerId), AllottedGeometry.ToPaintGeometry(), &Brush, Effects,
                               Brush.GetTint(InWidgetStyle) * BackgroundColor * InWidgetStyle.GetColorAndOpacityTint());
    const FSlateColor& Foreground = !bParentEnabled ? WidgetStyle.DisabledForeground
                                    : bPressed      ? WidgetStyle.PressedForeground
                                    : IsHovered()   ? WidgetStyle.HoveredForeground
                                                    : WidgetStyle.NormalForeground;
    // The incoming style is const and belongs to the parent, so the content's tint and foreground
    // go into a copy.
    FWidgetStyle ContentStyle = InWidgetStyle;
    ContentStyle.BlendColorAndOpacityTint(ColorAndOpacity);
    ContentStyle.SetForegroundColor(Foreground.GetColor(InWidgetStyle));
    FArrangedChildren Arranged;
    ZE_ArrangeChildren(AllottedGeometry, Arranged);
    // The content starts one layer above the box so that the box cannot cover it.
    return ZE::Layout::PaintOnOneLayer(*MyWidget, Arranged, Args, MyCullingRect, OutDrawElements, LayerId + 1, ContentStyle,
                                       bParentEnabled);
}

void UButton::Press()
{
    bPressed = true;
    OnPressed.Broadcast();
}

void UButton::Release(bool bClick)
{
    // Both flags are cleared before any broadcast, so a handler that asks IsPressed already gets
    // false.
    bPressed = false;
    bPressedByKey = false;
    // The toolkit widget (and this object, freed only by the end-of-frame purge) outlives
    // handlers that remove the screen.
    const TSharedPtr<SWidget> KeepAlive = MyWidget;
    OnReleased.Broadcast();
    // An OnReleased handler may have destroyed this button, so validity is checked again before
    // OnClicked.
    if (bClick && IsValid(this))
    {
        OnClicked.Broadcast();
    }
}

FReply UButton::ZE_OnKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent)
{
    if (!FSlateApplication::ZE_IsAcceptKey(InKeyEvent.GetKey()))
    {
        return FReply::Unhandled();
    }
    // Holding the key sends repeats; ignoring them gives one OnPressed per press. The key is still
    // reported as handled, even when the button is disabled.
    if (CanInteract() && !InKeyEvent.IsRepeat() && !bPressed)
    {
        bPressedByKey = true;
        Press();
    }
    return FReply::Handled();
}

FReply UButton::ZE_OnKeyUp(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent)
{
    if (!FSlateApplication::ZE_IsAcceptKey(InKeyEvent.GetKey()))
    {
        return FReply::Unhandled();
    }
    if (bPressed && bPressedByKey)
    {
        // A button disabled while the key was down still broadcasts OnReleased, but not OnClicked.
        Release(CanInteract());
    }
    return FReply::Handled();
}

FReply UButton::ZE_OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
    if (MouseEvent.GetEffectingButton() != EKeys::LeftMouseButton || !CanInteract())
    {
        return FReply::Unhandled();
    }
    // The mouse takes over a press that a key may have begun, so the later key up no longer
    // releases it.
    bPressedByKey = false;
    Press();
    // Capture brings the mouse up here even if the pointer has left the button. MyWidget is tested
    // first because ToSharedRef needs a non-null pointer.
    return MyWidget ? FReply::Handled().CaptureMouse(MyWidget.ToSharedRef()) : FReply::Handled();
}

FReply UButton::ZE_OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
    if (MouseEvent.GetEffectingButton() != EKeys::LeftMouseButton || !bPressed || bPressedByKey)
    {
        return FReply::Unhandled();
    }
    // With the mouse captured, the up can come from anywhere on screen, so the position decides
    // whether it counts as a click.
    const bool bOver = MyGeometry.IsUnderLocation(MouseEvent.GetScreenSpacePosition());
    Release(bOver && CanInteract());
    return FReply::Handled().ReleaseMouseCapture();
}

void UButton::ZE_OnMouseEnter(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
    ZE_NotifyHoverChanged(true);
}

void UButton::ZE_OnMouseLeave(const FPointerEvent& MouseEvent)
{
    ZE_NotifyHoverChanged(false);
}

void UButton::ZE_NotifyHoverChanged(bool bHovered)
{
    if (!CanInteract())
    {
        return;
    }
    if (bHovered)
    {
        OnHovered.Broadcast();
    }
    else
    {
        OnUnhovered.Broadcast();
    }
}

void UButton::ZE_OnMouseCaptureLost()
{
    // After a normal mouse up, Release has already cleared bPressed and this does nothing.
    // Otherwise the press is dropped with neither OnReleased nor OnClicked. Key presses do not
    // depend on capture and stay.
    if (bPressed && !bPressedByKey)
    {
        bPressed = false;
    }
}

void UButton::ZE_OnFocusLost(const FFocusEvent& InFocusEvent)
{
    // The key up would go to whichever widget has focus next, so a key press is cancelled here. A
    // mouse press is left to the capture handling.
    if (bPressed && bPressedByKey)
    {
        bPressed = false;
        bPressedByKey = false;
    }
}
