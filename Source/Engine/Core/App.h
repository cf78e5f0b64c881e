// FApp: process-wide facts the engine loop sets each frame (the undilated step) and
// the render switch (false with -NullRHI, or as a test sets it).
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String.h"

struct FApp
{
    // The frame's undilated step, set by the engine loop.
    static double GetDeltaTime();
    static void SetDeltaTime(double Seconds);
    static double GetCurrentTime();
    static void SetCurrentTime(double Seconds);
    static double GetFixedDeltaTime();
    static void SetFixedDeltaTime(double Seconds);

    static bool CanEverRender();
    static const TCHAR* GetProjectName();
    static bool IsGame() { return true; }
};

namespace ZE
{
struct FAppHooks
{
    static void SetCanEverRender(bool bCanRender);
    // Back to the command line: rendering unless -NullRHI.
    static void ClearCanEverRender();
    static void SetProjectName(const TCHAR* Name);
};
} // namespace ZE
