/*
 * Checks how widgets live in the game viewport: stacking, ticking, construct and destruct,
 * painting, scrolling, scaling and removal on a level load. The fixture boots an engine, clears
 * the shared log, creates a world and keeps its player controller as the owner of the screens. A
 * test typically passes a tree builder to MakeScreen, adds the screen to the viewport and steps
 * frames, since layout and draw elements can be read only after a frame has run. The last test
 * boots an engine of its own because it needs the UI switched off.
 */
#include "UITestTypes.h"

#include "Core/StringConv.h"

#include "Core/PlatformTime.h"
#include "GameFramework/Engine.h"
#include "GameFramework/GameInstance.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/World.h"
#include "Testing/EngineTest.h"
#include "UI/CanvasPanel.h"
#include "UI/GameViewportClient.h"
#include "UI/Image.h"
#include "UI/MoviePlayer.h"
#include "UI/ScrollBox.h"
#include "UI/SlateApplication.h"
#include "UI/Spacer.h"
#include "UI/UITestHooks.h"
#include "UI/VerticalBox.h"
#include "UI/WidgetLayoutLibrary.h"

#include <gtest/gtest.h>

namespace
{
class UIViewport : public ZE::FEngineTest
{
protected:
    // The temporary root gives a test somewhere to write a level file of its own before travelling
    // to it.
    void ConfigureEngine(ZE::FEngineFixtureOptions& Options) override { Options.bTemporaryContentRoot = true; }

    void SetUp() override
    {
        // The base set-up has to run before Engine() is used, and the controller can be fetched
        // only once there is a world. It belongs to that world, so the pointer must not be used
        // after a level load.
        FEngineTest::SetUp();
        UiTests::Log().Reset();
        Engine().CreateWorld();
        Controller = Engine().GetPlayerController();
    }

    UUiTestScreen* MakeScreen(const TCHAR* Name, TFunction<void(UUiTestScreen&)> Builder = nullptr)
    {
        // Assigned even when Builder is null, which clears out a builder that an earlier screen
        // never took.
        UUiTestScreen::NextBuilder() = MoveTemp(Builder);
        return CreateWidget<UUiTestScreen>(Controller, UUiTestScreen::StaticClass(), FName(Name));
    }

    UGameViewportClient* Viewport() const { return GEngine->GameViewport.Get(); }

    APlayerController* Controller = nullptr;
};
} // namespace

// AddToViewport adds ten to the order it is given, so 5 becomes 15 and the default becomes 10,
// while the plain Slate content keeps its 12 and lands between them. Top is added first yet comes
// last, so the order follows the Z value and not the time of adding.
TEST_F(UIViewport, AddToViewportStacksByZPlusTenWithSlateContentAtItsOwnZ)
{
    UUiTestScreen* Top = MakeScreen(TEXT("Top"));
    UUiTestScreen* Bottom = MakeScreen(TEXT("Bottom"));
    Top->AddToViewport(5);
    Bottom->AddToViewport();
    const TSharedRef<SUiTestLeaf> Toast = SNew(SUiTestLeaf).Size(FVector2D(10.0, 10.0));
    Viewport()->AddViewportWidgetContent(Toast, 12);

    const TArray<TSharedRef<SWidget>> Order = Viewport()->ZE_GetWidgets();
    ASSERT_EQ(Order.Num(), 3);
    EXPECT_EQ(Order[0]->ZE_GetObject(), Bottom);
    // The toast is a bare Slate widget, so it is compared by address and not through an owning
    // object.
    EXPECT_EQ(&Order[1].Get(), &Toast.Get());
    EXPECT_EQ(Order[2]->ZE_GetObject(), Top);
    EXPECT_EQ(Viewport()->ZE_GetZOrder(&Order[0].Get()), 10);
    EXPECT_EQ(Viewport()->ZE_GetZOrder(&Order[2].Get()), 15);
    EXPECT_TRUE(Top->IsInViewport());

    // Later entries paint above earlier ones.
    Engine().StepFrame();
    // The leaf multiplies its own white by the tint passed down, so a white result means the tint
    // reaching it is white too.
    const FSlateDrawElement* ToastBox = ZE::FUITestHooks::FindElements(*Toast)[0];
    EXPECT_GT(ToastBox->Layer, 0);
    EXPECT_EQ(ToastBox->Tint, FLinearColor::White);
}

// Every local player of the game world shares the one viewport; a world outside the engine's
// contexts has none.
TEST_F(UIViewport, TheGameWorldReachesTheOneViewport)
{
    // Stops the test here on null; otherwise the two comparisons below would pass with null on
    // both sides.
    ASSERT_NE(Viewport(), nullptr);
    EXPECT_EQ(GetWorld()->GetGameViewport(), Viewport());
    EXPECT_EQ(GetWorld()->GetGameInstance()->GetGameViewportClient(), Viewport());
    UWorld* Loose = UWorld::ZE_CreateWorld(EWorldType::Game, nullptr);
    EXPECT_EQ(Loose->GetGameViewport(), nullptr);
    Loose->ZE_DestroyWorld();
}

// Pausing and slowing the world must not reach the widgets: three frames give three ticks, and the
// delta is the full engine step, not a quarter of it.
TEST_F(UIViewport, NativeTickRunsEveryFrameWhilePausedWithTheUndilatedDelta)
{
    UUiTestScreen* Nested = nullptr;
    UUiTestScreen* Screen =
        MakeScreen(TEXT("Ticking"),
                   [&Nested](UUiTestScreen& Outer)
                   {
                       UVerticalBox* Column = Outer.WidgetTree->ConstructWidget<UVerticalBox>();
                       Outer.WidgetTree->RootWidget = Column;
                       // The builder slot was emptied before this lambda ran, so the nested screen
                       // starts with an empty tree and does not build another level.
                       Nested = Outer.WidgetTree->ConstructWidget<UUiTestScreen>(UUiTestScreen::StaticClass(), FName(TEXT("Nested")));
                       Column->AddChild(Nested);
                   });
    Screen->AddToViewport();
    UGameplayStatics::SetGamePaused(GetWorld(), true);
    UGameplayStatics::SetGlobalTimeDilation(GetWorld(), 0.25f);
    Engine().StepFrames(3);
    EXPECT_EQ(Screen->Ticks, 3);
    EXPECT_EQ(Nested->Ticks, 3);
    EXPECT_FLOAT_EQ(Screen->LastTickDelta, Engine().GetStep());

    // Visibility is set on the outer screen but ticks are counted on the nested one, so each case
    // also shows that the state reaches the children. Ignoring the mouse does not stop ticks;
    // being hidden or collapsed does.
    struct FCase
    {
        ESlateVisibility Visibility;
        bool bTicks;
    };
    const FCase Cases[] = {
        {ESlateVisibility::HitTestInvisible, true},
        {ESlateVisibility::Hidden, false},
        {ESlateVisibility::Collapsed, false},
    };
    for (const FCase& Case : Cases)
    {
        Screen->SetVisibility(Case.Visibility);
        // The total carries over between cases, so only the difference counts: it goes from 3 to 4
        // in the first case and stays at 4 in the other two.
        const int32 Before = Nested->Ticks;
        Engine().StepFrame();
        EXPECT_EQ(Nested->Ticks - Before, Case.bTicks ? 1 : 0) << int32(Case.Visibility);
    }
    // Out of the viewport: no more ticks.
    Screen->SetVisibility(ESlateVisibility::Visible);
    // The last case left the screen collapsed, which would stop ticks by itself. Making it visible
    // first leaves the removal as the only cause.
    Screen->RemoveFromParent();
    const int32 Before = Screen->Ticks;
    Engine().StepFrame();
    EXPECT_EQ(Screen->Ticks, Before);
}

// Construct runs from the inside out, so the outer hook can rely on its children being
// constructed. Destruct runs the other way round.
TEST_F(UIViewport, ConstructAndDestructFollowShowingNestedFirstOnConstruct)
{
    UUiTestScreen* Inner = nullptr;
    UUiTestScreen* Outer =
        MakeScreen(TEXT("Outer"),
                   [&Inner](UUiTestScreen& Screen)
                   {
                       Inner = Screen.WidgetTree->ConstructWidget<UUiTestScreen>(UUiTestScreen::StaticClass(), FName(TEXT("Inner")));
                       Screen.WidgetTree->RootWidget = Inner;
                   });
    // Creating the screens logs nothing, because construct waits until they are shown.
    EXPECT_TRUE(UiTests::Log().IsEmpty());
    Outer->AddToViewport();
    Outer->RemoveFromParent();
    // Compares the whole log, which works only because SetUp emptied it.
    EXPECT_EQ(UiTests::Log(),
              (TArray<FString>{TEXT("construct:Inner"), TEXT("construct:Outer"), TEXT("destruct:Outer"), TEXT("destruct:Inner")}));
}

TEST_F(UIViewport, APaintedWidgetRecordsWhatItDrew)
{
    // The builder slot belongs to UUiTestScreen, so the painter's tree is filled by hand before it
    // is shown.
    UUiTestPainter* Painter = CreateWidget<UUiTestPainter>(Controller);
    UImage* Image = Painter->WidgetTree->ConstructWidget<UImage>();
    Image->SetColorAndOpacity(FLinearColor(0.f, 0.f, 1.f, 1.f));
    Painter->WidgetTree->RootWidget = Image;
    Painter->AddToViewport();
    Engine().StepFrame();

    // The image is the only child, so its box marks the children's top layer. If that is layer N,
    // the triangle is expected on N + 1 and the text on N + 2.
    const FSlateDrawElement* ImageBox = ZE::FUITestHooks::FindElements(Image, EElementType::ET_Box)[0];
    // NativePaint gets its children's top layer and draws above it.
    EXPECT_EQ(Painter->LayerGiven, ImageBox->Layer);
    const TArray<const FSlateDrawElement*> Verts = ZE::FUITestHooks::FindElements(Painter, EElementType::ET_CustomVerts);
    ASSERT_EQ(Verts.Num(), 1);
    EXPECT_EQ(Verts[0]->Layer, Painter->LayerGiven + 1);
    ASSERT_EQ(Verts[0]->Vertices.Num(), 3);
    EXPECT_EQ(Verts[0]->Indices, (TArray<SlateIndex>{0, 1, 2}));
    // The local corner comes back unchanged, which needs the painter to start at the viewport's
    // origin at a scale of 1.
    EXPECT_EQ(Verts[0]->Vertices[1].Position, FVector2f(10.f, 0.f));
    EXPECT_EQ(Verts[0]->Vertices[0].Color, FColor(255, 0, 0, 255));
    EXPECT_TRUE(Verts[0]->Resource.IsValid());
    const TArray<const FSlateDrawElement*> Texts = ZE::FUITestHooks::FindElements(Painter, EElementType::ET_Text, Painter->LayerGiven + 2);
    ASSERT_EQ(Texts.Num(), 1);
    EXPECT_EQ(Texts[0]->Text, TEXT("Salut"));
    EXPECT_EQ(Texts[0]->Tint, FLinearColor::Yellow);
    EXPECT_EQ(Texts[0]->Font.TypefaceFontName, FName(TEXT("Bold")));

    // Both white brushes exist and draw with different resources.
    const FSlateResourceHandle Box = FCoreStyle::Get().GetBrush(FName(TEXT("GenericWhiteBox")))->GetRenderingResource();
    const FSlateResourceHandle Brush = FCoreStyle::Get().GetBrush(FName(TEXT("WhiteBrush")))->GetRenderingResource();
    EXPECT_TRUE(Box.IsValid());
    EXPECT_TRUE(Brush.IsValid());
    EXPECT_NE(Box, Brush);
    // Means something only because the two handles were just shown to differ; otherwise it could
    // not tell which brush was used.
    EXPECT_EQ(Verts[0]->Resource, Box);
}

TEST_F(UIViewport, ScrollBoxClampsAndEasesIntoView)
{
    UScrollBox* Scroll = nullptr;
    TArray<USpacer*> Rows;
    UUiTestScreen* Screen = MakeScreen(TEXT("Scrolling"),
                                       [&Scroll, &Rows](UUiTestScreen& Outer)
                                       {
                                           UCanvasPanel* Canvas = Outer.WidgetTree->ConstructWidget<UCanvasPanel>();
                                           Outer.WidgetTree->RootWidget = Canvas;
                                           Scroll = Outer.WidgetTree->ConstructWidget<UScrollBox>();
                                           UCanvasPanelSlot* ScrollSlot = Canvas->AddChildToCanvas(Scroll);
                                           ScrollSlot->SetSize(FVector2D(200.0, 100.0));
                                           for (int32 Index = 0; Index < 10; ++Index)
                                           {
                                               Rows.Add(Outer.WidgetTree->ConstructWidget<USpacer>());
                                               Rows.Last()->SetSize(FVector2D(200.0, 40.0));
                                               Scroll->AddChild(Rows.Last());
                                           }
                                       });
    Screen->AddToViewport();
    // Offsets depend on measured sizes, so one frame has to run first. Ten rows of 40 make 400
    // units of content, and the view of 100 leaves 300 to scroll, which is also where the request
    // for 1000 stops.
    Engine().StepFrame();
    EXPECT_FLOAT_EQ(Scroll->GetScrollOffsetOfEnd(), 300.f);
    Scroll->SetScrollOffset(1000.f);
    EXPECT_FLOAT_EQ(Scroll->GetScrollOffset(), 300.f);
    // Returns to 0 so that the easing below has a known start.
    Scroll->ScrollToStart();

    // With animation asked for, the target is set at once, while the offset itself moves only as
    // frames are stepped.
    Scroll->ScrollWidgetIntoView(Rows[5], true);
    // Row 5 spans 200..240: its bottom comes to the view's bottom, at 140.
    EXPECT_FLOAT_EQ(Scroll->ZE_GetTargetOffset(), 140.f);
    Engine().StepFrame();
    const float Step = Engine().GetStep();
    // A frame covers Step * 15 of the remaining distance, capped at all of it. With a step of
    // 1/60, for example, that is a quarter, so the first frame reaches 35 of 140.
    EXPECT_NEAR(Scroll->GetScrollOffset(), 140.f * FMath::Clamp(Step * 15.f, 0.f, 1.f), 1e-3);
    // Each frame shrinks the remainder by the same factor, so this many frames leave a gap too
    // small for the float comparison to notice.
    Engine().StepFrames(120);
    EXPECT_FLOAT_EQ(Scroll->GetScrollOffset(), 140.f);
    // The content moved, and the box clips it.
    const FSlateRect Row5 = ZE::FUITestHooks::GetAbsoluteRect(Rows[5]);
    // The row ends at 240 in the content; less the offset of 140 that is 100, the bottom edge of
    // the box, which sits at the canvas origin.
    EXPECT_NEAR(Row5.Bottom, 100.f, 1e-3);
}

namespace
{
const char* const NextLevel = R"({"level": {}})";

class UIViewportHighRes : public UIViewport
{
protected:
    void ConfigureEngine(ZE::FEngineFixtureOptions& Options) override
    {
        // Keeps the options of the base fixture and adds only the resolution.
        UIViewport::ConfigureEngine(Options);
        Options.CommandLine = TEXT("-ResX=3840 -ResY=2160");
    }
};
} // namespace

// The short side is 2160, and 2160 / 1080 gives a scale of 2. Slot positions and sizes stay in
// unscaled units, and only absolute positions are in pixels.
TEST_F(UIViewportHighRes, TheViewportIsLaidOutInUnitsOfTheShortSideOver1080)
{
    UUiTestScreen* Screen = MakeScreen(TEXT("Scaled"),
                                       [](UUiTestScreen& Outer)
                                       {
                                           UCanvasPanel* Canvas = Outer.WidgetTree->ConstructWidget<UCanvasPanel>();
                                           Outer.WidgetTree->RootWidget = Canvas;
                                           USpacer* Marker =
                                               Outer.WidgetTree->ConstructWidget<USpacer>(USpacer::StaticClass(), FName(TEXT("Marker")));
                                           UCanvasPanelSlot* MarkerSlot = Canvas->AddChildToCanvas(Marker);
                                           MarkerSlot->SetPosition(FVector2D(100.0, 50.0));
                                           MarkerSlot->SetSize(FVector2D(10.0, 10.0));
                                       });
    Screen->AddToViewport();
    Engine().StepFrame();
    EXPECT_FLOAT_EQ(FSlateApplication::Get().GetApplicationScale(), 2.f);
    // The builder captures nothing, so the marker is found again by its name.
    const UWidget* Marker = ZE::FUITestHooks::FindWidgetByName(FName(TEXT("Marker")));
    ASSERT_NE(Marker, nullptr);
    // The slot position of (100, 50) doubles to (200, 100), while the local size stays at 10 by
    // 10.
    EXPECT_EQ(FVector2D(Marker->GetCachedGeometry().GetAbsolutePosition()), FVector2D(200.0, 100.0));
    EXPECT_EQ(FVector2D(Marker->GetCachedGeometry().GetLocalSize()), FVector2D(10.0, 10.0));

    // World points land in widget space at the screen position over the scale.
    const FVector Ahead =
        Controller->PlayerCameraManager->GetCameraLocation() + Controller->PlayerCameraManager->GetCameraRotation().Vector() * 1000.0;
    FVector2D Pixels;
    // Has to succeed before going on, as Pixels is the reference for the checks below.
    ASSERT_TRUE(Controller->ProjectWorldLocationToScreen(Ahead, Pixels));
    FVector2D InWidget;
    ASSERT_TRUE(UWidgetLayoutLibrary::ProjectWorldLocationToWidgetPosition(Controller, Ahead, InWidget, false));
    EXPECT_NEAR(InWidget.X, Pixels.X / 2.0, 1e-6);
    EXPECT_NEAR(InWidget.Y, Pixels.Y / 2.0, 1e-6);
    // The point lies straight ahead of the camera and so projects to the middle of the screen:
    // 1920 pixels across, or 960 widget units.
    EXPECT_NEAR(InWidget.X, 960.0, 1e-3);
    FVector2D Behind;
    // A point behind the camera has no screen position, so the call reports failure and the output
    // is not read.
    EXPECT_FALSE(UWidgetLayoutLibrary::ProjectWorldLocationToWidgetPosition(
        Controller,
        Controller->PlayerCameraManager->GetCameraLocation() - Controller->PlayerCameraManager->GetCameraRotation().Vector() * 1000.0,
        Behind, false));
}

// The load, the wait on the loading screen and the finish callback all take place inside TravelTo,
// so the checks can follow it directly without stepping a frame.
TEST_F(UIViewport, ALevelLoadRemovesViewportWidgetsAndTicksTheLoadingScreenMeanwhile)
{
    // The level file has to exist before the travel that loads it.
    ASSERT_TRUE(Engine().WriteContentFile(TEXT("Maps/L_UiNext.json"), NextLevel));
    UUiTestScreen* Screen = MakeScreen(TEXT("Menu"));
    Screen->AddToViewport();
    // The load may destroy the screen, so it is watched through a weak pointer and the raw one is
    // not used afterwards.
    const TWeakObjectPtr<UUiTestScreen> WeakScreen = Screen;
    // Added beside the screen so that the empty list below also covers plain Slate content.
    Viewport()->AddViewportWidgetContent(SNew(SUiTestLeaf), 950);
    Engine().StepFrame();

    TSharedPtr<SUiTestLeaf> Card;
    FLoadingScreenAttributes Attributes;
    // Card holds a reference of its own, so the tick count can still be read once the loading
    // screen is gone.
    Attributes.WidgetLoadingScreen = SAssignNew(Card, SUiTestLeaf).Color(FLinearColor::Red);
    Attributes.MinimumLoadingScreenDisplayTime = 0.5f;
    ASSERT_TRUE(IsMoviePlayerEnabled());
    ASSERT_TRUE(GetMoviePlayer()->IsInitialized());
    GetMoviePlayer()->SetupLoadingScreen(Attributes);
    int32 Finished = 0;
    GetMoviePlayer()->OnMoviePlaybackFinished().AddLambda([&Finished] { ++Finished; });
    const double Before = FPlatformTime::Seconds();

    ASSERT_TRUE(Engine().TravelTo(TEXT("L_UiNext")));
    EXPECT_TRUE(Viewport()->ZE_GetWidgets().IsEmpty());
    EXPECT_TRUE(UiTests::Log().Contains(TEXT("destruct:Menu")));
    // Its owner, the old world's controller, went with the old world.
    EXPECT_FALSE(WeakScreen.IsValid());
    // The card alone ticked through half a second of real time, on the manual clock.
    const int32 Steps = ZE::FMoviePlayerHooks::GetRecord().LastWaitSteps;
    // The wait takes whole steps, rounded up. With a step of 1/60 the division should give 30 but
    // may come out a hair above, which would round to 31; taking off 1e-3 first keeps it at 30.
    EXPECT_EQ(Steps, FMath::CeilToInt(0.5f / Engine().GetStep() - 1e-3f));
    // Equal counts mean the card was ticked once per wait step and at no other time.
    EXPECT_EQ(Card->Ticks, Steps);
    EXPECT_GE(FPlatformTime::Seconds() - Before, 0.5 - 1e-6);
    EXPECT_EQ(Finished, 1);
    // The attributes are used up by one load, which is why the second travel below does not wait.
    EXPECT_EQ(ZE::FMoviePlayerHooks::GetPendingAttributes(), nullptr);

    // The next load without attributes shows nothing.
    ASSERT_TRUE(Engine().TravelTo(TEXT("L_UiNext")));
    // The count still stands at 1 from the first load, so no second wait took place.
    EXPECT_EQ(ZE::FMoviePlayerHooks::GetRecord().WaitCount, 1);
}

// Code that touches the UI must still run without it: Get() can be called but has no renderer, and
// a screen can be created and added, though it never counts as being in a viewport.
TEST(UIBoot, WithTheUIOffTheApplicationIsNotInitialized)
{
    ZE::FEngineFixtureOptions Options;
    Options.bUI = false;
    ZE::FEngineFixture Engine(MoveTemp(Options));
    Engine.CreateWorld();
    EXPECT_FALSE(FSlateApplication::IsInitialized());
    EXPECT_FALSE(IsMoviePlayerEnabled());
    EXPECT_EQ(GEngine->GameViewport.Get(), nullptr);
    EXPECT_EQ(Engine.GetWorld()->GetGameViewport(), nullptr);
    EXPECT_EQ(FSlateApplication::Get().GetRenderer(), nullptr);
    UUiTestScreen* Screen = CreateWidget<UUiTestScreen>(Engine.GetPlayerController());
    Screen->AddToViewport();
    EXPECT_FALSE(Screen->IsInViewport());
    // Nothing is checked afterwards; the frame only has to run through with a screen that was
    // never shown.
    Engine.StepFrame();
}
