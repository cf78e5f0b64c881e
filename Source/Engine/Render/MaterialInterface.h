// The common face of materials and their instances: what a primitive, a brush or a canvas draw
// holds. Parameters are read by name; a material answers with its defaults, an instance with its
// overrides and then its parent's answer.
#pragma once

#include "Core/Color.h"
#include "Core/CoreTypes.h"
#include "Core/Map.h"
#include "Core/Name.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"

class UMaterial;
class UTexture;

namespace ZE
{
struct FCanvasFillRule;
enum class EInstanceDataLayout : uint8;
} // namespace ZE

enum EMaterialDomain : uint8
{
    MD_Surface,
    MD_DeferredDecal,
    MD_LightFunction,
    MD_Volume,
    MD_PostProcess,
    MD_UI,
};

struct FMaterialParameterInfo
{
    GENERATED_BODY(FMaterialParameterInfo)

    FName Name;

    FMaterialParameterInfo() = default;
    FMaterialParameterInfo(FName InName) : Name(InName) {}
    FMaterialParameterInfo(const TCHAR* InName) : Name(InName) {}
    bool operator==(const FMaterialParameterInfo& Other) const { return Name == Other.Name; }
};
using FHashedMaterialParameterInfo = FMaterialParameterInfo;

struct FScalarParameterValue
{
    GENERATED_BODY(FScalarParameterValue)

    FMaterialParameterInfo ParameterInfo;
    float ParameterValue = 0.f;
};

struct FVectorParameterValue
{
    GENERATED_BODY(FVectorParameterValue)

    FMaterialParameterInfo ParameterInfo;
    FLinearColor ParameterValue = FLinearColor(0.f, 0.f, 0.f, 0.f);
};

struct FTextureParameterValue
{
    GENERATED_BODY(FTextureParameterValue)

    FMaterialParameterInfo ParameterInfo;
    TObjectPtr<UTexture> ParameterValue;
};

class UMaterialInterface : public UObject
{
public:
    GENERATED_BODY(UMaterialInterface, UObject)
    UMaterialInterface() = default;

    // The material at the root of the parent chain; null for a broken chain.
    virtual UMaterial* GetMaterial() { return nullptr; }
    virtual const UMaterial* GetMaterial() const { return nullptr; }

    // False when no one along the chain knows the name (OutValue untouched). bOveriddenOnly
    // skips the root material's defaults.
    virtual bool GetScalarParameterValue(const FHashedMaterialParameterInfo& ParameterInfo, float& OutValue,
                                         bool bOveriddenOnly = false) const;
    virtual bool GetVectorParameterValue(const FHashedMaterialParameterInfo& ParameterInfo, FLinearColor& OutValue,
                                         bool bOveriddenOnly = false) const;
    virtual bool GetTextureParameterValue(const FHashedMaterialParameterInfo& ParameterInfo, UTexture*& OutValue,
                                          bool bOveriddenOnly = false) const;

    // ---- ZE ----
    // Every scalar parameter along the chain with the value this material would use.
    virtual void ZE_GatherScalarParameters(TMap<FName, float>& OutValues) const;
    // The root material's canvas fill rule, or null when it has none.
    const ZE::FCanvasFillRule* ZE_GetCanvasFillRule() const;
    // The root material's instance data layout (FlashBrightness for a broken chain).
    ZE::EInstanceDataLayout ZE_GetInstanceDataLayout() const;
    // What the renderer shows: the root material's flat colour (white for a broken chain) times
    // the root's colour parameter as this material answers it (so an instance's override tints),
    // and the root's texture parameter's texture as this material answers it (null when unnamed
    // or unset).
    FLinearColor ZE_GetSurfaceColor() const;
    UTexture* ZE_GetSurfaceTexture() const;
};
