// The item effects that content authors into item assets: each reacts to one or two of the
// fight's events and scales with the stack count (see UItemEffect). Chances are per copy.
#pragma once

#include "Core/Color.h"
#include "CoreMinimal.h"
#include "Enemies/ItemEffect.h"
#include "UObject/ObjectPtr.h"

class UStaticMesh;

// Sometimes a hit on the hero is cancelled: 1 - 1 / (count x chance + 1), never every hit.
UCLASS()
class UItemEffect_BlockDamage : public UItemEffect
{
public:
    GENERATED_BODY(UItemEffect_BlockDamage, UItemEffect)
    UItemEffect_BlockDamage() = default;

    uint8 GetEvents() const override { return EItemEffectEvents::Bit(EItemEffectEvents::IncomingDamage); }

    float ModifyIncomingDamage(const FItemEffectContext& context, int32 stackCount, float damage) const override;

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float chancePerStack = 0.08f;
};

// A weapon hit sometimes bounces to the nearest other enemy for a share of its damage.
UCLASS()
class UItemEffect_BounceOnHit : public UItemEffect
{
public:
    GENERATED_BODY(UItemEffect_BounceOnHit, UItemEffect)
    UItemEffect_BounceOnHit() = default;

    uint8 GetEvents() const override { return EItemEffectEvents::Bit(EItemEffectEvents::Hit); }

    void OnHit(const FItemEffectContext& context, int32 stackCount, int32 enemyIndex, float damage) const override;

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float chancePerStack = 0.15f;
    // Not scaled by Area.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float range = 400.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float damageRatio = 0.5f;
};

UCLASS()
class UItemEffect_CriticalHit : public UItemEffect
{
public:
    GENERATED_BODY(UItemEffect_CriticalHit, UItemEffect)
    UItemEffect_CriticalHit() = default;

    uint8 GetEvents() const override { return EItemEffectEvents::Bit(EItemEffectEvents::OutgoingDamage); }

    float ModifyOutgoingDamage(const FItemEffectContext& context, int32 stackCount, int32 enemyIndex, float damage) const override;

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float chancePerStack = 0.1f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float multiplier = 2.f;
};

// Every whole minute of the run clock after the item arrived, the weapons fire faster for a while.
UCLASS()
class UItemEffect_CuckooClock : public UItemEffect
{
public:
    GENERATED_BODY(UItemEffect_CuckooClock, UItemEffect)
    UItemEffect_CuckooClock() = default;

    uint8 GetEvents() const override { return EItemEffectEvents::Bit(EItemEffectEvents::Tick); }

    // state.stage: the last minute seen.
    void TickEffect(const FItemEffectContext& context, int32 stackCount, float deltaSeconds, FItemEffectState& state) const override;

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float duration = 3.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float durationPerExtraStack = 1.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float fireRate = 2.f;

private:
    void Present(const FItemEffectContext& context, float boostDuration) const;
};

// Nothing in the fight: the gift spawner reads it to offer two items.
UCLASS()
class UItemEffect_DualRoll : public UItemEffect
{
public:
    GENERATED_BODY(UItemEffect_DualRoll, UItemEffect)
    UItemEffect_DualRoll() = default;

    uint8 GetEvents() const override { return 0; }

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float chancePerStack = 0.15f;
};

UCLASS()
class UItemEffect_ExplodeOnKill : public UItemEffect
{
public:
    GENERATED_BODY(UItemEffect_ExplodeOnKill, UItemEffect)
    UItemEffect_ExplodeOnKill() = default;

    uint8 GetEvents() const override { return EItemEffectEvents::Bit(EItemEffectEvents::Kill); }

    void OnKill(const FItemEffectContext& context, int32 stackCount, const FFacePoint& killPoint) const override;

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float chancePerStack = 0.1f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float radius = 200.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float damage = 15.f;
};

// A damage bonus that grows in stages while the item is held.
UCLASS()
class UItemEffect_GrowingDamage : public UItemEffect
{
public:
    GENERATED_BODY(UItemEffect_GrowingDamage, UItemEffect)
    UItemEffect_GrowingDamage() = default;

    uint8 GetEvents() const override { return EItemEffectEvents::Bit(EItemEffectEvents::Tick); }

    // state: timer (time held), appliedModifier, stage.
    void TickEffect(const FItemEffectContext& context, int32 stackCount, float deltaSeconds, FItemEffectState& state) const override;
    void OnRemoved(const FItemEffectContext& context, FItemEffectState& state) const override;
    int32 GetStage(const FItemEffectState& state) const override { return state.stage; }

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float startDamage = 0.02f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float fullDamage = 0.15f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float stageTime = 120.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 lastStage = 4;

private:
    void PresentStage(const FItemEffectContext& context, int32 stage) const;
};

UCLASS()
class UItemEffect_HealOnKill : public UItemEffect
{
public:
    GENERATED_BODY(UItemEffect_HealOnKill, UItemEffect)
    UItemEffect_HealOnKill() = default;

    uint8 GetEvents() const override { return EItemEffectEvents::Bit(EItemEffectEvents::Kill); }

    void OnKill(const FItemEffectContext& context, int32 stackCount, const FFacePoint& killPoint) const override;

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float chancePerStack = 0.05f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float healAmount = 3.f;
};

// Every damage report of the hero throws a ring of stunning marbles.
UCLASS()
class UItemEffect_MarbleBurst : public UItemEffect
{
public:
    GENERATED_BODY(UItemEffect_MarbleBurst, UItemEffect)
    UItemEffect_MarbleBurst() = default;

    uint8 GetEvents() const override { return EItemEffectEvents::Bit(EItemEffectEvents::OwnerDamaged); }

    void OnOwnerDamaged(const FItemEffectContext& context, int32 stackCount, float amount) const override;

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 marbles = 8;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 marblesPerExtraStack = 2;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float damage = 6.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float stunTime = 0.6f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float speed = 950.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float lifetime = 0.6f;
    // Without one the projectile service refuses every marble.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<UStaticMesh> marbleMesh;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float marbleScale = 1.f;
};

// A blast round the hero at a fixed interval, shorter with more copies.
UCLASS()
class UItemEffect_PeriodicNova : public UItemEffect
{
public:
    GENERATED_BODY(UItemEffect_PeriodicNova, UItemEffect)
    UItemEffect_PeriodicNova() = default;

    uint8 GetEvents() const override { return EItemEffectEvents::Bit(EItemEffectEvents::Tick); }

    // state.timer: time since the last blast.
    void TickEffect(const FItemEffectContext& context, int32 stackCount, float deltaSeconds, FItemEffectState& state) const override;

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float interval = 6.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float frequencyPerExtraStack = 0.1f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float radius = 450.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float damagePerStack = 30.f;
};

// A damage bonus that follows the coins in the wallet, up and down.
UCLASS()
class UItemEffect_SavingsDamage : public UItemEffect
{
public:
    GENERATED_BODY(UItemEffect_SavingsDamage, UItemEffect)
    UItemEffect_SavingsDamage() = default;

    uint8 GetEvents() const override { return EItemEffectEvents::Bit(EItemEffectEvents::Tick); }

    // state.appliedModifier.
    void TickEffect(const FItemEffectContext& context, int32 stackCount, float deltaSeconds, FItemEffectState& state) const override;
    void OnRemoved(const FItemEffectContext& context, FItemEffectState& state) const override;

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 coinsPerSlice = 20;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float damagePerSlice = 0.01f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float capPerStack = 0.25f;
};

// At low health: faster attacks, and now and then a stunning wave round the hero.
UCLASS()
class UItemEffect_SecondWind : public UItemEffect
{
public:
    GENERATED_BODY(UItemEffect_SecondWind, UItemEffect)
    UItemEffect_SecondWind() = default;

    uint8 GetEvents() const override { return EItemEffectEvents::Bit(EItemEffectEvents::Tick); }

    // state: cooldown (of the wave), appliedModifier.
    void TickEffect(const FItemEffectContext& context, int32 stackCount, float deltaSeconds, FItemEffectState& state) const override;
    void OnRemoved(const FItemEffectContext& context, FItemEffectState& state) const override;

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float healthThreshold = 0.25f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float attackSpeed = 0.4f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float attackSpeedPerExtraStack = 0.2f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float waveCooldown = 30.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float waveRadius = 520.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float wavePush = 1800.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float waveStun = 0.5f;

private:
    void PresentWave(const FItemEffectContext& context, float reach) const;
};

// After the hero's roll over an edge, enemies crossing an edge are held for a moment.
UCLASS()
class UItemEffect_StickyEdges : public UItemEffect
{
public:
    GENERATED_BODY(UItemEffect_StickyEdges, UItemEffect)
    UItemEffect_StickyEdges() = default;

    uint8 GetEvents() const override { return EItemEffectEvents::Bit(EItemEffectEvents::EdgeCrossed); }

    void OnEdgeCrossed(const FItemEffectContext& context, int32 stackCount) const override;

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float window = 3.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float stickTime = 1.5f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float stickTimePerExtraStack = 0.5f;
};

// A kill sometimes calls lightning down on the nearest enemies round it.
UCLASS()
class UItemEffect_ThunderOnKill : public UItemEffect
{
public:
    GENERATED_BODY(UItemEffect_ThunderOnKill, UItemEffect)
    UItemEffect_ThunderOnKill() = default;

    uint8 GetEvents() const override { return EItemEffectEvents::Bit(EItemEffectEvents::Kill); }

    void OnKill(const FItemEffectContext& context, int32 stackCount, const FFacePoint& killPoint) const override;

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float chancePerStack = 0.12f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 strikes = 2;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float searchRadius = 500.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float radius = 110.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float damage = 22.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FLinearColor color = FLinearColor(0.7f, 0.85f, 1.f, 1.f);

private:
    void PresentStrike(const FItemEffectContext& context, const FFacePoint& point, float reach) const;
};

// A weapon hit sometimes jumps on as a zap from enemy to enemy, none twice.
UCLASS()
class UItemEffect_ZapOnHit : public UItemEffect
{
public:
    GENERATED_BODY(UItemEffect_ZapOnHit, UItemEffect)
    UItemEffect_ZapOnHit() = default;

    uint8 GetEvents() const override { return EItemEffectEvents::Bit(EItemEffectEvents::Hit); }

    void OnHit(const FItemEffectContext& context, int32 stackCount, int32 enemyIndex, float damage) const override;

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float chancePerStack = 0.1f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float damageRatio = 0.6f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 jumps = 1;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float range = 380.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FLinearColor color = FLinearColor(0.45f, 0.8f, 1.f, 1.f);

private:
    void PresentJump(const FItemEffectContext& context, const FFacePoint& from, const FFacePoint& to, bool bFirst) const;
};
