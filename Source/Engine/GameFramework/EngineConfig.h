// The few engine settings the loop and the level loader read at start-up (GameDefaultMap,
// GameInstanceClass, GlobalDefaultGameMode), from the Engine config category.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String.h"

namespace ZE::Private
{
// False (Out untouched) when the key is not set.
bool GetEngineConfigString(const TCHAR* Section, const TCHAR* Key, FString& Out);
} // namespace ZE::Private
