// End-of-frame destruction. Objects marked as garbage (and every object inside them, and every
// object of a class that goes, default objects and subclasses included) get BeginDestroy, then
// every reflected hard reference to them held by live objects is nulled, inside containers and
// structs too, then their memory is freed. The engine loop calls ZE::PurgeGarbage at the end of
// each frame; tests call it directly.
#pragma once

#include "Core/CoreTypes.h"
#include "UObject/ObjectMacros.h"

class UClass;

namespace ZE
{
// Returns how many objects were freed.
int32 PurgeGarbage();
// Objects currently marked as garbage and not yet freed.
int32 GetNumGarbageObjects();
int32 GetNumLiveObjects();
// Changes whenever an object of a watched class (or one below it) is marked as garbage, unmarked
// or freed: whatever was resolved from weak pointers to such objects still stands while it holds.
uint64 GetObjectLivenessEpoch();
void WatchObjectLiveness(const UClass* Class);
} // namespace ZE

#define GARBAGE_COLLECTION_KEEPFLAGS RF_NoFlags

// The engine's name for the same purge.
void CollectGarbage(EObjectFlags KeepFlags = RF_NoFlags, bool bPerformFullPurge = true);
