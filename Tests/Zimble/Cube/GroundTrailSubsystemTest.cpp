/*
 * Drives the ground trail service in a test world: covers are registered, stamps are queued by
 * hand or by a walking character, and a tick draws the queue into each cover's map of times. A
 * cover must be registered before anything is stamped, because a queued stamp names its cover by
 * index. Queuing and drawing are checked apart: pendingStamps is read before a tick, the map's
 * pixels, passes and draws after it. The fixture sets no stamp material, so a test that wants
 * pixels calls UseShippedStampMaterial first.
 */
#include "Cube/GroundTrailSubsystem.h"
#include "GameFramework/CapsuleComponent.h"
#include "GameFramework/Character.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/StaticMeshComponent.h"
#include "GameFramework/World.h"
#include "Render/Material.h"
#include "Render/MaterialInstanceDynamic.h"
#include "Render/TextureRenderTarget2D.h"
#include "Testing/EngineTest.h"
#include "UObject/UObjectGlobals.h"

namespace
{
const TCHAR* const StampMaterialPath = TEXT("/Game/00-Zimble/03-Assets/Materials/M_TrailStamp.M_TrailStamp");
const TCHAR* const CoverMaterialPath = TEXT("/Game/00-Zimble/03-Assets/Materials/M_TrailCover.M_TrailCover");
} // namespace

// A Game world with rendering on, the trail service and covers made as actors at a place.
class GroundTrails : public ZE::FEngineTest
{
protected:
    // Called once the constructors are done, so a derived fixture can still change bRendering in
    // its own constructor.
    void ConfigureEngine(ZE::FEngineFixtureOptions& Options) override { Options.bRendering = bRendering; }

    void SetUp() override
    {
        ZE::FEngineTest::SetUp();
        ASSERT_NE(Engine().CreateWorld(), nullptr);
        Trails = GetWorld()->GetSubsystem<UGroundTrailSubsystem>();
        ASSERT_NE(Trails, nullptr);
    }

    // A cover centred at Location; returns its component.
    UStaticMeshComponent* AddCover(FVector Location, float HalfSize = 1000.f, float TrampleRadius = 40.f)
    {
        // The component must be the root before the actor is moved, since an actor's location is
        // that of its root. The cover stands in its place before it is registered.
        AActor* Owner = GetWorld()->SpawnActor<AActor>();
        UStaticMeshComponent* Cover = NewObject<UStaticMeshComponent>(Owner, TEXT("Cover"));
        Owner->SetRootComponent(Cover);
        Cover->RegisterComponent();
        Owner->SetActorLocation(Location);
        UMaterial* Parent = LoadObject<UMaterial>(nullptr, CoverMaterialPath);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_NE(Parent, nullptr);
        Trails->RegisterSurface(Cover, UMaterialInstanceDynamic::Create(Parent, Owner), HalfSize, 6.f, TrampleRadius);
        return Cover;
    }

    void UseShippedStampMaterial()
    {
        UMaterial* Stamp = LoadObject<UMaterial>(nullptr, StampMaterialPath);
        ASSERT_NE(Stamp, nullptr);
        Trails->stampMaterial = UMaterialInstanceDynamic::Create(Stamp, Trails);
    }

    // A character possessed by player 0 whose feet stand at Foot (capsule half height 90).
    ACharacter* AddWalker(FVector Foot)
    {
        // A character's location is the centre of its capsule, so it spawns 90 above the foot,
        // matching the half height set next.
        ACharacter* Walker = GetWorld()->SpawnActor<ACharacter>(Foot + FVector(0, 0, 90), FRotator::ZeroRotator);
        Walker->GetCapsuleComponent()->SetCapsuleHalfHeight(90.f);
        Engine().GetPlayerController()->Possess(Walker);
        return Walker;
    }

    bool bRendering = true;
    UGroundTrailSubsystem* Trails = nullptr;
};

class GroundTrailsWithoutRendering : public GroundTrails
{
protected:
    GroundTrailsWithoutRendering() { bRendering = false; }
};

// A half size of 0.25 goes in to hit the lower bound of 1. The parameters are read back from the
// material to show that the clamped value is the one that reaches it.
TEST_F(GroundTrails, RegisteringSetsTheCoverMaterialAndMakesItsMap)
{
    UStaticMeshComponent* Cover = AddCover(FVector::ZeroVector, 0.25f);
    ASSERT_EQ(Trails->surfaces.Num(), 1);
    // This reference points into the array and is still used after the refused calls below. A call
    // that did add a cover could move the array and leave it dangling.
    const FTrailSurface& Surface = Trails->surfaces[0];
    EXPECT_FLOAT_EQ(Surface.halfSize, 1.f) << "a half size below 1 is 1";
    EXPECT_EQ(Surface.surface.Get(), Cover);
    float Value = 0.f;
    EXPECT_TRUE(Surface.material->GetScalarParameterValue(TEXT("HalfSize"), Value));
    EXPECT_FLOAT_EQ(Value, 1.f);
    EXPECT_TRUE(Surface.material->GetScalarParameterValue(TEXT("RecoverTime"), Value));
    EXPECT_FLOAT_EQ(Value, 6.f);
    UTexture* Bound = nullptr;
    EXPECT_TRUE(Surface.material->GetTextureParameterValue(TEXT("TrailMap"), Bound));
    ASSERT_NE(Surface.target, nullptr);
    EXPECT_EQ(Bound, Surface.target.Get());
    EXPECT_EQ(Surface.target->SizeX, 1024);
    EXPECT_EQ(Surface.target->RenderTargetFormat, RTF_R32f);
    EXPECT_EQ(Surface.target->ZE_ReadPixel(512, 512).R, -100000.f) << "never stamped";

    Trails->RegisterSurface(Cover, nullptr, 100.f, 1.f, 40.f);
    Trails->RegisterSurface(nullptr, Surface.material, 100.f, 1.f, 40.f);
    EXPECT_EQ(Trails->surfaces.Num(), 1) << "nothing without a component or a material";
}

// Height passes from 60 below to 150 above the cover, both ends included. Sideways the edge of the
// disc counts, not its centre: at 1030 the edge lies at 990 and reaches the square of half size
// 1000, at 1050 it lies at 1010 and misses.
TEST_F(GroundTrails, StampsAreQueuedOnlyNearTheCover)
{
    AddCover(FVector(0, 0, 500));
    struct FCase
    {
        const char* Name;
        FVector Point;
        bool bQueued;
    };
    const FCase Cases[] = {
        {"100 above", {0, 0, 600}, true},
        {"150 above, the top of the range", {0, 0, 650}, true},
        {"200 above", {0, 0, 700}, false},
        {"60 below, the bottom of the range", {0, 0, 440}, true},
        {"70 below", {0, 0, 430}, false},
        {"just outside the square, the disc reaching in", {1030, 0, 500}, true},
        {"beyond the radius", {1050, 0, 500}, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Trails->pendingStamps.Reset();
        Trails->Stamp(Case.Point, 40.f);
        EXPECT_EQ(Trails->pendingStamps.Num(), Case.bQueued ? 1 : 0);
    }
    Trails->pendingStamps.Reset();
    // The map spans 2000 units with the cover's centre at 0.5, so u = 0.5 + 500 / 2000 = 0.75, v =
    // 0.5 - 1000 / 2000 = 0 and the radius is 40 / 2000 = 0.02.
    Trails->Stamp(FVector(500, -1000, 500), 40.f);
    ASSERT_EQ(Trails->pendingStamps.Num(), 1);
    EXPECT_EQ(Trails->pendingStamps[0].uv, FVector2D(0.75, 0.0));
    EXPECT_FLOAT_EQ(Trails->pendingStamps[0].radiusUV, 0.02f);
}

// The cases build on one another, as the place and time of the last print carry over, so their
// order matters. 100 units at 14 apiece give 7.1, rounded up to 8 prints; 230 give 16.4, which
// would be 17 but for the cap of 16.
TEST_F(GroundTrails, FootprintsAreSpacedInterpolatedAndRefreshedWhileStanding)
{
    AddCover(FVector::ZeroVector);
    ACharacter* Walker = AddWalker(FVector::ZeroVector);
    // Trample radius 40: a print every 14 units, one print alone from 240 on.
    struct FCase
    {
        const char* Name;
        double MoveX;
        float Now;
        int32 Prints;
    };
    const FCase Cases[] = {
        {"the first print", 0, 0.f, 1},
        {"10 units in 0.1 s", 10, 0.1f, 0},
        {"standing 0.2 s later", 0, 0.2f, 0},
        {"standing 0.3 s after the last print", 0, 0.3f, 1},
        {"100 units: 8 along the way", 100, 0.35f, 8},
        {"300 units: one at the new spot", 300, 0.4f, 1},
        {"230 units: at most 16", 230, 0.45f, 16},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Walker->AddActorWorldOffset(FVector(Case.MoveX, 0, 0));
        Trails->pendingStamps.Reset();
        Trails->UpdatePlayerTrail(Case.Now);
        EXPECT_EQ(Trails->pendingStamps.Num(), Case.Prints);
    }
    // The 230-unit move: evenly spaced, the last under the foot.
    const double FootU = 0.5 + Walker->GetActorLocation().X / 2000.0;
    EXPECT_NEAR(Trails->pendingStamps.Last().uv.X, FootU, 1e-9);
    // The first of the 16 prints lies one sixteenth along the move, so 15 / 16 of the 230 units
    // still separate it from the foot. The walker ends at X = 640, which puts the foot at 0.82 and
    // this print at about 0.712.
    EXPECT_NEAR(Trails->pendingStamps[0].uv.X, FootU - 230.0 / 2000.0 * 15.0 / 16.0, 1e-9);
    EXPECT_FLOAT_EQ(Trails->pendingStamps[0].radiusUV, 0.02f);
}

// The stamps alternate between the two covers on purpose. Opening a canvas per stamp would give
// each map two passes; grouped by cover, each gets one pass with two draws.
TEST_F(GroundTrails, ATickWritesStampTimesIntoTheMapsOpeningEachCanvasOnce)
{
    UseShippedStampMaterial();
    AddCover(FVector::ZeroVector);
    AddCover(FVector(3000, 0, 0));
    Engine().StepGameTime(2.0);
    const float Now = float(GetWorld()->GetTimeSeconds());
    Trails->Stamp(FVector(3000, 0, 0), 40.f);
    Trails->Stamp(FVector(0, 500, 0), 40.f);
    Trails->Stamp(FVector(3000, 300, 0), 40.f);
    Trails->Stamp(FVector(0, -500, 0), 40.f);
    Trails->Tick(0.f);
    EXPECT_TRUE(Trails->pendingStamps.IsEmpty());
    EXPECT_EQ(Trails->GetStampsDrawn(), 4);
    for (const FTrailSurface& Surface : Trails->surfaces)
    {
        EXPECT_EQ(Surface.target->ZE_GetTotalPasses(), 1);
        EXPECT_EQ(Surface.target->ZE_GetTotalDraws(), 2);
        float TrailNow = 0.f;
        Surface.material->GetScalarParameterValue(TEXT("TrailNow"), TrailNow);
        EXPECT_FLOAT_EQ(TrailNow, Now);
    }
    // (0, 500) on the first cover is texel (512, 768); outside the disc stays unstamped.
    const UTextureRenderTarget2D* First = Trails->surfaces[0].target;
    // A pixel holds the time of its stamp. The discs are about 20 texels in radius (0.02 * 1024),
    // so the centre, 256 texels from both, keeps its starting value.
    EXPECT_FLOAT_EQ(First->ZE_ReadPixel(512, 768).R, Now);
    EXPECT_FLOAT_EQ(First->ZE_ReadPixel(512, 256).R, Now);
    EXPECT_FLOAT_EQ(First->ZE_ReadPixel(512, 512).R, -100000.f);
    // 300 units from the second cover's own centre: (0.5 + 300 / 2000) * 1024 = 665.6, which falls
    // in texel 665.
    EXPECT_FLOAT_EQ(Trails->surfaces[1].target->ZE_ReadPixel(512, 665).R, Now);
}

// The queue has to empty even when nothing can be drawn, or it would grow from tick to tick.
TEST_F(GroundTrails, WithoutAStampMaterialTheQueueEmptiesAndNothingIsDrawn)
{
    AddCover(FVector::ZeroVector);
    Trails->Stamp(FVector::ZeroVector, 40.f);
    Trails->Tick(0.f);
    EXPECT_TRUE(Trails->pendingStamps.IsEmpty());
    EXPECT_EQ(Trails->surfaces[0].target->ZE_GetTotalPasses(), 0);
    EXPECT_EQ(Trails->GetStampsDrawn(), 0);
}

// Both covers lie at the origin, so the stamp would reach either one. The dead entry stays in the
// array, which is why the live cover keeps index 1.
TEST_F(GroundTrails, ACoverWhoseComponentIsGoneIsSkipped)
{
    UseShippedStampMaterial();
    UStaticMeshComponent* Gone = AddCover(FVector::ZeroVector);
    AddCover(FVector(0, 0, 0), 2000.f);
    Gone->GetOwner()->Destroy();
    Engine().StepFrame();
    ASSERT_FALSE(Trails->surfaces[0].surface.IsValid());
    Trails->Stamp(FVector::ZeroVector, 40.f);
    ASSERT_EQ(Trails->pendingStamps.Num(), 1);
    EXPECT_EQ(Trails->pendingStamps[0].surfaceIndex, 1);
    Trails->Tick(0.f);
    EXPECT_EQ(Trails->surfaces[0].target->ZE_GetTotalPasses(), 0);
    EXPECT_EQ(Trails->surfaces[1].target->ZE_GetTotalPasses(), 1);
}

// The stamp material and the walker are both present, so the absent map alone accounts for nothing
// being queued or drawn. The cover itself is still registered.
TEST_F(GroundTrailsWithoutRendering, ACoverGetsNoMapAndIsNeverStamped)
{
    UseShippedStampMaterial();
    AddCover(FVector::ZeroVector);
    AddWalker(FVector::ZeroVector);
    ASSERT_EQ(Trails->surfaces.Num(), 1);
    EXPECT_EQ(Trails->surfaces[0].target, nullptr);
    Trails->Stamp(FVector::ZeroVector, 40.f);
    EXPECT_TRUE(Trails->pendingStamps.IsEmpty());
    Engine().StepFrames(3);
    EXPECT_EQ(Trails->GetStampsDrawn(), 0);
}
