// A material instance: a parent material (or instance) plus parameter overrides. Content files
// make constant instances; game code makes dynamic ones (MaterialInstanceDynamic.h).
#pragma once

#include "Core/Array.h"
#include "Render/MaterialInterface.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"

class UMaterialInstance : public UMaterialInterface
{
public:
    GENERATED_BODY(UMaterialInstance, UMaterialInterface)
    UMaterialInstance() = default;

    UMaterial* GetMaterial() override;
    const UMaterial* GetMaterial() const override;
    bool GetScalarParameterValue(const FHashedMaterialParameterInfo& ParameterInfo, float& OutValue,
                                 bool bOveriddenOnly = false) const override;
    bool GetVectorParameterValue(const FHashedMaterialParameterInfo& ParameterInfo, FLinearColor& OutValue,
                                 bool bOveriddenOnly = false) const override;
    bool GetTextureParameterValue(const FHashedMaterialParameterInfo& ParameterInfo, UTexture*& OutValue,
                                  bool bOveriddenOnly = false) const override;
    void ZE_GatherScalarParameters(TMap<FName, float>& OutValues) const override;

    TObjectPtr<UMaterialInterface> Parent;
    TArray<FScalarParameterValue> ScalarParameterValues;
    TArray<FVectorParameterValue> VectorParameterValues;
    TArray<FTextureParameterValue> TextureParameterValues;

protected:
    // Parent chains longer than this are treated as broken (a loop in content).
    static constexpr int32 MaxParentDepth = 32;
};

class UMaterialInstanceConstant : public UMaterialInstance
{
public:
    GENERATED_BODY(UMaterialInstanceConstant, UMaterialInstance)
    UMaterialInstanceConstant() = default;
};
