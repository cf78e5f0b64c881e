// The projectile tick at the cap: 2048 player shots among 2048 standing enemies spread over the six
// faces, half of them piercing without end, so every tick moves, queries the grid, hits and draws
// at full load. Shots that end are replaced between ticks, outside the timing, so each tick starts
// with 2048 rows.
#include "AllocationCounter.h"
#include "StandingEnemyKind.h"

#include "Core/RandomStream.h"
#include "Cube/CubeWorld.h"
#include "Enemies/EnemySubsystem.h"
#include "GameFramework/World.h"
#include "Player/ProjectileSubsystem.h"
#include "Render/EngineAssets.h"
#include "Testing/EngineFixture.h"
#include "UObject/UObjectGlobals.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr float HalfSize = 4000.f;
constexpr float FrameSeconds = 1.f / 60.f;
constexpr int32 WarmUpTicks = 3000;

struct FProjectileScene
{
    FProjectileScene()
    {
        Engine.CreateWorld();
        UWorld* World = Engine.GetWorld();
        Cube = World->SpawnActor<ACubeWorld>(FVector::ZeroVector, FRotator::ZeroRotator);
        Enemies = World->GetSubsystem<UEnemySubsystem>();
        Projectiles = World->GetSubsystem<UProjectileSubsystem>();
        // The cube came after the world began play: the enemies take it, and size their grids, now
        // (without the grids the shots would meet no enemy at all).
        Enemies->OnWorldBeginPlay(*World);

        UEnemyTypeData* Grunt = ZimbleBench::MakeStandingKind(World, false);
        UEnemyTypeData* Boss = ZimbleBench::MakeStandingKind(World, true);
        for (int32 Index = 0; Index < UEnemySubsystem::MaxEnemies; ++Index)
        {
            Enemies->SpawnEnemy(Index < UEnemySubsystem::MaxNonBossEnemies ? Grunt : Boss, RandomPoint());
        }
        // One enemy tick builds the grids the shots query.
        Engine.StepFrame();
        Mesh = ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Sphere);
        Refill();
    }

    FFacePoint RandomPoint()
    {
        const ECubeSide Face = static_cast<ECubeSide>(Stream.RandRange(0, NumCubeSides - 1));
        return FFacePoint(Face, FVector2D(Stream.FRandRange(-HalfSize, HalfSize), Stream.FRandRange(-HalfSize, HalfSize)));
    }

    void Refill()
    {
        while (Projectiles->GetProjectileCount() < UProjectileSubsystem::MaxProjectiles)
        {
            FProjectileParams Params;
            Params.mesh = Mesh;
            Params.origin = RandomPoint();
            const float Angle = Stream.FRandRange(0.f, 2.f * UE_PI);
            Params.direction = FVector2D(FMath::Cos(Angle), FMath::Sin(Angle));
            Params.pierce = (NextPierce++ & 1) ? 1000000 : 0;
            Projectiles->SpawnProjectile(Params);
        }
    }

    ZE::FEngineFixture Engine;
    ACubeWorld* Cube = nullptr;
    UEnemySubsystem* Enemies = nullptr;
    UProjectileSubsystem* Projectiles = nullptr;
    UStaticMesh* Mesh = nullptr;
    FRandomStream Stream{31};
    int32 NextPierce = 0;
};

void BM_ProjectileTick(benchmark::State& State)
{
    FProjectileScene Scene;
    // Every array, bucket and instance list reaches its working size first.
    for (int32 Tick = 0; Tick < WarmUpTicks; ++Tick)
    {
        Scene.Projectiles->Tick(FrameSeconds);
        Scene.Refill();
    }
    uint64_t Allocations = 0;
    for (auto _ : State)
    {
        const uint64_t Before = ZimbleBench::AllocationCount();
        Scene.Projectiles->Tick(FrameSeconds);
        Allocations += ZimbleBench::AllocationCount() - Before;
        State.PauseTiming();
        Scene.Refill();
        State.ResumeTiming();
    }
    State.counters["allocs/iter"] = double(Allocations) / double(State.iterations());
    State.counters["enemies"] = double(Scene.Enemies->GetEnemyCount());
    State.SetItemsProcessed(State.iterations() * UProjectileSubsystem::MaxProjectiles);
}
BENCHMARK(BM_ProjectileTick)->Unit(benchmark::kMillisecond);
} // namespace
