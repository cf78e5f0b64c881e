// The lobbed pies: pies fly out to a ring of targets round the hero, alternately far and near,
// and splash every enemy where each lands. One hero's special ability (see USpecialAbility).
#pragma once

#include "CoreMinimal.h"
#include "Player/SpecialAbility.h"
#include "UObject/ObjectPtr.h"

class UStaticMesh;
struct FProjectileParams;

UCLASS()
class USpecialAbility_PieRain : public USpecialAbility
{
public:
    GENERATED_BODY(USpecialAbility_PieRain, USpecialAbility)
    USpecialAbility_PieRain() = default;

    bool Activate(APlayerCharacter* player) override;

    // A golden rain throws 60 % more.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 pieCount = 10;
    // Of the odd pies.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float minDistance = 220.f;
    // Of the even pies.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float maxDistance = 560.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float splashRadius = 170.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float damage = 24.f;
    // Seconds of flight, varied per pie.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float flightTime = 0.7f;
    // Without one the rain is refused.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<UStaticMesh> pieMesh;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float pieScale = 1.4f;

private:
    FProjectileParams MakePie(const FActivation& Activation, float reach) const;
    void Present(const FActivation& Activation) const;
};
