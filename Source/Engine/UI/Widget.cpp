/*
 * Joins garbage-collected UWidget objects to the toolkit widgets that take part in layout,
 * painting and input. TakeWidget makes the toolkit widget on first demand, and the default one is
 * an adapter that resolves a handle back to its UWidget on each call and forwards to the ZE_
 * virtuals. Appearance lives in the UWidget: setters store the value and also push it when a
 * toolkit widget exists, while SynchronizeProperties pushes everything once after creation.
 * Children are found through the UWidget side, and each child's own TakeWidget extends the toolkit
 * tree downwards. Questions about viewport, player and world climb slots to the top panel, then
 * outers to the owning user widget.
 */
#include "UI/Widget.h"

#include "GameFramework/LocalPlayer.h"
#include "GameFramework/PlayerController.h"
#include "UI/LayoutUtils.h"
#include "UI/PanelWidget.h"
#include "UI/SlateApplication.h"
#include "UI/UserWidget.h"
#include "UObject/Class.h"

// The two conversions below cover these same values; one added here but not there would fall
// through to their last return and become Visible.
ZE_ENUM(ESlateVisibility, Visible, Collapsed, Hidden, HitTestInvisible, SelfHitTestInvisible)

ZE_BEGIN_REFLECT_STRUCT(FWidgetTransform)
ZE_PROPERTY(Translation)
ZE_PROPERTY(Scale)
ZE_PROPERTY(Shear)
ZE_PROPERTY(Angle)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UVisual, "/Script/UMG", nullptr, CLASS_Abstract)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UWidget, "/Script/UMG", nullptr, CLASS_Abstract)
ZE_PROPERTY(Slot)
ZE_PROPERTY(ToolTipText)
ZE_PROPERTY(Visibility)
ZE_PROPERTY(RenderOpacity)
ZE_PROPERTY(RenderTransform)
ZE_PROPERTY(RenderTransformPivot)
ZE_PROPERTY(Clipping)
ZE_PROPERTY(bIsEnabled)
ZE_PROPERTY(bIsVolatile)
ZE_END_REFLECT()

EVisibility UWidgetVisibility::ConvertSerializedVisibilityToRuntime(ESlateVisibility Input)
{
    switch (Input)
    {
    case ESlateVisibility::Collapsed:
        return EVisibility::Collapsed;
    case ESlateVisibility::Hidden:
        return EVisibility::Hidden;
    case ESlateVisibility::HitTestInvisible:
        return EVisibility::HitTestInvisible;
    case ESlateVisibility::SelfHitTestInvisible:
        return EVisibility::SelfHitTestInvisible;
    default:
        // Takes Visible itself and any value outside the enum.
        return EVisibility::Visible;
    }
}

// Compared one by one rather than switched on, because the runtime type is not a plain enum. A
// runtime value that matches none of the four is reported as Visible.
ESlateVisibility UWidgetVisibility::ConvertRuntimeToSerializedVisibility(const EVisibility& Input)
{
    if (Input == EVisibility::Collapsed)
    {
        return ESlateVisibility::Collapsed;
    }
    if (Input == EVisibility::Hidden)
    {
        return ESlateVisibility::Hidden;
    }
    if (Input == EVisibility::HitTestInvisible)
    {
        return ESlateVisibility::HitTestInvisible;
    }
    if (Input == EVisibility::SelfHitTestInvisible)
    {
        return ESlateVisibility::SelfHitTestInvisible;
    }
    return ESlateVisibility::Visible;
}

// The pivot is not part of the result; it is pushed to the toolkit widget separately. The order of
// the steps matters: with scale 2 and translation (10, 0), the point (1, 0) goes to (2, 0) and
// then (12, 0), while translating first would give (22, 0).
FSlateRenderTransform FWidgetTransform::ToSlateRenderTransform() const
{
    const FSlateRenderTransform ScaleT(FScale2D(float(Scale.X), float(Scale.Y)));
    const FSlateRenderTransform ShearT(FShear2D::FromShearAngles(Shear));
    // Angle is held in degrees but the rotation is built from radians, so 90 becomes about 1.571.
    const FSlateRenderTransform RotateT{FQuat2D(float(FMath::DegreesToRadians(double(Angle))))};
    const FSlateRenderTransform TranslateT(Translation);
    return ScaleT.Concatenate(ShearT).Concatenate(RotateT).Concatenate(TranslateT);
}

// ---- The adapter ----

namespace ZE
{
// The UWidget holds this adapter through a shared pointer, so the way back is a handle that is
// resolved on each use and can come back null.
SObjectWidget::SObjectWidget(UWidget* InWidget) : Owner(MakeObjectHandle(InWidget))
{
    ZE_SetType("SObjectWidget");
}

UWidget* SObjectWidget::GetWidgetObject() const
{
    // The cast relies on the constructor, which accepts only a UWidget.
    return static_cast<UWidget*>(ResolveObjectHandle(Owner));
}

UObject* SObjectWidget::ZE_GetObject() const
{
    return GetWidgetObject();
}

// Turns false once the handle no longer resolves, even if someone still holds the adapter. From
// then on the forwarding methods return neutral results: zero size, no children, unhandled input.
bool SObjectWidget::ZE_IsAlive() const
{
    return GetWidgetObject() != nullptr;
}

FVector2D SObjectWidget::ComputeDesiredSize(float LayoutScaleMultiplier) const
{
    const UWidget* Widget = GetWidgetObject();
    return Widget ? Widget->ZE_ComputeDesiredSize(LayoutScaleMultiplier) : FVector2D::ZeroVector;
}

void SObjectWidget::OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
    if (const UWidget* Widget = GetWidgetObject())
    {
        Widget->ZE_ArrangeChildren(AllottedGeometry, ArrangedChildren);
    }
}

int32 SObjectWidget::OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                             FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                             bool bParentEnabled) const
{
    const UWidget* Widget = GetWidgetObject();
    // The UWidget receives the enabled state already combined with the parent's, so ZE_Paint need
    // not look at bIsEnabled itself. With no UWidget the incoming layer is returned unchanged, as
    // nothing was drawn.
    return Widget ? Widget->ZE_Paint(Args, AllottedGeometry, MyCullingRect, OutDrawElements, LayerId, InWidgetStyle,
                                     ShouldBeEnabled(bParentEnabled))
                  : LayerId;
}

// Rebuilds the list on every call, so panel changes show up without any notification. The returned
// pointer is to a member whose contents the next call replaces; don't keep it or call this again
// while iterating over it.
FChildren* SObjectWidget::GetChildren()
{
    Children.Widgets.Reset();
    if (UWidget* Widget = GetWidgetObject())
    {
        TArray<UWidget*> ChildObjects;
        Widget->ZE_GetChildWidgets(ChildObjects);
        for (UWidget* Child : ChildObjects)
        {
            // Skips null entries and objects already marked for destruction, so the list can be
            // shorter than what ZE_GetChildWidgets gave.
            if (IsValid(Child))
            {
                // Creates the child's toolkit widget if it has none yet, so walking the tree also
                // builds it.
                TSharedRef<SWidget> ChildWidget = Child->TakeWidget();
                // Set again on each rebuild, so a child moved from another panel points to its new
                // parent.
                ChildWidget->AssignParentWidget(AsShared());
                Children.Widgets.Add(ChildWidget);
            }
        }
    }
    return &Children;
}

void SObjectWidget::Tick(const FGeometry& AllottedGeometry, const double InCurrentTime, const float InDeltaTime)
{
    if (UWidget* Widget = GetWidgetObject())
    {
        // Only the delta is passed on; the UWidget hook takes no absolute time.
        Widget->ZE_Tick(AllottedGeometry, InDeltaTime);
    }
}

bool SObjectWidget::SupportsKeyboardFocus() const
{
    const UWidget* Widget = GetWidgetObject();
    return Widget && Widget->ZE_SupportsKeyboardFocus();
}

bool SObjectWidget::IsInteractable() const
{
    // Follows the focus answer, so a UWidget that overrides ZE_SupportsKeyboardFocus changes both.
    return SupportsKeyboardFocus();
}

// Forms a whole function body: it declares a local and returns, so nothing can follow it. The
// argument names in Call must match the parameters of the enclosing method. Unhandled is the reply
// when the UWidget is gone, which lets the event go on to other widgets.
#define ZE_FORWARD_REPLY(Call)                                                                                                             \
    UWidget* Widget = GetWidgetObject();                                                                                                   \
    return Widget ? Widget->Call : FReply::Unhandled();

FReply SObjectWidget::OnPreviewKeyDown(const FGeometry& MyGeometry,
                                       const FKeyEvent& InKeyEvent){ZE_FORWARD_REPLY(ZE_OnPreviewKeyDown(MyGeometry, InKeyEvent))}

FReply SObjectWidget::OnKeyDown(const FGeometry& MyGeometry,
                                const FKeyEvent& InKeyEvent){ZE_FORWARD_REPLY(ZE_OnKeyDown(MyGeometry, InKeyEvent))}

FReply SObjectWidget::OnKeyUp(const FGeometry& MyGeometry,
                              const FKeyEvent& InKeyEvent){ZE_FORWARD_REPLY(ZE_OnKeyUp(MyGeometry, InKeyEvent))}

FReply SObjectWidget::OnAnalogValueChanged(const FGeometry& MyGeometry, const FAnalogInputEvent& InAnalogInputEvent){
    ZE_FORWARD_REPLY(ZE_OnAnalogValueChanged(MyGeometry, InAnalogInputEvent))}

FReply SObjectWidget::OnPreviewMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent){
    ZE_FORWARD_REPLY(ZE_OnPreviewMouseButtonDown(MyGeometry, MouseEvent))}

FReply SObjectWidget::OnMouseButtonDown(const FGeometry& MyGeometry,
                                        const FPointerEvent& MouseEvent){ZE_FORWARD_REPLY(ZE_OnMouseButtonDown(MyGeometry, MouseEvent))}

FReply SObjectWidget::OnMouseButtonUp(const FGeometry& MyGeometry,
                                      const FPointerEvent& MouseEvent){ZE_FORWARD_REPLY(ZE_OnMouseButtonUp(MyGeometry, MouseEvent))}

FReply SObjectWidget::OnMouseMove(const FGeometry& MyGeometry,
                                  const FPointerEvent& MouseEvent){ZE_FORWARD_REPLY(ZE_OnMouseMove(MyGeometry, MouseEvent))}

FReply SObjectWidget::OnMouseWheel(const FGeometry& MyGeometry,
                                   const FPointerEvent& MouseEvent){ZE_FORWARD_REPLY(ZE_OnMouseWheel(MyGeometry, MouseEvent))}

FReply SObjectWidget::OnFocusReceived(const FGeometry& MyGeometry, const FFocusEvent& InFocusEvent)
{
    ZE_FORWARD_REPLY(ZE_OnFocusReceived(MyGeometry, InFocusEvent))
}

#undef ZE_FORWARD_REPLY

// The notifications from here on return no reply, so they cannot use the macro and are simply
// dropped when the UWidget is gone.
void SObjectWidget::OnMouseEnter(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
    if (UWidget* Widget = GetWidgetObject())
    {
        Widget->ZE_OnMouseEnter(MyGeometry, MouseEvent);
    }
}

void SObjectWidget::OnMouseLeave(const FPointerEvent& MouseEvent)
{
    if (UWidget* Widget = GetWidgetObject())
    {
        Widget->ZE_OnMouseLeave(MouseEvent);
    }
}

void SObjectWidget::OnMouseCaptureLost()
{
    if (UWidget* Widget = GetWidgetObject())
    {
        Widget->ZE_OnMouseCaptureLost();
    }
}

void SObjectWidget::OnFocusLost(const FFocusEvent& InFocusEvent)
{
    if (UWidget* Widget = GetWidgetObject())
    {
        Widget->ZE_OnFocusLost(InFocusEvent);
    }
}
} // namespace ZE

// ---- UWidget ----

UWidget::UWidget() : RenderTransformPivot(0.5, 0.5) {}

// Stores first, then pushes if possible. Called before TakeWidget, the value just waits in the
// field until SynchronizeProperties sends it; the other appearance setters work the same way.
void UWidget::SetVisibility(ESlateVisibility InVisibility)
{
    Visibility = InVisibility;
    if (MyWidget)
    {
        MyWidget->SetVisibility(UWidgetVisibility::ConvertSerializedVisibilityToRuntime(InVisibility));
    }
}

bool UWidget::IsVisible() const
{
    return Visibility != ESlateVisibility::Hidden && Visibility != ESlateVisibility::Collapsed;
}

void UWidget::SetRenderOpacity(float InOpacity)
{
    RenderOpacity = InOpacity;
    if (MyWidget)
    {
        MyWidget->SetRenderOpacity(InOpacity);
    }
}

void UWidget::SetRenderTransform(FWidgetTransform InTransform)
{
    RenderTransform = InTransform;
    if (MyWidget)
    {
        // An identity transform is sent as an empty optional instead of a matrix. The test is
        // exact: an angle of 360 looks the same as 0 but still counts as a transform.
        MyWidget->SetRenderTransform(RenderTransform.IsIdentity()
                                         ? TOptional<FSlateRenderTransform>()
                                         : TOptional<FSlateRenderTransform>(RenderTransform.ToSlateRenderTransform()));
    }
}

void UWidget::SetRenderTranslation(FVector2D Translation)
{
    // Works on a copy and sends the whole transform back, so the other parts keep their values and
    // the push stays in SetRenderTransform. The three setters below do the same.
    FWidgetTransform Transform = RenderTransform;
    Transform.Translation = Translation;
    SetRenderTransform(Transform);
}

void UWidget::SetRenderScale(FVector2D Scale)
{
    FWidgetTransform Transform = RenderTransform;
    Transform.Scale = Scale;
    SetRenderTransform(Transform);
}

void UWidget::SetRenderShear(FVector2D Shear)
{
    FWidgetTransform Transform = RenderTransform;
    Transform.Shear = Shear;
    SetRenderTransform(Transform);
}

void UWidget::SetRenderTransformAngle(float Angle)
{
    FWidgetTransform Transform = RenderTransform;
    Transform.Angle = Angle;
    SetRenderTransform(Transform);
}

void UWidget::SetRenderTransformPivot(FVector2D Pivot)
{
    RenderTransformPivot = Pivot;
    if (MyWidget)
    {
        MyWidget->SetRenderTransformPivot(Pivot);
    }
}

void UWidget::SetIsEnabled(bool bInIsEnabled)
{
    bIsEnabled = bInIsEnabled;
    if (MyWidget)
    {
        MyWidget->SetEnabled(bInIsEnabled);
    }
}

void UWidget::SetClipping(EWidgetClipping InClipping)
{
    Clipping = InClipping;
    if (MyWidget)
    {
        MyWidget->SetClipping(InClipping);
    }
}

void UWidget::SetToolTipText(const FText& InToolTipText)
{
    ToolTipText = InToolTipText;
    if (MyWidget)
    {
        MyWidget->SetToolTipText(InToolTipText);
    }
}

void UWidget::ForceVolatile(bool bForce)
{
    bIsVolatile = bForce;
    if (MyWidget)
    {
        MyWidget->ForceVolatile(bForce);
    }
}

void UWidget::ForceLayoutPrepass()
{
    // Creates the toolkit widget if needed, then measures at layout scale 1, so GetDesiredSize has
    // an answer without waiting for a frame.
    TakeWidget()->SlatePrepass(1.f);
}

FVector2D UWidget::GetDesiredSize() const
{
    // Never creates the toolkit widget; before TakeWidget the answer is zero.
    return MyWidget ? FVector2D(MyWidget->GetDesiredSize()) : FVector2D::ZeroVector;
}

const FGeometry& UWidget::GetCachedGeometry() const
{
    // Static because a reference is returned, and a local would be gone by the time the caller
    // reads it.
    static const FGeometry None;
    return MyWidget ? MyWidget->GetCachedGeometry() : None;
}

UPanelWidget* UWidget::GetParent() const
{
    // Parenthood is known only through the slot, so a widget in no panel, such as the root of a
    // widget tree, has no parent.
    return Slot ? Slot->Parent.Get() : nullptr;
}

void UWidget::RemoveFromParent()
{
    if (UPanelWidget* Parent = GetParent())
    {
        Parent->RemoveChild(this);
    }
}

namespace
{
// The widget at the top of this one's panel chain.
const UWidget* TopOfPanels(const UWidget* Widget)
{
    // Follows slots only and does not cross into an enclosing user widget. Returns the widget
    // itself when it has no parent, and null only for null input.
    while (Widget && Widget->GetParent())
    {
        Widget = Widget->GetParent();
    }
    return Widget;
}
} // namespace

bool UWidget::IsInViewport() const
{
    const UWidget* Top = TopOfPanels(this);
    const UUserWidget* Owner = Top->ZE_GetOwningUserWidget();
    // The outer alone proves little, since a widget taken out of its panel can keep it. The top of
    // the chain must really be the root of the owner's tree.
    if (!Owner || !Owner->WidgetTree || Owner->WidgetTree->RootWidget.Get() != Top)
    {
        return false;
    }
    // The first call asks the owner itself. The qualified second call bypasses its override and
    // repeats this climb from the owner's own place, so with user widget B nested in A, a button
    // in B is found through A. The recursion ends at a user widget with no owner.
    return Owner->IsInViewport() || Owner->UWidget::IsInViewport();
}

bool UWidget::ZE_IsInLiveTree() const
{
    // A constructed user widget counts by itself, whatever holds it. The const_cast is there only
    // to suit Cast; nothing is modified.
    if (const UUserWidget* Self = Cast<UUserWidget>(const_cast<UWidget*>(this)); Self && Self->ZE_IsConstructed())
    {
        return true;
    }
    const UWidget* Top = TopOfPanels(this);
    const UUserWidget* Owner = Top->ZE_GetOwningUserWidget();
    // Unlike IsInViewport this looks at the nearest owner only, because being constructed is
    // enough and no viewport is needed.
    return Owner && Owner->WidgetTree && Owner->WidgetTree->RootWidget.Get() == Top && Owner->ZE_IsConstructed();
}

UUserWidget* UWidget::ZE_GetOwningUserWidget() const
{
    // The search starts at the outer, so a user widget gets the one around it and not itself.
    return GetTypedOuter<UUserWidget>();
}

bool UWidget::IsHovered() const
{
    return MyWidget && MyWidget->IsHovered();
}

bool UWidget::HasKeyboardFocus() const
{
    return MyWidget && MyWidget->HasKeyboardFocus();
}

bool UWidget::HasUserFocus(APlayerController* PlayerController) const
{
    // Focus is not kept per player here: the answer is the same whichever controller is passed,
    // null included.
    return HasKeyboardFocus();
}

bool UWidget::HasAnyUserFocus() const
{
    return HasKeyboardFocus();
}

bool UWidget::HasFocusedDescendants() const
{
    return MyWidget && MyWidget->HasFocusedDescendants();
}

bool UWidget::HasUserFocusedDescendants(APlayerController* PlayerController) const
{
    return HasFocusedDescendants();
}

void UWidget::SetKeyboardFocus()
{
    if (FSlateApplication::IsInitialized())
    {
        // TakeWidget makes the toolkit widget when there is none, so focus can be requested before
        // the first layout.
        FSlateApplication::Get().SetKeyboardFocus(TakeWidget(), EFocusCause::SetDirectly);
    }
}

void UWidget::SetFocus()
{
    SetKeyboardFocus();
}

void UWidget::SetUserFocus(APlayerController* PlayerController)
{
    SetKeyboardFocus();
}

APlayerController* UWidget::GetOwningPlayer() const
{
    const UUserWidget* Owner = ZE_GetOwningUserWidget();
    return Owner ? Owner->GetOwningPlayer() : nullptr;
}

ULocalPlayer* UWidget::GetOwningLocalPlayer() const
{
    const UUserWidget* Owner = ZE_GetOwningUserWidget();
    return Owner ? Owner->GetOwningLocalPlayer() : nullptr;
}

UWorld* UWidget::GetWorld() const
{
    // Checked before the outers are walked: a class default object is a template and belongs to no
    // world.
    if (HasAnyFlags(RF_ClassDefaultObject))
    {
        return nullptr;
    }
    if (const UUserWidget* Owner = ZE_GetOwningUserWidget())
    {
        return Owner->GetWorld();
    }
    // Reached when no user widget is among the outers.
    return Super::GetWorld();
}

// The usual way to get the toolkit widget: the first call builds it, later calls return the same
// one until BeginDestroy lets go of it.
TSharedRef<SWidget> UWidget::TakeWidget()
{
    if (!MyWidget)
    {
        MyWidget = RebuildWidget();
        // Has to follow the assignment, because SynchronizeProperties returns at once while
        // MyWidget is null and the stored state would never be sent.
        SynchronizeProperties();
    }
    return MyWidget.ToSharedRef();
}

TSharedPtr<SWidget> UWidget::GetCachedWidget() const
{
    return MyWidget;
}

TSharedRef<SWidget> UWidget::RebuildWidget()
{
    return MakeShared<ZE::SObjectWidget>(this);
}

// Has to cover each property with a pushing setter; one left out would lose any value set before
// the toolkit widget existed.
void UWidget::SynchronizeProperties()
{
    if (!MyWidget)
    {
        return;
    }
    MyWidget->SetVisibility(UWidgetVisibility::ConvertSerializedVisibilityToRuntime(Visibility));
    MyWidget->SetEnabled(bIsEnabled);
    MyWidget->SetRenderOpacity(RenderOpacity);
    MyWidget->SetRenderTransform(RenderTransform.IsIdentity() ? TOptional<FSlateRenderTransform>()
                                                              : TOptional<FSlateRenderTransform>(RenderTransform.ToSlateRenderTransform()));
    MyWidget->SetRenderTransformPivot(RenderTransformPivot);
    MyWidget->SetClipping(Clipping);
    MyWidget->SetToolTipText(ToolTipText);
    MyWidget->ForceVolatile(bIsVolatile);
}

// Arranges afresh at paint time through the same virtual that layout uses, so a panel that
// overrides only ZE_ArrangeChildren also paints correctly. MyWidget must exist, as it is
// dereferenced; the normal caller is the adapter's OnPaint.
int32 UWidget::ZE_Paint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                        FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                        bool bParentEnabled) const
{
    FArrangedChildren Arranged;
    ZE_ArrangeChildren(AllottedGeometry, Arranged);
    return ZE::Layout::PaintOnOneLayer(*MyWidget, Arranged, Args, MyCullingRect, OutDrawElements, LayerId, InWidgetStyle, bParentEnabled);
}

void UWidget::BeginDestroy()
{
    // Drops only this object's reference. If the toolkit still holds the adapter it lives on, and
    // its calls go through the handle check.
    MyWidget.Reset();
    Super::BeginDestroy();
}
