/*
 * Runs soft-path load requests from one process-wide queue. An asynchronous request only creates a
 * handle and queues it; a later loading step, a flush, a wait or a test hook delivers each path's
 * result into the handle, takes it off the queue and then runs its delegate. Synchronous requests
 * fill a handle on the spot and never enter the queue. The loads themselves are blocking calls
 * made at delivery, so "asynchronous" here means deferred. Callbacks may add, cancel or finish
 * requests, which is why completion works from sorted copies of the queue.
 */
#include "UObject/StreamableManager.h"

#include "Core/Algo.h"
#include "Core/Logging.h"
#include "UObject/AssetRegistry.h"
#include "UObject/UObjectGlobals.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(UAssetManager, "/Script/Engine", nullptr, CLASS_None)
ZE_END_REFLECT()

struct ZE_FStreamableInternals
{
    using FHandlePtr = TSharedPtr<FStreamableHandle>;

    // Shared by all managers, handles and loading hooks. A manager object holds no state of its
    // own.
    struct FState
    {
        // Request order.
        TArray<FHandlePtr> Pending;
        // Shared references that keep handles alive after they leave Pending, for callers that
        // asked for managed handles and did not keep the pointer.
        TArray<FHandlePtr> Managed;
        // Paths that LoadOne answers with null without asking the loader.
        TArray<FSoftObjectPath> Failed;
        ZE::EAsyncCompletion Mode = ZE::EAsyncCompletion::AtNextLoadingStep;
        // Starts at 1, so the handle's default id of 0 means no id was assigned. ResetForTests
        // leaves the counter running, so ids do not repeat after a reset.
        int32 NextRequestId = 1;
    };

    // Built on first use, so it is ready even for code that runs during static initialisation.
    static FState& State()
    {
        static FState S;
        return S;
    }

    static FHandlePtr MakeHandle(TArray<FSoftObjectPath>&& Paths, TAsyncLoadPriority Priority, FString&& DebugName)
    {
        FHandlePtr Handle = MakeShared<FStreamableHandle>();
        Handle->Requested = MoveTemp(Paths);
        // Requested must be filled before this line, as its count sizes the other two. Zeroed
        // entries mean a null result and not done.
        Handle->Results.SetNumZeroed(Handle->Requested.Num());
        Handle->Done.SetNumZeroed(Handle->Requested.Num());
        Handle->Priority = Priority;
        Handle->DebugName = MoveTemp(DebugName);
        Handle->RequestId = State().NextRequestId++;
        return Handle;
    }

    // Highest priority first, then the order of the requests.
    static TArray<FHandlePtr> Sorted()
    {
        // A copy, so callbacks can change Pending while the caller walks the result, and its
        // shared references keep the handles alive meanwhile. Requests with priorities 0, 100, 0
        // and ids 1, 2, 3 come out as 2, 1, 3.
        TArray<FHandlePtr> Out = State().Pending;
        Algo::StableSort(Out, [](const FHandlePtr& A, const FHandlePtr& B) { return A->Priority > B->Priority; });
        return Out;
    }

    // Compares raw addresses, because a handle's own member functions have only "this" to search
    // with.
    static bool IsPending(const FStreamableHandle* Handle)
    {
        return State().Pending.ContainsByPredicate([Handle](const FHandlePtr& P) { return P.Get() == Handle; });
    }

    static UObject* LoadOne(const FSoftObjectPath& Path)
    {
        // The Failed test precedes the loader, so a path marked as failing yields null even when
        // its object is already in memory.
        if (Path.IsNull() || State().Failed.Contains(Path))
        {
            return nullptr;
        }
        return StaticLoadObject(UObject::StaticClass(), nullptr, *Path.ToString());
    }

    static void Deliver(FStreamableHandle& Handle, int32 Index)
    {
        if (!Handle.Done[Index])
        {
            // Marked before loading, so each index is loaded at most once, even if the load leads
            // back here. A null result counts as delivered and is not retried.
            Handle.Done[Index] = true;
            Handle.Results[Index] = LoadOne(Handle.Requested[Index]);
        }
    }

    // Handle must refer to a pointer held outside Pending, because the removal below would shift
    // or destroy an element of that array. The callers pass a sorted copy or a fresh shared
    // pointer.
    static void Finish(const FHandlePtr& Handle)
    {
        for (int32 I = 0; I < Handle->Requested.Num(); ++I)
        {
            Deliver(*Handle, I);
        }
        // The handle leaves the queue and is marked completed before its delegate runs, so the
        // callback sees a finished request and cannot complete it a second time.
        State().Pending.RemoveAll([&Handle](const FHandlePtr& P) { return P == Handle; });
        Handle->bLoadCompleted = true;
        // Unbound first: the callback may bind a new delegate or drop the last reference.
        FStreamableDelegate Delegate = MoveTemp(Handle->CompleteDelegate);
        Handle->CompleteDelegate.Unbind();
        Delegate.ExecuteIfBound();
    }

    static int32 FinishAll(const TArray<FHandlePtr>& Handles)
    {
        int32 Count = 0;
        for (const FHandlePtr& Handle : Handles)
        {
            // An earlier callback may have canceled this handle or waited on it, so it is checked
            // again. If the first of three callbacks cancels the second request, two are finished
            // and 2 is returned.
            if (IsPending(Handle.Get()))
            {
                Finish(Handle);
                ++Count;
            }
        }
        return Count;
    }

    static void Cancel(FStreamableHandle& Handle)
    {
        // Too late to cancel: the handle is only marked released, and no delegate runs.
        if (Handle.bLoadCompleted || Handle.bCanceled)
        {
            Handle.bReleased = true;
            return;
        }
        Handle.bCanceled = true;
        Handle.CompleteDelegate.Unbind();
        // Moved to a local because the removal below may drop the last reference and destroy the
        // handle along with its delegates.
        FStreamableDelegate CancelDelegate = MoveTemp(Handle.CancelDelegate);
        Handle.CancelDelegate.Unbind();
        // Handle may no longer exist after this line, so nothing below may touch it.
        State().Pending.RemoveAll([&Handle](const FHandlePtr& P) { return P.Get() == &Handle; });
        CancelDelegate.ExecuteIfBound();
    }

    static FHandlePtr Request(TArray<FSoftObjectPath>&& Paths, FStreamableDelegate&& Delegate, TAsyncLoadPriority Priority, bool bManage,
                              FString&& DebugName)
    {
        FHandlePtr Handle = MakeHandle(MoveTemp(Paths), Priority, MoveTemp(DebugName));
        Handle->CompleteDelegate = MoveTemp(Delegate);
        // The queue's own reference keeps the request alive when the caller ignores the returned
        // handle. Nothing is loaded here, and even an empty path list waits for a later completion
        // before its delegate runs.
        State().Pending.Add(Handle);
        if (bManage)
        {
            State().Managed.Add(Handle);
        }
        return Handle;
    }

    // Loads every path before returning, whatever the completion mode. The handle never enters
    // Pending and has no delegate, but paths marked as failing still give null.
    static FHandlePtr SyncRequest(TArray<FSoftObjectPath>&& Paths, bool bManage, FString&& DebugName)
    {
        FHandlePtr Handle = MakeHandle(MoveTemp(Paths), FStreamableHandle::DefaultAsyncLoadPriority, MoveTemp(DebugName));
        for (int32 I = 0; I < Handle->Requested.Num(); ++I)
        {
            Deliver(*Handle, I);
        }
        Handle->bLoadCompleted = true;
        if (bManage)
        {
            State().Managed.Add(Handle);
        }
        return Handle;
    }
};

using FInternals = ZE_FStreamableInternals;

// ---- FStreamableHandle ----

void FStreamableHandle::CancelHandle()
{
    FInternals::Cancel(*this);
}

UObject* FStreamableHandle::GetLoadedAsset() const
{
    // Null until the whole request completes, even if CompletePath has already delivered the first
    // path.
    return bLoadCompleted && Results.Num() > 0 ? Results[0] : nullptr;
}

void FStreamableHandle::GetLoadedAssets(TArray<UObject*>& Out) const
{
    // Emptied first, so an unfinished request hands back an empty array rather than the caller's
    // old contents.
    Out.Reset();
    if (!bLoadCompleted)
    {
        return;
    }
    for (UObject* Result : Results)
    {
        if (Result)
        {
            Out.Add(Result);
        }
    }
}

// Unlike GetLoadedAssets, this also counts during a partly delivered request. With three paths,
// two of them delivered and one of those null, it returns 1.
int32 FStreamableHandle::GetLoadedCount() const
{
    int32 Count = 0;
    for (int32 I = 0; I < Results.Num(); ++I)
    {
        Count += (Done[I] && Results[I]) ? 1 : 0;
    }
    return Count;
}

bool FStreamableHandle::BindCompleteDelegate(FStreamableDelegate NewDelegate)
{
    // After completion or cancellation nothing would run the new delegate, so it is refused and
    // the caller must handle the false result.
    if (bLoadCompleted || bCanceled)
    {
        return false;
    }
    CompleteDelegate = MoveTemp(NewDelegate);
    return true;
}

bool FStreamableHandle::BindCancelDelegate(FStreamableDelegate NewDelegate)
{
    if (bLoadCompleted || bCanceled)
    {
        return false;
    }
    CancelDelegate = MoveTemp(NewDelegate);
    return true;
}

bool FStreamableHandle::WaitUntilComplete(float Timeout, bool bStartStalledHandles)
{
    if (FInternals::IsPending(this))
    {
        // AsShared() holds a reference during Finish, which removes the queue's own and then runs
        // a callback that may drop others. A canceled handle is not pending, so it skips this and
        // returns false.
        FInternals::Finish(AsShared());
    }
    return bLoadCompleted;
}

// ---- FStreamableManager ----

TSharedPtr<FStreamableHandle> FStreamableManager::RequestAsyncLoad(TArray<FSoftObjectPath> TargetsToStream,
                                                                   FStreamableDelegate DelegateToCall, TAsyncLoadPriority Priority,
                                                                   bool bManageActiveHandle, bool bStartStalled, FString DebugName)
{
    return FInternals::Request(MoveTemp(TargetsToStream), MoveTemp(DelegateToCall), Priority, bManageActiveHandle, MoveTemp(DebugName));
}

TSharedPtr<FStreamableHandle> FStreamableManager::RequestAsyncLoad(const FSoftObjectPath& TargetToStream,
                                                                   FStreamableDelegate DelegateToCall, TAsyncLoadPriority Priority,
                                                                   bool bManageActiveHandle, bool bStartStalled, FString DebugName)
{
    TArray<FSoftObjectPath> Targets;
    Targets.Add(TargetToStream);
    return RequestAsyncLoad(MoveTemp(Targets), MoveTemp(DelegateToCall), Priority, bManageActiveHandle, bStartStalled, MoveTemp(DebugName));
}

TSharedPtr<FStreamableHandle> FStreamableManager::RequestAsyncLoad(TArray<FSoftObjectPath> TargetsToStream, TFunction<void()>&& Callback,
                                                                   TAsyncLoadPriority Priority, bool bManageActiveHandle,
                                                                   bool bStartStalled, FString DebugName)
{
    FStreamableDelegate Delegate;
    // An empty callback leaves the delegate unbound; the request still loads and completes, it
    // just notifies nobody.
    if (Callback)
    {
        Delegate = FStreamableDelegate::CreateLambda(MoveTemp(Callback));
    }
    return RequestAsyncLoad(MoveTemp(TargetsToStream), MoveTemp(Delegate), Priority, bManageActiveHandle, bStartStalled,
                            MoveTemp(DebugName));
}

TSharedPtr<FStreamableHandle> FStreamableManager::RequestAsyncLoad(const FSoftObjectPath& TargetToStream, TFunction<void()>&& Callback,
                                                                   TAsyncLoadPriority Priority, bool bManageActiveHandle,
                                                                   bool bStartStalled, FString DebugName)
{
    TArray<FSoftObjectPath> Targets;
    Targets.Add(TargetToStream);
    return RequestAsyncLoad(MoveTemp(Targets), MoveTemp(Callback), Priority, bManageActiveHandle, bStartStalled, MoveTemp(DebugName));
}

TSharedPtr<FStreamableHandle> FStreamableManager::RequestSyncLoad(TArray<FSoftObjectPath> TargetsToStream, bool bManageActiveHandle,
                                                                  FString DebugName)
{
    return FInternals::SyncRequest(MoveTemp(TargetsToStream), bManageActiveHandle, MoveTemp(DebugName));
}

TSharedPtr<FStreamableHandle> FStreamableManager::RequestSyncLoad(const FSoftObjectPath& TargetToStream, bool bManageActiveHandle,
                                                                  FString DebugName)
{
    TArray<FSoftObjectPath> Targets;
    Targets.Add(TargetToStream);
    return RequestSyncLoad(MoveTemp(Targets), bManageActiveHandle, MoveTemp(DebugName));
}

UObject* FStreamableManager::LoadSynchronous(const FSoftObjectPath& Target, bool bManageActiveHandle,
                                             TSharedPtr<FStreamableHandle>* RequestHandlePointer)
{
    // The handle comes back completed with exactly one path, so the result read below is that
    // path's object, or null if it failed.
    TSharedPtr<FStreamableHandle> Handle = RequestSyncLoad(Target, bManageActiveHandle, TEXT("LoadSynchronous"));
    if (RequestHandlePointer)
    {
        *RequestHandlePointer = Handle;
    }
    return Handle->GetLoadedAsset();
}

// Looks only at undelivered entries in the queue. A path that nobody requested also counts as
// complete, so true does not mean the asset is loaded.
bool FStreamableManager::IsAsyncLoadComplete(const FSoftObjectPath& Target) const
{
    for (const FInternals::FHandlePtr& Handle : FInternals::State().Pending)
    {
        for (int32 I = 0; I < Handle->Requested.Num(); ++I)
        {
            if (!Handle->Done[I] && Handle->Requested[I] == Target)
            {
                return false;
            }
        }
    }
    return true;
}

// ---- UAssetManager ----

UAssetManager& UAssetManager::Get()
{
    // The initialiser runs once, on the first call. Adding the object to the root set keeps
    // garbage collection from destroying it while this static pointer still refers to it.
    static UAssetManager* const Instance = []
    {
        UAssetManager* Manager = NewObject<UAssetManager>(GetTransientPackage(), FName(TEXT("AssetManager")));
        Manager->AddToRoot();
        return Manager;
    }();
    return *Instance;
}

FStreamableManager& UAssetManager::GetStreamableManager()
{
    static FStreamableManager Manager;
    return Manager;
}

// ---- Loading step and test hooks ----

namespace ZE
{
void FAsyncLoading::ProcessPending()
{
    // In Manual mode the step does nothing, and requests stay queued until a test hook, a wait or
    // a flush completes them.
    if (FInternals::State().Mode == EAsyncCompletion::AtNextLoadingStep)
    {
        // Requests made by these callbacks wait for the next step.
        FInternals::FinishAll(FInternals::Sorted());
    }
}

void FAsyncLoading::SetCompletionMode(EAsyncCompletion Mode)
{
    FInternals::State().Mode = Mode;
}

EAsyncCompletion FAsyncLoading::GetCompletionMode()
{
    return FInternals::State().Mode;
}

// Returns copies, so a caller can complete or cancel requests while reading the list.
TArray<FPendingLoad> FAsyncLoading::GetPending()
{
    TArray<FPendingLoad> Out;
    for (const FInternals::FHandlePtr& Handle : FInternals::Sorted())
    {
        FPendingLoad Load;
        Load.RequestId = Handle->RequestId;
        Load.Priority = Handle->Priority;
        Load.Paths = Handle->Requested;
        Load.DebugName = Handle->DebugName;
        for (int32 I = 0; I < Handle->Requested.Num(); ++I)
        {
            // Differs from Paths only after CompletePath has delivered part of a request.
            if (!Handle->Done[I])
            {
                Load.Waiting.Add(Handle->Requested[I]);
            }
        }
        Out.Add(MoveTemp(Load));
    }
    return Out;
}

int32 FAsyncLoading::NumPending()
{
    return FInternals::State().Pending.Num();
}

// Ignores the completion mode. It makes one pass over the requests queued at the time of the call;
// those added by callbacks are left for another call.
int32 FAsyncLoading::CompleteAll()
{
    return FInternals::FinishAll(FInternals::Sorted());
}

int32 FAsyncLoading::CompleteNext()
{
    TArray<FInternals::FHandlePtr> Order = FInternals::Sorted();
    if (Order.IsEmpty())
    {
        return 0;
    }
    FInternals::Finish(Order[0]);
    return 1;
}

// Delivers to all matching requests first and runs delegates afterwards, so each callback finds
// Path already handed to the other requests. For a request of A and B, completing A leaves it
// pending and completing B then finishes it.
int32 FAsyncLoading::CompletePath(const FSoftObjectPath& Path)
{
    TArray<FInternals::FHandlePtr> Ready;
    for (const FInternals::FHandlePtr& Handle : FInternals::Sorted())
    {
        bool bAllDone = true;
        for (int32 I = 0; I < Handle->Requested.Num(); ++I)
        {
            // No early exit on a match, since a request may list the same path twice and both
            // entries must be filled.
            if (Handle->Requested[I] == Path)
            {
                FInternals::Deliver(*Handle, I);
            }
            // Read after the delivery above, so an entry filled just now counts as done.
            bAllDone = bAllDone && Handle->Done[I];
        }
        if (bAllDone)
        {
            Ready.Add(Handle);
        }
    }
    return FInternals::FinishAll(Ready);
}

void FAsyncLoading::FailPath(const FSoftObjectPath& Path)
{
    // Consulted at delivery, so it also affects requests already queued, while results delivered
    // earlier stay as they are. Normalised paths make "/Game/A/Name" and "/Game/A/Name.Name" the
    // same entry.
    FInternals::State().Failed.AddUnique(Path);
}

void FAsyncLoading::ClearFailedPaths()
{
    FInternals::State().Failed.Reset();
}

void FAsyncLoading::ResetForTests()
{
    FInternals::FState& S = FInternals::State();
    for (const FInternals::FHandlePtr& Handle : S.Pending)
    {
        // Tests may still hold these handles; the flag makes them report canceled instead of
        // loading forever. Unbinding both delegates ensures no callback runs later.
        Handle->bCanceled = true;
        Handle->CompleteDelegate.Unbind();
        Handle->CancelDelegate.Unbind();
    }
    S.Pending.Reset();
    S.Managed.Reset();
    S.Failed.Reset();
    S.Mode = EAsyncCompletion::AtNextLoadingStep;
}
} // namespace ZE

bool IsAsyncLoading()
{
    // Counts requests held in Manual mode too, so it can stay true across loading steps.
    return ZE::FAsyncLoading::NumPending() > 0;
}

void FlushAsyncLoading(int32 PackageId)
{
    // Callbacks may request more; those are flushed too, up to a bound that stops a request loop.
    for (int32 Round = 0; Round < 1000 && ZE::FAsyncLoading::NumPending() > 0; ++Round)
    {
        // Works in Manual mode as well, because CompleteAll does not look at the mode. If a
        // callback requests one more asset, the first round finishes the original request and the
        // second round the new one.
        ZE::FAsyncLoading::CompleteAll();
    }
}
