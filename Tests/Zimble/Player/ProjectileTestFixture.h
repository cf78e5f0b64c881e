// The projectiles' world: the cube level (cube, hero on the top face at its centre, every world
// subsystem, its waves stopped), a kind of enemy that stands still and never touches the hero, and helpers that
// spawn shots and enemies and read an enemy's health by id.
#pragma once

#include "Cube/CubeWorld.h"
#include "Enemies/EnemySubsystem.h"
#include "Player/HealthComponent.h"
#include "Player/PlayerCharacter.h"
#include "Player/ProjectileSubsystem.h"
#include "Testing/EngineTest.h"

class UNiagaraSystem;

class FProjectileTest : public ZE::FEngineTest
{
protected:
    void SetUp() override;

    // A player shot at (X, Y) on that face flying along +X.
    FProjectileParams Shot(double X, double Y, ECubeSide Face = ECubeSide::Top) const;
    // Spawns the shot and returns its row, or -1.
    int32 Fire(const FProjectileParams& Params);
    // Spawns a standing enemy and returns its id, or 0; the grids see it from the next frame.
    int32 SpawnEnemy(double X, double Y, ECubeSide Face = ECubeSide::Top);
    // The enemy's health, 0 once dead.
    float HealthOf(int32 Id) const;
    UNiagaraSystem* MakeEffect() const;
    void Step(int32 Frames = 1) { Engine().StepFrames(Frames); }

    ACubeWorld* Cube = nullptr;
    APlayerCharacter* Hero = nullptr;
    UHealthComponent* HeroHealth = nullptr;
    UProjectileSubsystem* Projectiles = nullptr;
    UEnemySubsystem* Enemies = nullptr;
    UEnemyTypeData* Kind = nullptr;
    UStaticMesh* Mesh = nullptr;
};
