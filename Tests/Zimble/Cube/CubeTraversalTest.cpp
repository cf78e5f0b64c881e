#include "../Player/PlayerTestFixture.h"

#include "GameFramework/CapsuleComponent.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "Player/DashComponent.h"

#include <string>

namespace
{
struct FEdgeCase
{
    // Becomes the last part of the test's name, so GoogleTest accepts only letters, digits and
    // underscores here, and no duplicates.
    const char* Name;
    FVector2D Direction;
};

// The names only label the runs and are not ECubeSide values: on an unturned cube the face at +X
// is ECubeSide::North. The test therefore asks the cube which face to expect.
const FEdgeCase Edges[] = {
    {"East", FVector2D(1, 0)},
    {"West", FVector2D(-1, 0)},
    {"North", FVector2D(0, 1)},
    {"South", FVector2D(0, -1)},
};
} // namespace

using CubeTraversal = FPlayerTest;

class CubeTraversalEdge : public FPlayerTest, public ::testing::WithParamInterface<FEdgeCase>
{
};

TEST_P(CubeTraversalEdge, WalkingOverTheEdgeRollsTheCubeAndLandsOnTheNewTopFace)
{
    const FEdgeCase& Edge = GetParam();
    {
        const FVector Walk(Edge.Direction.X, Edge.Direction.Y, 0.0);
        // Start off-centre along the edge, so the coordinate along it must survive the landing.
        const FVector Side(-Edge.Direction.Y, Edge.Direction.X, 0.0);
        // For the direction (-1, 0), Side is (0, -1) and the start is (-3700, -1234). That is 260
        // units short of the line at 3960, so the crossing has to come from walking.
        const FVector Start = Walk * 3700.0 + Side * 1234.0;
        ASSERT_NE(SpawnPlayer(Start.X, Start.Y), nullptr);
        // Asked before the roll, because once the cube has turned another face lies in this
        // direction.
        const ECubeSide Expected = Cube->GetFaceInWorldDirection(Edge.Direction);

        ASSERT_TRUE(WalkUntil(Walk, [this] { return Traversal->IsTraversing(); }));
        EXPECT_TRUE(Cube->IsRotating());
        EXPECT_EQ(Player->GetCharacterMovement()->MovementMode, MOVE_None);
        FVector Landing;
        // Read inside the broadcast, since the hero can walk on before StepUntil returns. The
        // lambda refers to a local, so no later crossing may finish once this block has ended.
        Traversal->OnCrossingFinished.AddLambda([this, &Landing](bool) { Landing = Relative(); });
        ASSERT_TRUE(Engine().StepUntil([this] { return !Traversal->IsTraversing(); }));

        EXPECT_EQ(Cube->GetTopFace(), Expected);
        EXPECT_EQ(started.Num(), 1);
        EXPECT_EQ(finished.Num(), 1);
        EXPECT_FALSE(finished[0]);
        EXPECT_EQ(Player->GetCharacterMovement()->MovementMode, MOVE_Walking);

        const FVector P = Landing;
        const double H = Cube->GetHalfSize();
        const double Along = FVector::DotProduct(P, Walk);
        // The turn brings the crossed edge from +H to -H along the walk, and the hero lands past
        // it on the new top. With a travel of 392 that is -4000 + 392 = -3608.
        EXPECT_NEAR(Along, -H + Traversal->travelPastEdge, 1e-2);
        EXPECT_GE(Traversal->travelPastEdge, Traversal->landingInset);
        EXPECT_NEAR(FVector::DotProduct(P, Side), 1234.0, 1e-2);
        // The actor's location is the middle of its capsule, so a standing hero is half a capsule
        // above the face.
        EXPECT_NEAR(P.Z, H + Player->GetCapsuleComponent()->GetScaledCapsuleHalfHeight(), 1e-2);
    }
}

INSTANTIATE_TEST_SUITE_P(EachEdge, CubeTraversalEdge, ::testing::ValuesIn(Edges),
                         [](const ::testing::TestParamInfo<FEdgeCase>& Info) { return std::string(Info.param.Name); });

TEST_F(CubeTraversal, ChoosesTheEdgeFromPositionVelocityAndLocks)
{
    struct FCase
    {
        const char* Name;
        FVector2D Position;
        FVector Velocity;
        TArray<FVector2D> Locked;
        FVector2D Expected;
    };
    // The line itself does not count as past: 3961 crosses, 3960 does not. In a corner the larger
    // outward speed wins, so (100, 300) picks Y; locking that face leaves X, and locking both
    // leaves the zero vector, which means no crossing. A standing hero takes the axis on which he
    // is farther out, 3990 over 3970.
    const FCase Cases[] = {
        {"just past the line", FVector2D(3961, 0), FVector::ZeroVector, {}, FVector2D(1, 0)},
        {"on the line", FVector2D(3960, 0), FVector::ZeroVector, {}, FVector2D(0, 0)},
        {"past the far line", FVector2D(0, -3961), FVector::ZeroVector, {}, FVector2D(0, -1)},
        {"corner, moving mostly along Y", FVector2D(3970, 3970), FVector(100, 300, 0), {}, FVector2D(0, 1)},
        {"corner, Y face locked", FVector2D(3970, 3970), FVector(100, 300, 0), {FVector2D(0, 1)}, FVector2D(1, 0)},
        {"corner, both locked", FVector2D(3970, 3970), FVector(100, 300, 0), {FVector2D(0, 1), FVector2D(1, 0)}, FVector2D(0, 0)},
        {"corner, standing, farther out on X", FVector2D(3990, -3970), FVector(1, 1, 0), {}, FVector2D(1, 0)},
        {"corner, standing, farther out on Y", FVector2D(-3970, -3990), FVector::ZeroVector, {}, FVector2D(0, -1)},
        {"locked face, no other way", FVector2D(3961, 0), FVector::ZeroVector, {FVector2D(1, 0)}, FVector2D(0, 0)},
    };
    ASSERT_NE(SpawnPlayer(0, 0), nullptr);
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        for (ECubeSide Face : {ECubeSide::North, ECubeSide::South, ECubeSide::East, ECubeSide::West})
        {
            // Locks outlast a case because the cube is shared, so each case starts by clearing
            // them. No frame is stepped in this loop, so the cube stays unturned and these four
            // remain its sides.
            Cube->SetFaceLocked(Face, false);
        }
        for (const FVector2D& Locked : Case.Locked)
        {
            Cube->SetFaceLocked(Cube->GetFaceInWorldDirection(Locked), true);
        }
        Player->GetCharacterMovement()->Velocity = Case.Velocity;
        EXPECT_EQ(Traversal->CheckEdgeCrossing(Case.Position), Case.Expected);
    }
}

struct FSpeedCase
{
    const char* Name;
    double ForwardSpeed;
    bool bDash;
    float ExpectedSpeed;
    bool bExpectedLeap;
};

// Walking speed is clamped to the range 360 to 600, so 100 becomes 360 and 900 becomes 600. A dash
// gives 960 even with a forward speed of 0.
const FSpeedCase SpeedCases[] = {
    {"slow walk gets the minimum", 100, false, 360.f, false},
    {"brisk walk keeps its speed", 500, false, 500.f, false},
    {"faster than the walk is capped", 900, false, 600.f, false},
    {"a dash leaps", 0, true, 960.f, true},
};

class CubeTraversalSpeed : public FPlayerTest, public ::testing::WithParamInterface<FSpeedCase>
{
};

TEST_P(CubeTraversalSpeed, CrossingSpeedFollowsTheWalkAndTheDash)
{
    const FSpeedCase& Case = GetParam();
    {
        ASSERT_NE(SpawnPlayer(3960, 0), nullptr);
        if (Case.bDash)
        {
            ASSERT_TRUE(Player->dashComponent->TryDash(FVector(1, 0, 0)));
        }
        // Set after the dash has begun, so that StartCrossing finds exactly the speed of the case.
        Player->GetCharacterMovement()->Velocity = FVector(Case.ForwardSpeed, 0, 0);
        Traversal->StartCrossing(FVector(3960, 0, 0), FVector2D(1, 0));
        ASSERT_TRUE(Traversal->IsTraversing());
        EXPECT_NEAR(Traversal->crossingSpeed, Case.ExpectedSpeed, 1e-3);
        EXPECT_EQ(Traversal->bLeap, Case.bExpectedLeap);
        ASSERT_EQ(started.Num(), 1);
        EXPECT_EQ(started[0], Case.bExpectedLeap);
        EXPECT_NEAR(Traversal->distanceToEdge, 40.f, 1e-3);
        // At speed 360 this is 259.2 - 40 = 219.2, and for the leap at 960 it is 691.2 - 40 =
        // 651.2, both above the floor of 150.
        EXPECT_NEAR(Traversal->travelPastEdge, FMath::Max(150.f, 0.9f * Case.ExpectedSpeed * 0.8f - 40.f), 1e-2);
    }
}

// Named by index because the case names contain spaces and a comma-free identifier is required.
INSTANTIATE_TEST_SUITE_P(Cases, CubeTraversalSpeed, ::testing::ValuesIn(SpeedCases),
                         [](const ::testing::TestParamInfo<FSpeedCase>& Info) { return std::to_string(Info.index); });

TEST_F(CubeTraversal, LandingAlongTheEdgeStaysInsideTheNewFace)
{
    ASSERT_NE(SpawnPlayer(3960, 3990), nullptr);
    Traversal->StartCrossing(FVector(3960, 3990, 0), FVector2D(1, 0));
    ASSERT_TRUE(Traversal->IsTraversing());
    // The end point is fixed when the crossing starts: 3990 is pulled in to 4000 - 150 = 3850.
    // That is also short of the line at 3960, so the hero does not land beyond the next edge's
    // line.
    EXPECT_NEAR(Traversal->crossEnd.Y, 3850.0, 1e-6);
    FVector Landing;
    Traversal->OnCrossingFinished.AddLambda([this, &Landing](bool) { Landing = Relative(); });
    ASSERT_TRUE(Engine().StepUntil([this] { return !Traversal->IsTraversing(); }));
    EXPECT_NEAR(Landing.Y, 3850.0, 1e-2);
}

TEST_F(CubeTraversal, ADashAtTheLineLeapsOverTheEdge)
{
    ASSERT_NE(SpawnPlayer(3900, 0), nullptr);
    ASSERT_TRUE(Player->dashComponent->TryDash(FVector(1, 0, 0)));
    ASSERT_TRUE(WalkUntil(FVector(1, 0, 0), [this] { return Traversal->IsTraversing(); }));
    ASSERT_EQ(started.Num(), 1);
    EXPECT_TRUE(started[0]);
    // The dash never carries over the roll, and no new one starts during it.
    Engine().StepFrame();
    EXPECT_FALSE(Player->dashComponent->IsDashing());
    EXPECT_FALSE(Player->dashComponent->TryDash(FVector(1, 0, 0)));

    const double HalfHeight = Player->GetCapsuleComponent()->GetScaledCapsuleHalfHeight();
    // The crossed edge is the roll's hinge, so halfway through the hero rides about a hop above it.
    double Highest = 0.0;
    float ProgressAtHighest = 0.f;
    while (Traversal->IsTraversing())
    {
        const float Progress = Cube->GetLinearRotationProgress();
        // Zero means standing height on an upright cube, so Rise is the height gained over that.
        // Progress is read in the same frame, before the step, so the two values belong together.
        const double Rise = Player->GetActorLocation().Z - (Cube->GetActorLocation().Z + Cube->GetHalfSize() + HalfHeight);
        if (Rise > Highest)
        {
            Highest = Rise;
            ProgressAtHighest = Progress;
        }
        Engine().StepFrame();
    }
    // The hop lifts the hero well clear of the surface it left, around the middle of the roll.
    EXPECT_GT(Highest, 0.5 * Traversal->leapHeight);
    EXPECT_GT(ProgressAtHighest, 0.3f);
    EXPECT_LT(ProgressAtHighest, 0.8f);
    ASSERT_EQ(finished.Num(), 1);
    EXPECT_TRUE(finished[0]);
    EXPECT_NEAR(Relative().Z, Cube->GetHalfSize() + HalfHeight, 1e-2);
    // The leap flag must not outlive the landing, or it would still describe the finished
    // crossing.
    EXPECT_FALSE(Traversal->bLeap);
}

TEST_F(CubeTraversal, ALockedFaceHoldsTheHeroAtTheLineAndTellsTheListenersEveryTick)
{
    ASSERT_NE(SpawnPlayer(3900, 0), nullptr);
    const ECubeSide East = Cube->GetFaceInWorldDirection(FVector2D(1, 0));
    Cube->SetFaceLocked(East, true);
    TArray<ECubeSide> Bumps;
    Cube->OnLockedFaceBumped.AddLambda([&Bumps](ECubeSide Face) { Bumps.Add(Face); });

    for (int32 Frame = 0; Frame < 120; ++Frame)
    {
        const int32 BumpsBefore = Bumps.Num();
        Player->AddMovementInput(FVector(1, 0, 0), 1.f);
        Engine().StepFrame();
        EXPECT_LE(Relative().X, 3960.0 + 1e-3);
        // The first 60 frames give the hero time to cover the 60 units from 3900 to the line.
        if (Frame >= 60)
        {
            // Pressing on at the line: one notification every tick.
            EXPECT_EQ(Bumps.Num(), BumpsBefore + 1);
            EXPECT_NEAR(Relative().X, 3960.0, 1e-3);
        }
    }
    EXPECT_FALSE(Traversal->IsTraversing());
    EXPECT_FALSE(Cube->IsRotating());
    EXPECT_EQ(Cube->GetTopFace(), ECubeSide::Top);
    ASSERT_FALSE(Bumps.IsEmpty());
    for (ECubeSide Face : Bumps)
    {
        EXPECT_EQ(Face, East);
    }
}

TEST_F(CubeTraversal, WithoutACubeTheComponentSleeps)
{
    // The cube goes, and a frame passes, before the player is spawned, so the component comes up
    // in a world without one.
    Cube->Destroy();
    Cube = nullptr; // freed by the frame's purge
    Engine().StepFrame();
    ASSERT_NE(SpawnPlayer(0, 0), nullptr);
    EXPECT_EQ(Traversal->GetCubeWorld(), nullptr);
    EXPECT_FALSE(Traversal->IsComponentTickEnabled());
}
