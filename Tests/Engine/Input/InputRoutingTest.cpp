/*
 * Injects device events and checks what of them reaches the player's UPlayerInput and controller,
 * which can differ from the device state the injector keeps. Each test injects, steps a frame so
 * the events are delivered, then reads the result. What decides the outcome along the way is the
 * UI hook, the input mode and whether the application is active.
 */
#include "InputTestFixture.h"

#include "Input/PlayerInput.h"

namespace
{
class InputRouting : public FInputTest
{
protected:
    void TearDown() override
    {
        // The hook is static and would outlive the test, so it is cleared before the engine goes
        // down.
        ZE::FInputRoutingHooks::UIEvent = nullptr;
        FInputTest::TearDown();
    }
    UPlayerInput* Input() const { return ZE::GetPlayerInput(Controller()); }
};

TEST_F(InputRouting, TheUISeesEventsFirstAndKeepsWhatItHandles)
{
    // The hook captures nothing, so the list it fills has to be static. Reset empties it in case
    // the test runs again in the same process.
    static TArray<FKey> SeenByUI;
    SeenByUI.Reset();
    ZE::FInputRoutingHooks::UIEvent = [](const ZE::FInjectedInputEvent& Event)
    {
        SeenByUI.Add(Event.Key);
        // True means the UI handled the event, so Enter stops here; Tab returns false and goes on
        // to the player.
        return Event.Key == EKeys::Enter;
    };
    Inject::KeyDown(EKeys::Enter);
    Inject::KeyDown(EKeys::Tab);
    Engine().StepFrame();
    EXPECT_EQ(SeenByUI, (TArray<FKey>{EKeys::Enter, EKeys::Tab}));
    EXPECT_FALSE(Input()->IsInputKeyDown(EKeys::Enter));
    EXPECT_TRUE(Input()->IsInputKeyDown(EKeys::Tab));
    EXPECT_TRUE(Inject::IsKeyDown(EKeys::Enter)) << "the device still holds it";
}

TEST_F(InputRouting, UIOnlyModeKeepsPressesButLetsReleasesThrough)
{
    // W has to be down in the player input before the mode changes, so that only its release
    // arrives in UI-only mode.
    Inject::KeyDown(EKeys::W);
    Engine().StepFrame();
    Controller()->SetInputMode(FInputModeUIOnly());
    Inject::KeyUp(EKeys::W);
    Inject::KeyDown(EKeys::E);
    Engine().StepFrame();
    EXPECT_FALSE(Input()->IsInputKeyDown(EKeys::W)) << "no key stays held behind a menu";
    EXPECT_FALSE(Input()->IsInputKeyDown(EKeys::E));
    EXPECT_EQ(Inject::GetInputMode(0)->Kind, ZE::EInputModeKind::UIOnly);

    // This mode lets presses through again: Q goes down where E did not.
    Controller()->SetInputMode(FInputModeGameAndUI());
    Inject::KeyDown(EKeys::Q);
    Engine().StepFrame();
    EXPECT_TRUE(Input()->IsInputKeyDown(EKeys::Q));
}

TEST_F(InputRouting, LosingActivationFlushesHeldKeysWhenTheControllerAsks)
{
    for (const bool bFlush : {true, false})
    {
        SCOPED_TRACE(bFlush);
        Controller()->bShouldFlushInputWhenViewportFocusChanges = bFlush;
        Inject::KeyDown(EKeys::D);
        Engine().StepFrame();
        Inject::SetApplicationActive(false);
        Engine().StepFrame();
        EXPECT_FALSE(Inject::IsApplicationActive());
        // With the flag set, D reads as up although no release was sent; without it, D stays down.
        EXPECT_EQ(Input()->IsInputKeyDown(EKeys::D), !bFlush);
        // Puts activation and the key back, so the second pass starts like the first.
        Inject::SetApplicationActive(true);
        Inject::KeyUp(EKeys::D);
        Engine().StepFrame();
    }
}

TEST_F(InputRouting, SticksPressTheirDirectionKeysPastHalfDeflection)
{
    struct FCase
    {
        float X;
        bool bRight, bLeft;
    };
    // Exactly 0.5 already counts as pressed. The stick's state carries over between rows, so going
    // from 0.9 to -0.7 also shows Right being let go, and the last row centres the stick for the
    // check after the loop.
    const FCase Cases[] = {{0.4f, false, false}, {0.5f, true, false}, {0.9f, true, false}, {-0.7f, false, true}, {0.f, false, false}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.X);
        Inject::SetAxis(EKeys::Gamepad_LeftX, Case.X);
        Engine().StepFrame();
        EXPECT_FLOAT_EQ(Input()->GetInputAnalogKeyState(EKeys::Gamepad_LeftX), Case.X);
        EXPECT_EQ(Input()->IsInputKeyDown(EKeys::Gamepad_LeftStick_Right), Case.bRight);
        EXPECT_EQ(Input()->IsInputKeyDown(EKeys::Gamepad_LeftStick_Left), Case.bLeft);
    }
    EXPECT_EQ(Input()->GetInputVectorKeyState(EKeys::Gamepad_Left2D), FVector::ZeroVector);
}

TEST_F(InputRouting, TheCursorIsKnownOnceTheMouseMoved)
{
    float X = 0.f, Y = 0.f;
    EXPECT_FALSE(Controller()->GetMousePosition(X, Y));
    // The absolute move gives a position and the relative one adds to it: (100, 50) plus (10, 5)
    // is (110, 55).
    Inject::MouseMoveTo(FVector2D(100, 50));
    Inject::MouseMove(FVector2D(10, 5));
    Engine().StepFrame();
    ASSERT_TRUE(Controller()->GetMousePosition(X, Y));
    EXPECT_EQ(X, 110.f);
    EXPECT_EQ(Y, 55.f);
    // The delta's Y points up while the cursor's points down, so a move of 5 down the screen reads
    // as -5.
    Controller()->GetInputMouseDelta(X, Y);
    EXPECT_EQ(X, 10.f) << "placing the cursor first is no movement";
    EXPECT_EQ(Y, -5.f);
}
} // namespace
