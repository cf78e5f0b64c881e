/*
 * Holds the feedback effects to exact numbers, from the random draws of a burst to the transforms
 * and floats uploaded for each mesh instance. Most tests follow one path: ask the subsystem for an
 * effect, overwrite its random values where a known result is needed, step a frame, then read the
 * effect lists or the instanced meshes. The fixture assigns the config before it begins play and
 * takes the ground height after a first frame. The random generator and the user's reduced-flashes
 * setting are shared state, so the fixture seeds one and restores the other.
 */
#include "FeedbackTestFixture.h"

#include "Feedback/FeedbackConfig.h"
#include "Feedback/VfxLibrary.h"
#include "GameFramework/InstancedStaticMeshComponent.h"
#include "Render/Material.h"
#include "Render/MaterialInterface.h"
#include "Render/NiagaraFunctionLibrary.h"
#include "Render/NiagaraSystem.h"
#include "Render/StaticMesh.h"

#include <cmath>

namespace
{
// The frame length the expected values are worked out with, so it has to equal the time one
// StepFrame advances.
constexpr float Step = 1.f / 60.f;
constexpr const TCHAR* ConfigPath = TEXT("/Game/00-Zimble/01-Core/Data/DA_FeedbackConfig.DA_FeedbackConfig");

// The generator's next value in [Low, High], as the subsystem draws it.
float Draw(float Low, float High)
{
    // Takes exactly one value from the shared generator, which lets a test follow a burst draw by
    // draw.
    return Low + (High - Low) * FMath::FRand();
}
} // namespace

// The run level's feedback: the shipped config and a standing cube, as at run-world start.
class FeedbackEffects : public FeedbackSubsystem
{
protected:
    // The config must be in place before OnWorldBeginPlay, because without one no effect meshes
    // are made. The frame after it comes before the ground height is read.
    void SetUp() override
    {
        FeedbackSubsystem::SetUp();
        Cube = AddCube();
        Feedback->config = LoadObject<UFeedbackConfig>(nullptr, ConfigPath);
        ASSERT_NE(Feedback->config.Get(), nullptr);
        Feedback->OnWorldBeginPlay(*World);
        ASSERT_TRUE(Feedback->particleMesh && Feedback->ringMesh && Feedback->circleMesh && Feedback->signMesh);
        Engine().StepFrame();
        Ground = Feedback->groundHeight;
        // The settings object outlives a single test, so its value is kept here and put back in
        // TearDown.
        bSavedReduceFlashes = UJolletUserSettings::Get()->bReduceFlashes;
        // A fixed seed gives every test the same random values on each run.
        FMath::RandInit(7);
    }

    void TearDown() override
    {
        UJolletUserSettings::Get()->bReduceFlashes = bSavedReduceFlashes;
        FeedbackSubsystem::TearDown();
    }

    FFacePoint Top(double X = 0.0, double Y = 0.0) const { return FFacePoint(Cube->GetTopFace(), FVector2D(X, Y)); }
    // A point on a face other than the top, which the face-point calls must refuse.
    FFacePoint Side() const { return FFacePoint(ECubeSide::North, FVector2D(0.0, 0.0)); }
    FVector Above(double Height) const { return FVector(0.0, 0.0, Ground + Height); }

    // One particle of the style well above the ground, with the given velocity.
    void OneParticle(EBurstStyle Style, const FVector& Velocity, double Height = 2000.0)
    {
        // Emptying the lists first makes the new particle index 0. Only its velocity is replaced
        // afterwards; its life and size stay as drawn, so tests read them back.
        Feedback->ClearAll();
        Feedback->Burst(Above(Height), Style, FLinearColor::White, 1, 1.f);
        ASSERT_EQ(Feedback->GetParticleCount(), 1);
        Feedback->particleVelocities[0] = Velocity;
    }

    ACubeWorld* Cube = nullptr;
    float Ground = 0.f;
    bool bSavedReduceFlashes = false;
};

// Seeds the generator, draws the expected values by hand, then seeds it again and lets Burst draw.
// One extra, missing or reordered draw inside Burst shifts the values after it and fails the test.
TEST_F(FeedbackEffects, ABurstDrawsEachValueOnceInTheListedOrder)
{
    // Puff, palette colour: colour, direction, offset, speeds, life, size, spins.
    FMath::RandInit(11);
    const float Palette = FMath::FRand();
    const FVector Direction = FVector(Draw(-1.f, 1.f), Draw(-1.f, 1.f), 0.0).GetSafeNormal();
    const float Offset = Draw(0.f, 25.f);
    const float Horizontal = Draw(60.f, 220.f);
    const float Vertical = Draw(30.f, 110.f);
    const float Life = Draw(0.45f, 0.85f);
    const float Size = Draw(8.f, 16.f);
    const float PitchSpin = Draw(-720.f, 720.f);
    const float YawSpin = Draw(-720.f, 720.f);

    FMath::RandInit(11);
    // The colour's alpha of zero asks for a palette colour instead of white.
    Feedback->Burst(Above(500.0), EBurstStyle::Puff, FLinearColor(1.f, 1.f, 1.f, 0.f), 1, 4.f);
    ASSERT_EQ(Feedback->GetParticleCount(), 1);
    const FLinearColor Palettes[] = {FLinearColor(1.f, 0.37f, 0.64f, 1.f),  FLinearColor(0.23f, 0.53f, 1.f, 1.f),
                                     FLinearColor(0.18f, 0.8f, 0.44f, 1.f), FLinearColor(1.f, 0.82f, 0.25f, 1.f),
                                     FLinearColor(1.f, 0.48f, 0.f, 1.f),    FLinearColor(0.56f, 0.27f, 0.68f, 1.f)};
    // A draw of 0.5 gives index 3. The Min covers a draw of exactly 1, which would otherwise give
    // index 6, past the end.
    EXPECT_EQ(Feedback->particleColours[0], Palettes[FMath::Min(int32(Palette * 6.f), 5)]);
    EXPECT_NEAR((Feedback->particlePositions[0] - (Above(500.0) + Direction * Offset * 4.0)).Size(), 0.0, 1e-3);
    // The burst scale of 4 multiplies the offset and the horizontal speed but leaves the vertical
    // speed alone.
    EXPECT_NEAR((Feedback->particleVelocities[0] - (Direction * Horizontal * 4.0 + FVector(0, 0, Vertical))).Size(), 0.0, 1e-3);
    EXPECT_FLOAT_EQ(Feedback->particleLives[0], Life);
    EXPECT_FLOAT_EQ(Feedback->particleLifeTotals[0], Life);
    // Size grows with the square root of the scale: a scale of 4 doubles it.
    EXPECT_FLOAT_EQ(Feedback->particleSizes[0], Size * 2.f);
    EXPECT_FLOAT_EQ(Feedback->particleGlows[0], 0.35f);
    EXPECT_FLOAT_EQ(Feedback->particleSpins[0].X, PitchSpin);
    EXPECT_FLOAT_EQ(Feedback->particleSpins[0].Y, YawSpin);
}

// Draws 300 particles of each style and checks that every value lies in that style's range.
TEST_F(FeedbackEffects, EachStyleStaysInItsRanges)
{
    struct FCase
    {
        EBurstStyle style;
        float spread, hLow, hHigh, vLow, vHigh, lifeLow, lifeHigh, sizeLow, sizeHigh, glow;
        // Tell whether the style's horizontal speed and its size follow the burst scale. Sparkle
        // follows with neither, and Confetti only with its speed.
        bool bScaledSpeed, bScaledSize;
    };
    const FCase Cases[] = {
        {EBurstStyle::Spark, 0, 600, 1400, 150, 600, 0.22f, 0.42f, 6, 12, 8, true, true},
        {EBurstStyle::Shard, 0, 250, 700, 350, 800, 0.8f, 1.4f, 7, 15, 1.3f, true, true},
        {EBurstStyle::Puff, 25, 60, 220, 30, 110, 0.45f, 0.85f, 8, 16, 0.35f, true, true},
        {EBurstStyle::Confetti, 0, 250, 800, 500, 1000, 1.2f, 2.f, 8, 13, 1.6f, true, false},
        {EBurstStyle::Sparkle, 30, 40, 160, 120, 280, 0.4f, 0.8f, 4, 8, 10, false, false},
    };
    // Chosen with a plain square root: sizes grow by 1.5 while speeds grow by 2.25.
    const float Scale = 2.25f;
    for (const FCase& Case : Cases)
    {
        Feedback->ClearAll();
        const FVector Origin = Above(300.0);
        Feedback->Burst(Origin, Case.style, FLinearColor::Red, 300, Scale);
        ASSERT_EQ(Feedback->GetParticleCount(), 300);
        const float SpeedScale = Case.bScaledSpeed ? Scale : 1.f;
        const float SizeScale = Case.bScaledSize ? 1.5f : 1.f;
        for (int32 Index = 0; Index < 300; ++Index)
        {
            const FVector& V = Feedback->particleVelocities[Index];
            const double Horizontal = FVector(V.X, V.Y, 0.0).Size();
            const char* Name = ZE::ToUtf8(StaticEnum<EBurstStyle>()->GetNameStringByValue(int64(Case.style))).c_str();
            // The spread is multiplied by the scale for every style, including Sparkle: 30 x 2.25
            // = 67.5.
            EXPECT_LE((Feedback->particlePositions[Index] - Origin).Size(), Case.spread * Scale + 1e-3) << Name;
            EXPECT_GE(Horizontal, Case.hLow * SpeedScale - 1e-2) << Name;
            EXPECT_LE(Horizontal, Case.hHigh * SpeedScale + 1e-2) << Name;
            EXPECT_GE(V.Z, Case.vLow - 1e-3);
            EXPECT_LE(V.Z, Case.vHigh + 1e-3);
            EXPECT_GE(Feedback->particleLives[Index], Case.lifeLow);
            EXPECT_LE(Feedback->particleLives[Index], Case.lifeHigh);
            EXPECT_GE(Feedback->particleSizes[Index], Case.sizeLow * SizeScale - 1e-4f);
            EXPECT_LE(Feedback->particleSizes[Index], Case.sizeHigh * SizeScale + 1e-4f);
            EXPECT_FLOAT_EQ(Feedback->particleGlows[Index], Case.glow);
            EXPECT_LE(FMath::Abs(Feedback->particleSpins[Index].X), 720.f);
            EXPECT_EQ(Feedback->particleColours[Index], FLinearColor::Red);
        }
    }
}

// Each case fills the list to a given count, asks for one more burst and measures how many
// particles were added.
TEST_F(FeedbackEffects, BurstCountsFollowTheCapAndTheReducedFlashes)
{
    struct FCase
    {
        int32 live;
        EBurstStyle style;
        int32 count;
        bool bReduce;
        int32 added;
    };
    // With 2990 alive, a burst of 50 adds the 10 that fit under 3000. Reduced flashes cut 10
    // Sparks to 6 but leave 10 Shards alone, a single Sparkle still gives one, and a negative
    // count adds nothing.
    const FCase Cases[] = {
        {2990, EBurstStyle::Shard, 50, false, 10}, {3000, EBurstStyle::Shard, 5, false, 0}, {0, EBurstStyle::Sparkle, 1, true, 1},
        {0, EBurstStyle::Spark, 10, true, 6},      {0, EBurstStyle::Shard, 10, true, 10},   {0, EBurstStyle::Spark, 10, false, 10},
        {0, EBurstStyle::Puff, -3, false, 0},
    };
    for (const FCase& Case : Cases)
    {
        Feedback->ClearAll();
        // Flashes are at full strength while the list is filled, so that the setting cannot thin
        // the starting particles.
        UJolletUserSettings::Get()->bReduceFlashes = false;
        Feedback->Burst(Above(100.0), EBurstStyle::Puff, FLinearColor::White, Case.live, 1.f);
        UJolletUserSettings::Get()->bReduceFlashes = Case.bReduce;
        Feedback->BurstAt(Top(), 100.f, Case.style, FLinearColor::White, Case.count, 1.f);
        EXPECT_EQ(Feedback->GetParticleCount() - Case.live, Case.added) << Case.live << " " << Case.count;
    }
    // The peak survives ClearAll: the later cases hold far fewer particles, yet it still reads
    // 3000.
    EXPECT_EQ(Feedback->GetPeakParticleCount(), 3000);

    // The reduced Spark burst is also smaller: sizes of 0.8 x its scale.
    Feedback->ClearAll();
    UJolletUserSettings::Get()->bReduceFlashes = true;
    // The scale becomes 1.25 x 0.8 = 1, so the largest Spark is 12. Without the reduction sizes
    // could reach about 13.4.
    Feedback->BurstAt(Top(), 100.f, EBurstStyle::Spark, FLinearColor::White, 200, 1.25f);
    for (float Size : Feedback->particleSizes)
    {
        EXPECT_LE(Size, 12.f + 1e-4f);
    }
}

// A scale of -2 has no real square root, so the size must come out as zero. One frame is stepped
// to bring the movement and the uploaded floats into the check as well.
TEST_F(FeedbackEffects, ANegativeScaleGivesStillParticlesNotNumbersThatAreNot)
{
    Feedback->Burst(Above(100.0), EBurstStyle::Spark, FLinearColor::White, 5, -2.f);
    ASSERT_EQ(Feedback->GetParticleCount(), 5);
    Engine().StepFrame();
    for (int32 Index = 0; Index < 5; ++Index)
    {
        EXPECT_FLOAT_EQ(Feedback->particleSizes[Index], 0.f);
        EXPECT_FALSE(Feedback->particlePositions[Index].ContainsNaN());
    }
    for (const float Value : Feedback->particleMesh->PerInstanceSMCustomData)
    {
        EXPECT_FALSE(std::isnan(Value));
    }
}

// Compares one simulated frame with the same step written out. The particle starts 2000 above the
// ground so that contact plays no part.
TEST_F(FeedbackEffects, DragGravityAndFlutterMoveEachStyle)
{
    struct FCase
    {
        EBurstStyle style;
        float drag, gravity;
    };
    const FCase Cases[] = {{EBurstStyle::Spark, 4.f, 0.8f},
                           {EBurstStyle::Shard, 0.6f, 1.3f},
                           {EBurstStyle::Puff, 3.f, -0.04f},
                           {EBurstStyle::Confetti, 2.8f, 0.35f},
                           {EBurstStyle::Sparkle, 1.5f, -0.1f}};
    for (const FCase& Case : Cases)
    {
        OneParticle(Case.style, FVector(300.0, -120.0, 50.0));
        const FVector Start = Feedback->particlePositions[0];
        const float Life = Feedback->particleLives[0];
        Engine().StepFrame();
        const double Keep = 1.0 - Case.drag * Step;
        // Gravity is applied first and the drag then scales the result. For Spark the vertical
        // speed goes from 50 to 50 - 34.67 = 15.33, and then to 14.31. A negative gravity factor
        // makes the style rise.
        FVector Expected(300.0 * Keep, -120.0 * Keep, (50.0 - Case.gravity * 2600.0 * Step) * Keep);
        if (Case.style == EBurstStyle::Confetti)
        {
            // The flutter is added after the drag, so it is not damped in this frame, and its
            // phase comes from the life left after the frame.
            Expected.X += std::sin(9.0 * (Life - Step)) * 400.0 * Step;
        }
        EXPECT_NEAR((Feedback->particleVelocities[0] - Expected).Size(), 0.0, 1e-2) << int32(Case.style);
        // The position moves with the new velocity, not the one the frame began with.
        EXPECT_NEAR((Feedback->particlePositions[0] - (Start + Expected * Step)).Size(), 0.0, 1e-3) << int32(Case.style);
    }
}

TEST_F(FeedbackEffects, AShardBouncesOffTheGroundAndOtherStylesStopFalling)
{
    for (EBurstStyle Style : {EBurstStyle::Shard, EBurstStyle::Spark})
    {
        // Starting 1 above the ground is low enough for the fall of about 8 in one frame to reach
        // it. The velocity given here is replaced below, once the size has been read.
        OneParticle(Style, FVector(100.0, 0.0, -500.0), 1.0);
        const float Half = Feedback->particleSizes[0] * 0.5f;
        // Drag cancelled so the contact values read plainly.
        const double Keep = 1.0 - (Style == EBurstStyle::Shard ? 0.6 : 4.0) * Step;
        const double Gravity = (Style == EBurstStyle::Shard ? 1.3 : 0.8) * 2600.0 * Step;
        // Works backwards from the wanted contact velocity: after gravity and drag it is 100 along
        // X and -500 in Z.
        Feedback->particleVelocities[0] = FVector(100.0 / Keep, 0.0, -500.0 / Keep + Gravity);
        Engine().StepFrame();
        EXPECT_NEAR(Feedback->particlePositions[0].Z, Ground + Half, 1e-3);
        // A Shard turns 500 down into 200 up, a factor of 0.4, while a Spark stops falling. Both
        // keep 0.6 of their sideways speed.
        EXPECT_NEAR(Feedback->particleVelocities[0].Z, Style == EBurstStyle::Shard ? 200.0 : 0.0, 1e-2);
        EXPECT_NEAR(Feedback->particleVelocities[0].X, 60.0, 1e-2);
    }
}

TEST_F(FeedbackEffects, BoltsSplitIntoSegmentsByLength)
{
    struct FCase
    {
        double length;
        int32 segments;
    };
    // The count follows the length between a minimum of 3 and a maximum of 16, and a bolt as short
    // as 0.5 is dropped.
    for (const FCase& Case : {FCase{200.0, 4}, FCase{900.0, 16}, FCase{60.0, 3}, FCase{0.5, 0}, FCase{2000.0, 16}})
    {
        Feedback->ClearAll();
        const FVector From = Above(100.0);
        Feedback->AddBolt(From, From + FVector(Case.length, 0.0, 0.0), FLinearColor::Blue, 20.f, 5.f, 30.f, 0.2f);
        ASSERT_EQ(Feedback->GetBolts().Num(), Case.segments) << Case.length;
        if (Case.segments > 0)
        {
            // However the middle points are displaced, the chain must start and end exactly at the
            // asked points.
            EXPECT_EQ(Feedback->GetBolts()[0].start, From);
            EXPECT_EQ(Feedback->GetBolts().Last().end, From + FVector(Case.length, 0.0, 0.0));
        }
    }

    // A vertical bolt and its branch stay finite; a beam is straight.
    Feedback->ClearAll();
    Feedback->BoltArc(Above(0.0), Above(600.0), FLinearColor::Blue, 20.f);
    ASSERT_GT(Feedback->GetBolts().Num(), 26);
    for (const FEffectBolt& Bolt : Feedback->GetBolts())
    {
        EXPECT_FALSE(Bolt.start.ContainsNaN() || Bolt.end.ContainsNaN());
    }
    Feedback->ClearAll();
    Feedback->BeamAt(Top(-500.0, 0.0), 50.f, Top(500.0, 0.0), 50.f, FLinearColor::Green, 10.f);
    // A beam 1000 long lays down 32 segments, more than the 16 a single AddBolt gives. Checking Y
    // and Z on each proves that none is displaced.
    ASSERT_EQ(Feedback->GetBolts().Num(), 32);
    for (const FEffectBolt& Bolt : Feedback->GetBolts())
    {
        EXPECT_NEAR(Bolt.end.Y, Bolt.start.Y, 1e-6);
        EXPECT_NEAR(Bolt.end.Z, Ground + 50.0, 1e-3);
    }
    EXPECT_FLOAT_EQ(Feedback->GetBolts().Last().width, 4.f);

    // Reduced flashes dim and thin a face bolt; the cap holds at 900 segments.
    Feedback->ClearAll();
    UJolletUserSettings::Get()->bReduceFlashes = true;
    Feedback->BoltAt(Top(-100.0, 0.0), 0.f, Top(100.0, 0.0), 0.f, FLinearColor(1.f, 0.5f, 0.f, 1.f), 10.f);
    ASSERT_FALSE(Feedback->GetBolts().IsEmpty());
    // The colour is multiplied by 0.6 while its alpha stays 1, and the width drops by the same
    // factor from 10 to 6.
    EXPECT_EQ(Feedback->GetBolts()[0].colour, FLinearColor(0.6f, 0.3f, 0.f, 1.f));
    EXPECT_FLOAT_EQ(Feedback->GetBolts()[0].width, 6.f);
    // A hundred bolts of 16 segments ask for 1600, well past the cap.
    for (int32 Bolt = 0; Bolt < 100; ++Bolt)
    {
        Feedback->AddBolt(Above(0.0), Above(0.0) + FVector(900.0, 0.0, 0.0), FLinearColor::White, 5.f, 1.f, 0.f, 1.f);
    }
    EXPECT_EQ(Feedback->GetBolts().Num(), 900);
}

// Checks the shortest ring life, the fixed drawing heights, the reduced alpha and the caps on the
// lists.
TEST_F(FeedbackEffects, RingsCirclesAndSignsKeepTheirCapsAndLastingRules)
{
    Feedback->Ring(FVector(120.0, -40.0, 9999.0), FLinearColor::White, 10.f, 100.f, 0.f, 1.f);
    ASSERT_EQ(Feedback->GetRings().Num(), 1);
    // A requested duration of zero is raised to 0.05 s.
    EXPECT_FLOAT_EQ(Feedback->GetRings()[0].duration, 0.05f);
    // The given height of 9999 is ignored; the ring lies 26 above the ground.
    EXPECT_EQ(Feedback->GetRings()[0].position, FVector(120.0, -40.0, Ground + 26.0));
    Engine().StepFrames(3);
    EXPECT_TRUE(Feedback->GetRings().IsEmpty()) << "0.05 s is three frames";

    UJolletUserSettings::Get()->bReduceFlashes = true;
    Feedback->RingAt(Top(), FLinearColor::White, 10.f, 100.f, 1.f, 0.8f);
    // Reduced flashes multiply a ring's alpha by 0.45, so 0.8 becomes 0.36. The summoning circle
    // below keeps its 0.9 under the same setting.
    EXPECT_FLOAT_EQ(Feedback->GetRings()[0].alpha, 0.36f);
    Feedback->SummonCircle(Top(50.0, 0.0), 90.f, 1.f, FLinearColor::Red);
    EXPECT_TRUE(Feedback->GetRings().Last().bCircle);
    EXPECT_FLOAT_EQ(Feedback->GetRings().Last().alpha, 0.9f);
    EXPECT_NEAR(Feedback->GetRings().Last().position.Z, Ground + 27.0, 1e-3);
    // Rings and circles share one list, so the two already there count towards the cap of 160, and
    // the circle asked for at the end finds no room.
    for (int32 Index = 0; Index < 200; ++Index)
    {
        Feedback->Ring(FVector::ZeroVector, FLinearColor::White, 10.f, 100.f, 1.f, 1.f);
    }
    Feedback->SummonCircle(Top(), 90.f, 1.f, FLinearColor::Red);
    EXPECT_EQ(Feedback->GetRings().Num(), 160);

    for (int32 Index = 0; Index < 17; ++Index)
    {
        Feedback->WarningSign(Top(), 200.f, 2.f);
    }
    EXPECT_EQ(Feedback->GetWarningSigns().Num(), 16);
}

// Runs every face-point call in three situations: off the top face, on it, and on it while the
// cube rolls. Only the second may add anything.
TEST_F(FeedbackEffects, FacePointFormsAreRefusedOffTheTopFaceAndDuringARoll)
{
    struct FCase
    {
        const char* name;
        TFunction<void(const FFacePoint&)> ask;
    };
    // BoltAt gets the tested point as its start and BeamAt as its end, with the other end kept on
    // the top face, so one bad end alone has to refuse the effect.
    const FCase Cases[] = {
        {"BurstAt", [this](const FFacePoint& P) { Feedback->BurstAt(P, 0.f, EBurstStyle::Puff, FLinearColor::White, 3, 1.f); }},
        {"BoltAt", [this](const FFacePoint& P) { Feedback->BoltAt(P, 0.f, Top(300.0, 0.0), 0.f, FLinearColor::White, 5.f); }},
        {"BeamAt", [this](const FFacePoint& P) { Feedback->BeamAt(Top(300.0, 0.0), 0.f, P, 0.f, FLinearColor::White, 5.f); }},
        {"RingAt", [this](const FFacePoint& P) { Feedback->RingAt(P, FLinearColor::White, 1.f, 2.f, 1.f, 1.f); }},
        {"SummonCircle", [this](const FFacePoint& P) { Feedback->SummonCircle(P, 50.f, 1.f, FLinearColor::White); }},
        {"WarningSign", [this](const FFacePoint& P) { Feedback->WarningSign(P, 100.f, 1.f); }},
    };
    auto Count = [this]
    { return Feedback->GetParticleCount() + Feedback->GetBolts().Num() + Feedback->GetRings().Num() + Feedback->GetWarningSigns().Num(); };
    for (const FCase& Case : Cases)
    {
        Case.ask(Side());
        EXPECT_EQ(Count(), 0) << Case.name;
        // The same call must work on the top face, otherwise the zero above would prove nothing.
        Case.ask(Top());
        EXPECT_GT(Count(), 0) << Case.name;
        Feedback->ClearAll();
    }
    ASSERT_TRUE(Cube->RequestEdgeCrossing(FVector2D(1.0, 0.0)));
    // The crossing is only requested above, so a frame is stepped before checking that the cube is
    // rotating.
    Engine().StepFrame();
    ASSERT_TRUE(Cube->IsRotating());
    for (const FCase& Case : Cases)
    {
        Case.ask(Top());
        EXPECT_EQ(Count(), 0) << Case.name;
    }
}

// Follows the effects through a whole roll: drawn, cleared when it starts, held back while it
// lasts and running again after the landing.
TEST_F(FeedbackEffects, ARollClearsAndUploadsEmptyListsOnceAndLaterEffectsWait)
{
    Feedback->Burst(Above(300.0), EBurstStyle::Shard, FLinearColor::White, 20, 1.f);
    Feedback->Ring(FVector::ZeroVector, FLinearColor::White, 10.f, 300.f, 5.f, 1.f);
    Feedback->WarningSign(Top(), 100.f, 5.f);
    // A Shard lives at least 0.8 s and the ring and sign 5 s, so everything is still alive to be
    // uploaded here.
    Engine().StepFrame();
    EXPECT_EQ(Feedback->particleMesh->GetInstanceCount(), 20);
    EXPECT_EQ(Feedback->ringMesh->GetInstanceCount(), 1);
    EXPECT_EQ(Feedback->signMesh->GetInstanceCount(), 1);

    ASSERT_TRUE(Cube->RequestEdgeCrossing(FVector2D(1.0, 0.0)));
    Engine().StepFrame();
    ASSERT_TRUE(Cube->IsRotating());
    EXPECT_TRUE(Feedback->bRotationCleared);
    EXPECT_EQ(Feedback->GetParticleCount(), 0);
    // The meshes must be emptied too, not just the lists, or the old instances would stay on
    // screen during the roll.
    EXPECT_EQ(Feedback->particleMesh->GetInstanceCount(), 0);
    EXPECT_EQ(Feedback->ringMesh->GetInstanceCount(), 0);
    EXPECT_EQ(Feedback->signMesh->GetInstanceCount(), 0);

    // A world-position ring asked for mid-roll waits, unaged, for the landing.
    Feedback->Ring(FVector::ZeroVector, FLinearColor::White, 10.f, 300.f, 5.f, 1.f);
    // Ring takes a world position, so unlike RingAt it is accepted during a roll, but its elapsed
    // time must stay at zero.
    Engine().StepFrame();
    ASSERT_EQ(Feedback->GetRings().Num(), 1);
    EXPECT_FLOAT_EQ(Feedback->GetRings()[0].elapsed, 0.f);
    // The wait is limited to 600 frames so that a roll that does not end fails the test instead of
    // hanging it.
    ASSERT_TRUE(Engine().StepUntil([this] { return !Cube->IsRotating(); }, 600));
    // One more frame lets the subsystem tick with the cube at rest, which resets the flag and
    // starts the ring ageing.
    Engine().StepFrame();
    EXPECT_FALSE(Feedback->bRotationCleared);
    EXPECT_GT(Feedback->GetRings()[0].elapsed, 0.f);
    EXPECT_EQ(Feedback->ringMesh->GetInstanceCount(), 1);
}

// Puts one effect of each kind into a known state, steps one frame and compares each mesh instance
// with its formula worked out by hand.
TEST_F(FeedbackEffects, InstancesCarryEachKindsTransformAndFloats)
{
    // A Spark at a quarter of its life: size x t, spun by its age, colour and glow.
    Feedback->Burst(Above(1000.0), EBurstStyle::Spark, FLinearColor(0.2f, 0.4f, 0.6f, 1.f), 1, 1.f);
    Feedback->Burst(Above(1000.0), EBurstStyle::Confetti, FLinearColor(0.1f, 0.1f, 0.1f, 1.f), 1, 1.f);
    for (int32 Index = 0; Index < 2; ++Index)
    {
        Feedback->particleVelocities[Index] = FVector::ZeroVector;
        Feedback->particleLifeTotals[Index] = 1.f;
        // The extra Step is used up by the frame below, leaving exactly a quarter of the
        // one-second life.
        Feedback->particleLives[Index] = 0.25f + Step;
        Feedback->particleSizes[Index] = 10.f;
        Feedback->particleSpins[Index] = FVector2f(100.f, -40.f);
    }
    const FVector Start = Above(0.0);
    Feedback->AddBolt(Start, Start + FVector(300.0, 0.0, 0.0), FLinearColor::Blue, 20.f, 6.f, 0.f, 0.5f);
    // A life of six frames puts the ring exactly a sixth of the way after one.
    Feedback->Ring(FVector::ZeroVector, FLinearColor::Green, 100.f, 500.f, 6.f * Step, 0.8f);
    Feedback->SummonCircle(Top(), 100.f, 60.f * Step, FLinearColor::Red);
    Feedback->WarningSign(Top(), 200.f, 5.f);
    Engine().StepFrame();

    UInstancedStaticMeshComponent* Particles = Feedback->particleMesh;
    // Particles and bolt segments share one mesh, particles first: two particles, then the seven
    // segments of a bolt 300 long.
    ASSERT_EQ(Particles->GetInstanceCount(), 2 + 7);
    FTransform Spark;
    ASSERT_TRUE(Particles->GetInstanceTransform(0, Spark, true));
    // Particles are simulated from the last, so the Spark is still first.
    EXPECT_NEAR(Spark.GetScale3D().X, 10.f * 0.25f * 0.01f, 1e-5);
    EXPECT_NEAR(Spark.Rotator().Pitch, 0.75 * 100.0, 1e-2);
    EXPECT_NEAR(Spark.Rotator().Yaw, 0.75 * -40.0, 1e-2);
    // Each instance has four floats: red, green, blue and glow. Index 1 is the first particle's
    // green and index 3 its glow.
    EXPECT_FLOAT_EQ(Particles->PerInstanceSMCustomData[1], 0.4f);
    EXPECT_FLOAT_EQ(Particles->PerInstanceSMCustomData[3], 8.f);
    FTransform Confetti;
    ASSERT_TRUE(Particles->GetInstanceTransform(1, Confetti, true));
    // Confetti keeps its full size with a quarter of its life left, where the Spark has shrunk to
    // a quarter, and it is flattened to 0.18 along Z.
    EXPECT_NEAR(Confetti.GetScale3D().X, 0.1, 1e-5);
    EXPECT_NEAR(Confetti.GetScale3D().Z, 0.1 * 0.18, 1e-5);

    // The beam's first segment: along X, 300 / 7 long, glow 6 x (t + 1) / 2.
    FTransform Bolt;
    ASSERT_TRUE(Particles->GetInstanceTransform(2, Bolt, true));
    // The fraction of the bolt's life left after one frame, about 0.967.
    const float Left = (0.5f - Step) / 0.5f;
    const double Length = 300.0 / 7.0;
    EXPECT_NEAR((Bolt.GetLocation() - (Start + FVector(Length * 0.5, 0.0, 0.0))).Size(), 0.0, 1e-3);
    EXPECT_NEAR(Bolt.Rotator().Yaw, 0.0, 1e-3);
    const double Thick = Bolt.GetScale3D().Y;
    // The thickness is drawn at random each time, so only its range can be checked: here about
    // 0.126 to 0.222.
    EXPECT_GE(Thick, Left * 20.f * 0.0065f - 1e-6);
    EXPECT_LE(Thick, Left * 20.f * 0.0115f + 1e-6);
    // The segment is longer than its span by its own thickness, which makes neighbouring segments
    // overlap at the joints.
    EXPECT_NEAR(Bolt.GetScale3D().X, Length * 0.01 + Thick, 1e-5);
    EXPECT_NEAR(Particles->PerInstanceSMCustomData[2 * 4 + 3], 6.f * (Left + 1.f) * 0.5f, 1e-4f);

    // The ring a sixth of the way: radius eased to 1 - (5/6)^3 of the way, alpha x 5/6.
    FTransform Ring;
    ASSERT_TRUE(Feedback->ringMesh->GetInstanceTransform(0, Ring, true));
    // The cubic easing gives 1 - 0.579 = 0.421 of the way from 100 to 500, a radius of about 268.5
    // and a scale of about 5.37.
    EXPECT_NEAR(Ring.GetScale3D().X, (100.0 + 400.0 * (1.0 - std::pow(5.0 / 6.0, 3.0))) * 0.02, 1e-3);
    EXPECT_FLOAT_EQ(Ring.GetScale3D().Z, 1.0);
    EXPECT_NEAR(Feedback->ringMesh->PerInstanceSMCustomData[3], 0.8f * 5.f / 6.f, 1e-5f);
    EXPECT_FLOAT_EQ(Feedback->ringMesh->PerInstanceSMCustomData[1], 1.f);

    // The circle at a sixtieth of its life: growing, spinning at 90 degrees a second.
    FTransform Circle;
    ASSERT_TRUE(Feedback->circleMesh->GetInstanceTransform(0, Circle, true));
    EXPECT_NEAR(Circle.Rotator().Yaw, Step * 90.0, 1e-3);
    // After one frame this comes to about 0.224: a small sine wobble around 0.02, times the growth
    // reached so far.
    EXPECT_NEAR(Circle.GetScale3D().X, (std::sin(12.0 * Step) * 0.001 + 0.02) * (6.667 / 60.0) * 100.0, 1e-4);
    EXPECT_FLOAT_EQ(Feedback->circleMesh->PerInstanceSMCustomData[3], 0.9f);

    // The sign one frame old: pulsing in, bobbing and swaying.
    FTransform Sign;
    ASSERT_TRUE(Feedback->signMesh->GetInstanceTransform(0, Sign, true));
    // Growth runs on seconds since the sign appeared, not on its share of the 5 s life, and gives
    // about 0.178 here.
    EXPECT_NEAR(Sign.GetScale3D().X, 1.6 * 6.667 * Step, 1e-4);
    EXPECT_NEAR(Sign.GetLocation().Z, Ground + 200.0 + std::sin(6.0 * Step) * 15.0, 1e-3);
    EXPECT_NEAR(Sign.Rotator().Yaw, std::sin(4.0 * Step) * 15.0, 1e-3);
}

// However many instances a mesh holds, a tick may cost it one batch update and one render mark.
// All four kinds are given lives long enough to last the three frames.
TEST_F(FeedbackEffects, EachMeshIsUploadedInOneBatchPerTick)
{
    Feedback->Burst(Above(300.0), EBurstStyle::Puff, FLinearColor::White, 40, 1.f);
    Feedback->Ring(FVector::ZeroVector, FLinearColor::White, 10.f, 300.f, 5.f, 1.f);
    Feedback->SummonCircle(Top(), 90.f, 5.f, FLinearColor::Red);
    Feedback->WarningSign(Top(), 100.f, 5.f);
    for (int32 Frame = 0; Frame < 3; ++Frame)
    {
        Engine().StepFrame();
        for (UInstancedStaticMeshComponent* Mesh :
             {Feedback->particleMesh.Get(), Feedback->ringMesh.Get(), Feedback->circleMesh.Get(), Feedback->signMesh.Get()})
        {
            const ZE::FInstancedMeshFrameStats Stats = Mesh->ZE_GetFrameStats();
            EXPECT_EQ(Stats.BatchUpdates, 1);
            EXPECT_EQ(Stats.RenderStateMarks, 1);
        }
    }
    // Four floats for each of the 40 particles, with nothing left over from earlier uploads.
    EXPECT_EQ(Feedback->particleMesh->PerInstanceSMCustomData.Num(), 40 * 4);
}

TEST_F(FeedbackEffects, EffectSpawnsCarryTheirScaleAttachmentAndPooling)
{
    UVfxLibrary* Effects = NewObject<UVfxLibrary>(Feedback);
    FVfxEntry& Entry = Effects->effects.Add(TEXT("Enemy.Death"));
    Entry.system = FSoftObjectPath(TEXT("/Game/Nowhere/NS_Test.NS_Test"));
    Entry.scale = 1.5f;
    Feedback->vfxLibrary = Effects;
    // The system is put into the loaded cache by hand, so the entry's path needs no real asset
    // behind it.
    Feedback->loadedVfx.Add(TEXT("Enemy.Death"), NewObject<UNiagaraSystem>(Feedback));
    // The spawn records are shared between tests, so older ones must go before spawns are counted.
    ZE::FNiagaraTestHooks::ResetRecords();

    Feedback->SpawnVfx(TEXT("Enemy.Death"), FVector(10.0, 20.0, 30.0), FRotator(0.f, 45.f, 0.f), 2.f);
    Feedback->SpawnVfx(TEXT("Enemy.Unknown"), FVector::ZeroVector, FRotator::ZeroRotator, 1.f);
    AActor* Holder = World->SpawnActor<AActor>();
    USceneComponent* Root = NewObject<USceneComponent>(Holder);
    Holder->SetRootComponent(Root);
    Root->RegisterComponent();
    EXPECT_EQ(Feedback->SpawnVfxAttached(TEXT("Enemy.Death"), nullptr, FVector::ZeroVector, FRotator::ZeroRotator, 1.f, true), nullptr);
    EXPECT_NE(Feedback->SpawnVfxAttached(TEXT("Enemy.Death"), Root, FVector(0.0, 0.0, 50.0), FRotator::ZeroRotator, 1.f, false), nullptr);

    const TArray<ZE::FNiagaraSpawnRecord>& Spawns = ZE::FNiagaraTestHooks::GetSpawns();
    // Four spawns were asked for, but the unknown cue and the missing parent leave no record.
    ASSERT_EQ(Spawns.Num(), 2);
    EXPECT_EQ(Spawns[0].AttachParent.Get(), nullptr);
    // The entry's scale and the caller's multiply: 1.5 x 2 = 3.
    EXPECT_NEAR(Spawns[0].Transform.GetScale3D().X, 3.0, 1e-5);
    EXPECT_EQ(Spawns[0].PoolingMethod, ENCPoolMethod::AutoRelease);
    EXPECT_TRUE(Spawns[0].bPreCullCheck);
    EXPECT_EQ(Spawns[1].AttachParent.Get(), Root);
    EXPECT_EQ(Spawns[1].LocationType, EAttachLocation::KeepRelativeOffset);
    // Passing false as the last argument leaves the component to the caller: it is not pooled and
    // does not destroy itself when finished.
    EXPECT_EQ(Spawns[1].PoolingMethod, ENCPoolMethod::None);
    EXPECT_FALSE(Spawns[1].bAutoDestroy);
    EXPECT_NEAR(Spawns[1].Transform.GetScale3D().X, 1.5, 1e-5);
}

// Uses the plain fixture, which assigns no config. With no meshes to draw on, effects must be
// refused outright instead of gathering in the lists.
TEST_F(FeedbackSubsystem, NothingIsDrawnWithoutAConfig)
{
    AddCube();
    Feedback->OnWorldBeginPlay(*World);
    EXPECT_EQ(Feedback->particleMesh.Get(), nullptr);
    Feedback->Burst(FVector::ZeroVector, EBurstStyle::Spark, FLinearColor::White, 10, 1.f);
    Feedback->Ring(FVector::ZeroVector, FLinearColor::White, 10.f, 100.f, 1.f, 1.f);
    Feedback->BoltArc(FVector::ZeroVector, FVector(500.0, 0.0, 0.0), FLinearColor::White, 5.f);
    Engine().StepFrame();
    EXPECT_EQ(Feedback->GetParticleCount(), 0);
    EXPECT_TRUE(Feedback->GetRings().IsEmpty());
    EXPECT_TRUE(Feedback->GetBolts().IsEmpty());
}

TEST_F(FeedbackEffects, TheShippedMaterialsReadColourWithGlowOrOpacity)
{
    const UFeedbackConfig* Config = Feedback->GetConfig();
    // The layout decides how the fourth instance float is read: as glow for particles and as
    // opacity for rings. It has to agree with what the subsystem uploads.
    EXPECT_EQ(Config->particleMaterial->ZE_GetInstanceDataLayout(), ZE::EInstanceDataLayout::ColorGlow);
    EXPECT_EQ(Config->ringMaterial->ZE_GetInstanceDataLayout(), ZE::EInstanceDataLayout::ColorOpacity);
    // Drawn at size x 0.01, the particle box is the size itself.
    EXPECT_EQ(Config->particleMesh->Size, FVector(100.0));
}
