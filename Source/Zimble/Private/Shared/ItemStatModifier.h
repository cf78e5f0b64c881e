// One stat change carried by an item; the item component adds it to the hero's stats when the
// item is gained and its negative when the item is lost.
#pragma once

#include "CoreMinimal.h"
#include "Shared/PlayerStat.h"

USTRUCT(BlueprintType)
struct FItemStatModifier
{
    GENERATED_BODY(FItemStatModifier)

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    EPlayerStat stat = EPlayerStat::Damage;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    EStatModifierMode mode = EStatModifierMode::Multiplicative;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float value = 0.1f;
};
