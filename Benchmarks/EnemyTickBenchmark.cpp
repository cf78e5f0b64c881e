// The whole enemy tick (grids, status timers, movement, abilities, separation, drawing) with the
// hero at the top face's centre and a crowd spread over the six faces: the shipped cap of 2048,
// and 20000 through the benchmark-only capacity to see how the cost scales. The crowd is put
// back every 32 frames outside the timing, so it never bunches up on the hero.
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
constexpr int32 FramesPerCrowd = 32;
constexpr float Frame = 1.f / 60.f;

struct FCrowdScene
{
    explicit FCrowdScene(int32 Count)
    {
        Engine.CreateWorld();
        UWorld* World = Engine.GetWorld();
        Cube = World->SpawnActor<ACubeWorld>();
        Enemies = World->GetSubsystem<UEnemySubsystem>();
        Enemies->OnWorldBeginPlay(*World);
        UFeedbackSubsystem* Feedback = World->GetSubsystem<UFeedbackSubsystem>();
        Feedback->cubeWorld = Cube;
        Feedback->config = NewObject<UFeedbackConfig>(Feedback);
        Enemies->capacity = Count + UEnemySubsystem::BossReserve;

        // A mix of the movement kinds: plain chasers, turning flankers, ranged kinds holding their
        // distance (no shot mesh, so the projectile service stays out of the figure) and healers.
        UStaticMesh* Mesh = NewObject<UStaticMesh>(Enemies);
        UEnemyTypeData* Chaser = MakeKind(Mesh);
        UEnemyTypeData* Flanker = MakeKind(Mesh);
        Flanker->bFlanker = true;
        Flanker->turnRate = 360.f;
        UEnemyTypeData* Ranged = MakeKind(Mesh);
        Ranged->behavior = EEnemyBehavior::Ranged;
        UEnemyTypeData* Healer = MakeKind(Mesh);
        Healer->ability = EEnemyAbility::Heal;
        UEnemyTypeData* Kinds[] = {Chaser, Chaser, Flanker, Ranged, Healer};

        FRandomStream Stream(11);
        const double Spread = Cube->GetHalfSize() * 0.95;
        for (int32 Index = 0; Index < Count; ++Index)
        {
            const FFacePoint Point(ECubeSide(Index % NumCubeSides),
                                   FVector2D(Stream.FRandRange(-Spread, Spread), Stream.FRandRange(-Spread, Spread)));
            Enemies->SpawnEnemy(Kinds[Index % UE_ARRAY_COUNT(Kinds)], Point);
        }
        for (int32 Slot = 0; Slot < Enemies->GetEnemySlotCount(); ++Slot)
        {
            Enemies->appearTimers[Slot] = 0.f;
        }
        StartPositions = Enemies->positions;
        StartFaces = Enemies->faces;
        // The first frames make the instanced components; steady state is what counts.
        for (int32 Warm = 0; Warm < FramesPerCrowd; ++Warm)
        {
            Enemies->Tick(Frame);
        }
        Reset();
    }

    UEnemyTypeData* MakeKind(UStaticMesh* Mesh)
    {
        UEnemyTypeData* Kind = NewObject<UEnemyTypeData>(Enemies);
        Kind->mesh = Mesh;
        Kind->maxHealth = 1e9f;
        return Kind;
    }

    void Reset()
    {
        Enemies->positions = StartPositions;
        Enemies->faces = StartFaces;
        for (int32 Slot = 0; Slot < Enemies->GetEnemySlotCount(); ++Slot)
        {
            Enemies->velocities[Slot] = FVector2D::ZeroVector;
        }
    }

    ZE::FEngineFixture Engine;
    ACubeWorld* Cube = nullptr;
    UEnemySubsystem* Enemies = nullptr;
    TArray<FVector2D> StartPositions;
    TArray<ECubeSide> StartFaces;
};

void BM_EnemyTick(benchmark::State& State)
{
    FCrowdScene Scene(int32(State.range(0)));
    uint64_t Allocations = 0;
    int32 Frames = 0;
    for (auto _ : State)
    {
        const uint64_t Before = ZimbleBench::AllocationCount();
        Scene.Enemies->Tick(Frame);
        Allocations += ZimbleBench::AllocationCount() - Before;
        if (++Frames % FramesPerCrowd == 0)
        {
            State.PauseTiming();
            Scene.Reset();
            State.ResumeTiming();
        }
    }
    const double Enemies = double(Scene.Enemies->GetEnemyCount());
    State.counters["enemies"] = Enemies;
    State.counters["ns/enemy"] =
        benchmark::Counter(double(State.iterations()) * Enemies, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    State.counters["allocs/iter"] = double(Allocations) / double(State.iterations());
    State.counters["hasPlayer"] = Scene.Enemies->HasPlayer() ? 1.0 : 0.0;
}
BENCHMARK(BM_EnemyTick)->Arg(2048)->Arg(20000)->ArgName("enemies")->Unit(benchmark::kMicrosecond);
} // namespace
