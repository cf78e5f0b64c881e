// The minimap gathers ten times a second over every enemy and paints every frame; the vitals tick
// and paint every frame. The gather runs over a full enemy table (every slot alive, elites and
// bosses among them) and must allocate nothing once its arrays and sets have grown; the paints
// count what the element list copies.
#include "AllocationCounter.h"

#include "Cube/CubeWorld.h"
#include "Enemies/EnemySubsystem.h"
#include "Enemies/EnemyTypeData.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/World.h"
#include "HUD/CubeMinimapWidget.h"
#include "HUD/HudVitalsWidget.h"
#include "Player/HealthComponent.h"
#include "Player/PlayerCharacter.h"
#include "Player/WalletComponent.h"
#include "Render/StaticMesh.h"
#include "Testing/EngineFixture.h"
#include "UI/UITestHooks.h"

#include <benchmark/benchmark.h>

namespace
{
// Used by both minimap benchmarks: as the first enemies given an affix in the gather, and as the
// number of elite markers added by hand in the paint.
constexpr int32 EliteCount = 20;
constexpr int32 TrackedBosses = 6;

// The constructor leaves the enemy table empty. The gather benchmark fills it with FillEnemies,
// while the paint benchmark works without enemies and writes its markers itself.
struct FMinimapScene
{
    FMinimapScene()
    {
        Engine.CreateWorld();
        UWorld* World = Engine.GetWorld();
        Cube = World->SpawnActor<ACubeWorld>();
        Enemies = World->GetSubsystem<UEnemySubsystem>();
        Enemies->OnWorldBeginPlay(*World);
        Controller = UGameplayStatics::GetPlayerController(World, 0);
        Map = CreateWidget<UCubeMinimapWidget>(Controller);
    }

    UEnemyTypeData* MakeType(bool bBoss)
    {
        UEnemyTypeData* Type = NewObject<UEnemyTypeData>(Enemies);
        Type->mesh = NewObject<UStaticMesh>(Type);
        Type->bIsBoss = bBoss;
        Type->displayName = FText::FromString(TEXT("Boss"));
        return Type;
    }

    // Every slot alive and arrived, spread over the six faces.
    void FillEnemies()
    {
        UEnemyTypeData* Ordinary = MakeType(false);
        UEnemyTypeData* Boss = MakeType(true);
        const float Half = Cube->GetHalfSize();
        for (int32 Index = 0; Index < UEnemySubsystem::MaxEnemies; ++Index)
        {
            // Ordinary enemies take the indices below their own limit and bosses take the rest, as
            // the table cannot be filled with ordinary ones alone.
            const bool bBoss = Index >= UEnemySubsystem::MaxNonBossEnemies;
            // 37 and 53 share no factor with 7000, so neither coordinate repeats within 7000
            // indices and no two enemies coincide. Index 200 gives 400 and 3600 before both are
            // shifted by 0.85 of the half size.
            const FVector2D Position(float((Index * 37) % 7000) - Half * 0.85f, float((Index * 53) % 7000) - Half * 0.85f);
            // Read before the spawn, since the new enemy takes the index equal to the current
            // count.
            const int32 Slot = Enemies->GetEnemySlotCount();
            if (!Enemies->SpawnEnemy(bBoss ? Boss : Ordinary, FFacePoint(ECubeSide(Index % NumCubeSides), Position)))
            {
                // A refused spawn leaves no enemy at Slot, so the writes below must be skipped.
                continue;
            }
            Enemies->appearTimers[Slot] = 0.f;
            // Indices below 20 are all ordinary enemies, so elites and bosses never overlap here.
            Enemies->affixes[Slot] = Index < EliteCount ? UEnemySubsystem::AffixTough : 0;
            // Only the first six bosses are tracked by id; the others are in the table without
            // being listed in the map.
            if (bBoss && Map->bossIds.Num() < TrackedBosses)
            {
                Map->bossIds.Add(Enemies->GetEnemyId(Slot));
            }
        }
    }

    ZE::FEngineFixture Engine;
    ACubeWorld* Cube = nullptr;
    UEnemySubsystem* Enemies = nullptr;
    APlayerController* Controller = nullptr;
    UCubeMinimapWidget* Map = nullptr;
};

void BM_MinimapGather(benchmark::State& State)
{
    FMinimapScene Scene;
    Scene.FillEnemies();
    // The table has to be full before these two untimed gathers, otherwise the arrays would still
    // grow inside the measured loop.
    Scene.Map->GatherMarkers();
    Scene.Map->GatherMarkers();
    uint64_t Allocations = 0;
    for (auto _ : State)
    {
        const uint64_t Before = ZimbleBench::AllocationCount();
        Scene.Map->GatherMarkers();
        Allocations += ZimbleBench::AllocationCount() - Before;
    }
    // Reports how many enemies really live, which would reveal spawns that FillEnemies had
    // skipped.
    State.counters["living_enemies"] = double(Scene.Enemies->GetEnemyCount());
    State.counters["markers"] = double(Scene.Map->markers.Num());
    State.counters["allocs_per_gather"] = double(Allocations) / double(State.iterations());
}
BENCHMARK(BM_MinimapGather)->Unit(benchmark::kMicrosecond);

void BM_MinimapPaint(benchmark::State& State)
{
    FMinimapScene Scene;
    Scene.Map->GatherMarkers();
    UCubeMinimapWidget& Map = *Scene.Map;
    const float Half = Scene.Cube->GetHalfSize();
    // Drops what the gather found, so the paint gets a fixed set of markers that does not depend
    // on the world.
    Map.markers.Reset();
    for (int32 Index = 0; Index < 450 + EliteCount; ++Index)
    {
        const bool bElite = Index >= 450;
        // One marker in five goes to faces 2 to 5 and the rest to face 0. Index 6 has remainder 1,
        // so its face is 2 + 6 % 4 = 4, while Index 7 stays on 0. Of the 470 markers, 94 leave
        // face 0.
        const ECubeSide Face = ECubeSide(Index % 5 == 1 ? 2 + Index % 4 : 0);
        Map.markers.Add({Face, FVector2D((Index * 37) % 7000 - Half * 0.85f, (Index * 53) % 7000 - Half * 0.85f),
                         bElite ? EMinimapMarkerKind::Elite : EMinimapMarkerKind::Enemy, FLinearColor::White, FText()});
    }
    Map.markers.Add({ECubeSide::Top, FVector2D::ZeroVector, EMinimapMarkerKind::Player, FLinearColor::White, FText()});
    for (int32 Index = 0; Index < UCubeMinimapWidget::MaxPings; ++Index)
    {
        Map.pings.Add({ECubeSide::Top, FVector2D(Index * 300.0, 0.0), FLinearColor::White, Index * 0.1f, 1.f});
    }
    for (int32 Index = 0; Index < UCubeMinimapWidget::MaxHiddenDots; ++Index)
    {
        // Spreads the dots over -1 to just under 1 on both axes. Index 12 gives 1 / 5.5 - 1, about
        // -0.82, and 5 / 3.5 - 1, about 0.43. The pattern repeats after 77 dots.
        Map.hiddenDots.Add(FVector2D((Index % 11) / 5.5 - 1.0, (Index % 7) / 3.5 - 1.0));
    }
    // Kept equal to the number of dots added above, so the count and the list agree.
    Map.hiddenEnemyCount = UCubeMinimapWidget::MaxHiddenDots;
    Map.bViewValid = true;
    FSlateWindowElementList Elements;
    uint64_t Allocations = 0;
    for (auto _ : State)
    {
        const uint64_t Before = ZimbleBench::AllocationCount();
        ZE::FUITestHooks::PaintWidget(&Map, FVector2D(300.0, 250.0), Elements);
        // Counted before the pause, so resetting the list stays out of both the time and the
        // allocations.
        Allocations += ZimbleBench::AllocationCount() - Before;
        State.PauseTiming();
        Elements.ZE_Reset();
        State.ResumeTiming();
    }
    State.counters["allocs_per_paint"] = double(Allocations) / double(State.iterations());
}
BENCHMARK(BM_MinimapPaint)->Unit(benchmark::kMicrosecond);

void BM_VitalsTickAndPaint(benchmark::State& State)
{
    ZE::FEngineFixture Engine;
    Engine.CreateWorld();
    UWorld* World = Engine.GetWorld();
    World->SpawnActor<ACubeWorld>();
    APlayerCharacter* Hero = World->SpawnActor<APlayerCharacter>(FVector(0.0, 0.0, 4100.0), FRotator::ZeroRotator);
    Hero->healthComponent->maxShieldSegments = 5;
    Hero->healthComponent->shieldSegments = 3;
    UHudVitalsWidget* Vitals = CreateWidget<UHudVitalsWidget>(World);
    // The widget's component pointers are set by hand, because the hero is spawned without being
    // possessed by a controller.
    Vitals->healthComponent = Hero->healthComponent;
    Vitals->walletComponent = Hero->walletComponent;
    FSlateWindowElementList Elements;
    uint64_t Allocations = 0;
    // Drives the changing input: health falls by one point a frame, from 100 at Frame 0 to 51 at
    // Frame 49, and returns to 100 at Frame 50.
    int32 Frame = 0;
    for (auto _ : State)
    {
        // A hit and a coin now and then keep the trail, shake and counter moving.
        Hero->healthComponent->health = 100.f - float(Frame % 50);
        // Integer division adds one coin every ten frames: Frames 0 to 9 give 0 and Frame 10 gives
        // 1.
        Hero->walletComponent->coins = Frame / 10;
        // Read after the health and coins are written, so only the widget's tick and paint are
        // counted.
        const uint64_t Before = ZimbleBench::AllocationCount();
        Vitals->ZE_Tick(FGeometry(), 1.f / 60.f);
        ZE::FUITestHooks::PaintWidget(Vitals, FVector2D(480.0, 132.0), Elements);
        Allocations += ZimbleBench::AllocationCount() - Before;
        State.PauseTiming();
        Elements.ZE_Reset();
        ++Frame;
        State.ResumeTiming();
    }
    State.counters["allocs_per_frame"] = double(Allocations) / double(State.iterations());
}
BENCHMARK(BM_VitalsTickAndPaint)->Unit(benchmark::kMicrosecond);
} // namespace
