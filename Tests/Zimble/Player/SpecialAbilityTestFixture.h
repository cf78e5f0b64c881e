// The special abilities' world: the cube level (cube, hero at the top face's centre, every world
// subsystem), a kind of enemy that stands still and never touches the hero, and helpers that
// hand the hero an ability, spawn enemies that have already arrived and read them by id.
#pragma once

#include "Cube/CubeWorld.h"
#include "Enemies/EnemySubsystem.h"
#include "GameFramework/World.h"
#include "Player/PlayerCharacter.h"
#include "Player/PlayerStatsComponent.h"
#include "Player/ProjectileSubsystem.h"
#include "Player/SpecialAbility.h"
#include "Player/SpecialAbilityComponent.h"
#include "Testing/EngineTest.h"
#include "UObject/UObjectGlobals.h"

class UStaticMesh;

class FSpecialAbilityTest : public ZE::FEngineTest
{
protected:
    void SetUp() override;

    // A fresh ability of that class, owned by and handed to the hero.
    template <class T> T* Equip()
    {
        T* Ability = NewObject<T>(Hero);
        Special->ability = Ability;
        return Ability;
    }
    // A standing enemy on that face, already arrived, and its id; the grids see it after Ready().
    int32 SpawnEnemy(double X, double Y, float Health = 100.f, ECubeSide Face = ECubeSide::Top);
    // One frame, so the enemy grids and the hero's cached face point are current.
    void Ready() { Engine().StepFrame(); }
    int32 SlotOf(int32 Id) const { return Enemies->FindEnemyById(Id); }
    // 0 once dead.
    float HealthOf(int32 Id) const;
    FVector2D KnockbackOf(int32 Id) const { return Enemies->knockbacks[SlotOf(Id)]; }
    float StunOf(int32 Id) const { return Enemies->stunTimers[SlotOf(Id)]; }
    float HeroStat(EPlayerStat Stat) const { return Hero->statsComponent->GetStat(Stat); }

    ACubeWorld* Cube = nullptr;
    APlayerCharacter* Hero = nullptr;
    USpecialAbilityComponent* Special = nullptr;
    UEnemySubsystem* Enemies = nullptr;
    UProjectileSubsystem* Projectiles = nullptr;
    UEnemyTypeData* Kind = nullptr;
    UStaticMesh* Mesh = nullptr;
};
