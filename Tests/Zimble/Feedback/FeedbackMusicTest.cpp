/*
 * Drives the feedback subsystem's music layers directly and checks the audio components and voices
 * that result. Each test fills the sound library with rows through AddMusic, starts or stops a
 * layer, and then reads the subsystem's fields, the component or its voice. The main track and the
 * boss track are separate components, and their volume and low-pass cutoff are worked out together
 * from the menu blend, the boss intensity and the music fade. Time passes only where a test steps
 * frames or calls the blend tick itself, so checks made straight after a call see a fade at its
 * very beginning.
 */
#include "Zimble/Feedback/FeedbackTestFixture.h"

#include "Cube/FaceData.h"
#include "Feedback/FeedbackConfig.h"
#include "Feedback/GameEventSubsystem.h"
#include "GameFramework/GameInstance.h"

namespace
{
constexpr const TCHAR* GameplayTrack = TEXT("/Game/00-Zimble/03-Assets/Audio/Music/MUS_Music_Gameplay.MUS_Music_Gameplay");
constexpr const TCHAR* MenuTrack = TEXT("/Game/00-Zimble/03-Assets/Audio/Music/MUS_Music_Menu.MUS_Music_Menu");
constexpr const TCHAR* BossTrack = TEXT("/Game/00-Zimble/03-Assets/Audio/Music/MUS_Music_Boss.MUS_Music_Boss");

// Scans the audio device's start history for this component, so a restart shows up even when the
// component looks the same afterwards. Audio must not be null, because a record whose component no
// longer resolves would then be counted as a match.
int32 StartsOf(const UAudioComponent* Audio)
{
    int32 Count = 0;
    for (const ZE::FSoundStartRecord& Start : ZE::GetMainAudioDevice()->ZE_GetStartHistory())
    {
        Count += Start.Component.Get() == Audio ? 1 : 0;
    }
    return Count;
}
} // namespace

class FeedbackMusic : public FeedbackSubsystem
{
protected:
    // The returned reference points into the library's map. Finish changing it before adding
    // another row, because a later Add can move the storage. The default volume of 0.6 is what the
    // mix and boss tests expect for the main track.
    FMusicEntry& AddMusic(FName Cue, const TCHAR* Path, float Volume = 0.6f)
    {
        FMusicEntry& Entry = Library->music.Add(Cue);
        Entry.sound = FSoftObjectPath(Path);
        Entry.volume = Volume;
        return Entry;
    }

    // Looks for the component in the subsystem's own list of looping sounds, not at a flag on the
    // component. A track that is fading out has already left that list although it can still be
    // heard.
    bool IsLooping(const UAudioComponent* Audio) const
    {
        return Feedback->loopingSounds.ContainsByPredicate([Audio](const TWeakObjectPtr<UAudioComponent>& Entry)
                                                           { return Entry.Get() == Audio; });
    }
};

TEST_F(FeedbackMusic, ANewTrackFadesInFromSilenceWithoutRestartingAndTheOldOneFadesOut)
{
    FMusicEntry& Menu = AddMusic(ZimbleCues::MusicMenu, MenuTrack, 0.7f);
    // Set before the next AddMusic call, which may invalidate Menu. The 2 s value comes back below
    // as the old voice's fade-out: the outgoing row decides that length, not the incoming one.
    Menu.fadeOutTime = 2.f;
    // A one-shot track auto-destroys, so a finish reported for the first start would end it.
    FMusicEntry& Over = AddMusic(ZimbleCues::MusicGameOver, GameplayTrack, 0.5f);
    Over.bLoop = false;
    Over.fadeInTime = 0.4f;

    Feedback->PlayMusic(ZimbleCues::MusicMenu);
    UAudioComponent* Old = Feedback->musicAudio;
    ASSERT_NE(Old, nullptr);
    EXPECT_TRUE(Old->bIsUISound);
    EXPECT_FALSE(Old->bAllowSpatialization);
    EXPECT_TRUE(Old->SoundClassOverride->GetPathName().Equals(ZimbleAudio::SoundClassMusicPath));
    EXPECT_TRUE(IsLooping(Old));
    Engine().StepFrame();

    Feedback->PlayMusic(ZimbleCues::MusicGameOver);
    UAudioComponent* New = Feedback->musicAudio;
    ASSERT_NE(New, nullptr);
    ASSERT_NE(New, Old);
    EXPECT_EQ(Feedback->currentMusicCue, ZimbleCues::MusicGameOver);
    EXPECT_FALSE(IsLooping(Old));
    // The old track is no longer held as the current music or as a looping sound, so auto-destroy
    // is what disposes of the component after its fade.
    EXPECT_TRUE(Old->bAutoDestroy);
    const ZE::FAudioVoice* OldVoice = VoiceOf(Old);
    ASSERT_NE(OldVoice, nullptr);
    EXPECT_EQ(OldVoice->Fade, ZE::EAudioVoiceFade::Out);
    EXPECT_FLOAT_EQ(OldVoice->FadeDuration, 2.f);

    // Kept so that the check after the frames can prove the same voice is still playing, not a
    // replacement on the same component.
    const uint64 NewVoiceId = New->ZE_GetVoiceId();
    const ZE::FAudioVoice* NewVoice = VoiceOf(New);
    ASSERT_NE(NewVoice, nullptr);
    EXPECT_EQ(NewVoice->Fade, ZE::EAudioVoiceFade::In);
    EXPECT_FLOAT_EQ(NewVoice->FadeFrom, 0.f);
    EXPECT_FLOAT_EQ(NewVoice->FadeTo, 0.5f) << "the row volume is the fade level";
    EXPECT_FLOAT_EQ(NewVoice->FadeDuration, 0.4f);
    EXPECT_FLOAT_EQ(New->VolumeMultiplier, 0.5f) << "and the volume multiplier too";

    // Six frames are about 0.1 s of the 0.4 s fade-in, so the fade level has to lie strictly
    // between silence and 0.5.
    Engine().StepFrames(6);
    ASSERT_TRUE(IsValid(New));
    EXPECT_TRUE(New->IsPlaying());
    EXPECT_EQ(New->ZE_GetVoiceId(), NewVoiceId);
    EXPECT_EQ(StartsOf(New), 2) << "started, then started again with the fade; never restarted";
    EXPECT_GT(VoiceOf(New)->FadeVolume, 0.f);
    EXPECT_LT(VoiceOf(New)->FadeVolume, 0.5f);
}

TEST_F(FeedbackMusic, TheTrackPlayingIsNotTouchedAgainUntilItStops)
{
    AddMusic(ZimbleCues::MusicGameplay, GameplayTrack);
    Feedback->PlayMusic(ZimbleCues::MusicGameplay);
    UAudioComponent* First = Feedback->musicAudio;
    ASSERT_NE(First, nullptr);
    Engine().StepFrames(3);
    // A marker value that playing a new track would overwrite with 1. If it survives the repeated
    // request, that request returned without touching any state.
    Feedback->musicFade = 0.5f;

    Feedback->PlayMusic(ZimbleCues::MusicGameplay);
    EXPECT_EQ(Feedback->musicAudio.Get(), First);
    EXPECT_EQ(StartsOf(First), 2);
    EXPECT_EQ(VoiceOf(First)->Fade, ZE::EAudioVoiceFade::In);
    EXPECT_FLOAT_EQ(Feedback->musicFade, 0.5f) << "not even musicFade is reset";

    // A negative time asks for the row's own fade-out. The current component and cue are cleared
    // at once, without waiting for the fade, so the next request for the same cue counts as a new
    // track and gets a new component.
    Feedback->StopMusic(-1.f);
    EXPECT_EQ(Feedback->musicAudio.Get(), nullptr);
    EXPECT_TRUE(Feedback->currentMusicCue.IsNone());
    Feedback->PlayMusic(ZimbleCues::MusicGameplay);
    ASSERT_NE(Feedback->musicAudio.Get(), nullptr);
    EXPECT_NE(Feedback->musicAudio.Get(), First);
    EXPECT_FLOAT_EQ(Feedback->musicFade, 1.f);
}

TEST_F(FeedbackMusic, ARequestThatCannotPlayLeavesTheOldTrackPlaying)
{
    AddMusic(ZimbleCues::MusicGameplay, GameplayTrack);
    AddMusic(TEXT("Music.Broken"), MissingTone);
    Library->music.Add(TEXT("Music.Empty"));
    Feedback->PlayMusic(ZimbleCues::MusicGameplay);
    UAudioComponent* Playing = Feedback->musicAudio;
    ASSERT_NE(Playing, nullptr);

    // Four ways to fail: a row whose sound cannot be loaded, a row with no sound set, a cue with
    // no row, and the empty name, which is what the text None becomes as an FName. The new sound
    // has to be resolved before the old track is released, otherwise a bad cue would leave
    // silence.
    for (const TCHAR* Cue : {TEXT("Music.Broken"), TEXT("Music.Empty"), TEXT("Music.Unknown"), TEXT("None")})
    {
        Feedback->PlayMusic(FName(Cue));
        EXPECT_EQ(Feedback->musicAudio.Get(), Playing) << ZE::ToUtf8(FString(Cue));
        EXPECT_EQ(Feedback->currentMusicCue, ZimbleCues::MusicGameplay);
        // No frame is stepped in this test, so the voice is still in its opening fade. Any attempt
        // to replace the track would have turned this to Out.
        EXPECT_EQ(VoiceOf(Playing)->Fade, ZE::EAudioVoiceFade::In) << "not faded out";
        EXPECT_TRUE(IsLooping(Playing));
    }
    Feedback->soundLibrary = nullptr;
    Feedback->PlayMusic(ZimbleCues::MusicMenu);
    EXPECT_EQ(Feedback->musicAudio.Get(), Playing);
}

TEST_F(FeedbackMusic, FaceMusicIsNamedByWhatFollowsTheLastUnderscore)
{
    AddMusic(ZimbleCues::MusicGameplay, GameplayTrack);
    AddMusic(TEXT("Music.Face.Garden"), MenuTrack);
    // Matches an asset name that ends in an underscore: nothing follows the last one, so the cue
    // is the bare prefix, and it counts because this row exists.
    AddMusic(TEXT("Music.Face."), BossTrack);
    struct FCase
    {
        const TCHAR* asset;
        const TCHAR* expected;
    };
    // DA_Face_Old_Garden gives Garden, not Old_Garden, and a name without an underscore is used
    // whole. Moon yields a cue with no row, so it falls back to the gameplay music, as a null face
    // does.
    const FCase Cases[] = {
        {TEXT("DA_Face_Garden"), TEXT("Music.Face.Garden")},     {TEXT("Garden"), TEXT("Music.Face.Garden")},
        {TEXT("DA_Face_Old_Garden"), TEXT("Music.Face.Garden")}, {TEXT("DA_Face_"), TEXT("Music.Face.")},
        {TEXT("DA_Face_Moon"), TEXT("Music.Gameplay")},          {nullptr, TEXT("Music.Gameplay")},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.asset ? ZE::ToUtf8(FString(Case.asset)) : std::string("null face"));
        UFaceData* Face = Case.asset ? NewObject<UFaceData>(Feedback, FName(Case.asset)) : nullptr;
        Feedback->PlayFaceMusic(Face);
        EXPECT_EQ(Feedback->faceMusicCue, FName(Case.expected));
        EXPECT_EQ(Feedback->currentMusicCue, FName(Case.expected));
    }
    Feedback->soundLibrary = nullptr;
    // Created under World because the loop has already made an object of this name under Feedback.
    Feedback->PlayFaceMusic(NewObject<UFaceData>(World, TEXT("DA_Face_Garden")));
    EXPECT_EQ(Feedback->faceMusicCue, ZimbleCues::MusicGameplay) << "without a library the fallback is chosen";
}

TEST_F(FeedbackMusic, StoppingALayerFadesOverTheGivenOrItsOwnFade)
{
    struct FCase
    {
        bool bBoss;
        bool bKeepRow;
        float requested;
        float expectedFade;
    };
    // A requested time of zero or more wins over the row. A negative one takes the row's fade-out,
    // 2.5 s for the main track and 0.8 s for the boss, or a built-in 1.0 s and 1.5 s when the row
    // is gone. An expected fade of 0 means the voice ends immediately.
    const FCase Cases[] = {
        {false, true, -1.f, 2.5f}, {false, false, -1.f, 1.0f}, {false, true, 0.3f, 0.3f}, {false, true, 0.f, 0.f},
        {true, true, -1.f, 0.8f},  {true, false, -1.f, 1.5f},  {true, true, 0.3f, 0.3f},  {true, true, 0.f, 0.f},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << "boss " << Case.bBoss << " row " << Case.bKeepRow << " fade " << Case.requested);
        // Rows are rebuilt for each case because an earlier one may have removed its row.
        Library->music.Empty();
        AddMusic(ZimbleCues::MusicGameplay, GameplayTrack).fadeOutTime = 2.5f;
        AddMusic(ZimbleCues::MusicBoss, BossTrack).fadeOutTime = 0.8f;
        // Zero fades clear both layers at once, so each case starts its track afresh and the final
        // null checks hold for the layer it did not start.
        Feedback->StopMusic(0.f);
        Feedback->StopBossMusic(0.f);
        Case.bBoss ? Feedback->StartBossMusic() : Feedback->PlayMusic(ZimbleCues::MusicGameplay);
        // Taken before the stop, which clears the subsystem's pointer while the component may
        // still be fading.
        UAudioComponent* Audio = Case.bBoss ? Feedback->bossMusicAudio.Get() : Feedback->musicAudio.Get();
        ASSERT_NE(Audio, nullptr);
        // A non-zero danger level makes the boss stop's reset to 0 visible, and shows that
        // stopping the main track leaves it at 0.7.
        Feedback->SetDangerLevel(0.7f);
        // The row goes only after playback has begun, since a start without a row would play
        // nothing.
        if (!Case.bKeepRow)
        {
            Library->music.Remove(Case.bBoss ? ZimbleCues::MusicBoss : ZimbleCues::MusicGameplay);
        }

        Case.bBoss ? Feedback->StopBossMusic(Case.requested) : Feedback->StopMusic(Case.requested);
        const ZE::FAudioVoice* Voice = VoiceOf(Audio);
        ASSERT_NE(Voice, nullptr);
        if (Case.expectedFade > 0.f)
        {
            EXPECT_EQ(Voice->Fade, ZE::EAudioVoiceFade::Out);
            EXPECT_FLOAT_EQ(Voice->FadeDuration, Case.expectedFade);
        }
        else
        {
            EXPECT_FALSE(Voice->IsLive());
        }
        EXPECT_FALSE(IsLooping(Audio));
        EXPECT_TRUE(Audio->bAutoDestroy);
        EXPECT_EQ(Feedback->musicAudio.Get(), nullptr);
        EXPECT_EQ(Feedback->bossMusicAudio.Get(), nullptr);
        EXPECT_FLOAT_EQ(Feedback->dangerTarget, Case.bBoss ? 0.f : 0.7f) << "only the boss stop resets the danger";
    }
}

TEST_F(FeedbackMusic, TheMixSetsBothLayersFromTheMenuTheBossAndTheFade)
{
    // Main volume is row volume times fade, scaled towards 0.55 by the menu and towards 0.4 by the
    // boss intensity. With all of them in play, 0.6 * 0.5 * 0.55 * 0.4 = 0.066. The boss volume is
    // 0.8 times intensity, fade and the same menu factor, but never below 0.001. Intensity without
    // a boss layer has no effect, and the boss columns of those rows are not checked.
    struct FCase
    {
        float menuBlend;
        bool bBoss;
        float intensity;
        float fade;
        float mainVolume;
        // Cutoffs are blended by ratio, not by difference: halfway between 20000 and 900 is
        // sqrt(20000 * 900), about 4242.64. When the menu and the boss both muffle a layer the
        // lower cutoff wins, so 900 beats 1100.
        float mainCutoff;
        float bossVolume;
        float bossCutoff;
    };
    // Main row volume 0.6, boss row volume 0.8.
    const FCase Cases[] = {
        {0.f, false, 0.f, 1.f, 0.6f, 20000.f, 0.f, 0.f},     {1.f, false, 0.f, 1.f, 0.33f, 900.f, 0.f, 0.f},
        {0.5f, false, 0.f, 1.f, 0.465f, 4242.64f, 0.f, 0.f}, {0.f, false, 1.f, 1.f, 0.6f, 20000.f, 0.f, 0.f},
        {0.f, true, 0.f, 1.f, 0.6f, 20000.f, 0.001f, 600.f}, {0.f, true, 0.5f, 1.f, 0.42f, 4690.42f, 0.4f, 3464.10f},
        {0.f, true, 1.f, 1.f, 0.24f, 1100.f, 0.8f, 20000.f}, {1.f, true, 1.f, 0.5f, 0.066f, 900.f, 0.22f, 900.f},
        {0.f, true, 1.f, 0.f, 0.f, 1100.f, 0.001f, 20000.f},
    };
    AddMusic(ZimbleCues::MusicGameplay, GameplayTrack, 0.6f);
    AddMusic(ZimbleCues::MusicBoss, BossTrack, 0.8f);
    Feedback->PlayMusic(ZimbleCues::MusicGameplay);
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << "menu " << Case.menuBlend << " boss " << Case.bBoss << " intensity " << Case.intensity
                                        << " fade " << Case.fade);
        // Has to come before the assignments below, because starting the layer resets
        // bossIntensity to 0.
        Case.bBoss ? Feedback->StartBossMusic() : Feedback->StopBossMusic(0.f);
        Feedback->menuMusicBlend = Case.menuBlend;
        Feedback->bossIntensity = Case.intensity;
        Feedback->musicFade = Case.fade;
        // Called directly so that no tick moves the blends away from the values just set.
        Feedback->ApplyMusicMix();

        const UAudioComponent* Main = Feedback->musicAudio;
        EXPECT_NEAR(Main->VolumeMultiplier, Case.mainVolume, 1e-4f);
        EXPECT_NEAR(Main->LowPassFilterFrequency, Case.mainCutoff, 0.05f);
        // A cutoff of 20000 counts as fully open, and the filter is then switched off. The margin
        // of 1 keeps rounding from deciding the result.
        EXPECT_EQ(Main->bEnableLowPassFilter, Case.mainCutoff < 19999.f);
        if (Case.bBoss)
        {
            const UAudioComponent* Boss = Feedback->bossMusicAudio;
            ASSERT_NE(Boss, nullptr);
            EXPECT_NEAR(Boss->VolumeMultiplier, Case.bossVolume, 1e-4f);
            EXPECT_NEAR(Boss->LowPassFilterFrequency, Case.bossCutoff, 0.05f);
            EXPECT_EQ(Boss->bEnableLowPassFilter, Case.bossCutoff < 19999.f);
        }
    }
}

TEST_F(FeedbackMusic, AMenuDucksAndMufflesTheMusicWhilePaused)
{
    AddMusic(ZimbleCues::MusicGameplay, GameplayTrack, 0.6f);
    Feedback->PlayMusic(ZimbleCues::MusicGameplay);
    // The world stays paused for the rest of the test, so the blend must advance on time that a
    // pause does not stop.
    UGameplayStatics::SetGamePaused(World, true);
    Feedback->menuMusicTarget = 1.f;

    // Ten frames at 60 per second are about 0.167 s, and 0.167 / 0.35 is roughly 0.48. Twelve more
    // bring the total to 0.367 s, just past the end of the blend.
    Engine().StepFrames(10);
    EXPECT_GT(Feedback->menuMusicBlend, 0.4f);
    EXPECT_LT(Feedback->menuMusicBlend, 0.5f);
    Engine().StepFrames(12);
    EXPECT_FLOAT_EQ(Feedback->menuMusicBlend, 1.f) << "0.35 s to enter";
    EXPECT_NEAR(Feedback->musicAudio->VolumeMultiplier, 0.33f, 1e-4f);
    EXPECT_NEAR(Feedback->musicAudio->LowPassFilterFrequency, 900.f, 0.05f);

    Feedback->menuMusicTarget = 0.f;
    // 22 frames finished the way in, but here they leave about 1 - 0.367 / 0.6 = 0.39, which shows
    // that leaving has its own slower rate.
    Engine().StepFrames(22);
    EXPECT_GT(Feedback->menuMusicBlend, 0.3f) << "0.6 s to leave";
    Engine().StepFrames(16);
    EXPECT_FLOAT_EQ(Feedback->menuMusicBlend, 0.f);
    EXPECT_NEAR(Feedback->musicAudio->VolumeMultiplier, 0.6f, 1e-4f);
    EXPECT_FALSE(Feedback->musicAudio->bEnableLowPassFilter);

    // A long frame moves the blend by at most a tenth of a second's worth.
    Feedback->menuMusicTarget = 1.f;
    EXPECT_TRUE(Feedback->TickMusicBlend(2.f));
    // About 0.286. Counting the full 2 s would have finished the blend in one call.
    EXPECT_NEAR(Feedback->menuMusicBlend, 0.1f / 0.35f, 1e-5f);
}

TEST_F(FeedbackMusic, TheBossLayerStartsSilentAndSwellsWithTheDangerLevel)
{
    AddMusic(ZimbleCues::MusicGameplay, GameplayTrack, 0.6f);
    AddMusic(ZimbleCues::MusicBoss, BossTrack, 0.8f).bLoop = false;
    Feedback->PlayMusic(ZimbleCues::MusicGameplay);
    // A leftover intensity from an earlier fight, which the start must clear so that the new layer
    // does not begin partly swollen.
    Feedback->bossIntensity = 0.4f;
    Feedback->StartBossMusic();
    UAudioComponent* Boss = Feedback->bossMusicAudio;
    ASSERT_NE(Boss, nullptr);
    EXPECT_TRUE(IsLooping(Boss)) << "the boss layer loops whatever its row says";
    EXPECT_TRUE(Boss->bIsUISound);
    EXPECT_FLOAT_EQ(Feedback->bossIntensity, 0.f);
    EXPECT_FLOAT_EQ(Boss->VolumeMultiplier, 0.001f);
    EXPECT_NEAR(Boss->LowPassFilterFrequency, 600.f, 0.05f);
    EXPECT_NEAR(Feedback->musicAudio->VolumeMultiplier, 0.6f, 1e-4f) << "a far boss leaves the main music alone";
    // A second start while the layer exists keeps the same component.
    Feedback->StartBossMusic();
    EXPECT_EQ(Feedback->bossMusicAudio.Get(), Boss);

    // Levels are clamped to the range 0 to 1 when stored; 0.25 shows that a value inside it passes
    // unchanged.
    for (const auto& [Level, Stored] : {std::pair{2.f, 1.f}, std::pair{-0.5f, 0.f}, std::pair{0.25f, 0.25f}})
    {
        Feedback->SetDangerLevel(Level);
        EXPECT_FLOAT_EQ(Feedback->dangerTarget, Stored) << Level;
    }
    Feedback->SetDangerLevel(1.f);
    // 27 frames are 0.45 s, half of the 0.9 s swell. With the next 28 the total is about 0.917 s,
    // enough to reach 1.
    Engine().StepFrames(27);
    EXPECT_NEAR(Feedback->bossIntensity, 0.5f, 0.01f) << "0.9 s to swell fully";
    Engine().StepFrames(28);
    EXPECT_FLOAT_EQ(Feedback->bossIntensity, 1.f);
    EXPECT_NEAR(Boss->VolumeMultiplier, 0.8f, 1e-4f);
    EXPECT_FALSE(Boss->bEnableLowPassFilter);
    EXPECT_NEAR(Feedback->musicAudio->VolumeMultiplier, 0.24f, 1e-4f);
    EXPECT_NEAR(Feedback->musicAudio->LowPassFilterFrequency, 1100.f, 0.05f);

    // A gap below 1e-4 snaps instead of easing.
    Feedback->dangerTarget = 1.f - 5e-5f;
    Feedback->TickMusicBlend(1.f / 60.f);
    EXPECT_FLOAT_EQ(Feedback->bossIntensity, 1.f - 5e-5f);

    Feedback->StopBossMusic(-1.f);
    // Applied by hand so the main track's recovery can be checked without stepping a frame.
    Feedback->ApplyMusicMix();
    EXPECT_NEAR(Feedback->musicAudio->VolumeMultiplier, 0.6f, 1e-4f) << "without the layer the intensity no longer counts";
    EXPECT_FALSE(Feedback->musicAudio->bEnableLowPassFilter);
}

TEST_F(FeedbackMusic, WorldStartWithAConfigAndACubePlaysTheGameplayMusicAndFiresRunStarted)
{
    AddMusic(ZimbleCues::MusicGameplay, GameplayTrack);
    UGameEventSubsystem* Bus = Engine().GetGameInstance()->GetSubsystem<UGameEventSubsystem>();
    ASSERT_NE(Bus, nullptr);
    // A baseline, since the bus keeps a running count and only the difference matters here.
    const int32 Fired = Bus->GetFiredEventCount();

    Feedback->OnWorldBeginPlay(*World);
    EXPECT_TRUE(Feedback->currentMusicCue.IsNone()) << "no config and no cube: not a run world";
    EXPECT_EQ(Bus->GetFiredEventCount(), Fired);

    Feedback->config = NewObject<UFeedbackConfig>(Feedback);
    World->SpawnActor<ACubeWorld>();
    // The same world is begun again, now with a config and a cube present. The gameplay cue starts
    // and the bus count rises by exactly one.
    Feedback->OnWorldBeginPlay(*World);
    EXPECT_EQ(Feedback->currentMusicCue, ZimbleCues::MusicGameplay);
    EXPECT_EQ(Bus->GetFiredEventCount(), Fired + 1);
}
