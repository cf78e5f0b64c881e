/*
 * Spreads numbered jobs over the calling thread and a set of workers. Run publishes a batch under
 * Mutex, bumps Generation to wake the workers, then takes jobs itself through the same DrainJobs
 * loop they use. NextJob hands out the indexes, JobsDone tells the caller when it may return, and
 * ActiveWorkers holds back the next batch.
 */
#include "Render/TaskPool.h"

#include <sched.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ZE
{
namespace
{
thread_local int32 CurrentThreadIndex = 0;
// A frame hands out batches back to back (set-up, then tiles): a worker that has just finished one
// waits this many pauses (some tens of microseconds) for the next before it sleeps, as waking
// costs more than the gap.
constexpr int32 WakeSpins = 2048;

void CpuRelax()
{
#if defined(__SSE2__)
    _mm_pause();
#endif
}

int32 UsableCores()
{
    cpu_set_t Set;
    CPU_ZERO(&Set);
    if (sched_getaffinity(0, sizeof(Set), &Set) == 0)
    {
        return CPU_COUNT(&Set) > 0 ? CPU_COUNT(&Set) : 1;
    }
    const unsigned Cores = std::thread::hardware_concurrency();
    return Cores > 0 ? int32(Cores) : 1;
}
} // namespace

FTaskPool& FTaskPool::Get()
{
    static FTaskPool Pool;
    return Pool;
}

int32 FTaskPool::GetCurrentThreadIndex()
{
    return CurrentThreadIndex;
}

FTaskPool::FTaskPool()
{
    SetThreadCount(0);
}

FTaskPool::~FTaskPool()
{
    StopWorkers();
}

void FTaskPool::SetThreadCount(int32 Count)
{
    const int32 Wanted = Count > 0 ? Count : UsableCores();
    if (Wanted == ThreadCount)
    {
        return;
    }
    // Workers are joined before the count changes; the next Run that needs them finds the list
    // empty and starts the new number.
    StopWorkers();
    ThreadCount = Wanted;
}

void FTaskPool::StartWorkers()
{
    bStopping = false;
    // Indexes start at 1 because the calling thread takes jobs too and counts as thread 0.
    for (int32 Index = 1; Index < ThreadCount; ++Index)
    {
        Workers.emplace_back([this, Index] { WorkerLoop(Index); });
    }
}

void FTaskPool::StopWorkers()
{
    {
        // Setting the flag under the lock keeps a worker from testing it, missing the notify and
        // then sleeping for good.
        std::lock_guard<std::mutex> Lock(Mutex);
        bStopping = true;
    }
    WorkReady.notify_all();
    for (std::thread& Worker : Workers)
    {
        Worker.join();
    }
    Workers.clear();
}

void FTaskPool::Run(int32 Count, FCall Call, void* Context)
{
    if (Count <= 0)
    {
        return;
    }
    if (ThreadCount <= 1 || Count == 1)
    {
        for (int32 Index = 0; Index < Count; ++Index)
        {
            Call(Context, Index);
        }
        return;
    }
    if (Workers.empty())
    {
        StartWorkers();
    }
    {
        std::unique_lock<std::mutex> Lock(Mutex);
        // A straggler of the last batch may still be reaching for a job: let it leave first.
        WorkDone.wait(Lock, [this] { return ActiveWorkers == 0; });
        BatchCall = Call;
        BatchContext = Context;
        BatchCount = Count;
        NextJob.store(0);
        JobsDone.store(0);
        ++Generation;
        PublishedGeneration.store(Generation, std::memory_order_release);
    }
    WorkReady.notify_all();
    DrainJobs(Call, Context, Count);
    std::unique_lock<std::mutex> Lock(Mutex);
    WorkDone.wait(Lock, [this, Count] { return JobsDone.load() == Count; });
}

void FTaskPool::DrainJobs(FCall Call, void* Context, int32 Count)
{
    // Each fetch_add claims one index for one thread; NextJob runs past Count as the threads find
    // nothing left.
    for (int32 Index = NextJob.fetch_add(1); Index < Count; Index = NextJob.fetch_add(1))
    {
        Call(Context, Index);
        if (JobsDone.fetch_add(1) + 1 == Count)
        {
            // Taking the lock keeps this notify from falling between the caller's test of JobsDone
            // and its sleep.
            std::lock_guard<std::mutex> Lock(Mutex);
            WorkDone.notify_all();
        }
    }
}

void FTaskPool::WorkerLoop(int32 Index)
{
    CurrentThreadIndex = Index;
    // A worker started after earlier batches may wake at once for the old generation; NextJob is
    // already past that batch's count, so it runs nothing.
    uint64 Seen = 0;
    for (;;)
    {
        FCall Call = nullptr;
        void* Context = nullptr;
        int32 Count = 0;
        for (int32 Spin = 0; Spin < WakeSpins && PublishedGeneration.load(std::memory_order_acquire) == Seen; ++Spin)
        {
            CpuRelax();
        }
        {
            std::unique_lock<std::mutex> Lock(Mutex);
            WorkReady.wait(Lock, [&] { return bStopping || Generation != Seen; });
            if (bStopping)
            {
                return;
            }
            Seen = Generation;
            Call = BatchCall;
            Context = BatchContext;
            Count = BatchCount;
            ++ActiveWorkers;
        }
        DrainJobs(Call, Context, Count);
        {
            std::lock_guard<std::mutex> Lock(Mutex);
            --ActiveWorkers;
        }
        // Run also waits on WorkDone for ActiveWorkers to reach zero before it overwrites the
        // batch fields.
        WorkDone.notify_all();
    }
}
} // namespace ZE
