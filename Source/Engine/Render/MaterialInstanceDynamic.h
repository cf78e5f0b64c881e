// A material instance made at run time whose parameters game code sets every frame (a HUD
// portrait's exposure, a trail surface's clock). Reads fall back to the parent's values, then 0.
#pragma once

#include "Core/Color.h"
#include "Core/Name.h"
#include "Render/MaterialInstance.h"
#include "UObject/ObjectMacros.h"

class UTexture;

class UMaterialInstanceDynamic : public UMaterialInstance
{
public:
    GENERATED_BODY(UMaterialInstanceDynamic, UMaterialInstance)
    UMaterialInstanceDynamic() = default;

    // Null for a null parent. A null outer puts the instance in the transient package.
    static UMaterialInstanceDynamic* Create(UMaterialInterface* ParentMaterial, UObject* InOuter);
    static UMaterialInstanceDynamic* Create(UMaterialInterface* ParentMaterial, UObject* InOuter, FName Name);

    // Any name is stored, whether or not the parent declares it.
    void SetScalarParameterValue(FName ParameterName, float Value);
    void SetVectorParameterValue(FName ParameterName, const FLinearColor& Value);
    void SetTextureParameterValue(FName ParameterName, UTexture* Value);

    float K2_GetScalarParameterValue(FName ParameterName) const;
    FLinearColor K2_GetVectorParameterValue(FName ParameterName) const;
    UTexture* K2_GetTextureParameterValue(FName ParameterName) const;

    void ClearParameterValues();
    // The overrides of Source replace this instance's.
    void CopyParameterOverrides(UMaterialInstance* Source);
};
