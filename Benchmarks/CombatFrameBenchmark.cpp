// One frame of the cube level in a full fight: the shipped level with its hero (the starting weapon
// and three more, all firing), its wave spawner running at ten minutes, and the enemy, projectile
// and pickup services at their caps over the six faces (2048 enemies, or 20000 through the
// benchmark-only capacity, 2048 shots, 1536 pickups). The enemies move but never die or hurt; the
// shots and pickups that end are replaced and the crowd is put back every 32 frames, outside the
// timing. "part" 0 times the whole frame; 1 to 6 time one service's tick inside the same frames
// (enemies, projectiles, pickups, weapons, feedback, the wave spawner), the rest of the frame
// running untimed, so the whole minus the parts is the rest of the world tick; 7 times nothing.
#include "AllocationCounter.h"
#include "StandingEnemyKind.h"

#include "Core/RandomStream.h"
#include "Cube/CubeWorld.h"
#include "Enemies/EnemySpawner.h"
#include "Enemies/EnemySubsystem.h"
#include "Enemies/PickupSubsystem.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/ActorIterator.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/World.h"
#include "Player/HealthComponent.h"
#include "Player/PlayerCharacter.h"
#include "Player/ProjectileSubsystem.h"
#include "Player/WeaponComponent.h"
#include "Player/WeaponData.h"
#include "Render/EngineAssets.h"
#include "Testing/EngineFixture.h"
#include "UObject/UObjectGlobals.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr float Frame = 1.f / 60.f;
constexpr int32 FramesPerCrowd = 32;
constexpr int32 WarmUpFrames = 240;
constexpr float RunTime = 600.f;
constexpr const TCHAR* ExtraWeapons[] = {
    TEXT("/Game/00-Zimble/02-Blueprints/Weapons/Data/DA_Weapon_SugarHalo.DA_Weapon_SugarHalo"),
    TEXT("/Game/00-Zimble/02-Blueprints/Weapons/Data/DA_Weapon_CandyZap.DA_Weapon_CandyZap"),
    TEXT("/Game/00-Zimble/02-Blueprints/Weapons/Data/DA_Weapon_ConfettiCannon.DA_Weapon_ConfettiCannon"),
};

enum class EPart : int32
{
    Frame,
    Enemies,
    Projectiles,
    Pickups,
    Weapons,
    Feedback,
    Spawner,
    // Nothing: what pausing the timer round a tick costs, to take off the small parts.
    Nothing,
};

struct FCombatScene
{
    explicit FCombatScene(int32 EnemyCount)
    {
        World = Engine.OpenLevel(TEXT("L_Cube"));
        Cube = ACubeWorld::Find(World);
        Hero = Cast<APlayerCharacter>(Engine.GetPlayerController()->GetPawn());
        Enemies = World->GetSubsystem<UEnemySubsystem>();
        Projectiles = World->GetSubsystem<UProjectileSubsystem>();
        Pickups = World->GetSubsystem<UPickupSubsystem>();
        Feedback = World->GetSubsystem<UFeedbackSubsystem>();
        TActorIterator<AEnemySpawner> It(World);
        Spawner = *It;
        Spawner->SetRunTime(RunTime);
        for (const TCHAR* Path : ExtraWeapons)
        {
            Hero->weaponComponent->AddOrLevelUpWeapon(LoadObject<UWeaponData>(nullptr, Path));
        }
        ShotMesh = ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Sphere);
        Enemies->capacity = EnemyCount;
        FillCrowd(EnemyCount);
        // Grids, instance lists and scratch arrays reach their working size first.
        for (int32 Warm = 0; Warm < WarmUpFrames; ++Warm)
        {
            Engine.StepFrame();
            NextFrame();
        }
    }

    // Movers of every steering kind, harmless and unkillable, with the bosses' slots standing.
    void FillCrowd(int32 Count)
    {
        UEnemyTypeData* Chaser = MakeMover();
        UEnemyTypeData* Flanker = MakeMover();
        Flanker->bFlanker = true;
        Flanker->turnRate = 360.f;
        // No shot mesh: it holds its distance without firing at the hero.
        UEnemyTypeData* Ranged = MakeMover();
        Ranged->behavior = EEnemyBehavior::Ranged;
        UEnemyTypeData* Healer = MakeMover();
        Healer->ability = EEnemyAbility::Heal;
        UEnemyTypeData* Kinds[] = {Chaser, Chaser, Flanker, Ranged, Healer};
        UEnemyTypeData* Boss = ZimbleBench::MakeStandingKind(World, true);
        for (int32 Index = 0; Index < Count; ++Index)
        {
            UEnemyTypeData* Kind = Index < Count - UEnemySubsystem::BossReserve ? Kinds[Index % UE_ARRAY_COUNT(Kinds)] : Boss;
            Enemies->SpawnEnemy(Kind, RandomPoint(0.95));
        }
        for (int32 Slot = 0; Slot < Enemies->GetEnemySlotCount(); ++Slot)
        {
            Enemies->appearTimers[Slot] = 0.f;
        }
        StartPositions = Enemies->positions;
        StartFaces = Enemies->faces;
    }

    UEnemyTypeData* MakeMover()
    {
        UEnemyTypeData* Kind = ZimbleBench::MakeStandingKind(World, false);
        Kind->moveSpeed = 200.f;
        return Kind;
    }

    FFacePoint RandomPoint(double Spread)
    {
        const double Extent = Cube->GetHalfSize() * Spread;
        const ECubeSide Face = ECubeSide(Stream.RandRange(0, NumCubeSides - 1));
        return FFacePoint(Face, FVector2D(Stream.FRandRange(-Extent, Extent), Stream.FRandRange(-Extent, Extent)));
    }

    // Between measured frames: the ended shots and collected pickups replaced, the crowd put back
    // now and then so it never bunches up on the hero.
    void NextFrame()
    {
        while (Projectiles->GetProjectileCount() < UProjectileSubsystem::MaxProjectiles)
        {
            FProjectileParams Params;
            Params.mesh = ShotMesh;
            Params.origin = RandomPoint(1.0);
            const float Angle = Stream.FRandRange(0.f, 2.f * UE_PI);
            Params.direction = FVector2D(FMath::Cos(Angle), FMath::Sin(Angle));
            Params.pierce = (NextPierce++ & 1) ? 1000000 : 0;
            Projectiles->SpawnProjectile(Params);
        }
        while (Pickups->GetPickupCount() < UPickupSubsystem::MaxPickups)
        {
            Pickups->AddPickup(uint8(Stream.RandRange(0, 2)), RandomPoint(0.97), 2, FVector2D::ZeroVector, 0.f);
        }
        if (++Frames % FramesPerCrowd == 0)
        {
            Enemies->positions = StartPositions;
            Enemies->faces = StartFaces;
            for (FVector2D& Velocity : Enemies->velocities)
            {
                Velocity = FVector2D::ZeroVector;
            }
        }
        Spawner->SetRunTime(RunTime);
    }

    void TickPart(EPart Part)
    {
        switch (Part)
        {
        case EPart::Frame:
            Engine.StepFrame();
            break;
        case EPart::Enemies:
            Enemies->Tick(Frame);
            break;
        case EPart::Projectiles:
            Projectiles->Tick(Frame);
            break;
        case EPart::Pickups:
            Pickups->Tick(Frame);
            break;
        case EPart::Weapons:
            Hero->weaponComponent->TickComponent(Frame, LEVELTICK_All, nullptr);
            break;
        case EPart::Feedback:
            Feedback->Tick(Frame);
            break;
        case EPart::Spawner:
            Spawner->Tick(Frame);
            break;
        case EPart::Nothing:
            benchmark::ClobberMemory();
            break;
        }
    }

    ZE::FEngineFixture Engine;
    UWorld* World = nullptr;
    ACubeWorld* Cube = nullptr;
    APlayerCharacter* Hero = nullptr;
    AEnemySpawner* Spawner = nullptr;
    UEnemySubsystem* Enemies = nullptr;
    UProjectileSubsystem* Projectiles = nullptr;
    UPickupSubsystem* Pickups = nullptr;
    UFeedbackSubsystem* Feedback = nullptr;
    UStaticMesh* ShotMesh = nullptr;
    TArray<FVector2D> StartPositions;
    TArray<ECubeSide> StartFaces;
    FRandomStream Stream{23};
    int32 NextPierce = 0;
    int32 Frames = 0;
};

void BM_CombatFrame(benchmark::State& State)
{
    FCombatScene Scene(int32(State.range(0)));
    const EPart Part = EPart(State.range(1));
    const int32 ShotsBefore = Scene.Hero->weaponComponent->GetShotsFired();
    uint64_t Allocations = 0;
    for (auto _ : State)
    {
        if (Part != EPart::Frame)
        {
            // The frame around the measured service, so it sees what a real frame leaves it.
            State.PauseTiming();
            Scene.Engine.StepFrame();
            State.ResumeTiming();
        }
        const uint64_t Before = ZimbleBench::AllocationCount();
        Scene.TickPart(Part);
        Allocations += ZimbleBench::AllocationCount() - Before;
        State.PauseTiming();
        Scene.NextFrame();
        State.ResumeTiming();
    }
    State.counters["allocs/iter"] = double(Allocations) / double(State.iterations());
    State.counters["enemies"] = double(Scene.Enemies->GetEnemyCount());
    State.counters["shots"] = double(Scene.Projectiles->GetProjectileCount());
    State.counters["pickups"] = double(Scene.Pickups->GetPickupCount());
    State.counters["fired/iter"] = double(Scene.Hero->weaponComponent->GetShotsFired() - ShotsBefore) / double(State.iterations());
    State.counters["heroAlive"] = Scene.Hero->healthComponent->IsDead() ? 0.0 : 1.0;
}
BENCHMARK(BM_CombatFrame)
    ->ArgsProduct({{UEnemySubsystem::MaxEnemies, 20000}, {0, 1, 2, 3, 4, 5, 6, 7}})
    ->ArgNames({"enemies", "part"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
} // namespace
