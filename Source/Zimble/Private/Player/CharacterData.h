// One hero, authored as a data asset and loaded by path: unlock rule, texts, looks, starting
// weapon, special ability, stat bonuses and passive. The pawn, the roster, the hero selection and
// the HUD read it; nothing writes it at run time.
#pragma once

#include "CoreMinimal.h"
#include "Shared/CharacterPassive.h"
#include "Shared/CharacterStatBonus.h"
#include "Shared/CharacterUnlock.h"
#include "UObject/DataAsset.h"

class USpecialAbility;
class UStaticMesh;
class UTexture2D;
class UWeaponData;

UCLASS(BlueprintType)
class UCharacterData : public UPrimaryDataAsset
{
public:
    GENERATED_BODY(UCharacterData, UPrimaryDataAsset)
    UCharacterData() = default;

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    ECharacterUnlock unlockRule = ECharacterUnlock::Free;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 unlockAmount = 1;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float unlockTime = 180.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FText unlockHint;

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FText displayName;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FText title;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FText description;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<UStaticMesh> heroMesh;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<UTexture2D> portrait;

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<UWeaponData> startingWeapon;
    // The template the pawn copies.
    UPROPERTY(EditAnywhere, Instanced, BlueprintReadOnly)
    TObjectPtr<USpecialAbility> specialAbility;

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FText dashName;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<UTexture2D> dashIcon;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FLinearColor accentColor = FLinearColor(1.f, 0.82f, 0.25f, 1.f);
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TArray<FCharacterStatBonus> statBonuses;

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    ECharacterPassive passive = ECharacterPassive::None;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FText passiveName;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FText passiveDescription;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<UTexture2D> passiveIcon;
    // Their meaning depends on the passive.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float passiveChance = 0.05f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float passiveAmount = 0.1f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float passiveDuration = 3.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<UStaticMesh> passiveMesh;
};
