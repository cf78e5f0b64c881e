// The pull: every enemy in reach is pulled toward the hero (those already close are left where
// they stand) and stunned; it deals no damage. One hero's special ability (see USpecialAbility).
#pragma once

#include "CoreMinimal.h"
#include "Player/SpecialAbility.h"

UCLASS()
class USpecialAbility_SlapMagnet : public USpecialAbility
{
public:
    GENERATED_BODY(USpecialAbility_SlapMagnet, USpecialAbility)
    USpecialAbility_SlapMagnet() = default;

    bool Activate(APlayerCharacter* player) override;

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float radius = 1500.f;
    // At the rim; nearer enemies are pulled slower, down to a quarter of it.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float pullSpeed = 2400.f;
    // Enemies this close are stunned but not pulled.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float stopDistance = 160.f;
    // A golden pull stuns half as long again.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float stunTime = 2.5f;

private:
    // The number of enemies found.
    int32 PullAndStun(const FActivation& Activation, float reach);
    void Present(const FActivation& Activation, float reach, int32 found) const;
};
