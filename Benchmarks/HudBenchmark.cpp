// The HUD's painted layers run every frame. The hit-direction overlay paints six hit arcs, a
// three-charge dash ring and six sound cues; the boss compass looks six boss ids up among a full
// crowd of 2,048 enemies (a linear search each), builds its arrows and paints them with the hint.
// Every custom-vertex and text element the paint records copies its arrays into the element
// list; those copies are what the allocation counters count.
#include "AllocationCounter.h"

#include "Cube/CubeWorld.h"
#include "Enemies/EnemySubsystem.h"
#include "Enemies/EnemyTypeData.h"
#include "GameFramework/Character.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/World.h"
#include "HUD/BossCompassWidget.h"
#include "HUD/HudOverlayWidget.h"
#include "Render/StaticMesh.h"
#include "Testing/EngineFixture.h"
#include "UI/DrawElements.h"
#include "UI/SlateWidgets.h"

#include <benchmark/benchmark.h>

namespace
{
const FVector2D ScreenSize(1920.0, 1080.0);

// Paints the widget's own layer straight through NativePaint, the call the HUD's tree makes.
template <class TWidget> int32 PaintAlone(const TWidget& Widget, const FGeometry& Geometry, FSlateWindowElementList& Elements)
{
    // The culling rectangle spans the whole screen, so it leaves out nothing that lies on screen.
    const FSlateRect Culling(0.f, 0.f, float(ScreenSize.X), float(ScreenSize.Y));
    return Widget.NativePaint(FPaintArgs(), Geometry, Culling, Elements, 0, FWidgetStyle(), true);
}

// Holds an overlay in one fixed state. The benchmark only paints it and never ticks it again, so
// every iteration paints the same arcs, cues and ring.
struct FOverlayScene
{
    FOverlayScene()
    {
        Engine.CreateWorld();
        Overlay = CreateWidget<UHudOverlayWidget>(Engine.GetWorld());
        for (int32 Index = 0; Index < 6; ++Index)
        {
            // The angles run from -2.5 to 2.5 radians in steps of 1, and the cosine and sine turn
            // each into a unit direction. The flag is set for odd indices, three of the six, and
            // the last argument climbs from 0.5 to 1.0.
            const float Angle = -2.5f + Index;
            Overlay->AddHitIndicator(FVector2D(FMath::Cos(Angle), FMath::Sin(Angle)), Index % 2 == 1, 0.5f + 0.1f * Index);
            // The reference points into the array and would dangle if a later add moved the
            // storage, so it is used only within this pass of the loop.
            FSoundCueMarker& Cue = Overlay->soundCues.AddDefaulted_GetRef();
            // Half a radian further than the hit of the same index, which puts each cue between
            // two hit directions instead of on top of one.
            Cue.angle = Angle + 0.5f;
            Cue.label = FText::FromString(TEXT("Pas"));
            Cue.color = FLinearColor(0.4f, 0.9f, 1.f, 1.f);
            Cue.fade = 0.8f;
        }
        // Old enough that every arc has faded in.
        Overlay->NativeTick(Geometry, 0.2f);
        // These fields are set after the tick, so that tick cannot change them before they are
        // painted.
        Overlay->vignetteAlpha = 0.6f;
        Overlay->bShowDashRing = true;
        Overlay->feetPosition = FVector2D(960.0, 600.0);
        Overlay->dashCharges = 2;
        Overlay->dashMaxCharges = 3;
        Overlay->dashRecharge = 0.4f;
        Overlay->dashFlash = 0.5f;
    }

    ZE::FEngineFixture Engine;
    FGeometry Geometry = FGeometry::MakeRoot(ScreenSize, FSlateLayoutTransform());
    UHudOverlayWidget* Overlay = nullptr;
};

void BM_HudOverlayPaint(benchmark::State& State)
{
    FOverlayScene Scene;
    FSlateWindowElementList Elements;
    PaintAlone(*Scene.Overlay, Scene.Geometry, Elements);
    // Read before the loop, because each iteration ends by resetting the list and would leave
    // nothing to count.
    const int32 ElementsPerPaint = Elements.ZE_Num();
    uint64_t Allocations = 0;
    for (auto _ : State)
    {
        const uint64_t Before = ZimbleBench::AllocationCount();
        benchmark::DoNotOptimize(PaintAlone(*Scene.Overlay, Scene.Geometry, Elements));
        // The difference is taken before the list is reset, so the reset adds neither time nor
        // allocations to the result.
        Allocations += ZimbleBench::AllocationCount() - Before;
        // The UI step drops the frame's list; not the paint's cost.
        State.PauseTiming();
        Elements.ZE_Reset();
        State.ResumeTiming();
    }
    State.counters["elements_per_paint"] = double(ElementsPerPaint);
    State.counters["allocs_per_paint"] = double(Allocations) / double(State.iterations());
}
BENCHMARK(BM_HudOverlayPaint)->Unit(benchmark::kMicrosecond);

struct FCompassScene
{
    FCompassScene()
    {
        Engine.CreateWorld();
        UWorld* World = Engine.GetWorld();
        Cube = World->SpawnActor<ACubeWorld>();
        Enemies = World->GetSubsystem<UEnemySubsystem>();
        Enemies->OnWorldBeginPlay(*World);
        // The order matters: this call needs Cube for the height of the top face, Populate needs
        // Enemies, and the compass is created from the Controller found here.
        AddHeroAndEye(*World);
        Populate();
        Compass = CreateWidget<UBossCompassWidget>(Controller);
        Compass->bHint = true;
        Compass->hintFace = ECubeSide::South;
        Compass->hintAlpha = 1.f;
    }

    // A hero at the top face's centre seen from 3000 above.
    void AddHeroAndEye(UWorld& World)
    {
        const FVector Feet(0.0, 0.0, Cube->GetHalfSize() + 90.0);
        ACharacter* Hero = World.SpawnActor<ACharacter>(Feet, FRotator::ZeroRotator);
        ACharacter* Eye = World.SpawnActor<ACharacter>(Feet + FVector(0.0, 0.0, 3000.0), FRotator(-90.0, 0.0, 0.0));
        Controller = UGameplayStatics::GetPlayerController(&World, 0);
        Controller->Possess(Hero);
        // The controller possesses the hero but looks through the second character, so the
        // player's position and the view's position differ by 3000 units.
        Controller->SetViewTarget(Eye);
        // This frame runs before Populate, and no later call steps the engine, so the crowd stays
        // where it is spawned.
        Engine.StepFrame();
    }

    // 2,042 others first, so every boss lookup walks nearly the whole crowd.
    void Populate()
    {
        UEnemyTypeData* Type = NewObject<UEnemyTypeData>(Enemies);
        Type->mesh = NewObject<UStaticMesh>(Type);
        UEnemyTypeData* BossType = NewObject<UEnemyTypeData>(Enemies);
        BossType->mesh = Type->mesh;
        BossType->bIsBoss = true;
        BossType->displayName = FText::FromString(TEXT("Gâteau"));
        for (int32 Index = 0; Index < UEnemySubsystem::MaxNonBossEnemies; ++Index)
        {
            // Faces are dealt in turn while positions fill rows of 64, 100 units apart. Index 130
            // is column 2, row 2, which gives (-3000, 200); the integer division by 64 must come
            // before the multiplication.
            Enemies->SpawnEnemy(Type,
                                FFacePoint(ECubeSide(Index % NumCubeSides), FVector2D(Index % 64 * 100.0 - 3200.0, Index / 64 * 100.0)));
        }
        // The slots above the non-boss limit are filled with bosses, stopping six short of the
        // table's size to leave room for the tracked ones. Their ids are not recorded, so the
        // compass is not asked to find them.
        for (int32 Index = UEnemySubsystem::MaxNonBossEnemies; Index < UEnemySubsystem::MaxEnemies - 6; ++Index)
        {
            Enemies->SpawnEnemy(BossType, FFacePoint(ECubeSide::Bottom, FVector2D(0.0, 0.0)));
        }
        // Three bosses share the hero's face, at about 3500, 3606 and 361 units from its centre,
        // and three are on other faces, so the compass handles both cases.
        const FFacePoint Bosses[6] = {
            {ECubeSide::Top, FVector2D(0.0, 3500.0)},  {ECubeSide::Top, FVector2D(-3600.0, -200.0)},
            {ECubeSide::Top, FVector2D(300.0, 200.0)}, {ECubeSide::North, FVector2D(0.0, 0.0)},
            {ECubeSide::West, FVector2D(500.0, 0.0)},  {ECubeSide::Bottom, FVector2D(0.0, 0.0)},
        };
        for (const FFacePoint& Point : Bosses)
        {
            // Taken before the spawn, the count is the index the new enemy will occupy. With 2,042
            // enemies in place, the first tracked boss is slot 2042 and the last is 2047. This
            // relies on spawns being appended.
            const int32 Slot = Enemies->GetEnemySlotCount();
            Enemies->SpawnEnemy(BossType, Point);
            Enemies->appearTimers[Slot] = 0.f;
            // The compass is given ids and not slots, which is what makes it search the crowd.
            BossIds.Add(Enemies->GetEnemyId(Slot));
        }
    }

    ZE::FEngineFixture Engine;
    FGeometry Geometry = FGeometry::MakeRoot(ScreenSize, FSlateLayoutTransform());
    ACubeWorld* Cube = nullptr;
    UEnemySubsystem* Enemies = nullptr;
    APlayerController* Controller = nullptr;
    UBossCompassWidget* Compass = nullptr;
    TArray<int32> BossIds;
};

void BM_BossCompassTickAndPaint(benchmark::State& State)
{
    FCompassScene Scene;
    Scene.Compass->bossIds = Scene.BossIds;
    FSlateWindowElementList Elements;
    // An untimed tick and paint come first: the tick fills the targets counted below, and both let
    // buffers grow before anything is measured.
    Scene.Compass->NativeTick(Scene.Geometry, 1.f / 60.f);
    PaintAlone(*Scene.Compass, Scene.Geometry, Elements);
    const int32 Arrows = Scene.Compass->targets.Num();
    uint64_t TickAllocations = 0;
    uint64_t PaintAllocations = 0;
    for (auto _ : State)
    {
        State.PauseTiming();
        // Resetting at the start also clears what the untimed paint left, so every measured paint
        // begins with an empty list.
        Elements.ZE_Reset();
        State.ResumeTiming();
        const uint64_t Before = ZimbleBench::AllocationCount();
        Scene.Compass->NativeTick(Scene.Geometry, 1.f / 60.f);
        // One reading closes the tick and opens the paint. With readings of 100, 104 and 130, the
        // tick is charged 4 allocations and the paint 26. The reported time is not split and
        // covers both.
        const uint64_t Ticked = ZimbleBench::AllocationCount();
        benchmark::DoNotOptimize(PaintAlone(*Scene.Compass, Scene.Geometry, Elements));
        PaintAllocations += ZimbleBench::AllocationCount() - Ticked;
        TickAllocations += Ticked - Before;
    }
    State.counters["arrows"] = double(Arrows);
    State.counters["allocs_per_tick"] = double(TickAllocations) / double(State.iterations());
    State.counters["allocs_per_paint"] = double(PaintAllocations) / double(State.iterations());
}
BENCHMARK(BM_BossCompassTickAndPaint)->Unit(benchmark::kMicrosecond);
} // namespace
