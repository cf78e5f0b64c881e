/*
 * Sizes and arranges the vertical and horizontal boxes with one shared implementation that takes
 * the stacking axis as a number. Each call first gathers the children that take part, then either
 * adds up their desired sizes or hands out the allotted length. Since both steps use the same
 * gathering function, a collapsed child drops out of measuring and arranging alike.
 */
#include "UI/HorizontalBox.h"
#include "UI/LayoutUtils.h"
#include "UI/VerticalBox.h"
#include "UObject/Casts.h"
#include "UObject/Class.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(UVerticalBoxSlot, "/Script/UMG", nullptr, CLASS_None)
ZE_PROPERTY(Size)
ZE_PROPERTY(Padding)
ZE_PROPERTY(HorizontalAlignment)
ZE_PROPERTY(VerticalAlignment)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UHorizontalBoxSlot, "/Script/UMG", nullptr, CLASS_None)
ZE_PROPERTY(Size)
ZE_PROPERTY(Padding)
ZE_PROPERTY(HorizontalAlignment)
ZE_PROPERTY(VerticalAlignment)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UVerticalBox, "/Script/UMG", nullptr, CLASS_None)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UHorizontalBox, "/Script/UMG", nullptr, CLASS_None)
ZE_END_REFLECT()

UVerticalBoxSlot::UVerticalBoxSlot() : Size(ESlateSizeRule::Automatic) {}

// As in the vertical box, a new slot takes its child's desired length; the size value matters only
// once the rule is Fill.
UHorizontalBoxSlot::UHorizontalBoxSlot() : Size(ESlateSizeRule::Automatic) {}

namespace
{
// Slot settings copied out of either slot class, so the axis code needs no template. The widget
// pointer does not own its target, and the list lives only for one layout call.
struct FBoxChild
{
    UWidget* Widget;
    FSlateChildSize Size;
    FMargin Padding;
    EHorizontalAlignment HAlign;
    EVerticalAlignment VAlign;
};

// Keeps slot order, which is also the stacking order. Slots of another class, without valid
// content or with collapsed content are left out.
template <class TSlot> TArray<FBoxChild> VisibleChildren(const UPanelWidget& Box)
{
    TArray<FBoxChild> Children;
    for (const TObjectPtr<UPanelSlot>& PanelSlot : Box.GetSlots())
    {
        const TSlot* BoxSlot = Cast<TSlot>(PanelSlot.Get());
        if (BoxSlot && IsValid(BoxSlot->Content.Get()) && BoxSlot->Content->GetVisibility() != ESlateVisibility::Collapsed)
        {
            Children.Add(
                {BoxSlot->Content.Get(), BoxSlot->Size, BoxSlot->Padding, BoxSlot->HorizontalAlignment, BoxSlot->VerticalAlignment});
        }
    }
    return Children;
}

// Axis 0 stacks along X, axis 1 along Y.
FVector2D DesiredAlong(const TArray<FBoxChild>& Children, int32 Axis)
{
    // Lengths add up along the axis and the largest counts across it. Unpadded children of 100 x
    // 20 and 50 x 30 give 150 x 30 on axis 0 and 100 x 50 on axis 1; no children give zero.
    double Along = 0.0;
    double Across = 0.0;
    for (const FBoxChild& Child : Children)
    {
        const FVector2D Desired = FVector2D(Child.Widget->TakeWidget()->GetDesiredSize()) + FVector2D(Child.Padding.GetDesiredSize());
        Along += Axis == 0 ? Desired.X : Desired.Y;
        Across = FMath::Max(Across, Axis == 0 ? Desired.Y : Desired.X);
    }
    return Axis == 0 ? FVector2D(Along, Across) : FVector2D(Across, Along);
}

// Needs two passes, because a Fill child's share depends on the totals of all children.
void ArrangeAlong(const TArray<FBoxChild>& Children, int32 Axis, const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren)
{
    const FVector2D Allotted = AllottedGeometry.GetLocalSize();
    const double AllottedAlong = Axis == 0 ? Allotted.X : Allotted.Y;
    double FixedTotal = 0.0;
    double FillTotal = 0.0;
    for (const FBoxChild& Child : Children)
    {
        const FVector2D Desired = Child.Widget->TakeWidget()->GetDesiredSize();
        // Padding counts as fixed for Fill children too, so only what remains is shared out.
        FixedTotal += Child.Padding.GetTotalSpaceAlong(Axis == 0 ? Orient_Horizontal : Orient_Vertical);
        if (Child.Size.SizeRule == ESlateSizeRule::Fill)
        {
            FillTotal += Child.Size.Value;
        }
        else
        {
            FixedTotal += Axis == 0 ? Desired.X : Desired.Y;
        }
    }
    // When fixed lengths exceed the allotted one, Fill children get zero rather than a negative
    // length, and the others keep their desired length and run past the end.
    const double FreeSpace = FMath::Max(AllottedAlong - FixedTotal, 0.0);

    double Cursor = 0.0;
    for (const FBoxChild& Child : Children)
    {
        const TSharedRef<SWidget> Widget = Child.Widget->TakeWidget();
        const FVector2D Desired = Widget->GetDesiredSize();
        // With 300 allotted, a fixed 100 and Fill values 1 and 3, the free 200 splits into 50 and
        // 150. The FillTotal test avoids dividing by zero.
        const double Content = Child.Size.SizeRule == ESlateSizeRule::Fill
                                   ? (FillTotal > 0.0 ? FreeSpace * Child.Size.Value / FillTotal : 0.0)
                                   : (Axis == 0 ? Desired.X : Desired.Y);
        const double SlotLength = Content + Child.Padding.GetTotalSpaceAlong(Axis == 0 ? Orient_Horizontal : Orient_Vertical);
        // Each slot spans the full allotted size across the axis, which gives the cross alignment
        // its room.
        FVector2D SlotSize = Axis == 0 ? FVector2D(SlotLength, Allotted.Y) : FVector2D(Allotted.X, SlotLength);
        FVector2D Offset;
        FVector2D Size;
        ZE::Layout::AlignChild(SlotSize, Desired, Child.Padding, Child.HAlign, Child.VAlign, Offset, Size);
        // AlignChild works within the slot, so the offset still has to move by the space used so
        // far.
        if (Axis == 0)
        {
            Offset.X += Cursor;
        }
        else
        {
            Offset.Y += Cursor;
        }
        ArrangedChildren.AddWidget(AllottedGeometry.MakeChild(Widget, Offset, Size));
        // Advances by the whole slot, not the aligned child size, so alignment never shifts the
        // following children.
        Cursor += SlotLength;
    }
}
} // namespace

FVector2D UVerticalBox::ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const
{
    return DesiredAlong(VisibleChildren<UVerticalBoxSlot>(*this), 1);
}

void UVerticalBox::ZE_ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
    ArrangeAlong(VisibleChildren<UVerticalBoxSlot>(*this), 1, AllottedGeometry, ArrangedChildren);
}

FVector2D UHorizontalBox::ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const
{
    return DesiredAlong(VisibleChildren<UHorizontalBoxSlot>(*this), 0);
}

void UHorizontalBox::ZE_ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
    ArrangeAlong(VisibleChildren<UHorizontalBoxSlot>(*this), 0, AllottedGeometry, ArrangedChildren);
}
