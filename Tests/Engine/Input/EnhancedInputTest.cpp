/*
 * Drives input actions end to end: keys and axes are injected, the engine steps frames, and the
 * tests read either the value kept by the player input or the events delivered to bound handlers.
 * Most tests make actions and a mapping context, add the context to a local player's subsystem
 * with a priority, and bind on the pawn's input component. Injected input shows its effect once a
 * frame is stepped, so the checks on it follow a step. Table-driven tests run their rows in one
 * fixture, so whatever a row leaves held, mapped or bound can reach the next one.
 */
#include "InputTestFixture.h"

#include "Core/StringConv.h"
#include "GameFramework/GameplayStatics.h"
#include "Input/InputModifiers.h"
#include "Input/InputTriggers.h"

namespace
{
using InputActions = FInputTest;

// W/S/A/D as the content authors them: one key per direction onto one 2-D action.
UInputMappingContext* MakeWasdContext(UInputAction* Move)
{
    // A key drives X, and swizzle moves that onto Y: W gives (0, 1), S swizzles and then negates
    // to (0, -1), A only negates to (-1, 0), and D needs no modifier for (1, 0). The order of
    // mapping matters to callers: W is index 0, and it wins a tie against S.
    UInputMappingContext* Context = NewObject<UInputMappingContext>(GetTransientPackage());
    Context->MapKey(Move, EKeys::W).Modifiers.Add(NewObject<UInputModifierSwizzleAxis>(Context));
    FEnhancedActionKeyMapping& Down = Context->MapKey(Move, EKeys::S);
    Down.Modifiers.Add(NewObject<UInputModifierSwizzleAxis>(Context));
    Down.Modifiers.Add(NewObject<UInputModifierNegate>(Context));
    Context->MapKey(Move, EKeys::A).Modifiers.Add(NewObject<UInputModifierNegate>(Context));
    Context->MapKey(Move, EKeys::D);
    return Context;
}

// The context and binding are made once for all rows. Each row presses its keys, steps one frame
// to get a value, then releases them and steps again so that the next row starts with nothing
// held.
TEST_F(InputActions, HeldKeysReachAMoveActionThroughSwizzleAndNegate)
{
    UInputAction* Move = MakeAction(EInputActionValueType::Axis2D);
    Subsystem()->AddMappingContext(MakeWasdContext(Move), 0);
    UInTestReceiver* Receiver = NewObject<UInTestReceiver>(GetTransientPackage());
    PawnInput()->BindAction(Move, ETriggerEvent::Triggered, Receiver, &UInTestReceiver::OnActionValue);

    struct FCase
    {
        TArray<FKey> Held;
        FVector2D Expected;
    };
    // With W and D held, W brings (0, 1) and D brings (1, 0); each axis keeps the value of larger
    // magnitude, so the result is (1, 1), not normalised. The last row lists S before W to show
    // that the order of pressing does not settle the tie.
    const FCase Cases[] = {
        {{EKeys::W}, FVector2D(0, 1)},
        {{EKeys::S}, FVector2D(0, -1)},
        {{EKeys::A}, FVector2D(-1, 0)},
        {{EKeys::D}, FVector2D(1, 0)},
        {{EKeys::W, EKeys::D}, FVector2D(1, 1)},
        // Opposite keys tie on Y: the first mapping wins.
        {{EKeys::S, EKeys::W}, FVector2D(0, 1)},
    };
    for (const FCase& Case : Cases)
    {
        Receiver->Values.Reset();
        for (const FKey& Key : Case.Held)
        {
            Inject::KeyDown(Key);
        }
        Engine().StepFrame();
        for (const FKey& Key : Case.Held)
        {
            Inject::KeyUp(Key);
        }
        Engine().StepFrame();
        SCOPED_TRACE(ZE::ToUtf8(Case.Held[0].ToString()));
        // One value means that two held keys still make a single callback and that the release
        // frame does not trigger. The assert also stops the test before Values[0] is read from an
        // empty array.
        ASSERT_EQ(Receiver->Values.Num(), 1);
        EXPECT_EQ(Receiver->Values[0].GetValueType(), EInputActionValueType::Axis2D);
        EXPECT_EQ(Receiver->Values[0].Get<FVector2D>(), Case.Expected);
    }
}

TEST_F(InputActions, ValuesOfOneActionSumWhenCumulative)
{
    UInputAction* Move = MakeAction(EInputActionValueType::Axis2D);
    Move->AccumulationBehavior = EInputActionAccumulationBehavior::Cumulative;
    Subsystem()->AddMappingContext(MakeWasdContext(Move), 0);
    Inject::KeyDown(EKeys::W);
    Inject::KeyDown(EKeys::S);
    Inject::KeyDown(EKeys::D);
    Engine().StepFrame();
    const UEnhancedPlayerInput* Input = Subsystem()->GetPlayerInput();
    // W (0, 1), S (0, -1) and D (1, 0) add up to (1, 0). Without Cumulative, W would win the tie
    // on Y and the value would be (1, 1).
    EXPECT_EQ(Input->GetActionValue(Move).Get<FVector2D>(), FVector2D(1, 0));
}

TEST_F(InputActions, TriggersShapeTheEventSequence)
{
    struct FCase
    {
        const char* Name;
        UClass* TriggerClass;
        // Per frame: held for three frames, then released for two.
        const char* Expected;
    };
    // Each token is one frame, with S, O, T and C for Started, Ongoing, Triggered and Completed,
    // and a dash for no event. Pressed triggers once, so it completes on the second frame although
    // the key is still held. Released is ongoing while the key is held, triggers on frame four
    // when it goes up, and completes on frame five.
    const FCase Cases[] = {
        {"no trigger", nullptr, "ST T T C -"},
        {"down", UInputTriggerDown::StaticClass(), "ST T T C -"},
        {"pressed", UInputTriggerPressed::StaticClass(), "ST C - - -"},
        {"released", UInputTriggerReleased::StaticClass(), "S O O T C"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        UInputAction* Dash = MakeAction();
        UInputMappingContext* Context = MakeContext();
        FEnhancedActionKeyMapping& Mapping = Context->MapKey(Dash, EKeys::SpaceBar);
        // A null class leaves the mapping without triggers, which is expected to act just like the
        // down trigger.
        if (Case.TriggerClass)
        {
            Mapping.Triggers.Add(NewObject<UInputTrigger>(Context, Case.TriggerClass));
        }
        // The previous row's context also maps the space bar, so it is dropped first; otherwise
        // two contexts would compete for the key at the same priority.
        Subsystem()->ClearAllMappings();
        Subsystem()->AddMappingContext(Context, 0);
        FEventLog Log;
        RecordEvents(Dash, Log);
        Inject::KeyDown(EKeys::SpaceBar);
        StepLogged(Log, 3);
        Inject::KeyUp(EKeys::SpaceBar);
        StepLogged(Log, 2);
        EXPECT_EQ(Log.Frames, Case.Expected);
        // These bindings feed this row's Log, so they are removed before it goes out of scope.
        PawnInput()->ClearActionEventBindings();
    }
}

TEST_F(InputActions, AKeyTappedWithinOneFrameStillStartsAndCompletes)
{
    UInputAction* Dash = MakeAction();
    UInputMappingContext* Context = MakeContext();
    Context->MapKey(Dash, EKeys::SpaceBar);
    Subsystem()->AddMappingContext(Context, 0);
    FEventLog Log;
    RecordEvents(Dash, Log);
    // KeyPress sends the press and the release within one frame. The key is up again by the time
    // the frame ends, yet the press has to give Started and Triggered, with Completed on the next
    // frame.
    Inject::KeyPress(EKeys::SpaceBar);
    StepLogged(Log, 2);
    EXPECT_EQ(Log.Frames, "ST C");
}

TEST_F(InputActions, AKeyInAHigherContextIsHiddenFromLowerOnes)
{
    UInputAction* High = MakeAction();
    UInputAction* Low = MakeAction();
    UInputMappingContext* HighContext = MakeContext();
    HighContext->MapKey(High, EKeys::SpaceBar);
    UInputMappingContext* LowContext = MakeContext();
    LowContext->MapKey(Low, EKeys::SpaceBar);
    // E is mapped only here, which proves that the lower context is active and that just the
    // shared key is hidden.
    LowContext->MapKey(Low, EKeys::E);
    // Added low first: priority, not order, decides.
    Subsystem()->AddMappingContext(LowContext, 0);
    Subsystem()->AddMappingContext(HighContext, 5);

    int32 HighCount = 0;
    int32 LowCount = 0;
    PawnInput()->ZE_BindActionLambda(High, ETriggerEvent::Started, [&](const FInputActionInstance&) { ++HighCount; });
    PawnInput()->ZE_BindActionLambda(Low, ETriggerEvent::Started, [&](const FInputActionInstance&) { ++LowCount; });

    Inject::KeyPress(EKeys::SpaceBar);
    // The second frame lets the tap complete, so a later press can raise Started again.
    Engine().StepFrames(2);
    EXPECT_EQ(HighCount, 1);
    EXPECT_EQ(LowCount, 0);

    Inject::KeyPress(EKeys::E);
    Engine().StepFrames(2);
    EXPECT_EQ(LowCount, 1) << "keys the higher context does not map still reach the lower one";

    // An action that does not consume leaves its keys to lower contexts.
    High->bConsumeInput = false;
    // The mappings in force were built while High still consumed its key, so the changed flag
    // needs a rebuild. The next space press then starts both actions, taking each count from 1 to
    // 2.
    Subsystem()->RequestRebuildControlMappings();
    Inject::KeyPress(EKeys::SpaceBar);
    Engine().StepFrames(2);
    EXPECT_EQ(HighCount, 2);
    EXPECT_EQ(LowCount, 2);
}

TEST_F(InputActions, ARemappedDuplicateTakesEffectWhenAdded)
{
    UInputAction* Move = MakeAction(EInputActionValueType::Axis2D);
    UInputAction* Dash = MakeAction();
    UInputMappingContext* Authored = MakeWasdContext(Move);
    Authored->MapKey(Dash, EKeys::SpaceBar);
    Subsystem()->AddMappingContext(Authored, 0);

    UInputMappingContext* Copy = DuplicateObject<UInputMappingContext>(Authored, Controller());
    ASSERT_EQ(Copy->GetMappings().Num(), Authored->GetMappings().Num());
    // Modifiers must be separate objects, or tuning one in the copy would change the authored
    // context too. Actions must stay the same objects, because handlers bind to the action: a
    // duplicated Dash would not reach the binding made below.
    const UInputModifier* AuthoredSwizzle = Authored->GetMappings()[0].Modifiers[0];
    const UInputModifier* CopiedSwizzle = Copy->GetMappings()[0].Modifiers[0];
    EXPECT_NE(CopiedSwizzle, AuthoredSwizzle) << "modifiers are the copy's own";
    EXPECT_TRUE(CopiedSwizzle && CopiedSwizzle->IsA(UInputModifierSwizzleAxis::StaticClass()));
    EXPECT_EQ(Copy->GetMappings()[0].Action, Authored->GetMappings()[0].Action) << "actions stay shared";

    // Rebind dash from space to F, and up from W to Z (keeping up's modifiers).
    Copy->UnmapKey(Dash, EKeys::SpaceBar);
    Copy->MapKey(Dash, EKeys::F);
    // Only the key is overwritten, so the mapping keeps its swizzle and Z yields (0, 1); without
    // it the value would be (1, 0). Index 0 is still the up mapping here, since Dash was mapped
    // after the four movement keys.
    Copy->GetMapping(0).Key = EKeys::Z;
    // If the authored context stayed applied, its space mapping would still start Dash and the
    // count of 0 below would fail.
    Subsystem()->RemoveMappingContext(Authored);
    Subsystem()->AddMappingContext(Copy, 0);

    int32 Dashes = 0;
    PawnInput()->ZE_BindActionLambda(Dash, ETriggerEvent::Started, [&](const FInputActionInstance&) { ++Dashes; });
    Inject::KeyPress(EKeys::SpaceBar);
    Engine().StepFrames(2);
    EXPECT_EQ(Dashes, 0);
    Inject::KeyPress(EKeys::F);
    Engine().StepFrames(2);
    EXPECT_EQ(Dashes, 1);
    // Held and not tapped, so the value is read while the key is down.
    Inject::KeyDown(EKeys::Z);
    Engine().StepFrame();
    EXPECT_EQ(Subsystem()->GetPlayerInput()->GetActionValue(Move).Get<FVector2D>(), FVector2D(0, 1));
    Inject::KeyUp(EKeys::Z);

    // An edit to an applied context waits until the context is added again.
    Copy->MapKey(Dash, EKeys::G);
    Inject::KeyPress(EKeys::G);
    Engine().StepFrames(2);
    EXPECT_EQ(Dashes, 1);
    // Adding a context that is already applied picks up its current mappings, so G now counts and
    // Dashes goes from 1 to 2.
    Subsystem()->AddMappingContext(Copy, 0);
    Inject::KeyPress(EKeys::G);
    Engine().StepFrames(2);
    EXPECT_EQ(Dashes, 2);
}

TEST(UInputMappingContext, UnmapKeyRemovesTheFirstMatchOnlyAndKeepsOrder)
{
    UInputAction* Dash = NewObject<UInputAction>(GetTransientPackage());
    UInputAction* Special = NewObject<UInputAction>(GetTransientPackage());
    UInputMappingContext* Context = NewObject<UInputMappingContext>(GetTransientPackage());
    Context->MapKey(Dash, EKeys::SpaceBar);
    Context->MapKey(Special, EKeys::SpaceBar);
    Context->MapKey(Dash, EKeys::LeftShift);
    Context->MapKey(Dash, EKeys::SpaceBar);

    // Both action and key must match, so Special keeps its space mapping. Of the two identical
    // Dash mappings only index 0 goes; the later one moves from index 3 to index 2.
    Context->UnmapKey(Dash, EKeys::SpaceBar);
    ASSERT_EQ(Context->GetMappings().Num(), 3);
    EXPECT_EQ(Context->GetMappings()[0].Action, Special);
    EXPECT_EQ(Context->GetMappings()[1].Key, EKeys::LeftShift);
    EXPECT_EQ(Context->GetMappings()[2].Key, EKeys::SpaceBar);

    Context->UnmapKey(Special, EKeys::E);
    EXPECT_EQ(Context->GetMappings().Num(), 3) << "no match, no change";
    // Removes both remaining Dash mappings, whatever their keys, and leaves Special alone.
    Context->UnmapAllKeysFromAction(Dash);
    ASSERT_EQ(Context->GetMappings().Num(), 1);
    EXPECT_EQ(Context->GetMappings()[0].Action, Special);
}

TEST_F(InputActions, GamepadOneReachesOnlyTheSecondLocalPlayer)
{
    APlayerController* Second = UGameplayStatics::CreatePlayer(World, 1, true);
    ASSERT_NE(Second, nullptr);
    ASSERT_NE(Pawn(1), nullptr);
    UInputAction* Dash = MakeAction();
    UInputMappingContext* Context = MakeContext();
    Context->MapKey(Dash, EKeys::Gamepad_FaceButton_Bottom);
    Context->MapKey(Dash, EKeys::SpaceBar);
    // Both players share one context and one action object, so the separate counts show that
    // action state is kept per player.
    Subsystem(0)->AddMappingContext(Context, 0);
    Subsystem(1)->AddMappingContext(Context, 0);
    int32 Dashes[2] = {0, 0};
    PawnInput(0)->ZE_BindActionLambda(Dash, ETriggerEvent::Started, [&](const FInputActionInstance&) { ++Dashes[0]; });
    PawnInput(1)->ZE_BindActionLambda(Dash, ETriggerEvent::Started, [&](const FInputActionInstance&) { ++Dashes[1]; });

    Inject::KeyPress(EKeys::Gamepad_FaceButton_Bottom, 1);
    Engine().StepFrames(2);
    EXPECT_EQ(Dashes[0], 0);
    EXPECT_EQ(Dashes[1], 1);

    // The keyboard is player 0's, whatever the caller names.
    Inject::KeyPress(EKeys::SpaceBar, 1);
    Engine().StepFrames(2);
    EXPECT_EQ(Dashes[0], 1);
    EXPECT_EQ(Dashes[1], 1);

    // Looks at raw key state beneath the mappings, using a held button so that it is still down
    // after the frame.
    Inject::KeyDown(EKeys::Gamepad_FaceButton_Bottom, 0);
    Engine().StepFrame();
    EXPECT_TRUE(ZE::GetPlayerInput(Controller(0))->IsInputKeyDown(EKeys::Gamepad_FaceButton_Bottom));
    EXPECT_FALSE(ZE::GetPlayerInput(Second)->IsInputKeyDown(EKeys::Gamepad_FaceButton_Bottom));
}

TEST_F(InputActions, WhilePausedOnlyActionsThatTriggerWhenPausedFire)
{
    UInputAction* Normal = MakeAction();
    UInputAction* PauseMenu = MakeAction();
    PauseMenu->bTriggerWhenPaused = true;
    UInputMappingContext* Context = MakeContext();
    Context->MapKey(Normal, EKeys::SpaceBar);
    Context->MapKey(PauseMenu, EKeys::P);
    Subsystem()->AddMappingContext(Context, 0);
    int32 NormalCount = 0;
    int32 PausedCount = 0;
    PawnInput()->ZE_BindActionLambda(Normal, ETriggerEvent::Triggered, [&](const FInputActionInstance&) { ++NormalCount; });
    PawnInput()->ZE_BindActionLambda(PauseMenu, ETriggerEvent::Triggered, [&](const FInputActionInstance&) { ++PausedCount; });

    // Paused only after both actions are mapped and bound alike, so bTriggerWhenPaused is the one
    // difference between them.
    UGameplayStatics::SetGamePaused(World, true);
    Inject::KeyPress(EKeys::SpaceBar);
    Inject::KeyPress(EKeys::P);
    Engine().StepFrames(2);
    EXPECT_EQ(NormalCount, 0);
    EXPECT_EQ(PausedCount, 1);

    UGameplayStatics::SetGamePaused(World, false);
    Inject::KeyPress(EKeys::SpaceBar);
    Engine().StepFrames(2);
    // One and not two: the space press made during the pause is dropped, not replayed once the
    // game resumes.
    EXPECT_EQ(NormalCount, 1);
}

TEST_F(InputActions, KeysHeldWhenAContextArrivesCountOnlyAfterRelease)
{
    struct FCase
    {
        bool bIgnore;
        const char* Expected;
    };
    // Held 2 frames after the context arrives, released 1, pressed again 1.
    const FCase Cases[] = {
        {true, "- - - ST"},
        {false, "ST T C ST"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.bIgnore);
        UInputAction* Dash = MakeAction();
        UInputMappingContext* Context = MakeContext();
        Context->MapKey(Dash, EKeys::SpaceBar);
        FEventLog Log;
        RecordEvents(Dash, Log);
        // The key goes down and a frame passes before the context exists, so it is already held
        // when the mapping is added.
        Inject::KeyDown(EKeys::SpaceBar);
        Engine().StepFrame();

        FModifyContextOptions Options;
        Options.bIgnoreAllPressedKeysUntilRelease = Case.bIgnore;
        Subsystem()->AddMappingContext(Context, 0, Options);
        StepLogged(Log, 2);
        Inject::KeyUp(EKeys::SpaceBar);
        StepLogged(Log);
        Inject::KeyDown(EKeys::SpaceBar);
        StepLogged(Log);
        EXPECT_EQ(Log.Frames, Case.Expected);

        // A row ends with the space bar down. It is released, and a frame stepped, so that the
        // next row's KeyDown is a new press and not a continuation of this one.
        Inject::KeyUp(EKeys::SpaceBar);
        Engine().StepFrame();
        Subsystem()->ClearAllMappings();
        PawnInput()->ClearActionEventBindings();
    }
}

TEST_F(InputActions, BindActionHandsValueInstanceOrNothing)
{
    UInputAction* Dash = MakeAction();
    UInputMappingContext* Context = MakeContext();
    Context->MapKey(Dash, EKeys::SpaceBar);
    Subsystem()->AddMappingContext(Context, 0);
    UInTestReceiver* Receiver = NewObject<UInTestReceiver>(GetTransientPackage());
    PawnInput()->BindAction(Dash, ETriggerEvent::Started, Receiver, &UInTestReceiver::OnAction);
    PawnInput()->BindAction(Dash, ETriggerEvent::Triggered, Receiver, &UInTestReceiver::OnActionValue);
    const uint32 Handle = PawnInput()->BindAction(Dash, ETriggerEvent::Completed, Receiver, &UInTestReceiver::OnActionInstance).GetHandle();

    // Two held frames and a release give one Started, two Triggered and one Completed, matching
    // the receiver's counts of 1, 2 and 1.
    Inject::KeyDown(EKeys::SpaceBar);
    Engine().StepFrames(2);
    Inject::KeyUp(EKeys::SpaceBar);
    Engine().StepFrame();
    EXPECT_EQ(Receiver->ActionCount, 1);
    ASSERT_EQ(Receiver->Values.Num(), 2);
    EXPECT_TRUE(Receiver->Values[0].Get<bool>());
    ASSERT_EQ(Receiver->Instances.Num(), 1);
    EXPECT_EQ(Receiver->Instances[0].GetSourceAction(), Dash);
    // Each of the two held frames adds 1/60 s; the release frame adds nothing.
    EXPECT_FLOAT_EQ(Receiver->Instances[0].GetTriggeredTime(), 2.f / 60.f);

    // A dead receiver and a removed binding are both silent.
    EXPECT_TRUE(PawnInput()->RemoveBindingByHandle(Handle));
    EXPECT_FALSE(PawnInput()->RemoveBindingByHandle(Handle));
    // The comparison uses a static total because the receiver may be purged while frames are
    // stepped and must not be read afterwards.
    const int32 CountBefore = UInTestReceiver::ActionCountAllReceivers;
    Receiver->MarkAsGarbage();
    Inject::KeyPress(EKeys::SpaceBar);
    Engine().StepFrames(2);
    EXPECT_EQ(UInTestReceiver::ActionCountAllReceivers, CountBefore);
}

TEST_F(InputActions, AStickGoesThroughItsDeadZone)
{
    UInputAction* Move = MakeAction(EInputActionValueType::Axis2D);
    UInputMappingContext* Context = MakeContext();
    UInputModifierDeadZone* DeadZone = NewObject<UInputModifierDeadZone>(Context);
    Context->MapKey(Move, EKeys::Gamepad_Left2D).Modifiers.Add(DeadZone);
    Subsystem()->AddMappingContext(Context, 0);
    const UEnhancedPlayerInput* Input = Subsystem()->GetPlayerInput();

    struct FCase
    {
        FVector2D Stick;
        FVector2D Expected;
    };
    // The rows fit a radial dead zone from 0.2 to 1. (0.1, 0.1) has length 0.141 and falls inside,
    // so it becomes zero; 0.6 rescales to (0.6 - 0.2) / (1 - 0.2) = 0.5; full deflection stays at
    // length 1 and keeps its sign.
    const FCase Cases[] = {
        {FVector2D(0.1, 0.1), FVector2D(0, 0)},
        {FVector2D(0.6, 0.0), FVector2D(0.5, 0)},
        {FVector2D(0.0, -1.0), FVector2D(0, -1)},
    };
    for (const FCase& Case : Cases)
    {
        // Sets an absolute position, so each row replaces the last and the stick needs no
        // recentring.
        Inject::SetAxis2D(EKeys::Gamepad_Left2D, Case.Stick);
        Engine().StepFrame();
        const FVector2D Value = Input->GetActionValue(Move).Get<FVector2D>();
        // Compared with a tolerance because the rescaling is floating-point arithmetic.
        EXPECT_NEAR(Value.X, Case.Expected.X, 1e-6);
        EXPECT_NEAR(Value.Y, Case.Expected.Y, 1e-6);
    }
}
} // namespace
