#include "SpecialAbilityTestFixture.h"
#include "Player/WeaponComponent.h"

void FSpecialAbilityTest::SetUp()
{
    FProjectileTest::SetUp();
    ASSERT_NE(Hero, nullptr);
    // The level's hero carries a starting weapon; only the shots the abilities fire may fly here.
    if (Hero->weaponComponent)
    {
        Hero->weaponComponent->SetComponentTickEnabled(false);
    }
    Special = Hero->specialAbilityComponent;
    ASSERT_NE(Special, nullptr);
}

int32 FSpecialAbilityTest::SpawnEnemy(double X, double Y, float Health)
{
    const int32 Id = FProjectileTest::SpawnEnemy(X, Y);
    const int32 Slot = SlotOf(Id);
    if (Slot != INDEX_NONE)
    {
        Enemies->appearTimers[Slot] = 0.f;
        Enemies->healths[Slot] = Enemies->maxHealths[Slot] = Health;
    }
    return Id;
}
