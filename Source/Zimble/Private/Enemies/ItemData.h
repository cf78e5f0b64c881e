// One item, authored as a data asset ("DA_Item_" followed by the item's id): what chests, the
// merchant, the scrapper and wish altars hand out. The loot rolls ask the piggy bank whether it
// is unlocked; the item component reads it.
#pragma once

#include "CoreMinimal.h"
#include "UObject/DataAsset.h"

UCLASS(BlueprintType)
class UItemData : public UPrimaryDataAsset
{
public:
    GENERATED_BODY(UItemData, UPrimaryDataAsset)
    UItemData() = default;
};
