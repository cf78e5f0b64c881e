/*
 * Reports failed assertions on stderr: a failed check ends the process, while a failed ensure
 * prints once per flag the caller passes in and lets execution go on.
 */
#include "Core/CoreTypes.h"

#include <cstdio>
#include <cstdlib>

namespace ZE
{
void CheckFailed(const char* Expr, const char* File, int Line, const char* Message)
{
    std::fprintf(stderr, "Fatal: check failed: %s (%s:%d)%s%s\n", Expr, File, Line, Message ? " " : "", Message ? Message : "");
    // Flushed first because abort need not flush open streams.
    std::fflush(stderr);
    std::abort();
}

bool EnsureFailed(const char* Expr, const char* File, int Line, const char* Message, bool& bAlreadyReported)
{
    if (!bAlreadyReported)
    {
        bAlreadyReported = true;
        std::fprintf(stderr, "Warning: ensure failed: %s (%s:%d)%s%s\n", Expr, File, Line, Message ? " " : "", Message ? Message : "");
    }
    return false;
}
} // namespace ZE
