#include "RenderTestTypes.h"

#include "Core/App.h"
#include "Core/FileHelper.h"
#include "Core/Paths.h"
#include "Core/StringConv.h"
#include "GameFramework/InstancedStaticMeshComponent.h"
#include "GameFramework/StaticMeshComponent.h"
#include "Render/PngWriter.h"
#include "Render/Screenshot.h"
#include "Render/ScreenshotSchedule.h"
#include "Render/SoftwareRenderer.h"
#include "Render/StaticMesh.h"
#include "Render/TextureRenderTarget2D.h"
#include "UI/CanvasPanel.h"
#include "UI/CanvasPanelSlot.h"
#include "UI/Image.h"
#include "UI/TextBlock.h"
#include "UI/UITestHooks.h"
#include "UI/WidgetTree.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// A fixed scene: an orange box seen face on, a row of three instanced spheres (plain, flashed,
// glowing) and a widget with a blue box and a line of text.
class SoftwareRenderer : public FRenderWorldTest
{
protected:
    static constexpr int32 Width = 160;
    static constexpr int32 Height = 120;

    UStaticMesh* MakeMesh(ZE::EMeshShape Shape, const FVector& Size, const FLinearColor& Color)
    {
        UStaticMesh* Mesh = NewObject<UStaticMesh>(GetTransientPackage());
        Mesh->Shape = Shape;
        Mesh->Size = Size;
        Mesh->Color = Color;
        return Mesh;
    }

    void BuildScene()
    {
        AActor* BoxActor = SpawnActorAt(FVector(0.0, -60.0, 0.0));
        UStaticMeshComponent* Box = AddComponent<UStaticMeshComponent>(BoxActor, TEXT("Box"));
        Box->SetStaticMesh(MakeMesh(ZE::EMeshShape::Box, FVector(100.0), FLinearColor(0.9f, 0.35f, 0.05f)));

        AActor* RowActor = SpawnActorAt(FVector(-50.0, 90.0, -20.0));
        UInstancedStaticMeshComponent* Row = AddComponent<UInstancedStaticMeshComponent>(RowActor, TEXT("Row"));
        Row->SetStaticMesh(MakeMesh(ZE::EMeshShape::Sphere, FVector(40.0), FLinearColor(0.1f, 0.5f, 0.15f)));
        Row->SetNumCustomDataFloats(2);
        for (int32 I = 0; I < 3; ++I)
        {
            Row->AddInstance(FTransform(FVector(0.0, 0.0, 50.0 * I - 40.0)));
        }
        Row->SetCustomDataValue(1, 0, 1.f);
        Row->SetCustomDataValue(2, 1, 2.f);
    }

    FSlateWindowElementList PaintWidget()
    {
        UWidgetTree* Tree = NewObject<UWidgetTree>(GetTransientPackage());
        UCanvasPanel* Canvas = Tree->ConstructWidget<UCanvasPanel>(UCanvasPanel::StaticClass());
        UImage* Panel = Tree->ConstructWidget<UImage>(UImage::StaticClass());
        Panel->SetColorAndOpacity(FLinearColor(0.05f, 0.2f, 0.8f, 0.8f));
        Canvas->AddChildToCanvas(Panel)->SetOffsets(FMargin(8.f, 86.f, 90.f, 26.f));
        UTextBlock* Text = Tree->ConstructWidget<UTextBlock>(UTextBlock::StaticClass());
        Text->SetText(FText::FromString(TEXT("Zim 42")));
        Text->SetColorAndOpacity(FSlateColor(FLinearColor::White));
        Text->SetFont(FCoreStyle::GetDefaultFontStyle(FName(TEXT("Bold")), 10.f));
        UCanvasPanelSlot* TextSlot = Canvas->AddChildToCanvas(Text);
        TextSlot->SetOffsets(FMargin(12.f, 90.f, 80.f, 16.f));
        FSlateWindowElementList Elements;
        ZE::FUITestHooks::PaintWidget(Canvas, FVector2D(Width, Height), Elements);
        return Elements;
    }

    static FMinimalViewInfo View()
    {
        FMinimalViewInfo View;
        View.Location = FVector(-400.0, 0.0, 60.0);
        View.Rotation = FRotator(-8.0, 0.0, 0.0);
        View.FOV = 60.f;
        return View;
    }

    static FString ReferencePath()
    {
        return FPaths::Combine(FString(ZIMBLE_SOURCE_DIR), TEXT("Tests/Engine/Render/Reference/FixedScene.png"));
    }
};

TEST_F(SoftwareRenderer, FixedSceneMatchesTheReferenceImage)
{
    BuildScene();
    ZE::FSoftwareRenderer Renderer(FIntPoint(Width, Height));
    Renderer.DrawScene(*World, View());
    Renderer.DrawElements(PaintWidget());
    const ZE::FPngImage Image = Renderer.ToImage();

    // ZE_WRITE_RENDER_REFERENCE=1 rewrites the reference (check it by eye before committing).
    if (std::getenv("ZE_WRITE_RENDER_REFERENCE"))
    {
        ASSERT_TRUE(ZE::FPngFile::Write(ReferencePath(), Image));
    }
    ZE::FPngImage Reference;
    ASSERT_TRUE(ZE::FPngFile::Read(ReferencePath(), Reference)) << ZE::ToUtf8(ReferencePath());
    ASSERT_EQ(Reference.Width, Width);
    ASSERT_EQ(Reference.Height, Height);

    // Edge pixels may fall either way with rounding, so a few may differ; colours must hold.
    int32 Differing = 0;
    for (int32 I = 0; I < Image.Rgba.Num(); I += 4)
    {
        for (int32 C = 0; C < 3; ++C)
        {
            if (std::abs(int32(Image.Rgba[I + C]) - int32(Reference.Rgba[I + C])) > 6)
            {
                ++Differing;
                break;
            }
        }
    }
    EXPECT_LE(Differing, Width * Height / 100);
}

TEST_F(SoftwareRenderer, DrawsByDepthAndTintsInstances)
{
    BuildScene();
    ZE::FSoftwareRenderer Renderer(FIntPoint(Width, Height));
    Renderer.DrawScene(*World, View());

    // Pixel positions of the scene's parts, found from the view: the box face on the left, the
    // spheres in a column on the right (bottom plain, middle flashed, top glowing).
    const FLinearColor BoxFace = Renderer.GetPixel(58, 62);
    EXPECT_GT(BoxFace.R, BoxFace.G);
    EXPECT_GT(BoxFace.G, BoxFace.B);
    const FLinearColor Plain = Renderer.GetPixel(115, 87);
    const FLinearColor Flashed = Renderer.GetPixel(115, 68);
    const FLinearColor Glowing = Renderer.GetPixel(115, 47);
    EXPECT_GT(Plain.G, Plain.R);
    EXPECT_GT(Flashed.R, 0.3f) << "a flash of 1 is white";
    EXPECT_NEAR(Flashed.R, Flashed.B, 1e-3);
    EXPECT_GT(Glowing.G, Plain.G * 2.f) << "a glow of 2 triples the colour";
    EXPECT_EQ(Renderer.GetPixel(2, 2), ZE::FSoftwareRenderer::BackgroundColor);

    // A second box in front of the first hides it; one behind does not.
    // The near one sits halfway between the camera and the face's centre.
    AActor* Front = SpawnActorAt(FVector(-225.0, -30.0, 30.0));
    UStaticMeshComponent* Near = AddComponent<UStaticMeshComponent>(Front, TEXT("Near"));
    Near->SetStaticMesh(MakeMesh(ZE::EMeshShape::Box, FVector(30.0), FLinearColor(0.f, 0.f, 1.f)));
    AActor* Back = SpawnActorAt(FVector(300.0, -60.0, 0.0));
    UStaticMeshComponent* Far = AddComponent<UStaticMeshComponent>(Back, TEXT("Far"));
    Far->SetStaticMesh(MakeMesh(ZE::EMeshShape::Box, FVector(400.0), FLinearColor(1.f, 0.f, 1.f)));
    ZE::FSoftwareRenderer Again(FIntPoint(Width, Height));
    Again.DrawScene(*World, View());
    EXPECT_GT(Again.GetPixel(58, 62).B, Again.GetPixel(58, 62).R) << "the near box covers the face";
    EXPECT_EQ(Again.GetPixel(40, 70), BoxFace) << "the far box stays behind";
}

TEST_F(SoftwareRenderer, ShowsARenderTargetThroughABrush)
{
    UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>(GetTransientPackage());
    Target->ClearColor = FLinearColor(0.8f, 0.1f, 0.4f, 1.f);
    Target->InitAutoFormat(4, 4);
    Target->UpdateResourceImmediate(true);
    ASSERT_TRUE(Target->ZE_HasBuffer());

    UWidgetTree* Tree = NewObject<UWidgetTree>(GetTransientPackage());
    UCanvasPanel* Canvas = Tree->ConstructWidget<UCanvasPanel>(UCanvasPanel::StaticClass());
    UImage* Image = Tree->ConstructWidget<UImage>(UImage::StaticClass());
    Image->SetBrushResourceObject(Target);
    Canvas->AddChildToCanvas(Image)->SetOffsets(FMargin(10.f, 10.f, 20.f, 20.f));
    FSlateWindowElementList Elements;
    ZE::FUITestHooks::PaintWidget(Canvas, FVector2D(Width, Height), Elements);

    ZE::FSoftwareRenderer Renderer(FIntPoint(Width, Height));
    Renderer.DrawElements(Elements);
    const FLinearColor Inside = Renderer.GetPixel(15, 15);
    EXPECT_NEAR(Inside.R, 0.8f, 1e-3);
    EXPECT_NEAR(Inside.G, 0.1f, 1e-3);
    EXPECT_NEAR(Inside.B, 0.4f, 1e-3);
    EXPECT_EQ(Renderer.GetPixel(35, 15), ZE::FSoftwareRenderer::BackgroundColor);
}

class SoftwareRendererScreenshots : public FRenderWorldTest
{
protected:
    void ConfigureEngine(ZE::FEngineFixtureOptions& Options) override
    {
        Options.bRendering = true;
        Options.CommandLine = TEXT("-ResX=96 -ResY=54");
    }
};

TEST_F(SoftwareRendererScreenshots, ARequestWritesAPngOfTheViewportSize)
{
    FScreenshotRequest::RequestScreenshot(TEXT("Menu.png"), true, true);
    Engine().StepFrame();
    FScreenshotRequest::RequestScreenshot(TEXT("Menu"), false, true);
    Engine().StepFrame();
    FScreenshotRequest::RequestScreenshot(TEXT("Plain.png"), false, false);
    Engine().StepFrame();

    const TArray<FString>& Written = ZE::FScreenshotSchedule::GetWrittenFiles();
    ASSERT_EQ(Written.Num(), 3);
    EXPECT_EQ(Written[0], FPaths::Combine(FPaths::ScreenShotDir(), TEXT("Menu_00000.png")));
    EXPECT_EQ(Written[1], FPaths::Combine(FPaths::ScreenShotDir(), TEXT("Menu_00001.png")));
    EXPECT_EQ(Written[2], FPaths::Combine(FPaths::ScreenShotDir(), TEXT("Plain.png")));
    for (const FString& Path : Written)
    {
        ZE::FPngImage Image;
        ASSERT_TRUE(ZE::FPngFile::Read(Path, Image)) << ZE::ToUtf8(Path);
        EXPECT_EQ(Image.Width, 96);
        EXPECT_EQ(Image.Height, 54);
    }
    EXPECT_TRUE(ZE::FScreenshotHooks::GetRequests().Last().bWritten);
}

TEST(SoftwareRendererSchedule, TimedShotsThroughTheLoopWriteFiles)
{
    struct FCase
    {
        const TCHAR* CommandLine;
        int32 Frames;
        int32 ExpectedFiles;
    };
    const FCase Cases[] = {
        {TEXT("-ShotAt=0.1,0.25 -ResX=64 -ResY=36"), 30, 2},
        {TEXT("-ShotAt=0.4,0.1 -ResX=64 -ResY=36"), 12, 1},
        {TEXT("-ShotEvery=0.2 -ResX=64 -ResY=36"), 30, 2},
        {TEXT("-ShotAt=0.1,soon -ResX=64 -ResY=36"), 30, 1},
        {TEXT("-ResX=64 -ResY=36"), 30, 0},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(ZE::ToUtf8(FString(Case.CommandLine)));
        ZE::FEngineFixtureOptions Options;
        Options.CommandLine = Case.CommandLine;
        // Headless runs do not render: a schedule turns rendering on for itself.
        Options.bRendering = false;
        ZE::FEngineFixture Engine(Options);
        ASSERT_NE(Engine.CreateWorld(), nullptr);
        Engine.StepFrames(Case.Frames);
        const TArray<FString> Written = ZE::FScreenshotSchedule::GetWrittenFiles();
        EXPECT_EQ(Written.Num(), Case.ExpectedFiles);
        EXPECT_EQ(FApp::CanEverRender(), Case.ExpectedFiles > 0);
        for (const FString& Path : Written)
        {
            ZE::FPngImage Image;
            EXPECT_TRUE(ZE::FPngFile::Read(Path, Image)) << ZE::ToUtf8(Path);
            EXPECT_EQ(Image.Width, 64);
        }
        Engine.Teardown();
    }
}
} // namespace
