/*
 * Replaces the global allocation operators so that a program-wide atomic counter sees the heap
 * traffic made through them. The plain and the aligned forms of new both go through one helper
 * that counts the request, obtains the memory and throws on failure. The deletes hand the memory
 * to free, which accepts blocks from malloc and aligned_alloc alike. Callers read the count before
 * and after a stretch of code and subtract.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<uint64_t> GAllocations{0};

void* Allocate(std::size_t Size, std::size_t Alignment)
{
    GAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc may answer a zero size with null, which would be taken below for a failure and throw.
    if (Size == 0)
    {
        Size = 1;
    }
    // aligned_alloc gets a size rounded up to a multiple of the alignment: 100 bytes at 64 become
    // 163 / 64 * 64 = 128. Plain new passes 0 and so takes the malloc branch.
    void* Memory = Alignment > alignof(std::max_align_t) ? std::aligned_alloc(Alignment, (Size + Alignment - 1) / Alignment * Alignment)
                                                         : std::malloc(Size);
    if (!Memory)
    {
        throw std::bad_alloc();
    }
    return Memory;
}
} // namespace

uint64_t ZimbleBench::AllocationCount()
{
    return GAllocations.load(std::memory_order_relaxed);
}

void* operator new(std::size_t Size)
{
    return Allocate(Size, 0);
}
void* operator new[](std::size_t Size)
{
    return Allocate(Size, 0);
}
void* operator new(std::size_t Size, std::align_val_t Alignment)
{
    return Allocate(Size, std::size_t(Alignment));
}
void* operator new[](std::size_t Size, std::align_val_t Alignment)
{
    return Allocate(Size, std::size_t(Alignment));
}
void operator delete(void* Memory) noexcept
{
    std::free(Memory);
}
void operator delete[](void* Memory) noexcept
{
    std::free(Memory);
}
void operator delete(void* Memory, std::size_t) noexcept
{
    std::free(Memory);
}
void operator delete[](void* Memory, std::size_t) noexcept
{
    std::free(Memory);
}
void operator delete(void* Memory, std::align_val_t) noexcept
{
    std::free(Memory);
}
void operator delete[](void* Memory, std::align_val_t) noexcept
{
    std::free(Memory);
}
void operator delete(void* Memory, std::size_t, std::align_val_t) noexcept
{
    std::free(Memory);
}
void operator delete[](void* Memory, std::size_t, std::align_val_t) noexcept
{
    std::free(Memory);
}
