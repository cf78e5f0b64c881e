/*
 * Registers both data asset classes as abstract and builds primary asset ids, with their text form
 * and hash.
 */
#include "UObject/DataAsset.h"

#include "UObject/Class.h"

ZE_BEGIN_REFLECT(UDataAsset, nullptr, CLASS_Abstract)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UPrimaryDataAsset, nullptr, CLASS_Abstract)
ZE_END_REFLECT()

FString FPrimaryAssetId::ToString() const
{
    return PrimaryAssetType.ToString() + TEXT(":") + PrimaryAssetName.ToString();
}

uint32 GetTypeHash(const FPrimaryAssetId& Id)
{
    return HashCombine(GetTypeHash(Id.PrimaryAssetType), GetTypeHash(Id.PrimaryAssetName));
}

FPrimaryAssetId UPrimaryDataAsset::GetPrimaryAssetId() const
{
    // Without a native class, the id's type falls back to the object's own class name.
    const UClass* Native = GetClass()->ZE_GetNativeClass();
    return FPrimaryAssetId(FPrimaryAssetType(Native ? Native->GetFName() : GetClass()->GetFName()), GetFName());
}
