/*
 * Stacks children along one axis, shifted by a scroll offset, and moves that offset through direct
 * calls, wheel input or easing per tick. MeasureContent gives the child positions and total
 * length, GetViewLength the visible length, and ClampOffset keeps offsets between 0 and their
 * difference. ScrollOffset is what arranging uses; TargetOffset is where an animation is heading,
 * and bAnimating tells ZE_Tick to close the gap between them. The view length comes from cached
 * geometry, so it reflects the last layout and not a size change still to be arranged.
 */
#include "UI/ScrollBox.h"

#include "UI/LayoutUtils.h"
#include "UI/SlateApplication.h"
#include "UObject/Casts.h"
#include "UObject/Class.h"

ZE_ENUM(EDescendantScrollDestination, IntoView, TopOrLeft, Center, BottomOrRight)
ZE_ENUM(EConsumeMouseWheel, WhenScrollingPossible, Always, Never)

ZE_BEGIN_REFLECT_IN_PACKAGE(UScrollBoxSlot, "/Script/UMG", nullptr, CLASS_None)
ZE_PROPERTY(Padding)
ZE_PROPERTY(HorizontalAlignment)
ZE_PROPERTY(VerticalAlignment)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UScrollBox, "/Script/UMG", nullptr, CLASS_None)
ZE_PROPERTY(Orientation)
ZE_PROPERTY(ScrollBarVisibility)
ZE_PROPERTY(ConsumeMouseWheel)
ZE_PROPERTY(AlwaysShowScrollbar)
ZE_PROPERTY(AllowOverscroll)
ZE_PROPERTY(bAnimateWheelScrolling)
ZE_PROPERTY(WheelScrollMultiplier)
ZE_END_REFLECT()

namespace
{
// The speed animated scrolling eases with.
constexpr float ScrollInterpSpeed = 15.f;
} // namespace

UScrollBox::UScrollBox()
{
    // Children are arranged before and beyond the box's own edges, so without clipping the
    // scrolled-out ones would draw over whatever surrounds the box.
    Clipping = EWidgetClipping::ClipToBounds;
}

// Walks the slots with a running total. Lengths of 100, 50 and 200 give starts 0, 100 and 150 and
// a total of 350. The arrays are appended to, so callers pass empty ones.
void UScrollBox::MeasureContent(TArray<float>& OutStarts, TArray<float>& OutLengths, float& OutTotal) const
{
    OutTotal = 0.f;
    for (const TObjectPtr<UPanelSlot>& PanelSlot : Slots)
    {
        const UScrollBoxSlot* ScrollSlot = Cast<UScrollBoxSlot>(PanelSlot.Get());
        UWidget* Content = ScrollSlot ? ScrollSlot->Content.Get() : nullptr;
        float Length = 0.f;
        if (IsValid(Content) && Content->GetVisibility() != ESlateVisibility::Collapsed)
        {
            const FVector2D Desired = Content->TakeWidget()->GetDesiredSize();
            Length = float(Orientation == Orient_Vertical ? Desired.Y : Desired.X) + ScrollSlot->Padding.GetTotalSpaceAlong(Orientation);
        }
        // A collapsed or missing child still gets an entry, with length 0, so that the arrays can
        // be indexed by child index, as ScrollWidgetIntoView does.
        OutStarts.Add(OutTotal);
        OutLengths.Add(Length);
        OutTotal += Length;
    }
}

float UScrollBox::GetViewLength() const
{
    // With no Slate widget there is no geometry to read, and a view of 0 makes the whole content
    // length count as scrollable.
    if (!MyWidget)
    {
        return 0.f;
    }
    const FVector2D Size = MyWidget->GetCachedGeometry().GetLocalSize();
    return float(Orientation == Orient_Vertical ? Size.Y : Size.X);
}

float UScrollBox::GetScrollOffsetOfEnd() const
{
    TArray<float> Starts;
    TArray<float> Lengths;
    float Total = 0.f;
    MeasureContent(Starts, Lengths, Total);
    // Content of 350 in a view of 200 can scroll by 150; content shorter than the view gives 0
    // instead of a negative end.
    return FMath::Max(Total - GetViewLength(), 0.f);
}

// Measures all children again on each call, so the limit follows content that was added, removed
// or resized since the last one.
float UScrollBox::ClampOffset(float Offset) const
{
    return FMath::Clamp(Offset, 0.f, GetScrollOffsetOfEnd());
}

void UScrollBox::SetScrollOffset(float NewScrollOffset)
{
    // Offset and target are set together and the animation flag is cleared; otherwise the next
    // tick would go on easing towards the old target and undo the jump.
    ScrollOffset = ClampOffset(NewScrollOffset);
    TargetOffset = ScrollOffset;
    bAnimating = false;
}

float UScrollBox::GetViewFraction() const
{
    TArray<float> Starts;
    TArray<float> Lengths;
    float Total = 0.f;
    MeasureContent(Starts, Lengths, Total);
    // A view of 200 over content of 350 gives about 0.57. Empty content reports 1, meaning that
    // everything is in view, and also avoids a division by zero.
    return Total > 0.f ? FMath::Clamp(GetViewLength() / Total, 0.f, 1.f) : 1.f;
}

float UScrollBox::GetViewOffsetFraction() const
{
    TArray<float> Starts;
    TArray<float> Lengths;
    float Total = 0.f;
    MeasureContent(Starts, Lengths, Total);
    // Divides by the total and not by the scrollable range, so at the end this is 1 minus the view
    // fraction: offset 150 of 350 gives about 0.43.
    return Total > 0.f ? ScrollOffset / Total : 0.f;
}

void UScrollBox::ScrollToStart()
{
    SetScrollOffset(0.f);
}

// The end is measured at the time of the call. Content added later does not pull the offset along,
// since ZE_Tick clamps but does not follow a growing end.
void UScrollBox::ScrollToEnd()
{
    SetScrollOffset(GetScrollOffsetOfEnd());
}

// Finds the widget's start and length along the content, turns them into a target offset for the
// chosen destination, then either jumps or starts an animation. The position comes from cached
// geometry when both widgets have been laid out, else from measuring the direct children.
void UScrollBox::ScrollWidgetIntoView(UWidget* WidgetToFind, bool AnimateScroll, EDescendantScrollDestination ScrollDestination,
                                      float Padding)
{
    if (!IsValid(WidgetToFind))
    {
        return;
    }
    float Start = 0.f;
    float Length = 0.f;
    bool bFound = false;
    const SWidget* Found = WidgetToFind->ZE_GetSlateWidget();
    // A width above zero serves as the sign that a widget has been through a layout.
    if (Found && MyWidget && Found->GetCachedGeometry().GetLocalSize().X > 0.0 && MyWidget->GetCachedGeometry().GetLocalSize().X > 0.0)
    {
        // Where the descendant sits along the content, from the last layout.
        const FGeometry& Mine = MyWidget->GetCachedGeometry();
        const FGeometry& Theirs = Found->GetCachedGeometry();
        const FVector2D Local = Mine.AbsoluteToLocal(Theirs.GetAbsolutePosition());
        // The absolute size is divided by the box's scale to bring it into the same local units as
        // the offset. The lower bound on the scale prevents a division by zero.
        const FVector2D Size = FVector2D(Theirs.GetAbsoluteSize()) / double(FMath::Max(Mine.Scale, UE_SMALL_NUMBER));
        // Arranging moved the content back by ScrollOffset, so adding it again gives the position
        // within the content: a widget seen at 40 with offset 100 starts at 140.
        Start = float(Orientation == Orient_Vertical ? Local.Y : Local.X) + ScrollOffset;
        Length = float(Orientation == Orient_Vertical ? Size.Y : Size.X);
        bFound = true;
    }
    if (!bFound)
    {
        // Not laid out yet: the direct child that holds it.
        const UWidget* Child = WidgetToFind;
        // Climbs until the parent is this box. For a widget outside the box the climb stops at its
        // topmost ancestor, which has no child index here, and nothing scrolls.
        while (Child && Child->GetParent() && Child->GetParent() != this)
        {
            Child = Child->GetParent();
        }
        const int32 Index = Child ? GetChildIndex(Child) : INDEX_NONE;
        if (Index == INDEX_NONE)
        {
            return;
        }
        TArray<float> Starts;
        TArray<float> Lengths;
        float Total = 0.f;
        MeasureContent(Starts, Lengths, Total);
        // These values include the slot's padding, and a widget nested deeper is treated as the
        // whole direct child that holds it.
        Start = Starts[Index];
        Length = Lengths[Index];
    }
    const float View = GetViewLength();
    float Target = ScrollOffset;
    switch (ScrollDestination)
    {
    case EDescendantScrollDestination::TopOrLeft:
        Target = Start - Padding;
        break;
    case EDescendantScrollDestination::Center:
        Target = Start + Length * 0.5f - View * 0.5f;
        break;
    case EDescendantScrollDestination::BottomOrRight:
        Target = Start + Length + Padding - View;
        break;
    default:
        // Moves by the least amount needed and stays put when the widget is already in view. With
        // offset 0, view 200, start 300, length 50 and padding 10, the far edge at 360 gives a
        // target of 160. The near edge is tested first, so it wins when the widget is longer than
        // the view.
        if (Start - Padding < ScrollOffset)
        {
            Target = Start - Padding;
        }
        else if (Start + Length + Padding > ScrollOffset + View)
        {
            Target = Start + Length + Padding - View;
        }
        break;
    }
    if (AnimateScroll)
    {
        // ScrollOffset stays where it is here; ZE_Tick does the moving. If the clamped target
        // equals the current offset, no animation starts.
        TargetOffset = ClampOffset(Target);
        bAnimating = TargetOffset != ScrollOffset;
    }
    else
    {
        SetScrollOffset(Target);
    }
}

// Asks for the full content length along the scroll and the widest child across it. The box
// scrolls when its parent grants less than that.
FVector2D UScrollBox::ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const
{
    double Along = 0.0;
    double Across = 0.0;
    for (const TObjectPtr<UPanelSlot>& PanelSlot : Slots)
    {
        const UScrollBoxSlot* ScrollSlot = Cast<UScrollBoxSlot>(PanelSlot.Get());
        UWidget* Content = ScrollSlot ? ScrollSlot->Content.Get() : nullptr;
        if (!IsValid(Content) || Content->GetVisibility() == ESlateVisibility::Collapsed)
        {
            continue;
        }
        const FVector2D Desired = FVector2D(Content->TakeWidget()->GetDesiredSize()) + FVector2D(ScrollSlot->Padding.GetDesiredSize());
        Along += Orientation == Orient_Vertical ? Desired.Y : Desired.X;
        Across = FMath::Max(Across, Orientation == Orient_Vertical ? Desired.X : Desired.Y);
    }
    return Orientation == Orient_Vertical ? FVector2D(Across, Along) : FVector2D(Along, Across);
}

// Places children one after another from minus the scroll offset. With offset 30, a child of
// desired length 100 and padding 5 on both sides sits at -25, and the next slot begins at 80.
// Children out of view are arranged too.
void UScrollBox::ZE_ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
    const FVector2D Allotted = AllottedGeometry.GetLocalSize();
    double Cursor = -double(ScrollOffset);
    for (const TObjectPtr<UPanelSlot>& PanelSlot : Slots)
    {
        const UScrollBoxSlot* ScrollSlot = Cast<UScrollBoxSlot>(PanelSlot.Get());
        UWidget* Content = ScrollSlot ? ScrollSlot->Content.Get() : nullptr;
        if (!IsValid(Content) || Content->GetVisibility() == ESlateVisibility::Collapsed)
        {
            continue;
        }
        const TSharedRef<SWidget> Widget = Content->TakeWidget();
        const FVector2D Desired = Widget->GetDesiredSize();
        const double Length =
            (Orientation == Orient_Vertical ? Desired.Y : Desired.X) + ScrollSlot->Padding.GetTotalSpaceAlong(Orientation);
        const FVector2D Region = Orientation == Orient_Vertical ? FVector2D(Allotted.X, Length) : FVector2D(Length, Allotted.Y);
        FVector2D Offset;
        FVector2D Size;
        // The alignment result is kept for the cross axis; the values along the scroll are
        // overwritten below, so alignment has no effect there.
        ZE::Layout::AlignChild(Region, Desired, ScrollSlot->Padding, ScrollSlot->HorizontalAlignment, ScrollSlot->VerticalAlignment, Offset,
                               Size);
        // Along the scroll, a child always gets its desired length.
        if (Orientation == Orient_Vertical)
        {
            Offset.Y = Cursor + ScrollSlot->Padding.Top;
            Size.Y = Desired.Y;
        }
        else
        {
            Offset.X = Cursor + ScrollSlot->Padding.Left;
            Size.X = Desired.X;
        }
        ArrangedChildren.AddWidget(AllottedGeometry.MakeChild(Widget, Offset, Size));
        Cursor += Length;
    }
}

int32 UScrollBox::ZE_Paint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                           FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                           bool bParentEnabled) const
{
    FArrangedChildren Arranged;
    // Arranges afresh from the geometry passed in, so painting uses the current ScrollOffset.
    ZE_ArrangeChildren(AllottedGeometry, Arranged);
    return ZE::Layout::PaintOnOneLayer(*MyWidget, Arranged, Args, MyCullingRect, OutDrawElements, LayerId, InWidgetStyle, bParentEnabled);
}

void UScrollBox::ZE_Tick(const FGeometry& MyGeometry, float InDeltaTime)
{
    // The content or view may have shrunk since the offset was set.
    TargetOffset = ClampOffset(TargetOffset);
    if (!bAnimating)
    {
        ScrollOffset = ClampOffset(ScrollOffset);
        return;
    }
    // FInterpTo covers a share of the remaining distance equal to time times speed: at 1/60 s that
    // is a quarter, so 100 units left become 75. Once very close it returns the target itself,
    // which lets the equality test below end the animation.
    ScrollOffset = FMath::FInterpTo(ScrollOffset, TargetOffset, InDeltaTime, ScrollInterpSpeed);
    if (ScrollOffset == TargetOffset)
    {
        bAnimating = false;
    }
}

// Turns wheel movement into an offset change. An unhandled reply lets the event bubble on to an
// outer widget, such as an enclosing scroll box.
FReply UScrollBox::ZE_OnMouseWheel(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
    if (ConsumeMouseWheel == EConsumeMouseWheel::Never)
    {
        return FReply::Unhandled();
    }
    const float End = GetScrollOffsetOfEnd();
    // The test is whether the content can scroll at all, so a box already at its end still
    // consumes the wheel.
    if (End <= 0.f && ConsumeMouseWheel == EConsumeMouseWheel::WhenScrollingPossible)
    {
        return FReply::Unhandled();
    }
    const float Notch = FSlateApplication::IsInitialized() ? FSlateApplication::Get().GetGlobalScrollAmount() : 32.f;
    // The sign is flipped because a positive wheel delta moves towards the start: a delta of -1
    // with an amount of 32 and a multiplier of 1 adds 32 to the offset.
    const float Delta = -MouseEvent.GetWheelDelta() * Notch * WheelScrollMultiplier;
    if (bAnimateWheelScrolling)
    {
        // While animating, notches add up on the target and not on the lagging offset. A second
        // notch of 32 during the first aims at 64, even if the offset has only reached 8.
        TargetOffset = ClampOffset((bAnimating ? TargetOffset : ScrollOffset) + Delta);
        bAnimating = TargetOffset != ScrollOffset;
    }
    else
    {
        SetScrollOffset(ScrollOffset + Delta);
    }
    return FReply::Handled();
}
