/*
 * Implements the fixture that the cube tests share: a world with one cube and a recorder bound to
 * its roll events. Tests start rolls through Roll or on the cube itself, step frames, and then
 * read what the recorder collected.
 */
#include "CubeTestFixture.h"

#include "GameFramework/World.h"
#include "UObject/UObjectGlobals.h"

// AddDynamic binds to reflected functions, so both handlers have to be registered here.
ZE_BEGIN_REFLECT(UCubeRollRecorder, nullptr, CLASS_None)
ZE_FUNCTION(HandleRotationStarted)
ZE_FUNCTION(HandleRotationFinished)
ZE_END_REFLECT()

void UCubeRollRecorder::HandleRotationStarted(FVector2D edgeDirection)
{
    started.Add(edgeDirection);
}

// Copies the cube's state during the broadcast, since a later look could not show what listeners
// saw. The cube must be set beforehand.
void UCubeRollRecorder::HandleRotationFinished(ECubeSide newTopFace)
{
    FFinishedView View;
    View.newTopFace = newTopFace;
    View.bWasRotating = cube->IsRotating();
    View.cubeCenterOffset = cube->GetCubeCenter() - cube->GetActorLocation();
    View.lastRollOffset = cube->GetLastRollOffset();
    finished.Add(View);
}

void FCubeTest::SetUp()
{
    ZE::FEngineTest::SetUp();
    ASSERT_NE(Engine().CreateWorld(), nullptr);
    Cube = SpawnCube(CubeLocation);
    ASSERT_NE(Cube, nullptr);
    Recorder = NewObject<UCubeRollRecorder>(Cube);
    Recorder->cube = Cube;
    Cube->onRotationStarted.AddDynamic(Recorder, &UCubeRollRecorder::HandleRotationStarted);
    Cube->onRotationFinished.AddDynamic(Recorder, &UCubeRollRecorder::HandleRotationFinished);
}

ACubeWorld* FCubeTest::SpawnCube(const FVector& Location, const FRotator& Rotation)
{
    return GetWorld()->SpawnActor<ACubeWorld>(Location, Rotation);
}

// False means either that the request was refused or that the roll was not over within MaxFrames.
bool FCubeTest::Roll(const FVector2D& Direction, int32 MaxFrames)
{
    if (!Cube->RequestEdgeCrossing(Direction))
    {
        return false;
    }
    return Engine().StepUntil([this] { return !Cube->IsRotating(); }, MaxFrames);
}

// Index must be 0 to 3, as it is not checked. The order +X, -X, +Y, -Y is relied on by tests that
// index their expected faces with it.
FVector2D FCubeTest::AxisDirection(int32 Index)
{
    static const FVector2D Directions[4] = {FVector2D(1, 0), FVector2D(-1, 0), FVector2D(0, 1), FVector2D(0, -1)};
    return Directions[Index];
}
