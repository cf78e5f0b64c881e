// What an item does in the fight beyond its stats: an object authored inline in the item asset
// and shared by every holder. It keeps no state of its own: the item component hands each call
// the holder's context, the stack count and, where needed, the holder's state record for it.
// Runs on the game thread inside the item component's dispatch.
#pragma once

#include "CoreMinimal.h"
#include "Shared/FacePoint.h"
#include "Shared/PlayerStat.h"
#include "UObject/Object.h"

class AActor;
class UEnemySubsystem;
class UHealthComponent;
class UPlayerStatsComponent;
class UWalletComponent;
class UWeaponComponent;

// One holder's state for one effect of one item; zero when made. Each effect uses the fields it
// names and leaves the rest at 0.
struct FItemEffectState
{
    float timer = 0.f;
    float cooldown = 0.f;
    // What the effect has currently added to a stat, so that it changes by differences and can
    // be taken back.
    float appliedModifier = 0.f;
    // A growth stage or another small counter.
    int32 stage = 0;
};

// The holder as one dispatch sees it; any pointer may be null.
struct FItemEffectContext
{
    UEnemySubsystem* enemySubsystem = nullptr;
    UHealthComponent* healthComponent = nullptr;
    UPlayerStatsComponent* playerStats = nullptr;
    FFacePoint playerPoint;
    AActor* owner = nullptr;
    UWalletComponent* walletComponent = nullptr;
    UWeaponComponent* weaponComponent = nullptr;
    float runTime = 0.f;

    // The stat through the stats component; Fallback without one.
    float GetStat(EPlayerStat stat, float Fallback) const;
};

// The events the item component forwards; UItemEffect::GetEvents holds their bits.
namespace EItemEffectEvents
{
enum Type : uint8
{
    Hit,
    Kill,
    OutgoingDamage,
    IncomingDamage,
    Tick,
    OwnerDamaged,
    EdgeCrossed,
    Num,
};
constexpr uint8 Bit(Type Event)
{
    return uint8(1u << Event);
}
inline constexpr uint8 All = uint8((1u << Num) - 1);
} // namespace EItemEffectEvents

UCLASS(Abstract, EditInlineNew, DefaultToInstanced, CollapseCategories)
class UItemEffect : public UObject
{
public:
    GENERATED_BODY(UItemEffect, UObject)
    UItemEffect() = default;

    virtual void OnHit(const FItemEffectContext& context, int32 stackCount, int32 enemyIndex, float damage) const {}
    virtual void OnKill(const FItemEffectContext& context, int32 stackCount, const FFacePoint& killPoint) const {}
    virtual float ModifyOutgoingDamage(const FItemEffectContext& context, int32 stackCount, int32 enemyIndex, float damage) const
    {
        return damage;
    }
    virtual float ModifyIncomingDamage(const FItemEffectContext& context, int32 stackCount, float damage) const { return damage; }
    virtual void TickEffect(const FItemEffectContext& context, int32 stackCount, float deltaSeconds, FItemEffectState& state) const {}
    virtual void OnOwnerDamaged(const FItemEffectContext& context, int32 stackCount, float amount) const {}
    virtual void OnEdgeCrossed(const FItemEffectContext& context, int32 stackCount) const {}
    virtual void OnRemoved(const FItemEffectContext& context, FItemEffectState& state) const {}
    // -1: the effect has no stage.
    virtual int32 GetStage(const FItemEffectState& state) const { return -1; }
    // The events it overrides, so that a weapon hit walks only the effects that react to hits;
    // an effect that does not narrow it is called for every event.
    virtual uint8 GetEvents() const { return EItemEffectEvents::All; }

    // Item damage to every enemy on the point's face within radius, in the order the query finds them.
    static void DamageAround(const FItemEffectContext& context, const FFacePoint& point, float radius, float damage);

protected:
    // A uniform draw of the 15-bit generator below chance; a chance of 1 or more always succeeds.
    static bool RollChance(float chance);
};
