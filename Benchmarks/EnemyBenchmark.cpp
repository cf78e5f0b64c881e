// One frame of weapon hits: 2048 enemies spread over the six faces each take one DamageEnemy
// through the whole pipeline (filter, guards, knockback, damage number), once without a kill and
// once with every hit lethal and a kill listener bound. The crowd is rebuilt between lethal
// frames outside the timing.
#include "AllocationCounter.h"

#include "Core/RandomStream.h"
#include "Cube/CubeWorld.h"
#include "Enemies/EnemySubsystem.h"
#include "Feedback/FeedbackConfig.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/World.h"
#include "Render/StaticMesh.h"
#include "Testing/EngineFixture.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int32 NumEnemies = UEnemySubsystem::MaxEnemies;

struct FEnemyScene
{
    explicit FEnemyScene(float MaxHealth)
    {
        Engine.CreateWorld();
        UWorld* World = Engine.GetWorld();
        Cube = World->SpawnActor<ACubeWorld>();
        Enemies = World->GetSubsystem<UEnemySubsystem>();
        Enemies->OnWorldBeginPlay(*World);
        UFeedbackSubsystem* Feedback = World->GetSubsystem<UFeedbackSubsystem>();
        Feedback->cubeWorld = Cube;
        Feedback->config = NewObject<UFeedbackConfig>(Feedback);
        Type = NewObject<UEnemyTypeData>(Enemies);
        Type->mesh = NewObject<UStaticMesh>(Type);
        Type->maxHealth = MaxHealth;
        BossType = NewObject<UEnemyTypeData>(Enemies);
        BossType->mesh = Type->mesh;
        BossType->maxHealth = MaxHealth;
        BossType->bIsBoss = true;
        Enemies->OutgoingDamageFilter.BindLambda([](int32, float Damage) { return Damage * 1.1f; });
        Enemies->OnEnemyHit.AddLambda([this](int32, float Damage, bool) { Dealt += Damage; });
        Enemies->OnEnemyKilled.AddLambda([this](UEnemyTypeData*, const FFacePoint&) { ++Kills; });
        Populate();
        // A hero standing at the top face's centre, so top-face hits push and shields look.
        Enemies->bHasPlayer = true;
        Enemies->playerFacePoint = FFacePoint(ECubeSide::Top, FVector2D::ZeroVector);
    }

    void Populate()
    {
        Enemies->ClearAllEnemies();
        FRandomStream Stream(5);
        const double Spread = Cube->GetHalfSize() * 0.95;
        for (int32 Index = 0; Index < NumEnemies; ++Index)
        {
            const FFacePoint Point(ECubeSide(Index % NumCubeSides),
                                   FVector2D(Stream.FRandRange(-Spread, Spread), Stream.FRandRange(-Spread, Spread)));
            Enemies->SpawnEnemy(Index < UEnemySubsystem::MaxNonBossEnemies ? Type : BossType, Point);
        }
    }

    // One frame's hits: one per slot.
    void HitEveryEnemy(float Amount)
    {
        for (int32 Slot = 0; Slot < NumEnemies; ++Slot)
        {
            Enemies->DamageEnemy(Slot, Amount, EDamageSource::Weapon);
        }
    }

    ZE::FEngineFixture Engine;
    ACubeWorld* Cube = nullptr;
    UEnemySubsystem* Enemies = nullptr;
    UEnemyTypeData* Type = nullptr;
    // The last slots are kept for bosses.
    UEnemyTypeData* BossType = nullptr;
    double Dealt = 0.0;
    int64_t Kills = 0;
};

void ReportHits(benchmark::State& State, uint64_t Allocations)
{
    const double Hits = double(State.iterations()) * NumEnemies;
    State.SetItemsProcessed(int64_t(Hits));
    State.counters["ns/hit"] = benchmark::Counter(Hits, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    State.counters["allocs/iter"] = double(Allocations) / double(State.iterations());
}

void BM_DamageEnemyNoKill(benchmark::State& State)
{
    FEnemyScene Scene(1e12f);
    // The first frame grows the feedback's lists; steady state is what counts.
    Scene.HitEveryEnemy(1.f);
    uint64_t Allocations = 0;
    for (auto _ : State)
    {
        const uint64_t Before = ZimbleBench::AllocationCount();
        Scene.HitEveryEnemy(1.f);
        Allocations += ZimbleBench::AllocationCount() - Before;
    }
    benchmark::DoNotOptimize(Scene.Dealt);
    ReportHits(State, Allocations);
}
BENCHMARK(BM_DamageEnemyNoKill)->Unit(benchmark::kMicrosecond);

void BM_DamageEnemyKill(benchmark::State& State)
{
    FEnemyScene Scene(5.f);
    uint64_t Allocations = 0;
    for (auto _ : State)
    {
        const uint64_t Before = ZimbleBench::AllocationCount();
        Scene.HitEveryEnemy(100.f);
        Allocations += ZimbleBench::AllocationCount() - Before;
        State.PauseTiming();
        Scene.Populate();
        State.ResumeTiming();
    }
    benchmark::DoNotOptimize(Scene.Kills);
    ReportHits(State, Allocations);
    State.counters["kills/iter"] = double(Scene.Kills) / double(State.iterations());
}
BENCHMARK(BM_DamageEnemyKill)->Unit(benchmark::kMicrosecond);
} // namespace
