/*
 * Gives the base answers for a material that knows no parameters and derives what drawing code
 * asks for from the root material. The ZE_ queries for the fill rule, instance layout, surface
 * colour and surface texture first resolve the root through the virtual GetMaterial. The colour
 * and texture then go back through this object's own virtual getters, so the root names the
 * parameter and the nearest override supplies the value.
 */
#include "Render/MaterialInterface.h"

#include "Render/Material.h"
#include "Render/Texture.h"
#include "UObject/Class.h"

ZE_ENUM(EMaterialDomain, MD_Surface, MD_DeferredDecal, MD_LightFunction, MD_Volume, MD_PostProcess, MD_UI)

ZE_BEGIN_REFLECT_STRUCT(FMaterialParameterInfo)
ZE_PROPERTY(Name)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_STRUCT(FScalarParameterValue)
ZE_PROPERTY(ParameterInfo)
ZE_PROPERTY(ParameterValue)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_STRUCT(FVectorParameterValue)
ZE_PROPERTY(ParameterInfo)
ZE_PROPERTY(ParameterValue)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_STRUCT(FTextureParameterValue)
ZE_PROPERTY(ParameterInfo)
ZE_PROPERTY(ParameterValue)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UMaterialInterface, "/Script/Engine", nullptr, CLASS_Abstract)
ZE_END_REFLECT()

bool UMaterialInterface::GetScalarParameterValue(const FHashedMaterialParameterInfo&, float&, bool) const
{
    // Reports the name as unknown and leaves the output alone, which callers that preset a
    // fallback depend on.
    return false;
}

bool UMaterialInterface::GetVectorParameterValue(const FHashedMaterialParameterInfo&, FLinearColor&, bool) const
{
    return false;
}

bool UMaterialInterface::GetTextureParameterValue(const FHashedMaterialParameterInfo&, UTexture*&, bool) const
{
    return false;
}

// Adds nothing, so a gather over such a link leaves the map as it was.
void UMaterialInterface::ZE_GatherScalarParameters(TMap<FName, float>&) const {}

const ZE::FCanvasFillRule* UMaterialInterface::ZE_GetCanvasFillRule() const
{
    const UMaterial* Root = GetMaterial();
    // A shape of None is what marks a material without a rule, whatever its other fill fields
    // hold. The pointer leads into the root material and must not outlive it.
    return Root && Root->CanvasFill.Shape != ZE::ECanvasFillShape::None ? &Root->CanvasFill : nullptr;
}

ZE::EInstanceDataLayout UMaterialInterface::ZE_GetInstanceDataLayout() const
{
    const UMaterial* Root = GetMaterial();
    return Root ? Root->InstanceDataLayout : ZE::EInstanceDataLayout::FlashBrightness;
}

FLinearColor UMaterialInterface::ZE_GetSurfaceColor() const
{
    const UMaterial* Root = GetMaterial();
    if (!Root)
    {
        return FLinearColor::White;
    }
    FLinearColor Tint = FLinearColor::White;
    // The lookup runs on this object and not on Root, otherwise an instance's tint would be lost.
    // An unnamed parameter, or a name the chain does not know, leaves the plain root colour.
    if (!Root->SurfaceColorParameter.IsNone() && GetVectorParameterValue(Root->SurfaceColorParameter, Tint))
    {
        // Multiplied per channel, alpha too: a root of (0.5, 0.5, 0.5, 1) with a tint of (1, 0, 0,
        // 0.5) gives (0.5, 0, 0, 0.5).
        return FLinearColor(Root->Color.R * Tint.R, Root->Color.G * Tint.G, Root->Color.B * Tint.B, Root->Color.A * Tint.A);
    }
    return Root->Color;
}

UTexture* UMaterialInterface::ZE_GetSurfaceTexture() const
{
    const UMaterial* Root = GetMaterial();
    UTexture* Texture = nullptr;
    if (Root && !Root->SurfaceTextureParameter.IsNone())
    {
        // The result can be ignored because Texture starts null and a miss does not change it.
        GetTextureParameterValue(Root->SurfaceTextureParameter, Texture);
    }
    return Texture;
}
