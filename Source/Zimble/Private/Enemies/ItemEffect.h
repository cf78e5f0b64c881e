// What an item does in the fight beyond its stats: an object authored inline in the item asset
// and shared by every holder (per-holder state lives in the held stack). The item component
// forwards the fight's events to it.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

UCLASS(Abstract, EditInlineNew, DefaultToInstanced, CollapseCategories)
class UItemEffect : public UObject
{
public:
    GENERATED_BODY(UItemEffect, UObject)
    UItemEffect() = default;
};
