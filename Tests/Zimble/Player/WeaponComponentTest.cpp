/*
 * Drives the hero's weapon component through the fixture's cube, enemies and projectiles, from the
 * arithmetic behind a slot's stats to the shots that leave the hero. Two routes are used. Slots
 * built on the stack go straight to ComputeSlotStats, Fire, FireLob or MakeProjectileParams, so no
 * inventory or cooldown is involved. Weapons gained through AddOrLevelUpWeapon live in the
 * component and fire as Step advances the game, which exercises cooldowns, boosts and rolling.
 * Weapon data must be filled in before the stats are computed, and tests that fire directly at an
 * enemy spawn it and call Step first. Projectiles are read back by index from shared arrays, so
 * leftovers would upset the counts.
 */
#include "WeaponTestFixture.h"

#include "Core/Random.h"
#include "Feedback/FeedbackSubsystem.h"
#include "Feedback/VfxLibrary.h"
#include "GameFramework/StaticMeshComponent.h"
#include "GameFramework/World.h"
#include "Player/DashComponent.h"
#include "UObject/UObjectGlobals.h"

#include <cmath>

namespace
{
// Builds one level row. A neutral row is Row(0, 1, 0, 0, 1), since damage, projectiles and pierce
// are added while cooldown and area are multiplied.
FWeaponLevelBonus Row(float Damage, float Cooldown, int32 Projectiles, int32 Pierce, float Area)
{
    FWeaponLevelBonus Bonus;
    Bonus.damageBonus = Damage;
    Bonus.cooldownMultiplier = Cooldown;
    Bonus.extraProjectiles = Projectiles;
    Bonus.extraPierce = Pierce;
    Bonus.areaMultiplier = Area;
    return Bonus;
}

// Degrees folded into (-180, 180].
double Wrap(double Degrees)
{
    return std::remainder(Degrees, 360.0);
}
} // namespace

using WeaponSlotStats = FWeaponTest;
using WeaponSlots = FWeaponTest;
using WeaponFiring = FWeaponTest;
using WeaponTargets = FWeaponTest;

TEST_F(WeaponSlotStats, FollowTheLevelRowsAndTheStatistics)
{
    struct FCase
    {
        // Printed by SCOPED_TRACE, so a failing check names the row of the table it came from.
        const char* What;
        EWeaponFireMode Mode;
        int32 Level;
        int32 BaseCount;
        float BaseCooldown;
        float Damage, AttackSpeed, Area, CountStat, SpeedStat;
        float ExpectDamage, ExpectCooldown;
        int32 ExpectProjectiles, ExpectPierce;
        float ExpectArea, ExpectSpeed;
    };
    // Rows: (+2 dmg, x0.5 cd, +1 proj, +1 pierce, x1.5 area), (+3, x0.8, +2, 0, x2).
    const FCase Cases[] = {
        {"level 1 applies no row", EWeaponFireMode::NearestTarget, 1, 1, 1.f, 1, 1, 1, 0, 1, 5.f, 1.f, 1, 0, 1.f, 1200.f},
        {"level 3 applies both rows", EWeaponFireMode::NearestTarget, 3, 1, 1.f, 1, 1, 1, 0, 1, 10.f, 0.4f, 4, 1, 3.f, 1200.f},
        {"a level past the rows applies them all", EWeaponFireMode::NearestTarget, 9, 1, 1.f, 1, 1, 1, 0, 1, 10.f, 0.4f, 4, 1, 3.f, 1200.f},
        {"statistics scale damage, area and speed", EWeaponFireMode::NearestTarget, 2, 1, 1.f, 2, 2, 1.5f, 0, 0.5f, 14.f, 0.25f, 2, 1,
         2.25f, 600.f},
        {"attack speed 0.05 counts as 0.1", EWeaponFireMode::NearestTarget, 1, 1, 1.f, 1, 0.05f, 1, 0, 1, 5.f, 10.f, 1, 0, 1.f, 1200.f},
        {"no cooldown below 0.05 s", EWeaponFireMode::NearestTarget, 1, 1, 0.01f, 1, 1, 1, 0, 1, 5.f, 0.05f, 1, 0, 1.f, 1200.f},
        {"no projectiles still fires one", EWeaponFireMode::NearestTarget, 1, 0, 1.f, 1, 1, 1, 0, 1, 5.f, 1.f, 1, 0, 1.f, 1200.f},
        {"a ProjectileCount of 1.9 adds one", EWeaponFireMode::RadialBurst, 1, 2, 1.f, 1, 1, 1, 1.9f, 1, 5.f, 1.f, 3, 0, 1.f, 1200.f},
        {"the aura ignores ProjectileCount", EWeaponFireMode::Aura, 1, 2, 1.f, 1, 1, 1, 1.9f, 1, 5.f, 1.f, 2, 0, 1.f, 1200.f},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        UWeaponData* Weapon = MakeWeapon(Case.Mode);
        Weapon->projectileCount = Case.BaseCount;
        Weapon->cooldown = Case.BaseCooldown;
        Weapon->levelBonuses = {Row(2, 0.5f, 1, 1, 1.5f), Row(3, 0.8f, 2, 0, 2.f)};
        // All five statistics are set again for each case, because they live in the shared stats
        // component and would otherwise carry over from the case before.
        SetStat(EPlayerStat::Damage, Case.Damage);
        SetStat(EPlayerStat::AttackSpeed, Case.AttackSpeed);
        SetStat(EPlayerStat::Area, Case.Area);
        SetStat(EPlayerStat::ProjectileCount, Case.CountStat);
        SetStat(EPlayerStat::ProjectileSpeed, Case.SpeedStat);
        FWeaponSlot Slot;
        Slot.weapon = Weapon;
        Slot.level = Case.Level;
        // Statistics apply after the rows. In the level 2 case the damage is (5 + 2) x 2 = 14, the
        // cooldown 1 x 0.5 / 2 = 0.25, the area 1.5 x 1.5 = 2.25 and the speed 1200 x 0.5 = 600. A
        // ProjectileCount of 1.9 is cut to a whole 1, so a burst of 2 becomes 3.
        const FWeaponSlotStats Stats = Weapons->ComputeSlotStats(Slot);
        EXPECT_FLOAT_EQ(Stats.damage, Case.ExpectDamage);
        EXPECT_FLOAT_EQ(Stats.cooldown, Case.ExpectCooldown);
        EXPECT_EQ(Stats.projectiles, Case.ExpectProjectiles);
        EXPECT_EQ(Stats.pierce, Case.ExpectPierce);
        EXPECT_FLOAT_EQ(Stats.area, Case.ExpectArea);
        EXPECT_FLOAT_EQ(Stats.speed, Case.ExpectSpeed);
    }
}

// A missing stats component must act like statistics of 1 for the multipliers and 0 for the extra
// projectiles, so the weapon's own values come through unchanged.
TEST_F(WeaponSlotStats, UseNeutralStatisticsWithoutAStatsComponent)
{
    Weapons->playerStats = nullptr;
    FWeaponSlot Slot;
    Slot.weapon = MakeWeapon(EWeaponFireMode::NearestTarget);
    Slot.weapon->projectileCount = 2;
    const FWeaponSlotStats Stats = Weapons->ComputeSlotStats(Slot);
    EXPECT_FLOAT_EQ(Stats.damage, 5.f);
    EXPECT_FLOAT_EQ(Stats.cooldown, 1.f);
    EXPECT_EQ(Stats.projectiles, 2);
    EXPECT_FLOAT_EQ(Stats.speed, 1200.f);
}

// Two rows give each weapon a maximum level of 3. Gaining and levelling share one call, which
// returns false and changes nothing when the weapon is null, at its maximum, or new to a full
// inventory.
TEST_F(WeaponSlots, GainWeaponsInOrderUpToFourAndLevelThemToTheirMaximum)
{
    int32 Changes = 0;
    Weapons->OnWeaponsChanged.AddLambda([&Changes] { ++Changes; });
    EXPECT_FALSE(Weapons->AddOrLevelUpWeapon(nullptr));
    EXPECT_FALSE(Weapons->CanUpgrade(nullptr));

    UWeaponData* Owned[4];
    // The loop variable is a reference to the pointer, so each new weapon is stored in Owned for
    // the order check below.
    for (UWeaponData*& Weapon : Owned)
    {
        Weapon = MakeWeapon(EWeaponFireMode::NearestTarget);
        Weapon->levelBonuses = {Row(1, 1, 0, 0, 1), Row(1, 1, 0, 0, 1)};
        EXPECT_TRUE(Weapons->CanUpgrade(Weapon));
        EXPECT_TRUE(Weapons->AddOrLevelUpWeapon(Weapon));
    }
    // Stops the test here if the count is wrong, since the loop below indexes all four slots.
    ASSERT_EQ(Weapons->GetWeapons().Num(), 4);
    for (int32 Index = 0; Index < 4; ++Index)
    {
        EXPECT_EQ(Weapons->GetWeapons()[Index].weapon, Owned[Index]);
        EXPECT_EQ(Weapons->GetWeapons()[Index].level, 1);
        // A newly gained weapon of this mode starts with a short 0.3 s wait rather than its full
        // cooldown.
        EXPECT_FLOAT_EQ(Weapons->GetWeapons()[Index].cooldownTimer, 0.3f);
    }
    EXPECT_TRUE(Weapons->IsInventoryFull());

    UWeaponData* Fifth = MakeWeapon(EWeaponFireMode::NearestTarget);
    EXPECT_FALSE(Weapons->CanUpgrade(Fifth));
    EXPECT_FALSE(Weapons->AddOrLevelUpWeapon(Fifth));
    EXPECT_EQ(Weapons->GetWeapons().Num(), 4);
    // Level 0 stands for a weapon that is not owned.
    EXPECT_EQ(Weapons->GetWeaponLevel(Fifth), 0);

    // A full inventory still levels what it holds, up to GetMaxLevel.
    EXPECT_TRUE(Weapons->AddOrLevelUpWeapon(Owned[2]));
    EXPECT_TRUE(Weapons->AddOrLevelUpWeapon(Owned[2]));
    EXPECT_EQ(Weapons->GetWeaponLevel(Owned[2]), 3);
    EXPECT_FALSE(Weapons->CanUpgrade(Owned[2]));
    EXPECT_FALSE(Weapons->AddOrLevelUpWeapon(Owned[2]));
    EXPECT_EQ(Weapons->GetWeaponLevel(Owned[2]), 3);
    // Four gains and two level-ups make six broadcasts. The refused calls, null included, must not
    // notify listeners.
    EXPECT_EQ(Changes, 6);
}

// The maximum level is the number of rows plus one, so without rows the first gain already reaches
// it.
TEST_F(WeaponSlots, AWeaponWithoutRowsStaysAtLevelOne)
{
    UWeaponData* Weapon = MakeWeapon(EWeaponFireMode::AimDirection);
    EXPECT_EQ(Weapon->GetMaxLevel(), 1);
    ASSERT_TRUE(Weapons->AddOrLevelUpWeapon(Weapon));
    EXPECT_FALSE(Weapons->CanUpgrade(Weapon));
    EXPECT_FALSE(Weapons->AddOrLevelUpWeapon(Weapon));
}

// Blades start with their whole cooldown on the timer, unlike the 0.3 s of a nearest-target
// weapon. Dash charges are granted on reaching the maximum level, not on gaining the weapon.
TEST_F(WeaponSlots, NewBladesWaitAFullCooldownAndTheMaximumLevelGrantsDashCharges)
{
    UWeaponData* Blades = MakeWeapon(EWeaponFireMode::OrbitBlades);
    Blades->cooldown = 4.f;
    ASSERT_TRUE(Weapons->AddOrLevelUpWeapon(Blades));
    EXPECT_FLOAT_EQ(Weapons->GetWeapons()[0].cooldownTimer, 4.f);

    UDashComponent* Dash = Hero->dashComponent;
    const int32 MaxBefore = Dash->GetMaxCharges();
    UWeaponData* Slash = MakeWeapon(EWeaponFireMode::DashSlash);
    Slash->maxLevelDashCharges = 1;
    // One row makes level 2 the maximum, so the second AddOrLevelUpWeapon call is the one that
    // grants the charge.
    Slash->levelBonuses = {Row(1, 1, 0, 0, 1)};
    ASSERT_TRUE(Weapons->AddOrLevelUpWeapon(Slash));
    EXPECT_EQ(Dash->GetMaxCharges(), MaxBefore);
    ASSERT_TRUE(Weapons->AddOrLevelUpWeapon(Slash));
    EXPECT_EQ(Dash->GetMaxCharges(), MaxBefore + 1);
}

TEST_F(WeaponSlots, ResolveTheirEffectCuesWhenGained)
{
    // The run game mode hands the libraries over in the shipped game.
    UFeedbackSubsystem* Feedback = GetWorld()->GetSubsystem<UFeedbackSubsystem>();
    ASSERT_NE(Feedback, nullptr);
    // The library has to be in place before the weapon is gained, because the cues are looked up
    // at that moment and kept in the slot.
    Feedback->vfxLibrary = LoadObject<UVfxLibrary>(nullptr, TEXT("/Game/00-Zimble/01-Core/Data/DA_VfxLibrary.DA_VfxLibrary"));
    ASSERT_NE(Feedback->vfxLibrary, nullptr);
    UWeaponData* Weapon = MakeWeapon(EWeaponFireMode::NearestTarget);
    Weapon->projectileTrailFx = FName(TEXT("Weapon.Fireball.Trail"));
    // A name the library does not know must leave the slot's effect null and still let the weapon
    // be gained.
    Weapon->impactFx = FName(TEXT("No.Such.Cue"));
    ASSERT_TRUE(Weapons->AddOrLevelUpWeapon(Weapon));
    const FWeaponSlot& Slot = Weapons->GetWeapons()[0];
    EXPECT_NE(Slot.loadedTrail, nullptr);
    EXPECT_EQ(Slot.loadedImpact, nullptr);
    EXPECT_EQ(Slot.loadedBladeTrail, nullptr);
}

// The first argument is the time and the second the rate. Each is kept at its own maximum, so
// boosts of (2 s, x3) and (5 s, x2) combine into 5 s at x3.
TEST_F(WeaponSlots, AFireRateBoostKeepsTheHigherRateAndTheLongerTime)
{
    // A boost with no duration, or with a rate of 1, is ignored as a whole. Neither its time nor
    // its rate is kept.
    Weapons->StartFireRateBoost(0.f, 2.f);
    Weapons->StartFireRateBoost(3.f, 1.f);
    EXPECT_FLOAT_EQ(Weapons->fireRateBoostTime, 0.f);
    EXPECT_FLOAT_EQ(Weapons->fireRateBoostRate, 1.f);
    Weapons->StartFireRateBoost(2.f, 3.f);
    Weapons->StartFireRateBoost(5.f, 2.f);
    EXPECT_FLOAT_EQ(Weapons->fireRateBoostTime, 5.f);
    EXPECT_FLOAT_EQ(Weapons->fireRateBoostRate, 3.f);

    // At three times the rate a 3 s cooldown is over in about a second.
    UWeaponData* Weapon = MakeWeapon(EWeaponFireMode::AimDirection);
    Weapon->cooldown = 3.f;
    ASSERT_TRUE(Weapons->AddOrLevelUpWeapon(Weapon));
    // The 0.3 s starting wait lasts about 18 ticks at most, so exactly one shot falls within the
    // first 20.
    Step(20);
    const int32 FirstShots = Weapons->GetShotsFired();
    EXPECT_EQ(FirstShots, 1);
    // The boosted cooldown takes about 60 ticks, which puts the second shot inside the 81 ticks
    // run so far and a third well outside them. The 5 s boost is still active throughout.
    Step(61);
    EXPECT_EQ(Weapons->GetShotsFired(), 2);
}

// A shot that finds no target must not cost a cooldown. The timer stays at or below zero, so the
// weapon is ready as soon as an enemy comes within range.
TEST_F(WeaponFiring, ANearestTargetWeaponWaitsForAnEnemyInRangeWithoutStartingItsCooldown)
{
    UWeaponData* Weapon = MakeWeapon(EWeaponFireMode::NearestTarget);
    Weapon->range = 600.f;
    Weapon->cooldown = 2.f;
    ASSERT_TRUE(Weapons->AddOrLevelUpWeapon(Weapon));
    // At 900 units this enemy is outside the range of 600, so it must not draw a shot.
    ASSERT_NE(SpawnEnemy(900, 0), 0);
    Step(60);
    EXPECT_EQ(Projectiles->GetProjectileCount(), 0);
    EXPECT_EQ(Weapons->GetShotsFired(), 0);
    EXPECT_LE(Weapons->GetWeapons()[0].cooldownTimer, 0.f);

    // The first tick an enemy is in range it fires.
    ASSERT_NE(SpawnEnemy(0, 500), 0);
    Step(2);
    EXPECT_EQ(Weapons->GetShotsFired(), 1);
    ASSERT_EQ(Projectiles->GetProjectileCount(), 1);
    EXPECT_NEAR(ProjectileHeading(0), 90.0, 1e-3);
    // The shot restarted the 2 s cooldown. At most two ticks have run off it since, leaving about
    // 1.97 s.
    EXPECT_GT(Weapons->GetWeapons()[0].cooldownTimer, 1.9f);
}

TEST_F(WeaponFiring, FansSpreadAroundTheTargetAndBurstsRingTheHero)
{
    struct FCase
    {
        const char* What;
        EWeaponFireMode Mode;
        int32 Count;
        float Spread;
        // Degrees from the target direction (the fan) or from the first projectile (the burst).
        double Expected[4];
    };
    const FCase Cases[] = {
        {"a fan of 3 at 12 degrees", EWeaponFireMode::NearestTarget, 3, 12.f, {-12.0, 0.0, 12.0}},
        {"a burst of 4", EWeaponFireMode::RadialBurst, 4, 0.f, {0.0, 90.0, 180.0, 270.0}},
    };
    // The direction from the hero to (-400, 400) is 135 degrees, the centre line of the fan.
    const int32 Target = SpawnEnemy(-400, 400);
    ASSERT_NE(Target, 0);
    Step();
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        // Both cases read projectiles from index 0, so the ones from the previous case have to go
        // first.
        Projectiles->ClearAllProjectiles();
        Step();
        UWeaponData* Weapon = MakeWeapon(Case.Mode);
        Weapon->projectileCount = Case.Count;
        Weapon->spreadAngle = Case.Spread;
        FWeaponSlot Slot;
        Slot.weapon = Weapon;
        ASSERT_TRUE(Weapons->Fire(Slot, Weapons->ComputeSlotStats(Slot)));
        ASSERT_EQ(Projectiles->GetProjectileCount(), Case.Count);
        // A burst has no target to measure from, so its first projectile serves as the zero and
        // only the gaps between projectiles are checked.
        const double Reference = Case.Mode == EWeaponFireMode::RadialBurst ? ProjectileHeading(0) : 135.0;
        for (int32 Index = 0; Index < Case.Count; ++Index)
        {
            // Wrap is needed because headings pass the half turn. A burst starting at 150 degrees
            // has its fourth projectile at 420, which may be read as 60, and 60 - 150 - 270 = -360
            // folds to 0.
            EXPECT_NEAR(Wrap(ProjectileHeading(Index) - Reference - Case.Expected[Index]), 0.0, 1e-3) << Index;
        }
    }
}

// The aim is a world direction while projectiles move in the plane of the face, so the expected
// heading is converted with WorldDirectionToFace before it is turned into degrees.
TEST_F(WeaponFiring, AnAimedWeaponFiresAlongTheHerosAim)
{
    Hero->aimInput = FVector2D(1.0, 0.0);
    UWeaponData* Weapon = MakeWeapon(EWeaponFireMode::AimDirection);
    FWeaponSlot Slot;
    Slot.weapon = Weapon;
    ASSERT_TRUE(Weapons->Fire(Slot, Weapons->ComputeSlotStats(Slot)));
    ASSERT_EQ(Projectiles->GetProjectileCount(), 1);
    const FVector World = Hero->GetAimDirection();
    const FVector2D OnFace = Cube->WorldDirectionToFace(ECubeSide::Top, World);
    EXPECT_NEAR(ProjectileHeading(0), std::atan2(OnFace.Y, OnFace.X) * 180.0 / UE_DOUBLE_PI, 1e-3);
}

// A weapon that ricochets turns its pierce into further ricochets: pierce 1 and ricochets 2 become
// 0 and 3.
TEST_F(WeaponFiring, ProjectilesCarryTheWeaponsValuesAndRicochetInsteadOfPiercing)
{
    UWeaponData* Weapon = MakeWeapon(EWeaponFireMode::AimDirection);
    Weapon->pierce = 1;
    Weapon->ricochets = 2;
    Weapon->chainRange = 100.f;
    Weapon->projectileRadius = 20.f;
    Weapon->explosionRadius = 50.f;
    Weapon->hitSound = FName(TEXT("Weapon.Fireball.Hit"));
    // Doubling the area doubles both radii, 20 to 40 and 50 to 100. The ricochet range of 300 is
    // not plain scaling, as 100 x 2 would give 200.
    SetStat(EPlayerStat::Area, 2.f);
    FWeaponSlot Slot;
    Slot.weapon = Weapon;
    const FWeaponSlotStats Stats = Weapons->ComputeSlotStats(Slot);
    const FProjectileParams Params = Weapons->MakeProjectileParams(Slot, Stats);
    EXPECT_EQ(Params.pierce, 0);
    EXPECT_EQ(Params.ricochets, 3);
    EXPECT_FLOAT_EQ(Params.ricochetRange, 300.f);
    EXPECT_FLOAT_EQ(Params.radius, 40.f);
    EXPECT_FLOAT_EQ(Params.explosionRadius, 100.f);
    EXPECT_EQ(Params.team, EProjectileTeam::Player);
    EXPECT_EQ(Params.impactSound, Weapon->hitSound);
    EXPECT_EQ(Params.origin, Enemies->GetPlayerFacePoint());
    EXPECT_FLOAT_EQ(Params.lobPeak, 0.f);

    // The stats are reused on purpose. The ricochet count is read from the weapon when the
    // parameters are made, so the change takes effect without computing them again.
    Weapon->ricochets = 0;
    const FProjectileParams Piercing = Weapons->MakeProjectileParams(Slot, Stats);
    EXPECT_EQ(Piercing.pierce, 1);
    EXPECT_EQ(Piercing.ricochets, 0);
}

// The first lob lands on the enemy itself and the others scatter between 0.4 and 1 times lobSpread
// from it, here 40 to 100 units.
TEST_F(WeaponFiring, LobsLandOnAndAroundTheNearestEnemyAtTheEndOfTheirFlight)
{
    UWeaponData* Weapon = MakeWeapon(EWeaponFireMode::Lob);
    Weapon->projectileCount = 3;
    Weapon->projectileLifetime = 0.8f;
    Weapon->lobSpread = 100.f;
    Weapon->pierce = 4;
    FWeaponSlot Slot;
    Slot.weapon = Weapon;
    const FWeaponSlotStats Stats = Weapons->ComputeSlotStats(Slot);
    FWeaponLandingList Landings;
    // With no target or no mesh FireLob returns false before launching anything, and the landing
    // list gains no entries.
    EXPECT_FALSE(Weapons->FireLob(Slot, Stats, &Landings)) << "no enemy in range";
    EXPECT_TRUE(Landings.IsEmpty());

    ASSERT_NE(SpawnEnemy(600, 0), 0);
    Step();
    Projectiles->ClearAllProjectiles();
    Weapon->projectileMesh = nullptr;
    EXPECT_FALSE(Weapons->FireLob(Slot, Stats, &Landings)) << "no mesh";
    Weapon->projectileMesh = Mesh;

    ASSERT_TRUE(Weapons->FireLob(Slot, Stats, &Landings));
    ASSERT_EQ(Landings.Num(), 3);
    ASSERT_EQ(Projectiles->GetProjectileCount(), 3);
    EXPECT_NEAR(Landings[0].X, 600.0, 1e-3);
    EXPECT_NEAR(Landings[0].Y, 0.0, 1e-3);
    for (int32 Index = 0; Index < 3; ++Index)
    {
        const double Scatter = (Landings[Index] - FVector2D(600, 0)).Size();
        if (Index > 0)
        {
            EXPECT_GE(Scatter, 40.0 - 1e-3);
            EXPECT_LE(Scatter, 100.0 + 1e-3);
        }
        // Flying for its whole lifetime, it ends where it was meant to land.
        const FVector2D End = Projectiles->positions[Index] + Projectiles->velocities[Index] * 0.8;
        EXPECT_NEAR((End - Landings[Index]).Size(), 0.0, 1e-2);
        // Lobs do not pierce, although the weapon asks for 4.
        EXPECT_EQ(Projectiles->pierceLeft[Index], 0);
        EXPECT_FLOAT_EQ(Projectiles->behaviours[Index].lobPeak, Weapon->lobPeak);
    }
}

// Landing points are held at least 50 units inside the edges. The enemy stands 60 from the edge,
// so a scatter of up to 400 would carry outward lobs off the face. Eight lobs make it likely that
// some head that way.
TEST_F(WeaponFiring, LobsStayInsideTheFace)
{
    const float Half = Cube->GetHalfSize();
    ASSERT_NE(SpawnEnemy(Half - 60.0, 0), 0);
    Step();
    UWeaponData* Weapon = MakeWeapon(EWeaponFireMode::Lob);
    // The enemy is almost half a face away, so the range is widened to be sure it is found.
    Weapon->range = 2.f * Half;
    Weapon->projectileCount = 8;
    Weapon->lobSpread = 400.f;
    FWeaponSlot Slot;
    Slot.weapon = Weapon;
    FWeaponLandingList Landings;
    ASSERT_TRUE(Weapons->FireLob(Slot, Weapons->ComputeSlotStats(Slot), &Landings));
    for (const FVector2D& Landing : Landings)
    {
        EXPECT_LE(FMath::Abs(Landing.X), Half - 50.0 + 1e-3);
        EXPECT_LE(FMath::Abs(Landing.Y), Half - 50.0 + 1e-3);
    }
}

TEST_F(WeaponFiring, MinesStartAroundTheHeroAndFlyOutward)
{
    UWeaponData* Weapon = MakeWeapon(EWeaponFireMode::Mines);
    Weapon->projectileCount = 5;
    Weapon->lobSpread = 200.f;
    // Tripling the area would stretch the spread to 600 if it were applied, which the upper bound
    // of 200 below would catch.
    SetStat(EPlayerStat::Area, 3.f);
    FWeaponSlot Slot;
    Slot.weapon = Weapon;
    ASSERT_TRUE(Weapons->Fire(Slot, Weapons->ComputeSlotStats(Slot)));
    ASSERT_EQ(Projectiles->GetProjectileCount(), 5);
    const FVector2D Centre = Enemies->GetPlayerFacePoint().position;
    for (int32 Index = 0; Index < 5; ++Index)
    {
        const FVector2D Offset = Projectiles->positions[Index] - Centre;
        // The spread is not scaled by area.
        EXPECT_GE(Offset.Size(), 70.0 - 1e-3);
        EXPECT_LE(Offset.Size(), 200.0 + 1e-3);
        // Each mine's heading equals the direction from the hero to its starting point, which is
        // what flying outward means here.
        EXPECT_NEAR(Wrap(ProjectileHeading(Index) - std::atan2(Offset.Y, Offset.X) * 180.0 / UE_DOUBLE_PI), 0.0, 1e-3);
    }
}

TEST_F(WeaponFiring, NothingFiresAndNoCooldownRunsWhileTheCubeRolls)
{
    UWeaponData* Weapon = MakeWeapon(EWeaponFireMode::AimDirection);
    Weapon->cooldown = 10.f;
    ASSERT_TRUE(Weapons->AddOrLevelUpWeapon(Weapon));
    // A reference into the component's array, held to the end of the test. No weapon may be added
    // after this, as a growing array can move its elements.
    FWeaponSlot& Slot = Weapons->weapons[0];
    Slot.cooldownTimer = 0.5f;
    // Made before the roll so that there is something on show for the roll to hide.
    UStaticMeshComponent* Visual = Weapons->GetEffectVisual(Slot, 0, Mesh, false);
    ASSERT_NE(Visual, nullptr);
    ASSERT_TRUE(Cube->RequestEdgeCrossing(FVector2D(1, 0)));
    Step();
    ASSERT_TRUE(Cube->IsRotating());
    EXPECT_FALSE(Visual->IsVisible());
    while (Cube->IsRotating())
    {
        EXPECT_TRUE(Weapons->bWasRotating);
        EXPECT_FLOAT_EQ(Slot.cooldownTimer, 0.5f);
        // The last Step here is the one that ends the roll. That same tick already takes 1/60 s
        // off the timer, hence about 0.483 below.
        Step();
    }
    // The tick the roll ended in, the cooldown ran on from where it stood.
    EXPECT_EQ(Weapons->GetShotsFired(), 0);
    EXPECT_FALSE(Weapons->bWasRotating);
    EXPECT_NEAR(Slot.cooldownTimer, 0.5f - 1.f / 60.f, 1e-4);
}

TEST_F(WeaponFiring, AnUnknownModeFiresNothing)
{
    // An enemy 300 units away rules out the lack of a target as the reason for not firing.
    ASSERT_NE(SpawnEnemy(300, 0), 0);
    Step();
    FWeaponSlot Unknown;
    Unknown.weapon = MakeWeapon(EWeaponFireMode(200));
    EXPECT_FALSE(Weapons->Fire(Unknown, Weapons->ComputeSlotStats(Unknown)));
    EXPECT_EQ(Projectiles->GetProjectileCount(), 0);
}

// The enemy at (-600, 0) is in range but alone, and the one at (0, 3000) lies beyond the 1000
// searched. The winner must therefore come from the group of three.
TEST_F(WeaponTargets, AClusterIsTheCandidateWithTheMostNeighbours)
{
    FVector2D Point;
    EXPECT_FALSE(Weapons->FindClusterTarget(ECubeSide::Top, FVector2D::ZeroVector, 1000.f, Point));
    ASSERT_NE(SpawnEnemy(-600, 0), 0);
    for (const FVector2D& Spot : {FVector2D(500, 0), FVector2D(560, 40), FVector2D(520, -60)})
    {
        ASSERT_NE(SpawnEnemy(Spot.X, Spot.Y), 0);
    }
    ASSERT_NE(SpawnEnemy(0, 3000), 0);
    Step();
    ASSERT_TRUE(Weapons->FindClusterTarget(ECubeSide::Top, FVector2D::ZeroVector, 1000.f, Point));
    // One of the three crowded enemies, whichever the query met first.
    EXPECT_LT((Point - FVector2D(527, -7)).Size(), 60.0);
    EXPECT_GT(Point.X, 400.0);
}

TEST_F(WeaponTargets, EffectVisualsAreMadeOnceAndHiddenFromAnIndexOn)
{
    FWeaponSlot Slot;
    EXPECT_EQ(Weapons->GetEffectVisual(Slot, 0, nullptr, false), nullptr);
    // Asking for index 1 first also creates index 0, so the array has no gaps.
    UStaticMeshComponent* Second = Weapons->GetEffectVisual(Slot, 1, Mesh, true);
    ASSERT_NE(Second, nullptr);
    ASSERT_EQ(Slot.effectVisuals.Num(), 2);
    UStaticMeshComponent* First = Slot.effectVisuals[0];
    EXPECT_EQ(First->GetOwner(), Hero);
    EXPECT_FALSE(First->IsCollisionEnabled());
    EXPECT_FALSE(First->bVisibleInRayTracing);
    EXPECT_FALSE(First->bAffectDistanceFieldLighting);
    EXPECT_TRUE(Second->CastShadow);
    // Hides index 1 and up and leaves the lower ones showing, which suits a slot that needs fewer
    // visuals than before.
    Weapons->HideSlotVisuals(Slot, 1);
    EXPECT_TRUE(First->IsVisible());
    EXPECT_FALSE(Second->IsVisible());
    // A hidden visual is reused: the same component comes back and is shown again, so repeated
    // calls do not pile up components on the hero.
    EXPECT_EQ(Weapons->GetEffectVisual(Slot, 1, Mesh, true), Second);
    EXPECT_TRUE(Second->IsVisible());
}
