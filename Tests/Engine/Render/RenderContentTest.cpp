/*
 * Checks that JSON descriptors written into a content folder come back as engine objects with the
 * right fields, and that built-in engine assets resolve by path. The content test writes the
 * files, loads a mesh, and follows its references from mesh to material to texture before loading
 * an effect and a curve. The other tests load basic shapes by path and compare a component's world
 * bounds with those of its mesh. LoadObject takes paths under /Game for the written files and
 * under /Engine for the built-ins.
 */
#include "RenderTestTypes.h"

#include "GameFramework/StaticMeshComponent.h"
#include "Render/CurveFloat.h"
#include "Render/EngineAssets.h"
#include "Render/Material.h"
#include "Render/NiagaraSystem.h"
#include "Render/StaticMesh.h"
#include "Render/Texture.h"
#include "UObject/SoftObjectPath.h"

#include <gtest/gtest.h>

namespace
{
const char* const TextureJson = R"({"class": "/Script/Engine.Texture2D", "properties": {"SizeX": 8, "SizeY": 2, "Color": [1, 0, 0, 1]}})";
// Base names the texture above by its object path, so loading this material also exercises a
// reference from one descriptor to another.
const char* const MaterialJson = R"({"class": "/Script/Engine.Material", "properties": {
  "Color": [0.5, 0.5, 0.5, 1],
  "ScalarParameters": {"Exposure": 1.5},
  "TextureParameters": {"Base": "/Game/Assets/T_Red.T_Red"},
  "CanvasFill": {"Shape": "Disc", "Value": "ScalarParameter", "Parameter": "StampTime", "Blend": "Max"}}})";
// Materials are listed in slot order: slot 0 is another written descriptor and slot 1 an engine
// asset, so one mesh covers both kinds of reference.
const char* const MeshJson = R"({"class": "StaticMesh", "properties": {
  "Shape": "Cylinder", "Size": [40, 40, 200], "NumMaterialSlots": 2,
  "Materials": ["/Game/Assets/M_Stamp.M_Stamp", "/Engine/BasicShapes/BasicShapeMaterial.BasicShapeMaterial"]}})";
const char* const SystemJson =
    R"({"class": "/Script/Niagara.NiagaraSystem", "properties": {"Duration": 0.5, "Count": 24, "Shape": "Ring"}})";
// Listed out of order on purpose: content is not sorted by hand.
const char* const CurveJson = R"({"class": "CurveFloat", "properties": {"FloatCurve": {"Keys": [
  {"Time": 1, "Value": 1, "InterpMode": "RCIM_Cubic"},
  {"Time": 0, "Value": 0, "InterpMode": "RCIM_Cubic"}]}}})";

class RenderContent : public ZE::FEngineTest
{
protected:
    // The tests write their own descriptors, so the engine has to start with a temporary content
    // root.
    void ConfigureEngine(ZE::FEngineFixtureOptions& Options) override { Options.bTemporaryContentRoot = true; }
};

TEST_F(RenderContent, DescriptorsOfEveryKindLoadFromContent)
{
    // All files are written before the first load, because the mesh names the material and the
    // material names the texture. Assets/T_Red.json is then reached as /Game/Assets/T_Red.T_Red.
    ASSERT_TRUE(Engine().WriteContentFile(TEXT("Assets/T_Red.json"), TextureJson));
    ASSERT_TRUE(Engine().WriteContentFile(TEXT("Assets/M_Stamp.json"), MaterialJson));
    ASSERT_TRUE(Engine().WriteContentFile(TEXT("Assets/SM_Pillar.json"), MeshJson));
    ASSERT_TRUE(Engine().WriteContentFile(TEXT("Assets/NS_Ring.json"), SystemJson));
    ASSERT_TRUE(Engine().WriteContentFile(TEXT("Assets/C_Ease.json"), CurveJson));

    UStaticMesh* Pillar = LoadObject<UStaticMesh>(nullptr, TEXT("/Game/Assets/SM_Pillar.SM_Pillar"));
    ASSERT_NE(Pillar, nullptr);
    EXPECT_EQ(Pillar->Shape, ZE::EMeshShape::Cylinder);
    // BoxExtent holds half sizes, so the descriptor's 40 x 40 x 200 becomes 20, 20, 100.
    EXPECT_EQ(Pillar->GetBounds().BoxExtent, FVector(20.0, 20.0, 100.0));
    UMaterial* Stamp = Cast<UMaterial>(Pillar->GetMaterial(0));
    ASSERT_NE(Stamp, nullptr);
    EXPECT_EQ(Stamp->GetPathName(), TEXT("/Game/Assets/M_Stamp.M_Stamp"));
    EXPECT_EQ(Pillar->GetMaterial(1), ZE::FEngineAssets::GetBasicShapeMaterial()) << "a hard reference to a built-in";

    EXPECT_EQ(Stamp->CanvasFill.Shape, ZE::ECanvasFillShape::Disc);
    EXPECT_EQ(Stamp->CanvasFill.Blend, ZE::ECanvasFillBlend::Max);
    EXPECT_EQ(Stamp->ZE_GetCanvasFillRule()->Parameter, FName(TEXT("StampTime")));
    UTexture* Base = nullptr;
    // The parameter lookup hands back the base texture type, so a cast is needed before the 2D
    // size and colour can be read.
    ASSERT_TRUE(Stamp->GetTextureParameterValue(FMaterialParameterInfo(TEXT("Base")), Base));
    UTexture2D* Red = Cast<UTexture2D>(Base);
    ASSERT_NE(Red, nullptr);
    EXPECT_EQ(Red->GetSizeX(), 8);
    EXPECT_EQ(Red->GetSizeY(), 2);
    EXPECT_EQ(Red->Color, FLinearColor::Red);

    UNiagaraSystem* Ring = LoadObject<UNiagaraSystem>(nullptr, TEXT("/Game/Assets/NS_Ring.NS_Ring"));
    ASSERT_NE(Ring, nullptr);
    EXPECT_FLOAT_EQ(Ring->Duration, 0.5f);
    EXPECT_EQ(Ring->Shape, ZE::EEffectShape::Ring);
    EXPECT_FALSE(Ring->IsLooping());

    UCurveFloat* Ease = LoadObject<UCurveFloat>(nullptr, TEXT("/Game/Assets/C_Ease.C_Ease"));
    ASSERT_NE(Ease, nullptr);
    // Times outside the keys hold the nearest end value: -1 gives the value at 0, and 2 gives the
    // value at 1. This also shows that the keys were put in time order on load.
    EXPECT_FLOAT_EQ(Ease->GetFloatValue(-1.f), 0.f);
    EXPECT_FLOAT_EQ(Ease->GetFloatValue(2.f), 1.f);
    // With flat tangents the cubic from 0 to 1 is 3t² - 2t³, which gives about 0.156 at 0.25 and
    // about 0.844 at 0.75.
    EXPECT_LT(Ease->GetFloatValue(0.25f), 0.25f) << "flat ends ease in";
    EXPECT_GT(Ease->GetFloatValue(0.75f), 0.75f) << "and out";
    // After the reset a single key of 2 remains, so the curve is 2 everywhere. A result cached
    // from the loaded keys would give 0.5 here.
    Ease->FloatCurve.Reset();
    Ease->FloatCurve.AddKey(0.f, 2.f);
    EXPECT_FLOAT_EQ(Ease->GetFloatValue(0.5f), 2.f) << "an edit to the keys is seen";
}

TEST_F(RenderContent, TheBuiltInShapesLoadByTheirEnginePaths)
{
    struct FCase
    {
        const TCHAR* Path;
        ZE::EMeshShape Shape;
    };
    // Cube appears twice because a path without the object name after the dot must find the same
    // shape.
    const FCase Cases[] = {
        {TEXT("/Engine/BasicShapes/Cube.Cube"), ZE::EMeshShape::Box},
        {TEXT("/Engine/BasicShapes/Cube"), ZE::EMeshShape::Box},
        {TEXT("/Engine/BasicShapes/Sphere.Sphere"), ZE::EMeshShape::Sphere},
        {TEXT("/Engine/BasicShapes/Cylinder.Cylinder"), ZE::EMeshShape::Cylinder},
        {TEXT("/Engine/BasicShapes/Cone.Cone"), ZE::EMeshShape::Cone},
        {TEXT("/Engine/BasicShapes/Plane.Plane"), ZE::EMeshShape::Plane},
    };
    for (const FCase& Case : Cases)
    {
        UStaticMesh* Mesh = LoadObject<UStaticMesh>(nullptr, Case.Path);
        ASSERT_NE(Mesh, nullptr) << FString(Case.Path);
        EXPECT_EQ(Mesh->Shape, Case.Shape) << FString(Case.Path);
    }
    UStaticMesh* Cube = LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cube.Cube"));
    EXPECT_EQ(Cube->GetBounds().BoxExtent, FVector(50.0, 50.0, 50.0));
    // Comparing pointers shows that a soft path resolves to the object already loaded and not to a
    // second copy.
    EXPECT_EQ(FSoftObjectPath(TEXT("/Engine/BasicShapes/Cube.Cube")).TryLoad(), Cube);
    // Both of these loads are meant to fail, hence LOAD_NoWarn. The first path exists but holds a
    // mesh, and the second names no built-in shape.
    EXPECT_EQ(LoadObject<UMaterial>(nullptr, TEXT("/Engine/BasicShapes/Cube.Cube"), nullptr, LOAD_NoWarn), nullptr) << "wrong class";
    EXPECT_EQ(LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Pyramid.Pyramid"), nullptr, LOAD_NoWarn), nullptr);
    EXPECT_EQ(UMaterial::GetDefaultMaterial(MD_Surface)->GetPathName(), TEXT("/Engine/EngineMaterials/DefaultMaterial.DefaultMaterial"));
}

class MeshBounds : public FRenderWorldTest
{
};

TEST_F(MeshBounds, AMeshComponentsBoundsAreItsMeshsInWorldSpace)
{
    // The scale of 2 doubles the cube's half size of 50 to 100, and the actor's height of 100
    // becomes the origin of the bounds. No frame is stepped, so the bounds must be current as soon
    // as the mesh is set.
    AActor* Owner = SpawnActorAt(FVector(0.0, 0.0, 100.0), FRotator::ZeroRotator, FVector(2.0));
    UStaticMeshComponent* Mesh = AddComponent<UStaticMeshComponent>(Owner, TEXT("CubeMesh"));
    Mesh->SetStaticMesh(ZE::FEngineAssets::GetBasicShape(ZE::EMeshShape::Box));
    EXPECT_TRUE(Mesh->Bounds.Origin.Equals(FVector(0.0, 0.0, 100.0), 1e-6));
    EXPECT_TRUE(Mesh->Bounds.BoxExtent.Equals(FVector(100.0), 1e-6));
}
} // namespace
