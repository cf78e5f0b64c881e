// One stat card of the level-ups, authored as a data asset: the statistic it changes, how, and by
// how much at Common rarity. The progression component offers and applies it; the run save names
// it by path.
#pragma once

#include "CoreMinimal.h"
#include "Shared/PlayerStat.h"
#include "UObject/DataAsset.h"

class UTexture2D;

UCLASS(BlueprintType)
class UStatUpgradeData : public UPrimaryDataAsset
{
public:
    GENERATED_BODY(UStatUpgradeData, UPrimaryDataAsset)
    UStatUpgradeData() = default;

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FText displayName = NSLOCTEXT("Zimble", "DefaultUpgradeName", "Upgrade");
    // Cards show FormatStatText instead; kept for the editor.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FText description;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<UTexture2D> icon;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    EPlayerStat stat = EPlayerStat::Damage;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    EStatModifierMode mode = EStatModifierMode::Multiplicative;
    // At rarity Common; rarer cards multiply it.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float value = 0.1f;
    // Times the card can be taken in a run.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 maxStacks = 5;
};
