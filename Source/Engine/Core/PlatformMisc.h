// FPlatformMisc: exit requests and environment access. An exit request is only
// recorded here; the engine loop honours it after the current frame.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String.h"

struct FPlatformMisc
{
    // bForce is recorded but changes nothing: the loop ends after the frame either way.
    static void RequestExit(bool bForce, const TCHAR* CallSite = nullptr);
    static void RequestExitWithStatus(bool bForce, uint8 ReturnCode, const TCHAR* CallSite = nullptr);
    // Empty when unset.
    static FString GetEnvironmentVariable(const TCHAR* VariableName);
    // An empty value removes the variable.
    static void SetEnvironmentVar(const TCHAR* VariableName, const TCHAR* Value);
};

bool IsEngineExitRequested();
void RequestEngineExit(const TCHAR* ReasonString);
void RequestEngineExit(const FString& ReasonString);

namespace ZE
{
struct FExitHooks
{
    static bool IsRequested() { return IsEngineExitRequested(); }
    static bool WasForced();
    // Of the latest request; empty when none was given.
    static FString GetCallSite();
    static int32 GetReturnCode();
    static int32 NumRequests();
    static void Reset();
};
} // namespace ZE
