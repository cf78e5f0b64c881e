// The coins of the current run: collected through the pickup subsystem's coin event (scaled by
// the coin multiplier the piggy bank raises), gained from level-ups and a resumed run, spent at
// the merchant and banked when the run ends. Does not tick.
#pragma once

#include "Core/MulticastDelegate.h"
#include "CoreMinimal.h"
#include "GameFramework/ActorComponent.h"

DECLARE_MULTICAST_DELEGATE_TwoParams(FOnCoinsChanged, int32 /*coins*/, int32 /*delta*/);

UCLASS(ClassGroup = (Zimble), meta = (BlueprintSpawnableComponent))
class UWalletComponent : public UActorComponent
{
public:
    GENERATED_BODY(UWalletComponent, UActorComponent)
    UWalletComponent();

    UFUNCTION(BlueprintCallable)
    void AddCoins(int32 amount);
    // Spending 0 succeeds and broadcasts a change of 0.
    UFUNCTION(BlueprintCallable)
    bool SpendCoins(int32 amount);
    UFUNCTION(BlueprintPure)
    int32 GetCoins() const { return coins; }
    void HandleCoinsCollected(int32 amount);

    // UActorComponent
    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    FOnCoinsChanged OnCoinsChanged;

    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    int32 coins = 0;
    // Set by the piggy bank's coin-gain upgrade when the hero enters play.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float coinMultiplier = 1.f;
    // The fraction of a coin waiting for the next pickup.
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    float coinRemainder = 0.f;

private:
    // Adds n (at least 1) and broadcasts the change; the total saturates at the int32 maximum.
    void GainCoins(int64 n);

    FDelegateHandle pickupHandle;
};
