// The weapons' world: the projectiles' cube level with the hero's own starting weapon taken away,
// so each test arms it with weapons made on the spot.
#pragma once

#include "Player/PlayerStatsComponent.h"
#include "Player/WeaponComponent.h"
#include "Player/WeaponData.h"
#include "ProjectileTestFixture.h"
#include "Shared/BurstStyle.h"

class UFeedbackSubsystem;
class UPropSubsystem;

// The world's feedback service with the meshes the run level's config would give it, so its
// bursts, bolts and rings are recorded.
UFeedbackSubsystem* DrawingFeedback(UWorld* World);
// The live particles of that burst style.
int32 CountStyle(const UFeedbackSubsystem& Feedback, EBurstStyle Style);

class FWeaponTest : public FProjectileTest
{
protected:
    void SetUp() override;

    // A weapon of that mode with the projectile mesh, no level rows and its other defaults.
    UWeaponData* MakeWeapon(EWeaponFireMode Mode) const;
    // Writes a final stat value as the stats component would hold it.
    void SetStat(EPlayerStat Stat, float Value);
    // The direction of a projectile row in degrees, counter-clockwise from the face's X axis.
    double ProjectileHeading(int32 Row) const;
    // A breakable prop of radius 30 on the top face with that health; false when refused.
    bool SpawnCrate(double X, double Y, float Health);
    float CrateHealth(int32 Prop = 0) const;

    UWeaponComponent* Weapons = nullptr;
    UPropSubsystem* Props = nullptr;
};
