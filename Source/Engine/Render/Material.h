// A material asset: a descriptor with a flat colour, parameter defaults that instances override,
// and an optional canvas fill rule that says what a canvas draw of it writes into a render target.
// The renderer shades with the colour and the two surface parameters; the fill rule is how the headless build still produces
// the texels a game reads back (a stamp that writes its time, a disc that marks coverage).
#pragma once

#include "Core/Color.h"
#include "Core/CoreTypes.h"
#include "Core/Map.h"
#include "Core/Name.h"
#include "Render/MaterialInterface.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"

namespace ZE
{
enum class ECanvasFillShape : uint8
{
    None,
    // Every texel whose centre lies inside the drawn rect.
    Rect,
    // Every texel whose centre lies inside the ellipse inscribed in the drawn rect.
    Disc,
};

enum class ECanvasFillValue : uint8
{
    // FillColor.
    Constant,
    // The named scalar parameter of the drawn material, in every channel.
    ScalarParameter,
};

enum class ECanvasFillBlend : uint8
{
    Replace,
    // Per channel, the larger of the texel and the value.
    Max,
};

// What the custom floats of an instanced mesh drawn with the material mean to the renderer.
enum class EInstanceDataLayout : uint8
{
    // [0] a flash toward white, [1] a grey brightness (1 + value times the colour).
    FlashBrightness,
    // [0] a flash toward white, [1..3] a red, green and blue glow added to the colour.
    FlashGlowColor,
    // [0..2] a red, green and blue tint, [3] a glow that brightens the tinted colour.
    ColorGlow,
    // [0..2] a red, green and blue tint, [3] an opacity blended over what lies behind.
    ColorOpacity,
};

struct FCanvasFillRule
{
    GENERATED_BODY(FCanvasFillRule)

    ECanvasFillShape Shape = ECanvasFillShape::None;
    ECanvasFillValue Value = ECanvasFillValue::Constant;
    FLinearColor FillColor = FLinearColor::White;
    FName Parameter;
    ECanvasFillBlend Blend = ECanvasFillBlend::Replace;
};
} // namespace ZE

class UMaterial : public UMaterialInterface
{
public:
    GENERATED_BODY(UMaterial, UMaterialInterface)
    UMaterial() = default;

    // The built-in default surface material (the one meshes fall back to); other domains share it.
    static UMaterial* GetDefaultMaterial(EMaterialDomain Domain);

    UMaterial* GetMaterial() override { return this; }
    const UMaterial* GetMaterial() const override { return this; }
    bool GetScalarParameterValue(const FHashedMaterialParameterInfo& ParameterInfo, float& OutValue,
                                 bool bOveriddenOnly = false) const override;
    bool GetVectorParameterValue(const FHashedMaterialParameterInfo& ParameterInfo, FLinearColor& OutValue,
                                 bool bOveriddenOnly = false) const override;
    bool GetTextureParameterValue(const FHashedMaterialParameterInfo& ParameterInfo, UTexture*& OutValue,
                                  bool bOveriddenOnly = false) const override;
    void ZE_GatherScalarParameters(TMap<FName, float>& OutValues) const override;

    // ---- The descriptor ----
    FLinearColor Color = FLinearColor::White;
    EMaterialDomain MaterialDomain = MD_Surface;
    TMap<FName, float> ScalarParameters;
    TMap<FName, FLinearColor> VectorParameters;
    TMap<FName, TObjectPtr<UTexture>> TextureParameters;
    // The parameters the renderer shows: a vector that multiplies the colour and a texture laid
    // over the surface (a render target shows its texels, a texture its flat colour). None: unused.
    FName SurfaceColorParameter;
    FName SurfaceTextureParameter;
    ZE::FCanvasFillRule CanvasFill;
    ZE::EInstanceDataLayout InstanceDataLayout = ZE::EInstanceDataLayout::FlashBrightness;
};
