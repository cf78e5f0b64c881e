#include "WeaponTestFixture.h"

#include "GameFramework/World.h"

#include <cmath>

void FWeaponTest::SetUp()
{
    FProjectileTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    Weapons = Hero->weaponComponent;
    ASSERT_NE(Weapons, nullptr);
    Weapons->weapons.Reset();
    Projectiles->ClearAllProjectiles();
    Step();
}

UWeaponData* FWeaponTest::MakeWeapon(EWeaponFireMode Mode) const
{
    UWeaponData* Weapon = NewObject<UWeaponData>(GetWorld());
    Weapon->fireMode = Mode;
    Weapon->projectileMesh = Mesh;
    return Weapon;
}

void FWeaponTest::SetStat(EPlayerStat Stat, float Value)
{
    Hero->statsComponent->finalValues[int32(Stat)] = Value;
}

double FWeaponTest::ProjectileHeading(int32 Row) const
{
    const FVector2D Velocity = Projectiles->velocities[Row];
    return std::atan2(Velocity.Y, Velocity.X) * 180.0 / UE_DOUBLE_PI;
}
