// One frame of weapon hits: 2048 enemies spread over the six faces each take one DamageEnemy
// through the whole pipeline (filter, guards, knockback, damage number), once without a kill and
// once with every hit lethal and a kill listener bound. The crowd is rebuilt between lethal
// frames outside the timing. The same hits with the hero's item component bound, holding
// nothing or one copy of every shipped item, and the component's frame with every item held.
#include "AllocationCounter.h"

#include "Core/RandomStream.h"
#include "Cube/CubeWorld.h"
#include "Enemies/EnemySubsystem.h"
#include "Enemies/ItemComponent.h"
#include "Enemies/ItemData.h"
#include "Feedback/FeedbackConfig.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/World.h"
#include "Player/PlayerCharacter.h"
#include "Render/StaticMesh.h"
#include "Testing/EngineFixture.h"
#include "UObject/AssetRegistry.h"
#include "UObject/UObjectGlobals.h"

#include <benchmark/benchmark.h>

#include <filesystem>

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

// Timed frames of hits that kill nothing, after one that grows the feedback's lists (steady
// state is what counts); the allocations they made.
uint64_t TimeHitFrames(benchmark::State& State, FEnemyScene& Scene)
{
    Scene.HitEveryEnemy(1.f);
    uint64_t Allocations = 0;
    for (auto _ : State)
    {
        const uint64_t Before = ZimbleBench::AllocationCount();
        Scene.HitEveryEnemy(1.f);
        Allocations += ZimbleBench::AllocationCount() - Before;
    }
    return Allocations;
}

void BM_DamageEnemyNoKill(benchmark::State& State)
{
    FEnemyScene Scene(1e12f);
    const uint64_t Allocations = TimeHitFrames(State, Scene);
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

// Every item asset of the content's items folder.
TArray<UItemData*> LoadShippedItems()
{
    TArray<UItemData*> Items;
    const std::filesystem::path Folder =
        std::filesystem::path(ZE::ToUtf8(ZE::FContentRegistry::Get().GetContentRoot())) / "00-Zimble/02-Blueprints/Items/Data";
    for (const auto& Entry : std::filesystem::directory_iterator(Folder))
    {
        const FString Asset(Entry.path().stem().string().c_str());
        const FString Path = FString::Printf(TEXT("/Game/00-Zimble/02-Blueprints/Items/Data/%s.%s"), *Asset, *Asset);
        if (UItemData* Item = LoadObject<UItemData>(nullptr, *Path))
        {
            Items.Add(Item);
        }
    }
    return Items;
}

// The crowd with the hero pawn in play, whose item component binds the enemy filter and events.
struct FItemScene : FEnemyScene
{
    explicit FItemScene(bool bEveryItem) : FEnemyScene(1e12f)
    {
        UWorld* World = Engine.GetWorld();
        Hero = World->SpawnActor<APlayerCharacter>(FVector(0, 0, 4100), FRotator::ZeroRotator);
        if (APlayerController* Controller = World->GetFirstPlayerController())
        {
            Controller->Possess(Hero);
        }
        Enemies->playerPawn = Hero;
        Items = Hero->itemComponent;
        if (bEveryItem)
        {
            for (UItemData* Item : LoadShippedItems())
            {
                Items->AddItem(Item);
            }
        }
    }

    APlayerCharacter* Hero = nullptr;
    UItemComponent* Items = nullptr;
};

void BM_DamageEnemyItems(benchmark::State& State)
{
    FItemScene Scene(State.range(0) != 0);
    FMath::RandInit(7);
    const uint64_t Allocations = TimeHitFrames(State, Scene);
    ReportHits(State, Allocations);
    State.counters["stacks"] = double(Scene.Items->GetItems().Num());
}
// 0: the component holds nothing; 1: one copy of every shipped item.
BENCHMARK(BM_DamageEnemyItems)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ItemComponentTick(benchmark::State& State)
{
    FItemScene Scene(true);
    FMath::RandInit(7);
    constexpr float Frame = 1.f / 60.f;
    // Eight and a half minutes in: the seed has bloomed (its stage-ups speak, and a text or a
    // sound may allocate), and the novas have grown the feedback's lists.
    for (int32 Warm = 0; Warm < 30600; ++Warm)
    {
        Scene.Items->TickComponent(Frame, LEVELTICK_All, nullptr);
    }
    uint64_t Allocations = 0;
    for (auto _ : State)
    {
        const uint64_t Before = ZimbleBench::AllocationCount();
        Scene.Items->TickComponent(Frame, LEVELTICK_All, nullptr);
        Allocations += ZimbleBench::AllocationCount() - Before;
    }
    State.counters["ns/frame"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    State.counters["allocs/iter"] = double(Allocations) / double(State.iterations());
    State.counters["stacks"] = double(Scene.Items->GetItems().Num());
}
BENCHMARK(BM_ItemComponentTick)->Unit(benchmark::kNanosecond);
} // namespace
