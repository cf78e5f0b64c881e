#include "ProjectileTestFixture.h"

#include "Enemies/EnemySpawner.h"
#include "GameFramework/ActorIterator.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/World.h"
#include "Render/EngineAssets.h"
#include "Render/NiagaraSystem.h"
#include "UObject/UObjectGlobals.h"

void FProjectileTest::SetUp()
{
    ZE::FEngineTest::SetUp();
    UWorld* World = Engine().OpenLevel(TEXT("L_Cube"));
    ASSERT_NE(World, nullptr);
    Cube = ACubeWorld::Find(World);
    ASSERT_NE(Cube, nullptr);
    Hero = Cast<APlayerCharacter>(Engine().GetPlayerController()->GetPawn());
    ASSERT_NE(Hero, nullptr);
    HeroHealth = Hero->healthComponent;
    Projectiles = World->GetSubsystem<UProjectileSubsystem>();
    Enemies = World->GetSubsystem<UEnemySubsystem>();
    ASSERT_NE(Projectiles, nullptr);
    ASSERT_NE(Enemies, nullptr);
    // The level's waves would bring enemies of their own and grow every enemy's health with time.
    for (TActorIterator<AEnemySpawner> It(World); It; ++It)
    {
        It->StopWaves();
    }
    Mesh = ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Sphere);

    Kind = NewObject<UEnemyTypeData>(World);
    Kind->mesh = ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Box);
    Kind->moveSpeed = 0.f;
    Kind->contactDamagePerSecond = 0.f;
    Kind->maxHealth = 100.f;
    Kind->radius = 30.f;
    Kind->separationStrength = 0.f;
    Kind->coinDropChance = 0.f;
    Kind->bCanBeElite = false;
    // The hero's cache is filled by the first enemy tick.
    Step();
    ASSERT_TRUE(Enemies->HasPlayer());
}

FProjectileParams FProjectileTest::Shot(double X, double Y, ECubeSide Face) const
{
    FProjectileParams Params;
    Params.mesh = Mesh;
    Params.origin = FFacePoint(Face, FVector2D(X, Y));
    Params.damage = 10.f;
    return Params;
}

int32 FProjectileTest::Fire(const FProjectileParams& Params)
{
    return Projectiles->SpawnProjectile(Params) ? Projectiles->GetProjectileCount() - 1 : INDEX_NONE;
}

int32 FProjectileTest::SpawnEnemy(double X, double Y, ECubeSide Face)
{
    if (!Enemies->SpawnEnemy(Kind, FFacePoint(Face, FVector2D(X, Y))))
    {
        return 0;
    }
    // Already there: the level's feedback config gives new enemies a spawn intro, during which
    // weapons do not target them.
    Enemies->appearTimers.Last() = 0.f;
    return Enemies->GetLastSpawnedId();
}

float FProjectileTest::HealthOf(int32 Id) const
{
    const int32 Slot = Enemies->FindEnemyById(Id);
    return Slot == INDEX_NONE ? 0.f : Enemies->healths[Slot];
}

UNiagaraSystem* FProjectileTest::MakeEffect() const
{
    UNiagaraSystem* System = NewObject<UNiagaraSystem>(GetWorld());
    // 0 loops until deactivated, as trails do.
    System->Duration = 0.f;
    return System;
}
