/*
 * Keeps a simulated picture of input devices and turns each change to it into queued events that
 * are later played into the game. The injector methods update the shared state from State() at
 * once and append to its queue, so a reader sees a key as held before any player input has heard
 * of it. RouteQueuedEvents then drains the queue: activation changes go to RouteActivation, other
 * events are offered to the UI hook, and those it declines go to RouteInputEventToGame. That
 * function finds the player by controller id and translates the event into InputKey calls. Reset
 * replaces the state as a whole.
 */
#include "Input/InputInjection.h"

#include "Core/Map.h"
#include "Core/Set.h"
#include "GameFramework/Engine.h"
#include "GameFramework/GameInstance.h"
#include "GameFramework/LocalPlayer.h"
#include "GameFramework/PlayerController.h"
#include "Input/PlayerInput.h"

namespace ZE
{
namespace
{
// Down and Axes hold what was injected last, not what has been routed. KeyDown and SetAxis compare
// against them to tell a press from a repeat and to spot a threshold crossing.
struct FDeviceState
{
    TSet<FKey> Down;
    TMap<FKey, float> Axes;
};

struct FInjectorState
{
    // Keyed by controller id. Entry 0 also holds the keyboard and mouse, so it mixes their keys
    // with those of gamepad 0.
    TMap<int32, FDeviceState> Devices;
    TArray<FInjectedInputEvent> Queue;
    FVector2D Cursor = FVector2D::ZeroVector;
    // Stays false until a move or a placement sets the cursor, so a zero Cursor is not mistaken
    // for a real position.
    bool bCursorKnown = false;
    bool bActive = true;
};

FInjectorState& State()
{
    // Built on the first call, so callers that run during static initialisation get a constructed
    // state too.
    static FInjectorState Instance;
    return Instance;
}

// Adds an empty device on first use. The queries use Find instead, so that reading leaves no entry
// behind.
FDeviceState& Device(int32 ControllerId)
{
    return State().Devices.FindOrAdd(ControllerId);
}

// Keyboard and mouse belong to controller 0 whatever the caller says.
int32 DeviceIdFor(const FKey& Key, int32 ControllerId)
{
    return Key.IsGamepadKey() ? ControllerId : 0;
}

// Stamps the event with the modifiers and cursor as they are at the time of the call, not at
// routing. Callers must therefore update Down or Cursor first: a LeftShift press carries bShift
// true, and its release carries false unless RightShift is still held. Gamepad events get the
// keyboard's modifiers too.
FInjectedInputEvent MakeKeyEvent(const FKey& Key, EInputEvent Event, int32 ControllerId)
{
    FInjectedInputEvent E;
    E.Kind = EInjectedInputKind::Key;
    E.Key = Key;
    E.Event = Event;
    E.ControllerId = ControllerId;
    const FDeviceState& Keyboard = Device(0);
    E.bShift = Keyboard.Down.Contains(EKeys::LeftShift) || Keyboard.Down.Contains(EKeys::RightShift);
    E.bCtrl = Keyboard.Down.Contains(EKeys::LeftControl) || Keyboard.Down.Contains(EKeys::RightControl);
    E.bAlt = Keyboard.Down.Contains(EKeys::LeftAlt) || Keyboard.Down.Contains(EKeys::RightAlt);
    E.bCmd = Keyboard.Down.Contains(EKeys::LeftCommand) || Keyboard.Down.Contains(EKeys::RightCommand);
    E.Position = State().Cursor;
    return E;
}

void QueueKey(const FKey& Key, EInputEvent Event, int32 ControllerId)
{
    State().Queue.Add(MakeKeyEvent(Key, Event, ControllerId));
}

// The direction keys a stick axis presses past half deflection: (positive, negative).
bool StickDirectionKeys(const FKey& AxisKey, FKey& OutPositive, FKey& OutNegative)
{
    if (AxisKey == EKeys::Gamepad_LeftX)
    {
        OutPositive = EKeys::Gamepad_LeftStick_Right;
        OutNegative = EKeys::Gamepad_LeftStick_Left;
    }
    else if (AxisKey == EKeys::Gamepad_LeftY)
    {
        OutPositive = EKeys::Gamepad_LeftStick_Up;
        OutNegative = EKeys::Gamepad_LeftStick_Down;
    }
    else if (AxisKey == EKeys::Gamepad_RightX)
    {
        OutPositive = EKeys::Gamepad_RightStick_Right;
        OutNegative = EKeys::Gamepad_RightStick_Left;
    }
    else if (AxisKey == EKeys::Gamepad_RightY)
    {
        OutPositive = EKeys::Gamepad_RightStick_Up;
        OutNegative = EKeys::Gamepad_RightStick_Down;
    }
    else
    {
        return false;
    }
    return true;
}

constexpr float StickKeyThreshold = 0.5f;

// Searches the world contexts in order and returns the first match. A player with the right id but
// no valid controller is passed over, and the search goes on.
APlayerController* FindControllerForId(int32 ControllerId)
{
    if (!GEngine)
    {
        return nullptr;
    }
    for (const FWorldContext& Context : GEngine->GetWorldContexts())
    {
        const UGameInstance* GameInstance = Context.OwningGameInstance;
        if (!GameInstance)
        {
            continue;
        }
        for (const ULocalPlayer* Player : GameInstance->GetLocalPlayers())
        {
            if (Player && Player->GetControllerId() == ControllerId && IsValid(Player->PlayerController.Get()))
            {
                return Player->PlayerController;
            }
        }
    }
    return nullptr;
}

// Collects the controllers into a list first, so RouteActivation does not walk the engine's player
// lists while it flushes. AddUnique keeps a controller reached twice from being flushed twice.
TArray<APlayerController*> AllLocalControllers()
{
    TArray<APlayerController*> Controllers;
    if (!GEngine)
    {
        return Controllers;
    }
    for (const FWorldContext& Context : GEngine->GetWorldContexts())
    {
        if (const UGameInstance* GameInstance = Context.OwningGameInstance)
        {
            for (const ULocalPlayer* Player : GameInstance->GetLocalPlayers())
            {
                if (Player && IsValid(Player->PlayerController.Get()))
                {
                    Controllers.AddUnique(Player->PlayerController);
                }
            }
        }
    }
    return Controllers;
}

// The hook hears of both gain and loss, and before any flush. Only a loss goes on to the
// controllers, each of which decides whether its pressed keys are flushed.
void RouteActivation(bool bActive)
{
    if (FInputRoutingHooks::ApplicationActivationChanged)
    {
        FInputRoutingHooks::ApplicationActivationChanged(bActive);
    }
    if (bActive)
    {
        return;
    }
    for (APlayerController* Controller : AllLocalControllers())
    {
        if (Controller->ShouldFlushKeysWhenViewportFocusChanges())
        {
            if (UPlayerInput* Input = GetPlayerInput(Controller))
            {
                Input->FlushPressedKeys();
            }
        }
    }
}
} // namespace

void FInputInjector::KeyDown(const FKey& Key, int32 ControllerId, bool bRepeat)
{
    if (!Key.IsValid())
    {
        return;
    }
    const int32 Id = DeviceIdFor(Key, ControllerId);
    FDeviceState& Dev = Device(Id);
    const bool bWasDown = Dev.Down.Contains(Key);
    // Must come after bWasDown is read and before the event is built, because MakeKeyEvent reads
    // Down for the modifier flags.
    Dev.Down.Add(Key);
    // The condition groups as (bRepeat || bWasDown). A key that was up but is injected with
    // bRepeat is queued as a repeat, and still counts as held from here on.
    QueueKey(Key, bRepeat || bWasDown ? IE_Repeat : IE_Pressed, Id);
}

void FInputInjector::KeyUp(const FKey& Key, int32 ControllerId)
{
    if (!Key.IsValid())
    {
        return;
    }
    const int32 Id = DeviceIdFor(Key, ControllerId);
    // Remove returns how many entries it took out. Zero means the key was not held, so a stray or
    // second release queues nothing.
    if (Device(Id).Down.Remove(Key) == 0)
    {
        return;
    }
    QueueKey(Key, IE_Released, Id);
}

void FInputInjector::KeyPress(const FKey& Key, int32 ControllerId)
{
    KeyDown(Key, ControllerId);
    KeyUp(Key, ControllerId);
}

// For Shift+Ctrl+S the queue receives LeftShift down, LeftControl down, S down, S up, LeftControl
// up, LeftShift up. Modifiers go to the keyboard on controller 0, while ControllerId matters only
// for a gamepad Chord.Key. A left modifier that was already held is queued as a repeat and is no
// longer held afterwards.
void FInputInjector::ChordPress(const FInputChord& Chord, int32 ControllerId)
{
    const FKey Modifiers[] = {EKeys::LeftShift, EKeys::LeftControl, EKeys::LeftAlt, EKeys::LeftCommand};
    const bool bWanted[] = {Chord.bShift, Chord.bCtrl, Chord.bAlt, Chord.bCmd};
    for (int32 I = 0; I < 4; ++I)
    {
        if (bWanted[I])
        {
            KeyDown(Modifiers[I]);
        }
    }
    KeyPress(Chord.Key, ControllerId);
    for (int32 I = 3; I >= 0; --I)
    {
        if (bWanted[I])
        {
            KeyUp(Modifiers[I]);
        }
    }
}

void FInputInjector::SetAxis(const FKey& AxisKey, float Value, int32 ControllerId)
{
    if (!AxisKey.IsValid())
    {
        return;
    }
    // A 2-D key given a single value is treated as X with Y at zero. SetAxis2D then calls back
    // here once for each component key.
    if (AxisKey.IsAxis2D())
    {
        SetAxis2D(AxisKey, FVector2D(Value, 0.0), ControllerId);
        return;
    }
    const int32 Id = DeviceIdFor(AxisKey, ControllerId);
    float& Stored = Device(Id).Axes.FindOrAdd(AxisKey);
    // Stored is a reference into the map, so the old value has to be copied before it is
    // overwritten. The crossing tests below need both.
    const float Previous = Stored;
    Stored = Value;

    FInjectedInputEvent E;
    E.Kind = EInjectedInputKind::Axis;
    E.Key = AxisKey;
    E.Event = IE_Axis;
    E.ControllerId = Id;
    E.AxisValue = Value;
    // Queued even when the value has not changed, and ahead of the direction keys that follow from
    // it.
    State().Queue.Add(E);

    FKey Positive, Negative;
    if (StickDirectionKeys(AxisKey, Positive, Negative))
    {
        // The threshold is inclusive: 0.5 counts as pressed, 0.49 does not. Only a change of side
        // queues a key, so moving from 0.6 to 0.9 sends the axis event alone.
        const bool bWasPositive = Previous >= StickKeyThreshold;
        const bool bIsPositive = Value >= StickKeyThreshold;
        const bool bWasNegative = Previous <= -StickKeyThreshold;
        const bool bIsNegative = Value <= -StickKeyThreshold;
        // Releases come before presses, so opposite directions are not held together.
        // Gamepad_LeftX going from 0.8 to -0.7 queues the axis event, then Gamepad_LeftStick_Right
        // up, then Gamepad_LeftStick_Left down.
        if (bWasPositive && !bIsPositive)
            KeyUp(Positive, Id);
        if (bWasNegative && !bIsNegative)
            KeyUp(Negative, Id);
        if (!bWasPositive && bIsPositive)
            KeyDown(Positive, Id);
        if (!bWasNegative && bIsNegative)
            KeyDown(Negative, Id);
    }
}

void FInputInjector::SetAxis2D(const FKey& AxisKey, FVector2D Value, int32 ControllerId)
{
    const FKey X = AxisKey.ZE_GetAxisComponentX();
    const FKey Y = AxisKey.ZE_GetAxisComponentY();
    // A key that lacks either component is ignored as a whole, so one half of a stick is not set
    // alone.
    if (!X.IsValid() || !Y.IsValid())
    {
        return;
    }
    SetAxis(X, float(Value.X), ControllerId);
    SetAxis(Y, float(Value.Y), ControllerId);
}

void FInputInjector::MouseMove(FVector2D Delta)
{
    FInjectorState& S = State();
    // The cursor moves before the event is made, so Position holds where it ended up. It is not
    // clamped to any window or screen.
    S.Cursor += Delta;
    S.bCursorKnown = true;
    FInjectedInputEvent E = MakeKeyEvent(FKey(), IE_Axis, 0);
    E.Kind = EInjectedInputKind::MouseMove;
    E.Key = EKeys::Mouse2D;
    E.Delta = Delta;
    E.Position = S.Cursor;
    S.Queue.Add(E);
}

void FInputInjector::MouseMoveTo(FVector2D Position)
{
    FInjectorState& S = State();
    // With no known cursor there is nothing to measure from, so the target becomes the starting
    // point. The first call then queues a move with zero Delta. Later calls send the difference:
    // from (10, 10) to (15, 8) gives (5, -2).
    if (!S.bCursorKnown)
    {
        S.Cursor = Position;
        S.bCursorKnown = true;
    }
    MouseMove(Position - S.Cursor);
}

void FInputInjector::MouseButtonDown(const FKey& Button)
{
    KeyDown(Button);
}

void FInputInjector::MouseButtonUp(const FKey& Button)
{
    KeyUp(Button);
}

void FInputInjector::MouseClick(const FKey& Button)
{
    KeyPress(Button);
}

void FInputInjector::MouseWheel(float Delta)
{
    if (Delta == 0.f)
    {
        return;
    }
    FInjectedInputEvent E = MakeKeyEvent(EKeys::MouseWheelAxis, IE_Axis, 0);
    E.Kind = EInjectedInputKind::MouseWheel;
    E.AxisValue = Delta;
    State().Queue.Add(E);
    // One press and release is queued whatever the size of Delta: 3 sends a wheel event with
    // AxisValue 3 and a single MouseScrollUp pair. QueueKey bypasses Down, so IsKeyDown does not
    // report the notch as held.
    const FKey Notch = Delta > 0.f ? EKeys::MouseScrollUp : EKeys::MouseScrollDown;
    QueueKey(Notch, IE_Pressed, 0);
    QueueKey(Notch, IE_Released, 0);
}

void FInputInjector::SetCursorPosition(FVector2D Position)
{
    State().Cursor = Position;
    State().bCursorKnown = true;
}

void FInputInjector::SetApplicationActive(bool bActive)
{
    FInjectorState& S = State();
    // Only a real change queues an event. IsApplicationActive shows the new value at once, while
    // the hook and the key flush wait for routing.
    if (S.bActive == bActive)
    {
        return;
    }
    S.bActive = bActive;
    FInjectedInputEvent E;
    E.Kind = EInjectedInputKind::ApplicationActivation;
    E.bActive = bActive;
    S.Queue.Add(E);
}

bool FInputInjector::IsKeyDown(const FKey& Key, int32 ControllerId)
{
    const FDeviceState* Dev = State().Devices.Find(DeviceIdFor(Key, ControllerId));
    return Dev && Dev->Down.Contains(Key);
}

float FInputInjector::GetAxisValue(const FKey& AxisKey, int32 ControllerId)
{
    const FDeviceState* Dev = State().Devices.Find(DeviceIdFor(AxisKey, ControllerId));
    const float* Value = Dev ? Dev->Axes.Find(AxisKey) : nullptr;
    return Value ? *Value : 0.f;
}

bool FInputInjector::GetCursorPosition(FVector2D& OutPosition)
{
    if (!State().bCursorKnown)
    {
        return false;
    }
    OutPosition = State().Cursor;
    return true;
}

bool FInputInjector::IsApplicationActive()
{
    return State().bActive;
}

UPlayerInput* FInputInjector::GetPlayerInput(int32 ControllerId)
{
    APlayerController* Controller = FindControllerForId(ControllerId);
    // The ZE:: is needed because this member hides the free function of the same name. That
    // function creates the player input if the controller has none yet.
    return Controller ? ZE::GetPlayerInput(Controller) : nullptr;
}

const FInputModeState* FInputInjector::GetInputMode(int32 ControllerId)
{
    const APlayerController* Controller = FindControllerForId(ControllerId);
    return Controller ? &Controller->ZE_GetInputMode() : nullptr;
}

// This is the live queue, not a copy: later injections grow it and RouteQueuedEvents empties it.
const TArray<FInjectedInputEvent>& FInputInjector::GetQueuedEvents()
{
    return State().Queue;
}

void FInputInjector::RouteQueuedEvents()
{
    // Events queued by handlers of these events wait for the next frame.
    TArray<FInjectedInputEvent> Events = MoveTemp(State().Queue);
    State().Queue.Reset();
    for (const FInjectedInputEvent& Event : Events)
    {
        // Activation concerns the whole application, so it is neither offered to UIEvent nor
        // matched to a player.
        if (Event.Kind == EInjectedInputKind::ApplicationActivation)
        {
            RouteActivation(Event.bActive);
            continue;
        }
        if (FInputRoutingHooks::UIEvent && FInputRoutingHooks::UIEvent(Event))
        {
            continue;
        }
        RouteInputEventToGame(Event);
    }
    // Runs once the whole queue has been handed out, and for every player input, including those
    // that received no event.
    for (UPlayerInput* Input : UPlayerInput::ZE_GetAll())
    {
        Input->ZE_BeginFrame();
    }
}

void FInputInjector::Reset()
{
    // Held keys are forgotten without release events, pending events are dropped, the cursor
    // becomes unknown and the application counts as active again.
    State() = FInjectorState();
}

void RouteInputEventToGame(const FInjectedInputEvent& Event)
{
    const bool bGamepad = Event.Key.IsGamepadKey();
    APlayerController* Controller = FindControllerForId(bGamepad ? Event.ControllerId : 0);
    UPlayerInput* Input = Controller ? GetPlayerInput(Controller) : nullptr;
    if (!Input)
    {
        return;
    }
    // A released key or an axis back at zero must get through in UI-only mode, or a key or stick
    // held when the mode changed would stay on in the game. Presses, repeats, non-zero axis
    // values, mouse moves and wheel turns are stopped.
    const bool bLetsGo = (Event.Kind == EInjectedInputKind::Key && Event.Event == IE_Released) ||
                         (Event.Kind == EInjectedInputKind::Axis && Event.AxisValue == 0.f);
    if (Controller->ZE_GetInputMode().Kind == EInputModeKind::UIOnly && !bLetsGo)
    {
        return;
    }
    switch (Event.Kind)
    {
    case EInjectedInputKind::Key:
    {
        FInputKeyParams Params(Event.Key, Event.Event, 1.0, bGamepad);
        // Passes on the modifiers captured at injection, since the keyboard state may have changed
        // by the time the event is routed.
        Params.ZE_bHasModifiers = true;
        Params.ZE_bShift = Event.bShift;
        Params.ZE_bCtrl = Event.bCtrl;
        Params.ZE_bAlt = Event.bAlt;
        Params.ZE_bCmd = Event.bCmd;
        Input->InputKey(Params);
        break;
    }
    case EInjectedInputKind::Axis:
        Input->InputKey(FInputKeyParams(Event.Key, FVector(Event.AxisValue, 0.0, 0.0), 1.f / 60.f, 1, bGamepad));
        break;
    case EInjectedInputKind::MouseMove:
        // Screen Y grows downwards; the mouse axis grows upwards.
        Input->InputKey(FInputKeyParams(EKeys::MouseX, FVector(Event.Delta.X, 0.0, 0.0), 1.f / 60.f, 1));
        Input->InputKey(FInputKeyParams(EKeys::MouseY, FVector(-Event.Delta.Y, 0.0, 0.0), 1.f / 60.f, 1));
        break;
    case EInjectedInputKind::MouseWheel:
        Input->InputKey(FInputKeyParams(EKeys::MouseWheelAxis, FVector(Event.AxisValue, 0.0, 0.0), 1.f / 60.f, 1));
        break;
    case EInjectedInputKind::ApplicationActivation:
        break;
    }
}
} // namespace ZE
