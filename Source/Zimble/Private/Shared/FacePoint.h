// A place on the cube: a face and a position on it, in world units from the face centre along the
// face's two axes. Enemies, pickups, projectiles, props and world bonuses live as face points.
#pragma once

#include "CoreMinimal.h"
#include "Shared/CubeSide.h"

USTRUCT(BlueprintType)
struct FFacePoint
{
    GENERATED_BODY(FFacePoint)

    FFacePoint() = default;
    FFacePoint(ECubeSide InFace, const FVector2D& InPosition) : face(InFace), position(InPosition) {}

    bool operator==(const FFacePoint& Other) const = default;

    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    ECubeSide face = ECubeSide::Top;

    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    FVector2D position = FVector2D::ZeroVector;
};
