/*
 * Drives the UI: a frame step lays out, ticks and paints the viewport's widget tree, and input is
 * sent to widgets between those steps. Pointer events use the hit-test grid filled by the last
 * paint, key events use the focused widget, and both become a path from root to leaf along which
 * handlers are tried. RouteReply then carries out the capture and focus requests in a handler's
 * reply. Focus, capture and hover are weak pointers on one shared application object, so code that
 * uses them checks that the widget still exists.
 */
#include "UI/SlateApplication.h"

#include "Core/Logging.h"
#include "Core/PlatformTime.h"
#include "GameFramework/Engine.h"
#include "GameFramework/GameInstance.h"
#include "GameFramework/LocalPlayer.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/ViewportHooks.h"
#include "Input/PlayerInput.h"
#include "UI/GameViewportClient.h"

DEFINE_LOG_CATEGORY_STATIC(LogSlate, Log, All);

FPointerEvent::FPointerEvent(const FVector2D& InScreenSpacePosition, const FVector2D& InLastScreenSpacePosition,
                             const TSet<FKey>& InPressedButtons, FKey InEffectingButton, float InWheelDelta,
                             const FModifierKeysState& InModifierKeys, uint32 InUserIndex)
    : FInputEvent(InModifierKeys, InUserIndex, false), ScreenSpacePosition(InScreenSpacePosition),
      LastScreenSpacePosition(InLastScreenSpacePosition), PressedButtons(InPressedButtons), EffectingButton(InEffectingButton),
      WheelDelta(InWheelDelta)
{
}

// ---- Renderer ----

namespace
{
// Counts up across all renderers, starting at 1, so a kept serial shows whether data came from
// this renderer in its present state.
uint32 NextRendererSerial()
{
    static uint32 LastSerial = 0;
    return ++LastSerial;
}
} // namespace

FSlateRenderer::FSlateRenderer() : FontMeasure(FSlateFontMeasure::Create()), Serial(NextRendererSerial()) {}

// Maps a brush to a numeric id that stays the same for the same resource until ZE_Reset. LocalSize
// and DrawingScale play no part in it, so a brush drawn at several sizes shares one id.
FSlateResourceHandle FSlateRenderer::GetResourceHandle(const FSlateBrush& Brush, FVector2f LocalSize, float DrawingScale)
{
    UObject* Resource = Brush.GetResourceObject();
    FString Key;
    if (Resource)
    {
        const ZE::FObjectHandle Handle = ZE::MakeObjectHandle(Resource);
        // Index and serial both go into the key, so two objects that hold the same index under
        // different serials get separate ids. The prefix keeps object keys apart from name keys.
        Key = FString::Printf(TEXT("object:%d:%d"), Handle.Index, Handle.Serial);
    }
    else
    {
        // Brushes without a resource draw with the white texture; named ones with their own.
        const FName Name = Brush.GetResourceName();
        Key = TEXT("name:") + (Name.IsNone() ? FString(TEXT("WhiteBrush")) : Name.ToString());
    }
    int32& Id = HandleIds.FindOrAdd(Key);
    // An id of 0 marks a key that was just added. Real ids start at 1, so the first brush gets 1,
    // the next new one 2, and a repeated one its earlier id.
    if (Id == 0)
    {
        Id = NextHandleId++;
    }
    return FSlateResourceHandle::ZE_Make(Id, Brush.GetResourceName(), Resource);
}

void FSlateRenderer::ZE_Reset()
{
    HandleIds.Reset();
    NextHandleId = 1;
    // Its ids start again, so what was kept from it no longer holds.
    Serial = NextRendererSerial();
}

// Compares by address, so it asks for this very widget and not an equal one.
bool ZE::FWidgetPath::Contains(const SWidget* Widget) const
{
    return Widgets.ContainsByPredicate([Widget](const TSharedRef<SWidget>& W) { return &W.Get() == Widget; });
}

// ---- Tree walks ----

namespace
{
// Looks the viewport up on each use, so it may be null before the engine exists or while no
// viewport is set.
UGameViewportClient* CurrentViewport()
{
    return GEngine ? GEngine->GameViewport.Get() : nullptr;
}

// Returns a copy that holds strong references. Callers can run widget code while looping, and a
// child removed meanwhile stays in memory until the loop ends. Widgets that are no longer alive
// are left out.
TArray<TSharedRef<SWidget>> ChildrenOf(SWidget& Widget)
{
    TArray<TSharedRef<SWidget>> Result;
    if (FChildren* Children = Widget.GetChildren())
    {
        for (int32 Index = 0; Index < Children->Num(); ++Index)
        {
            TSharedRef<SWidget> Child = Children->GetChildAt(Index);
            if (Child->ZE_IsAlive())
            {
                Result.Add(Child);
            }
        }
    }
    return Result;
}

// Depth-first search that leaves the chain from the start to the target in Path. A branch without
// the target removes itself again, so on failure Path is as it was before the call.
bool FindPath(const TSharedRef<SWidget>& From, const SWidget* Target, TArray<TSharedRef<SWidget>>& Path)
{
    Path.Add(From);
    if (&From.Get() == Target)
    {
        return true;
    }
    for (const TSharedRef<SWidget>& Child : ChildrenOf(From.Get()))
    {
        if (FindPath(Child, Target, Path))
        {
            return true;
        }
    }
    Path.Pop();
    return false;
}

// Parents come before their children and siblings stay in order. ZE_Navigate relies on this order
// for Tab movement and for breaking ties.
void CollectAll(const TSharedRef<SWidget>& From, TArray<TSharedRef<SWidget>>& Out)
{
    Out.Add(From);
    for (const TSharedRef<SWidget>& Child : ChildrenOf(From.Get()))
    {
        CollectAll(Child, Out);
    }
}

// Stores the geometry that later steps read: ticking, input handlers and navigation all use the
// cached value. A collapsed widget gets its own geometry, but its subtree is not visited and keeps
// what it had.
void ArrangeRecursive(const TSharedRef<SWidget>& Widget, const FGeometry& Geometry)
{
    Widget->ZE_SetCachedGeometry(Geometry);
    if (!Widget->ZE_IsAlive() || Widget->GetVisibility() == EVisibility::Collapsed)
    {
        return;
    }
    FArrangedChildren Arranged;
    Widget->ArrangeChildren(Geometry, Arranged);
    for (const FArrangedWidget& Child : Arranged)
    {
        ArrangeRecursive(Child.Widget, Child.Geometry);
    }
}

// An invisible widget stops the walk, so nothing beneath it ticks either. A visible widget that
// cannot tick still passes the walk on to its children.
void TickRecursive(const TSharedRef<SWidget>& Widget, double CurrentTime, float DeltaSeconds)
{
    if (!Widget->ZE_IsAlive() || !Widget->GetVisibility().IsVisible())
    {
        return;
    }
    if (Widget->GetCanTick())
    {
        Widget->Tick(Widget->GetCachedGeometry(), CurrentTime, DeltaSeconds);
    }
    // A tick may add or remove children; later ticks see the tree as it is then.
    for (const TSharedRef<SWidget>& Child : ChildrenOf(Widget.Get()))
    {
        TickRecursive(Child, CurrentTime, DeltaSeconds);
    }
}

// Enabled when every widget from the root down to it is.
bool IsEffectivelyEnabled(const ZE::FWidgetPath& Path, int32 Index)
{
    for (int32 I = 0; I <= Index; ++I)
    {
        if (!Path.Widgets[I]->IsEnabled())
        {
            return false;
        }
    }
    return true;
}

// One invisible widget anywhere on the path hides the target. An empty path counts as visible.
bool IsEffectivelyVisible(const ZE::FWidgetPath& Path)
{
    for (const TSharedRef<SWidget>& W : Path.Widgets)
    {
        if (!W->GetVisibility().IsVisible())
        {
            return false;
        }
    }
    return true;
}

// Releases held keys for players whose controller asks for it. Without this, a key pressed in the
// game and let go while a widget has focus could stay down.
void FlushPlayersHeldKeys()
{
    for (UPlayerInput* Input : UPlayerInput::ZE_GetAll())
    {
        const APlayerController* Controller = Input ? Input->GetOuterAPlayerController() : nullptr;
        if (Controller && Controller->ShouldFlushKeysWhenViewportFocusChanges())
        {
            Input->FlushPressedKeys();
        }
    }
}

// A widget that was asked to take focus before it was in the viewport. It is weak, so waiting here
// does not keep the widget alive, and a later focus request replaces it.
TWeakPtr<SWidget> GPendingFocus;
} // namespace

// ---- The application ----

FSlateApplication::FSlateApplication() = default;

// The single instance is built on first use and lasts for the whole program. ZE_Initialize and
// ZE_Shutdown reset its contents without destroying it.
FSlateApplication& FSlateApplication::Get()
{
    static FSlateApplication Application;
    return Application;
}

bool FSlateApplication::IsInitialized()
{
    return Get().bInitialized;
}

// Starts from a clean state with a new renderer, so it can follow an earlier ZE_Shutdown. Widgets
// that had focus, capture or hover are forgotten without being told.
void FSlateApplication::ZE_Initialize()
{
    FSlateApplication& App = Get();
    App.Renderer = MakeUnique<FSlateRenderer>();
    App.LastFrameElements.ZE_Reset();
    App.LastHitTestGrid.Entries.Reset();
    App.FocusedWidget.Reset();
    App.MouseCaptor.Reset();
    App.HoveredWidgets.Reset();
    App.CursorPosition.Reset();
    App.PressedMouseButtons.Reset();
    App.bActive = true;
    App.bInitialized = true;
    GPendingFocus.Reset();
}

// Drops the recorded frame and the widget references before the renderer goes. No focus-lost,
// capture-lost or mouse-leave calls are made.
void FSlateApplication::ZE_Shutdown()
{
    FSlateApplication& App = Get();
    App.LastFrameElements.ZE_Reset();
    App.LastHitTestGrid.Entries.Reset();
    App.FocusedWidget.Reset();
    App.MouseCaptor.Reset();
    App.HoveredWidgets.Reset();
    App.CursorPosition.Reset();
    App.PressedMouseButtons.Reset();
    App.Renderer.Reset();
    App.bInitialized = false;
    GPendingFocus.Reset();
}

FSlateRenderer* FSlateApplication::GetRenderer() const
{
    return bInitialized ? Renderer.Get() : nullptr;
}

// Scales by the viewport's shorter side against 1080: 1280 by 720 gives about 0.67, as does 720 by
// 1280. A viewport without a size gives 1.
float FSlateApplication::GetApplicationScale() const
{
    const FIntPoint Size = ZE::GetViewportSize();
    const int32 ShortSide = FMath::Min(Size.X, Size.Y);
    return ShortSide > 0 ? float(ShortSide) / 1080.f : 1.f;
}

double FSlateApplication::GetCurrentTime() const
{
    return FPlatformTime::Seconds();
}

TArray<TSharedRef<SWidget>> FSlateApplication::ZE_GetViewportRoots() const
{
    const UGameViewportClient* Viewport = CurrentViewport();
    return Viewport ? Viewport->ZE_GetWidgets() : TArray<TSharedRef<SWidget>>();
}

// Searches the viewport roots in turn and returns the chain from root to widget. An empty path
// means that the widget is null or not in the viewport, which callers use as the test for being on
// screen. Each call walks the tree, so its cost grows with the number of widgets.
ZE::FWidgetPath FSlateApplication::ZE_FindPathToWidget(const SWidget* Widget) const
{
    ZE::FWidgetPath Path;
    if (!Widget)
    {
        return Path;
    }
    for (const TSharedRef<SWidget>& Root : ZE_GetViewportRoots())
    {
        if (FindPath(Root, Widget, Path.Widgets))
        {
            return Path;
        }
        Path.Widgets.Reset();
    }
    return Path;
}

TArray<TSharedRef<SWidget>> FSlateApplication::ZE_GetAllWidgets() const
{
    TArray<TSharedRef<SWidget>> All;
    for (const TSharedRef<SWidget>& Root : ZE_GetViewportRoots())
    {
        CollectAll(Root, All);
    }
    return All;
}

// Goes through the last painted frame from its final entry backwards, so where widgets overlap the
// one recorded later wins. Between paints the answer reflects where widgets were drawn, not
// changes made since.
ZE::FWidgetPath FSlateApplication::ZE_HitTest(const FVector2D& ScreenPosition) const
{
    for (int32 Index = LastHitTestGrid.Entries.Num() - 1; Index >= 0; --Index)
    {
        const ZE::FHitTestEntry& Entry = LastHitTestGrid.Entries[Index];
        const TSharedPtr<SWidget> Widget = Entry.Widget.Pin();
        if (!Entry.bHitTestable || !Widget || !Widget->ZE_IsAlive() || !Entry.Geometry.IsUnderLocation(ScreenPosition))
        {
            continue;
        }
        // A widget may extend beyond what its parent clips to; the part cut off must not react to
        // the pointer. An entry without a valid culling rectangle is not limited.
        if (Entry.CullingRect.IsValid() && !Entry.CullingRect.ContainsPoint(ScreenPosition))
        {
            continue;
        }
        // The widget may have left the tree since it was painted. The search then goes on to the
        // entry beneath it.
        ZE::FWidgetPath Path = ZE_FindPathToWidget(Widget.Get());
        if (Path.IsValid())
        {
            return Path;
        }
    }
    return ZE::FWidgetPath();
}

// ---- Focus ----

bool FSlateApplication::SetKeyboardFocus(const TSharedPtr<SWidget>& OptionalWidgetToFocus, EFocusCause ReasonFocusIsChanging)
{
    // Any new request, even one to clear the focus, cancels a waiting one, so an older widget
    // cannot take focus afterwards.
    GPendingFocus.Reset();
    if (!OptionalWidgetToFocus)
    {
        // Having no focused widget means that the game viewport has the focus, so null is a valid
        // request and succeeds.
        ApplyFocus(nullptr, ReasonFocusIsChanging);
        return true;
    }
    if (!OptionalWidgetToFocus->ZE_IsAlive() || !OptionalWidgetToFocus->SupportsKeyboardFocus())
    {
        return false;
    }
    if (!ZE_FindPathToWidget(OptionalWidgetToFocus.Get()).IsValid())
    {
        // Not on screen yet (focus set just before AddToViewport): it takes focus once it is.
        GPendingFocus = OptionalWidgetToFocus;
        // False here means not yet, unlike the refusal above: ZE_ValidateFocus gives the widget
        // focus once it is found in the tree.
        return false;
    }
    ApplyFocus(OptionalWidgetToFocus, ReasonFocusIsChanging);
    return true;
}

// One focus is shared by all users, so the index is not used.
bool FSlateApplication::SetUserFocus(uint32 InUserIndex, const TSharedPtr<SWidget>& WidgetToFocus, EFocusCause ReasonFocusIsChanging)
{
    return SetKeyboardFocus(WidgetToFocus, ReasonFocusIsChanging);
}

void FSlateApplication::SetAllUserFocus(const TSharedPtr<SWidget>& WidgetToFocus, EFocusCause ReasonFocusIsChanging)
{
    SetKeyboardFocus(WidgetToFocus, ReasonFocusIsChanging);
}

void FSlateApplication::SetAllUserFocusToGameViewport(EFocusCause ReasonFocusIsChanging)
{
    SetKeyboardFocus(nullptr, ReasonFocusIsChanging);
}

void FSlateApplication::ClearKeyboardFocus(EFocusCause ReasonFocusIsChanging)
{
    SetKeyboardFocus(nullptr, ReasonFocusIsChanging);
}

void FSlateApplication::ClearUserFocus(uint32 InUserIndex, EFocusCause ReasonFocusIsChanging)
{
    SetKeyboardFocus(nullptr, ReasonFocusIsChanging);
}

void FSlateApplication::ClearAllUserFocus(EFocusCause ReasonFocusIsChanging)
{
    SetKeyboardFocus(nullptr, ReasonFocusIsChanging);
}

// A widget can outlive its usefulness while something still references it, so a pointer that can
// be pinned is not enough and ZE_IsAlive is asked too.
TSharedPtr<SWidget> FSlateApplication::GetKeyboardFocusedWidget() const
{
    TSharedPtr<SWidget> Focused = FocusedWidget.Pin();
    return Focused && Focused->ZE_IsAlive() ? Focused : TSharedPtr<SWidget>();
}

// Moves the focus and tells both widgets, the old one first. It does not check whether the new
// widget can be focused or is in the tree; callers do that beforehand.
void FSlateApplication::ApplyFocus(const TSharedPtr<SWidget>& NewFocus, EFocusCause Cause)
{
    const TSharedPtr<SWidget> OldFocus = FocusedWidget.Pin();
    if (OldFocus == NewFocus)
    {
        return;
    }
    // Stored before the callbacks, so a handler that asks for the focused widget gets the new one,
    // and a handler that moves focus again is not overwritten afterwards.
    FocusedWidget = NewFocus;
    const FFocusEvent Event(Cause);
    if (OldFocus && OldFocus->ZE_IsAlive())
    {
        OldFocus->OnFocusLost(Event);
    }
    if (NewFocus)
    {
        const FReply Reply = NewFocus->OnFocusReceived(NewFocus->GetCachedGeometry(), Event);
        RouteReply(Reply, NewFocus.ToSharedRef());
    }
    const bool bViewportHadFocus = !OldFocus.IsValid();
    // Read again after the callbacks, since the reply may have moved the focus. Keys are flushed
    // when focus passes between game and UI, but not when it moves from one widget to another.
    const bool bViewportHasFocus = !FocusedWidget.Pin().IsValid();
    if (bViewportHadFocus != bViewportHasFocus)
    {
        FlushPlayersHeldKeys();
    }
}

// Grants a waiting focus request and withdraws focus from a widget that has left the tree. It runs
// at both ends of the UI step and before each key press, so a press does not go to a removed
// widget.
void FSlateApplication::ZE_ValidateFocus()
{
    if (const TSharedPtr<SWidget> Pending = GPendingFocus.Pin())
    {
        if (Pending->ZE_IsAlive() && ZE_FindPathToWidget(Pending.Get()).IsValid())
        {
            // Cleared before the focus is applied, so a request made inside the focus callbacks is
            // kept and not wiped.
            GPendingFocus.Reset();
            ApplyFocus(Pending, EFocusCause::SetDirectly);
        }
    }
    const TSharedPtr<SWidget> Focused = FocusedWidget.Pin();
    if (!Focused && !FocusedWidget.IsValid())
    {
        return;
    }
    if (!Focused || !Focused->ZE_IsAlive() || !ZE_FindPathToWidget(Focused.Get()).IsValid())
    {
        // The focused tree left the viewport: focus returns to the game.
        ApplyFocus(nullptr, EFocusCause::Cleared);
    }
}

// Applies what a handler asked for, in the order capture, release, focus. Focus goes through
// SetKeyboardFocus, so it can re-enter this function through the new widget's own reply.
void FSlateApplication::RouteReply(const FReply& Reply, const TSharedRef<SWidget>& Handler)
{
    if (Reply.GetMouseCaptor())
    {
        MouseCaptor = Reply.GetMouseCaptor();
    }
    if (Reply.ShouldReleaseMouse())
    {
        const TSharedPtr<SWidget> Captor = MouseCaptor.Pin();
        // Reset before the callback, so HasMouseCapture is already false when the widget hears of
        // its loss.
        MouseCaptor.Reset();
        if (Captor && Captor->ZE_IsAlive())
        {
            Captor->OnMouseCaptureLost();
        }
    }
    if (Reply.ShouldSetUserFocus())
    {
        SetKeyboardFocus(Reply.GetUserFocusRecepient(), Reply.GetFocusCause());
    }
    else if (Reply.ShouldClearUserFocus())
    {
        SetKeyboardFocus(nullptr, EFocusCause::Cleared);
    }
}

// ---- Keys ----

bool FSlateApplication::ZE_IsAcceptKey(const FKey& Key)
{
    return Key == EKeys::Enter || Key == EKeys::SpaceBar || Key == EKeys::Gamepad_FaceButton_Bottom;
}

// Maps arrows, D-pad and left stick to the four directions and Tab to next, or to previous with
// Shift held. Other keys give Invalid, which ends the key's handling in ProcessKeyDownEvent.
EUINavigation FSlateApplication::ZE_GetNavigationDirectionFromKey(const FKeyEvent& InKeyEvent)
{
    const FKey Key = InKeyEvent.GetKey();
    if (Key == EKeys::Left || Key == EKeys::Gamepad_DPad_Left || Key == EKeys::Gamepad_LeftStick_Left)
    {
        return EUINavigation::Left;
    }
    if (Key == EKeys::Right || Key == EKeys::Gamepad_DPad_Right || Key == EKeys::Gamepad_LeftStick_Right)
    {
        return EUINavigation::Right;
    }
    if (Key == EKeys::Up || Key == EKeys::Gamepad_DPad_Up || Key == EKeys::Gamepad_LeftStick_Up)
    {
        return EUINavigation::Up;
    }
    if (Key == EKeys::Down || Key == EKeys::Gamepad_DPad_Down || Key == EKeys::Gamepad_LeftStick_Down)
    {
        return EUINavigation::Down;
    }
    if (Key == EKeys::Tab)
    {
        return InKeyEvent.IsShiftDown() ? EUINavigation::Previous : EUINavigation::Next;
    }
    return EUINavigation::Invalid;
}

// Offers the key first from the root down to the focused widget as a preview, then back up, and
// lastly uses it for navigation. False tells the caller that the UI did not use the key, for
// instance when no widget has focus.
bool FSlateApplication::ProcessKeyDownEvent(const FKeyEvent& InKeyEvent)
{
    ZE_ValidateFocus();
    const TSharedPtr<SWidget> Focused = GetKeyboardFocusedWidget();
    if (!Focused)
    {
        return false;
    }
    const ZE::FWidgetPath Path = ZE_FindPathToWidget(Focused.Get());
    if (!Path.IsValid())
    {
        return false;
    }
    for (int32 Index = 0; Index < Path.Widgets.Num(); ++Index)
    {
        const TSharedRef<SWidget>& Widget = Path.Widgets[Index];
        if (!IsEffectivelyEnabled(Path, Index))
        {
            // Everything below a disabled widget counts as disabled as well, so there is no use in
            // going deeper.
            break;
        }
        const FReply Reply = Widget->OnPreviewKeyDown(Widget->GetCachedGeometry(), InKeyEvent);
        if (Reply.IsEventHandled())
        {
            RouteReply(Reply, Widget);
            return true;
        }
    }
    // Navigation comes after this, so a widget that handles arrow keys or Tab itself keeps the
    // focus from moving.
    if (BubbleUp(Path, [&InKeyEvent](SWidget& Widget) { return Widget.OnKeyDown(Widget.GetCachedGeometry(), InKeyEvent); }))
    {
        return true;
    }
    const EUINavigation Direction = ZE_GetNavigationDirectionFromKey(InKeyEvent);
    if (Direction != EUINavigation::Invalid)
    {
        const ENavigationGenesis Genesis =
            InKeyEvent.GetKey().IsGamepadKey() ? ENavigationGenesis::Controller : ENavigationGenesis::Keyboard;
        return ZE_Navigate(Direction, Genesis);
    }
    return false;
}

// Goes up from the focused widget without a preview pass. An empty path, when nothing has focus,
// makes BubbleUp return false.
bool FSlateApplication::ProcessKeyUpEvent(const FKeyEvent& InKeyEvent)
{
    const TSharedPtr<SWidget> Focused = GetKeyboardFocusedWidget();
    const ZE::FWidgetPath Path = Focused ? ZE_FindPathToWidget(Focused.Get()) : ZE::FWidgetPath();
    return BubbleUp(Path, [&InKeyEvent](SWidget& Widget) { return Widget.OnKeyUp(Widget.GetCachedGeometry(), InKeyEvent); });
}

bool FSlateApplication::ProcessAnalogInputEvent(const FAnalogInputEvent& InAnalogInputEvent)
{
    const TSharedPtr<SWidget> Focused = GetKeyboardFocusedWidget();
    const ZE::FWidgetPath Path = Focused ? ZE_FindPathToWidget(Focused.Get()) : ZE::FWidgetPath();
    return BubbleUp(Path, [&InAnalogInputEvent](SWidget& Widget)
                    { return Widget.OnAnalogValueChanged(Widget.GetCachedGeometry(), InAnalogInputEvent); });
}

// From the deepest widget of the path up to the root, skipping disabled parts; the first handler stops it.
bool FSlateApplication::BubbleUp(const ZE::FWidgetPath& Path, TFunctionRef<FReply(SWidget&)> Handle)
{
    for (int32 Index = Path.Widgets.Num() - 1; Index >= 0; --Index)
    {
        const TSharedRef<SWidget>& Widget = Path.Widgets[Index];
        if (!IsEffectivelyEnabled(Path, Index))
        {
            // Skips and does not stop: a disabled leaf may sit inside enabled parents, which still
            // get their turn.
            continue;
        }
        const FReply Reply = Handle(Widget.Get());
        if (Reply.IsEventHandled())
        {
            RouteReply(Reply, Widget);
            return true;
        }
    }
    return false;
}

// ---- Navigation ----

bool FSlateApplication::ZE_Navigate(EUINavigation Direction, ENavigationGenesis Genesis)
{
    const TSharedPtr<SWidget> Focused = GetKeyboardFocusedWidget();
    if (!Focused)
    {
        return false;
    }
    const ZE::FWidgetPath FocusedPath = ZE_FindPathToWidget(Focused.Get());
    if (!FocusedPath.IsValid())
    {
        return false;
    }
    // Candidates: focusable, visible and enabled widgets under the focused widget's viewport root.
    TArray<TSharedRef<SWidget>> Candidates;
    TArray<TSharedRef<SWidget>> Tree;
    // The first widget on the path is the root, so navigation stays within the focused widget's
    // own viewport root and cannot cross into another.
    CollectAll(FocusedPath.Widgets[0], Tree);
    int32 FocusedOrder = INDEX_NONE;
    for (const TSharedRef<SWidget>& Widget : Tree)
    {
        if (&Widget.Get() == Focused.Get())
        {
            // The focused widget goes in without the checks below, because its place in the list
            // is the starting point for Next and Previous even if it has since been disabled.
            FocusedOrder = Candidates.Num();
            Candidates.Add(Widget);
            continue;
        }
        if (!Widget->SupportsKeyboardFocus())
        {
            continue;
        }
        const ZE::FWidgetPath Path = ZE_FindPathToWidget(&Widget.Get());
        if (IsEffectivelyVisible(Path) && IsEffectivelyEnabled(Path, Path.Widgets.Num() - 1))
        {
            Candidates.Add(Widget);
        }
    }

    TSharedPtr<SWidget> Target;
    if (Direction == EUINavigation::Next || Direction == EUINavigation::Previous)
    {
        if (Candidates.Num() > 1)
        {
            // Going back is written as a step of count minus one, which keeps the remainder from
            // being negative. With 4 candidates, Previous from 0 gives (0 + 3) % 4 = 3, so both
            // directions wrap round.
            const int32 Step = Direction == EUINavigation::Next ? 1 : Candidates.Num() - 1;
            Target = Candidates[(FocusedOrder + Step) % Candidates.Num()];
        }
    }
    else
    {
        // Directions are judged on screen rectangles from the last layout, so rotated or scaled
        // widgets are compared by the box that encloses them.
        const FSlateRect From = Focused->GetCachedGeometry().GetRenderBoundingRect();
        const FVector2D FromCentre = From.GetCenter();
        // Lets neighbours that share an edge count as being next to each other despite rounding,
        // and treats nearly equal distances as ties.
        constexpr float Tolerance = 1e-3f;
        float BestGap = 0.f;
        float BestPerpendicular = 0.f;
        for (const TSharedRef<SWidget>& Candidate : Candidates)
        {
            if (&Candidate.Get() == Focused.Get())
            {
                continue;
            }
            const FSlateRect Rect = Candidate->GetCachedGeometry().GetRenderBoundingRect();
            const FVector2D Centre = Rect.GetCenter();
            // A gap of -1 means that the candidate does not lie in the wanted direction. Going
            // right from an edge at 100, a left edge at 120 gives 20, while one at 90 overlaps and
            // stays at -1.
            float Gap = -1.f;
            float Perpendicular = 0.f;
            switch (Direction)
            {
            case EUINavigation::Right:
                Gap = Rect.Left >= From.Right - Tolerance ? Rect.Left - From.Right : -1.f;
                Perpendicular = float(FMath::Abs(Centre.Y - FromCentre.Y));
                break;
            case EUINavigation::Left:
                Gap = Rect.Right <= From.Left + Tolerance ? From.Left - Rect.Right : -1.f;
                Perpendicular = float(FMath::Abs(Centre.Y - FromCentre.Y));
                break;
            case EUINavigation::Down:
                Gap = Rect.Top >= From.Bottom - Tolerance ? Rect.Top - From.Bottom : -1.f;
                Perpendicular = float(FMath::Abs(Centre.X - FromCentre.X));
                break;
            case EUINavigation::Up:
                Gap = Rect.Bottom <= From.Top + Tolerance ? From.Top - Rect.Bottom : -1.f;
                Perpendicular = float(FMath::Abs(Centre.X - FromCentre.X));
                break;
            default:
                break;
            }
            if (Gap < -Tolerance)
            {
                continue;
            }
            // A slightly negative gap within the tolerance is counted as touching.
            Gap = FMath::Max(Gap, 0.f);
            // Smallest gap, then smaller perpendicular distance, then tree order (first seen).
            const bool bBetter = !Target || Gap < BestGap - Tolerance ||
                                 (FMath::Abs(Gap - BestGap) <= Tolerance && Perpendicular < BestPerpendicular - Tolerance);
            // The gap outranks alignment: a candidate 10 away but 300 off to the side beats one 20
            // away and straight ahead.
            if (bBetter)
            {
                Target = Candidate;
                BestGap = Gap;
                BestPerpendicular = Perpendicular;
            }
        }
    }
    if (!Target)
    {
        return false;
    }
    // Candidates have already been checked, so the focus is applied directly. With no target the
    // function has returned false and the focus stays where it was.
    ApplyFocus(Target, EFocusCause::Navigation);
    return true;
}

// ---- Mouse ----

FPointerEvent FSlateApplication::MakePointerEvent(const FKey& Button, float WheelDelta) const
{
    // Builds an event from the tracked cursor and buttons, without modifier keys. Before the
    // cursor is known its position is reported as zero.
    return FPointerEvent(CursorPosition.Get(FVector2D::ZeroVector), LastCursorPosition, PressedMouseButtons, Button, WheelDelta,
                         FModifierKeysState());
}

void FSlateApplication::SetCursorPos(const FVector2D& MouseCoordinate)
{
    // With no earlier position the new one serves as the last one too, so the first event shows no
    // movement and not a jump from the origin.
    LastCursorPosition = CursorPosition.Get(MouseCoordinate);
    CursorPosition = MouseCoordinate;
    ZE_UpdateHover();
}

bool FSlateApplication::HasMouseCapture(const TSharedPtr<const SWidget>& Widget) const
{
    const TSharedPtr<SWidget> Captor = MouseCaptor.Pin();
    // Widget is tested first, so a null widget does not match the null captor of an uncaptured
    // mouse.
    return Widget && Captor.Get() == Widget.Get();
}

// Forgets the captor first and notifies it afterwards, as RouteReply does for a release.
void FSlateApplication::ReleaseAllPointerCapture()
{
    const TSharedPtr<SWidget> Captor = MouseCaptor.Pin();
    MouseCaptor.Reset();
    if (Captor && Captor->ZE_IsAlive())
    {
        Captor->OnMouseCaptureLost();
    }
}

// Records the button, then offers the press along the path under the cursor: preview from the root
// down, then normal handling from the deepest widget up. A press that no handler takes can still
// move the focus, yet it returns false.
bool FSlateApplication::ProcessMouseButtonDownEvent(const TSharedPtr<FGenericWindow>& PlatformWindow, const FPointerEvent& InMouseEvent)
{
    LastCursorPosition = CursorPosition.Get(InMouseEvent.GetScreenSpacePosition());
    CursorPosition = FVector2D(InMouseEvent.GetScreenSpacePosition());
    PressedMouseButtons.Add(InMouseEvent.GetEffectingButton());
    const ZE::FWidgetPath Path = ZE_HitTest(CursorPosition.GetValue());
    if (!Path.IsValid())
    {
        return false;
    }
    bool bHandled = false;
    bool bFocusRequested = false;
    for (int32 Index = 0; Index < Path.Widgets.Num() && !bHandled; ++Index)
    {
        const TSharedRef<SWidget>& Widget = Path.Widgets[Index];
        if (!IsEffectivelyEnabled(Path, Index))
        {
            break;
        }
        const FReply Reply = Widget->OnPreviewMouseButtonDown(Widget->GetCachedGeometry(), InMouseEvent);
        if (Reply.IsEventHandled())
        {
            // Remembers whether the handler had its own wish for the focus, which replaces the
            // default focusing below. Handling a press without such a wish leaves the default in
            // force.
            bFocusRequested = Reply.ShouldSetUserFocus() || Reply.ShouldClearUserFocus();
            RouteReply(Reply, Widget);
            bHandled = true;
        }
    }
    for (int32 Index = Path.Widgets.Num() - 1; Index >= 0 && !bHandled; --Index)
    {
        const TSharedRef<SWidget>& Widget = Path.Widgets[Index];
        if (!IsEffectivelyEnabled(Path, Index))
        {
            continue;
        }
        const FReply Reply = Widget->OnMouseButtonDown(Widget->GetCachedGeometry(), InMouseEvent);
        if (Reply.IsEventHandled())
        {
            bFocusRequested = Reply.ShouldSetUserFocus() || Reply.ShouldClearUserFocus();
            RouteReply(Reply, Widget);
            bHandled = true;
        }
    }
    // The handler may have changed the tree, hence the check that the widget is alive;
    // SetKeyboardFocus also looks it up again before focusing it.
    if (!bFocusRequested)
    {
        // A click focuses the deepest focusable widget under it.
        for (int32 Index = Path.Widgets.Num() - 1; Index >= 0; --Index)
        {
            const TSharedRef<SWidget>& Widget = Path.Widgets[Index];
            if (Widget->ZE_IsAlive() && Widget->SupportsKeyboardFocus() && IsEffectivelyEnabled(Path, Index))
            {
                SetKeyboardFocus(Widget, EFocusCause::Mouse);
                break;
            }
        }
    }
    return bHandled;
}

// A captor gets the release wherever the cursor is, so a button pressed and dragged out of still
// learns that the press ended. Without one, the release bubbles from the widget under the cursor.
bool FSlateApplication::ProcessMouseButtonUpEvent(const FPointerEvent& InMouseEvent)
{
    LastCursorPosition = CursorPosition.Get(InMouseEvent.GetScreenSpacePosition());
    CursorPosition = FVector2D(InMouseEvent.GetScreenSpacePosition());
    PressedMouseButtons.Remove(InMouseEvent.GetEffectingButton());
    if (const TSharedPtr<SWidget> Captor = MouseCaptor.Pin())
    {
        if (Captor->ZE_IsAlive())
        {
            const TSharedRef<SWidget> Held = Captor.ToSharedRef();
            const FReply Reply = Held->OnMouseButtonUp(Held->GetCachedGeometry(), InMouseEvent);
            RouteReply(Reply, Held);
            // Capture lasts while other buttons are held. The comparison leaves alone a different
            // widget that took the capture through the reply just routed.
            if (PressedMouseButtons.IsEmpty() && MouseCaptor.Pin() == Captor)
            {
                MouseCaptor.Reset();
            }
            // Counts as handled whatever the captor replied, so the game does not see the release
            // of a press that the UI captured.
            return true;
        }
        MouseCaptor.Reset();
    }
    return BubbleUp(ZE_HitTest(CursorPosition.GetValue()),
                    [&InMouseEvent](SWidget& Widget) { return Widget.OnMouseButtonUp(Widget.GetCachedGeometry(), InMouseEvent); });
}

// Sends the move to the captor alone if there is one, else bubbles it from the widget under the
// cursor. Unlike a release, it is reported as handled only if a widget says so.
bool FSlateApplication::ProcessMouseMoveEvent(const FPointerEvent& InMouseEvent, bool bIsSynthetic)
{
    LastCursorPosition = CursorPosition.Get(InMouseEvent.GetScreenSpacePosition());
    CursorPosition = FVector2D(InMouseEvent.GetScreenSpacePosition());
    bool bHandled = false;
    if (const TSharedPtr<SWidget> Captor = MouseCaptor.Pin(); Captor && Captor->ZE_IsAlive())
    {
        const FReply Reply = Captor->OnMouseMove(Captor->GetCachedGeometry(), InMouseEvent);
        RouteReply(Reply, Captor.ToSharedRef());
        bHandled = Reply.IsEventHandled();
    }
    else
    {
        bHandled = BubbleUp(ZE_HitTest(CursorPosition.GetValue()),
                            [&InMouseEvent](SWidget& Widget) { return Widget.OnMouseMove(Widget.GetCachedGeometry(), InMouseEvent); });
    }
    // Hover follows the cursor even during capture, so the captor can lose its hovered state while
    // it still receives moves.
    ZE_UpdateHover();
    return bHandled;
}

// Uses the event's own position, leaves the tracked cursor alone and ignores capture. An inner
// scroll box that declines the wheel lets an outer one try.
bool FSlateApplication::ProcessMouseWheelOrGestureEvent(const FPointerEvent& InWheelEvent, const FPointerEvent* InGestureEvent)
{
    return BubbleUp(ZE_HitTest(FVector2D(InWheelEvent.GetScreenSpacePosition())),
                    [&InWheelEvent](SWidget& Widget) { return Widget.OnMouseWheel(Widget.GetCachedGeometry(), InWheelEvent); });
}

void FSlateApplication::OnApplicationActivationStateChanged(bool bIsActive)
{
    bActive = bIsActive;
    if (!bIsActive)
    {
        // Button releases may go elsewhere while the application is inactive, so capture and held
        // buttons are dropped here and not left stuck.
        ReleaseAllPointerCapture();
        PressedMouseButtons.Reset();
    }
}

// Compares the path under the cursor with the one stored last time and tells the widgets that
// changed. Leaves are sent before enters, and the whole path counts as hovered, not just its
// deepest widget.
void FSlateApplication::ZE_UpdateHover()
{
    TArray<TSharedRef<SWidget>> NowHovered;
    if (CursorPosition.IsSet())
    {
        NowHovered = ZE_HitTest(CursorPosition.GetValue()).Widgets;
    }
    const FPointerEvent Event = MakePointerEvent(FKey(), 0.f);
    // Loops over a copy, because a leave handler may call back into code that changes
    // HoveredWidgets.
    for (const TWeakPtr<SWidget>& Weak : TArray<TWeakPtr<SWidget>>(HoveredWidgets))
    {
        const TSharedPtr<SWidget> Old = Weak.Pin();
        if (!Old || NowHovered.ContainsByPredicate([&Old](const TSharedRef<SWidget>& W) { return &W.Get() == Old.Get(); }))
        {
            continue;
        }
        const bool bWasHovered = Old->IsHovered();
        Old->ZE_SetHovered(false, false);
        // A widget whose hover is forced gets no enter or leave calls, and one that had already
        // lost its hover is not told twice.
        if (bWasHovered && !Old->ZE_IsHoverForced() && Old->ZE_IsAlive())
        {
            Old->OnMouseLeave(Event);
        }
    }
    HoveredWidgets.Reset();
    for (int32 Index = 0; Index < NowHovered.Num(); ++Index)
    {
        const TSharedRef<SWidget>& Widget = NowHovered[Index];
        const bool bWasHovered = Widget->IsHovered();
        // The second argument is true for the deepest widget alone, which marks it as directly
        // hovered.
        Widget->ZE_SetHovered(true, Index == NowHovered.Num() - 1);
        HoveredWidgets.Add(Widget);
        if (!bWasHovered && !Widget->ZE_IsHoverForced())
        {
            Widget->OnMouseEnter(Widget->GetCachedGeometry(), Event);
        }
    }
}

// ---- The UI step ----

void FSlateApplication::ZE_TickAndPaint(float DeltaSeconds)
{
    LastDeltaTime = DeltaSeconds;
    CurrentTime = FPlatformTime::Seconds();
    ZE_ValidateFocus();
    const UGameViewportClient* Viewport = CurrentViewport();
    if (!Viewport)
    {
        // Without a viewport the previous frame is emptied, so nothing old is drawn or hit.
        LastFrameElements.ZE_Reset();
        LastHitTestGrid.Entries.Reset();
        return;
    }
    const TSharedRef<SWidget> Root = Viewport->ZE_GetRootWidget();
    const FGeometry RootGeometry = Viewport->ZE_GetRootGeometry();

    // Layout runs before ticking because ticks receive cached geometry, and again afterwards
    // because a tick may change sizes, offsets or children. Painting without the second pass would
    // show the tree as it was before the ticks.
    Root->SlatePrepass(1.f);
    ArrangeRecursive(Root, RootGeometry);
    TickRecursive(Root, CurrentTime, DeltaSeconds);
    Root->SlatePrepass(1.f);
    ArrangeRecursive(Root, RootGeometry);

    // Takes over the storage of an older frame to save allocating anew. The last complete frame
    // stays in place during painting, so a hit test made meanwhile sees a whole grid.
    FSlateWindowElementList Elements = MoveTemp(SpareFrameElements);
    Elements.ZE_Reset();
    ZE::FHitTestGrid Grid = MoveTemp(SpareHitTestGrid);
    Grid.Entries.Reset();
    FPaintArgs Args(CurrentTime, DeltaSeconds);
    Args.ZE_HitTestGrid = &Grid;
    const FSlateRect ViewportRect = RootGeometry.GetRenderBoundingRect();
    Root->Paint(Args, RootGeometry, ViewportRect, Elements, 0, FWidgetStyle(), true);
    // The order matters: the old frame moves to the spare slot before the new one takes its place.
    // The new grid must be in place before the hover update below, which tests against it.
    SpareFrameElements = MoveTemp(LastFrameElements);
    LastFrameElements = MoveTemp(Elements);
    SpareHitTestGrid = MoveTemp(LastHitTestGrid);
    LastHitTestGrid = MoveTemp(Grid);
    // Widgets moved under a still cursor.
    ZE_UpdateHover();
    ZE_ValidateFocus();
}

// Lays out and paints one widget tree on its own, outside the viewport and without ticking it.
// LocalSize is in unscaled units, so 100 by 50 at scale 2 covers 200 by 100. Hits go to the
// caller's grid, if one is given, and the application's own last frame is left alone.
int32 FSlateApplication::ZE_PaintWidget(const TSharedRef<SWidget>& Widget, const FVector2D& LocalSize, FSlateWindowElementList& OutElements,
                                        int32 LayerId, float Scale, ZE::FHitTestGrid* OutHitTestGrid) const
{
    const FGeometry Root = FGeometry::MakeRoot(LocalSize, FSlateLayoutTransform(Scale));
    const FArrangedWidget Arranged = Root.MakeChild(Widget, FVector2D::ZeroVector, LocalSize);
    Widget->SlatePrepass(1.f);
    // Writes the cached geometry of the widget and its subtree, replacing what an earlier layout
    // stored there.
    ArrangeRecursive(Widget, Arranged.Geometry);
    FPaintArgs Args(FPlatformTime::Seconds(), LastDeltaTime);
    Args.ZE_HitTestGrid = OutHitTestGrid;
    return Widget->Paint(Args, Arranged.Geometry, Root.GetRenderBoundingRect(), OutElements, LayerId, FWidgetStyle(), true);
}

// The counterpart to ZE_PaintWidget that ticks and does not paint. Ticks run after the layout and
// may outdate it; ZE_PaintWidget lays the tree out again before drawing.
void FSlateApplication::ZE_LayoutAndTick(const TSharedRef<SWidget>& Widget, const FVector2D& LocalSize, float Scale, float DeltaSeconds)
{
    const FGeometry Root = FGeometry::MakeRoot(LocalSize, FSlateLayoutTransform(Scale));
    const FArrangedWidget Arranged = Root.MakeChild(Widget, FVector2D::ZeroVector, LocalSize);
    Widget->SlatePrepass(1.f);
    ArrangeRecursive(Widget, Arranged.Geometry);
    TickRecursive(Widget, FPlatformTime::Seconds(), DeltaSeconds);
}

// Installs a frame made elsewhere as the last one, so hit tests use its grid until the next UI
// step. Both arguments are moved from, and hover is not updated here.
void FSlateApplication::ZE_SetLastFrame(FSlateWindowElementList&& Elements, ZE::FHitTestGrid&& Grid)
{
    LastFrameElements = MoveTemp(Elements);
    LastHitTestGrid = MoveTemp(Grid);
}
