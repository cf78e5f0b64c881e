// The freeze: every enemy in reach is hurt and, when it survives, frozen in place; the enemy
// shots in reach are cleared. One hero's special ability (see USpecialAbility).
#pragma once

#include "CoreMinimal.h"
#include "Player/SpecialAbility.h"

UCLASS()
class USpecialAbility_DeepFreeze : public USpecialAbility
{
public:
    GENERATED_BODY(USpecialAbility_DeepFreeze, USpecialAbility)
    USpecialAbility_DeepFreeze() = default;

    bool Activate(APlayerCharacter* player) override;

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float radius = 620.f;
    // Seconds of stun; a golden freeze lasts half as long again.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float freezeTime = 2.6f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float damage = 16.f;

private:
    void FreezeEnemies(const FActivation& Activation, float reach);
    void Present(const FActivation& Activation, float reach) const;
};
