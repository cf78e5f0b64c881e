// A path to an object that may not be loaded: "/Game/A/Name.Name" ("/Game/A/Name" is the same
// object), "/Game/A/BP_X.BP_X_C" for a blueprint class, "Pkg.Name:Sub" for an inline subobject,
// "/Script/Zimble.ClassName" for a native class. ResolveObject finds loaded objects only;
// TryLoad asks the content loader.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String.h"
#include "Core/TypeHash.h"

#include <cstddef>

class UObject;
class UClass;

struct FSoftObjectPath
{
    FSoftObjectPath() = default;
    FSoftObjectPath(std::nullptr_t) {}
    FSoftObjectPath(const FString& Path) { SetPath(Path); }
    FSoftObjectPath(const TCHAR* Path) { SetPath(Path ? FString(Path) : FString()); }
    FSoftObjectPath(const UObject* Object);

    // Normalised: a /Game/ path without an object name gets one after its last segment.
    void SetPath(const FString& Path);
    FString ToString() const;
    // Without the ":Sub" part.
    FString GetAssetPathString() const { return AssetPath; }
    const FString& GetSubPathString() const { return SubPath; }
    // "/Game/A/Name"
    FString GetLongPackageName() const;
    // "Name"
    FString GetAssetName() const;
    bool IsValid() const { return !AssetPath.IsEmpty(); }
    bool IsNull() const { return AssetPath.IsEmpty(); }
    bool IsAsset() const { return IsValid() && SubPath.IsEmpty(); }
    void Reset()
    {
        AssetPath = FString();
        SubPath = FString();
    }

    // Loaded objects only.
    UObject* ResolveObject() const;
    // Loads now through the content loader; null when missing.
    UObject* TryLoad() const;

    friend bool operator==(const FSoftObjectPath& A, const FSoftObjectPath& B)
    {
        return A.AssetPath == B.AssetPath && A.SubPath == B.SubPath;
    }
    friend uint32 GetTypeHash(const FSoftObjectPath& P);

private:
    FString AssetPath;
    FString SubPath;
};

struct FSoftClassPath : public FSoftObjectPath
{
    using FSoftObjectPath::FSoftObjectPath;
    FSoftClassPath() = default;
    FSoftClassPath(const UClass* Class);

    UClass* ResolveClass() const;
    UClass* TryLoadClass() const;
    template <class T> UClass* TryLoadClass() const { return TryLoadClass(); }
};
