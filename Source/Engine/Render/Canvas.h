// The canvas a render-target draw pass hands out (UKismetRenderingLibrary::
// BeginDrawCanvasToRenderTarget). Each material draw is recorded on the target and, when the
// material has a canvas fill rule, rasterised into it.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Vector2D.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"

class UMaterialInterface;
class UTextureRenderTarget2D;

class UCanvas : public UObject
{
public:
    GENERATED_BODY(UCanvas, UObject)
    UCanvas() = default;

    // Screen values are in canvas pixels; coordinates are texture UVs of the material.
    void K2_DrawMaterial(UMaterialInterface* RenderMaterial, FVector2D ScreenPosition, FVector2D ScreenSize, FVector2D CoordinatePosition,
                         FVector2D CoordinateSize = FVector2D::UnitVector, float Rotation = 0.f,
                         FVector2D PivotPoint = FVector2D(0.5, 0.5));

    float OrgX = 0.f;
    float OrgY = 0.f;
    float ClipX = 0.f;
    float ClipY = 0.f;
    int32 SizeX = 0;
    int32 SizeY = 0;

    // ---- ZE ----
    // The target of the open pass; null outside a pass (draws are then dropped).
    TObjectPtr<UTextureRenderTarget2D> ZE_Target;
};
