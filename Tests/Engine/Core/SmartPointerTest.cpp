/*
 * Checks who owns an object and when it dies, for shared, weak and unique pointers. FDerived
 * counts its destructor runs in a static; tests that use the count zero it, let an inner scope
 * close, then expect exactly one. Misuse of null pointers is expected to end the process, so those
 * checks are gtest death tests, which run the statement in a child process.
 */
#include "Core/Map.h"
#include "Core/SharedPointer.h"
#include "Core/UniquePtr.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The virtual destructor lets an owner typed as FBase destroy a whole FDerived, and Id shows which
// of the two was built: 1 or 2.
struct FBase
{
    virtual ~FBase() = default;
    int32 Id = 1;
};

struct FDerived : FBase
{
    // Shared by all tests in the process, so its value carries over until a test sets it to zero.
    static inline int32 Destroyed = 0;
    FDerived() { Id = 2; }
    ~FDerived() override { ++Destroyed; }
};

struct FSelfAware : TSharedFromThis<FSelfAware>
{
    int32 Value = 0;
};

struct FSelfAwareChild : FSelfAware
{
    // SharedThis keeps the child type, where AsShared would give a reference to FSelfAware.
    TSharedRef<FSelfAwareChild> Self() { return SharedThis(this); }
};
} // namespace

TEST(TSharedPtr, CountsOwnersAndDestroysWithTheLast)
{
    FDerived::Destroyed = 0;
    TWeakPtr<FBase> Weak;
    {
        TSharedRef<FDerived> Ref = MakeShared<FDerived>();
        TSharedPtr<FBase> Ptr = Ref;
        Weak = Ptr;
        // Ref and Ptr make two; the weak pointer is not counted.
        EXPECT_EQ(Ref.GetSharedReferenceCount(), 2);
        EXPECT_TRUE(Weak.IsValid());
        EXPECT_EQ(Weak.Pin()->Id, 2);

        TSharedPtr<FDerived> Back = StaticCastSharedPtr<FDerived>(Ptr);
        EXPECT_EQ(Back.Get(), &Ref.Get());
        EXPECT_TRUE(Back == Ref.ToSharedPtr());

        // A moved-from reference still points at its object.
        TSharedRef<FDerived> Taken = MoveTemp(Ref);
        EXPECT_EQ(Ref->Id, 2);
    }
    // Four owners were alive at the closing brace, yet the object is destroyed once.
    EXPECT_EQ(FDerived::Destroyed, 1);
    EXPECT_FALSE(Weak.IsValid());
    EXPECT_FALSE(Weak.Pin().IsValid());
}

TEST(TSharedPtr, MakeShareableTakesOwnershipOfARawPointer)
{
    FDerived::Destroyed = 0;
    {
        TSharedPtr<FBase> Ptr = MakeShareable(new FDerived());
        TSharedRef<FBase> Ref = Ptr.ToSharedRef();
        // Ptr gives up its share, which leaves Ref as the sole owner and keeps the object alive.
        Ptr.Reset();
        EXPECT_FALSE(Ptr.IsValid());
        EXPECT_TRUE(Ref.IsUnique());
    }
    EXPECT_EQ(FDerived::Destroyed, 1);
}

TEST(TSharedPtr, NullUseIsFatal)
{
    TSharedPtr<FBase> Null;
    EXPECT_DEATH((void)Null->Id, "check failed");
    EXPECT_DEATH((void)Null.ToSharedRef(), "check failed");
    EXPECT_DEATH(TSharedRef<FBase>(static_cast<FBase*>(nullptr)), "check failed");
}

TEST(TSharedFromThis, AsSharedJoinsTheExistingOwnership)
{
    TSharedRef<FSelfAwareChild> Owner = MakeShared<FSelfAwareChild>();
    TSharedRef<FSelfAware> Again = Owner->AsShared();
    TSharedRef<FSelfAwareChild> Typed = Owner->Self();
    EXPECT_EQ(&Again.Get(), &Owner.Get());
    // Owner, Again and Typed share one count. Separate counts would each destroy the object.
    EXPECT_EQ(Owner.GetSharedReferenceCount(), 3);
    EXPECT_TRUE(Owner->AsWeak().IsValid());

    // A local object belongs to no shared pointer, so there is no ownership to join.
    FSelfAware Unowned;
    EXPECT_FALSE(Unowned.DoesSharedInstanceExist());
    EXPECT_DEATH((void)Unowned.AsShared(), "check failed");
}

TEST(TSharedPtr, HashesByObjectAsMapKeys)
{
    TSharedRef<FBase> A = MakeShared<FBase>();
    TSharedRef<FBase> B = MakeShared<FBase>();
    TMap<TSharedPtr<FBase>, int32> Map;
    Map.Add(A, 1);
    Map.Add(B, 2);
    // The same object is the same key, so 3 replaces 1 and the map stays at two entries, even
    // though A and B have equal contents.
    Map.Add(TSharedPtr<FBase>(A), 3);
    EXPECT_EQ(Map.Num(), 2);
    EXPECT_EQ(Map.FindRef(A), 3);

    // A weak key keeps its hash after the object dies, so the map stays consistent.
    TMap<TWeakPtr<FBase>, int32> Weak;
    {
        TSharedRef<FBase> Temp = MakeShared<FBase>();
        Weak.Add(Temp, 1);
    }
    Weak.Add(A, 2);
    EXPECT_EQ(Weak.Num(), 2);
}

TEST(TUniquePtr, OwnsReleasesAndConverts)
{
    FDerived::Destroyed = 0;
    {
        TUniquePtr<FBase> Base = MakeUnique<FDerived>();
        EXPECT_TRUE(Base.IsValid());
        EXPECT_EQ(Base->Id, 2);
        TUniquePtr<FBase> Other = MoveTemp(Base);
        EXPECT_FALSE(Base.IsValid());
        EXPECT_TRUE(Base == nullptr);
        // Release hands over the object without destroying it, so it must be given back to an
        // owner, as Reset does here.
        FBase* Raw = Other.Release();
        EXPECT_FALSE(Other);
        Other.Reset(Raw);
    }
    EXPECT_EQ(FDerived::Destroyed, 1);

    TUniquePtr<int32[]> Numbers = MakeUnique<int32[]>(4);
    // The elements start at zero, checked on the last one.
    EXPECT_EQ(Numbers[3], 0);

    TUniquePtr<FBase> Empty;
    EXPECT_DEATH((void)*Empty, "check failed");
}
