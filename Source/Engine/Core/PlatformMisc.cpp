/*
 * Keeps a record of exit requests and wraps the process environment. Every request function ends
 * in Record, which overwrites the details of the request before it and adds to a count; the query
 * functions read that record back under the same mutex. Nothing here ends the process, so a caller
 * carries on after asking for an exit.
 */
#include "Core/PlatformMisc.h"

#include "Core/StringConv.h"

#include <cstdlib>
#include <mutex>

namespace
{
struct FExitState
{
    std::mutex Mutex;
    bool bRequested = false;
    bool bForced = false;
    int32 ReturnCode = 0;
    int32 Count = 0;
    FString CallSite;
};

FExitState& ExitState()
{
    // Never freed, so an exit can still be requested or queried during static destruction.
    static FExitState* State = new FExitState();
    return *State;
}

// The latest request wins as a whole: status 3 followed by a plain RequestExit leaves return code
// 0 and a count of 2. One lock covers the fields, so they always belong to the same request.
void Record(bool bForce, int32 ReturnCode, const TCHAR* CallSite)
{
    FExitState& S = ExitState();
    std::lock_guard<std::mutex> Lock(S.Mutex);
    S.bRequested = true;
    S.bForced = bForce;
    S.ReturnCode = ReturnCode;
    S.CallSite = CallSite;
    ++S.Count;
}
} // namespace

void FPlatformMisc::RequestExit(bool bForce, const TCHAR* CallSite)
{
    Record(bForce, 0, CallSite);
}

void FPlatformMisc::RequestExitWithStatus(bool bForce, uint8 ReturnCode, const TCHAR* CallSite)
{
    Record(bForce, ReturnCode, CallSite);
}

FString FPlatformMisc::GetEnvironmentVariable(const TCHAR* VariableName)
{
    // A variable that is set but empty looks the same to the caller as one that is unset.
    const char* Value = std::getenv(TCHAR_TO_UTF8(VariableName));
    return Value ? ZE::FromUtf8(Value) : FString();
}

void FPlatformMisc::SetEnvironmentVar(const TCHAR* VariableName, const TCHAR* Value)
{
    const std::string Name = ZE::ToUtf8(VariableName);
    // Null is tested before the first character is read, and both null and empty lead to removal.
    if (!Value || !*Value)
    {
        ::unsetenv(Name.c_str());
    }
    else
    {
        ::setenv(Name.c_str(), ZE::ToUtf8(Value).c_str(), 1);
    }
}

bool IsEngineExitRequested()
{
    FExitState& S = ExitState();
    std::lock_guard<std::mutex> Lock(S.Mutex);
    return S.bRequested;
}

void RequestEngineExit(const TCHAR* ReasonString)
{
    Record(false, 0, ReasonString);
}
void RequestEngineExit(const FString& ReasonString)
{
    Record(false, 0, *ReasonString);
}

bool ZE::FExitHooks::WasForced()
{
    FExitState& S = ExitState();
    std::lock_guard<std::mutex> Lock(S.Mutex);
    return S.bForced;
}

FString ZE::FExitHooks::GetCallSite()
{
    FExitState& S = ExitState();
    std::lock_guard<std::mutex> Lock(S.Mutex);
    return S.CallSite;
}

int32 ZE::FExitHooks::GetReturnCode()
{
    FExitState& S = ExitState();
    std::lock_guard<std::mutex> Lock(S.Mutex);
    return S.ReturnCode;
}

int32 ZE::FExitHooks::NumRequests()
{
    FExitState& S = ExitState();
    std::lock_guard<std::mutex> Lock(S.Mutex);
    return S.Count;
}

// Clears the count too, so a following run starts as if no exit had been requested.
void ZE::FExitHooks::Reset()
{
    FExitState& S = ExitState();
    std::lock_guard<std::mutex> Lock(S.Mutex);
    S.bRequested = false;
    S.bForced = false;
    S.ReturnCode = 0;
    S.Count = 0;
    S.CallSite.Reset();
}
