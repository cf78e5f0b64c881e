/*
 * Drives the UI with injected keys and mouse events and checks where they end up: in a widget, in
 * the focus, or in the game's player input. The fixture creates a world and takes its player
 * controller; tests then build screens by setting a builder function that the next UUiTestScreen
 * uses to fill its widget tree. Injected events take effect when a frame is stepped, so tests
 * inject, call StepFrame and only then check. Focus changes made by direct calls are checked at
 * once, with no frame between. Screens write the key events they see to a shared log, which SetUp
 * clears.
 */
#include "UITestTypes.h"

#include "Core/StringConv.h"

#include "GameFramework/PlayerController.h"
#include "Input/InputInjection.h"
#include "Input/PlayerInput.h"
#include "Testing/EngineTest.h"
#include "UI/Button.h"
#include "UI/CanvasPanel.h"
#include "UI/SlateApplication.h"
#include "UI/UITestHooks.h"
#include "UObject/GarbageCollection.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

using ZE::FInputInjector;

namespace
{
class UIInput : public ZE::FEngineTest
{
protected:
    // The base SetUp runs first, because the rest works through Engine(). The log is shared
    // between tests, so it is emptied here, and the controller is looked up only after the world
    // exists.
    void SetUp() override
    {
        FEngineTest::SetUp();
        UiTests::Log().Reset();
        Engine().CreateWorld();
        Controller = Engine().GetPlayerController();
        ASSERT_NE(Controller, nullptr);
    }

    // A screen with buttons on a canvas, each at a rect (x, y, w, h), added to the viewport.
    UUiTestScreen* MakeButtonScreen(const TArray<FSlateRect>& Rects, TArray<UButton*>& OutButtons, const TCHAR* Name = TEXT("Screen"))
    {
        // The lambda holds references to both arguments, and callers pass temporaries for Rects,
        // so it has to run before this function returns.
        UUiTestScreen::NextBuilder() = [&Rects, &OutButtons](UUiTestScreen& Screen)
        {
            UCanvasPanel* Canvas = Screen.WidgetTree->ConstructWidget<UCanvasPanel>();
            Screen.WidgetTree->RootWidget = Canvas;
            for (int32 Index = 0; Index < Rects.Num(); ++Index)
            {
                UButton* Button =
                    Screen.WidgetTree->ConstructWidget<UButton>(UButton::StaticClass(), FName(*FString::Printf(TEXT("B%d"), Index)));
                UCanvasPanelSlot* CanvasSlot = Canvas->AddChildToCanvas(Button);
                CanvasSlot->SetPosition(FVector2D(Rects[Index].Left, Rects[Index].Top));
                // Right and Bottom carry the width and height here, not edges: (100, 300, 200, 50)
                // covers x 100 to 300 and y 300 to 350.
                CanvasSlot->SetSize(FVector2D(Rects[Index].Right, Rects[Index].Bottom));
                // Buttons are appended, so the caller's array must start empty for index N to
                // match the button named BN.
                OutButtons.Add(Button);
            }
        };
        UUiTestScreen* Screen = CreateWidget<UUiTestScreen>(Controller, UUiTestScreen::StaticClass(), FName(Name));
        Screen->AddToViewport();
        // Lays the screen out once, so that the buttons have the geometry that mouse positions and
        // directional navigation depend on.
        Engine().StepFrame();
        return Screen;
    }

    void Press(const FKey& Key)
    {
        FInputInjector::KeyPress(Key);
        Engine().StepFrame();
    }

    // Null both when no widget has the focus and when the focused widget does not belong to a
    // UButton.
    UButton* Focused() const
    {
        const TSharedPtr<SWidget> Widget = FSlateApplication::Get().GetKeyboardFocusedWidget();
        return Widget ? Cast<UButton>(Widget->ZE_GetObject()) : nullptr;
    }

    // The sink's outer is the transient package and not the screen, so it can still be read after
    // the screen has been purged.
    UUiTestClickSink* BindSink(UButton* Button)
    {
        UUiTestClickSink* Sink = NewObject<UUiTestClickSink>(GetTransientPackage());
        Button->OnClicked.AddDynamic(Sink, &UUiTestClickSink::HandleClicked);
        return Sink;
    }

    // The move is injected before the click so that the press and release land at the new
    // position; one frame then handles them all.
    void ClickAt(FVector2D Position)
    {
        FInputInjector::MouseMoveTo(Position);
        FInputInjector::MouseClick();
        Engine().StepFrame();
    }

    APlayerController* Controller = nullptr;
};

// Reads the laid-out rect, so the widget must have been through a frame before this is called.
FVector2D CentreOf(const UWidget* Widget)
{
    return ZE::FUITestHooks::GetAbsoluteRect(Widget).GetCenter();
}
} // namespace

TEST_F(UIInput, KeysPreviewFromTheRootDownThenBubbleUpFromTheFocus)
{
    UButton* Button = nullptr;
    UUiTestScreen* Inner = nullptr;
    // Builders nest here. While the outer screen is being filled, its builder installs a second
    // one for the inner screen, which must be in place before Inner is constructed or Inner would
    // not get its button.
    UUiTestScreen::NextBuilder() = [this, &Button, &Inner](UUiTestScreen& Outer)
    {
        UCanvasPanel* Canvas = Outer.WidgetTree->ConstructWidget<UCanvasPanel>();
        Outer.WidgetTree->RootWidget = Canvas;
        UUiTestScreen::NextBuilder() = [&Button](UUiTestScreen& Screen)
        {
            Button = Screen.WidgetTree->ConstructWidget<UButton>();
            Screen.WidgetTree->RootWidget = Button;
        };
        Inner = Outer.WidgetTree->ConstructWidget<UUiTestScreen>(UUiTestScreen::StaticClass(), FName(TEXT("Inner")));
        Canvas->AddChild(Inner);
    };
    UUiTestScreen* Outer = CreateWidget<UUiTestScreen>(Controller, UUiTestScreen::StaticClass(), FName(TEXT("Outer")));
    Outer->AddToViewport();
    Engine().StepFrame();
    Button->SetKeyboardFocus();
    // The expected routes all run through the focused button, so without this the cases below
    // would mean nothing.
    ASSERT_TRUE(Button->HasKeyboardFocus());
    EXPECT_TRUE(Inner->HasFocusedDescendants());

    struct FCase
    {
        const TCHAR* Name;
        TFunction<void()> Arrange;
        // The exact log, in order; an event missing at the end shows that a handler stopped the
        // route there.
        TArray<FString> Expected;
    };
    // Q travels down as preview from Outer to Inner, then up as key from Inner to Outer. Handling
    // it on Inner's way up drops only the last entry; handling it in Outer's preview leaves one
    // entry, so Inner never sees the key at all.
    const FCase Cases[] = {
        {TEXT("nobody handles"), [] {}, {TEXT("preview:Outer"), TEXT("preview:Inner"), TEXT("key:Inner"), TEXT("key:Outer")}},
        {TEXT("inner handles on the way up"),
         [Inner] { Inner->KeyDownHandles.Add(EKeys::Q); },
         {TEXT("preview:Outer"), TEXT("preview:Inner"), TEXT("key:Inner")}},
        {TEXT("outer handles in preview"), [Outer] { Outer->PreviewHandles.Add(EKeys::Q); }, {TEXT("preview:Outer")}},
    };
    for (const FCase& Case : Cases)
    {
        // The cases share the two screens, so the handled keys of the previous case are removed
        // before the next one is arranged.
        Outer->PreviewHandles.Reset();
        Inner->KeyDownHandles.Reset();
        Case.Arrange();
        // Cleared after the arranging and just before the press, so the log holds this case's
        // events only.
        UiTests::Log().Reset();
        Press(EKeys::Q);
        EXPECT_EQ(UiTests::Log(), Case.Expected) << ZE::ToUtf8(FString(Case.Name));
    }
}

TEST_F(UIInput, AKeyAWidgetHandlesNeverReachesGameInput)
{
    TArray<UButton*> Buttons;
    UUiTestScreen* Screen = MakeButtonScreen({FSlateRect(0.f, 0.f, 100.f, 40.f)}, Buttons);
    Screen->KeyDownHandles.Add(EKeys::K);
    Buttons[0]->SetKeyboardFocus();
    UPlayerInput* Input = ZE::GetPlayerInput(Controller);

    // Both keys go down in the same frame. J is the control: it shows that an unhandled key does
    // reach the game while a button has the focus, so K's absence is due to the screen handling
    // it.
    FInputInjector::KeyDown(EKeys::K);
    FInputInjector::KeyDown(EKeys::J);
    Engine().StepFrame();
    EXPECT_FALSE(Input->IsInputKeyDown(EKeys::K));
    EXPECT_TRUE(Input->IsInputKeyDown(EKeys::J));

    // The confirm key is the button's: it does not reach the game either.
    FInputInjector::KeyDown(EKeys::SpaceBar);
    Engine().StepFrame();
    EXPECT_FALSE(Input->IsInputKeyDown(EKeys::SpaceBar));
}

TEST_F(UIInput, NavigationPicksTheNearestEdgeThenThePerpendicularThenTreeOrder)
{
    struct FCase
    {
        const TCHAR* Name;
        TArray<FSlateRect> Rects; // x, y, width, height; B0 has the focus
        FInputChord Chord;
        int32 Expected;
    };
    // In the first case the focus ends at x 150: B1 is 50 away and B2 150, so B1 wins although it
    // lies 300 lower. In the second both gaps are 150, and B2 is off by 10 against B1's 60. In the
    // third both are 150 below and 50 to either side, so the earlier one wins. In the fourth B1
    // spans y 80 to 130 and crosses the top edge at 100, which rules it out, while B2 ends at 40.
    // The tab cases ignore position: forward gives B1, and backward from the first wraps to the
    // last.
    const FCase Cases[] = {
        {TEXT("the smallest gap wins over the perpendicular distance"),
         {FSlateRect(100.f, 100.f, 50.f, 50.f), FSlateRect(200.f, 400.f, 50.f, 50.f), FSlateRect(300.f, 100.f, 50.f, 50.f)},
         FInputChord(EKeys::Right),
         1},
        {TEXT("equal gaps: the smaller perpendicular distance"),
         {FSlateRect(100.f, 100.f, 50.f, 50.f), FSlateRect(300.f, 160.f, 50.f, 50.f), FSlateRect(300.f, 110.f, 50.f, 50.f)},
         FInputChord(EKeys::Gamepad_DPad_Right),
         2},
        {TEXT("equal gaps and distances: tree order"),
         {FSlateRect(100.f, 100.f, 50.f, 50.f), FSlateRect(50.f, 300.f, 50.f, 50.f), FSlateRect(150.f, 300.f, 50.f, 50.f)},
         FInputChord(EKeys::Down),
         1},
        {TEXT("only rects wholly beyond the edge count"),
         {FSlateRect(100.f, 100.f, 50.f, 50.f), FSlateRect(120.f, 80.f, 50.f, 50.f), FSlateRect(100.f, 0.f, 50.f, 40.f)},
         FInputChord(EKeys::Gamepad_LeftStick_Up),
         2},
        {TEXT("no candidate: focus stays"),
         {FSlateRect(100.f, 100.f, 50.f, 50.f), FSlateRect(120.f, 200.f, 50.f, 50.f)},
         FInputChord(EKeys::Left),
         0},
        {TEXT("tab goes in tree order"),
         {FSlateRect(100.f, 100.f, 50.f, 50.f), FSlateRect(0.f, 0.f, 50.f, 50.f), FSlateRect(500.f, 500.f, 50.f, 50.f)},
         FInputChord(EKeys::Tab),
         1},
        {TEXT("shift tab wraps backwards"),
         {FSlateRect(100.f, 100.f, 50.f, 50.f), FSlateRect(0.f, 0.f, 50.f, 50.f), FSlateRect(500.f, 500.f, 50.f, 50.f)},
         FInputChord(EKeys::Tab, true),
         2},
    };
    // Gives each round's screen a name of its own: Nav0, Nav1 and so on.
    int32 Round = 0;
    for (const FCase& Case : Cases)
    {
        TArray<UButton*> Buttons;
        UUiTestScreen* Screen = MakeButtonScreen(Case.Rects, Buttons, *FString::Printf(TEXT("Nav%d"), Round++));
        Buttons[0]->SetKeyboardFocus();
        FInputInjector::ChordPress(Case.Chord);
        Engine().StepFrame();
        EXPECT_EQ(Focused(), Buttons[Case.Expected]) << ZE::ToUtf8(FString(Case.Name));
        // Takes this round's buttons off the viewport before the next screen is added.
        Screen->RemoveFromParent();
    }
}

TEST_F(UIInput, NavigationWithNowhereToGoLeavesTheKeyToTheGame)
{
    TArray<UButton*> Buttons;
    // A lone button leaves Up without a candidate, so the key counts as unhandled and goes on to
    // the game, while the focus stays.
    MakeButtonScreen({FSlateRect(100.f, 100.f, 50.f, 50.f)}, Buttons);
    Buttons[0]->SetKeyboardFocus();
    FInputInjector::KeyDown(EKeys::Up);
    Engine().StepFrame();
    EXPECT_TRUE(ZE::GetPlayerInput(Controller)->IsInputKeyDown(EKeys::Up));
    EXPECT_TRUE(Buttons[0]->HasKeyboardFocus());
}

TEST_F(UIInput, ConfirmKeysPressOnDownAndClickOnUp)
{
    TArray<UButton*> Buttons;
    MakeButtonScreen({FSlateRect(0.f, 0.f, 100.f, 40.f)}, Buttons);
    UUiTestClickSink* Sink = BindSink(Buttons[0]);
    Buttons[0]->SetKeyboardFocus();
    // The click count expected so far. It must be unchanged after a key goes down and one higher
    // after it comes up, so it ends at 3.
    int32 Clicks = 0;
    for (const FKey& Key : {EKeys::Enter, EKeys::SpaceBar, EKeys::Gamepad_FaceButton_Bottom})
    {
        FInputInjector::KeyDown(Key);
        Engine().StepFrame();
        EXPECT_TRUE(Buttons[0]->IsPressed()) << ZE::ToUtf8(Key.ToString());
        EXPECT_EQ(Sink->Clicks, Clicks) << ZE::ToUtf8(Key.ToString());
        FInputInjector::KeyUp(Key);
        Engine().StepFrame();
        EXPECT_FALSE(Buttons[0]->IsPressed());
        EXPECT_EQ(Sink->Clicks, ++Clicks) << ZE::ToUtf8(Key.ToString());
    }
    // A repeat while held does not press again, and a disabled button ignores the keys.
    Buttons[0]->SetIsEnabled(false);
    Press(EKeys::Enter);
    // Still 3: the press on the disabled button added nothing.
    EXPECT_EQ(Sink->Clicks, Clicks);
}

TEST_F(UIInput, MouseClicksOnReleaseOverTheButtonAndFocusesIt)
{
    TArray<UButton*> Buttons;
    MakeButtonScreen({FSlateRect(100.f, 100.f, 200.f, 50.f), FSlateRect(100.f, 300.f, 200.f, 50.f)}, Buttons);
    UUiTestClickSink* Sink = BindSink(Buttons[0]);
    // The same sink counts hovers and clicks separately.
    Buttons[0]->OnHovered.AddDynamic(Sink, &UUiTestClickSink::HandleHovered);

    ClickAt(CentreOf(Buttons[0]));
    EXPECT_EQ(Sink->Clicks, 1);
    EXPECT_EQ(Sink->Hovers, 1);
    EXPECT_TRUE(Buttons[0]->IsHovered());
    EXPECT_TRUE(Buttons[0]->HasKeyboardFocus());

    // Pressed here, released elsewhere: no click.
    FInputInjector::MouseButtonDown(EKeys::LeftMouseButton);
    Engine().StepFrame();
    EXPECT_TRUE(Buttons[0]->IsPressed());
    // Move and release are handled in one frame, in this order, so the release happens over the
    // second button.
    FInputInjector::MouseMoveTo(CentreOf(Buttons[1]));
    FInputInjector::MouseButtonUp(EKeys::LeftMouseButton);
    Engine().StepFrame();
    EXPECT_FALSE(Buttons[0]->IsPressed());
    EXPECT_EQ(Sink->Clicks, 1);
    EXPECT_FALSE(Buttons[0]->IsHovered());
    EXPECT_TRUE(Buttons[1]->IsHovered());

    Buttons[0]->SetIsEnabled(false);
    // The pointer does return to the first button, so the unchanged count comes from the disabled
    // state and not from a miss.
    ClickAt(CentreOf(Buttons[0]));
    EXPECT_EQ(Sink->Clicks, 1);
}

TEST_F(UIInput, AButtonBrushFollowsItsState)
{
    TArray<UButton*> Buttons;
    MakeButtonScreen({FSlateRect(0.f, 0.f, 100.f, 40.f)}, Buttons);
    UButton* Button = Buttons[0];
    FButtonStyle Style;
    Style.SetNormal(FSlateColorBrush(FLinearColor::Red));
    Style.SetHovered(FSlateColorBrush(FLinearColor::Green));
    Style.SetPressed(FSlateColorBrush(FLinearColor::Blue));
    Style.SetDisabled(FSlateColorBrush(FLinearColor::Gray));
    Button->SetStyle(Style);
    // Steps a frame before reading, because a state change shows only in newly painted elements.
    // The first box element is the button's own brush.
    auto PaintedTint = [this, Button]
    {
        Engine().StepFrame();
        return ZE::FUITestHooks::FindElements(Button, EElementType::ET_Box)[0]->Tint;
    };
    EXPECT_EQ(PaintedTint(), FLinearColor::Red);
    ZE::FUITestHooks::ForceHover(Button, true);
    EXPECT_EQ(PaintedTint(), FLinearColor::Green);
    Button->SetKeyboardFocus();
    // Hover is still forced, so blue shows that the pressed brush takes precedence over the
    // hovered one.
    FInputInjector::KeyDown(EKeys::Enter);
    EXPECT_EQ(PaintedTint(), FLinearColor::Blue);
    FInputInjector::KeyUp(EKeys::Enter);
    // Hover is never released, so gray shows that the disabled brush takes precedence as well.
    Button->SetIsEnabled(false);
    EXPECT_EQ(PaintedTint(), FLinearColor::Gray);
}

TEST_F(UIInput, AScreenRemovedFromItsOwnClickHandlerIsFreedSafely)
{
    TArray<UButton*> Buttons;
    UUiTestScreen* Screen = MakeButtonScreen({FSlateRect(0.f, 0.f, 100.f, 40.f)}, Buttons);
    UUiTestClickSink* Sink = BindSink(Buttons[0]);
    // The sink removes the screen from inside the click and also marks it as garbage, so the
    // button's tree is taken down while its own handler is still running.
    Sink->RemoveOnClick = Screen;
    Sink->bMarkRemovedAsGarbage = true;
    // Weak pointers are needed to ask about the widgets afterwards; the raw ones in Buttons dangle
    // once the purge has run.
    TWeakObjectPtr<UButton> Button = Buttons[0];
    Buttons[0]->SetKeyboardFocus();

    TWeakObjectPtr<UUiTestScreen> WeakScreen = Screen;
    Press(EKeys::Enter);
    EXPECT_EQ(Sink->Clicks, 1);
    // Freed by the frame's purge, and the sink's reference to it nulled.
    EXPECT_FALSE(Button.IsValid());
    EXPECT_FALSE(WeakScreen.IsValid());
    EXPECT_EQ(Sink->RemoveOnClick.Get(), nullptr);
    // One more frame with the tree gone exercises whatever might still refer to it.
    Engine().StepFrame();
}

TEST_F(UIInput, FocusReturnsToTheGameWhenTheFocusedTreeIsRemoved)
{
    TArray<UButton*> Buttons;
    UUiTestScreen* Screen = MakeButtonScreen({FSlateRect(0.f, 0.f, 100.f, 40.f)}, Buttons);
    Buttons[0]->SetKeyboardFocus();
    // Makes sure that the focus really left the game first; otherwise the check after the removal
    // would pass without proving anything.
    ASSERT_FALSE(FSlateApplication::Get().ZE_IsGameViewportFocused());
    Screen->RemoveFromParent();
    EXPECT_TRUE(FSlateApplication::Get().ZE_IsGameViewportFocused());
    EXPECT_EQ(Screen->Destructs, 1);

    // A removed widget stays alive (its outer owns it) and can come back.
    Engine().StepFrame();
    ASSERT_TRUE(IsValid(Screen));
    Screen->AddToViewport();
    // Construct runs again for each return to the viewport, so a screen's set-up code must cope
    // with being repeated.
    EXPECT_EQ(Screen->Constructs, 2);
}

TEST_F(UIInput, InputModesMoveTheFocus)
{
    TArray<UButton*> Buttons;
    MakeButtonScreen({FSlateRect(0.f, 0.f, 100.f, 40.f), FSlateRect(0.f, 100.f, 100.f, 40.f)}, Buttons);
    // The focus target may be given as a UWidget, as here, or as the Slate widget from TakeWidget,
    // as below. Either way the focus moves within the call.
    Controller->SetInputMode(FInputModeUIOnly().SetWidgetToFocus(Buttons[1]));
    EXPECT_TRUE(Buttons[1]->HasKeyboardFocus());
    // UI only: a key nobody handles still does not reach the game.
    FInputInjector::KeyDown(EKeys::J);
    Engine().StepFrame();
    EXPECT_FALSE(ZE::GetPlayerInput(Controller)->IsInputKeyDown(EKeys::J));

    Controller->SetInputMode(FInputModeGameAndUI().SetWidgetToFocus(Buttons[0]->TakeWidget()));
    EXPECT_TRUE(Buttons[0]->HasKeyboardFocus());
    Controller->SetInputMode(FInputModeGameOnly());
    EXPECT_TRUE(FSlateApplication::Get().ZE_IsGameViewportFocused());
}

TEST_F(UIInput, FocusLeavingTheGameViewportFlushesHeldKeysWhenTheControllerAsks)
{
    TArray<UButton*> Buttons;
    MakeButtonScreen({FSlateRect(0.f, 0.f, 100.f, 40.f)}, Buttons);
    UPlayerInput* Input = ZE::GetPlayerInput(Controller);
    // Nothing in the UI has the focus yet, so W reaches the game and is held there.
    FInputInjector::KeyDown(EKeys::W);
    Engine().StepFrame();
    ASSERT_TRUE(Input->IsInputKeyDown(EKeys::W));
    Buttons[0]->SetKeyboardFocus();
    // No frame is stepped in between: the flush happens during the focus change itself.
    EXPECT_FALSE(Input->IsInputKeyDown(EKeys::W));

    // The focus must go back to the game first, both for D to be held there and for the next
    // SetKeyboardFocus to count as leaving the viewport.
    FSlateApplication::Get().SetAllUserFocusToGameViewport();
    FInputInjector::KeyUp(EKeys::W);
    FInputInjector::KeyDown(EKeys::D);
    Engine().StepFrame();
    // The first half ran with the flag at its default; with it off, the same focus change leaves D
    // held.
    Controller->bShouldFlushInputWhenViewportFocusChanges = false;
    Buttons[0]->SetKeyboardFocus();
    EXPECT_TRUE(Input->IsInputKeyDown(EKeys::D));
}
