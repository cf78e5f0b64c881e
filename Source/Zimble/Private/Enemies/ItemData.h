// One item, authored as a data asset ("DA_Item_" followed by the item's id): what chests, the
// merchant, the scrapper and wish altars hand out. The loot rolls ask the piggy bank whether it
// is unlocked; the item component, the HUD and the item screens read it.
#pragma once

#include "CoreMinimal.h"
#include "Shared/ItemRarity.h"
#include "Shared/ItemStatModifier.h"
#include "UObject/DataAsset.h"

class UItemEffect;
class UTexture2D;

UCLASS(BlueprintType)
class UItemData : public UPrimaryDataAsset
{
public:
    GENERATED_BODY(UItemData, UPrimaryDataAsset)
    UItemData();

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FText displayName;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FText description;
    // Screens show it as "Une idée de {0}".
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FText author;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    EItemRarity rarity = EItemRarity::Common;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<UTexture2D> icon;
    // 0 or less: no limit.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 maxStacks = 0;
    // Applied once per copy.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TArray<FItemStatModifier> statModifiers;
    UPROPERTY(EditAnywhere, Instanced, BlueprintReadOnly)
    TArray<TObjectPtr<UItemEffect>> effects;
    // For items whose effect grows: one icon per stage.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TArray<TObjectPtr<UTexture2D>> stageIcons;
};
