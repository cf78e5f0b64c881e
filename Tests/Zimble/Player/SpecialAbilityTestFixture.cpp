#include "SpecialAbilityTestFixture.h"

#include "GameFramework/PlayerController.h"
#include "GameFramework/World.h"
#include "Render/EngineAssets.h"

void FSpecialAbilityTest::SetUp()
{
    ZE::FEngineTest::SetUp();
    UWorld* World = Engine().OpenLevel(TEXT("L_Cube"));
    ASSERT_NE(World, nullptr);
    Cube = ACubeWorld::Find(World);
    ASSERT_NE(Cube, nullptr);
    Hero = Cast<APlayerCharacter>(Engine().GetPlayerController()->GetPawn());
    ASSERT_NE(Hero, nullptr);
    Special = Hero->specialAbilityComponent;
    ASSERT_NE(Special, nullptr);
    Enemies = World->GetSubsystem<UEnemySubsystem>();
    Projectiles = World->GetSubsystem<UProjectileSubsystem>();
    ASSERT_NE(Enemies, nullptr);
    ASSERT_NE(Projectiles, nullptr);
    Mesh = ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Sphere);

    Kind = NewObject<UEnemyTypeData>(World);
    Kind->mesh = ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Box);
    Kind->moveSpeed = 0.f;
    Kind->contactDamagePerSecond = 0.f;
    Kind->radius = 30.f;
    Kind->separationStrength = 0.f;
    Kind->coinDropChance = 0.f;
    Kind->bCanBeElite = false;
    Ready();
    ASSERT_TRUE(Enemies->HasPlayer());
}

int32 FSpecialAbilityTest::SpawnEnemy(double X, double Y, float Health, ECubeSide Face)
{
    if (!Enemies->SpawnEnemy(Kind, FFacePoint(Face, FVector2D(X, Y))))
    {
        return 0;
    }
    const int32 Id = Enemies->GetLastSpawnedId();
    const int32 Slot = SlotOf(Id);
    Enemies->appearTimers[Slot] = 0.f;
    Enemies->healths[Slot] = Enemies->maxHealths[Slot] = Health;
    return Id;
}

float FSpecialAbilityTest::HealthOf(int32 Id) const
{
    const int32 Slot = SlotOf(Id);
    return Slot == INDEX_NONE ? 0.f : Enemies->healths[Slot];
}
