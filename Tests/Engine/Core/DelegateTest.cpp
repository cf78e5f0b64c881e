/*
 * Exercises single-target and multicast delegates: binding, calling, copying, unbinding and
 * dropping targets that have died. The helper targets give different results, so a returned number
 * or a letter in a log string tells which one ran. MulticastBroadcast lends its tests one listener
 * list and one log; Broadcast hands the log to the listeners by reference, and the final text
 * records the order. Shared tokens captured by closures reveal through their use count when a
 * closure is destroyed. The last tests bind to engine objects and mark them as garbage to end the
 * binding.
 */
#include "Core/Delegate.h"
#include "Core/MulticastDelegate.h"
#include "Core/SharedPointer.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Object.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace
{
DECLARE_DELEGATE_RetVal_OneParam(float, FFilter, float);
DECLARE_DELEGATE_OneParam(FOnCount, int32&);
DECLARE_MULTICAST_DELEGATE_OneParam(FOnLog, std::string&);
DECLARE_MULTICAST_DELEGATE(FOnPing);
DECLARE_DELEGATE(FOnDone);

float Halve(float X)
{
    return X / 2.f;
}
// X is the call argument while A and B arrive as payload stored at binding time, so Execute(2)
// with payload 3 and 4 gives 9.
float AddBoth(float X, float A, float B)
{
    return X + A + B;
}

struct FScaler
{
    float Factor = 10.f;
    float Scale(float X) { return X * Factor; }
    float ScaleBy(float X, float By) const { return X * By; }
};

struct FDerivedScaler : FScaler
{
};

// The TSharedFromThis base is what lets CreateSP accept a plain pointer to an instance. The factor
// 100 differs from FScaler's 10, so a call that lands on the wrong type shows in the result.
struct FSharedScaler : TSharedFromThis<FSharedScaler>
{
    float Scale(float X) { return X * 100.f; }
    void Append(std::string& Log, char C) { Log += C; }
    void Ping() {}
};
} // namespace

TEST(Delegate, EveryBindingKindReturnsItsTargetsValue)
{
    FScaler Scaler;
    FDerivedScaler Derived;
    TSharedRef<FSharedScaler> Shared = MakeShared<FSharedScaler>();
    TSharedPtr<FSharedScaler> SharedPtr = Shared;
    std::array<char, 200> Big{}; // forces storage off the inline buffer
    // Only the last element is set and read back, so a copy that cut the 200-byte capture short
    // would miss the expected 2 + 7 = 9.
    Big[199] = 7;

    struct FCase
    {
        const char* Name;
        FFilter Delegate;
        float Expected;
    };
    const FCase Cases[] = {
        {"static", FFilter::CreateStatic(&Halve), 1.f},
        {"static with payload", FFilter::CreateStatic(&AddBoth, 3.f, 4.f), 9.f},
        {"lambda", FFilter::CreateLambda([](float X) { return X - 1.f; }), 1.f},
        {"lambda with payload", FFilter::CreateLambda([](float X, int32 P) { return X * float(P); }, 5), 10.f},
        {"large lambda", FFilter::CreateLambda([Big](float X) { return X + Big[199]; }), 9.f},
        {"raw", FFilter::CreateRaw(&Scaler, &FScaler::Scale), 20.f},
        {"raw const with payload", FFilter::CreateRaw(&Scaler, &FScaler::ScaleBy, 3.f), 6.f},
        {"raw through a base method", FFilter::CreateRaw(&Derived, &FScaler::Scale), 20.f},
        {"shared ref", FFilter::CreateSP(Shared, &FSharedScaler::Scale), 200.f},
        {"shared ptr", FFilter::CreateSP(SharedPtr, &FSharedScaler::Scale), 200.f},
        {"shared from this", FFilter::CreateSP(&Shared.Get(), &FSharedScaler::Scale), 200.f},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Stops here on an unbound row, because Execute without a target ends the process.
        ASSERT_TRUE(Case.Delegate.IsBound());
        EXPECT_FLOAT_EQ(Case.Delegate.Execute(2.f), Case.Expected);
        // Copies must carry the same target, including heap-stored ones.
        FFilter Copy = Case.Delegate;
        EXPECT_FLOAT_EQ(Copy.Execute(2.f), Case.Expected);
        // The handle names the binding and not the delegate that holds it, so a copy keeps it.
        EXPECT_EQ(Copy.GetHandle(), Case.Delegate.GetHandle());
        FFilter Moved = std::move(Copy);
        EXPECT_FALSE(Copy.IsBound());
        EXPECT_FLOAT_EQ(Moved.Execute(2.f), Case.Expected);
    }
}

TEST(Delegate, BindReplacesAndUnbindClears)
{
    FFilter Filter;
    EXPECT_FALSE(Filter.IsBound());
    EXPECT_FALSE(Filter.GetHandle().IsValid());

    Filter.BindStatic(&Halve);
    const FDelegateHandle First = Filter.GetHandle();
    Filter.BindLambda([](float X) { return X + 1.f; });
    EXPECT_FLOAT_EQ(Filter.Execute(1.f), 2.f);
    // Rebinding issues a new handle, so one saved from the earlier binding no longer matches.
    EXPECT_NE(Filter.GetHandle(), First);

    Filter.Unbind();
    EXPECT_FALSE(Filter.IsBound());
    EXPECT_FALSE(Filter.GetHandle().IsValid());
}

TEST(Delegate, ReferenceParametersReachTheCaller)
{
    FOnCount OnCount;
    int32 Calls = 0;
    EXPECT_FALSE(OnCount.ExecuteIfBound(Calls));

    // Seen lives inside the stored closure. The two calls write 1 and then 2; running a fresh copy
    // each time would leave Calls at 1.
    OnCount.BindLambda([Seen = 0](int32& Out) mutable { Out = ++Seen; });
    EXPECT_TRUE(OnCount.ExecuteIfBound(Calls));
    OnCount.Execute(Calls);
    EXPECT_EQ(Calls, 2); // the mutable lambda kept its state between calls
}

TEST(Delegate, SharedPointerBindingIsWeak)
{
    TSharedPtr<FSharedScaler> Shared = MakeShared<FSharedScaler>();
    // The temporary shared reference is gone after this statement, which leaves Shared as the only
    // owner; a binding that held a strong reference would survive the Reset below.
    FFilter Filter = FFilter::CreateSP(Shared.ToSharedRef(), &FSharedScaler::Scale);
    EXPECT_TRUE(Filter.IsBoundToObject(Shared.Get()));

    Shared.Reset();
    EXPECT_FALSE(Filter.IsBound());
    // A dead target must not count as a match for null.
    EXPECT_FALSE(Filter.IsBoundToObject(nullptr));
}

// EXPECT_DEATH runs its statement in a child process, so the test carries on after each fatal
// call. A delegate that was never bound and one whose target expired must fail alike.
TEST(DelegateDeathTest, ExecuteWithoutATargetIsFatal)
{
    FFilter Unbound;
    EXPECT_DEATH(Unbound.Execute(1.f), "unbound delegate");

    TSharedPtr<FSharedScaler> Shared = MakeShared<FSharedScaler>();
    FFilter Dead = FFilter::CreateSP(Shared.ToSharedRef(), &FSharedScaler::Scale);
    Shared.Reset();
    EXPECT_DEATH(Dead.Execute(1.f), "unbound delegate");
}

// Each listener appends its letter, so the log shows who ran and in which order.
struct MulticastBroadcast : ::testing::Test
{
    FOnLog OnLog;
    std::string Log;

    FDelegateHandle AddLetter(char C)
    {
        return OnLog.AddLambda([C](std::string& L) { L += C; });
    }
};

TEST_F(MulticastBroadcast, BroadcastRunsNewestFirst)
{
    AddLetter('a');
    AddLetter('b');
    AddLetter('c');
    OnLog.Broadcast(Log);
    EXPECT_EQ(Log, "cba");
}

TEST_F(MulticastBroadcast, HandlesAreUniqueAndRemoveOnce)
{
    const FDelegateHandle A = AddLetter('a');
    const FDelegateHandle B = AddLetter('b');
    EXPECT_TRUE(A.IsValid());
    EXPECT_NE(A, B);

    EXPECT_TRUE(OnLog.Remove(A));
    EXPECT_FALSE(OnLog.Remove(A));
    EXPECT_FALSE(OnLog.Remove(FDelegateHandle()));
    EXPECT_FALSE(OnLog.Add(FOnLog::FDelegate()).IsValid());

    OnLog.Broadcast(Log);
    EXPECT_EQ(Log, "b");

    FDelegateHandle Reset = B;
    Reset.Reset();
    EXPECT_FALSE(Reset.IsValid());
}

TEST_F(MulticastBroadcast, ChangesDuringBroadcast)
{
    // Runs first (added last): edits the list while the others are still pending.
    FDelegateHandle Victim;
    AddLetter('a');
    Victim = AddLetter('b');
    OnLog.AddLambda(
        [this, &Victim](std::string& L)
        {
            L += 'x';
            OnLog.Remove(Victim);
            OnLog.AddLambda([](std::string& L2) { L2 += 'n'; });
        });

    OnLog.Broadcast(Log);
    EXPECT_EQ(Log, "xa"); // 'b' removed before it was reached, 'n' added during the broadcast

    Log.clear();
    // The list now holds a, x and one n, run newest first. The x listener adds a second n here,
    // which again has to wait for the next broadcast.
    OnLog.Broadcast(Log);
    EXPECT_EQ(Log, "nxa");
}

TEST_F(MulticastBroadcast, ListenerMayRemoveItselfAndClearTheRest)
{
    AddLetter('a');
    // Captured by reference since the handle exists only once AddLambda has returned.
    FDelegateHandle Self;
    auto Token = std::make_shared<int>(0);
    Self = OnLog.AddLambda(
        [this, &Self, Token](std::string& L)
        {
            // Two owners of Token remain at this point, the test and this closure, so the digit is
            // '0' + 2 - 1 = '1'. A closure destroyed by Remove would make that read invalid.
            OnLog.Remove(Self);
            // Our own closure must outlive the call that removed it.
            L += char('0' + Token.use_count() - 1);
            OnLog.Clear();
        });

    OnLog.Broadcast(Log);
    EXPECT_EQ(Log, "1");
    EXPECT_FALSE(OnLog.IsBound());
    EXPECT_EQ(Token.use_count(), 1); // freed once the broadcast ended
}

TEST_F(MulticastBroadcast, ReentrantBroadcastRunsInnerFirstAndFreesAtTheEnd)
{
    auto Token = std::make_shared<int>(0);
    FDelegateHandle Kept = OnLog.AddLambda([Token](std::string& L) { L += 'k'; });
    int32 Depth = 0;
    OnLog.AddLambda(
        [&](std::string& L)
        {
            L += '(';
            if (Depth++ == 0)
            {
                OnLog.Remove(Kept);
                // The inner broadcast skips the removed 'k' and runs this listener again with
                // Depth at 1, which adds "()" inside the outer pair.
                OnLog.Broadcast(L);
                EXPECT_EQ(Token.use_count(), 2); // still held by the list inside the outer broadcast
            }
            L += ')';
        });

    OnLog.Broadcast(Log);
    EXPECT_EQ(Log, "(())");
    EXPECT_EQ(Token.use_count(), 1);
}

TEST_F(MulticastBroadcast, DeadWeakBindingsAreSkippedAndDropped)
{
    TSharedPtr<FSharedScaler> Shared = MakeShared<FSharedScaler>();
    auto Token = std::make_shared<int>(0);
    OnLog.AddSP(Shared.ToSharedRef(), &FSharedScaler::Append, 's');
    OnLog.AddLambda([Token](std::string& L) { L += 'l'; });
    OnLog.AddSP(Shared.ToSharedRef(), &FSharedScaler::Append, 't');

    OnLog.Broadcast(Log);
    EXPECT_EQ(Log, "tls");

    Shared.Reset();
    Log.clear();
    OnLog.Broadcast(Log);
    EXPECT_EQ(Log, "l");
    EXPECT_TRUE(OnLog.IsBound());
    // One owner is the test and the other the surviving lambda, so dropping its dead neighbours
    // left it in place without an extra copy.
    EXPECT_EQ(Token.use_count(), 2);
}

TEST(MulticastDelegate, RemoveAllTakesEveryBindingOfOneObject)
{
    struct FListener
    {
        std::string* Log;
        char Letter;
        void Hear() { *Log += Letter; }
    };
    std::string Log;
    FListener A{&Log, 'a'};
    FListener B{&Log, 'b'};
    TSharedRef<FSharedScaler> Shared = MakeShared<FSharedScaler>();
    FOnPing OnPing;
    OnPing.AddRaw(&A, &FListener::Hear);
    OnPing.AddRaw(&B, &FListener::Hear);
    OnPing.AddRaw(&A, &FListener::Hear);
    // By the time of the broadcast only B's binding and this one are left, so RemoveAll finds
    // exactly one.
    OnPing.AddLambda([&] { EXPECT_EQ(OnPing.RemoveAll(&B), 1); }); // runs first, before B is reached
    OnPing.AddSP(Shared, &FSharedScaler::Ping);

    EXPECT_TRUE(OnPing.IsBoundToObject(&A));
    EXPECT_EQ(OnPing.RemoveAll(&A), 2);
    EXPECT_EQ(OnPing.RemoveAll(&A), 0);
    EXPECT_EQ(OnPing.RemoveAll(&Shared.Get()), 1);

    OnPing.Broadcast();
    EXPECT_EQ(Log, "");
    EXPECT_FALSE(OnPing.IsBoundToObject(&B));
}

TEST_F(MulticastBroadcast, CopiesAreIndependent)
{
    AddLetter('a');
    FOnLog Copy = OnLog;
    AddLetter('b');
    Copy.Broadcast(Log);
    EXPECT_EQ(Log, "a");

    // Assignment replaces the old list; adding to it would run 'a' twice.
    Copy = OnLog;
    Log.clear();
    Copy.Broadcast(Log);
    EXPECT_EQ(Log, "ba");
}

class UDelegateTestTarget : public UObject
{
public:
    GENERATED_BODY(UDelegateTestTarget, UObject)

    int32 Calls = 0;
    // The first call adds 0 and the next adds 1, so 2 * 3 gives 6 only if the method has run once.
    float Scale(float X, float By) { return X * By + float(++Calls - 1); }
    void Hear() { ++Calls; }
};

ZE_BEGIN_REFLECT(UDelegateTestTarget, nullptr, CLASS_None)
ZE_END_REFLECT()

namespace
{
struct ObjectDelegate : ::testing::Test
{
    UDelegateTestTarget* Target = NewObject<UDelegateTestTarget>(GetTransientPackage());
    void TearDown() override { ZE::PurgeGarbage(); }
};
} // namespace

TEST_F(ObjectDelegate, ObjectBindingsStopWhenTheObjectDies)
{
    FFilter Method = FFilter::CreateUObject(Target, &UDelegateTestTarget::Scale, 3.f);
    int32 LambdaCalls = 0;
    FOnDone Weak;
    Weak.BindWeakLambda(Target, [&LambdaCalls] { ++LambdaCalls; });

    EXPECT_FLOAT_EQ(Method.Execute(2.f), 6.f);
    EXPECT_TRUE(Weak.ExecuteIfBound());
    EXPECT_EQ(Method.GetUObject(), Target);
    EXPECT_TRUE(Weak.IsBoundToObject(Target));

    Target->MarkAsGarbage();
    EXPECT_FALSE(Method.IsBound());
    EXPECT_FALSE(Weak.IsBound());
    EXPECT_FALSE(Weak.ExecuteIfBound());
    EXPECT_EQ(LambdaCalls, 1);
    EXPECT_EQ(Method.GetUObject(), nullptr);

    // A freed slot handed to a new object must not revive the binding.
    ZE::PurgeGarbage();
    // The result is dropped: the allocation is only there to give the freed slot a chance to be
    // reused.
    NewObject<UDelegateTestTarget>(GetTransientPackage());
    EXPECT_FALSE(Method.IsBound());
    EXPECT_FALSE(Weak.IsBound());
}

TEST_F(ObjectDelegate, MulticastSkipsDeadObjectsAndRemovesByObject)
{
    UDelegateTestTarget* Other = NewObject<UDelegateTestTarget>(GetTransientPackage());
    FOnPing OnPing;
    OnPing.AddUObject(Target, &UDelegateTestTarget::Hear);
    OnPing.AddWeakLambda(Target, [this] { ++Target->Calls; });
    OnPing.AddUObject(Other, &UDelegateTestTarget::Hear);

    OnPing.Broadcast();
    EXPECT_EQ(Target->Calls, 2);
    EXPECT_EQ(Other->Calls, 1);

    // A weak lambda counts as a binding of its object, hence two: the method and the lambda.
    EXPECT_EQ(OnPing.RemoveAll(Target), 2);
    // Only marked, not yet purged, which is why Other->Calls can still be read below.
    Other->MarkAsGarbage();
    OnPing.Broadcast();
    EXPECT_EQ(Target->Calls, 2);
    EXPECT_EQ(Other->Calls, 1);
    EXPECT_FALSE(OnPing.IsBound());
}
