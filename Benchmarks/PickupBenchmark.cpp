// The pickup tick at the cap: 1,536 pickups, 500 of them inside the hero's magnet radius and
// flying in (8 collected each tick, paying out all three kinds), the rest lying or falling on the
// hero's face and the others, every one drawn (or, with drawn 0, no visual registered). Each
// measured tick starts from the same rows; with cues on, the shipped collect cues play every tick
// (the real clock is moved past their gates).
#include "AllocationCounter.h"

#include "Core/PlatformTime.h"
#include "Core/RandomStream.h"
#include "Cube/CubeWorld.h"
#include "Enemies/EnemySubsystem.h"
#include "Enemies/PickupSubsystem.h"
#include "Feedback/FeedbackSubsystem.h"
#include "Feedback/SoundLibrary.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/World.h"
#include "Player/PlayerCharacter.h"
#include "Render/EngineAssets.h"
#include "Render/Material.h"
#include "Testing/EngineFixture.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int32 NumInRadius = 500;
constexpr int32 NumCollectedPerTick = 8;
constexpr float Step = 1.f / 60.f;

template <class T> void Restore(TArray<T>& Rows, const TArray<T>& Saved)
{
    Rows.Reset();
    Rows.Append(Saved);
}

struct FPickupScene
{
    FPickupScene(bool bCues, bool bDrawn)
    {
        Engine.CreateWorld();
        UWorld* World = Engine.GetWorld();
        Cube = World->SpawnActor<ACubeWorld>(FVector::ZeroVector, FRotator::ZeroRotator);
        Pickups = World->GetSubsystem<UPickupSubsystem>();
        UEnemySubsystem* Enemies = World->GetSubsystem<UEnemySubsystem>();
        Enemies->cubeWorld = Cube;
        // The hero's stats give the magnet radius of 350.
        APlayerCharacter* Hero = World->SpawnActor<APlayerCharacter>(FVector(0, 0, 4100), FRotator::ZeroRotator);
        if (APlayerController* Controller = World->GetFirstPlayerController())
        {
            Controller->Possess(Hero);
        }
        Enemies->playerPawn = Hero;
        Enemies->bHasPlayer = true;
        Enemies->playerFacePoint = FFacePoint(ECubeSide::Top, FVector2D::ZeroVector);
        if (bCues)
        {
            World->GetSubsystem<UFeedbackSubsystem>()->soundLibrary =
                LoadObject<USoundLibrary>(nullptr, TEXT("/Game/00-Zimble/01-Core/Data/DA_SoundLibrary.DA_SoundLibrary"));
        }

        if (bDrawn)
        {
            Pickups->RegisterVisuals(ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Sphere), ZE::FEngineAssets::GetDefaultMaterial(),
                                     ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Cylinder));
            Pickups->DropCakeSlice(FFacePoint(ECubeSide::North, FVector2D::ZeroVector), 0.1f,
                                   ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Cone));
        }
        Pickups->ClearAllPickups();
        Fill();
        Save();
        // Grow every list and component once.
        Tick();
        RestoreRows();
        Tick();
        RestoreRows();
    }

    void Fill()
    {
        FRandomStream Stream(5);
        auto Kind = [&Stream] { return uint8(Stream.RandRange(0, 2)); };
        // Flying in at every stage of the flight, the first ones within the collect distance.
        for (int32 Index = 0; Index < NumInRadius; ++Index)
        {
            const double Distance = Index < NumCollectedPerTick ? 20.0 : Stream.FRandRange(100.0, 340.0);
            const FVector2D Position = FVector2D(Stream.FRandRange(-1.f, 1.f), Stream.FRandRange(-1.f, 1.f)).GetSafeNormal() * Distance;
            Pickups->AddPickup(uint8(Index % 3), FFacePoint(ECubeSide::Top, Position), 3, FVector2D::ZeroVector, 0.f);
            Pickups->pickupMagnetSpeeds.Last() = Stream.FRandRange(-250.f, 2500.f);
        }
        // The rest on every face, a fifth of them still in the air.
        for (int32 Index = NumInRadius; Index < UPickupSubsystem::MaxPickups; ++Index)
        {
            const ECubeSide Face = static_cast<ECubeSide>(Index % NumCubeSides);
            FVector2D Position(Stream.FRandRange(-3900.f, 3900.f), Stream.FRandRange(-3900.f, 3900.f));
            if (Face == ECubeSide::Top && Position.Size() < 400.0)
            {
                Position.X += 1000.0;
            }
            const bool bFlying = Index % 5 == 0;
            const FVector2D Velocity =
                bFlying ? FVector2D(Stream.FRandRange(-300.f, 300.f), Stream.FRandRange(-300.f, 300.f)) : FVector2D::ZeroVector;
            Pickups->AddPickup(Kind(), FFacePoint(Face, Position), 2, Velocity, bFlying ? Stream.FRandRange(-400.f, 600.f) : 0.f);
        }
    }

    void Save()
    {
        Positions = Pickups->pickupPositions;
        Velocities = Pickups->pickupVelocities;
        Heights = Pickups->pickupHeights;
        VerticalSpeeds = Pickups->pickupVerticalSpeeds;
        MagnetSpeeds = Pickups->pickupMagnetSpeeds;
        Values = Pickups->pickupValues;
        Kinds = Pickups->pickupKinds;
        Faces = Pickups->pickupFaces;
    }

    void RestoreRows()
    {
        Restore(Pickups->pickupPositions, Positions);
        Restore(Pickups->pickupVelocities, Velocities);
        Restore(Pickups->pickupHeights, Heights);
        Restore(Pickups->pickupVerticalSpeeds, VerticalSpeeds);
        Restore(Pickups->pickupMagnetSpeeds, MagnetSpeeds);
        Restore(Pickups->pickupValues, Values);
        Restore(Pickups->pickupKinds, Kinds);
        Restore(Pickups->pickupFaces, Faces);
    }

    void Tick() { Pickups->Tick(Step); }

    // Between measured ticks: a whole frame, so finished voices are freed, then the rows again.
    void NextFrame()
    {
        ZE::FClockHooks::Advance(0.1);
        Engine.StepFrame();
        RestoreRows();
    }

    ZE::FEngineFixture Engine;
    ACubeWorld* Cube = nullptr;
    UPickupSubsystem* Pickups = nullptr;
    TArray<FVector2D> Positions;
    TArray<FVector2D> Velocities;
    TArray<float> Heights;
    TArray<float> VerticalSpeeds;
    TArray<float> MagnetSpeeds;
    TArray<int32> Values;
    TArray<uint8> Kinds;
    TArray<ECubeSide> Faces;
};

void BM_PickupTick(benchmark::State& State)
{
    FPickupScene Scene(State.range(0) != 0, State.range(1) != 0);
    // At 8 collections a tick the hero's progression would level up every few ticks, and a
    // level-up (its offer, its event cue) is not the pickup tick's work: the sum goes here instead.
    Scene.Pickups->OnExperienceCollected.Clear();
    int64_t Paid = 0;
    Scene.Pickups->OnExperienceCollected.AddLambda([&Paid](int32 Amount) { Paid += Amount; });
    uint64_t Allocations = 0;
    int64_t Collected = 0;
    for (auto _ : State)
    {
        const uint64_t Before = ZimbleBench::AllocationCount();
        Scene.Tick();
        Allocations += ZimbleBench::AllocationCount() - Before;
        Collected += UPickupSubsystem::MaxPickups - Scene.Pickups->GetPickupCount();
        State.PauseTiming();
        Scene.NextFrame();
        State.ResumeTiming();
    }
    benchmark::DoNotOptimize(Paid);
    State.counters["allocs/iter"] = double(Allocations) / double(State.iterations());
    State.counters["collected/iter"] = double(Collected) / double(State.iterations());
}
BENCHMARK(BM_PickupTick)->Args({0, 1})->Args({1, 1})->Args({0, 0})->ArgNames({"cues", "drawn"})->Unit(benchmark::kMicrosecond);
} // namespace
