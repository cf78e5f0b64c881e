// The authored table of every effect cue: cue name to Niagara system and its spawn scale.
// Loaded as content by the run game mode; read by the feedback subsystem and the weapons.
#pragma once

#include "CoreMinimal.h"
#include "UObject/DataAsset.h"
#include "UObject/SoftObjectPtr.h"

class UNiagaraSystem;

USTRUCT(BlueprintType)
struct FVfxEntry
{
    GENERATED_BODY(FVfxEntry)

    UPROPERTY(EditAnywhere)
    TSoftObjectPtr<UNiagaraSystem> system;
    UPROPERTY(EditAnywhere)
    float scale = 1.0f;
    UPROPERTY(EditAnywhere)
    FString note;
};

UCLASS(BlueprintType)
class UVfxLibrary : public UDataAsset
{
public:
    GENERATED_BODY(UVfxLibrary, UDataAsset)
    UVfxLibrary() = default;

    UPROPERTY(EditAnywhere)
    TMap<FName, FVfxEntry> effects;
};
