/*
 * Checks what a hit does to an enemy and to the hero, mostly by writing a slot's arrays by hand,
 * dealing a known amount and comparing health and events. A hit on an enemy is scaled by its
 * guards and then taken from its health; a kill raises its events and may leave death spawns,
 * split copies or a delayed blast. Hits on the hero come from contact or DamagePlayer and carry a
 * source that listeners can read only while the hit lasts. Many tests use the bottom face, away
 * from the hero's.
 */
#include "EnemyTestFixture.h"

#include "Core/MathUtility.h"
#include "GameFramework/World.h"
#include "Progression/RunStatsSubsystem.h"

class EnemyDamage : public FEnemyTest
{
};

TEST_F(EnemyDamage, EachGuardScalesTheHit)
{
    AddHero(0, 0);
    // Each case deals 10, so the expected loss reads as a factor: 0.5 for armour, 0.2 for the
    // shield and the spin, 1.5 while a spin winds down and 0 underground.
    const struct
    {
        const char* name;
        EEnemyAbility ability;
        uint8 state;
        bool bFrontShield;
        uint8 affixes;
        float facingDegrees;
        float expected;
    } Cases[] = {
        {"plain", EEnemyAbility::None, 0, false, 0, 0.f, 10.f},
        {"armoured affix", EEnemyAbility::None, 0, false, UEnemySubsystem::AffixArmoured, 0.f, 5.f},
        // The enemy stands at +x and faces -x, straight at the hero: dot 1.
        {"front shield facing the hero", EEnemyAbility::None, 0, true, 0, 180.f, 2.f},
        {"front shield turned away", EEnemyAbility::None, 0, true, 0, 0.f, 10.f},
        {"spinning", EEnemyAbility::Spin, 2, false, 0, 0.f, 2.f},
        {"spin winding down", EEnemyAbility::Spin, 3, false, 0, 0.f, 15.f},
        {"burrowed", EEnemyAbility::Burrow, 0, false, 0, 0.f, 0.f},
        {"surfaced", EEnemyAbility::Burrow, 2, false, 0, 0.f, 10.f},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.name);
        UEnemyTypeData* Type = MakeType();
        // Ten times the hit, so no case ends in a kill and the loss can be read from the health.
        Type->maxHealth = 100.f;
        Type->ability = Case.ability;
        Type->bFrontShield = Case.bFrontShield;
        const int32 Slot = SpawnArrived(Type, FVector2D(300, 0));
        // Written straight into the arrays with no tick before the hit, so the state cannot move
        // on and the facing cannot turn.
        Enemies->abilityStates[Slot] = Case.state;
        Enemies->affixes[Slot] = Case.affixes;
        Enemies->facings[Slot] = Case.facingDegrees;
        Enemies->DamageEnemy(Slot, 10.f, EDamageSource::Item);
        EXPECT_NEAR(100.f - Enemies->healths[Slot], Case.expected, 1e-4);
    }
}

TEST_F(EnemyDamage, TheFrontShieldHoldsFromADotOf034)
{
    AddHero(0, 0);
    UEnemyTypeData* Type = MakeType();
    Type->maxHealth = 100.f;
    Type->bFrontShield = true;
    // Acos(0.34) is about 70.1 degrees, which gives a facing near 109.9 and a shielded loss of 2.
    // For 0.33 the facing is near 109.3 and the full 10 lands. The nudge of 0.01 keeps rounding
    // from dropping 0.34 below the limit, yet is too small to lift 0.33 over it.
    for (const float Dot : {0.34f, 0.33f})
    {
        const int32 Slot = SpawnArrived(Type, FVector2D(300, 0));
        // Toward the hero is -x; a facing whose dot with it is Dot, nudged just above.
        Enemies->facings[Slot] = 180.f - FMath::RadiansToDegrees(FMath::Acos(Dot)) + 0.01f;
        Enemies->DamageEnemy(Slot, 10.f, EDamageSource::Item);
        EXPECT_NEAR(100.f - Enemies->healths[Slot], Dot > 0.335f ? 2.f : 10.f, 1e-3) << Dot;
    }
    // Off the hero's face no shield holds.
    const int32 Away = Spawn(Type, ECubeSide::Bottom, FVector2D(300, 0));
    // The facing that shielded fully on the hero's face; here the whole 10 lands.
    Enemies->facings[Away] = 180.f;
    Enemies->DamageEnemy(Away, 10.f, EDamageSource::Item);
    EXPECT_FLOAT_EQ(Enemies->healths[Away], 90.f);
}

TEST_F(EnemyDamage, OnlyWeaponDamageIsFilteredPushesAndRaisesTheHitEvent)
{
    AddHero(0, 0);
    UEnemyTypeData* Type = MakeType();
    Type->maxHealth = 100.f;
    // 40 / 40 puts the push factor at 1, so the knockback is the full 420.
    Type->radius = 40.f;
    int32 Hits = 0;
    float LastHit = 0.f;
    Enemies->OnEnemyHit.AddLambda(
        [&](int32, float Damage, bool)
        {
            ++Hits;
            LastHit = Damage;
        });
    // Bound before the item hit as well, so a loss of 10 there, and not 20, shows that items
    // bypass the filter.
    Enemies->OutgoingDamageFilter.BindLambda([](int32, float Damage) { return Damage * 2.f; });

    const int32 Slot = SpawnArrived(Type, FVector2D(300, 0));
    Enemies->DamageEnemy(Slot, 10.f, EDamageSource::Item);
    EXPECT_FLOAT_EQ(Enemies->healths[Slot], 90.f);
    EXPECT_EQ(Hits, 0);
    EXPECT_TRUE(Enemies->knockbacks[Slot].IsNearlyZero());

    Enemies->DamageEnemy(Slot, 10.f, EDamageSource::Weapon);
    EXPECT_FLOAT_EQ(Enemies->healths[Slot], 70.f);
    EXPECT_EQ(Hits, 1);
    // The event carries the filtered amount, 10 x 2, and not the amount passed in.
    EXPECT_FLOAT_EQ(LastHit, 20.f);
    // Pushed straight away from the hero, 420 x clamp(40 / radius).
    EXPECT_NEAR(Enemies->knockbacks[Slot].X, 420.0, 1e-3);
    EXPECT_NEAR(Enemies->knockbacks[Slot].Y, 0.0, 1e-3);
    EXPECT_FLOAT_EQ(Enemies->hitFlashes[Slot], 1.f);
}

TEST_F(EnemyDamage, AKillIsBroadcastOnceEvenWhenAListenerHitsAgain)
{
    UEnemyTypeData* Type = MakeType();
    const int32 Slot = Spawn(Type, ECubeSide::Bottom, FVector2D::ZeroVector);
    int32 Kills = 0;
    int32 Hits = 0;
    // Starts as true, so that only the nested call's refusal can make it false.
    bool bNestedKilled = true;
    UEnemyTypeData* KilledType = nullptr;
    Enemies->OnEnemyKilled.AddLambda(
        [&](UEnemyTypeData* Killed, const FFacePoint&)
        {
            ++Kills;
            KilledType = Killed;
            // Hits the dying enemy again from inside its own kill event. The enemy must count as
            // dead before the broadcast, or this call would kill it again and recurse without end.
            bNestedKilled = Enemies->DamageEnemy(Slot, 50.f, EDamageSource::Weapon);
        });
    Enemies->OnEnemyHit.AddLambda([&](int32, float, bool) { ++Hits; });
    EXPECT_TRUE(Enemies->DamageEnemy(Slot, 50.f, EDamageSource::Weapon));
    EXPECT_FALSE(Enemies->DamageEnemy(Slot, 50.f, EDamageSource::Weapon));
    EXPECT_EQ(Kills, 1);
    EXPECT_FALSE(bNestedKilled);
    // The nested hit and the one after it are refused before the hit event, so just the killing
    // hit is counted.
    EXPECT_EQ(Hits, 1);
    EXPECT_EQ(KilledType, Type);
    EXPECT_FLOAT_EQ(Enemies->healths[Slot], 0.f);
    EXPECT_FALSE(Enemies->IsEnemyAlive(Slot));
    // Slots outside the array, below and above, are refused like dead ones.
    EXPECT_FALSE(Enemies->DamageEnemy(-1, 5.f, EDamageSource::Weapon));
    EXPECT_FALSE(Enemies->DamageEnemy(99, 5.f, EDamageSource::Weapon));
}

TEST_F(EnemyDamage, OnlyTheLastBossDownCountsTheBossesOut)
{
    UEnemyTypeData* Boss = MakeBoss();
    const int32 First = Spawn(Boss, ECubeSide::Bottom, FVector2D::ZeroVector);
    const int32 Second = Spawn(Boss, ECubeSide::Bottom, FVector2D(500, 0));
    // The count rises with each boss spawned and falls with each one killed: 2, 1, 0.
    ASSERT_EQ(Enemies->bossesAlive, 2);
    Enemies->DamageEnemy(First, 5000.f, EDamageSource::Item);
    EXPECT_EQ(Enemies->bossesAlive, 1);
    Enemies->DamageEnemy(Second, 5000.f, EDamageSource::Item);
    EXPECT_EQ(Enemies->bossesAlive, 0);
}

class EnemyDeath : public FEnemyTest
{
};

TEST_F(EnemyDeath, DeathSpawnsGoAsDeepAsTheirGenerations)
{
    UEnemyTypeData* Splitting = MakeType();
    Splitting->maxHealth = 40.f;
    // The kind leaves copies of itself, so only the generation limit ends the chain.
    Splitting->deathSpawnType = Splitting;
    Splitting->deathSpawnCount = 2;
    Splitting->deathSpawnGenerations = 1;
    Splitting->deathSpawnHealthScale = 0.25f;
    Enemies->eliteChance = 1.f;
    // Holds back the elite roll for the parent alone. The chance stays at 1 when it dies, so
    // children without affixes show that death spawns suppress the roll themselves.
    Enemies->bSuppressRolls = true;
    const int32 Parent = Spawn(Splitting, ECubeSide::Bottom, FVector2D::ZeroVector);
    Enemies->bSuppressRolls = false;
    Enemies->DamageEnemy(Parent, 100.f, EDamageSource::Item);
    ASSERT_EQ(Enemies->GetEnemyCount(), 2);
    // The parent's slot 0 is not reused yet, so the children are in 1 and 2. Each has 40 x 0.25 =
    // 10 health.
    for (const int32 Child : {1, 2})
    {
        EXPECT_EQ(Enemies->generations[Child], 1);
        EXPECT_FLOAT_EQ(Enemies->maxHealths[Child], 10.f);
        EXPECT_EQ(Enemies->GetEnemyAffixes(Child), 0);
        EXPECT_NEAR(FVector2D::Distance(Enemies->positions[Child], FVector2D::ZeroVector), 45.0, 1e-3);
    }
    // The spawn context is back to normal for the next spawn.
    EXPECT_EQ(Enemies->spawnGeneration, 0);
    EXPECT_FLOAT_EQ(Enemies->spawnHealthScale, 1.f);
    EXPECT_FALSE(Enemies->bSuppressRolls);
    // A child of generation 1 has reached the limit, so its death lowers the count from 2 to 1 and
    // adds nothing.
    Enemies->DamageEnemy(1, 100.f, EDamageSource::Item);
    EXPECT_EQ(Enemies->GetEnemyCount(), 1);
}

TEST_F(EnemyDeath, SplittersLeaveThreeSmallCopiesThatNeverSplitAgain)
{
    UEnemyTypeData* Type = MakeType();
    Type->maxHealth = 100.f;
    Type->deathSpawnType = Type;
    Type->deathSpawnCount = 1;
    // A limit this high lets ordinary death spawns go on, so it cannot be what stops a split copy
    // from leaving more.
    Type->deathSpawnGenerations = 254;
    Enemies->healthMultiplier = 2.f;
    const int32 Slot = Spawn(Type, ECubeSide::Bottom, FVector2D::ZeroVector);
    Enemies->affixes[Slot] = UEnemySubsystem::AffixSplitter;
    Enemies->DamageEnemy(Slot, 10000.f, EDamageSource::Item);
    // One death spawn and three split copies.
    ASSERT_EQ(Enemies->GetEnemySlotCount(), 5);
    for (int32 Copy = 2; Copy < 5; ++Copy)
    {
        EXPECT_EQ(Enemies->generations[Copy], UEnemySubsystem::SplitCopyGeneration);
        // 0.3 x 2 x 100 = 60: the run's health multiplier applies to the copies as well.
        EXPECT_FLOAT_EQ(Enemies->maxHealths[Copy], 0.3f * 2.f * 100.f);
        EXPECT_FLOAT_EQ(Enemies->scales[Copy], 0.65f);
        Enemies->affixes[Copy] = UEnemySubsystem::AffixSplitter;
    }
    // Without the affix this copy could leave only the kind's own death spawn. The slot count
    // staying at 5 shows that even this is denied to a split copy.
    Enemies->affixes[2] = 0;
    Enemies->DamageEnemy(2, 10000.f, EDamageSource::Item);
    EXPECT_EQ(Enemies->GetEnemySlotCount(), 5);
}

TEST_F(EnemyDeath, ExplodersLeaveABlastAndFollowersLetGo)
{
    Enemies->damageMultiplier = 1.5f;
    UEnemyTypeData* Type = MakeType();
    Type->groupSize = 2;
    Type->groupShape = EEnemyGroupShape::Chain;
    // Slot 0 leads and slot 1 follows it, which makes one follower.
    ASSERT_EQ(Enemies->SpawnEnemyGroup(Type, FFacePoint(ECubeSide::Bottom, FVector2D(100, 50))), 2);
    ASSERT_EQ(Enemies->followerCount, 1);
    Enemies->affixes[1] = UEnemySubsystem::AffixExploder;
    // Read before the kill, to compare with where the blast is left.
    const FFacePoint Point = Enemies->GetEnemyFacePoint(1);
    Enemies->DamageEnemy(1, 100.f, EDamageSource::Item);
    EXPECT_EQ(Enemies->followerCount, 0);
    EXPECT_EQ(Enemies->chainLeaderIds[1], 0);
    ASSERT_EQ(Enemies->pendingBlasts.Num(), 1);
    EXPECT_EQ(Enemies->pendingBlasts[0].point, Point);
    EXPECT_FLOAT_EQ(Enemies->pendingBlasts[0].timer, 0.9f);
    EXPECT_FLOAT_EQ(Enemies->pendingBlasts[0].radius, 260.f);
    // The run's damage multiplier is included: 18 x 1.5 = 27.
    EXPECT_FLOAT_EQ(Enemies->pendingBlasts[0].damage, 27.f);
}

TEST_F(EnemyDeath, ElitesRaiseTheirOwnEventAfterTheKill)
{
    UEnemyTypeData* Type = MakeType();
    // Both handlers write to one list, so it shows the order between the two events and not just
    // their number.
    TArray<FString> Order;
    Enemies->OnEnemyKilled.AddLambda([&](UEnemyTypeData*, const FFacePoint&) { Order.Add(TEXT("kill")); });
    Enemies->OnEliteKilled.AddLambda([&](const FFacePoint&) { Order.Add(TEXT("elite")); });
    const int32 Plain = Spawn(Type, ECubeSide::Bottom, FVector2D::ZeroVector);
    const int32 Elite = Spawn(Type, ECubeSide::Bottom, FVector2D::ZeroVector);
    // Enraged alone is not elite.
    const int32 Enraged = Spawn(Type, ECubeSide::Bottom, FVector2D::ZeroVector);
    Enemies->affixes[Elite] = UEnemySubsystem::AffixFast;
    Enemies->affixes[Enraged] = UEnemySubsystem::AffixEnraged;
    Enemies->DamageEnemy(Plain, 100.f, EDamageSource::Item);
    Enemies->DamageEnemy(Elite, 100.f, EDamageSource::Item);
    Enemies->DamageEnemy(Enraged, 100.f, EDamageSource::Item);
    EXPECT_EQ(Order, (TArray<FString>{TEXT("kill"), TEXT("kill"), TEXT("elite"), TEXT("kill")}));
}

TEST_F(EnemyDeath, ABigKindPopsWithAWordOnTheTopFace)
{
    UEnemyTypeData* Big = MakeType();
    Big->maxHealth = 60.f;
    const int32 Slot = SpawnArrived(Big, FVector2D::ZeroVector);
    Enemies->DamageEnemy(Slot, 100.f, EDamageSource::Item);
    // The word is one of five, so any of them will do.
    const bool bPopped = SawText("POP !") || SawText("PAF !") || SawText("BOUM !") || SawText("SPLASH !") || SawText("CRAC !");
    EXPECT_TRUE(bPopped);
    const int32 Boss = SpawnArrived(MakeBoss(), FVector2D::ZeroVector);
    Enemies->DamageEnemy(Boss, 5000.f, EDamageSource::Item);
    EXPECT_TRUE(SawText("K.O. !"));
}

class EnemyContact : public FEnemyTest
{
};

TEST_F(EnemyContact, TheStrongestTouchingEnemyHitsOncePerInvulnerability)
{
    UHealthComponent* Health = AddUnshieldedHero();
    // Both enemies touch the hero, but the hits are not added up: the loss is 30 x 0.6 = 18 and
    // not 40 x 0.6 = 24, and the source is the strong one's position.
    UEnemyTypeData* Weak = MakeType();
    Weak->contactDamagePerSecond = 10.f;
    UEnemyTypeData* Strong = MakeType();
    Strong->contactDamagePerSecond = 30.f;
    SpawnArrived(Weak, FVector2D(30, 0));
    const int32 StrongSlot = SpawnArrived(Strong, FVector2D(-30, 0));
    FFacePoint Source;
    bool bSourceSeen = false;
    Health->OnDamageTaken.AddLambda([&](float, bool) { bSourceSeen = Enemies->GetPlayerHitInfo(Source); });

    const float Before = Health->GetHealth();
    Tick();
    EXPECT_NEAR(Before - Health->GetHealth(), 30.f * 0.6f, 1e-3);
    EXPECT_TRUE(bSourceSeen);
    EXPECT_EQ(Source, Enemies->GetEnemyFacePoint(StrongSlot));
    EXPECT_FALSE(Enemies->GetPlayerHitInfo(Source));

    // The invulnerability that follows keeps further contact out.
    const float AfterHit = Health->GetHealth();
    Tick();
    EXPECT_FLOAT_EQ(Health->GetHealth(), AfterHit);
}

TEST_F(EnemyContact, ArrivingAndStunnedEnemiesDoNotHurtAndFarOnesDoNotTouch)
{
    UHealthComponent* Health = AddUnshieldedHero();
    UEnemyTypeData* Type = MakeType();
    // Left in its arrival, unlike the SpawnArrived ones. At 20 units it would touch the hero, as
    // would the stunned one, so only their condition spares the hero; the third, at 200, is simply
    // too far away.
    const int32 Arriving = Spawn(Type, ECubeSide::Top, FVector2D(20, 0));
    ASSERT_TRUE(Enemies->IsEnemySpawning(Arriving));
    const int32 Stunned = SpawnArrived(Type, FVector2D(-20, 0));
    Enemies->StunEnemy(Stunned, 5.f, false);
    SpawnArrived(Type, FVector2D(200, 0));
    const float Before = Health->GetHealth();
    Tick();
    EXPECT_FLOAT_EQ(Health->GetHealth(), Before);
}

TEST_F(EnemyContact, TierEnrageAndRunDamageRaiseTheHit)
{
    UHealthComponent* Health = AddUnshieldedHero();
    Health->maxHealth = Health->health = 1000.f;
    Enemies->damageMultiplier = 2.f;
    UEnemyTypeData* Type = MakeType();
    Type->contactDamagePerSecond = 10.f;
    const int32 Slot = SpawnArrived(Type, FVector2D(30, 0));
    Enemies->tiers[Slot] = 2;
    Enemies->affixes[Slot] = UEnemySubsystem::AffixEnraged;
    Tick();
    // Tier and enrage give 2.4 x 1.5 = 3.6, the run doubles that and contact takes 0.6 of it: 10 x
    // 3.6 x 2 x 0.6 = 43.2.
    EXPECT_NEAR(1000.f - Health->GetHealth(), 10.f * 2.4f * 1.5f * 2.f * 0.6f, 1e-3);
}

class EnemyHitSource : public FEnemyTest
{
};

TEST_F(EnemyHitSource, ANestedHitRestoresTheOuterSource)
{
    AddHero(0, 0);
    UHealthComponent* Health = Hero->health;
    // Otherwise the outer hit would make the hero invulnerable and the nested one could be
    // refused.
    Health->hitInvulnerability = 0.f;
    TArray<FFacePoint> Seen;
    TArray<bool> Valid;
    bool bNested = false;
    Health->OnDamageTaken.AddLambda(
        [&](float, bool)
        {
            // Only the first call deals a further hit; without the flag the handler would call
            // itself endlessly.
            if (!bNested)
            {
                bNested = true;
                Enemies->DamagePlayer(1.f, false, FVector2D(9, 9));
            }
            FFacePoint Point;
            Valid.Add(Enemies->GetPlayerHitInfo(Point));
            Seen.Add(Point);
        });
    Enemies->DamagePlayer(1.f, false, FVector2D(100, -50));
    // The outer handler deals its nested hit before it records anything, so the inner source (9,
    // 9) comes first. The second entry shows the outer source put back and not cleared.
    ASSERT_EQ(Seen.Num(), 2);
    EXPECT_EQ(Seen[0], FFacePoint(ECubeSide::Top, FVector2D(9, 9)));
    EXPECT_TRUE(Valid[1]);
    EXPECT_EQ(Seen[1], FFacePoint(ECubeSide::Top, FVector2D(100, -50)));
    FFacePoint After;
    EXPECT_FALSE(Enemies->GetPlayerHitInfo(After));

    // Without an attacker the hit has no source.
    Valid.Reset();
    bNested = true;
    // No position is passed, so the event still fires but finds no source to read.
    Enemies->DamagePlayer(1.f, false);
    ASSERT_EQ(Valid.Num(), 1);
    EXPECT_FALSE(Valid[0]);
}

TEST_F(EnemyDamage, RunStatisticsRecordEachHitAfterTheGuardsBySource)
{
    URunStatsSubsystem* Stats = GetWorld()->GetSubsystem<URunStatsSubsystem>();
    ASSERT_NE(Stats, nullptr);
    UEnemyTypeData* Type = MakeType();
    Type->maxHealth = 100.f;
    const int32 Slot = SpawnArrived(Type, FVector2D(300, 0));
    Enemies->affixes[Slot] = UEnemySubsystem::AffixArmoured;
    Enemies->DamageEnemy(Slot, 10.f, EDamageSource::Weapon);
    Enemies->DamageEnemy(Slot, 30.f, EDamageSource::Item);
    // Armour halves both hits before they are recorded, 10 to 5 and 30 to 15. Index 0 holds weapon
    // damage and 1 item damage, while the biggest hit is taken across both.
    EXPECT_FLOAT_EQ(Stats->damageDealt[0], 5.f);
    EXPECT_FLOAT_EQ(Stats->damageDealt[1], 15.f);
    EXPECT_FLOAT_EQ(Stats->biggestHit, 15.f);
}
