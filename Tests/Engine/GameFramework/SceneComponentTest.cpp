/*
 * Checks how a scene component's world transform, visibility and size follow from its own values
 * and those of its attach parent. SetUp starts a world and spawns one actor, whose root becomes
 * Parent; most tests hang children below it with MakeChild, change Parent or the actor, and
 * compare world values with numbers worked out by hand. Those numbers come from scaling a child's
 * offset, turning it, and then adding the parent's location.
 */
#include "GameFramework/SceneComponent.h"
#include "Core/Logging.h"
#include "GameFramework/CapsuleComponent.h"
#include "WorldTestFixture.h"
#include "WorldTestTypes.h"

namespace WorldTests
{
namespace
{
class SceneComponent : public FWorldFixture
{
protected:
    void SetUp() override
    {
        FWorldFixture::SetUp();
        StartWorld();
        Owner = Spawn<AWtLifecycleActor>();
        // Parent is the actor's root, so moving Owner moves Parent and what hangs below it.
        Parent = Owner->Root;
    }

    USceneComponent* MakeChild(USceneComponent* AttachTo, const FVector& RelativeLocation, FName Name = NAME_None)
    {
        USceneComponent* Child = NewObject<USceneComponent>(Owner, Name);
        // SetupAttachment is meant for components that are not registered yet, so it comes before
        // RegisterComponent.
        Child->SetupAttachment(AttachTo);
        Child->SetRelativeLocation(RelativeLocation);
        Child->RegisterComponent();
        return Child;
    }

    AWtLifecycleActor* Owner = nullptr;
    USceneComponent* Parent = nullptr;
};

void ExpectNear(const FVector& Actual, const FVector& Expected)
{
    // The tolerance takes up the rounding of the rotations; the message prints the actual vector,
    // which EXPECT_TRUE alone would not show.
    EXPECT_TRUE(Actual.Equals(Expected, 1e-4)) << "actual (" << Actual.X << ", " << Actual.Y << ", " << Actual.Z << ")";
}

struct FTurnCase
{
    FRotator ParentRotation;
    FVector ParentScale;
    FVector ExpectedChild;
    FVector ExpectedGrandchild;
};

TEST_F(SceneComponent, WorldTransformsFollowATurningParentDownTheWholeChain)
{
    USceneComponent* Child = MakeChild(Parent, FVector(100, 0, 0));
    USceneComponent* Grandchild = MakeChild(Child, FVector(0, 50, 0));
    // Moved after the children were attached, so their world locations must follow a later change
    // of the root.
    Owner->SetActorLocation(FVector(10, 0, 0));

    // With yaw 90, the child's (100, 0, 0) turns to (0, 100, 0) and lands at (10, 100, 0); the
    // grandchild's (0, 50, 0) turns to (-50, 0, 0) and lands at (-40, 100, 0). Pitch 90 lifts the
    // child but leaves the grandchild's offset alone, as it lies along the turning axis. In the
    // last row the offsets are doubled and reversed: 10 - 200 = -190.
    const TArray<FTurnCase> Cases = {
        {FRotator(0, 0, 0), FVector(1), FVector(110, 0, 0), FVector(110, 50, 0)},
        {FRotator(0, 90, 0), FVector(1), FVector(10, 100, 0), FVector(-40, 100, 0)},
        {FRotator(90, 0, 0), FVector(1), FVector(10, 0, 100), FVector(10, 50, 100)},
        {FRotator(0, 180, 0), FVector(2), FVector(-190, 0, 0), FVector(-190, -100, 0)},
    };
    for (const FTurnCase& Case : Cases)
    {
        SCOPED_TRACE(Case.ParentRotation.Yaw + Case.ParentRotation.Pitch);
        Parent->SetRelativeRotation(Case.ParentRotation);
        Parent->SetRelativeScale3D(Case.ParentScale);
        ExpectNear(Child->GetComponentLocation(), Case.ExpectedChild);
        ExpectNear(Grandchild->GetComponentLocation(), Case.ExpectedGrandchild);
    }
}

TEST_F(SceneComponent, AbsoluteFlagsMakeThatPartAWorldValue)
{
    Owner->SetActorLocation(FVector(10, 0, 0));
    Parent->SetRelativeRotation(FRotator(0, 90, 0));
    Parent->SetRelativeScale3D(FVector(2));
    USceneComponent* Child = MakeChild(Parent, FVector(5, 0, 0));

    // Without the flag the offset would be doubled, turned and added, giving (10, 10, 0). With it,
    // (5, 0, 0) is the world location itself, while the yaw of 90 is still inherited.
    Child->SetUsingAbsoluteLocation(true);
    ExpectNear(Child->GetComponentLocation(), FVector(5, 0, 0));
    EXPECT_NEAR(Child->GetComponentRotation().Yaw, 90.0, 1e-4);

    // The child's own rotation is zero, so that becomes its world rotation. The scale of 2 is
    // inherited until its flag is set too.
    Child->SetUsingAbsoluteRotation(true);
    EXPECT_NEAR(Child->GetComponentRotation().Yaw, 0.0, 1e-4);
    ExpectNear(Child->GetComponentScale(), FVector(2));

    Child->SetUsingAbsoluteScale(true);
    ExpectNear(Child->GetComponentScale(), FVector(1));
}

TEST_F(SceneComponent, WorldSettersUnderATurnedScaledParentLandWhereAsked)
{
    Owner->SetActorLocation(FVector(10, 20, 0));
    Parent->SetRelativeRotation(FRotator(0, 90, 0));
    Parent->SetRelativeScale3D(FVector(2));
    USceneComponent* Child = MakeChild(Parent, FVector::ZeroVector);

    // The setter works backwards through the parent: (10, 40, 0) less (10, 20, 0) is (0, 20, 0),
    // turned back by 90 degrees is (20, 0, 0), and halved is (10, 0, 0).
    Child->SetWorldLocation(FVector(10, 40, 0));
    ExpectNear(Child->GetComponentLocation(), FVector(10, 40, 0));
    ExpectNear(Child->GetRelativeLocation(), FVector(10, 0, 0));

    // A world yaw of 45 under a parent yaw of 90 needs a relative yaw of 45 - 90 = -45.
    Child->SetWorldRotation(FRotator(0, 45, 0));
    EXPECT_NEAR(Child->GetComponentRotation().Yaw, 45.0, 1e-4);
    EXPECT_NEAR(Child->GetRelativeRotation().Yaw, -45.0, 1e-4);

    Child->SetWorldScale3D(FVector(1));
    ExpectNear(Child->GetRelativeScale3D(), FVector(0.5));
}

struct FAttachCase
{
    const char* Name;
    const FAttachmentTransformRules* Rules;
    FVector ExpectedWorld;
    FVector ExpectedScale;
};

TEST_F(SceneComponent, QuaternionRotationsNearStraightUpKeepTheirPrecision)
{
    // A rotator pins the pitch to 90 degrees within a small band; a rotation set as a quaternion
    // must come back as that quaternion, through the relative and the world setters alike.
    USceneComponent* Child = MakeChild(Parent, FVector::ZeroVector);
    for (const double Degrees : {89.96, 90.0, 89.5, -89.97})
    {
        // Turning about negative Y by a positive angle lifts the X axis towards Z, which is a
        // pitch upwards.
        const FQuat Turn(FVector(0, -1, 0).GetSafeNormal(), FMath::DegreesToRadians(Degrees));
        // A long arm magnifies a small error in angle. Pinning 89.96 degrees to 90 would move its
        // tip by almost 4 units, far beyond the 1e-9 allowed.
        const FVector Arm(4000, 0, 4000);
        const FVector Expected = Turn.RotateVector(Arm);
        Child->SetRelativeRotation(Turn);
        EXPECT_LT((Child->GetComponentQuat().RotateVector(Arm) - Expected).Size(), 1e-9) << Degrees;
        // Cleared in between, so that the world setter cannot pass on the rotation left by the
        // relative one.
        Child->SetRelativeRotation(FQuat::Identity);
        Child->SetWorldRotation(Turn);
        EXPECT_LT((Child->GetComponentQuat().RotateVector(Arm) - Expected).Size(), 1e-9) << Degrees;
        Child->SetRelativeLocationAndRotation(FVector::ZeroVector, Turn);
        EXPECT_LT((Child->GetRelativeTransform().GetRotation().RotateVector(Arm) - Expected).Size(), 1e-9) << Degrees;
    }
    // A rotator set afterwards wins over the kept quaternion.
    Child->SetRelativeRotation(FRotator(0, 90, 0));
    ExpectNear(Child->GetComponentQuat().RotateVector(FVector(1, 0, 0)), FVector(0, 1, 0));
}

TEST_F(SceneComponent, AttachmentRulesDecideWhatIsKept)
{
    Owner->SetActorLocation(FVector(100, 0, 0));
    Parent->SetRelativeScale3D(FVector(2));
    // The loose component starts at (10, 0, 0) with scale 1, and Parent is at (100, 0, 0) with
    // scale 2. Keeping relative values gives 100 + 2 * 10 = 120 and scale 2; keeping world values
    // leaves 10 and 1. Snapping puts it on Parent at 100, and the rule decides whether it takes
    // the scale of 2 or stays at 1.
    const TArray<FAttachCase> Cases = {
        {"keep relative", &FAttachmentTransformRules::KeepRelativeTransform, FVector(120, 0, 0), FVector(2)},
        {"keep world", &FAttachmentTransformRules::KeepWorldTransform, FVector(10, 0, 0), FVector(1)},
        {"snap without scale", &FAttachmentTransformRules::SnapToTargetNotIncludingScale, FVector(100, 0, 0), FVector(1)},
        {"snap with scale", &FAttachmentTransformRules::SnapToTargetIncludingScale, FVector(100, 0, 0), FVector(2)},
    };
    for (const FAttachCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // A new component for each case, so no attachment or changed transform carries over from
        // the one before.
        USceneComponent* Loose = NewObject<USceneComponent>(Owner);
        Loose->SetRelativeLocation(FVector(10, 0, 0));
        Loose->RegisterComponent();
        ASSERT_TRUE(Loose->AttachToComponent(Parent, *Case.Rules));
        ExpectNear(Loose->GetComponentLocation(), Case.ExpectedWorld);
        ExpectNear(Loose->GetComponentScale(), Case.ExpectedScale);
        EXPECT_EQ(Loose->GetAttachParent(), Parent);
    }
}

TEST_F(SceneComponent, AttachingIntoItsOwnSubtreeIsRefused)
{
    USceneComponent* Child = MakeChild(Parent, FVector::ZeroVector);
    ZE::FLogCapture Quiet(true);
    // Hanging Parent below its own child would close a loop that a walk up the attach parents
    // could not leave. Attaching it to itself is the shortest such loop. After both refusals
    // Parent still has no attach parent.
    EXPECT_FALSE(Parent->AttachToComponent(Child, FAttachmentTransformRules::KeepRelativeTransform));
    EXPECT_FALSE(Parent->AttachToComponent(Parent, FAttachmentTransformRules::KeepRelativeTransform));
    EXPECT_EQ(Parent->GetAttachParent(), nullptr);
}

TEST_F(SceneComponent, DetachingOrDestroyingTheParentKeepsChildrenWhereTheyAre)
{
    USceneComponent* Middle = MakeChild(Parent, FVector(100, 0, 0));
    USceneComponent* Leaf = MakeChild(Middle, FVector(10, 0, 0));
    Parent->SetRelativeRotation(FRotator(0, 90, 0));
    // The offsets add up to 110 along X, which yaw 90 turns onto Y.
    ExpectNear(Leaf->GetComponentLocation(), FVector(0, 110, 0));

    Leaf->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
    ExpectNear(Leaf->GetComponentLocation(), FVector(0, 110, 0));
    // Attached again without moving, so that the next step destroys a parent that really has this
    // child.
    Leaf->AttachToComponent(Middle, FAttachmentTransformRules::KeepWorldTransform);

    // The leaf is set free where it stands and is not handed on to Parent, so the recursive search
    // for Parent's children below comes back empty.
    Middle->DestroyComponent();
    EXPECT_EQ(Leaf->GetAttachParent(), nullptr);
    ExpectNear(Leaf->GetComponentLocation(), FVector(0, 110, 0));
    EXPECT_FALSE(IsValid(Middle));
    TArray<USceneComponent*> Children;
    Parent->GetChildrenComponents(true, Children);
    EXPECT_TRUE(Children.IsEmpty());
}

TEST_F(SceneComponent, VisibilityPropagatesOnlyWhenAskedAndTheOwnerCanHide)
{
    USceneComponent* Child = MakeChild(Parent, FVector::ZeroVector);
    // Without the second argument the change stays on Parent, and the child goes on rendering by
    // its own flag.
    Parent->SetVisibility(false);
    EXPECT_FALSE(Parent->ShouldRender());
    EXPECT_TRUE(Child->ShouldRender());
    Parent->SetVisibility(false, true);
    EXPECT_FALSE(Child->IsVisible());

    // Both are made visible again first, so the checks that follow depend on the hidden flags
    // alone.
    Parent->SetVisibility(true, true);
    Child->SetHiddenInGame(true);
    EXPECT_FALSE(Child->ShouldRender());
    Child->SetHiddenInGame(false);
    // Hiding the actor stops its components from rendering even when their own flags allow it.
    Owner->SetActorHiddenInGame(true);
    EXPECT_FALSE(Child->ShouldRender());
}

TEST_F(SceneComponent, CapsuleValuesScaleByTheSmallestWorldAxis)
{
    AActor* Actor = World->SpawnActor<AActor>();
    UCapsuleComponent* Capsule = NewObject<UCapsuleComponent>(Actor);
    // The capsule has to be the root for the actor's simple collision size at the end to be taken
    // from it.
    Actor->SetRootComponent(Capsule);
    Capsule->RegisterComponent();
    Capsule->SetCapsuleSize(30.f, 20.f);
    EXPECT_FLOAT_EQ(Capsule->GetUnscaledCapsuleHalfHeight(), 30.f); // never below the radius
    Capsule->SetCapsuleSize(30.f, 90.f);
    // The smallest axis is picked by size without its sign, so -0.5 counts as 0.5: the half height
    // is 90 * 0.5 = 45 and the radius 30 * 0.5 = 15.
    Capsule->SetWorldScale3D(FVector(2, -0.5, 3));
    EXPECT_FLOAT_EQ(Capsule->GetScaledCapsuleHalfHeight(), 45.f);
    EXPECT_FLOAT_EQ(Capsule->GetScaledCapsuleRadius(), 15.f);
    EXPECT_FLOAT_EQ(Actor->GetSimpleCollisionHalfHeight(), 45.f);
}
} // namespace
} // namespace WorldTests
