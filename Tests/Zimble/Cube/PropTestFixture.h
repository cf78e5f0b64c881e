// The props' world: the enemy tests' cube and services with the prop subsystem beside them, and
// helpers that add kinds and props and run the prop tick.
#pragma once

#include "Core/RandomStream.h"
#include "Cube/PropSubsystem.h"
#include "Enemies/PickupSubsystem.h"
#include "Zimble/Enemies/EnemyTestFixture.h"

class FPropTest : public FEnemyTest
{
protected:
    void SetUp() override;

    // A kind drawn with a mesh of its own; returns its index.
    int32 AddKind(float Radius, bool bBlocking, bool bBreakable = false, float Health = 1.f, int32 Reward = 0, bool bFlatten = false);
    // Spawns on that face; false when refused.
    bool SpawnAt(int32 Kind, double X, double Y, ECubeSide Face = ECubeSide::Top, float Scale = 1.f, float Yaw = 0.f);
    // Count props of the four kinds in turn, scattered from Stream within Extent of the centre at
    // scales 0.5 to 1.5, every NorthEvery-th on the north face and the rest on the top; then a tick.
    void SpawnField(FRandomStream& Stream, const int32 (&Kinds)[4], int32 Count, float Extent, int32 NorthEvery);
    void TickProps() { Props->Tick(0.f); }
    // Every prop gone (kinds stay), the grids rebuilt.
    void ClearProps();

    UPropSubsystem* Props = nullptr;
    UPickupSubsystem* Pickups = nullptr;
};
