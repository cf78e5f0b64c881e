// The hero's special ability slot: holds the hero's ability object, runs it on the special input
// (TryActivate), counts its cooldown down and can be armed for one golden activation, larger and
// stronger. The pawn hands it the ability; the mastery component arms it; the HUD reads it.
// Ticks every frame on the game clock, so slow motion slows the cooldown.
#pragma once

#include "Core/MulticastDelegate.h"
#include "CoreMinimal.h"
#include "GameFramework/ActorComponent.h"
#include "UObject/ObjectPtr.h"

class USpecialAbility;

DECLARE_MULTICAST_DELEGATE(FOnAbilityActivated);
DECLARE_MULTICAST_DELEGATE_OneParam(FOnGoldenArmedChanged, bool);

UCLASS(ClassGroup = (Zimble), meta = (BlueprintSpawnableComponent))
class USpecialAbilityComponent : public UActorComponent
{
public:
    GENERATED_BODY(USpecialAbilityComponent, UActorComponent)
    USpecialAbilityComponent();

    // False, changing nothing, without an ability, while cooling down, while the hero crosses an
    // edge, after its death or when the ability refuses.
    UFUNCTION(BlueprintCallable)
    bool TryActivate();
    UFUNCTION(BlueprintPure)
    float GetCooldownRemaining() const { return cooldownRemaining; }
    // 1 when ready (or without an ability or cooldown).
    UFUNCTION(BlueprintPure)
    float GetReadyPercent() const;
    UFUNCTION(BlueprintPure)
    bool IsGoldenArmed() const { return bGoldenArmed; }
    USpecialAbility* GetAbility() const { return ability; }
    void SetGoldenArmed(bool bArmed);

    // UActorComponent
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    FOnAbilityActivated OnAbilityActivated;
    FOnGoldenArmedChanged OnGoldenArmedChanged;

    // A copy of the hero's, owned by the pawn.
    UPROPERTY(Transient)
    TObjectPtr<USpecialAbility> ability;
    // Of a golden activation; radii never shrink below a tenth.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float goldenRadiusScale = 2.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float goldenDamageScale = 1.5f;

    // Seconds until the next use.
    float cooldownRemaining = 0.f;
    bool bGoldenArmed = false;

private:
    // Crossing an edge or dead.
    bool IsOwnerUnable() const;
    bool RunAbility(bool bGolden);
};
