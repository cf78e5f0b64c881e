/*
 * Answers parameter queries on a base material from its own name-to-value maps. The scalar, vector
 * and texture lookups share one pattern: find the name, write the output only on a hit, and return
 * whether there was one. The default material comes from the engine's built-in assets.
 */
#include "Render/Material.h"

#include "Render/EngineAssets.h"
#include "Render/Texture.h"
#include "UObject/Class.h"

ZE_ENUM(ZE::ECanvasFillShape, None, Rect, Disc)
ZE_ENUM(ZE::ECanvasFillValue, Constant, ScalarParameter)
ZE_ENUM(ZE::ECanvasFillBlend, Replace, Max)
ZE_ENUM(ZE::EInstanceDataLayout, FlashBrightness, FlashGlowColor, ColorGlow, ColorOpacity)

ZE_BEGIN_REFLECT_STRUCT(ZE::FCanvasFillRule)
ZE_PROPERTY(Shape)
ZE_PROPERTY(Value)
ZE_PROPERTY(FillColor)
ZE_PROPERTY(Parameter)
ZE_PROPERTY(Blend)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UMaterial, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(Color)
ZE_PROPERTY(MaterialDomain)
ZE_PROPERTY(ScalarParameters)
ZE_PROPERTY(VectorParameters)
ZE_PROPERTY(TextureParameters)
ZE_PROPERTY(SurfaceColorParameter)
ZE_PROPERTY(SurfaceTextureParameter)
ZE_PROPERTY(CanvasFill)
ZE_PROPERTY(InstanceDataLayout)
ZE_END_REFLECT()

UMaterial* UMaterial::GetDefaultMaterial(EMaterialDomain /*Domain*/)
{
    // The domain plays no part in the choice: each one gets the same shared object, so a change to
    // it shows wherever it is used.
    return ZE::FEngineAssets::GetDefaultMaterial();
}

bool UMaterial::GetScalarParameterValue(const FHashedMaterialParameterInfo& ParameterInfo, float& OutValue, bool bOveriddenOnly) const
{
    // Asking for overridden values only skips the map, so the result is false even for a name it
    // holds. On a miss OutValue keeps what the caller put there, which lets a default be set
    // beforehand.
    const float* Found = bOveriddenOnly ? nullptr : ScalarParameters.Find(ParameterInfo.Name);
    if (Found)
    {
        OutValue = *Found;
    }
    return Found != nullptr;
}

bool UMaterial::GetVectorParameterValue(const FHashedMaterialParameterInfo& ParameterInfo, FLinearColor& OutValue,
                                        bool bOveriddenOnly) const
{
    const FLinearColor* Found = bOveriddenOnly ? nullptr : VectorParameters.Find(ParameterInfo.Name);
    if (Found)
    {
        OutValue = *Found;
    }
    return Found != nullptr;
}

bool UMaterial::GetTextureParameterValue(const FHashedMaterialParameterInfo& ParameterInfo, UTexture*& OutValue, bool bOveriddenOnly) const
{
    const TObjectPtr<UTexture>* Found = bOveriddenOnly ? nullptr : TextureParameters.Find(ParameterInfo.Name);
    if (Found)
    {
        // The return value tells whether the name exists, not whether a texture is set: an entry
        // holding null returns true with a null OutValue.
        OutValue = Found->Get();
    }
    return Found != nullptr;
}

void UMaterial::ZE_GatherScalarParameters(TMap<FName, float>& OutValues) const
{
    // OutValues is not emptied first. Names from this material replace equal ones already in the
    // map and other entries stay, so a caller layering values must add its overrides after this
    // call.
    for (const auto& Pair : ScalarParameters)
    {
        OutValues.Add(Pair.Key, Pair.Value);
    }
}
