// The base of objects written to save slots: a subclass's reflected, non-transient properties are
// what a slot file holds. Game code makes one with UGameplayStatics::CreateSaveGameObject, fills it
// and writes it with SaveGameToSlot; LoadGameFromSlot gives back a new object. Nothing ticks.
#pragma once

#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"

UCLASS(abstract, Blueprintable)
class USaveGame : public UObject
{
public:
    GENERATED_BODY(USaveGame, UObject)
};
