// The items' world: the weapons' cube level (the hero with its own components, no weapon) with
// items made on the spot and an effect that records what the item component hands it.
#pragma once

#include "Enemies/ItemComponent.h"
#include "Enemies/ItemData.h"
#include "Enemies/ItemEffect.h"
#include "GameFramework/World.h"
#include "UObject/UObjectGlobals.h"
#include "Zimble/Player/WeaponTestFixture.h"

#include <string>
#include <vector>

// Logs each call as "Hit 3" (the stack count) and can deal item damage from inside its hit.
class URecordingItemEffect : public UItemEffect
{
public:
    GENERATED_BODY(URecordingItemEffect, UItemEffect)

    void OnHit(const FItemEffectContext& context, int32 stackCount, int32 enemyIndex, float damage) const override;
    void OnKill(const FItemEffectContext& context, int32 stackCount, const FFacePoint& killPoint) const override;
    float ModifyOutgoingDamage(const FItemEffectContext& context, int32 stackCount, int32 enemyIndex, float damage) const override;
    void TickEffect(const FItemEffectContext& context, int32 stackCount, float deltaSeconds, FItemEffectState& state) const override;

    std::vector<std::string>* log = nullptr;
    // Item damage dealt to this slot from inside OnHit, when it is 0 or more.
    int32 hitSplashSlot = -1;
    float hitSplashDamage = 0.f;
    float outgoingFactor = 1.f;
};

class FItemTest : public FWeaponTest
{
protected:
    void SetUp() override;

    UItemData* MakeItem(std::initializer_list<UItemEffect*> Effects = {}, int32 MaxStacks = 0);
    template <class T> T* MakeEffect() { return NewObject<T>(GetWorld()); }
    URecordingItemEffect* MakeRecorder();
    // One frame of the item component as the engine ticks it.
    void TickItems(float Seconds);
    // A standing enemy on the top face whose slot is ready for this frame's queries.
    int32 SpawnSlot(double X, double Y, float Health = 100.f);
    // Frees the enemy subsystem's grids of last frame's dead and sees this frame's new enemies.
    void RefreshEnemies() { Enemies->Tick(0.f); }
    float Multiplicative(EPlayerStat Stat) const { return Hero->statsComponent->multiplicativeModifiers[int32(Stat)]; }

    UItemComponent* Items = nullptr;
    std::vector<std::string> Log;
};
