// Counts heap allocations made through operator new in the benchmark program, so a benchmark can
// report how many its steady state makes (the hot paths must make none).
#pragma once

#include <cstdint>

namespace ZimbleBench
{
uint64_t AllocationCount();
} // namespace ZimbleBench
