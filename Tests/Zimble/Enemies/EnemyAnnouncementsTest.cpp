// What the enemies ask of the music and the event bus: the boss layer, the danger level and the
// spawn and defeat events.
#include "EnemyTestFixture.h"

#include "Audio/AudioDevice.h"
#include "Feedback/SoundLibrary.h"
#include "GameFramework/GameInstance.h"
#include "UObject/UObjectGlobals.h"
#include "Zimble/Feedback/GameEventRecorder.h"

// Gives the feedback a sound library whose one music row is the boss track, and binds a recorder
// to the event bus, so that tests can read both the playing layer and the events in the order they
// came.
class EnemyAnnouncements : public FEnemyTest
{
protected:
    void SetUp() override
    {
        FEnemyTest::SetUp();
        USoundLibrary* Library = NewObject<USoundLibrary>(Feedback);
        FMusicEntry& BossRow = Library->music.Add(ZimbleCues::MusicBoss);
        BossRow.sound = FSoftObjectPath(TEXT("/Game/00-Zimble/03-Assets/Audio/Music/MUS_Music_Boss.MUS_Music_Boss"));
        BossRow.fadeOutTime = 0.9f;
        Feedback->soundLibrary = Library;
        // Bound before anything spawns, because the recorder knows only the events raised after
        // that.
        Seen = NewObject<UGameEventRecorder>(Enemies);
        Engine().GetGameInstance()->GetSubsystem<UGameEventSubsystem>()->onGameEvent.AddDynamic(Seen, &UGameEventRecorder::HandleGameEvent);
    }

    UGameEventRecorder* Seen = nullptr;
};

TEST_F(EnemyAnnouncements, TheBossLayerPlaysFromTheFirstBossSpawnedToTheLastOneGone)
{
    UEnemyTypeData* Boss = MakeBoss();
    const int32 First = Spawn(Boss, ECubeSide::Top, FVector2D(300, 0));
    // Kept to compare later: the same component after the second spawn and after the first kill
    // shows that the music was not restarted.
    UAudioComponent* Layer = Feedback->bossMusicAudio;
    ASSERT_NE(Layer, nullptr);
    ASSERT_EQ(Seen->events.Num(), 1);
    EXPECT_EQ(Seen->events[0], EJolletEvent::BossSpawned);
    EXPECT_EQ(Seen->locations[0], Cube->FacePointToWorld(FFacePoint(ECubeSide::Top, FVector2D(300, 0))));

    const int32 Second = Spawn(Boss, ECubeSide::Bottom, FVector2D::ZeroVector);
    EXPECT_EQ(Feedback->bossMusicAudio.Get(), Layer);
    Enemies->DamageEnemy(First, 5000.f, EDamageSource::Item);
    // Two spawns and one defeat, so the defeat is at index 2.
    ASSERT_EQ(Seen->events.Num(), 3);
    EXPECT_EQ(Seen->events[2], EJolletEvent::BossDefeated);
    EXPECT_EQ(Feedback->bossMusicAudio.Get(), Layer) << "a boss is still alive";

    // A boss that leaves without a kill lets the music go too, with no defeat.
    Enemies->DespawnEnemy(Second);
    EXPECT_EQ(Feedback->bossMusicAudio.Get(), nullptr);
    EXPECT_EQ(Seen->events.Num(), 3);
    // The layer is already cleared, but its voice is still fading out, and the old pointer serves
    // to find it.
    EXPECT_FLOAT_EQ(ZE::GetMainAudioDevice()->ZE_FindVoice(Layer)->FadeDuration, 0.9f) << "the boss row's own fade";

    Spawn(Boss, ECubeSide::Top, FVector2D::ZeroVector);
    ASSERT_NE(Feedback->bossMusicAudio.Get(), nullptr);
    // The newest boss is taken to be in the highest slot.
    Enemies->DamageEnemy(Enemies->GetEnemySlotCount() - 1, 5000.f, EDamageSource::Item);
    EXPECT_EQ(Feedback->bossMusicAudio.Get(), nullptr) << "the last boss killed";
    EXPECT_EQ(Seen->events.Last(), EJolletEvent::BossDefeated);
}

TEST_F(EnemyAnnouncements, AnEliteSpawnFiresItsEventOnEveryFace)
{
    // A chance of 1 makes the elite roll certain, and 0 further down rules it out, so nothing here
    // rests on luck.
    Enemies->eliteChance = 1.f;
    UEnemyTypeData* Type = MakeType();
    Spawn(Type, ECubeSide::Bottom, FVector2D(100, 0));
    ASSERT_EQ(Seen->events.Num(), 1);
    EXPECT_EQ(Seen->events[0], EJolletEvent::EliteSpawned);
    EXPECT_EQ(Seen->locations[0], Cube->FacePointToWorld(FFacePoint(ECubeSide::Bottom, FVector2D(100, 0))));
    Enemies->eliteChance = 0.f;
    Spawn(Type, ECubeSide::Top, FVector2D::ZeroVector);
    EXPECT_EQ(Seen->events.Num(), 1);
    EXPECT_EQ(Feedback->bossMusicAudio.Get(), nullptr);
}

TEST_F(EnemyAnnouncements, TheNearestBossSetsTheDangerEverySixthTick)
{
    AddHero(0, 0);
    UEnemyTypeData* Boss = MakeBoss();
    const int32 Slot = Spawn(Boss, ECubeSide::Top, FVector2D(1000, 0));
    // The last two values lie on the line (4200 - distance) / 3000: 1500 / 3000 = 0.5 and 400 /
    // 3000 = 0.133. At 1000 the line would give 1.07, which is held at 1.
    for (const auto& [Distance, Danger] : {std::pair{1000.0, 1.f}, std::pair{2700.0, 0.5f}, std::pair{3800.0, 0.1333333f}})
    {
        SCOPED_TRACE(Distance);
        Enemies->positions[Slot] = FVector2D(Distance, 0);
        // Matches none of the expected values, so a tick that never wrote the danger is noticed.
        Feedback->dangerTarget = -1.f;
        // Six ticks include one update wherever the counter stood before.
        for (int32 Frame = 0; Frame < 6; ++Frame)
        {
            Tick();
        }
        EXPECT_NEAR(Feedback->dangerTarget, Danger, 1e-4f);
    }
    Enemies->DespawnEnemy(Slot);
    // An arbitrary mark: even a write of 0 would show.
    Feedback->dangerTarget = 0.25f;
    for (int32 Frame = 0; Frame < 6; ++Frame)
    {
        Tick();
    }
    EXPECT_FLOAT_EQ(Feedback->dangerTarget, 0.25f) << "without a boss the danger is left alone";
}
