// One face of the cube, authored as a data asset ("DA_Face_" followed by the face's name): its
// side, dressing, boss, waves, music and weather. The face progression runs the faces of a run;
// the feedback subsystem picks a face's music from the asset's name.
#pragma once

#include "CoreMinimal.h"
#include "UObject/DataAsset.h"

UCLASS(BlueprintType)
class UFaceData : public UPrimaryDataAsset
{
public:
    GENERATED_BODY(UFaceData, UPrimaryDataAsset)
    UFaceData() = default;
};
