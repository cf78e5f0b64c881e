// The devices, for tests and the program: keys, sticks, the mouse and application activation are
// injected here, queued, and routed at frame step 2 — first to the UI (when it has a hook in),
// then to the local player with the event's controller id (keyboard and mouse: id 0), unless
// that player's input mode is UI only. The device state (what is held) is readable at once.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Vector2D.h"
#include "Input/Keys.h"

class APlayerController;
class UPlayerInput;

namespace ZE
{
struct FInputModeState;

enum class EInjectedInputKind : uint8
{
    // A key or button: Event is IE_Pressed, IE_Released or IE_Repeat.
    Key,
    // A stick or trigger value (absolute).
    Axis,
    // The cursor moved: Delta and Position.
    MouseMove,
    // The wheel turned by AxisValue notches.
    MouseWheel,
    // The application gained (bActive) or lost activation.
    ApplicationActivation,
};

struct FInjectedInputEvent
{
    EInjectedInputKind Kind = EInjectedInputKind::Key;
    FKey Key;
    EInputEvent Event = IE_Pressed;
    // The device's controller; keyboard and mouse events are always 0.
    int32 ControllerId = 0;
    float AxisValue = 0.f;
    // The cursor after the event (mouse events), and how far it moved.
    FVector2D Position = FVector2D::ZeroVector;
    FVector2D Delta = FVector2D::ZeroVector;
    // Modifier keys held on the keyboard when the event happened.
    bool bShift = false;
    bool bCtrl = false;
    bool bAlt = false;
    bool bCmd = false;
    bool bActive = true;
};

struct FInputRoutingHooks
{
    // The UI area's: offered every event first; true when a widget handled it, which keeps it
    // from game input.
    static inline bool (*UIEvent)(const FInjectedInputEvent& Event) = nullptr;
    // The UI area's: the application gained or lost activation.
    static inline void (*ApplicationActivationChanged)(bool bActive) = nullptr;
};

class FInputInjector
{
public:
    // A held key pressed again repeats.
    static void KeyDown(const FKey& Key, int32 ControllerId = 0, bool bRepeat = false);
    static void KeyUp(const FKey& Key, int32 ControllerId = 0);
    // Down then up, both in the next frame.
    static void KeyPress(const FKey& Key, int32 ControllerId = 0);
    // The chord's modifiers go down first and up last.
    static void ChordPress(const FInputChord& Chord, int32 ControllerId = 0);

    // A 1-D axis (Gamepad_LeftX, Gamepad_RightTriggerAxis). Sticks crossing half deflection also
    // press and release the matching direction key (Gamepad_LeftStick_Right …).
    static void SetAxis(const FKey& AxisKey, float Value, int32 ControllerId = 0);
    // A 2-D stick (Gamepad_Left2D): both of its axes.
    static void SetAxis2D(const FKey& AxisKey, FVector2D Value, int32 ControllerId = 0);

    static void MouseMove(FVector2D Delta);
    static void MouseMoveTo(FVector2D Position);
    static void MouseButtonDown(const FKey& Button);
    static void MouseButtonUp(const FKey& Button);
    static void MouseClick(const FKey& Button = EKeys::LeftMouseButton);
    // Positive turns up: MouseScrollUp is pressed and released, MouseWheelAxis reads the notches.
    static void MouseWheel(float Delta);
    // Places the cursor without a move event (a window opening under it).
    static void SetCursorPosition(FVector2D Position);

    // Losing activation flushes the held keys of every player whose controller asks for it.
    static void SetApplicationActive(bool bActive);

    // ---- Reading ----
    static bool IsKeyDown(const FKey& Key, int32 ControllerId = 0);
    static float GetAxisValue(const FKey& AxisKey, int32 ControllerId = 0);
    static bool GetCursorPosition(FVector2D& OutPosition);
    static bool IsApplicationActive();
    // The player input and input mode of the local player with that controller id (null: none).
    static UPlayerInput* GetPlayerInput(int32 ControllerId);
    static const FInputModeState* GetInputMode(int32 ControllerId);
    static const TArray<FInjectedInputEvent>& GetQueuedEvents();

    // Frame step 2: every player input begins its frame, then the queue is routed.
    static void RouteQueuedEvents();
    // Forgets the devices and the queue (the fixture's teardown and each new boot).
    static void Reset();
};

// Game input for one event: the local player with the event's controller id, unless its input
// mode is UI only (releases always pass, so no key stays held). The UI area calls this for an
// event it did not handle when it routes events itself.
void RouteInputEventToGame(const FInjectedInputEvent& Event);

// The player input of a controller, made on first use.
UPlayerInput* GetPlayerInput(const APlayerController* Controller);
} // namespace ZE
