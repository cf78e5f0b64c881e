// Texture assets. A texture is a descriptor (a size and a flat colour) loaded from content; the
// software renderer and the UI read it when they draw, nothing samples it at run time.
#pragma once

#include "Core/Color.h"
#include "Core/CoreTypes.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"

enum TextureFilter : uint8
{
    TF_Nearest,
    TF_Bilinear,
    TF_Trilinear,
    TF_Default,
};

enum TextureAddress : uint8
{
    TA_Wrap,
    TA_Clamp,
    TA_Mirror,
};

class UTexture : public UObject
{
public:
    GENERATED_BODY(UTexture, UObject)
    UTexture() = default;

    virtual float GetSurfaceWidth() const { return 0.f; }
    virtual float GetSurfaceHeight() const { return 0.f; }

    TextureFilter Filter = TF_Default;
    bool SRGB = true;
};

class UTexture2D : public UTexture
{
public:
    GENERATED_BODY(UTexture2D, UTexture)
    UTexture2D() = default;

    int32 GetSizeX() const { return SizeX; }
    int32 GetSizeY() const { return SizeY; }
    float GetSurfaceWidth() const override { return float(SizeX); }
    float GetSurfaceHeight() const override { return float(SizeY); }

    // The descriptor.
    int32 SizeX = 64;
    int32 SizeY = 64;
    FLinearColor Color = FLinearColor::White;
};
