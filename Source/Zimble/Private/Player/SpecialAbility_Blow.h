// The push wave: every enemy in reach is pushed away from the hero and hurt, and the enemy shots
// in reach are cleared. One hero's special ability (see USpecialAbility).
#pragma once

#include "CoreMinimal.h"
#include "Player/SpecialAbility.h"

UCLASS()
class USpecialAbility_Blow : public USpecialAbility
{
public:
    GENERATED_BODY(USpecialAbility_Blow, USpecialAbility)
    USpecialAbility_Blow() = default;

    bool Activate(APlayerCharacter* player) override;

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float radius = 650.f;
    // At the centre; the rim gets 40 % of it.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float pushSpeed = 2600.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float damage = 20.f;

private:
    void PushAndHurt(const FActivation& Activation, float reach);
    void Present(const FActivation& Activation, float reach) const;
};
