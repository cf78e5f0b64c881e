/*
 * Tests three callable wrappers: TFunction, which can be copied, TUniqueFunction, which takes
 * move-only captures, and TFunctionRef, which only refers to a callable that lives elsewhere.
 * Calling an empty owning wrapper must end the process.
 */
#include "Core/Function.h"
#include "Core/UniquePtr.h"

#include <gtest/gtest.h>

namespace
{
int32 Twice(int32 Value)
{
    return Value * 2;
}

// The reference is used only during this call, so a temporary lambda passed as the argument lives
// long enough.
int32 CallRef(TFunctionRef<int32(int32)> Func, int32 Value)
{
    return Func(Value);
}
} // namespace

TEST(TFunction, WrapsCallablesAndCopies)
{
    int32 Calls = 0;
    TFunction<int32(int32)> Func = [&Calls](int32 V)
    {
        ++Calls;
        return V + 1;
    };
    TFunction<int32(int32)> Copy = Func;
    EXPECT_EQ(Func(1), 2);
    EXPECT_EQ(Copy(2), 3);
    // Both copies captured the same Calls by reference, so their counts add up.
    EXPECT_EQ(Calls, 2);

    TFunction<int32(int32)> FromPointer = &Twice;
    EXPECT_EQ(FromPointer(4), 8);

    // A null function pointer wraps as unset.
    int32 (*Null)(int32) = nullptr;
    TFunction<int32(int32)> Unset = Null;
    EXPECT_FALSE(Unset);
    EXPECT_TRUE(Unset == nullptr);
    EXPECT_DEATH(Unset(1), "check failed");
}

TEST(TUniqueFunction, HoldsMoveOnlyCaptures)
{
    TUniquePtr<int32> Owned = MakeUnique<int32>(41);
    // Owning the unique pointer makes this lambda impossible to copy.
    TUniqueFunction<int32()> Func = [P = MoveTemp(Owned)] { return *P + 1; };
    TUniqueFunction<int32()> Moved = MoveTemp(Func);
    EXPECT_FALSE(Func);
    EXPECT_EQ(Moved(), 42);

    TUniqueFunction<void()> Empty;
    EXPECT_DEATH(Empty(), "check failed");

    // A void signature may wrap a callable that returns something.
    int32 Hits = 0;
    TUniqueFunction<void()> Discarding = [&Hits] { return ++Hits; };
    Discarding();
    EXPECT_EQ(Hits, 1);
}

TEST(TFunctionRef, CallsLambdasAndFunctionsWithoutOwning)
{
    const int32 Offset = 10;
    EXPECT_EQ(CallRef([Offset](int32 V) { return V + Offset; }, 1), 11);
    EXPECT_EQ(CallRef(Twice, 5), 10);
    TFunction<int32(int32)> Func = [](int32 V) { return -V; };
    EXPECT_EQ(CallRef(Func, 3), -3);
}
