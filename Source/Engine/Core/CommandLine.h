// FCommandLine: the process command line as one string, set by the program at start-up
// (or by a test) and read through FParse by every facility that takes a flag.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String.h"

struct FCommandLine
{
    // Valid until the next Set or Append.
    static const TCHAR* Get();
    static const TCHAR* GetOriginal();
    static bool IsInitialized();
    // The first Set also becomes the original.
    static bool Set(const TCHAR* NewCommandLine);
    // Appended as given: include a leading space to start a new token.
    static void Append(const TCHAR* AppendString);
    // Joins argv[1..] with spaces; an argument with white space is quoted (after '='
    // for a -Key=Value argument, so FParse::Value reads it whole).
    static FString BuildFromArgV(const TCHAR* Prefix, int32 ArgC, char** ArgV, const TCHAR* Suffix);
};
