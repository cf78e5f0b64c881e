/*
 * Drives asynchronous asset loading from request to completion callback against three small mesh
 * files that the fixture writes. Requests go through the streamable manager, which queues them;
 * the test then moves the queue on with ProcessPending, one of the Complete calls or a flush.
 * Recorded callbacks push an integer payload into one vector on the fixture, so a single
 * comparison checks both which requests finished and in what order. Tests that finish requests
 * selectively must switch to manual completion first, because ProcessPending would otherwise
 * complete what is queued.
 */
#include "Core/Logging.h"
#include "Engine/Content/ContentTestTypes.h"

#include <string>
#include <vector>

namespace
{
// Converts to UTF-8 so gtest can compare and print the value as a std::string.
std::string U(const FString& S)
{
    return ZE::ToUtf8(S);
}

constexpr std::string_view MeshJson = R"({"class": "ContentTestMesh"})";

// Writes three meshes and records completions in order.
class StreamableManager : public Content
{
protected:
    void SetUp() override
    {
        Content::SetUp();
        for (const char* Name : {"SM_A", "SM_B", "SM_C"})
        {
            Write(std::string("Meshes/") + Name + ".json", MeshJson);
        }
    }

    // Tag is bound when the delegate is created and comes back as the lambda's Payload, which
    // identifies the request. The lambda captures the fixture, so it must not run after the
    // fixture is gone.
    FStreamableDelegate Record(int32 Tag)
    {
        return FStreamableDelegate::CreateLambda([this](int32 Payload) { Completed.push_back(Payload); }, Tag);
    }

    static FStreamableManager& Streamable() { return UAssetManager::GetStreamableManager(); }

    // Payloads in the order their callbacks ran.
    std::vector<int32> Completed;
};

const FSoftObjectPath PathA(TEXT("/Game/Meshes/SM_A.SM_A"));
const FSoftObjectPath PathB(TEXT("/Game/Meshes/SM_B.SM_B"));
const FSoftObjectPath PathC(TEXT("/Game/Meshes/SM_C.SM_C"));
} // namespace

TEST_F(StreamableManager, ARequestCompletesAtTheNextLoadingStepNeverInsideTheCall)
{
    TSharedPtr<FStreamableHandle> Handle = UAssetManager::Get().GetStreamableManager().RequestAsyncLoad(PathA, Record(7));
    ASSERT_TRUE(Handle.IsValid());
    // Up to ProcessPending the request is only queued: no callback has run and the handle reports
    // nothing loaded.
    EXPECT_FALSE(Handle->HasLoadCompleted());
    EXPECT_TRUE(IsAsyncLoading());
    EXPECT_FALSE(Streamable().IsAsyncLoadComplete(PathA));
    EXPECT_TRUE(Completed.empty());

    ZE::FAsyncLoading::ProcessPending();
    EXPECT_EQ(Completed, std::vector<int32>{7}) << "the delegate runs with its payload";
    EXPECT_TRUE(Handle->HasLoadCompleted());
    EXPECT_FALSE(IsAsyncLoading());
    ASSERT_NE(Handle->GetLoadedAsset<UContentTestMesh>(), nullptr);
    EXPECT_EQ(U(Handle->GetLoadedAsset()->GetPathName()), std::string("/Game/Meshes/SM_A.SM_A"));
}

TEST_F(StreamableManager, AnAlreadyLoadedAssetStillWaitsForTheLoadingStep)
{
    // Loads the mesh up front, so the later request has nothing left to read. Its completion is
    // still deferred, and callers see the same order of events for a cold and a warm asset.
    ASSERT_NE(LoadObject<UContentTestMesh>(nullptr, TEXT("/Game/Meshes/SM_A")), nullptr);
    TSharedPtr<FStreamableHandle> Handle = Streamable().RequestAsyncLoad(PathA, Record(1));
    EXPECT_FALSE(Handle->HasLoadCompleted());
    ZE::FAsyncLoading::ProcessPending();
    EXPECT_TRUE(Handle->HasLoadCompleted());
}

TEST_F(StreamableManager, RequestsCompleteInPriorityThenRequestOrder)
{
    ZE::FAsyncLoading::SetCompletionMode(ZE::EAsyncCompletion::Manual);
    // The last argument is the priority and a higher one goes first. Tags 2 and 4 have priority
    // 10, tags 1 and 3 have 0, and ties fall back to request order, which gives 2, 4, 1, 3.
    Streamable().RequestAsyncLoad(PathA, Record(1), 0);
    Streamable().RequestAsyncLoad(PathB, Record(2), 10);
    Streamable().RequestAsyncLoad(PathC, Record(3), 0);
    Streamable().RequestAsyncLoad(PathA, Record(4), 10);

    ZE::FAsyncLoading::ProcessPending();
    EXPECT_TRUE(Completed.empty()) << "under manual completion the loading step leaves requests alone";
    TArray<ZE::FPendingLoad> Pending = ZE::FAsyncLoading::GetPending();
    ASSERT_EQ(Pending.Num(), 4);
    EXPECT_EQ(Pending[0].Priority, 10);
    EXPECT_EQ(Pending[0].Paths[0], PathB);

    EXPECT_EQ(ZE::FAsyncLoading::CompleteNext(), 1);
    EXPECT_EQ(Completed, std::vector<int32>{2});
    EXPECT_EQ(ZE::FAsyncLoading::CompleteAll(), 3);
    EXPECT_EQ(Completed, (std::vector<int32>{2, 4, 1, 3}));
}

TEST_F(StreamableManager, FailedAssetsCompleteAsNull)
{
    ZE::FAsyncLoading::SetCompletionMode(ZE::EAsyncCompletion::Manual);
    ZE::FAsyncLoading::FailPath(PathB);
    TArray<FSoftObjectPath> Paths;
    // One path per outcome: PathA loads, PathB is forced to fail, and the third has no file behind
    // it.
    Paths.Add(PathA);
    Paths.Add(PathB);
    Paths.Add(FSoftObjectPath(TEXT("/Game/Meshes/SM_Missing")));
    TSharedPtr<FStreamableHandle> Handle = Streamable().RequestAsyncLoad(Paths, Record(1));

    // Capturing starts before completion because that is when the missing file warns. The forced
    // failure adds no warning, hence a count of one.
    ZE::FLogCapture Log(true);
    ZE::FAsyncLoading::CompleteAll();
    EXPECT_EQ(Completed, std::vector<int32>{1});
    // Results keep one slot per requested path, nulls included, while GetLoadedAssets leaves the
    // nulls out and returns just PathA's mesh.
    ASSERT_EQ(Handle->ZE_GetResults().Num(), 3);
    EXPECT_NE(Handle->ZE_GetResults()[0], nullptr);
    EXPECT_EQ(Handle->ZE_GetResults()[1], nullptr) << "a failed path completes as null though its file is fine";
    EXPECT_EQ(Handle->ZE_GetResults()[2], nullptr);
    TArray<UObject*> Loaded;
    Handle->GetLoadedAssets(Loaded);
    EXPECT_EQ(Loaded.Num(), 1);
    EXPECT_EQ(Log.Count(ELogVerbosity::Warning), 1) << "the missing file warns once";
}

TEST_F(StreamableManager, CancelDropsTheCallback)
{
    TSharedPtr<FStreamableHandle> Handle = Streamable().RequestAsyncLoad(PathA, Record(1));
    // A second request shows that cancelling affects its own handle and not the rest of the queue.
    Streamable().RequestAsyncLoad(PathB, Record(2));
    Handle->CancelHandle();
    EXPECT_TRUE(Handle->WasCanceled());
    ZE::FAsyncLoading::ProcessPending();
    EXPECT_EQ(Completed, std::vector<int32>{2});
    EXPECT_FALSE(Handle->HasLoadCompleted());
    // A cancelled handle never completes, so it refuses a new delegate instead of holding one that
    // would not run.
    EXPECT_FALSE(Handle->BindCompleteDelegate(Record(3)));
}

TEST_F(StreamableManager, CompletingAPathFinishesOnlyRequestsWithNothingElseToWaitFor)
{
    ZE::FAsyncLoading::SetCompletionMode(ZE::EAsyncCompletion::Manual);
    TArray<FSoftObjectPath> Both;
    Both.Add(PathA);
    Both.Add(PathB);
    TSharedPtr<FStreamableHandle> Pair = Streamable().RequestAsyncLoad(Both, Record(1));
    TSharedPtr<FStreamableHandle> Single = Streamable().RequestAsyncLoad(PathA, Record(2));

    // CompletePath returns how many requests it finished. PathA satisfies Single, but Pair still
    // waits for PathB and so only moves to a loaded count of 1.
    EXPECT_EQ(ZE::FAsyncLoading::CompletePath(PathA), 1);
    EXPECT_EQ(Completed, std::vector<int32>{2});
    EXPECT_FALSE(Pair->HasLoadCompleted());
    EXPECT_EQ(Pair->GetLoadedCount(), 1);
    EXPECT_EQ(ZE::FAsyncLoading::GetPending()[0].Waiting, TArray<FSoftObjectPath>{PathB});
    EXPECT_EQ(ZE::FAsyncLoading::CompletePath(PathB), 1);
    EXPECT_EQ(Completed, (std::vector<int32>{2, 1}));
}

TEST_F(StreamableManager, RequestsMadeByACallbackWaitForTheNextStep)
{
    bool bInnerDone = false;
    // The inner request is queued while the first step is still running callbacks. It waits for
    // the second step, so a callback that keeps requesting cannot hold one step open forever.
    Streamable().RequestAsyncLoad(
        PathA, FStreamableDelegate::CreateLambda(
                   [this, &bInnerDone]()
                   { Streamable().RequestAsyncLoad(PathB, FStreamableDelegate::CreateLambda([&bInnerDone]() { bInnerDone = true; })); }));
    ZE::FAsyncLoading::ProcessPending();
    EXPECT_FALSE(bInnerDone);
    EXPECT_TRUE(IsAsyncLoading());
    ZE::FAsyncLoading::ProcessPending();
    EXPECT_TRUE(bInnerDone);
}

TEST_F(StreamableManager, SynchronousLoadsAndFlushFinishAtOnce)
{
    TSharedPtr<FStreamableHandle> Sync = Streamable().RequestSyncLoad(PathA);
    EXPECT_TRUE(Sync->HasLoadCompleted());
    EXPECT_NE(Sync->GetLoadedAsset(), nullptr);
    // Both calls must return the same object, although only one of the paths spells out the object
    // name after the dot.
    EXPECT_EQ(Streamable().LoadSynchronous(TSoftObjectPtr<UContentTestMesh>(PathB)),
              LoadObject<UContentTestMesh>(nullptr, TEXT("/Game/Meshes/SM_B")));

    // Manual mode holds back ProcessPending but not FlushAsyncLoading, which finishes the request
    // before it returns.
    ZE::FAsyncLoading::SetCompletionMode(ZE::EAsyncCompletion::Manual);
    bool bDone = false;
    Streamable().RequestAsyncLoad(PathC, [&bDone]() { bDone = true; });
    FlushAsyncLoading();
    EXPECT_TRUE(bDone);
    EXPECT_FALSE(IsAsyncLoading());
}
