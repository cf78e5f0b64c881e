/*
 * Plays cues through the feedback subsystem and checks what comes back: an audio component with
 * the right settings, or null for a refused request. Cues are put in a library with AddSound,
 * requested by name, then read back from the component, from the voice the audio device holds for
 * it and from the subsystem's own maps. Two gates share one real-time clock: a minimum interval
 * per cue and a cap on effect starts. A test that repeats a cue must therefore call
 * AdvanceRealTime first, or the null it gets says nothing about the rule under test.
 */
#include "Zimble/Feedback/FeedbackTestFixture.h"

#include "Audio/SoundAttenuation.h"
#include "Audio/SoundClass.h"
#include "GameFramework/Actor.h"
#include "GameFramework/SceneComponent.h"
#include "Shared/ContentLoaders.h"

namespace
{
// Gives an empty string both for a null component and for one without a class override, so a
// refused play fails the path comparison instead of crashing the test.
FString ClassPathOf(const UAudioComponent* Audio)
{
    return Audio && Audio->SoundClassOverride ? Audio->SoundClassOverride->GetPathName() : FString();
}
} // namespace

// An Auto entry takes its category from the part of the cue name before the first dot, ignoring
// case. The whole group has to match: "UIX.NotInterface" starts with UI but still falls through to
// Effects, the default. An entry with an explicit category keeps it whatever the name says, so
// "UI.Alert" marked Effects stays an effect.
TEST(FeedbackCategory, AutoFollowsTheCueGroupAndExplicitCategoriesStand)
{
    struct FCase
    {
        EZMSoundCategory category;
        const TCHAR* cue;
        EZMSoundCategory expected;
    };
    const FCase Cases[] = {
        {EZMSoundCategory::Auto, TEXT("Music.Boss"), EZMSoundCategory::Music},
        {EZMSoundCategory::Auto, TEXT("music.face.Candy"), EZMSoundCategory::Music},
        {EZMSoundCategory::Auto, TEXT("UI.Skip"), EZMSoundCategory::Interface},
        {EZMSoundCategory::Auto, TEXT("ui.LowerCase"), EZMSoundCategory::Interface},
        {EZMSoundCategory::Auto, TEXT("Player.Dash"), EZMSoundCategory::Effects},
        {EZMSoundCategory::Auto, TEXT("UIX.NotInterface"), EZMSoundCategory::Effects},
        {EZMSoundCategory::Interface, TEXT("Enemy.Pop"), EZMSoundCategory::Interface},
        {EZMSoundCategory::Effects, TEXT("UI.Alert"), EZMSoundCategory::Effects},
        {EZMSoundCategory::Music, TEXT("Player.Dash"), EZMSoundCategory::Music},
    };
    for (const FCase& Case : Cases)
    {
        // The cue name is added to the message because the rows share this one check and the enum
        // values alone would not identify the failing row.
        EXPECT_EQ(UFeedbackSubsystem::ResolveCategory(Case.category, FName(Case.cue)), Case.expected) << ZE::ToUtf8(FString(Case.cue));
    }
}

TEST_F(FeedbackSubsystem, PlaySoundIsTwoDimensionalWithTheEntrySettingsAndClass)
{
    FSoundEntry& Dash = AddSound(TEXT("Player.Dash"));
    Dash.volume = 0.5f;
    Dash.pitch = 1.25f;

    UAudioComponent* Ui = Feedback->PlaySound(TEXT("Player.Dash"), 0.8f, true);
    ASSERT_NE(Ui, nullptr);
    EXPECT_TRUE(Ui->IsPlaying());
    EXPECT_TRUE(Ui->bIsUISound);
    EXPECT_TRUE(Ui->bAutoDestroy);
    EXPECT_FALSE(Ui->bAllowSpatialization);
    EXPECT_EQ(Ui->AttenuationSettings.Get(), nullptr);
    // The entry's volume and the caller's multiply: 0.5 * 0.8 = 0.4. The pitch is the entry's own,
    // because no variance was set on it.
    EXPECT_FLOAT_EQ(Ui->VolumeMultiplier, 0.4f);
    EXPECT_FLOAT_EQ(Ui->PitchMultiplier, 1.25f);
    EXPECT_TRUE(ClassPathOf(Ui).Equals(ZimbleAudio::SoundClassUIPath)) << "bUI turns an Auto cue into an interface sound";
    EXPECT_EQ(Ui->GetComponentLocation(), FVector::ZeroVector);
    // The component holds what was requested and the voice what the device plays, so both are
    // checked for a non-spatial start and for the right asset.
    const ZE::FAudioVoice* Voice = VoiceOf(Ui);
    ASSERT_NE(Voice, nullptr);
    EXPECT_FALSE(Voice->b3D);
    EXPECT_TRUE(Voice->SoundPath.Equals(ToneA));

    // The same cue is played again below, so the clock must first pass its 0.03 s interval;
    // otherwise the second call would return null.
    AdvanceRealTime(0.1);
    UAudioComponent* Game = Feedback->PlaySound(TEXT("Player.Dash"), 1.f, false);
    ASSERT_NE(Game, nullptr);
    EXPECT_FALSE(Game->bIsUISound);
    EXPECT_TRUE(ClassPathOf(Game).Equals(ZimbleAudio::SoundClassEffectsPath));

    AddSound(TEXT("UI.MenuMove"));
    AddSound(TEXT("Music.Sting"));
    // No bUI argument is passed here, so the class can only come from the cue's group.
    EXPECT_TRUE(ClassPathOf(Feedback->PlaySound(TEXT("UI.MenuMove"))).Equals(ZimbleAudio::SoundClassUIPath));
    EXPECT_TRUE(ClassPathOf(Feedback->PlaySound(TEXT("Music.Sting"))).Equals(ZimbleAudio::SoundClassMusicPath));
}

// Covers each way a request yields null: an unknown cue, no name, an entry without an asset path,
// a volume of zero or less, and no library. A refusal must also leave lastPlayTimes alone, or it
// would block the next valid play of that cue.
TEST_F(FeedbackSubsystem, RefusedRequestsPlayNothingAndLeaveNoTrace)
{
    AddSound(TEXT("Player.Dash"));
    AddSound(TEXT("Player.Empty"), TEXT(""));

    EXPECT_EQ(Feedback->PlaySound(TEXT("Player.Unknown")), nullptr);
    EXPECT_EQ(Feedback->PlaySound(NAME_None), nullptr);
    EXPECT_EQ(Feedback->PlaySound(TEXT("Player.Empty")), nullptr);
    EXPECT_EQ(Feedback->lastPlayTimes.Find(TEXT("Player.Empty")), nullptr) << "an empty soft path records no play";
    EXPECT_EQ(Feedback->PlaySound(TEXT("Player.Dash"), 0.f), nullptr);
    EXPECT_EQ(Feedback->PlaySound(TEXT("Player.Dash"), -1.f), nullptr);
    EXPECT_EQ(Feedback->lastPlayTimes.Find(TEXT("Player.Dash")), nullptr) << "a silent request does not start the interval";
    // Played in the same frame as the two silent requests. It succeeds only because neither of
    // them started the interval.
    EXPECT_NE(Feedback->PlaySound(TEXT("Player.Dash")), nullptr);

    Feedback->soundLibrary = nullptr;
    // A full second puts the earlier play well outside its interval, which leaves the missing
    // library as the only reason for the null.
    AdvanceRealTime(1.0);
    EXPECT_EQ(Feedback->PlaySound(TEXT("Player.Dash")), nullptr);
    // Of all the requests above, only the one successful Dash play reached the device.
    EXPECT_TRUE(Device().ZE_GetStartHistory().Num() == 1);
}

// The gate is kept per cue: Heal starts right after Pop without any wait between them. Pop keeps
// the default interval of 0.03 s while Heal sets its own 0.5 s.
TEST_F(FeedbackSubsystem, EachCueWaitsItsIntervalOnTheRealTimeClock)
{
    AddSound(TEXT("Enemy.Pop"));
    AddSound(TEXT("Enemy.Heal")).minInterval = 0.5f;

    ASSERT_NE(Feedback->PlaySound(TEXT("Enemy.Pop")), nullptr);
    EXPECT_EQ(Feedback->PlaySound(TEXT("Enemy.Pop")), nullptr) << "the same frame is inside 0.03 s";
    AdvanceRealTime(0.02);
    EXPECT_EQ(Feedback->PlaySound(TEXT("Enemy.Pop")), nullptr);
    // Brings the total to 0.02 + 0.011 = 0.031 s, just past 0.03. The refused attempts in between
    // did not restart the interval, or this play would be refused too.
    AdvanceRealTime(0.011);
    EXPECT_NE(Feedback->PlaySound(TEXT("Enemy.Pop")), nullptr);

    ASSERT_NE(Feedback->PlaySound(TEXT("Enemy.Heal")), nullptr);
    AdvanceRealTime(0.4);
    EXPECT_EQ(Feedback->PlaySound(TEXT("Enemy.Heal")), nullptr);
    // 0.4 + 0.11 = 0.51 s since Heal started, just past its 0.5 s.
    AdvanceRealTime(0.11);
    EXPECT_NE(Feedback->PlaySound(TEXT("Enemy.Heal")), nullptr);

    // Pause and dilation do not hold the gate: it reads real time.
    UGameplayStatics::SetGamePaused(World, true);
    Engine().StepFrames(3);
    EXPECT_NE(Feedback->PlaySound(TEXT("Enemy.Pop")), nullptr);
}

// At most 20 effect starts fit in a sliding window of 0.25 s. Every start uses its own cue name,
// so the per-cue interval cannot be what refuses one.
TEST_F(FeedbackSubsystem, EffectSoundsAreCappedPerQuarterSecondButInterfaceSoundsAreNot)
{
    for (int32 Index = 0; Index < 22; ++Index)
    {
        AddSound(*FString::Printf(TEXT("Enemy.Hit%02d"), Index));
    }
    AddSound(TEXT("UI.Alert"));
    // The name alone would make this an effect. The explicit category takes it out of the count,
    // so the cap goes by the resolved category and not by the cue's group.
    AddSound(TEXT("Enemy.Tagged")).category = EZMSoundCategory::Interface;

    for (int32 Index = 0; Index < 20; ++Index)
    {
        ASSERT_NE(Feedback->PlaySound(*FString::Printf(TEXT("Enemy.Hit%02d"), Index)), nullptr) << Index;
        // Spreads the 20 starts over 0 to 0.095 s, so that later they leave the window one after
        // another instead of all together.
        AdvanceRealTime(0.005);
    }
    EXPECT_EQ(Feedback->PlaySound(TEXT("Enemy.Hit20")), nullptr) << "the 21st effect start";
    // A request refused by the cap records no play time, so the cue is free to start as soon as
    // the window has room.
    EXPECT_EQ(Feedback->lastPlayTimes.Find(TEXT("Enemy.Hit20")), nullptr);
    EXPECT_NE(Feedback->PlaySound(TEXT("UI.Alert")), nullptr);
    EXPECT_NE(Feedback->PlaySound(TEXT("Enemy.Tagged")), nullptr) << "an explicit interface category is not counted";

    // The clock goes from 0.1 to 0.3 s, so the window now reaches back to 0.05 s. The starts made
    // before that have dropped out, and there is room again although the later ones still count.
    AdvanceRealTime(0.2);
    EXPECT_NE(Feedback->PlaySound(TEXT("Enemy.Hit20")), nullptr) << "the first starts left the window";
}

// A start counts towards the cap only once there is a sound to play. Otherwise one broken asset
// requested often would silence every other effect.
TEST_F(FeedbackSubsystem, AnEffectWhoseAssetFailsDoesNotUseUpTheCap)
{
    AddSound(TEXT("Enemy.Broken"), MissingTone);
    for (int32 Index = 0; Index < 20; ++Index)
    {
        AddSound(*FString::Printf(TEXT("Enemy.Hit%02d"), Index));
    }
    // 30 failures are more than the cap of 20, and no time passes before the good cues play. Had
    // the failures been counted, the very first good cue would be refused.
    for (int32 Index = 0; Index < 30; ++Index)
    {
        EXPECT_EQ(Feedback->PlaySound(TEXT("Enemy.Broken")), nullptr);
    }
    for (int32 Index = 0; Index < 20; ++Index)
    {
        EXPECT_NE(Feedback->PlaySound(*FString::Printf(TEXT("Enemy.Hit%02d"), Index)), nullptr) << Index;
    }
}

// The cache stores a null for a failed load. That keeps "tried and failed" apart from "not tried
// yet", so a cue with a bad path costs one load attempt rather than one per request.
TEST_F(FeedbackSubsystem, AFailedLoadIsCachedAndNotRetried)
{
    AddSound(TEXT("Enemy.Broken"), MissingTone);
    EXPECT_EQ(Feedback->PlaySound(TEXT("Enemy.Broken")), nullptr);
    // Find returns a pointer to the map's value, hence two checks: the entry has to exist, and the
    // sound inside it has to be null.
    const TObjectPtr<USoundBase>* Cached = Feedback->loadedSounds.Find(TEXT("Enemy.Broken"));
    ASSERT_NE(Cached, nullptr);
    EXPECT_EQ(Cached->Get(), nullptr);
    const int32 Errors = ZE::FContentRegistry::Get().GetErrors().Num();
    // Moves well past the cue's interval so that the second request is not refused for being too
    // early; the unchanged error count then speaks for the cache alone.
    AdvanceRealTime(1.0);
    EXPECT_EQ(Feedback->PlaySound(TEXT("Enemy.Broken")), nullptr);
    EXPECT_EQ(ZE::FContentRegistry::Get().GetErrors().Num(), Errors) << "no second load attempt";
}

// Sounds and music are separate maps that may hold the same name, so a cache keyed by the name
// alone would return whichever asset was loaded first. The entry type passed to MakeSoundAsset
// tells the two apart.
TEST_F(FeedbackSubsystem, ANameInBothSoundsAndMusicKeepsBothAssets)
{
    FSoundEntry& Sound = AddSound(TEXT("Music.Boss"), ToneA);
    FMusicEntry& Music = Library->music.Add(TEXT("Music.Boss"));
    Music.sound = FSoftObjectPath(ToneB);

    USoundBase* AsSound = Feedback->MakeSoundAsset(TEXT("Music.Boss"), Sound);
    USoundBase* AsMusic = Feedback->MakeSoundAsset(TEXT("Music.Boss"), Music);
    ASSERT_TRUE(AsSound && AsMusic);
    EXPECT_TRUE(AsSound->GetPathName().Equals(ToneA));
    EXPECT_TRUE(AsMusic->GetPathName().Equals(ToneB));
    // Asked again after the music was loaded, the sound must still be the same object: the second
    // load did not replace it.
    EXPECT_EQ(Feedback->MakeSoundAsset(TEXT("Music.Boss"), Sound), AsSound);
}

// The pitch is drawn between pitch * (1 - variance) and pitch * (1 + variance), with a floor above
// zero. The first row gives 0.8 to 1.2. The second would reach from -1.6 to 3.2, so its lower end
// has to be cut off.
TEST_F(FeedbackSubsystem, PitchVarianceStaysInItsRangeAndNeverReachesZero)
{
    struct FCase
    {
        float pitch;
        float variance;
    };
    const FCase Cases[] = {{1.f, 0.2f}, {0.8f, 3.f}};
    for (const FCase& Case : Cases)
    {
        FSoundEntry& Entry = AddSound(TEXT("Enemy.Pop"));
        Entry.pitch = Case.pitch;
        Entry.pitchVariance = Case.variance;
        // The draw is random, so many plays are needed to come near both ends of the range.
        for (int32 Play = 0; Play < 200; ++Play)
        {
            AdvanceRealTime(0.05);
            UAudioComponent* Audio = Feedback->PlaySound(TEXT("Enemy.Pop"));
            ASSERT_NE(Audio, nullptr);
            EXPECT_GT(Audio->PitchMultiplier, 0.f);
            EXPECT_LE(Audio->PitchMultiplier, Case.pitch * (1.f + Case.variance) + 1e-4f);
            // With a variance of 1 or more the computed lower end is zero or negative, and the
            // check for a positive pitch above is already the stricter one.
            if (Case.variance < 1.f)
            {
                EXPECT_GE(Audio->PitchMultiplier, Case.pitch * (1.f - Case.variance) - 1e-4f);
            }
        }
    }
}

// A located play uses an attenuation asset made for the entry's distanceScale. The scale stretches
// the distances: the extent goes from 900 to 1800 and the falloff becomes 5600 at scale 2, while
// the non-spatialized radius stays at 450.
TEST_F(FeedbackSubsystem, LocatedSoundsUseTheSharedScaledAttenuation)
{
    AddSound(TEXT("Enemy.Blast")).distanceScale = 2.f;
    AddSound(TEXT("Player.Flat")).bSpatialized = false;

    const FVector Where(400.0, -300.0, 120.0);
    UAudioComponent* Blast = Feedback->PlaySoundAtLocation(TEXT("Enemy.Blast"), Where);
    ASSERT_NE(Blast, nullptr);
    EXPECT_FALSE(Blast->bIsUISound);
    EXPECT_TRUE(Blast->bAllowSpatialization);
    ASSERT_NE(Blast->AttenuationSettings.Get(), nullptr);
    const FSoundAttenuationSettings& Settings = Blast->AttenuationSettings->Attenuation;
    EXPECT_DOUBLE_EQ(Settings.AttenuationShapeExtents.X, 1800.0);
    EXPECT_FLOAT_EQ(Settings.FalloffDistance, 5600.f);
    EXPECT_FLOAT_EQ(Settings.NonSpatializedRadiusStart, 450.f) << "the radii are not scaled";
    EXPECT_EQ(Blast->GetComponentLocation(), Where);
    const ZE::FAudioVoice* Voice = VoiceOf(Blast);
    ASSERT_NE(Voice, nullptr);
    EXPECT_TRUE(Voice->b3D);

    // bSpatialized on the entry wins over the location given by the caller: the sound still plays,
    // but flat and without attenuation.
    UAudioComponent* Flat = Feedback->PlaySoundAtLocation(TEXT("Player.Flat"), Where);
    ASSERT_NE(Flat, nullptr);
    EXPECT_FALSE(Flat->bAllowSpatialization);
    EXPECT_EQ(Flat->AttenuationSettings.Get(), nullptr);

    // Comparing pointers shows that the assets are cached per rounded scale and shared. A scale of
    // 0.01 gets no smaller asset of its own but the one for 0.1, whereas 1 and 1.5 stay apart.
    EXPECT_EQ(Feedback->GetAttenuation(0.01f), Feedback->GetAttenuation(0.1f)) << "both round to key 10";
    EXPECT_NE(Feedback->GetAttenuation(1.f), Feedback->GetAttenuation(1.5f));
    EXPECT_DOUBLE_EQ(Feedback->GetAttenuation(1.f)->Attenuation.AttenuationShapeExtents.X, 900.0);
}

// A face point has a usable world position only while its face is the top one and the cube stands
// still. In the other cases the sound must still be heard, so it falls back to a flat play that is
// not marked as a UI sound.
TEST_F(FeedbackSubsystem, FacePointSoundsAreLocatedOnlyOnTheStandingTopFace)
{
    AddSound(TEXT("Enemy.Telegraph"));
    ACubeWorld* Cube = AddCube();
    const FFacePoint OnTop(Cube->GetTopFace(), FVector2D(250.0, -100.0));

    UAudioComponent* Located = Feedback->PlaySoundAtFacePoint(TEXT("Enemy.Telegraph"), OnTop, 50.f);
    ASSERT_NE(Located, nullptr);
    // The last argument lifts the sound along world Z, here 50 units above the point on the face.
    const FVector Expected = Cube->FacePointToWorld(OnTop) + FVector(0.0, 0.0, 50.0);
    EXPECT_TRUE(Located->GetComponentLocation().Equals(Expected, 0.01));
    EXPECT_TRUE(Located->bAllowSpatialization);
    ASSERT_EQ(Feedback->GetCaptions().Num(), 1);

    AdvanceRealTime(4.0);
    UAudioComponent* Side =
        Feedback->PlaySoundAtFacePoint(TEXT("Enemy.Telegraph"), FFacePoint(ECubeSide::North, FVector2D(0.0, 0.0)), 50.f);
    ASSERT_NE(Side, nullptr);
    EXPECT_FALSE(Side->bAllowSpatialization);
    EXPECT_FALSE(Side->bIsUISound);

    // The roll begins during the next frame, so one has to be stepped before IsRotating can be
    // true.
    ASSERT_TRUE(Cube->RequestEdgeCrossing(FVector2D(1.0, 0.0)));
    Engine().StepFrame();
    ASSERT_TRUE(Cube->IsRotating());
    AdvanceRealTime(0.1);
    // The point lies on the current top face, which leaves the roll as the only reason for the
    // flat play.
    UAudioComponent* Rolling = Feedback->PlaySoundAtFacePoint(TEXT("Enemy.Telegraph"), FFacePoint(Cube->GetTopFace(), FVector2D()), 0.f);
    ASSERT_NE(Rolling, nullptr);
    EXPECT_FALSE(Rolling->bAllowSpatialization);
    Feedback->RecordSoundCue(NAME_None, FVector::ZeroVector);
    for (const FSoundCaption& Caption : Feedback->GetCaptions())
    {
        EXPECT_TRUE(Caption.location.Equals(Expected, 0.01)) << "the 2-D fallbacks left no caption";
    }
}

TEST_F(FeedbackSubsystem, AttachedSoundsHangFromTheirParent)
{
    AddSound(TEXT("Chest.Spawn"));
    AActor* Gift = World->SpawnActor<AActor>();
    USceneComponent* Root = NewObject<USceneComponent>(Gift, TEXT("Root"));
    // An actor's location is that of its root component, so the root has to be in place before
    // SetActorLocation below can move anything.
    Gift->SetRootComponent(Root);
    Root->RegisterComponent();
    Gift->SetActorLocation(FVector(100.0, 200.0, 0.0));

    UAudioComponent* Attached = Feedback->PlaySoundAttached(TEXT("Chest.Spawn"), Root);
    ASSERT_NE(Attached, nullptr);
    // The new component belongs to the parent's actor and not to the subsystem, which ties its
    // lifetime to the thing it hangs from.
    EXPECT_EQ(Attached->GetOuter(), Gift);
    EXPECT_EQ(Attached->GetAttachParent(), Root);
    EXPECT_TRUE(Attached->bAllowSpatialization);
    ASSERT_EQ(Feedback->GetCaptions().Num(), 1);
    EXPECT_TRUE(Feedback->GetCaptions()[0].location.Equals(FVector(100.0, 200.0, 0.0)));

    AdvanceRealTime(0.1);
    UAudioComponent* Orphan = Feedback->PlaySoundAttached(TEXT("Chest.Spawn"), nullptr);
    ASSERT_NE(Orphan, nullptr);
    EXPECT_FALSE(Orphan->bAllowSpatialization) << "no parent falls back to a 2-D play";
}

// A loop works by starting the same component again each time its sound ends. The component must
// survive those ends, so bAutoDestroy stays off until StopSound turns it on and lets the component
// go after the fade.
TEST_F(FeedbackSubsystem, LoopsReplayUntilStopped)
{
    FSoundEntry& Aura = AddSound(TEXT("Chest.AuraLoop"));
    Aura.bLoop = true;
    Aura.fadeOutTime = 0.4f;
    UAudioComponent* Loop = Feedback->PlaySound(TEXT("Chest.AuraLoop"));
    ASSERT_NE(Loop, nullptr);
    EXPECT_FALSE(Loop->bAutoDestroy);
    const float Length = Loop->GetSound()->GetDuration();

    // 3.5 lengths leave room for starts at about 0, 1, 2 and 3 lengths. The count below asks for
    // three, since a restart may come a little after the end it follows.
    Engine().StepRealTime(Length * 3.5);
    EXPECT_TRUE(Loop->IsPlaying()) << "replayed after each end";
    int32 Starts = 0;
    for (const ZE::FSoundStartRecord& Start : Device().ZE_GetStartHistory())
    {
        Starts += Start.Component.Get() == Loop ? 1 : 0;
    }
    EXPECT_GE(Starts, 3);

    Feedback->StopSound(TEXT("Chest.AuraLoop"), Loop);
    EXPECT_TRUE(Loop->bAutoDestroy);
    const ZE::FAudioVoice* Voice = VoiceOf(Loop);
    ASSERT_NE(Voice, nullptr);
    EXPECT_EQ(Voice->Fade, ZE::EAudioVoiceFade::Out);
    EXPECT_FLOAT_EQ(Voice->FadeDuration, 0.4f);
    // The stopped loop auto-destroys, so only a weak pointer may look at it afterwards.
    const TWeakObjectPtr<UAudioComponent> WeakLoop = Loop;
    // Two more lengths cross at least one point where a loop still being replayed would have
    // started again.
    Engine().StepRealTime(Length * 2.0);
    EXPECT_FALSE(WeakLoop.IsValid() && WeakLoop->IsPlaying());
}

// The cue name only selects the fade time; the component passed in is what gets stopped. A name
// missing from the library still fades, over 0.2 s, and a fade time of zero stops the sound within
// the call.
TEST_F(FeedbackSubsystem, StopSoundFadesByTheCueOrStopsAtOnce)
{
    AddSound(TEXT("Player.Snap")).fadeOutTime = 0.f;
    AddSound(TEXT("Player.Hum"));

    UAudioComponent* Hum = Feedback->PlaySound(TEXT("Player.Hum"));
    ASSERT_NE(Hum, nullptr);
    Feedback->StopSound(TEXT("Player.NotInTheLibrary"), Hum);
    ASSERT_NE(VoiceOf(Hum), nullptr);
    EXPECT_FLOAT_EQ(VoiceOf(Hum)->FadeDuration, 0.2f);

    UAudioComponent* Snap = Feedback->PlaySound(TEXT("Player.Snap"));
    ASSERT_NE(Snap, nullptr);
    Feedback->StopSound(TEXT("Player.Snap"), Snap);
    EXPECT_FALSE(Snap->IsPlaying());

    // Has no expectation of its own: the call passes by returning normally when there is no
    // component to stop.
    Feedback->StopSound(TEXT("Player.Snap"), nullptr);
}
