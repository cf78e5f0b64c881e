// Worker threads the software renderer shares a frame out to (setting up triangles, drawing
// tiles). Nothing starts until a frame is drawn on more than one thread, so headless ticking
// never has them; once started they sleep between frames. ParallelFor allocates nothing.
#pragma once

#include "Core/CoreTypes.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace ZE
{
class FTaskPool
{
public:
    static FTaskPool& Get();
    ~FTaskPool();

    // Threads a ParallelFor uses, the calling one included; 0 is one a core the process may run on.
    void SetThreadCount(int32 Count);
    int32 GetThreadCount() const { return ThreadCount; }
    // Which of the pool's threads runs the caller: 0 outside a worker, else 1 to the thread count less one.
    // Jobs use it to own a scratch buffer a thread.
    static int32 GetCurrentThreadIndex();

    // Calls Job(Index) for every Index in [0, Count), spread over the threads, and returns once
    // all have run. Jobs must not call ParallelFor.
    template <class FJob> void ParallelFor(int32 Count, FJob&& Job)
    {
        Run(
            Count, [](void* Context, int32 Index) { (*static_cast<FJob*>(Context))(Index); }, &Job);
    }

private:
    using FCall = void (*)(void* Context, int32 Index);

    FTaskPool();
    void Run(int32 Count, FCall Call, void* Context);
    void StartWorkers();
    void StopWorkers();
    void WorkerLoop(int32 Index);
    // Takes jobs of the batch until none are left.
    void DrainJobs(FCall Call, void* Context, int32 Count);

    int32 ThreadCount = 1;
    std::vector<std::thread> Workers;
    std::mutex Mutex;
    std::condition_variable WorkReady;
    std::condition_variable WorkDone;
    uint64 Generation = 0;
    // Generation, readable without the lock by a worker that has just finished a batch.
    std::atomic<uint64> PublishedGeneration{0};
    bool bStopping = false;
    // The batch in flight.
    FCall BatchCall = nullptr;
    void* BatchContext = nullptr;
    int32 BatchCount = 0;
    std::atomic<int32> NextJob{0};
    std::atomic<int32> JobsDone{0};
    // Workers between taking a batch and giving it up. A batch is done once its jobs are: the
    // caller never waits for a worker that has not woken, only a new batch waits for stragglers
    // to leave the old one.
    int32 ActiveWorkers = 0;
};
} // namespace ZE
