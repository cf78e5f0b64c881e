// The enemy tests' world: a running Game world with a cube of half size 4000 at the origin known
// to the enemy and feedback subsystems as at world start, kinds made in memory, an optional hero
// possessed by player 0, and a record of the floating texts raised.
#pragma once

#include "Cube/CubeWorld.h"
#include "Enemies/EnemySubsystem.h"
#include "Enemies/EnemyTypeData.h"
#include "Feedback/FeedbackSubsystem.h"
#include "Testing/EngineTest.h"
#include "Zimble/Player/HeroTestFixture.h"

#include <string>
#include <vector>

class FEnemyTest : public ZE::FEngineTest
{
protected:
    void SetUp() override;

    // A kind with a mesh of its own (or none), otherwise the asset's defaults.
    UEnemyTypeData* MakeType(bool bWithMesh = true);
    UEnemyTypeData* MakeBoss();
    // Spawns and returns the new slot, or -1.
    int32 Spawn(UEnemyTypeData* Type, ECubeSide Face, FVector2D Position);
    // Spawns on the top face with the arrival already over, so queries see it at once.
    int32 SpawnArrived(UEnemyTypeData* Type, FVector2D Position);
    // The hero, possessed by player 0, standing on the top face at (X, Y).
    AHeroTestCharacter* AddHero(double X = 0.0, double Y = 0.0);
    // Takes away player 0's pawn, so the enemies have no one to chase.
    void RemovePlayer();
    // The hero at the top face's centre with its shield spent, so every hit reaches its health.
    UHealthComponent* AddUnshieldedHero();
    // One enemy tick, by default of no time: the player cache, compaction, grids and drawing
    // refresh and nothing moves.
    void Tick(float Seconds = 0.f) { Enemies->Tick(Seconds); }
    // Ticks at 60 frames a second for that long.
    void RunFor(float Seconds);
    // Floating texts raised since SetUp, as UTF-8.
    bool SawText(const char* Text) const;

    ACubeWorld* Cube = nullptr;
    UEnemySubsystem* Enemies = nullptr;
    UFeedbackSubsystem* Feedback = nullptr;
    AHeroTestCharacter* Hero = nullptr;
    std::vector<std::string> Texts;
};
