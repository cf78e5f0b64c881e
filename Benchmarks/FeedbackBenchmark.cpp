// The per-hit presentation path: a crowd hit in one frame asks for the hit cue and a damage number
// for every enemy struck. The cue's asset is loaded beforehand, so only the gates and the
// broadcast are measured; one frame passes between batches, so each batch plays the cue once.
#include "AllocationCounter.h"

#include "Core/PlatformTime.h"
#include "Cube/CubeWorld.h"
#include "Feedback/FeedbackSubsystem.h"
#include "Feedback/SoundLibrary.h"
#include "GameFramework/World.h"
#include "Testing/EngineFixture.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int32 RequestsPerFrame = 10000;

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
        FSoundEntry& Hit = Library->sounds.Add(TEXT("Enemy.Shielded"));
        Hit.sound = FSoftObjectPath(TEXT("/Game/00-Zimble/03-Assets/Audio/Cues/S_Enemy_Shielded.S_Enemy_Shielded"));
        Hit.minInterval = 0.08f;
        Hit.pitchVariance = 0.08f;
        Feedback->soundLibrary = Library;
        Feedback->DamageNumberDelegate.AddLambda([this](const FVector&, float amount, bool, int32) { Received += amount; });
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
            Plays += Scene.Feedback->PlaySoundAtFacePoint(Cue, Point, 60.f) != nullptr ? 1 : 0;
            Scene.Feedback->ShowDamageNumber(Point, 90.f, 12.f, false, Request + 1);
        }
        Allocations += ZimbleBench::AllocationCount() - Before;
        State.PauseTiming();
        ZE::FClockHooks::Advance(0.1);
        Scene.Engine.StepFrame();
        State.ResumeTiming();
    }
    benchmark::DoNotOptimize(Scene.Received);
    const double Requests = double(State.iterations()) * RequestsPerFrame;
    State.SetItemsProcessed(int64_t(Requests));
    State.counters["ns_per_request"] = benchmark::Counter(Requests, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    State.counters["allocs_per_request"] = double(Allocations) / Requests;
    State.counters["plays_per_frame"] = double(Plays) / double(State.iterations());
}
BENCHMARK(BM_HitCueAndDamageNumber)->Unit(benchmark::kMicrosecond);
} // namespace
