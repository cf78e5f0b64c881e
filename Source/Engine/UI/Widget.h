// UMG widgets: UObjects the module builds its screens from (in Initialize, through the widget
// tree). Each UWidget is drawn through one toolkit widget (ZE::SObjectWidget) that forwards
// layout, painting, ticking and input to the UWidget's ZE_ virtuals, so UMG and toolkit widgets
// share the viewport, the frame's UI step and the input routes.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Name.h"
#include "Core/SharedPointer.h"
#include "Core/Text.h"
#include "Core/Vector2D.h"
#include "UI/Geometry.h"
#include "UI/Reply.h"
#include "UI/SlateTypes.h"
#include "UI/SlateWidgets.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"

class APlayerController;
class ULocalPlayer;
class UPanelSlot;
class UPanelWidget;
class UUserWidget;
class UWidget;

enum class ESlateVisibility : uint8
{
    Visible,
    Collapsed,
    Hidden,
    HitTestInvisible,
    SelfHitTestInvisible,
};

namespace UWidgetVisibility
{
EVisibility ConvertSerializedVisibilityToRuntime(ESlateVisibility Input);
ESlateVisibility ConvertRuntimeToSerializedVisibility(const EVisibility& Input);
} // namespace UWidgetVisibility

// Translation, scale, shear and angle (degrees) applied when painting, about the pivot.
struct FWidgetTransform
{
    GENERATED_BODY(FWidgetTransform)

    FWidgetTransform() : Translation(0.0, 0.0), Scale(1.0, 1.0), Shear(0.0, 0.0) {}
    FWidgetTransform(const FVector2D& InTranslation, const FVector2D& InScale, const FVector2D& InShear, float InAngle)
        : Translation(InTranslation), Scale(InScale), Shear(InShear), Angle(InAngle)
    {
    }
    bool IsIdentity() const
    {
        return Translation == FVector2D(0.0, 0.0) && Scale == FVector2D(1.0, 1.0) && Shear == FVector2D(0.0, 0.0) && Angle == 0.f;
    }
    // Scale, then shear, then rotation, then translation.
    FSlateRenderTransform ToSlateRenderTransform() const;
    bool operator==(const FWidgetTransform& O) const
    {
        return Translation == O.Translation && Scale == O.Scale && Shear == O.Shear && Angle == O.Angle;
    }

    FVector2D Translation;
    FVector2D Scale;
    FVector2D Shear;
    float Angle = 0.f;
};

class UVisual : public UObject
{
public:
    GENERATED_BODY(UVisual, UObject)
    UVisual() = default;

    virtual void ReleaseSlateResources(bool bReleaseChildren) {}
};

namespace ZE
{
// The toolkit side of a UWidget.
class SObjectWidget : public SWidget
{
public:
    explicit SObjectWidget(UWidget* InWidget);

    UWidget* GetWidgetObject() const;
    UObject* ZE_GetObject() const override;
    bool ZE_IsAlive() const override;

    FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
    void OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;
    int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                  FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                  bool bParentEnabled) const override;
    FChildren* GetChildren() override;
    void Tick(const FGeometry& AllottedGeometry, const double InCurrentTime, const float InDeltaTime) override;
    bool SupportsKeyboardFocus() const override;
    bool IsInteractable() const override;

    FReply OnPreviewKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) override;
    FReply OnKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) override;
    FReply OnKeyUp(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) override;
    FReply OnAnalogValueChanged(const FGeometry& MyGeometry, const FAnalogInputEvent& InAnalogInputEvent) override;
    FReply OnPreviewMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
    FReply OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
    FReply OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
    FReply OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
    FReply OnMouseWheel(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
    void OnMouseEnter(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
    void OnMouseLeave(const FPointerEvent& MouseEvent) override;
    void OnMouseCaptureLost() override;
    FReply OnFocusReceived(const FGeometry& MyGeometry, const FFocusEvent& InFocusEvent) override;
    void OnFocusLost(const FFocusEvent& InFocusEvent) override;

private:
    ZE::FObjectHandle Owner;
    FWidgetArrayChildren Children;
};
} // namespace ZE

class UWidget : public UVisual
{
public:
    GENERATED_BODY(UWidget, UVisual)
    UWidget();

    // ---- Appearance ----
    virtual void SetVisibility(ESlateVisibility InVisibility);
    ESlateVisibility GetVisibility() const { return Visibility; }
    // Neither Hidden nor Collapsed.
    bool IsVisible() const;
    bool IsRendered() const { return IsVisible() && RenderOpacity > 0.f; }
    void SetRenderOpacity(float InOpacity);
    float GetRenderOpacity() const { return RenderOpacity; }
    void SetRenderTransform(FWidgetTransform InTransform);
    void SetRenderTranslation(FVector2D Translation);
    void SetRenderScale(FVector2D Scale);
    void SetRenderShear(FVector2D Shear);
    void SetRenderTransformAngle(float Angle);
    float GetRenderTransformAngle() const { return RenderTransform.Angle; }
    void SetRenderTransformPivot(FVector2D Pivot);
    FVector2D GetRenderTransformPivot() const { return RenderTransformPivot; }
    void SetIsEnabled(bool bInIsEnabled);
    bool GetIsEnabled() const { return bIsEnabled; }
    void SetClipping(EWidgetClipping InClipping);
    EWidgetClipping GetClipping() const { return Clipping; }
    void SetToolTipText(const FText& InToolTipText);
    void ForceVolatile(bool bForce);
    void InvalidateLayoutAndVolatility() {}
    void ForceLayoutPrepass();

    // ---- Layout ----
    // The desired size from the last layout (after ForceLayoutPrepass, now).
    FVector2D GetDesiredSize() const;
    // The geometry the last layout or paint gave it, render transform included.
    const FGeometry& GetCachedGeometry() const;
    const FGeometry& GetTickSpaceGeometry() const { return GetCachedGeometry(); }
    const FGeometry& GetPaintSpaceGeometry() const { return GetCachedGeometry(); }
    UPanelWidget* GetParent() const;
    virtual void RemoveFromParent();
    // In the viewport tree: itself or an ancestor user widget was added to the viewport.
    virtual bool IsInViewport() const;

    // ---- Focus and hover ----
    virtual bool IsHovered() const;
    bool HasKeyboardFocus() const;
    bool HasUserFocus(APlayerController* PlayerController) const;
    bool HasAnyUserFocus() const;
    bool HasFocusedDescendants() const;
    bool HasUserFocusedDescendants(APlayerController* PlayerController) const;
    void SetKeyboardFocus();
    void SetFocus();
    void SetUserFocus(APlayerController* PlayerController);

    // ---- Ownership ----
    APlayerController* GetOwningPlayer() const;
    ULocalPlayer* GetOwningLocalPlayer() const;
    UWorld* GetWorld() const override;

    // ---- Toolkit side ----
    TSharedRef<SWidget> TakeWidget();
    TSharedPtr<SWidget> GetCachedWidget() const;
    // Pushes the reflected state into the toolkit widget.
    virtual void SynchronizeProperties();

    // ---- ZE: what the toolkit widget forwards ----
    virtual FVector2D ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const { return FVector2D::ZeroVector; }
    virtual void ZE_ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const {}
    // Default: children arranged and painted on the same layer.
    virtual int32 ZE_Paint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                           FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                           bool bParentEnabled) const;
    // Children in tree order (collapsed ones too).
    virtual void ZE_GetChildWidgets(TArray<UWidget*>& OutChildren) const {}
    virtual void ZE_Tick(const FGeometry& MyGeometry, float InDeltaTime) {}
    virtual bool ZE_SupportsKeyboardFocus() const { return false; }
    virtual FReply ZE_OnPreviewKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) { return FReply::Unhandled(); }
    virtual FReply ZE_OnKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) { return FReply::Unhandled(); }
    virtual FReply ZE_OnKeyUp(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) { return FReply::Unhandled(); }
    virtual FReply ZE_OnAnalogValueChanged(const FGeometry& MyGeometry, const FAnalogInputEvent& InEvent) { return FReply::Unhandled(); }
    virtual FReply ZE_OnPreviewMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) { return FReply::Unhandled(); }
    virtual FReply ZE_OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) { return FReply::Unhandled(); }
    virtual FReply ZE_OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) { return FReply::Unhandled(); }
    virtual FReply ZE_OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) { return FReply::Unhandled(); }
    virtual FReply ZE_OnMouseWheel(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) { return FReply::Unhandled(); }
    virtual void ZE_OnMouseEnter(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) {}
    virtual void ZE_OnMouseLeave(const FPointerEvent& MouseEvent) {}
    virtual void ZE_OnMouseCaptureLost() {}
    virtual FReply ZE_OnFocusReceived(const FGeometry& MyGeometry, const FFocusEvent& InFocusEvent) { return FReply::Unhandled(); }
    virtual void ZE_OnFocusLost(const FFocusEvent& InFocusEvent) {}
    // The user widget whose widget tree holds this one (null for a top-level user widget).
    UUserWidget* ZE_GetOwningUserWidget() const;
    // Shown: in a tree a constructed user widget or the viewport holds.
    bool ZE_IsInLiveTree() const;
    // The toolkit widget when one exists (never creates it).
    SWidget* ZE_GetSlateWidget() const { return MyWidget.Get(); }

    // UObject
    void BeginDestroy() override;

    // ---- Reflected state ----
    TObjectPtr<UPanelSlot> Slot;
    FText ToolTipText;
    ESlateVisibility Visibility = ESlateVisibility::Visible;
    float RenderOpacity = 1.f;
    FWidgetTransform RenderTransform;
    FVector2D RenderTransformPivot;
    EWidgetClipping Clipping = EWidgetClipping::Inherit;
    bool bIsEnabled = true;
    bool bIsVolatile = false;

protected:
    // Makes the toolkit widget; every UMG widget uses the same adapter.
    virtual TSharedRef<SWidget> RebuildWidget();

    mutable TSharedPtr<SWidget> MyWidget;
};
