/*
 * Runs the platform layer on SDL's offscreen drivers and checks both directions: SDL events
 * turning into engine input, and frames, rumble and sound going out. A typical test pushes an
 * event or plugs in a virtual pad, steps the engine so the platform picks it up, then reads the
 * injector, the gamepad list or the audio mix. The Desktop fixture boots the engine and world
 * before the platform and stops the platform first. The tests for missing devices start the
 * platform themselves, without an engine.
 */
#include "Engine/Platform/DesktopTestFixture.h"

#include "Audio/AudioDevice.h"
#include "Audio/ForceFeedback.h"
#include "Audio/SoundBase.h"
#include "Core/Logging.h"
#include "Core/PlatformMisc.h"
#include "Core/StringConv.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/ViewportHooks.h"
#include "GameFramework/World.h"
#include "Input/InputInjection.h"
#include "Platform/PlatformAudio.h"
#include "Platform/PlatformInput.h"
#include "Platform/PlatformWindow.h"
#include "Testing/EngineTest.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

namespace
{
// A booted engine with a Game world and the platform started in a 320 x 180 offscreen window.
class Desktop : public ZE::FEngineTest
{
protected:
    void SetUp() override
    {
        // Set for every test, not once: the tests at the end put driver names that do not exist
        // into the same environment variables.
        ZE::UseOffscreenDrivers();
        FEngineTest::SetUp();
        World = Engine().CreateWorld();
        ASSERT_NE(World, nullptr);
        ZE::FPlatformOptions Options;
        Options.WindowSize = FIntPoint(320, 180);
        FString Error;
        ASSERT_TRUE(ZE::FPlatform::Start(Options, Error)) << ZE::ToUtf8(Error);
    }

    void TearDown() override
    {
        // The platform stops while the engine is still up, the reverse of SetUp. gtest runs
        // TearDown even after a fatal failure in SetUp, so this can be reached when Start did not
        // succeed.
        ZE::FPlatform::Stop();
        FEngineTest::TearDown();
    }

    // The platform's own list, not a copy, so each call sees pads that came or went in the last
    // frame.
    static const TArray<ZE::FPlatformGamepad>& Gamepads() { return ZE::FPlatform::GetInput()->GetGamepads(); }

    UWorld* World = nullptr;
};

TEST_F(Desktop, PresentsAFramePerTickAtTheWindowsSize)
{
    Engine().StepFrames(4);
    // The count runs from the platform's start: 4 here, then 6 after the two frames that follow
    // the resize.
    EXPECT_EQ(ZE::FPlatform::GetPresentedFrames(), 4);
    EXPECT_EQ(ZE::GetViewportSize(), FIntPoint(320, 180));

    // Resizes the real SDL window, found by its id, so the new size has to travel from SDL to the
    // viewport.
    SDL_Window* Window = SDL_GetWindowFromID(ZE::FPlatform::GetWindow()->GetWindowId());
    ASSERT_NE(Window, nullptr);
    SDL_SetWindowSize(Window, 400, 240);
    Engine().StepFrames(2);
    EXPECT_EQ(ZE::GetViewportSize(), FIntPoint(400, 240)) << "the UI lays out against the resized window";
    EXPECT_EQ(ZE::FPlatform::GetPresentedFrames(), 6);
}

TEST_F(Desktop, ClosingTheWindowAsksTheEngineToExit)
{
    Engine().StepFrame();
    // Shows that the flag is clear beforehand, so the close event is what sets it.
    ASSERT_FALSE(IsEngineExitRequested());
    SDL_Event Event;
    SDL_zero(Event);
    Event.type = SDL_WINDOWEVENT;
    Event.window.event = SDL_WINDOWEVENT_CLOSE;
    Event.window.windowID = ZE::FPlatform::GetWindow()->GetWindowId();
    SDL_PushEvent(&Event);
    Engine().StepFrame();
    EXPECT_TRUE(IsEngineExitRequested());
}

TEST_F(Desktop, KeysAndTheMouseReachTheInjectorAsTheKeyboardAndMouse)
{
    ZE::PushKey(SDLK_w, true);
    SDL_Event Event;
    SDL_zero(Event);
    Event.type = SDL_MOUSEBUTTONDOWN;
    Event.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&Event);
    // SDL_Event is a union, so the button fields are cleared before the same storage is used as a
    // motion event.
    SDL_zero(Event);
    Event.type = SDL_MOUSEMOTION;
    Event.motion.x = 100;
    Event.motion.y = 50;
    SDL_PushEvent(&Event);
    Engine().StepFrame();
    EXPECT_TRUE(ZE::FInputInjector::IsKeyDown(EKeys::W));
    EXPECT_TRUE(ZE::FInputInjector::IsKeyDown(EKeys::LeftMouseButton));
    FVector2D Cursor;
    ASSERT_TRUE(ZE::FInputInjector::GetCursorPosition(Cursor));
    // Window coordinates pass through unscaled.
    EXPECT_EQ(Cursor, FVector2D(100.0, 50.0));

    ZE::PushKey(SDLK_w, false);
    Engine().StepFrame();
    EXPECT_FALSE(ZE::FInputInjector::IsKeyDown(EKeys::W));
}

TEST(PlatformKeys, SdlKeyCodesNameTheEnginesKeys)
{
    // Covers letters, digits, modifiers, the number pad and function keys. F13 has no engine key
    // and must map to Invalid, not to a neighbour.
    const struct
    {
        SDL_Keycode Keycode;
        FKey Key;
    } Cases[] = {
        {SDLK_a, EKeys::A},
        {SDLK_z, EKeys::Z},
        {SDLK_0, EKeys::Zero},
        {SDLK_9, EKeys::Nine},
        {SDLK_SPACE, EKeys::SpaceBar},
        {SDLK_ESCAPE, EKeys::Escape},
        {SDLK_LSHIFT, EKeys::LeftShift},
        {SDLK_KP_4, EKeys::NumPadFour},
        {SDLK_UP, EKeys::Up},
        {SDLK_F12, EKeys::F12},
        {SDLK_F13, EKeys::Invalid},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(ZE::FPlatformInput::KeyForKeycode(Case.Keycode), Case.Key) << SDL_GetKeyName(Case.Keycode);
    }
}

TEST_F(Desktop, GamepadsTakeTheLowestFreeControllerIdAsTheyComeAndGo)
{
    ZE::FVirtualGamepad First, Second;
    ASSERT_TRUE(First.IsPlugged() && Second.IsPlugged()) << SDL_GetError();
    Engine().StepFrame();
    ASSERT_EQ(Gamepads().Num(), 2);
    EXPECT_EQ(Gamepads()[0].ControllerId, 0);
    EXPECT_EQ(Gamepads()[1].ControllerId, 1);

    // First held id 0 and Second id 1. Unplugging First frees 0 without renumbering Second, even
    // though Second moves to the front of the list.
    First.Unplug();
    Engine().StepFrame();
    ASSERT_EQ(Gamepads().Num(), 1);
    EXPECT_EQ(Gamepads()[0].ControllerId, 1) << "the pad left in keeps its player";

    ZE::FVirtualGamepad Third;
    Engine().StepFrame();
    ASSERT_EQ(Gamepads().Num(), 2);
    // The list keeps the order of arrival, so Third comes second in it while taking the freed id
    // 0. An index in the list is therefore not a controller id.
    EXPECT_EQ(Gamepads()[1].InstanceId, Third.GetInstanceId());
    EXPECT_EQ(Gamepads()[1].ControllerId, 0);
}

TEST_F(Desktop, APadsSticksAndButtonsReachItsControllerAndLetGoWhenUnplugged)
{
    // Other is plugged in first and takes id 0, which makes Pad player 1. Input that wrongly went
    // to the first player would show up in the id 0 check below.
    ZE::FVirtualGamepad Other, Pad;
    // The pads need a frame to be picked up and given ids before their events are sent.
    Engine().StepFrame();
    // SDL's Y axis is positive downwards, so -32767 is fully up and must read as 1. The axis also
    // presses its direction key, and a fully pulled trigger counts as a key.
    Pad.PushAxis(SDL_CONTROLLER_AXIS_LEFTY, -32767);
    Pad.PushAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    Pad.PushButton(SDL_CONTROLLER_BUTTON_A, true);
    Engine().StepFrame();
    EXPECT_FLOAT_EQ(ZE::FInputInjector::GetAxisValue(EKeys::Gamepad_LeftY, 1), 1.f) << "pushed up reads as up";
    EXPECT_TRUE(ZE::FInputInjector::IsKeyDown(EKeys::Gamepad_LeftStick_Up, 1));
    EXPECT_TRUE(ZE::FInputInjector::IsKeyDown(EKeys::Gamepad_RightTrigger, 1));
    EXPECT_TRUE(ZE::FInputInjector::IsKeyDown(EKeys::Gamepad_FaceButton_Bottom, 1));
    EXPECT_EQ(ZE::FInputInjector::GetAxisValue(EKeys::Gamepad_LeftY, 0), 0.f) << "the other pad's player reads nothing";

    // No release events are sent, so the platform itself has to zero the axes and lift the keys of
    // a pad that leaves.
    Pad.Unplug();
    Engine().StepFrame();
    EXPECT_EQ(ZE::FInputInjector::GetAxisValue(EKeys::Gamepad_LeftY, 1), 0.f);
    EXPECT_FALSE(ZE::FInputInjector::IsKeyDown(EKeys::Gamepad_LeftStick_Up, 1));
    EXPECT_FALSE(ZE::FInputInjector::IsKeyDown(EKeys::Gamepad_RightTrigger, 1));
    EXPECT_FALSE(ZE::FInputInjector::IsKeyDown(EKeys::Gamepad_FaceButton_Bottom, 1));
}

TEST_F(Desktop, RumblePlaysOnThePadOfThePlayerThatAsked)
{
    ZE::FVirtualGamepad Pad;
    Engine().StepFrame();
    APlayerController* Controller = UGameplayStatics::GetPlayerController(World, 0);
    ASSERT_NE(Controller, nullptr);
    // Intensity 0.75 for 1 second on the left large and right small motors only. The large one
    // feeds the low frequency and the small one the high, so both read 0.75.
    Controller->PlayDynamicForceFeedback(0.75f, 1.f, true, false, false, true, EDynamicForceFeedbackAction::Start);
    Engine().StepFrame();
    ASSERT_EQ(Gamepads().Num(), 1);
    EXPECT_FLOAT_EQ(Gamepads()[0].LowFrequency, 0.75f);
    EXPECT_FLOAT_EQ(Gamepads()[0].HighFrequency, 0.75f);
    // SDL takes 16-bit strengths: 0.75 * 65535 is 49151.25, so the tolerance of 1 allows for
    // either way of rounding.
    EXPECT_NEAR(Pad.LowRumble, 0.75 * 65535, 1.0);
    EXPECT_NEAR(Pad.HighRumble, 0.75 * 65535, 1.0);

    // Longer than the 1 second asked for, so the effect has run out.
    Engine().StepRealTime(1.5);
    EXPECT_EQ(Pad.LowRumble, 0) << "a finished rumble stops the motors";
}

TEST_F(Desktop, MixesThePlayingVoicesAtTheirFinalVolume)
{
    USoundWave* Tone = NewObject<USoundWave>(GetTransientPackage());
    // A square wave at full sustain swings between -1 and 1, so the peak of the mix is simply the
    // voice's volume. Looping keeps it sounding for as long as the test steps.
    Tone->bLooping = true;
    Tone->Duration = 1.f;
    Tone->Waveform = ESoundToneWaveform::Square;
    Tone->SustainLevel = 1.f;
    ASSERT_TRUE(ZE::FPlatform::IsSoundOpen());
    const ZE::FPlatformAudio& Audio = *ZE::FPlatform::GetAudio();

    Engine().StepFrame();
    EXPECT_EQ(Audio.GetLastPeak(), 0.f) << "silence while nothing plays";

    UAudioComponent* Voice = UGameplayStatics::SpawnSound2D(World, Tone, 0.5f);
    ASSERT_NE(Voice, nullptr);
    Engine().StepFrames(10);
    EXPECT_NEAR(Audio.GetLastPeak(), 0.5f, 1e-3f);
    // Changes a voice that is already playing: the peak must drop from 0.5 to 0.25 without a
    // respawn.
    Voice->SetVolumeMultiplier(0.25f);
    Engine().StepFrames(2);
    EXPECT_NEAR(Audio.GetLastPeak(), 0.25f, 1e-3f);
    EXPECT_GT(Audio.GetMixedSamples(), 0);
    Tone->MarkAsGarbage();
}

TEST(DesktopWithoutDevices, NoDisplayOpensNothing)
{
    // The audio driver keeps its working default, so the failure comes from the video side alone.
    // A failed start reports a message and leaves nothing to stop.
    ZE::UseOffscreenDrivers("no-such-video");
    FString Error;
    EXPECT_FALSE(ZE::FPlatform::Start(ZE::FPlatformOptions(), Error));
    EXPECT_FALSE(Error.IsEmpty());
    EXPECT_FALSE(ZE::FPlatform::IsStarted());
}

TEST(DesktopWithoutDevices, NoSoundCardLeavesTheWindowSilentWithOneWarning)
{
    ZE::UseOffscreenDrivers("offscreen", "no-such-audio");
    // The capture begins before Start, since the warning is logged while the platform opens its
    // devices.
    ZE::FLogCapture Log(true);
    FString Error;
    // Missing sound is not fatal: the start succeeds and only the audio stays closed.
    ASSERT_TRUE(ZE::FPlatform::Start(ZE::FPlatformOptions(), Error)) << ZE::ToUtf8(Error);
    EXPECT_FALSE(ZE::FPlatform::IsSoundOpen());
    EXPECT_EQ(Log.NumWarningsOrWorse(), 1);
    EXPECT_TRUE(Log.Contains(TEXT("runs silently")));
    // There is no fixture here to stop the platform, so the test does it.
    ZE::FPlatform::Stop();
}
} // namespace
