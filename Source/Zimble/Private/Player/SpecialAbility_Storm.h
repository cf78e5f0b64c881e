// The lightning chain: bolts strike the nearest enemies in reach one after the other, hurting
// and stunning each. One hero's special ability (see USpecialAbility).
#pragma once

#include "Core/Color.h"
#include "CoreMinimal.h"
#include "Player/SpecialAbility.h"

UCLASS()
class USpecialAbility_Storm : public USpecialAbility
{
public:
    GENERATED_BODY(USpecialAbility_Storm, USpecialAbility)
    USpecialAbility_Storm() = default;

    bool Activate(APlayerCharacter* player) override;

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float radius = 750.f;
    // Enemies struck at most; a golden storm strikes half as many again.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 strikes = 12;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float damage = 30.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float stunTime = 0.8f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FLinearColor boltColor = FLinearColor(0.45f, 0.8f, 1.f, 1.f);

private:
    // The targetable enemies in reach, nearest first.
    void CollectTargets(const FActivation& Activation, float reach);
    void Strike(const FActivation& Activation, int32 count);
    void Present(const FActivation& Activation, float reach) const;

    TArray<int32> targets;
};
