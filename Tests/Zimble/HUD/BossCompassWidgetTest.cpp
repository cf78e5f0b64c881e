/*
 * Checks the compass that points at bosses out of sight and at an unexplored face. Ticking turns
 * the boss ids and the hint into a list of targets, each with a tip position, a direction and a
 * label; painting turns that list and the sliding hint panel into draw elements. The tests enter
 * at either step: some tick and read the targets, one fills in the targets itself and only paints.
 * A fixed camera above the hero makes the expected pixels computable by hand.
 */
#include "HUD/BossCompassWidget.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/World.h"
#include "UI/UITestHooks.h"
#include "Zimble/Enemies/EnemyTestFixture.h"

// A bare eye for the player's view.
class AHudCompassEye : public AActor
{
public:
    GENERATED_BODY(AHudCompassEye, AActor)
    AHudCompassEye() { SetRootComponent(CreateDefaultSubobject<USceneComponent>(TEXT("Root"))); }
};

ZE_BEGIN_REFLECT(AHudCompassEye, nullptr, CLASS_None)
ZE_END_REFLECT()

namespace
{
const FVector2D ScreenSize(1920.0, 1080.0);
// The eye 3000 above the hero's feet looks straight down: world +X is up on screen, +Y right,
// and a point on the top face moves 960 / 3090 pixels per unit.
constexpr double EyeHeight = 3000.0;

// Holds a hero, a camera looking at it, a compass owned by the player's controller, and a boss
// type to spawn from. The compass is driven directly through TickCompass and Paint and is not
// added to the viewport.
class BossCompass : public FEnemyTest
{
protected:
    void SetUp() override
    {
        FEnemyTest::SetUp();
        AddHero();
        Controller = UGameplayStatics::GetPlayerController(GetWorld(), 0);
        ASSERT_NE(Controller, nullptr);
        // The hero must exist by now, because the camera is placed relative to it.
        LookFrom(Hero->GetActorLocation() + FVector(0.0, 0.0, EyeHeight), FRotator(-90.0, 0.0, 0.0));
        Compass = CreateWidget<UBossCompassWidget>(Controller);
        ASSERT_NE(Compass, nullptr);
        Boss = MakeBoss();
        Boss->displayName = FText::FromString(TEXT("Gâteau"));
        Boss->feedbackColor = FLinearColor(0.2f, 0.6f, 1.f, 1.f);
    }

    void LookFrom(const FVector& Location, const FRotator& Rotation)
    {
        AHudCompassEye* Eye = GetWorld()->SpawnActor<AHudCompassEye>(Location, Rotation);
        Controller->SetViewTarget(Eye);
        // One frame is stepped so that the new view target is in use before anything is projected
        // to the screen.
        Engine().StepFrame();
    }

    // An arrived boss on the face; its id.
    int32 SpawnBoss(ECubeSide Face, FVector2D Position)
    {
        const int32 Slot = Spawn(Boss, Face, Position);
        // This check cannot be an ASSERT, which needs a function returning void.
        EXPECT_GE(Slot, 0);
        // A boss whose appear timer is still running gets no arrow. Zeroing the timer makes it
        // count as arrived without stepping through its entrance.
        Enemies->appearTimers[Slot] = 0.f;
        return Enemies->GetEnemyId(Slot);
    }

    // The geometry passed in fixes the widget size at 1920 x 1080, from which the edge positions
    // follow.
    void TickCompass(float Seconds = 1.f / 60.f) { Compass->NativeTick(FGeometry::MakeRoot(ScreenSize, FSlateLayoutTransform()), Seconds); }

    int32 Paint()
    {
        // The list is emptied first so that each paint is counted alone. Elements found earlier
        // must not be used after this point.
        Elements.ZE_Reset();
        return ZE::FUITestHooks::PaintWidget(Compass, ScreenSize, Elements);
    }

    TArray<const FSlateDrawElement*> Find(EElementType Type, int32 Layer) const { return Elements.ZE_Find(Compass, Type, Layer); }

    APlayerController* Controller = nullptr;
    UBossCompassWidget* Compass = nullptr;
    UEnemyTypeData* Boss = nullptr;
    FSlateWindowElementList Elements;
};

void ExpectNear(const FVector2f& Actual, const FVector2f& Expected, float Tolerance, const char* What)
{
    EXPECT_NEAR(Actual.X, Expected.X, Tolerance) << What;
    EXPECT_NEAR(Actual.Y, Expected.Y, Tolerance) << What;
}
} // namespace

TEST(CompassEdge, ArrowsStopAtTheMarginsWithMoreRoomKeptAtTheTop)
{
    struct FCase
    {
        const char* Name;
        FVector2f Size;
        FVector2f Direction;
        FVector2f Expected;
    };
    // The arrow starts at the centre and runs until it meets the first margin: 165 at the top, 70
    // on the other sides. From (960, 540) that leaves 375 up, 470 down and 890 sideways, so the
    // diagonal stops after 470 at (1430, 1010). The length of the direction does not matter. When
    // half the size is smaller than the margin, as with 50 against 165, the room is held at 1,
    // giving y = 49.
    const FCase Cases[] = {
        {"straight up stops 165 below the top", {1920.f, 1080.f}, {0.f, -3.f}, {960.f, 165.f}},
        {"straight down stops 70 above the bottom", {1920.f, 1080.f}, {0.f, 0.5f}, {960.f, 1010.f}},
        {"right", {1920.f, 1080.f}, {2.f, 0.f}, {1850.f, 540.f}},
        {"left", {1920.f, 1080.f}, {-1.f, 0.f}, {70.f, 540.f}},
        {"a diagonal meets the nearer margin", {1920.f, 1080.f}, {1.f, 1.f}, {960.f + 470.f, 1010.f}},
        {"a tiny component is left out", {1920.f, 1080.f}, {1.f, 1e-5f}, {1850.f, 540.f}},
        {"no direction gives the centre", {1920.f, 1080.f}, {0.f, 0.f}, {960.f, 540.f}},
        {"a small widget keeps one unit of room", {100.f, 100.f}, {0.f, -1.f}, {50.f, 49.f}},
    };
    for (const FCase& Case : Cases)
    {
        ExpectNear(ClampToEdge(Case.Size, Case.Direction), Case.Expected, 1e-2f, Case.Name);
    }
}

TEST(CompassEdge, AnArrowIsTwoTrianglesWithANotchedBack)
{
    FSlateWindowElementList List;
    const FGeometry Geometry = FGeometry::MakeRoot(ScreenSize, FSlateLayoutTransform());
    // The direction (0, 2) is normalised, so the arrow is 40 long and not 80. Its tip is at (100,
    // 50) and its back 40 behind, at y = 10, spread 10 to either side.
    DrawArrow(List, 3, Geometry, FVector2f(100.f, 50.f), FVector2f(0.f, 2.f), 40.f, 20.f, FLinearColor::White);
    ASSERT_EQ(List.ZE_Num(), 2);
    // The notch sits 0.7 of the length behind the tip: 50 - 28 = 22. In both triangles vertex 0 is
    // the tip, and in the first one vertex 2 is the notch; the arrow painting test relies on this
    // order.
    const FVector2f Expected[2][3] = {{{100.f, 50.f}, {90.f, 10.f}, {100.f, 22.f}}, {{100.f, 50.f}, {100.f, 22.f}, {110.f, 10.f}}};
    for (int32 Triangle = 0; Triangle < 2; ++Triangle)
    {
        const FSlateDrawElement& Element = List.ZE_GetElements()[Triangle];
        EXPECT_EQ(Element.GetLayer(), 3);
        ASSERT_EQ(Element.Vertices.Num(), 3);
        for (int32 Corner = 0; Corner < 3; ++Corner)
        {
            ExpectNear(Element.Vertices[Corner].Position, Expected[Triangle][Corner], 1e-3f, "corner");
        }
    }
}

TEST_F(BossCompass, PointsAtBossesOffScreenOrOnANeighbouringFace)
{
    struct FCase
    {
        const char* Name;
        ECubeSide Face;
        FVector2D Position;
        // Unset: no arrow.
        TOptional<FVector2f> Tip;
        bool bOtherFace;
    };
    // At 960 / 3090 pixels per unit, 2850 lands about 75 pixels inside the right edge and 2950
    // about 44, so only the second gets an arrow. Being in view uses 70 pixels on every side, also
    // at the top, where 1200 is still visible at about 167. Arrow tips go 35 past the clamped
    // point: 1850 + 35 = 1885 and 165 - 35 = 130. For a neighbouring face only the face decides
    // the direction, not the position on it. The opposite face lies in no direction, so it gets no
    // arrow.
    const FCase Cases[] = {
        {"visible on the top face", ECubeSide::Top, FVector2D(500.0, 500.0), {}, false},
        {"near the right edge, yet more than 70 inside", ECubeSide::Top, FVector2D(0.0, 2850.0), {}, false},
        {"less than 70 from the right edge", ECubeSide::Top, FVector2D(0.0, 2950.0), FVector2f(1885.f, 540.f), false},
        {"170 below the top edge: inside", ECubeSide::Top, FVector2D(1200.0, 0.0), {}, false},
        {"less than 70 below the top edge", ECubeSide::Top, FVector2D(1600.0, 0.0), FVector2f(960.f, 130.f), false},
        {"on the neighbour ahead", ECubeSide::North, FVector2D(0.0, 0.0), FVector2f(960.f, 130.f), true},
        {"on the neighbour to the right", ECubeSide::East, FVector2D(300.0, -200.0), FVector2f(1885.f, 540.f), true},
        {"on the opposite face", ECubeSide::Bottom, FVector2D(0.0, 0.0), {}, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Enemies->ClearAllEnemies();
        Tick();
        Compass->bossIds = {SpawnBoss(Case.Face, Case.Position)};
        TickCompass();
        // Stops the test on a wrong count, since the code below reads the first target.
        ASSERT_EQ(Compass->targets.Num(), Case.Tip.IsSet() ? 1 : 0);
        if (!Case.Tip.IsSet())
        {
            continue;
        }
        const FCompassTarget& Target = Compass->targets[0];
        ExpectNear(Target.position, Case.Tip.GetValue(), 0.05f, "tip");
        EXPECT_NEAR(Target.direction.Size(), 1.f, 1e-5f);
        EXPECT_EQ(Target.bOtherFace, Case.bOtherFace);
        EXPECT_FALSE(Target.bHint);
        EXPECT_EQ(Target.color, Boss->feedbackColor);
        EXPECT_TRUE(Target.label.EqualTo(Boss->displayName));
    }
}

TEST_F(BossCompass, BuildsNothingWhileTheCubeRollsOrForBossesNotThere)
{
    const int32 OffScreen = SpawnBoss(ECubeSide::Top, FVector2D(0.0, 3500.0));
    // Spawned without SpawnBoss on purpose, so its appear timer still runs. At 3500 units it is
    // off screen and would otherwise earn an arrow.
    const int32 Arriving = Enemies->GetEnemyId(Spawn(Boss, ECubeSide::Top, FVector2D(0.0, -3500.0)));
    Compass->bossIds = {Arriving, 999};
    TickCompass();
    EXPECT_TRUE(Compass->targets.IsEmpty()) << "one still spawning, one unknown";

    // An arrived boss at the same distance does get an arrow, which shows that the empty list
    // above was not caused by the position.
    Compass->bossIds = {OffScreen};
    TickCompass();
    ASSERT_EQ(Compass->targets.Num(), 1);
    // The request alone is enough to clear the arrows; no engine frame is stepped before the next
    // tick.
    ASSERT_TRUE(Cube->RequestEdgeCrossing(FVector2D(1.0, 0.0)));
    TickCompass();
    EXPECT_TRUE(Compass->targets.IsEmpty());
    EXPECT_EQ(Paint(), 0);
    EXPECT_EQ(Elements.ZE_Num(), 0);
}

TEST_F(BossCompass, ABossOnTheTopFaceOutOfViewPointsAlongItsWorldOffset)
{
    // Looking level along +X from just above the hero: a boss behind does not project.
    LookFrom(Hero->GetActorLocation() + FVector(0.0, 0.0, 300.0), FRotator(0.0, 0.0, 0.0));
    Compass->bossIds = {SpawnBoss(ECubeSide::Top, FVector2D(-2000.0, 0.0))};
    TickCompass();
    ASSERT_EQ(Compass->targets.Num(), 1);
    // Without a projected point, the direction comes from the offset on the ground. World +X is up
    // on screen and screen Y grows downwards, so (-2000, 0) becomes (0, 2000), straight down once
    // normalised.
    ExpectNear(Compass->targets[0].direction, FVector2f(0.f, 1.f), 1e-4f, "(dy, -dx) of the offset");
    ExpectNear(Compass->targets[0].position, FVector2f(960.f, 1045.f), 0.05f, "pushed 35 past the bottom margin");
}

TEST_F(BossCompass, TheHintPointsAtANeighbouringFaceOnly)
{
    struct FCase
    {
        ECubeSide Face;
        bool bArrow;
    };
    // Neither the face the hero stands on nor the opposite one has a direction to point in, and
    // Count stands for no face at all.
    const FCase Cases[] = {{ECubeSide::East, true}, {ECubeSide::Bottom, false}, {ECubeSide::Top, false}, {ECubeSide::Count, false}};
    Compass->bHint = true;
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(int32(Case.Face));
        Compass->hintFace = Case.Face;
        TickCompass();
        ASSERT_EQ(Compass->targets.Num(), Case.bArrow ? 1 : 0);
        if (Case.bArrow)
        {
            const FCompassTarget& Target = Compass->targets[0];
            ExpectNear(Target.position, FVector2f(1885.f, 540.f), 0.05f, "towards East");
            EXPECT_TRUE(Target.bHint);
            EXPECT_TRUE(Target.bOtherFace);
            EXPECT_EQ(Target.color, FLinearColor(1.f, 0.8f, 0.2f, 1.f));
            EXPECT_TRUE(Target.label.ToString().Equals(TEXT("Face inexplorée")));
        }
    }

    Controller->UnPossess();
    // East gave an arrow in the first row, so the missing pawn is what empties the list here.
    Compass->hintFace = ECubeSide::East;
    TickCompass();
    EXPECT_TRUE(Compass->targets.IsEmpty()) << "no pawn, no arrows";
}

TEST_F(BossCompass, TheHintPanelSlidesInAndOutWithAnEasedCurve)
{
    struct FStep
    {
        bool bHint;
        float Seconds;
        float Alpha;
        // The panel's lower-left corner, x = (w + 32) - 576 ease(alpha).
        float Left;
    };
    // The rows build on each other, because hintAlpha carries over between ticks. A full slide
    // takes 0.45 s, so 0.1125 s adds 0.25. The easing is cubic at both ends: 4 * 0.25^3 = 0.0625
    // moves the panel 36 pixels, and half way it has moved 288. The third row would reach 1.5 and
    // the last would drop below 0, so both show the clamp.
    const FStep Steps[] = {
        {true, 0.1125f, 0.25f, 1952.f - 576.f * 0.0625f},
        {true, 0.1125f, 0.5f, 1952.f - 288.f},
        {true, 0.45f, 1.f, 1952.f - 576.f},
        {false, 0.3375f, 0.25f, 1952.f - 576.f * 0.0625f},
        {false, 0.3f, 0.f, 0.f},
    };
    for (const FStep& Step : Steps)
    {
        SCOPED_TRACE(Step.Alpha);
        Compass->bHint = Step.bHint;
        TickCompass(Step.Seconds);
        EXPECT_NEAR(Compass->hintAlpha, Step.Alpha, 1e-5f);
        // At zero nothing may be drawn, not even an off-screen panel, so this row's Left value is
        // not used.
        if (Step.Alpha == 0.f)
        {
            EXPECT_EQ(Paint(), 0);
            EXPECT_EQ(Elements.ZE_Num(), 0);
            continue;
        }
        EXPECT_EQ(Paint(), 5);
        const TArray<const FSlateDrawElement*> Shadow = Find(EElementType::ET_CustomVerts, 1);
        const TArray<const FSlateDrawElement*> Panel = Find(EElementType::ET_CustomVerts, 2);
        ASSERT_EQ(Shadow.Num(), 1);
        ASSERT_EQ(Panel.Num(), 1);
        // The panel is 92 high and centred at 46 % of the screen height: 496.8 - 46 = 450.8.
        const float Top = 0.46f * 1080.f - 46.f;
        ExpectNear(Panel[0]->Vertices[3].Position, FVector2f(Step.Left, Top + 92.f), 1e-2f, "lower left");
        // The upper left corner lies 22 to the right of the lower one, which gives the panel its
        // slanted side. The shadow is the same shape moved by 6 on both axes.
        ExpectNear(Panel[0]->Vertices[0].Position, FVector2f(Step.Left + 22.f, Top), 1e-2f, "upper left");
        ExpectNear(Shadow[0]->Vertices[3].Position, FVector2f(Step.Left + 6.f, Top + 98.f), 1e-2f, "shadow");
        const TArray<const FSlateDrawElement*> Border = Find(EElementType::ET_Line, 3);
        ASSERT_EQ(Border.Num(), 1);
        // Four corners plus the first one repeated, as a line does not close by itself.
        EXPECT_EQ(Border[0]->Points.Num(), 5) << "closed";
        EXPECT_EQ(Find(EElementType::ET_CustomVerts, 4).Num(), 2) << "the arrow";
        const TArray<const FSlateDrawElement*> Texts = Find(EElementType::ET_Text, 4);
        ASSERT_EQ(Texts.Num(), 2);
        EXPECT_TRUE(Texts[0]->Text.Equals(TEXT("Face inexplorée !")));
        EXPECT_EQ(Texts[0]->Font.Size, 22);
        EXPECT_NEAR(Texts[0]->ZE_GetBounds().Left, Step.Left + 84.f, 1e-2f);
        EXPECT_TRUE(Texts[1]->Text.Equals(TEXT("Un boss t'y attend : suis la flèche dorée.")));
        EXPECT_EQ(Texts[1]->Font.Size, 15);
        EXPECT_EQ(Texts[1]->Font.OutlineSettings.OutlineSize, 0);
        EXPECT_NEAR(Texts[1]->ZE_GetBounds().Top, Top + 52.f, 1e-2f);
    }
}

TEST_F(BossCompass, ArrowsCarryTheirLayersColoursAndLabelsKeptOnScreen)
{
    struct FCase
    {
        const char* Name;
        FCompassTarget Target;
        const TCHAR* Label;
        // The label's left edge, or unset when it is centred behind the arrow.
        TOptional<float> LabelLeft;
        float CoreLength;
    };
    // Each target gets the same blue colour, the hint included, so the colour checks below show
    // which arrows use a colour of their own.
    auto MakeTarget = [](FVector2f Position, FVector2f Direction, bool bOtherFace, bool bHint)
    {
        FCompassTarget Target;
        Target.position = Position;
        Target.direction = Direction;
        Target.color = FLinearColor(0.2f, 0.6f, 1.f, 1.f);
        Target.label = FText::FromString(bHint ? TEXT("Face inexplorée") : TEXT("Gâteau"));
        Target.bOtherFace = bOtherFace;
        Target.bHint = bHint;
        return Target;
    };
    // An arrow for a boss on the top face is 46 long; one that points to another face, the hint
    // included, is 0.85 times that, 39.1. The suffix "(autre face)" is added for bosses only.
    const FCase Cases[] = {
        {"a boss on the top face", MakeTarget({1885.f, 540.f}, {1.f, 0.f}, false, false), TEXT("Gâteau"), {}, 46.f},
        {"a boss on another face", MakeTarget({960.f, 130.f}, {0.f, -1.f}, true, false), TEXT("Gâteau (autre face)"), {}, 39.1f},
        {"the hint", MakeTarget({1885.f, 540.f}, {1.f, 0.f}, true, true), TEXT("Face inexplorée"), {}, 39.1f},
        {"a long label at the left edge stays 8 inside", MakeTarget({20.f, 300.f}, {0.f, -1.f}, true, false), TEXT("Gâteau (autre face)"),
         8.f, 39.1f},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // The bob depends on the clock, so it is reset for a known tip. Nothing ticks afterwards,
        // so the targets set by hand are painted as they are.
        Compass->clock = 0.f;
        Compass->targets = {Case.Target};
        EXPECT_EQ(Paint(), 4);
        const FVector2f Direction = Case.Target.direction;
        // The bob is 3 (sin 0 + 1).
        const FVector2f Tip = Case.Target.position + 3.f * Direction;
        const TArray<const FSlateDrawElement*> Shadow = Find(EElementType::ET_CustomVerts, 1);
        const TArray<const FSlateDrawElement*> Rim = Find(EElementType::ET_CustomVerts, 2);
        const TArray<const FSlateDrawElement*> Core = Find(EElementType::ET_CustomVerts, 3);
        ASSERT_EQ(Shadow.Num(), 2);
        ASSERT_EQ(Rim.Num(), 2);
        ASSERT_EQ(Core.Num(), 2);
        // The three arrows lie over each other with the largest at the back. Their tips are 5, 2
        // and 0 pixels ahead of the bobbing tip, which leaves an outline around the core.
        ExpectNear(Shadow[0]->Vertices[0].Position, Tip + 5.f * Direction, 1e-3f, "shadow tip");
        ExpectNear(Rim[0]->Vertices[0].Position, Tip + 2.f * Direction, 1e-3f, "rim tip");
        ExpectNear(Core[0]->Vertices[0].Position, Tip, 1e-3f, "core tip");
        ExpectNear(Core[0]->Vertices[2].Position, Tip - 0.7f * Case.CoreLength * Direction, 1e-3f, "core notch");
        EXPECT_EQ(Shadow[0]->Vertices[0].Color, FLinearColor(0.05f, 0.03f, 0.08f, 0.9f).ToFColor(true));
        const FLinearColor RimColor = Case.Target.bHint ? FLinearColor::White : FLinearColor(1.f, 0.85f, 0.3f, 1.f);
        EXPECT_EQ(Rim[0]->Vertices[0].Color, RimColor.ToFColor(true));
        // The hint is gold although its target is blue, and a boss's core is not the plain target
        // colour either.
        const FLinearColor CoreColor = Case.Target.bHint ? FLinearColor(1.f, 0.8f, 0.2f, 1.f) : FLinearColor(0.8f, 0.33f, 0.445f, 1.f);
        EXPECT_EQ(Core[0]->Vertices[0].Color, CoreColor.ToFColor(true));

        const TArray<const FSlateDrawElement*> Labels = Find(EElementType::ET_Text, 4);
        ASSERT_EQ(Labels.Num(), 1);
        EXPECT_TRUE(Labels[0]->Text.Equals(Case.Label)) << ZE::ToUtf8(Labels[0]->Text);
        EXPECT_EQ(Labels[0]->Font.Size, 13);
        EXPECT_EQ(Labels[0]->Tint, FLinearColor(1.f, 0.97f, 0.92f, 1.f));
        const FSlateRect Bounds = Labels[0]->ZE_GetBounds();
        // The label is centred 22 pixels behind the arrow's back. For the first row the tip is at
        // 1888, so the label's centre is at 1888 - 68 = 1820.
        const FVector2f Behind = Tip - (Case.CoreLength + 22.f) * Direction;
        // In the last row the label would be centred on x = 20 and run off the left side, so it is
        // pushed right until 8 pixels remain. Its height is not affected, which is why the
        // vertical check below applies to every row.
        if (Case.LabelLeft.IsSet())
        {
            EXPECT_NEAR(Bounds.Left, Case.LabelLeft.GetValue(), 1e-2f);
        }
        else
        {
            EXPECT_NEAR(0.5f * (Bounds.Left + Bounds.Right), Behind.X, 1e-2f);
        }
        EXPECT_NEAR(0.5f * (Bounds.Top + Bounds.Bottom), Behind.Y, 1e-2f);
    }
}
