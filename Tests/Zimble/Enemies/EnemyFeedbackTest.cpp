/*
 * Plays hits, kills, spawns, enrages and abilities on the enemy subsystem and checks what reaches
 * the feedback service: particles, rings, circles, warning signs, hit stops and trauma. Effects
 * are recognised by burst style or by exact colour. They pile up in the service, so a test clears
 * it between the step that sets up a scene and the step it measures. Most checks follow the
 * triggering call directly, while timed effects such as an arrival or a stomp need a run first.
 */
#include "EnemyTestFixture.h"

#include "Enemies/EnemyRules.h"
#include "GameFramework/InstancedStaticMeshComponent.h"

// The feedback service draws only with its meshes, which the run level's config gives it.
class EnemyFeedback : public FEnemyTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since Feedback and Cube are used right after it.
        FEnemyTest::SetUp();
        Feedback->particleMesh = NewObject<UInstancedStaticMeshComponent>(Cube);
        Feedback->ringMesh = NewObject<UInstancedStaticMeshComponent>(Cube);
        Feedback->circleMesh = NewObject<UInstancedStaticMeshComponent>(Cube);
        Feedback->signMesh = NewObject<UInstancedStaticMeshComponent>(Cube);
    }

    // Counts over all bursts still held by the service, not just the latest one, so earlier
    // effects must be cleared for an exact number.
    int32 CountStyle(EBurstStyle Style) const
    {
        int32 Count = 0;
        for (const EBurstStyle Each : Feedback->particleStyles)
        {
            Count += Each == Style ? 1 : 0;
        }
        return Count;
    }

    // Returns the first match, or null when there is none. The colour must be equal in all four
    // channels, and a filled circle never matches a search for a ring. The pointer leads into the
    // service's own list, so it is used before anything else adds or clears rings.
    const FEffectRing* FindRing(const FLinearColor& Colour, bool bCircle = false) const
    {
        for (const FEffectRing& Ring : Feedback->GetRings())
        {
            if (Ring.colour == Colour && Ring.bCircle == bCircle)
            {
                return &Ring;
            }
        }
        return nullptr;
    }
};

TEST_F(EnemyFeedback, HitsAndKillsOnTheTopFaceShowTheirBurstsRingsAndShake)
{
    AddHero(0, 0);
    const FLinearColor Pink(1.f, 0.37f, 0.64f, 1.f);
    const struct
    {
        const char* name;
        float maxHealth;
        float damage;
        int32 sparks, shards, puffs;
        // The big pop's ring in the kind's colour: 3 x its size (radius 45).
        bool bPopRing;
        float trauma;
    } Cases[] = {
        {"small hit", 100.f, 10.f, 3, 0, 0, false, 0.f},
        {"big hit", 100.f, 40.f, 7, 0, 0, false, 0.f},
        // A killing blow is big; size 45 gives round(45 / 6) = 8 shards.
        {"small kill", 10.f, 20.f, 7, 8, 4, false, 0.f},
        {"big kill", 60.f, 60.f, 7, 8, 4, true, 0.22f},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.name);
        // The trauma is zeroed separately so that each row measures only its own shake.
        Feedback->ClearAll();
        Feedback->trauma = 0.f;
        UEnemyTypeData* Type = MakeType();
        Type->maxHealth = Case.maxHealth;
        // The two hit rows leave their enemy alive on this spot, so each row works with the slot
        // its own spawn returned.
        const int32 Slot = SpawnArrived(Type, FVector2D(300, 0));
        Enemies->DamageEnemy(Slot, Case.damage, EDamageSource::Item);
        EXPECT_EQ(CountStyle(EBurstStyle::Spark), Case.sparks);
        EXPECT_EQ(CountStyle(EBurstStyle::Shard), Case.shards);
        EXPECT_EQ(CountStyle(EBurstStyle::Puff), Case.puffs);
        const FEffectRing* Ring = FindRing(Pink);
        // Tests absence as well as presence: only the last row may find a ring in this colour.
        ASSERT_EQ(Ring != nullptr, Case.bPopRing);
        if (Ring)
        {
            EXPECT_FLOAT_EQ(Ring->endRadius, 135.f);
        }
        EXPECT_FLOAT_EQ(Feedback->trauma, Case.trauma);
    }
}

TEST_F(EnemyFeedback, ABossKillStopsTimeAndShakes)
{
    AddHero(0, 0);
    const int32 Slot = SpawnArrived(MakeBoss(), FVector2D(600, 0));
    // Drops whatever the boss's arrival left behind, so that the confetti and the ring below come
    // from its death.
    Feedback->ClearAll();
    // The counter is a running total, so the kill is checked as an increase of exactly one.
    const int32 StopsBefore = Feedback->GetHitStopCount();
    Enemies->DamageEnemy(Slot, 5000.f, EDamageSource::Item);
    EXPECT_EQ(CountStyle(EBurstStyle::Confetti), 80);
    const FEffectRing* Ring = FindRing(FLinearColor(1.f, 0.85f, 0.3f, 1.f));
    ASSERT_NE(Ring, nullptr);
    EXPECT_FLOAT_EQ(Ring->endRadius, 900.f);
    EXPECT_EQ(Feedback->GetHitStopCount(), StopsBefore + 1);
    EXPECT_FLOAT_EQ(Feedback->trauma, 0.7f);
}

TEST_F(EnemyFeedback, OffTheTopFaceOnlyTheShakeRemains)
{
    UEnemyTypeData* Type = MakeType();
    // The same health as in the big kill on the top face, so the same shake of 0.22 is due while
    // the bursts and rings are left out.
    Type->maxHealth = 60.f;
    const int32 Slot = Spawn(Type, ECubeSide::North, FVector2D(0, 0));
    Enemies->DamageEnemy(Slot, 100.f, EDamageSource::Item);
    // Nothing was cleared since the spawn, so this also shows that the spawn itself drew nothing
    // on this face.
    EXPECT_EQ(Feedback->GetParticleCount(), 0);
    EXPECT_TRUE(Feedback->GetRings().IsEmpty());
    EXPECT_FLOAT_EQ(Feedback->trauma, 0.22f);
}

TEST_F(EnemyFeedback, SpawnsAnnounceWithCirclesAndTheBossWithItsSign)
{
    UEnemyTypeData* Type = MakeType();
    Spawn(Type, ECubeSide::Top, FVector2D(0, 0));
    const FEffectRing* Circle = FindRing(FLinearColor(0.75f, 0.35f, 1.f, 1.f), true);
    ASSERT_NE(Circle, nullptr);
    // With the kind's radius of 45 this is 67.5. The boss below has a radius of 120 and gets 264.
    EXPECT_FLOAT_EQ(Circle->startRadius, 45.f * 1.5f);
    EXPECT_FLOAT_EQ(Circle->duration, 0.7f);
    EXPECT_TRUE(Feedback->GetWarningSigns().IsEmpty());

    Spawn(MakeBoss(), ECubeSide::Top, FVector2D(800, 0));
    const FEffectRing* BossCircle = FindRing(FLinearColor(1.f, 0.2f, 0.25f, 1.f), true);
    ASSERT_NE(BossCircle, nullptr);
    EXPECT_FLOAT_EQ(BossCircle->startRadius, 120.f * 2.2f);
    ASSERT_EQ(Feedback->GetWarningSigns().Num(), 1);
    // No time has passed since the spawn, so the sign still has its full duration left.
    EXPECT_FLOAT_EQ(Feedback->GetWarningSigns()[0].remaining, 2.2f);
}

TEST_F(EnemyFeedback, ArrivalEnrageDespawnAndTheExploderShowTheirEffects)
{
    AddHero(0, 0);
    // A boss's arrival: 14 puffs, a red ring and a shake.
    Spawn(MakeBoss(), ECubeSide::Top, FVector2D(800, 0));
    Feedback->ClearAll();
    // Slightly longer than the 2.2 s the boss's sign lasts, so the boss has just arrived and its
    // effects are still alive.
    RunFor(2.3f);
    EXPECT_EQ(CountStyle(EBurstStyle::Puff), 14);
    EXPECT_NE(FindRing(FLinearColor(1.f, 0.3f, 0.3f, 1.f)), nullptr);
    EXPECT_FLOAT_EQ(Feedback->trauma, 0.6f);

    // Enrage: a ring and 20 sparks in its red.
    Feedback->ClearAll();
    Feedback->trauma = 0.f;
    UEnemyTypeData* Enraging = MakeBoss();
    Enraging->enrageTime = 0.1f;
    SpawnArrived(Enraging, FVector2D(-800, 0));
    // Twice the enrage time, which leaves the ring and the sparks little time to fade before they
    // are counted.
    RunFor(0.2f);
    EXPECT_NE(FindRing(FLinearColor(1.f, 0.08f, 0.04f, 1.f)), nullptr);
    EXPECT_EQ(CountStyle(EBurstStyle::Spark), 20);
    EXPECT_GE(Feedback->trauma, 0.4f - 1e-4f);

    // A despawn puffs in the kind's colour.
    Feedback->ClearAll();
    const int32 Leaving = SpawnArrived(MakeType(), FVector2D(0, 900));
    Enemies->DespawnEnemy(Leaving);
    EXPECT_EQ(CountStyle(EBurstStyle::Puff), 4);
    // The newest particle belongs to the despawn, so its colour tells whose puff it was.
    EXPECT_EQ(Feedback->particleColours.Last(), FLinearColor(1.f, 0.37f, 0.64f, 1.f));

    // An exploder's death leaves its blast circle; an elite's, its gold ring.
    Feedback->ClearAll();
    const int32 Exploder = SpawnArrived(MakeType(), FVector2D(0, -900));
    // This single affix accounts for both effects below, because an exploder also counts as an
    // elite and gets the gold ring.
    Enemies->affixes[Exploder] = UEnemySubsystem::AffixExploder;
    Enemies->DamageEnemy(Exploder, 100.f, EDamageSource::Item);
    const FEffectRing* Blast = FindRing(FLinearColor(1.f, 0.5f, 0.1f, 1.f), true);
    ASSERT_NE(Blast, nullptr);
    EXPECT_FLOAT_EQ(Blast->startRadius, 260.f);
    EXPECT_FLOAT_EQ(Blast->duration, 0.9f);
    EXPECT_NE(FindRing(FLinearColor(1.f, 0.7f, 0.12f, 1.f)), nullptr);
}

TEST_F(EnemyFeedback, ATintedKillRingsInItsTierGlow)
{
    AddHero(0, 0);
    const int32 Slot = SpawnArrived(MakeType(), FVector2D(300, 0));
    Enemies->tiers[Slot] = 2;
    Enemies->DamageEnemy(Slot, 100.f, EDamageSource::Item);
    // The colour is read from the rules' own table, since the search needs an exact match.
    const FEffectRing* Ring = FindRing(EnemyRules::TierGlow[2]);
    ASSERT_NE(Ring, nullptr);
    // Two tiers at 120 each plus 260 give a radius of 500.
    EXPECT_FLOAT_EQ(Ring->endRadius, 2 * 120.f + 260.f);
}

TEST_F(EnemyFeedback, AbilitiesTelegraphWithCirclesAndBlastsRingAndShake)
{
    AddHero(0, 0);
    UEnemyTypeData* Stomper = MakeType();
    Stomper->ability = EEnemyAbility::Stomp;
    // The enemy stands 1500 from the hero, so this range lets it stomp without walking closer
    // first.
    Stomper->abilityRange = 2000.f;
    Stomper->abilityCooldown = 0.1f;
    Stomper->abilityPower = 0.f;
    const int32 Slot = SpawnArrived(Stomper, FVector2D(1500, 0));
    // With no time left on the timer, the stomp begins within the short run below and its circle
    // can be seen before the blast.
    Enemies->abilityTimers[Slot] = 0.f;
    Feedback->ClearAll();
    RunFor(0.1f);
    const FEffectRing* Telegraph = FindRing(FLinearColor(1.f, 0.18f, 0.12f, 1.f), true);
    ASSERT_NE(Telegraph, nullptr);
    EXPECT_FLOAT_EQ(Telegraph->startRadius, 250.f);

    // The stomp lands after its windup: sparks, puffs, a ring from 50 to 250 and a shake of 250 / 1200.
    Feedback->trauma = 0.f;
    // Long enough for the windup to finish, yet short enough that the blast's ring is still there
    // to be found.
    RunFor(0.8f);
    const FEffectRing* Blast = FindRing(FLinearColor(1.f, 0.35f, 0.15f, 1.f));
    ASSERT_NE(Blast, nullptr);
    EXPECT_FLOAT_EQ(Blast->startRadius, 50.f);
    EXPECT_FLOAT_EQ(Blast->endRadius, 250.f);
    // A lower bound, so further sparks within the same run do no harm.
    EXPECT_GE(CountStyle(EBurstStyle::Spark), 10);
    EXPECT_NEAR(Feedback->trauma, 250.f / 1200.f, 1e-3);
}
