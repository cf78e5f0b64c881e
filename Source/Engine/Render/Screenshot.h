// Screenshot requests. Game code asks for one by name; the request waits for the frame's
// screenshot step, where (only when rendering is on) the writer set in ZE::FScreenshotHooks
// renders player 0's view and saves it. Every request is recorded for tests.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String.h"

class FScreenshotRequest
{
public:
    static void RequestScreenshot(bool bInShowUI);
    // A later request in the same frame replaces the pending one.
    static void RequestScreenshot(const FString& InFilename, bool bInShowUI, bool bAddFilenameSuffix, bool bHdrScreenshot = false);
    static void Reset();
    static bool IsScreenshotRequested();
    static const FString& GetFilename();
    static bool ShouldShowUI();
};

namespace ZE
{
struct FScreenshotRecord
{
    FString Filename;
    bool bShowUI = false;
    bool bAddFilenameSuffix = false;
    // The frame it was asked in.
    uint64 Frame = 0;
    // Reached a screenshot step (false when a later request replaced it first).
    bool bProcessed = false;
    // A writer was called for it (rendering on and a writer set).
    bool bWritten = false;
};

struct FScreenshotHooks
{
    static const TArray<FScreenshotRecord>& GetRequests();
    static void ResetRecords();
    // The frame's screenshot step: hands the pending request to the writer when rendering is on,
    // then clears it. The engine loop runs it; tests without the loop may call it.
    static void ProcessPendingRequest();
    // Renders and saves one screenshot; true when a file was written.
    static inline bool (*WriteScreenshot)(const FScreenshotRecord& Request) = nullptr;
};
} // namespace ZE
