/*
 * Drives a widget tree through measuring, placing and painting. SlatePrepass measures the children
 * first and stores each desired size on the way back up. Paint then caches the geometry it is
 * given, records a hit test entry and calls OnPaint, where a compound widget arranges its child
 * and hands it to the layout helper. The prepass has to come before painting, because arranging
 * reads the stored desired sizes. An empty slot holds one shared null widget that is recognised by
 * identity, and focus questions are answered from the application's single focused widget.
 */
#include "UI/SlateWidgets.h"

#include "UI/LayoutUtils.h"
#include "UI/SlateApplication.h"
#include "UObject/Object.h"

// These constants have to stay above NullWidget at the end of the file: statics of one source file
// are initialized from top to bottom, and the null widget's constructor copies Visible.
const EVisibility EVisibility::Visible(EVisibility::EValue::Visible);
const EVisibility EVisibility::Collapsed(EVisibility::EValue::Collapsed);
const EVisibility EVisibility::Hidden(EVisibility::EValue::Hidden);
const EVisibility EVisibility::HitTestInvisible(EVisibility::EValue::HitTestInvisible);
const EVisibility EVisibility::SelfHitTestInvisible(EVisibility::EValue::SelfHitTestInvisible);
const EVisibility EVisibility::All(EVisibility::EValue::All);

FString EVisibility::ToString() const
{
    switch (Value)
    {
    case EValue::Visible:
        return TEXT("Visible");
    case EValue::Collapsed:
        return TEXT("Collapsed");
    case EValue::Hidden:
        return TEXT("Hidden");
    case EValue::HitTestInvisible:
        return TEXT("HitTestInvisible");
    case EValue::SelfHitTestInvisible:
        return TEXT("SelfHitTestInvisible");
    // All shares the default branch, so a value added to EValue prints as "All" until it gets a
    // case of its own.
    default:
        return TEXT("All");
    }
}

FPaintArgs FPaintArgs::WithNewParent(const SWidget* Parent) const
{
    // Works on a copy, so siblings painted with the same arguments are not affected. A null parent
    // returns the copy unchanged.
    FPaintArgs Args = *this;
    if (Parent)
    {
        // The flag can only go from true to false on the way down. Under a HitTestInvisible panel
        // a Visible button gets false, and so does everything inside the button; under a
        // SelfHitTestInvisible panel the button keeps true.
        Args.ZE_bChildrenHitTestable = ZE_bChildrenHitTestable && Parent->GetVisibility().AreChildrenHitTestVisible();
    }
    return Args;
}

bool FArrangedChildren::Accepts(EVisibility InVisibility) const
{
    // The filter matches one exact value unless it is All. With a Visible filter a
    // HitTestInvisible child is refused; with All it is accepted, and Collapsed is refused under
    // either.
    return InVisibility != EVisibility::Collapsed && (VisibilityFilter == EVisibility::All || VisibilityFilter == InVisibility);
}

void FArrangedChildren::AddWidget(const FArrangedWidget& InWidget)
{
    AddWidget(InWidget.Widget->GetVisibility(), InWidget);
}

void FArrangedChildren::AddWidget(EVisibility VisibilityOverride, const FArrangedWidget& InWidget)
{
    // Tests the visibility passed in, not the widget's own, so a caller can place a widget under
    // another value. Refused widgets are dropped silently, so indices here need not match those in
    // FChildren.
    if (Accepts(VisibilityOverride) && InWidget.Widget->ZE_IsAlive())
    {
        Widgets.Add(InWidget);
    }
}

TSharedRef<SWidget> FNoChildren::GetChildAt(int32 Index)
{
    // Num() is 0, so no index is valid and reaching this is a caller's error. The return below
    // gives a valid reference where checks are compiled out.
    checkf(false, "a widget without children was asked for child %d", Index);
    return SNullWidget::NullWidget;
}

TSharedRef<const SWidget> FNoChildren::GetChildAt(int32 Index) const
{
    checkf(false, "a widget without children was asked for child %d", Index);
    return SNullWidget::NullWidget;
}

// ---- SWidget ----

SWidget::SWidget() : Visibility(EVisibility::Visible), EnabledState(true), RenderTransformPivot(FVector2D::ZeroVector) {}

SWidget::~SWidget() = default;

void SWidget::SlatePrepass()
{
    SlatePrepass(1.f);
}

void SWidget::SlatePrepass(float InLayoutScaleMultiplier)
{
    // Returns before the children are visited, so they keep the desired sizes of an earlier pass.
    // Hidden is not tested here: a Hidden widget is still measured and keeps its space.
    if (!ZE_IsAlive() || GetVisibility() == EVisibility::Collapsed)
    {
        DesiredSize = FVector2D::ZeroVector;
        return;
    }
    if (FChildren* Children = GetChildren())
    {
        // A child's prepass may change the list (adapters rebuild it): take the widgets first.
        TArray<TSharedRef<SWidget>> Snapshot;
        for (int32 Index = 0; Index < Children->Num(); ++Index)
        {
            Snapshot.Add(Children->GetChildAt(Index));
        }
        for (const TSharedRef<SWidget>& Child : Snapshot)
        {
            Child->SlatePrepass(InLayoutScaleMultiplier);
        }
    }
    // Comes after the loop because a parent's size is built from its children's fresh DesiredSize.
    DesiredSize = ComputeDesiredSize(InLayoutScaleMultiplier);
}

void SWidget::ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
    OnArrangeChildren(AllottedGeometry, ArrangedChildren);
}

FChildren* SWidget::GetChildren()
{
    // FNoChildren holds no state, so one instance serves every widget that doesn't override this,
    // and callers get a pointer they can use without a null test.
    static FNoChildren NoChildren;
    return &NoChildren;
}

bool SWidget::ConditionallyDetatchParentWidget(SWidget* InExpectedParent)
{
    // Clears the link only if it still points to the expected parent. If a widget has moved from
    // slot A to slot B, a late detach by A finds B's owner, returns false and leaves the new link
    // alone.
    if (ParentWidget.Pin().Get() == InExpectedParent)
    {
        ParentWidget.Reset();
        return true;
    }
    return false;
}

FSlateRenderTransform SWidget::GetRenderTransformWithRespectToFlowDirection() const
{
    const TOptional<FSlateRenderTransform> Transform = GetRenderTransform();
    return Transform.IsSet() ? Transform.GetValue() : FSlateRenderTransform();
}

int32 SWidget::Paint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                     FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const
{
    // Stored before the visibility test, so a widget that paints nothing still reports the
    // geometry it was last given.
    CachedGeometry = AllottedGeometry;
    const EVisibility MyVisibility = GetVisibility();
    if (!ZE_IsAlive() || !MyVisibility.IsVisible())
    {
        return LayerId;
    }

    const bool bClips = Clipping == EWidgetClipping::ClipToBounds || Clipping == EWidgetClipping::ClipToBoundsAlways ||
                        Clipping == EWidgetClipping::ClipToBoundsWithoutIntersecting;
    // Without clipping the caller's rectangle goes on unchanged. With clipping it is read back
    // from the element list after the push, so the new zone is in force when it is read.
    FSlateRect CullingRect = MyCullingRect;
    if (bClips)
    {
        OutDrawElements.PushClip(FSlateClippingZone(AllottedGeometry));
        CullingRect = OutDrawElements.ZE_GetClipRect();
    }
    if (Args.ZE_HitTestGrid)
    {
        // Entry refers into the array, and painting children appends to that array and may move
        // it. It must be filled completely before OnPaint runs and not be used afterwards.
        // Recording here also places a parent ahead of its children.
        ZE::FHitTestEntry& Entry = Args.ZE_HitTestGrid->Entries.Emplace_GetRef();
        Entry.Widget = const_cast<SWidget*>(this)->AsWeak();
        Entry.Geometry = AllottedGeometry;
        Entry.CullingRect = CullingRect;
        Entry.bHitTestable = Args.ZE_bChildrenHitTestable && MyVisibility.IsHitTestVisible();
    }

    // The opacity goes into a copy of the style, which OnPaint passes on, so it reaches the
    // descendants but not the siblings.
    FWidgetStyle Style = InWidgetStyle;
    Style.BlendColorAndOpacityTint(FLinearColor(1.f, 1.f, 1.f, RenderOpacity));
    // Clip and painter are stacks in the element list. Each push needs its pop on every way out,
    // painter before clip, so an early return must not be added between them.
    OutDrawElements.ZE_PushPainter(this);
    const int32 TopLayer =
        OnPaint(Args.WithNewParent(this), AllottedGeometry, CullingRect, OutDrawElements, LayerId, Style, bParentEnabled);
    OutDrawElements.ZE_PopPainter();
    if (bClips)
    {
        OutDrawElements.PopClip();
    }
    return TopLayer;
}

bool SWidget::HasKeyboardFocus() const
{
    return FSlateApplication::IsInitialized() && FSlateApplication::Get().GetKeyboardFocusedWidget().Get() == this;
}

TOptional<EFocusCause> SWidget::HasUserFocus(int32 UserIndex) const
{
    // UserIndex is not read, since there is one focus for all users. The cause is reported as
    // SetDirectly however the focus was gained.
    return HasKeyboardFocus() ? TOptional<EFocusCause>(EFocusCause::SetDirectly) : TOptional<EFocusCause>();
}

TOptional<EFocusCause> SWidget::HasAnyUserFocus() const
{
    return HasUserFocus(0);
}

bool SWidget::HasFocusedDescendants() const
{
    if (!FSlateApplication::IsInitialized())
    {
        return false;
    }
    const TSharedPtr<SWidget> Focused = FSlateApplication::Get().GetKeyboardFocusedWidget();
    // A focused widget is not its own descendant, so it answers false here while HasKeyboardFocus
    // answers true.
    if (!Focused || Focused.Get() == this)
    {
        return false;
    }
    // The path leads to the focused widget, so finding this widget on it means the focus lies
    // somewhere below.
    return FSlateApplication::Get().ZE_FindPathToWidget(Focused.Get()).Contains(this);
}

bool SWidget::IsHovered() const
{
    return ForcedHover.IsSet() ? ForcedHover.GetValue() : bHovered;
}

bool SWidget::IsDirectlyHovered() const
{
    return ForcedHover.IsSet() ? ForcedHover.GetValue() : bDirectlyHovered;
}

void SWidget::ZE_SetHovered(bool bInHovered, bool bInDirectly)
{
    bHovered = bInHovered;
    // Direct hover implies hover: the arguments (false, true) store false for both.
    bDirectlyHovered = bInHovered && bInDirectly;
}

void SWidget::ZE_SetType(const char* InTypeName)
{
    TypeName = FName(InTypeName);
}

FString SWidget::ZE_GetDebugName() const
{
    // A widget made without SNew or SAssignNew may have no type name and falls back to "SWidget".
    // An adapter of type SFoo whose object is called Bar gives "SFoo Bar".
    FString Name = TypeName.IsNone() ? FString(TEXT("SWidget")) : TypeName.ToString();
    if (const UObject* Object = ZE_GetObject())
    {
        Name += TEXT(" ") + Object->GetName();
    }
    return Name;
}

// ---- Leaf and compound ----

FChildren* SLeafWidget::GetChildren()
{
    static FNoChildren NoChildren;
    return &NoChildren;
}

SCompoundWidget::FCompoundSlot::FCompoundSlot(SWidget& InOwner) : Owner(InOwner), Widget(SNullWidget::NullWidget) {}

void SCompoundWidget::FCompoundSlot::AttachWidget(const TSharedRef<SWidget>& InChildWidget)
{
    // Releases the old child first. If the same widget is attached again, its link is cleared here
    // and set again below. The null widget is left out, because it sits in many slots at once and
    // can have no single parent.
    if (Widget != SNullWidget::NullWidget)
    {
        Widget->ConditionallyDetatchParentWidget(&Owner);
    }
    Widget = InChildWidget;
    // AsShared needs a shared instance, and none exists while the owner's constructor runs. A
    // child attached that early gets no parent link; one attached from Construct does.
    if (Widget != SNullWidget::NullWidget && Owner.DoesSharedInstanceExist())
    {
        Widget->AssignParentWidget(Owner.AsShared());
    }
}

void SCompoundWidget::FCompoundSlot::DetachWidget()
{
    AttachWidget(SNullWidget::NullWidget);
}

int32 SCompoundWidget::FCompoundSlot::Num() const
{
    return Widget == SNullWidget::NullWidget ? 0 : 1;
}

SCompoundWidget::SCompoundWidget() : ChildSlot(*this), ColorAndOpacity(FLinearColor::White), ForegroundColor(FSlateColor::UseForeground())
{
}

FVector2D SCompoundWidget::ComputeDesiredSize(float LayoutScaleMultiplier) const
{
    // A collapsed child takes its padding with it. Otherwise a 100 by 20 child with a padding of 4
    // on each side asks for 108 by 28.
    if (ChildSlot.Num() == 0 || ChildSlot.GetWidget()->GetVisibility() == EVisibility::Collapsed)
    {
        return FVector2D::ZeroVector;
    }
    return FVector2D(ChildSlot.GetWidget()->GetDesiredSize()) + FVector2D(ChildSlot.GetPadding().GetDesiredSize());
}

void SCompoundWidget::OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
    if (ChildSlot.Num() == 0)
    {
        return;
    }
    FVector2D Offset;
    FVector2D Size;
    ZE::Layout::AlignChild(AllottedGeometry.GetLocalSize(), ChildSlot.GetWidget()->GetDesiredSize(), ChildSlot.GetPadding(),
                           ChildSlot.GetHorizontalAlignment(), ChildSlot.GetVerticalAlignment(), Offset, Size);
    // A collapsed child gets this far too and is then refused by AddWidget.
    ArrangedChildren.AddWidget(AllottedGeometry.MakeChild(ChildSlot.GetWidget(), Offset, Size));
}

int32 SCompoundWidget::OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                               FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                               bool bParentEnabled) const
{
    FArrangedChildren Arranged;
    ArrangeChildren(AllottedGeometry, Arranged);
    FWidgetStyle Style = InWidgetStyle;
    Style.BlendColorAndOpacityTint(ColorAndOpacity.Get());
    // Resolved against the incoming style, so the default UseForeground takes the parent's
    // foreground instead of one this widget has just set.
    Style.SetForegroundColor(ForegroundColor.Get().GetColor(InWidgetStyle));
    // A disabled widget passes false down, which disables its whole subtree whatever the
    // children's own state is.
    return ZE::Layout::PaintOnOneLayer(*this, Arranged, Args, MyCullingRect, OutDrawElements, LayerId, Style,
                                       ShouldBeEnabled(bParentEnabled));
}

namespace
{
class SZENullWidget final : public SLeafWidget
{
public:
    FVector2D ComputeDesiredSize(float) const override { return FVector2D::ZeroVector; }
    int32 OnPaint(const FPaintArgs&, const FGeometry&, const FSlateRect&, FSlateWindowElementList&, int32 LayerId, const FWidgetStyle&,
                  bool) const override
    {
        return LayerId;
    }
};
} // namespace

TSharedRef<SWidget> SNullWidget::NullWidget = MakeShared<SZENullWidget>();
