/*
 * Checks what the hero's feedback component shows and counts: ghosts and skid lean after a dash,
 * mesh motion, run dust, reactions to health, shield, coins, items and levels, and the run
 * statistics. Tests spawn a pawn, start a dash or broadcast one of its delegates, step the engine,
 * and read the component, the recorded particles and rings, the floating texts and the statistics.
 * Effects accumulate in the feedback service, so a test calls ClearAll or compares with an earlier
 * count before it expects an exact number. The parameterised suite at the end repeats the main
 * actions with a service or the mesh missing.
 */
#include "Zimble/Player/PlayerTestFixture.h"
#include "Zimble/Player/WeaponTestFixture.h"

#include "Enemies/ItemComponent.h"
#include "Enemies/ItemData.h"
#include "Enemies/PickupSubsystem.h"
#include "Feedback/FeedbackSubsystem.h"
#include "Feedback/PlayerFeedbackComponent.h"
#include "Feedback/SoundLibrary.h"
#include "Feedback/VfxLibrary.h"
#include "GameFramework/CapsuleComponent.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/NiagaraComponent.h"
#include "GameFramework/StaticMeshComponent.h"
#include "GameFramework/World.h"
#include "Player/DashComponent.h"
#include "Player/HealthComponent.h"
#include "Player/ProgressionComponent.h"
#include "Player/SpecialAbilityComponent.h"
#include "Player/WalletComponent.h"
#include "Progression/RunStatsSubsystem.h"
#include "Render/Material.h"
#include "Render/MaterialInstanceDynamic.h"
#include "UObject/UObjectGlobals.h"

#include <functional>

namespace
{
constexpr const TCHAR* HeroPawnClass = TEXT("/Game/00-Zimble/02-Blueprints/Characters/Players/BP_PlayerCharacter.BP_PlayerCharacter_C");
// In HSV the hue is 60 * (0.82 - 0.25) / 0.75 = 45.6 degrees, the saturation 0.75 and the value 1.
const FLinearColor Golden(1.f, 0.82f, 0.25f, 1.f);

// One floating text as the feedback service announced it, kept as a plain string for comparison.
struct FShownText
{
    FString text;
    EFeedbackTextStyle style;
};

// Rings carry no label here, so the exact pair of radii identifies the effect: 30 to 160 is the
// last ghost arriving, 120 to 60 a regained shield segment, 40 to 400 an opened gift, 40 to 600 a
// level gained.
int32 CountRings(const UFeedbackSubsystem& Feedback, float StartRadius, float EndRadius)
{
    int32 Count = 0;
    for (const FEffectRing& Ring : Feedback.GetRings())
    {
        Count += Ring.startRadius == StartRadius && Ring.endRadius == EndRadius ? 1 : 0;
    }
    return Count;
}
} // namespace

// The hero pawn of the cube level as content ships it (the cylinder mesh and the afterimage
// material), with the feedback service drawing into recorded meshes and the shipped libraries.
// The feedback service has no cube, so its effects are never aged away.
class PlayerFeedback : public FPlayerTest
{
protected:
    void SetUp() override
    {
        FPlayerTest::SetUp();
        Feedback = DrawingFeedback(GetWorld());
        // Null when the parameterised fixture leaves the feedback subsystem out. Stats below can
        // be null for the same reason, so tests in that suite check both before use.
        if (Feedback)
        {
            Feedback->soundLibrary =
                LoadObject<USoundLibrary>(nullptr, TEXT("/Game/00-Zimble/01-Core/Data/DA_SoundLibrary.DA_SoundLibrary"));
            Feedback->vfxLibrary = LoadObject<UVfxLibrary>(nullptr, TEXT("/Game/00-Zimble/01-Core/Data/DA_VfxLibrary.DA_VfxLibrary"));
            // Collects the texts in the order they are raised. The list is not cleared by
            // ClearAll; a test that runs several cases has to reset it itself.
            Feedback->FloatingTextDelegate.AddLambda(
                [this](const FVector&, const FText& Text, EFeedbackTextStyle Style) {
                    texts.Add({Text.ToString(), Style});
                });
        }
        Stats = GetWorld()->GetSubsystem<URunStatsSubsystem>();
    }

    // The content hero at (X, Y); bBare: the native pawn, which shows no mesh.
    UPlayerFeedbackComponent* SpawnHero(double X = 0.0, double Y = 0.0, bool bBare = false)
    {
        // A null class makes SpawnPlayer fall back to the native pawn.
        UClass* PawnClass = bBare ? nullptr : LoadClass<APlayerCharacter>(nullptr, HeroPawnClass);
        if (!SpawnPlayer(X, Y, nullptr, PawnClass))
        {
            return nullptr;
        }
        // Kept in the fixture as well as returned, so a test can check the result for null and
        // then use Component.
        Component = Player->feedbackComponent;
        return Component;
    }

    // Starts a dash of that duration along +X; false when the dash refuses.
    bool Dash(float Duration)
    {
        // Written before the dash is tried, so the new duration applies to this dash. It stays set
        // for later ones.
        Player->dashComponent->dashDuration = Duration;
        return Player->dashComponent->TryDash(FVector(1, 0, 0));
    }

    // Gives the trauma that a shake of Amount produces from rest, by running the real AddTrauma
    // and then putting the old value back. Because of that it can stand in the same comparison as
    // the live trauma, and expectations need not repeat how amounts are scaled.
    float Trauma(float Amount)
    {
        const float Saved = Feedback->trauma;
        Feedback->trauma = 0.f;
        Feedback->AddTrauma(Amount);
        const float Result = Feedback->trauma;
        Feedback->trauma = Saved;
        return Result;
    }

    UFeedbackSubsystem* Feedback = nullptr;
    URunStatsSubsystem* Stats = nullptr;
    UPlayerFeedbackComponent* Component = nullptr;
    TArray<FShownText> texts;
};

TEST_F(PlayerFeedback, TheContentHeroGetsOneTintedGhostPerSlotEachWithItsOwnMaterial)
{
    ASSERT_NE(SpawnHero(), nullptr);
    ASSERT_NE(Component->heroMeshComponent, nullptr);
    EXPECT_EQ(Component->heroMeshComponent, Player->heroMesh);
    // The cast demands a base material, whose parameter maps can be searched. Tint and Opacity are
    // the names the component writes on its dynamic instances; a renamed parameter in the asset
    // would leave the ghosts untinted or unfading.
    UMaterial* Authored = Cast<UMaterial>(Component->afterimageMaterial);
    ASSERT_NE(Authored, nullptr);
    EXPECT_TRUE(Authored->VectorParameters.Contains(TEXT("Tint")));
    EXPECT_TRUE(Authored->ScalarParameters.Contains(TEXT("Opacity")));
    EXPECT_EQ(Authored->SurfaceColorParameter, FName(TEXT("Tint")));

    ASSERT_EQ(Component->afterimageMeshes.Num(), 6);
    ASSERT_EQ(Component->afterimageMaterials.Num(), 6);
    TSet<UMaterialInterface*> Distinct;
    for (int32 Slot = 0; Slot < 6; ++Slot)
    {
        UStaticMeshComponent* Ghost = Component->afterimageMeshes[Slot];
        EXPECT_EQ(Ghost->GetStaticMesh(), Player->heroMesh->GetStaticMesh());
        EXPECT_FALSE(Ghost->IsVisible());
        // A ghost is left behind in the hero's path, so collision on it would block the hero or
        // others.
        EXPECT_FALSE(Ghost->IsCollisionEnabled());
        EXPECT_FALSE(Ghost->CastShadow);
        for (int32 Element = 0; Element < Ghost->GetNumMaterials(); ++Element)
        {
            // One dynamic instance covers all material slots of a ghost, so a single write tints
            // and fades the whole mesh.
            EXPECT_EQ(Ghost->GetMaterial(Element), Component->afterimageMaterials[Slot]);
        }
        Distinct.Add(Component->afterimageMaterials[Slot]);
    }
    // The set drops duplicates, so six entries prove that no two ghosts share an instance. With a
    // shared one, tinting a new ghost would recolour an older one.
    EXPECT_EQ(Distinct.Num(), 6);

    // Each ghost of a dash turns the golden hue on by 55 degrees, at full saturation and value.
    ASSERT_TRUE(Dash(0.2f));
    // 12 frames are 0.2 s, enough for the first three ghosts, which spawn at 0, 0.035 and 0.07 s.
    // Being the first dash of this hero, ghost n sits in slot n.
    Engine().StepFrames(12);
    for (int32 Slot = 0; Slot < 3; ++Slot)
    {
        SCOPED_TRACE(Slot);
        const FLinearColor Tint = Component->afterimageMaterials[Slot]->K2_GetVectorParameterValue(TEXT("Tint"));
        const FLinearColor Hsv = Tint.LinearRGBToHSV();
        // The hues are 45.6, 100.6 and 155.6 degrees; the remainder by 360 matters for later
        // ghosts that pass the full circle. R, G and B of the converted colour hold hue,
        // saturation and value.
        EXPECT_NEAR(Hsv.R, FMath::Fmod(Golden.LinearRGBToHSV().R + 55.f * Slot, 360.f), 1e-3);
        EXPECT_NEAR(Hsv.G, 0.75f, 1e-3) << "the golden colour's own saturation is above 0.7";
        EXPECT_NEAR(Hsv.B, 1.f, 1e-5);
        EXPECT_EQ(Component->GetGhosts()[Slot].colour, Tint);
    }
}

// At a fine step: ghosts every 0.035 s while dashing, ghost n leaving 0.08 + 0.025 n s after the
// dash ends and arriving 0.16 s later; only the last arrival rings.
TEST_F(PlayerFeedback, GhostsSpawnHoldAndFlyBackOnTheirSchedule)
{
    constexpr float Step = 0.001f;
    ASSERT_NE(SpawnHero(), nullptr);
    Engine().SetStep(Step);
    const struct
    {
        float dash;
        int32 ghosts;
    } Cases[] = {{0.1f, 3}, {0.2f, 6}, {0.22f, 7}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.dash);
        // A second of rest lets the previous case's ghosts go home and the dash become available
        // again. ClearAll then removes its ring, which would otherwise be counted here.
        Engine().StepFrames(1000);
        Feedback->ClearAll();
        // The spawn counter runs over the hero's whole life, so each case works with the
        // difference.
        const int32 SpawnedBefore = Component->GetGhostsSpawned();
        ASSERT_TRUE(Dash(Case.dash));
        TArray<double> SpawnTimes;
        TArray<double> LeaveTimes;
        TArray<double> ArriveTimes;
        TArray<int32> RingsAt;
        // Negative until the first frame on which the dash is found over.
        double DashEnd = -1.0;
        // The state of each slot on the previous frame. Leaving and arriving are read as changes
        // between two frames, so both arrays must be updated after the checks.
        bool bWasCatching[6] = {};
        bool bWasActive[6] = {};
        for (int32 Frame = 1; Frame <= 1000; ++Frame)
        {
            Engine().StepFrame();
            const double Now = Frame * double(Step);
            if (DashEnd < 0.0 && !Player->dashComponent->IsDashing())
            {
                DashEnd = Now;
            }
            // Adds one entry per new ghost, so two spawned on the same frame would both appear,
            // with equal times.
            while (SpawnTimes.Num() < Component->GetGhostsSpawned() - SpawnedBefore)
            {
                SpawnTimes.Add(Now);
            }
            for (int32 Slot = 0; Slot < 6; ++Slot)
            {
                const FAfterimageGhost& Ghost = Component->GetGhosts()[Slot];
                if (Ghost.bActive && Ghost.bCatchingUp && !bWasCatching[Slot])
                {
                    LeaveTimes.Add(Now);
                }
                // Becoming inactive counts as arriving, since the run is shorter than a ghost's
                // lifetime. A slot taken over by the seventh ghost stays active throughout, so the
                // ghost it replaces is not counted.
                if (!Ghost.bActive && bWasActive[Slot])
                {
                    ArriveTimes.Add(Now);
                }
                bWasCatching[Slot] = Ghost.bActive && Ghost.bCatchingUp;
                bWasActive[Slot] = Ghost.bActive;
            }
            // Effects are not aged here, so the count can only grow and a higher one means a new
            // ring on this frame.
            if (CountRings(*Feedback, 30.f, 160.f) > RingsAt.Num())
            {
                RingsAt.Add(Frame);
            }
        }
        ASSERT_EQ(SpawnTimes.Num(), Case.ghosts);
        for (int32 Index = 0; Index < SpawnTimes.Num(); ++Index)
        {
            // A spawn is noticed up to one step late and the delays can add up, so the tolerance
            // grows with the index.
            EXPECT_NEAR(SpawnTimes[Index] - SpawnTimes[0], 0.035 * Index, (Index + 1) * Step) << Index;
        }
        // The six slots hold the last six ghosts; the oldest left with the seventh.
        const int32 Held = FMath::Min(Case.ghosts, 6);
        ASSERT_EQ(LeaveTimes.Num(), Held);
        ASSERT_EQ(ArriveTimes.Num(), Held);
        for (int32 Order = 0; Order < Held; ++Order)
        {
            SCOPED_TRACE(Order);
            // The times are in order of leaving, not of slot: after seven ghosts slot 0 holds the
            // newest one. The sixth leaves 0.08 + 0.025 * 5 = 0.205 s after the dash and arrives
            // at 0.365 s.
            EXPECT_NEAR(LeaveTimes[Order] - DashEnd, 0.08 + 0.025 * Order, 1.5 * Step);
            EXPECT_NEAR(ArriveTimes[Order] - LeaveTimes[Order], 0.16, 1.5 * Step);
        }
        ASSERT_EQ(RingsAt.Num(), 1);
        // The ring must fall on the frame of the last arrival; half a step of tolerance leaves no
        // room for a neighbouring frame.
        EXPECT_NEAR(RingsAt[0] * double(Step), ArriveTimes.Last(), 0.5 * Step);
        EXPECT_EQ(CountRings(*Feedback, 30.f, 160.f), 1);
        for (UStaticMeshComponent* Ghost : Component->afterimageMeshes)
        {
            EXPECT_FALSE(Ghost->IsVisible());
        }
    }
}

TEST_F(PlayerFeedback, GhostsFadeWhileHoldingShrinkWhileFlyingAndDieUnarrivedAfterTheirLifetime)
{
    ASSERT_NE(SpawnHero(), nullptr);
    Engine().SetStep(0.01f);
    // Longer than the lifetime of 1.5 s, so the ghost cannot fly back and has to expire where it
    // stands.
    Component->ghostHoldTime = 10.f;
    ASSERT_TRUE(Dash(0.05f));
    // The first ghost spawns and ages on the first tick.
    Engine().StepFrames(2);
    UMaterialInstanceDynamic* First = Component->afterimageMaterials[0];
    // Two ticks of 0.01 s: 0.55 - 0.6 * 0.02 = 0.538. At that rate the floor of 0.25 is reached
    // after 0.5 s.
    EXPECT_NEAR(First->K2_GetScalarParameterValue(TEXT("Opacity")), 0.55f - 0.6f * 0.02f, 1e-4);
    Engine().StepFrames(100);
    // A reference into the component's own array, so the checks after further steps read the
    // ghost's current state and not a copy.
    const FAfterimageGhost& Ghost = Component->GetGhosts()[0];
    ASSERT_TRUE(Ghost.bActive);
    EXPECT_FALSE(Ghost.bCatchingUp);
    EXPECT_FLOAT_EQ(First->K2_GetScalarParameterValue(TEXT("Opacity")), 0.25f) << "the fade stops at 0.25";
    Engine().StepFrames(60);
    EXPECT_FALSE(Ghost.bActive) << "older than 1.5 s";
    EXPECT_FALSE(Component->afterimageMeshes[0]->IsVisible());
    // Expiring is not arriving: the ring belongs to a ghost that reaches the hero.
    EXPECT_EQ(CountRings(*Feedback, 30.f, 160.f), 0);

    // Halfway back a ghost has covered a quarter of the way and lost a sixteenth of its size.
    Component->ghostHoldTime = 0.f;
    ASSERT_TRUE(Dash(0.05f));
    int32 Slot = INDEX_NONE;
    Engine().StepUntil(
        [&]
        {
            for (int32 Each = 0; Each < Component->GetGhosts().Num(); ++Each)
            {
                const FAfterimageGhost& Candidate = Component->GetGhosts()[Each];
                // 0.08 s is half of the 0.16 s flight. Slots are searched because the second dash
                // need not start at slot 0.
                if (Candidate.bActive && Candidate.bCatchingUp && Candidate.catchUpElapsed >= 0.08f)
                {
                    Slot = Each;
                    return true;
                }
            }
            return false;
        },
        100);
    ASSERT_NE(Slot, INDEX_NONE);
    const FAfterimageGhost& Flying = Component->GetGhosts()[Slot];
    const float C = Flying.catchUpElapsed / Component->ghostCatchUpDuration;
    // The search stops on the first tick at or past half, so with steps of 0.01 s the fraction can
    // exceed 0.5 by up to 0.0625.
    EXPECT_NEAR(C, 0.5f, 0.07f);
    // The path eases in with the square of the elapsed fraction and aims at the feet where they
    // are now, not where they were when the ghost left. At one half the ghost is a quarter of the
    // way, its scale 1 - 0.25 * 0.25 = 0.9375 and its opacity 0.6 - 0.36 * 0.25 = 0.51.
    const FVector Expected = Flying.location + (Component->GetFeetLocation() - Flying.location) * (C * C);
    EXPECT_NEAR((Component->afterimageMeshes[Slot]->GetComponentLocation() - Expected).Size(), 0.0, 1e-3);
    EXPECT_NEAR(Component->afterimageMeshes[Slot]->GetComponentScale().X, 1.f - 0.25f * C * C, 1e-5);
    EXPECT_NEAR(Component->afterimageMaterials[Slot]->K2_GetScalarParameterValue(TEXT("Opacity")), 0.6f - 0.36f * C * C, 1e-5);
}

// Durations of 0 or below end at once instead of dividing by zero.
TEST_F(PlayerFeedback, ZeroDurationsFinishAtOnce)
{
    ASSERT_NE(SpawnHero(), nullptr);
    // Negative as well as zero durations must be handled, since the elapsed time is divided by
    // them to get the fraction of the flight or skid.
    Component->ghostCatchUpDuration = -1.f;
    Component->ghostHoldTime = 0.f;
    Component->ghostStagger = 0.f;
    Component->skidDuration = -1.f;
    ASSERT_TRUE(Dash(0.05f));
    Engine().StepUntil([this] { return !Player->dashComponent->IsDashing(); });
    ASSERT_GT(Component->GetGhostsSpawned(), 0);
    // With no hold and no stagger every ghost is due at once, so one tick more is enough to bring
    // them all home.
    Engine().StepFrame();
    for (const FAfterimageGhost& Ghost : Component->GetGhosts())
    {
        EXPECT_FALSE(Ghost.bActive) << "every ghost arrived on its first flying tick";
    }
    // Several ghosts arrive on the same tick, yet the ring is drawn once.
    EXPECT_EQ(CountRings(*Feedback, 30.f, 160.f), 1);
    EXPECT_EQ(Component->GetSkidLean(), 0.f);
    const FRotator Rotation = Player->heroMesh->GetRelativeRotation();
    // A division by zero in the lean would show up here as a rotation that is not finite.
    EXPECT_TRUE(FMath::IsFinite(Rotation.Pitch) && FMath::IsFinite(Rotation.Roll));
}

TEST_F(PlayerFeedback, TheSkidLeanRisesAndFallsOverItsDuration)
{
    ASSERT_NE(SpawnHero(), nullptr);
    Engine().SetStep(0.001f);
    ASSERT_TRUE(Dash(0.1f));
    Engine().StepUntil([this] { return !Player->dashComponent->IsDashing(); }, 200);
    // The tick that sees the dash over starts the skid, one step in.
    float Peak = 0.f;
    for (int32 Frame = 1; Frame <= 300; ++Frame)
    {
        const float K = FMath::Min(Frame * 0.001f / 0.3f, 1.f);
        // A half sine that is damped as it goes and scaled to 18 degrees. Halfway through it gives
        // 1 * 0.85 * 18 = 15.3; the damping shifts the peak slightly earlier, to about 15.4.
        const float Expected = K >= 1.f ? 0.f : FMath::Sin(UE_PI * K) * (1.f - 0.3f * K) * 18.f;
        EXPECT_NEAR(Component->GetSkidLean(), Expected, 0.1f) << Frame;
        Peak = FMath::Max(Peak, Component->GetSkidLean());
        // Stepped at the end of the loop, because the tick that ended the wait above already
        // counts as frame 1.
        Engine().StepFrame();
    }
    EXPECT_NEAR(Peak, 15.4f, 0.1f);
    EXPECT_EQ(Component->GetSkidLean(), 0.f);
}

TEST_F(PlayerFeedback, TheMeshBreathesAtRestAndBobsAndLeansWhenRunning)
{
    ASSERT_NE(SpawnHero(), nullptr);
    UStaticMeshComponent* Mesh = Player->heroMesh;
    // The authored offset of the mesh. Bob is added to it, so heights are compared with this and
    // not with zero.
    const FVector Base = Mesh->GetRelativeLocation();
    Engine().StepFrames(30);
    // At rest: no lean or bob, only the breath: taller and narrower together.
    EXPECT_EQ(Component->GetRunAmount(), 0.f);
    EXPECT_EQ(Mesh->GetRelativeLocation(), Base);
    EXPECT_NEAR(Mesh->GetRelativeRotation().Pitch, 0.0, 1e-6);
    EXPECT_NEAR(Mesh->GetRelativeRotation().Roll, 0.0, 1e-6);
    const FVector Rest = Mesh->GetRelativeScale3D();
    // The breath is a sine and can have either sign, so its size is checked. Height and width move
    // against each other: at 0.022 the mesh is 1.022 tall and 1 - 0.4 * 0.022 = 0.9912 wide.
    const double Breath = Rest.Z - 1.0;
    EXPECT_NE(Breath, 0.0);
    EXPECT_LE(FMath::Abs(Breath), 0.022 + 1e-6);
    EXPECT_NEAR(Rest.X, 1.0 - 0.4 * Breath, 1e-6);
    EXPECT_EQ(Rest.X, Rest.Y);

    // Running forward leans the mesh back by 9 degrees and bobs it up to 9 units.
    Player->GetCharacterMovement()->bOrientRotationToMovement = false;
    const struct
    {
        const char* name;
        FVector direction;
        double pitch;
        double meanRoll;
    } Cases[] = {
        {"forward", FVector(1, 0, 0), -9.0, 0.0},
        {"backward", FVector(-1, 0, 0), 9.0, 0.0},
        {"right", FVector(0, 1, 0), 0.0, 6.0},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.name);
        // Back to the middle of the face, so that the runs of the earlier cases do not add up and
        // carry the hero over an edge.
        Player->SetActorLocation(FVector(0, 0, Player->GetActorLocation().Z));
        // The condition is never met, so this simply walks for 90 frames until the run amount has
        // eased up to 1.
        WalkUntil(
            Case.direction, [] { return false; }, 90);
        EXPECT_NEAR(Component->GetRunAmount(), 1.f, 1e-3);
        double RollSum = 0.0;
        double HighestBob = 0.0;
        constexpr int32 Frames = 120;
        for (int32 Frame = 0; Frame < Frames; ++Frame)
        {
            Player->AddMovementInput(Case.direction, 1.f);
            Engine().StepFrame();
            // The pitch holds steady while running, so it is checked on each frame. The roll
            // swings with the stride around its lean and can only be checked as a mean.
            EXPECT_NEAR(Mesh->GetRelativeRotation().Pitch, Case.pitch, 1e-3);
            RollSum += Mesh->GetRelativeRotation().Roll;
            const double Bob = Mesh->GetRelativeLocation().Z - Base.Z;
            // The bob lifts the mesh and returns it to its base height; below that the feet would
            // sink into the ground.
            EXPECT_GE(Bob, -1e-6);
            HighestBob = FMath::Max(HighestBob, Bob);
        }
        // Two seconds are 4.6 strides, so the stride's roll nearly averages out.
        EXPECT_NEAR(RollSum / Frames, Case.meanRoll, 0.6);
        EXPECT_NEAR(HighestBob, 9.0, 0.2);
    }
}

TEST_F(PlayerFeedback, RunDustPuffsAtItsIntervalOnlyWhileRunningFastOnTheGround)
{
    ASSERT_NE(SpawnHero(), nullptr);
    Engine().StepFrames(30);
    EXPECT_EQ(CountStyle(*Feedback, EBurstStyle::Puff), 0) << "standing still";
    TArray<double> PuffTimes;
    const float Step = Engine().GetStep();
    for (int32 Frame = 0; Frame < 180; ++Frame)
    {
        // Counted anew before each step, which finds the frame of a puff and shows that a frame
        // adds no more than one.
        const int32 Before = CountStyle(*Feedback, EBurstStyle::Puff);
        Player->AddMovementInput(FVector(1, 0, 0), 1.f);
        Engine().StepFrame();
        if (CountStyle(*Feedback, EBurstStyle::Puff) > Before)
        {
            EXPECT_EQ(CountStyle(*Feedback, EBurstStyle::Puff), Before + 1);
            PuffTimes.Add(Frame * double(Step));
        }
    }
    // Three seconds hold at most 13 intervals of 0.22 s. Ten leaves time to get up to speed first.
    ASSERT_GE(PuffTimes.Num(), 10);
    for (int32 Index = 1; Index < PuffTimes.Num(); ++Index)
    {
        const double Gap = PuffTimes[Index] - PuffTimes[Index - 1];
        // The timer is looked at once a tick, so a puff comes on the first frame at or past 0.22
        // s: 14 frames of 1 / 60, or 0.233 s.
        EXPECT_GE(Gap, 0.22 - 1e-6);
        EXPECT_LT(Gap, 0.22 + Step);
    }
    EXPECT_EQ(Feedback->particleColours.Last(), FLinearColor(0.92f, 0.9f, 0.86f, 1.f));
    // Puffs start 8 above the feet with some scatter, so the height is checked loosely.
    EXPECT_NEAR(Feedback->particlePositions.Last().Z, Component->GetFeetLocation().Z + 8.0, 40.0);
}

TEST_F(PlayerFeedback, HealthEventsShowTheirNumbersWordsRingsAndShake)
{
    ASSERT_NE(SpawnHero(), nullptr);
    UHealthComponent* Health = Player->healthComponent;
    const struct
    {
        // Each case raises the delegate directly. The hero's actual health does not matter, and
        // the amounts reach the component unclamped.
        const char* name;
        std::function<void()> raise;
        const TCHAR* text;
        EFeedbackTextStyle style;
        int32 rings;
        EBurstStyle burst;
        int32 burstCount;
        float trauma;
    } Cases[] = {
        {"blocked", [&] { Health->OnDamageTaken.Broadcast(0.f, true); }, TEXT("BLOQUÉ !"), EFeedbackTextStyle::Word, 1, EBurstStyle::Shard,
         14, 0.3f},
        {"a scratch", [&] { Health->OnDamageTaken.Broadcast(0.4f, false); }, TEXT("1"), EFeedbackTextStyle::PlayerDamage, 0,
         EBurstStyle::Spark, 10, 0.5f},
        {"a hit", [&] { Health->OnDamageTaken.Broadcast(12.6f, false); }, TEXT("13"), EFeedbackTextStyle::PlayerDamage, 0,
         EBurstStyle::Spark, 10, 0.5f},
        {"a heal", [&] { Health->OnHealed.Broadcast(20.4f); }, TEXT("+20"), EFeedbackTextStyle::Heal, 1, EBurstStyle::Sparkle, 10, 0.f},
        {"a crumb of healing", [&] { Health->OnHealed.Broadcast(0.5f); }, nullptr, EFeedbackTextStyle::Heal, 0, EBurstStyle::Sparkle, 0,
         0.f},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.name);
        // Rings, particles, trauma and texts are all set back, because each case expects exact
        // numbers from its own event.
        Feedback->ClearAll();
        Feedback->trauma = 0.f;
        texts.Reset();
        Case.raise();
        if (Case.text)
        {
            ASSERT_EQ(texts.Num(), 1);
            EXPECT_EQ(texts[0].text, FString(Case.text));
            EXPECT_EQ(texts[0].style, Case.style);
        }
        else
        {
            EXPECT_TRUE(texts.IsEmpty());
        }
        EXPECT_EQ(Feedback->GetRings().Num(), Case.rings);
        EXPECT_EQ(CountStyle(*Feedback, Case.burst), Case.burstCount);
        EXPECT_FLOAT_EQ(Feedback->trauma, Trauma(Case.trauma));
    }
    // The statistics are not reset between the cases. The blocked hit counts as a hit too, the
    // damage is 0 + 0.4 + 12.6 = 13 and the healing 20.4 + 0.5 = 20.9.
    EXPECT_EQ(Stats->hitsTaken, 3);
    EXPECT_EQ(Stats->shieldBlocks, 1);
    EXPECT_FLOAT_EQ(Stats->damageTaken, 13.f);
    EXPECT_FLOAT_EQ(Stats->healed, 20.9f) << "healing under 1 still counts";

    // Shield segments: the first count is only learnt, a loss shows nothing, a regain rings.
    const struct
    {
        int32 segments;
        int32 rings;
    } Shield[] = {{3, 0}, {2, 0}, {3, 1}, {3, 0}};
    for (const auto& Change : Shield)
    {
        SCOPED_TRACE(Change.segments);
        Feedback->ClearAll();
        Health->OnShieldChanged.Broadcast(Change.segments, 3);
        EXPECT_EQ(CountRings(*Feedback, 120.f, 60.f), Change.rings);
    }
}

TEST_F(PlayerFeedback, TheHerosOtherSourcesCountIntoTheRunStatistics)
{
    ASSERT_NE(SpawnHero(), nullptr);
    Feedback->ClearAll();
    ASSERT_TRUE(Dash(0.2f));
    EXPECT_EQ(Stats->dashes, 1);
    // Checked before the engine steps: the burst and the trail come from the start of the dash
    // itself, not from a later tick.
    EXPECT_EQ(CountStyle(*Feedback, EBurstStyle::Puff), 5);
    EXPECT_EQ(CountStyle(*Feedback, EBurstStyle::Sparkle), 6);
    ASSERT_NE(Component->activeDashTrail, nullptr);
    EXPECT_EQ(Component->activeDashTrail->GetAttachParent(), Player->heroMesh.Get());

    const int32 Moments = Feedback->GetCameraMomentList().Num();
    Player->specialAbilityComponent->OnAbilityActivated.Broadcast();
    EXPECT_EQ(Stats->specialsUsed, 1);
    ASSERT_EQ(Feedback->GetCameraMomentList().Num(), Moments + 1);
    EXPECT_FLOAT_EQ(Feedback->GetCameraMomentList().Last().pitch, 3.f);

    Player->walletComponent->OnCoinsChanged.Broadcast(10, 10);
    // The second value is the change and the first the new total. Only gains are summed, so 10
    // followed by -6 leaves 10.
    Player->walletComponent->OnCoinsChanged.Broadcast(4, -6);
    EXPECT_EQ(Stats->coinsCollected, 10) << "spending is not collecting";
    UPickupSubsystem* Pickups = GetWorld()->GetSubsystem<UPickupSubsystem>();
    ASSERT_NE(Pickups, nullptr);
    Pickups->OnExperienceCollected.Broadcast(7);
    // A negative amount is ignored in the same way and does not lower the sum.
    Pickups->OnExperienceCollected.Broadcast(-3);
    EXPECT_EQ(Stats->experienceCollected, 7);

    Feedback->ClearAll();
    ASSERT_NE(Player->itemComponent, nullptr);
    EXPECT_TRUE(Player->itemComponent->AddItem(NewObject<UItemData>(GetWorld())));
    EXPECT_EQ(Stats->giftsOpened, 1);
    EXPECT_EQ(CountStyle(*Feedback, EBurstStyle::Confetti), 40);
    EXPECT_EQ(CountRings(*Feedback, 40.f, 400.f), 1);

    // Ground distance counts; a teleport does not.
    Engine().StepUntil([this] { return !Player->dashComponent->IsDashing(); });
    Engine().StepFrames(30);
    const float Walked = Stats->distance;
    const FVector At = Player->GetActorLocation();
    Player->SetActorLocation(At + FVector(300, 0, 0));
    Engine().StepFrame();
    EXPECT_NEAR(Stats->distance - Walked, 300.f, 1.f);
    // From 300 ahead to 2700 behind is 3000 units in one frame, too far for movement, so nothing
    // is added.
    Player->SetActorLocation(At + FVector(-2700, 0, 0));
    Engine().StepFrame();
    EXPECT_NEAR(Stats->distance - Walked, 300.f, 1.f) << "a 3000-unit jump";

    // Unbound at end of play.
    Player->Destroy();
    // The pickup subsystem outlives the hero. If the component were still bound, this would raise
    // the count to 12.
    Pickups->OnExperienceCollected.Broadcast(5);
    EXPECT_EQ(Stats->experienceCollected, 7);
}

TEST_F(PlayerFeedback, ALevelUpIsRecordedAndCelebratedOnce)
{
    ASSERT_NE(SpawnHero(), nullptr);
    Feedback->ClearAll();
    // The component is fed levels by hand here, which allows a jump that earning experience would
    // not give.
    Component->UpdateLevel(1);
    EXPECT_TRUE(texts.IsEmpty()) << "level 1 is where a run starts";
    const int32 Moments = Feedback->GetCameraMomentList().Num();
    // A resumed run jumps straight to its saved level.
    Component->UpdateLevel(7);
    // The same level a second time changes nothing, which matters because the level is offered
    // again and again.
    Component->UpdateLevel(7);
    ASSERT_EQ(texts.Num(), 1);
    EXPECT_EQ(texts[0].text, FString(TEXT("NIVEAU 7 !")));
    EXPECT_EQ(texts[0].style, EFeedbackTextStyle::Shout);
    EXPECT_EQ(CountRings(*Feedback, 40.f, 600.f), 1);
    EXPECT_EQ(CountStyle(*Feedback, EBurstStyle::Confetti), 50);
    EXPECT_EQ(CountStyle(*Feedback, EBurstStyle::Sparkle), 20);
    ASSERT_EQ(Feedback->GetCameraMomentList().Num(), Moments + 1);
    EXPECT_FLOAT_EQ(Feedback->GetCameraMomentList().Last().zoom, -0.12f);
    EXPECT_EQ(Stats->levelReached, 7);
}

TEST_F(PlayerFeedback, CelebratesEachLevelTheHerosProgressionGains)
{
    ASSERT_NE(SpawnHero(), nullptr);
    UProgressionComponent* Progression = Player->progressionComponent;
    ASSERT_NE(Progression, nullptr);
    Feedback->ClearAll();
    // One point at a time stops exactly on reaching level 2 without running past it. The cap turns
    // a progression that never levels into a failed check below instead of an endless loop.
    for (int32 Sweet = 0; Sweet < 10000 && Progression->GetLevel() < 2; ++Sweet)
    {
        Progression->AddExperience(1);
    }
    ASSERT_EQ(Progression->GetLevel(), 2);
    Engine().StepFrame();
    // A second tick at the same level, to show that the celebration is not repeated.
    Engine().StepFrame();
    ASSERT_EQ(texts.Num(), 1);
    EXPECT_EQ(texts[0].text, FString(TEXT("NIVEAU 2 !")));
    EXPECT_EQ(Stats->levelReached, 2);
}

// The dash trail destroys itself when its system ends: a later dash or dash end must not touch
// it, and forgets it either way.
TEST_F(PlayerFeedback, ADashTrailIsStoppedOnlyWhileItStillRuns)
{
    ASSERT_NE(SpawnHero(), nullptr);
    ASSERT_TRUE(Dash(0.2f));
    UNiagaraComponent* First = Component->activeDashTrail;
    ASSERT_NE(First, nullptr);
    EXPECT_TRUE(First->bAutoDestroy);
    Engine().StepFrame();
    // Ends the wait and refills the charges by hand, so the second dash is accepted one frame
    // after the first, while the first trail still runs.
    Player->dashComponent->dashTimer = 0.f;
    Player->dashComponent->charges = 2;
    ASSERT_TRUE(Dash(0.2f));
    UNiagaraComponent* Second = Component->activeDashTrail;
    ASSERT_NE(Second, nullptr);
    EXPECT_NE(Second, First);
    // Stopping may let the remaining particles fade out, so a trail that is winding down is as
    // good as one already inactive.
    EXPECT_TRUE(First->ZE_IsDeactivating() || !First->IsActive()) << "the running trail of the last dash stops";

    // Stands for a trail that finished on its own. The end of the dash must notice that it is gone
    // and clear the pointer without stopping it.
    Second->DestroyComponent();
    Engine().StepUntil([this] { return !Player->dashComponent->IsDashing(); });
    Engine().StepFrame();
    EXPECT_EQ(Component->activeDashTrail, nullptr);
}

struct FMissingPiece
{
    const char* name;
    // A function instead of the class itself, so StaticClass() runs when the fixture sets up its
    // engine and not when the parameter list is built. Null leaves all subsystems in.
    UClass* (*missing)();
    // Spawns the native pawn, which has no hero mesh to show.
    bool bBare;
};

// The hero with one of its services or its mesh missing.
class PlayerFeedbackWithout : public PlayerFeedback, public ::testing::WithParamInterface<FMissingPiece>
{
protected:
    // The subsystem is left out of the engine options, so looking it up in the world gives null,
    // just as the component will find it.
    void ConfigureEngine(ZE::FEngineFixtureOptions& Options) override
    {
        if (GetParam().missing)
        {
            Options.WithoutSubsystems({GetParam().missing()});
        }
    }
};

// The same actions run for every missing piece, and none may crash. What is checked afterwards
// depends on which service is there, so the piece left over still has to do its full work.
TEST_P(PlayerFeedbackWithout, SkipsWhatIsMissing)
{
    const FMissingPiece& Piece = GetParam();
    ASSERT_NE(SpawnHero(0, 0, Piece.bBare), nullptr);
    UHealthComponent* Health = Player->healthComponent;
    ASSERT_TRUE(Dash(0.2f));
    Health->OnDamageTaken.Broadcast(5.f, false);
    Health->OnHealed.Broadcast(5.f);
    for (int32 Frame = 0; Frame < 90; ++Frame)
    {
        // 90 frames are 1.5 s, long enough for the dash to end, its ghosts to return and the walk
        // to add distance.
        Player->AddMovementInput(FVector(0, 1, 0), 1.f);
        Engine().StepFrame();
    }
    Component->UpdateLevel(2);
    if (Stats)
    {
        EXPECT_EQ(Stats->dashes, 1);
        EXPECT_EQ(Stats->hitsTaken, 1);
        EXPECT_FLOAT_EQ(Stats->healed, 5.f);
        EXPECT_EQ(Stats->levelReached, 2);
        EXPECT_GT(Stats->distance, 0.f);
    }
    if (!Feedback)
    {
        EXPECT_EQ(Component->feedback, nullptr);
        EXPECT_GT(Component->GetGhostsSpawned(), 0) << "the ghosts need no feedback service";
        // Everything below reads the feedback service, so this case ends here.
        return;
    }
    EXPECT_EQ(texts.Num(), 3) << "damage, heal, level";
    EXPECT_GT(Feedback->GetParticleCount(), 0);
    // Ghosts, trail and body motion all hang on the hero's mesh, so none of them starts. Texts and
    // particles above do not need it and are still expected.
    if (Piece.bBare)
    {
        EXPECT_EQ(Component->heroMeshComponent, nullptr);
        EXPECT_TRUE(Component->afterimageMeshes.IsEmpty());
        EXPECT_EQ(Component->GetGhostsSpawned(), 0);
        EXPECT_EQ(Component->activeDashTrail, nullptr);
        EXPECT_EQ(Component->GetRunAmount(), 0.f) << "no motion";
        // A scale of exactly one shows that not even the breathing was applied.
        EXPECT_EQ(Player->heroMesh->GetRelativeScale3D(), FVector::OneVector);
    }
}

// The lambdas capture nothing, which is what lets them convert to the plain function pointer. The
// name becomes the end of the test's name, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Pieces, PlayerFeedbackWithout,
                         ::testing::Values(FMissingPiece{"FeedbackService", [] { return UFeedbackSubsystem::StaticClass(); }, false},
                                           FMissingPiece{"RunStatistics", [] { return URunStatsSubsystem::StaticClass(); }, false},
                                           FMissingPiece{"HeroMesh", nullptr, true}),
                         [](const ::testing::TestParamInfo<FMissingPiece>& Info) { return std::string(Info.param.name); });
