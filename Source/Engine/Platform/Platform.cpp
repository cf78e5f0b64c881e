/*
 * Owns the SDL window, sound and input devices, and ties them to the engine loop. Start opens them
 * and adds three frame hooks; from then on the loop pumps events, mixes sound with rumble, and
 * presents the picture. All of them live in GState, which is null while stopped, and the public
 * queries answer from that. Stop undoes the work, taking the hooks out before the devices close.
 */
#include "Platform/Platform.h"

#include "Audio/AudioDevice.h"
#include "Core/Logging.h"
#include "Core/PlatformMisc.h"
#include "Core/UniquePtr.h"
#include "GameFramework/EngineLoop.h"
#include "GameFramework/ViewportHooks.h"
#include "Input/InputInjection.h"
#include "Platform/PlatformAudio.h"
#include "Platform/PlatformInput.h"
#include "Platform/PlatformWindow.h"

#include <SDL.h>

DEFINE_LOG_CATEGORY_STATIC(LogPlatform, Log, All);

namespace ZE
{
namespace
{
struct FPlatformState
{
    FPlatformWindow Window;
    FPlatformAudio Audio;
    FPlatformInput Input;
    int32 HookIds[3] = {0, 0, 0};
    FIntPoint (*PreviousGetSize)() = nullptr;
};

TUniquePtr<FPlatformState> GState;
// Kept outside GState so that the count outlives Stop; the next Start sets it back to zero.
int64 GPresentedFrames = 0;

FIntPoint WindowSize()
{
    // This function stays usable without a window: it then gives the headless size.
    return GState ? GState->Window.GetSize() : FViewportHooks::HeadlessSize;
}

UWorld* CurrentWorld()
{
    FEngineLoop* Loop = FEngineLoop::ZE_Get();
    return Loop ? Loop->ZE_GetWorld() : nullptr;
}

void HandleWindowEvent(const SDL_WindowEvent& Event)
{
    switch (Event.event)
    {
    case SDL_WINDOWEVENT_CLOSE:
        FPlatformMisc::RequestExit(false, TEXT("the window was closed"));
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // For this event SDL passes the new width and height in data1 and data2.
        GState->Window.NoteResized(FIntPoint(Event.data1, Event.data2));
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        FInputInjector::SetApplicationActive(true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        FInputInjector::SetApplicationActive(false);
        break;
    default:
        break;
    }
}

void MixSoundAndRumble(float DeltaSeconds)
{
    // Sound may have failed to open, or there may be no audio device; rumble is updated either
    // way.
    if (FAudioDevice* Device = GetMainAudioDevice(); Device && GState->Audio.IsOpen())
    {
        GState->Audio.Mix(*Device, DeltaSeconds);
    }
    GState->Input.UpdateRumble();
}

void PresentFrame()
{
    GState->Window.Present(CurrentWorld());
    GPresentedFrames = GState->Window.GetPresentedFrames();
}

void OpenSound()
{
    FString Error;
    if (!GState->Audio.Open(Error))
    {
        UE_LOG(LogPlatform, Warning, TEXT("no sound (%s): the game runs silently"), *Error);
    }
}
} // namespace

bool FPlatform::Start(const FPlatformOptions& Options, FString& OutError)
{
    // Starting twice without a Stop between is a caller's error.
    check(!GState);
    GPresentedFrames = 0;
    if (SDL_Init(SDL_INIT_EVENTS) != 0)
    {
        OutError = UTF8_TO_TCHAR(SDL_GetError());
        return false;
    }
    GState = MakeUnique<FPlatformState>();
    if (!GState->Window.Open(Options.Title, Options.WindowSize, OutError))
    {
        // The state goes before SDL_Quit, so its members are destroyed while SDL is still up.
        GState.Reset();
        SDL_Quit();
        return false;
    }
    OpenSound();
    // Missing gamepad support does not fail the start; only the input's own Start is skipped.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
    {
        GState->Input.Start();
    }
    // The earlier size function is saved before it is replaced, so that Stop can put it back.
    GState->PreviousGetSize = FViewportHooks::GetSize;
    FViewportHooks::GetSize = &WindowSize;
    GState->HookIds[0] = FEngineLoopHooks::AddFrameHook(EFrameStep::PlatformEvents, [](float) { PumpEvents(); });
    // Added after the audio device's own hook, so the voices are this frame's.
    GState->HookIds[1] = FEngineLoopHooks::AddFrameHook(EFrameStep::AudioAndForceFeedback, &MixSoundAndRumble);
    GState->HookIds[2] = FEngineLoopHooks::AddFrameHook(EFrameStep::Screenshots, [](float) { PresentFrame(); });
    return true;
}

void FPlatform::Stop()
{
    if (!GState)
    {
        return;
    }
    // The hooks go first: the sound and present steps use GState without a null test, so they must
    // not run once it is reset.
    for (int32 Id : GState->HookIds)
    {
        FEngineLoopHooks::Remove(Id);
    }
    FViewportHooks::GetSize = GState->PreviousGetSize;
    GState->Input.Stop();
    GState->Audio.Close();
    GState->Window.Close();
    GState.Reset();
    SDL_Quit();
}

bool FPlatform::IsStarted()
{
    return GState != nullptr;
}

void FPlatform::PumpEvents()
{
    if (!GState)
    {
        return;
    }
    SDL_Event Event;
    // Drains the whole queue, so no event waits for a later frame.
    while (SDL_PollEvent(&Event))
    {
        if (Event.type == SDL_QUIT)
        {
            FPlatformMisc::RequestExit(false, TEXT("the window was closed"));
        }
        else if (Event.type == SDL_WINDOWEVENT)
        {
            HandleWindowEvent(Event.window);
        }
        else
        {
            // Whatever is neither a quit nor a window event goes to the input object.
            GState->Input.HandleEvent(Event);
        }
    }
}

int64 FPlatform::GetPresentedFrames()
{
    return GPresentedFrames;
}

FIntPoint FPlatform::GetWindowSize()
{
    return WindowSize();
}

bool FPlatform::IsSoundOpen()
{
    return GState && GState->Audio.IsOpen();
}

FPlatformWindow* FPlatform::GetWindow()
{
    return GState ? &GState->Window : nullptr;
}

FPlatformAudio* FPlatform::GetAudio()
{
    return GState ? &GState->Audio : nullptr;
}

FPlatformInput* FPlatform::GetInput()
{
    return GState ? &GState->Input : nullptr;
}
} // namespace ZE
