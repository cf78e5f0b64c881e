// Asynchronous loading by soft path. Game code asks UAssetManager's streamable manager for
// assets; a request never completes inside the call but at a later loading step
// (ZE::FAsyncLoading::ProcessPending, which the engine loop runs once per frame), in priority
// order, then request order, and its delegate then runs. Tests can hold requests and complete
// them one by one, or make a path fail.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Delegate.h"
#include "Core/Function.h"
#include "Core/SharedPointer.h"
#include "Core/String.h"
#include "UObject/Class.h"
#include "UObject/Object.h"
#include "UObject/SoftObjectPath.h"
#include "UObject/SoftObjectPtr.h"

DECLARE_DELEGATE(FStreamableDelegate);

using TAsyncLoadPriority = int32;

struct FStreamableManager;
namespace ZE
{
struct FAsyncLoading;
}

class FStreamableHandle : public TSharedFromThis<FStreamableHandle>
{
public:
    static constexpr TAsyncLoadPriority DefaultAsyncLoadPriority = 0;
    static constexpr TAsyncLoadPriority AsyncLoadHighPriority = 100;

    bool HasLoadCompleted() const { return bLoadCompleted; }
    bool WasCanceled() const { return bCanceled; }
    bool IsLoadingInProgress() const { return !bLoadCompleted && !bCanceled; }
    bool IsActive() const { return !bCanceled && !bReleased; }
    bool IsStalled() const { return false; }
    bool HasLoadCompletedOrStalled() const { return bLoadCompleted; }

    // Drops the request: its delegate never runs.
    void CancelHandle();
    void ReleaseHandle() { bReleased = true; }

    // The first requested asset, or null (not loaded yet, or failed).
    UObject* GetLoadedAsset() const;
    template <class T> T* GetLoadedAsset() const
    {
        UObject* Asset = GetLoadedAsset();
        return Asset && Asset->IsA(T::StaticClass()) ? static_cast<T*>(Asset) : nullptr;
    }
    // The assets that loaded, in request order (failed ones left out).
    void GetLoadedAssets(TArray<UObject*>& Out) const;
    const TArray<FSoftObjectPath>& GetRequestedAssets() const { return Requested; }
    void GetRequestedAssets(TArray<FSoftObjectPath>& Out) const { Out = Requested; }
    int32 GetLoadedCount() const;
    // Replaces the delegate; false once the handle completed or was canceled.
    bool BindCompleteDelegate(FStreamableDelegate NewDelegate);
    bool BindCancelDelegate(FStreamableDelegate NewDelegate);
    // Completes the request now (the engine's blocking wait); true when it completed.
    bool WaitUntilComplete(float Timeout = 0.0f, bool bStartStalledHandles = true);
    TAsyncLoadPriority GetPriority() const { return Priority; }
    const FString& GetDebugName() const { return DebugName; }

    // One result per requested path, nulls kept (tests).
    const TArray<UObject*>& ZE_GetResults() const { return Results; }
    int32 ZE_GetRequestId() const { return RequestId; }

private:
    friend struct ZE_FStreamableInternals;
    friend struct ZE::FAsyncLoading;
    friend struct FStreamableManager;
    TArray<FSoftObjectPath> Requested;
    TArray<UObject*> Results;
    TArray<bool> Done;
    FStreamableDelegate CompleteDelegate;
    FStreamableDelegate CancelDelegate;
    TAsyncLoadPriority Priority = DefaultAsyncLoadPriority;
    FString DebugName;
    int32 RequestId = 0;
    bool bLoadCompleted = false;
    bool bCanceled = false;
    bool bReleased = false;
};

// All managers share one queue; any number of them may exist.
struct FStreamableManager
{
    static constexpr TAsyncLoadPriority DefaultAsyncLoadPriority = FStreamableHandle::DefaultAsyncLoadPriority;
    static constexpr TAsyncLoadPriority AsyncLoadHighPriority = FStreamableHandle::AsyncLoadHighPriority;

    TSharedPtr<FStreamableHandle> RequestAsyncLoad(TArray<FSoftObjectPath> TargetsToStream,
                                                   FStreamableDelegate DelegateToCall = FStreamableDelegate(),
                                                   TAsyncLoadPriority Priority = DefaultAsyncLoadPriority, bool bManageActiveHandle = false,
                                                   bool bStartStalled = false, FString DebugName = TEXT("RequestAsyncLoad ArrayDelegate"));
    TSharedPtr<FStreamableHandle> RequestAsyncLoad(const FSoftObjectPath& TargetToStream,
                                                   FStreamableDelegate DelegateToCall = FStreamableDelegate(),
                                                   TAsyncLoadPriority Priority = DefaultAsyncLoadPriority, bool bManageActiveHandle = false,
                                                   bool bStartStalled = false, FString DebugName = TEXT("RequestAsyncLoad SingleDelegate"));
    TSharedPtr<FStreamableHandle> RequestAsyncLoad(TArray<FSoftObjectPath> TargetsToStream, TFunction<void()>&& Callback,
                                                   TAsyncLoadPriority Priority = DefaultAsyncLoadPriority, bool bManageActiveHandle = false,
                                                   bool bStartStalled = false, FString DebugName = TEXT("RequestAsyncLoad ArrayLambda"));
    TSharedPtr<FStreamableHandle> RequestAsyncLoad(const FSoftObjectPath& TargetToStream, TFunction<void()>&& Callback,
                                                   TAsyncLoadPriority Priority = DefaultAsyncLoadPriority, bool bManageActiveHandle = false,
                                                   bool bStartStalled = false, FString DebugName = TEXT("RequestAsyncLoad SingleLambda"));

    // Loads now; the handle comes back completed (its delegate has nothing to wait for).
    TSharedPtr<FStreamableHandle> RequestSyncLoad(TArray<FSoftObjectPath> TargetsToStream, bool bManageActiveHandle = false,
                                                  FString DebugName = TEXT("RequestSyncLoad Array"));
    TSharedPtr<FStreamableHandle> RequestSyncLoad(const FSoftObjectPath& TargetToStream, bool bManageActiveHandle = false,
                                                  FString DebugName = TEXT("RequestSyncLoad Asset"));

    UObject* LoadSynchronous(const FSoftObjectPath& Target, bool bManageActiveHandle = false,
                             TSharedPtr<FStreamableHandle>* RequestHandlePointer = nullptr);
    template <class T>
    T* LoadSynchronous(const TSoftObjectPtr<T>& Target, bool bManageActiveHandle = false,
                       TSharedPtr<FStreamableHandle>* RequestHandlePointer = nullptr)
    {
        UObject* Object = LoadSynchronous(Target.ToSoftObjectPath(), bManageActiveHandle, RequestHandlePointer);
        return Object && Object->IsA(T::StaticClass()) ? static_cast<T*>(Object) : nullptr;
    }
    template <class T>
    UClass* LoadSynchronous(const TSoftClassPtr<T>& Target, bool bManageActiveHandle = false,
                            TSharedPtr<FStreamableHandle>* RequestHandlePointer = nullptr)
    {
        UObject* Object = LoadSynchronous(Target.ToSoftObjectPath(), bManageActiveHandle, RequestHandlePointer);
        UClass* Class = Object && Object->IsA(UClass::StaticClass()) ? static_cast<UClass*>(Object) : nullptr;
        return Class && Class->IsChildOf(T::StaticClass()) ? Class : nullptr;
    }

    // True unless a pending request still waits for the path.
    bool IsAsyncLoadComplete(const FSoftObjectPath& Target) const;
    // Content lives for the process; kept for callers that release what they loaded.
    void Unload(const FSoftObjectPath& Target) {}
};

// The game's asset manager: the owner of the streamable manager game code reaches.
class UAssetManager : public UObject
{
public:
    GENERATED_BODY(UAssetManager, UObject)
    UAssetManager() = default;

    static UAssetManager& Get();
    static UAssetManager* GetIfInitialized() { return &Get(); }
    static bool IsInitialized() { return true; }
    static FStreamableManager& GetStreamableManager();
};

namespace ZE
{
enum class EAsyncCompletion : uint8
{
    // The program's rule: everything requested before a loading step completes in it.
    AtNextLoadingStep,
    // Requests wait until a test completes them.
    Manual,
};

struct FPendingLoad
{
    int32 RequestId = 0;
    TAsyncLoadPriority Priority = 0;
    TArray<FSoftObjectPath> Paths;
    // Paths not delivered yet.
    TArray<FSoftObjectPath> Waiting;
    FString DebugName;
};

struct FAsyncLoading
{
    // The engine loop's loading step.
    static void ProcessPending();

    static void SetCompletionMode(EAsyncCompletion Mode);
    static EAsyncCompletion GetCompletionMode();

    // Pending requests in the order they would complete.
    static TArray<FPendingLoad> GetPending();
    static int32 NumPending();
    // Each returns how many requests it completed.
    static int32 CompleteAll();
    static int32 CompleteNext();
    // Delivers Path to every request waiting for it; requests with nothing left then complete.
    static int32 CompletePath(const FSoftObjectPath& Path);
    // The path completes as null from now on, whatever its file holds.
    static void FailPath(const FSoftObjectPath& Path);
    static void ClearFailedPaths();

    // Drops every pending request without callbacks, clears failures and restores the program's mode.
    static void ResetForTests();
};
} // namespace ZE

bool IsAsyncLoading();
void FlushAsyncLoading(int32 PackageId = INDEX_NONE);
