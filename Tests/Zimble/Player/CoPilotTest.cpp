/*
 * Plays a second local player's star through input injected frame by frame, and checks how it
 * joins, follows the hero, zaps and pulses. The fixture builds the world, the hero, the feedback
 * and the star. A test then usually joins, adds motionless enemies at known distances from the
 * star, and runs whole frames. Results are read from enemy health, from the star's own fields and
 * from the feedback's record of cues, bolts, rings and feed lines. Tests that loop over cases
 * spawn a new star for each one and release the input before the next.
 */
#include "Feedback/FeedbackConfig.h"
#include "Feedback/SoundLibrary.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/StaticMeshComponent.h"
#include "GameFramework/World.h"
#include "Input/InputInjection.h"
#include "Player/CoPilotPawn.h"
#include "Player/ProgressionComponent.h"
#include "Render/StaticMesh.h"
#include "UObject/UObjectGlobals.h"
#include "Zimble/Enemies/EnemyTestFixture.h"

namespace
{
constexpr const TCHAR* SoundLibraryPath = TEXT("/Game/00-Zimble/01-Core/Data/DA_SoundLibrary.DA_SoundLibrary");
constexpr const TCHAR* FeedbackConfigPath = TEXT("/Game/00-Zimble/01-Core/Data/DA_FeedbackConfig.DA_FeedbackConfig");
const FLinearColor Gold(1.f, 0.82f, 0.25f, 1.f);
const FName ZapCue(TEXT("Player.Zap"));
const FName PulseCue(TEXT("Weapon.PartyAura.Pulse"));
// A quarter is exact in binary, so adding up frames brings no rounding error: three make 0.75 and
// 32 make 8.
constexpr float Step = 0.25f;
constexpr int32 CoPilotPad = 1;

using Inject = ZE::FInputInjector;
} // namespace

// The enemy tests' cube and hero, the shipped sound library and feedback tuning, and local player
// 1 possessing a co-pilot star. Frames are a quarter second, so the 0.75 s and 8 s timers end on whole frames
// and the star reaches its follow point in one frame.
class CoPilot : public FEnemyTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, as the lines below use the engine, world and feedback. A
        // fatal failure in here keeps the test body from running.
        FEnemyTest::SetUp();
        Engine().SetStep(Step);
        Feedback->soundLibrary = LoadObject<USoundLibrary>(nullptr, SoundLibraryPath);
        Feedback->config = LoadObject<UFeedbackConfig>(nullptr, FeedbackConfigPath);
        ASSERT_NE(Feedback->soundLibrary, nullptr);
        ASSERT_NE(Feedback->config, nullptr);
        // The effect meshes are made at world start, which came before the cube.
        Feedback->OnWorldBeginPlay(*GetWorld());
        AddHero();
        Pad = UGameplayStatics::CreatePlayer(GetWorld(), CoPilotPad, true);
        ASSERT_NE(Pad, nullptr);
        SpawnStar();
        // With no speed the enemies keep the distances the tests give them. The health outlasts
        // the longest case: 23 zaps of 10.5 and 3 pulses of 21 make at most 304.5.
        Still = MakeType();
        Still->moveSpeed = 0.f;
        Still->maxHealth = 1000.f;
    }

    // A fresh star for pad 1, in place of whatever it possessed.
    void SpawnStar()
    {
        // Joining is kept on the star, so replacing the pawn is what brings a test back to the
        // state before joining.
        if (APawn* Old = Pad->GetPawn())
        {
            Old->Destroy();
        }
        Star = GetWorld()->SpawnActor<ACoPilotPawn>(FVector::ZeroVector, FRotator::ZeroRotator);
        ASSERT_NE(Star, nullptr);
        Pad->Possess(Star);
    }

    // An analog key takes the value as it is. For a button any value but zero means down, so the
    // same call with zero releases either kind.
    static void Press(const FKey& Key, float Value, int32 Controller = CoPilotPad)
    {
        if (Key.IsAnalog())
        {
            Inject::SetAxis(Key, Value, Controller);
        }
        else if (Value != 0.f)
        {
            Inject::KeyDown(Key, Controller);
        }
        else
        {
            Inject::KeyUp(Key, Controller);
        }
    }

    // Joins with a stick nudge, then lets go: the star is at its start offset with no input held.
    void Join()
    {
        Press(EKeys::Gamepad_LeftY, 0.5f);
        Run(Step);
        Press(EKeys::Gamepad_LeftY, 0.f);
        ASSERT_TRUE(Star->bJoined);
        // Set outright, so that enemies can be placed around a fixed point whatever the nudge did
        // to the offset.
        Star->followOffset = FVector2D(-150.0, 200.0);
    }

    // A stationary enemy on the top face whose slot is in the grids the star reads.
    int32 AddEnemy(FVector2D Position, ECubeSide Face = ECubeSide::Top)
    {
        const int32 Slot = Spawn(Still, Face, Position);
        // Ends the appearing phase at once, so the enemy doesn't spend the first frames of a test
        // in it.
        Enemies->appearTimers[Slot] = 0.f;
        Tick();
        return Slot;
    }

    // Whole frames covering Seconds, counting the zap and pulse cues started.
    void Run(double Seconds)
    {
        // The count assumes that the engine steps by Step: 17 seconds give 68 frames. Tests that
        // need a shorter frame call StepFrame themselves and restore the step before they use Run.
        for (int32 Frame = 0; Frame < FMath::RoundToInt(Seconds / Step); ++Frame)
        {
            Engine().StepFrame();
            CountCue(ZapCue, Zaps, LastZap);
            CountCue(PulseCue, Pulses, LastPulse);
        }
    }

    // The feedback keeps only the latest start time of a cue, so a start is seen as a change of
    // that time. This has to run after each frame: two starts between looks would count as one.
    // Last is kept when a test zeroes its counts, so an old start isn't counted again.
    void CountCue(FName Cue, int32& Count, double& Last) const
    {
        const double* Played = Feedback->lastPlayTimes.Find(Cue);
        if (Played && *Played != Last)
        {
            Last = *Played;
            ++Count;
        }
    }

    float Damage(int32 Slot) const { return Still->maxHealth - Enemies->healths[Slot]; }
    FVector2D StarFromHero() const { return FVector2D(Star->GetActorLocation() - Hero->GetActorLocation()); }

    APlayerController* Pad = nullptr;
    ACoPilotPawn* Star = nullptr;
    UEnemyTypeData* Still = nullptr;
    int32 Zaps = 0;
    int32 Pulses = 0;
    // No cue starts at a negative time, so even one started at time zero counts as new.
    double LastZap = -1.0;
    double LastPulse = -1.0;
};

TEST_F(CoPilot, TheStarIsAHiddenUncollidingMeshFromTheShippedContent)
{
    EXPECT_TRUE(Star->IsHidden());
    EXPECT_EQ(Star->GetRootComponent(), Star->starMesh);
    EXPECT_EQ(Star->starMesh->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
    EXPECT_TRUE(Star->starMesh->IsMovable());
    EXPECT_TRUE(Star->starMesh->GetRelativeScale3D().Equals(FVector(1.7)));
    EXPECT_TRUE(Star->starMesh->bRenderCustomDepth);
    EXPECT_EQ(Star->starMesh->CustomDepthStencilValue, 4);
    EXPECT_EQ(Star->SpawnCollisionHandlingMethod, ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
    const UStaticMesh* Mesh = Star->starMesh->GetStaticMesh();
    ASSERT_NE(Mesh, nullptr);
    EXPECT_EQ(Mesh->GetName(), TEXT("SM_CoPilot_Star"));
    // Read from the mesh itself, so the component's scale of 1.7 is not in it.
    EXPECT_NEAR(Mesh->Size.X, 60.0, 1.0);
}

TEST_F(CoPilot, JoinsOnItsOwnPadsButtonOrAStickPastAQuarterWhileTheHeroLives)
{
    struct FCase
    {
        const char* Name;
        FKey Key;
        float Value;
        int32 Controller;
        bool bHeroDead;
        bool bJoins;
    };
    // The two stick rows show that the limit is strict and goes by size, not sign: 0.25 is not
    // enough, while -0.26 is.
    const FCase Cases[] = {
        {"a stick of exactly 0.25", EKeys::Gamepad_LeftY, 0.25f, CoPilotPad, false, false},
        {"a stick just past 0.25", EKeys::Gamepad_LeftX, -0.26f, CoPilotPad, false, true},
        {"the bottom face button", EKeys::Gamepad_FaceButton_Bottom, 1.f, CoPilotPad, false, true},
        {"the right trigger", EKeys::Gamepad_RightTrigger, 1.f, CoPilotPad, false, true},
        {"the button while the hero is dead", EKeys::Gamepad_FaceButton_Bottom, 1.f, CoPilotPad, true, false},
        {"pad 0's button", EKeys::Gamepad_FaceButton_Bottom, 1.f, 0, false, false},
        {"pad 0's stick", EKeys::Gamepad_LeftY, 1.f, 0, false, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        SpawnStar();
        Feedback->ClearAll();
        Feedback->lastPlayTimes.Empty();
        // Taken after the clearing, so the check below sees just the lines this case adds.
        const int32 FeedLines = Feedback->GetFeed().Num();
        Hero->health->bDead = Case.bHeroDead;
        Press(Case.Key, Case.Value, Case.Controller);
        Run(Step);
        EXPECT_EQ(Star->bJoined, Case.bJoins);
        EXPECT_EQ(Star->IsHidden(), !Case.bJoins);
        EXPECT_EQ(Feedback->lastPlayTimes.Contains(FName(TEXT("UI.Achievement"))), Case.bJoins);
        EXPECT_EQ(Feedback->GetFeed().Num(), FeedLines + (Case.bJoins ? 1 : 0));
        if (Case.bJoins)
        {
            EXPECT_TRUE(Star->GetActorLocation().Equals(Hero->GetActorLocation() + FVector(-150, 200, 230))) << "placed, not yet following";
            EXPECT_EQ(Feedback->GetFeed().Last().text.ToString(), TEXT("Un copilote rejoint la fête ! (2e manette)"));
            EXPECT_EQ(Feedback->GetFeed().Last().colour, Gold);
            EXPECT_GE(Feedback->GetPeakParticleCount(), 40);
        }
        // A key still held would make the next case's star join at once. The frame after it runs
        // with the input released and the hero alive again.
        Press(Case.Key, 0.f, Case.Controller);
        Hero->health->bDead = false;
        Run(Step);
    }
}

TEST_F(CoPilot, HidesExactlyWhileTheHeroIsDeadAndDoesNothingThen)
{
    Join();
    const int32 Near = AddEnemy(FVector2D(-150.0, 400.0));
    Run(Step);
    EXPECT_FALSE(Star->IsHidden());
    const float Before = Damage(Near);

    Hero->health->Kill();
    // Twelve frames span four zap intervals, so unchanged damage can't come from a zap that was
    // merely not due yet.
    Run(3.0);
    EXPECT_TRUE(Star->IsHidden());
    EXPECT_FLOAT_EQ(Damage(Near), Before) << "no zap while the hero is dead";

    // Revives the hero by hand: the flag is cleared and the health refilled before the next frame
    // looks at them.
    Hero->health->bDead = false;
    Hero->health->health = Hero->health->maxHealth;
    Run(Step);
    EXPECT_FALSE(Star->IsHidden());
    EXPECT_TRUE(Star->bJoined) << "the co-pilot never leaves";
}

// The first zap comes the frame after joining and then every 0.75 s (three frames); a held button
// pulses on that frame too and then every 8 s (32 frames).
TEST_F(CoPilot, ZapsEveryThreeQuartersOfASecondAndPulsesEveryEightWhileTheButtonIsHeld)
{
    struct FCase
    {
        const char* Name;
        bool bHoldButton;
        int32 Pulses;
    };
    for (const FCase& Case : {FCase{"no input", false, 0}, FCase{"the button held", true, 3}})
    {
        SCOPED_TRACE(Case.Name);
        SpawnStar();
        Zaps = Pulses = 0;
        Join();
        const int32 Target = AddEnemy(FVector2D(-150.0, 700.0));
        if (Case.bHoldButton)
        {
            Press(EKeys::Gamepad_FaceButton_Bottom, 1.f);
        }
        Run(17.0);
        // Of the 68 frames, zaps fall on 1, 4, 7 and so on up to 67, which makes 23. With the
        // button held, pulses fall on 1, 33 and 65.
        EXPECT_EQ(Zaps, 23);
        EXPECT_EQ(Pulses, Case.Pulses);
        EXPECT_GT(Damage(Target), 0.f);
        Press(EKeys::Gamepad_FaceButton_Bottom, 0.f);
        Run(Step);
        Enemies->ClearAllEnemies();
    }
}

TEST_F(CoPilot, ZapsOnlyTheNearestEnemyStrictlyWithinRangeOnTheTopFace)
{
    struct FCase
    {
        const char* Name;
        FVector2D Offset;
        ECubeSide Face;
        bool bZapped;
    };
    // From the star's point (-150, 200).
    const FCase Cases[] = {
        {"849 units away", FVector2D(849.0, 0.0), ECubeSide::Top, true},
        {"exactly 850 units away", FVector2D(850.0, 0.0), ECubeSide::Top, false},
        {"under the star on another face", FVector2D(0.0, 0.0), ECubeSide::North, false},
    };
    // The first enemy stands at (699, 200) and the second one unit further, at the limit itself.
    // The third shares the star's coordinates, so only its face can rule it out.
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        SpawnStar();
        Join();
        Feedback->ClearAll();
        Feedback->lastPlayTimes.Empty();
        const int32 Slot = AddEnemy(FVector2D(-150.0, 200.0) + Case.Offset, Case.Face);
        // Four frames are longer than one zap interval, so an enemy in range is hit at least once.
        Run(1.0);
        EXPECT_EQ(Damage(Slot) > 0.f, Case.bZapped);
        EXPECT_EQ(Feedback->lastPlayTimes.Contains(ZapCue), Case.bZapped);
        EXPECT_LE(Star->zapTimer, 0.75f) << "the timer restarts with or without a target";
        Enemies->ClearAllEnemies();
        Run(Step);
    }

    SpawnStar();
    Join();
    // Both are in range, 600 and 500 units from the star. The farther one is spawned first, so
    // simply taking the first enemy found would fail.
    const int32 Far = AddEnemy(FVector2D(-150.0, 800.0));
    const int32 Near = AddEnemy(FVector2D(-150.0, -300.0));
    Run(Step);
    EXPECT_FLOAT_EQ(Damage(Near), 10.5f);
    EXPECT_FLOAT_EQ(Damage(Far), 0.f);
}

TEST_F(CoPilot, TheZapDealsTenAndAHalfAndThePulseTwiceThatAtLevelOne)
{
    Join();
    // These stand 200 and 250 units from the star: the zap must pick the first, and both lie
    // within the pulse's 420.
    const int32 Near = AddEnemy(FVector2D(-150.0, 400.0));
    const int32 Beside = AddEnemy(FVector2D(100.0, 200.0));
    // A short frame, as the bolt lives a fifth of a second.
    Engine().SetStep(1.f / 60.f);
    Engine().StepFrame();
    Engine().SetStep(Step);
    EXPECT_FLOAT_EQ(Damage(Near), 10.5f);
    EXPECT_FLOAT_EQ(Damage(Beside), 0.f);
    ASSERT_FALSE(Feedback->GetBolts().IsEmpty());
    EXPECT_EQ(Feedback->GetBolts()[0].colour, Gold);
    EXPECT_FLOAT_EQ(Feedback->GetBolts()[0].width, 6.f);

    Press(EKeys::Gamepad_FaceButton_Bottom, 1.f);
    Run(Step);
    // 10.5 from the zap plus 21 from the pulse. Only about 0.27 s have passed since the zap, so a
    // second one isn't due.
    EXPECT_FLOAT_EQ(Damage(Near), 31.5f) << "the pulse reaches both";
    EXPECT_FLOAT_EQ(Damage(Beside), 21.f);
    EXPECT_GT(Enemies->stunTimers[Beside], 0.f);
    ASSERT_FALSE(Feedback->GetRings().IsEmpty());
    EXPECT_FLOAT_EQ(Feedback->GetRings().Last().endRadius, 420.f);
}

TEST_F(CoPilot, ZapsAndPulsesWithTheHerosLevel)
{
    UProgressionComponent* Progression = NewObject<UProgressionComponent>(Hero);
    Progression->RegisterComponent();
    while (Progression->GetLevel() < 10)
    {
        // Adds just what is missing for the next level, rounded up to a whole number. Climbing in
        // such small steps lets the check below ask for level 10 itself.
        Progression->AddExperience(FMath::CeilToInt(Progression->GetExperienceToNextLevel() - Progression->GetExperience()));
    }
    ASSERT_EQ(Progression->GetLevel(), 10);
    Join();
    const int32 Near = AddEnemy(FVector2D(-150.0, 400.0));
    Engine().SetStep(1.f / 60.f);
    Engine().StepFrame();
    Engine().SetStep(Step);
    EXPECT_FLOAT_EQ(Damage(Near), 33.f);

    // Added after the zap, so its damage comes from the pulse alone: twice the 33 of level 10.
    const int32 Beside = AddEnemy(FVector2D(100.0, 200.0));
    Press(EKeys::Gamepad_FaceButton_Bottom, 1.f);
    Run(Step);
    EXPECT_FLOAT_EQ(Damage(Beside), 66.f);
}

TEST(CoPilotPower, TheZapGrowsByTwoAndAHalfALevel)
{
    struct FCase
    {
        int32 Level;
        float Zap;
    };
    for (const FCase& Case : {FCase{1, 10.5f}, FCase{10, 33.f}})
    {
        EXPECT_FLOAT_EQ(ACoPilotPawn::ZapDamageAtLevel(Case.Level), Case.Zap);
    }
}

TEST_F(CoPilot, TheStickSteersWithinElevenHundredUnitsAndNoFurtherBackThan605)
{
    struct FCase
    {
        const char* Name;
        FVector2D Stick;
        // The limit the offset ends on, and the world axis it then mostly lies along.
        bool bAtMaxLength;
        bool bAtMinX;
        FVector2D Along;
    };
    // Held 3 s at 950 units a second: far past either limit. Stick up is world +X.
    const FCase Cases[] = {
        {"up", FVector2D(0.0, 1.0), true, false, FVector2D(1.0, 0.0)},
        {"down", FVector2D(0.0, -1.0), false, true, FVector2D(-1.0, 0.0)},
        {"right", FVector2D(1.0, 0.0), true, false, FVector2D(0.0, 1.0)},
        {"down and left, past full deflection", FVector2D(-0.8, -0.8), false, false, FVector2D(-0.5, -0.8)},
    };
    // The diagonal case sets neither flag, so it is held to the bounds on every frame and to its
    // final direction, but not to a particular limit.
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        SpawnStar();
        Join();
        Press(EKeys::Gamepad_LeftX, float(Case.Stick.X));
        Press(EKeys::Gamepad_LeftY, float(Case.Stick.Y));
        // Looks after every frame and not just at the end, so an offset that overshoots and is
        // pulled back later still fails. The star's real position is held to the same length.
        for (int32 Frame = 0; Frame < 12; ++Frame)
        {
            Run(Step);
            EXPECT_LE(Star->followOffset.Size(), 1100.0 + 1e-3);
            EXPECT_GE(Star->followOffset.X, -605.0);
            EXPECT_LE(StarFromHero().Size(), 1100.0 + 1e-3);
        }
        if (Case.bAtMaxLength)
        {
            EXPECT_NEAR(Star->followOffset.Size(), 1100.0, 1e-3);
        }
        if (Case.bAtMinX)
        {
            EXPECT_DOUBLE_EQ(Star->followOffset.X, -605.0);
        }
        // A cosine above 0.9 allows about 26 degrees. The offset starts at (-150, 200), off both
        // axes, so a straight push ends near its axis and not quite on it.
        EXPECT_GT(Star->followOffset.GetSafeNormal() | Case.Along.GetSafeNormal(), 0.9)
            << Star->followOffset.X << ", " << Star->followOffset.Y;
        Press(EKeys::Gamepad_LeftX, 0.f);
        Press(EKeys::Gamepad_LeftY, 0.f);
        Run(Step);
    }
}

TEST_F(CoPilot, DriftsBackToTwoHundredAndTwentyUnitsAfterThreeIdleSeconds)
{
    Join();
    Press(EKeys::Gamepad_LeftX, 1.f);
    Run(0.5);
    Press(EKeys::Gamepad_LeftX, 0.f);
    // This frame already counts as idle. With the 2.75 s below it makes the full three seconds,
    // during which the offset must not move.
    Run(Step);
    const FVector2D Pushed = Star->followOffset;
    // Half a second at 950 units a second adds 475 sideways, from (-150, 200) to about (-150,
    // 675). That is well beyond 220, so the drift has a way to go.
    ASSERT_GT(Pushed.Size(), 500.0);

    Run(2.75);
    EXPECT_TRUE(Star->followOffset.Equals(Pushed)) << "three idle seconds first";
    Run(10.0);
    EXPECT_NEAR(Star->followOffset.Size(), 220.0, 0.5);
    EXPECT_TRUE(Star->followOffset.GetSafeNormal().Equals(Pushed.GetSafeNormal(), 1e-3)) << "in the same direction";
    EXPECT_NEAR(StarFromHero().Size(), 220.0, 0.5);

    // From nowhere, toward the start offset, and from then on 220 units along it.
    Star->followOffset = FVector2D::ZeroVector;
    Run(10.0);
    // The start offset is 250 units long, and 220 / 250 = 0.88 scales (-150, 200) to (-132, 176).
    EXPECT_TRUE(Star->followOffset.Equals(FVector2D(-132.0, 176.0), 0.5));
}
