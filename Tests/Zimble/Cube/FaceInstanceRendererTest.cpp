/*
 * Checks the renderer that draws objects on the cube's faces through instanced mesh components. An
 * owner registers a visual once and then, for each frame, clears the lists, fills a bucket of
 * face-local transforms and custom floats per visual and face, and calls Flush. Flush creates a
 * component under the face's anchor when it first needs one and copies the bucket into it, passing
 * over the hidden face and faces left out by the mask. The tests follow that cycle, largely
 * through DrawFrame, and compare the components with what was put into the buckets.
 */
#include "CubeTestFixture.h"

#include "Cube/FaceInstanceRenderer.h"
#include "GameFramework/InstancedStaticMeshComponent.h"
#include "GameFramework/World.h"
#include "Render/EngineAssets.h"
#include "Render/Material.h"

namespace
{
class FaceInstanceRenderer : public FCubeTest
{
protected:
    void SetUp() override
    {
        // The base has to run first, as it makes the cube whose anchors the renderer attaches to.
        FCubeTest::SetUp();
        Box = ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Box);
        Ball = ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Sphere);
        Paint = ZE::FEngineAssets::GetDefaultMaterial();
    }

    // One frame of an owner: clear, fill, flush.
    void DrawFrame(const TArray<TPair<ECubeSide, int32>>& Counts, int32 Visual, ECubeSide Hidden = ECubeSide::Bottom,
                   const TArray<bool>& Mask = {})
    {
        Renderer.ClearInstances();
        // Read from the registration, so the number of floats added per instance fits what Flush
        // expects for this visual.
        const int32 Floats = Renderer.visualCustomDataCounts[Visual];
        for (const TPair<ECubeSide, int32>& Entry : Counts)
        {
            for (int32 I = 0; I < Entry.Value; ++I)
            {
                Renderer.GetBucket(Visual, Entry.Key).Add(InstanceAt(I));
                for (int32 F = 0; F < Floats; ++F)
                {
                    // The floats form one flat list, instance after instance, and the value tells
                    // where it belongs: instance 2, float 1 gives 21.
                    Renderer.GetData(Visual, Entry.Key).Add(float(I * 10 + F));
                }
            }
        }
        Renderer.Flush(Cube, Mask, Hidden);
    }

    static FTransform InstanceAt(int32 I) { return FTransform(FVector(100.0 * I, -50.0, 5.0)); }

    // Returns -1 when no component exists, which keeps that apart from 0, a component whose
    // instances are gone.
    int32 Count(int32 Visual, ECubeSide Face) const
    {
        const UInstancedStaticMeshComponent* Component = Renderer.GetComponent(Visual, Face);
        return Component ? Component->GetInstanceCount() : -1;
    }

    FFaceInstanceRenderer Renderer;
    UStaticMesh* Box = nullptr;
    UStaticMesh* Ball = nullptr;
    UMaterial* Paint = nullptr;
};
} // namespace

TEST_F(FaceInstanceRenderer, RegistersEachMeshMaterialAndStencilOnce)
{
    struct FCase
    {
        const char* What;
        UStaticMesh* Mesh;
        UMaterialInterface* Material;
        bool bShadow;
        int32 Floats;
        uint8 Stencil;
        int32 Expected;
    };
    // The cases share one renderer, so their order matters. Mesh, material and stencil together
    // identify a visual. The second case differs from the first only in shadow and float count, so
    // it gets index 0 back, and a null mesh gives -1 without using up an index.
    const FCase Cases[] = {
        {"first", Box, nullptr, true, 2, 0, 0},         {"same again, other flags", Box, nullptr, false, 5, 0, 0},
        {"other material", Box, Paint, true, 0, 0, 1},  {"other stencil", Box, nullptr, true, 0, 2, 2},
        {"other mesh", Ball, nullptr, false, -3, 0, 3}, {"no mesh", nullptr, nullptr, true, 0, 0, -1},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(Renderer.RegisterVisual(Case.Mesh, Case.Material, Case.bShadow, Case.Floats, Case.Stencil), Case.Expected) << Case.What;
    }
    EXPECT_TRUE(Renderer.visualCastShadow[0]) << "the first registration's flags stay";
    EXPECT_EQ(Renderer.visualCustomDataCounts[0], 2);
    EXPECT_EQ(Renderer.visualCustomDataCounts[3], 0) << "a negative count is none";
    // Each of the four visuals owns one slot per face in these flat lists, 24 in all, made at
    // registration even though the components come later.
    EXPECT_EQ(Renderer.components.Num(), 4 * 6);
    EXPECT_EQ(Renderer.bucketTransforms.Num(), 4 * 6);
    EXPECT_EQ(Renderer.bucketData.Num(), 4 * 6);
    for (ECubeSide Face : AllCubeSides)
    {
        EXPECT_EQ(Renderer.GetComponent(3, Face), nullptr) << "components wait for a first object";
    }

    Renderer.Reset();
    EXPECT_TRUE(Renderer.visualMeshes.IsEmpty());
    EXPECT_TRUE(Renderer.components.IsEmpty());
    EXPECT_TRUE(Renderer.bucketTransforms.IsEmpty());
    EXPECT_EQ(Renderer.RegisterVisual(Ball, nullptr, true, 0, 0), 0) << "indices start over";
    // Registering after a reset makes new, empty buckets, so nothing from the earlier visuals
    // shows up under the reused index 0.
    EXPECT_TRUE(Renderer.GetBucket(0, ECubeSide::Top).IsEmpty());
}

TEST_F(FaceInstanceRenderer, BuildsOneComponentPerVisualAndFaceUnderTheAnchor)
{
    const int32 Visual = Renderer.RegisterVisual(Box, Paint, false, 2, 4);
    DrawFrame({{ECubeSide::Top, 3}, {ECubeSide::North, 2}}, Visual);

    for (ECubeSide Face : {ECubeSide::Top, ECubeSide::North})
    {
        UInstancedStaticMeshComponent* Component = Renderer.GetComponent(Visual, Face);
        ASSERT_NE(Component, nullptr) << CubeSideName(Face);
        EXPECT_EQ(Component->GetAttachParent(), Cube->GetFaceAnchor(Face));
        EXPECT_EQ(Component->GetOwner(), Cube);
        EXPECT_TRUE(Cube->GetInstanceComponents().Contains(Component));
        EXPECT_TRUE(Component->IsRegistered());
        EXPECT_TRUE(Component->IsVisible());
        EXPECT_EQ(Component->GetStaticMesh(), Box);
        EXPECT_EQ(Component->GetMaterial(0), Paint);
        EXPECT_EQ(Component->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
        EXPECT_FALSE(Component->GetGenerateOverlapEvents());
        EXPECT_FALSE(Component->CanEverAffectNavigation());
        EXPECT_FALSE(Component->CastShadow);
        // The stencil value of 4 given at registration also switches on custom depth, without
        // which the value would not be drawn.
        EXPECT_TRUE(Component->bRenderCustomDepth);
        EXPECT_EQ(Component->CustomDepthStencilValue, 4);
        EXPECT_EQ(Component->NumCustomDataFloats, 2);
    }
    EXPECT_EQ(Count(Visual, ECubeSide::Top), 3);
    EXPECT_EQ(Count(Visual, ECubeSide::North), 2);
    EXPECT_EQ(Count(Visual, ECubeSide::East), -1) << "no objects, no component";

    const UInstancedStaticMeshComponent* Top = Renderer.GetComponent(Visual, ECubeSide::Top);
    for (int32 I = 0; I < 3; ++I)
    {
        FTransform Instance;
        ASSERT_TRUE(Top->GetInstanceTransform(I, Instance));
        EXPECT_EQ(Instance.GetLocation(), InstanceAt(I).GetLocation()) << "face-local, as given";
    }
    EXPECT_EQ(Top->PerInstanceSMCustomData, TArray<float>({0, 1, 10, 11, 20, 21}));
    // The three instances reach the component in a single batch update and not one by one.
    EXPECT_EQ(Top->ZE_GetFrameStats().BatchUpdates, 1);
}

TEST_F(FaceInstanceRenderer, FramesGrowAndShrinkTheInstanceListsInPlace)
{
    const int32 Visual = Renderer.RegisterVisual(Box, nullptr, true, 1, 0);
    // Each pair is the count on Top and the count on South. South is emptied in the third frame
    // and Top in the fourth, and both are filled again in the last.
    const int32 Frames[][2] = {{2, 4}, {5, 1}, {5, 0}, {0, 3}, {1, 1}};
    // The address is compared at the end. It is only good while no further visual is registered,
    // since that grows the list holding the buckets.
    const TArray<FTransform>* TopList = &Renderer.GetBucket(Visual, ECubeSide::Top);
    for (const auto& Frame : Frames)
    {
        // A new frame before each draw keeps the batch updates of the previous round out of the
        // count checked below.
        Engine().StepFrame();
        DrawFrame({{ECubeSide::Top, Frame[0]}, {ECubeSide::South, Frame[1]}}, Visual);
        EXPECT_EQ(Count(Visual, ECubeSide::Top), Frame[0]);
        EXPECT_EQ(Count(Visual, ECubeSide::South), Frame[1]) << "an emptied face keeps its component";
        const UInstancedStaticMeshComponent* Top = Renderer.GetComponent(Visual, ECubeSide::Top);
        // A bucket that is empty removes the instances without sending a batch update.
        EXPECT_EQ(Top->ZE_GetFrameStats().BatchUpdates, Frame[0] > 0 ? 1 : 0);
        TArray<float> Expected;
        for (int32 I = 0; I < Frame[0]; ++I)
        {
            Expected.Add(float(I * 10));
        }
        EXPECT_EQ(Top->PerInstanceSMCustomData, Expected);
    }
    EXPECT_EQ(&Renderer.GetBucket(Visual, ECubeSide::Top), TopList);
    EXPECT_GE(Renderer.GetBucket(Visual, ECubeSide::Top).Max(), 5) << "cleared lists keep their capacity";
}

TEST_F(FaceInstanceRenderer, LeavesTheHiddenFaceAndMaskedFacesAsTheyWere)
{
    const int32 Visual = Renderer.RegisterVisual(Box, nullptr, true, 0, 0);
    // Bottom is filled like the others, but it is the hidden face, so Flush does not even create
    // its component.
    DrawFrame({{ECubeSide::North, 2}, {ECubeSide::East, 2}, {ECubeSide::Bottom, 4}}, Visual, ECubeSide::Bottom);
    EXPECT_EQ(Count(Visual, ECubeSide::Bottom), -1) << "nothing is drawn on the hidden face";

    DrawFrame({{ECubeSide::North, 5}, {ECubeSide::East, 5}}, Visual, ECubeSide::North);
    EXPECT_EQ(Count(Visual, ECubeSide::North), 2) << "hidden: keeps its instances";
    EXPECT_EQ(Count(Visual, ECubeSide::East), 5);

    // The mask is indexed by the value of ECubeSide, and index 4 is East. North keeps the two
    // instances from the first frame although its bucket now holds one.
    TArray<bool> OnlyEast = {false, false, false, false, true, false};
    DrawFrame({{ECubeSide::North, 1}, {ECubeSide::East, 1}}, Visual, ECubeSide::Bottom, OnlyEast);
    EXPECT_EQ(Count(Visual, ECubeSide::North), 2) << "not in the mask";
    EXPECT_EQ(Count(Visual, ECubeSide::East), 1);

    // With fewer than six entries the mask is ignored as a whole, so North and East are updated
    // although neither has an entry.
    const TArray<bool> ShortMask = {false, false};
    DrawFrame({{ECubeSide::North, 3}, {ECubeSide::East, 3}}, Visual, ECubeSide::Bottom, ShortMask);
    EXPECT_EQ(Count(Visual, ECubeSide::North), 3) << "a short mask selects every face";
    EXPECT_EQ(Count(Visual, ECubeSide::East), 3);
}

TEST_F(FaceInstanceRenderer, HidingAFaceShowsTheOthers)
{
    const int32 Visual = Renderer.RegisterVisual(Box, nullptr, true, 0, 0);
    // Flush would skip the hidden face, so the component is created directly. The last argument
    // names the hidden face, and as it is the same face the component starts out invisible.
    UInstancedStaticMeshComponent* Under = Renderer.GetOrCreateComponent(Cube, Visual, ECubeSide::Bottom, ECubeSide::Bottom);
    ASSERT_NE(Under, nullptr);
    EXPECT_FALSE(Under->IsVisible()) << "made while its face is hidden";
    DrawFrame({{ECubeSide::Top, 1}, {ECubeSide::West, 1}}, Visual);

    // Works on the existing components at once, with no flush: Bottom appears, Top disappears and
    // West stays visible.
    Renderer.HideFace(ECubeSide::Top);
    EXPECT_TRUE(Under->IsVisible());
    EXPECT_FALSE(Renderer.GetComponent(Visual, ECubeSide::Top)->IsVisible());
    EXPECT_TRUE(Renderer.GetComponent(Visual, ECubeSide::West)->IsVisible());
}

TEST_F(FaceInstanceRenderer, IgnoresCustomDataOfTheWrongLength)
{
    const int32 Visual = Renderer.RegisterVisual(Box, nullptr, true, 2, 0);
    DrawFrame({{ECubeSide::Top, 2}}, Visual);
    Renderer.ClearInstances();
    for (int32 I = 0; I < 3; ++I)
    {
        Renderer.GetBucket(Visual, ECubeSide::Top).Add(InstanceAt(I));
    }
    // Three instances with two floats each need six values, and here there are five. The list is
    // then ignored as a whole: the first two instances keep 0, 1, 10, 11 from the earlier frame
    // and the new third one gets zeros. The transforms are still taken over.
    Renderer.GetData(Visual, ECubeSide::Top) = {7, 7, 7, 7, 7};
    Renderer.Flush(Cube, {}, ECubeSide::Bottom);
    EXPECT_EQ(Count(Visual, ECubeSide::Top), 3);
    EXPECT_EQ(Renderer.GetComponent(Visual, ECubeSide::Top)->PerInstanceSMCustomData, TArray<float>({0, 1, 10, 11, 0, 0}));
}

TEST_F(FaceInstanceRenderer, WaitsForTheCubeAndItsAnchors)
{
    const int32 Visual = Renderer.RegisterVisual(Box, nullptr, true, 0, 0);
    Renderer.GetBucket(Visual, ECubeSide::Top).Add(InstanceAt(0));
    // A flush without a cube creates nothing and leaves the bucket filled. The last flush below
    // relies on that, because the object is added only once.
    Renderer.Flush(nullptr, {}, ECubeSide::Bottom);
    EXPECT_EQ(Renderer.GetComponent(Visual, ECubeSide::Top), nullptr);

    // A copy is needed, since Reset empties the cube's own list and the anchors are put back
    // afterwards.
    const TArray<TObjectPtr<USceneComponent>> Anchors = Cube->faceAnchors;
    Cube->faceAnchors.Reset();
    Renderer.Flush(Cube, {}, ECubeSide::Bottom);
    EXPECT_EQ(Renderer.GetComponent(Visual, ECubeSide::Top), nullptr) << "no anchor, no component";
    Cube->faceAnchors = Anchors;
    Renderer.Flush(Cube, {}, ECubeSide::Bottom);
    EXPECT_EQ(Count(Visual, ECubeSide::Top), 1) << "tried again on the next flush";
}

TEST_F(FaceInstanceRenderer, InstancesTurnWithTheirFace)
{
    // Folding has to be off before construction. A folded side anchor leans away from the cube,
    // while FacePointToWorld gives positions on the cube's real face, so the two would not agree.
    ACubeWorld* Plain = GetWorld()->SpawnActorDeferred<ACubeWorld>(ACubeWorld::StaticClass(), FTransform(FVector(40, 0, -60)));
    Plain->bFoldNeighbourFaces = false;
    Plain->FinishSpawning(FTransform(FVector(40, 0, -60)));
    const int32 Visual = Renderer.RegisterVisual(Ball, nullptr, true, 0, 0);
    for (int32 Stage = 0; Stage < 2; ++Stage)
    {
        Renderer.ClearInstances();
        Renderer.GetBucket(Visual, ECubeSide::South).Add(FTransform(FVector(300, -20, 15)));
        // The hidden face is asked for again in each stage, because the roll changes it. South is
        // a side at first and the top after the roll towards -X, so it is drawn both times.
        Renderer.Flush(Plain, {}, Plain->GetHiddenFace());
        const UInstancedStaticMeshComponent* South = Renderer.GetComponent(Visual, ECubeSide::South);
        ASSERT_NE(South, nullptr);
        FTransform Instance;
        // The last argument asks for the transform in world space, which includes the anchor's
        // turn with the cube.
        ASSERT_TRUE(South->GetInstanceTransform(0, Instance, true));
        const FVector Expected = Plain->FacePointToWorld(FFacePoint(ECubeSide::South, FVector2D(300, -20))) +
                                 Plain->GetCubeRotation().RotateVector(ACubeWorld::GetFaceNormal(ECubeSide::South)) * 15.0;
        EXPECT_LT((Instance.GetLocation() - Expected).Size(), 1e-6) << "stage " << Stage;
        // Rolls only after the checks, so stage 1 compares a turned cube with the same face-local
        // position.
        ASSERT_TRUE(Plain->RequestEdgeCrossing(FVector2D(-1, 0)));
        ASSERT_TRUE(Engine().StepUntil([Plain] { return !Plain->IsRotating(); }, 600));
    }
}
