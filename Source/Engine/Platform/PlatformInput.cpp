/*
 * Translates SDL events into injector calls and sends the engine's force-feedback output back to
 * the pads. HandleEvent is the way in: keys and mouse buttons are looked up in tables, while pad
 * events are first matched by SDL instance id to an entry in Gamepads, whose controller id then
 * goes with the injected key or axis. Device events add and remove those entries, and a pad is put
 * back to rest before it is closed. UpdateRumble runs the other way, from the force-feedback
 * records to the motors.
 */
#include "Platform/PlatformInput.h"

#include "Audio/ForceFeedback.h"
#include "Core/MathUtility.h"
#include "Input/InputInjection.h"

#include <SDL.h>

namespace ZE
{
namespace
{
// Pairs a key code with the address of the engine's key. Holding addresses lets the table be built
// during static initialisation without reading the EKeys objects.
struct FKeycodeKey
{
    SDL_Keycode Keycode;
    const FKey* Key;
};

// Keys other than letters and digits, by the code SDL gives them.
const FKeycodeKey NamedKeys[] = {
    {SDLK_BACKSPACE, &EKeys::BackSpace},
    {SDLK_TAB, &EKeys::Tab},
    {SDLK_RETURN, &EKeys::Enter},
    {SDLK_KP_ENTER, &EKeys::Enter},
    {SDLK_PAUSE, &EKeys::Pause},
    {SDLK_CAPSLOCK, &EKeys::CapsLock},
    {SDLK_ESCAPE, &EKeys::Escape},
    {SDLK_SPACE, &EKeys::SpaceBar},
    {SDLK_PAGEUP, &EKeys::PageUp},
    {SDLK_PAGEDOWN, &EKeys::PageDown},
    {SDLK_END, &EKeys::End},
    {SDLK_HOME, &EKeys::Home},
    {SDLK_LEFT, &EKeys::Left},
    {SDLK_UP, &EKeys::Up},
    {SDLK_RIGHT, &EKeys::Right},
    {SDLK_DOWN, &EKeys::Down},
    {SDLK_INSERT, &EKeys::Insert},
    {SDLK_DELETE, &EKeys::Delete},
    {SDLK_KP_0, &EKeys::NumPadZero},
    {SDLK_KP_1, &EKeys::NumPadOne},
    {SDLK_KP_2, &EKeys::NumPadTwo},
    {SDLK_KP_3, &EKeys::NumPadThree},
    {SDLK_KP_4, &EKeys::NumPadFour},
    {SDLK_KP_5, &EKeys::NumPadFive},
    {SDLK_KP_6, &EKeys::NumPadSix},
    {SDLK_KP_7, &EKeys::NumPadSeven},
    {SDLK_KP_8, &EKeys::NumPadEight},
    {SDLK_KP_9, &EKeys::NumPadNine},
    {SDLK_KP_MULTIPLY, &EKeys::Multiply},
    {SDLK_KP_PLUS, &EKeys::Add},
    {SDLK_KP_MINUS, &EKeys::Subtract},
    {SDLK_KP_PERIOD, &EKeys::Decimal},
    {SDLK_KP_DIVIDE, &EKeys::Divide},
    {SDLK_F1, &EKeys::F1},
    {SDLK_F2, &EKeys::F2},
    {SDLK_F3, &EKeys::F3},
    {SDLK_F4, &EKeys::F4},
    {SDLK_F5, &EKeys::F5},
    {SDLK_F6, &EKeys::F6},
    {SDLK_F7, &EKeys::F7},
    {SDLK_F8, &EKeys::F8},
    {SDLK_F9, &EKeys::F9},
    {SDLK_F10, &EKeys::F10},
    {SDLK_F11, &EKeys::F11},
    {SDLK_F12, &EKeys::F12},
    {SDLK_NUMLOCKCLEAR, &EKeys::NumLock},
    {SDLK_SCROLLLOCK, &EKeys::ScrollLock},
    {SDLK_LSHIFT, &EKeys::LeftShift},
    {SDLK_RSHIFT, &EKeys::RightShift},
    {SDLK_LCTRL, &EKeys::LeftControl},
    {SDLK_RCTRL, &EKeys::RightControl},
    {SDLK_LALT, &EKeys::LeftAlt},
    {SDLK_RALT, &EKeys::RightAlt},
    {SDLK_LGUI, &EKeys::LeftCommand},
    {SDLK_RGUI, &EKeys::RightCommand},
    {SDLK_SEMICOLON, &EKeys::Semicolon},
    {SDLK_EQUALS, &EKeys::Equals},
    {SDLK_COMMA, &EKeys::Comma},
    {SDLK_UNDERSCORE, &EKeys::Underscore},
    {SDLK_MINUS, &EKeys::Hyphen},
    {SDLK_PERIOD, &EKeys::Period},
    {SDLK_SLASH, &EKeys::Slash},
    {SDLK_BACKQUOTE, &EKeys::Tilde},
    {SDLK_LEFTBRACKET, &EKeys::LeftBracket},
    {SDLK_BACKSLASH, &EKeys::Backslash},
    {SDLK_RIGHTBRACKET, &EKeys::RightBracket},
    {SDLK_QUOTE, &EKeys::Apostrophe},
};

// Indexed by distance from SDLK_a, so the order must stay alphabetical: SDLK_c is 2 past SDLK_a
// and gives C.
const FKey* const Letters[] = {&EKeys::A, &EKeys::B, &EKeys::C, &EKeys::D, &EKeys::E, &EKeys::F, &EKeys::G, &EKeys::H, &EKeys::I,
                               &EKeys::J, &EKeys::K, &EKeys::L, &EKeys::M, &EKeys::N, &EKeys::O, &EKeys::P, &EKeys::Q, &EKeys::R,
                               &EKeys::S, &EKeys::T, &EKeys::U, &EKeys::V, &EKeys::W, &EKeys::X, &EKeys::Y, &EKeys::Z};
// Indexed by distance from SDLK_0, so Zero has to come first.
const FKey* const Digits[] = {&EKeys::Zero, &EKeys::One, &EKeys::Two,   &EKeys::Three, &EKeys::Four,
                              &EKeys::Five, &EKeys::Six, &EKeys::Seven, &EKeys::Eight, &EKeys::Nine};

// SDL's game-controller buttons, in its enum's order, as the engine names them.
const FKey* const ButtonKeys[SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1] = {
    &EKeys::Gamepad_FaceButton_Bottom, // A
    &EKeys::Gamepad_FaceButton_Right,  // B
    &EKeys::Gamepad_FaceButton_Left,   // X
    &EKeys::Gamepad_FaceButton_Top,    // Y
    &EKeys::Gamepad_Special_Left,      // Back
    nullptr,                           // Guide: the system's own
    &EKeys::Gamepad_Special_Right,     // Start
    &EKeys::Gamepad_LeftThumbstick,
    &EKeys::Gamepad_RightThumbstick,
    &EKeys::Gamepad_LeftShoulder,
    &EKeys::Gamepad_RightShoulder,
    &EKeys::Gamepad_DPad_Up,
    &EKeys::Gamepad_DPad_Down,
    &EKeys::Gamepad_DPad_Left,
    &EKeys::Gamepad_DPad_Right,
};

// A trigger pulled past half way is also the trigger button, as the stick directions are keys.
constexpr float TriggerButtonThreshold = 0.5f;
// SDL rumble stops by itself after this long, so a pad never buzzes on after the game stops.
constexpr uint32 RumbleRefreshMs = 250;

// An int16 reaches one further below zero than above: -32768 / 32767 is just under -1, and the
// clamp brings it back to -1.
float ToUnit(int16 RawValue)
{
    return FMath::Clamp(float(RawValue) / 32767.f, -1.f, 1.f);
}

// Scales [0, 1] to SDL's 16-bit motor range, rounding to nearest: 0.5 gives 32767.5 + 0.5 = 32768.
// The clamp comes first because a strength above 1 would not fit in a uint16; exactly 1 gives
// 65535.5, which truncates to 65535.
uint16 ToMotor(float Strength)
{
    return uint16(FMath::Clamp(Strength, 0.f, 1.f) * 65535.f + 0.5f);
}

void SendButton(const FKey& Key, bool bDown, int32 ControllerId)
{
    if (bDown)
    {
        FInputInjector::KeyDown(Key, ControllerId);
    }
    else
    {
        FInputInjector::KeyUp(Key, ControllerId);
    }
}

// Null for a button the engine has no key for; HandleEvent then consumes the event without
// injecting anything.
const FKey* MouseButtonKey(uint8 Button)
{
    switch (Button)
    {
    case SDL_BUTTON_LEFT:
        return &EKeys::LeftMouseButton;
    case SDL_BUTTON_RIGHT:
        return &EKeys::RightMouseButton;
    case SDL_BUTTON_MIDDLE:
        return &EKeys::MiddleMouseButton;
    case SDL_BUTTON_X1:
        return &EKeys::ThumbMouseButton;
    case SDL_BUTTON_X2:
        return &EKeys::ThumbMouseButton2;
    default:
        return nullptr;
    }
}
} // namespace

// Letters and digits are found by arithmetic, everything else by a linear search of NamedKeys. The
// code is SDL's layout-dependent key code, not the physical scancode, so the same physical key can
// give different engine keys on different layouts.
FKey FPlatformInput::KeyForKeycode(int32 Keycode)
{
    // Works because SDL's letter codes are the consecutive ASCII values of the lower-case letters,
    // with or without Shift held.
    if (Keycode >= SDLK_a && Keycode <= SDLK_z)
    {
        return *Letters[Keycode - SDLK_a];
    }
    if (Keycode >= SDLK_0 && Keycode <= SDLK_9)
    {
        return *Digits[Keycode - SDLK_0];
    }
    for (const FKeycodeKey& Named : NamedKeys)
    {
        if (Named.Keycode == Keycode)
        {
            return *Named.Key;
        }
    }
    return EKeys::Invalid;
}

void FPlatformInput::Start()
{
    // SDL numbers the devices present from 0. These are device indices, which shift as devices
    // come and go, and not the instance ids that Gamepads is searched by.
    for (int32 Index = 0; Index < SDL_NumJoysticks(); ++Index)
    {
        OpenGamepad(Index);
    }
}

void FPlatformInput::Stop()
{
    // CloseGamepad removes the entry it is given, so the array shrinks by one each pass. Taking
    // the last one means no other entry has to move.
    while (!Gamepads.IsEmpty())
    {
        CloseGamepad(Gamepads.Last().InstanceId);
    }
}

// True means the event was of an input type, even if nothing was injected for it, such as a key
// without an engine equivalent or an event from a pad that is not open.
bool FPlatformInput::HandleEvent(const SDL_Event& Event)
{
    switch (Event.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        const FKey Key = KeyForKeycode(Event.key.keysym.sym);
        if (Key.IsValid() && Event.type == SDL_KEYDOWN)
        {
            // The keyboard belongs to controller 0. The system's auto-repeat arrives as further
            // key-down events, so the flag is passed on to tell them from a first press.
            FInputInjector::KeyDown(Key, 0, Event.key.repeat != 0);
        }
        else if (Key.IsValid())
        {
            FInputInjector::KeyUp(Key);
        }
        return true;
    }
    case SDL_MOUSEMOTION:
        FInputInjector::MouseMoveTo(FVector2D(Event.motion.x, Event.motion.y));
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (const FKey* Button = MouseButtonKey(Event.button.button))
        {
            SendButton(*Button, Event.type == SDL_MOUSEBUTTONDOWN, 0);
        }
        return true;
    case SDL_MOUSEWHEEL:
        // A purely horizontal scroll has y at 0 and sends nothing.
        if (Event.wheel.y != 0)
        {
            // With flipped (natural) scrolling SDL reports the opposite sign, so a y of 1 becomes
            // -1 notch here.
            const float Notches = float(Event.wheel.y) * (Event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f);
            FInputInjector::MouseWheel(Notches);
        }
        return true;
    case SDL_CONTROLLERDEVICEADDED:
        // For this event SDL puts a device index in which; for the removal below, and for axis and
        // button events, the same field holds the instance id. The two must not be swapped.
        OpenGamepad(Event.cdevice.which);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        CloseGamepad(Event.cdevice.which);
        return true;
    case SDL_CONTROLLERAXISMOTION:
        if (FPlatformGamepad* Gamepad = FindGamepad(Event.caxis.which))
        {
            HandleAxis(*Gamepad, Event.caxis.axis, Event.caxis.value);
        }
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (const FPlatformGamepad* Gamepad = FindGamepad(Event.cbutton.which))
        {
            HandleButton(*Gamepad, Event.cbutton.button, Event.type == SDL_CONTROLLERBUTTONDOWN);
        }
        return true;
    default:
        return false;
    }
}

// Expected to run steadily while an effect plays: each call replaces the pad's previous rumble and
// starts its 250 ms again, so a longer gap between calls would be felt as a break.
void FPlatformInput::UpdateRumble()
{
    const TArray<FControllerForceFeedback>& Records = FForceFeedback::GetAll();
    for (FPlatformGamepad& Gamepad : Gamepads)
    {
        // Made anew for each pad, so a pad whose controller has no record gets the default output
        // and not the previous pad's.
        FForceFeedbackValues Output;
        for (const FControllerForceFeedback& Record : Records)
        {
            if (Record.ControllerId == Gamepad.ControllerId)
            {
                // The search does not stop here, so if several records carry the same controller
                // id the last one counts.
                Output = Record.Output;
            }
        }
        // The large motors are the low-frequency rumble, the small ones the high.
        Gamepad.LowFrequency = FMath::Max(Output.LeftLarge, Output.RightLarge);
        // Both strengths are stored before the motor check, so GetGamepads shows them for pads
        // without motors too.
        Gamepad.HighFrequency = FMath::Max(Output.LeftSmall, Output.RightSmall);
        if (Gamepad.bHasRumble)
        {
            SDL_GameControllerRumble(Gamepad.Pad, ToMotor(Gamepad.LowFrequency), ToMotor(Gamepad.HighFrequency), RumbleRefreshMs);
        }
    }
}

// Does nothing for a plain joystick without a controller mapping, a pad already open, or one SDL
// fails to open. Only a successful open adds an entry, so the Pad of an entry in Gamepads is not
// null.
void FPlatformInput::OpenGamepad(int32 DeviceIndex)
{
    if (!SDL_IsGameController(DeviceIndex))
    {
        return;
    }
    const int32 InstanceId = SDL_JoystickGetDeviceInstanceID(DeviceIndex);
    // Pads plugged in before Start also announce themselves: open each once.
    if (FindGamepad(InstanceId))
    {
        return;
    }
    SDL_GameController* Pad = SDL_GameControllerOpen(DeviceIndex);
    if (!Pad)
    {
        return;
    }
    // Chosen before the entry is added: a defaulted entry already has ControllerId 0 and would
    // make that id look taken.
    const int32 ControllerId = LowestFreeControllerId();
    FPlatformGamepad& Gamepad = Gamepads.AddDefaulted_GetRef();
    Gamepad.Pad = Pad;
    Gamepad.InstanceId = InstanceId;
    Gamepad.ControllerId = ControllerId;
    Gamepad.bHasRumble = SDL_GameControllerHasRumble(Pad) == SDL_TRUE;
}

// An unknown id is ignored, which covers the removal of a device that was never opened as a
// gamepad. The release has to come first, since it needs both the open SDL handle, to stop the
// motors, and the entry's controller id, to let go of its keys.
void FPlatformInput::CloseGamepad(int32 InstanceId)
{
    const int32 Index = Gamepads.IndexOfByPredicate([InstanceId](const FPlatformGamepad& Pad) { return Pad.InstanceId == InstanceId; });
    if (Index == INDEX_NONE)
    {
        return;
    }
    ReleaseGamepad(Gamepads[Index]);
    SDL_GameControllerClose(Gamepads[Index].Pad);
    Gamepads.RemoveAt(Index);
}

// The pointer leads into the Gamepads array, so it holds only until a pad is added or removed.
// Null when no open pad has this id.
FPlatformGamepad* FPlatformInput::FindGamepad(int32 InstanceId)
{
    return Gamepads.FindByPredicate([InstanceId](const FPlatformGamepad& Pad) { return Pad.InstanceId == InstanceId; });
}

// Counts up from 0 until no open pad holds the number. With ids 0 and 2 in use it returns 1, so a
// pad plugged in later fills the gap another one left.
int32 FPlatformInput::LowestFreeControllerId() const
{
    int32 Id = 0;
    while (Gamepads.ContainsByPredicate([Id](const FPlatformGamepad& Pad) { return Pad.ControllerId == Id; }))
    {
        ++Id;
    }
    return Id;
}

// Sticks pass straight through as axes; a trigger sends its axis value and, when it crosses the
// threshold, a button press or release as well. ReleaseGamepad also calls this with 0 to centre
// everything.
void FPlatformInput::HandleAxis(FPlatformGamepad& Gamepad, uint8 Axis, int16 RawValue)
{
    const int32 Id = Gamepad.ControllerId;
    switch (Axis)
    {
    case SDL_CONTROLLER_AXIS_LEFTX:
        FInputInjector::SetAxis(EKeys::Gamepad_LeftX, ToUnit(RawValue), Id);
        break;
    case SDL_CONTROLLER_AXIS_LEFTY:
        // SDL's sticks read down as positive; the engine's read up.
        FInputInjector::SetAxis(EKeys::Gamepad_LeftY, -ToUnit(RawValue), Id);
        break;
    case SDL_CONTROLLER_AXIS_RIGHTX:
        FInputInjector::SetAxis(EKeys::Gamepad_RightX, ToUnit(RawValue), Id);
        break;
    case SDL_CONTROLLER_AXIS_RIGHTY:
        FInputInjector::SetAxis(EKeys::Gamepad_RightY, -ToUnit(RawValue), Id);
        break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
    {
        const bool bLeft = Axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT;
        // A trigger has no negative half, so anything below 0 counts as at rest.
        const float Value = FMath::Max(ToUnit(RawValue), 0.f);
        FInputInjector::SetAxis(bLeft ? EKeys::Gamepad_LeftTriggerAxis : EKeys::Gamepad_RightTriggerAxis, Value, Id);
        bool& bDown = bLeft ? Gamepad.bLeftTriggerDown : Gamepad.bRightTriggerDown;
        // Sends a button event only on a change of state. A raw 20000 is about 0.61 and presses
        // the button, 25000 after it sends nothing more, and 10000, about 0.31, releases it.
        if (bDown != (Value >= TriggerButtonThreshold))
        {
            bDown = !bDown;
            SendButton(bLeft ? EKeys::Gamepad_LeftTrigger : EKeys::Gamepad_RightTrigger, bDown, Id);
        }
        break;
    }
    default:
        break;
    }
}

void FPlatformInput::HandleButton(const FPlatformGamepad& Gamepad, uint8 Button, bool bDown)
{
    // The bounds check drops buttons SDL lists after the D-pad, and the null check drops Guide.
    if (Button < UE_ARRAY_COUNT(ButtonKeys) && ButtonKeys[Button])
    {
        SendButton(*ButtonKeys[Button], bDown, Gamepad.ControllerId);
    }
}

void FPlatformInput::ReleaseGamepad(FPlatformGamepad& Gamepad)
{
    for (uint8 Axis = 0; Axis < SDL_CONTROLLER_AXIS_MAX; ++Axis)
    {
        // Goes through HandleAxis so that a trigger held as a button is released too; the trigger
        // buttons are not in ButtonKeys, so the loop below would miss them.
        HandleAxis(Gamepad, Axis, 0);
    }
    for (const FKey* Key : ButtonKeys)
    {
        // The pad entry does not record its held buttons, so the injector is asked, and only keys
        // that are down get a key-up.
        if (Key && FInputInjector::IsKeyDown(*Key, Gamepad.ControllerId))
        {
            FInputInjector::KeyUp(*Key, Gamepad.ControllerId);
        }
    }
    if (Gamepad.bHasRumble)
    {
        // Zero strength stops the motors now instead of letting the last refresh run out.
        SDL_GameControllerRumble(Gamepad.Pad, 0, 0, 0);
    }
}
} // namespace ZE
