/*
 * Keeps the process command line in one shared state and builds such a line from argv. Set
 * replaces the current text and, on its first call, also records the original; Append changes the
 * current text alone. BuildFromArgV touches no shared state, so its result has to be passed to Set
 * to take effect.
 */
#include "Core/CommandLine.h"

#include <mutex>

namespace
{
struct FCommandLineState
{
    std::mutex Mutex;
    FString Current;
    FString Original;
    bool bInitialized = false;
};

FCommandLineState& State()
{
    // Never deleted, so the state stays usable while static objects are destroyed at exit.
    static FCommandLineState* Instance = new FCommandLineState();
    return *Instance;
}
} // namespace

const TCHAR* FCommandLine::Get()
{
    return *State().Current;
}

const TCHAR* FCommandLine::GetOriginal()
{
    return *State().Original;
}

bool FCommandLine::IsInitialized()
{
    return State().bInitialized;
}

bool FCommandLine::Set(const TCHAR* NewCommandLine)
{
    FCommandLineState& S = State();
    std::lock_guard<std::mutex> Lock(S.Mutex);
    S.Current = NewCommandLine;
    if (!S.bInitialized)
    {
        S.Original = S.Current;
        S.bInitialized = true;
    }
    return true;
}

void FCommandLine::Append(const TCHAR* AppendString)
{
    FCommandLineState& S = State();
    std::lock_guard<std::mutex> Lock(S.Mutex);
    S.Current += AppendString;
}

FString FCommandLine::BuildFromArgV(const TCHAR* Prefix, int32 ArgC, char** ArgV, const TCHAR* Suffix)
{
    FString Result(Prefix);
    // Starts at 1 because ArgV[0] is by convention the program name.
    for (int32 I = 1; I < ArgC; ++I)
    {
        FString Arg(ArgV[I]);
        bool bHasSpace = false;
        for (TCHAR C : Arg)
        {
            bHasSpace |= FChar::IsWhitespace(C);
        }
        if (bHasSpace && !Arg.StartsWith(u"\""))
        {
            int32 Equals = INDEX_NONE;
            if (Arg.StartsWith(u"-") && Arg.FindChar(u'=', Equals))
            {
                // Quotes only the value: -Name=a b becomes -Name="a b".
                Arg = Arg.Left(Equals + 1) + u"\"" + Arg.Mid(Equals + 1) + u"\"";
            }
            else
            {
                Arg = FString(u"\"") + Arg + u"\"";
            }
        }
        if (!Result.IsEmpty())
        {
            Result += u" ";
        }
        Result += Arg;
    }
    if (Suffix && *Suffix)
    {
        if (!Result.IsEmpty())
        {
            Result += u" ";
        }
        Result += Suffix;
    }
    return Result;
}
