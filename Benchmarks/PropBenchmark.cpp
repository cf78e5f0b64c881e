// The props' hot paths at the prop cap (4096, about 680 of them on the movers' face): the
// avoidance and push-out every moving enemy asks for every tick, the prop damage of every hit,
// the clean and the fully rebuilt prop tick, and a ground-trail tick drawing 16 stamps into one
// 1024 x 1024 map with rendering on.
#include "AllocationCounter.h"

#include "Core/RandomStream.h"
#include "Cube/CubeWorld.h"
#include "Cube/GroundTrailSubsystem.h"
#include "Cube/PropSubsystem.h"
#include "Enemies/EnemySubsystem.h"
#include "GameFramework/StaticMeshComponent.h"
#include "GameFramework/World.h"
#include "Render/EngineAssets.h"
#include "Render/Material.h"
#include "Render/MaterialInstanceDynamic.h"
#include "Testing/EngineFixture.h"
#include "UObject/UObjectGlobals.h"

#include <benchmark/benchmark.h>

namespace
{
// An even share of the cap: 4096 props over six faces is about 683 each.
constexpr int32 NumOnMoversFace = 680;
// Must stay a power of two, because the loops wrap their index with a mask: 1023 + 1 = 1024, and
// 1024 & 1023 = 0. With 1000, the mask would skip entries instead of wrapping.
constexpr int32 NumMovers = 1024;
constexpr float MoverRadius = 40.f;
constexpr float HitRadius = 100.f;
constexpr int32 NumStamps = 16;

// Call it right after the timed loop, with a count read just before that loop, so scene building
// and warm-up stay out of the figure. It averages over the whole run: 50 allocations in 1,000
// iterations show as 0.05, so a rare growth still leaves a trace.
void ReportAllocations(benchmark::State& State, uint64_t Before)
{
    State.counters["allocs/iter"] =
        benchmark::Counter(double(ZimbleBench::AllocationCount() - Before) / double(State.iterations()), benchmark::Counter::kDefaults);
}

// A cube with the prop cap filled: three kinds (a blocking rock, a breakable crate, flattening
// grass), about 680 props on the top face and the rest over the other five.
struct FPropScene
{
    // The order matters: the cube must stand before the enemy subsystem and the props look for it,
    // and the three kinds must be in place before SpawnProp refers to them by index.
    FPropScene()
    {
        Engine.CreateWorld();
        UWorld* World = Engine.GetWorld();
        World->SpawnActor<ACubeWorld>(FVector::ZeroVector, FRotator::ZeroRotator);
        // Called by hand because the cube is spawned after CreateWorld, when the world has already
        // begun play.
        World->GetSubsystem<UEnemySubsystem>()->OnWorldBeginPlay(*World);
        Props = World->GetSubsystem<UPropSubsystem>();
        Props->EnsureReferences();
        const ZE::EMeshShape Shapes[] = {ZE::EMeshShape::Sphere, ZE::EMeshShape::Box, ZE::EMeshShape::Cylinder};
        for (int32 Index = 0; Index < 3; ++Index)
        {
            // The reference points into the kinds array and holds only until the next add may move
            // the rows, so each pass takes a fresh one.
            FPropKind& Kind = Props->kinds.AddDefaulted_GetRef();
            Kind.visual = Props->renderer.RegisterVisual(ZE::FEngineAssets::GetBasicShape(Shapes[Index]), nullptr, false, 0, 0);
            // Radii of 40, 60 and 80 for kinds 0, 1 and 2.
            Kind.radius = 40.f + 20.f * Index;
            // Kind 0 only blocks, kind 1 blocks and can break, and kind 2 does neither but
            // flattens.
            Kind.bBlocking = Index != 2;
            Kind.bBreakable = Index == 1;
            Kind.health = 1e9f;
            Kind.bFlattenOnActiveFace = Index == 2;
        }
        // A fixed seed, so repeated runs of one build measure the same layout.
        FRandomStream Stream(17);
        for (int32 Index = 0; Index < UPropSubsystem::MaxProps; ++Index)
        {
            // Index % 5 gives 0 to 4, so the cast yields faces 1 to 5: index 680 lands on face 1
            // and index 684 on face 5.
            const ECubeSide Face = Index < NumOnMoversFace ? ECubeSide::Top : static_cast<ECubeSide>(1 + Index % 5);
            const FVector2D Position(Stream.FRandRange(-3900.f, 3900.f), Stream.FRandRange(-3900.f, 3900.f));
            // Kinds take turns, so the first 680 props hold 227 of kind 0, 227 of kind 1 and 226
            // of kind 2.
            Props->SpawnProp(Index % 3, FFacePoint(Face, Position), Stream.FRandRange(0.7f, 1.4f), Stream.FRandRange(0.f, 360.f));
        }
        // The first tick after 4096 spawns runs here, so that no timed loop pays for it.
        Props->Tick(1.f / 60.f);
        for (int32 Index = 0; Index < NumMovers; ++Index)
        {
            MoverPositions.Add(FVector2D(Stream.FRandRange(-3900.f, 3900.f), Stream.FRandRange(-3900.f, 3900.f)));
            // Cosine and sine of one angle make every heading a unit vector.
            const float Angle = Stream.FRandRange(0.f, 2.f * UE_PI);
            MoverHeadings.Add(FVector2D(FMath::Cos(Angle), FMath::Sin(Angle)));
        }
    }

    // Owns the world that Props points into. Props is a plain pointer and must not be used once
    // the fixture is gone.
    ZE::FEngineFixture Engine;
    UPropSubsystem* Props = nullptr;
    TArray<FVector2D> MoverPositions;
    TArray<FVector2D> MoverHeadings;
};

// One iteration is one mover's share of a tick: an avoidance query and a push-out from the same
// point. The results are discarded and the movers stay put, so the same 1,024 queries come round
// again.
void BM_PropAvoidanceAndCollision(benchmark::State& State)
{
    FPropScene Scene;
    int32 Next = 0;
    const uint64_t Before = ZimbleBench::AllocationCount();
    for (auto _ : State)
    {
        const FVector2D& Position = Scene.MoverPositions[Next];
        benchmark::DoNotOptimize(Scene.Props->ComputeAvoidance(ECubeSide::Top, Position, Scene.MoverHeadings[Next], MoverRadius));
        benchmark::DoNotOptimize(Scene.Props->ResolveCollision(ECubeSide::Top, Position, MoverRadius));
        Next = (Next + 1) & (NumMovers - 1);
    }
    ReportAllocations(State, Before);
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_PropAvoidanceAndCollision);

void BM_PropDamageInRadius(benchmark::State& State)
{
    FPropScene Scene;
    int32 Next = 0;
    const uint64_t Before = ZimbleBench::AllocationCount();
    for (auto _ : State)
    {
        // No damage: the walk and the tests are the cost, and nothing breaks between iterations.
        benchmark::DoNotOptimize(Scene.Props->DamagePropsInRadius(ECubeSide::Top, Scene.MoverPositions[Next], HitRadius, 0.f));
        Next = (Next + 1) & (NumMovers - 1);
    }
    ReportAllocations(State, Before);
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_PropDamageInRadius);

// Nothing in the loop touches a prop or sets a dirty flag, so this is the baseline to hold against
// the full rebuild.
void BM_PropCleanTick(benchmark::State& State)
{
    FPropScene Scene;
    const uint64_t Before = ZimbleBench::AllocationCount();
    for (auto _ : State)
    {
        Scene.Props->Tick(1.f / 60.f);
    }
    ReportAllocations(State, Before);
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_PropCleanTick);

void BM_PropFullRebuild(benchmark::State& State)
{
    FPropScene Scene;
    const uint64_t Before = ZimbleBench::AllocationCount();
    for (auto _ : State)
    {
        // Both flags are raised before every tick, since a flag raised once would not make each
        // iteration ask for the rebuild.
        Scene.Props->bGridsDirty = true;
        Scene.Props->bInstancesDirty = true;
        Scene.Props->Tick(1.f / 60.f);
    }
    ReportAllocations(State, Before);
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_PropFullRebuild)->Unit(benchmark::kMicrosecond);

ZE::FEngineFixtureOptions WithRendering()
{
    ZE::FEngineFixtureOptions Options;
    Options.bRendering = true;
    return Options;
}

// Builds its own rendering fixture rather than an FPropScene, so no props are spawned here.
void BM_TrailTick16Stamps(benchmark::State& State)
{
    ZE::FEngineFixture Engine(WithRendering());
    Engine.CreateWorld();
    UWorld* World = Engine.GetWorld();
    UGroundTrailSubsystem* Trails = World->GetSubsystem<UGroundTrailSubsystem>();
    AActor* Owner = World->SpawnActor<AActor>();
    UStaticMeshComponent* Cover = NewObject<UStaticMeshComponent>(Owner, TEXT("Cover"));
    Owner->SetRootComponent(Cover);
    // The cover is made the root and registered before RegisterSurface receives it.
    Cover->RegisterComponent();
    UMaterial* Surface = LoadObject<UMaterial>(nullptr, TEXT("/Game/00-Zimble/03-Assets/Materials/M_TrailCover.M_TrailCover"));
    UMaterial* Stamp = LoadObject<UMaterial>(nullptr, TEXT("/Game/00-Zimble/03-Assets/Materials/M_TrailStamp.M_TrailStamp"));
    Trails->RegisterSurface(Cover, UMaterialInstanceDynamic::Create(Surface, Owner), 4000.f, 6.f, 40.f);
    Trails->stampMaterial = UMaterialInstanceDynamic::Create(Stamp, Trails);
    FRandomStream Stream(3);
    TArray<FVector> Points;
    for (int32 Index = 0; Index < 256; ++Index)
    {
        Points.Add(FVector(Stream.FRandRange(-3900.f, 3900.f), Stream.FRandRange(-3900.f, 3900.f), 0.0));
    }
    int32 Next = 0;
    // Warm up: the draw records grow to their kept length first.
    for (int32 Warm = 0; Warm < 512; ++Warm)
    {
        // The warm-up stamps the first 16 points each time and leaves Next at 0, so the timed loop
        // starts from the first point.
        for (int32 Index = 0; Index < NumStamps; ++Index)
        {
            Trails->Stamp(Points[Index], 40.f);
        }
        Trails->Tick(1.f / 60.f);
    }
    const uint64_t Before = ZimbleBench::AllocationCount();
    for (auto _ : State)
    {
        for (int32 Index = 0; Index < NumStamps; ++Index)
        {
            Trails->Stamp(Points[Next], 40.f);
            // The mask 255 matches the 256 points above, so change both together. At 16 stamps a
            // tick the points repeat every 16 ticks.
            Next = (Next + 1) & 255;
        }
        Trails->Tick(1.f / 60.f);
    }
    ReportAllocations(State, Before);
    // An item is one tick here, not one stamp.
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_TrailTick16Stamps)->Unit(benchmark::kMicrosecond);
} // namespace
