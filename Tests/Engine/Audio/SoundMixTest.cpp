#include "AudioTestFixture.h"

#include "GameFramework/GameplayStatics.h"

#include <gtest/gtest.h>

namespace
{
// Music (0.5) has a child, Score (0.8); Effects (1.0) stands alone.
class SoundMix : public Audio
{
protected:
    void SetUp() override
    {
        Audio::SetUp();
        Music = MakeClass(0.5f);
        Score = MakeClass(0.8f, Music);
        Effects = MakeClass(1.f);
        Mix = MakeAsset<USoundMix>();
        for (USoundClass* Class : {Music, Score, Effects})
        {
            UAudioComponent* Component = MakeComponent(MakeSound(10.f, true, Class));
            Component->SetVolumeMultiplier(0.5f);
            Component->Play();
            Components.Add(Component);
        }
    }

    // Music, Score, Effects after one audio update.
    TArray<float> Volumes()
    {
        Engine().StepFrame();
        TArray<float> Out;
        for (UAudioComponent* Component : Components)
        {
            Out.Add(VoiceOf(Component).Volume);
        }
        return Out;
    }

    static void ExpectVolumes(const TArray<float>& Actual, const TArray<float>& Expected, const char* What)
    {
        ASSERT_EQ(Actual.Num(), Expected.Num());
        for (int32 Index = 0; Index < Actual.Num(); ++Index)
        {
            EXPECT_NEAR(Actual[Index], Expected[Index], 1e-5f) << What << ", voice " << Index;
        }
    }

    USoundClass* Music = nullptr;
    USoundClass* Score = nullptr;
    USoundClass* Effects = nullptr;
    USoundMix* Mix = nullptr;
    TArray<UAudioComponent*> Components;
};

TEST_F(SoundMix, ClassVolumesMultiplyDownTheTree)
{
    ExpectVolumes(Volumes(), {0.25f, 0.2f, 0.5f}, "no mix");
}

TEST_F(SoundMix, PushedMixAdjustsItsClassesAndChildrenWhenAsked)
{
    struct FCase
    {
        const char* Name;
        bool bApplyToChildren;
        TArray<float> Expected;
    };
    const FCase Cases[] = {
        {"class only", false, {0.125f, 0.2f, 0.5f}},
        {"with children", true, {0.125f, 0.1f, 0.5f}},
    };
    for (const FCase& Case : Cases)
    {
        Mix->SoundClassEffects = {FSoundClassAdjuster{Music, 0.5f, 1.f, Case.bApplyToChildren}};
        ExpectVolumes(Volumes(), {0.25f, 0.2f, 0.5f}, "not pushed");
        UGameplayStatics::PushSoundMixModifier(World, Mix);
        ExpectVolumes(Volumes(), Case.Expected, Case.Name);
        UGameplayStatics::PopSoundMixModifier(World, Mix);
        ExpectVolumes(Volumes(), {0.25f, 0.2f, 0.5f}, "popped");
    }
}

TEST_F(SoundMix, ClassOverrideReplacesTheMixAdjusterWhilePushed)
{
    Mix->SoundClassEffects = {FSoundClassAdjuster{Music, 0.5f, 1.f, false}};
    UGameplayStatics::SetSoundMixClassOverride(World, Mix, Music, 0.1f, 1.f, 0.08f, true);
    UGameplayStatics::SetSoundMixClassOverride(World, Mix, Effects, 0.49f, 1.f, 0.08f, true);
    ExpectVolumes(Volumes(), {0.25f, 0.2f, 0.5f}, "mix not pushed");

    UGameplayStatics::PushSoundMixModifier(World, Mix);
    ExpectVolumes(Volumes(), {0.025f, 0.02f, 0.245f}, "overrides in force");

    // Setting it again changes it in place.
    UGameplayStatics::SetSoundMixClassOverride(World, Mix, Effects, 0.64f, 1.f, 0.08f, true);
    EXPECT_EQ(Device().ZE_GetClassOverrides().Num(), 2);
    UGameplayStatics::ClearSoundMixClassOverride(World, Mix, Music);
    ExpectVolumes(Volumes(), {0.125f, 0.2f, 0.32f}, "music back to the mix adjuster");

    UGameplayStatics::ClearSoundMixModifiers(World);
    ExpectVolumes(Volumes(), {0.25f, 0.2f, 0.5f}, "cleared");
}

TEST_F(SoundMix, MixPushedTwiceNeedsTwoPopsAndCountsOnce)
{
    Mix->SoundClassEffects = {FSoundClassAdjuster{Effects, 0.5f, 2.f, false}};
    UGameplayStatics::PushSoundMixModifier(World, Mix);
    UGameplayStatics::PushSoundMixModifier(World, Mix);
    ExpectVolumes(Volumes(), {0.25f, 0.2f, 0.25f}, "pushed twice");
    EXPECT_FLOAT_EQ(VoiceOf(Components[2]).Pitch, 2.f);
    UGameplayStatics::PopSoundMixModifier(World, Mix);
    ExpectVolumes(Volumes(), {0.25f, 0.2f, 0.25f}, "one pop");
    UGameplayStatics::PopSoundMixModifier(World, Mix);
    ExpectVolumes(Volumes(), {0.25f, 0.2f, 0.5f}, "two pops");

    // The base mix is in force without a push.
    UGameplayStatics::SetBaseSoundMix(World, Mix);
    ExpectVolumes(Volumes(), {0.25f, 0.2f, 0.25f}, "base");
}

TEST_F(SoundMix, ComponentClassOverrideWinsOverTheSoundsClass)
{
    Components[0]->SoundClassOverride = Effects;
    ExpectVolumes(Volumes(), {0.5f, 0.2f, 0.5f}, "override");
    EXPECT_EQ(VoiceOf(Components[0]).SoundClass.Get(), Effects);
}
} // namespace
