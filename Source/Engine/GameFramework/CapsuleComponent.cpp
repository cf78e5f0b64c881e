/*
 * Keeps a capsule's radius and half-height valid and derives its scaled size and bounds from them.
 * All the setters go through SetCapsuleSize, which clamps the pair and then refreshes the bounds.
 */
#include "GameFramework/CapsuleComponent.h"

#include "Core/MathUtility.h"
#include "UObject/Class.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(UCapsuleComponent, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(CapsuleHalfHeight)
ZE_PROPERTY(CapsuleRadius)
ZE_END_REFLECT()

UCapsuleComponent::UCapsuleComponent() = default;

void UCapsuleComponent::SetCapsuleSize(float InRadius, float InHalfHeight, bool /*bUpdateOverlaps*/)
{
    CapsuleRadius = FMath::Max(0.f, InRadius);
    // The half-height includes the round cap, so it cannot be less than the radius: radius 50 with
    // half-height 30 is stored as 50 and 50, a sphere.
    CapsuleHalfHeight = FMath::Max(InHalfHeight, CapsuleRadius);
    UpdateBounds();
}

void UCapsuleComponent::SetCapsuleRadius(float Radius, bool bUpdateOverlaps)
{
    // A larger radius can raise the half-height, and shrinking it again does not undo that: 34 by
    // 88 set to radius 100 becomes 100 by 100, then 34 by 100.
    SetCapsuleSize(Radius, CapsuleHalfHeight, bUpdateOverlaps);
}

void UCapsuleComponent::SetCapsuleHalfHeight(float HalfHeight, bool bUpdateOverlaps)
{
    SetCapsuleSize(CapsuleRadius, HalfHeight, bUpdateOverlaps);
}

void UCapsuleComponent::GetScaledCapsuleSize(float& OutRadius, float& OutHalfHeight) const
{
    const float Scale = GetShapeScale();
    OutRadius = CapsuleRadius * Scale;
    OutHalfHeight = CapsuleHalfHeight * Scale;
}

void UCapsuleComponent::GetUnscaledCapsuleSize(float& OutRadius, float& OutHalfHeight) const
{
    OutRadius = CapsuleRadius;
    OutHalfHeight = CapsuleHalfHeight;
}

float UCapsuleComponent::GetShapeScale() const
{
    // One factor for both sizes keeps the shape a capsule under uneven scale: axis scales of 2, 1
    // and 3 give 1.
    return float(GetComponentTransform().GetMinimumAxisScale());
}

FBoxSphereBounds UCapsuleComponent::CalcBounds(const FTransform& LocalToWorld) const
{
    // The sphere radius is the box's half-diagonal, so it encloses the corners: 40, 40, 70 gives
    // 90.
    const FVector Extent(CapsuleRadius, CapsuleRadius, CapsuleHalfHeight);
    return FBoxSphereBounds(FVector::ZeroVector, Extent, Extent.Size()).TransformBy(LocalToWorld);
}
