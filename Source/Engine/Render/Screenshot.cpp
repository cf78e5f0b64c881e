/*
 * Keeps a list of every screenshot request and at most one pending request, which points into that
 * list by index. A request appends a record and takes over the pending slot; the frame's
 * screenshot step empties the slot and passes the record to the installed writer. The queries
 * answer from the pending record alone, so they go back to empty or false once the step has run.
 */
#include "Render/Screenshot.h"

#include "Core/App.h"
#include "GameFramework/EngineLoop.h"

namespace
{
// Refers to its record by index because the list may move its elements as it grows.
struct FPendingRequest
{
    bool bRequested = false;
    // Index of its record.
    int32 Record = INDEX_NONE;
};

// A function-local static, like Records, so it exists at its first use whatever the order in which
// static objects are built.
FPendingRequest& Pending()
{
    static FPendingRequest Request;
    return Request;
}

TArray<ZE::FScreenshotRecord>& Records()
{
    static TArray<ZE::FScreenshotRecord> List;
    return List;
}

const ZE::FScreenshotRecord* PendingRecord()
{
    const FPendingRequest& Request = Pending();
    // The index is checked as well, so an emptied list reads as no request.
    return Request.bRequested && Records().IsValidIndex(Request.Record) ? &Records()[Request.Record] : nullptr;
}

const int32 GScreenshotStep =
    ZE::FEngineLoopHooks::AddFrameHook(ZE::EFrameStep::Screenshots, [](float) { ZE::FScreenshotHooks::ProcessPendingRequest(); });
} // namespace

void FScreenshotRequest::RequestScreenshot(bool bInShowUI)
{
    RequestScreenshot(FString(), bInShowUI, true);
}

void FScreenshotRequest::RequestScreenshot(const FString& InFilename, bool bInShowUI, bool bAddFilenameSuffix, bool /*bHdrScreenshot*/)
{
    ZE::FScreenshotRecord& Record = Records().AddDefaulted_GetRef();
    Record.Filename = InFilename;
    Record.bShowUI = bInShowUI;
    Record.bAddFilenameSuffix = bAddFilenameSuffix;
    Record.Frame = GFrameCounter;
    Pending().bRequested = true;
    Pending().Record = Records().Num() - 1;
}

void FScreenshotRequest::Reset()
{
    Pending() = FPendingRequest();
}

bool FScreenshotRequest::IsScreenshotRequested()
{
    return PendingRecord() != nullptr;
}

const FString& FScreenshotRequest::GetFilename()
{
    static const FString Empty;
    const ZE::FScreenshotRecord* Record = PendingRecord();
    return Record ? Record->Filename : Empty;
}

bool FScreenshotRequest::ShouldShowUI()
{
    const ZE::FScreenshotRecord* Record = PendingRecord();
    return Record && Record->bShowUI;
}

namespace ZE
{
const TArray<FScreenshotRecord>& FScreenshotHooks::GetRequests()
{
    return Records();
}

void FScreenshotHooks::ResetRecords()
{
    Records().Empty();
    // The pending index points into the list just emptied, so it has to go too.
    FScreenshotRequest::Reset();
}

void FScreenshotHooks::ProcessPendingRequest()
{
    const FPendingRequest Request = Pending();
    // Cleared before anything else, so every way out leaves the slot empty and the writer runs
    // with no request pending.
    FScreenshotRequest::Reset();
    if (!Request.bRequested || !Records().IsValidIndex(Request.Record))
    {
        return;
    }
    FScreenshotRecord& Record = Records()[Request.Record];
    Record.bProcessed = true;
    if (FApp::CanEverRender() && WriteScreenshot)
    {
        Record.bWritten = WriteScreenshot(Record);
    }
}
} // namespace ZE
