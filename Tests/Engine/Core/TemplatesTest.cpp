/*
 * Exercises small core value helpers: bit flags on a scoped enum, swap and exchange, type hashes,
 * pairs and tuples, and optionals. Each test builds its own local values, so no test relies on
 * another or on the order they run in. The tuple test also leans on the hash helpers, because it
 * compares the hash of a tuple with that of a pair.
 */
#include "Core/Templates.h"
#include "Core/Optional.h"
#include "Core/Tuple.h"
#include "Core/TypeHash.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
enum class EFlags : uint8
{
    None = 0,
    A = 1 << 0,
    B = 1 << 1,
    C = 1 << 2,
};
ENUM_CLASS_FLAGS(EFlags)
} // namespace

TEST(EnumFlags, CombineAndTest)
{
    EFlags Flags = EFlags::A | EFlags::C;
    EXPECT_TRUE(EnumHasAnyFlags(Flags, EFlags::A | EFlags::B));
    EXPECT_FALSE(EnumHasAllFlags(Flags, EFlags::A | EFlags::B));
    EXPECT_TRUE(EnumHasAllFlags(Flags, EFlags::A | EFlags::C));
    // Flags is A | C, or 5, at this point; clearing bit 0 leaves 4, which is C alone.
    Flags &= ~EFlags::A;
    EXPECT_EQ(Flags, EFlags::C);
    EXPECT_TRUE(!(Flags & EFlags::B));
    EnumAddFlags(Flags, EFlags::B);
    EnumRemoveFlags(Flags, EFlags::C);
    EXPECT_EQ(Flags, EFlags::B);
}

TEST(Templates, SwapAndExchange)
{
    std::string A = "a";
    std::string B = "b";
    Swap(A, B);
    EXPECT_EQ(A + B, "ba");
    EXPECT_EQ(Exchange(A, "c"), "b");
    EXPECT_EQ(A, "c");
}

TEST(TypeHash, EqualValuesHashEqual)
{
    // Positive and negative zero compare equal but differ in the sign bit, so hashing the raw bits
    // would break the rule that equal values hash alike.
    EXPECT_EQ(GetTypeHash(0.0f), GetTypeHash(-0.0f));
    EXPECT_EQ(GetTypeHash(0.0), GetTypeHash(-0.0));
    EXPECT_EQ(GetTypeHash(int64(5)), GetTypeHash(int64(5)));
    EXPECT_NE(GetTypeHash(int64(1)), GetTypeHash(int64(1) << 32)) << "the high half must count";
    EXPECT_NE(HashCombine(1, 2), HashCombine(2, 1));
}

TEST(TTuple, PairsAndTuplesHoldValues)
{
    TPair<std::string, int32> Pair("hp", 3);
    // The binding is a reference, so the write to Value below lands in Pair itself.
    auto& [Key, Value] = Pair;
    Value = 4;
    EXPECT_EQ(Key, "hp");
    EXPECT_EQ(Pair.Value, 4);
    EXPECT_EQ(Pair.Get<1>(), 4);

    TPair<int32, float> Defaulted;
    EXPECT_EQ(Defaulted.Key, 0);
    EXPECT_EQ(Defaulted.Value, 0.0f);

    auto Tuple = MakeTuple(1, std::string("two"), 3.0);
    EXPECT_EQ(Tuple.Get<1>(), "two");
    EXPECT_EQ(Get<2>(Tuple), 3.0);
    // The extra argument goes ahead of the tuple's elements: 10 + 1 + 3 (the length of "two") + 3
    // makes 17.
    EXPECT_EQ(
        Tuple.ApplyAfter([](int32 First, int32 A, const std::string& B, double C) { return First + A + int32(B.size()) + int32(C); }, 10),
        17);
    EXPECT_TRUE(MakeTuple(1, 2) == MakeTuple(1, 2));
    EXPECT_TRUE(MakeTuple(1, 2) < MakeTuple(1, 3));
    EXPECT_EQ(GetTypeHash(MakeTuple(1, 2)), GetTypeHash(TPair<int32, int32>(1, 2)));
}

TEST(TOptional, SetUnsetAndDefaults)
{
    TOptional<int32> Value;
    EXPECT_FALSE(Value.IsSet());
    EXPECT_EQ(Value.Get(7), 7);
    EXPECT_EQ(Value.GetPtrOrNull(), nullptr);
    // The death statement runs in a child process, so the failed check does not end this one.
    EXPECT_DEATH((void)Value.GetValue(), "check failed");

    Value = 3;
    EXPECT_TRUE(Value);
    EXPECT_EQ(*Value, 3);
    EXPECT_EQ(Value.Get(7), 3);
    EXPECT_TRUE(Value == TOptional<int32>(3));
    EXPECT_FALSE(Value == TOptional<int32>());

    Value = NullOpt;
    EXPECT_FALSE(Value.IsSet());
    EXPECT_TRUE(Value == TOptional<int32>());
    EXPECT_EQ(Value.Emplace(9), 9);
}
