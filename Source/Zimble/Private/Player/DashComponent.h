// The hero's dash: a short fixed-length burst along the ground through a root-motion source, a
// moment of invulnerability and the perfect-dash window, paid for with charges that refill over
// time. The pawn's dash input calls TryDash; a perfect dash (raised by the health component)
// refunds a charge. Ticks every frame on the game clock.
#pragma once

#include "Core/MulticastDelegate.h"
#include "CoreMinimal.h"
#include "GameFramework/ActorComponent.h"

class ACharacter;
class UCubeTraversalComponent;
class UHealthComponent;

DECLARE_MULTICAST_DELEGATE_OneParam(FOnDashed, const FVector& /*direction*/);
DECLARE_MULTICAST_DELEGATE(FOnDashPerfectDash);

UCLASS(ClassGroup = (Zimble), meta = (BlueprintSpawnableComponent))
class UDashComponent : public UActorComponent
{
public:
    GENERATED_BODY(UDashComponent, UActorComponent)
    UDashComponent();

    static inline const FName DashSourceName = FName(TEXT("Dash"));

    UFUNCTION(BlueprintCallable)
    bool TryDash(FVector direction);
    UFUNCTION(BlueprintPure)
    int32 GetCharges() const { return charges; }
    UFUNCTION(BlueprintPure)
    int32 GetMaxCharges() const { return maxCharges; }
    // 1 when the charges are full.
    UFUNCTION(BlueprintPure)
    float GetRechargeProgress() const;
    UFUNCTION(BlueprintPure)
    bool IsDashing() const { return dashTimer > 0.f; }

    void AddMaxCharges(int32 count);
    void RefillCharges(int32 count);
    void HandlePerfectDashRefund();

    // UActorComponent
    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    // Every dash, with its horizontal unit direction.
    FOnDashed OnDashed;
    // After a perfect-dash refund.
    FOnDashPerfectDash OnPerfectDash;

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 maxCharges = 2;
    // Seconds per charge.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float rechargeTime = 2.2f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float dashDistance = 650.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float dashDuration = 0.18f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float invulnerabilityTime = 0.3f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float perfectDashWindow = 0.25f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float perfectDashInvulnerability = 0.7f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 perfectDashRefund = 1;

    UPROPERTY(Transient)
    TObjectPtr<ACharacter> character;
    UPROPERTY(Transient)
    TObjectPtr<UHealthComponent> health;
    UPROPERTY(Transient)
    TObjectPtr<UCubeTraversalComponent> traversal;

    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    int32 charges = 0;
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    float rechargeProgress = 0.f;
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    float dashTimer = 0.f;

private:
    bool IsCrossingEdge() const;
    // Never zero: a zero duration would make the dash force infinite.
    float GetEffectiveDuration() const;

    FDelegateHandle perfectDashHandle;
};
