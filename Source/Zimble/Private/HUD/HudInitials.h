// The two letters an item or ability slot shows in place of a missing icon.
#pragma once

#include "CoreMinimal.h"

// The first characters of the name's first two words longer than two characters, split at white
// space; only a-z are upper-cased, so an accented first letter stays as written.
FString MakeHudInitials(const FString& Name);
