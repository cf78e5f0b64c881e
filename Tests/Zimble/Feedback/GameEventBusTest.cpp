// The game-event bus on a real-time clock that only the test moves.
#include "Zimble/Feedback/FeedbackTestFixture.h"

#include "Audio/AudioDevice.h"
#include "Audio/SoundBase.h"
#include "Audio/SoundClass.h"
#include "Core/PlatformTime.h"
#include "Core/Random.h"
#include "Feedback/EventSoundSettings.h"
#include "Feedback/FeedbackSubsystem.h"
#include "Feedback/GameEventSubsystem.h"
#include "GameFramework/AudioComponent.h"
#include "GameFramework/GameInstance.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/World.h"
#include "Shared/ContentLoaders.h"
#include "Testing/EngineTest.h"
#include "UObject/AssetRegistry.h"
#include "UObject/UObjectGlobals.h"
#include "Zimble/Feedback/GameEventRecorder.h"

namespace
{
// Long sounds, so a voice that is no longer live after a second or two was stopped and did not
// simply run out.
constexpr const TCHAR* LongToneA = TEXT("/Game/00-Zimble/03-Assets/Audio/Music/MUS_Music_Menu.MUS_Music_Menu");
constexpr const TCHAR* LongToneB = TEXT("/Game/00-Zimble/03-Assets/Audio/Music/MUS_Music_Boss.MUS_Music_Boss");
constexpr const TCHAR* LongToneC = TEXT("/Game/00-Zimble/03-Assets/Audio/Music/MUS_Music_Gameplay.MUS_Music_Gameplay");
constexpr const TCHAR* MissingSound = TEXT("/Game/00-Zimble/03-Assets/Audio/Events/S_Nowhere.S_Nowhere");
} // namespace

// Starts each test with a recorder bound to the bus and an empty sound table, so the rows a test
// adds are the only ones that can play. The path under test runs from a fired event through its
// row to a tracked audio component, and then on to the broadcast.
class GameEventBus : public FeedbackSubsystem
{
protected:
    void ConfigureEngine(ZE::FEngineFixtureOptions& Options) override { Options.bAdvanceClockWithFrames = false; }

    void SetUp() override
    {
        FeedbackSubsystem::SetUp();
        Bus = Engine().GetGameInstance()->GetSubsystem<UGameEventSubsystem>();
        ASSERT_NE(Bus, nullptr);
        // This is the class default object, shared by everything that reads these settings. Its
        // rows and master volume are copied before being changed, and TearDown must put them back
        // or later tests would see an empty table.
        Settings = GetMutableDefault<UEventSoundSettings>();
        SavedRows = Settings->eventSounds;
        SavedMaster = Settings->masterVolume;
        Settings->eventSounds.Empty();
        Settings->masterVolume = 1.f;
        Recorder = NewObject<UGameEventRecorder>(Bus);
        // The recorder needs the bus to note how many sounds are tracked at the moment of a
        // broadcast, so it is set before binding.
        Recorder->bus = Bus;
        Bus->onGameEvent.AddDynamic(Recorder, &UGameEventRecorder::HandleGameEvent);
    }

    void TearDown() override
    {
        Settings->eventSounds = SavedRows;
        Settings->masterVolume = SavedMaster;
        FeedbackSubsystem::TearDown();
    }

    // Adding an event that already has a row replaces it with a fresh one, which lets loops reuse
    // one event without carrying values over. The returned reference points into the map, so
    // finish with it before adding another row.
    FJolletEventSound& AddRow(EJolletEvent Event, std::initializer_list<const TCHAR*> Paths = {LongToneA})
    {
        FJolletEventSound& Row = Settings->eventSounds.Add(Event);
        for (const TCHAR* Path : Paths)
        {
            Row.sounds.Add(TSoftObjectPtr<USoundBase>(FSoftObjectPath(Path)));
        }
        return Row;
    }

    // The component of the newest tracked sound, or null.
    UAudioComponent* Newest() const
    {
        const TArray<FTrackedEventSound>& Tracked = Bus->GetTrackedSounds();
        return Tracked.IsEmpty() ? nullptr : Tracked.Last().audio.Get();
    }

    // Counts voices started on the device so far. Tests compare it with an earlier reading and do
    // not rely on it beginning at zero.
    int32 Starts() const { return Device().ZE_GetStartHistory().Num(); }

    UGameEventSubsystem* Bus = nullptr;
    UEventSoundSettings* Settings = nullptr;
    UGameEventRecorder* Recorder = nullptr;
    TMap<EJolletEvent, FJolletEventSound> SavedRows;
    float SavedMaster = 1.f;
};

TEST_F(GameEventBus, FireReachesTheBoundFunctionAfterTheSound)
{
    AddRow(EJolletEvent::ChestOpened);
    UGameEventSubsystem::Fire(World, EJolletEvent::ChestOpened, FVector(1, 2, 3));
    ASSERT_EQ(Recorder->events.Num(), 1);
    EXPECT_EQ(Recorder->events[0], EJolletEvent::ChestOpened);
    EXPECT_EQ(Recorder->locations[0], FVector(1, 2, 3));
    EXPECT_EQ(Recorder->trackedAtBroadcast[0], 1) << "the sound had started when the broadcast came";

    // Neither a null context nor an object outside any world leads to a bus, so both calls must
    // return quietly without a broadcast.
    UGameEventSubsystem::Fire(nullptr, EJolletEvent::ChestOpened, FVector::ZeroVector);
    UGameEventSubsystem::Fire(NewObject<UGameEventRecorder>(), EJolletEvent::ChestOpened, FVector::ZeroVector);
    EXPECT_EQ(Recorder->events.Num(), 1) << "no world, no bus";

    Bus->FireGameEvent(EJolletEvent::Victory, FVector::ZeroVector);
    EXPECT_EQ(Recorder->events.Num(), 2) << "an event without a row still broadcasts";
    EXPECT_EQ(Bus->GetTrackedSounds().Num(), 1);
    // Only the two events that reached the bus count; the two calls without a world do not.
    EXPECT_EQ(Bus->GetFiredEventCount(), 2);
}

TEST_F(GameEventBus, ACooldownStartsOnlyWithASoundThatPlayed)
{
    // The sound cannot be loaded, so the first fire is silent. Had it started the 2 s cooldown
    // anyway, the working sound put in below would be refused.
    FJolletEventSound& Row = AddRow(EJolletEvent::BossSpawned, {MissingSound});
    Row.cooldown = 2.f;
    const int32 Before = Starts();
    Bus->FireGameEvent(EJolletEvent::BossSpawned, FVector::ZeroVector);
    EXPECT_EQ(Starts(), Before);

    Row.sounds[0] = TSoftObjectPtr<USoundBase>(FSoftObjectPath(LongToneA));
    Bus->FireGameEvent(EJolletEvent::BossSpawned, FVector::ZeroVector);
    EXPECT_EQ(Starts(), Before + 1) << "the failed load started no cooldown";
    AdvanceRealTime(1.0);
    Bus->FireGameEvent(EJolletEvent::BossSpawned, FVector::ZeroVector);
    EXPECT_EQ(Starts(), Before + 1) << "within the cooldown";
    // 1 + 1 s is exactly the cooldown, so its end already allows the next sound.
    AdvanceRealTime(1.0);
    Bus->FireGameEvent(EJolletEvent::BossSpawned, FVector::ZeroVector);
    EXPECT_EQ(Starts(), Before + 2);
    // Four fires gave four broadcasts but only two sounds: neither a failed load nor a cooldown
    // holds back the event itself.
    EXPECT_EQ(Recorder->events.Num(), 4) << "every fire broadcasts";
}

TEST_F(GameEventBus, TheRowDecidesHowTheSoundPlays)
{
    struct FCase
    {
        float master;
        float volume;
        float pitch;
        EZMSoundCategory category;
        float expectedVolume;
        float expectedPitch;
        const TCHAR* expectedClass;
    };
    // Volume is master times row, so 0.5 x 0.8 = 0.4, and a negative product becomes 0. Pitch is
    // held between 0.2 and 4, which turns 10 into 4 and 0.01 into 0.2. Auto plays through the
    // effects class.
    const FCase Cases[] = {
        {1.f, 0.8f, 1.f, EZMSoundCategory::Effects, 0.8f, 1.f, ZimbleAudio::SoundClassEffectsPath},
        {0.5f, 0.8f, 1.f, EZMSoundCategory::Interface, 0.4f, 1.f, ZimbleAudio::SoundClassUIPath},
        {1.f, -1.f, 10.f, EZMSoundCategory::Music, 0.f, 4.f, ZimbleAudio::SoundClassMusicPath},
        {1.f, 1.f, 0.01f, EZMSoundCategory::Auto, 1.f, 0.2f, ZimbleAudio::SoundClassEffectsPath},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << "volume " << Case.volume << " pitch " << Case.pitch);
        Settings->masterVolume = Case.master;
        FJolletEventSound& Row = AddRow(EJolletEvent::MerchantOpened);
        Row.volume = Case.volume;
        Row.pitch = Case.pitch;
        Row.category = Case.category;
        Row.startTime = -3.f;
        Bus->FireGameEvent(EJolletEvent::MerchantOpened, FVector::ZeroVector);
        // Sounds from earlier cases may still be tracked, so the check takes the last entry, which
        // belongs to the event just fired.
        UAudioComponent* Audio = Newest();
        ASSERT_NE(Audio, nullptr);
        EXPECT_FLOAT_EQ(Audio->VolumeMultiplier, Case.expectedVolume);
        EXPECT_FLOAT_EQ(Audio->PitchMultiplier, Case.expectedPitch);
        // These flags hold for all categories: event sounds play flat, without a place in the
        // world, and free their component when they end.
        EXPECT_TRUE(Audio->bIsUISound);
        EXPECT_FALSE(Audio->bAllowSpatialization);
        EXPECT_TRUE(Audio->bAutoDestroy);
        ASSERT_NE(Audio->SoundClassOverride.Get(), nullptr);
        EXPECT_TRUE(Audio->SoundClassOverride->GetPathName().Equals(Case.expectedClass));
        EXPECT_FLOAT_EQ(VoiceOf(Audio)->StartPosition, 0.f) << "a negative start time starts at 0";
        EXPECT_EQ(VoiceOf(Audio)->Fade, ZE::EAudioVoiceFade::None);
    }

    // A fade-in changes how the voice starts: it rises to 1 over 0.2 s, and playback begins 1.5 s
    // into the sound.
    FJolletEventSound& Faded = AddRow(EJolletEvent::BossSpawned);
    Faded.fadeInTime = 0.2f;
    Faded.startTime = 1.5f;
    Bus->FireGameEvent(EJolletEvent::BossSpawned, FVector::ZeroVector);
    const ZE::FAudioVoice* Voice = VoiceOf(Newest());
    ASSERT_NE(Voice, nullptr);
    EXPECT_EQ(Voice->Fade, ZE::EAudioVoiceFade::In);
    EXPECT_FLOAT_EQ(Voice->FadeTo, 1.f);
    EXPECT_FLOAT_EQ(Voice->FadeDuration, 0.2f);
    EXPECT_FLOAT_EQ(Voice->StartPosition, 1.5f);
}

TEST_F(GameEventBus, TheRandomPickCoversEverySoundAndADrawOfOneIsTheLast)
{
    FJolletEventSound& Row = AddRow(EJolletEvent::LevelUp, {LongToneA, LongToneB, LongToneC});
    // With the second draw at its top, the pitch is 1 + 0.1 = 1.1 in every case.
    Row.pitchVariation = 0.1f;
    struct FCase
    {
        int32 draw;
        const TCHAR* expected;
    };
    // A draw is divided by 32767 and scaled by the three sounds: 16384 gives about 1.5 and picks
    // index 1, 32766 gives just under 3 and picks index 2. 32767 gives exactly 3, one past the
    // end, and must be held at the last sound.
    const FCase Cases[] = {{0, LongToneA}, {16384, LongToneB}, {32766, LongToneC}, {32767, LongToneC}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.draw);
        // The pick, then the pitch: 32767 is the top of [1 - v, 1 + v].
        ZE::FScopedRandomSequence Sequence({Case.draw, 32767});
        Bus->FireGameEvent(EJolletEvent::LevelUp, FVector::ZeroVector);
        UAudioComponent* Audio = Newest();
        ASSERT_NE(Audio, nullptr);
        EXPECT_TRUE(Audio->GetSound()->GetPathName().Equals(Case.expected));
        EXPECT_FLOAT_EQ(Audio->PitchMultiplier, 1.1f);
        // Both scripted numbers must be used up. An extra or missing draw would shift the values
        // that pick and pitch receive.
        EXPECT_EQ(Sequence.NumRemaining(), 0);
    }
}

TEST_F(GameEventBus, ADurationEndsTheSoundWithItsFade)
{
    // The same duration is tried with a fade-out and without one, which must cut the voice at
    // once.
    for (const float Fade : {0.4f, 0.f})
    {
        SCOPED_TRACE(Fade);
        FJolletEventSound& Row = AddRow(EJolletEvent::PlayerDied);
        Row.duration = 1.5f;
        Row.fadeOutTime = Fade;
        Bus->FireGameEvent(EJolletEvent::PlayerDied, FVector::ZeroVector);
        UAudioComponent* Audio = Newest();
        ASSERT_NE(Audio, nullptr);
        // The component may free itself once its voice ends; its voice record stays.
        const uint64 Voice = Audio->ZE_GetVoiceId();
        // Just before the 1.5 s are over, a frame must change nothing. The next 0.01 s reaches the
        // duration, and the frame after it lets the bus notice.
        AdvanceRealTime(1.49);
        Engine().StepFrame();
        EXPECT_EQ(VoiceOf(Voice)->Fade, ZE::EAudioVoiceFade::None);
        EXPECT_EQ(Bus->GetTrackedSounds().Num(), 1);
        AdvanceRealTime(0.01);
        Engine().StepFrame();
        // The sound leaves the list when its fade begins, not when it has died away, so the 0.4 s
        // fade runs on after the duration untracked.
        EXPECT_TRUE(Bus->GetTrackedSounds().IsEmpty());
        if (Fade > 0.f)
        {
            EXPECT_EQ(VoiceOf(Voice)->Fade, ZE::EAudioVoiceFade::Out);
            EXPECT_FLOAT_EQ(VoiceOf(Voice)->FadeDuration, 0.4f);
        }
        else
        {
            EXPECT_FALSE(VoiceOf(Voice)->IsLive()) << "a hard stop";
        }
    }
}

TEST_F(GameEventBus, StoppingUsesTheGivenFadeTheStoredOneOrHalfASecond)
{
    struct FCase
    {
        bool bTracked;
        float stored;
        float requested;
        float expected;
    };
    // A request of -1 means that no fade was given. A tracked sound then uses its stored fade,
    // even a stored 0, and one the bus does not know gets 0.5 s. Any request from 0 up wins over
    // the stored value, as 0.3 does over 0.4, and 0 stops hard.
    const FCase Cases[] = {
        {false, 0.f, -1.f, 0.5f}, {true, 0.4f, -1.f, 0.4f}, {true, 0.f, -1.f, 0.f}, {true, 0.4f, 0.3f, 0.3f}, {false, 0.f, 0.f, 0.f},
    };
    USoundBase* Tone = LoadObject<USoundBase>(nullptr, LongToneA);
    ASSERT_NE(Tone, nullptr);
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << "tracked " << Case.bTracked << " stored " << Case.stored << " fade " << Case.requested);
        UAudioComponent* Audio = nullptr;
        if (Case.bTracked)
        {
            // The stored value is passed as the fade-out, which the bus keeps with the sound for a
            // later stop.
            Audio = Bus->PlayEventSound(Tone, 1.f, 1.f, 0.f, Case.stored, 0.f, 0.f, false, EZMSoundCategory::Effects);
        }
        else
        {
            // Played past the bus, so there is no stored fade to fall back on.
            Audio = UGameplayStatics::SpawnSound2D(World, Tone);
        }
        ASSERT_NE(Audio, nullptr);
        Bus->StopEventSound(Audio, Case.requested);
        EXPECT_TRUE(Bus->GetTrackedSounds().IsEmpty());
        if (Case.expected > 0.f)
        {
            EXPECT_EQ(VoiceOf(Audio)->Fade, ZE::EAudioVoiceFade::Out);
            EXPECT_FLOAT_EQ(VoiceOf(Audio)->FadeDuration, Case.expected);
        }
        else
        {
            EXPECT_FALSE(VoiceOf(Audio)->IsLive());
        }
    }
    // A null component only has to be accepted; there is nothing to check afterwards.
    Bus->StopEventSound(nullptr, -1.f);
}

TEST_F(GameEventBus, StopAllIgnoresTheStoredFadesAndEmptiesTheList)
{
    USoundBase* Tone = LoadObject<USoundBase>(nullptr, LongToneA);
    ASSERT_NE(Tone, nullptr);
    // Stopping everything uses one fade for all. With -1 both sounds get 0.5 s, although one was
    // stored with 0.2 and the other with 0, while an explicit 0 cuts both off.
    for (const auto& [Requested, Expected] : {std::pair{-1.f, 0.5f}, std::pair{0.8f, 0.8f}, std::pair{0.f, 0.f}})
    {
        SCOPED_TRACE(Requested);
        UAudioComponent* Stored = Bus->PlayEventSound(Tone, 1.f, 1.f, 0.f, 0.2f, 0.f, 0.f, false, EZMSoundCategory::Effects);
        UAudioComponent* Hard = Bus->PlayEventSound(Tone, 1.f, 1.f, 0.f, 0.f, 0.f, 0.f, true, EZMSoundCategory::Effects);
        ASSERT_TRUE(Stored && Hard);
        Bus->StopAllEventSounds(Requested);
        EXPECT_TRUE(Bus->GetTrackedSounds().IsEmpty());
        for (const UAudioComponent* Audio : {Stored, Hard})
        {
            if (Expected > 0.f)
            {
                EXPECT_EQ(VoiceOf(Audio)->Fade, ZE::EAudioVoiceFade::Out);
                EXPECT_FLOAT_EQ(VoiceOf(Audio)->FadeDuration, Expected);
            }
            else
            {
                EXPECT_FALSE(VoiceOf(Audio)->IsLive());
            }
        }
    }
}

TEST_F(GameEventBus, EventSoundsPlayAndEndWhilePaused)
{
    FJolletEventSound& Row = AddRow(EJolletEvent::GameOverShown);
    Row.duration = 1.f;
    // Paused before the event fires, so the start of the sound is tested under pause as well as
    // its end.
    UGameplayStatics::SetGamePaused(World, true);
    Bus->FireGameEvent(EJolletEvent::GameOverShown, FVector::ZeroVector);
    UAudioComponent* Audio = Newest();
    ASSERT_NE(Audio, nullptr);
    // The component may free itself once its voice ends; its voice record stays.
    const uint64 Voice = Audio->ZE_GetVoiceId();
    // Frames alone move playback forward here but not the real-time clock, so the 1 s duration
    // cannot run out during these three.
    Engine().StepFrames(3);
    EXPECT_EQ(VoiceOf(Voice)->State, ZE::EAudioVoiceState::Playing);
    EXPECT_GT(VoiceOf(Voice)->PlayedSeconds, 0.f);
    // Now the duration has passed on the real-time clock, and one frame is enough to stop the
    // sound although the game is still paused.
    AdvanceRealTime(1.0);
    Engine().StepFrame();
    EXPECT_FALSE(VoiceOf(Voice)->IsLive()) << "the watcher runs while paused";
    EXPECT_TRUE(Bus->GetTrackedSounds().IsEmpty());
}

TEST_F(GameEventBus, APersistentSoundOutlivesALevelChangeAndTheOthersStop)
{
    AddRow(EJolletEvent::PlayPressed, {LongToneA});
    // Only this row is switched off. The one above keeps its default, which lets the sound carry
    // on into the next level.
    AddRow(EJolletEvent::MenuShown, {LongToneB}).bPersistAcrossLevels = false;
    Bus->FireGameEvent(EJolletEvent::PlayPressed, FVector::ZeroVector);
    UAudioComponent* Kept = Newest();
    Bus->FireGameEvent(EJolletEvent::MenuShown, FVector::ZeroVector);
    UAudioComponent* Left = Newest();
    ASSERT_TRUE(Kept && Left && Kept != Left);
    // The ids are read before travelling because the component that does not persist may be gone
    // afterwards, while its voice record can still be looked up.
    const uint64 KeptVoice = Kept->ZE_GetVoiceId();
    const uint64 LeftVoice = Left->ZE_GetVoiceId();

    ASSERT_TRUE(Engine().TravelTo(TEXT("L_EngineSmoke")));
    Engine().StepFrame();
    // The bus belongs to the game instance and not to a world, so the same object, with its list,
    // must still be there after the level change.
    EXPECT_EQ(Engine().GetGameInstance()->GetSubsystem<UGameEventSubsystem>(), Bus);
    EXPECT_TRUE(Device().ZE_FindVoice(KeptVoice)->IsLive());
    EXPECT_FALSE(Device().ZE_FindVoice(LeftVoice)->IsLive());
    // The stopped sound must also have left the list, leaving the persistent one as the single
    // entry, still with its original component.
    ASSERT_EQ(Bus->GetTrackedSounds().Num(), 1);
    EXPECT_EQ(Bus->GetTrackedSounds()[0].audio.Get(), Kept);
}

// Checks the settings as shipped, so it builds its own engine and does not use the bus fixture,
// which empties the rows.
TEST(GameEventSettings, TheShippedRowsLoadEverySound)
{
    ZE::FEngineFixture Fixture;
    const UEventSoundSettings* Shipped = GetDefault<UEventSoundSettings>();
    ASSERT_NE(Shipped, nullptr);
    EXPECT_FLOAT_EQ(Shipped->masterVolume, 1.f);
    const UEnum* Events = StaticEnum<EJolletEvent>();
    EXPECT_EQ(Shipped->eventSounds.Num(), 12);
    // Walks the events by number and relies on Victory being the last one. An event added after it
    // would not be visited here, though its row would change the count checked above.
    for (int32 Value = 0; Value <= int32(EJolletEvent::Victory); ++Value)
    {
        const EJolletEvent Event = EJolletEvent(Value);
        SCOPED_TRACE(ZE::ToUtf8(Events->GetNameStringByValue(Value)));
        const FJolletEventSound* Row = Shipped->eventSounds.Find(Event);
        ASSERT_NE(Row, nullptr);
        EXPECT_FALSE(Row->sounds.IsEmpty());
        for (const TSoftObjectPtr<USoundBase>& Sound : Row->sounds)
        {
            // Loads each sound for real, so a wrong path in the settings fails here with that path
            // in the message.
            EXPECT_NE(UFeedbackSubsystem::MakeSoundFromSoftPtr(Sound), nullptr) << ZE::ToUtf8(Sound.ToString());
        }
        // Play is the one event whose sound has to continue through a level change; all the other
        // shipped rows must switch that off.
        EXPECT_EQ(Row->bPersistAcrossLevels, Event == EJolletEvent::PlayPressed);
        EXPECT_GT(Row->volume, 0.f);
    }
    EXPECT_EQ(Shipped->eventSounds.Find(EJolletEvent::LevelUp)->sounds.Num(), 2);
    EXPECT_EQ(Shipped->eventSounds.Find(EJolletEvent::EliteSpawned)->sounds.Num(), 2);
    const FJolletEventSound* Rise = Shipped->eventSounds.Find(EJolletEvent::PlayPressed);
    EXPECT_FLOAT_EQ(Rise->duration, 2.f);
    EXPECT_FLOAT_EQ(Rise->fadeOutTime, 0.6f);
    EXPECT_EQ(Rise->category, EZMSoundCategory::Interface);
    EXPECT_FLOAT_EQ(Shipped->eventSounds.Find(EJolletEvent::BossSpawned)->cooldown, 3.f);
    // Content errors gathered while loading do not fail a test by themselves, so each one is
    // reported as a failure here.
    for (const ZE::FContentError& Error : ZE::FContentRegistry::Get().GetErrors())
    {
        ADD_FAILURE() << ZE::ToUtf8(Error.ToString());
    }
}
