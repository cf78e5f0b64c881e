/*
 * Registers the save object base as abstract, without reflected properties.
 */
#include "Save/SaveGame.h"

#include "UObject/Class.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(USaveGame, "/Script/Engine", nullptr, CLASS_Abstract)
ZE_END_REFLECT()
