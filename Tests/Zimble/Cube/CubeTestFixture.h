// The cube tests' world: a running Game world with one cube spawned in it, a recorder bound to
// its rotation delegates by function name, and helpers that drive a roll tick by tick.
#pragma once

#include "Cube/CubeWorld.h"
#include "Testing/EngineTest.h"

#include <string>

inline constexpr ECubeSide AllCubeSides[6] = {ECubeSide::Top,   ECubeSide::Bottom, ECubeSide::North,
                                              ECubeSide::South, ECubeSide::East,   ECubeSide::West};

inline std::string CubeSideName(ECubeSide Face)
{
    return ZE::ToUtf8(StaticEnum<ECubeSide>()->GetNameStringByValue(int64(Face)));
}

class UCubeRollRecorder : public UObject
{
public:
    GENERATED_BODY(UCubeRollRecorder, UObject)

    UFUNCTION()
    void HandleRotationStarted(FVector2D edgeDirection);
    UFUNCTION()
    void HandleRotationFinished(ECubeSide newTopFace);

    // What the cube looked like to a finished-listener.
    struct FFinishedView
    {
        ECubeSide newTopFace = ECubeSide::Top;
        bool bWasRotating = true;
        FVector cubeCenterOffset = FVector::ZeroVector;
        FVector lastRollOffset = FVector::ZeroVector;
    };

    ACubeWorld* cube = nullptr;
    TArray<FVector2D> started;
    TArray<FFinishedView> finished;
};

class FCubeTest : public ZE::FEngineTest
{
protected:
    void SetUp() override;

    // Spawns another cube (the fixture's own is made in SetUp).
    ACubeWorld* SpawnCube(const FVector& Location = FVector::ZeroVector, const FRotator& Rotation = FRotator::ZeroRotator);

    // Requests the roll and ticks until it ends; false when refused or when it never ends.
    bool Roll(const FVector2D& Direction, int32 MaxFrames = 600);

    static FVector2D AxisDirection(int32 Index);

    ACubeWorld* Cube = nullptr;
    UCubeRollRecorder* Recorder = nullptr;
    FVector CubeLocation = FVector(300.0, -200.0, 50.0);
};
