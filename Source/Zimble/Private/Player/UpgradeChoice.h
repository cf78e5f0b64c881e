// One level-up card: built and applied by the hero's progression component, shown by the level-up
// screen and chosen through the in-run controller.
#pragma once

#include "CoreMinimal.h"
#include "Shared/ItemRarity.h"
#include "UObject/ObjectPtr.h"

class UStatUpgradeData;
class UWeaponData;

UENUM(BlueprintType)
enum class EUpgradeChoiceType : uint8
{
    NewWeapon = 0,
    WeaponLevel = 1,
    Stat = 2,
    Heal = 3,
    Coins = 4,
    Overflow = 5,
};

USTRUCT(BlueprintType)
struct FUpgradeChoice
{
    GENERATED_BODY(FUpgradeChoice)

    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    EUpgradeChoiceType type = EUpgradeChoiceType::Heal;
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    TObjectPtr<UWeaponData> weapon;
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    TObjectPtr<UStatUpgradeData> statUpgrade;
    // The weapon's level once taken, or the stat card's stack number once taken.
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    int32 newLevel = 1;
    // The weapon's maximum level, or the stat card's maxStacks.
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    int32 maxLevel = 1;
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    EItemRarity rarity = EItemRarity::Common;
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    int32 levelsGained = 1;
    // With the rarity applied.
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    float statValue = 0.f;
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    FText title;
    UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
    FText description;
};
