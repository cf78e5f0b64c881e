/*
 * Drives the hero pawn's camera through a running world and checks where its boom, arm, pitch and
 * picture end up. A test spawns the pawn with SpawnPlayer, feeds it movement, a progress value, a
 * weapon or feedback state, then steps engine frames so that the pawn's own tick recomputes the
 * camera. Expected numbers follow from a frame of 1/60 s, so a change of frame length or easing
 * rate shifts them. Exact values are compared with small tolerances, while peaks sampled between
 * frames get wider ones.
 */
#include "PlayerTestFixture.h"

#include "Core/JolletUserSettings.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/CameraComponent.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/SpringArmComponent.h"
#include "GameFramework/World.h"
#include "Player/WeaponComponent.h"
#include "Player/WeaponData.h"

#include <cmath>

using PlayerCamera = FPlayerTest;

// The first frame puts the focus straight on the pawn instead of easing it in from elsewhere,
// which is why the distance is already 0 after one step.
TEST_F(PlayerCamera, FollowsThePawnAndLooksAheadOfItsMotion)
{
    ASSERT_NE(SpawnPlayer(0, 0), nullptr);
    Engine().StepFrame();
    EXPECT_TRUE(Player->bCameraFocusReady);
    EXPECT_NEAR((Player->cameraFocus - Player->GetActorLocation()).Size(), 0.0, 1e-3);
    EXPECT_NEAR(Player->cameraBoom->GetComponentLocation().X, Player->GetActorLocation().X, 1e-3);

    // Walking at full speed the focus aims 0.3 s of velocity (180) ahead at sharpness 9, and
    // settles where its per-frame catch-up matches the walk.
    for (int32 Frame = 0; Frame < 180; ++Frame)
    {
        Player->AddMovementInput(FVector(0, 1, 0), 1.f);
        Engine().StepFrame();
    }
    const FVector Ahead = Player->cameraFocus - Player->GetActorLocation();
    // Share of the remaining gap closed in one frame: 1 - exp(-0.15), about 0.139.
    const double Catch = 1.0 - std::exp(-9.0 / 60.0);
    // The target moves 600 / 60 = 10 a frame, and the lag settles where lag = (lag + 10) * (1 -
    // Catch). That gives 10 * 0.861 / 0.139, about 61.8, so the focus rests about 118.2 ahead
    // instead of the full 180.
    EXPECT_NEAR(Ahead.Y, 180.0 - 600.0 / 60.0 * (1.0 - Catch) / Catch, 1.0);
    EXPECT_NEAR(Ahead.X, 0.0, 1e-3);
    EXPECT_NEAR(Ahead.Z, 0.0, 1e-6);

    // Standing: the focus comes back onto the pawn.
    Engine().StepGameTime(3.0);
    EXPECT_NEAR((Player->cameraFocus - Player->GetActorLocation()).Size(), 0.0, 1.0);
}

TEST_F(PlayerCamera, AFocusLeftFarBehindIsPulledToTheMaximumOffset)
{
    ASSERT_NE(SpawnPlayer(0, 0), nullptr);
    Engine().StepFrame();
    // Easing alone would close about 14 % of this 2000 jump in a frame and leave some 1720, so a
    // distance of 380 can only come from the clamp.
    Player->SetActorLocation(Player->GetActorLocation() + FVector(2000, 0, 0));
    Engine().StepFrame();
    EXPECT_NEAR((Player->cameraFocus - Player->GetActorLocation()).Size(), 380.0, 1e-2);
}

TEST_F(PlayerCamera, BreathesOutAndTiltsMostAtTheMiddleOfARollWithoutAJumpAfterIt)
{
    // 100 short of the edge at 4000, so the walk reaches the crossing after a few frames.
    ASSERT_NE(SpawnPlayer(3900, 0), nullptr);
    Engine().StepFrame();
    const float RestArm = Player->cameraBoom->TargetArmLength;
    const double RestPitch = Player->cameraBoom->GetComponentRotation().Pitch;
    EXPECT_NEAR(RestArm, 1800.f, 1e-2);
    EXPECT_NEAR(RestPitch, -55.0, 1e-3);

    ASSERT_TRUE(WalkUntil(FVector(1, 0, 0), [this] { return Traversal->IsTraversing(); }));
    float LongestArm = 0.f;
    double HighestPitch = -90.0;
    // Seen from the pawn: the landing moves both back with the cube, so the view must not jump.
    auto BoomFromPawn = [this] { return Player->cameraBoom->GetComponentLocation() - Player->GetActorLocation(); };
    FVector BoomBefore = BoomFromPawn();
    double LargestBoomStep = 0.0;
    // The traversal and the cube's rotation are separate states, so the loop runs until both have
    // ended and no part of the roll goes unmeasured.
    while (Traversal->IsTraversing() || Cube->IsRotating())
    {
        Engine().StepFrame();
        LongestArm = FMath::Max(LongestArm, Player->cameraBoom->TargetArmLength);
        HighestPitch = FMath::Max(HighestPitch, Player->cameraBoom->GetComponentRotation().Pitch);
        const FVector Boom = BoomFromPawn();
        LargestBoomStep = FMath::Max(LargestBoomStep, (Boom - BoomBefore).Size());
        BoomBefore = Boom;
    }
    // 1800 * 1.35 = 2430. The peak may fall between two frames, hence the tolerance of 5.
    EXPECT_NEAR(LongestArm, 1800.f * 1.35f, 5.f);
    EXPECT_NEAR(HighestPitch, -45.0, 0.5);
    // One frame past the end of the roll, so that a jump on the first ordinary camera update after
    // the landing is measured too.
    Engine().StepFrame();
    LargestBoomStep = FMath::Max(LargestBoomStep, (BoomFromPawn() - BoomBefore).Size());
    EXPECT_LT(LargestBoomStep, 100.0);
    EXPECT_NEAR(Player->cameraBoom->TargetArmLength, 1800.f, 1e-2);
}

TEST_F(PlayerCamera, DeathAndVictoryShotsBlendTheArmPitchAndGrade)
{
    ASSERT_NE(SpawnPlayer(0, 0), nullptr);
    Engine().StepFrame();
    Player->SetDeathProgress(1.f, 0.5f);
    Engine().StepFrame();
    EXPECT_NEAR(Player->cameraBoom->TargetArmLength, 1800.f * 0.4f, 1e-2);
    EXPECT_NEAR(Player->cameraBoom->GetComponentRotation().Pitch, -38.0, 1e-3);
    // A reference, so the check after the progress is reset reads the current settings and not a
    // copy from the death shot.
    const FPostProcessSettings& Post = Player->followCamera->PostProcessSettings;
    EXPECT_TRUE(Post.bOverride_ColorSaturation);
    EXPECT_NEAR(Post.ColorSaturation.X, 0.5, 1e-6);
    EXPECT_NEAR(Post.VignetteIntensity, 0.7f, 1e-6);
    Player->SetDeathProgress(0.f, 0.f);
    // No frame is stepped in between: resetting the progress has to lift the override within the
    // call itself.
    EXPECT_FALSE(Post.bOverride_ColorSaturation);

    // A zero point means no victory focus: the shot stays on the pawn.
    Player->SetVictoryCamera(1.f, FVector::ZeroVector);
    EXPECT_FALSE(Player->bHasVictoryFocus);
    Player->SetVictoryCamera(0.5f, FVector(1000, 0, 0));
    Engine().StepFrame();
    // Half progress puts the boom halfway between the pawn's focus and the point; with the focus
    // near X = 0 that is about 500.
    EXPECT_NEAR(Player->cameraBoom->GetComponentLocation().X, Player->cameraFocus.X + (1000 - Player->cameraFocus.X) * 0.5, 1e-2);
}

TEST_F(PlayerCamera, AnIdleSpotlightLoadsNothing)
{
    ASSERT_NE(SpawnPlayer(0, 0), nullptr);
    Player->SetTutorialSpotlight(0.f, 0.f, 0.f, 1.f, 1.f);
    EXPECT_EQ(Player->spotlightMaterial, nullptr);
    EXPECT_EQ(Player->spotlightAmount, 0.f);
}

namespace
{
// The arm length a reach R asks for with the rig's defaults (pitch -55, field of view 55, 16:9).
float ReachArm(float Reach, float FieldOfView = 55.f)
{
    // The angle is halved and turned into radians in one step. The floor of 0.01 keeps the
    // division below finite for a field of view of 0.
    const float Tangent = FMath::Max(std::tan(FieldOfView * UE_PI / 360.f), 0.01f);
    const float Spread = FMath::Max(std::sin(55.f * UE_PI / 180.f), 0.2f) * 1.777778f;
    // For a reach of 900 at 55 degrees: 900 * 1.15 + 150 = 1185, times a spread of about 1.456,
    // over a tangent of about 0.521, gives about 3315. That lies inside the limits, so this case
    // tests the formula and not the clamp.
    return FMath::Clamp((Reach * 1.15f + 150.f) * Spread / Tangent, 1800.f, 3400.f);
}
} // namespace

TEST_F(PlayerCamera, EasesTheArmTowardTheWidestWeaponReach)
{
    struct FCase
    {
        const char* What;
        EWeaponFireMode Mode;
        float AuraRadius;
        float FieldOfView;
        float Expected;
    };
    // The first case carries the same radius of 900 as the second but in a projectile mode, which
    // shows that the radius counts for the aura mode and is ignored here. The last two both end at
    // the upper limit of 3400.
    const FCase Cases[] = {
        {"projectile modes only", EWeaponFireMode::NearestTarget, 900.f, 55.f, 1800.f},
        {"an aura", EWeaponFireMode::Aura, 900.f, 55.f, ReachArm(900.f)},
        {"a huge aura stops at the maximum", EWeaponFireMode::Aura, 5000.f, 55.f, 3400.f},
        {"a field of view of 0", EWeaponFireMode::Aura, 900.f, 0.f, 3400.f},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        // Each case gets a fresh pawn, destroyed at the end of the loop, so no weapon or arm
        // length carries over.
        ASSERT_NE(SpawnPlayer(0, 0), nullptr);
        UWeaponData* Weapon = NewObject<UWeaponData>(GetWorld());
        Weapon->fireMode = Case.Mode;
        Weapon->auraRadius = Case.AuraRadius;
        ASSERT_TRUE(Player->weaponComponent->AddOrLevelUpWeapon(Weapon));
        Player->followCamera->SetFieldOfView(Case.FieldOfView);
        Engine().StepFrame();
        // The first tick takes the target at once; later ticks ease at 0.8 per second.
        const float First = Player->currentArmLength;
        EXPECT_TRUE(std::isfinite(First));
        EXPECT_NEAR(First, Case.Expected, 0.5f);
        // Starting from a known length isolates one easing step: 0.8 / 60 of the gap, so 1000
        // becomes about 1010.7 toward 1800 and 1032 toward 3400.
        Player->currentArmLength = 1000.f;
        Engine().StepFrame();
        EXPECT_NEAR(Player->currentArmLength, 1000.f + (Case.Expected - 1000.f) * 0.8f / 60.f, 0.5f);
        Player->Destroy();
    }
}

TEST_F(PlayerCamera, TakesTheFeedbackShakeAndCameraMoments)
{
    ASSERT_NE(SpawnPlayer(0, 0), nullptr);
    Engine().StepFrame();
    const float RestArm = Player->cameraBoom->TargetArmLength;
    const double RestPitch = Player->cameraBoom->GetComponentRotation().Pitch;
    EXPECT_TRUE(Player->followCamera->GetRelativeLocation().IsZero());

    UFeedbackSubsystem* Feedback = UWorld::GetSubsystem<UFeedbackSubsystem>(Player->GetWorld());
    ASSERT_NE(Feedback, nullptr);
    UJolletUserSettings::Get()->screenShake = 10;
    // Trauma and clock are written directly to get a strong shake at a repeatable moment instead
    // of waiting for one.
    Feedback->trauma = 1.f;
    Feedback->shakeClock = 0.37f;
    Feedback->CameraMoment(0.25f, 6.f, 3.f, 1.f);
    // The list is exposed as const, so the cast is what lets the test place the moment 0.2 into
    // its run without stepping frames.
    const_cast<FCameraMoment&>(Feedback->GetCameraMomentList()[0]).elapsed = 0.2f;
    // A zero time step applies the feedback without advancing any easing, so the values read from
    // the subsystem below are the ones the camera just used.
    Player->UpdateCamera(0.f);
    FVector Shake;
    float ShakeRoll = 0.f;
    Feedback->GetCameraShake(Shake, ShakeRoll);
    float Zoom, Pitch, Roll;
    Feedback->GetCameraMoments(Zoom, Pitch, Roll);
    // Without a real zoom and shake the comparisons below would hold even for a camera that
    // ignored the feedback.
    ASSERT_GT(Zoom, 0.f);
    ASSERT_GT(Shake.Size(), 0.0);
    EXPECT_NEAR(Player->cameraBoom->TargetArmLength, RestArm * (1.f + Zoom), 1e-2);
    EXPECT_NEAR(Player->cameraBoom->GetComponentRotation().Pitch, RestPitch + Pitch, 1e-3);
    EXPECT_NEAR((Player->followCamera->GetRelativeLocation() - Shake).Size(), 0.0, 1e-3);
    EXPECT_NEAR(Player->followCamera->GetRelativeRotation().Roll, Roll + ShakeRoll, 1e-3);
}
