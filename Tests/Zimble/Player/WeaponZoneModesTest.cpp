/*
 * Tests the weapon modes that act on areas of a face: tornados, falling hammers, spotlights and
 * dash slashes, together with HitArea, the capsule hit. The tests fill a local FWeaponSlot and
 * call Fire or the mode's update function by hand, so the time that passes is exact. Live effects
 * are FWeaponEffectState entries, in the slot's zones or, for dash slashes, in slashMarks; several
 * tests add entries directly to fix their place and timer. Damage is read from the health of
 * enemies and crates, which start at 100.
 */
#include "WeaponTestFixture.h"

#include "Cube/PropSubsystem.h"
#include "Feedback/FeedbackSubsystem.h"
#include "Player/DashComponent.h"

namespace
{
// One step at 60 frames a second. The hammer's 0.42 s fall ends between 25 steps (0.417 s) and 26
// (0.433 s).
constexpr float Frame = 1.f / 60.f;
} // namespace

class ZoneModes : public FWeaponTest
{
protected:
    // Sets nothing beyond MakeWeapon's defaults; a test that checks damage or reach sets those
    // fields itself.
    FWeaponSlot MakeSlot(EWeaponFireMode Mode)
    {
        FWeaponSlot Slot;
        Slot.weapon = MakeWeapon(Mode);
        return Slot;
    }

    // Where the enemy subsystem holds the hero, without a tick in between.
    void PutHeroAt(double X, double Y) { Enemies->playerFacePoint = FFacePoint(ECubeSide::Top, FVector2D(X, Y)); }
};

TEST_F(ZoneModes, TornadosStopAtSixAndTheFiringStillCounts)
{
    const struct
    {
        int32 Alive;
        // Three are fired each time: 0 + 3 fits, 5 + 3 is cut to 6, and at 6 nothing is added.
        int32 Expected;
    } Cases[] = {{0, 3}, {5, 6}, {6, 6}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Alive);
        FWeaponSlot Slot = MakeSlot(EWeaponFireMode::Tornado);
        Slot.weapon->projectileCount = 3;
        // Default entries are enough here, since only their number counts towards the limit.
        Slot.zones.SetNum(Case.Alive);
        // True even when no tornado was added, so the shot counts as fired.
        EXPECT_TRUE(Weapons->Fire(Slot, Weapons->ComputeSlotStats(Slot)));
        EXPECT_EQ(Slot.zones.Num(), Case.Expected);
    }
    FWeaponSlot Slot = MakeSlot(EWeaponFireMode::Tornado);
    ASSERT_TRUE(Weapons->Fire(Slot, Weapons->ComputeSlotStats(Slot)));
    const FWeaponEffectState& Tornado = Slot.zones[0];
    EXPECT_NEAR((Tornado.point.position - Enemies->GetPlayerFacePoint().position).Size(), 180.0, 1e-3);
    // The steering time varies between tornados, so only its range of 0.7 to 1.4 s is checked.
    EXPECT_GE(Tornado.steerTimer, 0.7f);
    EXPECT_LE(Tornado.steerTimer, 1.4f);
}

TEST_F(ZoneModes, ATornadoPullsAndHurtsOnItsTickAndGoesWhenItsTimeIsUp)
{
    const int32 Enemy = SpawnEnemy(400, 0);
    Step();
    FWeaponSlot Slot = MakeSlot(EWeaponFireMode::Tornado);
    Slot.weapon->baseDamage = 5.f;
    Slot.weapon->auraRadius = 160.f;
    Slot.weapon->bladeHitInterval = 0.35f;
    // No speed, and a steer timer far beyond the test, keep the tornado at (300, 0), with the
    // enemy 100 units away and inside its radius of 160.
    Slot.weapon->projectileSpeed = 0.f;
    Slot.weapon->projectileLifetime = 1.f;
    FWeaponEffectState& Tornado = Slot.zones.AddDefaulted_GetRef();
    Tornado.point = FFacePoint(ECubeSide::Top, FVector2D(300, 0));
    Tornado.steerTimer = 100.f;
    Tornado.damage = 5.f;
    const FWeaponSlotStats Stats = Weapons->ComputeSlotStats(Slot);
    const int32 Row = Enemies->FindEnemyById(Enemy);
    const FVector2D Before = Enemies->knockbacks[Row];
    Weapons->UpdateTornado(Slot, Stats, Frame);
    EXPECT_FLOAT_EQ(HealthOf(Enemy), 95.f) << "a new tornado hits on its first update";
    // The hit's own stagger runs along X; the counter-clockwise swirl turns the pull towards -Y.
    EXPECT_LT((Enemies->knockbacks[Row] - Before).Y, -1.0);
    // The next hit is due 0.35 s after the first: 0.3 s is too early, and the 0.1 s that follow
    // make 0.4 s.
    Weapons->UpdateTornado(Slot, Stats, 0.3f);
    EXPECT_FLOAT_EQ(HealthOf(Enemy), 95.f);
    Weapons->UpdateTornado(Slot, Stats, 0.1f);
    EXPECT_FLOAT_EQ(HealthOf(Enemy), 90.f);
    // Brings the total to just over 1 s, past projectileLifetime, so the tornado is removed.
    Weapons->UpdateTornado(Slot, Stats, 0.6f);
    EXPECT_TRUE(Slot.zones.IsEmpty());
}

TEST_F(ZoneModes, HammersLandInTurnTheFirstOnTheCrowdAndChainToTheNearest)
{
    FWeaponSlot Slot = MakeSlot(EWeaponFireMode::HammerDrop);
    // With nobody to aim at, Fire reports failure and the shot does not count.
    EXPECT_FALSE(Weapons->Fire(Slot, Weapons->ComputeSlotStats(Slot))) << "no crowd";
    const int32 Target = SpawnEnemy(500, 0);
    // Outside the blast, inside the chain's reach.
    const int32 Near = SpawnEnemy(620, 0);
    const int32 Middle = SpawnEnemy(500, 160);
    const int32 Far = SpawnEnemy(500, -300);
    Step();
    UWeaponData* Hammer = Slot.weapon;
    Hammer->projectileCount = 3;
    Hammer->baseDamage = 30.f;
    Hammer->explosionRadius = 50.f;
    Hammer->chainJumps = 1;
    Hammer->pierce = 1;
    Hammer->chainRange = 350.f;
    Hammer->chainDamageFalloff = 0.5f;
    Hammer->bladeKnockback = 0.f;
    Hammer->range = 1000.f;
    const FWeaponSlotStats Stats = Weapons->ComputeSlotStats(Slot);
    FVector2D Crowd;
    // Asks for the crowd's centre the way the weapon would, so the test need not work out which
    // point the search picks among four enemies.
    ASSERT_TRUE(Weapons->FindClusterTarget(ECubeSide::Top, Enemies->GetPlayerFacePoint().position, 1000.f, Crowd));
    ASSERT_TRUE(Weapons->Fire(Slot, Stats));
    ASSERT_EQ(Slot.zones.Num(), 3);
    // The first falls for 0.42 s and each later one takes 0.12 s longer, which makes them land in
    // turn.
    const float Delays[] = {0.42f, 0.54f, 0.66f};
    for (int32 Index = 0; Index < 3; ++Index)
    {
        EXPECT_FLOAT_EQ(Slot.zones[Index].timer, Delays[Index]);
        const double Away = (Slot.zones[Index].point.position - Crowd).Size();
        if (Index == 0)
        {
            EXPECT_NEAR(Away, 0.0, 1e-6);
        }
        else
        {
            // 1 to 1.8 blast radii (the blast is at least 60).
            EXPECT_GE(Away, 60.0 - 1e-3);
            EXPECT_LE(Away, 108.0 + 1e-3);
        }
    }
    // Keep only the first hammer, on the crowd, to read its landing.
    Slot.zones.SetNum(1);
    // The fixed place makes the damage below predictable: the blast reaches Target alone, and the
    // chain starts from there.
    Slot.zones[0].point.position = FVector2D(500, 0);
    for (int32 Tick = 0; Tick < 25; ++Tick)
    {
        Weapons->UpdateHammerDrop(Slot, Stats, Frame);
    }
    EXPECT_FLOAT_EQ(HealthOf(Target), 100.f) << "still falling at 25 frames";
    Weapons->UpdateHammerDrop(Slot, Stats, Frame);
    EXPECT_LT(HealthOf(Target), 100.f) << "landed at 0.42 s";
    // chainJumps + pierce = 2 jumps, nearest first (the struck enemy itself), each jump weaker.
    EXPECT_FLOAT_EQ(HealthOf(Target), 100.f - 30.f - 15.f);
    // The second jump is halved again, 30 * 0.5 * 0.5 = 7.5, and goes to Near, 120 units away,
    // rather than to Middle at 160.
    EXPECT_FLOAT_EQ(HealthOf(Near), 100.f - 7.5f);
    // Middle and Far are within the chain's 350 units, but both jumps are used up.
    EXPECT_FLOAT_EQ(HealthOf(Middle), 100.f);
    EXPECT_FLOAT_EQ(HealthOf(Far), 100.f);
    // The hammer landed on the 26th step; 25 more make 0.417 s, longer than the 0.35 s it stays.
    for (int32 Tick = 0; Tick < 25; ++Tick)
    {
        Weapons->UpdateHammerDrop(Slot, Stats, Frame);
    }
    EXPECT_TRUE(Slot.zones.IsEmpty()) << "gone 0.35 s after landing";
}

TEST_F(ZoneModes, ASingleSpotlightAimsAtTheCrowdAndSlowsWhatItLights)
{
    FWeaponSlot Slot = MakeSlot(EWeaponFireMode::Spotlight);
    EXPECT_FALSE(Weapons->Fire(Slot, Weapons->ComputeSlotStats(Slot))) << "no crowd";
    const int32 Enemy = SpawnEnemy(400, 0);
    Step();
    UWeaponData* Light = Slot.weapon;
    Light->baseDamage = 4.f;
    Light->auraRadius = 150.f;
    Light->projectileSpeed = 300.f;
    Light->projectileLifetime = 5.f;
    Light->bladeHitInterval = 0.3f;
    Light->slowFactor = 0.6f;
    Light->slowDuration = 0.5f;
    Light->range = 1100.f;
    const FWeaponSlotStats Stats = Weapons->ComputeSlotStats(Slot);
    ASSERT_TRUE(Weapons->Fire(Slot, Stats));
    ASSERT_EQ(Slot.zones.Num(), 1);
    // The end point is where the light is heading; with a single light it is the crowd from the
    // start.
    EXPECT_EQ(Slot.zones[0].endPoint.position, FVector2D(400, 0));
    // 1.5 s at 300 units a second allow 450 units of travel, and the light lives 5 s, so it has
    // arrived and is still burning.
    for (int32 Tick = 0; Tick < 90; ++Tick)
    {
        Weapons->UpdateSpotlight(Slot, Stats, Frame);
    }
    EXPECT_EQ(Slot.zones[0].endPoint.position, FVector2D(400, 0)) << "re-aimed straight at the crowd";
    EXPECT_EQ(Slot.zones[0].point.position, FVector2D(400, 0));
    EXPECT_LT(HealthOf(Enemy), 100.f);
    const int32 Row = Enemies->FindEnemyById(Enemy);
    EXPECT_GT(Enemies->slowTimers[Row], 0.f);
    EXPECT_FLOAT_EQ(Enemies->slowFactors[Row], 0.6f);

    // Four at most; the firing still counts.
    Light->projectileCount = 6;
    // One light is already burning, so of the six asked for only three are added.
    EXPECT_TRUE(Weapons->Fire(Slot, Weapons->ComputeSlotStats(Slot)));
    EXPECT_EQ(Slot.zones.Num(), 4);
}

TEST_F(ZoneModes, ZonesGoWhenTheHeroChangesFace)
{
    for (const EWeaponFireMode Mode : {EWeaponFireMode::Tornado, EWeaponFireMode::HammerDrop, EWeaponFireMode::Spotlight})
    {
        SCOPED_TRACE(int32(Mode));
        FWeaponSlot Slot = MakeSlot(Mode);
        FWeaponEffectState& Zone = Slot.zones.AddDefaulted_GetRef();
        // The hero stands on the top face, so this zone lies on a face that is no longer his.
        Zone.point = FFacePoint(ECubeSide::North, FVector2D::ZeroVector);
        // Far more than one frame, so a hammer has not landed yet and goes because of its face,
        // not its time.
        Zone.timer = 1.f;
        const FWeaponSlotStats Stats = Weapons->ComputeSlotStats(Slot);
        switch (Mode)
        {
        case EWeaponFireMode::Tornado:
            Weapons->UpdateTornado(Slot, Stats, Frame);
            break;
        case EWeaponFireMode::HammerDrop:
            Weapons->UpdateHammerDrop(Slot, Stats, Frame);
            break;
        default:
            Weapons->UpdateSpotlight(Slot, Stats, Frame);
            break;
        }
        EXPECT_TRUE(Slot.zones.IsEmpty());
    }
}

TEST_F(ZoneModes, ADashLeavesParallelSlashesAndMarksThatBurstLater)
{
    const struct
    {
        const char* What;
        double Distance;
        int32 PendingMarks;
        int32 ExpectMarks;
        float ExpectSlashDamage;
    } Cases[] = {
        {"a 50-unit dash", 50.0, 0, 0, 0.f},
        {"a 400-unit dash with 2 projectiles", 400.0, 0, 2, 36.f},
        {"a ninth mark is refused; the slashes still hit", 400.0, 8, 8, 36.f},
    };
    UDashComponent* Dash = Hero->dashComponent;
    ASSERT_EQ(Weapons->dashComponent, Dash);
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        Enemies->ClearAllEnemies();
        // Halfway along the dash, where both slashes reach it.
        const int32 Enemy = SpawnEnemy(Case.Distance / 2.0, 0);
        Step();
        FWeaponSlot Slot = MakeSlot(EWeaponFireMode::DashSlash);
        Slot.weapon->baseDamage = 18.f;
        Slot.weapon->projectileCount = 2;
        Slot.weapon->projectileRadius = 40.f;
        Slot.weapon->explosionDamageRatio = 0.6f;
        Slot.slashMarks.SetNum(Case.PendingMarks);
        for (FWeaponEffectState& Pending : Slot.slashMarks)
        {
            // Keeps the eight filler marks from bursting during the test, so they only take up
            // room and add no damage.
            Pending.timer = 100.f;
        }
        const FWeaponSlotStats Stats = Weapons->ComputeSlotStats(Slot);
        // The order matters: the first update while dashing records the start, the second follows
        // the hero, and the third, with the dash timer at zero, sees the dash end and cuts from
        // start to end.
        PutHeroAt(0, 0);
        Dash->dashTimer = 1.f;
        Weapons->UpdateDashSlash(Slot, Stats, Frame);
        EXPECT_TRUE(Slot.bWasDashing);
        PutHeroAt(Case.Distance, 0);
        Weapons->UpdateDashSlash(Slot, Stats, Frame);
        Dash->dashTimer = 0.f;
        Weapons->UpdateDashSlash(Slot, Stats, Frame);
        EXPECT_FALSE(Slot.bWasDashing);
        EXPECT_EQ(Slot.slashMarks.Num(), Case.ExpectMarks);
        // Each of the two slashes hits the enemy once.
        EXPECT_FLOAT_EQ(HealthOf(Enemy), 100.f - Case.ExpectSlashDamage);
        if (Case.ExpectMarks == 2)
        {
            // 40 units past both ends, 1.6 half-widths apart.
            EXPECT_LT((Slot.slashMarks[0].point.position - FVector2D(-40, -32)).Size(), 1e-4);
            EXPECT_LT((Slot.slashMarks[0].endPoint.position - FVector2D(440, -32)).Size(), 1e-4);
            EXPECT_LT((Slot.slashMarks[1].point.position - FVector2D(-40, 32)).Size(), 1e-4);
            EXPECT_LT((Slot.slashMarks[1].endPoint.position - FVector2D(440, 32)).Size(), 1e-4);
            // Longer than the marks wait, so both burst in this one update. Each deals 0.6 * 18 =
            // 10.8, which leaves 100 - 36 - 21.6 = 42.4.
            Weapons->UpdateDashSlash(Slot, Stats, 0.31f);
            EXPECT_TRUE(Slot.slashMarks.IsEmpty());
            EXPECT_FLOAT_EQ(HealthOf(Enemy), 100.f - 36.f - 2.f * 0.6f * 18.f) << "both marks burst";
        }
    }
    Dash->dashTimer = 0.f;
}

TEST_F(ZoneModes, AMarkLeftOnAnotherFaceExpiresWithoutBursting)
{
    const int32 Enemy = SpawnEnemy(100, 0);
    Step();
    FWeaponSlot Slot = MakeSlot(EWeaponFireMode::DashSlash);
    FWeaponEffectState& Mark = Slot.slashMarks.AddDefaulted_GetRef();
    // On its own face the mark runs through (100, 0), the enemy's coordinates on the top face. If
    // the face were ignored, the enemy would lose 10.
    Mark.point = FFacePoint(ECubeSide::North, FVector2D(0, 0));
    Mark.endPoint = FFacePoint(ECubeSide::North, FVector2D(200, 0));
    Mark.timer = 0.1f;
    Mark.damage = 10.f;
    // The 0.2 s step outlasts the mark's 0.1 s, so it is removed in the same update that would
    // have burst it.
    Weapons->UpdateDashSlash(Slot, Weapons->ComputeSlotStats(Slot), 0.2f);
    EXPECT_TRUE(Slot.slashMarks.IsEmpty());
    EXPECT_FLOAT_EQ(HealthOf(Enemy), 100.f);
}

TEST_F(ZoneModes, ACapsuleSamplesAtMost41PointsAndHitsEachEnemyOnce)
{
    // Radius 25 over 2000 units: 41 points 50 apart, each reaching 55 units to a 30-unit enemy's centre.
    const int32 OnTheLine = SpawnEnemy(0, 0);
    // Straight beside the sample at x = -950 and 52 units off, just inside the reach of 55.
    const int32 AtAPoint = SpawnEnemy(-950, 52);
    // Midway between the samples at -1000 and -950, so the nearest is sqrt(25 * 25 + 52 * 52),
    // about 57.7 units away and out of reach.
    const int32 BetweenPoints = SpawnEnemy(-975, 52);
    Step();
    const FFacePoint From(ECubeSide::Top, FVector2D(-1000, 0));
    const FFacePoint To(ECubeSide::Top, FVector2D(1000, 0));
    EXPECT_EQ(Weapons->HitArea(From, To, 25.f, 10.f), 2);
    // The samples at x = -50, 0 and 50 all reach this enemy, so summing their hits would cost 30.
    EXPECT_FLOAT_EQ(HealthOf(OnTheLine), 90.f) << "once, though several points reach it";
    EXPECT_FLOAT_EQ(HealthOf(AtAPoint), 90.f);
    EXPECT_FLOAT_EQ(HealthOf(BetweenPoints), 100.f) << "finer sampling would have reached it";
    // A capsule of no length is still one point.
    EXPECT_EQ(Weapons->HitArea(From, From, 25.f, 10.f), 0);
    // No enemy is near this end; the same holds at the other end, where the closest is 57.7 units
    // away.
    EXPECT_EQ(Weapons->HitArea(To, To, 25.f, 10.f), 0);
    // The single point lies on the enemy at the centre, so a capsule without length still hits.
    EXPECT_EQ(Weapons->HitArea(FFacePoint(ECubeSide::Top, FVector2D(0, 0)), FFacePoint(ECubeSide::Top, FVector2D(0, 0)), 25.f, 1.f), 1);
}

TEST_F(ZoneModes, AHammerLandingRingsShakesAndBreaksPropsHarderAtTheTopLevel)
{
    struct FCase
    {
        const char* Name;
        bool bImpactFrame;
        int32 Level;
        float Trauma;
        bool bHitStop;
    };
    // The weapon has two levels.
    const FCase Cases[] = {
        {"impact frame below the top level", true, 1, 0.22f, false},
        {"top level without the impact frame", false, 2, 0.22f, false},
        {"top level with the impact frame", true, 2, 0.35f, true},
    };
    UFeedbackSubsystem* Feedback = DrawingFeedback(GetWorld());
    ASSERT_NE(Feedback, nullptr);
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Clears the crates of the previous case, so the new one is row 0 again, the row
        // CrateHealth reads by default.
        Props->kinds.Reset();
        while (Props->GetPropCount() > 0)
        {
            Props->RemoveProp(0);
        }
        ASSERT_TRUE(SpawnCrate(500, 40, 100.f));
        FWeaponSlot Slot = MakeSlot(EWeaponFireMode::HammerDrop);
        Slot.weapon->baseDamage = 30.f;
        Slot.weapon->bMaxLevelImpactFrame = Case.bImpactFrame;
        // One bonus row on top of the base level gives the weapon two levels, so level 2 is the
        // top.
        Slot.weapon->levelBonuses.AddDefaulted();
        Slot.level = Case.Level;
        FWeaponEffectState& Hammer = Slot.zones.AddDefaulted_GetRef();
        Hammer.point = FFacePoint(ECubeSide::Top, FVector2D(500, 0));
        // Half a frame left, so the single update below lands the hammer.
        Hammer.timer = 0.5f * Frame;
        Hammer.damage = 30.f;
        Feedback->ClearAll();
        Feedback->trauma = 0.f;
        // Trauma and hit stop charge are cleared for each case; what one landing left behind would
        // show up in the next one's values.
        Feedback->hitStopCharge = 0.f;
        const int32 StopsBefore = Feedback->GetHitStopCount();
        Weapons->UpdateHammerDrop(Slot, Weapons->ComputeSlotStats(Slot), Frame);
        EXPECT_EQ(Feedback->GetRings().Num(), 1);
        EXPECT_GT(Feedback->GetParticleCount(), 0);
        EXPECT_NEAR(Feedback->trauma, Case.Trauma, 1e-5);
        // A minor stop may pool with others before it plays.
        EXPECT_EQ(Feedback->GetHitStopCount() > StopsBefore || Feedback->hitStopCharge > 0.f, Case.bHitStop);
        // The hammer lands 40 units from the crate and takes its full 30 damage off it.
        EXPECT_FLOAT_EQ(CrateHealth(), 70.f);
    }
}

TEST_F(ZoneModes, ACapsuleCutsThePropsAlongItAsWellAsTheEnemies)
{
    ASSERT_TRUE(SpawnCrate(200, 0, 100.f));
    const int32 Enemy = SpawnEnemy(300, 0);
    Step();
    // The returned count covers enemies only: the crate on the line takes the same 10 damage but
    // does not add to the 1.
    EXPECT_EQ(Weapons->HitArea(FFacePoint(ECubeSide::Top, FVector2D(0, 0)), FFacePoint(ECubeSide::Top, FVector2D(400, 0)), 40.f, 10.f), 1);
    EXPECT_FLOAT_EQ(HealthOf(Enemy), 90.f);
    EXPECT_FLOAT_EQ(CrateHealth(), 90.f);
}
