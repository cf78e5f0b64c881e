/*
 * Tests the instanced mesh component: how it stores, edits and removes instances, and how its
 * bounds follow them. Each test starts from one component placed off the origin, turned and
 * scaled, so a mix-up of world and component space shows up as a wrong number. Transforms and
 * custom floats sit in two parallel lists that must keep the same instance order. Edits are
 * counted per frame, while bounds only go stale on an edit and are recomputed at the frame's end
 * or when a reader asks. The bounds tests compare them with a box built independently from the
 * instance transforms.
 */
#include "RenderTestTypes.h"

#include "GameFramework/EngineLoop.h"
#include "GameFramework/InstancedStaticMeshComponent.h"
#include "Render/EngineAssets.h"
#include "Render/StaticMesh.h"
#include "UObject/GarbageCollection.h"
#include "UObject/WeakObjectPtr.h"

#include <gtest/gtest.h>

namespace
{
class InstancedStaticMesh : public FRenderWorldTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the spawn helpers used below come from it.
        FRenderWorldTest::SetUp();
        // The component sits at (100, 0, 0), turned 90 degrees and scaled 2.
        Owner = SpawnActorAt(FVector(100.0, 0.0, 0.0), FRotator(0.0, 90.0, 0.0), FVector(2.0));
        Mesh = AddComponent<UInstancedStaticMeshComponent>(Owner, TEXT("Crowd"));
        Mesh->SetStaticMesh(ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Box));
    }

    static FTransform At(double X, double Y = 0.0, double Z = 0.0) { return FTransform(FVector(X, Y, Z)); }

    // A failed read is reported with EXPECT rather than ASSERT, since gtest's ASSERT macros cannot
    // be used in a function that returns a value. The test carries on with whatever location the
    // transform holds.
    FVector InstanceLocation(int32 Index, bool bWorldSpace = false) const
    {
        FTransform T;
        EXPECT_TRUE(Mesh->GetInstanceTransform(Index, T, bWorldSpace));
        return T.GetLocation();
    }

    AActor* Owner = nullptr;
    UInstancedStaticMeshComponent* Mesh = nullptr;
};

TEST_F(InstancedStaticMesh, KeepsInstancesInComponentSpace)
{
    // Without the world-space flag the transform is stored as given. The read at the end of this
    // group turns local X 10 into world Y 20: scaled by 2, then turned from X to Y, then moved by
    // (100, 0, 0).
    const int32 Local = Mesh->AddInstance(At(10.0, 0.0, 0.0));
    // World (100, 20, 0) is 20 along the component's X (yaw 90), at scale 2: local (10, 0, 0).
    const int32 FromWorld = Mesh->AddInstance(At(100.0, 20.0, 0.0), true);

    EXPECT_EQ(Local, 0);
    EXPECT_EQ(FromWorld, 1);
    EXPECT_TRUE(InstanceLocation(0).Equals(FVector(10.0, 0.0, 0.0), 1e-6));
    EXPECT_TRUE(InstanceLocation(1).Equals(FVector(10.0, 0.0, 0.0), 1e-6));
    EXPECT_TRUE(InstanceLocation(0, true).Equals(FVector(100.0, 20.0, 0.0), 1e-6));

    // The two flags ask for indices and for world-space input. World Y 40 and 60 become local X 20
    // and 30, and the new instances follow the two already there, hence indices 2 and 3.
    const TArray<int32> Added = Mesh->AddInstances({At(100.0, 40.0, 0.0), At(100.0, 60.0, 0.0)}, true, true);
    EXPECT_EQ(Added, (TArray<int32>{2, 3}));
    EXPECT_TRUE(InstanceLocation(3).Equals(FVector(30.0, 0.0, 0.0), 1e-6));
    EXPECT_TRUE(Mesh->AddInstances({At(0.0)}, false).IsEmpty()) << "no indices unless asked";
}

TEST_F(InstancedStaticMesh, BatchUpdateRewritesARangeAndIsCountedPerFrame)
{
    Mesh->AddInstances({At(0.0), At(1.0), At(2.0)}, false);
    // Kept so that the counts of this frame can still be looked up by number after the step below
    // has moved the counter on.
    const uint64 Frame = GFrameCounter;

    // Starts at index 1 with two world-space transforms, so instances 1 and 2 are rewritten and 0
    // is left alone.
    ASSERT_TRUE(Mesh->BatchUpdateInstancesTransforms(1, {At(100.0, 40.0, 0.0), At(100.0, 60.0, 0.0)}, true, true, false));
    EXPECT_TRUE(InstanceLocation(0).Equals(FVector(0.0, 0.0, 0.0), 1e-6)) << "outside the range";
    EXPECT_TRUE(InstanceLocation(1).Equals(FVector(20.0, 0.0, 0.0), 1e-6));
    EXPECT_TRUE(InstanceLocation(2).Equals(FVector(30.0, 0.0, 0.0), 1e-6));
    // One call counts as one batch however many instances it writes. Adding the three instances
    // beforehand counted neither as a batch nor as a mark.
    EXPECT_EQ(Mesh->ZE_GetFrameStats().BatchUpdates, 1);
    EXPECT_EQ(Mesh->ZE_GetFrameStats().RenderStateMarks, 1);

    // A range that runs off the end changes nothing and counts nothing.
    EXPECT_FALSE(Mesh->BatchUpdateInstancesTransforms(2, {At(5.0), At(6.0)}, false, true));
    // The refused call needed indices 2 and 3 of a list of three. Index 2 was in range, yet it
    // still holds 30 and not 5, so the range is checked before anything is written.
    EXPECT_TRUE(InstanceLocation(2).Equals(FVector(30.0, 0.0, 0.0), 1e-6));
    EXPECT_EQ(Mesh->ZE_GetFrameStats().BatchUpdates, 1);

    Engine().StepFrame();
    EXPECT_EQ(Mesh->ZE_GetFrameStats().BatchUpdates, 0) << "a new frame counts afresh";
    EXPECT_EQ(Mesh->ZE_GetFrameStats(Frame).BatchUpdates, 1) << "the last frame's counts stay readable";
    ASSERT_TRUE(Mesh->BatchUpdateInstancesTransforms(0, {At(7.0)}, false, false));
    EXPECT_EQ(Mesh->ZE_GetFrameStats().BatchUpdates, 1);
    EXPECT_EQ(Mesh->ZE_GetFrameStats().RenderStateMarks, 0) << "not marked dirty when not asked";
}

TEST_F(InstancedStaticMesh, RewriteInPlaceSizesTheListAndCountsOneBatch)
{
    Mesh->SetNumCustomDataFloats(2);
    Mesh->AddInstances({At(0.0), At(1.0)}, false);
    // Goes to flat index 1 * 2 + 1 = 3. The last check of the test relies on this value being gone
    // once the list has shrunk and grown again.
    Mesh->SetCustomDataValue(1, 1, 5.f);
    Mesh->ZE_ResetFrameStats();

    struct FCase
    {
        const char* What;
        int32 Num;
        int32 Added;
        int32 Removed;
        int32 Batches;
    };
    // The order of the rows matters, because each one starts from the length the row before it
    // left: 2 to 4 to 4 to 1 to 0, and then a negative request that stays at 0.
    const FCase Cases[] = {
        {"grows at the end", 4, 2, 0, 1},        {"the same length", 4, 0, 0, 1},      {"shrinks from the end", 1, 0, 3, 1},
        {"empties without a batch", 0, 0, 1, 0}, {"below zero is empty", -3, 0, 0, 0},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        Mesh->ZE_ResetFrameStats();
        // The returned pointer is good for exactly the clamped count. For an empty list it is
        // never dereferenced, as the write loop below does not run.
        FInstancedStaticMeshInstanceData* Instances = Mesh->ZE_RewriteAllInstances(Case.Num);
        const int32 Num = FMath::Max(Case.Num, 0);
        ASSERT_EQ(Mesh->GetInstanceCount(), Num);
        // The custom data is resized together with the instances, two floats for each.
        EXPECT_EQ(Mesh->PerInstanceSMCustomData.Num(), 2 * Num);
        for (int32 Index = 0; Index < Num; ++Index)
        {
            Instances[Index].Transform = At(10.0 * Index);
        }
        for (int32 Index = 0; Index < Num; ++Index)
        {
            EXPECT_TRUE(InstanceLocation(Index).Equals(FVector(10.0 * Index, 0.0, 0.0), 1e-9)) << "written in component space";
        }
        const ZE::FInstancedMeshFrameStats Stats = Mesh->ZE_GetFrameStats();
        EXPECT_EQ(Stats.InstancesAdded, Case.Added);
        EXPECT_EQ(Stats.InstancesRemoved, Case.Removed);
        EXPECT_EQ(Stats.BatchUpdates, Case.Batches);
        EXPECT_EQ(Stats.RenderStateMarks, 0) << "the caller marks once written";
    }
    // Grows from the empty list the last row left, so both instances are new and the 5 written at
    // the start must not come back.
    Mesh->ZE_RewriteAllInstances(2);
    EXPECT_EQ(Mesh->PerInstanceSMCustomData, (TArray<float>{0.f, 0.f, 0.f, 0.f})) << "new instances' data starts at zero";
}

TEST_F(InstancedStaticMesh, CustomDataIsZeroFilledAndWrittenPerValueOrInOneCopy)
{
    Mesh->SetNumCustomDataFloats(3);
    Mesh->AddInstances({At(0.0), At(1.0)}, false);
    EXPECT_EQ(Mesh->PerInstanceSMCustomData, (TArray<float>{0.f, 0.f, 0.f, 0.f, 0.f, 0.f}));

    // Values lie instance after instance, so instance 1, value 2 is flat index 1 * 3 + 2 = 5, the
    // last of the six. Value 3 would be index 6, beyond this instance's share, and is refused.
    EXPECT_TRUE(Mesh->SetCustomDataValue(1, 2, 0.5f));
    EXPECT_FALSE(Mesh->SetCustomDataValue(1, 3, 9.f)) << "past the floats per instance";
    EXPECT_EQ(Mesh->PerInstanceSMCustomData, (TArray<float>{0.f, 0.f, 0.f, 0.f, 0.f, 0.5f}));
    Mesh->AddInstance(At(2.0));
    EXPECT_EQ(Mesh->PerInstanceSMCustomData.Num(), 9);
    EXPECT_EQ(Mesh->PerInstanceSMCustomData.Last(), 0.f);

    // The batch form game code uses: copy the whole range in, then mark the render state once.
    const int32 MarksBefore = Mesh->ZE_GetFrameStats().RenderStateMarks;
    const TArray<float> Frame = {1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f, 8.f, 9.f};
    // A raw copy checks no sizes, so the source must hold exactly instances times floats, here 3 *
    // 3 = 9. It also bypasses the component, which is why the render state has to be marked by
    // hand afterwards.
    std::copy(Frame.begin(), Frame.end(), Mesh->PerInstanceSMCustomData.GetData());
    Mesh->MarkRenderStateDirty();
    EXPECT_EQ(Mesh->PerInstanceSMCustomData, Frame);
    EXPECT_EQ(Mesh->ZE_GetFrameStats().RenderStateMarks, MarksBefore + 1);

    // Changing the count starts every instance over at zero.
    Mesh->SetNumCustomDataFloats(1);
    EXPECT_EQ(Mesh->PerInstanceSMCustomData, (TArray<float>{0.f, 0.f, 0.f}));
}

TEST_F(InstancedStaticMesh, RemovalKeepsTheOrderOfTheRestAndTheirData)
{
    Mesh->SetNumCustomDataFloats(1);
    Mesh->AddInstances({At(0.0), At(1.0), At(2.0), At(3.0), At(4.0)}, false);
    for (int32 I = 0; I < 5; ++I)
    {
        // Each value equals its instance's X, so a transform and its data that drift apart can be
        // told at once.
        Mesh->SetCustomDataValue(I, 0, float(I));
    }

    // Later instances move down by one instead of the last one filling the gap: 0, 2, 3, 4 remain,
    // and index 1 now reads 2.
    ASSERT_TRUE(Mesh->RemoveInstance(1));
    EXPECT_EQ(Mesh->GetInstanceCount(), 4);
    EXPECT_DOUBLE_EQ(InstanceLocation(1).X, 2.0);
    EXPECT_EQ(Mesh->PerInstanceSMCustomData, (TArray<float>{0.f, 2.f, 3.f, 4.f}));

    // Highest first, as a renderer shrinking its list passes them.
    ASSERT_TRUE(Mesh->RemoveInstances({3, 2}, true));
    EXPECT_EQ(Mesh->GetInstanceCount(), 2);
    EXPECT_DOUBLE_EQ(InstanceLocation(1).X, 2.0);
    EXPECT_EQ(Mesh->PerInstanceSMCustomData, (TArray<float>{0.f, 2.f}));

    // Index 0 exists but 7 does not, and the valid one must survive as well.
    EXPECT_FALSE(Mesh->RemoveInstances({0, 7})) << "all or nothing";
    EXPECT_EQ(Mesh->GetInstanceCount(), 2);

    Mesh->ClearInstances();
    EXPECT_EQ(Mesh->GetInstanceCount(), 0);
    EXPECT_TRUE(Mesh->PerInstanceSMCustomData.IsEmpty());
}

TEST_F(InstancedStaticMesh, BadIndicesAreRefused)
{
    Mesh->SetNumCustomDataFloats(2);
    Mesh->AddInstances({At(0.0), At(1.0)}, false);
    FTransform Out;
    struct FCase
    {
        const char* Name;
        bool bResult;
    };
    // The calls run while this array is being filled, in order, and the loop below only reports
    // their results. The count and data checks at the end therefore cover the effects of all
    // eight.
    const FCase Cases[] = {
        {"remove -1", Mesh->RemoveInstance(-1)},
        {"remove past end", Mesh->RemoveInstance(2)},
        {"update past end", Mesh->UpdateInstanceTransform(2, At(5.0))},
        {"read past end", Mesh->GetInstanceTransform(2, Out)},
        {"custom data of a missing instance", Mesh->SetCustomDataValue(2, 0, 1.f)},
        {"negative custom index", Mesh->SetCustomDataValue(0, -1, 1.f)},
        {"batch from a missing start", Mesh->BatchUpdateInstancesTransforms(2, {At(5.0)})},
        {"batch of one transform past end", Mesh->BatchUpdateInstancesTransform(1, 2, At(5.0))},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_FALSE(Case.bResult) << Case.Name;
    }
    EXPECT_EQ(Mesh->GetInstanceCount(), 2);
    EXPECT_EQ(Mesh->PerInstanceSMCustomData, (TArray<float>{0.f, 0.f, 0.f, 0.f}));
}

TEST_F(InstancedStaticMesh, BoundsCoverEveryInstance)
{
    Mesh->AddInstances({At(0.0), At(50.0)}, false);
    Mesh->MarkRenderStateDirty();
    // A mark leaves the bounds to the end of the frame; a reader that cannot wait asks for them.
    Mesh->UpdateBoundsIfStale();
    // Local X runs along world Y here, at scale 2: the boxes span local X -50..100.
    const FBox Box = Mesh->Bounds.GetBox();
    // The mesh box reaches 50 each way, so instances at 0 and 50 cover local X -50 to 100, which
    // doubles to world Y -100 to 200. World X is 100 plus or minus 50 * 2.
    EXPECT_NEAR(Box.Min.Y, -100.0, 1e-6);
    EXPECT_NEAR(Box.Max.Y, 200.0, 1e-6);
    EXPECT_NEAR(Box.Min.X, 0.0, 1e-6);
    EXPECT_NEAR(Box.Max.X, 200.0, 1e-6);
}

// The union of every instance's mesh box in world space, each from its full world transform.
FBox ReferenceBox(const UInstancedStaticMeshComponent& Mesh)
{
    const FBoxSphereBounds MeshBounds = Mesh.GetStaticMesh()->GetBounds();
    // Starts as an empty box, so the first instance sets it and the origin is not drawn into the
    // union.
    FBox Box(ForceInit);
    for (int32 I = 0; I < Mesh.GetInstanceCount(); ++I)
    {
        FTransform World;
        Mesh.GetInstanceTransform(I, World, true);
        Box += MeshBounds.TransformBy(World).GetBox();
    }
    return Box;
}

TEST_F(InstancedStaticMesh, BoundsAfterABatchUpdateCoverTheMovedInstancesOnceTheFrameEnds)
{
    Mesh->AddInstances({At(0.0), At(0.0), At(0.0)}, false);
    Mesh->MarkRenderStateDirty();
    // Lets the bounds settle for the initial instances, so that the staleness checked below comes
    // from the batch alone.
    Engine().StepFrame();

    // Turned about a slanted axis, squashed, mirrored: the box must follow each one's rotation.
    const TArray<FTransform> Moved = {
        FTransform(FQuat(FVector(1.0, 1.0, 0.0).GetSafeNormal(), 0.7), FVector(300.0, -40.0, 25.0), FVector(1.0, 0.25, 3.0)),
        FTransform(FRotator(10.0, 35.0, -60.0), FVector(-120.0, 80.0, 0.0), FVector(-2.0, 1.0, 1.0)),
        FTransform(FVector(0.0, 0.0, 500.0)),
    };
    ASSERT_TRUE(Mesh->BatchUpdateInstancesTransforms(0, Moved, false, true));
    EXPECT_TRUE(Mesh->AreBoundsStale());

    const FBox Expected = ReferenceBox(*Mesh);
    // Mid-frame the actor's bounds bring the stale ones up to date.
    EXPECT_TRUE(Owner->GetComponentsBoundingBox(true).Equals(Expected, 1e-6));

    // Moves an instance after the bounds were already refreshed in this frame. The mark has to
    // make them stale a second time, or the frame would end with the old box.
    Mesh->UpdateInstanceTransform(2, At(-700.0), false, true);
    const FBox AfterSecondMove = ReferenceBox(*Mesh);
    Engine().StepFrame();
    EXPECT_FALSE(Mesh->AreBoundsStale());
    // The component turns by a quarter, so the component-space union is exact.
    EXPECT_TRUE(Mesh->Bounds.GetBox().Equals(AfterSecondMove, 1e-6));
    // Every corner of every instance's box lies inside the sphere too.
    const FSphere Sphere = Mesh->Bounds.GetSphere();
    // Only the extent is used, so the corners are taken around the mesh's own origin.
    const FVector Extent = Mesh->GetStaticMesh()->GetBounds().BoxExtent;
    for (int32 I = 0; I < Mesh->GetInstanceCount(); ++I)
    {
        FTransform World;
        Mesh->GetInstanceTransform(I, World, true);
        for (int32 Corner = 0; Corner < 8; ++Corner)
        {
            // The three bits of the counter pick the sign on X, Y and Z. Corner 5, for example, is
            // bits 1 and 4: plus X, minus Y, plus Z.
            const FVector Local((Corner & 1) ? Extent.X : -Extent.X, (Corner & 2) ? Extent.Y : -Extent.Y,
                                (Corner & 4) ? Extent.Z : -Extent.Z);
            EXPECT_LE((World.TransformPosition(Local) - Sphere.Center).Size(), Sphere.W + 1e-6) << "instance " << I << " corner " << Corner;
        }
    }
}

TEST_F(InstancedStaticMesh, BoundsUnderAnObliqueComponentStillCoverEveryInstance)
{
    // At a slanted angle, boxing in component space and then boxing the result in world space can
    // give a larger box than the exact union. The test therefore asks only that the expected box
    // is contained, not that the two are equal.
    Owner->GetRootComponent()->SetWorldRotation(FRotator(20.0, 33.0, 71.0));
    Mesh->AddInstances({FTransform(FRotator(0.0, 45.0, 0.0), FVector(40.0, 0.0, 0.0)), At(-60.0, 10.0, 5.0)}, false);
    Mesh->MarkRenderStateDirty();
    Engine().StepFrame();

    const FBox Expected = ReferenceBox(*Mesh);
    const FBox Box = Mesh->Bounds.GetBox().ExpandBy(1e-6);
    EXPECT_TRUE(Box.IsInsideOrOn(Expected.Min) && Box.IsInsideOrOn(Expected.Max));
}

// Bounds taken by a whole batch as it copies must be the bounds of the instances as they are at
// the frame's end, whatever came after the batch.
TEST_F(InstancedStaticMesh, BoundsTakenDuringAWholeBatchMatchTheInstancesAtTheFrameEnd)
{
    // Turns about Z alone (the cheap path), turned and tilted ones, mirrored and squashed scales.
    const TArray<FTransform> Crowd = {
        FTransform(FRotator(0.0, 37.0, 0.0), FVector(300.0, -40.0, 25.0), FVector(1.5)),
        FTransform(FQuat(0.0, 0.0, -0.6, 0.8), FVector(-120.0, 80.0, 0.0), FVector(-2.0, 1.0, 0.5)),
        FTransform(FRotator(10.0, 35.0, -60.0), FVector(40.0, 700.0, -30.0), FVector(1.0, 0.25, 3.0)),
        At(-500.0, 0.0, 90.0),
    };
    // A second component on the same owner that never receives a batch, so its bounds can only
    // come from the finished instance list.
    UInstancedStaticMeshComponent* Fresh = AddComponent<UInstancedStaticMeshComponent>(Owner, TEXT("Fresh"));
    Fresh->SetStaticMesh(Mesh->GetStaticMesh());
    auto ExpectSameBounds = [this, Fresh](const char* Step)
    {
        // Assigning the list directly hands over the instances without any batch call. The mark is
        // then needed for the bounds to be recomputed in the coming step.
        Fresh->PerInstanceSMData = Mesh->PerInstanceSMData;
        Fresh->MarkRenderStateDirty();
        Engine().StepFrame();
        // An exact comparison without tolerance: both ways of computing the bounds must agree to
        // the last bit.
        EXPECT_EQ(Mesh->Bounds, Fresh->Bounds) << Step;
        EXPECT_TRUE(Mesh->Bounds.GetBox().ExpandBy(1e-6).IsInsideOrOn(ReferenceBox(*Mesh).Min)) << Step;
        EXPECT_TRUE(Mesh->Bounds.GetBox().ExpandBy(1e-6).IsInsideOrOn(ReferenceBox(*Mesh).Max)) << Step;
    };
    Mesh->AddInstances({At(0.0), At(0.0), At(0.0), At(0.0)}, false);
    ASSERT_TRUE(Mesh->BatchUpdateInstancesTransforms(0, Crowd, false, true));
    ExpectSameBounds("whole batch");

    ASSERT_TRUE(Mesh->BatchUpdateInstancesTransforms(0, Crowd, false, true));
    // The last flag leaves the render state unmarked, but the batch has already made the bounds
    // stale. The frame's end must see X 900 and not the batch's -500.
    Mesh->UpdateInstanceTransform(3, At(900.0), false, false);
    ExpectSameBounds("one instance moved after the batch, unmarked");

    ASSERT_TRUE(Mesh->BatchUpdateInstancesTransforms(0, Crowd, false, true));
    // Shortens the list to two and overwrites the second entry, so both the count and a transform
    // differ from what the batch saw.
    Mesh->ZE_RewriteAllInstances(2)[1].Transform = At(0.0, -800.0);
    Mesh->MarkRenderStateDirty();
    ExpectSameBounds("rewritten in place after the batch");

    // Brings the list back to four, as the batch of four transforms would otherwise run off its
    // end.
    Mesh->AddInstances({At(0.0), At(0.0)}, false);
    ASSERT_TRUE(Mesh->BatchUpdateInstancesTransforms(0, Crowd, false, true));
    // Bounds taken during the batch were based on the box mesh, so they no longer apply once the
    // shape changes. The reference component must switch too, or the comparison would be between
    // two meshes.
    Mesh->SetStaticMesh(ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Sphere));
    Fresh->SetStaticMesh(Mesh->GetStaticMesh());
    ExpectSameBounds("another mesh after the batch");

    // The same transforms are now read as world space, so the bounds must come from the converted
    // transforms and not from the input as passed.
    ASSERT_TRUE(Mesh->BatchUpdateInstancesTransforms(0, Crowd, true, true));
    ExpectSameBounds("a batch from world space");
}

TEST_F(InstancedStaticMesh, AComponentFreedWithStaleBoundsIsSkippedAtTheFrameEnd)
{
    Mesh->AddInstances({At(0.0)}, false);
    Mesh->MarkRenderStateDirty();
    // Taken while the component is alive, because the raw pointer in the fixture dangles after the
    // purge and must not be touched again.
    const TWeakObjectPtr<UInstancedStaticMeshComponent> Weak(Mesh);
    Mesh->DestroyComponent();
    // Freed before any frame ends, so the end of the next frame finds it gone.
    ZE::PurgeGarbage();
    Engine().StepFrame();
    EXPECT_TRUE(Weak.IsStale(false)) << "freed, not only destroyed";
}
} // namespace
