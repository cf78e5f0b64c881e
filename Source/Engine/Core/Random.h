// The 15-bit generator behind FMath::Rand and its helpers (FRand, RandRange, VRand, ...):
// the game's "C library" random source, seeded once at start-up and replayable from the seed.
// Tests reseed it or feed exact values through the hooks below. Not thread-safe, like rand().
#pragma once

#include "Core/CoreTypes.h"
#include "Core/MathUtility.h"

#include <initializer_list>
#include <vector>

namespace ZE
{
struct FRandomHooks
{
    // Same as FMath::RandInit, for tests that think in terms of the raw state.
    static void Reseed(uint32 Seed);
    static uint32 GetState();
};

// While alive, the next FMath::Rand() calls return exactly these values (each 0..32767), in
// order, without advancing the generator; once they run out the generator takes over again.
// Nested scopes feed the innermost first.
class FScopedRandomSequence
{
public:
    FScopedRandomSequence(std::initializer_list<int32> InValues);
    explicit FScopedRandomSequence(std::vector<int32> InValues);
    ~FScopedRandomSequence();

    FScopedRandomSequence(const FScopedRandomSequence&) = delete;
    FScopedRandomSequence& operator=(const FScopedRandomSequence&) = delete;

    int32 NumRemaining() const { return int32(Values.size() - Next); }

private:
    friend struct ::FMath;
    std::vector<int32> Values;
    size_t Next = 0;
};
} // namespace ZE
