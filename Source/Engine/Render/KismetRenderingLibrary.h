// Render-target helpers game code calls: creating and clearing targets, and drawing into one
// with a canvas between a Begin/End pair (each pair is one recorded pass on the target).
#pragma once

#include "Core/Color.h"
#include "Core/CoreTypes.h"
#include "Core/Vector2D.h"
#include "GameFramework/BlueprintFunctionLibrary.h"
#include "Render/TextureRenderTarget2D.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"

class UCanvas;
class UMaterialInterface;

struct FDrawToRenderTargetContext
{
    TObjectPtr<UTextureRenderTarget2D> RenderTarget;
};

class UKismetRenderingLibrary : public UBlueprintFunctionLibrary
{
public:
    GENERATED_BODY(UKismetRenderingLibrary, UBlueprintFunctionLibrary)
    UKismetRenderingLibrary() = default;

    // Null for a size of 0 or less; otherwise sized, formatted and cleared to ClearColor.
    static UTextureRenderTarget2D* CreateRenderTarget2D(UObject* WorldContextObject, int32 Width = 256, int32 Height = 256,
                                                        ETextureRenderTargetFormat Format = RTF_RGBA16f,
                                                        FLinearColor ClearColor = FLinearColor::Black, bool bAutoGenerateMipMaps = false,
                                                        bool bSupportUAVs = false);
    static void ClearRenderTarget2D(UObject* WorldContextObject, UTextureRenderTarget2D* TextureRenderTarget,
                                    FLinearColor ClearColor = FLinearColor(0.f, 0.f, 0.f, 1.f));
    // Canvas is null (and Size zero) without a target.
    static void BeginDrawCanvasToRenderTarget(UObject* WorldContextObject, UTextureRenderTarget2D* TextureRenderTarget, UCanvas*& Canvas,
                                              FVector2D& Size, FDrawToRenderTargetContext& Context);
    static void EndDrawCanvasToRenderTarget(UObject* WorldContextObject, const FDrawToRenderTargetContext& Context);
    // One pass drawing Material over the whole target.
    static void DrawMaterialToRenderTarget(UObject* WorldContextObject, UTextureRenderTarget2D* TextureRenderTarget,
                                           UMaterialInterface* Material);
    static FLinearColor ReadRenderTargetRawPixel(UObject* WorldContextObject, UTextureRenderTarget2D* TextureRenderTarget, int32 X, int32 Y,
                                                 bool bNormalize = true);
};
