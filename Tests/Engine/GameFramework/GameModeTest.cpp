/*
 * Checks how a game mode brings players into a world: login, controller and pawn creation, choice
 * of the start point, possession and removal. One group of classes overrides the steps of that
 * path, logs each call and passes it on to the base class, which gives the exact call order. The
 * other tests use a plain character game mode and look at the resulting positions and links
 * between controller and pawn. The levels with start points are JSON files written into a
 * temporary content root before each test.
 */
#include "GameFramework/Character.h"
#include "GameFramework/GameInstance.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/LocalPlayer.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerStart.h"
#include "GameFramework/World.h"
#include "Testing/EngineTest.h"
#include "UObject/Class.h"

namespace
{
// One log for the pawn, controller and game mode classes below, created on first use. It lasts for
// the whole process, so the fixture empties it in SetUp.
TArray<FString>& Calls()
{
    static TArray<FString> Log;
    return Log;
}
} // namespace

class AGfLoginPawn : public APawn
{
public:
    GENERATED_BODY(AGfLoginPawn, APawn)

    void PossessedBy(AController* NewController) override
    {
        // The overrides in these classes log before calling Super, because the base call triggers
        // the nested steps. Logging afterwards would put an inner step ahead of the one that
        // caused it, for example SpawnPlayerController before Login.
        Calls().Add(TEXT("PossessedBy"));
        Super::PossessedBy(NewController);
    }

protected:
    void BeginPlay() override
    {
        Calls().Add(TEXT("PawnBeginPlay"));
        Super::BeginPlay();
    }
};

class AGfLoginController : public APlayerController
{
public:
    GENERATED_BODY(AGfLoginController, APlayerController)

protected:
    void OnPossess(APawn* InPawn) override
    {
        Calls().Add(TEXT("OnPossess"));
        Super::OnPossess(InPawn);
    }
};

class AGfLoginGameMode : public AGameModeBase
{
public:
    GENERATED_BODY(AGfLoginGameMode, AGameModeBase)
    AGfLoginGameMode()
    {
        // Chosen in the constructor so that both classes are already set when the first player
        // logs in.
        DefaultPawnClass = AGfLoginPawn::StaticClass();
        PlayerControllerClass = AGfLoginController::StaticClass();
    }

    APlayerController* Login(ULocalPlayer* NewPlayer, ENetRole InRemoteRole, const FString& Portal, const FString& Options,
                             FString& ErrorMessage) override
    {
        Calls().Add(TEXT("Login"));
        return Super::Login(NewPlayer, InRemoteRole, Portal, Options, ErrorMessage);
    }
    APlayerController* SpawnPlayerController(ENetRole InRemoteRole, const FString& Options) override
    {
        Calls().Add(TEXT("SpawnPlayerController"));
        return Super::SpawnPlayerController(InRemoteRole, Options);
    }
    void PostLogin(APlayerController* NewPlayer) override
    {
        Calls().Add(TEXT("PostLogin"));
        Super::PostLogin(NewPlayer);
    }
    void RestartPlayer(AController* NewPlayer) override
    {
        Calls().Add(TEXT("RestartPlayer"));
        Super::RestartPlayer(NewPlayer);
    }
    void StartPlay() override
    {
        Calls().Add(TEXT("StartPlay"));
        Super::StartPlay();
    }
};

class AGfCharacterGameMode : public AGameModeBase
{
public:
    GENERATED_BODY(AGfCharacterGameMode, AGameModeBase)
    AGfCharacterGameMode() { DefaultPawnClass = ACharacter::StaticClass(); }
};

// Levels name these classes as text, as in "/Script/Zimble.GfCharacterGameMode", without the
// leading A of the C++ name.
ZE_BEGIN_REFLECT(AGfLoginPawn, nullptr, CLASS_None)
ZE_END_REFLECT()
ZE_BEGIN_REFLECT(AGfLoginController, nullptr, CLASS_None)
ZE_END_REFLECT()
ZE_BEGIN_REFLECT(AGfLoginGameMode, nullptr, CLASS_None)
ZE_END_REFLECT()
ZE_BEGIN_REFLECT(AGfCharacterGameMode, nullptr, CLASS_None)
ZE_END_REFLECT()

namespace
{
// The first start is tilted on purpose, with 15 degrees of pitch and 5 of roll beside its yaw of
// 90, to show what a spawned pawn takes over. The second lies far away, so using it by mistake is
// plain from the location.
const char* const StartsLevel = R"({"level": {
  "gameMode": "/Script/Zimble.GfCharacterGameMode",
  "actors": [
    {"class": "/Script/Engine.PlayerStart", "name": "First",
     "transform": {"location": [100, 200, 92], "rotation": [15, 90, 5]}},
    {"class": "/Script/Engine.PlayerStart", "name": "Second", "transform": {"location": [-500, 0, 92]}}
  ]}})";

// The two starts differ by 1 in X, enough to tell from the pawn's location which was used. The
// tagged one comes second, so it is not picked merely by order.
const char* const TaggedLevel = R"({"level": {
  "gameMode": "/Script/Zimble.GfCharacterGameMode",
  "actors": [
    {"class": "/Script/Engine.PlayerStart", "name": "Plain", "transform": {"location": [1, 0, 0]}},
    {"class": "/Script/Engine.PlayerStart", "name": "Tagged", "transform": {"location": [2, 0, 0]},
     "properties": {"PlayerStartTag": "Door"}}
  ]}})";
} // namespace

class GameMode : public ZE::FEngineTest
{
protected:
    void ConfigureEngine(ZE::FEngineFixtureOptions& Options) override { Options.bTemporaryContentRoot = true; }
    void SetUp() override
    {
        // Emptied before the engine boots, so only calls of the current test are compared.
        Calls().Reset();
        FEngineTest::SetUp();
        // Writing a level does not open it; tests that call CreateWorld leave both files unused.
        ASSERT_TRUE(Engine().WriteContentFile(TEXT("Maps/L_GfStarts.json"), StartsLevel));
        ASSERT_TRUE(Engine().WriteContentFile(TEXT("Maps/L_GfTagged.json"), TaggedLevel));
    }
};

TEST_F(GameMode, LogsInSpawnsAndPossessesBeforeAnyBeginPlay)
{
    UWorld* World = Engine().CreateWorld<AGfLoginGameMode>();
    ASSERT_NE(World, nullptr);

    // The whole chain of the first login. Login spawns the controller, and PostLogin leads through
    // RestartPlayer to possession. StartPlay comes only after that, so a pawn already has its
    // controller when its BeginPlay runs.
    const TArray<FString> Expected = {TEXT("Login"),     TEXT("SpawnPlayerController"), TEXT("PostLogin"), TEXT("RestartPlayer"),
                                      TEXT("OnPossess"), TEXT("PossessedBy"),           TEXT("StartPlay"), TEXT("PawnBeginPlay")};
    EXPECT_EQ(Calls(), Expected);

    APlayerController* PC = UGameplayStatics::GetPlayerController(World, 0);
    ASSERT_TRUE(Cast<AGfLoginController>(PC));
    APawn* Pawn = PC->GetPawn();
    ASSERT_TRUE(Cast<AGfLoginPawn>(Pawn));
    EXPECT_EQ(Pawn->GetController(), PC);
    // The link between player and controller has to be in place as well: the controller refers to
    // the game instance's local player 0.
    EXPECT_EQ(PC->GetLocalPlayer(), World->GetGameInstance()->GetLocalPlayerByIndex(0));
    EXPECT_EQ(PC->GetViewTarget(), Pawn);
    EXPECT_EQ(World->GetAuthGameMode()->GetNumPlayers(), 1);
    EXPECT_TRUE(World->GetAuthGameMode()->HasMatchStarted());
}

TEST_F(GameMode, SpawnsThePawnAtTheOriginWithoutAPlayerStart)
{
    UWorld* World = Engine().CreateWorld<AGfCharacterGameMode>();
    ASSERT_NE(World, nullptr);
    APawn* Pawn = UGameplayStatics::GetPlayerPawn(World, 0);
    ASSERT_TRUE(Cast<ACharacter>(Pawn));
    // Compared exactly and not with a tolerance, since a fallback spawn must not be moved at all.
    EXPECT_EQ(Pawn->GetActorLocation(), FVector::ZeroVector);
}

TEST_F(GameMode, SpawnsAtTheFirstPlayerStartStandingUpright)
{
    UWorld* World = Engine().OpenLevel(TEXT("L_GfStarts"));
    ASSERT_NE(World, nullptr);
    APawn* Pawn = UGameplayStatics::GetPlayerPawn(World, 0);
    ASSERT_NE(Pawn, nullptr);
    EXPECT_TRUE(Pawn->GetActorLocation().Equals(FVector(100, 200, 92)));
    // FRotator takes pitch, yaw, roll. Of the start's 15, 90 and 5 only the yaw of 90 remains, so
    // the character faces the right way without leaning.
    EXPECT_TRUE(Pawn->GetActorRotation().Equals(FRotator(0, 90, 0), 1e-3));
    // The controller must take the same heading, or the view would point away from where the pawn
    // faces.
    EXPECT_NEAR(Pawn->GetController()->GetControlRotation().Yaw, 90.0, 1e-3);
}

TEST_F(GameMode, SecondLocalPlayerGetsItsOwnControllerAndPawn)
{
    UWorld* World = Engine().OpenLevel(TEXT("L_GfStarts"));
    ASSERT_NE(World, nullptr);
    APlayerController* First = UGameplayStatics::GetPlayerController(World, 0);

    // Asks for controller id 1 and, through the last argument, for a pawn at once.
    APlayerController* Second = UGameplayStatics::CreatePlayer(World, 1, true);
    ASSERT_NE(Second, nullptr);
    EXPECT_NE(Second, First);
    EXPECT_EQ(UGameplayStatics::GetPlayerController(World, 1), Second);
    // Index and controller id are separate lookups that happen to agree here, as the second player
    // has 1 for both.
    EXPECT_EQ(UGameplayStatics::GetPlayerControllerFromID(World, 1), Second);
    APawn* Pawn = Second->GetPawn();
    ASSERT_NE(Pawn, nullptr);
    EXPECT_NE(Pawn, First->GetPawn());
    // This world is already in play, so the late pawn begins play during the spawn, without a
    // frame being stepped.
    EXPECT_TRUE(Pawn->HasActorBegunPlay());
    // The second player lands on the same first start although the first player's pawn is standing
    // there: an occupied start is neither skipped nor shifted.
    EXPECT_TRUE(Pawn->GetActorLocation().Equals(FVector(100, 200, 92)));
    EXPECT_EQ(World->GetAuthGameMode()->GetNumPlayers(), 2);

    // With true the pawn is destroyed along with the controller. The checks follow directly, with
    // no frame in between, while both objects can still be asked about their state.
    UGameplayStatics::RemovePlayer(Second, true);
    EXPECT_TRUE(Pawn->IsActorBeingDestroyed());
    EXPECT_TRUE(Second->IsActorBeingDestroyed());
    EXPECT_EQ(UGameplayStatics::GetPlayerController(World, 1), nullptr);
    EXPECT_EQ(World->GetAuthGameMode()->GetNumPlayers(), 1);
}

TEST_F(GameMode, PortalPicksTheTaggedPlayerStart)
{
    ASSERT_NE(Engine().OpenLevel(TEXT("L_GfTagged")), nullptr);
    // GetWorld is called afresh for each check because opening a level replaces the world, and a
    // pointer saved from the first would be stale. With no portal, the first start in the level
    // wins.
    EXPECT_TRUE(UGameplayStatics::GetPlayerPawn(GetWorld(), 0)->GetActorLocation().Equals(FVector(1, 0, 0)));

    // The part after "#" is the portal name. It matches PlayerStartTag "Door", so the pawn moves
    // from X 1 to X 2.
    ASSERT_NE(Engine().OpenLevel(TEXT("L_GfTagged"), TEXT("#Door")), nullptr);
    EXPECT_TRUE(UGameplayStatics::GetPlayerPawn(GetWorld(), 0)->GetActorLocation().Equals(FVector(2, 0, 0)));
}

TEST_F(GameMode, PossessingAnotherPawnReleasesTheFirst)
{
    UWorld* World = Engine().CreateWorld<AGfCharacterGameMode>();
    APlayerController* PC = UGameplayStatics::GetPlayerController(World, 0);
    APawn* Original = PC->GetPawn();
    // The yaw of 45 differs from the original pawn's, so the control rotation below shows whether
    // possession took it over.
    ACharacter* Other = World->SpawnActor<ACharacter>(FVector(300, 0, 0), FRotator(0, 45, 0));
    ASSERT_NE(Other, nullptr);

    PC->Possess(Other);
    EXPECT_EQ(PC->GetPawn(), Other);
    EXPECT_EQ(Other->GetController(), PC);
    // Possession has to be undone on the old pawn too; otherwise two pawns would name the same
    // controller.
    EXPECT_EQ(Original->GetController(), nullptr);
    EXPECT_EQ(PC->GetViewTarget(), Other);
    EXPECT_NEAR(PC->GetControlRotation().Yaw, 45.0, 1e-6);

    // Destroying a possessed pawn must also clear the controller's side. The view target falls
    // back to the controller itself, so it never refers to the destroyed pawn.
    Other->Destroy();
    EXPECT_EQ(PC->GetPawn(), nullptr);
    EXPECT_EQ(PC->GetViewTarget(), PC);
}
