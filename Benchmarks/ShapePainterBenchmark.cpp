// The painter runs in every painted widget every frame: the loading card's whole paint, a crowd of
// ellipses, one full-circle arc and a batch the size of the vitals panel. A batch's own arrays
// are reused across flushes; what the element list copies at each flush is counted apart.
#include "AllocationCounter.h"

#include "Core/SZMLoadingScreen.h"
#include "Shared/ShapePainter.h"
#include "Testing/EngineFixture.h"
#include "UI/DrawElements.h"

#include <benchmark/benchmark.h>

namespace
{
const FLinearColor Fill(0.9f, 0.4f, 0.2f, 1.f);

// Times only the adding of shapes; the flush and the reset run with the clock stopped and outside
// the allocation count. ShapesPerIteration feeds nothing but the rates, so it must equal the
// number AddShapes really adds or the time per shape is wrong.
template <class TAddShapes> void RunShapes(benchmark::State& State, int32 ShapesPerIteration, TAddShapes&& AddShapes)
{
    // The inner parentheses are needed: without them C++ would read this line as the declaration
    // of a function named Batch.
    FShapeBatch Batch((FSlateRenderTransform()));
    FSlateWindowElementList Elements;
    uint64_t Allocations = 0;
    for (auto _ : State)
    {
        const uint64_t Before = ZimbleBench::AllocationCount();
        AddShapes(Batch);
        Allocations += ZimbleBench::AllocationCount() - Before;
        State.PauseTiming();
        // Flushing each time keeps one iteration's shapes from piling onto the next.
        Batch.Flush(Elements, 0);
        Elements.ZE_Reset();
        State.ResumeTiming();
    }
    const double Shapes = double(State.iterations()) * ShapesPerIteration;
    State.SetItemsProcessed(int64_t(Shapes));
    // Rate and invert together give seconds per shape: 1,000 shapes in 20 microseconds is 50
    // million a second, inverted to 2e-8, which the console prints as 20n.
    State.counters["ns_per_shape"] = benchmark::Counter(Shapes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // No warm-up comes first, so the array growth of the early iterations is counted too and thins
    // out as iterations rise.
    State.counters["batch_allocs_per_iter"] = double(Allocations) / double(State.iterations());
}

void BM_Ellipses(benchmark::State& State)
{
    RunShapes(State, 1000,
              [](FShapeBatch& Batch)
              {
                  for (int32 Index = 0; Index < 1000; ++Index)
                  {
                      // A grid of 40 columns and 25 rows: index 999 sits at column 39, row 24,
                      // which is (1872, 960). The last argument changes with every ellipse.
                      Batch.AddEllipse(FVector2f(float(Index % 40) * 48.f, float(Index / 40) * 40.f), 20.f, 12.f, Fill, float(Index));
                  }
              });
}
BENCHMARK(BM_Ellipses)->Unit(benchmark::kMicrosecond);

void BM_FullCircleArc(benchmark::State& State)
{
    RunShapes(State, 100,
              [](FShapeBatch& Batch)
              {
                  for (int32 Index = 0; Index < 100; ++Index)
                  {
                      // All 100 arcs share one centre. Only their geometry is built, so the
                      // overlap costs nothing extra.
                      Batch.AddArc(FVector2f(960.f, 540.f), 58.f, 58.f, 6.f, 0.f, 360.f, Fill);
                  }
              });
}
BENCHMARK(BM_FullCircleArc)->Unit(benchmark::kMicrosecond);

// About the vitals panel: 63 shapes, 1,500 vertices, built and flushed once per iteration.
void AddVitalsSizeShapes(FShapeBatch& Batch, const TArray<FVector2f>& Hexagon)
{
    const FLinearColor Shade(0.07f, 0.04f, 0.1f, 0.82f);
    for (int32 Index = 0; Index < 20; ++Index)
    {
        // Each quad is 10 wide on a step of 12, which leaves a gap of 2.
        Batch.AddQuad(FVector2f(Index * 12.f, 0.f), FVector2f(Index * 12.f + 10.f, 8.f), Shade, Shade, Fill, Fill);
    }
    for (int32 Index = 0; Index < 10; ++Index)
    {
        Batch.AddSlantedBand(Index * 30.f, Index * 30.f + 24.f, 20.f, 40.f, 6.f, Fill, Shade);
    }
    for (int32 Index = 0; Index < 6; ++Index)
    {
        Batch.AddClippedGradientBand(0.f, 40.f + Index * 30.f, 0.f, 300.f, 50.f + Index * 12.f, 60.f + Index * 12.f, 4.f);
    }
    for (int32 Index = 0; Index < 8; ++Index)
    {
        Batch.AddPolygon(Hexagon, Fill);
    }
    for (int32 Index = 0; Index < 15; ++Index)
    {
        Batch.AddEllipse(FVector2f(30.f + Index * 18.f, 150.f), 7.f, 7.f, Fill);
    }
    for (int32 Index = 0; Index < 4; ++Index)
    {
        // Quarter arcs from -90 to 0 degrees, unlike the full circle measured above.
        Batch.AddArc(FVector2f(80.f + Index * 60.f, 200.f), 22.f, 22.f, 4.f, -90.f, 0.f, Fill);
    }
}

// Unlike RunShapes, the flush is inside the timing here, and its allocations are counted apart
// from those of building the batch.
void BM_VitalsSizeBatch(benchmark::State& State)
{
    FShapeBatch Batch((FSlateRenderTransform()));
    FSlateWindowElementList Elements;
    uint64_t BatchAllocations = 0;
    uint64_t ListAllocations = 0;
    int32 Vertices = 0;
    TArray<FVector2f> Hexagon;
    for (int32 Corner = 0; Corner < 6; ++Corner)
    {
        // 1.0472 is about a third of pi, so six steps go once round a circle of radius 14 centred
        // on (200, 120): corner 0 is at (214, 120) and corner 3 at about (186, 120).
        Hexagon.Add(FVector2f(FMath::Cos(Corner * 1.0472f), FMath::Sin(Corner * 1.0472f)) * 14.f + FVector2f(200.f, 120.f));
    }
    // One warm-up paint sizes the arrays; steady state is what counts.
    AddVitalsSizeShapes(Batch, Hexagon);
    Batch.Flush(Elements, 0);
    Elements.ZE_Reset();
    for (auto _ : State)
    {
        const uint64_t Before = ZimbleBench::AllocationCount();
        AddVitalsSizeShapes(Batch, Hexagon);
        // Read before the flush, while the batch still holds this iteration's shapes.
        Vertices = Batch.GetVertices().Num();
        // This count splits the iteration in two: what came before it belongs to the batch, what
        // follows to the element list.
        const uint64_t Built = ZimbleBench::AllocationCount();
        Batch.Flush(Elements, 0);
        ListAllocations += ZimbleBench::AllocationCount() - Built;
        BatchAllocations += Built - Before;
        State.PauseTiming();
        // Empties the list off the clock, so elements do not gather from one iteration to the
        // next.
        Elements.ZE_Reset();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(int64_t(State.iterations()));
    State.counters["vertices"] = double(Vertices);
    State.counters["batch_allocs_per_iter"] = double(BatchAllocations) / double(State.iterations());
    State.counters["element_list_allocs_per_iter"] = double(ListAllocations) / double(State.iterations());
}
BENCHMARK(BM_VitalsSizeBatch)->Unit(benchmark::kMicrosecond);

void BM_LoadingCardPaint(benchmark::State& State)
{
    // Declared before the card, so the engine is up when the widget is built and is torn down
    // after it.
    ZE::FEngineFixture Engine;
    const TSharedRef<SZMLoadingScreen> Card = SNew(SZMLoadingScreen).Mode(1).Tip(FText::FromString(TEXT("Le dash rend invincible.")));
    const FGeometry Geometry = FGeometry::MakeRoot(FVector2D(1920.0, 1080.0), FSlateLayoutTransform());
    FSlateWindowElementList Elements;
    FPaintArgs Args;
    // One paint outside the loop takes any first-use allocations, so the counter shows the steady
    // cost.
    Card->OnPaint(Args, Geometry, FSlateRect(0.f, 0.f, 1920.f, 1080.f), Elements, 0, FWidgetStyle(), true);
    Elements.ZE_Reset();
    uint64_t Allocations = 0;
    for (auto _ : State)
    {
        const uint64_t Before = ZimbleBench::AllocationCount();
        // Geometry, clip rectangle and layer are the same for each paint, and the card itself is
        // built only once, so construction is not measured.
        Card->OnPaint(Args, Geometry, FSlateRect(0.f, 0.f, 1920.f, 1080.f), Elements, 0, FWidgetStyle(), true);
        Allocations += ZimbleBench::AllocationCount() - Before;
        State.PauseTiming();
        Elements.ZE_Reset();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(int64_t(State.iterations()));
    State.counters["allocs_per_paint"] = double(Allocations) / double(State.iterations());
}
BENCHMARK(BM_LoadingCardPaint)->Unit(benchmark::kMicrosecond);
} // namespace
