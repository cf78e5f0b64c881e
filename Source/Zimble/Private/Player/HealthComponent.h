// The hero's life: health, armour, regeneration, a shield of whole segments that each absorb one
// hit and refill after a quiet spell, invulnerability after hits, the perfect-dash window, and
// the last chances (last stand, party fall, extra life) before death. All damage to the hero
// arrives through ApplyDamage. Ticks every frame on the game clock, so slow motion slows it.
#pragma once

#include "Core/Delegate.h"
#include "Core/MulticastDelegate.h"
#include "CoreMinimal.h"
#include "GameFramework/ActorComponent.h"
#include "UObject/DynamicDelegate.h"

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FOnHealthChanged, float, health, float, maxHealth);
DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnDeath);
DECLARE_MULTICAST_DELEGATE_TwoParams(FOnShieldChanged, int32 /*segments*/, int32 /*maxSegments*/);
DECLARE_MULTICAST_DELEGATE_TwoParams(FOnDamageTaken, float /*amount*/, bool /*bBlocked*/);
DECLARE_MULTICAST_DELEGATE_OneParam(FOnHealed, float /*amount*/);
DECLARE_MULTICAST_DELEGATE(FOnLastStand);
DECLARE_MULTICAST_DELEGATE(FOnRevived);
DECLARE_MULTICAST_DELEGATE(FOnHealthPerfectDash);
// May lower a hit; a result of 0 or less blocks it.
DECLARE_DELEGATE_RetVal_OneParam(float, FIncomingDamageFilter, float);

UCLASS(ClassGroup = (Zimble), meta = (BlueprintSpawnableComponent))
class UHealthComponent : public UActorComponent
{
public:
    GENERATED_BODY(UHealthComponent, UActorComponent)
    UHealthComponent();

    // bDodgeable: a perfect dash may dodge the hit.
    UFUNCTION(BlueprintCallable)
    void ApplyDamage(float amount, bool bDodgeable);
    UFUNCTION(BlueprintCallable)
    void Heal(float amount);
    UFUNCTION(BlueprintCallable)
    void SetMaxHealth(float newMaxHealth);

    UFUNCTION(BlueprintPure)
    float GetHealth() const { return health; }
    UFUNCTION(BlueprintPure)
    float GetMaxHealth() const { return maxHealth; }
    UFUNCTION(BlueprintPure)
    float GetHealthPercent() const;
    UFUNCTION(BlueprintPure)
    int32 GetShieldSegments() const { return shieldSegments; }
    UFUNCTION(BlueprintPure)
    int32 GetMaxShieldSegments() const { return maxShieldSegments; }
    UFUNCTION(BlueprintPure)
    float GetShieldRefillProgress() const;
    UFUNCTION(BlueprintPure)
    bool IsDead() const { return bDead; }
    UFUNCTION(BlueprintPure)
    bool IsInvulnerable() const { return invulnerabilityTimer > 0.f; }

    // Returns the health gained; broadcasts onHealthChanged only.
    float RestoreHealth(float amount);
    // A resumed run's health; never kills.
    void SetHealth(float value);
    void SetInvulnerable(float seconds);
    void AddExtraLives(int32 count);
    void Revive();
    void Kill();
    void NotifyPerfectDash();

    // UActorComponent
    void BeginPlay() override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    UPROPERTY(BlueprintAssignable)
    FOnHealthChanged onHealthChanged;
    UPROPERTY(BlueprintAssignable)
    FOnDeath onDeath;
    FOnShieldChanged OnShieldChanged;
    FOnDamageTaken OnDamageTaken;
    FOnHealed OnHealed;
    FOnLastStand OnLastStand;
    FOnRevived OnRevived;
    FOnHealthPerfectDash OnPerfectDash;
    FIncomingDamageFilter IncomingDamageFilter;

    // maxHealth, armor and regenerationPerSecond follow the player statistics.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float maxHealth = 100.f;
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    float health = 100.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float armor = 0.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float regenerationPerSecond = 0.f;
    // Copied from the profile at BeginPlay.
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    bool bPartyMode = false;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 maxShieldSegments = 4;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float shieldRefillDelay = 5.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float shieldSegmentRefillTime = 2.5f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float hitInvulnerability = 0.45f;
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    int32 shieldSegments = 0;
    // Since the last hit that got past invulnerability and the item filter.
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    float timeSinceHit = 1000.f;
    // 0: no last stand. The LastStand passive sets it and lastStandInvulnerability.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float lastStandCooldown = 0.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float lastStandInvulnerability = 2.f;
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    float lastStandTimer = 0.f;
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    float shieldRefillProgress = 0.f;
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    float invulnerabilityTimer = 0.f;
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    float perfectDashTimer = 0.f;
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    bool bDead = false;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 extraLives = 0;
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    int32 revivesUsed = 0;

private:
    // Last stand, party fall, extra life, else death.
    void HandleLethalHit();
    void PresentPartyFall();
    void PresentRevive();
};
