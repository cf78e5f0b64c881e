/*
 * Checks the HUD panel that shows the player's health, shields, coins, kills and portrait. The
 * fixture spawns a player and hands its health and wallet components to the widget; tests write
 * the components' fields directly, and the widget notices a change on its next tick. Tick and
 * TickFor drive the clock, and Paint fills Elements with the panel's single shape element, its
 * texts and its images. The portrait is a scene capture of the hero's mesh that SetupPortrait
 * creates and ReleasePortrait removes. A second fixture turns rendering on to check real pixels.
 */
#include "HUD/HudVitalsWidget.h"
#include "GameFramework/SceneCaptureComponent2D.h"
#include "GameFramework/StaticMeshComponent.h"
#include "GameFramework/World.h"
#include "Player/HealthComponent.h"
#include "Player/WalletComponent.h"
#include "Render/MaterialInstanceDynamic.h"
#include "Render/SoftwareRenderer.h"
#include "Render/StaticMesh.h"
#include "Render/TextureRenderTarget2D.h"
#include "UI/Image.h"
#include "UI/UITestHooks.h"
#include "Zimble/Player/PlayerTestFixture.h"

namespace
{
const FVector2D PanelSize(480.0, 132.0);
constexpr float Frame = 1.f / 60.f;

class HudVitals : public FPlayerTest
{
protected:
    void SetUp() override
    {
        FPlayerTest::SetUp();
        ASSERT_NE(SpawnPlayer(0.0, 0.0), nullptr);
        Health = Player->healthComponent;
        Wallet = Player->walletComponent;
        Vitals = CreateWidget<UHudVitalsWidget>(GetWorld());
        ASSERT_NE(Vitals, nullptr);
        Vitals->healthComponent = Health;
        Vitals->walletComponent = Wallet;
    }

    void SetHealth(float Value, float Maximum = 100.f)
    {
        Health->maxHealth = Maximum;
        Health->health = Value;
    }

    void Tick(float Seconds = Frame) { Vitals->ZE_Tick(FGeometry(), Seconds); }

    void TickFor(float Seconds)
    {
        // The margin absorbs the rounding of the summed frames, which could otherwise add a tick:
        // 0.1 s gives 6 ticks and 1 s gives 60.
        for (float Done = 0.f; Done < Seconds - 1e-5f; Done += Frame)
        {
            Tick();
        }
    }

    // The hero's mesh: a flat red box, so a capture of it reads red.
    void GiveHeroAMesh()
    {
        UStaticMesh* Mesh = NewObject<UStaticMesh>(Player);
        Mesh->Color = FLinearColor(1.f, 0.f, 0.f, 1.f);
        Player->heroMesh->SetStaticMesh(Mesh);
        // The camera's place is worked out from these bounds, so they have to fit the new mesh
        // before the portrait is set up.
        Player->heroMesh->UpdateBounds();
        Vitals->portraitComponent = Player->heroMesh;
    }

    int32 Paint()
    {
        Elements.ZE_Reset();
        return ZE::FUITestHooks::PaintWidget(Vitals, PanelSize, Elements);
    }

    UHealthComponent* Health = nullptr;
    UWalletComponent* Wallet = nullptr;
    UHudVitalsWidget* Vitals = nullptr;
    FSlateWindowElementList Elements;
};

class HudVitalsRendered : public HudVitals
{
protected:
    // The base class sets its options first and rendering is then switched on over them, so that
    // the capture holds real pixels.
    void ConfigureEngine(ZE::FEngineFixtureOptions& Options) override
    {
        HudVitals::ConfigureEngine(Options);
        Options.bRendering = true;
    }
};
} // namespace

TEST_F(HudVitals, AHitShakesAndHoldsTheTrailThenTheTrailFallsToTheFill)
{
    SetHealth(100.f);
    // Settles the widget at full health, so that the next tick sees a drop of 40 and not a first
    // reading.
    Tick();
    SetHealth(60.f);
    Tick();
    EXPECT_TRUE(Vitals->bDamagedThisFrame);
    // The hit sets the shake to 1 and the same tick already takes off 3 per second: 1 - 3 / 60 =
    // 0.95.
    EXPECT_NEAR(Vitals->shake, 1.f - 3.f * Frame, 1e-5f);
    EXPECT_FLOAT_EQ(Vitals->healthFraction, 0.6f);
    Tick();
    EXPECT_FALSE(Vitals->bDamagedThisFrame) << "only the tick that saw the drop";
    // After this, twenty ticks or about 0.33 s have passed since the drop, short of the hold. Six
    // more make 0.43 s, so the trail has fallen for about 0.03 s, roughly 0.02 of the bar. The
    // whole gap of 0.4 takes 0.57 s, well within the last second.
    TickFor(0.3f);
    EXPECT_FLOAT_EQ(Vitals->trailFraction, 1.f) << "held for 0.4 s";
    TickFor(0.1f);
    EXPECT_LT(Vitals->trailFraction, 1.f);
    EXPECT_GT(Vitals->trailFraction, 0.9f) << "falling at 70 % of the bar per second";
    TickFor(1.f);
    EXPECT_FLOAT_EQ(Vitals->trailFraction, 0.6f) << "stops at the fill";
}

TEST_F(HudVitals, TinyChangesNeitherShakeNorFlash)
{
    // From 50, a loss of 0.005 is ignored and one of 0.02 shakes; a gain of 0.9 is ignored and one
    // of 1.1 flashes.
    const struct
    {
        float NewHealth;
        bool bShake;
        bool bFlash;
    } Cases[] = {{49.995f, false, false}, {49.98f, true, false}, {50.9f, false, false}, {51.1f, false, true}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.NewHealth);
        SetHealth(50.f);
        Tick();
        // Going back to 50 is itself a change and may shake or flash, so both are cleared before
        // the step under test. That step is a tick of no length, which finds the change without
        // any decay.
        Vitals->shake = 0.f;
        Vitals->healFlash = 0.f;
        SetHealth(Case.NewHealth);
        Tick(0.f);
        EXPECT_EQ(Vitals->shake > 0.f, Case.bShake);
        EXPECT_EQ(Vitals->healFlash > 0.f, Case.bFlash);
    }
}

// Rounding up shows 1 for 0.3 health, so 0 does not appear while some is left. The maximum rounds
// on its own, 99.5 to 100 and 99.4 to 99, so 99.2 of 99.4 reads 100 / 99.
TEST_F(HudVitals, TheHealthTextRoundsHealthUpAndTheMaximumToNearest)
{
    const struct
    {
        float Value;
        float Maximum;
        const TCHAR* Text;
    } Cases[] = {{0.3f, 100.f, TEXT("1 / 100")}, {50.f, 99.5f, TEXT("50 / 100")}, {99.2f, 99.4f, TEXT("100 / 99")}};
    for (const auto& Case : Cases)
    {
        SetHealth(Case.Value, Case.Maximum);
        Tick();
        Paint();
        EXPECT_EQ(Elements.ZE_FindText(Case.Text).Num(), 1) << ZE::ToUtf8(Case.Text);
    }
}

// The changed segment is the lower of the two counts: 4 to 3 and 3 to 4 both give index 3. It
// flashes if it is below the new maximum; index 0 of no segments and index 4 of four are out of
// range, which the cases mark with -1.
TEST_F(HudVitals, AShieldChangeFlashesTheSegmentThatChangedAndOnlyOneThatExists)
{
    const struct
    {
        const char* Name;
        int32 Max;
        int32 Before;
        int32 After;
        int32 NewMax;
        int32 Flashed;
    } Cases[] = {
        {"losing one of four flashes the lost one", 4, 4, 3, 4, 3},
        {"gaining it back flashes the same one", 4, 3, 4, 4, 3},
        {"the count and the maximum dropping together", 1, 1, 0, 0, -1},
        {"a count above the maximum", 4, 4, 5, 4, -1},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Health->maxShieldSegments = Case.Max;
        Health->shieldSegments = Case.Before;
        Tick();
        ASSERT_EQ(Vitals->segmentFlash.Num(), Case.Max);
        // The settling tick may have lit a segment, so the flashes are cleared; the later tick of
        // no length then leaves a new flash at exactly 1.
        for (float& Flash : Vitals->segmentFlash)
        {
            Flash = 0.f;
        }
        Health->maxShieldSegments = Case.NewMax;
        Health->shieldSegments = Case.After;
        Tick(0.f);
        ASSERT_EQ(Vitals->segmentFlash.Num(), Case.NewMax);
        for (int32 Segment = 0; Segment < Case.NewMax; ++Segment)
        {
            EXPECT_EQ(Vitals->segmentFlash[Segment], Segment == Case.Flashed ? 1.f : 0.f) << Segment;
        }
        EXPECT_EQ(Vitals->lastShieldSegments, Case.After);
    }
}

TEST_F(HudVitals, TheShieldRowSplitsTwoHundredFiftyUnitsAmongItsSegments)
{
    // Gaps of 5 part the segments: 5 * 46 + 4 * 5 = 250, while a single segment has no gap and
    // takes the whole 250.
    for (const auto& [Segments, Width] : {std::pair(1, 250.f), std::pair(5, 46.f)})
    {
        SCOPED_TRACE(Segments);
        Health->maxShieldSegments = Segments;
        Health->shieldSegments = 0;
        Tick();
        Paint();
        // Each empty slot is a band whose y74 edge ends at x + w: the slots' right ends, left to right.
        TArray<float> Ends;
        const TArray<const FSlateDrawElement*> Shapes = Elements.ZE_Find(nullptr, EElementType::ET_CustomVerts);
        ASSERT_EQ(Shapes.Num(), 1) << "the whole panel is one element";
        const FColor Slot = FLinearColor(0.03f, 0.10f, 0.16f, 0.88f).ToFColor(true);
        for (const FSlateVertex& Vertex : Shapes[0]->Vertices)
        {
            if (Vertex.Color == Slot && Vertex.Position.Y == 74.f)
            {
                Ends.AddUnique(Vertex.Position.X);
            }
        }
        ASSERT_EQ(Ends.Num(), 2 * Segments);
        // The y 74 edge starts 3.6 to the right of the slot's own x, so the first of five slots
        // runs from 153.6 to 196 there. Its right end is 150 plus the width.
        EXPECT_NEAR(Ends[1] - (150.f + 3.6f), Width - 3.6f, 1e-3f);
        EXPECT_NEAR(Ends.Last(), 400.f, 1e-3f) << "the last segment ends at 400";
    }
}

TEST_F(HudVitals, TheCoinCounterRunsUpSnapsSmallGapsAndNeverOvershoots)
{
    Wallet->coins = 100;
    Tick();
    EXPECT_GT(Vitals->shownCoins, 0.f);
    EXPECT_LT(Vitals->shownCoins, 50.f) << "not at once";
    // The pop starts at 1 and loses 4 per second, this tick included.
    EXPECT_EQ(Vitals->coinPop, 1.f - 4.f * Frame);
    TickFor(0.6f);
    EXPECT_EQ(Vitals->shownCoins, 100.f) << "within a fraction of a second";

    Vitals->shownCoins = 99.6f;
    Tick();
    EXPECT_EQ(Vitals->shownCoins, 100.f) << "a gap under 0.5 snaps";

    // A long frame: the step would carry the counter past the coins.
    Vitals->shownCoins = 0.f;
    Wallet->coins = 10;
    for (int32 Step = 0; Step < 20; ++Step)
    {
        Tick(0.1f);
        EXPECT_LE(Vitals->shownCoins, 10.f);
    }
    EXPECT_EQ(Vitals->shownCoins, 10.f);
    Wallet->coins = 0;
    for (int32 Step = 0; Step < 20; ++Step)
    {
        Tick(0.25f);
        EXPECT_GE(Vitals->shownCoins, 0.f);
    }
    EXPECT_EQ(Vitals->shownCoins, 0.f);
}

TEST_F(HudVitals, IconsReplaceThePaintedCoinAndSkull)
{
    // Paint returns the top layer, which holds the texts and the icons; the shapes lie one layer
    // below.
    const int32 Top = Paint();
    const int32 PaintedVertices = Elements.ZE_Find(nullptr, EElementType::ET_CustomVerts, Top - 1)[0]->Vertices.Num();
    EXPECT_EQ(Elements.ZE_Find(nullptr, EElementType::ET_Box, Top).Num(), 0);
    EXPECT_EQ(Elements.ZE_Find(nullptr, EElementType::ET_Text, Top).Num(), 3) << "coins, kills, health";

    Vitals->bHasCoinIcon = true;
    Vitals->bHasKillIcon = true;
    // Set by hand with no tick after it, so the pop is still whole and the coin is drawn at 1.35 *
    // 26 = 35.1 units.
    Vitals->coinPop = 1.f;
    Paint();
    const TArray<const FSlateDrawElement*> Boxes = Elements.ZE_Find(nullptr, EElementType::ET_Box, Top);
    ASSERT_EQ(Boxes.Num(), 2);
    EXPECT_EQ(Boxes[0]->GetLocalSize(), FVector2f(26.f * 1.35f, 26.f * 1.35f)) << "the coin pops";
    EXPECT_EQ(Boxes[1]->GetLocalSize(), FVector2f(26.f, 26.f));
    // A coin disc, a skull's head and two eyes (ellipses of 73 vertices) and its jaw (a quad).
    EXPECT_EQ(PaintedVertices - Elements.ZE_Find(nullptr, EElementType::ET_CustomVerts, Top - 1)[0]->Vertices.Num(), 4 * 73 + 4);
}

TEST_F(HudVitals, WithoutAPortraitTheAccentDiscsStandInAndSetUpNeedsAMesh)
{
    Vitals->portraitComponent = Player->heroMesh;
    Player->heroMesh->SetStaticMesh(nullptr);
    Vitals->SetupPortrait();
    EXPECT_EQ(Vitals->portraitCapture, nullptr) << "no mesh, no capture";
    EXPECT_EQ(Vitals->portraitImage->GetVisibility(), ESlateVisibility::Collapsed);
    const int32 Top = Paint();
    const int32 WithDiscs = Elements.ZE_Find(nullptr, EElementType::ET_CustomVerts, Top - 1)[0]->Vertices.Num();

    GiveHeroAMesh();
    Vitals->SetupPortrait();
    ASSERT_NE(Vitals->portraitCapture, nullptr);
    const int32 TopWithPortrait = Paint();
    EXPECT_EQ(Elements.ZE_Find(nullptr, EElementType::ET_Box, TopWithPortrait - 2).Num(), 1) << "the portrait image, under the shapes";
    const TArray<const FSlateDrawElement*> Shapes = Elements.ZE_Find(nullptr, EElementType::ET_CustomVerts, TopWithPortrait - 1);
    ASSERT_EQ(Shapes.Num(), 1);
    EXPECT_EQ(WithDiscs - Shapes[0]->Vertices.Num(), 2 * 73);
}

TEST_F(HudVitals, ThePortraitCapturesTheHeroAloneTwelveTimesASecondUntilReleased)
{
    GiveHeroAMesh();
    Vitals->SetupPortrait();
    USceneCaptureComponent2D* Capture = Vitals->portraitCapture;
    ASSERT_NE(Capture, nullptr);
    EXPECT_EQ(Capture->GetName(), FString(TEXT("HudPortraitCapture")));
    EXPECT_EQ(Capture->GetOwner(), Player);
    EXPECT_EQ(Capture->PrimitiveRenderMode, ESceneCapturePrimitiveRenderMode::PRM_UseShowOnlyList);
    ASSERT_EQ(Capture->ShowOnlyComponents.Num(), 1);
    EXPECT_EQ(Capture->ShowOnlyComponents[0].Get(), Player->heroMesh.Get());
    EXPECT_EQ(Capture->FOVAngle, 28.f);
    // The component's own capture triggers are off, so the count below comes from the widget's
    // ticks, one capture in five of them.
    EXPECT_FALSE(Capture->bCaptureEveryFrame);
    EXPECT_FALSE(Capture->bCaptureOnMovement);
    EXPECT_FALSE(Capture->ShowFlags.Bloom);
    UTextureRenderTarget2D* Target = Vitals->portraitTarget;
    ASSERT_NE(Target, nullptr);
    EXPECT_EQ(Capture->TextureTarget.Get(), Target);
    EXPECT_EQ(Target->SizeX, 192);
    EXPECT_EQ(Target->SizeY, 192);
    EXPECT_EQ(Target->RenderTargetFormat, RTF_RGBA16f);
    EXPECT_EQ(Target->ClearColor, FLinearColor(0.f, 0.f, 0.f, 1.f));
    UMaterialInstanceDynamic* Material = Vitals->portraitMaterial;
    ASSERT_NE(Material, nullptr);
    EXPECT_EQ(Material->K2_GetTextureParameterValue(FName(TEXT("Capture"))), Target);
    EXPECT_EQ(Material->K2_GetVectorParameterValue(FName(TEXT("Accent"))), Vitals->accentColor);
    EXPECT_EQ(Material->K2_GetScalarParameterValue(FName(TEXT("Exposure"))), 1.5f);
    EXPECT_EQ(Vitals->portraitImage->GetBrush().GetResourceObject(), Material);
    EXPECT_EQ(Vitals->portraitImage->GetVisibility(), ESlateVisibility::HitTestInvisible);

    Vitals->SetupPortrait();
    EXPECT_EQ(Vitals->portraitCapture, Capture) << "a second set-up keeps the first capture";

    TickFor(1.f);
    EXPECT_EQ(Capture->ZE_GetCaptureCount(), 12);
    // In front of the hero, turned 20 degrees, looking back at a point above the mesh's centre.
    const FBoxSphereBounds Bounds = Player->heroMesh->Bounds;
    const FVector Target3 = Bounds.Origin + FVector(0.0, 0.0, 0.22 * Bounds.BoxExtent.Z);
    const FVector Offset = Capture->GetComponentLocation() - Target3;
    // Height is taken out before turning by 20 degrees about the up axis, so the dot product below
    // measures the horizontal distance alone.
    const FVector Facing = Player->GetActorForwardVector().GetSafeNormal2D().RotateAngleAxis(20.0, FVector::UpVector);
    // The factor 2.00539 below is 1 / (2 * tan 14), with 14 half of the 28 degree field of view:
    // at that distance the view is just Framed high.
    const double Framed = 1.2 * Bounds.BoxExtent.Z * Player->heroMesh->GetComponentScale().Z;
    EXPECT_NEAR(FVector::DotProduct(FVector(Offset.X, Offset.Y, 0.0), Facing), Framed * 2.00539, 1e-3);
    EXPECT_NEAR(Offset.Z, 0.12 * Framed, 1e-3);
    EXPECT_NEAR(FVector::DotProduct(Capture->GetForwardVector(), -Offset.GetSafeNormal()), 1.0, 1e-6);

    // With the shake cleared, the drop to 50 sets it to 1 and one frame leaves 0.95, which the
    // Hurt parameter follows.
    Vitals->shake = 0.f;
    Health->health = 50.f;
    Tick();
    EXPECT_GT(Material->K2_GetScalarParameterValue(FName(TEXT("Hurt"))), 0.9f) << "the portrait hurts with the shake";

    Vitals->ReleasePortrait();
    EXPECT_EQ(Vitals->portraitCapture, nullptr);
    EXPECT_EQ(Vitals->portraitMaterial, nullptr);
    EXPECT_EQ(Vitals->portraitTarget, nullptr);
    // The local pointer still names the component, which has to be destroyed and not just let go
    // by the widget.
    EXPECT_FALSE(IsValid(Capture));
    EXPECT_EQ(Vitals->portraitImage->GetVisibility(), ESlateVisibility::Collapsed);
}

TEST_F(HudVitals, PaintsOneShapeElementUnderItsTextsAndReturnsTheTextLayer)
{
    Health->maxShieldSegments = 5;
    Health->shieldSegments = 3;
    Tick();
    const int32 Top = Paint();
    EXPECT_EQ(Elements.ZE_Find(nullptr, EElementType::ET_CustomVerts).Num(), 1);
    EXPECT_EQ(Elements.ZE_Find(nullptr, EElementType::ET_CustomVerts, Top - 1).Num(), 1);
    EXPECT_EQ(Elements.ZE_Find(nullptr, EElementType::ET_Text).Num(), Elements.ZE_Find(nullptr, EElementType::ET_Text, Top).Num());
}

TEST_F(HudVitalsRendered, ARenderedFrameShowsTheCaptureInsideThePortraitRing)
{
    GiveHeroAMesh();
    Vitals->SetupPortrait();
    ASSERT_NE(Vitals->portraitCapture, nullptr);
    Tick();
    // The first tick captures at once, without waiting for a twelfth of a second to pass.
    ASSERT_EQ(Vitals->portraitCapture->ZE_GetCaptureCount(), 1);
    Paint();
    ZE::FSoftwareRenderer Renderer(FIntPoint(480, 132));
    // Blue behind the panel tells a portrait that was left out, or drawn clear, from the hero's
    // red.
    Renderer.Clear(FLinearColor(0.f, 0.f, 1.f, 1.f));
    Renderer.DrawElements(Elements);
    const FLinearColor Centre = Renderer.GetPixel(62, 68);
    EXPECT_GT(Centre.R, 0.2f);
    EXPECT_LT(Centre.G, 0.05f);
    EXPECT_LT(Centre.B, 0.05f) << "the hero's red, not the blue behind the panel";
}
