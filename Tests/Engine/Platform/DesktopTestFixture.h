// The desktop for tests: SDL's offscreen video driver and dummy audio driver, so the window path
// runs on a machine without a display, and virtual gamepads that plug in, rumble and unplug.
#pragma once

#include "Core/CoreTypes.h"
#include "Platform/Platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace ZE
{
// Chosen before the platform starts; SDL reads them when it opens its subsystems.
inline void UseOffscreenDrivers(const char* Video = "offscreen", const char* Audio = "dummy")
{
    ::setenv("SDL_VIDEODRIVER", Video, 1);
    ::setenv("SDL_AUDIODRIVER", Audio, 1);
}

// A pad plugged in for the test's length (SDL's virtual joystick, which it maps as a game controller).
class FVirtualGamepad
{
public:
    FVirtualGamepad()
    {
        SDL_VirtualJoystickDesc Desc;
        SDL_zero(Desc);
        Desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        Desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        Desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        Desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        Desc.name = "Test pad";
        Desc.userdata = this;
        Desc.Rumble = &OnRumble;
        DeviceIndex = SDL_JoystickAttachVirtualEx(&Desc);
        InstanceId = DeviceIndex >= 0 ? SDL_JoystickGetDeviceInstanceID(DeviceIndex) : -1;
    }
    ~FVirtualGamepad() { Unplug(); }
    FVirtualGamepad(const FVirtualGamepad&) = delete;
    FVirtualGamepad& operator=(const FVirtualGamepad&) = delete;

    void Unplug()
    {
        if (DeviceIndex >= 0)
        {
            // Device indices shift as pads leave: find this one by its instance id.
            for (int32 Index = 0; Index < SDL_NumJoysticks(); ++Index)
            {
                if (SDL_JoystickGetDeviceInstanceID(Index) == InstanceId)
                {
                    SDL_JoystickDetachVirtual(Index);
                }
            }
            DeviceIndex = -1;
        }
    }

    // One axis event as the pad would send it (SDL's raw range, down positive).
    void PushAxis(SDL_GameControllerAxis Axis, int16 Value) const
    {
        SDL_Event Event;
        SDL_zero(Event);
        Event.type = SDL_CONTROLLERAXISMOTION;
        Event.caxis.which = InstanceId;
        Event.caxis.axis = uint8(Axis);
        Event.caxis.value = Value;
        SDL_PushEvent(&Event);
    }

    void PushButton(SDL_GameControllerButton Button, bool bDown) const
    {
        SDL_Event Event;
        SDL_zero(Event);
        Event.type = bDown ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        Event.cbutton.which = InstanceId;
        Event.cbutton.button = uint8(Button);
        Event.cbutton.state = bDown ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&Event);
    }

    bool IsPlugged() const { return DeviceIndex >= 0; }
    int32 GetInstanceId() const { return InstanceId; }
    uint16 LowRumble = 0;
    uint16 HighRumble = 0;

private:
    static int SDLCALL OnRumble(void* UserData, Uint16 Low, Uint16 High)
    {
        FVirtualGamepad* Pad = static_cast<FVirtualGamepad*>(UserData);
        Pad->LowRumble = Low;
        Pad->HighRumble = High;
        return 0;
    }

    int32 DeviceIndex = -1;
    int32 InstanceId = -1;
};

inline void PushKey(SDL_Keycode Keycode, bool bDown)
{
    SDL_Event Event;
    SDL_zero(Event);
    Event.type = bDown ? SDL_KEYDOWN : SDL_KEYUP;
    Event.key.state = bDown ? SDL_PRESSED : SDL_RELEASED;
    Event.key.keysym.sym = Keycode;
    Event.key.keysym.scancode = SDL_GetScancodeFromKey(Keycode);
    SDL_PushEvent(&Event);
}
} // namespace ZE
