// The ring of candles: candle sentries stand in a ring round the hero and shoot flames at the
// enemies nearby until they melt. One hero's special ability (see USpecialAbility).
#pragma once

#include "CoreMinimal.h"
#include "Player/SpecialAbility.h"
#include "UObject/ObjectPtr.h"

class ACubeWorld;
class UStaticMesh;

UCLASS()
class USpecialAbility_CandleSummon : public USpecialAbility
{
public:
    GENERATED_BODY(USpecialAbility_CandleSummon, USpecialAbility)
    USpecialAbility_CandleSummon() = default;

    bool Activate(APlayerCharacter* player) override;

    // A golden summon adds three.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 candleCount = 4;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float ringRadius = 260.f;
    // The sentries' tuning.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float lifetime = 9.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float fireInterval = 0.55f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float flameDamage = 12.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float range = 950.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float flameSpeed = 1300.f;
    // Without one the summon is refused.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<UStaticMesh> candleMesh;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float candleScale = 3.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<UStaticMesh> flameMesh;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float flameScale = 1.2f;

private:
    void PlaceCandles(const FActivation& Activation, ACubeWorld& cube, float reach);
    void Present(const FActivation& Activation) const;
};
