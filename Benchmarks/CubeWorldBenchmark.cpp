// The cube world's hot paths: the face-point conversions every face object makes every tick, and
// the enemy grid's rebuild and radius walks at the enemy cap (2048) and well beyond it (20,000),
// all on one face as in a crowded fight.
#include "AllocationCounter.h"

#include "Core/RandomStream.h"
#include "Cube/CubeWorld.h"
#include "Enemies/FaceSpatialGrid.h"
#include "GameFramework/World.h"
#include "Testing/EngineFixture.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr float HalfSize = 4000.f;
constexpr float EnemyCellSize = 200.f;
constexpr float QueryRadius = 200.f;
// Has to stay a power of two: the loops below wrap their index with a mask, so 4095 + 1 = 4096,
// and 4096 & 4095 is 0.
constexpr int32 NumPoints = 4096;

// A running world with one cube, turned off its starting attitude so the conversions do real work.
struct FCubeScene
{
    FCubeScene()
    {
        Engine.CreateWorld();
        Cube = Engine.GetWorld()->SpawnActor<ACubeWorld>(FVector(120, -80, 0), FRotator::ZeroRotator);
        // With no turning time, the one frame stepped after each request is meant to finish that
        // turn before the next is asked for.
        Cube->rotationDuration = 0.f;
        Cube->RequestEdgeCrossing(FVector2D(1, 0));
        Engine.StepFrame();
        Cube->RequestEdgeCrossing(FVector2D(0, 1));
        Engine.StepFrame();
    }

    ZE::FEngineFixture Engine;
    ACubeWorld* Cube = nullptr;
};

// The fixed seed gives the same points in each run, so timings can be compared. RandRange includes
// both ends, so 0 to 5 covers the six faces.
TArray<FFacePoint> MakeFacePoints(float Spread)
{
    FRandomStream Stream(11);
    TArray<FFacePoint> Points;
    for (int32 I = 0; I < NumPoints; ++I)
    {
        const ECubeSide Face = static_cast<ECubeSide>(Stream.RandRange(0, 5));
        Points.Add(FFacePoint(Face, FVector2D(Stream.FRandRange(-Spread, Spread), Stream.FRandRange(-Spread, Spread))));
    }
    return Points;
}

// Call it after the timing loop, when the iteration count is final. Before must be read once the
// setup is done, or the scene's own allocations would be charged to the loop. The division is done
// here, so the counter is reported as it stands.
void ReportAllocations(benchmark::State& State, uint64_t Before)
{
    State.counters["allocs/iter"] =
        benchmark::Counter(double(ZimbleBench::AllocationCount() - Before) / double(State.iterations()), benchmark::Counter::kDefaults);
}

void BM_FacePointToWorld(benchmark::State& State)
{
    FCubeScene Scene;
    const TArray<FFacePoint> Points = MakeFacePoints(HalfSize);
    int32 Next = 0;
    const uint64_t Before = ZimbleBench::AllocationCount();
    for (auto _ : State)
    {
        // Without DoNotOptimize the unused result would let the compiler drop the conversion.
        benchmark::DoNotOptimize(Scene.Cube->FacePointToWorld(Points[Next]));
        Next = (Next + 1) & (NumPoints - 1);
    }
    ReportAllocations(State, Before);
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_FacePointToWorld);

void BM_WorldToFacePoint(benchmark::State& State)
{
    FCubeScene Scene;
    const TArray<FFacePoint> Points = MakeFacePoints(HalfSize);
    TArray<FVector> Locations;
    for (const FFacePoint& Point : Points)
    {
        // Computed ahead of the loop so the forward conversion stays out of the timing. The 90
        // units are added along world Z whichever face the point is on.
        Locations.Add(Scene.Cube->FacePointToWorld(Point) + FVector(0, 0, 90));
    }
    int32 Next = 0;
    const uint64_t Before = ZimbleBench::AllocationCount();
    for (auto _ : State)
    {
        // The location and its face come from two arrays, so both must be read at the same index.
        benchmark::DoNotOptimize(Scene.Cube->WorldToFacePoint(Points[Next].face, Locations[Next]));
        Next = (Next + 1) & (NumPoints - 1);
    }
    ReportAllocations(State, Before);
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_WorldToFacePoint);

// Spread: the share of the half size the points reach; 1.05 puts about a fifth of them past an edge.
void BM_WrapFacePoint(benchmark::State& State)
{
    // The argument is a whole percentage: 105 gives 4000 * 105 / 100 = 4200, so coordinates can
    // pass the edge at 4000, while 100 keeps them within it. The wrap is a static function, so no
    // world is built here.
    const TArray<FFacePoint> Points = MakeFacePoints(HalfSize * float(State.range(0)) / 100.f);
    int32 Next = 0;
    const uint64_t Before = ZimbleBench::AllocationCount();
    for (auto _ : State)
    {
        benchmark::DoNotOptimize(ACubeWorld::WrapFacePoint(Points[Next], HalfSize));
        Next = (Next + 1) & (NumPoints - 1);
    }
    ReportAllocations(State, Before);
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_WrapFacePoint)->Arg(100)->Arg(105)->ArgName("spread%");

// Random objects on a single face with the grid built over them. Indices is simply 0 to Num - 1,
// so an item handed back by the grid is also its index in Positions.
struct FCrowd
{
    explicit FCrowd(int32 Num)
    {
        FRandomStream Stream(23);
        for (int32 I = 0; I < Num; ++I)
        {
            Positions.Add(FVector2D(Stream.FRandRange(-HalfSize, HalfSize), Stream.FRandRange(-HalfSize, HalfSize)));
            Indices.Add(I);
        }
        // The face is 8000 units across, which is 40 cells of 200. Init sets up the grid and must
        // come before Build.
        Grid.Init(HalfSize, EnemyCellSize);
        Grid.Build(Indices, Positions);
    }

    // The shape of the enemy subsystem's collect walk: a single-precision distance test per item.
    int32 Query(const FVector2D& Centre) const
    {
        int32 Found = 0;
        const float RadiusSquared = QueryRadius * QueryRadius;
        // The callback tests the distance itself, so the count doesn't depend on how closely the
        // walk keeps to the circle. An object exactly at the radius counts.
        Grid.ForEachInRadius(Centre, QueryRadius,
                             [&](int32 Item)
                             {
                                 const FVector2D Delta = Positions[Item] - Centre;
                                 Found += float(Delta.X * Delta.X + Delta.Y * Delta.Y) <= RadiusSquared ? 1 : 0;
                             });
        return Found;
    }

    TArray<FVector2D> Positions;
    TArray<int32> Indices;
    FFaceSpatialGrid Grid;
};

void BM_GridRebuild(benchmark::State& State)
{
    FCrowd Crowd(int32(State.range(0)));
    const uint64_t Before = ZimbleBench::AllocationCount();
    for (auto _ : State)
    {
        // The constructor has already built the grid once with the same input, so the storage that
        // first build needed is not charged to the loop.
        Crowd.Grid.Build(Crowd.Indices, Crowd.Positions);
        benchmark::DoNotOptimize(Crowd.Grid.items.GetData());
    }
    ReportAllocations(State, Before);
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_GridRebuild)->Arg(2048)->Arg(20000)->ArgName("objects");

void BM_GridRadiusQuery(benchmark::State& State)
{
    FCrowd Crowd(int32(State.range(0)));
    const int32 Num = int32(State.range(0));
    int32 Next = 0;
    int64_t Found = 0;
    const uint64_t Before = ZimbleBench::AllocationCount();
    for (auto _ : State)
    {
        Found += Crowd.Query(Crowd.Positions[Next]);
        // A compare instead of the mask used above, because 20000 is not a power of two.
        Next = Next + 1 < Num ? Next + 1 : 0;
    }
    benchmark::DoNotOptimize(Found);
    ReportAllocations(State, Before);
    // The queries are centred on objects, so each one finds at least that object. With an even
    // spread, the circle covers about 0.2% of the face: some 4 others among 2048 objects and 39
    // among 20000, fewer near the edges.
    State.counters["found/query"] = double(Found) / double(State.iterations());
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_GridRadiusQuery)->Arg(2048)->Arg(20000)->ArgName("objects");

// One enemy tick's worth: rebuild, then one radius query around every object.
void BM_GridRebuildAndQueryEach(benchmark::State& State)
{
    FCrowd Crowd(int32(State.range(0)));
    int64_t Found = 0;
    const uint64_t Before = ZimbleBench::AllocationCount();
    for (auto _ : State)
    {
        Crowd.Grid.Build(Crowd.Indices, Crowd.Positions);
        for (const FVector2D& Centre : Crowd.Positions)
        {
            Found += Crowd.Query(Centre);
        }
    }
    // Found is reported nowhere here, so this is what keeps the queries from being optimised away.
    benchmark::DoNotOptimize(Found);
    ReportAllocations(State, Before);
    // Counted per object, so the rate covers one query plus that object's share of the rebuild.
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_GridRebuildAndQueryEach)->Arg(2048)->Arg(20000)->ArgName("objects")->Unit(benchmark::kMicrosecond);
} // namespace
