// The desktop's devices read through SDL: keyboard, mouse and game controllers become the same
// injector events a test or an -Input script sends (ZE::FInputInjector), so the game cannot tell
// them apart. The platform's event step (frame step 2, before routing) calls Pump; the audio and
// force-feedback step calls UpdateRumble after the rumble records have counted down. Gamepads
// come and go at any time: each open one holds the lowest free controller id, which is the local
// player the engine routes its keys to.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Input/Keys.h"

union SDL_Event;
struct _SDL_GameController;

namespace ZE
{
struct FPlatformGamepad
{
    _SDL_GameController* Pad = nullptr;
    // SDL's joystick instance id, which its events carry.
    int32 InstanceId = -1;
    int32 ControllerId = 0;
    bool bHasRumble = false;
    // The motor strengths last sent, in [0, 1].
    float LowFrequency = 0.f;
    float HighFrequency = 0.f;
    // Triggers pressed as buttons.
    bool bLeftTriggerDown = false;
    bool bRightTriggerDown = false;
};

class FPlatformInput
{
public:
    // Opens the pads already plugged in (later ones arrive as events).
    void Start();
    // Lets go of everything held and closes the pads.
    void Stop();
    // Routes one event; false when it is not an input event (the window's own, quit).
    bool HandleEvent(const SDL_Event& Event);
    // Sends each pad with motors its player's force-feedback output.
    void UpdateRumble();

    const TArray<FPlatformGamepad>& GetGamepads() const { return Gamepads; }
    // The engine's key for an SDL key code; invalid when it has none.
    static FKey KeyForKeycode(int32 Keycode);

private:
    void OpenGamepad(int32 DeviceIndex);
    void CloseGamepad(int32 InstanceId);
    FPlatformGamepad* FindGamepad(int32 InstanceId);
    int32 LowestFreeControllerId() const;
    void HandleAxis(FPlatformGamepad& Gamepad, uint8 Axis, int16 RawValue);
    void HandleButton(const FPlatformGamepad& Gamepad, uint8 Button, bool bDown);
    // What the pad holds goes back to rest, so no key stays down after it leaves.
    void ReleaseGamepad(FPlatformGamepad& Gamepad);

    TArray<FPlatformGamepad> Gamepads;
};
} // namespace ZE
