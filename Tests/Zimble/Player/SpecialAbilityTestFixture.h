// The special abilities' world: the projectiles' cube level (cube, hero at the top face's centre,
// every world subsystem, a kind of enemy that stands still and never touches the hero), with
// helpers that hand the hero an ability, spawn enemies that have already arrived and read them.
#pragma once

#include "GameFramework/World.h"
#include "Player/PlayerStatsComponent.h"
#include "Player/SpecialAbility.h"
#include "Player/SpecialAbilityComponent.h"
#include "ProjectileTestFixture.h"
#include "UObject/UObjectGlobals.h"

class FSpecialAbilityTest : public FProjectileTest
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
    // A standing enemy on the top face, already arrived, and its id; the grids see it after Ready().
    int32 SpawnEnemy(double X, double Y, float Health = 100.f);
    // One frame, so the enemy grids and the hero's cached face point are current.
    void Ready() { Step(); }
    int32 SlotOf(int32 Id) const { return Enemies->FindEnemyById(Id); }
    FVector2D KnockbackOf(int32 Id) const { return Enemies->knockbacks[SlotOf(Id)]; }
    float StunOf(int32 Id) const { return Enemies->stunTimers[SlotOf(Id)]; }
    float HeroStat(EPlayerStat Stat) const { return Hero->statsComponent->GetStat(Stat); }

    USpecialAbilityComponent* Special = nullptr;
};
