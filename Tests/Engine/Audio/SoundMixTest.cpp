/*
 * Checks the volume and pitch that sound classes and sound mixes give to playing voices. The
 * fixture starts one looping component for each of three classes, and the tests change classes,
 * mixes or overrides and then call Volumes, which steps one frame before it reads the voices.
 * Expected values are products of the component's own 0.5, the volumes of the class and its
 * parents, and whatever adjusters apply. A change therefore shows up at the next update, except
 * where a component is started again in between.
 */
#include "AudioTestFixture.h"

#include "GameFramework/GameplayStatics.h"

#include <gtest/gtest.h>

#include <functional>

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
        // The order here fixes the order of Components and of every expected list: Music, Score,
        // Effects.
        for (USoundClass* Class : {Music, Score, Effects})
        {
            // The sounds loop, so no voice runs out however many frames a test steps.
            UAudioComponent* Component = MakeComponent(MakeSound(10.f, true, Class));
            Component->SetVolumeMultiplier(0.5f);
            Component->Play();
            Components.Add(Component);
        }
    }

    // Music, Score, Effects after one audio update.
    TArray<float> Volumes()
    {
        // Each call moves the engine on by a frame, so two calls in a row read two different
        // updates.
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
        // A failed assertion here leaves this helper alone; the calling test goes on.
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
    // Music is 0.5 * 0.5 = 0.25, Score is 0.5 * 0.8 * 0.5 = 0.2 because its parent counts too, and
    // Effects is 0.5 * 1 = 0.5.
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
        // The adjuster halves Music from 0.25 to 0.125. Score drops from 0.2 to 0.1 just when the
        // adjuster applies to children, although Music's own class volume reaches it either way.
        Mix->SoundClassEffects = {FSoundClassAdjuster{Music, 0.5f, 1.f, Case.bApplyToChildren}};
        // Editing a mix that is not pushed must change nothing.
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
    // The override stands in for the 0.5 adjuster instead of multiplying with it: Music becomes
    // 0.25 * 0.1 = 0.025. It applies to children, so Score becomes 0.2 * 0.1 = 0.02. Effects has
    // no adjuster in the mix, yet its override still counts: 0.5 * 0.49 = 0.245.
    UGameplayStatics::SetSoundMixClassOverride(World, Mix, Music, 0.1f, 1.f, 0.08f, true);
    UGameplayStatics::SetSoundMixClassOverride(World, Mix, Effects, 0.49f, 1.f, 0.08f, true);
    ExpectVolumes(Volumes(), {0.25f, 0.2f, 0.5f}, "mix not pushed");

    UGameplayStatics::PushSoundMixModifier(World, Mix);
    ExpectVolumes(Volumes(), {0.025f, 0.02f, 0.245f}, "overrides in force");

    // Setting it again changes it in place.
    UGameplayStatics::SetSoundMixClassOverride(World, Mix, Effects, 0.64f, 1.f, 0.08f, true);
    EXPECT_EQ(Device().ZE_GetClassOverrides().Num(), 2);
    // Without its override Music falls back to the adjuster, 0.25 * 0.5 = 0.125. That adjuster
    // leaves children alone, so Score returns to 0.2, while Effects keeps its new override, 0.5 *
    // 0.64 = 0.32.
    UGameplayStatics::ClearSoundMixClassOverride(World, Mix, Music);
    ExpectVolumes(Volumes(), {0.125f, 0.2f, 0.32f}, "music back to the mix adjuster");

    UGameplayStatics::ClearSoundMixModifiers(World);
    ExpectVolumes(Volumes(), {0.25f, 0.2f, 0.5f}, "cleared");
}

TEST_F(SoundMix, MixPushedTwiceNeedsTwoPopsAndCountsOnce)
{
    Mix->SoundClassEffects = {FSoundClassAdjuster{Effects, 0.5f, 2.f, false}};
    UGameplayStatics::PushSoundMixModifier(World, Mix);
    // The second push raises the count but not the effect: Effects stays at 0.5 * 0.5 = 0.25
    // rather than 0.125, and its pitch is 2 rather than 4.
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
    // The first voice now takes Effects' volume of 1 in place of Music's 0.5, so it rises from
    // 0.25 to 0.5.
    Components[0]->SoundClassOverride = Effects;
    ExpectVolumes(Volumes(), {0.5f, 0.2f, 0.5f}, "override");
    EXPECT_EQ(VoiceOf(Components[0]).SoundClass.Get(), Effects);
}

// Class values are kept between updates; each change below must still reach the next one.
TEST_F(SoundMix, KeptClassValuesFollowEveryChangeTheyDependOn)
{
    // Made without MakeAsset because a step below marks it as garbage itself, so TearDown must not
    // hold it.
    USoundMix* Doomed = NewObject<USoundMix>(GetTransientPackage());
    Doomed->SoundClassEffects = {FSoundClassAdjuster{Score, 0.5f, 1.f, false}};
    struct FStep
    {
        const char* Name;
        std::function<void()> Change;
        TArray<float> Expected;
    };
    // The steps build on one another, so their order matters. Once Score's parent is Effects, its
    // value is 0.5 * 0.8 * 0.5 = 0.2 and the adjuster on Music no longer reaches it, though
    // Music's ChildClasses still lists it. By the second mix all three voices use Score, so they
    // halve together to 0.1 and return to 0.2 when that mix is gone, without a pop.
    const FStep Steps[] = {
        {"no mix", [] {}, {0.25f, 0.2f, 0.5f}},
        {"pushed",
         [this]
         {
             Mix->SoundClassEffects = {FSoundClassAdjuster{Music, 0.5f, 1.f, true}};
             UGameplayStatics::PushSoundMixModifier(World, Mix);
         },
         {0.125f, 0.1f, 0.5f}},
        {"adjuster edited in place", [this] { Mix->SoundClassEffects[0].VolumeAdjuster = 0.25f; }, {0.0625f, 0.05f, 0.5f}},
        {"class volume", [this] { Effects->Properties.Volume = 0.5f; }, {0.0625f, 0.05f, 0.25f}},
        {"parent changed", [this] { Score->ParentClass = Effects; }, {0.0625f, 0.2f, 0.25f}},
        {"popped", [this] { UGameplayStatics::PopSoundMixModifier(World, Mix); }, {0.25f, 0.2f, 0.25f}},
        {"component class", [this] { Components[2]->SoundClassOverride = Score; }, {0.25f, 0.2f, 0.2f}},
        {"sound's class", [this] { Components[0]->GetSound()->SoundClassObject = Score; }, {0.2f, 0.2f, 0.2f}},
        {"second mix", [this, Doomed] { UGameplayStatics::PushSoundMixModifier(World, Doomed); }, {0.1f, 0.1f, 0.1f}},
        {"mix gone while pushed", [Doomed] { Doomed->MarkAsGarbage(); }, {0.2f, 0.2f, 0.2f}},
    };
    for (const FStep& Step : Steps)
    {
        Step.Change();
        ExpectVolumes(Volumes(), Step.Expected, Step.Name);
    }

    // A start between updates reads the change too.
    Score->Properties.Volume = 0.4f;
    // No frame is stepped here, so the value must be worked out by the start itself. ClassVolume
    // leaves out the component's multiplier: 0.4 * 0.5 from the new parent gives 0.2.
    Components[1]->Play();
    EXPECT_NEAR(VoiceOf(Components[1]).ClassVolume, 0.2f, 1e-6f);
}
} // namespace
