// The weapon tick with four slots of the area, strike and patch modes (a chain of 3 bolts jumping 5
// times, 3 eye beams, 3 cones and an ice trail of 64 live patches) against 2048 standing enemies
// crowded within 1500 units of the hero on the top face. One case makes every slot fire in the
// measured tick; the other holds their cooldowns, so only the updates and the 64 patch instances
// run. The enemies never die and do not move, so every tick sees the same crowd.
#include "AllocationCounter.h"
#include "StandingEnemyKind.h"

#include "Core/RandomStream.h"
#include "Cube/CubeWorld.h"
#include "Enemies/EnemySubsystem.h"
#include "GameFramework/Actor.h"
#include "GameFramework/SceneComponent.h"
#include "GameFramework/World.h"
#include "Player/ProjectileSubsystem.h"
#include "Player/WeaponComponent.h"
#include "Player/WeaponData.h"
#include "Render/EngineAssets.h"
#include "Testing/EngineFixture.h"
#include "UObject/UObjectGlobals.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr float FrameSeconds = 1.f / 60.f;
constexpr double CrowdRadius = 1500.0;
constexpr int32 Patches = 64;
constexpr int32 WarmUpTicks = 200;

struct FWeaponModesScene
{
    FWeaponModesScene()
    {
        Engine.CreateWorld();
        UWorld* World = Engine.GetWorld();
        Cube = World->SpawnActor<ACubeWorld>(FVector::ZeroVector, FRotator::ZeroRotator);
        Enemies = World->GetSubsystem<UEnemySubsystem>();
        // The cube came after the world began play: the enemies take it, and size their grids, now.
        Enemies->OnWorldBeginPlay(*World);
        SpawnCrowd(World);
        // One enemy tick builds the grids the weapons query; the hero is then placed by hand.
        Enemies->Tick(FrameSeconds);
        Enemies->bHasPlayer = true;
        Enemies->playerFacePoint = FFacePoint(Cube->GetTopFace(), FVector2D::ZeroVector);
        MakeHero(World);
    }

    void SpawnCrowd(UWorld* World)
    {
        UEnemyTypeData* Grunt = ZimbleBench::MakeStandingKind(World, false);
        UEnemyTypeData* Boss = ZimbleBench::MakeStandingKind(World, true);
        for (int32 Index = 0; Index < UEnemySubsystem::MaxEnemies; ++Index)
        {
            const double Angle = Stream.FRandRange(0.f, 2.f * UE_PI);
            const double Distance = CrowdRadius * FMath::Sqrt(Stream.FRand());
            const FVector2D Position(Distance * FMath::Cos(Angle), Distance * FMath::Sin(Angle));
            Enemies->SpawnEnemy(Index < UEnemySubsystem::MaxNonBossEnemies ? Grunt : Boss, FFacePoint(Cube->GetTopFace(), Position));
        }
    }

    void MakeHero(UWorld* World)
    {
        AActor* Hero = World->SpawnActor<AActor>(FVector::ZeroVector, FRotator::ZeroRotator);
        USceneComponent* Root = NewObject<USceneComponent>(Hero);
        Hero->SetRootComponent(Root);
        Root->RegisterComponent();
        Weapons = NewObject<UWeaponComponent>(Hero);
        Weapons->RegisterComponent();
        Weapons->enemySubsystem = Enemies;
        Weapons->projectileSubsystem = World->GetSubsystem<UProjectileSubsystem>();
        Weapons->scratchTargets.Reserve(256);

        UWeaponData* Chain = MakeWeapon(World, EWeaponFireMode::ChainLightning, 3);
        Chain->range = 900.f;
        Chain->chainJumps = 5;
        Chain->chainRange = 380.f;
        UWeaponData* Laser = MakeWeapon(World, EWeaponFireMode::EyeLaser, 3);
        Laser->range = 900.f;
        Laser->projectileRadius = 22.f;
        UWeaponData* Cone = MakeWeapon(World, EWeaponFireMode::Cone, 3);
        Cone->auraRadius = 420.f;
        Cone->spreadAngle = 50.f;
        UWeaponData* Trail = MakeWeapon(World, EWeaponFireMode::IceTrail, 1);
        Trail->auraRadius = 70.f;
        Trail->trailSpacing = 1e6f;
        Trail->trailFreeze = 0.25f;
        Trail->slowFactor = 0.5f;
        Trail->slowDuration = 1.5f;
        // Patches never age out during the run.
        Trail->patchLifetime = 1e9f;
        Trail->auraMesh = ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Cylinder);
        for (UWeaponData* Weapon : {Chain, Laser, Cone, Trail})
        {
            Weapons->AddOrLevelUpWeapon(Weapon);
        }
        LayTrail(Weapons->weapons.Last());
    }

    static UWeaponData* MakeWeapon(UWorld* World, EWeaponFireMode Mode, int32 Count)
    {
        UWeaponData* Weapon = NewObject<UWeaponData>(World);
        Weapon->fireMode = Mode;
        Weapon->projectileCount = Count;
        Weapon->baseDamage = 10.f;
        return Weapon;
    }

    // 64 patches on a loop round the hero, the last one under the hero's feet.
    void LayTrail(FWeaponSlot& Slot)
    {
        for (int32 Index = 0; Index < Patches; ++Index)
        {
            const double Angle = 2.0 * UE_DOUBLE_PI * Index / Patches;
            Slot.trailPoints.Add(FVector2D(600.0 * FMath::Cos(Angle), 600.0 * FMath::Sin(Angle)));
            Slot.trailAges.Add(1.f);
        }
        Slot.trailFace = Cube->GetTopFace();
        Slot.lastTrailPoint = FVector2D::ZeroVector;
        Slot.bHasTrailPoint = true;
    }

    void SetCooldowns(float Seconds)
    {
        for (FWeaponSlot& Slot : Weapons->weapons)
        {
            Slot.cooldownTimer = Seconds;
        }
    }

    void Tick() { Weapons->TickComponent(FrameSeconds, LEVELTICK_All, nullptr); }

    ZE::FEngineFixture Engine;
    ACubeWorld* Cube = nullptr;
    UEnemySubsystem* Enemies = nullptr;
    UWeaponComponent* Weapons = nullptr;
    FRandomStream Stream{17};
};

void RunWeaponTicks(benchmark::State& State, float Cooldown)
{
    FWeaponModesScene Scene;
    // Scratch arrays, hit lists and instance lists reach their working size first.
    for (int32 Tick = 0; Tick < WarmUpTicks; ++Tick)
    {
        Scene.SetCooldowns(0.f);
        Scene.Tick();
    }
    const int32 ShotsBefore = Scene.Weapons->GetShotsFired();
    uint64_t Allocations = 0;
    for (auto _ : State)
    {
        State.PauseTiming();
        Scene.SetCooldowns(Cooldown);
        State.ResumeTiming();
        const uint64_t Before = ZimbleBench::AllocationCount();
        Scene.Tick();
        Allocations += ZimbleBench::AllocationCount() - Before;
    }
    State.counters["allocs/iter"] = double(Allocations) / double(State.iterations());
    State.counters["fired/iter"] = double(Scene.Weapons->GetShotsFired() - ShotsBefore) / double(State.iterations());
    State.counters["enemies"] = double(Scene.Enemies->GetEnemyCount());
    State.counters["patches"] = double(Scene.Weapons->weapons.Last().trailPoints.Num());
}

void BM_WeaponModesAllFire(benchmark::State& State)
{
    RunWeaponTicks(State, 0.f);
}
BENCHMARK(BM_WeaponModesAllFire)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_WeaponModesNoneFires(benchmark::State& State)
{
    RunWeaponTicks(State, 1000.f);
}
BENCHMARK(BM_WeaponModesNoneFires)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace
