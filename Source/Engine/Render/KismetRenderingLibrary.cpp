/*
 * Creates, clears, draws into and reads back render targets on behalf of game code. Drawing
 * follows a fixed order: Begin opens a pass on the target and fills in a canvas, a size and a
 * context, the caller draws, and End closes the pass using that context alone.
 * DrawMaterialToRenderTarget is that whole sequence in one call. A null target is accepted
 * throughout and results in no drawing.
 */
#include "Render/KismetRenderingLibrary.h"

#include "Render/Canvas.h"
#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(UKismetRenderingLibrary, "/Script/Engine", nullptr, CLASS_None)
ZE_END_REFLECT()

UTextureRenderTarget2D* UKismetRenderingLibrary::CreateRenderTarget2D(UObject* WorldContextObject, int32 Width, int32 Height,
                                                                      ETextureRenderTargetFormat Format, FLinearColor ClearColor,
                                                                      bool bAutoGenerateMipMaps, bool bSupportUAVs)
{
    if (Width <= 0 || Height <= 0)
    {
        return nullptr;
    }
    // The new target's outer is the context object, or the transient package when none is given.
    // Nothing here roots the target, so the caller must keep a reference to it.
    UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>(WorldContextObject ? WorldContextObject : GetTransientPackage());
    Target->RenderTargetFormat = Format;
    Target->ClearColor = ClearColor;
    Target->bAutoGenerateMips = bAutoGenerateMipMaps;
    Target->bCanCreateUAV = bSupportUAVs;
    // Comes after the format, clear colour and flags so that they are already in place when the
    // target is initialised at its size.
    Target->InitAutoFormat(uint32(Width), uint32(Height));
    return Target;
}

void UKismetRenderingLibrary::ClearRenderTarget2D(UObject* /*WorldContextObject*/, UTextureRenderTarget2D* TextureRenderTarget,
                                                  FLinearColor ClearColor)
{
    if (TextureRenderTarget)
    {
        TextureRenderTarget->UpdateResourceImmediate(false);
        // Uses the colour passed in; the target's own ClearColor property is not assigned here.
        TextureRenderTarget->ZE_Clear(ClearColor);
    }
}

void UKismetRenderingLibrary::BeginDrawCanvasToRenderTarget(UObject* /*WorldContextObject*/, UTextureRenderTarget2D* TextureRenderTarget,
                                                            UCanvas*& Canvas, FVector2D& Size, FDrawToRenderTargetContext& Context)
{
    // All three outputs are reset before the null check, so a caller reusing its variables cannot
    // go on with the canvas or context of an earlier pass.
    Canvas = nullptr;
    Size = FVector2D::ZeroVector;
    Context = FDrawToRenderTargetContext();
    if (!TextureRenderTarget)
    {
        return;
    }
    Canvas = TextureRenderTarget->ZE_BeginPass();
    Size = FVector2D(double(TextureRenderTarget->SizeX), double(TextureRenderTarget->SizeY));
    // The context is the only link to End. Left empty, as for a null target, it makes End do
    // nothing.
    Context.RenderTarget = TextureRenderTarget;
}

void UKismetRenderingLibrary::EndDrawCanvasToRenderTarget(UObject* /*WorldContextObject*/, const FDrawToRenderTargetContext& Context)
{
    // The context is const and keeps its target, so a second call with it would end a pass again;
    // call this once for each Begin.
    if (UTextureRenderTarget2D* Target = Context.RenderTarget)
    {
        Target->ZE_EndPass();
    }
}

void UKismetRenderingLibrary::DrawMaterialToRenderTarget(UObject* WorldContextObject, UTextureRenderTarget2D* TextureRenderTarget,
                                                         UMaterialInterface* Material)
{
    UCanvas* Canvas = nullptr;
    FVector2D Size;
    FDrawToRenderTargetContext Context;
    BeginDrawCanvasToRenderTarget(WorldContextObject, TextureRenderTarget, Canvas, Size, Context);
    // Without a target Canvas is null, so drawing is skipped, and the End call below is harmless
    // because Context is empty.
    if (Canvas)
    {
        // Starts at the origin and spans Size, so a 256 by 256 target is covered from corner to
        // corner.
        Canvas->K2_DrawMaterial(Material, FVector2D::ZeroVector, Size, FVector2D::ZeroVector);
    }
    EndDrawCanvasToRenderTarget(WorldContextObject, Context);
}

FLinearColor UKismetRenderingLibrary::ReadRenderTargetRawPixel(UObject* /*WorldContextObject*/, UTextureRenderTarget2D* TextureRenderTarget,
                                                               int32 X, int32 Y, bool /*bNormalize*/)
{
    // A null target reads as transparent black, which looks the same as a pixel that really holds
    // those values.
    return TextureRenderTarget ? TextureRenderTarget->ZE_ReadPixel(X, Y) : FLinearColor(0.f, 0.f, 0.f, 0.f);
}
