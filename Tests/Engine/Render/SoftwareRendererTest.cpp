/*
 * Checks the software renderer by its pixels: tests place meshes or widgets, draw them at a small
 * fixed size and read colours back at points worked out beforehand. World content goes from actors
 * through DrawScene, and widgets go through an element list to DrawElements or, together with the
 * scene, through DrawView. The SoftwareRenderer fixture shares one scene, one widget and one view,
 * so a change to these moves the sampled points and the reference picture. Two further fixtures
 * turn rendering on in the engine for captures and screenshots, and the last test builds an engine
 * per command line.
 */
#include "RenderTestTypes.h"

#include "Core/App.h"
#include "Core/FileHelper.h"
#include "Core/Paths.h"
#include "Core/StringConv.h"
#include "GameFramework/InstancedStaticMeshComponent.h"
#include "GameFramework/SceneCaptureComponent2D.h"
#include "GameFramework/StaticMeshComponent.h"
#include "Render/Material.h"
#include "Render/MaterialInstanceDynamic.h"
#include "Render/PngWriter.h"
#include "Render/Screenshot.h"
#include "Render/ScreenshotSchedule.h"
#include "Render/SoftwareRenderer.h"
#include "Render/StaticMesh.h"
#include "Render/TaskPool.h"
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
using ZE::MakeMesh;

// A fixed scene: an orange box seen face on, a row of three instanced spheres (plain, flashed,
// glowing) and a widget with a blue box and a line of text.
class SoftwareRenderer : public FRenderWorldTest
{
protected:
    // The pixel positions in the tests below hold for this size only. With a FOV of 60 the focal
    // length is 80 / tan 30°, about 138.6 pixels, so the row of spheres, 350 ahead of the camera
    // and 90 to its right, lands about 35 pixels right of the middle, at column 115.
    static constexpr int32 Width = 160;
    static constexpr int32 Height = 120;

    // Needs the World that SetUp creates. Moving or resizing a part also means new sample points
    // in the tests that call this, and a new reference image.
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
            // The offsets are relative to the row's actor at Z -20: instance 0 is at -40, 1 at 10
            // and 2 at 60, which gives world heights of -60, -10 and 40. Instance 0 is therefore
            // the lowest sphere on screen.
            Row->AddInstance(FTransform(FVector(0.0, 0.0, 50.0 * I - 40.0)));
        }
        // The arguments are instance, slot and value. With this row's two floats, slot 0 is the
        // flash and slot 1 the glow, so instance 1 is flashed by 1, instance 2 glows by 2, and
        // instance 0 keeps its defaults as the plain one.
        Row->SetCustomDataValue(1, 0, 1.f);
        Row->SetCustomDataValue(2, 1, 2.f);
    }

    // Builds the widget tree and paints it into an element list without touching a renderer, so
    // one list can be drawn by several renderers, as the window frame test does. The text joins
    // the canvas after the panel and lies over it.
    FSlateWindowElementList PaintWidget()
    {
        UWidgetTree* Tree = NewObject<UWidgetTree>(GetTransientPackage());
        UCanvasPanel* Canvas = Tree->ConstructWidget<UCanvasPanel>(UCanvasPanel::StaticClass());
        UImage* Panel = Tree->ConstructWidget<UImage>(UImage::StaticClass());
        Panel->SetColorAndOpacity(FLinearColor(0.05f, 0.2f, 0.8f, 0.8f));
        // For a slot anchored at a point the margin holds left, top, width and height, so the
        // panel spans X 8 to 98 and Y 86 to 112. The text box at 12, 88 starts inside it.
        Canvas->AddChildToCanvas(Panel)->SetOffsets(FMargin(8.f, 86.f, 90.f, 26.f));
        UTextBlock* Text = Tree->ConstructWidget<UTextBlock>(UTextBlock::StaticClass());
        Text->SetText(FText::FromString(TEXT("Zim 42")));
        Text->SetColorAndOpacity(FSlateColor(FLinearColor::White));
        // The shipped pixel font at its design size, so its glyphs land on whole pixels.
        const FString FontFile = FPaths::Combine(FString(ZIMBLE_SOURCE_DIR), TEXT("Content/00-Zimble/03-Assets/UI/Fonts/Px_IBM_VGA8.ttf"));
        Text->SetFont(FSlateFontInfo(MakeShared<FCompositeFont>(FName(TEXT("Regular")), FontFile), 16.f));
        UCanvasPanelSlot* TextSlot = Canvas->AddChildToCanvas(Text);
        TextSlot->SetOffsets(FMargin(12.f, 88.f, 80.f, 20.f));
        FSlateWindowElementList Elements;
        ZE::FUITestHooks::PaintWidget(Canvas, FVector2D(Width, Height), Elements);
        return Elements;
    }

    // Looks along +X from 400 behind the origin, 60 up and tilted 8 degrees down. +Y is to the
    // right on screen, which puts the box at Y -60 on the left and the spheres at Y 90 on the
    // right.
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
    // The widget must come after the scene, since its panel has an opacity of 0.8 and blends with
    // whatever is already in the picture.
    Renderer.DrawElements(PaintWidget());
    const ZE::FPngImage Image = Renderer.ToImage();

    // ZE_WRITE_RENDER_REFERENCE=1 rewrites the reference (check it by eye before committing).
    if (std::getenv("ZE_WRITE_RENDER_REFERENCE"))
    {
        // The comparison below still runs after a rewrite and reads the new file back, so it also
        // shows that the picture survives writing and reading.
        ASSERT_TRUE(ZE::FPngFile::Write(ReferencePath(), Image));
    }
    ZE::FPngImage Reference;
    ASSERT_TRUE(ZE::FPngFile::Read(ReferencePath(), Reference)) << ZE::ToUtf8(ReferencePath());
    // The size must match before the pixels are compared: the loop below runs over the drawn
    // image's bytes and uses the same index into the reference.
    ASSERT_EQ(Reference.Width, Width);
    ASSERT_EQ(Reference.Height, Height);

    // Edge pixels may fall either way with rounding, so a few may differ; colours must hold.
    int32 Differing = 0;
    // Each pixel takes four bytes, and the inner loop looks at the first three, leaving alpha out.
    // A pixel counts as differing when one channel is more than 6 levels of 255 away, and the
    // break keeps it from being counted up to three times.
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
    // One percent of 160 x 120 pixels is 192, enough for edge pixels but not for a part of the
    // scene that moved or changed colour.
    EXPECT_LE(Differing, Width * Height / 100);
}

// A window frame draws its tiles in each thread's own rows: on any number of threads its pixels
// must be the frame's, row for row at the window's pitch.
TEST_F(SoftwareRenderer, AWindowFrameShowsTheFrameOnAnyNumberOfThreads)
{
    BuildScene();
    const FSlateWindowElementList Elements = PaintWidget();
    ZE::FTaskPool& Pool = ZE::FTaskPool::Get();
    // The expected picture is drawn in separate steps on a single thread, which gives the runs on
    // more threads a fixed result to match.
    Pool.SetThreadCount(1);
    ZE::FSoftwareRenderer Frame(FIntPoint(Width, Height));
    Frame.DrawScene(*World, View());
    Frame.DrawElements(Elements);
    TArray<uint32> Expected;
    Expected.SetNumZeroed(Width * Height);
    Frame.WriteArgb(Expected.GetData(), Width);

    // The pitch is wider than the picture, so code that takes the width for the pitch shifts the
    // rows and fails. Pixel (0, 1) is at index 165 in the window's buffer but at 160 in the
    // expected one.
    constexpr int32 Pitch = Width + 5;
    for (int32 Threads : {1, 3, 8})
    {
        Pool.SetThreadCount(Threads);
        ZE::FSoftwareRenderer Window(FIntPoint(Width, Height));
        TArray<uint32> Pixels;
        Pixels.SetNumZeroed(Pitch * Height);
        // Twice: the second frame draws over the first's rows.
        Window.DrawView(*World, View(), &Elements, Pixels.GetData(), Pitch);
        Window.DrawView(*World, View(), &Elements, Pixels.GetData(), Pitch);
        int32 Differing = 0;
        for (int32 Y = 0; Y < Height; ++Y)
        {
            for (int32 X = 0; X < Width; ++X)
            {
                Differing += Pixels[Y * Pitch + X] != Expected[Y * Width + X] ? 1 : 0;
            }
        }
        // This is an EXPECT and not an ASSERT, so a mismatch does not leave the test before the
        // thread count is set back below.
        EXPECT_EQ(Differing, 0) << Threads << " threads";
    }
    // The pool is reached through Get() and not owned by this test, so without this call the 8
    // threads of the last pass would stay set for whatever runs next.
    Pool.SetThreadCount(0);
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
    // Red and blue differ in the mesh colour (0.1 and 0.15), so equal values here show that the
    // flash replaced the colour instead of merely brightening it.
    EXPECT_NEAR(Flashed.R, Flashed.B, 1e-3);
    EXPECT_GT(Glowing.G, Plain.G * 2.f) << "a glow of 2 triples the colour";
    EXPECT_EQ(Renderer.GetPixel(2, 2), ZE::FSoftwareRenderer::BackgroundColor);

    // A second box in front of the first hides it; one behind does not.
    // The near one sits halfway between the camera and the face's centre.
    AActor* Front = SpawnActorAt(FVector(-225.0, -30.0, 30.0));
    // The camera is at (-400, 0, 60) and the centre of the first box's near face at (-50, -60, 0).
    // Their midpoint is (-225, -30, 30), so this box covers the pixel sampled at the face.
    UStaticMeshComponent* Near = AddComponent<UStaticMeshComponent>(Front, TEXT("Near"));
    Near->SetStaticMesh(MakeMesh(ZE::EMeshShape::Box, FVector(30.0), FLinearColor(0.f, 0.f, 1.f)));
    AActor* Back = SpawnActorAt(FVector(300.0, -60.0, 0.0));
    UStaticMeshComponent* Far = AddComponent<UStaticMeshComponent>(Back, TEXT("Far"));
    // At X 300 and 400 across, its front face is at X 100, behind the first box's back at X 50. It
    // is wide enough to lie behind the whole first box, so only the depth test keeps it from
    // showing at the sampled pixel.
    Far->SetStaticMesh(MakeMesh(ZE::EMeshShape::Box, FVector(400.0), FLinearColor(1.f, 0.f, 1.f)));
    ZE::FSoftwareRenderer Again(FIntPoint(Width, Height));
    Again.DrawScene(*World, View());
    EXPECT_GT(Again.GetPixel(58, 62).B, Again.GetPixel(58, 62).R) << "the near box covers the face";
    // The face is flat and evenly lit, so a second point on it must have exactly the colour read
    // at (58, 62) in the first picture.
    EXPECT_EQ(Again.GetPixel(40, 70), BoxFace) << "the far box stays behind";
}

TEST_F(SoftwareRenderer, AGlowColourLayoutAddsEachInstancesColour)
{
    // The row of three spheres again, under a material whose instances carry a flash and a glow
    // colour: plain, flashed, glowing red.
    AActor* RowActor = SpawnActorAt(FVector(-50.0, 90.0, -20.0));
    UInstancedStaticMeshComponent* Row = AddComponent<UInstancedStaticMeshComponent>(RowActor, TEXT("Row"));
    Row->SetStaticMesh(MakeMesh(ZE::EMeshShape::Sphere, FVector(40.0), FLinearColor(0.1f, 0.5f, 0.15f)));
    UMaterial* Glowing = NewObject<UMaterial>(GetTransientPackage());
    // The layout decides how the renderer reads an instance's floats. Here slot 0 is the flash and
    // slots 1 to 3 are the glow's red, green and blue, which is why the row needs four floats per
    // instance.
    Glowing->InstanceDataLayout = ZE::EInstanceDataLayout::FlashGlowColor;
    Row->SetMaterial(0, Glowing);
    Row->SetNumCustomDataFloats(4);
    for (int32 I = 0; I < 3; ++I)
    {
        Row->AddInstance(FTransform(FVector(0.0, 0.0, 50.0 * I - 40.0)));
    }
    Row->SetCustomDataValue(1, 0, 1.f);
    // Slot 1 is the red part of the glow colour. Green and blue stay at zero, so the last sphere
    // should differ from the plain one in red alone.
    Row->SetCustomDataValue(2, 1, 0.8f);
    ZE::FSoftwareRenderer Renderer(FIntPoint(Width, Height));
    Renderer.DrawScene(*World, View());

    const FLinearColor Plain = Renderer.GetPixel(115, 87);
    const FLinearColor Flashed = Renderer.GetPixel(115, 68);
    const FLinearColor Red = Renderer.GetPixel(115, 47);
    EXPECT_GT(Plain.G, Plain.R);
    EXPECT_GT(Flashed.R, 0.3f);
    EXPECT_NEAR(Flashed.R, Flashed.B, 1e-3);
    EXPECT_GT(Red.R, Plain.R + 0.2f) << "red is added";
    EXPECT_NEAR(Red.G, Plain.G, 0.05f) << "and nothing else";
    EXPECT_NEAR(Red.B, Plain.B, 0.05f);
}

TEST_F(SoftwareRenderer, ColourLayoutsTintEachInstanceWithGlowOrOpacity)
{
    // The row of three white spheres, once tinted with glow and once tinted with opacity.
    AActor* RowActor = SpawnActorAt(FVector(-50.0, 90.0, -20.0));
    UInstancedStaticMeshComponent* Row = AddComponent<UInstancedStaticMeshComponent>(RowActor, TEXT("Row"));
    Row->SetStaticMesh(MakeMesh(ZE::EMeshShape::Sphere, FVector(40.0), FLinearColor::White));
    UMaterial* Tinted = NewObject<UMaterial>(GetTransientPackage());
    Tinted->InstanceDataLayout = ZE::EInstanceDataLayout::ColorGlow;
    Row->SetMaterial(0, Tinted);
    Row->SetNumCustomDataFloats(4);
    for (int32 I = 0; I < 3; ++I)
    {
        Row->AddInstance(FTransform(FVector(0.0, 0.0, 50.0 * I - 40.0)));
    }
    // Four floats per instance, in instance order: colour, then glow. The rows are (0.5, 0, 0, 0)
    // red, (0, 0, 0.5, 0) blue and (0, 0, 0.5, 10) the same blue with glow. The array replaces the
    // row's data as a whole, so its length must stay instances times floats, 3 x 4 = 12.
    const float Floats[] = {0.5f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.5f, 0.f, 0.f, 0.f, 0.5f, 10.f};
    Row->PerInstanceSMCustomData = TArray<float>(Floats, 12);
    ZE::FSoftwareRenderer Glowing(FIntPoint(Width, Height));
    Glowing.DrawScene(*World, View());
    const FLinearColor Red = Glowing.GetPixel(115, 87);
    const FLinearColor Blue = Glowing.GetPixel(115, 68);
    const FLinearColor BrightBlue = Glowing.GetPixel(115, 47);
    EXPECT_GT(Red.R, 0.1f);
    EXPECT_NEAR(Red.G, 0.f, 1e-3);
    EXPECT_GT(Blue.B, 0.1f);
    EXPECT_NEAR(Blue.R, 0.f, 1e-3);
    EXPECT_NEAR(BrightBlue.B, Blue.B * 2.f, 0.05f) << "a glow of 10 doubles the colour";

    // A picture without the row gives the colours behind the spheres, against which the opacity
    // checks compare. The row must be visible again before the blended picture is drawn.
    Row->SetVisibility(false);
    ZE::FSoftwareRenderer Empty(FIntPoint(Width, Height));
    Empty.DrawScene(*World, View());
    Row->SetVisibility(true);

    Tinted->InstanceDataLayout = ZE::EInstanceDataLayout::ColorOpacity;
    // The fourth float now means opacity. All three spheres are green, (0, 1, 0), with opacities
    // of 1, 0.5 and 0 from bottom to top.
    const float Opacities[] = {0.f, 1.f, 0.f, 1.f, 0.f, 1.f, 0.f, 0.5f, 0.f, 1.f, 0.f, 0.f};
    Row->PerInstanceSMCustomData = TArray<float>(Opacities, 12);
    ZE::FSoftwareRenderer Blended(FIntPoint(Width, Height));
    Blended.DrawScene(*World, View());
    const FLinearColor Opaque = Blended.GetPixel(115, 87);
    const FLinearColor Half = Blended.GetPixel(115, 68);
    const FLinearColor Clear = Blended.GetPixel(115, 47);
    const FLinearColor Behind = Empty.GetPixel(115, 68);
    EXPECT_GT(Opaque.G, 0.1f);
    EXPECT_NEAR(Opaque.R, 0.f, 1e-3);
    EXPECT_GT(Half.G, Behind.G + 0.05f) << "the green surface shows";
    // The green surface has no red of its own, so the red that remains comes from behind it,
    // scaled by 1 - 0.5.
    EXPECT_NEAR(Half.R, Behind.R * 0.5f, 0.02f) << "and half of what lies behind";
    const FLinearColor ClearBehind = Empty.GetPixel(115, 47);
    // At an opacity of 0 the sphere must leave the background as it was, hence the much tighter
    // tolerance than for the half-opaque one.
    EXPECT_NEAR(Clear.R, ClearBehind.R, 1e-4);
    EXPECT_NEAR(Clear.G, ClearBehind.G, 1e-4);
}

TEST_F(SoftwareRenderer, ShowsARenderTargetThroughABrush)
{
    UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>(GetTransientPackage());
    Target->ClearColor = FLinearColor(0.8f, 0.1f, 0.4f, 1.f);
    Target->InitAutoFormat(4, 4);
    // Fills the target with its clear colour, which is the only content this test gives it. The
    // clear colour therefore has to be set first.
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
    // The image covers X and Y from 10 to 30, so (15, 15) is inside it and (35, 15) is just past
    // its right edge.
    const FLinearColor Inside = Renderer.GetPixel(15, 15);
    EXPECT_NEAR(Inside.R, 0.8f, 1e-3);
    EXPECT_NEAR(Inside.G, 0.1f, 1e-3);
    EXPECT_NEAR(Inside.B, 0.4f, 1e-3);
    EXPECT_EQ(Renderer.GetPixel(35, 15), ZE::FSoftwareRenderer::BackgroundColor);
}

// A texture with a red left half and a blue right half, to see which way a surface maps it.
UTextureRenderTarget2D* MakeSplitTarget()
{
    UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>(GetTransientPackage());
    // Clamping keeps the outer edges pure: with wrapping, a filtered sample near the left edge
    // could mix in blue from the right.
    Target->AddressX = TA_Clamp;
    Target->AddressY = TA_Clamp;
    Target->InitAutoFormat(2, 1);
    Target->ZE_WritePixel(0, 0, FLinearColor(1.f, 0.f, 0.f, 1.f));
    Target->ZE_WritePixel(1, 0, FLinearColor(0.f, 0.f, 1.f, 1.f));
    return Target;
}

// Names the parameters that the renderer takes the surface's colour and texture from. Only the
// tint gets a value here. The texture parameter stays unset, so a caller that wants a texture sets
// it on a material instance under the same name, "Capture".
UMaterial* MakeSurfaceMaterial(const FLinearColor& Tint)
{
    UMaterial* Material = NewObject<UMaterial>(GetTransientPackage());
    Material->SurfaceColorParameter = FName(TEXT("Tint"));
    Material->SurfaceTextureParameter = FName(TEXT("Capture"));
    Material->VectorParameters.Add(FName(TEXT("Tint")), Tint);
    return Material;
}

TEST_F(SoftwareRenderer, MaterialsShadeWithTheirSurfaceParameters)
{
    // A plane below the camera looking straight down: +X is up on screen, +Y to the right.
    AActor* Floor = SpawnActorAt(FVector::ZeroVector);
    UStaticMeshComponent* Plane = AddComponent<UStaticMeshComponent>(Floor, TEXT("Plane"));
    Plane->SetStaticMesh(MakeMesh(ZE::EMeshShape::Plane, FVector(400.0, 400.0, 0.0), FLinearColor::White));
    FMinimalViewInfo Down;
    Down.Location = FVector(0.0, 0.0, 300.0);
    Down.Rotation = FRotator(-90.0, 0.0, 0.0);
    Down.FOV = 90.f;
    // Each call draws into a new renderer, so no colour or depth from an earlier material is left
    // when the next one is checked.
    auto Render = [&]()
    {
        ZE::FSoftwareRenderer Renderer(FIntPoint(Width, Height));
        Renderer.DrawScene(*World, Down);
        return Renderer;
    };

    UMaterial* Green = MakeSurfaceMaterial(FLinearColor(0.f, 1.f, 0.f, 1.f));
    Plane->SetMaterial(0, Green);
    const FLinearColor FromParent = Render().GetPixel(Width / 2, Height / 2);
    EXPECT_GT(FromParent.G, 0.2f);
    EXPECT_NEAR(FromParent.R, 0.f, 1e-4);

    UMaterialInstanceDynamic* Instance = UMaterialInstanceDynamic::Create(Green, Plane);
    // The parent's tint has no red, so red in the next picture can only come from this override.
    Instance->SetVectorParameterValue(FName(TEXT("Tint")), FLinearColor(1.f, 1.f, 0.f, 1.f));
    Plane->SetMaterial(0, Instance);
    const FLinearColor Overridden = Render().GetPixel(Width / 2, Height / 2);
    EXPECT_GT(Overridden.R, 0.2f) << "an instance's colour parameter tints the surface";

    // The yellow tint has no blue in it and would hide the texture's blue half, so the tint goes
    // back to white before the texture is checked.
    Instance->SetVectorParameterValue(FName(TEXT("Tint")), FLinearColor::White);
    Instance->SetTextureParameterValue(FName(TEXT("Capture")), MakeSplitTarget());
    const ZE::FSoftwareRenderer Textured = Render();
    // u runs along the plane's X (up on screen): the bottom half of the plane is red, the top blue.
    const FLinearColor Bottom = Textured.GetPixel(Width / 2, Height / 2 + 20);
    // With a FOV of 90 and a width of 160 the focal length is 80 pixels. From a height of 300, 20
    // pixels are 75 units on the floor, so the two samples have u of about 0.5 - 75 / 400 = 0.31
    // and 0.69, well inside the red and blue halves.
    const FLinearColor Top = Textured.GetPixel(Width / 2, Height / 2 - 20);
    EXPECT_GT(Bottom.R, Bottom.B);
    EXPECT_GT(Top.B, Top.R);
}

TEST_F(SoftwareRenderer, PostProcessGradesTheView)
{
    BuildScene();
    // Runs clear, scene and grade in that order, since the grade works on pixels already drawn.
    // The grey of 0.5 gives the vignette check a known value where no mesh is drawn.
    auto Graded = [&](const FPostProcessSettings& Settings, float Weight)
    {
        FMinimalViewInfo Graded = View();
        Graded.PostProcessSettings = Settings;
        Graded.PostProcessBlendWeight = Weight;
        ZE::FSoftwareRenderer Renderer(FIntPoint(Width, Height));
        Renderer.Clear(FLinearColor(0.5f, 0.5f, 0.5f, 1.f));
        Renderer.DrawScene(*World, Graded);
        Renderer.ApplyPostProcess(Graded);
        return Renderer;
    };
    const FLinearColor Plain = Graded(FPostProcessSettings(), 1.f).GetPixel(58, 62);

    FPostProcessSettings Grey;
    Grey.bOverride_ColorSaturation = true;
    // A setting counts only with its bOverride flag on. Zero saturation in all three channels
    // leaves just brightness, so red, green and blue must come out equal.
    Grey.ColorSaturation = FVector4(0.0, 0.0, 0.0, 1.0);
    const FLinearColor Desaturated = Graded(Grey, 1.f).GetPixel(58, 62);
    EXPECT_NEAR(Desaturated.R, Desaturated.B, 1e-4);
    EXPECT_NEAR(Desaturated.G, Desaturated.B, 1e-4);
    EXPECT_EQ(Graded(Grey, 0.f).GetPixel(58, 62), Plain) << "no weight, no grade";

    FPostProcessSettings Vignette;
    Vignette.bOverride_VignetteIntensity = true;
    Vignette.VignetteIntensity = 1.f;
    const ZE::FSoftwareRenderer Framed = Graded(Vignette, 1.f);
    // The corner pixel's centre is about 99 of the 100 pixels of the half diagonal away from the
    // middle, which leaves almost no light: 0.5 * (1 - 0.99 * 0.99) is about 0.01.
    EXPECT_LT(Framed.GetPixel(0, 0).R, 0.05f);
    // Top middle: 57.5 px from the centre, 0.575 of the half diagonal.
    EXPECT_NEAR(Framed.GetPixel(Width / 2, 2).R, 0.5f * (1.f - 0.575f * 0.575f), 0.005f) << "darkening grows with the squared distance";
}

TEST_F(SoftwareRenderer, ABrushShowsItsMaterialsRenderTarget)
{
    UMaterialInstanceDynamic* Portrait = UMaterialInstanceDynamic::Create(MakeSurfaceMaterial(FLinearColor::White), GetTransientPackage());
    Portrait->SetTextureParameterValue(FName(TEXT("Capture")), MakeSplitTarget());
    UWidgetTree* Tree = NewObject<UWidgetTree>(GetTransientPackage());
    UCanvasPanel* Canvas = Tree->ConstructWidget<UCanvasPanel>(UCanvasPanel::StaticClass());
    UImage* Image = Tree->ConstructWidget<UImage>(UImage::StaticClass());
    Image->SetBrushFromMaterial(Portrait);
    Canvas->AddChildToCanvas(Image)->SetOffsets(FMargin(10.f, 10.f, 40.f, 20.f));
    FSlateWindowElementList Elements;
    ZE::FUITestHooks::PaintWidget(Canvas, FVector2D(Width, Height), Elements);

    ZE::FSoftwareRenderer Renderer(FIntPoint(Width, Height));
    Renderer.DrawElements(Elements);
    // The image spans X 10 to 50. Pixel 15 has u = 5.5 / 40, about 0.14, and pixel 45 has about
    // 0.89. Both lie outside the texel centres at 0.25 and 0.75, so with clamping each is one pure
    // colour and can be compared exactly.
    EXPECT_EQ(Renderer.GetPixel(15, 15), FLinearColor(1.f, 0.f, 0.f, 1.f));
    EXPECT_EQ(Renderer.GetPixel(45, 15), FLinearColor(0.f, 0.f, 1.f, 1.f));
}

TEST_F(SoftwareRenderer, TextDrawsTheFontsGlyphsInTheMetricsCells)
{
    const FString FontFile = FPaths::Combine(FString(ZIMBLE_SOURCE_DIR), TEXT("Content/00-Zimble/03-Assets/UI/Fonts/Px_IBM_VGA8.ttf"));
    struct FCase
    {
        // bHollow tells whether the middle of an 'O' stays empty. A real glyph leaves it open,
        // while the block drawn for a font without a file fills it.
        const char* Name;
        FSlateFontInfo Font;
        bool bHollow;
    };
    FSlateFontInfo Outlined(MakeShared<FCompositeFont>(FName(TEXT("Regular")), FontFile), 16.f);
    Outlined.OutlineSettings = FFontOutlineSettings(2, FLinearColor(1.f, 0.f, 0.f, 1.f));
    const FCase Cases[] = {
        {"shipped font", FSlateFontInfo(MakeShared<FCompositeFont>(FName(TEXT("Regular")), FontFile), 16.f), true},
        {"outlined", Outlined, true},
        // A family without a file still shows where its text is: a block per character.
        {"no font file", FSlateFontInfo(MakeShared<FCompositeFont>(FName(TEXT("Regular")), FString(TEXT("/nowhere/font.ttf"))), 16.f),
         false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FSlateWindowElementList Elements;
        FSlateDrawElement::MakeText(Elements, 0, FPaintGeometry(FVector2D(20.0, 20.0), FVector2D(100.0, 40.0), 1.f), FString(TEXT("OO")),
                                    Case.Font, ESlateDrawEffect::None, FLinearColor::White);
        ZE::FSoftwareRenderer Renderer(FIntPoint(Width, Height));
        Renderer.Clear(FLinearColor::Black);
        Renderer.DrawElements(Elements);
        // Each 'O' sits in a cell 9.6 wide and 19.2 high (after the outline's inset), its ring around an empty middle.
        const double Inset = Case.Font.OutlineSettings.OutlineSize;
        int32 White = 0, Red = 0;
        for (int32 Y = 20; Y < 60; ++Y)
        {
            for (int32 X = 20; X < 60; ++X)
            {
                const FLinearColor C = Renderer.GetPixel(X, Y);
                // White counts the glyph's fill and Red the outline. The two tests cannot both
                // hold for a pixel, as one needs green above 0.9 and the other below 0.1.
                White += C.R > 0.9f && C.G > 0.9f ? 1 : 0;
                Red += C.R > 0.9f && C.G < 0.1f ? 1 : 0;
            }
        }
        EXPECT_GT(White, 20);
        EXPECT_EQ(Red > 0, Case.Font.OutlineSettings.OutlineSize > 0);
        for (int32 Cell = 0; Cell < 2; ++Cell)
        {
            // Half a cell is 4.8 wide and 9.6 high. Without an outline the middles are at X 24 and
            // 34 and Y 29; an outline of 2 moves them to 26, 36 and 31.
            const int32 MiddleX = int32(20.0 + Inset + 9.6 * Cell + 4.8);
            const int32 MiddleY = int32(20.0 + Inset + 9.6);
            EXPECT_EQ(Renderer.GetPixel(MiddleX, MiddleY).G < 0.1f, Case.bHollow) << "cell " << Cell;
        }
        // Two cells are 19.2 wide, so this looks 3 pixels past their end: X 42 without an outline,
        // 44 with one. A glyph that advanced too far would show here.
        EXPECT_EQ(Renderer.GetPixel(int32(20.0 + Inset + 19.2 + 3.0), int32(20.0 + Inset + 9.6)), FLinearColor::Black)
            << "nothing past the second cell";
    }
}

TEST_F(SoftwareRenderer, TrianglesSharingAnEdgeBlendEachPixelOnce)
{
    // Two half-transparent triangles of one quad, with corners on pixel edges and off them: a
    // pixel blended twice would come out brighter than the rest.
    struct FCase
    {
        FVector2D Min, Max;
        // Pixel centres inside; one on the right or bottom edge belongs to the next quad.
        int32 Covered;
    };
    // In the second case the columns with centres 10.5 to 48.5 are inside, 39 of them, as 49.5
    // lies on the right edge. The rows run from 10.5 to 39.5, 30 of them, as 9.5 is above the top
    // and 40.5 lies on the bottom edge.
    const FCase Cases[] = {{FVector2D(10.0, 10.0), FVector2D(50.0, 40.0), 40 * 30}, {FVector2D(10.3, 9.7), FVector2D(49.5, 40.5), 39 * 30}};
    for (const FCase& Case : Cases)
    {
        FSlateWindowElementList Elements;
        TArray<FSlateVertex> Vertices;
        const FVector2D Corners[4] = {Case.Min, FVector2D(Case.Max.X, Case.Min.Y), Case.Max, FVector2D(Case.Min.X, Case.Max.Y)};
        for (const FVector2D& Corner : Corners)
        {
            FSlateVertex Vertex;
            Vertex.Position = FVector2f(float(Corner.X), float(Corner.Y));
            Vertex.Color = FColor(255, 255, 255, 128);
            Vertices.Add(Vertex);
        }
        // Both triangles use corners 0 and 2, so the quad's diagonal is their shared edge.
        const TArray<SlateIndex> Indices = {0, 1, 2, 0, 2, 3};
        FSlateDrawElement::MakeCustomVerts(Elements, 0, FSlateResourceHandle(), Vertices, Indices, nullptr, 0, 0);
        ZE::FSoftwareRenderer Renderer(FIntPoint(Width, Height));
        Renderer.Clear(FLinearColor::Black);
        Renderer.DrawElements(Elements);
        int32 Lit = 0;
        for (int32 Y = 0; Y < Height; ++Y)
        {
            for (int32 X = 0; X < Width; ++X)
            {
                const float R = Renderer.GetPixel(X, Y).R;
                // White at alpha 128 over black gives 128 / 255, about 0.50. Blended twice, a
                // pixel would reach about 0.75, and one missed by both triangles would stay 0 and
                // show up in the count below.
                EXPECT_TRUE(R == 0.f || std::abs(R - 128.f / 255.f) < 0.01f) << X << "," << Y << " = " << R;
                Lit += R > 0.f ? 1 : 0;
            }
        }
        EXPECT_EQ(Lit, Case.Covered);
    }
}

// With rendering on, a capture draws what it shows into its target.
class SceneCapturePixels : public FRenderWorldTest
{
protected:
    void ConfigureEngine(ZE::FEngineFixtureOptions& Options) override { Options.bRendering = true; }

    void SetUp() override
    {
        // The base SetUp must run first, as it creates the World that the actor is spawned into.
        FRenderWorldTest::SetUp();
        // The capture looks down +X at a red box; a blue box sits beside it, off the show-only list.
        AActor* Rig = SpawnActorAt(FVector(0.0, 0.0, -40000.0));
        Hero = AddComponent<UStaticMeshComponent>(Rig, TEXT("PreviewHero"));
        Hero->SetStaticMesh(MakeMesh(ZE::EMeshShape::Box, FVector(100.0), FLinearColor(1.f, 0.f, 0.f)));
        Hero->SetVisibleInSceneCaptureOnly(true);
        Hero->SetRelativeLocation(FVector(400.0, 0.0, 0.0));
        UStaticMeshComponent* Other = AddComponent<UStaticMeshComponent>(Rig, TEXT("Other"));
        Other->SetStaticMesh(MakeMesh(ZE::EMeshShape::Box, FVector(100.0), FLinearColor(0.f, 0.f, 1.f)));
        Other->SetRelativeLocation(FVector(400.0, 120.0, 0.0));
        Capture = AddComponent<USceneCaptureComponent2D>(Rig, TEXT("Capture"));
        // With both automatic captures off, the target changes only when a test calls CaptureScene
        // itself.
        Capture->bCaptureEveryFrame = false;
        Capture->bCaptureOnMovement = false;
        Capture->FOVAngle = 60.f;
        Capture->PrimitiveRenderMode = ESceneCapturePrimitiveRenderMode::PRM_UseShowOnlyList;
        Capture->ShowOnlyComponent(Hero);
        Target = NewObject<UTextureRenderTarget2D>(GetTransientPackage());
        Target->ClearColor = FLinearColor(0.f, 0.f, 0.f, 1.f);
        Target->InitAutoFormat(64, 64);
        Capture->TextureTarget = Target;
    }

    UStaticMeshComponent* Hero = nullptr;
    USceneCaptureComponent2D* Capture = nullptr;
    UTextureRenderTarget2D* Target = nullptr;
};

TEST_F(SceneCapturePixels, ACaptureDrawsItsShownPrimitivesIntoTheTarget)
{
    Capture->CaptureScene();
    const FLinearColor Centre = Target->ZE_ReadPixel(32, 32);
    EXPECT_GT(Centre.R, 0.2f);
    EXPECT_FLOAT_EQ(Centre.A, 1.f);
    // The blue box would land right of centre; off the list, it leaves the clear colour.
    const FLinearColor Right = Target->ZE_ReadPixel(60, 32);
    EXPECT_FLOAT_EQ(Right.B, 0.f);
    EXPECT_FLOAT_EQ(Right.A, 1.f) << "an empty pixel keeps the clear colour's alpha";

    // Wipes the red of the first capture, as otherwise the last check could not tell an old
    // picture from a new one. The rendering flag is global to the app, so it is set back before
    // the check.
    Target->ZE_Clear(FLinearColor(0.f, 0.f, 0.f, 1.f));
    ZE::FAppHooks::SetCanEverRender(false);
    Capture->CaptureScene();
    ZE::FAppHooks::SetCanEverRender(true);
    EXPECT_FLOAT_EQ(Target->ZE_ReadPixel(32, 32).R, 0.f) << "without rendering a capture is only recorded";
}

class SoftwareRendererScreenshots : public FRenderWorldTest
{
protected:
    void ConfigureEngine(ZE::FEngineFixtureOptions& Options) override
    {
        Options.bRendering = true;
        // The viewport takes its size from the command line, and the PNG files are expected to
        // have the same 96 x 54.
        Options.CommandLine = TEXT("-ResX=96 -ResY=54");
    }
};

TEST_F(SoftwareRendererScreenshots, ARequestWritesAPngOfTheViewportSize)
{
    // The last argument asks for a numbered name. "Menu.png" and "Menu" share one series, 00000
    // and then 00001, and the missing extension is added. With false, "Plain.png" keeps its name.
    // Each request gets a frame of its own before the next is made.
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

// Uses no fixture class, because the command line has to be in the options before the engine is
// built, and each case has a different one.
TEST(SoftwareRendererSchedule, TimedShotsThroughTheLoopWriteFiles)
{
    struct FCase
    {
        const TCHAR* CommandLine;
        int32 Frames;
        int32 ExpectedFiles;
    };
    // The counts depend on how much time the frames cover: 30 frames must pass 0.4 s but not 0.6 s
    // for two shots at every 0.2 s, and 12 frames must pass 0.1 s but not 0.4 s. The times need
    // not be in order, and an entry that is not a number, such as "soon", is dropped without
    // losing the others.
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
        // Rendering starts off in each case, so it may be on afterwards only where a schedule was
        // given. The last case has none and must leave it off.
        EXPECT_EQ(FApp::CanEverRender(), Case.ExpectedFiles > 0);
        for (const FString& Path : Written)
        {
            ZE::FPngImage Image;
            EXPECT_TRUE(ZE::FPngFile::Read(Path, Image)) << ZE::ToUtf8(Path);
            EXPECT_EQ(Image.Width, 64);
        }
        // Ends this case's engine before the next pass builds another with its own command line.
        Engine.Teardown();
    }
}
} // namespace
