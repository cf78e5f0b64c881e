/*
 * Drives the player's camera from the spring arm up to the screen: the arm places its socket, the
 * camera sits there, and the camera manager turns the active camera into the view used for
 * projection. The game mode supplies a pawn with arm and camera, and the fixture keeps its
 * controller, pawn and manager for the tests. The manager takes up a new state during a frame, so
 * tests step the engine before reading the view. Socket and component positions can be read
 * without stepping when lag is off. Expected values follow from X forward, Y right, Z up and an
 * arm 300 long.
 */
#include "GameFramework/CameraComponent.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerCameraManager.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/SpringArmComponent.h"
#include "GameFramework/ViewportHooks.h"
#include "GameFramework/World.h"
#include "Testing/EngineTest.h"
#include "UObject/Class.h"

// A pawn with an arm and a camera at the arm's end, as a third-person hero has.
class AGfCameraPawn : public APawn
{
public:
    GENERATED_BODY(AGfCameraPawn, APawn)
    AGfCameraPawn()
    {
        // The root has to exist first, because the arm attaches to whatever GetRootComponent
        // returns.
        SetRootComponent(CreateDefaultSubobject<USceneComponent>(TEXT("Root")));
        Arm = CreateDefaultSubobject<USpringArmComponent>(TEXT("Arm"));
        Arm->SetupAttachment(GetRootComponent());
        Camera = CreateDefaultSubobject<UCameraComponent>(TEXT("Camera"));
        // Attached to the socket at the arm's end and not to its origin, so the camera inherits
        // the arm's length, offsets and lag.
        Camera->SetupAttachment(Arm, USpringArmComponent::SocketName);
        // Differs from the 90 degrees the view has without a camera, so a test can tell where the
        // angle came from.
        Camera->FieldOfView = 70.f;
        // Otherwise the controller's yaw would be copied to the pawn and override the rotations
        // that the tests set on it.
        bUseControllerRotationYaw = false;
    }

    TObjectPtr<USpringArmComponent> Arm;
    TObjectPtr<UCameraComponent> Camera;
};

// A camera-less actor: the view is its own location and rotation.
class AGfViewPoint : public AActor
{
public:
    GENERATED_BODY(AGfViewPoint, AActor)
    AGfViewPoint() { SetRootComponent(CreateDefaultSubobject<USceneComponent>(TEXT("Root"))); }
};

// Makes the player's pawn an AGfCameraPawn, which the cast in SetUp depends on.
class AGfCameraGameMode : public AGameModeBase
{
public:
    GENERATED_BODY(AGfCameraGameMode, AGameModeBase)
    AGfCameraGameMode() { DefaultPawnClass = AGfCameraPawn::StaticClass(); }
};

ZE_BEGIN_REFLECT(AGfCameraPawn, nullptr, CLASS_None)
ZE_PROPERTY(Arm)
ZE_PROPERTY(Camera)
ZE_END_REFLECT()
ZE_BEGIN_REFLECT(AGfViewPoint, nullptr, CLASS_None)
ZE_END_REFLECT()
ZE_BEGIN_REFLECT(AGfCameraGameMode, nullptr, CLASS_None)
ZE_END_REFLECT()

class Camera : public ZE::FEngineTest
{
protected:
    // The order matters, as each pointer is reached through the one before it. A failed assertion
    // leaves SetUp early and the test body is then skipped, so the tests can use the pointers
    // without checking them.
    void SetUp() override
    {
        FEngineTest::SetUp();
        ASSERT_NE(Engine().CreateWorld<AGfCameraGameMode>(), nullptr);
        PC = UGameplayStatics::GetPlayerController(GetWorld(), 0);
        ASSERT_NE(PC, nullptr);
        Pawn = Cast<AGfCameraPawn>(PC->GetPawn());
        ASSERT_NE(Pawn, nullptr);
        Manager = PC->PlayerCameraManager;
        ASSERT_NE(Manager, nullptr);
    }

    void TearDown() override
    {
        // The hook is static and would outlive the test, so a later test would see a mouse cursor
        // that it did not set up.
        ZE::FViewportHooks::GetMousePosition = nullptr;
        FEngineTest::TearDown();
    }

    // Looks from Location along Rotation through the view of a bare actor.
    void ViewFrom(const FVector& Location, const FRotator& Rotation)
    {
        // The eye has no camera component, so the view is exactly this location and rotation. The
        // frame step is what brings it into the manager.
        AGfViewPoint* Eye = GetWorld()->SpawnActor<AGfViewPoint>(Location, Rotation);
        PC->SetViewTarget(Eye);
        Engine().StepFrame();
    }

    APlayerController* PC = nullptr;
    AGfCameraPawn* Pawn = nullptr;
    APlayerCameraManager* Manager = nullptr;
};

TEST_F(Camera, ArmSocketFollowsTheArmRotation)
{
    struct FCase
    {
        FRotator ActorRotation;
        FVector SocketOffset;
        FVector TargetOffset;
        FVector ExpectedSocket;
    };
    // The arm reaches 300 backwards, and the socket offset turns with it: at yaw 90, (-300, 50,
    // 20) becomes (-50, -300, 20). Pitching down by 30 degrees swings the arm's end back by 300 *
    // cos 30 and up by 300 * sin 30 = 150.
    const FCase Cases[] = {
        {FRotator(0, 0, 0), FVector::ZeroVector, FVector::ZeroVector, FVector(-300, 0, 0)},
        {FRotator(0, 0, 0), FVector(0, 50, 20), FVector::ZeroVector, FVector(-300, 50, 20)},
        {FRotator(0, 90, 0), FVector(0, 50, 20), FVector::ZeroVector, FVector(-50, -300, 20)},
        // The target offset is in world space: the turn does not carry it.
        {FRotator(0, 90, 0), FVector::ZeroVector, FVector(100, 0, 0), FVector(100, -300, 0)},
        {FRotator(-30, 0, 0), FVector::ZeroVector, FVector::ZeroVector, FVector(-300 * 0.8660254, 0, 150)},
    };
    const FVector Origin(1000, 2000, 100);
    for (const FCase& Case : Cases)
    {
        Pawn->Arm->SocketOffset = Case.SocketOffset;
        Pawn->Arm->TargetOffset = Case.TargetOffset;
        Pawn->SetActorLocationAndRotation(Origin, Case.ActorRotation);

        // No frame runs after the changes above, so the socket and the camera attached to it have
        // to follow the new offsets and rotation at once.
        const FVector Socket = Pawn->Arm->GetSocketLocation(USpringArmComponent::SocketName);
        EXPECT_TRUE(Socket.Equals(Origin + Case.ExpectedSocket, 1e-3)) << Case.ActorRotation.Yaw << " " << Case.ActorRotation.Pitch;
        EXPECT_TRUE(Pawn->Camera->GetComponentLocation().Equals(Socket, 1e-3));
        EXPECT_TRUE(Pawn->Camera->GetComponentRotation().Equals(Case.ActorRotation, 1e-3));
    }
}

TEST_F(Camera, ManagerTakesTheViewFromTheActiveCamera)
{
    Pawn->SetActorLocationAndRotation(FVector(0, 0, 100), FRotator(0, 90, 0));
    Engine().StepFrame();
    EXPECT_EQ(Manager->GetViewTarget(), Pawn);
    EXPECT_TRUE(Manager->GetCameraLocation().Equals(Pawn->Camera->GetComponentLocation(), 1e-3));
    // Facing +Y, the end of the arm lies 300 behind the pawn on -Y, at the pawn's own height.
    EXPECT_TRUE(Manager->GetCameraLocation().Equals(FVector(0, -300, 100), 1e-3));
    EXPECT_TRUE(Manager->GetCameraRotation().Equals(FRotator(0, 90, 0), 1e-3));
    EXPECT_FLOAT_EQ(Manager->GetFOVAngle(), 70.f);

    FMinimalViewInfo Viewport;
    // The static lookup takes only the world, and has to give the same view as the manager of this
    // player.
    ASSERT_TRUE(APlayerCameraManager::ZE_GetViewportView(GetWorld(), Viewport));
    EXPECT_EQ(Viewport.Location, Manager->GetCameraLocation());

    // Without an active camera the view is the actor itself.
    Pawn->Camera->Deactivate();
    Engine().StepFrame();
    EXPECT_TRUE(Manager->GetCameraLocation().Equals(FVector(0, 0, 100), 1e-3));
    EXPECT_FLOAT_EQ(Manager->GetFOVAngle(), Manager->DefaultFOV);
}

TEST_F(Camera, ArmWithPawnControlRotationFollowsTheController)
{
    Pawn->Arm->bUsePawnControlRotation = true;
    // The arm now points away from the control rotation: facing -X, behind is +X, hence the +300
    // below, while the actor still faces +X.
    PC->SetControlRotation(FRotator(0, 180, 0));
    Engine().StepFrame();
    EXPECT_TRUE(Manager->GetCameraLocation().Equals(Pawn->GetActorLocation() + FVector(300, 0, 0), 1e-3));
    // The pawn itself did not turn.
    EXPECT_NEAR(Pawn->GetActorRotation().Yaw, 0.0, 1e-6);
}

TEST_F(Camera, ArmLagTrailsAMoveAndCatchesUp)
{
    Pawn->Arm->bEnableCameraLag = true;
    Pawn->Arm->CameraLagSpeed = 10.f;
    // Gives the arm one frame with lag on before the resting position is read, so the lag starts
    // from a settled place.
    Engine().StepFrame();
    const FVector Rest = Pawn->Arm->GetSocketLocation(USpringArmComponent::SocketName);

    Pawn->AddActorWorldOffset(FVector(0, 1000, 0));
    Engine().StepFrame();
    // One frame after the jump the arm has covered a part of the 1000 units: more than zero, so it
    // follows, and less than the whole, so it lags.
    const double Moved = Pawn->Arm->GetSocketLocation(USpringArmComponent::SocketName).Y - Rest.Y;
    EXPECT_GT(Moved, 0.0);
    EXPECT_LT(Moved, 1000.0);

    // Four seconds at 60 frames a second, long enough for what remains of the lag to fall below
    // the tolerance.
    Engine().StepFrames(240);
    EXPECT_TRUE(Pawn->Arm->GetSocketLocation(USpringArmComponent::SocketName).Equals(Rest + FVector(0, 1000, 0), 1e-2));
    EXPECT_TRUE(Pawn->Camera->GetComponentLocation().Equals(Rest + FVector(0, 1000, 0), 1e-2));
}

TEST_F(Camera, BlendsToANewViewTargetOverTheBlendTime)
{
    // With no active camera, both ends of the blend are plain actor locations, so the view travels
    // from X = 0 to X = 600 without the arm's offset.
    Pawn->Camera->Deactivate();
    Pawn->SetActorLocation(FVector::ZeroVector);
    Engine().StepFrame();
    AGfViewPoint* Far = GetWorld()->SpawnActor<AGfViewPoint>(FVector(600, 0, 0), FRotator::ZeroRotator);

    PC->SetViewTargetWithBlend(Far, 0.5f, VTBlend_Linear);
    // The old target stays the reported one while the blend runs; the new one takes its place once
    // the blend is over.
    EXPECT_EQ(PC->GetViewTarget(), Pawn);
    // Half a second is 30 frames, so 15 frames of a linear blend reach the middle, 300. The 16
    // that follow go one past the end, so a small error in the summed frame times cannot leave the
    // blend unfinished.
    Engine().StepFrames(15);
    EXPECT_NEAR(Manager->GetCameraLocation().X, 300.0, 1.0);
    Engine().StepFrames(16);
    EXPECT_EQ(PC->GetViewTarget(), Far);
    EXPECT_TRUE(Manager->GetCameraLocation().Equals(FVector(600, 0, 0), 1e-3));
}

TEST_F(Camera, ProjectionRoundTripsThroughTheView)
{
    ViewFrom(FVector(100, 0, 50), FRotator(0, 90, 0));
    int32 SizeX = 0;
    int32 SizeY = 0;
    PC->GetViewportSize(SizeX, SizeY);
    ASSERT_EQ(SizeX, 1920);
    ASSERT_EQ(SizeY, 1080);

    // FOV 90 horizontally: a point as far right as it is ahead lands on the right edge (facing
    // +Y, right is -X).
    FVector2D Screen;
    ASSERT_TRUE(PC->ProjectWorldLocationToScreen(FVector(100, 0, 50) + FVector(-1000, 1000, 0), Screen));
    EXPECT_NEAR(Screen.X, 1920.0, 1e-6);
    EXPECT_NEAR(Screen.Y, 540.0, 1e-6);
    // Half the width over tan 45 is 960 pixels per unit of slope, and the same scale holds
    // vertically. A point 500 up and 1000 ahead is 0.5 * 960 = 480 pixels from the centre, and
    // screen Y grows downwards, so it lands at 60.
    ASSERT_TRUE(PC->ProjectWorldLocationToScreen(FVector(100, 1000, 50 + 500), Screen));
    EXPECT_NEAR(Screen.X, 960.0, 1e-6);
    EXPECT_NEAR(Screen.Y, 540.0 - 480.0, 1e-6);

    const FVector2D Pixels[] = {FVector2D(960, 540), FVector2D(0, 0), FVector2D(1920, 1080), FVector2D(123.5, 987.25)};
    for (const FVector2D& Pixel : Pixels)
    {
        FVector Origin;
        FVector Direction;
        ASSERT_TRUE(UGameplayStatics::DeprojectScreenToWorld(PC, Pixel, Origin, Direction));
        EXPECT_NEAR(Direction.Size(), 1.0, 1e-9);
        FVector2D Back;
        // Every point on the ray in front of the camera projects to the same pixel, so the
        // distance of 2500 is arbitrary as long as it is positive.
        ASSERT_TRUE(UGameplayStatics::ProjectWorldToScreen(PC, Origin + Direction * 2500.0, Back));
        EXPECT_TRUE(Back.Equals(Pixel, 1e-6)) << Pixel.X << "," << Pixel.Y;
    }
}

TEST_F(Camera, ProjectionFailsBehindOrOnTheCameraPlane)
{
    ViewFrom(FVector::ZeroVector, FRotator::ZeroRotator);
    // The second point lies exactly on the camera plane: its depth is zero, and the perspective
    // divide would have no result. The other two are behind, where a divide would give a mirrored
    // position that looks valid.
    const FVector Points[] = {FVector(-10, 0, 0), FVector(0, 300, 40), FVector(-1000, -5, 5)};
    for (const FVector& Point : Points)
    {
        FVector2D Screen;
        EXPECT_FALSE(PC->ProjectWorldLocationToScreen(Point, Screen)) << Point.X << "," << Point.Y;
    }
}

TEST_F(Camera, DeprojectingTheMouseNeedsACursor)
{
    ViewFrom(FVector::ZeroVector, FRotator::ZeroRotator);
    FVector Origin;
    FVector Direction;
    // No mouse hook is set yet, so there is no position to start from and the call reports
    // failure.
    EXPECT_FALSE(PC->DeprojectMousePositionToWorld(Origin, Direction));

    // Reports a cursor at the centre of the 1920 by 1080 viewport, so the ray has to run straight
    // along the view direction, +X.
    ZE::FViewportHooks::GetMousePosition = [](const APlayerController&, FVector2D& Out)
    {
        Out = FVector2D(960, 540);
        return true;
    };
    ASSERT_TRUE(PC->DeprojectMousePositionToWorld(Origin, Direction));
    EXPECT_TRUE(Direction.Equals(FVector(1, 0, 0), 1e-9));
}
