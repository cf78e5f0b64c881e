/*
 * Checks a render target that is filled on the CPU by simple rules taken from a material: a shape,
 * a value source and a blend. A draw needs a pass: Begin hands out the canvas and its size, draws
 * go through the canvas, and End closes the pass. The target keeps a record of each draw and pass,
 * with the parameters as they were at the time of the draw, and its texels can be read back. The
 * tests cover those records and their limit, which texels a shape covers, where values come from,
 * and how formats store them.
 */
#include "GameFramework/EngineLoop.h"
#include "Render/Canvas.h"
#include "Render/KismetRenderingLibrary.h"
#include "Render/Material.h"
#include "Render/MaterialInstanceDynamic.h"
#include "Render/TextureRenderTarget2D.h"

#include <gtest/gtest.h>

namespace
{
// Builds a material whose canvas fill follows the given rule. Constant goes into all four
// channels, so it reads the same in whichever channels the target's format keeps. Parameter
// matters only when Value is ScalarParameter.
UMaterial* MakeFillMaterial(ZE::ECanvasFillShape Shape, ZE::ECanvasFillValue Value, ZE::ECanvasFillBlend Blend, float Constant = 1.f,
                            const TCHAR* Parameter = TEXT("StampTime"))
{
    UMaterial* Material = NewObject<UMaterial>();
    Material->CanvasFill.Shape = Shape;
    Material->CanvasFill.Value = Value;
    Material->CanvasFill.Blend = Blend;
    Material->CanvasFill.FillColor = FLinearColor(Constant, Constant, Constant, Constant);
    Material->CanvasFill.Parameter = Parameter;
    return Material;
}

// One Begin/End pass with one draw of Material at Position/Size.
void DrawOnce(UTextureRenderTarget2D* Target, UMaterialInterface* Material, FVector2D Position, FVector2D Size)
{
    UCanvas* Canvas = nullptr;
    FVector2D CanvasSize;
    FDrawToRenderTargetContext Context;
    UKismetRenderingLibrary::BeginDrawCanvasToRenderTarget(nullptr, Target, Canvas, CanvasSize, Context);
    // A failed ASSERT returns from this helper only, which is why it must return void. The calling
    // test carries on and has to check results itself.
    ASSERT_NE(Canvas, nullptr);
    Canvas->K2_DrawMaterial(Material, Position, Size, FVector2D::ZeroVector);
    UKismetRenderingLibrary::EndDrawCanvasToRenderTarget(nullptr, Context);
}

TEST(RenderTarget, CanvasDrawsAreRecordedWithTheParametersOfTheirMoment)
{
    // The clear value is far below any stamp time, so with the Max blend the first stamp always
    // wins. It also marks the texels that were never covered.
    UTextureRenderTarget2D* Target =
        UKismetRenderingLibrary::CreateRenderTarget2D(nullptr, 16, 16, RTF_R32f, FLinearColor(-100000.f, 0.f, 0.f, 1.f));
    UMaterialInstanceDynamic* Stamp = UMaterialInstanceDynamic::Create(
        MakeFillMaterial(ZE::ECanvasFillShape::Disc, ZE::ECanvasFillValue::ScalarParameter, ZE::ECanvasFillBlend::Max), nullptr);

    Stamp->SetScalarParameterValue(TEXT("StampTime"), 1.f);
    UCanvas* Canvas = nullptr;
    FVector2D Size;
    FDrawToRenderTargetContext Context;
    UKismetRenderingLibrary::BeginDrawCanvasToRenderTarget(nullptr, Target, Canvas, Size, Context);
    EXPECT_EQ(Size, FVector2D(16.0, 16.0));
    // The pivot matters only for a rotated draw. With rotation 0 the disc still fills the square
    // from (0, 0) to (4, 4), which the read at (1, 1) relies on.
    Canvas->K2_DrawMaterial(Stamp, FVector2D(0.0, 0.0), FVector2D(4.0, 4.0), FVector2D::ZeroVector, FVector2D::UnitVector, 0.f,
                            FVector2D(0.5, 0.5));
    Canvas->K2_DrawMaterial(Stamp, FVector2D(8.0, 8.0), FVector2D(4.0, 4.0), FVector2D::ZeroVector);
    UKismetRenderingLibrary::EndDrawCanvasToRenderTarget(nullptr, Context);
    // The parameter changes after the first pass has ended. The first records must still say 1, so
    // each draw has to copy the values and not look them up later through the material.
    Stamp->SetScalarParameterValue(TEXT("StampTime"), 2.f);
    DrawOnce(Target, Stamp, FVector2D(8.0, 0.0), FVector2D(2.0, 2.0));
    // Outside a pass the canvas has no target and the draw is dropped.
    Canvas->K2_DrawMaterial(Stamp, FVector2D::ZeroVector, FVector2D(16.0, 16.0), FVector2D::ZeroVector);

    const TArray<ZE::FCanvasDrawRecord>& Draws = Target->ZE_GetDraws();
    // Four draws were issued, but the last came after End and left no record.
    ASSERT_EQ(Draws.Num(), 3);
    EXPECT_EQ(Draws[0].Material.Get(), Stamp);
    EXPECT_FLOAT_EQ(Draws[0].ScalarParameters.FindRef(TEXT("StampTime")), 1.f);
    EXPECT_FLOAT_EQ(Draws[2].ScalarParameters.FindRef(TEXT("StampTime")), 2.f);
    EXPECT_EQ(Draws[1].ScreenPosition, FVector2D(8.0, 8.0));
    EXPECT_EQ(Draws[1].ScreenSize, FVector2D(4.0, 4.0));
    EXPECT_GT(Draws[0].TexelsWritten, 0);
    ASSERT_EQ(Target->ZE_GetPasses().Num(), 2);
    EXPECT_EQ(Target->ZE_GetPasses()[0].NumDraws, 2);
    EXPECT_EQ(Target->ZE_GetPasses()[1].NumDraws, 1);
    // Nothing in this test steps the engine, so both passes fall in the current frame.
    EXPECT_EQ(Target->ZE_CountPassesInFrame(GFrameCounter), 2);

    // The stamp wrote its time where it covered and left the clear value elsewhere.
    EXPECT_FLOAT_EQ(Target->ZE_ReadPixel(1, 1).R, 1.f);
    // The disc at (8, 0) with size 2 has its centre at (9, 1) and radius 1. The centre of texel
    // (8, 0) is about 0.71 away, so it is covered.
    EXPECT_FLOAT_EQ(Target->ZE_ReadPixel(8, 0).R, 2.f);
    EXPECT_FLOAT_EQ(Target->ZE_ReadPixel(15, 15).R, -100000.f);

    // A null target must overwrite both outputs. Canvas and Size still hold values from the first
    // pass, so leaving them alone would fail these checks.
    UKismetRenderingLibrary::BeginDrawCanvasToRenderTarget(nullptr, nullptr, Canvas, Size, Context);
    EXPECT_EQ(Canvas, nullptr);
    EXPECT_EQ(Size, FVector2D::ZeroVector);
}

TEST(RenderTarget, ALongRunKeepsTheNewestDrawsWithOnlyTheirOwnParameters)
{
    // This has to match the recorder's own limit, since the counts below are derived from it.
    constexpr int32 MaxKept = 4096;
    UTextureRenderTarget2D* Target = UKismetRenderingLibrary::CreateRenderTarget2D(nullptr, 16, 16, RTF_R32f);
    UMaterial* Fill = MakeFillMaterial(ZE::ECanvasFillShape::Rect, ZE::ECanvasFillValue::ScalarParameter, ZE::ECanvasFillBlend::Max);
    UMaterialInstanceDynamic* Marked = UMaterialInstanceDynamic::Create(Fill, nullptr);
    // Only Marked carries this extra parameter. If it turns up in a record of Plain, it was left
    // over from an earlier record.
    Marked->SetScalarParameterValue(TEXT("Marker"), 7.f);
    UMaterialInstanceDynamic* Plain = UMaterialInstanceDynamic::Create(Fill, nullptr);
    Plain->SetScalarParameterValue(TEXT("StampTime"), -1.f);

    UCanvas* Canvas = nullptr;
    FVector2D Size;
    FDrawToRenderTargetContext Context;
    UKismetRenderingLibrary::BeginDrawCanvasToRenderTarget(nullptr, Target, Canvas, Size, Context);
    for (int32 Draw = 0; Draw < MaxKept; ++Draw)
    {
        // The stamp time equals the draw's index, so the records that survive the trimming can be
        // identified by their value.
        Marked->SetScalarParameterValue(TEXT("StampTime"), float(Draw));
        Canvas->K2_DrawMaterial(Marked, FVector2D::ZeroVector, FVector2D(1.0, 1.0), FVector2D::ZeroVector);
    }
    // Reaching the limit exactly drops nothing; the trimming happens on the draw after it.
    ASSERT_EQ(Target->ZE_GetDraws().Num(), MaxKept);
    // The next draw drops the older half; its record takes over a dropped record's storage.
    Canvas->K2_DrawMaterial(Plain, FVector2D(3.0, 0.0), FVector2D(1.0, 1.0), FVector2D::ZeroVector);
    UKismetRenderingLibrary::EndDrawCanvasToRenderTarget(nullptr, Context);

    const TArray<ZE::FCanvasDrawRecord>& Draws = Target->ZE_GetDraws();
    // The first surviving draw is number 2049, so draws 2049 to 4095 remain, which is 2047
    // records. The new draw brings the list to 2048, half the limit.
    ASSERT_EQ(Draws.Num(), MaxKept / 2);
    // The totals for the target and the pass count draws issued, not records kept, so both reach
    // 4097 despite the trimming.
    EXPECT_EQ(Target->ZE_GetTotalDraws(), MaxKept + 1);
    EXPECT_EQ(Target->ZE_GetPasses()[0].NumDraws, MaxKept + 1);
    EXPECT_FLOAT_EQ(Draws[0].ScalarParameters.FindRef(TEXT("StampTime")), float(MaxKept / 2 + 1));
    EXPECT_FLOAT_EQ(Draws[Draws.Num() - 2].ScalarParameters.FindRef(TEXT("StampTime")), float(MaxKept - 1));
    const ZE::FCanvasDrawRecord& Newest = Draws.Last();
    EXPECT_EQ(Newest.Material.Get(), Plain);
    EXPECT_EQ(Newest.ScreenPosition, FVector2D(3.0, 0.0));
    EXPECT_FLOAT_EQ(Newest.ScalarParameters.FindRef(TEXT("StampTime")), -1.f);
    // Contains is used because FindRef returns 0 for a missing key and could not tell an absent
    // parameter from one set to 0.
    EXPECT_FALSE(Newest.ScalarParameters.Contains(TEXT("Marker")));
}

// A texel is covered when its centre, at index plus 0.5, lies inside the shape. A rect from 1.6 to
// 2.6 holds the centre 2.5 but not 1.5, so it writes one texel; from 1.6 to 2.4 it holds neither
// and writes none. A size of -1 from 3 spans 2 to 3 and so covers texel 2.
TEST(RenderTarget, FillRulesCoverTexelsByTheirCentres)
{
    using ZE::ECanvasFillBlend;
    using ZE::ECanvasFillShape;
    using ZE::ECanvasFillValue;
    struct FTexel
    {
        int32 X;
        int32 Y;
        float Value;
    };
    struct FCase
    {
        const char* Name;
        ECanvasFillShape Shape;
        ECanvasFillBlend Blend;
        float Constant;
        FVector2D Position;
        FVector2D Size;
        // Counts covered texels inside the target, even where the blend leaves the value as it
        // was: the Max case with 3 over 5 still expects 2. The 8 x 8 disc loses three texels at
        // each corner, giving 64 - 12 = 52. The clipped disc is centred on (8, 8), and only three
        // of its texels lie on the target.
        int32 ExpectedWritten;
        TArray<FTexel> Texels;
    };
    // Every case starts from a target filled with 5.
    const FCase Cases[] = {
        {"rect on whole texels",
         ECanvasFillShape::Rect,
         ECanvasFillBlend::Replace,
         1.f,
         {2.0, 2.0},
         {3.0, 3.0},
         9,
         {{2, 2, 1.f}, {4, 4, 1.f}, {5, 4, 5.f}, {1, 2, 5.f}}},
        {"rect between centres",
         ECanvasFillShape::Rect,
         ECanvasFillBlend::Replace,
         1.f,
         {1.6, 0.0},
         {1.0, 1.0},
         1,
         {{1, 0, 5.f}, {2, 0, 1.f}}},
        {"rect too thin for any centre",
         ECanvasFillShape::Rect,
         ECanvasFillBlend::Replace,
         1.f,
         {1.6, 0.0},
         {0.8, 4.0},
         0,
         {{1, 0, 5.f}, {2, 0, 5.f}}},
        {"negative size draws the other way",
         ECanvasFillShape::Rect,
         ECanvasFillBlend::Replace,
         1.f,
         {3.0, 3.0},
         {-1.0, -1.0},
         1,
         {{2, 2, 1.f}, {3, 3, 5.f}}},
        {"disc spares the corners",
         ECanvasFillShape::Disc,
         ECanvasFillBlend::Replace,
         1.f,
         {0.0, 0.0},
         {8.0, 8.0},
         52,
         {{0, 0, 5.f}, {7, 7, 5.f}, {3, 0, 1.f}, {0, 3, 1.f}, {4, 4, 1.f}}},
        {"disc clipped by the edge",
         ECanvasFillShape::Disc,
         ECanvasFillBlend::Replace,
         1.f,
         {6.0, 6.0},
         {4.0, 4.0},
         3,
         {{7, 7, 1.f}, {6, 7, 1.f}, {6, 6, 5.f}}},
        {"max keeps the larger", ECanvasFillShape::Rect, ECanvasFillBlend::Max, 3.f, {0.0, 0.0}, {2.0, 1.0}, 2, {{0, 0, 5.f}, {1, 0, 5.f}}},
        {"max raises the smaller",
         ECanvasFillShape::Rect,
         ECanvasFillBlend::Max,
         7.f,
         {0.0, 0.0},
         {2.0, 1.0},
         2,
         {{0, 0, 7.f}, {1, 0, 7.f}}},
    };
    UTextureRenderTarget2D* Target = UKismetRenderingLibrary::CreateRenderTarget2D(nullptr, 8, 8, RTF_R32f);
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // All cases share one target, so it is refilled with 5 each time. Otherwise texels written
        // by one case would upset the next.
        UKismetRenderingLibrary::ClearRenderTarget2D(nullptr, Target, FLinearColor(5.f, 5.f, 5.f, 1.f));
        DrawOnce(Target, MakeFillMaterial(Case.Shape, ECanvasFillValue::Constant, Case.Blend, Case.Constant), Case.Position, Case.Size);
        // The last record belongs to the draw just made, whatever earlier cases may have left in
        // the list.
        EXPECT_EQ(Target->ZE_GetDraws().Last().TexelsWritten, Case.ExpectedWritten);
        for (const FTexel& Texel : Case.Texels)
        {
            EXPECT_FLOAT_EQ(Target->ZE_ReadPixel(Texel.X, Texel.Y).R, Texel.Value) << "texel " << Texel.X << "," << Texel.Y;
        }
    }
}

TEST(RenderTarget, AParameterRuleWritesTheParameterOrZero)
{
    // Clearing to 9 makes a written 0 distinguishable from a texel that was never touched.
    UTextureRenderTarget2D* Target =
        UKismetRenderingLibrary::CreateRenderTarget2D(nullptr, 4, 4, RTF_RGBA16f, FLinearColor(9.f, 9.f, 9.f, 9.f));
    UMaterial* Base = MakeFillMaterial(ZE::ECanvasFillShape::Rect, ZE::ECanvasFillValue::ScalarParameter, ZE::ECanvasFillBlend::Replace);
    // The default sits on the parent material. The instance has no value of its own at first, so
    // the first draw must fall back to 0.25; once the instance sets 3, that value wins.
    Base->ScalarParameters.Add(TEXT("StampTime"), 0.25f);
    UMaterialInstanceDynamic* Stamp = UMaterialInstanceDynamic::Create(Base, nullptr);

    DrawOnce(Target, Stamp, FVector2D(0.0, 0.0), FVector2D(1.0, 1.0));
    EXPECT_EQ(Target->ZE_ReadPixel(0, 0), FLinearColor(0.25f, 0.25f, 0.25f, 0.25f)) << "the parent's default";
    Stamp->SetScalarParameterValue(TEXT("StampTime"), 3.f);
    DrawOnce(Target, Stamp, FVector2D(1.0, 0.0), FVector2D(1.0, 1.0));
    EXPECT_EQ(Target->ZE_ReadPixel(1, 0), FLinearColor(3.f, 3.f, 3.f, 3.f));

    // No material defines this parameter. The draw still writes its texel, with 0 in all four
    // channels including alpha, and does not fall back to the fill colour of 1.
    UMaterial* Unnamed = MakeFillMaterial(ZE::ECanvasFillShape::Rect, ZE::ECanvasFillValue::ScalarParameter, ZE::ECanvasFillBlend::Replace,
                                          1.f, TEXT("Nobody"));
    DrawOnce(Target, Unnamed, FVector2D(2.0, 0.0), FVector2D(1.0, 1.0));
    EXPECT_EQ(Target->ZE_ReadPixel(2, 0), FLinearColor(0.f, 0.f, 0.f, 0.f));

    // Without a rule a draw is only recorded.
    DrawOnce(Target, NewObject<UMaterial>(), FVector2D(0.0, 0.0), FVector2D(4.0, 4.0));
    EXPECT_EQ(Target->ZE_GetDraws().Last().TexelsWritten, 0);
    // This texel lies inside the last draw but outside the three earlier ones, so 9 shows that a
    // material without a rule writes nothing.
    EXPECT_EQ(Target->ZE_ReadPixel(3, 3), FLinearColor(9.f, 9.f, 9.f, 9.f));
}

TEST(RenderTarget, FormatsDecideChannelsAndPrecision)
{
    // A single-channel target keeps only red. The 4s given for the other channels are lost and
    // must not come back on reading.
    UTextureRenderTarget2D* Stamps =
        UKismetRenderingLibrary::CreateRenderTarget2D(nullptr, 2, 2, RTF_R32f, FLinearColor(-7.f, 4.f, 4.f, 4.f));
    EXPECT_EQ(Stamps->ZE_GetNumChannels(), 1);
    EXPECT_EQ(Stamps->ZE_ReadPixel(1, 1), FLinearColor(-7.f, 0.f, 0.f, 1.f)) << "missing channels read as (0, 0, 1)";
    // Column 2 is past the end of a target two texels wide. Such a read gives alpha 0, unlike a
    // missing alpha channel inside the target, which reads as 1.
    EXPECT_EQ(Stamps->ZE_ReadPixel(2, 0), FLinearColor(0.f, 0.f, 0.f, 0.f)) << "outside the target";

    UTextureRenderTarget2D* Ldr =
        UKismetRenderingLibrary::CreateRenderTarget2D(nullptr, 2, 2, RTF_RGBA8, FLinearColor(0.5f, 2.f, -1.f, 1.f));
    // Eight-bit storage clamps to the range 0 to 1 and rounds to steps of 1/255: 0.5 becomes 127.5
    // and is stored as 128, 2 becomes 1 and -1 becomes 0.
    EXPECT_EQ(UKismetRenderingLibrary::ReadRenderTargetRawPixel(nullptr, Ldr, 0, 0), FLinearColor(128.f / 255.f, 1.f, 0.f, 1.f));

    // Made by hand as game code does: sized and cleared once, then kept unless cleared again.
    UTextureRenderTarget2D* Portrait = NewObject<UTextureRenderTarget2D>();
    // Format and clear colour are set before InitAutoFormat, since that call creates the texels
    // and fills them with the clear colour.
    Portrait->RenderTargetFormat = RTF_RGBA16f;
    Portrait->ClearColor = FLinearColor(0.f, 0.f, 0.f, 1.f);
    Portrait->InitAutoFormat(192, 192);
    EXPECT_EQ(Portrait->ZE_GetNumChannels(), 4);
    EXPECT_EQ(Portrait->ZE_ReadPixel(191, 191), FLinearColor(0.f, 0.f, 0.f, 1.f));
    DrawOnce(Portrait, MakeFillMaterial(ZE::ECanvasFillShape::Rect, ZE::ECanvasFillValue::Constant, ZE::ECanvasFillBlend::Replace),
             FVector2D(0.0, 0.0), FVector2D(1.0, 1.0));
    // Passing false keeps the white texel just drawn, while passing true fills the target with its
    // clear colour again.
    Portrait->UpdateResourceImmediate(false);
    EXPECT_EQ(Portrait->ZE_ReadPixel(0, 0), FLinearColor(1.f, 1.f, 1.f, 1.f));
    Portrait->UpdateResourceImmediate(true);
    EXPECT_EQ(Portrait->ZE_ReadPixel(0, 0), FLinearColor(0.f, 0.f, 0.f, 1.f));

    // A target with a zero dimension is refused with null, so callers that compute a size must
    // check the result.
    EXPECT_EQ(UKismetRenderingLibrary::CreateRenderTarget2D(nullptr, 0, 16), nullptr);
}
} // namespace
