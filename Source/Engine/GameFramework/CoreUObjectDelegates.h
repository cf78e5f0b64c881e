// Process-wide events around level loads: PreLoadMap before the old world ends, and
// PostLoadMapWithWorld after the new world's BeginPlay. The level loader broadcasts them.
#pragma once

#include "Core/MulticastDelegate.h"
#include "Core/String.h"

class UWorld;

struct FCoreUObjectDelegates
{
    DECLARE_MULTICAST_DELEGATE_OneParam(FPreLoadMapDelegate, const FString& /* MapName */);
    DECLARE_MULTICAST_DELEGATE_OneParam(FPostLoadMapDelegate, UWorld* /* LoadedWorld */);

    static inline FPreLoadMapDelegate PreLoadMap;
    static inline FPostLoadMapDelegate PostLoadMapWithWorld;
};
