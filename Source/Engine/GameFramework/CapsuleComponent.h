// A capsule shape, the root of characters. Its scaled values use the smallest absolute axis of
// the world scale, so a capsule never grows out of round.
#pragma once

#include "GameFramework/PrimitiveComponent.h"

class UCapsuleComponent : public UPrimitiveComponent
{
public:
    GENERATED_BODY(UCapsuleComponent, UPrimitiveComponent)
    UCapsuleComponent();

    // The half height never goes below the radius.
    void SetCapsuleSize(float InRadius, float InHalfHeight, bool bUpdateOverlaps = true);
    void SetCapsuleRadius(float Radius, bool bUpdateOverlaps = true);
    void SetCapsuleHalfHeight(float HalfHeight, bool bUpdateOverlaps = true);

    float GetScaledCapsuleRadius() const { return CapsuleRadius * GetShapeScale(); }
    float GetScaledCapsuleHalfHeight() const { return CapsuleHalfHeight * GetShapeScale(); }
    void GetScaledCapsuleSize(float& OutRadius, float& OutHalfHeight) const;
    float GetUnscaledCapsuleRadius() const { return CapsuleRadius; }
    float GetUnscaledCapsuleHalfHeight() const { return CapsuleHalfHeight; }
    void GetUnscaledCapsuleSize(float& OutRadius, float& OutHalfHeight) const;
    float GetShapeScale() const;

    FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;

    float CapsuleHalfHeight = 22.f;
    float CapsuleRadius = 22.f;
};
