/*
 * Steps a character frame by frame and checks how its movement component turns input, braking and
 * root motion sources into velocity and position. Input is added before a frame and used up by it,
 * so the shared walking helper adds it again each time. A root motion source in override mode
 * replaces the velocity that input would give, until it runs out or is removed and its finish mode
 * decides what speed is left. The numbers rest on 60 frames a second and the default speeds that
 * one of the tests pins down.
 */
#include "GameFramework/CapsuleComponent.h"
#include "GameFramework/Character.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/World.h"
#include "Testing/EngineTest.h"
#include "UObject/Class.h"

namespace
{
constexpr float Step = 1.f / 60.f;

// Builds an override source that has yet to be applied, so a test can still set its finish
// parameters. With a negative Duration the source does not run out and has to be removed.
TSharedPtr<FRootMotionSource_ConstantForce> MakeForce(const TCHAR* Name, FVector Force, float Duration, uint16 Priority = 0)
{
    TSharedPtr<FRootMotionSource_ConstantForce> Source = MakeShared<FRootMotionSource_ConstantForce>();
    Source->InstanceName = FName(Name);
    Source->Force = Force;
    Source->Duration = Duration;
    Source->Priority = Priority;
    Source->AccumulateMode = ERootMotionAccumulateMode::Override;
    return Source;
}
} // namespace

// Adds no behaviour; it exists so that a cast can tell the swapped class from the default one.
class UGfCustomMovement : public UCharacterMovementComponent
{
public:
    GENERATED_BODY(UGfCustomMovement, UCharacterMovementComponent)
};

// Swaps the movement class the way game characters do.
class AGfCustomCharacter : public ACharacter
{
public:
    // The swap has to travel through the object initializer, because the base constructor creates
    // the movement component before this class's own body runs.
    GENERATED_BODY(AGfCustomCharacter, ACharacter)
    explicit AGfCustomCharacter(const FObjectInitializer& ObjectInitializer)
        : Super(ObjectInitializer.SetDefaultSubobjectClass<UGfCustomMovement>(ACharacter::CharacterMovementComponentName))
    {
    }
};

ZE_BEGIN_REFLECT(UGfCustomMovement, nullptr, CLASS_None)
ZE_END_REFLECT()
ZE_BEGIN_REFLECT(AGfCustomCharacter, nullptr, CLASS_None)
ZE_END_REFLECT()

class CharacterMovement : public ZE::FEngineTest
{
protected:
    // No floor is spawned: the character walks at its spawn height of 50, and the tests rely on Z
    // staying there.
    void SetUp() override
    {
        FEngineTest::SetUp();
        ASSERT_NE(Engine().CreateWorld(), nullptr);
        Character = GetWorld()->SpawnActor<ACharacter>(FVector(0, 0, 50), FRotator::ZeroRotator);
        ASSERT_NE(Character, nullptr);
        Move = Character->GetCharacterMovement();
        ASSERT_NE(Move, nullptr);
    }

    // Frames with the same input added before each one.
    void Walk(int32 Frames, FVector Input, float Scale = 1.f)
    {
        // Input does not carry over to the next frame, so adding it once before the loop would
        // move the character for a single frame and then let it brake.
        for (int32 Frame = 0; Frame < Frames; ++Frame)
        {
            if (!Input.IsZero())
            {
                Character->AddMovementInput(Input, Scale);
            }
            Engine().StepFrame();
        }
    }

    ACharacter* Character = nullptr;
    UCharacterMovementComponent* Move = nullptr;
};

TEST_F(CharacterMovement, HasTheCharacterShapeAndDefaults)
{
    EXPECT_EQ(Character->GetRootComponent(), Character->GetCapsuleComponent());
    EXPECT_EQ(Character->GetCapsuleComponent()->GetFName(), ACharacter::CapsuleComponentName);
    EXPECT_EQ(Move->GetFName(), FName(TEXT("CharMoveComp")));
    // The component moves the capsule, and since that is the root, the actor moves with it.
    EXPECT_EQ(Move->UpdatedComponent, Character->GetCapsuleComponent());
    EXPECT_EQ(Move->PrimaryComponentTick.TickGroup, TG_PrePhysics);
    EXPECT_FLOAT_EQ(Move->MaxWalkSpeed, 600.f);
    EXPECT_FLOAT_EQ(Move->MaxAcceleration, 2048.f);
    EXPECT_FLOAT_EQ(Move->BrakingDecelerationWalking, 2048.f);
    EXPECT_FLOAT_EQ(Move->GroundFriction, 8.f);
    EXPECT_FLOAT_EQ(Move->BrakingFrictionFactor, 2.f);
    EXPECT_TRUE(Move->IsMovingOnGround());
}

TEST_F(CharacterMovement, SubclassCanSwapTheMovementClass)
{
    AGfCustomCharacter* Custom = GetWorld()->SpawnActor<AGfCustomCharacter>();
    ASSERT_NE(Custom, nullptr);
    EXPECT_TRUE(Cast<UGfCustomMovement>(Custom->GetCharacterMovement()));
    EXPECT_EQ(Custom->GetMovementComponent(), Custom->GetCharacterMovement());
    // The replacement has to be wired to the capsule just like the default class, or it would have
    // nothing to move.
    EXPECT_EQ(Custom->GetCharacterMovement()->UpdatedComponent, Custom->GetCapsuleComponent());
}

TEST_F(CharacterMovement, AcceleratesUpToTheSpeedTheInputAllows)
{
    struct FCase
    {
        FVector Input;
        float Scale;
        double ExpectedSpeed;
    };
    const FCase Cases[] = {
        {FVector(1, 0, 0), 1.f, 600.0},
        {FVector(1, 0, 0), 0.5f, 300.0},
        // Longer than 1: clamped to full input, not beyond.
        {FVector(0, 3, 0), 1.f, 600.0},
        // Z is dropped on the ground; what is left is full input.
        {FVector(1, 0, 1), 1.f, 600.0},
    };
    for (const FCase& Case : Cases)
    {
        // Clears the speed left from the previous case, as the next line expects a start from
        // rest.
        Move->StopMovementImmediately();
        Walk(1, Case.Input, Case.Scale);
        // One frame at full input adds 2048 / 60, about 34.1, and half input adds about 17.1.
        // Normalising the input first mirrors the clamp: (0, 3, 0) counts as 1, not 3.
        EXPECT_NEAR(Move->Velocity.Size(), 2048.0 / 60.0 * FMath::Min(1.0, Case.Input.GetSafeNormal2D().Size() * Case.Scale), 0.5);
        // Full speed takes about 600 / 2048 = 0.29 seconds, so two seconds leave ample time to
        // settle at the limit.
        Walk(120, Case.Input, Case.Scale);
        EXPECT_NEAR(Move->Velocity.Size(), Case.ExpectedSpeed, 1e-3);
        EXPECT_EQ(Move->Velocity.Z, 0.0);
        EXPECT_DOUBLE_EQ(Character->GetActorLocation().Z, 50.0);
        EXPECT_EQ(Character->GetVelocity(), Move->Velocity);
    }
}

TEST_F(CharacterMovement, BrakesToAStopWithoutReversing)
{
    Walk(120, FVector(1, 0, 0));
    ASSERT_NEAR(Move->Velocity.X, 600.0, 1e-3);

    double Previous = Move->Velocity.X;
    int32 Frames = 0;
    // The frame cap keeps a character that fails to stop from hanging the test. Inside the loop
    // the speed has to fall strictly and stay at or above zero, since braking past zero would send
    // the character backwards.
    while (Move->Velocity.X > 0.0 && Frames < 120)
    {
        Walk(1, FVector::ZeroVector);
        EXPECT_LT(Move->Velocity.X, Previous);
        EXPECT_GE(Move->Velocity.X, 0.0);
        Previous = Move->Velocity.X;
        ++Frames;
    }
    EXPECT_TRUE(Move->Velocity.IsZero());
    const FVector Stopped = Character->GetActorLocation();
    // A few more idle frames show that no leftover speed makes the character creep.
    Walk(5, FVector::ZeroVector);
    EXPECT_EQ(Character->GetActorLocation(), Stopped);
}

TEST_F(CharacterMovement, SnapsToZeroBelowTenCentimetresPerSecond)
{
    struct FCase
    {
        double StartSpeed;
        bool bStops;
    };
    // 9 lies just under the limit, while 200 is far enough above it that a single frame of braking
    // does not bring it to rest.
    const FCase Cases[] = {{9.0, true}, {200.0, false}};
    for (const FCase& Case : Cases)
    {
        Move->Velocity = FVector(0, Case.StartSpeed, 0);
        Walk(1, FVector::ZeroVector);
        EXPECT_EQ(Move->Velocity.IsZero(), Case.bStops) << Case.StartSpeed;
        EXPECT_GE(Move->Velocity.Y, 0.0);
    }
}

TEST_F(CharacterMovement, TurnsTowardTheInputAtTheRotationRate)
{
    Move->bOrientRotationToMovement = true;
    // 360 degrees a second is 6 degrees a frame: 1 frame gives 6, and 14 frames give 84. The five
    // after that need one step to reach 90 and have to stay there without overshooting.
    Move->RotationRate = FRotator(0, 360, 0);
    // Otherwise the controller's yaw would compete with the turn toward the input.
    Character->bUseControllerRotationYaw = false;

    Walk(1, FVector(0, 1, 0));
    EXPECT_NEAR(Character->GetActorRotation().Yaw, 6.0, 1e-3);
    Walk(13, FVector(0, 1, 0));
    EXPECT_NEAR(Character->GetActorRotation().Yaw, 84.0, 1e-3);
    Walk(5, FVector(0, 1, 0));
    EXPECT_NEAR(Character->GetActorRotation().Yaw, 90.0, 1e-3);

    // No input: the facing stays.
    Walk(5, FVector::ZeroVector);
    EXPECT_NEAR(Character->GetActorRotation().Yaw, 90.0, 1e-3);
}

TEST_F(CharacterMovement, OverrideForceSetsTheVelocityThenClampsWhenItEnds)
{
    // A quarter of a second is 15 frames; five are used for the check with sideways input, and the
    // loop runs the rest.
    TSharedPtr<FRootMotionSource_ConstantForce> Dash = MakeForce(TEXT("Dash"), FVector(1200, 0, 0), 0.25f);
    Dash->FinishVelocityParams.Mode = ERootMotionFinishVelocityMode::ClampVelocity;
    Dash->FinishVelocityParams.ClampVelocity = 100.f;
    EXPECT_NE(Move->ApplyRootMotionSource(Dash), uint16(ERootMotionSourceID::Invalid));

    // Input sideways does not bend an override.
    Walk(5, FVector(0, 1, 0));
    EXPECT_EQ(Move->Velocity, FVector(1200, 0, 0));
    EXPECT_TRUE(Move->GetRootMotionSource(TEXT("Dash")).IsValid());

    int32 Frames = 0;
    // The source disappears from the lookup once its time is up; the frame cap ends the loop if
    // that does not happen.
    while (Move->GetRootMotionSource(TEXT("Dash")).IsValid() && Frames < 20)
    {
        Walk(1, FVector::ZeroVector);
        ++Frames;
    }
    EXPECT_FALSE(Move->GetRootMotionSource(TEXT("Dash")).IsValid());
    // The last step only covers what was left of the duration.
    EXPECT_NEAR(Character->GetActorLocation().X, 1200.0 * 0.25, 1e-2);
    // The clamp limits the speed left when the source ends, so the dash does not carry on at 1200.
    EXPECT_LE(Move->Velocity.Size(), 100.0 + 1e-6);
}

TEST_F(CharacterMovement, HighestPriorityOverrideWins)
{
    // The forces point in different directions, so the velocity shows which one is in charge. The
    // high one comes second, so neither the first nor the last place in the order can explain its
    // win.
    Move->ApplyRootMotionSource(MakeForce(TEXT("Low"), FVector(0, 500, 0), 1.f, 1));
    Move->ApplyRootMotionSource(MakeForce(TEXT("High"), FVector(800, 0, 0), 0.1f, 5));
    Move->ApplyRootMotionSource(MakeForce(TEXT("LowLater"), FVector(0, -500, 0), 1.f, 1));

    Walk(1, FVector::ZeroVector);
    EXPECT_EQ(Move->Velocity, FVector(800, 0, 0));

    // Once the high one has ended, the first of the equal lower ones takes over.
    Walk(10, FVector::ZeroVector);
    EXPECT_FALSE(Move->GetRootMotionSource(TEXT("High")).IsValid());
    EXPECT_EQ(Move->Velocity, FVector(0, 500, 0));
}

TEST_F(CharacterMovement, RemovingASourceAppliesItsFinishMode)
{
    // The negative duration keeps the source alive through the frames below, so its end comes from
    // the removal alone.
    TSharedPtr<FRootMotionSource_ConstantForce> Push = MakeForce(TEXT("Push"), FVector(700, 0, 0), -1.f);
    Push->FinishVelocityParams.Mode = ERootMotionFinishVelocityMode::SetVelocity;
    Push->FinishVelocityParams.SetVelocity = FVector(0, 50, 0);
    const uint16 Id = Move->ApplyRootMotionSource(Push);
    Walk(3, FVector::ZeroVector);
    EXPECT_EQ(Move->GetRootMotionSourceByID(Id), Push);

    // No frame runs after this call, so the finish velocity has to be applied during the removal
    // itself and not at the next update.
    Move->RemoveRootMotionSource(TEXT("Push"));
    EXPECT_FALSE(Move->HasRootMotionSources());
    EXPECT_EQ(Move->Velocity, FVector(0, 50, 0));
}

TEST_F(CharacterMovement, DisabledMovementIgnoresInputAndVelocity)
{
    // Set before movement is disabled, so the test covers existing speed as well as new input.
    Move->Velocity = FVector(300, 0, 0);
    Move->DisableMovement();
    EXPECT_EQ(Move->MovementMode, MOVE_None);
    EXPECT_FALSE(Move->IsMovingOnGround());
    const FVector Start = Character->GetActorLocation();
    Walk(10, FVector(1, 0, 0));
    EXPECT_EQ(Character->GetActorLocation(), Start);
    // Input is used up even while movement is off; otherwise ten frames of it would pile up and be
    // released once walking resumes.
    EXPECT_TRUE(Character->GetPendingMovementInputVector().IsZero());

    Move->SetMovementMode(MOVE_Walking);
    // There is no input in this frame, so the step forward comes from the velocity kept while
    // movement was disabled.
    Walk(1, FVector::ZeroVector);
    EXPECT_GT(Character->GetActorLocation().X, Start.X);
}

TEST_F(CharacterMovement, MovesOnTheDilatedDelta)
{
    // At half speed the character sees half of each frame's time, so the first frame adds 2048 /
    // 60 / 2, about 17.1, and not 34.1.
    Character->CustomTimeDilation = 0.5f;
    Walk(1, FVector(1, 0, 0));
    EXPECT_NEAR(Move->Velocity.X, 2048.0 * Step * 0.5, 1e-3);
}
