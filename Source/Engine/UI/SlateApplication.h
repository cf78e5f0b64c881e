// The toolkit's application: the one keyboard/pad focus, hover, mouse capture, the routing of
// input events to widgets, and the frame's UI step over the game viewport (layout, widget
// ticks, layout again, paint into a fresh element list). The engine loop's startup hook makes it
// (unless the UI is switched off); input routing runs at frame step 2, the UI step at step 6.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Function.h"
#include "Core/Map.h"
#include "Core/Optional.h"
#include "Core/Set.h"
#include "Core/SharedPointer.h"
#include "Core/UniquePtr.h"
#include "Core/Vector2D.h"
#include "UI/DrawElements.h"
#include "UI/FontMeasure.h"
#include "UI/Reply.h"
#include "UI/SlateWidgets.h"

class FGenericWindow;
class UGameViewportClient;

// Font measuring and resource handles.
class FSlateRenderer
{
public:
    FSlateRenderer();
    const TSharedRef<FSlateFontMeasure>& GetFontMeasureService() const { return FontMeasure; }
    // Brushes naming the same resource object, or the same resource name, share a handle.
    FSlateResourceHandle GetResourceHandle(const FSlateBrush& Brush, FVector2f LocalSize = FVector2f(0.f, 0.f), float DrawingScale = 1.0f);
    void ZE_Reset();
    // Unique per renderer made (or reset) in this process, so a handle kept from an earlier one
    // (whose ids restart at 1) can be told apart even when the new one sits at the same address.
    uint32 ZE_GetSerial() const { return Serial; }

private:
    TSharedRef<FSlateFontMeasure> FontMeasure;
    uint32 Serial = 0;
    TMap<FString, int32> HandleIds;
    int32 NextHandleId = 1;
};

namespace ZE
{
// A chain of widgets from a viewport entry down to one widget, with their cached geometries.
struct FWidgetPath
{
    TArray<TSharedRef<SWidget>> Widgets;
    bool IsValid() const { return !Widgets.IsEmpty(); }
    SWidget& GetLast() const { return Widgets.Last().Get(); }
    bool Contains(const SWidget* Widget) const;
};
} // namespace ZE

class FSlateApplication
{
public:
    // The one application; check IsInitialized before relying on it.
    static FSlateApplication& Get();
    static bool IsInitialized();

    FSlateRenderer* GetRenderer() const;
    // The short side of the viewport / 1080: layouts are authored at 1080 pixels high.
    float GetApplicationScale() const;
    bool IsActive() const { return bActive; }
    double GetCurrentTime() const;
    float GetDeltaTime() const { return LastDeltaTime; }
    // Lines per mouse-wheel notch.
    float GetGlobalScrollAmount() const { return 32.f; }

    // ---- Focus ----
    // Focus one widget (null: back to the game viewport). A widget outside the viewport tree, or
    // that does not support focus, is refused.
    bool SetKeyboardFocus(const TSharedPtr<SWidget>& OptionalWidgetToFocus, EFocusCause ReasonFocusIsChanging = EFocusCause::SetDirectly);
    bool SetUserFocus(uint32 InUserIndex, const TSharedPtr<SWidget>& WidgetToFocus,
                      EFocusCause ReasonFocusIsChanging = EFocusCause::SetDirectly);
    void SetAllUserFocus(const TSharedPtr<SWidget>& WidgetToFocus, EFocusCause ReasonFocusIsChanging = EFocusCause::SetDirectly);
    void SetAllUserFocusToGameViewport(EFocusCause ReasonFocusIsChanging = EFocusCause::SetDirectly);
    void ClearKeyboardFocus(EFocusCause ReasonFocusIsChanging = EFocusCause::SetDirectly);
    void ClearUserFocus(uint32 InUserIndex, EFocusCause ReasonFocusIsChanging = EFocusCause::SetDirectly);
    void ClearAllUserFocus(EFocusCause ReasonFocusIsChanging = EFocusCause::SetDirectly);
    TSharedPtr<SWidget> GetKeyboardFocusedWidget() const;
    TSharedPtr<SWidget> GetUserFocusedWidget(uint32 UserIndex) const { return GetKeyboardFocusedWidget(); }
    // True when no widget has focus.
    bool ZE_IsGameViewportFocused() const { return !GetKeyboardFocusedWidget().IsValid(); }

    // ---- Input (true when a widget handled it) ----
    bool ProcessKeyDownEvent(const FKeyEvent& InKeyEvent);
    bool ProcessKeyUpEvent(const FKeyEvent& InKeyEvent);
    bool ProcessAnalogInputEvent(const FAnalogInputEvent& InAnalogInputEvent);
    bool ProcessMouseButtonDownEvent(const TSharedPtr<FGenericWindow>& PlatformWindow, const FPointerEvent& InMouseEvent);
    bool ProcessMouseButtonUpEvent(const FPointerEvent& InMouseEvent);
    bool ProcessMouseMoveEvent(const FPointerEvent& InMouseEvent, bool bIsSynthetic = false);
    bool ProcessMouseWheelOrGestureEvent(const FPointerEvent& InWheelEvent, const FPointerEvent* InGestureEvent = nullptr);
    void OnApplicationActivationStateChanged(bool bIsActive);
    UE::Slate::FDeprecateVector2DResult GetCursorPos() const { return CursorPosition.Get(FVector2D::ZeroVector); }
    void SetCursorPos(const FVector2D& MouseCoordinate);
    bool HasMouseCapture(const TSharedPtr<const SWidget>& Widget) const;
    TSharedPtr<SWidget> GetMouseCaptor() const { return MouseCaptor.Pin(); }
    void ReleaseAllPointerCapture();

    // ---- ZE ----
    // Frame step 6 (and the movie player's steps): layout, ticks, layout, paint.
    void ZE_TickAndPaint(float DeltaSeconds);
    // Paints a tree at a size into a list: the movie player's widget or a test's widget alone.
    int32 ZE_PaintWidget(const TSharedRef<SWidget>& Widget, const FVector2D& LocalSize, FSlateWindowElementList& OutElements,
                         int32 LayerId = 0, float Scale = 1.f, ZE::FHitTestGrid* OutHitTestGrid = nullptr) const;
    // Lays out and ticks a tree alone at a size (the movie player's widget during a load).
    void ZE_LayoutAndTick(const TSharedRef<SWidget>& Widget, const FVector2D& LocalSize, float Scale, float DeltaSeconds);
    // Replaces the last frame's record (the movie player's steps record their own frames).
    void ZE_SetLastFrame(FSlateWindowElementList&& Elements, ZE::FHitTestGrid&& Grid);
    // The last frame's recorded elements.
    const FSlateWindowElementList& ZE_GetLastFrameElements() const { return LastFrameElements; }
    // Path from the viewport root down to the widget; invalid when it is not in the viewport tree.
    ZE::FWidgetPath ZE_FindPathToWidget(const SWidget* Widget) const;
    // The top-most hit-testable widgets under a point (viewport pixels), from the last paint: the
    // top one and its ancestors, root first.
    ZE::FWidgetPath ZE_HitTest(const FVector2D& ScreenPosition) const;
    // Every widget in the viewport tree, in tree order (parents first).
    TArray<TSharedRef<SWidget>> ZE_GetAllWidgets() const;
    // The current viewport's entries, bottom to top.
    TArray<TSharedRef<SWidget>> ZE_GetViewportRoots() const;
    TOptional<FVector2D> ZE_GetCursorPosition() const { return CursorPosition; }
    // Focus leaves a widget no longer in the viewport tree (removed, or its object gone).
    void ZE_ValidateFocus();
    // Recomputes hover from the cursor over the last paint.
    void ZE_UpdateHover();
    // Tab steps through focusable widgets in tree order; a direction moves to the nearest one that
    // way, least off-axis first. True when focus moved.
    bool ZE_Navigate(EUINavigation Direction, ENavigationGenesis Genesis = ENavigationGenesis::Keyboard);
    // The direction a key navigates in, or Invalid.
    static EUINavigation ZE_GetNavigationDirectionFromKey(const FKeyEvent& InKeyEvent);
    static bool ZE_IsAcceptKey(const FKey& Key);

    // Boot and shutdown (the engine loop's hooks; tests through the fixture).
    static void ZE_Initialize();
    static void ZE_Shutdown();

private:
    FSlateApplication();
    void RouteReply(const FReply& Reply, const TSharedRef<SWidget>& Handler);
    bool BubbleUp(const ZE::FWidgetPath& Path, TFunctionRef<FReply(SWidget&)> Handle);
    void ApplyFocus(const TSharedPtr<SWidget>& NewFocus, EFocusCause Cause);
    FPointerEvent MakePointerEvent(const FKey& Button, float WheelDelta) const;

    TUniquePtr<FSlateRenderer> Renderer;
    FSlateWindowElementList LastFrameElements;
    ZE::FHitTestGrid LastHitTestGrid;
    // The frame before last's, emptied: the next paint fills them without allocating afresh.
    FSlateWindowElementList SpareFrameElements;
    ZE::FHitTestGrid SpareHitTestGrid;
    TWeakPtr<SWidget> FocusedWidget;
    TWeakPtr<SWidget> MouseCaptor;
    TArray<TWeakPtr<SWidget>> HoveredWidgets;
    TOptional<FVector2D> CursorPosition;
    FVector2D LastCursorPosition = FVector2D::ZeroVector;
    TSet<FKey> PressedMouseButtons;
    double CurrentTime = 0.0;
    float LastDeltaTime = 0.f;
    bool bActive = true;
    bool bInitialized = false;
};
