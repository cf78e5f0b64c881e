// The radial beams: beams leave the hero evenly spread round a random start, each hurting every
// enemy along it once up to the face border, then the enemies close by are pushed away. One
// hero's special ability (see USpecialAbility).
#pragma once

#include "Core/Color.h"
#include "CoreMinimal.h"
#include "Player/SpecialAbility.h"

UCLASS()
class USpecialAbility_LaserGaze : public USpecialAbility
{
public:
    GENERATED_BODY(USpecialAbility_LaserGaze, USpecialAbility)
    USpecialAbility_LaserGaze() = default;

    bool Activate(APlayerCharacter* player) override;

    // A golden gaze fires half as many again.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 beams = 16;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float length = 1100.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float halfWidth = 55.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float damage = 34.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float pushRadius = 380.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FLinearColor beamColor = FLinearColor(1.f, 0.12f, 0.18f, 1.f);

    // How far a beam from the centre along the unit direction reaches before the face border.
    static float ClipToFace(FVector2D centre, FVector2D direction, float length, float halfSize);

private:
    // Returns the enemies the beam hit.
    int32 FireBeam(const FActivation& Activation, FVector2D direction, float beamLength, float beamHalfWidth, float beamDamage);
    void PushAway(const FActivation& Activation, float reach);
    void Present(const FActivation& Activation, float reach, int32 hits) const;
    FLinearColor BeamColour() const;

    // The ids one beam has hit.
    TArray<int32> beamHits;
};
