/*
 * Tests how material parameters are looked up and which material a mesh slot shows. A read on a
 * dynamic instance tries its own values, then each parent in turn, and ends in zero or null when
 * no one has the name. The component tests cover the other end: a slot shows the mesh's material
 * until it is overridden, and a dynamic instance created for a slot takes it over. The last test
 * covers the flags for visibility, shadow and custom depth.
 */
#include "RenderTestTypes.h"

#include "GameFramework/StaticMeshComponent.h"
#include "Render/EngineAssets.h"
#include "Render/Material.h"
#include "Render/MaterialInstance.h"
#include "Render/MaterialInstanceDynamic.h"
#include "Render/StaticMesh.h"
#include "Render/Texture.h"

#include <gtest/gtest.h>

namespace
{
TEST(MaterialInstanceDynamic, ReadsFallBackThroughTheParentChainThenToZero)
{
    UTexture2D* Noise = NewObject<UTexture2D>();
    UTexture2D* Stripes = NewObject<UTexture2D>();
    UMaterial* Base = NewObject<UMaterial>();
    Base->ScalarParameters.Add(TEXT("Exposure"), 1.f);
    Base->ScalarParameters.Add(TEXT("Hurt"), 0.25f);
    Base->VectorParameters.Add(TEXT("Accent"), FLinearColor::Blue);
    Base->TextureParameters.Add(TEXT("Capture"), Noise);
    // A content instance between the material and the dynamic one overrides one default.
    UMaterialInstanceConstant* Middle = NewObject<UMaterialInstanceConstant>();
    // Completes the chain the reads walk: the dynamic instance, then Middle, then Base.
    Middle->Parent = Base;
    Middle->ScalarParameterValues.Add({FMaterialParameterInfo(TEXT("Hurt")), 0.5f});

    UMaterialInstanceDynamic* Instance = UMaterialInstanceDynamic::Create(Middle, nullptr);
    ASSERT_NE(Instance, nullptr);
    Instance->SetScalarParameterValue(TEXT("Exposure"), 1.5f);
    Instance->SetScalarParameterValue(TEXT("NotInTheMaterial"), 7.f);
    Instance->SetScalarParameterValue(TEXT("Exposure"), 1.75f);
    // Overrides the texture of the same name in Base, so the read below must give Stripes and not
    // Noise.
    Instance->SetTextureParameterValue(TEXT("Capture"), Stripes);

    struct FScalarCase
    {
        const TCHAR* Name;
        float Expected;
    };
    const FScalarCase Scalars[] = {
        {TEXT("Exposure"), 1.75f},       // its own, last write wins
        {TEXT("NotInTheMaterial"), 7.f}, // any name is stored
        {TEXT("Hurt"), 0.5f},            // the middle instance's override
        {TEXT("Missing"), 0.f},          // nobody knows it
    };
    // Hurt shows the walk: the dynamic instance has no entry, Middle answers 0.5, and the 0.25 in
    // Base is never reached.
    for (const FScalarCase& Case : Scalars)
    {
        EXPECT_FLOAT_EQ(Instance->K2_GetScalarParameterValue(Case.Name), Case.Expected) << FString(Case.Name);
    }
    // Three sets were made under two names, so two entries remain.
    EXPECT_EQ(Instance->ScalarParameterValues.Num(), 2) << "a repeated set replaces its entry";
    EXPECT_EQ(Instance->K2_GetVectorParameterValue(TEXT("Accent")), FLinearColor::Blue);
    // Alpha is zero as well, which sets this fallback apart from opaque black.
    EXPECT_EQ(Instance->K2_GetVectorParameterValue(TEXT("Missing")), FLinearColor(0.f, 0.f, 0.f, 0.f));
    EXPECT_EQ(Instance->K2_GetTextureParameterValue(TEXT("Capture")), Stripes);
    EXPECT_EQ(Instance->K2_GetTextureParameterValue(TEXT("Missing")), nullptr);
    // Goes through Middle to the material at the root instead of stopping at the direct parent.
    EXPECT_EQ(Instance->GetMaterial(), Base);

    // A value no fallback would give, so that an untouched output can be told from one set to
    // zero.
    float Value = -1.f;
    EXPECT_FALSE(Instance->GetScalarParameterValue(FMaterialParameterInfo(TEXT("Missing")), Value));
    EXPECT_FLOAT_EQ(Value, -1.f) << "a failed read leaves the output alone";

    EXPECT_EQ(UMaterialInstanceDynamic::Create(nullptr, nullptr), nullptr);
}

// Two instances name each other as parent, so a walk without a limit would never end. The lookup
// must give up and answer as if nothing were found: null for the material, zero for a scalar.
TEST(MaterialInstanceDynamic, ALoopInContentIsABrokenChainNotAHang)
{
    UMaterialInstanceConstant* A = NewObject<UMaterialInstanceConstant>();
    UMaterialInstanceConstant* B = NewObject<UMaterialInstanceConstant>();
    A->Parent = B;
    B->Parent = A;
    UMaterialInstanceDynamic* Instance = UMaterialInstanceDynamic::Create(A, nullptr);
    EXPECT_EQ(Instance->GetMaterial(), nullptr);
    EXPECT_FLOAT_EQ(Instance->K2_GetScalarParameterValue(TEXT("Anything")), 0.f);
}

// Adds nothing to the base fixture; it gives the component tests a suite name of their own.
class PrimitiveMaterials : public FRenderWorldTest
{
};

TEST_F(PrimitiveMaterials, SlotsShowTheOverrideElseTheMeshMaterial)
{
    AActor* Owner = SpawnActorAt(FVector::ZeroVector);
    UStaticMeshComponent* Mesh = AddComponent<UStaticMeshComponent>(Owner, TEXT("Mesh"));
    // Slots come from the mesh, so without one there are none, and asking for slot 0 gives null
    // instead of failing.
    EXPECT_EQ(Mesh->GetNumMaterials(), 0);
    EXPECT_EQ(Mesh->GetMaterial(0), nullptr);

    UStaticMesh* Cube = ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Box);
    Mesh->SetStaticMesh(Cube);
    EXPECT_EQ(Mesh->GetNumMaterials(), 1);
    EXPECT_EQ(Mesh->GetMaterial(0), ZE::FEngineAssets::GetBasicShapeMaterial());
    EXPECT_EQ(Mesh->GetMaterial(1), nullptr);

    UMaterial* Flat = NewObject<UMaterial>();
    Mesh->SetMaterial(0, Flat);
    EXPECT_EQ(Mesh->GetMaterial(0), Flat);

    // With no source given, the new instance takes what the slot shows at that moment as its
    // parent, here Flat, and then replaces it in the slot.
    UMaterialInstanceDynamic* Dynamic = Mesh->CreateDynamicMaterialInstance(0);
    ASSERT_NE(Dynamic, nullptr);
    EXPECT_EQ(Dynamic->Parent.Get(), Flat);
    EXPECT_EQ(Mesh->GetMaterial(0), Dynamic);
    EXPECT_EQ(Mesh->CreateDynamicMaterialInstance(0), Dynamic) << "a slot that already holds one keeps it";

    UMaterial* Other = NewObject<UMaterial>();
    // An explicit source changes the rule: the slot's present dynamic instance is not reused, and
    // a new one on top of Other takes its place.
    UMaterialInstanceDynamic* FromOther = Mesh->CreateDynamicMaterialInstance(0, Other);
    EXPECT_EQ(FromOther->Parent.Get(), Other);
    EXPECT_EQ(Mesh->GetMaterial(0), FromOther);
}

TEST_F(PrimitiveMaterials, CaptureOnlyPrimitivesStayOutOfThePlayersView)
{
    AActor* Owner = SpawnActorAt(FVector::ZeroVector);
    UStaticMeshComponent* Preview = AddComponent<UStaticMeshComponent>(Owner, TEXT("Preview"));
    EXPECT_TRUE(Preview->ZE_IsVisibleInMainView());
    Preview->SetCastShadow(false);
    Preview->SetVisibleInSceneCaptureOnly(true);
    Preview->SetRenderCustomDepth(true);
    // Above the range of a byte on purpose. The value is clamped to 255; keeping only the low byte
    // would give 44.
    Preview->SetCustomDepthStencilValue(300);
    EXPECT_FALSE(Preview->ZE_IsVisibleInMainView());
    EXPECT_FALSE(Preview->CastShadow);
    EXPECT_TRUE(Preview->bRenderCustomDepth);
    EXPECT_EQ(Preview->CustomDepthStencilValue, 255) << "a stencil is one byte";
}
} // namespace
