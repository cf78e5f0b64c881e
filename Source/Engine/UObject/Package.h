// A package is the outermost object of a path: "/Script/Zimble" holds native types, "/Game/X/DA_X"
// one content asset, "/Engine/Transient" everything made without an outer. Content loading and
// NewObject create them; their names are whole paths.
#pragma once

#include "UObject/Object.h"

class UPackage : public UObject
{
public:
    GENERATED_BODY(UPackage, UObject)
    UPackage() = default;
};

// Finds or makes a top-level package with that path.
UPackage* CreatePackage(const TCHAR* PackageName);
UPackage* FindPackage(UObject* InOuter, const TCHAR* PackageName);
UPackage* GetTransientPackage();
