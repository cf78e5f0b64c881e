#include "SpecialAbilityTestFixture.h"

void FSpecialAbilityTest::SetUp()
{
    FProjectileTest::SetUp();
    ASSERT_NE(Hero, nullptr);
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
