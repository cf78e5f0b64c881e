/*
 * Loads every enemy kind found in the data folder, registers and spawns it, and then judges the
 * collection as a whole. The list is read from disk, so a new json file is tested without a change
 * here. The loop checks each kind's own values and gathers names, colours, behaviours, abilities,
 * group shapes and extremes, which the checks after it compare for uniqueness and variety.
 */
#include "EnemyTestFixture.h"

#include "Core/FileHelper.h"
#include "Core/Paths.h"
#include "Render/Material.h"
#include "UObject/UObjectGlobals.h"

#include <filesystem>
#include <set>
#include <string>

namespace
{
// Every kind shipped under the enemies' data folder, by asset name.
std::vector<std::string> ShippedKinds()
{
    std::vector<std::string> Names;
    const std::filesystem::path Folder =
        std::filesystem::path(ZIMBLE_SOURCE_DIR) / "Content/00-Zimble/02-Blueprints/Characters/Enemies/Data";
    for (const auto& Entry : std::filesystem::directory_iterator(Folder))
    {
        if (Entry.path().extension() == ".json")
        {
            Names.push_back(Entry.path().stem().string());
        }
    }
    // Directory order is unspecified; sorting makes every run visit the kinds in the same order.
    std::sort(Names.begin(), Names.end());
    return Names;
}

UEnemyTypeData* LoadKind(const std::string& Name)
{
    const FString Asset(Name.c_str());
    // An object path names the package and then the object in it, and here both carry the asset's
    // name.
    const FString Path = FString::Printf(TEXT("/Game/00-Zimble/02-Blueprints/Characters/Enemies/Data/%s.%s"), *Asset, *Asset);
    return LoadObject<UEnemyTypeData>(nullptr, *Path);
}
} // namespace

class EnemyContent : public FEnemyTest
{
};

TEST_F(EnemyContent, EveryShippedKindLoadsAndRegisters)
{
    const std::vector<std::string> Names = ShippedKinds();
    // Stops at once when the folder is empty or nearly so, before the sums below fail for less
    // obvious reasons.
    ASSERT_GE(Names.size(), 6u);
    std::set<std::string> Shown;
    std::set<uint32> Colours;
    int32 Bosses = 0, Splitters = 0, Exploders = 0;
    std::set<int32> Behaviours, Abilities, Groups;
    // Each extreme starts at the wrong end, so the first common kind replaces all four.
    float Fastest = 0.f, Slowest = 1e9f, Toughest = 0.f, Weakest = 1e9f;
    for (const std::string& Name : Names)
    {
        SCOPED_TRACE(Name);
        UEnemyTypeData* Kind = LoadKind(Name);
        ASSERT_NE(Kind, nullptr);
        ASSERT_NE(Kind->mesh, nullptr);
        EXPECT_GE(Enemies->RegisterEnemyType(Kind), 0);
        EXPECT_TRUE(Enemies->SpawnEnemy(Kind, FFacePoint(ECubeSide::Bottom, FVector2D::ZeroVector)));
        EXPECT_FALSE(Kind->displayName.IsEmpty());
        EXPECT_GT(Kind->maxHealth, 0.f);
        EXPECT_GT(Kind->moveSpeed, 0.f);
        EXPECT_GT(Kind->radius, 0.f);
        EXPECT_GT(Kind->contactDamagePerSecond, 0.f);
        EXPECT_GE(Kind->experienceReward, 1);
        EXPECT_LE(Kind->coinDropAmountMin, Kind->coinDropAmountMax);
        EXPECT_GE(Kind->coinDropChance, 0.f);
        EXPECT_LE(Kind->coinDropChance, 1.f);
        if (Kind->summonType)
        {
            // The kind was registered above; the call serves here to get its record index.
            EXPECT_GE(Enemies->typeRecords[Enemies->RegisterEnemyType(Kind)].summonTypeIndex, 0);
        }
        Shown.insert(ZE::ToUtf8(Kind->displayName.ToString()));
        // Compared as packed 8-bit colours, so two kinds whose colours differ by less than one
        // step count as the same.
        Colours.insert(Kind->feedbackColor.ToFColor(true).ToPackedARGB());
        Bosses += Kind->bIsBoss ? 1 : 0;
        Splitters += (Kind->deathSpawnType && Kind->deathSpawnCount > 0) ? 1 : 0;
        Exploders += Kind->ability == EEnemyAbility::Explode ? 1 : 0;
        Behaviours.insert(int32(Kind->behavior));
        Abilities.insert(int32(Kind->ability));
        // Single kinds go in as -1 whatever shape they name, so the four expected are that entry
        // and three shapes.
        Groups.insert(Kind->groupSize > 1 ? int32(Kind->groupShape) : -1);
        // Shooters can shoot; every kind shows its glow in colour.
        if (Kind->behavior == EEnemyBehavior::Ranged || Kind->ability == EEnemyAbility::Nova)
        {
            EXPECT_NE(Kind->projectileMesh, nullptr);
        }
        const UMaterial* Material = Kind->materialOverride ? Kind->materialOverride->GetMaterial() : nullptr;
        ASSERT_NE(Material, nullptr);
        EXPECT_EQ(Material->InstanceDataLayout, ZE::EInstanceDataLayout::FlashGlowColor);
        // A boss's speed and health would stretch the ranges, and the spread is meant to hold
        // among common kinds.
        if (!Kind->bIsBoss)
        {
            Fastest = FMath::Max(Fastest, Kind->moveSpeed);
            Slowest = FMath::Min(Slowest, Kind->moveSpeed);
            Toughest = FMath::Max(Toughest, Kind->maxHealth);
            Weakest = FMath::Min(Weakest, Kind->maxHealth);
        }
    }
    EXPECT_EQ(Shown.size(), Names.size());
    EXPECT_EQ(Colours.size(), Names.size());
    EXPECT_GE(Bosses, 1);
    EXPECT_GE(Splitters, 1);
    EXPECT_GE(Exploders, 1);
    EXPECT_EQ(Behaviours.size(), 2u) << "every behaviour is shipped";
    // Nine abilities and None.
    EXPECT_EQ(Abilities.size(), 10u) << "every ability is shipped (and a kind without)";
    EXPECT_EQ(Groups.size(), 4u) << "single kinds and every group shape";
    // A fast weak one and a slow tough one among the common kinds.
    EXPECT_GE(Fastest, 1.5f * Slowest);
    EXPECT_GE(Toughest, 10.f * Weakest);
}
