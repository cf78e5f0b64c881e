// FRandomStream: a seeded generator that each system owns, so its draws repeat from the same
// seed whatever else consumes random numbers. Bit for bit the engine's stream.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/MathUtility.h"
#include "Core/Vector.h"

#include <bit>

struct FRandomStream
{
    FRandomStream() = default;
    FRandomStream(int32 InSeed) { Initialize(InSeed); }

    void Initialize(int32 InSeed)
    {
        InitialSeed = InSeed;
        Seed = uint32(InSeed);
    }
    // Back to the initial seed, so the same draws come again.
    void Reset() const { Seed = uint32(InitialSeed); }
    int32 GetInitialSeed() const { return InitialSeed; }
    int32 GetCurrentSeed() const { return int32(Seed); }
    // Seeds from the global 15-bit generator.
    void GenerateNewSeed() { Initialize(FMath::Rand()); }

    // [0, 1): the mantissa comes from the top 23 bits of the new state.
    float GetFraction() const
    {
        MutateSeed();
        return std::bit_cast<float>(0x3F800000u | (Seed >> 9)) - 1.0f;
    }
    float FRand() const { return GetFraction(); }
    uint32 GetUnsignedInt() const
    {
        MutateSeed();
        return Seed;
    }

    // 0..A-1 (0 when A <= 0).
    int32 RandHelper(int32 A) const { return A > 0 ? FMath::TruncToInt(GetFraction() * float(A)) : 0; }
    // Min..Max inclusive; Min when Max < Min.
    int32 RandRange(int32 Min, int32 Max) const
    {
        const int32 Range = int32(uint32(Max) - uint32(Min) + 1u);
        return Min + RandHelper(Range);
    }
    float FRandRange(float InMin, float InMax) const { return InMin + (InMax - InMin) * FRand(); }
    double FRandRange(double InMin, double InMax) const { return InMin + (InMax - InMin) * FRand(); }
    template <typename TA, typename TB>
    requires ZE::MathDetail::bMixedArithmetic<TA, TB> ZE::MathDetail::TFloatResult<TA, TB> FRandRange(TA InMin, TB InMax)
    const
    {
        using R = ZE::MathDetail::TFloatResult<TA, TB>;
        return FRandRange(R(InMin), R(InMax));
    }

    // Uniform direction on the unit sphere.
    FVector GetUnitVector() const
    {
        FVector Result;
        double L;
        do
        {
            Result.X = GetFraction() * 2.f - 1.f;
            Result.Y = GetFraction() * 2.f - 1.f;
            Result.Z = GetFraction() * 2.f - 1.f;
            L = Result.SizeSquared();
        } while (L > 1.0 || L < UE_KINDA_SMALL_NUMBER);
        return Result.GetUnsafeNormal();
    }
    FVector VRand() const { return GetUnitVector(); }

private:
    void MutateSeed() const { Seed = (Seed * 196314165u) + 907633515u; }

    int32 InitialSeed = 0;
    // Draws are const, as in the engine, so the state is mutable.
    mutable uint32 Seed = 0;
};
