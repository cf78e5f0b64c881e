/*
 * Delivers each log line to the registered captures and to stderr, and ends the process after a
 * fatal one. One shared state holds the list of live captures and the mutex that guards it;
 * captures add themselves on construction and remove themselves on destruction. LogMessage does no
 * verbosity filtering of its own, so a caller must test the category first, as UE_LOG does.
 */
#include "Core/Logging.h"

#include "Core/StringConv.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

DEFINE_LOG_CATEGORY(LogTemp);

namespace
{
struct FLogState
{
    std::recursive_mutex Mutex;
    std::vector<ZE::FLogCapture*> Captures;
};

FLogState& LogState()
{
    // Created on first use, so logging works during static initialisation in other source files.
    // It is deliberately not deleted, so destructors that run at exit can still log.
    static FLogState* State = new FLogState();
    return *State;
}
} // namespace

const TCHAR* ELogVerbosity::ToString(Type Verbosity)
{
    switch (Verbosity)
    {
    case NoLogging:
        return u"NoLogging";
    case Fatal:
        return u"Fatal";
    case Error:
        return u"Error";
    case Warning:
        return u"Warning";
    case Display:
        return u"Display";
    case Log:
        return u"Log";
    case Verbose:
        return u"Verbose";
    case VeryVerbose:
        return u"VeryVerbose";
    }
    return u"Unknown";
}

FLogCategoryBase::FLogCategoryBase(const TCHAR* InCategoryName, ELogVerbosity::Type DefaultVerbosity,
                                   ELogVerbosity::Type InCompileTimeVerbosity)
    : CategoryName(InCategoryName), Verbosity(DefaultVerbosity), CompileTimeVerbosity(InCompileTimeVerbosity)
{
    // Runs once the ceiling is initialised, and clamps the default to it: VeryVerbose with a
    // ceiling of Log starts at Log.
    SetVerbosity(DefaultVerbosity);
}

namespace ZE
{
FLogCapture::FLogCapture(bool bInQuiet) : bQuiet(bInQuiet)
{
    FLogState& S = LogState();
    std::lock_guard<std::recursive_mutex> Lock(S.Mutex);
    S.Captures.push_back(this);
}

FLogCapture::~FLogCapture()
{
    FLogState& S = LogState();
    // Waits for a LogMessage on another thread to finish walking the list, so the pointer is gone
    // before this object is.
    std::lock_guard<std::recursive_mutex> Lock(S.Mutex);
    std::erase(S.Captures, this);
}

int32 FLogCapture::Count(ELogVerbosity::Type Verbosity) const
{
    int32 N = 0;
    for (const FLogLine& Line : Lines)
    {
        N += Line.Verbosity == Verbosity;
    }
    return N;
}

int32 FLogCapture::NumWarningsOrWorse() const
{
    int32 N = 0;
    for (const FLogLine& Line : Lines)
    {
        // Lower values are more severe, so Error (2) and Warning (3) count while Display (4) does
        // not.
        N += Line.Verbosity <= ELogVerbosity::Warning;
    }
    return N;
}

bool FLogCapture::Contains(const TCHAR* Text) const
{
    for (const FLogLine& Line : Lines)
    {
        if (Line.Message.Contains(Text))
        {
            return true;
        }
    }
    return false;
}

bool FLogCapture::Contains(ELogVerbosity::Type Verbosity, const TCHAR* Text) const
{
    for (const FLogLine& Line : Lines)
    {
        if (Line.Verbosity == Verbosity && Line.Message.Contains(Text))
        {
            return true;
        }
    }
    return false;
}

void LogMessage(const FLogCategoryBase& Category, ELogVerbosity::Type Verbosity, const FString& Message)
{
    FLogState& S = LogState();
    {
        std::lock_guard<std::recursive_mutex> Lock(S.Mutex);
        bool bQuiet = false;
        for (FLogCapture* Capture : S.Captures)
        {
            Capture->Lines.Add(FLogLine{Category.GetCategoryName(), Verbosity, Message});
            // One quiet capture is enough to silence stderr, even when others are live. Fatal
            // lines are still printed.
            bQuiet |= Capture->bQuiet;
        }
        if (!bQuiet || Verbosity == ELogVerbosity::Fatal)
        {
            FString Line = Category.GetCategoryName().ToString() + u": ";
            if (Verbosity != ELogVerbosity::Log)
            {
                Line += FString(ELogVerbosity::ToString(Verbosity)) + u": ";
            }
            Line += Message;
            // The text goes through "%s" so that a percent sign in the message is not read as a
            // format.
            std::fprintf(stderr, "%s\n", ZE::ToUtf8(Line).c_str());
        }
    }
    if (Verbosity == ELogVerbosity::Fatal)
    {
        // abort() need not flush streams, so the last line is pushed out first.
        std::fflush(stderr);
        std::abort();
    }
}
} // namespace ZE
