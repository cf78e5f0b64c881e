/*
 * Rolls cubes in a world and checks the request, the frames in between and the finished state.
 * RequestEdgeCrossing either refuses or starts a roll and broadcasts the start. Stepping frames
 * then turns the cube until it rests on a quarter turn, has its centre back at the actor's
 * location and broadcasts the finish. Recorders bound to these events keep what listeners saw.
 * Some tests use the fixture's cube, while the table-driven ones spawn a cube for each row so that
 * no attitude carries over.
 */
#include "CubeTestFixture.h"

#include "Core/RandomStream.h"
#include "GameFramework/World.h"
#include "Render/CurveFloat.h"
#include "UObject/UObjectGlobals.h"

#include <cmath>

using CubeRoll = FCubeTest;

namespace
{
// True when each component of the three rotated axes is within 1e-12 of a whole number. The axes
// are unit vectors, so whole components can only be -1, 0 or 1, which means the cube stands square
// to the world. After a turn of 45 degrees a component is 0.7071, about 0.29 away from 1, and the
// check fails.
bool IsQuarterTurnAttitude(const FQuat& Q)
{
    for (const FVector& Axis : {Q.GetAxisX(), Q.GetAxisY(), Q.GetAxisZ()})
    {
        for (int32 I = 0; I < 3; ++I)
        {
            if (FMath::Abs(Axis[I] - std::round(Axis[I])) > 1e-12)
            {
                return false;
            }
        }
    }
    return true;
}

} // namespace

TEST_F(CubeRoll, EndsOnExactQuarterTurnsWithTheFaceBeyondTheEdgeOnTop)
{
    struct FStart
    {
        ECubeSide Face;
        TArray<FVector2D> Path;
        // After a roll toward +X, -X, +Y and -Y.
        ECubeSide Next[4];
    };
    const FVector2D PX(1, 0), NX(-1, 0), PY(0, 1), NY(0, -1);
    // Path brings Face on top from the spawned attitude. North takes one roll toward +X; from
    // there another +X brings up Bottom and -X goes back to Top, while East and West stay at the
    // sides.
    const FStart Starts[] = {
        {ECubeSide::Top, {}, {ECubeSide::North, ECubeSide::South, ECubeSide::East, ECubeSide::West}},
        {ECubeSide::North, {PX}, {ECubeSide::Bottom, ECubeSide::Top, ECubeSide::East, ECubeSide::West}},
        {ECubeSide::South, {NX}, {ECubeSide::Top, ECubeSide::Bottom, ECubeSide::East, ECubeSide::West}},
        {ECubeSide::East, {PY}, {ECubeSide::North, ECubeSide::South, ECubeSide::Bottom, ECubeSide::Top}},
        {ECubeSide::West, {NY}, {ECubeSide::North, ECubeSide::South, ECubeSide::Top, ECubeSide::Bottom}},
        {ECubeSide::Bottom, {PX, PX}, {ECubeSide::South, ECubeSide::North, ECubeSide::East, ECubeSide::West}},
    };
    for (const FStart& Start : Starts)
    {
        for (int32 Dir = 0; Dir < 4; ++Dir)
        {
            const std::string What = "from " + CubeSideName(Start.Face) + " toward direction " + std::to_string(Dir);
            ACubeWorld* Rolled = SpawnCube(FVector(0, 0, 0));
            UCubeRollRecorder* Seen = NewObject<UCubeRollRecorder>(Rolled);
            // The finish handler reads this cube, so it has to be set before the first roll ends.
            Seen->cube = Rolled;
            Rolled->onRotationFinished.AddDynamic(Seen, &UCubeRollRecorder::HandleRotationFinished);
            for (const FVector2D& Step : Start.Path)
            {
                ASSERT_TRUE(Rolled->RequestEdgeCrossing(Step)) << What;
                ASSERT_TRUE(Engine().StepUntil([Rolled] { return !Rolled->IsRotating(); })) << What;
            }
            ASSERT_EQ(CubeSideName(Rolled->GetTopFace()), CubeSideName(Start.Face)) << What;

            const FVector2D Direction = AxisDirection(Dir);
            ASSERT_TRUE(Rolled->RequestEdgeCrossing(Direction)) << What;
            EXPECT_EQ(CubeSideName(Rolled->GetNextTopFace()), CubeSideName(Start.Next[Dir])) << What;
            // Together with the limit of 6 frames below this brackets the roll's length: it must
            // last longer than 50 frames and end by frame 56.
            const int32 Frames = Engine().StepFrames(50);
            EXPECT_EQ(Frames, 50);
            EXPECT_TRUE(Rolled->IsRotating()) << What << ": still rolling after 50 of 54 frames";
            ASSERT_TRUE(Engine().StepUntil([Rolled] { return !Rolled->IsRotating(); }, 6)) << What;

            const FQuat Q = Rolled->GetCubeRotation();
            EXPECT_TRUE(IsQuarterTurnAttitude(Q)) << What;
            EXPECT_EQ(CubeSideName(Rolled->GetTopFace()), CubeSideName(Start.Next[Dir])) << What;
            EXPECT_EQ(CubeSideName(Rolled->GetNextTopFace()), CubeSideName(Start.Next[Dir])) << What;
            // Ties the reported face to the attitude: its normal, turned by the cube's rotation,
            // must point straight up.
            EXPECT_NEAR((Q.RotateVector(ACubeWorld::GetFaceNormal(Rolled->GetTopFace())) - FVector::UpVector).Size(), 0.0, 1e-12) << What;
            EXPECT_EQ(Rolled->GetCubeCenter(), Rolled->GetActorLocation()) << What << ": back in place";
            // A quarter turn over an edge carries the centre one full edge length, twice the half
            // size. The cube is put back in place afterwards, so the last roll offset is what
            // still tells the distance.
            const FVector Travel = FVector(Direction.X, Direction.Y, 0) * (2.0 * Rolled->GetHalfSize());
            EXPECT_NEAR((Rolled->GetLastRollOffset() - Travel).Size(), 0.0, 1e-6) << What;
            EXPECT_FALSE(Rolled->IsActorTickEnabled()) << What;

            // The recorder was bound before the path was rolled, so it holds one entry for each
            // path step and one for the roll under test.
            ASSERT_EQ(Seen->finished.Num(), Start.Path.Num() + 1) << What;
            const UCubeRollRecorder::FFinishedView& Last = Seen->finished.Last();
            EXPECT_EQ(CubeSideName(Last.newTopFace), CubeSideName(Start.Next[Dir])) << What;
            EXPECT_FALSE(Last.bWasRotating) << What << ": listeners see the cube idle";
            EXPECT_EQ(Last.cubeCenterOffset, FVector::ZeroVector) << What;
            EXPECT_NEAR((Last.lastRollOffset - Travel).Size(), 0.0, 1e-6) << What;
            Rolled->Destroy();
        }
    }
}

TEST_F(CubeRoll, TipsOverTheCrossedEdgeWhichStaysInPlace)
{
    const double H = Cube->GetHalfSize();
    // The pivot is the upper edge toward +X. Seen from it the centre starts at (-H, -H) in x and
    // z, and the quarter turn takes it to (H, -H), so the centre travels 2H along X and ends at
    // its old height.
    const FVector EdgeWorld = CubeLocation + FVector(H, 0, H);
    const FVector EdgeLocal(H, 0, H);
    ASSERT_TRUE(Cube->RequestEdgeCrossing(FVector2D(1, 0)));
    EXPECT_EQ(Recorder->started, TArray<FVector2D>({FVector2D(1, 0)}));
    EXPECT_TRUE(Cube->IsActorTickEnabled());
    // A frame is stepped before each check, and the loop leaves as soon as the roll is over. By
    // then the centre is back at the actor's location, so the turned edge no longer lies at
    // EdgeWorld.
    for (Engine().StepFrame(); Cube->IsRotating(); Engine().StepFrame())
    {
        const FVector Edge = Cube->GetCubeCenter() + Cube->GetCubeRotation().RotateVector(EdgeLocal);
        EXPECT_NEAR((Edge - EdgeWorld).Size(), 0.0, 1e-6) << Cube->GetRotationProgress();
    }
    // A quarter turn about the world -Y axis, which brings +X up.
    const FQuat Expected(FVector(0, -1, 0), UE_DOUBLE_HALF_PI);
    // A quaternion and its negative are the same rotation, hence the absolute value of the dot
    // product.
    EXPECT_NEAR(FMath::Abs(Cube->GetCubeRotation() | Expected), 1.0, 1e-12);
    EXPECT_EQ(CubeSideName(Cube->GetTopFace()), "North");
    EXPECT_NEAR((Cube->GetLastRollOffset() - FVector(2 * H, 0, 0)).Size(), 0.0, 1e-9);

    // The old top, now beside the new one, slopes down away from it like the other ramps.
    const FVector OldTopUp = Cube->GetFaceAnchor(ECubeSide::Top)->GetComponentQuat().GetAxisZ();
    // The x of -0.5 is the sine of 30 degrees: the anchor's up axis leans that far from the
    // vertical toward -X, the side where the old top now lies.
    EXPECT_NEAR((OldTopUp - FVector(-0.5, 0, FMath::Sqrt(3.0) / 2)).Size(), 0.0, 1e-9);
}

TEST_F(CubeRoll, AboutItsCentreWhenNotRollingOverTheEdge)
{
    Cube->bRollAroundCrossedEdge = false;
    ASSERT_TRUE(Cube->RequestEdgeCrossing(FVector2D(0, -1)));
    while (Cube->IsRotating())
    {
        Engine().StepFrame();
        // Compared exactly and on each frame, since a turn about the centre must not move it even
        // briefly. There is then no travel to report, and the last roll offset is zero.
        EXPECT_EQ(Cube->GetCubeCenter(), CubeLocation);
    }
    EXPECT_EQ(CubeSideName(Cube->GetTopFace()), "West");
    EXPECT_EQ(Cube->GetLastRollOffset(), FVector::ZeroVector);
}

TEST_F(CubeRoll, SnapsTheRequestToOneWorldAxis)
{
    struct FCase
    {
        FVector2D Requested;
        FVector2D Snapped;
        ECubeSide NewTop;
    };
    // The component of larger size wins and keeps its sign, and the length is dropped: (-3, 2)
    // becomes (-1, 0).
    const FCase Cases[] = {
        {FVector2D(1, 1), FVector2D(1, 0), ECubeSide::North}, // a tie goes to x
        {FVector2D(-0.2, 0.9), FVector2D(0, 1), ECubeSide::East},
        {FVector2D(-3, 2), FVector2D(-1, 0), ECubeSide::South},
        {FVector2D(0.00005, -0.5), FVector2D(0, -1), ECubeSide::West},
    };
    for (const FCase& Case : Cases)
    {
        ACubeWorld* Rolled = SpawnCube();
        UCubeRollRecorder* Seen = NewObject<UCubeRollRecorder>(Rolled);
        Rolled->onRotationStarted.AddDynamic(Seen, &UCubeRollRecorder::HandleRotationStarted);
        ASSERT_TRUE(Rolled->RequestEdgeCrossing(Case.Requested));
        EXPECT_EQ(Seen->started, TArray<FVector2D>({Case.Snapped})) << Case.Requested.X << ", " << Case.Requested.Y;
        EXPECT_EQ(CubeSideName(Rolled->GetNextTopFace()), CubeSideName(Case.NewTop));
        // The axis is the snapped direction turned a quarter in the ground plane. For +X it is (0,
        // -1, 0), and a positive turn about that brings +X up.
        EXPECT_EQ(Rolled->GetRollAxis(), FVector(Case.Snapped.Y, -Case.Snapped.X, 0));
        Rolled->Destroy();
    }
}

TEST_F(CubeRoll, RefusesWithoutBroadcasting)
{
    struct FCase
    {
        const char* What;
        FVector2D Direction;
        bool bWhileRolling;
        ECubeSide Locked;
    };
    // The components in the first row are no smaller than the x accepted in the snapping test,
    // where y was -0.5, so it is the direction as a whole that is too small. Count stands for no
    // locked face.
    const FCase Cases[] = {
        {"a direction of almost nothing", FVector2D(0.00005, 0.00005), false, ECubeSide::Count},
        {"the zero direction", FVector2D(0, 0), false, ECubeSide::Count},
        {"toward a locked face", FVector2D(0, 1), false, ECubeSide::East},
        {"while rolling", FVector2D(1, 0), true, ECubeSide::Count},
    };
    for (const FCase& Case : Cases)
    {
        ACubeWorld* Refusing = SpawnCube();
        UCubeRollRecorder* Seen = NewObject<UCubeRollRecorder>(Refusing);
        Seen->cube = Refusing;
        Refusing->SetFaceLocked(Case.Locked, true);
        if (Case.bWhileRolling)
        {
            ASSERT_TRUE(Refusing->RequestEdgeCrossing(FVector2D(0, -1)));
            Engine().StepFrames(5);
        }
        // Bound only now, after the first roll has begun. Otherwise the start of that roll would
        // be recorded and the list would not be empty in the last row.
        Refusing->onRotationStarted.AddDynamic(Seen, &UCubeRollRecorder::HandleRotationStarted);
        const ECubeSide NextBefore = Refusing->GetNextTopFace();
        EXPECT_FALSE(Refusing->RequestEdgeCrossing(Case.Direction)) << Case.What;
        EXPECT_TRUE(Seen->started.IsEmpty()) << Case.What;
        EXPECT_EQ(Refusing->IsRotating(), Case.bWhileRolling) << Case.What;
        // A refused request must not change the face that a roll in progress is heading for.
        EXPECT_EQ(Refusing->GetNextTopFace(), NextBefore) << Case.What;
        Refusing->Destroy();
    }
}

TEST_F(CubeRoll, ChecksTheLockOnTheFaceThatWillComeOnTop)
{
    // With East on top an exact diagonal points at Bottom in cube space, while the roll snaps
    // toward +X and would bring North up.
    ASSERT_TRUE(Roll(FVector2D(0, 1)));
    ASSERT_EQ(CubeSideName(Cube->GetTopFace()), "East");
    // With East up, world +Y is the cube's -Z, so the diagonal is +X and -Z in cube space, and z
    // wins the tie. The lock must therefore be looked up for the snapped direction, not for the
    // raw one.
    ASSERT_EQ(CubeSideName(Cube->GetFaceInWorldDirection(FVector2D(1, 1))), "Bottom");

    Cube->SetFaceLocked(ECubeSide::North, true);
    EXPECT_FALSE(Cube->RequestEdgeCrossing(FVector2D(1, 1))) << "the lid cannot be rolled onto from a diagonal";

    Cube->SetFaceLocked(ECubeSide::North, false);
    // The reverse case: a lock on the face that the raw diagonal names must not stop a roll that
    // brings up North.
    Cube->SetFaceLocked(ECubeSide::Bottom, true);
    ASSERT_TRUE(Roll(FVector2D(1, 1)));
    EXPECT_EQ(CubeSideName(Cube->GetTopFace()), "North");
}

TEST_F(CubeRoll, ADurationOfZeroOrLessEndsOnTheFirstTick)
{
    // NaN is listed because any ordering comparison with it is false, so a plain test for zero or
    // less would let it through and the roll might never end.
    for (float Duration : {0.f, -1.f, std::nanf("")})
    {
        ACubeWorld* Quick = SpawnCube();
        Quick->rotationDuration = Duration;
        ASSERT_TRUE(Quick->RequestEdgeCrossing(FVector2D(-1, 0)));
        Engine().StepFrame();
        EXPECT_FALSE(Quick->IsRotating()) << Duration;
        EXPECT_EQ(CubeSideName(Quick->GetTopFace()), "South") << Duration;
        EXPECT_TRUE(IsQuarterTurnAttitude(Quick->GetCubeRotation())) << Duration;
        Quick->Destroy();
    }
}

TEST_F(CubeRoll, EasesWithSmootherstepByDefault)
{
    // Steps of 0.25 over a duration of 1 add up exactly in binary, which allows the exact
    // comparison of the linear progress below.
    Engine().SetStep(0.25f);
    Cube->rotationDuration = 1.f;
    ASSERT_TRUE(Cube->RequestEdgeCrossing(FVector2D(1, 0)));
    const FQuat Start = Cube->GetCubeRotation();
    struct FExpected
    {
        float Linear;
        float Eased;
    };
    // Smootherstep is 6t⁵ - 15t⁴ + 10t³. At t = 0.25 this is (6 - 60 + 160) / 1024 = 53/512, about
    // 0.1035, and the curve is symmetric about its middle, so 0.75 gives 1 - 53/512.
    const FExpected Steps[] = {{0.25f, 53.f / 512.f}, {0.5f, 0.5f}, {0.75f, 1.f - 53.f / 512.f}};
    for (const FExpected& Step : Steps)
    {
        Engine().StepFrame();
        ASSERT_TRUE(Cube->IsRotating());
        EXPECT_EQ(Cube->GetLinearRotationProgress(), Step.Linear);
        EXPECT_FLOAT_EQ(Cube->GetRotationProgress(), Step.Eased) << Step.Linear;
        // A quaternion product applies its right factor first, so the eased turn about the world
        // axis comes on top of the starting attitude.
        const FQuat Expected = FQuat(FVector(0, -1, 0), Step.Eased * UE_DOUBLE_HALF_PI) * Start;
        EXPECT_NEAR(FMath::Abs(Cube->GetCubeRotation() | Expected), 1.0, 1e-9) << Step.Linear;
        // The roll rotation holds just the turn made by this roll, so it has to be combined with
        // Start to give the cube's attitude.
        EXPECT_NEAR(FMath::Abs((Cube->GetRollRotation() * Start) | Expected), 1.0, 1e-9) << Step.Linear;
    }
    Engine().StepFrame();
    EXPECT_FALSE(Cube->IsRotating());
    // An idle cube reports progress 0, not 1, and an identity roll: the finished turn is now part
    // of the cube's own rotation.
    EXPECT_EQ(Cube->GetRotationProgress(), 0.f);
    EXPECT_EQ(Cube->GetLinearRotationProgress(), 0.f);
    EXPECT_EQ(Cube->GetRollAxis(), FVector::ZeroVector);
    EXPECT_TRUE(Cube->GetRollRotation().Equals(FQuat::Identity, 0.0));
}

TEST_F(CubeRoll, FollowsItsEasingCurveClampedToTheQuarterTurn)
{
    UCurveFloat* Curve = NewObject<UCurveFloat>(Cube);
    Curve->FloatCurve.AddKey(0.f, 0.f);
    // The straight line up to 2 reaches 1 at half of the duration and would be 1.5 at three
    // quarters, past the quarter turn.
    Curve->FloatCurve.AddKey(1.f, 2.f);
    Cube->rotationCurve = Curve;
    Engine().SetStep(0.25f);
    Cube->rotationDuration = 1.f;
    ASSERT_TRUE(Cube->RequestEdgeCrossing(FVector2D(0, 1)));
    Engine().StepFrame();
    EXPECT_FLOAT_EQ(Cube->GetRotationProgress(), 0.5f);
    Engine().StepFrame();
    EXPECT_FLOAT_EQ(Cube->GetRotationProgress(), 1.f);
    EXPECT_TRUE(Cube->IsRotating()) << "the curve does not shorten the roll";
    // Time alone ends the roll: the last two frames complete the duration although the curve has
    // long reached 1.
    Engine().StepFrames(2);
    EXPECT_FALSE(Cube->IsRotating());
    EXPECT_EQ(CubeSideName(Cube->GetTopFace()), "East");
}

TEST_F(CubeRoll, StandAlphaBlendsTheFaceLeftAndTheFaceReached)
{
    for (ECubeSide Face : AllCubeSides)
    {
        EXPECT_EQ(Cube->GetFaceStandAlpha(Face), Face == ECubeSide::Top ? 0.f : 1.f) << CubeSideName(Face);
    }
    UCurveFloat* Linear = NewObject<UCurveFloat>(Cube);
    Linear->FloatCurve.AddKey(0.f, 0.f);
    Linear->FloatCurve.AddKey(1.f, 1.f);
    // A straight curve makes the eased progress equal to the elapsed share of time, which keeps
    // the expected values simple.
    Cube->rotationCurve = Linear;
    Engine().SetStep(0.25f);
    Cube->rotationDuration = 1.f;
    ASSERT_TRUE(Cube->RequestEdgeCrossing(FVector2D(1, 0)));
    Engine().StepFrame();
    for (ECubeSide Face : AllCubeSides)
    {
        // At progress 0.25 the face being left has risen from 0 to 0.25 and the face coming up has
        // fallen from 1 to 0.75. The other four stay at 1 throughout.
        const float Expected = Face == ECubeSide::Top ? 0.25f : Face == ECubeSide::North ? 0.75f : 1.f;
        EXPECT_FLOAT_EQ(Cube->GetFaceStandAlpha(Face), Expected) << CubeSideName(Face);
    }
    Engine().StepFrames(3);
    ASSERT_FALSE(Cube->IsRotating());
    for (ECubeSide Face : AllCubeSides)
    {
        EXPECT_EQ(Cube->GetFaceStandAlpha(Face), Face == ECubeSide::North ? 0.f : 1.f) << CubeSideName(Face);
    }
}

TEST_F(CubeRoll, ManyRollsNeverDriftOffQuarterTurns)
{
    Cube->rotationDuration = 0.05f;
    // The fixed seed gives the same sequence of directions on each run, so a failure can be
    // repeated.
    FRandomStream Stream(17);
    for (int32 Index = 0; Index < 200; ++Index)
    {
        ASSERT_TRUE(Roll(AxisDirection(Stream.RandRange(0, 3))));
        const FQuat Q = Cube->GetCubeRotation();
        // Each roll starts from the attitude the last one left, so rounding errors would pile up
        // if the end were not set to an exact quarter turn. The assertion stops at the first roll
        // that drifts.
        ASSERT_TRUE(IsQuarterTurnAttitude(Q)) << "after roll " << Index;
        ASSERT_EQ(Cube->ComputeTopFace(), Cube->GetTopFace());
        ASSERT_NEAR((Q.RotateVector(ACubeWorld::GetFaceNormal(Cube->GetTopFace())) - FVector::UpVector).Size(), 0.0, 1e-12);
    }
    // One finish for each roll, with none lost or sent twice.
    EXPECT_EQ(Recorder->finished.Num(), 200);
}
