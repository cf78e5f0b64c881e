// The HUD's floating-text layer on its two hot paths: every hit on the top face becomes a damage
// number (into a pool that is always full in a crowd), and the layer ticks and paints every frame.
#include "AllocationCounter.h"

#include "Core/Matrix.h"
#include "GameFramework/PlayerCameraManager.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/World.h"
#include "HUD/FloatingTextLayerWidget.h"
#include "Testing/EngineFixture.h"
#include "UI/DrawElements.h"
#include "UI/Geometry.h"
#include "UI/UITestHooks.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int32 NumbersPerIteration = 10000;

struct FLayerScene
{
    FLayerScene()
    {
        Engine.CreateWorld();
        Controller = Engine.GetPlayerController();
        Layer = CreateWidget<UFloatingTextLayerWidget>(Controller);
    }

    // A point this far in front of the camera, shifted across the screen.
    FVector InView(double Across) const
    {
        const APlayerCameraManager* Camera = Controller->PlayerCameraManager;
        const FRotator Rotation = Camera->GetCameraRotation();
        return Camera->GetCameraLocation() + Rotation.Vector() * 1500.0 + FRotationMatrix(Rotation).GetUnitAxis(EAxis::Y) * Across;
    }

    ZE::FEngineFixture Engine;
    APlayerController* Controller = nullptr;
    UFloatingTextLayerWidget* Layer = nullptr;
};

// Each new number is hit once more straight away, so half the calls merge (after a scan of the
// pool) and half start a number over the oldest one at the ring cursor.
void BM_DamageNumbersIntoAFullPool(benchmark::State& State)
{
    FLayerScene Scene;
    for (int32 Index = 0; Index < UFloatingTextLayerWidget::PoolSize; ++Index)
    {
        Scene.Layer->HandleDamageNumber(Scene.InView(Index * 10.0 - 450.0), 12.f, false, -1 - Index);
    }
    const FVector Location = Scene.InView(0.0);
    int32 NextEnemy = 1;
    uint64_t Allocations = 0;
    for (auto _ : State)
    {
        const uint64_t Before = ZimbleBench::AllocationCount();
        for (int32 Call = 0; Call < NumbersPerIteration; Call += 2)
        {
            Scene.Layer->HandleDamageNumber(Location, 14.f, false, NextEnemy);
            Scene.Layer->HandleDamageNumber(Location, 30.f, (Call & 6) == 0, NextEnemy);
            ++NextEnemy;
        }
        Allocations += ZimbleBench::AllocationCount() - Before;
    }
    benchmark::DoNotOptimize(Scene.Layer->pool[0].amount);
    const double Calls = double(State.iterations()) * NumbersPerIteration;
    State.SetItemsProcessed(int64_t(Calls));
    State.counters["ns_per_number"] = benchmark::Counter(Calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    State.counters["allocs_per_number"] = double(Allocations) / Calls;
}
BENCHMARK(BM_DamageNumbersIntoAFullPool)->Unit(benchmark::kMicrosecond);

// Ninety tilted words and numbers on screen, none ending, projected, animated and painted.
void BM_TickAndPaintNinetyEntries(benchmark::State& State)
{
    FLayerScene Scene;
    for (int32 Index = 0; Index < UFloatingTextLayerWidget::PoolSize; ++Index)
    {
        const FVector Location = Scene.InView(Index * 10.0 - 450.0);
        if (Index % 3 == 0)
        {
            Scene.Layer->HandleFloatingText(Location, FText::FromString(TEXT("Super !")), EFeedbackTextStyle::Word);
        }
        else
        {
            Scene.Layer->HandleDamageNumber(Location, float(Index * 7), Index % 5 == 0, Index + 1);
        }
    }
    for (FFloatingTextEntry& Entry : Scene.Layer->pool)
    {
        Entry.lifetime = 1e9f;
    }
    FSlateWindowElementList Elements;
    const FVector2D Screen(1920.0, 1080.0);
    uint64_t Allocations = 0;
    for (auto _ : State)
    {
        const uint64_t Before = ZimbleBench::AllocationCount();
        Elements.ZE_Reset();
        Scene.Layer->NativeTick(FGeometry(), 1.f / 60.f);
        ZE::FUITestHooks::PaintWidget(Scene.Layer, Screen, Elements);
        Allocations += ZimbleBench::AllocationCount() - Before;
    }
    State.counters["texts_painted"] = double(Elements.ZE_Find(Scene.Layer, EElementType::ET_Text).Num());
    State.counters["allocs_per_frame"] = double(Allocations) / double(State.iterations());
}
BENCHMARK(BM_TickAndPaintNinetyEntries)->Unit(benchmark::kMicrosecond);
} // namespace
