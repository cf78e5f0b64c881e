// Plugs the UI into the engine loop: boot and shutdown, the frame's UI step, level travel
// (viewport widgets go; the movie player waits after the new level loads), input routing
// (widgets see every event before game input) and the controllers' input modes (focus).
#include "GameFramework/CoreUObjectDelegates.h"
#include "GameFramework/Engine.h"
#include "GameFramework/EngineLoop.h"
#include "GameFramework/GameInstance.h"
#include "GameFramework/LocalPlayer.h"
#include "GameFramework/PlayerController.h"
#include "Input/InputInjection.h"
#include "UI/GameViewportClient.h"
#include "UI/MoviePlayer.h"
#include "UI/SlateApplication.h"
#include "UI/UITestHooks.h"
#include "UI/Widget.h"
#include "UObject/UObjectGlobals.h"

namespace ZE
{
namespace
{
// Read only in Startup, so a change takes effect at the next boot and leaves a running UI as it
// is.
bool GUIEnabledAtBoot = true;
// Kept so that Shutdown can remove exactly the handler Startup added.
FDelegateHandle GPostLoadMapHandle;

// Turns an injected event into the matching Slate event and returns the application's answer.
// False also covers a missing application and events with no UI counterpart.
bool RouteToUI(const FInjectedInputEvent& Event)
{
    if (!FSlateApplication::IsInitialized())
    {
        return false;
    }
    FSlateApplication& App = FSlateApplication::Get();
    const FModifierKeysState Modifiers(Event.bShift, Event.bCtrl, Event.bAlt, Event.bCmd);
    switch (Event.Kind)
    {
    case EInjectedInputKind::Key:
    {
        if (Event.Key.IsMouseButton())
        {
            // Starts from the application's position so that the cursor holds a usable value even
            // if the injector writes none.
            FVector2D Cursor = App.GetCursorPos();
            FInputInjector::GetCursorPosition(Cursor);
            TSet<FKey> Pressed;
            // Current and last position are the same, so a click carries no movement.
            const FPointerEvent Pointer(Cursor, Cursor, Pressed, Event.Key, 0.f, Modifiers, 0);
            if (Event.Event == IE_Pressed)
            {
                return App.ProcessMouseButtonDownEvent(nullptr, Pointer);
            }
            if (Event.Event == IE_Released)
            {
                return App.ProcessMouseButtonUpEvent(Pointer);
            }
            return false;
        }
        // The wheel reaches widgets through the MouseWheel case below; its key form is not sent to
        // them.
        if (Event.Key == EKeys::MouseScrollUp || Event.Key == EKeys::MouseScrollDown)
        {
            return false;
        }
        // A held key arrives as a key down with the repeat flag set, so widgets can tell it from a
        // first press.
        const FKeyEvent KeyEvent(Event.Key, Modifiers, uint32(Event.ControllerId), Event.Event == IE_Repeat);
        if (Event.Event == IE_Pressed || Event.Event == IE_Repeat)
        {
            return App.ProcessKeyDownEvent(KeyEvent);
        }
        if (Event.Event == IE_Released)
        {
            return App.ProcessKeyUpEvent(KeyEvent);
        }
        return false;
    }
    case EInjectedInputKind::Axis:
        return App.ProcessAnalogInputEvent(
            FAnalogInputEvent(Event.Key, Modifiers, uint32(Event.ControllerId), false, 0, 0, Event.AxisValue));
    case EInjectedInputKind::MouseMove:
    {
        TSet<FKey> Pressed;
        // The last position is worked back from the delta: at (110, 50) with a delta of (10, 0) it
        // is (100, 50).
        return App.ProcessMouseMoveEvent(FPointerEvent(Event.Position, Event.Position - Event.Delta, Pressed, FKey(), 0.f, Modifiers, 0));
    }
    case EInjectedInputKind::MouseWheel:
    {
        FVector2D Cursor = App.GetCursorPos();
        FInputInjector::GetCursorPosition(Cursor);
        TSet<FKey> Pressed;
        return App.ProcessMouseWheelOrGestureEvent(FPointerEvent(Cursor, Cursor, Pressed, FKey(), Event.AxisValue, Modifiers, 0));
    }
    default:
        return false;
    }
}

// Moves focus to suit a controller's new input mode. GameOnly goes straight to the viewport; other
// modes try the Slate widget, then the UWidget, then fall back to the viewport.
void OnInputModeChanged(APlayerController& Controller)
{
    if (!FSlateApplication::IsInitialized())
    {
        return;
    }
    const FInputModeState& Mode = Controller.ZE_GetInputMode();
    if (Mode.Kind == EInputModeKind::GameOnly)
    {
        FSlateApplication::Get().SetAllUserFocusToGameViewport();
        return;
    }
    // Both references are weak, so a widget destroyed since the mode was set counts as none.
    TSharedPtr<SWidget> ToFocus = Mode.SlateWidgetToFocus.Pin();
    if (!ToFocus)
    {
        if (UWidget* Widget = Mode.WidgetToFocus.Get())
        {
            // TakeWidget yields the UWidget's Slate widget, building it if it does not exist yet.
            ToFocus = Widget->TakeWidget();
        }
    }
    if (ToFocus)
    {
        FSlateApplication::Get().SetKeyboardFocus(ToFocus, EFocusCause::SetDirectly);
    }
    else
    {
        FSlateApplication::Get().SetAllUserFocusToGameViewport();
    }
}

void OnApplicationActivationChanged(bool bActive)
{
    if (FSlateApplication::IsInitialized())
    {
        FSlateApplication::Get().OnApplicationActivationStateChanged(bActive);
    }
}

// Installs the routing hooks, then brings up the application, the viewport and the movie player,
// in that order.
void Startup()
{
    // Each boot: a test may have put its own hooks in for the previous run.
    FInputRoutingHooks::UIEvent = &RouteToUI;
    FInputRoutingHooks::ApplicationActivationChanged = &OnApplicationActivationChanged;
    APlayerController::ZE_InputModeChangedHook = &OnInputModeChanged;
    // The hooks above stay installed without a UI; they test for the application themselves and
    // then do nothing.
    if (!GUIEnabledAtBoot || !GEngine)
    {
        return;
    }
    FSlateApplication::ZE_Initialize();
    UGameViewportClient* Viewport = NewObject<UGameViewportClient>(GEngine, FName(TEXT("GameViewportClient")));
    GEngine->GameViewport = Viewport;
    // Points the world contexts and local players that already exist at the new viewport; players
    // added later are not covered by this loop.
    for (FWorldContext& Context : GEngine->GetWorldContexts())
    {
        Context.GameViewport = Viewport;
        if (UGameInstance* GameInstance = Context.OwningGameInstance.Get())
        {
            for (ULocalPlayer* Player : GameInstance->GetLocalPlayers())
            {
                if (Player)
                {
                    Player->ViewportClient = Viewport;
                }
            }
        }
    }
    FMoviePlayerHooks::Initialize();
    // After the new level's BeginPlay: the load is done, the loading screen waits its minimum time.
    GPostLoadMapHandle = FCoreUObjectDelegates::PostLoadMapWithWorld.AddLambda(
        [](UWorld*)
        {
            if (IGameMoviePlayer* MoviePlayer = GetMoviePlayer(); MoviePlayer && MoviePlayer->LoadingScreenIsPrepared())
            {
                MoviePlayer->WaitForMovieToFinish();
            }
        });
}

// Undoes Startup, and returns at once when that boot created no application, since there is then
// nothing to take down.
void Shutdown()
{
    if (!FSlateApplication::IsInitialized())
    {
        return;
    }
    // Removed first, so that a later map load cannot call into a movie player that has been shut
    // down.
    FCoreUObjectDelegates::PostLoadMapWithWorld.Remove(GPostLoadMapHandle);
    GPostLoadMapHandle.Reset();
    if (GEngine && GEngine->GameViewport)
    {
        // Widgets leave while the Slate application still exists; it goes last.
        GEngine->GameViewport->RemoveAllViewportWidgets();
        for (FWorldContext& Context : GEngine->GetWorldContexts())
        {
            Context.GameViewport = nullptr;
        }
        GEngine->GameViewport = nullptr;
    }
    FMoviePlayerHooks::Shutdown();
    FSlateApplication::ZE_Shutdown();
}

// Initialising this constant runs the lambda during static initialisation, which registers the
// hooks before the engine loop starts; the value itself carries nothing.
const int32 GRegistered = []
{
    FEngineLoopHooks::AddStartupHook([] { Startup(); });
    FEngineLoopHooks::AddShutdownHook([] { Shutdown(); });
    FEngineLoopHooks::AddFrameHook(EFrameStep::UI,
                                   [](float DeltaSeconds)
                                   {
                                       // The frame hook stays registered when the UI is disabled
                                       // or already shut down, so each frame has to check.
                                       if (FSlateApplication::IsInitialized())
                                       {
                                           FSlateApplication::Get().ZE_TickAndPaint(DeltaSeconds);
                                       }
                                   });
    FEngineLoopHooks::AddLevelTransitionHook(
        [](UWorld&)
        {
            // There is no viewport when the UI was disabled at boot, and travel then has no
            // widgets to remove.
            if (GEngine && GEngine->GameViewport)
            {
                GEngine->GameViewport->RemoveAllViewportWidgets();
            }
        });
    return 0;
}();
} // namespace

void FUITestHooks::SetUIEnabledAtBoot(bool bEnabled)
{
    // Must be called before Startup runs to affect that boot.
    GUIEnabledAtBoot = bEnabled;
}

bool FUITestHooks::IsUIEnabledAtBoot()
{
    return GUIEnabledAtBoot;
}
} // namespace ZE
