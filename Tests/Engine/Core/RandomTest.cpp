/*
 * Checks two random sources: the FMath functions, which share one process-wide generator, and
 * FRandomStream, which keeps its state in the object. FScopedRandomSequence feeds chosen raw
 * values to FMath so that range ends can be tested exactly, and draws return to the generator once
 * those values run out. The MathRandom fixture reseeds before and after each test, because shared
 * state would otherwise make results depend on test order.
 */
#include "Core/Random.h"
#include "Core/MathUtility.h"
#include "Core/RandomStream.h"
#include "Core/Vector.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Each test starts from the state an unseeded program has.
class MathRandom : public ::testing::Test
{
protected:
    void SetUp() override { ZE::FRandomHooks::Reseed(1); }
    void TearDown() override { ZE::FRandomHooks::Reseed(1); }
};
} // namespace

TEST_F(MathRandom, FirstValuesFromSeedOneMatchTheCLibraryGenerator)
{
    // Later checks also rely on this start: 41 and 18467 serve there to show how many real draws
    // have been made.
    const int32 Expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (const int32 Value : Expected)
    {
        EXPECT_EQ(FMath::Rand(), Value);
    }
}

TEST_F(MathRandom, ReseedingReplaysTheSequence)
{
    FMath::RandInit(12345);
    std::vector<int32> First;
    for (int32 i = 0; i < 100; ++i)
    {
        const int32 Value = FMath::Rand();
        ASSERT_GE(Value, 0);
        ASSERT_LE(Value, 32767);
        First.push_back(Value);
    }
    // RandInit and the hook must agree, since the sequence was recorded after one and is replayed
    // after the other.
    ZE::FRandomHooks::Reseed(12345);
    for (const int32 Value : First)
    {
        ASSERT_EQ(FMath::Rand(), Value);
    }
}

TEST_F(MathRandom, FRandReachesOneAtTheTopValue)
{
    // The raw value is divided by 32767, so 1.0 can really occur and code scaling FRand to an
    // index has to allow for it.
    ZE::FScopedRandomSequence Sequence({32767, 0, 16384});
    EXPECT_EQ(FMath::FRand(), 1.0f);
    EXPECT_EQ(FMath::FRand(), 0.0f);
    EXPECT_FLOAT_EQ(FMath::FRand(), 16384.f / 32767.f);
}

TEST_F(MathRandom, RandHelperAndRandRangeStayInRangeAtTheExtremes)
{
    // Both ends are included. Fed 32767, the range 0..9 must give 9 and not 10. Fed 16384, the
    // eleven values of -5..5 give 16384 / 32767 * 11, about 5.5, cut to 5, so the result is 0. A
    // reversed range such as 10..3 gives its first argument.
    const struct
    {
        int32 Fed, Min, Max, Out;
    } Cases[] = {
        {32767, 0, 9, 9},  {0, 0, 9, 0},       {32767, 5, 5, 5}, {0, -5, 5, -5},   {16384, -5, 5, 0},
        {32767, -5, 5, 5}, {32767, 10, 3, 10}, {0, 10, 3, 10},   {32767, 0, 1, 1}, {16383, 0, 1, 0},
    };
    for (const auto& C : Cases)
    {
        ZE::FScopedRandomSequence Sequence({C.Fed});
        EXPECT_EQ(FMath::RandRange(C.Min, C.Max), C.Out) << "fed " << C.Fed << " range " << C.Min << ".." << C.Max;
    }
    {
        ZE::FScopedRandomSequence Sequence({32767, 32767});
        EXPECT_EQ(FMath::RandHelper(1), 0);
        EXPECT_EQ(FMath::RandHelper(100), 99);
    }
    {
        // The span is wider than 32 bits, yet a single top draw must still reach its upper end.
        ZE::FScopedRandomSequence Sequence({32767});
        EXPECT_EQ(FMath::RandRange(int64(0), int64(5000000000)), int64(5000000000));
    }
    // An empty range draws nothing.
    ZE::FScopedRandomSequence Sequence({123});
    EXPECT_EQ(FMath::RandHelper(0), 0);
    EXPECT_EQ(FMath::RandHelper(-4), 0);
    EXPECT_EQ(Sequence.NumRemaining(), 1);
}

TEST_F(MathRandom, FloatRangesAndBools)
{
    {
        // Each call uses up one fed value, so top and bottom alternate. The mixed float, double
        // and integer arguments check that those calls resolve too.
        ZE::FScopedRandomSequence Sequence({32767, 0, 32767, 0});
        EXPECT_EQ(FMath::FRandRange(2.f, 4.f), 4.f);
        EXPECT_EQ(FMath::RandRange(2.0, 4.0), 2.0);
        EXPECT_EQ(FMath::FRandRange(-1.f, 1.0), 1.0);
        EXPECT_EQ(FMath::FRandRange(3, 7.f), 3.f);
    }
    // The switch lies at half of 32768: 16383 is still false and 16384 is true.
    ZE::FScopedRandomSequence Sequence({0, 32767, 16383, 16384});
    EXPECT_FALSE(FMath::RandBool());
    EXPECT_TRUE(FMath::RandBool());
    EXPECT_FALSE(FMath::RandBool());
    EXPECT_TRUE(FMath::RandBool());
}

TEST_F(MathRandom, FedValuesDoNotAdvanceTheGenerator)
{
    {
        ZE::FScopedRandomSequence Outer({7, 8});
        EXPECT_EQ(FMath::Rand(), 7);
        {
            // The inner scope is read first. When its 100 is used up the next draw takes the outer
            // 8, and with both empty the generator gives 41, its very first value.
            ZE::FScopedRandomSequence Inner({100});
            EXPECT_EQ(FMath::Rand(), 100);
            EXPECT_EQ(FMath::Rand(), 8);
        }
        EXPECT_EQ(FMath::Rand(), 41);
        EXPECT_EQ(Outer.NumRemaining(), 0);
    }
    {
        // Values left unread when the scope ends are dropped.
        ZE::FScopedRandomSequence Unused({5, 6});
    }
    // 18467 is the generator's second value, so the 41 above was the one real draw so far.
    EXPECT_EQ(FMath::Rand(), 18467);
}

TEST_F(MathRandom, VRandGivesUnitDirections)
{
    // The mean of 2000 random unit vectors has a length near 1 / sqrt(2000), about 0.02, so the
    // limit of 0.1 leaves ample room.
    FVector Sum = FVector::ZeroVector;
    for (int32 i = 0; i < 2000; ++i)
    {
        const FVector V = FMath::VRand();
        ASSERT_NEAR(V.Size(), 1.0, 1e-6);
        Sum += V;
    }
    // Uniform directions average out near the origin.
    EXPECT_LT((Sum / 2000.0).Size(), 0.1);
}

TEST(RandomStream, MatchesTheReferenceBitsForKnownSeeds)
{
    // Each fraction is about its state divided by 2 to the 32nd: 907633515 gives 0.2113.
    const struct
    {
        int32 Seed;
        uint32 States[2];
        float Fractions[2];
    } Cases[] = {
        {0, {907633515u, 2641306770u}, {0.2113248109817505f, 0.6149771213531494f}},
        {12345, {2044445496u, 2842275331u}, {0.4760094881057739f, 0.6617687940597534f}},
    };
    for (const auto& C : Cases)
    {
        FRandomStream Stream(C.Seed);
        for (int32 i = 0; i < 2; ++i)
        {
            // The draw comes first because it advances the seed that the next line reads.
            EXPECT_EQ(Stream.GetFraction(), C.Fractions[i]) << C.Seed << " draw " << i;
            EXPECT_EQ(uint32(Stream.GetCurrentSeed()), C.States[i]);
        }
    }
}

TEST(RandomStream, SameSeedSameDrawsAndResetReplays)
{
    FRandomStream A(777), B;
    B.Initialize(777);
    std::vector<float> Draws;
    for (int32 i = 0; i < 500; ++i)
    {
        const float F = A.FRand();
        ASSERT_GE(F, 0.f);
        ASSERT_LT(F, 1.f);
        ASSERT_EQ(B.FRand(), F);
        Draws.push_back(F);
    }
    A.Reset();
    for (const float F : Draws)
    {
        ASSERT_EQ(A.GetFraction(), F);
    }
    EXPECT_EQ(A.GetInitialSeed(), 777);
}

TEST(RandomStream, RangesUseTheFraction)
{
    // Two streams with one seed stay in step only while each branch below takes exactly one draw,
    // matching the single one from Probe.
    FRandomStream Probe(42), Stream(42);
    for (int32 i = 0; i < 200; ++i)
    {
        const float Fraction = Probe.GetFraction();
        switch (i % 3)
        {
        case 0:
            ASSERT_EQ(Stream.FRandRange(-2.f, 6.f), -2.f + 8.f * Fraction);
            break;
        case 1:
            // 3..8 holds six values, and a fraction below 1 keeps the result at 8 or less.
            ASSERT_EQ(Stream.RandRange(3, 8), 3 + int32(Fraction * 6.f));
            break;
        default:
            ASSERT_EQ(Stream.RandHelper(10), int32(Fraction * 10.f));
            break;
        }
    }
    // An empty or reversed range draws nothing and gives its lower end.
    const int32 Before = Stream.GetCurrentSeed();
    EXPECT_EQ(Stream.RandRange(5, 2), 5);
    EXPECT_EQ(Stream.GetCurrentSeed(), Before);
    EXPECT_NEAR(Stream.VRand().Size(), 1.0, 1e-9);
}
