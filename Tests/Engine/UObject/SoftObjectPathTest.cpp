/*
 * Checks how a soft object path is read from text and how soft pointers turn such a path into an
 * object already in memory. The first test runs a table of strings through the path type and
 * compares the parts it splits them into. The second creates a package holding an asset and a
 * subobject, then looks them up by path, by object and by class. Its steps depend on their order:
 * the last checks need the asset to have been found once before its package is marked as garbage.
 */
#include "ObjectTestTypes.h"

#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/SoftObjectPath.h"
#include "UObject/SoftObjectPtr.h"

#include <gtest/gtest.h>

namespace
{
std::string Utf8(const FString& S)
{
    return ZE::ToUtf8(S);
}
} // namespace

TEST(SoftObjectPath, NormalisesAndSplitsPaths)
{
    // A path without a dot takes the last part of its package as the asset name, so /Game/A/DA_X
    // becomes /Game/A/DA_X.DA_X. What follows the colon stays one sub path, dots included, and the
    // word None gives an empty path.
    const struct
    {
        const char* Input;
        const char* Full;
        const char* Package;
        const char* Asset;
        const char* Sub;
    } Cases[] = {
        {"/Game/A/DA_X", "/Game/A/DA_X.DA_X", "/Game/A/DA_X", "DA_X", ""},
        {"/Game/A/DA_X.DA_X", "/Game/A/DA_X.DA_X", "/Game/A/DA_X", "DA_X", ""},
        {"/Game/A/BP_X.BP_X_C", "/Game/A/BP_X.BP_X_C", "/Game/A/BP_X", "BP_X_C", ""},
        {"/Game/A/L.L:Sub.Deeper", "/Game/A/L.L:Sub.Deeper", "/Game/A/L", "L", "Sub.Deeper"},
        {"/Script/Zimble.ObjTestThing", "/Script/Zimble.ObjTestThing", "/Script/Zimble", "ObjTestThing", ""},
        {"None", "", "", "", ""},
    };
    for (const auto& Case : Cases)
    {
        const FSoftObjectPath Path{FString(Case.Input)};
        EXPECT_EQ(Utf8(Path.ToString()), Case.Full) << Case.Input;
        EXPECT_EQ(Utf8(Path.GetLongPackageName()), Case.Package) << Case.Input;
        EXPECT_EQ(Utf8(Path.GetAssetName()), Case.Asset) << Case.Input;
        EXPECT_EQ(Utf8(Path.GetSubPathString()), Case.Sub) << Case.Input;
    }
    EXPECT_EQ(FSoftObjectPath(TEXT("/Game/A/DA_X")), FSoftObjectPath(TEXT("/Game/A/DA_X.DA_X")));
    EXPECT_TRUE(FSoftObjectPath().IsNull());
}

TEST(SoftObjectPath, SoftPointersGiveOnlyLoadedObjectsOfTheirClass)
{
    UPackage* Package = CreatePackage(TEXT("/Game/SoftTest/DA_Soft"));
    auto* Asset = NewObject<UObjTestThing>(Package, FName(TEXT("DA_Soft")));
    auto* Sub = NewObject<UObjTestThing>(Asset, FName(TEXT("Sub")));

    TSoftObjectPtr<UObjTestThing> ToAsset(FSoftObjectPath(TEXT("/Game/SoftTest/DA_Soft")));
    EXPECT_EQ(ToAsset.Get(), Asset);
    EXPECT_FALSE(ToAsset.IsPending());
    EXPECT_EQ(Utf8(ToAsset.GetLongPackageName()), "/Game/SoftTest/DA_Soft");
    EXPECT_EQ(TSoftObjectPtr<UObjTestThing>(Sub).ToSoftObjectPath().ToString(), FString(TEXT("/Game/SoftTest/DA_Soft.DA_Soft:Sub")));
    EXPECT_EQ(TSoftObjectPtr<UObjTestThing>(FSoftObjectPath(TEXT("/Game/SoftTest/DA_Soft.DA_Soft:Sub"))).Get(), Sub);

    // The asset is in memory under this path, but its class does not fit the pointer, so the
    // answer is null rather than a wrongly typed object.
    TSoftObjectPtr<UObjTestOtherThing> WrongClass(FSoftObjectPath(TEXT("/Game/SoftTest/DA_Soft")));
    EXPECT_EQ(WrongClass.Get(), nullptr);
    TSoftObjectPtr<UObjTestThing> NotLoaded(FSoftObjectPath(TEXT("/Game/SoftTest/DA_Missing")));
    EXPECT_EQ(NotLoaded.Get(), nullptr);
    // Pending means that a path is set while no object answers to it.
    EXPECT_TRUE(NotLoaded.IsPending());

    TSoftClassPtr<UObjTestThing> ChildClass(FSoftObjectPath(TEXT("/Script/Zimble.ObjTestThingChild")));
    EXPECT_EQ(ChildClass.Get(), UObjTestThingChild::StaticClass());
    TSoftClassPtr<UObjTestThing> OtherClass(FSoftObjectPath(TEXT("/Script/Zimble.ObjTestOtherThing")));
    EXPECT_EQ(OtherClass.Get(), nullptr);

    // Once the asset is destroyed the pointer reads as not loaded again.
    Package->MarkAsGarbage();
    // Only the package was marked, and this pointer had already found the asset, so neither an
    // earlier result nor the asset's own place in memory may keep it alive here.
    EXPECT_EQ(ToAsset.Get(), nullptr);
    EXPECT_TRUE(ToAsset.IsPending());
    ZE::PurgeGarbage();
}
