/*
 * Checks delegates that pair an object with a reflected function, both as single and as multicast
 * bindings. A target object appends to a string owned by the fixture, so one string comparison
 * proves which handlers ran, in what order and with what damage. MakeTarget has to wire that
 * string up before a handler runs, because the handlers dereference the pointer directly. The
 * tests go from name parsing and broadcast order through edits during a broadcast and dying
 * objects to bindings whose mismatch ends the process.
 */
#include "UObject/DynamicDelegate.h"
#include "Core/String.h"
#include "Core/StringConv.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Object.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <string>

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FOnDynamicHit, const FString&, Who, int32, Damage);
DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnDynamicPing);
DECLARE_DYNAMIC_DELEGATE_RetVal_OneParam(int32, FOnDynamicCompute, int32, Value);
DECLARE_DYNAMIC_DELEGATE_OneParam(FOnDynamicNote, FString, Note);

class UDynamicDelegateTestTarget : public UObject
{
public:
    GENERATED_BODY(UDynamicDelegateTestTarget, UObject)

    std::string* Log = nullptr;
    // Expected to be lower case, because HandleHitByValue derives the upper case form by offset:
    // 'b' - 'a' + 'A' gives 'B'.
    char Letter = '?';
    // Event and Victim are read by HandleHitAndMeddle alone and must both be set before that
    // handler is bound and broadcast.
    FOnDynamicHit* Event = nullptr;
    UDynamicDelegateTestTarget* Victim = nullptr;

    UFUNCTION()
    void HandleHit(const FString& Who, int32 Damage) { *Log += std::string(1, Letter) + std::to_string(Damage); }
    // Takes by value what the event passes by const reference; both decay alike.
    UFUNCTION()
    void HandleHitByValue(FString Who, int32 Damage) { *Log += std::string(1, char(Letter - 'a' + 'A')); }
    // Edits the event it is listening to.
    UFUNCTION()
    void HandleHitAndMeddle(const FString& Who, int32 Damage)
    {
        *Log += 'm';
        // Both edits hit the list that is being broadcast at this moment. The removal drops a
        // binding that has not run yet, and the unique add keeps a second broadcast from piling up
        // another copy.
        Event->RemoveDynamic(Victim, &UDynamicDelegateTestTarget::HandleHit);
        Event->AddUniqueDynamic(this, &UDynamicDelegateTestTarget::HandleHitByValue);
    }
    UFUNCTION()
    void HandlePing() { *Log += Letter; }
    UFUNCTION()
    int32 Triple(int32 Value) { return Value * 3; }
    UFUNCTION()
    void HandleNote(FString Note) { *Log += ZE::ToUtf8(Note); }

    // Has the same parameters as HandleHit but no entry in the reflection list below, so it
    // compiles as a handler and fails only when the binding looks it up.
    void NotReflected(const FString& Who, int32 Damage) {}
};

// Bindings find a handler through this list, so a new handler needs an entry here as well as its
// definition.
ZE_BEGIN_REFLECT(UDynamicDelegateTestTarget, nullptr, CLASS_None)
ZE_FUNCTION(HandleHit)
ZE_FUNCTION(HandleHitByValue)
ZE_FUNCTION(HandleHitAndMeddle)
ZE_FUNCTION(HandlePing)
ZE_FUNCTION(Triple)
ZE_FUNCTION(HandleNote)
ZE_END_REFLECT()

namespace
{
struct DynamicDelegate : ::testing::Test
{
    std::string Log;

    // Points the target at the fixture's own string, so handlers of several targets write into one
    // shared sequence.
    UDynamicDelegateTestTarget* MakeTarget(char Letter)
    {
        UDynamicDelegateTestTarget* Target = NewObject<UDynamicDelegateTestTarget>(GetTransientPackage());
        Target->Log = &Log;
        Target->Letter = Letter;
        return Target;
    }

    // Frees the targets that a test marked as garbage.
    void TearDown() override { ZE::PurgeGarbage(); }
};
} // namespace

TEST(DynamicDelegateNames, TakenFromTheTextAfterTheLastScope)
{
    struct FCase
    {
        const char* Text;
        const char* Expected;
    };
    // Covers spaces around the scope operator, nested scopes and text without a scope. In
    // "&Outer::UFoo::HandleHit" only the part after the second "::" counts, and in "&HandleHit"
    // just the ampersand is dropped.
    const FCase Cases[] = {
        {"&UFoo::HandleHit", "HandleHit"},      {"& UFoo :: HandleHit", "HandleHit"}, {"&Outer::UFoo::HandleHit", "HandleHit"},
        {"&ThisClass::HandleHit", "HandleHit"}, {"&HandleHit", "HandleHit"},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_STREQ(ZE::DelegatePrivate::FunctionNameFromText(Case.Text), Case.Expected) << Case.Text;
    }
}

TEST_F(DynamicDelegate, BroadcastRunsInBindingOrder)
{
    UDynamicDelegateTestTarget* A = MakeTarget('a');
    UDynamicDelegateTestTarget* B = MakeTarget('b');
    FOnDynamicHit OnHit;
    OnHit.AddDynamic(A, &UDynamicDelegateTestTarget::HandleHit);
    OnHit.AddDynamic(B, &UDynamicDelegateTestTarget::HandleHit);
    // A is bound a second time, but with another function, so this is a separate binding and not a
    // duplicate.
    OnHit.AddDynamic(A, &UDynamicDelegateTestTarget::HandleHitByValue);

    OnHit.Broadcast(FString(TEXT("x")), 5);
    // HandleHit on A writes "a5", the same function on B writes "b5", and HandleHitByValue on A
    // writes "A" without the damage.
    EXPECT_EQ(Log, "a5b5A");
    EXPECT_TRUE(OnHit.IsAlreadyBound(B, &UDynamicDelegateTestTarget::HandleHit));
    EXPECT_FALSE(OnHit.IsAlreadyBound(B, &UDynamicDelegateTestTarget::HandleHitByValue));
}

TEST_F(DynamicDelegate, EqualPairsAreUniqueOnRequestAndRemovedOneAtATime)
{
    UDynamicDelegateTestTarget* A = MakeTarget('a');
    FOnDynamicPing OnPing;
    OnPing.AddUniqueDynamic(A, &UDynamicDelegateTestTarget::HandlePing);
    OnPing.AddUniqueDynamic(A, &UDynamicDelegateTestTarget::HandlePing);
    OnPing.Broadcast();
    EXPECT_EQ(Log, "a");

    OnPing.AddDynamic(A, &UDynamicDelegateTestTarget::HandlePing); // a duplicate is reported, not refused
    // Two equal bindings exist here and one removal takes just one of them, so the next broadcast
    // logs a single "a".
    OnPing.RemoveDynamic(A, &UDynamicDelegateTestTarget::HandlePing);
    Log.clear();
    OnPing.Broadcast();
    EXPECT_EQ(Log, "a");

    OnPing.RemoveDynamic(A, &UDynamicDelegateTestTarget::HandlePing);
    EXPECT_FALSE(OnPing.IsBound());
}

TEST_F(DynamicDelegate, ChangesDuringBroadcastWaitForTheNextOne)
{
    UDynamicDelegateTestTarget* Meddler = MakeTarget('m');
    UDynamicDelegateTestTarget* Victim = MakeTarget('v');
    FOnDynamicHit OnHit;
    Meddler->Event = &OnHit;
    Meddler->Victim = Victim;
    OnHit.AddDynamic(Meddler, &UDynamicDelegateTestTarget::HandleHitAndMeddle);
    OnHit.AddDynamic(Victim, &UDynamicDelegateTestTarget::HandleHit);

    OnHit.Broadcast(FString(TEXT("x")), 1);
    EXPECT_EQ(Log, "mv1"); // the snapshot still calls the removed binding and not the added one

    Log.clear();
    OnHit.Broadcast(FString(TEXT("x")), 1);
    // The meddler runs first and logs "m". Its removal now finds nothing and its unique add finds
    // the binding in place, then that binding logs "M".
    EXPECT_EQ(Log, "mM");
}

TEST_F(DynamicDelegate, DeadObjectsAreSkipped)
{
    UDynamicDelegateTestTarget* A = MakeTarget('a');
    UDynamicDelegateTestTarget* B = MakeTarget('b');
    FOnDynamicPing OnPing;
    OnPing.AddDynamic(A, &UDynamicDelegateTestTarget::HandlePing);
    OnPing.AddDynamic(B, &UDynamicDelegateTestTarget::HandlePing);

    // Marking alone has to silence the binding, since no purge has run yet and the object's memory
    // is still there.
    B->MarkAsGarbage();
    OnPing.Broadcast();
    EXPECT_EQ(Log, "a");

    A->MarkAsGarbage();
    ZE::PurgeGarbage();
    MakeTarget('c'); // may reuse a freed slot; the old bindings must stay dead
    EXPECT_FALSE(OnPing.IsBound());
    OnPing.Broadcast();
    EXPECT_EQ(Log, "a");
}

TEST_F(DynamicDelegate, SingleDelegatesReturnAndStopWithTheirObject)
{
    UDynamicDelegateTestTarget* A = MakeTarget('a');
    FOnDynamicCompute Compute;
    Compute.BindDynamic(A, &UDynamicDelegateTestTarget::Triple);
    EXPECT_EQ(Compute.Execute(4), 12);
    EXPECT_EQ(Compute.GetFunctionName(), FName(TEXT("Triple")));
    EXPECT_EQ(Compute.GetUObject(), A);

    FOnDynamicNote Note;
    // Binds by name at run time instead of through a member pointer, which leads to the same kind
    // of call.
    Note.BindUFunction(A, FName(TEXT("HandleNote")));
    EXPECT_TRUE(Note.ExecuteIfBound(FString(TEXT("hi"))));
    EXPECT_EQ(Log, "hi");

    A->MarkAsGarbage();
    EXPECT_FALSE(Compute.IsBound());
    // With the object marked, ExecuteIfBound reports false and runs nothing, so the log keeps its
    // earlier "hi".
    EXPECT_FALSE(Note.ExecuteIfBound(FString(TEXT("again"))));
    EXPECT_EQ(Log, "hi");
}

TEST_F(DynamicDelegate, ScriptDelegatesBindByName)
{
    UDynamicDelegateTestTarget* A = MakeTarget('a');
    UDynamicDelegateTestTarget* B = MakeTarget('b');
    FScriptDelegate PingA;
    PingA.BindUFunction(A, FName(TEXT("HandlePing")));
    FScriptDelegate PingB;
    PingB.BindUFunction(B, FName(TEXT("handleping"))); // names ignore case

    FMulticastScriptDelegate Untyped;
    Untyped.Add(PingA);
    Untyped.AddUnique(PingB);
    EXPECT_TRUE(Untyped.Contains(B, FName(TEXT("HandlePing"))));
    Untyped.Broadcast();
    EXPECT_EQ(Log, "ab");

    FOnDynamicPing Typed;
    Typed.Add(PingA);
    Typed.Add(PingB);
    // Removes by object whatever the function and returns the number of bindings dropped. Only B's
    // stays, and as the log was not cleared, "ab" grows to "abb".
    EXPECT_EQ(Typed.RemoveAll(A), 1);
    Typed.Broadcast();
    EXPECT_EQ(Log, "abb");

    PingB.Unbind();
    EXPECT_FALSE(PingB.IsBound());
}

TEST_F(DynamicDelegate, BadBindingsAreFatal)
{
    UDynamicDelegateTestTarget* A = MakeTarget('a');
    FOnDynamicHit OnHit;
    // A death test runs its statement in a child process, so OnHit in this process is left as it
    // was.
    EXPECT_DEATH(OnHit.AddDynamic(A, &UDynamicDelegateTestTarget::NotReflected), "no reflected function");

    FOnDynamicPing OnPing;
    FScriptDelegate Hit;
    // An untyped delegate accepts a function of any signature here. The mismatch shows when it is
    // added to a typed event, as below.
    Hit.BindUFunction(A, FName(TEXT("HandleHit")));
    EXPECT_DEATH(OnPing.Add(Hit), "signature differs");

    FOnDynamicCompute Compute;
    EXPECT_DEATH(Compute.BindUFunction(A, FName(TEXT("HandlePing"))), "signature differs");
    // Still unbound, because the failing bind above happened only in the death test's child
    // process.
    EXPECT_DEATH(Compute.Execute(1), "unbound dynamic delegate");

    FMulticastScriptDelegate Untyped;
    // Nothing is compared on adding to an untyped list. The two parameters of HandleHit clash with
    // the empty argument list only once Broadcast runs.
    Untyped.Add(Hit);
    EXPECT_DEATH(Untyped.Broadcast(), "signature differs");
}
