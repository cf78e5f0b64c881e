/*
 * Drives the hero with events pushed into the desktop platform layer instead of the input
 * injector. The fixture starts that layer with a small offscreen window, opens the cube level and
 * takes the controller's pawn; each test then pushes keys or pad axes and steps game time.
 * Teardown stops the platform before the engine fixture ends.
 */
#include "Engine/Platform/DesktopTestFixture.h"

#include "Core/StringConv.h"
#include "Cube/CubeWorld.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/World.h"
#include "Player/PlayerCharacter.h"
#include "Testing/EngineTest.h"

// The cube level in an offscreen window: what the desktop's keyboard and pads send walks the hero
// as injected input does.
class HeroOnTheDesktop : public ZE::FEngineTest
{
protected:
    void SetUp() override
    {
        // The drivers are chosen before the platform starts, since the window is created with
        // whichever are set by then.
        ZE::UseOffscreenDrivers();
        FEngineTest::SetUp();
        FString Error;
        ZE::FPlatformOptions Options;
        Options.WindowSize = FIntPoint(320, 180);
        ASSERT_TRUE(ZE::FPlatform::Start(Options, Error)) << ZE::ToUtf8(Error);
        World = Engine().OpenLevel(TEXT("L_Cube"));
        ASSERT_NE(World, nullptr);
        Hero = Cast<APlayerCharacter>(Engine().GetPlayerController()->GetPawn());
        ASSERT_NE(Hero, nullptr);
    }

    void TearDown() override
    {
        ZE::FPlatform::Stop();
        FEngineTest::TearDown();
    }

    UWorld* World = nullptr;
    APlayerCharacter* Hero = nullptr;
};

// As Tests/Program/WalkNorth.input: W held for ten seconds walks north over the edge.
TEST_F(HeroOnTheDesktop, HeldKeysFromTheWindowWalkTheHeroOverAnEdge)
{
    ZE::PushKey(SDLK_w, true);
    Engine().StepGameTime(10.0);
    // The key is released before the second ten seconds, so the hero gets no more walking input
    // while they run.
    ZE::PushKey(SDLK_w, false);
    Engine().StepGameTime(10.0);
    const ACubeWorld* Cube = ACubeWorld::Find(World);
    ASSERT_NE(Cube, nullptr);
    EXPECT_EQ(Cube->GetTopFace(), ECubeSide::North);
    EXPECT_GT(ZE::FPlatform::GetPresentedFrames(), 1000);
}

TEST_F(HeroOnTheDesktop, APadsStickWalksTheHero)
{
    ZE::FVirtualGamepad Pad;
    ASSERT_TRUE(Pad.IsPlugged()) << SDL_GetError();
    Engine().StepFrame();
    const FVector Start = Hero->GetActorLocation();
    // SDL counts the stick's Y axis downwards, so -32767 is the stick pushed fully up.
    Pad.PushAxis(SDL_CONTROLLER_AXIS_LEFTY, -32767);
    Engine().StepGameTime(1.0);
    const FVector Moved = Hero->GetActorLocation() - Start;
    EXPECT_GT(Moved.X, 300.0) << "the stick pushed up walks north, as W does";
    EXPECT_NEAR(Moved.Y, 0.0, 1e-3);
}
