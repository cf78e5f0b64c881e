// A screen or piece of a screen the module writes: CreateWidget makes it and calls Initialize once
// (where the module builds its widget tree when RootWidget is null); NativeConstruct runs each
// time it is shown and NativeDestruct when it is removed; NativeTick runs every frame while it is
// visible in the viewport tree, paused or not, with the undilated delta; NativePaint draws over
// its children; the Native key and mouse handlers take part in the UI's input routes.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Name.h"
#include "UI/SlateTypes.h"
#include "UI/Widget.h"
#include "UI/WidgetTree.h"
#include "UObject/Casts.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"
#include "UObject/SubclassOf.h"
#include "UObject/WeakObjectPtr.h"

#include <type_traits>

class APawn;
class APlayerController;
class UGameInstance;
class ULocalPlayer;
class UWorld;

// What a blueprint-style paint receives; native code paints through NativePaint's arguments.
struct FPaintContext
{
    FPaintContext(const FGeometry& InAllottedGeometry, const FSlateRect& InMyCullingRect, FSlateWindowElementList& InOutDrawElements,
                  const int32 InLayerId, const FWidgetStyle& InWidgetStyle, const bool bInParentEnabled)
        : AllottedGeometry(InAllottedGeometry), MyCullingRect(InMyCullingRect), OutDrawElements(InOutDrawElements), LayerId(InLayerId),
          WidgetStyle(InWidgetStyle), bParentEnabled(bInParentEnabled), MaxLayer(InLayerId)
    {
    }

    const FGeometry& AllottedGeometry;
    const FSlateRect& MyCullingRect;
    FSlateWindowElementList& OutDrawElements;
    int32 LayerId;
    const FWidgetStyle& WidgetStyle;
    bool bParentEnabled;
    int32 MaxLayer;
};

class UUserWidget : public UWidget
{
public:
    GENERATED_BODY(UUserWidget, UWidget)
    UUserWidget();

    // ---- Creation (CreateWidget calls these) ----
    static UUserWidget* CreateWidgetInstance(APlayerController& OwnerPC, TSubclassOf<UUserWidget> UserWidgetClass, FName WidgetName);
    static UUserWidget* CreateWidgetInstance(UWidget& OwningWidget, TSubclassOf<UUserWidget> UserWidgetClass, FName WidgetName);
    static UUserWidget* CreateWidgetInstance(UWidgetTree& OwningWidgetTree, TSubclassOf<UUserWidget> UserWidgetClass, FName WidgetName);
    static UUserWidget* CreateWidgetInstance(UWorld& World, TSubclassOf<UUserWidget> UserWidgetClass, FName WidgetName);
    static UUserWidget* CreateWidgetInstance(UGameInstance& GameInstance, TSubclassOf<UUserWidget> UserWidgetClass, FName WidgetName);
    // Once per widget; true the first time. Subclasses build their tree after the Super call.
    virtual bool Initialize();

    // ---- Viewport ----
    // At ZOrder + 10 in the game viewport, above Slate content of the same z.
    void AddToViewport(int32 ZOrder = 0);
    // In the owning player's part of the viewport (the whole of it here), also at ZOrder + 10.
    bool AddToPlayerScreen(int32 ZOrder = 0);
    void RemoveFromViewport() { RemoveFromParent(); }
    void RemoveFromParent() override;
    bool IsInViewport() const override;
    // Where the widget sits in the viewport: by default it fills it.
    void SetPositionInViewport(FVector2D Position, bool bRemoveDPIScale = true);
    void SetDesiredSizeInViewport(FVector2D Size);
    void SetAnchorsInViewport(FAnchors Anchors);
    void SetAlignmentInViewport(FVector2D Alignment);
    FAnchors GetAnchorsInViewport() const { return ViewportAnchors; }
    FVector2D GetAlignmentInViewport() const { return ViewportAlignment; }

    // ---- Ownership ----
    APlayerController* GetOwningPlayer() const;
    template <class T> T* GetOwningPlayer() const { return Cast<T>(ZE_GetOwningPlayerObject()); }
    void SetOwningPlayer(APlayerController* LocalPlayerController);
    ULocalPlayer* GetOwningLocalPlayer() const;
    template <class T> T* GetOwningLocalPlayer() const { return Cast<T>(reinterpret_cast<UObject*>(GetOwningLocalPlayer())); }
    void SetOwningLocalPlayer(ULocalPlayer* LocalPlayer);
    APawn* GetOwningPlayerPawn() const;
    template <class T> T* GetOwningPlayerPawn() const { return Cast<T>(ZE_GetOwningPlayerPawnObject()); }
    UGameInstance* GetGameInstance() const;
    template <class T> T* GetGameInstance() const { return Cast<T>(reinterpret_cast<UObject*>(GetGameInstance())); }
    UWorld* GetWorld() const override;

    // ---- Focus, look, children ----
    void SetIsFocusable(bool InIsFocusable) { bIsFocusable = InIsFocusable; }
    bool IsFocusable() const { return bIsFocusable; }
    bool IsInteractable() const { return NativeIsInteractable(); }
    void SetColorAndOpacity(FLinearColor InColorAndOpacity) { ColorAndOpacity = InColorAndOpacity; }
    void SetForegroundColor(FSlateColor InForegroundColor) { ForegroundColor = InForegroundColor; }
    void SetPadding(FMargin InPadding) { Padding = InPadding; }
    UWidget* GetRootWidget() const;
    UWidget* GetWidgetFromName(const FName& Name) const;

    // ---- What the module overrides ----
    virtual void NativeOnInitialized() {}
    virtual void NativePreConstruct() {}
    virtual void NativeConstruct() {}
    virtual void NativeDestruct() {}
    virtual void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) {}
    // Gets the highest layer its children used and returns its own top layer.
    virtual int32 NativePaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                              FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                              bool bParentEnabled) const;
    virtual bool NativeIsInteractable() const { return false; }
    virtual bool NativeSupportsKeyboardFocus() const { return bIsFocusable; }
    virtual FReply NativeOnFocusReceived(const FGeometry& InGeometry, const FFocusEvent& InFocusEvent) { return FReply::Unhandled(); }
    virtual void NativeOnFocusLost(const FFocusEvent& InFocusEvent) {}
    virtual FReply NativeOnKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent) { return FReply::Unhandled(); }
    virtual FReply NativeOnPreviewKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent) { return FReply::Unhandled(); }
    virtual FReply NativeOnKeyUp(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent) { return FReply::Unhandled(); }
    virtual FReply NativeOnAnalogValueChanged(const FGeometry& InGeometry, const FAnalogInputEvent& InAnalogEvent)
    {
        return FReply::Unhandled();
    }
    virtual FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) { return FReply::Unhandled(); }
    virtual FReply NativeOnPreviewMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
    {
        return FReply::Unhandled();
    }
    virtual FReply NativeOnMouseButtonUp(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) { return FReply::Unhandled(); }
    virtual FReply NativeOnMouseMove(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) { return FReply::Unhandled(); }
    virtual FReply NativeOnMouseWheel(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) { return FReply::Unhandled(); }
    virtual void NativeOnMouseEnter(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) {}
    virtual void NativeOnMouseLeave(const FPointerEvent& InMouseEvent) {}

    // ---- ZE ----
    FVector2D ZE_ComputeDesiredSize(float LayoutScaleMultiplier) const override;
    void ZE_ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;
    int32 ZE_Paint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                   FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                   bool bParentEnabled) const override;
    void ZE_GetChildWidgets(TArray<UWidget*>& OutChildren) const override;
    void ZE_Tick(const FGeometry& MyGeometry, float InDeltaTime) override;
    bool ZE_SupportsKeyboardFocus() const override { return NativeSupportsKeyboardFocus(); }
    FReply ZE_OnPreviewKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) override
    {
        return NativeOnPreviewKeyDown(MyGeometry, InKeyEvent);
    }
    FReply ZE_OnKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) override
    {
        return NativeOnKeyDown(MyGeometry, InKeyEvent);
    }
    FReply ZE_OnKeyUp(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) override { return NativeOnKeyUp(MyGeometry, InKeyEvent); }
    FReply ZE_OnAnalogValueChanged(const FGeometry& MyGeometry, const FAnalogInputEvent& InEvent) override
    {
        return NativeOnAnalogValueChanged(MyGeometry, InEvent);
    }
    FReply ZE_OnPreviewMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override
    {
        return NativeOnPreviewMouseButtonDown(MyGeometry, MouseEvent);
    }
    FReply ZE_OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override
    {
        return NativeOnMouseButtonDown(MyGeometry, MouseEvent);
    }
    FReply ZE_OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override
    {
        return NativeOnMouseButtonUp(MyGeometry, MouseEvent);
    }
    FReply ZE_OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override
    {
        return NativeOnMouseMove(MyGeometry, MouseEvent);
    }
    FReply ZE_OnMouseWheel(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override
    {
        return NativeOnMouseWheel(MyGeometry, MouseEvent);
    }
    void ZE_OnMouseEnter(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override
    {
        NativeOnMouseEnter(MyGeometry, MouseEvent);
    }
    void ZE_OnMouseLeave(const FPointerEvent& MouseEvent) override { NativeOnMouseLeave(MouseEvent); }
    FReply ZE_OnFocusReceived(const FGeometry& MyGeometry, const FFocusEvent& InFocusEvent) override
    {
        return NativeOnFocusReceived(MyGeometry, InFocusEvent);
    }
    void ZE_OnFocusLost(const FFocusEvent& InFocusEvent) override { NativeOnFocusLost(InFocusEvent); }

    bool ZE_IsConstructed() const { return bConstructed; }
    bool ZE_IsInitialized() const { return bInitialized; }
    // Shown and hidden with its tree: NativeConstruct / NativeDestruct, nested user widgets too.
    void ZE_NotifyShown();
    void ZE_NotifyHidden();
    // Where it sits in the viewport, for the viewport's layout.
    FAnchors ZE_GetViewportAnchors() const { return ViewportAnchors; }
    FMargin ZE_GetViewportOffsets() const { return ViewportOffsets; }
    bool ZE_HasViewportSize() const { return bViewportSizeSet; }
    int32 ZE_GetViewportZOrder() const { return ViewportZOrder; }
    // Called by the viewport when it drops the widget (a level load).
    void ZE_OnRemovedFromViewport();
    UObject* ZE_GetOwningPlayerObject() const;
    UObject* ZE_GetOwningPlayerPawnObject() const;

    // ---- Reflected state ----
    TObjectPtr<UWidgetTree> WidgetTree;
    FLinearColor ColorAndOpacity = FLinearColor::White;
    FSlateColor ForegroundColor;
    FMargin Padding;
    bool bIsFocusable = false;

private:
    static UUserWidget* CreateInstanceInternal(UObject* Outer, UClass* UserWidgetClass, FName InstanceName, UWorld* World,
                                               ULocalPlayer* LocalPlayer, APlayerController* PlayerController);
    bool AddToScreen(ULocalPlayer* Player, int32 ZOrder);

    TWeakObjectPtr<APlayerController> OwningPlayer;
    TWeakObjectPtr<ULocalPlayer> OwningLocalPlayer;
    TWeakObjectPtr<UWorld> CachedWorld;
    FAnchors ViewportAnchors = FAnchors(0.f, 0.f, 1.f, 1.f);
    FMargin ViewportOffsets;
    FVector2D ViewportAlignment = FVector2D::ZeroVector;
    int32 ViewportZOrder = 0;
    bool bViewportSizeSet = false;
    bool bInitialized = false;
    bool bConstructed = false;
    bool bInViewport = false;
};

namespace ZE::UMGPrivate
{
// A subtree joined or left a shown tree: user widgets in it construct or destruct.
void NotifySubtreeShown(UWidget* Root);
void NotifySubtreeHidden(UWidget* Root);
UUserWidget* ZE_CreateWidgetForObject(UObject* OwningObject, UClass* UserWidgetClass, FName WidgetName);

template <typename OwnerType> UUserWidget* CreateWidgetFor(OwnerType OwningObject, UClass* UserWidgetClass, FName WidgetName)
{
    using TOwner = std::remove_cv_t<std::remove_pointer_t<std::decay_t<OwnerType>>>;
    if (!OwningObject)
    {
        return nullptr;
    }
    if constexpr (std::is_same_v<TOwner, APlayerController> || std::is_base_of_v<APlayerController, TOwner>)
    {
        return UUserWidget::CreateWidgetInstance(static_cast<APlayerController&>(*OwningObject), UserWidgetClass, WidgetName);
    }
    else if constexpr (std::is_same_v<TOwner, UWidgetTree> || std::is_base_of_v<UWidgetTree, TOwner>)
    {
        return UUserWidget::CreateWidgetInstance(static_cast<UWidgetTree&>(*OwningObject), UserWidgetClass, WidgetName);
    }
    else if constexpr (std::is_same_v<TOwner, UWidget> || std::is_base_of_v<UWidget, TOwner>)
    {
        return UUserWidget::CreateWidgetInstance(static_cast<UWidget&>(*OwningObject), UserWidgetClass, WidgetName);
    }
    else if constexpr (std::is_same_v<TOwner, UWorld> || std::is_base_of_v<UWorld, TOwner>)
    {
        return UUserWidget::CreateWidgetInstance(static_cast<UWorld&>(*OwningObject), UserWidgetClass, WidgetName);
    }
    else if constexpr (std::is_same_v<TOwner, UGameInstance> || std::is_base_of_v<UGameInstance, TOwner>)
    {
        return UUserWidget::CreateWidgetInstance(static_cast<UGameInstance&>(*OwningObject), UserWidgetClass, WidgetName);
    }
    else
    {
        // Any other object: decided by its class at run time.
        return ZE_CreateWidgetForObject(static_cast<UObject*>(OwningObject), UserWidgetClass, WidgetName);
    }
}
} // namespace ZE::UMGPrivate

// Makes a user widget owned by a player controller, a widget (or widget tree), a world or a game
// instance, and initialises it. Null for a null owner or class, or an abstract class.
template <typename WidgetT = UUserWidget, typename OwnerType = UObject*>
WidgetT* CreateWidget(OwnerType OwningObject, TSubclassOf<UUserWidget> UserWidgetClass = WidgetT::StaticClass(),
                      FName WidgetName = NAME_None)
{
    UUserWidget* Made = ::ZE::UMGPrivate::CreateWidgetFor(OwningObject, UserWidgetClass.Get(), WidgetName);
    return Made && Made->IsA(WidgetT::StaticClass()) ? static_cast<WidgetT*>(Made) : nullptr;
}
