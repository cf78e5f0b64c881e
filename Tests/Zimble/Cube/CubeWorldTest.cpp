/*
 * Checks the cube actor by itself: its component tree, the mapping between face positions and the
 * world, folded and flat face anchors, lock and wrap flags, listener broadcasts and loading from a
 * level. The tests use the fixture's cube, or spawn another when a property has to be set before
 * construction. Checks that depend on attitude run in stages, with a roll between them, so the
 * same expectations are met by an upright and a turned cube. Expected positions come from the half
 * size, 4000 by default, and from the face normals turned by the cube's rotation.
 */
#include "CubeTestFixture.h"

#include "GameFramework/StaticMeshComponent.h"
#include "GameFramework/World.h"
#include "Render/StaticMesh.h"
#include "Testing/EngineFixture.h"

using CubeWorld = FCubeTest;

namespace
{
// Compares each component separately, so a failure shows which axis is off, with What naming the
// case.
void ExpectNear(const FVector& Actual, const FVector& Expected, const std::string& What, double Tolerance = 1e-6)
{
    EXPECT_NEAR(Actual.X, Expected.X, Tolerance) << What;
    EXPECT_NEAR(Actual.Y, Expected.Y, Tolerance) << What;
    EXPECT_NEAR(Actual.Z, Expected.Z, Tolerance) << What;
}

// A cube that lays its anchors flat on the faces, as the editor shows them.
ACubeWorld* SpawnUnfoldedCube(UWorld* World, const FVector& Location)
{
    // Spawning is deferred so that the flag is already set when FinishSpawning lays out the
    // anchors. Setting it after a normal spawn would need another ApplyFaceStates call.
    ACubeWorld* Cube = World->SpawnActorDeferred<ACubeWorld>(ACubeWorld::StaticClass(), FTransform(Location));
    Cube->bFoldNeighbourFaces = false;
    Cube->FinishSpawning(FTransform(Location));
    return Cube;
}
} // namespace

TEST_F(CubeWorld, BuildsItsComponentsUnderTheTurningPivot)
{
    ASSERT_NE(Cube->sceneRoot, nullptr);
    EXPECT_EQ(Cube->GetRootComponent(), Cube->sceneRoot.Get());
    EXPECT_EQ(Cube->sceneRoot->GetName(), TEXT("SceneRoot"));
    ASSERT_NE(Cube->cubePivot, nullptr);
    EXPECT_EQ(Cube->cubePivot->GetName(), TEXT("CubePivot"));
    EXPECT_EQ(Cube->cubePivot->GetAttachParent(), Cube->sceneRoot.Get());

    ASSERT_NE(Cube->cubeMesh, nullptr);
    EXPECT_EQ(Cube->cubeMesh->GetName(), TEXT("CubeMesh"));
    EXPECT_EQ(Cube->cubeMesh->GetAttachParent(), Cube->cubePivot.Get());
    ASSERT_NE(Cube->cubeMesh->GetStaticMesh(), nullptr);
    EXPECT_EQ(Cube->cubeMesh->GetStaticMesh()->GetPathName(), TEXT("/Engine/BasicShapes/Cube.Cube"));
    EXPECT_EQ(Cube->cubeMesh->GetCollisionProfileName(), FName(TEXT("BlockAll")));
    // The scale is 2H / 100, so 80 stands for a half size of 4000.
    EXPECT_EQ(Cube->cubeMesh->GetRelativeScale3D(), FVector(80.0)) << "the 100-unit mesh spans 2H";
    EXPECT_TRUE(Cube->cubeMesh->bHiddenInGame) << "hidden in play";
    EXPECT_TRUE(Cube->cubeMesh->IsCollisionEnabled()) << "the player still walks on it";

    // The order has to match the values of ECubeSide, because the loop index is cast to a face and
    // also picks the name.
    const TCHAR* Names[] = {TEXT("FaceTop"), TEXT("FaceBottom"), TEXT("FaceNorth"), TEXT("FaceSouth"), TEXT("FaceEast"), TEXT("FaceWest")};
    ASSERT_EQ(Cube->faceAnchors.Num(), 6);
    for (int32 Face = 0; Face < 6; ++Face)
    {
        USceneComponent* Anchor = Cube->GetFaceAnchor(static_cast<ECubeSide>(Face));
        ASSERT_NE(Anchor, nullptr);
        EXPECT_EQ(Anchor->GetName(), Names[Face]);
        EXPECT_EQ(Anchor->GetAttachParent(), Cube->cubePivot.Get());
    }
    // Values outside the six faces give null, both Count and an arbitrary 200.
    EXPECT_EQ(Cube->GetFaceAnchor(ECubeSide::Count), nullptr);
    EXPECT_EQ(Cube->GetFaceAnchor(static_cast<ECubeSide>(200)), nullptr);
    EXPECT_FALSE(Cube->IsActorTickEnabled()) << "only a roll ticks";
}

TEST_F(CubeWorld, PlacedRotationIsClearedAtConstruction)
{
    struct FCase
    {
        FRotator Placed;
        FRotator Expected;
    };
    // A real rotation is reset to zero. The full turn is expected as it comes back from a
    // quaternion, which is about zero. The roll of 0.00005 is small enough to pass as no rotation
    // and stays as placed.
    const FCase Cases[] = {
        {FRotator(10, 45, -5), FRotator::ZeroRotator},
        {FRotator(0, 360, 0), FRotator(0, 360, 0).Quaternion().Rotator()},
        {FRotator(0, 0, 0.00005), FRotator(0, 0, 0.00005)},
    };
    for (const FCase& Case : Cases)
    {
        ACubeWorld* Placed = SpawnCube(FVector(0, 0, 0), Case.Placed);
        // The tolerance has to be far below 0.00005, or the last case could not tell a kept
        // rotation from a cleared one.
        EXPECT_TRUE(Placed->GetActorRotation().Equals(Case.Expected, 1e-9)) << Case.Placed.Yaw;
        EXPECT_EQ(CubeSideName(Placed->GetTopFace()), "Top");
    }
}

TEST_F(CubeWorld, FacePointsMapOntoTheFacesAroundTheActor)
{
    EXPECT_EQ(Cube->GetCubeCenter(), CubeLocation);
    const double H = Cube->GetHalfSize();
    const FVector OnTop = Cube->FacePointToWorld(FFacePoint(ECubeSide::Top, FVector2D(120, -340)));
    EXPECT_EQ(OnTop, CubeLocation + FVector(120, -340, H));
    // The height over the face is dropped on the way back, also when the point lies below the
    // face, as with -30.
    for (double Height : {0.0, 88.0, 5000.0, -30.0})
    {
        const FFacePoint Back = Cube->WorldToFacePoint(ECubeSide::Top, OnTop + FVector(0, 0, Height));
        EXPECT_EQ(Back, FFacePoint(ECubeSide::Top, FVector2D(120, -340))) << Height;
    }
    // Nothing clamps a location off the face square.
    EXPECT_EQ(Cube->WorldToFacePoint(ECubeSide::Top, CubeLocation + FVector(9000, 0, 0)).position, FVector2D(9000, 0));

    // On an unturned cube a side face has its second axis pointing up. The first axis runs along
    // +Y on North and along -X on East, which is why 50 turns into -50 there.
    EXPECT_EQ(Cube->FacePointToWorld(FFacePoint(ECubeSide::North, FVector2D(50, 60))), CubeLocation + FVector(H, 50, 60));
    EXPECT_EQ(Cube->FacePointToWorld(FFacePoint(ECubeSide::East, FVector2D(50, 60))), CubeLocation + FVector(-50, H, 60));
}

TEST_F(CubeWorld, ConversionsInvertEachOtherInEveryAttitude)
{
    // Upright, after two rolls, and halfway through a third.
    for (int32 Stage = 0; Stage < 3; ++Stage)
    {
        if (Stage == 1)
        {
            ASSERT_TRUE(Roll(FVector2D(1, 0)));
            ASSERT_TRUE(Roll(FVector2D(0, -1)));
        }
        if (Stage == 2)
        {
            // Roll would run to the end, so the third roll is requested by hand and left after 20
            // frames. The assertion below makes sure that the cube is still between two attitudes.
            ASSERT_TRUE(Cube->RequestEdgeCrossing(FVector2D(-1, 0)));
            Engine().StepFrames(20);
            ASSERT_TRUE(Cube->IsRotating());
        }
        for (ECubeSide Face : AllCubeSides)
        {
            const FFacePoint Point(Face, FVector2D(-777.5, 1234.25));
            const FVector World = Cube->FacePointToWorld(Point);
            const FFacePoint Back = Cube->WorldToFacePoint(Face, World);
            EXPECT_NEAR(Back.position.X, Point.position.X, 1e-6) << Stage << CubeSideName(Face);
            EXPECT_NEAR(Back.position.Y, Point.position.Y, 1e-6) << Stage << CubeSideName(Face);
            // The round trip alone would miss a point off the face, since WorldToFacePoint drops
            // the height. The distance from the centre catches it: with H = 4000 it is about
            // 4257.7 in every attitude.
            EXPECT_NEAR((World - Cube->GetCubeCenter()).Size(), FVector(Cube->GetHalfSize(), 777.5, 1234.25).Size(), 1e-6);

            // The vector (3, -4) has length 5, so the result shows that a direction keeps its
            // length and takes no offset from the cube's position.
            const FVector Direction = Cube->FaceDirectionToWorld(Face, FVector2D(3, -4));
            EXPECT_NEAR(Direction.Size(), 5.0, 1e-9) << "not normalised";
            const FVector2D DirectionBack = Cube->WorldDirectionToFace(Face, Direction);
            EXPECT_NEAR(DirectionBack.X, 3.0, 1e-9);
            EXPECT_NEAR(DirectionBack.Y, -4.0, 1e-9);
        }
    }
}

TEST_F(CubeWorld, HiddenFaceIsOppositeTheTopFace)
{
    const std::pair<ECubeSide, ECubeSide> Pairs[] = {{ECubeSide::Top, ECubeSide::Bottom},  {ECubeSide::Bottom, ECubeSide::Top},
                                                     {ECubeSide::North, ECubeSide::South}, {ECubeSide::South, ECubeSide::North},
                                                     {ECubeSide::East, ECubeSide::West},   {ECubeSide::West, ECubeSide::East}};
    for (const auto& [Top, Hidden] : Pairs)
    {
        // Written straight into the field, which lets all six faces be tried without rolling the
        // cube.
        Cube->topFace = Top;
        EXPECT_EQ(CubeSideName(Cube->GetHiddenFace()), CubeSideName(Hidden)) << CubeSideName(Top);
    }
}

TEST_F(CubeWorld, UnfoldedAnchorsCarryTheFaceFrames)
{
    // Something at (x, y, h) under an anchor stands at face position (x, y), h above the face,
    // before and after the cube turns.
    ACubeWorld* Plain = SpawnUnfoldedCube(GetWorld(), FVector(-100, 40, 7));
    for (int32 Stage = 0; Stage < 2; ++Stage)
    {
        for (ECubeSide Face : AllCubeSides)
        {
            const FVector Local(250, -75, 30);
            // The expected point is the face position plus 30 units along the face's normal.
            // GetFaceNormal knows nothing of the attitude, so the normal is turned by the cube's
            // rotation first.
            const FVector Expected = Plain->FacePointToWorld(FFacePoint(Face, FVector2D(250, -75))) +
                                     Plain->GetCubeRotation().RotateVector(ACubeWorld::GetFaceNormal(Face)) * 30.0;
            ExpectNear(Plain->GetFaceAnchor(Face)->GetComponentTransform().TransformPosition(Local), Expected,
                       CubeSideName(Face) + " stage " + std::to_string(Stage), 1e-6);
        }
        // The roll comes after the checks, so stage 0 sees the upright cube and stage 1 the cube
        // after one roll towards +Y.
        ASSERT_TRUE(Plain->RequestEdgeCrossing(FVector2D(0, 1)));
        ASSERT_TRUE(Engine().StepUntil([Plain] { return !Plain->IsRotating(); }, 600));
    }
}

TEST_F(CubeWorld, NeighbourFacesFoldIntoRampsAroundTheTop)
{
    struct FCase
    {
        float FoldAngle;
        FVector NorthUp;
        FVector NorthLocation;
    };
    const double H = Cube->GetHalfSize();
    const double S = FMath::Sqrt(3.0) / 2.0;
    // A side face swings about the edge it shares with the top, at (H, 0, H). For an angle a its
    // centre is (H + H cos a, 0, H + H sin a) and its up vector (-sin a, 0, cos a). With H = 4000
    // and -30 degrees the centre is about (7464.1, 0, 2000).
    const FCase Cases[] = {
        {-30.f, FVector(0.5, 0, S), FVector(H + S * H, 0, H - 0.5 * H)}, // sloping down at 30 degrees
        {0.f, FVector(0, 0, 1), FVector(2 * H, 0, H)},                   // flat in the top's plane
        {-90.f, FVector(1, 0, 0), FVector(H, 0, 0)},                     // not folded
    };
    for (const FCase& Case : Cases)
    {
        Cube->foldAngle = Case.FoldAngle;
        // Changing foldAngle moves nothing by itself; this call lays the anchors out again from
        // the current fields.
        Cube->ApplyFaceStates();
        const FTransform North = Cube->GetFaceAnchor(ECubeSide::North)->GetRelativeTransform();
        ExpectNear(North.GetRotation().GetAxisZ(), Case.NorthUp, "up, fold " + std::to_string(Case.FoldAngle), 1e-9);
        ExpectNear(North.GetLocation(), Case.NorthLocation, "location, fold " + std::to_string(Case.FoldAngle), 1e-6);
        ExpectNear(Cube->GetFaceAnchor(ECubeSide::Top)->GetRelativeLocation(), FVector(0, 0, H), "the top stays", 1e-9);
        ExpectNear(Cube->GetFaceAnchor(ECubeSide::Bottom)->GetRelativeLocation(), FVector(0, 0, -H), "the bottom stays", 1e-9);
    }
    // The flag overrides the angle: with folding off, -30 has no effect and East sits at its plain
    // place (0, H, 0).
    Cube->bFoldNeighbourFaces = false;
    Cube->foldAngle = -30.f;
    Cube->ApplyFaceStates();
    ExpectNear(Cube->GetFaceAnchor(ECubeSide::East)->GetRelativeLocation(), FVector(0, H, 0), "folding off", 1e-9);
}

TEST_F(CubeWorld, LocksAndWrapsAreSixFlagsEach)
{
    Cube->SetFaceLocked(ECubeSide::North, true);
    Cube->SetFaceWrapped(ECubeSide::East, true);
    Cube->SetFaceLocked(ECubeSide::West, true);
    Cube->SetFaceWrapped(ECubeSide::West, true);
    // Neither 7 nor Count is a face, so these two calls must leave no trace. The table below reads
    // the same values back as unlocked, unwrapped and active.
    Cube->SetFaceLocked(static_cast<ECubeSide>(7), true);
    Cube->SetFaceWrapped(ECubeSide::Count, true);
    struct FCase
    {
        ECubeSide Face;
        bool bLocked;
        bool bWrapped;
        bool bActive;
    };
    // A face is active only while it is neither locked nor wrapped, so one flag is enough to
    // switch it off, and West has both.
    const FCase Cases[] = {
        {ECubeSide::Top, false, false, true},   {ECubeSide::North, true, false, false}, {ECubeSide::East, false, true, false},
        {ECubeSide::West, true, true, false},   {ECubeSide::South, false, false, true}, {static_cast<ECubeSide>(7), false, false, true},
        {ECubeSide::Count, false, false, true},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(Cube->IsFaceLocked(Case.Face), Case.bLocked) << int(Case.Face);
        EXPECT_EQ(Cube->IsFaceWrapped(Case.Face), Case.bWrapped) << int(Case.Face);
        EXPECT_EQ(Cube->IsFaceActive(Case.Face), Case.bActive) << int(Case.Face);
    }
    Cube->SetFaceLocked(ECubeSide::North, false);
    EXPECT_TRUE(Cube->IsFaceActive(ECubeSide::North));
}

TEST_F(CubeWorld, LockedFaceBumpsReachEveryListener)
{
    TArray<ECubeSide> First;
    TArray<ECubeSide> Second;
    Cube->OnLockedFaceBumped.AddLambda([&First](ECubeSide Face) { First.Add(Face); });
    Cube->OnLockedFaceBumped.AddLambda([&Second](ECubeSide Face) { Second.Add(Face); });
    // South is not locked here, so the broadcast does not depend on the lock. Two equal calls give
    // two entries, because repeats are not merged.
    Cube->NotifyFaceListeners(ECubeSide::South);
    Cube->NotifyFaceListeners(ECubeSide::South);
    EXPECT_EQ(First, TArray<ECubeSide>({ECubeSide::South, ECubeSide::South}));
    EXPECT_EQ(Second, First);
}

namespace
{
// Built on the plain engine fixture and not on FCubeTest, so no cube is spawned beforehand and
// Find can only return the one from the level.
class CubeLevel : public ZE::FEngineTest
{
protected:
    // The test writes its own map file, which goes to a temporary content root and not among the
    // project's content.
    void ConfigureEngine(ZE::FEngineFixtureOptions& Options) override { Options.bTemporaryContentRoot = true; }
};
} // namespace

TEST_F(CubeLevel, PlacedCubeTakesItsPropertiesBeforeLayingOutTheFaces)
{
    ASSERT_TRUE(Engine().WriteContentFile(TEXT("Maps/L_SmallCube.json"), R"({"level": {"actors": [
        {"class": "/Script/Zimble.CubeWorld", "name": "Cube",
         "transform": {"location": [0, 0, 10], "rotation": [0, 30, 0]},
         "properties": {"halfSize": 2500, "rotationDuration": 0.5, "bHideBodyInGame": false}}]}})"));
    UWorld* World = Engine().OpenLevel(TEXT("L_SmallCube"));
    ASSERT_NE(World, nullptr);
    ACubeWorld* Placed = ACubeWorld::Find(World);
    ASSERT_NE(Placed, nullptr);
    // The yaw of 30 from the file is cleared, just as for a cube spawned in code.
    EXPECT_TRUE(Placed->GetActorRotation().IsNearlyZero(1e-9));
    EXPECT_EQ(Placed->GetHalfSize(), 2500.f);
    EXPECT_EQ(Placed->GetRotationDuration(), 0.5f);
    // 2 * 2500 / 100 = 50. A layout done before the properties were applied would still show the
    // default 80.
    EXPECT_EQ(Placed->cubeMesh->GetRelativeScale3D(), FVector(50.0));
    EXPECT_FALSE(Placed->cubeMesh->bHiddenInGame);
    // The actor's height of 10 plus the half size of 2500. The next check also shows that a
    // default FFacePoint is the centre of the top face.
    EXPECT_EQ(Placed->GetFaceAnchor(ECubeSide::Top)->GetComponentLocation(), FVector(0, 0, 2510));
    EXPECT_EQ(Placed->FacePointToWorld(FFacePoint()), FVector(0, 0, 2510));
}
