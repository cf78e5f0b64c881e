/*
 * Checks the cube minimap widget against a live test world, from the enemies placed in it to the
 * shapes it draws. Place fills enemy slots, GatherMarkers turns the world into the widget's stored
 * markers, pings, hidden dots and view corners, and Paint turns that stored state into the draw
 * elements the tests search. A gather therefore has to come before a paint for new world state to
 * show. Layers are mostly worked out backwards from the number Paint returns, so adding or
 * removing a layer in the widget shifts many expectations at once.
 */
#include "HUD/CubeMinimapWidget.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/PlayerCameraManager.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/World.h"
#include "UI/UITestHooks.h"
#include "Zimble/Enemies/EnemyTestFixture.h"

#include <cmath>
#include <utility>

namespace
{
// Literal coordinates further down derive from this size: 150 is half the width, and 250 is the
// bottom edge from which the band is measured.
const FVector2D MapSize(300.0, 250.0);

// Adds a player controller, a minimap widget and a default enemy type to the enemy fixture. The
// element list lives here so that the pointers found in it can be examined after Paint returns.
class CubeMinimap : public FEnemyTest
{
protected:
    // The base SetUp runs first because the controller is looked up in its world, and the widget
    // in turn needs the controller as its owner. A failed ASSERT here is fatal, so the test body
    // does not run with a null Map.
    void SetUp() override
    {
        FEnemyTest::SetUp();
        Controller = UGameplayStatics::GetPlayerController(GetWorld(), 0);
        ASSERT_NE(Controller, nullptr);
        Map = CreateWidget<UCubeMinimapWidget>(Controller);
        ASSERT_NE(Map, nullptr);
        Kind = MakeType();
    }

    // An enemy past its arrival, so the gather sees it.
    int32 Place(ECubeSide Face, FVector2D Position, uint8 Affixes = 0, UEnemyTypeData* Type = nullptr)
    {
        // A null Type falls back to the fixture's default enemy. EXPECT is used instead of ASSERT
        // because a fatal assertion cannot be used in a function that returns a value; the check
        // below then keeps a negative slot from indexing the arrays.
        const int32 Slot = Spawn(Type ? Type : Kind, Face, Position);
        EXPECT_GE(Slot, 0);
        if (Slot >= 0)
        {
            // Zeroing the timer skips the arrival phase. With time left on it the gather would
            // leave the enemy out and the marker counts would fall short.
            Enemies->appearTimers[Slot] = 0.f;
            Enemies->affixes[Slot] = Affixes;
        }
        return Slot;
    }

    // Counts the markers left by the latest gather. The parameter Kind hides the fixture member of
    // the same name, so the comparison is with a marker kind and not with the enemy type.
    int32 CountMarkers(EMinimapMarkerKind Kind) const
    {
        int32 Count = 0;
        for (const FMinimapMarker& Marker : Map->markers)
        {
            Count += Marker.kind == Kind ? 1 : 0;
        }
        return Count;
    }

    // Paints at the HUD's size; returns the layer the paint gave.
    int32 Paint()
    {
        // Without the reset, elements from an earlier paint in the same test would be counted
        // again.
        Elements.ZE_Reset();
        return ZE::FUITestHooks::PaintWidget(Map, MapSize, Elements);
    }

    // Matches one exact layer, so a shape drawn at the wrong depth fails the test just as a
    // missing one does.
    int32 Count(EElementType Type, int32 Layer) const { return Elements.ZE_Find(nullptr, Type, Layer).Num(); }

    APlayerController* Controller = nullptr;
    UCubeMinimapWidget* Map = nullptr;
    UEnemyTypeData* Kind = nullptr;
    FSlateWindowElementList Elements;
};
} // namespace

TEST(MinimapElite, AnyAffixButTheEnragedFlagMakesAnElite)
{
    // Bits 0 to 6 make an elite and bit 7 alone does not. 0x81 has bit 7 and bit 0 set, so it
    // still counts as an elite: the flag is ignored, it does not cancel the others.
    const struct
    {
        uint8 Affixes;
        bool bElite;
    } Cases[] = {{0, false}, {1 << 0, true}, {1 << 3, true}, {1 << 6, true}, {1 << 7, false}, {0x81, true}, {0xFF, true}};
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(IsEliteAffixes(Case.Affixes), Case.bElite) << int32(Case.Affixes);
    }
}

TEST_F(CubeMinimap, AboveTheBudgetOrdinaryEnemiesAreThinnedAndElitesAlwaysShown)
{
    // The numbers fit a stride of the total divided by 450, rounded up, with elites included in
    // the total. 448 + 2 = 450 gives stride 1 and shows all 448. 449 + 2 = 451 gives stride 2, and
    // half of 449 rounded up is 225. 1000 + 20 = 1020 gives stride 3, and a third of 1000 rounded
    // up is 334. The elite count comes through unthinned in each case.
    const struct
    {
        int32 Ordinary;
        int32 Elites;
        int32 ShownOrdinary;
    } Cases[] = {{448, 2, 448}, {449, 2, 225}, {1000, 20, 334}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Ordinary);
        Enemies->ClearAllEnemies();
        Tick();
        for (int32 Index = 0; Index < Case.Ordinary; ++Index)
        {
            Place(ECubeSide::Top, FVector2D(-3000.0 + Index * 5.0, 100.0));
        }
        for (int32 Index = 0; Index < Case.Elites; ++Index)
        {
            Place(ECubeSide::North, FVector2D(Index * 50.0, 0.0), UEnemySubsystem::AffixTough);
        }
        Map->GatherMarkers();
        EXPECT_EQ(CountMarkers(EMinimapMarkerKind::Enemy), Case.ShownOrdinary);
        EXPECT_EQ(CountMarkers(EMinimapMarkerKind::Elite), Case.Elites);
    }
}

TEST_F(CubeMinimap, OnlyWhatIsNewSinceTheLastGatherPingsAndNeverOnTheFirst)
{
    UEnemyTypeData* Boss = MakeBoss();
    Place(ECubeSide::Top, FVector2D(100.0, 0.0), UEnemySubsystem::AffixFast);
    const int32 FirstBoss = Place(ECubeSide::North, FVector2D(0.0, 0.0), 0, Boss);
    // Bosses are tracked by enemy id, not by slot, so the slot returned by Place has to be
    // converted first.
    Map->bossIds = {Enemies->GetEnemyId(FirstBoss)};
    Map->GatherMarkers();
    EXPECT_TRUE(Map->pings.IsEmpty()) << "the first gather records what exists";
    EXPECT_EQ(CountMarkers(EMinimapMarkerKind::Boss), 1);
    EXPECT_EQ(CountMarkers(EMinimapMarkerKind::Enemy), 0) << "bosses are not ordinary markers";

    Place(ECubeSide::East, FVector2D(200.0, 300.0), UEnemySubsystem::AffixArmoured);
    // The East elite is the one newcomer since the previous gather, so exactly one ping is
    // expected, carrying its face and position. The earlier elite and the first boss were recorded
    // by the first gather and stay silent.
    Map->GatherMarkers();
    ASSERT_EQ(Map->pings.Num(), 1);
    EXPECT_EQ(Map->pings[0].face, ECubeSide::East);
    EXPECT_EQ(Map->pings[0].position, FVector2D(200.0, 300.0));
    EXPECT_EQ(Map->pings[0].color, FLinearColor(1.f, 0.78f, 0.15f, 1.f));
    EXPECT_FLOAT_EQ(Map->pings[0].scale, 1.f);
    Map->GatherMarkers();
    EXPECT_EQ(Map->pings.Num(), 1) << "an elite already known does not ping again";

    const int32 SecondBoss = Place(ECubeSide::Top, FVector2D(0.0, 500.0), 0, Boss);
    Map->bossIds.Add(Enemies->GetEnemyId(SecondBoss));
    // An id that matches no enemy. It must add neither a ping nor a marker, which the counts of
    // two pings and two boss markers below confirm.
    Map->bossIds.Add(987654);
    Map->GatherMarkers();
    ASSERT_EQ(Map->pings.Num(), 2) << "a missing boss id is skipped";
    EXPECT_EQ(Map->pings[1].color, FLinearColor(1.f, 0.25f, 0.25f, 1.f));
    EXPECT_FLOAT_EQ(Map->pings[1].scale, 1.8f);
    EXPECT_EQ(CountMarkers(EMinimapMarkerKind::Boss), 2);
}

TEST_F(CubeMinimap, PingsAreCappedOldestFirstAndFadeOutAtTheirLifetime)
{
    // This empty gather uses up the silent first one. Without it the elite placed at index 0 would
    // be recorded without a ping, and only eight pings would follow instead of nine.
    Map->GatherMarkers();
    for (int32 Index = 0; Index < 9; ++Index)
    {
        Place(ECubeSide::Top, FVector2D(Index * 100.0, 0.0), UEnemySubsystem::AffixTough);
        Map->GatherMarkers();
    }
    ASSERT_EQ(Map->pings.Num(), UCubeMinimapWidget::MaxPings);
    // The elites stand at X = 0, 100, ... 800. Nine pings against the cap drop the one at 0, so
    // the list now starts at 100, which also shows that it is kept oldest first.
    EXPECT_EQ(Map->pings[0].position.X, 100.0) << "the ninth ping pushed out the first";

    // The two ticks add up to 1.301 seconds. The pings survive at 1.29 and are gone after the
    // second tick, so the lifetime lies between those two values.
    Map->ZE_Tick(FGeometry(), 1.29f);
    EXPECT_EQ(Map->pings.Num(), UCubeMinimapWidget::MaxPings);
    Map->ZE_Tick(FGeometry(), 0.011f);
    EXPECT_TRUE(Map->pings.IsEmpty());
}

TEST_F(CubeMinimap, TheHiddenFaceIsCountedThinnedIntoDotsAndHidesItsBoss)
{
    const double Half = Cube->GetHalfSize();
    for (int32 Index = 0; Index < 3; ++Index)
    {
        // Dots are stored as fractions of the half size. Index 2 is placed at (0.5, -0.5) times
        // Half, so its dot must read (0.5, -0.5) whatever the cube's real size.
        Place(ECubeSide::Bottom, FVector2D(Half * 0.5, -Half * 0.25 * Index));
    }
    const int32 Boss = Place(ECubeSide::Bottom, FVector2D(0.0, 0.0), 0, MakeBoss());
    Map->bossIds = {Enemies->GetEnemyId(Boss)};
    Map->GatherMarkers();
    // The boss also stands on the bottom face but is left out of the count, which stays at 3. It
    // is reported through bBossUnderneath instead.
    EXPECT_EQ(Map->hiddenEnemyCount, 3);
    ASSERT_EQ(Map->hiddenDots.Num(), 3);
    EXPECT_EQ(Map->hiddenDots[2], FVector2D(0.5, -0.5));
    EXPECT_TRUE(Map->bBossUnderneath);
    EXPECT_EQ(CountMarkers(EMinimapMarkerKind::Boss), 0) << "a boss underneath has no marker on the cube";
    EXPECT_EQ(CountMarkers(EMinimapMarkerKind::Enemy), 0);

    const int32 Top = Paint();
    // The band takes the last four layers of an idle paint: its background at Band, the outline at
    // Band + 1, the dots at Band + 2, and the texts and boss diamond at Band + 3. Paint returns
    // the next free layer, Band + 4.
    const int32 Band = Top - 4;
    const TArray<const FSlateDrawElement*> Texts = Elements.ZE_Find(nullptr, EElementType::ET_Text, Band + 3);
    ASSERT_EQ(Texts.Num(), 2);
    EXPECT_EQ(Texts[0]->Text, FString(TEXT("Dessous")));
    EXPECT_EQ(Texts[1]->Text, FString(TEXT("x3")));
    EXPECT_FLOAT_EQ(Texts[1]->ZE_GetBounds().Left, 150.f + 59.f) << "beside the boss diamond";
    EXPECT_EQ(Texts[1]->Tint, FLinearColor(1.f, 0.85f, 0.3f, 1.f));
    const TArray<const FSlateDrawElement*> Diamonds = Elements.ZE_Find(nullptr, EElementType::ET_CustomVerts, Band + 3);
    ASSERT_EQ(Diamonds.Num(), 1);
    EXPECT_EQ(Diamonds[0]->Vertices.Num(), 4);
    // Vertex 3 is the diamond's left tip. The centre is at X = 150 + 49 = 199, and the half width
    // is 5 plus a pulse of (sin(0) + 1) * 0.5 = 0.5 at time zero, which gives 193.5. Y is 250 - 22
    // + 9 = 237.
    EXPECT_EQ(Diamonds[0]->Vertices[3].Position, FVector2f(150.f + 49.f - 5.f - (std::sin(0.f) + 1.f) * 0.5f, 250.f - 22.f + 9.f));
    EXPECT_EQ(Count(EElementType::ET_CustomVerts, Band + 2), 1) << "one batch of dots";
    // Each dot contributes six vertices, and the three dots share one element, hence 18.
    EXPECT_EQ(Elements.ZE_Find(nullptr, EElementType::ET_CustomVerts, Band + 2)[0]->Vertices.Num(), 3 * 6);
}

TEST_F(CubeMinimap, HiddenDotsFollowTheStrideAndStopAtTheirCap)
{
    for (int32 Index = 0; Index < 900; ++Index)
    {
        // The first 600 enemies go underneath and the other 300 on top. Together they make 900,
        // which sets stride 2 for both faces even though neither reaches 900 alone.
        Place(Index < 600 ? ECubeSide::Bottom : ECubeSide::Top, FVector2D(Index, 0.0));
    }
    Map->GatherMarkers();
    // The count is taken before thinning, so it stays at 600. Stride 2 leaves 300 candidates for
    // dots, which are then limited to MaxHiddenDots, while the 300 on top become 150 markers.
    EXPECT_EQ(Map->hiddenEnemyCount, 600);
    ASSERT_EQ(Map->hiddenDots.Num(), UCubeMinimapWidget::MaxHiddenDots);
    EXPECT_DOUBLE_EQ(Map->hiddenDots[1].X * Cube->GetHalfSize(), 2.0) << "stride 2: every second enemy";
    EXPECT_EQ(CountMarkers(EMinimapMarkerKind::Enemy), 150);
}

TEST_F(CubeMinimap, TheFootprintIsTheViewDeprojectedOntoTheTopFace)
{
    AddHero(0.0, 0.0);
    Hero->SetActorRotation(FRotator(-90.0, 0.0, 0.0));
    // The hero's new rotation reaches the cached view only when the camera is updated, so each
    // change of rotation is followed by this call before the next gather.
    Controller->PlayerCameraManager->UpdateCamera(0.f);
    const FMinimalViewInfo View = Controller->PlayerCameraManager->GetCameraCacheView();
    ASSERT_LT(View.Rotation.Vector().Z, -0.99) << "looking straight down";
    Map->GatherMarkers();
    ASSERT_TRUE(Map->bViewValid);
    // A 90-degree view over a 16:9 viewport.
    const double Height = View.Location.Z - Cube->GetHalfSize();
    // At 90 degrees the half width of the view equals the camera's height above the face, as
    // tan(45) is 1. Dividing by the half size gives map units. The vertical extent is 1080 / 1920
    // = 0.5625 of that.
    const double Across = Height / Cube->GetHalfSize();
    const double Along = Across * 1080.0 / 1920.0;
    for (int32 Corner = 0; Corner < 4; ++Corner)
    {
        SCOPED_TRACE(Corner);
        // Corners are positions on the face, so the camera's own offset is subtracted to leave the
        // symmetric half extents. Screen up runs along X and screen right along Y.
        const FVector2D Point = Map->viewCorners[Corner] - FVector2D(View.Location.X, View.Location.Y) / Cube->GetHalfSize();
        EXPECT_NEAR(FMath::Abs(Point.X), Along, 1e-4);
        EXPECT_NEAR(FMath::Abs(Point.Y), Across, 1e-4);
    }
    EXPECT_NEAR(Map->viewCorners[0].Y, -Map->viewCorners[1].Y, 1e-4) << "left and right corners mirror";

    Hero->SetActorRotation(FRotator(0.0, 0.0, 0.0));
    Controller->PlayerCameraManager->UpdateCamera(0.f);
    Map->GatherMarkers();
    ASSERT_TRUE(Map->bViewValid);
    // With a level view the rays through the upper corners point above the horizon and never meet
    // the top plane, so the result has to stay finite and end on the face's edge at 1.
    EXPECT_EQ(Map->viewCorners[0].X, 1.0) << "an upward ray is cut far away and clamped to the face";

    ASSERT_TRUE(Cube->RequestEdgeCrossing(FVector2D(1.0, 0.0)));
    Map->GatherMarkers();
    EXPECT_FALSE(Map->bViewValid) << "no footprint while the cube rolls";
}

TEST_F(CubeMinimap, FacesFoldOpenOutwardAroundTheTopAndTheModelProjectsObliquely)
{
    // The far edge of North swings out over the top face's plane and ends 18 degrees above it.
    FVector Far = ACubeWorld::GetFaceNormal(ECubeSide::North) - ACubeWorld::GetFaceNormal(ECubeSide::Top);
    UCubeMinimapWidget::FoldAcrossEdge(ECubeSide::North, ECubeSide::Top, 1.f, Far);
    // A full fold turns the petal by 108 degrees, 18 past flat. With length 2, that puts the edge
    // 2 * cos(18) = 1.902 beyond the hinge and 2 * sin(18) = 0.618 above it, and the hinge itself
    // adds 1 to both.
    EXPECT_NEAR(Far.X, 1.0 + 1.902, 1e-3);
    EXPECT_NEAR(Far.Z, 1.0 + 0.618, 1e-3);
    FVector Flat = ACubeWorld::GetFaceNormal(ECubeSide::North) - ACubeWorld::GetFaceNormal(ECubeSide::Top);
    // Five sixths of 108 degrees is 90, where the petal lies level with the top face.
    UCubeMinimapWidget::FoldAcrossEdge(ECubeSide::North, ECubeSide::Top, 5.f / 6.f, Flat);
    EXPECT_NEAR(Flat.Z, 1.0, 1e-6) << "at 90 degrees the petal lies in the top face's plane";
    for (const auto& [Hinge, Weight] : {std::pair(ECubeSide::South, 1.f), std::pair(ECubeSide::North, 1.f), std::pair(ECubeSide::Top, 0.f)})
    {
        FVector Point(1.0, 0.5, -0.5);
        UCubeMinimapWidget::FoldAcrossEdge(ECubeSide::North, Hinge, Weight, Point);
        EXPECT_EQ(Point, FVector(1.0, 0.5, -0.5)) << "opposite, same face or no weight: unchanged";
    }

    Map->GatherMarkers();
    EXPECT_EQ(Map->MapFacePoint(ECubeSide::Top, FVector2D(0.5, 0.5)), FVector(0.5, 0.5, 1.0)) << "the top face does not fold";

    const FVector2f Size(300.f, 250.f);
    // The scale is the tighter of two fits: 300 / 6 = 50 by width, and (250 - 26) / 5.3 = about
    // 42.26 by height. Height wins here, and the 26 pixels at the bottom are kept out of the
    // cube's area.
    const float Scale = FMath::Min(300.f / 6.f, (250.f - 26.f) / 5.3f);
    float Depth = 0.f;
    const FVector2f Centre = UCubeMinimapWidget::ProjectPoint(FVector::ZeroVector, Size, &Depth);
    EXPECT_EQ(Centre, FVector2f(150.f, (224.f + Scale) * 0.5f));
    EXPECT_EQ(Depth, 0.f);
    const FVector2f Right = UCubeMinimapWidget::ProjectPoint(FVector(0.0, 1.0, 0.0), Size);
    EXPECT_FLOAT_EQ(Right.X - Centre.X, Scale);
    const FVector2f Up = UCubeMinimapWidget::ProjectPoint(FVector(0.0, 0.0, 1.0), Size, &Depth);
    // The factors 0.61566 and 0.78801 are the sine and cosine of a 38 degree tilt. Moving up one
    // unit raises the point on screen by the first and lowers the depth by the second, so a
    // smaller depth means nearer.
    EXPECT_FLOAT_EQ(Centre.Y - Up.Y, 0.61566f * Scale);
    EXPECT_FLOAT_EQ(Depth, -0.78801f) << "up is nearer";
}

TEST_F(CubeMinimap, AnIdlePaintLaysFacesMarkersAndTheBandOnTheirLayers)
{
    AddHero(0.0, 0.0);
    Place(ECubeSide::Top, FVector2D(500.0, 0.0));
    Place(ECubeSide::North, FVector2D(0.0, 0.0), UEnemySubsystem::AffixTough);
    Map->GatherMarkers();
    const int32 Top = Paint();
    // Five faces (the one underneath is hidden), so the player sits at L + 2 + 25 + 3 + 2 and the
    // band's texts at L + 2 + 25 + 3 + 5 + 3.
    const int32 L = Top - 39;
    EXPECT_EQ(Count(EElementType::ET_CustomVerts, L + 1), 5) << "a shadow per face";
    int32 Fills = 0;
    int32 Borders = 0;
    for (int32 Item = 0; Item < 5; ++Item)
    {
        // The faces are checked as a sum over all five items, so the test does not depend on the
        // order in which they are drawn.
        Fills += Count(EElementType::ET_CustomVerts, L + 2 + 5 * Item);
        Borders += Count(EElementType::ET_Line, L + 3 + 5 * Item);
    }
    EXPECT_EQ(Fills, 5);
    EXPECT_EQ(Borders, 6) << "five borders and the hero's footprint on the top face";
    // The 1.5 thickness tells the view footprint apart from the face borders, which are 1 or 2
    // thick.
    EXPECT_EQ(Elements.ZE_Find(nullptr, EElementType::ET_Line)
                  .FilterByPredicate([](const FSlateDrawElement* Line) { return Line->Thickness == 1.5f; })
                  .Num(),
              1);
    const TArray<const FSlateDrawElement*> White = Elements.ZE_Find(nullptr, EElementType::ET_Line);
    int32 TopBorders = 0;
    for (const FSlateDrawElement* Line : White)
    {
        TopBorders += Line->Thickness == 2.f && Line->Tint == FLinearColor(1.f, 1.f, 1.f, 0.95f) ? 1 : 0;
    }
    EXPECT_EQ(TopBorders, 1) << "the idle top face is bordered in white";
    const TArray<const FSlateDrawElement*> Custom = Elements.ZE_Find(nullptr, EElementType::ET_CustomVerts);
    int32 Stars = 0;
    int32 Hexagons = 0;
    for (const FSlateDrawElement* Element : Custom)
    {
        // Shapes are recognised by their vertex counts. A star has 11, and an ordinary enemy has 6
        // vertices with 12 indices, which is four triangles. The index count matters because other
        // shapes can also have six vertices.
        Stars += Element->Vertices.Num() == 11 ? 1 : 0;
        Hexagons += Element->Vertices.Num() == 6 && Element->Indices.Num() == 12 ? 1 : 0;
    }
    EXPECT_EQ(Stars, 2) << "an elite: ink star and coloured star";
    EXPECT_EQ(Hexagons, 1) << "an enemy: one small hexagon";
    EXPECT_EQ(Count(EElementType::ET_CustomVerts, L + 32), 1) << "the player's ink diamond";
    EXPECT_EQ(Count(EElementType::ET_CustomVerts, L + 33), 1);
    EXPECT_EQ(Count(EElementType::ET_CustomVerts, L + 35), 1) << "the band";
    EXPECT_EQ(Count(EElementType::ET_Line, L + 36), 1);
    EXPECT_EQ(Elements.ZE_Find(nullptr, EElementType::ET_Text).Num(), 1) << "only \"Dessous\" with nothing underneath";
}

TEST_F(CubeMinimap, LabelsShowOnlyAboveTheZoomThreshold)
{
    UEnemyTypeData* Boss = MakeBoss();
    Boss->displayName = FText::FromString(TEXT("Roi"));
    const int32 Slot = Place(ECubeSide::Top, FVector2D(0.0, 0.0), 0, Boss);
    Map->bossIds = {Enemies->GetEnemyId(Slot)};
    Map->GatherMarkers();
    // The threshold lies somewhere between 0.05 and 0.3. Above it the label's alpha equals the
    // zoom amount, so 0.3 is expected both as the zoom and as the tint's alpha.
    for (const auto& [Zoom, bLabel] : {std::pair(0.05f, false), std::pair(0.3f, true)})
    {
        SCOPED_TRACE(Zoom);
        Map->zoomAmount = Zoom;
        const int32 Top = Paint();
        EXPECT_EQ(Elements.ZE_FindText(TEXT("Roi")).Num(), bLabel ? 1 : 0);
        if (bLabel)
        {
            // This works out to Top - 6, two layers below the band's first layer at Top - 4, so
            // the band covers a label that reaches it.
            EXPECT_EQ(Elements.ZE_FindText(TEXT("Roi"))[0]->Layer, Top - 40 + 34);
            EXPECT_EQ(Elements.ZE_FindText(TEXT("Roi"))[0]->Tint.A, 0.3f);
        }
    }
}

TEST_F(CubeMinimap, WhileRollingTheBandAndFootprintGoAndTheHiddenFaceFadesIn)
{
    AddHero(0.0, 0.0);
    Map->GatherMarkers();
    const int32 IdleTop = Paint();
    ASSERT_TRUE(Cube->RequestEdgeCrossing(FVector2D(1.0, 0.0)));
    // Stops part of the way through the roll, after at most 200 steps. The assertion that follows
    // makes sure the cube is still turning, since the remaining checks mean nothing on a settled
    // cube.
    Engine().StepUntil([this] { return Cube->GetRotationProgress() > 0.3f; }, 200);
    ASSERT_TRUE(Cube->IsRotating());
    const ECubeSide Hidden = Cube->GetHiddenFace();
    ASSERT_TRUE(ACubeWorld::AreFacesAdjacent(Hidden, Cube->GetNextTopFace()));
    const int32 RollingTop = Paint();
    // Six faces now, no band: the next free layer after the player's.
    const int32 L = RollingTop - 40;
    EXPECT_EQ(IdleTop - 39, L) << "both paints start from the same base";
    EXPECT_EQ(Count(EElementType::ET_CustomVerts, L + 1), 6);
    EXPECT_EQ(Elements.ZE_Find(nullptr, EElementType::ET_Text).Num(), 0) << "no band while rolling";
    float HiddenAlpha = -1.f;
    for (const FSlateDrawElement* Shadow : Elements.ZE_Find(nullptr, EElementType::ET_CustomVerts, L + 1))
    {
        const float Alpha = FLinearColor::FromSRGBColor(Shadow->Vertices[0].Color).A;
        // A fully shown face has a shadow alpha of about 0.3, so a value under 0.29 picks out the
        // face that is fading in. The start value of -1 makes the check below fail if no such
        // shadow exists.
        HiddenAlpha = Alpha < 0.29f ? Alpha : HiddenAlpha;
    }
    // The tolerance covers the rounding to 8-bit vertex colours, where one alpha step is about
    // 0.004.
    EXPECT_NEAR(HiddenAlpha, 0.3f * Cube->GetRotationProgress(), 0.01f) << "the hidden face fades in with the roll";
    for (const FSlateDrawElement* Line : Elements.ZE_Find(nullptr, EElementType::ET_Line))
    {
        // This also proves that the footprint and the white top border are gone, since they would
        // show up as 1.5 and 2.
        EXPECT_EQ(Line->Thickness, 1.f) << "every border is dark while rolling";
    }
}

TEST_F(CubeMinimap, ChestAndMerchantMarkersDrawTheirInkShapeColouredShapeAndHighlight)
{
    Map->GatherMarkers();
    const struct
    {
        EMinimapMarkerKind Kind;
        int32 InkVertices;
        int32 ColouredVertices;
    } Cases[] = {{EMinimapMarkerKind::Chest, 4, 4 + 4}, {EMinimapMarkerKind::Merchant, 6, 6 + 6}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(int32(Case.Kind));
        // The marker list is replaced after the gather because a gather rebuilds it. Paint then
        // draws just this one marker, which lets the test cover these kinds without a chest or
        // merchant in the world.
        Map->markers = {{ECubeSide::Top, FVector2D(0.0, 0.0), Case.Kind, FLinearColor(1.f, 0.6f, 0.08f, 1.f), FText()}};
        const int32 Top = Paint();
        const int32 L = Top - 39;
        // Only the top face's item has marker batches.
        int32 Item = -1;
        for (int32 Index = 0; Index < 5; ++Index)
        {
            // Looks for the face whose third layer holds an ink batch and keeps that face's first
            // layer. Ink is then at Item + 2, and the coloured shape at Item + 3.
            Item = Count(EElementType::ET_CustomVerts, L + 4 + 5 * Index) > 0 ? L + 2 + 5 * Index : Item;
        }
        const TArray<const FSlateDrawElement*> Ink = Elements.ZE_Find(nullptr, EElementType::ET_CustomVerts, Item + 2);
        const TArray<const FSlateDrawElement*> Coloured = Elements.ZE_Find(nullptr, EElementType::ET_CustomVerts, Item + 3);
        ASSERT_EQ(Ink.Num(), 1);
        ASSERT_EQ(Coloured.Num(), 1);
        EXPECT_EQ(Ink[0]->Vertices.Num(), Case.InkVertices);
        // The coloured shape and its highlight share one element, so the count is twice that of
        // the ink shape. Vertex 0 belongs to the coloured shape, which is why its colour is the
        // one compared.
        EXPECT_EQ(Coloured[0]->Vertices.Num(), Case.ColouredVertices);
        EXPECT_EQ(Coloured[0]->Vertices[0].Color, FLinearColor(1.f, 0.6f, 0.08f, 1.f).ToFColor(true));
        EXPECT_EQ(Ink[0]->Vertices[0].Color, FLinearColor(0.05f, 0.03f, 0.08f, 0.85f).ToFColor(true));
    }
}

TEST_F(CubeMinimap, LockedFacesFillDarkAndWrappedOnesTakeARibbon)
{
    const FColor Locked = FLinearColor(0.13f, 0.11f, 0.17f, 0.92f).ToFColor(true);
    const FLinearColor Ribbon(1.f, 0.45f, 0.7f, 0.9f);
    const struct
    {
        const char* Name;
        bool bLocked;
        bool bWrapped;
        int32 LockedFills;
        int32 RibbonStrokes;
    } Cases[] = {
        {"plain", false, false, 0, 0},
        {"locked", true, false, 1, 0},
        {"wrapped", false, true, 0, 2},
        {"locked and wrapped: the lock wins", true, true, 1, 0},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Both flags are written for each case, so nothing carries over from the case before on
        // the shared cube.
        Cube->SetFaceLocked(ECubeSide::North, Case.bLocked);
        Cube->SetFaceWrapped(ECubeSide::North, Case.bWrapped);
        Map->GatherMarkers();
        Paint();
        int32 LockedFills = 0;
        for (const FSlateDrawElement* Element : Elements.ZE_Find(nullptr, EElementType::ET_CustomVerts))
        {
            LockedFills += Element->Vertices.Num() == 4 && Element->Vertices[0].Color == Locked ? 1 : 0;
        }
        int32 Strokes = 0;
        for (const FSlateDrawElement* Line : Elements.ZE_Find(nullptr, EElementType::ET_Line))
        {
            // A ribbon is two separate strokes of two points each. Colour, thickness and point
            // count are all compared so that face borders and the band's outline are not mistaken
            // for one.
            Strokes += Line->Tint == Ribbon && Line->Thickness == 2.f && Line->Points.Num() == 2 ? 1 : 0;
        }
        EXPECT_EQ(LockedFills, Case.LockedFills);
        EXPECT_EQ(Strokes, Case.RibbonStrokes);
    }
}
