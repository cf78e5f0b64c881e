// One window frame of the software renderer at 1280 x 720: the cube, 4,096 instanced boxes over
// its three visible faces, 200 effect sprites and a HUD-like widget tree of 50 texts, drawn in
// tiles on 1 and 8 threads and turned into the window's pixels. Once the sizes are stable a
// frame must allocate nothing.
#include "AllocationCounter.h"

#include "Core/Paths.h"
#include "GameFramework/Actor.h"
#include "GameFramework/InstancedStaticMeshComponent.h"
#include "GameFramework/StaticMeshComponent.h"
#include "GameFramework/World.h"
#include "Render/NiagaraFunctionLibrary.h"
#include "Render/NiagaraSystem.h"
#include "Render/SoftwareRenderer.h"
#include "Render/StaticMesh.h"
#include "Render/TaskPool.h"
#include "Testing/EngineFixture.h"
#include "Testing/SceneBuilders.h"
#include "UI/CanvasPanel.h"
#include "UI/CanvasPanelSlot.h"
#include "UI/DrawElements.h"
#include "UI/TextBlock.h"
#include "UI/UITestHooks.h"
#include "UI/WidgetTree.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
const FIntPoint FrameSize(1280, 720);
constexpr double CubeHalf = 4096.0;
// Rounds 4096 / 3 = 1365 up to 1366, so the three faces together have room for every box; the
// faces end up with 1366, 1366 and 1364.
constexpr int32 InstancesPerFace = 4096 / 3 + 1;

using ZE::AddComponent;
using ZE::MakeMesh;

// The constructor builds everything and nothing in this benchmark steps the engine afterwards, so
// each iteration draws the same world, view and HUD elements.
struct FFrameScene
{
    FFrameScene()
    {
        World = Engine.CreateWorld();
        AActor* Cube = ZE::SpawnActorAt(*World, FVector::ZeroVector);
        AddComponent<UStaticMeshComponent>(Cube, TEXT("Cube"))
            ->SetStaticMesh(MakeMesh(ZE::EMeshShape::Box, FVector(CubeHalf * 2.0), FLinearColor(0.3f, 0.6f, 0.3f)));
        AddInstances(*Cube);
        AddSprites();
        PaintHud();
    }

    // A grid on the top face and on the two side faces the camera sees (-X and -Y).
    void AddInstances(AActor& Cube)
    {
        UInstancedStaticMeshComponent* Props = AddComponent<UInstancedStaticMeshComponent>(&Cube, TEXT("Props"));
        Props->SetStaticMesh(MakeMesh(ZE::EMeshShape::Box, FVector(80.0), FLinearColor(0.8f, 0.5f, 0.2f)));
        // 38 x 38 gives 1444 cells, enough for the 1366 boxes of a full face. If the square of
        // Side fell below 1366, the last rows would run past the face's edge.
        constexpr int32 Side = 38;
        int32 Placed = 0;
        for (int32 Face = 0; Face < 3; ++Face)
        {
            for (int32 Index = 0; Index < InstancesPerFace && Placed < 4096; ++Index, ++Placed)
            {
                // Column and row come from integer remainder and division, and the 0.5 centres the
                // box in its cell. Index 40 is column 2, row 1: U = 2.5 / 38 * 8192 - 4096, about
                // -3557, and V is about -3773.
                const double U = (Index % Side + 0.5) / Side * 2.0 * CubeHalf - CubeHalf;
                const double V = (Index / Side + 0.5) / Side * 2.0 * CubeHalf - CubeHalf;
                // The extra 40 is half of the 80-unit box, so each box rests on its face instead
                // of sinking halfway into the cube.
                const FVector Location = Face == 0   ? FVector(U, V, CubeHalf + 40.0)
                                         : Face == 1 ? FVector(-CubeHalf - 40.0, U, V)
                                                     : FVector(U, -CubeHalf - 40.0, V);
                Props->AddInstance(FTransform(Location), true);
            }
        }
    }

    // Ten bursts of 20 give the 200 sprites, in a row above the top face from X = -3000 to X =
    // 2400.
    void AddSprites()
    {
        UNiagaraSystem* Burst = NewObject<UNiagaraSystem>(GetTransientPackage());
        Burst->Count = 20;
        Burst->Size = 30.f;
        Burst->Color = FLinearColor(1.f, 0.8f, 0.2f);
        for (int32 Index = 0; Index < 10; ++Index)
        {
            UNiagaraFunctionLibrary::SpawnSystemAtLocation(World, Burst, FVector(-3000.0 + 600.0 * Index, -1500.0, CubeHalf + 200.0));
        }
    }

    void PaintHud()
    {
        UWidgetTree* Tree = NewObject<UWidgetTree>(GetTransientPackage());
        UCanvasPanel* Canvas = Tree->ConstructWidget<UCanvasPanel>(UCanvasPanel::StaticClass());
        const FString FontFile = FPaths::Combine(FPaths::ProjectContentDir(), TEXT("00-Zimble/03-Assets/UI/Fonts/Px_IBM_VGA8.ttf"));
        for (int32 Index = 0; Index < 50; ++Index)
        {
            UTextBlock* Text = Tree->ConstructWidget<UTextBlock>(UTextBlock::StaticClass());
            Text->SetText(FText::FromString(FString::Printf(TEXT("Ennemis vaincus : %d"), Index * 37)));
            Text->SetFont(FSlateFontInfo(MakeShared<FCompositeFont>(FName(TEXT("Regular")), FontFile), 16.f));
            UCanvasPanelSlot* Slot = Canvas->AddChildToCanvas(Text);
            // Five columns and ten rows: Index 49 lands at (1020, 632) and, at 240 x 20, still
            // ends inside the 1280 x 720 frame.
            Slot->SetOffsets(FMargin(20.f + (Index % 5) * 250.f, 20.f + (Index / 5) * 68.f, 240.f, 20.f));
        }
        // The HUD is painted once, here. The frames reuse this element list, so they measure
        // drawing the elements and not painting the widgets.
        ZE::FUITestHooks::PaintWidget(Canvas, FVector2D(FrameSize.X, FrameSize.Y), Elements);
    }

    // The camera lies beyond the -X, -Y and top faces and looks down towards the cube, which is
    // why AddInstances fills just those three.
    static FMinimalViewInfo View()
    {
        FMinimalViewInfo View;
        View.Location = FVector(-9000.0, -6000.0, 11000.0);
        View.Rotation = FRotator(-42.0, 33.0, 0.0);
        View.FOV = 80.f;
        return View;
    }

    ZE::FEngineFixture Engine;
    UWorld* World = nullptr;
    FSlateWindowElementList Elements;
};

// Pixels must already hold 1280 x 720 values; the last argument is the row length, equal to the
// frame width, so rows follow each other without gaps.
void DrawWindowFrame(ZE::FSoftwareRenderer& Renderer, const FFrameScene& Scene, std::vector<uint32>& Pixels)
{
    Renderer.DrawView(*Scene.World, FFrameScene::View(), &Scene.Elements, Pixels.data(), FrameSize.X);
}

void BM_WindowFrame(benchmark::State& State)
{
    FFrameScene Scene;
    ZE::FTaskPool::Get().SetThreadCount(int32(State.range(0)));
    ZE::FSoftwareRenderer Renderer(FrameSize);
    std::vector<uint32> Pixels(size_t(FrameSize.X) * FrameSize.Y);
    // Two frames grow every buffer to the scene's size.
    DrawWindowFrame(Renderer, Scene, Pixels);
    DrawWindowFrame(Renderer, Scene, Pixels);
    uint64_t Allocations = 0;
    for (auto _ : State)
    {
        const uint64_t Before = ZimbleBench::AllocationCount();
        DrawWindowFrame(Renderer, Scene, Pixels);
        Allocations += ZimbleBench::AllocationCount() - Before;
        benchmark::DoNotOptimize(Pixels.data());
    }
    // An average, so a single allocation over 200 frames shows as 0.005 and not as zero.
    State.counters["allocs_per_frame"] = benchmark::Counter(double(Allocations) / double(State.iterations()));
    // The pool is shared by the process, so this run's 1 or 8 must not stay set for whatever runs
    // next.
    ZE::FTaskPool::Get().SetThreadCount(0);
}
// Real time is needed because the default CPU time covers the main thread alone and would miss the
// work done on the pool's other threads.
BENCHMARK(BM_WindowFrame)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
