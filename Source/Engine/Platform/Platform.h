// The desktop side of the engine: one window that shows the frames, the sound card that plays
// the voices, and the keyboard, mouse and gamepads that feed game input, all through SDL. The
// program starts it before its run when it wants a window; the engine loop then drives it from
// its frame steps (events before input routing, sound and rumble after the audio update, the
// picture after the screenshot step). Without it the engine stays headless, as every test of
// the game runs; nothing in the game module knows it is there.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/IntPoint.h"
#include "Core/String.h"

namespace ZE
{
class FPlatformAudio;
class FPlatformInput;
class FPlatformWindow;

struct FPlatformOptions
{
    FString Title = TEXT("Zimble");
    // The window's first size; the player may resize it.
    FIntPoint WindowSize = FIntPoint(1280, 720);
};

class FPlatform
{
public:
    // Opens the window, the gamepads and the sound. False, with OutError and nothing left open,
    // when no window can be opened (no display); sound that cannot open only logs one warning.
    static bool Start(const FPlatformOptions& Options, FString& OutError);
    static void Stop();
    static bool IsStarted();

    // The frame's platform step: window, keyboard, mouse and gamepad events, in the order they
    // came. Closing the window asks the engine to exit.
    static void PumpEvents();

    // Frames shown since the last Start (kept after Stop, for the run's summary).
    static int64 GetPresentedFrames();
    static FIntPoint GetWindowSize();
    static bool IsSoundOpen();
    // Null while stopped.
    static FPlatformWindow* GetWindow();
    static FPlatformAudio* GetAudio();
    static FPlatformInput* GetInput();
};
} // namespace ZE
