/*
 * Checks audio assets as data: the envelope of a generated tone, and the values and links of
 * assets loaded from content files. The first test works on a bare object without an engine
 * fixture. The loading tests differ in their root: one writes its own files into a temporary one,
 * the other reads the sample assets from the default one. Both also require an empty content error
 * list, so a file that loads with complaints fails too.
 */
#include "Audio/ForceFeedback.h"
#include "Audio/SoundAttenuation.h"
#include "Audio/SoundBase.h"
#include "Audio/SoundClass.h"
#include "Audio/SoundMix.h"
#include "Testing/EngineTest.h"
#include "UObject/AssetRegistry.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
TEST(SoundWave, ToneFollowsItsEnvelope)
{
    USoundWave* Sound = NewObject<USoundWave>();
    // The stages fill the 1 s: rise to 1 until 0.1, fall to 0.5 until 0.2, hold until 0.8, release
    // to 0 at 1.
    Sound->Duration = 1.f;
    Sound->AttackTime = 0.1f;
    Sound->DecayTime = 0.1f;
    Sound->SustainLevel = 0.5f;
    Sound->ReleaseTime = 0.2f;
    struct FCase
    {
        float Time;
        float Envelope;
    };
    // 0.05 is halfway up the attack, 0.15 halfway from 1 down to 0.5, and 0.9 halfway through the
    // release from 0.5. Times before 0 or after 1 are silent.
    const FCase Cases[] = {{-0.1f, 0.f}, {0.f, 0.f}, {0.05f, 0.5f}, {0.15f, 0.75f}, {0.5f, 0.5f}, {0.9f, 0.25f}, {1.f, 0.f}, {1.5f, 0.f}};
    for (const FCase& Case : Cases)
    {
        EXPECT_NEAR(Sound->ZE_GetEnvelope(Case.Time), Case.Envelope, 1e-5f) << Case.Time;
    }
    // A square wave at 1 Hz is high for the first half of each period.
    Sound->Waveform = ESoundToneWaveform::Square;
    Sound->Frequency = 1.f;
    // Both times lie in the sustain stage, so the wave's 1 and -1 are scaled by 0.5.
    EXPECT_FLOAT_EQ(Sound->ZE_GetToneSample(0.3f), 0.5f);
    EXPECT_FLOAT_EQ(Sound->ZE_GetToneSample(0.6f), -0.5f);
    // Looping: no release, and the duration reads as endless.
    Sound->bLooping = true;
    // The same time gave 0.25 with the release; a looping tone holds its sustain level instead.
    EXPECT_NEAR(Sound->ZE_GetEnvelope(0.9f), 0.5f, 1e-5f);
    EXPECT_TRUE(Sound->IsLooping());
    EXPECT_EQ(Sound->GetDuration(), INDEFINITELY_LOOPING_DURATION);
    EXPECT_EQ(Sound->ZE_GetPassDuration(), 1.f);
    Sound->MarkAsGarbage();
}

class AudioContent : public ZE::FEngineTest
{
protected:
    // The test writes files, so it gets a root of its own, where its /Game/ paths resolve.
    void ConfigureEngine(ZE::FEngineFixtureOptions& Options) override { Options.bTemporaryContentRoot = true; }
};

TEST_F(AudioContent, AudioAssetsLoadFromContentFiles)
{
    // The class can be given by its script path, as here, or by its short name, as in the files
    // below.
    ASSERT_TRUE(Engine().WriteContentFile(TEXT("Audio/SC_Master.json"), R"({"class": "/Script/Engine.SoundClass",
        "properties": {"Properties": {"Volume": 0.5}, "ChildClasses": ["/Game/Audio/SC_Child.SC_Child"]}})"));
    // The child names no parent, so its ParentClass can come only from the master's ChildClasses.
    ASSERT_TRUE(Engine().WriteContentFile(TEXT("Audio/SC_Child.json"), R"({"class": "SoundClass", "properties": {}})"));
    ASSERT_TRUE(Engine().WriteContentFile(TEXT("Audio/SM_Mix.json"), R"({"class": "SoundMix", "properties": {"SoundClassEffects": [
        {"SoundClassObject": "/Game/Audio/SC_Master.SC_Master", "VolumeAdjuster": 0.25, "bApplyToChildren": true}]}})"));
    ASSERT_TRUE(Engine().WriteContentFile(TEXT("Audio/ATT_Wide.json"), R"({"class": "SoundAttenuation", "properties": {"Attenuation":
        {"DistanceAlgorithm": "Linear", "AttenuationShape": "Sphere", "AttenuationShapeExtents": [900, 0, 0], "FalloffDistance": 2800,
         "NonSpatializedRadiusStart": 450, "NonSpatializedRadiusEnd": 150}}})"));
    ASSERT_TRUE(Engine().WriteContentFile(TEXT("Audio/S_Tone.json"), R"({"class": "SoundWave", "properties": {"Duration": 0.5,
        "bLooping": true, "Waveform": "Noise", "SoundClassObject": "/Game/Audio/SC_Child.SC_Child",
        "AttenuationSettings": "/Game/Audio/ATT_Wide.ATT_Wide"}})"));

    // The child class and the attenuation are not loaded by name; they come in through references.
    USoundWave* Tone = LoadObject<USoundWave>(nullptr, TEXT("/Game/Audio/S_Tone.S_Tone"));
    USoundMix* Mix = LoadObject<USoundMix>(nullptr, TEXT("/Game/Audio/SM_Mix.SM_Mix"));
    USoundClass* Master = LoadObject<USoundClass>(nullptr, TEXT("/Game/Audio/SC_Master.SC_Master"));
    ASSERT_TRUE(Tone && Mix && Master) << ZE::FContentRegistry::Get().GetErrors().Num();
    EXPECT_TRUE(ZE::FContentRegistry::Get().GetErrors().IsEmpty());

    USoundClass* Child = Tone->GetSoundClass();
    ASSERT_NE(Child, nullptr);
    EXPECT_EQ(Child->ParentClass.Get(), Master) << "linked from the parent's list";
    EXPECT_TRUE(Child->ZE_IsSelfOrChildOf(Master));
    EXPECT_FALSE(Master->ZE_IsSelfOrChildOf(Child));
    EXPECT_FLOAT_EQ(Master->Properties.Volume, 0.5f);
    ASSERT_EQ(Mix->SoundClassEffects.Num(), 1);
    EXPECT_TRUE(Mix->SoundClassEffects[0].bApplyToChildren);
    EXPECT_FLOAT_EQ(Mix->SoundClassEffects[0].PitchAdjuster, 1.f);

    const FSoundAttenuationSettings* Attenuation = Tone->GetAttenuationSettingsToApply();
    ASSERT_NE(Attenuation, nullptr);
    EXPECT_EQ(Attenuation->AttenuationShape, EAttenuationShape::Sphere);
    EXPECT_FLOAT_EQ(Attenuation->NonSpatializedRadiusEnd, 150.f);
    EXPECT_TRUE(Attenuation->bAttenuate) << "missing members keep their defaults";
    // Full up to 900, then 2800 of falloff: 2300 is 1400 past the edge, halfway, hence 0.5.
    EXPECT_FLOAT_EQ(Attenuation->Evaluate(FTransform(FVector::ZeroVector), FVector(2300.0, 0.0, 0.0)), 0.5f);
    EXPECT_EQ(Tone->Waveform, ESoundToneWaveform::Noise);
}

// Overrides nothing, so the engine keeps its default content root with the samples.
class ShippedAudioContent : public ZE::FEngineTest
{
};

TEST_F(ShippedAudioContent, SamplesLoad)
{
    USoundWave* Beep = LoadObject<USoundWave>(nullptr, TEXT("/Game/00-Zimble/03-Assets/Samples/S_Sample_Beep.S_Sample_Beep"));
    ASSERT_NE(Beep, nullptr);
    EXPECT_FLOAT_EQ(Beep->GetDuration(), 0.2f);
    EXPECT_FALSE(Beep->IsLooping());

    UForceFeedbackEffect* Bump =
        LoadObject<UForceFeedbackEffect>(nullptr, TEXT("/Game/00-Zimble/03-Assets/Samples/FFE_Sample_Bump.FFE_Sample_Bump"));
    ASSERT_NE(Bump, nullptr);
    EXPECT_FLOAT_EQ(Bump->GetDuration(), 0.3f);
    FForceFeedbackValues Values;
    // A quarter of the way into the 0.3 s effect, where the left large motor runs and the right
    // one is exactly 0.
    Bump->GetValues(0.075f, Values);
    EXPECT_NEAR(Values.LeftLarge, 0.7f, 1e-5f);
    EXPECT_EQ(Values.RightLarge, 0.f);
    EXPECT_TRUE(ZE::FContentRegistry::Get().GetErrors().IsEmpty());
}
} // namespace
