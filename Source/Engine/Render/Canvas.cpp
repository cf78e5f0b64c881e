/*
 * Records a material draw on the pass's render target and, if the material has a fill rule, fills
 * a shape there as well. The record is written first and the fill then adds its texel count to it.
 */
#include "Render/Canvas.h"

#include "GameFramework/EngineLoop.h"
#include "Render/Material.h"
#include "Render/TextureRenderTarget2D.h"
#include "UObject/Class.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(UCanvas, "/Script/Engine", nullptr, CLASS_Transient)
ZE_PROPERTY(ZE_Target)
ZE_END_REFLECT()

void UCanvas::K2_DrawMaterial(UMaterialInterface* RenderMaterial, FVector2D ScreenPosition, FVector2D ScreenSize,
                              FVector2D CoordinatePosition, FVector2D CoordinateSize, float Rotation, FVector2D PivotPoint)
{
    UTextureRenderTarget2D* Target = ZE_Target;
    if (!Target || !RenderMaterial)
    {
        return;
    }
    ZE::FCanvasDrawRecord& Record = Target->ZE_AddDraw();
    Record.Material = RenderMaterial;
    // Gathered at draw time into the record itself, next to the geometry of the same draw.
    RenderMaterial->ZE_GatherScalarParameters(Record.ScalarParameters);
    Record.ScreenPosition = ScreenPosition;
    Record.ScreenSize = ScreenSize;
    Record.CoordinatePosition = CoordinatePosition;
    Record.CoordinateSize = CoordinateSize;
    Record.Rotation = Rotation;
    Record.PivotPoint = PivotPoint;
    Record.Frame = GFrameCounter;

    // Rotation is recorded only: the fill rules are axis-aligned.
    if (const ZE::FCanvasFillRule* Rule = RenderMaterial->ZE_GetCanvasFillRule())
    {
        FLinearColor Value = Rule->FillColor;
        if (Rule->Value == ZE::ECanvasFillValue::ScalarParameter)
        {
            float Scalar = 0.f;
            RenderMaterial->GetScalarParameterValue(Rule->Parameter, Scalar);
            // One scalar fills all four channels: 0.5 gives (0.5, 0.5, 0.5, 0.5).
            Value = FLinearColor(Scalar, Scalar, Scalar, Scalar);
        }
        const FVector2D Origin(OrgX, OrgY);
        // Only the fill is shifted by the canvas origin; the record keeps the caller's position.
        // With OrgX 10 and a position of 5 the shape starts at 15, and the record says 5.
        Record.TexelsWritten = Target->ZE_FillShape(Rule->Shape == ZE::ECanvasFillShape::Disc, Origin + ScreenPosition, ScreenSize, Value,
                                                    Rule->Blend == ZE::ECanvasFillBlend::Max);
    }
}
