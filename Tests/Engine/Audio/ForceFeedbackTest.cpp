/*
 * Covers controller rumble, both the dynamic kind driven by a handle and the kind that plays an
 * effect asset along a curve. Each test starts a rumble through the player controller, steps
 * quarter-second frames and compares the four motor values with what should be left by then. The
 * values are read after a step, because that is when time has been counted down and the output
 * worked out. The fixture fetches the player once the base fixture has booted the engine and made
 * a world.
 */
#include "AudioTestFixture.h"

#include "Audio/ForceFeedback.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/PlayerController.h"

#include <gtest/gtest.h>

namespace
{
class ForceFeedback : public Audio
{
protected:
    void SetUp() override
    {
        Audio::SetUp();
        Player = Engine().GetPlayerController(0);
        ASSERT_NE(Player, nullptr);
    }

    // Gives null both when the player has no record yet and when the record holds no entry with
    // this handle, so an ended rumble reads as null.
    const ZE::FDynamicForceFeedbackEntry* Entry(FDynamicForceFeedbackHandle Handle) const
    {
        const ZE::FControllerForceFeedback* Record = ZE::FForceFeedback::Find(Player);
        return Record ? Record->DynamicEntries.FindByPredicate([Handle](const auto& E) { return E.Handle == Handle; }) : nullptr;
    }
    FForceFeedbackValues Output() const { return ZE::FForceFeedback::GetOutput(Player); }

    APlayerController* Player = nullptr;
};

TEST_F(ForceFeedback, DynamicRumbleCountsDownOnTheUndilatedStepAndIsSilentWhilePaused)
{
    // At half speed a dilated frame would take 0.125 s and leave 0.875; the expected 0.75 shows
    // that the full 0.25 s is counted.
    UGameplayStatics::SetGlobalTimeDilation(World, 0.5f);
    const FDynamicForceFeedbackHandle Handle = Player->PlayDynamicForceFeedback(0.7f, 1.f, true, true, true, true);
    ASSERT_NE(Handle, 0u);
    Engine().StepFrame();
    ASSERT_NE(Entry(Handle), nullptr);
    EXPECT_FLOAT_EQ(Entry(Handle)->TimeLeft, 0.75f);
    EXPECT_EQ(Output(), (FForceFeedbackValues{0.7f, 0.7f, 0.7f, 0.7f}));
    EXPECT_EQ(ZE::FForceFeedback::Find(Player)->ControllerId, 0);

    // While paused the motors are silent but the time stands still, so the rumble resumes with
    // 0.75 s left.
    UGameplayStatics::SetGamePaused(World, true);
    Engine().StepFrames(2);
    EXPECT_EQ(Output(), FForceFeedbackValues());
    EXPECT_FLOAT_EQ(Entry(Handle)->TimeLeft, 0.75f);

    UGameplayStatics::SetGamePaused(World, false);
    // Two frames bring 0.75 down to 0.25 and the rumble still plays at full strength; the third
    // uses up the rest and removes the entry.
    Engine().StepFrames(2);
    EXPECT_FLOAT_EQ(Output().LeftLarge, 0.7f);
    Engine().StepFrame();
    EXPECT_EQ(Entry(Handle), nullptr);
    EXPECT_EQ(Output(), FForceFeedbackValues());
}

TEST_F(ForceFeedback, UpdateAndStopActOnTheHandledRumble)
{
    // The four flags come in the same order as the four output values: left large, left small,
    // right large, right small.
    const FDynamicForceFeedbackHandle Strong = Player->PlayDynamicForceFeedback(0.9f, 10.f, true, false, false, false);
    const FDynamicForceFeedbackHandle Weak = Player->PlayDynamicForceFeedback(0.3f, -1.f, true, true, false, false);
    EXPECT_NE(Strong, Weak);
    Engine().StepFrame();
    // Each motor takes the strongest rumble that drives it.
    EXPECT_EQ(Output(), (FForceFeedbackValues{0.9f, 0.3f, 0.f, 0.f}));

    // The update replaces the flags as well as the intensity. Strong moves from the first motor to
    // the third, which leaves the first to Weak at 0.3.
    EXPECT_EQ(Player->PlayDynamicForceFeedback(0.5f, 10.f, false, false, true, false, EDynamicForceFeedbackAction::Update, Strong), Strong);
    // An update with an unknown handle returns 0 and starts nothing, so the output below shows no
    // trace of it.
    EXPECT_EQ(Player->PlayDynamicForceFeedback(1.f, 1.f, true, true, true, true, EDynamicForceFeedbackAction::Update, 12345), 0u);
    Engine().StepFrame();
    EXPECT_EQ(Output(), (FForceFeedbackValues{0.3f, 0.3f, 0.5f, 0.f}));

    Player->PlayDynamicForceFeedback(0.f, 0.f, false, false, false, false, EDynamicForceFeedbackAction::Stop, Strong);
    Engine().StepFrames(20);
    EXPECT_EQ(Output(), (FForceFeedbackValues{0.3f, 0.3f, 0.f, 0.f})) << "a negative duration plays until stopped";
    // The two plays count as starts; the updates and the stop do not.
    EXPECT_EQ(ZE::FForceFeedback::Find(Player)->NumStarts, 2);
}

TEST_F(ForceFeedback, EffectFollowsItsCurveAndEnds)
{
    UForceFeedbackEffect* Effect = MakeAsset<UForceFeedbackEffect>();
    FForceFeedbackChannelDetails& Channel = Effect->ChannelDetails.AddDefaulted_GetRef();
    Channel.bAffectsRightLarge = false;
    Channel.bAffectsRightSmall = false;
    // The curve falls in a straight line from 1 to 0 over one second, so a sample at 0.25 s gives
    // 0.75.
    Channel.Curve = {FForceFeedbackCurveKey{0.f, 1.f}, FForceFeedbackCurveKey{1.f, 0.f}};
    EXPECT_FLOAT_EQ(Effect->GetDuration(), 1.f);

    Player->ClientPlayForceFeedback(Effect);
    Engine().StepFrame();
    EXPECT_EQ(Output(), (FForceFeedbackValues{0.75f, 0.75f, 0.f, 0.f}));
    // Four more frames reach 1.25 s, past the end of the curve, and the effect is dropped from the
    // record.
    Engine().StepFrames(4);
    EXPECT_EQ(Output(), FForceFeedbackValues());
    EXPECT_TRUE(ZE::FForceFeedback::Find(Player)->Effects.IsEmpty());

    FForceFeedbackParameters Looping;
    Looping.bLooping = true;
    Looping.Tag = TEXT("Engine");
    Player->ClientPlayForceFeedback(Effect, Looping);
    // Five frames are 1.25 s, which wraps round to 0.25 s and gives 0.75 again.
    Engine().StepFrames(5);
    EXPECT_FLOAT_EQ(Output().LeftLarge, 0.75f);
    Player->ClientStopForceFeedback(Effect, TEXT("Engine"));
    Engine().StepFrame();
    EXPECT_EQ(Output(), FForceFeedbackValues());
}
} // namespace
