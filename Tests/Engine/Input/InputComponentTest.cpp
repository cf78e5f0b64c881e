/*
 * Checks key bindings made directly on input components: which component in the stack gets a key,
 * how chords, event kinds and pausing select the handlers, and how key state and mouse movement
 * change from frame to frame. Tests bind on the controller, an actor or the pawn, inject input and
 * step the engine; the handlers run during the step and leave their traces in a local string or a
 * receiver object. Those traces and the bindings last across steps, so the order of clearing,
 * injecting and stepping matters.
 */
#include "InputTestFixture.h"

#include "GameFramework/Actor.h"
#include "GameFramework/GameplayStatics.h"
#include "Input/PlayerInput.h"

#include <string>

namespace
{
using KeyBindings = FInputTest;

TEST_F(KeyBindings, AConsumedKeyStopsAtTheComponentThatHandledIt)
{
    AActor* Door = World->SpawnActor<AActor>(AActor::StaticClass());
    Door->EnableInput(Controller());
    ASSERT_NE(Door->InputComponent, nullptr);

    std::string Order;
    // Tag is captured by value because the parameter is gone once Bind returns; Order is captured
    // by reference so that every handler appends to the same string.
    auto Bind = [&Order](UInputComponent* IC, char Tag, bool bConsume)
    { IC->ZE_BindKeyLambda(EKeys::E, IE_Pressed, [&Order, Tag](const FKey&) { Order += Tag; }).bConsumeInput = bConsume; };

    struct FCase
    {
        bool bControllerConsumes, bDoorConsumes;
        const char* Expected;
    };
    // c = controller, d = the actor that enabled input, p = pawn: the stack runs in that order.
    const FCase Cases[] = {
        {true, true, "c"},
        {false, true, "cd"},
        {false, false, "cdp"},
    };
    for (const FCase& Case : Cases)
    {
        // Bindings outlast a row, so without clearing all three components a tag could be appended
        // more than once.
        Controller()->InputComponent->ClearActionBindings();
        Door->InputComponent->ClearActionBindings();
        PawnInput()->ClearActionBindings();
        Bind(Controller()->InputComponent, 'c', Case.bControllerConsumes);
        Bind(Door->InputComponent, 'd', Case.bDoorConsumes);
        Bind(PawnInput(), 'p', true);
        Order.clear();
        Inject::KeyPress(EKeys::E);
        Engine().StepFrame();
        EXPECT_EQ(Order, Case.Expected);
    }

    // Disabled input takes the actor, and a pawn, out of the stack.
    Door->DisableInput(Controller());
    Pawn()->DisableInput(Controller());
    Order.clear();
    Inject::KeyPress(EKeys::E);
    Engine().StepFrame();
    EXPECT_EQ(Order, "c");
    Pawn()->EnableInput(Controller());
    Order.clear();
    Inject::KeyPress(EKeys::E);
    Engine().StepFrame();
    // The pawn's binding survived being disabled and works again without rebinding, while the door
    // is still out.
    EXPECT_EQ(Order, "cp");
}

TEST_F(KeyBindings, KeyEventsReachTheirBindingsWithTheirChords)
{
    std::string Fired;
    UInputComponent* IC = PawnInput();
    IC->ZE_BindKeyLambda(EKeys::S, IE_Pressed, [&](const FKey&) { Fired += "s "; });
    IC->ZE_BindKeyLambda(FInputChord(EKeys::S, true), IE_Pressed, [&](const FKey&) { Fired += "shift+s "; });
    IC->ZE_BindKeyLambda(EKeys::S, IE_Released, [&](const FKey&) { Fired += "s-up "; });
    IC->ZE_BindKeyLambda(EKeys::S, IE_Repeat, [&](const FKey&) { Fired += "s-repeat "; });

    struct FCase
    {
        const char* Name;
        TFunction<void()> Inject;
        const char* Expected;
    };
    // The shift chord takes only the press, because no chord is bound for the release; the plain
    // s-up handler therefore still fires in that row.
    const FCase Cases[] = {
        {"press", [] { Inject::KeyPress(EKeys::S); }, "s s-up "},
        // The more specific chord takes the event from the plain key.
        {"shift held", [] { Inject::ChordPress(FInputChord(EKeys::S, true)); }, "shift+s s-up "},
        // Other modifiers do not stop a plain binding.
        {"ctrl held", [] { Inject::ChordPress(FInputChord(EKeys::S, false, true)); }, "s s-up "},
        {"held down",
         []
         {
             Inject::KeyDown(EKeys::S);
             // A repeat, injected before the release but expected after it in the string: handlers
             // within a frame do not run in the order of injection.
             Inject::KeyDown(EKeys::S, 0, true);
             Inject::KeyUp(EKeys::S);
         },
         "s s-up s-repeat "},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Fired.clear();
        Case.Inject();
        Engine().StepFrame();
        EXPECT_EQ(Fired, Case.Expected);
    }
}

TEST_F(KeyBindings, WhilePausedOnlyBindingsThatExecuteWhenPausedFire)
{
    UInTestReceiver* Receiver = NewObject<UInTestReceiver>(GetTransientPackage());
    // As a pause menu binds its keys: on the controller, executing while paused.
    Controller()->InputComponent->BindKey(EKeys::Escape, IE_Pressed, Receiver, &UInTestReceiver::OnKeyWithName).bExecuteWhenPaused = true;
    Controller()
        ->InputComponent->BindKey(EKeys::Gamepad_Special_Right, IE_Pressed, Receiver, &UInTestReceiver::OnKeyWithName)
        .bExecuteWhenPaused = true;
    // Bound without the pause flag and to OnKey, which shows up in KeyCount and not in Keys, so
    // the two groups of bindings can be told apart.
    PawnInput()->BindKey(EKeys::SpaceBar, IE_Pressed, Receiver, &UInTestReceiver::OnKey);

    UGameplayStatics::SetGamePaused(World, true);
    Inject::KeyPress(EKeys::SpaceBar);
    Inject::KeyPress(EKeys::Escape);
    Inject::KeyPress(EKeys::Gamepad_Special_Right);
    Engine().StepFrames(2);
    EXPECT_EQ(Receiver->KeyCount, 0);
    // Comparing whole arrays checks that each key fired exactly once over both frames, in the
    // order pressed.
    EXPECT_EQ(Receiver->Keys, (TArray<FKey>{EKeys::Escape, EKeys::Gamepad_Special_Right}));

    UGameplayStatics::SetGamePaused(World, false);
    Inject::KeyPress(EKeys::SpaceBar);
    Engine().StepFrame();
    EXPECT_EQ(Receiver->KeyCount, 1);
}

TEST_F(KeyBindings, KeyStateAndTheMouseFollowTheFrame)
{
    UPlayerInput* Input = ZE::GetPlayerInput(Controller());
    UInTestReceiver* Receiver = NewObject<UInTestReceiver>(GetTransientPackage());
    PawnInput()->BindAxisKey(EKeys::MouseX, Receiver, &UInTestReceiver::OnAxis);

    Inject::KeyDown(EKeys::Tab);
    // Moves within a frame add up: X is 3 + 2 = 5, and Y is 4 + 0 = 4, reported as -4 because the
    // axis points up.
    Inject::MouseMove(FVector2D(3, 4));
    Inject::MouseMove(FVector2D(2, 0));
    Engine().StepFrame();
    EXPECT_TRUE(Input->IsInputKeyDown(EKeys::Tab));
    EXPECT_TRUE(Input->WasInputKeyJustPressed(EKeys::Tab));
    float X = 0.f, Y = 0.f;
    Input->GetInputMouseDelta(X, Y);
    EXPECT_EQ(X, 5.f);
    EXPECT_EQ(Y, -4.f) << "the mouse axis grows upwards";

    // A frame without new input keeps Tab down but ends its just-pressed state, and the mouse
    // delta falls back to 0. The axis handler still runs, which is why AxisValues ends with a 0.
    Engine().StepFrame();
    EXPECT_TRUE(Input->IsInputKeyDown(EKeys::Tab));
    EXPECT_FALSE(Input->WasInputKeyJustPressed(EKeys::Tab));
    Input->GetInputMouseDelta(X, Y);
    EXPECT_EQ(X, 0.f);
    EXPECT_EQ(Receiver->AxisValues, (TArray<float>{5.f, 0.f}));

    Inject::KeyUp(EKeys::Tab);
    Engine().StepFrame();
    EXPECT_FALSE(Input->IsInputKeyDown(EKeys::Tab));
    EXPECT_TRUE(Input->WasInputKeyJustReleased(EKeys::Tab));

    Inject::KeyDown(EKeys::Tab);
    Engine().StepFrame();
    // Flushing acts at once, without a stepped frame. The repeat sent next stands for a key still
    // physically held, and it must not bring the key back down.
    Input->FlushPressedKeys();
    EXPECT_FALSE(Input->IsInputKeyDown(EKeys::Tab));
    Inject::KeyDown(EKeys::Tab, 0, true);
    Engine().StepFrame();
    EXPECT_FALSE(Input->IsInputKeyDown(EKeys::Tab)) << "a flushed key needs a new press";
}
} // namespace
