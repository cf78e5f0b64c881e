// Content data objects: a data asset is an object whose reflected properties are loaded from a
// content file and read by game code. Primary data assets also give an id for the asset manager.
#pragma once

#include "Core/Name.h"
#include "Core/String.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"

struct FPrimaryAssetType
{
    FPrimaryAssetType() = default;
    FPrimaryAssetType(FName InName) : Name(InName) {}
    FName GetName() const { return Name; }
    FString ToString() const { return Name.ToString(); }
    bool IsValid() const { return !Name.IsNone(); }
    friend bool operator==(const FPrimaryAssetType& A, const FPrimaryAssetType& B) { return A.Name == B.Name; }
    friend uint32 GetTypeHash(const FPrimaryAssetType& T) { return GetTypeHash(T.Name); }

    FName Name;
};

struct FPrimaryAssetId
{
    FPrimaryAssetId() = default;
    FPrimaryAssetId(FPrimaryAssetType InType, FName InName) : PrimaryAssetType(InType), PrimaryAssetName(InName) {}
    bool IsValid() const { return PrimaryAssetType.IsValid() && !PrimaryAssetName.IsNone(); }
    // "Type:Name"
    FString ToString() const;
    friend bool operator==(const FPrimaryAssetId& A, const FPrimaryAssetId& B)
    {
        return A.PrimaryAssetType == B.PrimaryAssetType && A.PrimaryAssetName == B.PrimaryAssetName;
    }
    friend uint32 GetTypeHash(const FPrimaryAssetId& Id);

    FPrimaryAssetType PrimaryAssetType;
    FName PrimaryAssetName;
};

class UDataAsset : public UObject
{
public:
    GENERATED_BODY(UDataAsset, UObject)
    UDataAsset() = default;
};

class UPrimaryDataAsset : public UDataAsset
{
public:
    GENERATED_BODY(UPrimaryDataAsset, UDataAsset)
    UPrimaryDataAsset() = default;

    // Type: the nearest native class's name; name: the asset's name.
    virtual FPrimaryAssetId GetPrimaryAssetId() const;
};
