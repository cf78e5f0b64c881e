// The orbiting and zone weapons at full load: a hero with four slots (10 blades, 4 shields, 4
// fire-breathing pets and 6 live tornados) among 2048 standing enemies crowded within 1500 units
// of it, with 2048 enemy shots on the same face, on ticks where no slot fires. Shots the shields
// clear are put back between ticks, outside the timing. Also the crowd search the pets, hammers
// and spotlights aim with, over 2048 candidates.
#include "AllocationCounter.h"
#include "StandingEnemyKind.h"

#include "Core/RandomStream.h"
#include "Cube/CubeWorld.h"
#include "Enemies/EnemySubsystem.h"
#include "GameFramework/Character.h"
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
constexpr float CrowdRadius = 1500.f;
constexpr int32 WarmUpTicks = 600;
// Long enough that nothing fires or expires while the benchmark runs.
constexpr float Never = 1e9f;

struct FWeaponZoneScene
{
    FWeaponZoneScene()
    {
        Engine.CreateWorld();
        UWorld* World = Engine.GetWorld();
        Cube = World->SpawnActor<ACubeWorld>(FVector::ZeroVector, FRotator::ZeroRotator);
        Enemies = World->GetSubsystem<UEnemySubsystem>();
        Projectiles = World->GetSubsystem<UProjectileSubsystem>();
        // The cube came after the world began play: the enemies find it (and size their grids) now.
        Enemies->OnWorldBeginPlay(*World);
        Mesh = ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Sphere);

        UEnemyTypeData* Grunt = ZimbleBench::MakeStandingKind(World, false);
        UEnemyTypeData* Boss = ZimbleBench::MakeStandingKind(World, true);
        for (int32 Index = 0; Index < UEnemySubsystem::MaxEnemies; ++Index)
        {
            Enemies->SpawnEnemy(Index < UEnemySubsystem::MaxNonBossEnemies ? Grunt : Boss, CrowdPoint());
        }
        // Past their entrance at once, so every one is a target; one enemy tick builds the grids and
        // the enemies then stand where they are.
        for (float& Appear : Enemies->appearTimers)
        {
            Appear = 0.f;
        }
        Enemies->Tick(FrameSeconds);
        Enemies->bHasPlayer = true;
        Enemies->playerFacePoint = FFacePoint(ECubeSide::Top, FVector2D::ZeroVector);

        Hero = World->SpawnActor<ACharacter>(FVector::ZeroVector, FRotator::ZeroRotator);
        Weapons = NewObject<UWeaponComponent>(Hero);
        Weapons->RegisterComponent();
        Weapons->enemySubsystem = Enemies;
        Weapons->projectileSubsystem = Projectiles;
        Weapons->scratchTargets.Reserve(UEnemySubsystem::MaxEnemies);
        Weapons->hitIds.Reserve(UEnemySubsystem::MaxEnemies);
        AddWeapon(EWeaponFireMode::OrbitBlades, 10);
        AddWeapon(EWeaponFireMode::Shield, 4);
        AddWeapon(EWeaponFireMode::Pet, 4);
        AddWeapon(EWeaponFireMode::Tornado, 6);
        FWeaponSlot& Tornados = Weapons->weapons.Last();
        for (int32 Index = 0; Index < 6; ++Index)
        {
            FWeaponEffectState& Tornado = Tornados.zones.AddDefaulted_GetRef();
            const float Angle = Index * UE_PI / 3.f;
            Tornado.point = FFacePoint(ECubeSide::Top, FVector2D(FMath::Cos(Angle), FMath::Sin(Angle)) * 400.0);
            Tornado.steerTimer = FMath::FRandRange(0.7f, 1.4f);
            Tornado.damage = 1.f;
        }
        Refill();
    }

    void AddWeapon(EWeaponFireMode Mode, int32 Count)
    {
        UWeaponData* Weapon = NewObject<UWeaponData>(Engine.GetWorld());
        Weapon->fireMode = Mode;
        Weapon->projectileCount = Count;
        Weapon->cooldown = Never;
        Weapon->bladeMesh = Mesh;
        Weapon->projectileMesh = Mode == EWeaponFireMode::Tornado ? Mesh : nullptr;
        Weapon->projectileLifetime = Never;
        Weapon->projectileSpeed = 260.f;
        Weapon->burnDamageRatio = 0.5f;
        Weapon->orbitRadius = 170.f;
        Weapon->auraRadius = Mode == EWeaponFireMode::Shield ? 70.f : 160.f;
        Weapon->bladeHitInterval = 0.35f;
        Weapons->AddOrLevelUpWeapon(Weapon);
        Weapons->weapons.Last().cooldownTimer = Never;
    }

    FFacePoint CrowdPoint()
    {
        const float Angle = Stream.FRandRange(0.f, 2.f * UE_PI);
        const float Distance = CrowdRadius * FMath::Sqrt(Stream.FRand());
        return FFacePoint(ECubeSide::Top, FVector2D(FMath::Cos(Angle), FMath::Sin(Angle)) * Distance);
    }

    // Tops the enemy shots on the face back up to the cap.
    void Refill()
    {
        while (Projectiles->GetProjectileCount() < UProjectileSubsystem::MaxProjectiles)
        {
            FProjectileParams Params;
            Params.mesh = Mesh;
            Params.team = EProjectileTeam::Enemy;
            Params.origin = CrowdPoint();
            Params.speed = 0.f;
            Params.lifetime = Never;
            if (!Projectiles->SpawnProjectile(Params))
            {
                break;
            }
        }
    }

    void Tick() { Weapons->TickComponent(FrameSeconds, LEVELTICK_All, nullptr); }

    ZE::FEngineFixture Engine;
    ACubeWorld* Cube = nullptr;
    UEnemySubsystem* Enemies = nullptr;
    UProjectileSubsystem* Projectiles = nullptr;
    ACharacter* Hero = nullptr;
    UWeaponComponent* Weapons = nullptr;
    UStaticMesh* Mesh = nullptr;
    FRandomStream Stream{47};
};

void BM_OrbitAndZoneWeaponTick(benchmark::State& State)
{
    FWeaponZoneScene Scene;
    for (int32 Tick = 0; Tick < WarmUpTicks; ++Tick)
    {
        Scene.Tick();
        Scene.Refill();
    }
    uint64_t Allocations = 0;
    for (auto _ : State)
    {
        const uint64_t Before = ZimbleBench::AllocationCount();
        Scene.Tick();
        Allocations += ZimbleBench::AllocationCount() - Before;
        State.PauseTiming();
        Scene.Refill();
        State.ResumeTiming();
    }
    State.counters["allocs/iter"] = double(Allocations) / double(State.iterations());
    State.counters["tornados"] = double(Scene.Weapons->weapons.Last().zones.Num());
    State.counters["shots"] = double(Scene.Weapons->GetShotsFired());
}
BENCHMARK(BM_OrbitAndZoneWeaponTick)->Unit(benchmark::kMicrosecond);

void BM_FindClusterTargetInACrowd(benchmark::State& State)
{
    FWeaponZoneScene Scene;
    FVector2D Point;
    Scene.Weapons->FindClusterTarget(ECubeSide::Top, FVector2D::ZeroVector, CrowdRadius, Point);
    uint64_t Allocations = 0;
    for (auto _ : State)
    {
        const uint64_t Before = ZimbleBench::AllocationCount();
        benchmark::DoNotOptimize(Scene.Weapons->FindClusterTarget(ECubeSide::Top, FVector2D::ZeroVector, CrowdRadius, Point));
        Allocations += ZimbleBench::AllocationCount() - Before;
    }
    State.counters["allocs/iter"] = double(Allocations) / double(State.iterations());
    State.counters["candidates"] = double(Scene.Weapons->scratchTargets.Num());
}
BENCHMARK(BM_FindClusterTargetInACrowd)->Unit(benchmark::kMicrosecond);
} // namespace
