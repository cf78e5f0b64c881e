/*
 * Runs the static gameplay helpers against a live world that SetUp makes anew for every test from
 * AGfStaticsGameMode. The tests call a static, step the engine by whole frames where time matters,
 * and read the result back through the statics, the engine's world context or the test types.
 * AGfTickCounter shows whether actors tick and what BeginPlay saw, while AGfCountingController
 * shows whether the player still ticks. Travel and quit requests are checked as records, without
 * carrying them out.
 */
#include "GameFramework/GameplayStatics.h"
#include "Core/PlatformMisc.h"
#include "GameFramework/Engine.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/KismetSystemLibrary.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/World.h"
#include "GameFramework/WorldSettings.h"
#include "Testing/EngineTest.h"
#include "UObject/Class.h"

class AGfTickCounter : public AActor
{
public:
    GENERATED_BODY(AGfTickCounter, AActor)
    AGfTickCounter()
    {
        // Actors do not tick unless they opt in, and Ticks would then stay 0 in the pause test
        // even after unpausing.
        PrimaryActorTick.bCanEverTick = true;
        SetRootComponent(CreateDefaultSubobject<USceneComponent>(TEXT("Root")));
    }
    void Tick(float DeltaSeconds) override
    {
        Super::Tick(DeltaSeconds);
        ++Ticks;
    }

    int32 Ticks = 0;
    // -1 means BeginPlay has not run, which keeps that state apart from a BeginPlay that saw the
    // default Value of 0.
    int32 BeginPlayValue = -1;
    int32 Value = 0;

protected:
    void BeginPlay() override
    {
        Super::BeginPlay();
        // Keeps Value as it stood at this moment, so a write that comes after BeginPlay does not
        // show here.
        BeginPlayValue = Value;
    }
};

class AGfCountingController : public APlayerController
{
public:
    GENERATED_BODY(AGfCountingController, APlayerController)
    void PlayerTick(float DeltaTime) override
    {
        Super::PlayerTick(DeltaTime);
        ++PlayerTicks;
    }
    int32 PlayerTicks = 0;
};

// Makes player 0 an AGfCountingController; the cast in the pause test gives null without it.
class AGfStaticsGameMode : public AGameModeBase
{
public:
    GENERATED_BODY(AGfStaticsGameMode, AGameModeBase)
    AGfStaticsGameMode() { PlayerControllerClass = AGfCountingController::StaticClass(); }
};

ZE_BEGIN_REFLECT(AGfTickCounter, nullptr, CLASS_None)
ZE_PROPERTY(Value)
ZE_END_REFLECT()
ZE_BEGIN_REFLECT(AGfCountingController, nullptr, CLASS_None)
ZE_END_REFLECT()
ZE_BEGIN_REFLECT(AGfStaticsGameMode, nullptr, CLASS_None)
ZE_END_REFLECT()

class GameplayStatics : public ZE::FEngineTest
{
protected:
    void SetUp() override
    {
        FEngineTest::SetUp();
        // The level name passed here is what the level name test reads back. A failed assertion in
        // SetUp stops the test body from running, so tests use World without checking it.
        World = Engine().CreateWorld(AGfStaticsGameMode::StaticClass(), TEXT("L_Cube"));
        ASSERT_NE(World, nullptr);
    }

    UWorld* World = nullptr;
};

TEST_F(GameplayStatics, PauseStopsGameTimeAtOnceButNotThePlayerTick)
{
    Engine().StepFrames(2);
    // Spawned after the warm-up frames and before the pause, so it has had no frame to tick in and
    // must still read 0 when the pause ends.
    AGfTickCounter* Counter = World->SpawnActor<AGfTickCounter>();
    auto* PC = Cast<AGfCountingController>(UGameplayStatics::GetPlayerController(World, 0));
    ASSERT_NE(PC, nullptr);

    EXPECT_TRUE(UGameplayStatics::SetGamePaused(World, true));
    EXPECT_TRUE(UGameplayStatics::IsGamePaused(World));
    const double GameTime = UGameplayStatics::GetTimeSeconds(World);
    const double RealTime = UGameplayStatics::GetRealTimeSeconds(World);
    const int32 PlayerTicks = PC->PlayerTicks;

    Engine().StepFrames(3);
    // Exact equality is right here: a paused clock is not advanced at all, so there is no rounding
    // to allow for.
    EXPECT_EQ(UGameplayStatics::GetTimeSeconds(World), GameTime);
    EXPECT_GT(UGameplayStatics::GetRealTimeSeconds(World), RealTime);
    EXPECT_EQ(Counter->Ticks, 0);
    // The controller ticks once per frame even while paused, hence exactly 3 more.
    EXPECT_EQ(PC->PlayerTicks, PlayerTicks + 3);

    UGameplayStatics::SetGamePaused(World, false);
    EXPECT_FALSE(UGameplayStatics::IsGamePaused(World));
    Engine().StepFrame();
    EXPECT_GT(UGameplayStatics::GetTimeSeconds(World), GameTime);
    // One tick in total: the three paused frames are not made up for afterwards.
    EXPECT_EQ(Counter->Ticks, 1);
}

TEST_F(GameplayStatics, TimeDilationIsClampedAndScalesGameTime)
{
    struct FCase
    {
        float Asked;
        float Kept;
    };
    // The kept value lies between 0.0001 and 20, so 0 is raised to 0.0001 and 100 is cut to 20,
    // while 0.5 and 2 pass unchanged.
    const FCase Cases[] = {{0.5f, 0.5f}, {0.f, 0.0001f}, {100.f, 20.f}, {2.f, 2.f}};
    for (const FCase& Case : Cases)
    {
        UGameplayStatics::SetGlobalTimeDilation(World, Case.Asked);
        EXPECT_FLOAT_EQ(UGameplayStatics::GetGlobalTimeDilation(World), Case.Kept) << Case.Asked;
    }

    // The loop above leaves the dilation at 2, so it has to be set again before measuring. At 0.5,
    // one frame moves game time by half the engine step.
    UGameplayStatics::SetGlobalTimeDilation(World, 0.5f);
    const double Before = UGameplayStatics::GetTimeSeconds(World);
    Engine().StepFrame();
    EXPECT_NEAR(UGameplayStatics::GetTimeSeconds(World) - Before, Engine().GetStep() * 0.5, 1e-6);
    EXPECT_NEAR(UGameplayStatics::GetWorldDeltaSeconds(World), Engine().GetStep() * 0.5, 1e-6);
}

TEST_F(GameplayStatics, CurrentLevelNameIsTheLevelFileName)
{
    EXPECT_EQ(UGameplayStatics::GetCurrentLevelName(World), TEXT("L_Cube"));
    EXPECT_EQ(UGameplayStatics::GetCurrentLevelName(World, false), TEXT("L_Cube"));
}

TEST_F(GameplayStatics, OpenLevelRecordsTheTravelForTheNextFrame)
{
    UGameplayStatics::OpenLevel(World, TEXT("L_Next"), true, TEXT("Mode=Hard"));
    const FWorldContext* Context = GEngine->GetWorldContextFromWorld(World);
    ASSERT_NE(Context, nullptr);
    // The options are joined to the level name with a question mark. No frame has been stepped
    // yet, so the current world is still the old one.
    EXPECT_EQ(Context->TravelURL, TEXT("L_Next?Mode=Hard"));
    EXPECT_EQ(Context->TravelType, uint8(TRAVEL_Absolute));
    EXPECT_EQ(GetWorld(), World);

    // The second request replaces the first in the same context. The path loses its object name
    // after the dot, and with no options there is no question mark; passing false makes the travel
    // relative.
    UGameplayStatics::OpenLevelBySoftObjectPtr(World, TSoftObjectPtr<UWorld>(FSoftObjectPath(TEXT("/Game/Maps/L_Other.L_Other"))), false);
    EXPECT_EQ(Context->TravelURL, TEXT("/Game/Maps/L_Other"));
    EXPECT_EQ(Context->TravelType, uint8(TRAVEL_Relative));
}

TEST_F(GameplayStatics, FindsActorsOfAClassInListOrderSkippingDestroyed)
{
    AGfTickCounter* A = World->SpawnActor<AGfTickCounter>();
    AGfTickCounter* B = World->SpawnActor<AGfTickCounter>();
    AGfTickCounter* C = World->SpawnActor<AGfTickCounter>();
    EXPECT_EQ(UGameplayStatics::GetActorOfClass(World, AGfTickCounter::StaticClass()), A);

    // No frame is stepped after this, so the searches must skip a destroyed actor at once.
    A->Destroy();
    TArray<AActor*> Found;
    UGameplayStatics::GetAllActorsOfClass(World, AGfTickCounter::StaticClass(), Found);
    EXPECT_EQ(Found, (TArray<AActor*>{B, C}));
    EXPECT_EQ(UGameplayStatics::GetActorOfClass(World, AGfTickCounter::StaticClass()), B);
    // A null class finds nothing; it does not stand for any actor.
    EXPECT_EQ(UGameplayStatics::GetActorOfClass(World, nullptr), nullptr);
}

TEST_F(GameplayStatics, DeferredSpawnLetsPropertiesInBeforeBeginPlay)
{
    const FTransform Where(FRotator(0, 30, 0), FVector(10, 20, 30));
    auto* Actor = Cast<AGfTickCounter>(UGameplayStatics::BeginDeferredActorSpawnFromClass(World, AGfTickCounter::StaticClass(), Where));
    ASSERT_NE(Actor, nullptr);
    EXPECT_FALSE(Actor->HasActorBegunPlay());
    // Written between the two halves of the spawn. BeginPlay runs in the second half and copies 7;
    // a spawn in one go would have copied the default 0.
    Actor->Value = 7;

    EXPECT_EQ(UGameplayStatics::FinishSpawningActor(Actor, Where), Actor);
    EXPECT_TRUE(Actor->HasActorBegunPlay());
    EXPECT_EQ(Actor->BeginPlayValue, 7);
    EXPECT_TRUE(Actor->GetActorLocation().Equals(FVector(10, 20, 30)));
}

TEST_F(GameplayStatics, PlayerGettersFollowLocalPlayerOrder)
{
    APlayerController* First = UGameplayStatics::GetPlayerController(World, 0);
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(UGameplayStatics::GetPlayerPawn(World, 0), First->GetPawn());
    EXPECT_EQ(UGameplayStatics::GetPlayerCameraManager(World, 0), First->PlayerCameraManager);
    // The player has a pawn, as the last check of this test needs, but it is not a character, so
    // this getter gives null.
    EXPECT_EQ(UGameplayStatics::GetPlayerCharacter(World, 0), nullptr);
    // An index past the last player and a negative one both give null.
    EXPECT_EQ(UGameplayStatics::GetPlayerController(World, 1), nullptr);
    EXPECT_EQ(UGameplayStatics::GetPlayerController(World, -1), nullptr);
    EXPECT_EQ(UGameplayStatics::GetPlayerControllerID(First), 0);
    // Any object of the world works as the context.
    EXPECT_EQ(UGameplayStatics::GetPlayerController(First->GetPawn(), 0), First);
}

TEST_F(GameplayStatics, QuitGameRecordsAnExitRequest)
{
    // The exit request is static state shared by the whole process. Clearing it first keeps an
    // older request from satisfying the checks, and clearing it at the end keeps this one from
    // reaching later tests.
    ZE::FExitHooks::Reset();
    UKismetSystemLibrary::QuitGame(World, nullptr, EQuitPreference::Quit, false);
    EXPECT_TRUE(ZE::FExitHooks::IsRequested());
    EXPECT_EQ(ZE::FExitHooks::GetCallSite(), TEXT("UKismetSystemLibrary::QuitGame"));
    ZE::FExitHooks::Reset();
}
