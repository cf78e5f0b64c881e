#include "Core/MathUtility.h"

#include <array>

namespace
{
// A fixed shuffle of 0..255, built at compile time so every run and platform agrees.
constexpr std::array<uint8, 256> MakePermutation()
{
    std::array<uint8, 256> Table{};
    for (int32 i = 0; i < 256; ++i)
    {
        Table[i] = uint8(i);
    }
    uint32 State = 0x5EED1234u;
    for (int32 i = 255; i > 0; --i)
    {
        State = State * 1664525u + 1013904223u;
        const int32 j = int32((State >> 8) % uint32(i + 1));
        const uint8 Tmp = Table[i];
        Table[i] = Table[j];
        Table[j] = Tmp;
    }
    return Table;
}

constexpr std::array<uint8, 256> GPermutation = MakePermutation();

// Slope at a lattice point, one of 16 values in [-1, 1], never 0.
float Gradient(int32 Lattice)
{
    return (float(GPermutation[uint32(Lattice) & 255u] & 15) - 7.5f) / 7.5f;
}
} // namespace

float FMath::PerlinNoise1D(float Value)
{
    const float Floored = std::floor(Value);
    const int32 Lattice = int32(Floored);
    const float T = Value - Floored;
    const float Fade = T * T * T * (T * (T * 6.f - 15.f) + 10.f);
    const float N0 = Gradient(Lattice) * T;
    const float N1 = Gradient(Lattice + 1) * (T - 1.f);
    // With unit slopes the blend peaks at 0.5 mid-cell, so doubling spans [-1, 1].
    return Clamp(2.f * (N0 + (N1 - N0) * Fade), -1.f, 1.f);
}
