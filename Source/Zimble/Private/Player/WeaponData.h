// One weapon of the hero, authored as a data asset: its fire mode, level rows and cues. Heroes
// name their starting weapon by it; the weapon component reads it.
#pragma once

#include "CoreMinimal.h"
#include "UObject/DataAsset.h"

UCLASS(BlueprintType)
class UWeaponData : public UPrimaryDataAsset
{
public:
    GENERATED_BODY(UWeaponData, UPrimaryDataAsset)
    UWeaponData() = default;
};
