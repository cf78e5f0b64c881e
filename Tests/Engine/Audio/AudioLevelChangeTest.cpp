/*
 * Checks what travel to another level does to sounds that are already playing. Four sounds start
 * in the first world, one of them on a component created to outlive it, and the engine then
 * travels to a map file the test wrote beforehand. Afterwards the device's active voices show
 * which sounds went on, and a shared counter shows whether any finished delegate fired.
 */
#include "AudioTestFixture.h"

#include "GameFramework/GameplayStatics.h"

#include <gtest/gtest.h>

namespace
{
class AudioLevelChange : public Audio
{
protected:
    void ConfigureEngine(ZE::FEngineFixtureOptions& Options) override { Options.bTemporaryContentRoot = true; }
};

TEST_F(AudioLevelChange, PersistentSoundSurvivesTravelOthersStopQuietly)
{
    ASSERT_TRUE(Engine().WriteContentFile(TEXT("Maps/L_AudioNext.json"), R"({"level": {"gameMode": "GameModeBase"}})"));
    UAudioComponent* Persistent = UGameplayStatics::CreateSound2D(World, MakeSound(10.f), 1.f, 1.f, 0.f, nullptr, true, true);
    ASSERT_NE(Persistent, nullptr);
    // The component that must outlive the level belongs to no world.
    EXPECT_EQ(Persistent->GetWorld(), nullptr);
    Persistent->Play();
    UAudioComponent* Interface = UGameplayStatics::SpawnSound2D(World, MakeSound(10.f));
    UAudioComponent* Placed = UGameplayStatics::SpawnSoundAtLocation(World, MakeSound(10.f), FVector(100.0, 0.0, 0.0));
    UGameplayStatics::PlaySound2D(World, MakeSound(10.f));
    int32 Finished = 0;
    for (UAudioComponent* Component : {Persistent, Interface, Placed})
    {
        Component->OnAudioFinishedNative.AddLambda([&Finished](UAudioComponent*) { ++Finished; });
    }
    // The id is taken before travel so that the stopped voice can be looked up without going
    // through its component.
    const uint64 InterfaceVoice = Interface->ZE_GetVoiceId();
    Engine().StepFrame();

    ASSERT_TRUE(Engine().TravelTo(TEXT("L_AudioNext")));
    EXPECT_NE(Engine().GetWorld(), World);
    ASSERT_EQ(Device().ZE_GetActiveVoices().Num(), 1);
    EXPECT_EQ(Device().ZE_GetActiveVoices()[0].Component.Get(), Persistent);
    EXPECT_TRUE(Persistent->IsPlaying());
    EXPECT_EQ(Device().ZE_FindVoice(InterfaceVoice)->State, ZE::EAudioVoiceState::Stopped);

    // One more frame must add exactly one step to the position, so the voice carried on and did
    // not restart from zero.
    const float Before = VoiceOf(Persistent).Position;
    Engine().StepFrame();
    EXPECT_FLOAT_EQ(VoiceOf(Persistent).Position, Before + Step);
    EXPECT_EQ(Finished, 0);
}
} // namespace
