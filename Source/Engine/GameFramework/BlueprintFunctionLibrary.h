// The base of static function libraries (UGameplayStatics and friends): never instanced beyond
// its class default object; reflected so content and tests can find it by name.
#pragma once

#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"

class UBlueprintFunctionLibrary : public UObject
{
public:
    GENERATED_BODY(UBlueprintFunctionLibrary, UObject)
    UBlueprintFunctionLibrary() = default;
};
