/*
 * Follows hits through the health component: those that are ignored or filtered away, those a
 * shield segment or armour reduces, and the lethal ones that end in a last stand, a party fall, an
 * extra life or death. The first fixture records the component's own events, while deaths and
 * health changes come from the recorder of the hero spawned last. Hits in a row need the
 * invulnerability cleared or waited out, or the later ones do nothing. The second fixture adds
 * meshes to the feedback subsystem, so that the rings and particles of a revive or fall can be
 * counted.
 */
#include "HeroTestFixture.h"

#include "Core/JolletUserSettings.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/InstancedStaticMeshComponent.h"
#include "GameFramework/World.h"

class HealthComponent : public FHeroTest
{
protected:
    void SetUp() override
    {
        FHeroTest::SetUp();
        Health = Hero->health;
        Health->OnDamageTaken.AddLambda([this](float Amount, bool bBlocked) { Damage.Add({Amount, bBlocked}); });
        Health->OnShieldChanged.AddLambda([this](int32 Segments, int32) { Shield.Add(Segments); });
        Health->OnPerfectDash.AddLambda([this] { ++PerfectDashes; });
        Health->OnLastStand.AddLambda([this] { ++LastStands; });
        Health->OnRevived.AddLambda([this] { ++Revives; });
    }

    // A hit that reaches health: no shield, no invulnerability left.
    void HitUnshielded(float Amount)
    {
        // A remaining segment would swallow the hit whole, and running invulnerability would
        // discard it. Both are written directly, so the test must not expect a shield event from
        // this step.
        Health->shieldSegments = 0;
        Health->invulnerabilityTimer = 0.f;
        Health->ApplyDamage(Amount, false);
    }

    UHealthComponent* Health = nullptr;
    TArray<TPair<float, bool>> Damage;
    TArray<int32> Shield;
    int32 PerfectDashes = 0;
    int32 LastStands = 0;
    int32 Revives = 0;
};

TEST_F(HealthComponent, BeginsFullAndAnnouncesIt)
{
    EXPECT_FLOAT_EQ(Health->GetHealth(), 100.f);
    EXPECT_EQ(Health->GetShieldSegments(), 4);
    ASSERT_EQ(Events->healthChanges.Num(), 0); // bound after BeginPlay
    EXPECT_FALSE(Health->IsDead());
}

TEST_F(HealthComponent, ASegmentAbsorbsAWholeHitAndTheNextIsIgnored)
{
    // The size of the hit does not matter to the shield: 1000 damage costs one segment, and the
    // event reports 0 damage with the blocked flag set.
    Health->ApplyDamage(1000.f, false);
    EXPECT_EQ(Health->GetShieldSegments(), 3);
    EXPECT_FLOAT_EQ(Health->GetHealth(), 100.f);
    ASSERT_EQ(Damage.Num(), 1);
    EXPECT_FLOAT_EQ(Damage[0].Key, 0.f);
    EXPECT_TRUE(Damage[0].Value);
    EXPECT_TRUE(Health->IsInvulnerable());

    // The hit at 0.3 s is still inside the invulnerability the first one opened; the hit at 0.6 s
    // is past it and costs the next segment.
    Advance(0.3);
    Health->ApplyDamage(50.f, false);
    EXPECT_EQ(Health->GetShieldSegments(), 3);
    EXPECT_EQ(Damage.Num(), 1);

    Advance(0.3);
    Health->ApplyDamage(50.f, false);
    EXPECT_EQ(Health->GetShieldSegments(), 2);
}

TEST_F(HealthComponent, ArmourDividesHitsAndNegativeArmourCountsAsNone)
{
    // The expected values follow damage x 100 / (100 + armour): 40 x 100 / 200 = 20 and 40 x 100 /
    // 400 = 10. Armour of -50 is treated as 0, so the hit stays at 40 instead of growing to 80.
    const struct
    {
        float armor;
        float taken;
    } Cases[] = {{0.f, 40.f}, {100.f, 20.f}, {300.f, 10.f}, {-50.f, 40.f}};
    for (const auto& Case : Cases)
    {
        // Health is restored for each case, since the four hits add up to 110 and would otherwise
        // turn lethal before the end.
        Health->health = 100.f;
        Health->armor = Case.armor;
        HitUnshielded(40.f);
        EXPECT_FLOAT_EQ(Health->GetHealth(), 100.f - Case.taken) << Case.armor;
        EXPECT_FLOAT_EQ(Damage.Last().Key, Case.taken) << Case.armor;
        EXPECT_FALSE(Damage.Last().Value);
    }
}

TEST_F(HealthComponent, HitsThatDoNotLandTouchNothing)
{
    Advance(1.0);
    // A second has passed, so the wait is above zero and a hit that wrongly reset it would show in
    // the comparisons below.
    const float WaitedBefore = Health->timeSinceHit;
    Health->ApplyDamage(0.f, false);
    Health->ApplyDamage(-5.f, true);
    EXPECT_EQ(Health->GetShieldSegments(), 4);
    EXPECT_FALSE(Health->IsInvulnerable());
    EXPECT_FLOAT_EQ(Health->timeSinceHit, WaitedBefore);

    // Blocked by the items: no invulnerability, the refill is not delayed.
    Health->IncomingDamageFilter.BindLambda([](float) { return 0.f; });
    Health->ApplyDamage(30.f, false);
    EXPECT_EQ(Health->GetShieldSegments(), 4);
    EXPECT_FALSE(Health->IsInvulnerable());
    EXPECT_FLOAT_EQ(Health->timeSinceHit, WaitedBefore);
    EXPECT_EQ(Damage.Num(), 0);

    Health->IncomingDamageFilter.BindLambda([](float Amount) { return Amount * 0.5f; });
    // The bound filter halves the hit before it reaches health: 30 x 0.5 = 15, which leaves 85.
    HitUnshielded(30.f);
    EXPECT_FLOAT_EQ(Health->GetHealth(), 85.f);
}

TEST_F(HealthComponent, ADodgeableHitInTheWindowIsAPerfectDashOnce)
{
    Health->invulnerabilityTimer = 0.3f;
    Health->perfectDashTimer = 0.25f;
    // A hit that cannot be dodged is ignored through the invulnerability but leaves the window
    // open. The first dodgeable hit uses the window up, so the second one adds nothing.
    Health->ApplyDamage(20.f, false);
    EXPECT_EQ(PerfectDashes, 0);
    Health->ApplyDamage(20.f, true);
    Health->ApplyDamage(20.f, true);
    EXPECT_EQ(PerfectDashes, 1);
    EXPECT_EQ(Health->GetShieldSegments(), 4);

    // Reopening the window allows one more perfect dash. The second notification finds it closed
    // again, so the total goes from 1 to 2, not 3.
    Health->perfectDashTimer = 0.2f;
    Health->NotifyPerfectDash();
    Health->NotifyPerfectDash();
    EXPECT_EQ(PerfectDashes, 2);
}

TEST_F(HealthComponent, LastStandOnceThenDeathBroadcastOnce)
{
    // With a 20 s cooldown set, the first lethal hit leaves 1 health and at least 2 s of
    // invulnerability instead of killing.
    Health->lastStandCooldown = 20.f;
    HitUnshielded(500.f);
    EXPECT_FLOAT_EQ(Health->GetHealth(), 1.f);
    EXPECT_EQ(LastStands, 1);
    EXPECT_GE(Health->invulnerabilityTimer, 2.f);
    EXPECT_EQ(Events->deaths, 0);

    // Five seconds are well short of the 20 s cooldown, so the last stand is not ready and the
    // same hit now kills.
    Advance(5.0);
    HitUnshielded(500.f);
    EXPECT_EQ(LastStands, 1);
    EXPECT_TRUE(Health->IsDead());
    EXPECT_EQ(Events->deaths, 1);
    EXPECT_FLOAT_EQ(Events->healthChanges.Last(), 0.f);

    // Once dead, a hit, a kill and a heal all leave the health at 0 and send no second death
    // event.
    HitUnshielded(500.f);
    Health->Kill();
    Health->Heal(50.f);
    EXPECT_EQ(Events->deaths, 1);
    EXPECT_FLOAT_EQ(Health->GetHealth(), 0.f);

    // The dead stay still: no timers run, no shield returns.
    Advance(20.0);
    EXPECT_EQ(Health->GetShieldSegments(), 0);
}

TEST_F(HealthComponent, PartyModeNeverDies)
{
    // Spawning also points Events at the new hero's recorder, so the deaths counted below are
    // those of the party hero.
    AHeroTestCharacter* PartyHero = SpawnHero(true);
    UHealthComponent* Party = PartyHero->health;
    ASSERT_TRUE(Party->bPartyMode);
    Party->extraLives = 2;
    // Three falls in a row show that, unlike the last stand, this rescue has no cooldown to wait
    // for.
    for (int32 i = 0; i < 3; ++i)
    {
        Party->shieldSegments = 0;
        Party->invulnerabilityTimer = 0.f;
        Party->ApplyDamage(10000.f, false);
        EXPECT_FLOAT_EQ(Party->GetHealth(), 1.f);
        EXPECT_GE(Party->invulnerabilityTimer, 3.f);
    }
    EXPECT_EQ(Events->deaths, 0);
    EXPECT_EQ(Party->extraLives, 2); // the fall comes before an extra life

    // Party regeneration: 1.2 % of the maximum per second.
    Advance(1.0);
    // The last fall left 1 health, and 1.2 % of 100 over one second adds 1.2, giving about 2.2.
    EXPECT_NEAR(Party->GetHealth(), 1.f + 1.2f, 0.05f);
}

TEST_F(HealthComponent, AnExtraLifeRevivesAtHalfWithAFullShield)
{
    // A maximum other than 100 tells half of the maximum from a fixed amount: 180 / 2 = 90.
    Health->SetMaxHealth(180.f);
    Health->AddExtraLives(1);
    HitUnshielded(1000.f);
    EXPECT_FALSE(Health->IsDead());
    EXPECT_FLOAT_EQ(Health->GetHealth(), 90.f);
    EXPECT_EQ(Health->GetShieldSegments(), 4);
    EXPECT_GE(Health->invulnerabilityTimer, 3.f);
    EXPECT_EQ(Health->extraLives, 0);
    EXPECT_EQ(Health->revivesUsed, 1);
    EXPECT_EQ(Revives, 1);
    EXPECT_EQ(Events->deaths, 0);

    HitUnshielded(1000.f);
    EXPECT_TRUE(Health->IsDead());
    EXPECT_EQ(Events->deaths, 1);

    // Taking away more lives than there are stops at 0, so the count cannot go negative.
    Health->AddExtraLives(-5);
    EXPECT_EQ(Health->extraLives, 0);
}

TEST_F(HealthComponent, AnEmptyShieldRefillsFifteenSecondsAfterTheLastHit)
{
    Health->shieldSegments = 0;
    Health->ApplyDamage(1.f, false); // restarts the wait, reaches health
    // From the hit, the checks fall at 7.4, 7.6, 14.9 and 15.1 s, with 0, 1, 3 and 4 segments. The
    // first segment thus returns halfway through the 15 s and the last one at their end.
    Advance(7.4);
    EXPECT_EQ(Health->GetShieldSegments(), 0);
    EXPECT_GT(Health->GetShieldRefillProgress(), 0.9f);
    Advance(0.2);
    EXPECT_EQ(Health->GetShieldSegments(), 1);
    Advance(7.3);
    EXPECT_EQ(Health->GetShieldSegments(), 3);
    Advance(0.2);
    EXPECT_EQ(Health->GetShieldSegments(), 4);
    // A full shield has nothing left to refill, so the progress reads 0 and not 1.
    EXPECT_FLOAT_EQ(Health->GetShieldRefillProgress(), 0.f);
    EXPECT_EQ(Shield.Last(), 4);
}

TEST_F(HealthComponent, HealingAndMaximumChanges)
{
    HitUnshielded(60.f);
    float Healed = 0.f;
    Health->OnHealed.AddLambda([&Healed](float Amount) { Healed += Amount; });
    // Only 60 was missing, so the heal of 100 stops at the maximum and the event reports the 60
    // actually restored. A heal at full health adds nothing to that total.
    Health->Heal(100.f);
    EXPECT_FLOAT_EQ(Health->GetHealth(), 100.f);
    EXPECT_FLOAT_EQ(Healed, 60.f);
    Health->Heal(10.f); // already full
    EXPECT_FLOAT_EQ(Healed, 60.f);

    // The maximum keeps the health's share.
    HitUnshielded(50.f);
    // 50 of 100 is a share of one half, so raising the maximum to 200 gives 100 health.
    Health->SetMaxHealth(200.f);
    EXPECT_FLOAT_EQ(Health->GetHealth(), 100.f);
    EXPECT_FLOAT_EQ(Health->GetHealthPercent(), 0.5f);
    Health->SetMaxHealth(-10.f);
    EXPECT_FLOAT_EQ(Health->GetMaxHealth(), 1.f);

    // The share of one half also survived the maximum of 1, which is why the health is back at 50
    // here.
    Health->SetMaxHealth(100.f);
    Health->SetHealth(0.f);
    EXPECT_FLOAT_EQ(Health->GetHealth(), 50.f); // ignored
    // SetHealth cannot kill: 0 is ignored, a positive value below 1 is raised to 1, and 500 is cut
    // to the maximum.
    Health->SetHealth(0.2f);
    EXPECT_FLOAT_EQ(Health->GetHealth(), 1.f);
    Health->SetHealth(500.f);
    EXPECT_FLOAT_EQ(Health->GetHealth(), 100.f);

    Health->regenerationPerSecond = 10.f;
    HitUnshielded(50.f);
    // 50 health plus 10 per second for one second gives 60; the tolerance absorbs the rounding to
    // whole frames.
    Advance(1.0);
    EXPECT_NEAR(Health->GetHealth(), 60.f, 0.3f);
}

TEST_F(HealthComponent, KillEmptiesEverythingOnce)
{
    Health->Kill();
    Health->Kill();
    EXPECT_TRUE(Health->IsDead());
    EXPECT_EQ(Health->GetShieldSegments(), 0);
    EXPECT_FLOAT_EQ(Health->GetHealth(), 0.f);
    EXPECT_EQ(Events->deaths, 1);
}

// The feedback subsystem draws only with its meshes, which come with the run level's config.
class HealthPresentation : public HealthComponent
{
protected:
    void SetUp() override
    {
        HealthComponent::SetUp();
        // The subsystem belongs to the world, so a party hero spawned later in the same world
        // draws into this one too.
        Feedback = UWorld::GetSubsystem<UFeedbackSubsystem>(Hero->GetWorld());
        ASSERT_NE(Feedback, nullptr);
        Feedback->particleMesh = NewObject<UInstancedStaticMeshComponent>(Hero);
        Feedback->ringMesh = NewObject<UInstancedStaticMeshComponent>(Hero);
        UJolletUserSettings::Get()->screenShake = 10;
    }

    UFeedbackSubsystem* Feedback = nullptr;
};

TEST_F(HealthPresentation, ARevivePresentsItsRingSparklesSlowMotionAndTrauma)
{
    Health->AddExtraLives(1);
    HitUnshielded(1000.f);
    ASSERT_EQ(Revives, 1);
    ASSERT_EQ(Feedback->GetRings().Num(), 1);
    EXPECT_EQ(Feedback->GetRings()[0].colour, FLinearColor(1.f, 0.85f, 0.3f, 1.f));
    EXPECT_FLOAT_EQ(Feedback->GetRings()[0].endRadius, 1100.f);
    // Particle indices therefore run from 0 to 27, and the colour check below reads the last one.
    ASSERT_EQ(Feedback->GetParticleCount(), 28);
    EXPECT_EQ(Feedback->particleStyles[0], EBurstStyle::Sparkle);
    EXPECT_EQ(Feedback->particleColours[27], FLinearColor(1.f, 0.9f, 0.4f, 1.f));
    EXPECT_FLOAT_EQ(Feedback->slowMotionScale, 0.25f);
    EXPECT_GT(Feedback->slowMotionUntil, 0.0);
    EXPECT_FLOAT_EQ(Feedback->trauma, 0.5f);
}

TEST_F(HealthPresentation, APartyFallPresentsItsRingAndPaletteConfetti)
{
    AHeroTestCharacter* PartyHero = SpawnHero(true);
    PartyHero->health->shieldSegments = 0;
    PartyHero->health->invulnerabilityTimer = 0.f;
    PartyHero->health->ApplyDamage(10000.f, false);
    ASSERT_EQ(Feedback->GetRings().Num(), 1);
    EXPECT_EQ(Feedback->GetRings()[0].colour, FLinearColor(1.f, 0.55f, 0.8f, 1.f));
    EXPECT_FLOAT_EQ(Feedback->GetRings()[0].endRadius, 500.f);
    ASSERT_EQ(Feedback->GetParticleCount(), 30);
    // Palette colours differ from one particle to the next, so only the style and full opacity are
    // checked for all 30.
    for (int32 Index = 0; Index < 30; ++Index)
    {
        EXPECT_EQ(Feedback->particleStyles[Index], EBurstStyle::Confetti);
        EXPECT_FLOAT_EQ(Feedback->particleColours[Index].A, 1.f);
    }
    // No frame has been stepped since the fall, so the first particle is still at its starting
    // height, 80 units above the hero's location.
    EXPECT_NEAR(Feedback->particlePositions[0].Z, PartyHero->GetActorLocation().Z + 80.0, 1e-3);
}
