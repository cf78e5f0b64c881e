// The per-hit presentation path: a crowd hit in one frame asks for the hit cue and a damage number
// for every enemy struck. The cue's asset is loaded beforehand, so only the gates and the
// broadcast are measured; one frame passes between batches, so each batch plays the cue once.
#include "AllocationCounter.h"

#include "Core/PlatformTime.h"
#include "Cube/CubeWorld.h"
#include "Feedback/FeedbackConfig.h"
#include "Feedback/FeedbackSubsystem.h"
#include "Feedback/SoundLibrary.h"
#include "GameFramework/Character.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/InstancedStaticMeshComponent.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/World.h"
#include "Testing/EngineFixture.h"
#include "UObject/UObjectGlobals.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int32 RequestsPerFrame = 10000;

// A world with one cube and a library holding a single cue. The cube is handed to the feedback
// subsystem directly, because this constructor doesn't call OnWorldBeginPlay; the derived effect
// scene does.
struct FFeedbackScene
{
    FFeedbackScene()
    {
        Engine.CreateWorld();
        UWorld* World = Engine.GetWorld();
        Cube = World->SpawnActor<ACubeWorld>();
        Feedback = World->GetSubsystem<UFeedbackSubsystem>();
        Feedback->cubeWorld = Cube;
        USoundLibrary* Library = NewObject<USoundLibrary>(Feedback);
        // The reference points into the library's map, so the entry is filled in before anything
        // else could be added and move it.
        FSoundEntry& Hit = Library->sounds.Add(TEXT("Enemy.Shielded"));
        Hit.sound = FSoftObjectPath(TEXT("/Game/00-Zimble/03-Assets/Audio/Cues/S_Enemy_Shielded.S_Enemy_Shielded"));
        Hit.minInterval = 0.08f;
        Hit.pitchVariance = 0.08f;
        Feedback->soundLibrary = Library;
        // Gives the broadcast a listener with a little work to do. It captures this, so the scene
        // must stay where it was constructed.
        Feedback->DamageNumberDelegate.AddLambda([this](const FVector&, float amount, bool, int32) { Received += amount; });
        // Played once here so that loading the asset falls outside the timed loop. The library has
        // to be assigned first.
        Feedback->PlaySound(TEXT("Enemy.Shielded"));
    }

    ZE::FEngineFixture Engine;
    ACubeWorld* Cube = nullptr;
    UFeedbackSubsystem* Feedback = nullptr;
    double Received = 0.0;
};

void BM_HitCueAndDamageNumber(benchmark::State& State)
{
    FFeedbackScene Scene;
    const FName Cue(TEXT("Enemy.Shielded"));
    TArray<FFacePoint> Points;
    // Runs from (-1200, 700) at index 0 to (1131, -749) at index 63. The count of 64 lets the loop
    // below pick a point with a mask of 63.
    for (int32 Index = 0; Index < 64; ++Index)
    {
        Points.Add(FFacePoint(Scene.Cube->GetTopFace(), FVector2D(Index * 37.0 - 1200.0, Index * -23.0 + 700.0)));
    }
    uint64_t Allocations = 0;
    uint64_t Plays = 0;
    for (auto _ : State)
    {
        const uint64_t Before = ZimbleBench::AllocationCount();
        for (int32 Request = 0; Request < RequestsPerFrame; ++Request)
        {
            const FFacePoint& Point = Points[Request & 63];
            // A null result means that the request played nothing, so Plays counts the sounds that
            // got through the gates.
            Plays += Scene.Feedback->PlaySoundAtFacePoint(Cue, Point, 60.f) != nullptr ? 1 : 0;
            // The last argument runs from 1 to 10000 within a batch, so no two requests of a batch
            // share a value and none passes 0.
            Scene.Feedback->ShowDamageNumber(Point, 90.f, 12.f, false, Request + 1);
        }
        Allocations += ZimbleBench::AllocationCount() - Before;
        State.PauseTiming();
        // Has to exceed the cue's minimum interval of 0.08: after 0.1 the cue may play again. A
        // step of 0.05 would leave some batches with no play at all.
        ZE::FClockHooks::Advance(0.1);
        Scene.Engine.StepFrame();
        State.ResumeTiming();
    }
    benchmark::DoNotOptimize(Scene.Received);
    const double Requests = double(State.iterations()) * RequestsPerFrame;
    State.SetItemsProcessed(int64_t(Requests));
    // A rate that is then inverted gives time per request, held in seconds: 10000 requests in 0.5
    // ms come out as 50e-9, which the console shows with an n suffix.
    State.counters["ns_per_request"] = benchmark::Counter(Requests, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    State.counters["allocs_per_request"] = double(Allocations) / Requests;
    State.counters["plays_per_frame"] = double(Plays) / double(State.iterations());
}
BENCHMARK(BM_HitCueAndDamageNumber)->Unit(benchmark::kMicrosecond);

// The world effects at run-world start: the shipped config's meshes on a standing cube.
struct FEffectScene : FFeedbackScene
{
    // The base constructor has run by now, so the cube and the sound library are already set. The
    // config is put in place before OnWorldBeginPlay, which starts the effects from it.
    FEffectScene()
    {
        UWorld* World = Engine.GetWorld();
        Feedback->config = LoadObject<UFeedbackConfig>(nullptr, TEXT("/Game/00-Zimble/01-Core/Data/DA_FeedbackConfig.DA_FeedbackConfig"));
        Feedback->OnWorldBeginPlay(*World);
        Engine.StepFrame();
    }

    // Height is measured from the subsystem's ground height, read at each call, while X and Y are
    // plain world coordinates.
    FVector Above(double X, double Y, double Height) const { return FVector(X, Y, Feedback->groundHeight + Height); }

    // Every list at its cap, particles of every style with lives long enough to outlast the run.
    void FillToCaps()
    {
        const EBurstStyle Styles[] = {EBurstStyle::Spark, EBurstStyle::Shard, EBurstStyle::Puff, EBurstStyle::Confetti,
                                      EBurstStyle::Sparkle};
        // Ends when the particle count reaches the cap, so it depends on Burst adding particles
        // until then. The modulo matches the five styles above and changes style with each batch
        // of 50.
        for (int32 Batch = 0; Feedback->GetParticleCount() < UFeedbackSubsystem::MaxParticles; ++Batch)
        {
            Feedback->Burst(Above(Batch * 7.0, -Batch * 5.0, 300.0), Styles[Batch % 5], FLinearColor(1.f, 1.f, 1.f, 0.f), 50, 1.f);
        }
        // Burst is given no lifetime, so the lists are written directly. Totals and remaining
        // lives get the same value, which leaves the particles at the start of their life; at 1/60
        // a tick, 1e6 lasts 60 million ticks.
        for (float& Life : Feedback->particleLifeTotals)
        {
            Life = 1e6f;
        }
        for (int32 Index = 0; Index < Feedback->GetParticleCount(); ++Index)
        {
            Feedback->particleLives[Index] = 1e6f;
        }
        // Checks the list instead of counting calls, because the cap is in segments and one bolt
        // may add several.
        while (Feedback->GetBolts().Num() < UFeedbackSubsystem::MaxBoltSegments)
        {
            Feedback->AddBolt(Above(-600.0, 0.0, 100.0), Above(600.0, 0.0, 100.0), FLinearColor::Blue, 20.f, 5.f, 30.f, 1e6f);
        }
        // Plain rings and summon circles alternate, MaxRings calls in all: index 0 is a ring at X
        // 0, index 1 a circle at X 3. The small offsets keep them from lying exactly on each
        // other.
        for (int32 Index = 0; Index < UFeedbackSubsystem::MaxRings; ++Index)
        {
            if (Index % 2 == 0)
            {
                Feedback->Ring(Above(Index * 3.0, 0.0, 0.0), FLinearColor::White, 60.f, 600.f, 1e6f, 1.f);
            }
            else
            {
                Feedback->SummonCircle(FFacePoint(Cube->GetTopFace(), FVector2D(Index * 3.0, 0.0)), 90.f, 1e6f, FLinearColor::Red);
            }
        }
        for (int32 Index = 0; Index < UFeedbackSubsystem::MaxWarningSigns; ++Index)
        {
            Feedback->WarningSign(FFacePoint(Cube->GetTopFace(), FVector2D(Index * 40.0, 0.0)), 200.f, 1e6f);
        }
    }
};

void BM_EffectTickAtTheCaps(benchmark::State& State)
{
    FEffectScene Scene;
    Scene.FillToCaps();
    // One warm tick sizes the instance lists and the components.
    Scene.Feedback->Tick(1.f / 60.f);
    uint64_t Allocations = 0;
    for (auto _ : State)
    {
        const uint64_t Before = ZimbleBench::AllocationCount();
        Scene.Feedback->Tick(1.f / 60.f);
        Allocations += ZimbleBench::AllocationCount() - Before;
    }
    // Read after the loop, which holds for the whole run because the long lives keep the lists
    // from shrinking.
    const int32 Items = Scene.Feedback->GetParticleCount() + Scene.Feedback->GetBolts().Num() + Scene.Feedback->GetRings().Num() +
                        Scene.Feedback->GetWarningSigns().Num();
    State.SetItemsProcessed(int64_t(State.iterations()) * Items);
    State.counters["items"] = double(Items);
    State.counters["allocs_per_tick"] = double(Allocations) / double(State.iterations());
}
BENCHMARK(BM_EffectTickAtTheCaps)->Unit(benchmark::kMicrosecond);

// Times adding particles to an empty list: 300 bursts asking for 10 each, 3000 requested per
// iteration.
void BM_SparkBursts(benchmark::State& State)
{
    FEffectScene Scene;
    constexpr int32 Bursts = 300;
    uint64_t Allocations = 0;
    int64_t Added = 0;
    for (auto _ : State)
    {
        const uint64_t Before = ZimbleBench::AllocationCount();
        for (int32 Burst = 0; Burst < Bursts; ++Burst)
        {
            Scene.Feedback->Burst(Scene.Above(Burst * 3.0, 0.0, 100.0), EBurstStyle::Spark, FLinearColor(1.f, 0.8f, 0.3f, 1.f), 10, 1.f);
        }
        Allocations += ZimbleBench::AllocationCount() - Before;
        // Takes the particles really present, not the number asked for, so anything the subsystem
        // turns down doesn't flatter the cost per particle. This only works because the list is
        // cleared after each iteration; otherwise older particles would be counted again.
        Added += Scene.Feedback->GetParticleCount();
        State.PauseTiming();
        Scene.Feedback->ClearAll();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(Added);
    State.counters["ns_per_particle"] = benchmark::Counter(double(Added), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The lower bound of 1 avoids a division by zero if no particle was added.
    State.counters["allocs_per_particle"] = double(Allocations) / double(FMath::Max<int64_t>(Added, 1));
}
BENCHMARK(BM_SparkBursts)->Unit(benchmark::kMicrosecond);

// Asks for 10000 short stops at one moment of the run, as when a crowd is hit at once, to measure
// what a request costs while others are in force.
void BM_MinorHitStops(benchmark::State& State)
{
    FEffectScene Scene;
    constexpr int32 Requests = 10000;
    uint64_t Allocations = 0;
    for (auto _ : State)
    {
        const uint64_t Before = ZimbleBench::AllocationCount();
        for (int32 Request = 0; Request < Requests; ++Request)
        {
            Scene.Feedback->HitStop(0.02f, false);
        }
        Allocations += ZimbleBench::AllocationCount() - Before;
        State.PauseTiming();
        // One second is far past the 0.02 asked for, so the stop has run out. The refresh then
        // lets the subsystem bring time dilation up to date before the next batch, which would
        // otherwise start inside the old stop.
        ZE::FClockHooks::Advance(1.0);
        Scene.Feedback->RefreshTimeDilation();
        State.ResumeTiming();
    }
    benchmark::DoNotOptimize(Scene.Feedback->GetHitStopCount());
    const double Total = double(State.iterations()) * Requests;
    State.SetItemsProcessed(int64_t(Total));
    State.counters["ns_per_request"] = benchmark::Counter(Total, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    State.counters["allocs_per_request"] = double(Allocations) / Total;
}
BENCHMARK(BM_MinorHitStops)->Unit(benchmark::kMicrosecond);
// The locked-edge barrier rebuilt and uploaded as every tick does it: four locked edges, the flash
// of a bump at full strength and the player at the top face's centre.
void BM_LockedEdgeBarrier(benchmark::State& State)
{
    FEffectScene Scene;
    UWorld* World = Scene.Engine.GetWorld();
    // The faces are looked up by world direction, since the one on a given side depends on how the
    // cube is turned. These four are the neighbours of the top face.
    for (const FVector2D Direction : {FVector2D(1, 0), FVector2D(-1, 0), FVector2D(0, 1), FVector2D(0, -1)})
    {
        Scene.Cube->SetFaceLocked(Scene.Cube->GetFaceInWorldDirection(Direction), true);
    }
    ACharacter* Player = World->SpawnActor<ACharacter>(Scene.Above(0.0, 0.0, 96.0), FRotator::ZeroRotator);
    // Possessed before the warm-up, so the measured updates run with this character as the
    // player's pawn.
    UGameplayStatics::GetPlayerController(World, 0)->Possess(Player);
    // A full sweep of the scan band first: the tile count changes with it, and the component keeps
    // the room of its largest tick.
    for (int32 Warm = 0; Warm < 150; ++Warm)
    {
        Scene.Feedback->barrierFlash = 1.f;
        Scene.Feedback->UpdateBarrier(1.f / 60.f);
    }
    uint64_t Allocations = 0;
    for (auto _ : State)
    {
        // Set again before each update so that the timed ticks all start at full flash, whatever
        // the update does to the value.
        Scene.Feedback->barrierFlash = 1.f;
        const uint64_t Before = ZimbleBench::AllocationCount();
        Scene.Feedback->UpdateBarrier(1.f / 60.f);
        Allocations += ZimbleBench::AllocationCount() - Before;
    }
    // Without a barrier mesh the count and the item rate are 0. Otherwise the last update's
    // instance count stands for all the ticks, although the tile count shifts with the scan band,
    // so the rate is approximate.
    const int32 Instances = Scene.Feedback->barrierMesh ? Scene.Feedback->barrierMesh->GetInstanceCount() : 0;
    State.SetItemsProcessed(int64_t(State.iterations()) * Instances);
    State.counters["instances"] = double(Instances);
    State.counters["allocs_per_tick"] = double(Allocations) / double(State.iterations());
}
BENCHMARK(BM_LockedEdgeBarrier)->Unit(benchmark::kMicrosecond);
} // namespace
