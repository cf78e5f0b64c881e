/*
 * Runs enemies through their abilities on simulated time and checks the states, positions, health
 * and projectiles that result. Most tests shape a kind with MakeAbilityType, spawn it already
 * arrived, zero its ability timer so the ability can start at once, then advance the clock and
 * read the subsystem's per-slot arrays. In the expected sequences 0 is idle, 1 the windup, 2 the
 * ability under way and 3 the recovery. A burrower differs: it is underground in 0 and surfaced in
 * 2.
 */
#include "EnemyTestFixture.h"

#include "GameFramework/World.h"
#include "Player/ProjectileSubsystem.h"
#include "Render/StaticMesh.h"
#include "UObject/UObjectGlobals.h"

#include <vector>

class EnemyAbilities : public FEnemyTest
{
protected:
    void SetUp() override
    {
        FEnemyTest::SetUp();
        Health = AddUnshieldedHero();
        Health->maxHealth = Health->health = 10000.f;
        // Without a pause after a hit, an earlier hit cannot hide a later one from the health
        // checks.
        Health->hitInvulnerability = 0.f;
        Projectiles = GetWorld()->GetSubsystem<UProjectileSubsystem>();
    }

    // A kind with short, distinct phases (windup 0.2, duration 0.3, recovery 0.4, cooldown 0.5)
    // that does not walk, so only its ability moves it.
    UEnemyTypeData* MakeAbilityType(EEnemyAbility Ability)
    {
        UEnemyTypeData* Type = MakeType();
        Type->ability = Ability;
        Type->abilityRange = 800.f;
        Type->abilityWindup = 0.2f;
        Type->abilityDuration = 0.3f;
        Type->abilityRecovery = 0.4f;
        Type->abilityCooldown = 0.5f;
        Type->abilityRadius = 150.f;
        Type->abilityPower = 10.f;
        Type->abilitySpeed = 600.f;
        Type->moveSpeed = 0.f;
        return Type;
    }

    // The states the enemy of that id goes through over the time, each once per stay; -1 when it is gone.
    std::vector<int32> StatesOver(int32 Id, float Seconds)
    {
        // The state is read before each tick, so the first entry is the state at the call, and one
        // that came and went within a single tick would not be listed.
        std::vector<int32> Seen;
        constexpr float Frame = 1.f / 60.f;
        for (float Elapsed = 0.f; Elapsed < Seconds; Elapsed += Frame)
        {
            const int32 Slot = Enemies->FindEnemyById(Id);
            // Looked up by id on each frame, so that an enemy that has left reads as -1 instead of
            // whatever its old slot holds.
            const int32 State = Slot >= 0 ? Enemies->abilityStates[Slot] : -1;
            if (Seen.empty() || Seen.back() != State)
            {
                Seen.push_back(State);
            }
            if (State < 0)
            {
                break;
            }
            Enemies->Tick(Frame);
        }
        return Seen;
    }

    UHealthComponent* Health = nullptr;
    UProjectileSubsystem* Projectiles = nullptr;
};

TEST_F(EnemyAbilities, EachAbilityRunsThroughItsStates)
{
    struct FCase
    {
        EEnemyAbility Ability;
        std::vector<int32> States;
        bool bHurtsHero;
    };
    // A charge needs 0.2 + 0.3 + 0.4 + 0.5 = 1.4 s to reach its second windup, which the 1.5 s run
    // just covers. It does not hurt the hero because 0.3 s at 600 takes it only from 400 to about
    // 220. A spinner is in state 2 from its spawn, with no windup.
    const FCase Cases[] = {
        {EEnemyAbility::Charge, {0, 1, 2, 3, 0, 1}, false},
        {EEnemyAbility::Explode, {0, 1, -1}, true},
        {EEnemyAbility::Burrow, {0, 1, 2, 0, 1}, true},
        {EEnemyAbility::Nova, {0, 1, 0, 1}, false},
        {EEnemyAbility::Blink, {0, 1, 3, 0}, false},
        {EEnemyAbility::Stomp, {0, 1, 3, 0, 1}, true},
        // It spins through the hero.
        {EEnemyAbility::Spin, {2, 3, 2}, true},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(int32(Case.Ability));
        Enemies->ClearAllEnemies();
        UEnemyTypeData* Type = MakeAbilityType(Case.Ability);
        // 400 lets area abilities reach the hero from the spawn point. A blink needs a distance
        // above 1.5 times its radius: 150 asks for 225, while 400 would ask for 600 and keep it
        // idle.
        Type->abilityRadius = Case.Ability == EEnemyAbility::Blink ? 150.f : 400.f;
        const int32 Slot = SpawnArrived(Type, FVector2D(400, 0));
        Enemies->abilityTimers[Slot] = 0.f;
        const float Before = Health->GetHealth();
        std::vector<int32> States = StatesOver(Enemies->GetEnemyId(Slot), 1.5f);
        // The run can go on past the expected states, so the list is cut to their number; a list
        // that is too short still fails the comparison.
        States.resize(FMath::Min(States.size(), Case.States.size()));
        EXPECT_EQ(States, Case.States);
        EXPECT_EQ(Health->GetHealth() < Before, Case.bHurtsHero);
    }
}

TEST_F(EnemyAbilities, AChargeRushesAlongItsDirectionAndHurtsOtherKindsItTouches)
{
    UEnemyTypeData* Charger = MakeAbilityType(EEnemyAbility::Charge);
    Charger->bAbilityHurtsEnemies = true;
    // Long enough that the charger is still rushing at both checks, 0.3 s and 0.8 s after the
    // start.
    Charger->abilityDuration = 1.f;
    UEnemyTypeData* Victim = MakeType();
    Victim->maxHealth = 1000.f;
    Victim->moveSpeed = 0.f;
    Victim->radius = 60.f;
    const int32 Slot = SpawnArrived(Charger, FVector2D(0, 600));
    const int32 Other = SpawnArrived(Victim, FVector2D(0, 300));
    Enemies->abilityTimers[Slot] = 0.f;
    RunFor(0.3f);
    // 0.3 s is past the 0.2 s windup, so the velocity read next is that of the rush. With a run
    // speed multiplier of 1 it is 600 x (1 + 1) / 2 = 600.
    ASSERT_EQ(Enemies->abilityStates[Slot], 2);
    // Speed x (run speed multiplier + 1) / 2, toward the hero.
    EXPECT_NEAR(Enemies->velocities[Slot].Y, -600.0, 1.0);
    // By now the rush has lasted about 0.6 s and covered some 360 units, from y 600 to about 240,
    // through the victim at 300.
    RunFor(0.5f);
    EXPECT_LT(Enemies->healths[Other], 1000.f);
}

TEST_F(EnemyAbilities, AnExploderOrSuicideChargerLeavesWithoutAKill)
{
    UEnemyTypeData* Exploder = MakeAbilityType(EEnemyAbility::Explode);
    UEnemyTypeData* Diver = MakeAbilityType(EEnemyAbility::Charge);
    Diver->bDiesAfterAbility = true;
    int32 Kills = 0;
    Enemies->OnEnemyKilled.AddLambda([&](UEnemyTypeData*, const FFacePoint&) { ++Kills; });
    for (UEnemyTypeData* Type : {Exploder, Diver})
    {
        const int32 Slot = SpawnArrived(Type, FVector2D(300, 0));
        Enemies->abilityTimers[Slot] = 0.f;
        // The id is taken while the enemy is alive, since the slot number alone cannot tell
        // afterwards whether this enemy is gone.
        const int32 Id = Enemies->GetEnemyId(Slot);
        // Windup, rush and recovery add up to 0.9 s, so one second is enough whichever of them the
        // diver leaves after.
        RunFor(1.f);
        EXPECT_EQ(Enemies->FindEnemyById(Id), -1);
    }
    EXPECT_EQ(Kills, 0);
}

TEST_F(EnemyAbilities, ABurrowerIsUntouchableUntilItSurfacesAndItsEruptionSparesEnemies)
{
    UEnemyTypeData* Burrower = MakeAbilityType(EEnemyAbility::Burrow);
    // Switched on so that the unhurt neighbour shows a rule of the burrow itself and not just a
    // kind that spares its allies.
    Burrower->bAbilityHurtsEnemies = true;
    UEnemyTypeData* Plain = MakeType();
    Plain->moveSpeed = 0.f;
    const int32 Slot = SpawnArrived(Burrower, FVector2D(300, 0));
    // 100 units from the burrower and so inside its ability radius of 150: the eruption does cover
    // it.
    const int32 Neighbour = SpawnArrived(Plain, FVector2D(300, 100));
    // No timer is set first, as a burrower is underground from its spawn. The same hit is accepted
    // at the end of the test, once it has surfaced.
    EXPECT_FALSE(Enemies->DamageEnemy(Slot, 1000.f, EDamageSource::Weapon));
    EXPECT_FALSE(Enemies->IsEnemyTargetable(Slot));
    RunFor(0.3f);
    ASSERT_EQ(Enemies->abilityStates[Slot], 2);
    EXPECT_TRUE(Enemies->IsEnemyTargetable(Slot));
    EXPECT_FLOAT_EQ(Enemies->healths[Neighbour], Enemies->maxHealths[Neighbour]);
    EXPECT_TRUE(Enemies->DamageEnemy(Slot, 1000.f, EDamageSource::Weapon));
}

TEST_F(EnemyAbilities, ANovaFiresAtLeastSixAndAVolleySpreadsItsShots)
{
    UEnemyTypeData* Nova = MakeAbilityType(EEnemyAbility::Nova);
    Nova->projectileMesh = NewObject<UStaticMesh>(Nova);
    // One shot is asked for, so the six counted below are the nova's own minimum.
    Nova->projectilesPerShot = 1;
    const int32 Slot = SpawnArrived(Nova, FVector2D(300, 0));
    Enemies->abilityTimers[Slot] = 0.f;
    // Past the 0.2 s windup but well before the next nova, so just one burst is counted.
    RunFor(0.25f);
    EXPECT_EQ(Projectiles->GetProjectileCount(), 6);

    Projectiles->ClearAllProjectiles();
    Nova->projectilesPerShot = 3;
    Nova->projectileSpread = 90.f;
    // Turning the aim (-1, 0) by -90, 0 and 90 degrees gives +y, -x and -y, in the order the
    // projectiles are stored. The kind was changed after its spawn, so the count and spread must
    // be read when it fires.
    Enemies->FireEnemyVolley(Slot, FVector2D(-1, 0));
    ASSERT_EQ(Projectiles->GetProjectileCount(), 3);
    // Centred on the aim: a quarter turn to each side.
    EXPECT_NEAR(Projectiles->velocities[0].GetSafeNormal().Y, 1.0, 1e-3);
    EXPECT_NEAR(Projectiles->velocities[1].GetSafeNormal().X, -1.0, 1e-3);
    EXPECT_NEAR(Projectiles->velocities[2].GetSafeNormal().Y, -1.0, 1e-3);

    // A kind without a projectile mesh never shoots.
    Projectiles->ClearAllProjectiles();
    Nova->projectileMesh = nullptr;
    Enemies->FireEnemyShot(Slot);
    EXPECT_EQ(Projectiles->GetProjectileCount(), 0);
}

TEST_F(EnemyAbilities, ABlinkLandsBesideTheHeroOnlyFromFarEnough)
{
    UEnemyTypeData* Blinker = MakeAbilityType(EEnemyAbility::Blink);
    Blinker->moveSpeed = 0.f;
    // Within 1.5 x the radius it stays idle.
    const int32 Close = SpawnArrived(Blinker, FVector2D(200, 0));
    // The timer is run out here too, so that only the distance can hold the blink back: 1.5 x 150
    // = 225, and the hero is 200 away.
    Enemies->abilityTimers[Close] = 0.f;
    RunFor(0.3f);
    EXPECT_EQ(Enemies->abilityStates[Close], 0);

    Enemies->ClearAllEnemies();
    const int32 Slot = SpawnArrived(Blinker, FVector2D(700, 0));
    Enemies->abilityTimers[Slot] = 0.f;
    RunFor(0.3f);
    // The hero stands at the face's centre, so the length of the position is the distance to the
    // hero: the blink lands at the ability radius.
    EXPECT_NEAR(Enemies->positions[Slot].Size(), 150.0, 1.0);
}

TEST_F(EnemyAbilities, ABlinkerWiderThanTheFaceLandsOnItsCentre)
{
    UEnemyTypeData* Wide = MakeAbilityType(EEnemyAbility::Blink);
    // With a radius of twice the half size, no spot keeps the whole body on the face, so the range
    // of allowed positions is empty. The centre is the expected answer to that.
    Wide->radius = 2.f * Cube->GetHalfSize();
    Wide->moveSpeed = 0.f;
    Wide->abilityRadius = 100.f;
    const int32 Slot = SpawnArrived(Wide, FVector2D(500, 0));
    Enemies->abilityTimers[Slot] = 0.f;
    RunFor(0.3f);
    // State 3 follows the blink, so this shows that the jump took place before its landing point
    // is compared.
    ASSERT_EQ(Enemies->abilityStates[Slot], 3);
    EXPECT_EQ(Enemies->positions[Slot], FVector2D::ZeroVector);
}

TEST_F(EnemyAbilities, HealersMendAndRalliersHasteTheirAllies)
{
    UEnemyTypeData* Healer = MakeAbilityType(EEnemyAbility::Heal);
    UEnemyTypeData* Rallier = MakeAbilityType(EEnemyAbility::Rally);
    Rallier->abilityDuration = 3.f;
    UEnemyTypeData* Ally = MakeType();
    Ally->maxHealth = 100.f;
    Ally->moveSpeed = 0.f;
    const int32 Hurt = SpawnArrived(Ally, FVector2D(-2000, 0));
    // 900 units from the healer and 1100 from the rallier, far beyond their radius of 150, while
    // the other ally is 100 from both.
    const int32 Outside = SpawnArrived(Ally, FVector2D(-2000, 1000));
    Enemies->healths[Hurt] = Enemies->healths[Outside] = 10.f;
    const int32 Mender = SpawnArrived(Healer, FVector2D(-2000, 100));
    Enemies->abilityTimers[Mender] = 0.f;
    // Shorter than the 0.2 s windup, so the heal has to work without one, and shorter than the 0.5
    // s between pulses, so it lands once: 10 + 10 x 0.5 = 15.
    RunFor(0.05f);
    // Power 10 a second over the 0.5 s cooldown.
    EXPECT_FLOAT_EQ(Enemies->healths[Hurt], 15.f);
    EXPECT_FLOAT_EQ(Enemies->healths[Outside], 10.f);

    const int32 Drummer = SpawnArrived(Rallier, FVector2D(-2000, -100));
    Enemies->abilityTimers[Drummer] = 0.f;
    RunFor(0.05f);
    // The haste starts from the rallier's 3 s duration and has run down for at most 0.05 s.
    EXPECT_GT(Enemies->hasteTimers[Hurt], 2.5f);
    EXPECT_EQ(Enemies->hasteTimers[Outside], 0.f);
}

TEST_F(EnemyAbilities, AnEnragedBossWindsUpFasterButAnExplodersFuseDoesNot)
{
    struct FCase
    {
        EEnemyAbility Ability;
        float Windup;
    };
    for (const FCase Case : {FCase{EEnemyAbility::Stomp, 0.6f}, FCase{EEnemyAbility::Explode, 1.f}})
    {
        SCOPED_TRACE(int32(Case.Ability));
        Enemies->ClearAllEnemies();
        UEnemyTypeData* Boss = MakeAbilityType(Case.Ability);
        Boss->bIsBoss = true;
        // With a windup of 1 s the timer reads directly as the factor: 0.6 for the enraged stomp,
        // 1 for the fuse.
        Boss->abilityWindup = 1.f;
        const int32 Slot = SpawnArrived(Boss, FVector2D(300, 0));
        Enemies->affixes[Slot] = UEnemySubsystem::AffixEnraged;
        Enemies->abilityTimers[Slot] = 0.f;
        // A single tick starts the windup. The tolerance is far below a frame, so the timer must
        // still hold its full value afterwards.
        Tick(1.f / 60.f);
        ASSERT_EQ(Enemies->abilityStates[Slot], 1);
        EXPECT_NEAR(Enemies->abilityTimers[Slot], Case.Windup, 1e-4);
    }
}

TEST_F(EnemyAbilities, ABlastHitsInsideAndCreditsANearMissWithAnOpenPerfectDash)
{
    int32 Dashes = 0;
    Health->OnPerfectDash.AddLambda([&] { ++Dashes; });
    FFacePoint Seen;
    bool bSourceSeen = false;
    // The source is asked for inside the event, the only time it can be read.
    Health->OnDamageTaken.AddLambda([&](float, bool) { bSourceSeen = Enemies->GetPlayerHitInfo(Seen); });
    // The blast hits when its radius touches the hero's, so the limit is the sum of the two.
    const float Reach = 200.f + Enemies->GetPlayerRadius();
    struct FCase
    {
        double Distance;
        bool bHit;
        bool bDash;
    };
    // One unit inside the limit is a hit, 600 beyond it still counts as a near miss and 800 beyond
    // it does not, so the near-miss band ends between the last two.
    for (const FCase Case : {FCase{Reach - 1.0, true, false}, FCase{Reach + 600.0, false, true}, FCase{Reach + 800.0, false, false}})
    {
        SCOPED_TRACE(Case.Distance);
        Dashes = 0;
        bSourceSeen = false;
        // The dash window is open in both misses, so distance alone decides which of them is
        // credited. It is shut for the hit, which must land as plain damage.
        Health->perfectDashTimer = Case.bHit ? 0.f : 0.2f;
        const float Before = Health->GetHealth();
        const FFacePoint Centre(ECubeSide::Top, FVector2D(Case.Distance, 0));
        Enemies->BlastAt(Centre, 200.f, 25.f, 0.f, FLinearColor::White);
        EXPECT_EQ(Before - Health->GetHealth() > 0.f, Case.bHit);
        EXPECT_EQ(Dashes, Case.bDash ? 1 : 0);
        EXPECT_EQ(bSourceSeen, Case.bHit);
        if (Case.bHit)
        {
            EXPECT_EQ(Seen, Centre);
        }
        EXPECT_FALSE(Enemies->GetPlayerHitInfo(Seen)) << "the hit source is held only during the hit";
    }
}

TEST_F(EnemyAbilities, APendingBlastGoesOffWhenItsTimerRunsOut)
{
    UEnemyTypeData* Plain = MakeType();
    Plain->maxHealth = 1000.f;
    Plain->moveSpeed = 0.f;
    // Far from the hero and 50 units from the blast's centre, within its radius of 150.
    const int32 Near = SpawnArrived(Plain, FVector2D(2000, 0));
    FEnemyBlast Blast;
    Blast.point = FFacePoint(ECubeSide::Top, FVector2D(2000, 50));
    Blast.timer = 0.5f;
    Blast.radius = 150.f;
    Blast.damage = 10.f;
    Enemies->pendingBlasts.Add(Blast);
    // 0.4 s leaves the 0.5 s timer unfinished; the next 0.2 s carries it past zero.
    RunFor(0.4f);
    EXPECT_FLOAT_EQ(Enemies->healths[Near], 1000.f);
    RunFor(0.2f);
    EXPECT_TRUE(Enemies->pendingBlasts.IsEmpty());
    // A blast of 10 takes 30 from an enemy, three times its damage value.
    EXPECT_FLOAT_EQ(Enemies->healths[Near], 970.f);
}
