/*
 * Exercises what happens when a shot meets enemies, the hero or a clearing circle, and how its
 * detonation is shown. The fixture tests place enemies, step once before firing, launch variations
 * of the default Shot and then read the subsystems' rows directly. Their figures rest on that
 * default's 10 damage and 1000 units per second and on steps of 1/60 second. The last test needs
 * no world and checks the list of remembered ids by itself.
 */
#include "ProjectileTestFixture.h"

#include "Core/PlatformTime.h"
#include "Feedback/FeedbackSubsystem.h"
#include "Feedback/SoundLibrary.h"
#include "GameFramework/World.h"
#include "Render/NiagaraFunctionLibrary.h"

namespace
{
class ProjectileHits : public FProjectileTest
{
protected:
    // The hero takes whole hits: no shield segment absorbs them.
    void Unshield()
    {
        HeroHealth->shieldSegments = 0;
        HeroHealth->maxShieldSegments = 0;
        // Time left on this timer would let the hero ignore the very shot under test.
        HeroHealth->invulnerabilityTimer = 0.f;
    }

    FVector2D HeroAt() const { return Enemies->GetPlayerFacePoint().position; }
};
} // namespace

TEST_F(ProjectileHits, PierceDecidesHowManyDifferentEnemiesOneShotHits)
{
    struct FCase
    {
        const char* What;
        int32 Pierce;
        float Speed;
        // Health each of the four enemies in the shot's path ends with.
        float Expected[4];
    };
    // At 1000 units per second a shot could pass all four enemies within its one second. At 120 it
    // only gets from -960 to -840, past the enemy at -900 and short of the one at -700. It
    // overlaps the first for many steps with pierce to spare, so a repeated hit would show as
    // health below 90.
    const FCase Cases[] = {
        {"pierce 0 stops at the first", 0, 1000.f, {90.f, 100.f, 100.f, 100.f}},
        {"pierce 2 hits three", 2, 1000.f, {90.f, 90.f, 90.f, 100.f}},
        {"a slow shot still hits each one once", 5, 120.f, {90.f, 100.f, 100.f, 100.f}},
    };
    for (const FCase& Case : Cases)
    {
        Enemies->ClearAllEnemies();
        Projectiles->ClearAllProjectiles();
        const int32 Ids[4] = {SpawnEnemy(-900, -1500), SpawnEnemy(-700, -1500), SpawnEnemy(-500, -1500), SpawnEnemy(-300, -1500)};
        Step();
        FProjectileParams Params = Shot(-960, -1500);
        Params.pierce = Case.Pierce;
        Params.speed = Case.Speed;
        Params.lifetime = 1.f;
        Fire(Params);
        // Two steps more than the one-second lifetime: the slow shot still has pierce left, so
        // only its age can end it before the count.
        Step(62);
        EXPECT_EQ(Projectiles->GetProjectileCount(), 0) << Case.What;
        for (int32 Enemy = 0; Enemy < 4; ++Enemy)
        {
            EXPECT_FLOAT_EQ(HealthOf(Ids[Enemy]), Case.Expected[Enemy]) << Case.What << ", enemy " << Enemy;
        }
    }
}

TEST_F(ProjectileHits, AShotWithoutPierceOverlappingTwoEnemiesHurtsOnlyTheFirstTheGridGives)
{
    const int32 First = SpawnEnemy(1000, -1000);
    const int32 Second = SpawnEnemy(1010, -1000);
    Step();
    FProjectileParams Params = Shot(1005, -1000);
    // Without a direction the shot stands 5 units from each enemy and overlaps both in the same
    // step. Neither is nearer, so only the order of the grid's answer decides which one spends the
    // shot.
    Params.direction = FVector2D::ZeroVector;
    Fire(Params);
    Step();
    EXPECT_FLOAT_EQ(HealthOf(First), 90.f);
    EXPECT_FLOAT_EQ(HealthOf(Second), 100.f);
    EXPECT_EQ(Projectiles->GetProjectileCount(), 0);
}

TEST_F(ProjectileHits, ASpentShotRicochetsToTheNearestUnhitEnemyAndDetonatesWhereItHit)
{
    const int32 First = SpawnEnemy(0, -2500);
    const int32 Nearest = SpawnEnemy(0, -2200);
    // The hit falls between X -100 and 0. From there the enemy at (0, -2200) is at most about 316
    // units away and this one at least 380, so the choice of target does not hang on the exact
    // point of contact.
    const int32 Farther = SpawnEnemy(380, -2500);
    Step();
    UNiagaraSystem* Impact = MakeEffect();
    Impact->Duration = 1.f;
    FProjectileParams Params = Shot(-100, -2500);
    Params.speed = 400.f;
    Params.lifetime = 0.3f;
    Params.ricochets = 1;
    Params.impactSystem = Impact;
    Fire(Params);

    // Stopping on the step of the hit shows the row with its new velocity, before the ricochet
    // flies on.
    ASSERT_TRUE(Engine().StepUntil([&] { return HealthOf(First) < 100.f; }, 30));
    ASSERT_EQ(Projectiles->GetProjectileCount(), 1);
    const FVector2D HitAt = Projectiles->positions[0];
    const FVector2D Heading = Projectiles->velocities[0].GetSafeNormal();
    EXPECT_NEAR(Projectiles->velocities[0].Size(), 600.0, 1e-3) << "at least 600 units per second";
    // The shot was fired with 0.3 seconds to live, so the ricochet must have lengthened its life.
    // Without that, 600 units per second would carry it at most 180 units, short of an enemy about
    // 300 away.
    EXPECT_GE(Projectiles->lifeLeft[0], 0.79f);
    EXPECT_TRUE(Heading.Equals((FVector2D(0, -2200) - HitAt).GetSafeNormal(), 1e-6));
    ASSERT_EQ(Projectiles->impactEffects.Num(), 1);
    EXPECT_TRUE(Projectiles->impactEffects[0]->GetComponentLocation().Equals(
        Cube->FacePointToWorld(FFacePoint(ECubeSide::Top, HitAt)) + FVector(0, 0, 60), 1e-3));

    Step(60);
    EXPECT_EQ(Projectiles->GetProjectileCount(), 0);
    EXPECT_FLOAT_EQ(HealthOf(First), 90.f) << "never hit twice";
    EXPECT_FLOAT_EQ(HealthOf(Nearest), 90.f);
    EXPECT_FLOAT_EQ(HealthOf(Farther), 100.f) << "no ricochet left";
}

TEST_F(ProjectileHits, ADirectHitPushesStunsAndIsTaggedByItsSource)
{
    struct FCase
    {
        bool bItemDamage;
        int32 ExpectedHitEvents;
    };
    for (const FCase Case : {FCase{false, 1}, FCase{true, 0}})
    {
        Enemies->ClearAllEnemies();
        const int32 Id = SpawnEnemy(500, -1500);
        Step();
        int32 HitEvents = 0;
        const FDelegateHandle Handle = Enemies->OnEnemyHit.AddLambda([&HitEvents](int32, float, bool) { ++HitEvents; });
        FProjectileParams Params = Shot(440, -1500);
        Params.knockback = 500.f;
        Params.stunTime = 1.f;
        Params.bItemDamage = Case.bItemDamage;
        Fire(Params);
        Step();
        // The handler refers to a counter local to this pass. Left bound, it would write to a dead
        // variable when the next case scores its hit.
        Enemies->OnEnemyHit.Remove(Handle);

        const int32 Slot = Enemies->FindEnemyById(Id);
        ASSERT_NE(Slot, INDEX_NONE);
        EXPECT_FLOAT_EQ(Enemies->healths[Slot], 90.f);
        EXPECT_GT(Enemies->knockbacks[Slot].X, 0.0) << "pushed along the shot's flight";
        if (Case.bItemDamage)
        {
            // Weapon damage adds a push of its own; item damage leaves only the shot's.
            EXPECT_NEAR(Enemies->knockbacks[Slot].Y, 0.0, 1e-6);
        }
        EXPECT_GT(Enemies->stunTimers[Slot], 0.5f);
        EXPECT_EQ(HitEvents, Case.ExpectedHitEvents) << "item damage " << Case.bItemDamage;
    }
}

TEST_F(ProjectileHits, AnEnemyShotHurtsTheHeroOnceUnlessInvulnerableAndIsSpentEitherWay)
{
    for (const bool bInvulnerable : {false, true})
    {
        Unshield();
        HeroHealth->health = 100.f;
        HeroHealth->regenerationPerSecond = 0.f;
        if (bInvulnerable)
        {
            HeroHealth->SetInvulnerable(1.f);
        }
        FProjectileParams Params = Shot(HeroAt().X - 300, HeroAt().Y);
        Params.team = EProjectileTeam::Enemy;
        Params.speed = 1200.f;
        Fire(Params);
        // At 20 units per step the shot needs at most 15 steps to cover the 300 units to the hero.
        Step(20);
        EXPECT_EQ(Projectiles->GetProjectileCount(), 0) << "invulnerable " << bInvulnerable;
        if (bInvulnerable)
        {
            EXPECT_FLOAT_EQ(HeroHealth->GetHealth(), 100.f);
        }
        else
        {
            EXPECT_LT(HeroHealth->GetHealth(), 100.f) << "hit";
            // A second hit of 10 would bring the health down to 80, so anything above that means a
            // single hit.
            EXPECT_GT(HeroHealth->GetHealth(), 80.f) << "once";
        }
    }
}

TEST_F(ProjectileHits, AnEnemyShotGrazingTheHeroInThePerfectDashWindowIsADodge)
{
    struct FCase
    {
        const char* What;
        double Miss;
        bool bWindowOpen;
        int32 ExpectedDodges;
    };
    const FCase Cases[] = {
        {"within 110 of the edge, window open", 100.0, true, 1},
        {"within 110 of the edge, window shut", 100.0, false, 0},
        {"farther off, window open", 130.0, true, 0},
    };
    int32 Dodges = 0;
    HeroHealth->OnPerfectDash.AddLambda([&Dodges] { ++Dodges; });
    for (const FCase& Case : Cases)
    {
        Unshield();
        HeroHealth->health = 100.f;
        HeroHealth->perfectDashTimer = Case.bWindowOpen ? 1.f : 0.f;
        Dodges = 0;
        // Reach takes the shot's path to the edge of contact and Miss counts from there: 100 is
        // inside the dodge band of 110 and 130 outside it, while neither touches the hero.
        const double Reach = Enemies->GetPlayerRadius() + 25.0;
        FProjectileParams Params = Shot(HeroAt().X - 400, HeroAt().Y + Reach + Case.Miss);
        Params.team = EProjectileTeam::Enemy;
        Params.speed = 1200.f;
        // In 0.6 seconds the shot flies 720 units, from 400 before the hero to 320 beyond. It
        // stays close for several steps, yet must count as one dodge. The 45 steps outlast its 36,
        // so no shot is left over for the next case.
        Params.lifetime = 0.6f;
        Fire(Params);
        Step(45);
        EXPECT_EQ(Dodges, Case.ExpectedDodges) << Case.What;
        EXPECT_FLOAT_EQ(HeroHealth->GetHealth(), 100.f) << Case.What;
    }
}

TEST_F(ProjectileHits, ClearingEndsOnlyEnemyShotsInTheCircleAndAClearedLobStillLands)
{
    const int32 UnderTheLob = SpawnEnemy(-1000, -1000);
    Step();
    FProjectileParams Player = Shot(-1000, -1100);
    Player.direction = FVector2D::ZeroVector;
    FProjectileParams Enemy = Player;
    Enemy.team = EProjectileTeam::Enemy;
    FProjectileParams Far = Enemy;
    Far.origin.position = FVector2D(1000, -1000);
    FProjectileParams Lob = Enemy;
    Lob.origin.position = FVector2D(-1000, -1000);
    Lob.lobPeak = 300.f;
    Lob.explosionRadius = 100.f;
    Lob.damage = 40.f;
    FProjectileParams Boomerang = Enemy;
    Boomerang.bReturns = true;
    for (const FProjectileParams& Params : {Player, Enemy, Far, Lob, Boomerang})
    {
        Fire(Params);
    }

    // The three are Enemy and Boomerang, 100 units from the centre, and Lob right on it. Player is
    // spared by its team and Far by its distance of 2000 units.
    EXPECT_EQ(Projectiles->ClearProjectilesInRadius(ECubeSide::Top, FVector2D(-1000, -1000), 300.f), 3);
    // The same circle on another face finds nothing: coordinates count only together with their
    // face.
    EXPECT_EQ(Projectiles->ClearProjectilesInRadius(ECubeSide::North, FVector2D(-1000, -1000), 300.f), 0);
    Step();
    ASSERT_EQ(Projectiles->GetProjectileCount(), 2) << "the player's shot and the far one stay; the boomerang does not come back";
    for (int32 Row = 0; Row < 2; ++Row)
    {
        // No row order is assumed after the removals: a survivor is either the player's shot or,
        // with X above 0, the far one.
        EXPECT_TRUE(Projectiles->teams[Row] == EProjectileTeam::Player || Projectiles->positions[Row].X > 0.0);
    }
    // The blast deals the default half of the lob's 40 damage, which takes 100 down to 80.
    EXPECT_FLOAT_EQ(HealthOf(UnderTheLob), 80.f) << "an enemy lob's blast hurts enemies";
}

TEST_F(ProjectileHits, AHitThatSpawnsAShotMidLoopLeavesEveryRowWhole)
{
    const int32 Victim = SpawnEnemy(-2000, 1000);
    Step();
    // A kill handler that fires a new shot, as item effects do.
    FProjectileParams Spawned = Shot(2000, 2000);
    Spawned.direction = FVector2D(0, -1);
    Spawned.speed = 600.f;
    // No other shot here has 7 pierce left, so the value marks the new rows wherever the removal
    // of the killer leaves them.
    Spawned.pierce = 7;
    int32 Kills = 0;
    Enemies->OnEnemyKilled.AddLambda(
        [&](UEnemyTypeData*, const FFacePoint&)
        {
            ++Kills;
            // Forty spawns during one hit can make the row arrays grow and move while the step is
            // still walking them. A reference into a row held across the broadcast would then be
            // stale, so rows have to be looked up again by index.
            for (int32 Extra = 0; Extra < 40; ++Extra)
            {
                Projectiles->SpawnProjectile(Spawned);
            }
        });
    FProjectileParams Killer = Shot(-2060, 1000);
    Killer.damage = 100.f;
    FProjectileParams Bystander = Shot(0, 2500);
    Bystander.direction = FVector2D(-1, 0);
    Fire(Killer);
    Fire(Bystander);

    Step();
    ASSERT_EQ(Kills, 1);
    EXPECT_FLOAT_EQ(HealthOf(Victim), 0.f);
    // Two shots fired plus forty spawned, less the spent killer.
    ASSERT_EQ(Projectiles->GetProjectileCount(), 41) << "the killer is gone, the bystander and the new shots stay";
    int32 NewShots = 0;
    for (int32 Row = 0; Row < Projectiles->GetProjectileCount(); ++Row)
    {
        if (Projectiles->pierceLeft[Row] == 7)
        {
            ++NewShots;
            EXPECT_EQ(Projectiles->positions[Row], FVector2D(2000, 2000)) << "a shot spawned during the step starts next tick";
            EXPECT_EQ(Projectiles->velocities[Row], FVector2D(0, -600));
            EXPECT_FLOAT_EQ(Projectiles->behaviours[Row].age, 0.f);
        }
        else
        {
            // The bystander began at X 0 and has flown one step to the left: 1000 / 60 is about
            // 16.7 units.
            EXPECT_NEAR(Projectiles->positions[Row].X, -1000.0 / 60.0, 1e-3);
            EXPECT_FLOAT_EQ(Projectiles->behaviours[Row].age, 1.f / 60.f);
        }
    }
    EXPECT_EQ(NewShots, 40);
    Step();
    // Row 0, which was the killer's, now holds one of the new shots, and this is the first step
    // that moves it: 600 / 60 is 10 units.
    EXPECT_NEAR(Projectiles->positions[0].Y, 2000.0 - 10.0, 1e-3);
}

TEST_F(ProjectileHits, DetonationsShowEffectsAndSoundOnlyOnTheTopFaceAndAtMost24AtOnce)
{
    UNiagaraSystem* Impact = MakeEffect();
    Impact->Duration = 10.f;
    UFeedbackSubsystem* Feedback = GetWorld()->GetSubsystem<UFeedbackSubsystem>();
    ASSERT_NE(Feedback, nullptr);
    // The run game mode hands the library over once it exists; until then the test does.
    Feedback->soundLibrary = LoadObject<USoundLibrary>(nullptr, TEXT("/Game/00-Zimble/01-Core/Data/DA_SoundLibrary.DA_SoundLibrary"));
    ASSERT_NE(Feedback->soundLibrary, nullptr);
    const int32 OnNorth = SpawnEnemy(0, 0, ECubeSide::North);
    Step();
    FProjectileParams Lob = Shot(0, -2000);
    Lob.direction = FVector2D::ZeroVector;
    Lob.lobPeak = 100.f;
    Lob.lifetime = 0.1f;
    Lob.impactSystem = Impact;
    Lob.impactSound = FName(TEXT("Weapon.Fireball.Hit"));
    Lob.explosionRadius = 100.f;
    auto FireLobs = [&](int32 Count)
    {
        for (int32 Index = 0; Index < Count; ++Index)
        {
            Fire(Lob);
        }
    };
    FireLobs(20);
    FProjectileParams Elsewhere = Lob;
    Elsewhere.origin = FFacePoint(ECubeSide::North, FVector2D(0, 0));
    Fire(Elsewhere);
    // A lifetime of 0.1 seconds is about six steps, so eight see every lob land.
    Step(8);
    EXPECT_EQ(Projectiles->GetProjectileCount(), 0);
    EXPECT_EQ(Projectiles->impactEffects.Num(), 20) << "none for the lob on the North face";
    EXPECT_TRUE(Feedback->lastPlayTimes.Contains(FName(TEXT("Weapon.Fireball.Hit"))));
    // The one lob on the North face deals half of the default 10 damage.
    EXPECT_FLOAT_EQ(HealthOf(OnNorth), 95.f) << "the blast happens on any face";

    FireLobs(10);
    Step(8);
    // Twenty effects still showing and ten more landings would make 30, so this volley runs into
    // the cap.
    EXPECT_EQ(Projectiles->impactEffects.Num(), UProjectileSubsystem::MaxImpactEffects);

    // Taken now because the array is emptied below, and the component must still be asked whether
    // it went back to the pool.
    UNiagaraComponent* First = Projectiles->impactEffects[0];
    // The effect's own duration is 10 seconds, so it is the limit of 2.5 seconds that ends it here
    // and not the effect running out.
    Engine().StepRealTime(2.6);
    EXPECT_EQ(Projectiles->impactEffects.Num(), 0) << "2.5 seconds of the platform clock";
    EXPECT_TRUE(First->ZE_IsInPool());
}

TEST(ProjectileHitList, RemembersTheEightLatestIdsAndForgetsTheOldest)
{
    FProjectileHitList List;
    // Nine ids go into eight places, so 9 pushes out 1; the 10 added later pushes out 2 in the
    // same way.
    for (int32 Id = 1; Id <= 9; ++Id)
    {
        List.Add(Id);
    }
    // Once the list is full, adding replaces an id and the count stays at the capacity.
    EXPECT_EQ(List.count, FProjectileHitList::Capacity);
    EXPECT_FALSE(List.Contains(1));
    for (int32 Id = 2; Id <= 9; ++Id)
    {
        EXPECT_TRUE(List.Contains(Id)) << Id;
    }
    List.Add(10);
    EXPECT_FALSE(List.Contains(2));
    EXPECT_TRUE(List.Contains(10));
    List.Reset();
    EXPECT_FALSE(List.Contains(10));
}
