// A render target: a texture game code draws into with a canvas (stamps, trails) or a scene
// capture renders into. Headless, it is a CPU float buffer of its size, cleared to ClearColor;
// canvas draws are recorded, and materials with a canvas fill rule are rasterised into it so
// tests (and game code) can read the texels back.
#pragma once

#include "Core/Array.h"
#include "Core/Color.h"
#include "Core/CoreTypes.h"
#include "Core/Map.h"
#include "Core/Name.h"
#include "Core/Vector2D.h"
#include "Render/Texture.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

class UCanvas;
class UMaterialInterface;

enum ETextureRenderTargetFormat : uint8
{
    RTF_R8,
    RTF_RG8,
    RTF_RGBA8,
    RTF_RGBA8_SRGB,
    RTF_R16f,
    RTF_RG16f,
    RTF_RGBA16f,
    RTF_R32f,
    RTF_RG32f,
    RTF_RGBA32f,
    RTF_RGB10A2,
};

enum EPixelFormat : uint8
{
    PF_Unknown,
    PF_B8G8R8A8,
    PF_R8G8B8A8,
    PF_G8,
    PF_R8,
    PF_R16F,
    PF_G16R16F,
    PF_FloatRGBA,
    PF_R32_FLOAT,
    PF_G32R32F,
    PF_A32B32G32R32F,
};

namespace ZE
{
// One K2_DrawMaterial into a target.
struct FCanvasDrawRecord
{
    TWeakObjectPtr<UMaterialInterface> Material;
    // Every scalar parameter the material had at draw time (overrides over defaults).
    TMap<FName, float> ScalarParameters;
    FVector2D ScreenPosition = FVector2D::ZeroVector;
    FVector2D ScreenSize = FVector2D::ZeroVector;
    FVector2D CoordinatePosition = FVector2D::ZeroVector;
    FVector2D CoordinateSize = FVector2D::UnitVector;
    float Rotation = 0.f;
    FVector2D PivotPoint = FVector2D(0.5, 0.5);
    uint64 Frame = 0;
    // Texels the material's fill rule wrote (0 without a rule).
    int32 TexelsWritten = 0;
};

// One Begin/EndDrawCanvasToRenderTarget pair.
struct FCanvasPassRecord
{
    uint64 Frame = 0;
    int32 NumDraws = 0;
};
} // namespace ZE

class UTextureRenderTarget : public UTexture
{
public:
    GENERATED_BODY(UTextureRenderTarget, UTexture)
    UTextureRenderTarget() = default;

    float TargetGamma = 0.f;
    bool bAutoGenerateMips = false;
    bool bCanCreateUAV = false;
};

class UTextureRenderTarget2D : public UTextureRenderTarget
{
public:
    GENERATED_BODY(UTextureRenderTarget2D, UTextureRenderTarget)
    UTextureRenderTarget2D() = default;

    // Sizes the target in RenderTargetFormat and clears it.
    void InitAutoFormat(uint32 InSizeX, uint32 InSizeY);
    void InitCustomFormat(uint32 InSizeX, uint32 InSizeY, EPixelFormat InOverrideFormat, bool bInForceLinearGamma);
    void ResizeTarget(uint32 InSizeX, uint32 InSizeY);
    // Makes the buffer match the size and format; clears it when asked (or when it was remade).
    void UpdateResourceImmediate(bool bClearRenderTarget = true);
    void UpdateResource() { UpdateResourceImmediate(true); }
    EPixelFormat GetFormat() const;
    float GetSurfaceWidth() const override { return float(SizeX); }
    float GetSurfaceHeight() const override { return float(SizeY); }

    int32 SizeX = 1;
    int32 SizeY = 1;
    FLinearColor ClearColor = FLinearColor(0.f, 1.f, 0.f, 1.f);
    TextureAddress AddressX = TA_Wrap;
    TextureAddress AddressY = TA_Wrap;
    bool bForceLinearGamma = true;
    ETextureRenderTargetFormat RenderTargetFormat = RTF_RGBA16f;
    EPixelFormat OverrideFormat = PF_Unknown;

    // ---- ZE ----
    // 1, 2 or 4 channels per texel, from the format.
    int32 ZE_GetNumChannels() const;
    bool ZE_HasBuffer() const { return !Texels.IsEmpty(); }
    // Missing channels read as (0, 0, 1); outside the target, transparent black.
    FLinearColor ZE_ReadPixel(int32 X, int32 Y) const;
    void ZE_Clear(const FLinearColor& Color);
    // One texel, quantised to the format (missing channels dropped); outside the target, nothing.
    void ZE_WritePixel(int32 X, int32 Y, const FLinearColor& Color);
    // Writes Value into every texel whose centre the shape covers; returns how many. Rect and
    // size are in texels (the canvas of a target is its size).
    int32 ZE_FillShape(bool bDisc, const FVector2D& Position, const FVector2D& Size, const FLinearColor& Value, bool bMax);

    // Recent draws (older ones drop off in a long run) and the totals since creation.
    const TArray<ZE::FCanvasDrawRecord>& ZE_GetDraws() const { return Draws; }
    const TArray<ZE::FCanvasPassRecord>& ZE_GetPasses() const { return Passes; }
    int32 ZE_GetTotalDraws() const { return TotalDraws; }
    int32 ZE_GetTotalPasses() const { return TotalPasses; }
    // Passes begun during that frame.
    int32 ZE_CountPassesInFrame(uint64 Frame) const;
    void ZE_ClearRecords();

    // The canvas handed out by BeginDrawCanvasToRenderTarget (UKismetRenderingLibrary).
    UCanvas* ZE_BeginPass();
    void ZE_EndPass();
    // A fresh record at the end of the list, its parameter map empty. Storage of records that
    // dropped off is reused, so a steady stream of draws allocates nothing. Valid until the next draw.
    ZE::FCanvasDrawRecord& ZE_AddDraw();

private:
    void EnsureBuffer();
    float Quantise(float Value) const;

    TArray<float> Texels;
    int32 BufferSizeX = 0;
    int32 BufferSizeY = 0;
    int32 BufferChannels = 0;
    TObjectPtr<UCanvas> Canvas;
    TArray<ZE::FCanvasDrawRecord> Draws;
    // Emptied parameter maps of dropped records, kept for their storage.
    TArray<TMap<FName, float>> SpareParameterMaps;
    TArray<ZE::FCanvasPassRecord> Passes;
    int32 TotalDraws = 0;
    int32 TotalPasses = 0;
    bool bInPass = false;
};
