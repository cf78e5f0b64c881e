// The enemy kind the weapon and projectile benchmarks stand among: still, harmless, unkillable, so
// every iteration meets the same crowd.
#pragma once

#include "Enemies/EnemyTypeData.h"
#include "GameFramework/World.h"
#include "Render/EngineAssets.h"
#include "UObject/UObjectGlobals.h"

namespace ZimbleBench
{
inline UEnemyTypeData* MakeStandingKind(UWorld* World, bool bBoss)
{
    UEnemyTypeData* Kind = NewObject<UEnemyTypeData>(World);
    Kind->mesh = ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Box);
    Kind->bIsBoss = bBoss;
    Kind->moveSpeed = 0.f;
    Kind->contactDamagePerSecond = 0.f;
    Kind->maxHealth = 1e12f;
    Kind->radius = 30.f;
    Kind->coinDropChance = 0.f;
    Kind->bCanBeElite = false;
    return Kind;
}
} // namespace ZimbleBench
