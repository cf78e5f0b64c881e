// A hero's special ability: an instanced object held by the hero asset and copied into the
// pawn's special-ability component, which runs it.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

UCLASS(Abstract, EditInlineNew, DefaultToInstanced, BlueprintType)
class USpecialAbility : public UObject
{
public:
    GENERATED_BODY(USpecialAbility, UObject)
    USpecialAbility() = default;
};
