/*
 * Checks how an audio component drives its voice while engine frames are stepped by hand. A
 * typical test plays a component, steps frames and compares the voice's position, volume and state
 * with values worked out beforehand. One step is 0.25 s, which the expected positions and fades
 * rest on. Play and Stop act on the voice at once, but positions, fades and the finished delegates
 * move on in the frame's audio update, so a test steps before it reads those. Voice ids and the
 * device's start history reach a voice whose component has moved on or been freed.
 */
#include "AudioTestFixture.h"

#include "GameFramework/GameplayStatics.h"
#include "GameFramework/PlayerController.h"
#include "UObject/Class.h"

#include <gtest/gtest.h>

// A UObject because the dynamic delegate binds an object and a reflected method; the native
// delegate takes a plain lambda.
class UAtFinishedListener : public UObject
{
public:
    GENERATED_BODY(UAtFinishedListener, UObject)
    UAtFinishedListener() = default;

    void HandleFinished() { ++NumFinished; }

    int32 NumFinished = 0;
};

ZE_BEGIN_REFLECT(UAtFinishedListener, nullptr, CLASS_None)
ZE_FUNCTION(HandleFinished)
ZE_END_REFLECT()

namespace
{
using ZE::EAudioVoiceState;

// Counts both finished delegates of one component.
struct FFinishedCounts
{
    // The native handler keeps this object's address, so an instance must stay in place, uncopied,
    // while the component can still finish.
    explicit FFinishedCounts(UAudioComponent* Component)
    {
        // The outer is the world, not the component, which may be destroyed before the count is
        // read.
        Listener = NewObject<UAtFinishedListener>(Component->GetWorld());
        Component->OnAudioFinished.AddDynamic(Listener, &UAtFinishedListener::HandleFinished);
        Component->OnAudioFinishedNative.AddLambda([this](UAudioComponent*) { ++Native; });
    }
    int32 Dynamic() const { return Listener->NumFinished; }

    UAtFinishedListener* Listener = nullptr;
    int32 Native = 0;
};

TEST_F(Audio, VoiceAdvancesByTheStepTimesPitchAndEnds)
{
    UAudioComponent* Component = MakeComponent(MakeSound(1.f));
    Component->SetPitchMultiplier(2.f);
    // Starts 0.25 s into the 1 s sound. A step adds 0.25 s times pitch 2: 0.25, 0.75, then 1.25,
    // which is past the end and is cut back to 1.
    Component->Play(0.25f);
    ASSERT_TRUE(Component->IsPlaying());
    EXPECT_FLOAT_EQ(VoiceOf(Component).Position, 0.25f);

    Engine().StepFrame();
    EXPECT_FLOAT_EQ(VoiceOf(Component).Position, 0.75f);
    EXPECT_FLOAT_EQ(VoiceOf(Component).Pitch, 2.f);
    EXPECT_TRUE(Component->IsPlaying());

    Engine().StepFrame();
    EXPECT_FALSE(Component->IsPlaying());
    EXPECT_EQ(VoiceOf(Component).State, EAudioVoiceState::Finished);
    EXPECT_FLOAT_EQ(VoiceOf(Component).Position, 1.f);
    EXPECT_GE(VoiceOf(Component).StopTime, VoiceOf(Component).StartTime);
}

TEST_F(Audio, LoopingVoiceWrapsAndNeverEnds)
{
    UAudioComponent* Component = MakeComponent(MakeSound(0.6f, true));
    Component->Play();
    // Three steps make 0.75 s: the position wraps at 0.6 to 0.15, while the played time counts on
    // through the wrap.
    Engine().StepFrames(3);
    ASSERT_TRUE(Component->IsPlaying());
    EXPECT_NEAR(VoiceOf(Component).Position, 0.15f, 1e-5f);
    EXPECT_FLOAT_EQ(VoiceOf(Component).PlayedSeconds, 0.75f);
}

TEST_F(Audio, FadeInRampsUpFromZeroToTheLevel)
{
    UAudioComponent* Component = MakeComponent(MakeSound(10.f));
    Component->SetVolumeMultiplier(0.5f);
    Component->FadeIn(1.f, 0.8f, 0.f, EAudioFaderCurve::Linear);
    // The start level holds before any frame has run, so the voice does not begin at full volume.
    EXPECT_FLOAT_EQ(VoiceOf(Component).Volume, 0.f);

    // 0.8 over 1 s is 0.2 a step. The fifth entry lies past the fade's end and must hold the level
    // reached.
    const float Expected[] = {0.2f, 0.4f, 0.6f, 0.8f, 0.8f};
    for (float Fade : Expected)
    {
        Engine().StepFrame();
        EXPECT_NEAR(VoiceOf(Component).FadeVolume, Fade, 1e-5f);
        // The component's multiplier scales the fade and does not replace it: 0.5 * 0.2 = 0.1
        // after the first step.
        EXPECT_NEAR(VoiceOf(Component).Volume, 0.5f * Fade, 1e-5f);
    }
    EXPECT_EQ(Device().ZE_GetStartHistory().Last().FadeInDuration, 1.f);
}

TEST_F(Audio, FadeOutRampsThenStopsAndFinishesOnce)
{
    UAudioComponent* Component = MakeComponent(MakeSound(10.f));
    FFinishedCounts Counts(Component);
    Component->Play();
    Engine().StepFrame();

    // From 1 to 0 in 0.5 s takes two steps: 0.5 after the first, silent and finished after the
    // second.
    Component->FadeOut(0.5f, 0.f);
    Engine().StepFrame();
    EXPECT_TRUE(Component->IsPlaying()) << "still fading";
    EXPECT_NEAR(VoiceOf(Component).Volume, 0.5f, 1e-5f);
    EXPECT_EQ(Counts.Native, 0);

    Engine().StepFrame();
    EXPECT_FALSE(Component->IsPlaying());
    EXPECT_EQ(VoiceOf(Component).State, EAudioVoiceState::Finished);
    EXPECT_EQ(Counts.Native, 1);
    EXPECT_EQ(Counts.Dynamic(), 1);

    Engine().StepFrames(3);
    EXPECT_EQ(Counts.Native, 1);
    EXPECT_EQ(Counts.Dynamic(), 1);
}

TEST_F(Audio, StopEndsAtOnceAndFinishesAtTheNextUpdate)
{
    UAudioComponent* Component = MakeComponent(MakeSound(10.f));
    FFinishedCounts Counts(Component);
    Component->Play();
    Component->Stop();
    EXPECT_FALSE(Component->IsPlaying());
    EXPECT_EQ(VoiceOf(Component).State, EAudioVoiceState::Stopped);
    // Stopping a voice that is already stopped must not queue a second report; the counts below
    // stay at 1.
    Component->Stop();
    EXPECT_EQ(Counts.Native, 0) << "not before the audio update";

    Engine().StepFrame();
    EXPECT_EQ(Counts.Native, 1);
    EXPECT_EQ(Counts.Dynamic(), 1);
    Engine().StepFrame();
    EXPECT_EQ(Counts.Native, 1);

    // A zero fade-out is a stop.
    Component->Play();
    Component->FadeOut(0.f, 0.f);
    EXPECT_FALSE(Component->IsPlaying());
    Engine().StepFrame();
    EXPECT_EQ(Counts.Native, 2);
}

TEST_F(Audio, PlayingAgainRestartsWithoutFinishing)
{
    UAudioComponent* Component = MakeComponent(MakeSound(10.f));
    FFinishedCounts Counts(Component);
    Component->Play();
    // Each Play here makes a new voice with its own id; the old id is kept to find the replaced
    // voice later.
    const uint64 First = Component->ZE_GetVoiceId();
    Engine().StepFrame();

    Component->Play(1.f);
    EXPECT_NE(Component->ZE_GetVoiceId(), First);
    EXPECT_EQ(Device().ZE_FindVoice(First)->State, EAudioVoiceState::Stopped);
    // Stopped then played again before the update: a restart too.
    Component->Stop();
    // Playing before the update cancels the report that Stop left waiting, so the count is still 0
    // two frames later.
    Component->Play();
    Engine().StepFrames(2);
    EXPECT_TRUE(Component->IsPlaying());
    EXPECT_EQ(Counts.Native, 0);
    EXPECT_EQ(Device().ZE_GetStartHistory().Num(), 3);
}

TEST_F(Audio, FinishedLoopHandlerCanPlayAgain)
{
    // The sound is exactly one step long, so it ends in every frame and its handler starts it
    // again: three frames, three replays, the last still playing.
    UAudioComponent* Component = MakeComponent(MakeSound(0.25f));
    int32 Replays = 0;
    Component->OnAudioFinishedNative.AddLambda(
        [&Replays](UAudioComponent* Finished)
        {
            ++Replays;
            Finished->Play();
        });
    Component->Play();
    Engine().StepFrames(3);
    EXPECT_EQ(Replays, 3);
    EXPECT_TRUE(Component->IsPlaying());
}

TEST_F(Audio, AutoDestroyFreesTheComponentAfterItFinishes)
{
    UAudioComponent* Ended = UGameplayStatics::SpawnSound2D(World, MakeSound(0.25f));
    UAudioComponent* Stopped = UGameplayStatics::SpawnSound2D(World, MakeSound(10.f));
    // The final argument is the auto-destroy flag; false keeps this component after its sound
    // ends, for comparison.
    UAudioComponent* Kept = UGameplayStatics::SpawnSound2D(World, MakeSound(0.25f), 1.f, 1.f, 0.f, nullptr, false, false);
    ASSERT_TRUE(Ended && Stopped && Kept);
    EXPECT_TRUE(Ended->bAutoDestroy);
    // The step below frees two of these components, after which their raw pointers dangle.
    const TWeakObjectPtr<UAudioComponent> WeakEnded = Ended;
    const TWeakObjectPtr<UAudioComponent> WeakStopped = Stopped;
    const TWeakObjectPtr<UAudioComponent> WeakKept = Kept;
    int32 Finished = 0;
    Ended->OnAudioFinishedNative.AddLambda([&Finished](UAudioComponent*) { ++Finished; });

    Stopped->Stop();
    EXPECT_TRUE(WeakStopped.IsValid()) << "not before the finished delegates";
    Engine().StepFrame();
    EXPECT_EQ(Finished, 1);
    EXPECT_FALSE(WeakEnded.IsValid());
    EXPECT_FALSE(WeakStopped.IsValid());
    EXPECT_TRUE(WeakKept.IsValid());
    EXPECT_FALSE(WeakKept->IsPlaying());
}

TEST_F(Audio, UIVoicesPlayOnWhilePausedOthersHold)
{
    UAudioComponent* Game = MakeComponent(MakeSound(10.f));
    UAudioComponent* Interface = MakeComponent(MakeSound(10.f));
    Interface->bIsUISound = true;
    Game->Play();
    Interface->Play();
    Engine().StepFrame();

    UGameplayStatics::SetGamePaused(World, true);
    Engine().StepFrames(2);
    // The game voice stays at the 0.25 s of its first step, while the interface voice gets three
    // steps, 0.75 s. IsPlaying is true for a held voice too; only the state tells them apart.
    EXPECT_EQ(VoiceOf(Game).State, EAudioVoiceState::Paused);
    EXPECT_FLOAT_EQ(VoiceOf(Game).Position, 0.25f);
    EXPECT_TRUE(Game->IsPlaying());
    EXPECT_EQ(VoiceOf(Interface).State, EAudioVoiceState::Playing);
    EXPECT_FLOAT_EQ(VoiceOf(Interface).Position, 0.75f);

    // A fade holds too.
    Game->FadeOut(0.25f, 0.f);
    // The 0.25 s fade would end in this one step if it ran during the pause.
    Engine().StepFrame();
    EXPECT_TRUE(Game->IsPlaying());

    UGameplayStatics::SetGamePaused(World, false);
    // One step completes the held fade and also moves the voice on from 0.25 to 0.5.
    Engine().StepFrame();
    EXPECT_FALSE(Game->IsPlaying());
    EXPECT_FLOAT_EQ(VoiceOf(Game).Position, 0.5f);
}

TEST_F(Audio, DistanceAttenuationToTheListenerForThreeDVoicesOnly)
{
    APlayerController* Player = Engine().GetPlayerController(0);
    ASSERT_NE(Player, nullptr);
    AActor* Anchor = World->SpawnActor<AActor>();
    USceneComponent* ListenerPoint = NewObject<USceneComponent>(Anchor);
    ListenerPoint->RegisterComponent();
    ListenerPoint->SetWorldLocation(FVector(1000.0, 0.0, 0.0));
    // The listener ends up at the component's location plus this offset, (1000, 100, 0), the
    // ListenerAt below.
    Player->SetAudioListenerOverride(ListenerPoint, FVector(0.0, 100.0, 0.0), FRotator::ZeroRotator);

    USoundAttenuation* Attenuation = MakeAsset<USoundAttenuation>();
    // Full volume up to 400 units, then down to 0 over the next 1000: at 900 the gain is 1 - 500 /
    // 1000 = 0.5, and from 1400 on it is 0.
    Attenuation->Attenuation.AttenuationShapeExtents = FVector(400.0, 0.0, 0.0);
    Attenuation->Attenuation.FalloffDistance = 1000.f;
    USoundWave* Sound = MakeSound(10.f);

    struct FCase
    {
        double DistanceFromListener;
        bool bSpatialized;
        float Expected;
    };
    // Both edges of the falloff, its middle and a point far past it. The last row repeats that
    // distance without spatialization, where distance must not count.
    const FCase Cases[] = {
        {0.0, true, 1.f}, {400.0, true, 1.f}, {900.0, true, 0.5f}, {1400.0, true, 0.f}, {5000.0, true, 0.f}, {5000.0, false, 1.f},
    };
    const FVector ListenerAt(1000.0, 100.0, 0.0);
    for (const FCase& Case : Cases)
    {
        UAudioComponent* Component = UGameplayStatics::SpawnSoundAtLocation(
            World, Sound, ListenerAt + FVector(0.0, Case.DistanceFromListener, 0.0), FRotator::ZeroRotator, 0.8f, 1.f, 0.f, Attenuation);
        ASSERT_NE(Component, nullptr);
        // Set after the spawn has started the voice, so the next step has to carry the change over
        // to it.
        Component->bAllowSpatialization = Case.bSpatialized;
        Engine().StepFrame();
        EXPECT_EQ(VoiceOf(Component).b3D, Case.bSpatialized) << Case.DistanceFromListener;
        EXPECT_NEAR(VoiceOf(Component).Volume, 0.8f * Case.Expected, 1e-4f) << Case.DistanceFromListener;
    }
    EXPECT_TRUE(Device().ZE_GetListener().bOverridden);
    EXPECT_EQ(Device().ZE_GetListener().Location, ListenerAt);

    // Fire-and-forget plays are attenuated the same way; a 2-D one never.
    UGameplayStatics::PlaySoundAtLocation(World, Sound, ListenerAt + FVector(900.0, 0.0, 0.0), 1.f, 1.f, 0.f, Attenuation);
    UGameplayStatics::PlaySound2D(World, Sound);
    // Read without a step in between, so the gain must be right from the start of a voice. New
    // voices join at the end: the located one second to last, the 2-D one last.
    const TArray<ZE::FAudioVoice>& Active = Device().ZE_GetActiveVoices();
    EXPECT_NEAR(Active[Active.Num() - 2].Volume, 0.5f, 1e-4f);
    EXPECT_FALSE(Active.Last().b3D);
    EXPECT_TRUE(Active.Last().bUISound);
    EXPECT_FLOAT_EQ(Active.Last().Volume, 1.f);
}

TEST_F(Audio, ListenerFollowsPlayerZerosView)
{
    APlayerController* Player = Engine().GetPlayerController(0);
    ASSERT_NE(Player, nullptr);
    Engine().StepFrame();
    FVector ViewLocation;
    FRotator ViewRotation;
    Player->GetPlayerViewPoint(ViewLocation, ViewRotation);
    EXPECT_FALSE(Device().ZE_GetListener().bOverridden);
    EXPECT_EQ(Device().ZE_GetListener().Location, ViewLocation);
}

TEST_F(Audio, CreateSound2DMakesAStoppedUIComponent)
{
    USoundWave* Sound = MakeSound(10.f);
    // Create, unlike spawn, starts no voice: the start history stays empty until Play.
    UAudioComponent* Component = UGameplayStatics::CreateSound2D(World, Sound, 0.7f, 1.5f);
    ASSERT_NE(Component, nullptr);
    EXPECT_FALSE(Component->IsPlaying());
    EXPECT_TRUE(Device().ZE_GetStartHistory().IsEmpty());
    EXPECT_TRUE(Component->bIsUISound);
    EXPECT_FALSE(Component->bAllowSpatialization);
    EXPECT_TRUE(Component->bAutoDestroy);
    EXPECT_EQ(Component->GetWorld(), World);
    // Auto-destroy is on, yet a component that has not played must survive the frame, as it has no
    // end to act on.
    Engine().StepFrame();
    EXPECT_FALSE(Component->IsPlaying());

    Component->Play();
    EXPECT_TRUE(Component->IsPlaying());
    ASSERT_EQ(Device().ZE_GetStartHistory().Num(), 1);
    EXPECT_EQ(Device().ZE_GetStartHistory()[0].Sound.Get(), Sound);
    EXPECT_FLOAT_EQ(VoiceOf(Component).Volume, 0.7f);
    EXPECT_FLOAT_EQ(VoiceOf(Component).Pitch, 1.5f);

    // A missing sound or world gives null, so callers have to check the result.
    EXPECT_EQ(UGameplayStatics::CreateSound2D(World, nullptr), nullptr);
    EXPECT_EQ(UGameplayStatics::CreateSound2D(nullptr, Sound), nullptr);
}

TEST_F(Audio, ComponentDestroyedWhilePlayingEndsSilently)
{
    UAudioComponent* Component = MakeComponent(MakeSound(10.f));
    int32 Finished = 0;
    Component->OnAudioFinishedNative.AddLambda([&Finished](UAudioComponent*) { ++Finished; });
    Component->Play();
    // Taken before the component goes, as the voice can then be found by id alone.
    const uint64 VoiceId = Component->ZE_GetVoiceId();
    Component->DestroyComponent();
    Engine().StepFrame();
    // Destroying the component stops its voice but drops the report, so no handler hears of it.
    EXPECT_EQ(Finished, 0);
    EXPECT_EQ(Device().ZE_FindVoice(VoiceId)->State, EAudioVoiceState::Stopped);
    EXPECT_TRUE(Device().ZE_GetActiveVoices().IsEmpty());
}

TEST_F(Audio, FilterAndVolumeChangesReachTheLiveVoice)
{
    UAudioComponent* Component = MakeComponent(MakeSound(10.f));
    Component->Play();
    // These changes come after Play, so the running voice has to pick them up at the next step.
    Component->SetLowPassFilterEnabled(true);
    Component->SetLowPassFilterFrequency(900.f);
    Component->SetVolumeMultiplier(0.25f);
    Engine().StepFrame();
    EXPECT_TRUE(VoiceOf(Component).bLowPassFilterEnabled);
    EXPECT_FLOAT_EQ(VoiceOf(Component).LowPassFilterFrequency, 900.f);
    EXPECT_FLOAT_EQ(VoiceOf(Component).Volume, 0.25f);
}
} // namespace

// Freed components give their memory block back for later ones. A setting of the old component
// could show up in the new one if it were not reset, so the test changes many and then looks for
// leftovers.
TEST_F(Audio, AFreedComponentsStorageComesBackAsAFreshComponent)
{
    USceneComponent* Parent = NewObject<USceneComponent>(World);
    Parent->RegisterComponentWithWorld(World);
    USoundAttenuation* Attenuation = MakeAsset<USoundAttenuation>();
    UAudioComponent* Old =
        UGameplayStatics::SpawnSoundAttached(MakeSound(0.25f), Parent, NAME_None, FVector(1, 2, 3), FRotator::ZeroRotator,
                                             EAttachLocation::KeepRelativeOffset, true, 0.3f, 2.f, 0.f, Attenuation);
    ASSERT_NE(Old, nullptr);
    Old->SoundClassOverride = MakeClass(0.5f);
    Old->SetLowPassFilterEnabled(true);
    Old->SetLowPassFilterFrequency(800.f);
    Old->bIsUISound = true;
    FFinishedCounts OldCounts(Old);
    // Kept to compare addresses; it dangles after the step and must not be dereferenced.
    const UAudioComponent* OldAddress = Old;
    const FName OldName = Old->GetFName();
    const TWeakObjectPtr<UAudioComponent> WeakOld = Old;
    // One step outlasts the 0.25 s sound, the more so at pitch 2, so the component finishes and is
    // freed here.
    Engine().StepFrame();
    ASSERT_FALSE(WeakOld.IsValid()) << "auto-destroyed and freed";
    ASSERT_GE(UAudioComponent::ZE_GetPooledStorageCount(), 1);

    USoundWave* NewSound = MakeSound(0.25f);
    UAudioComponent* Fresh = UGameplayStatics::CreateSound2D(World, NewSound);
    ASSERT_EQ(Fresh, OldAddress) << "the freed block is the one reused";
    // Both components have the same address, so the weak pointer must tell them apart by something
    // else.
    EXPECT_FALSE(WeakOld.IsValid()) << "an old handle never reaches the new component";
    EXPECT_NE(Fresh->GetFName(), OldName);
    EXPECT_EQ(StaticFindObject(nullptr, World, *OldName.ToString()), nullptr);
    EXPECT_EQ(Fresh->Sound, NewSound);
    EXPECT_EQ(Fresh->SoundClassOverride, nullptr);
    EXPECT_EQ(Fresh->AttenuationSettings, nullptr);
    EXPECT_EQ(Fresh->GetAttachParent(), nullptr);
    // The old component was attached to Parent; a child entry left behind would now point at the
    // fresh one.
    EXPECT_TRUE(Parent->GetAttachChildren().IsEmpty());
    EXPECT_FLOAT_EQ(Fresh->VolumeMultiplier, 1.f);
    EXPECT_FLOAT_EQ(Fresh->PitchMultiplier, 1.f);
    EXPECT_FALSE(Fresh->bEnableLowPassFilter);
    EXPECT_FLOAT_EQ(Fresh->LowPassFilterFrequency, MAX_FILTER_FREQUENCY);
    EXPECT_FALSE(Fresh->OnAudioFinished.IsBound());
    EXPECT_FALSE(Fresh->OnAudioFinishedNative.IsBound());
    EXPECT_EQ(Fresh->ZE_GetVoiceId(), 0u);
    EXPECT_FALSE(Fresh->IsPlaying());

    Fresh->Play();
    Engine().StepFrames(2);
    EXPECT_EQ(OldCounts.Native, 1) << "the old component's handlers stay with it";
    EXPECT_EQ(OldCounts.Dynamic(), 1);
    // The fresh component auto-destroys too once its 0.25 s are over, so its voice is looked up
    // through the start history and not through Fresh.
    const ZE::FAudioVoice* Voice = Device().ZE_FindVoice(Device().ZE_GetStartHistory().Last().VoiceId);
    ASSERT_NE(Voice, nullptr);
    EXPECT_EQ(Voice->Sound.Get(), NewSound);
    EXPECT_FLOAT_EQ(Voice->Pitch, 1.f);
    EXPECT_FALSE(Voice->bLowPassFilterEnabled);
    EXPECT_TRUE(Voice->SoundPath.Equals(NewSound->GetPathName()));
}
