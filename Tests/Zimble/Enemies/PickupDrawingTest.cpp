#include "PickupTestFixture.h"

#include "GameFramework/InstancedStaticMeshComponent.h"
#include "Render/EngineAssets.h"
#include "Render/Material.h"

namespace
{
class PickupDrawing : public FPickupTest
{
protected:
    UInstancedStaticMeshComponent* ComponentOf(int32 Visual, ECubeSide Face) const { return Pickups->renderer.GetComponent(Visual, Face); }

    static FTransform InstanceOf(const UInstancedStaticMeshComponent* Component, int32 Index)
    {
        FTransform Transform;
        EXPECT_TRUE(Component->GetInstanceTransform(Index, Transform));
        return Transform;
    }
};
} // namespace

TEST_F(PickupDrawing, DrawsEachKindOnItsFaceAtItsScale)
{
    UStaticMesh* Sweet = ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Sphere);
    UStaticMesh* Coin = ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Cylinder);
    UStaticMesh* Slice = ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Cone);
    Pickups->RegisterVisuals(Sweet, ZE::FEngineAssets::GetDefaultMaterial(), Coin);
    Pickups->sweetScale = 2.f;
    Pickups->coinDrawScale = 0.5f;
    for (const int32 Value : {4, 5, 19, 20})
    {
        Place(UPickupSubsystem::KindSweet, Top(Value * 10.0, 0), Value);
    }
    for (const int32 Value : {2, 3, 9, 10})
    {
        Place(UPickupSubsystem::KindCoin, FFacePoint(ECubeSide::North, FVector2D(0, Value * 10.0)), Value);
    }
    Pickups->DropCakeSlice(FFacePoint(ECubeSide::East, FVector2D::ZeroVector), 0.1f, Slice);
    // The hidden face is never drawn.
    Place(UPickupSubsystem::KindSweet, FFacePoint(ECubeSide::Bottom, FVector2D::ZeroVector));
    Engine().StepFrame();

    struct FCase
    {
        const char* What;
        int32 Visual;
        ECubeSide Face;
        uint8 Stencil;
        TArray<float> Scales;
    };
    const FCase Cases[] = {
        {"sweets: 1, 1.3 from 5, 1.7 from 20, times their scale", Pickups->sweetVisual, ECubeSide::Top, 2, {2.f, 2.6f, 2.6f, 3.4f}},
        {"coins: 1, 1.2 from 3, 1.5 from 10, times their scale", Pickups->coinVisual, ECubeSide::North, 4, {0.5f, 0.6f, 0.6f, 0.75f}},
        {"a cake slice", Pickups->cakeVisual, ECubeSide::East, 4, {1.f}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        const UInstancedStaticMeshComponent* Component = ComponentOf(Case.Visual, Case.Face);
        ASSERT_NE(Component, nullptr);
        EXPECT_TRUE(Component->bRenderCustomDepth);
        EXPECT_EQ(Component->CustomDepthStencilValue, Case.Stencil);
        ASSERT_EQ(Component->GetInstanceCount(), Case.Scales.Num());
        for (int32 Index = 0; Index < Case.Scales.Num(); ++Index)
        {
            EXPECT_NEAR(InstanceOf(Component, Index).GetScale3D().X, Case.Scales[Index], 1e-5) << Index;
        }
    }
    EXPECT_EQ(ComponentOf(Pickups->sweetVisual, ECubeSide::Bottom), nullptr);
    EXPECT_EQ(ComponentOf(Pickups->sweetVisual, ECubeSide::North), nullptr);

    // A resting sweet bobs and spins by its index; a thrown slice flies without bob.
    const float Time = Pickups->animTime;
    const FTransform Second = InstanceOf(ComponentOf(Pickups->sweetVisual, ECubeSide::Top), 1);
    EXPECT_NEAR(Second.GetLocation().X, 50.0, 1e-4);
    EXPECT_NEAR(Second.GetLocation().Z, 30.0 + 6.0 * std::sin(Time * 4.0 + 1.0), 1e-3);
    EXPECT_NEAR(FRotator::NormalizeAxis(Second.Rotator().Yaw), FRotator::NormalizeAxis(120.f * Time + 37.f), 1e-3);
    const FTransform Cake = InstanceOf(ComponentOf(Pickups->cakeVisual, ECubeSide::East), 0);
    EXPECT_NEAR(Cake.GetLocation().Z, Pickups->pickupHeights[8] + 30.0, 1e-3);
    EXPECT_NEAR(FRotator::NormalizeAxis(Cake.Rotator().Yaw), FRotator::NormalizeAxis(90.f * Time + 37.f * 8.f), 1e-3);

    Pickups->RemovePickupAt(0);
    Engine().StepFrame();
    EXPECT_EQ(ComponentOf(Pickups->sweetVisual, ECubeSide::Top)->GetInstanceCount(), 3) << "a collected pickup leaves the lists";
}

TEST_F(PickupDrawing, KindsSharingAVisualKeepTheirRowOrderAndAnEmptiedFaceIsCleared)
{
    UStaticMesh* Shared = ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Cylinder);
    Pickups->RegisterVisuals(ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Sphere), nullptr, Shared);
    Place(UPickupSubsystem::KindCoin, Top(10, 0), 1);
    Place(UPickupSubsystem::KindSweet, Top(20, 0));
    Pickups->DropCakeSlice(Top(30, 0), 0.1f, Shared);
    Place(UPickupSubsystem::KindCoin, Top(40, 0), 10);
    Place(UPickupSubsystem::KindCoin, FFacePoint(ECubeSide::North, FVector2D(50, 0)), 1);
    ASSERT_EQ(Pickups->cakeVisual, Pickups->coinVisual) << "the same mesh, material and stencil";
    Engine().StepFrame();

    const UInstancedStaticMeshComponent* OnTop = ComponentOf(Pickups->coinVisual, ECubeSide::Top);
    ASSERT_NE(OnTop, nullptr);
    ASSERT_EQ(OnTop->GetInstanceCount(), 3);
    const double Xs[] = {10.0, 30.0, 40.0};
    const double Scales[] = {1.0, 1.0, 1.5};
    for (int32 Index = 0; Index < 3; ++Index)
    {
        // The slice flies away from where it dropped; coins lie still.
        if (Index != 1)
        {
            EXPECT_NEAR(InstanceOf(OnTop, Index).GetLocation().X, Xs[Index], 1e-4) << Index;
        }
        EXPECT_NEAR(InstanceOf(OnTop, Index).GetScale3D().X, Scales[Index], 1e-5) << Index;
    }
    EXPECT_NEAR(FRotator::NormalizeAxis(InstanceOf(OnTop, 1).Rotator().Yaw), FRotator::NormalizeAxis(90.f * Pickups->animTime + 74.f), 1e-3)
        << "the slice in the middle spins as a slice";
    EXPECT_EQ(ComponentOf(Pickups->coinVisual, ECubeSide::North)->GetInstanceCount(), 1);

    Pickups->RemovePickupAt(4);
    Engine().StepFrame();
    EXPECT_EQ(ComponentOf(Pickups->coinVisual, ECubeSide::North)->GetInstanceCount(), 0) << "its last pickup gone, the face empties";
}

TEST_F(PickupDrawing, ANewTopFaceHidesTheNewHiddenFace)
{
    Pickups->RegisterVisuals(ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Sphere), nullptr, nullptr);
    for (const ECubeSide Face : {ECubeSide::Top, ECubeSide::North, ECubeSide::South, ECubeSide::East, ECubeSide::West})
    {
        Place(UPickupSubsystem::KindSweet, FFacePoint(Face, FVector2D::ZeroVector));
    }
    Engine().StepFrame();
    Cube->rotationDuration = 0.f;
    ASSERT_TRUE(Cube->RequestEdgeCrossing(FVector2D(1, 0)));
    Engine().StepFrames(2);
    const ECubeSide Hidden = Cube->GetHiddenFace();
    ASSERT_NE(Hidden, ECubeSide::Bottom);
    for (const ECubeSide Face : {ECubeSide::Top, ECubeSide::North, ECubeSide::South, ECubeSide::East, ECubeSide::West})
    {
        const UInstancedStaticMeshComponent* Component = ComponentOf(Pickups->sweetVisual, Face);
        ASSERT_NE(Component, nullptr);
        EXPECT_EQ(Component->IsVisible(), Face != Hidden) << int32(Face);
    }
}

TEST_F(PickupDrawing, AKindWithoutAVisualIsNotDrawnButStillPays)
{
    ASSERT_NE(SpawnHero(FVector2D::ZeroVector), nullptr);
    int32 Collected = 0;
    Pickups->OnExperienceCollected.AddLambda([&Collected](int32 Amount) { Collected += Amount; });
    Place(UPickupSubsystem::KindSweet, Top(0, 0), 3);
    Engine().StepFrame();
    EXPECT_EQ(Collected, 3);
    EXPECT_TRUE(Pickups->renderer.components.IsEmpty());
}

TEST_F(PickupDrawing, FindsTheNearestPickupNotYetAttracted)
{
    Place(UPickupSubsystem::KindSweet, Top(100, 0));
    Place(UPickupSubsystem::KindSweet, Top(-100, 0));
    Place(UPickupSubsystem::KindCoin, Top(50, 0));
    Place(UPickupSubsystem::KindSweet, FFacePoint(ECubeSide::North, FVector2D(10, 0)));
    Place(UPickupSubsystem::KindSweet, Top(30, 0));
    Pickups->pickupMagnetSpeeds[4] = 400.f;

    struct FCase
    {
        const char* What;
        uint8 Kind;
        ECubeSide Face;
        float Radius;
        bool bFound;
        FVector2D Expected;
    };
    const FCase Cases[] = {
        {"the first of two as near; attracted, other kinds and faces left out", UPickupSubsystem::KindSweet, ECubeSide::Top, 200.f, true,
         FVector2D(100, 0)},
        {"strictly within the radius", UPickupSubsystem::KindSweet, ECubeSide::Top, 100.f, false, FVector2D::ZeroVector},
        {"by kind", UPickupSubsystem::KindCoin, ECubeSide::Top, 51.f, true, FVector2D(50, 0)},
        {"by face", UPickupSubsystem::KindSweet, ECubeSide::North, 11.f, true, FVector2D(10, 0)},
        {"a kind absent", UPickupSubsystem::KindCakeSlice, ECubeSide::Top, 1000.f, false, FVector2D::ZeroVector},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        FVector2D Found(-1, -1);
        EXPECT_EQ(Pickups->FindNearestPickup(Case.Kind, Case.Face, FVector2D::ZeroVector, Case.Radius, Found), Case.bFound);
        if (Case.bFound)
        {
            EXPECT_EQ(Found, Case.Expected);
        }
    }
}
