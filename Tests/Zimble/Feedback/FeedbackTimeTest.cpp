/*
 * Checks how the feedback subsystem turns trauma, camera moments, hit-stops and slow motion into
 * shake, rumble and global time dilation. Two kinds of time are involved: the end times of
 * rumbles, stops and slow motions lie on the real-time clock, which AdvanceRealTime moves, while
 * trauma and camera moments decay with undilated frame time. To see a stop end, a test therefore
 * advances the clock and then steps a frame, because the tick restores the dilation. Shake and
 * rumble strengths come from user settings that the fixture saves and puts back.
 */
#include "FeedbackTestFixture.h"

#include "Audio/ForceFeedback.h"
#include "Core/App.h"
#include "Feedback/FeedbackConfig.h"
#include "GameFramework/PlayerController.h"

namespace
{
constexpr float Untouched = 0.77f;
} // namespace

// The real-time clock moves only when the test moves it; a frame lasts 1/60 s undilated.
class FeedbackTime : public FeedbackSubsystem
{
protected:
    void ConfigureEngine(ZE::FEngineFixtureOptions& Options) override { Options.bAdvanceClockWithFrames = false; }

    // The base goes first because it creates the world and subsystem. Both strengths are saved
    // before being set to 10, which applies effects unscaled; 5 halves them and 0 turns them off.
    void SetUp() override
    {
        FeedbackSubsystem::SetUp();
        Settings = UJolletUserSettings::Get();
        SavedShake = Settings->screenShake;
        SavedRumble = Settings->rumble;
        Settings->screenShake = 10;
        Settings->rumble = 10;
        ZE::FForceFeedback::Reset();
    }

    void TearDown() override
    {
        Settings->screenShake = SavedShake;
        Settings->rumble = SavedRumble;
        FeedbackSubsystem::TearDown();
    }

    // Attaches a config that a test can go on changing, since the subsystem reads its values at
    // each hit. Tests that skip this run without one, and then even the shortest stop is major.
    UFeedbackConfig* UseConfig()
    {
        UFeedbackConfig* Config = NewObject<UFeedbackConfig>(Feedback);
        Feedback->config = Config;
        return Config;
    }

    float Dilation() const { return UGameplayStatics::GetGlobalTimeDilation(World); }
    // A value no refresh of the subsystem would write, to see whether it wrote at all.
    void MarkDilation() const { UGameplayStatics::SetGlobalTimeDilation(World, Untouched); }
    APlayerController* Controller() const { return World->GetFirstPlayerController(); }

    UJolletUserSettings* Settings = nullptr;
    int32 SavedShake = 0;
    int32 SavedRumble = 0;
};

TEST_F(FeedbackTime, TraumaScalesWithScreenShakeAndRumbleRunsWithoutIt)
{
    ASSERT_NE(Controller(), nullptr);
    Feedback->AddTrauma(0.5f);
    EXPECT_FLOAT_EQ(Feedback->trauma, 0.5f);
    // 0.5 + 0.8 would be 1.3; trauma is held at 1.
    Feedback->AddTrauma(0.8f);
    EXPECT_FLOAT_EQ(Feedback->trauma, 1.f);

    // Screen shake 0, rumble 10: no trauma, a full rumble of 0.45 x 0.5 + 0.1 s.
    Feedback->trauma = 0.f;
    // The first two calls left a full-strength rumble running. Clearing its end time lets an
    // equally strong one start, which would otherwise be refused.
    Feedback->rumbleUntil = 0.0;
    Settings->screenShake = 0;
    ZE::FForceFeedback::Reset();
    Feedback->AddTrauma(0.5f);
    EXPECT_FLOAT_EQ(Feedback->trauma, 0.f);
    const ZE::FControllerForceFeedback* Pad = ZE::FForceFeedback::Find(Controller());
    ASSERT_NE(Pad, nullptr);
    ASSERT_EQ(Pad->DynamicEntries.Num(), 1);
    EXPECT_FLOAT_EQ(Pad->DynamicEntries[0].Intensity, 1.f);
    EXPECT_NEAR(Pad->DynamicEntries[0].TimeLeft, 0.325f, 1e-5f);
    EXPECT_NEAR(Feedback->rumbleUntil - FPlatformTime::Seconds(), 0.325, 1e-6);
}

TEST_F(FeedbackTime, AWeakerRumbleDoesNotCutAStrongerOne)
{
    ASSERT_NE(Controller(), nullptr);
    // At rumble 5 a trauma of 0.4 gives intensity 0.5; at 10 the same trauma gives 1.
    Settings->rumble = 5;
    Feedback->AddTrauma(0.4f);
    EXPECT_FLOAT_EQ(Feedback->lastRumbleIntensity, 0.5f);
    const int32 Starts = ZE::FForceFeedback::Find(Controller())->NumStarts;

    Feedback->AddTrauma(0.1f);
    Feedback->AddTrauma(0.02f);
    EXPECT_EQ(ZE::FForceFeedback::Find(Controller())->NumStarts, Starts);
    EXPECT_FLOAT_EQ(Feedback->lastRumbleIntensity, 0.5f);

    // Stronger by more than 0.05 cuts in; once the rumble ends anything starts.
    Settings->rumble = 10;
    Feedback->AddTrauma(0.4f);
    EXPECT_FLOAT_EQ(Feedback->lastRumbleIntensity, 1.f);
    // A rumble from trauma 0.4 lasts 0.45 x 0.4 + 0.1 = 0.28 s, so after 0.6 s even a much weaker
    // one may start.
    AdvanceRealTime(0.6);
    Feedback->AddTrauma(0.05f);
    EXPECT_FLOAT_EQ(Feedback->lastRumbleIntensity, 0.15f);
    EXPECT_EQ(ZE::FForceFeedback::Find(Controller())->NumStarts, Starts + 2);

    Settings->rumble = 0;
    // The previous rumble is over by now, so only the zero setting can be what holds this one
    // back.
    AdvanceRealTime(1.0);
    Feedback->AddTrauma(1.f);
    EXPECT_EQ(ZE::FForceFeedback::Find(Controller())->NumStarts, Starts + 2);
}

TEST_F(FeedbackTime, ShakeIsZeroWithoutTraumaGrowsWithItsSquareAndStaysInBounds)
{
    FVector Offset;
    float Roll = 1.f;
    // A fixed clock makes all the samples below share one phase, so they differ by trauma alone.
    // Roll starts at 1 to show that the call really writes a zero.
    Feedback->shakeClock = 0.37f;
    Feedback->GetCameraShake(Offset, Roll);
    EXPECT_TRUE(Offset.IsZero());
    EXPECT_FLOAT_EQ(Roll, 0.f);

    Feedback->trauma = 1.f;
    FVector Full;
    float FullRoll = 0.f;
    Feedback->GetCameraShake(Full, FullRoll);
    ASSERT_GT(Full.Size(), 0.0);
    Feedback->trauma = 0.5f;
    Feedback->GetCameraShake(Offset, Roll);
    // Half the trauma gives a quarter of the shake: 0.5 x 0.5 = 0.25.
    EXPECT_NEAR(Offset.X, Full.X * 0.25, 1e-4);
    EXPECT_NEAR(Offset.Z, Full.Z * 0.25, 1e-4);
    EXPECT_NEAR(Roll, FullRoll * 0.25f, 1e-5f);

    Feedback->trauma = 1.f;
    // Samples about 6.5 s of shake in small steps at full trauma, the worst case for the bounds.
    // The vertical limit is half the horizontal one.
    for (int32 Step = 0; Step < 500; ++Step)
    {
        Feedback->shakeClock = Step * 0.013f;
        Feedback->GetCameraShake(Offset, Roll);
        EXPECT_LE(FMath::Abs(Offset.X), 45.0);
        EXPECT_LE(FMath::Abs(Offset.Y), 45.0);
        EXPECT_LE(FMath::Abs(Offset.Z), 22.5);
        EXPECT_LE(FMath::Abs(Roll), 2.5f);
    }
}

TEST_F(FeedbackTime, TraumaAndMomentsDecayOnUndilatedTimeDuringAHitStop)
{
    Feedback->trauma = 1.f;
    Feedback->CameraMoment(0.2f, 4.f, 2.f, 0.5f);
    Feedback->PlayHitStop(1.f);
    EXPECT_FLOAT_EQ(Dilation(), 0.05f);
    // Thirty frames are 0.5 s undilated, so trauma falls by 1.6 x 0.5 to 0.2. Dilated by 0.05 they
    // would be only 0.025 s and hardly change it. The real-time clock stands still, so the stop
    // lasts throughout.
    Engine().StepFrames(30);
    EXPECT_NEAR(Feedback->trauma, 1.f - 1.6f * 0.5f, 1e-3f);
    EXPECT_NEAR(Feedback->shakeClock, 0.5f, 1e-4f);
    // The moment of 0.5 s is over after 30 undilated frames.
    EXPECT_TRUE(Feedback->GetCameraMomentList().IsEmpty());
    // Another third of a second would take off about 0.53 from the remaining 0.2, so trauma must
    // stop at zero.
    Engine().StepFrames(20);
    EXPECT_FLOAT_EQ(Feedback->trauma, 0.f);
}

TEST_F(FeedbackTime, CameraMomentsRiseFastFallSmoothlyAndAreClamped)
{
    // Shake 5 halves the kick as it is stored: zoom 0.4 becomes 0.2, pitch 10 becomes 5 and roll
    // -6 becomes -3.
    Settings->screenShake = 5;
    Feedback->CameraMoment(0.4f, 10.f, -6.f, 1.f);
    ASSERT_EQ(Feedback->GetCameraMomentList().Num(), 1);
    EXPECT_FLOAT_EQ(Feedback->GetCameraMomentList()[0].zoom, 0.2f);

    struct FCase
    {
        float elapsed;
        float envelope;
    };
    // A moment of 1 s rises during its first 0.2 s: halfway up, 1 - 0.5 x 0.5 = 0.75. The other
    // 0.8 s fall in an S-curve: 0.4 s is a quarter of the way down and gives 0.875, 0.6 s is the
    // middle and gives 0.5.
    const FCase Cases[] = {{0.f, 0.f}, {0.1f, 0.75f}, {0.2f, 1.f}, {0.4f, 1.f - 2.f * 0.0625f}, {0.6f, 0.5f}, {0.8f, 2.f * 0.0625f}};
    for (const FCase& Case : Cases)
    {
        // Sets the age directly, so the envelope is tested at exact points without stepping
        // frames.
        const_cast<FCameraMoment&>(Feedback->GetCameraMomentList()[0]).elapsed = Case.elapsed;
        float Zoom, Pitch, Roll;
        Feedback->GetCameraMoments(Zoom, Pitch, Roll);
        EXPECT_NEAR(Zoom, 0.2f * Case.envelope, 1e-5f) << Case.elapsed;
        EXPECT_NEAR(Pitch, 5.f * Case.envelope, 1e-4f) << Case.elapsed;
        EXPECT_NEAR(Roll, -3.f * Case.envelope, 1e-4f) << Case.elapsed;
    }

    // Eight strong kicks at their peak sum past every clamp; a ninth and a zero-length one are refused.
    Feedback->ClearAll();
    Settings->screenShake = 10;
    const_cast<FCameraMoment&>(Feedback->GetCameraMomentList()[0]).elapsed = 0.2f;
    for (int32 Index = 1; Index < 8; ++Index)
    {
        Feedback->CameraMoment(1.f, -10.f, 10.f, 1.f);
    }
    Feedback->CameraMoment(1.f, -10.f, 10.f, 1.f);
    Feedback->CameraMoment(1.f, -10.f, 10.f, 0.f);
    ASSERT_EQ(Feedback->GetCameraMomentList().Num(), 8);
    // At 0.2 s a 1 s moment has weight 1, so the summed kicks reach the clamps undiminished.
    for (const FCameraMoment& Moment : Feedback->GetCameraMomentList())
    {
        const_cast<FCameraMoment&>(Moment).elapsed = 0.2f;
    }
    float Zoom, Pitch, Roll;
    Feedback->GetCameraMoments(Zoom, Pitch, Roll);
    EXPECT_FLOAT_EQ(Zoom, 0.5f);
    EXPECT_FLOAT_EQ(Pitch, -15.f);
    EXPECT_FLOAT_EQ(Roll, 8.f);
    Feedback->CameraMoment(-5.f, 0.f, 0.f, 1.f);
    EXPECT_EQ(Feedback->GetCameraMomentList().Num(), 8);
}

TEST_F(FeedbackTime, MajorStopsAtOnceMinorOnesPoolIntoGroupStops)
{
    UFeedbackConfig* Config = UseConfig();
    // 0.1 s is not below the major duration: a stop at once.
    Feedback->HitStop(0.1f, false);
    EXPECT_EQ(Feedback->GetHitStopCount(), 1);
    EXPECT_NEAR(Feedback->hitStopUntil - FPlatformTime::Seconds(), 0.1, 1e-6);
    EXPECT_FLOAT_EQ(Dilation(), 0.05f);

    // After the cooldown, minor hits only charge until they reach 0.15 together.
    AdvanceRealTime(1.0);
    // The clock stands still between these hits, so nothing decays: 0.05 + 0.05 = 0.1 stays under
    // the trigger, and 0.06 more makes 0.16, which fires and empties the charge.
    Feedback->HitStop(0.05f, false);
    Feedback->HitStop(0.05f, false);
    EXPECT_EQ(Feedback->GetHitStopCount(), 1);
    EXPECT_NEAR(Feedback->hitStopCharge, 0.1f, 1e-6f);
    Feedback->HitStop(0.06f, false);
    EXPECT_EQ(Feedback->GetHitStopCount(), 2);
    EXPECT_FLOAT_EQ(Feedback->hitStopCharge, 0.f);
    EXPECT_NEAR(Feedback->hitStopUntil - FPlatformTime::Seconds(), 0.6 * 0.16, 1e-6);

    // Inside the cooldown the charge keeps growing without a stop; after it, the group stop is
    // 0.6 of the decayed charge, capped by the group maximum.
    AdvanceRealTime(0.2);
    for (int32 Hit = 0; Hit < 8; ++Hit)
    {
        Feedback->HitStop(0.05f, false);
    }
    EXPECT_EQ(Feedback->GetHitStopCount(), 2);
    EXPECT_NEAR(Feedback->hitStopCharge, 0.4f, 1e-5f);
    // 0.7 s is two half-lives, so 0.4 falls to 0.1, and the next 0.05 brings it to the 0.15
    // trigger. The stop would last 0.6 x 0.15 = 0.09 s, but the lowered maximum cuts it to 0.05 s.
    AdvanceRealTime(0.7);
    Config->hitStopGroupMax = 0.05f;
    Feedback->HitStop(0.05f, false);
    EXPECT_EQ(Feedback->GetHitStopCount(), 3);
    EXPECT_NEAR(Feedback->hitStopUntil - FPlatformTime::Seconds(), 0.05, 1e-6);

    // A charge halves every 0.35 s.
    AdvanceRealTime(2.0);
    // 0.08 halves to 0.04 in 0.35 s, and the new 0.01 makes 0.05.
    Feedback->HitStop(0.08f, false);
    AdvanceRealTime(0.35);
    Feedback->HitStop(0.01f, false);
    EXPECT_NEAR(Feedback->hitStopCharge, 0.05f, 1e-5f);
}

TEST_F(FeedbackTime, AZeroHalfLifeCarriesNoChargeOverAndGroupStopsStillFire)
{
    UFeedbackConfig* Config = UseConfig();
    // No time passes between the hits, so elapsed time over half-life would be 0 / 0. The old
    // charge has to be dropped instead, leaving 0.05 and not 0.1.
    Config->hitStopChargeHalfLife = 0.f;
    Feedback->HitStop(0.05f, false);
    Feedback->HitStop(0.05f, false);
    EXPECT_FLOAT_EQ(Feedback->hitStopCharge, 0.05f);
    // With nothing carried over, a single hit must reach the trigger alone, so the trigger goes
    // below 0.05.
    Config->hitStopGroupTrigger = 0.04f;
    Feedback->HitStop(0.05f, false);
    EXPECT_EQ(Feedback->GetHitStopCount(), 1);
}

TEST_F(FeedbackTime, WithoutAConfigEveryStopIsMajorAndNonPositiveOrPausedOnesAreDropped)
{
    Feedback->HitStop(0.01f, false);
    EXPECT_EQ(Feedback->GetHitStopCount(), 1);
    Feedback->HitStop(0.f, true);
    Feedback->HitStop(-1.f, true);
    Feedback->SlowMotion(0.5f, 0.f);
    // Requests made during a pause are discarded, not queued: the count and end time are still
    // unchanged after the pause is lifted.
    World->ZE_SetPaused(true);
    Feedback->HitStop(1.f, true);
    Feedback->SlowMotion(0.5f, 1.f);
    World->ZE_SetPaused(false);
    EXPECT_EQ(Feedback->GetHitStopCount(), 1);
    EXPECT_EQ(Feedback->slowMotionUntil, 0.0);
}

TEST_F(FeedbackTime, OverlappingStopsAndSlowMotionsKeepTheLaterEndAndTheSlowerScale)
{
    // After 0.1 s the first stop has 0.2 s left, so a new one of 0.1 s would end sooner and must
    // not shorten it.
    Feedback->PlayHitStop(0.3f);
    AdvanceRealTime(0.1);
    Feedback->PlayHitStop(0.1f);
    EXPECT_NEAR(Feedback->hitStopUntil - FPlatformTime::Seconds(), 0.2, 1e-6);

    // Each value is merged separately: the scale comes from the first call, the end from the
    // second.
    Feedback->SlowMotion(0.3f, 1.f);
    Feedback->SlowMotion(0.6f, 2.f);
    EXPECT_FLOAT_EQ(Feedback->slowMotionScale, 0.3f);
    EXPECT_NEAR(Feedback->slowMotionUntil - FPlatformTime::Seconds(), 2.0, 1e-6);
    // The hit-stop wins while it runs; the tick refreshes when it ends.
    EXPECT_FLOAT_EQ(Dilation(), 0.05f);
    // 0.25 s passes the 0.2 s left of the stop but not the slow motion, so the frame brings the
    // dilation to 0.3 and not to 1.
    AdvanceRealTime(0.25);
    Engine().StepFrame();
    EXPECT_EQ(Feedback->hitStopUntil, 0.0);
    EXPECT_FLOAT_EQ(Dilation(), 0.3f);
    AdvanceRealTime(2.0);
    Engine().StepFrame();
    EXPECT_FLOAT_EQ(Dilation(), 1.f);
    EXPECT_FALSE(Feedback->bTimeDilated);

    struct FCase
    {
        float scale;
        float expected;
    };
    for (const FCase& Case : {FCase{0.01f, 0.05f}, FCase{2.f, 1.f}})
    {
        // Ends the previous slow motion first; otherwise the slower scale would win and the second
        // case would keep 0.05.
        Feedback->slowMotionUntil = 0.0;
        Feedback->SlowMotion(Case.scale, 1.f);
        EXPECT_FLOAT_EQ(Feedback->slowMotionScale, Case.expected) << Case.scale;
    }
}

TEST_F(FeedbackTime, TheExternalDilationReplacesAndThePartySpeedMultiplies)
{
    // The external value wins even over a hit-stop, which alone would give the slower 0.05.
    Feedback->externalTimeDilation = 0.3f;
    Feedback->PlayHitStop(0.5f);
    EXPECT_FLOAT_EQ(Dilation(), 0.3f);

    Feedback->externalTimeDilation = 1.f;
    Feedback->hitStopUntil = 0.0;
    Feedback->speedFactor = 0.8f;
    // With no stop or slow motion left, the refresh needs this flag to write; while idle it leaves
    // the dilation alone.
    Feedback->bTimeDilated = true;
    Feedback->RefreshTimeDilation();
    EXPECT_FLOAT_EQ(Dilation(), 0.8f);
    Feedback->PlayHitStop(0.5f);
    EXPECT_FLOAT_EQ(Dilation(), 0.05f * 0.8f);
}

TEST_F(FeedbackTime, NothingIsWrittenWhileIdle)
{
    // Plants a value that an idle refresh would overwrite if it wrote its usual 1 each frame.
    // Dilation set elsewhere must survive while the subsystem has nothing to apply.
    MarkDilation();
    Feedback->RefreshTimeDilation();
    Engine().StepFrames(3);
    EXPECT_FLOAT_EQ(Dilation(), Untouched);
}

TEST_F(FeedbackTime, ShutDownRestoresTheDilationOnlyWhenItHadChangedIt)
{
    Feedback->SlowMotion(0.4f, 5.f);
    EXPECT_FLOAT_EQ(Dilation(), 0.4f);
    Feedback->Deinitialize();
    EXPECT_FLOAT_EQ(Dilation(), 1.f);
    EXPECT_EQ(Feedback->slowMotionUntil, 0.0);

    // The first call already gave back the changed dilation, so a second one has nothing to undo
    // and must leave the marker in place.
    MarkDilation();
    Feedback->Deinitialize();
    EXPECT_FLOAT_EQ(Dilation(), Untouched);
}
