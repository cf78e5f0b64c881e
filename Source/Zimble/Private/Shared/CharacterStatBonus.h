// One stat change carried by a hero, applied once when the hero enters play.
#pragma once

#include "CoreMinimal.h"
#include "Shared/PlayerStat.h"

USTRUCT(BlueprintType)
struct FCharacterStatBonus
{
    GENERATED_BODY(FCharacterStatBonus)

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    EPlayerStat stat = EPlayerStat::MoveSpeed;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    EStatModifierMode mode = EStatModifierMode::Multiplicative;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float value = 0.f;
};
