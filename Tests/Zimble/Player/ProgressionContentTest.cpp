/*
 * Holds the shipped upgrade assets to the rules the code relies on. One test walks the EPlayerStat
 * enum and loads the card that each stat's name leads to; the other reads the two pools on the
 * hero Blueprint's default object and compares them with the files on disk. The files are listed
 * straight from the source tree, so an asset that was added but never put in a pool fails here
 * too.
 */
#include "Core/StringConv.h"
#include "Player/PlayerCharacter.h"
#include "Player/ProgressionComponent.h"
#include "Player/StatUpgradeData.h"
#include "Player/WeaponData.h"
#include "Render/Texture.h"
#include "Testing/EngineTest.h"
#include "UObject/UObjectGlobals.h"

#include <filesystem>
#include <set>
#include <string>

namespace
{
const TCHAR* const HeroClassPath = TEXT("/Game/00-Zimble/02-Blueprints/Characters/Players/BP_PlayerCharacter.BP_PlayerCharacter_C");

// The stem drops the file extension, which leaves the same text as the loaded asset's GetName().
// Subfolders are not searched, and a missing folder makes directory_iterator throw.
std::set<std::string> AssetNamesIn(const char* Folder, const char* Prefix)
{
    std::set<std::string> Names;
    for (const auto& File : std::filesystem::directory_iterator(std::filesystem::path(ZIMBLE_SOURCE_DIR) / Folder))
    {
        const std::string Name = File.path().stem().string();
        if (Name.starts_with(Prefix))
        {
            Names.insert(Name);
        }
    }
    return Names;
}
} // namespace

using ProgressionContent = ZE::FEngineTest;

TEST_F(ProgressionContent, EveryStatButChainJumpsHasOneCardWithAFrenchNameAndFiveStacks)
{
    std::set<std::string> Titles;
    for (int32 Index = 0; Index < NumPlayerStats; ++Index)
    {
        const EPlayerStat Stat = EPlayerStat(Index);
        if (Stat == EPlayerStat::ChainJumps)
        {
            continue;
        }
        // The asset name is built from the enumerator's spelling, so renaming an enumerator
        // without its asset makes the load below return null.
        const FString Name = TEXT("DA_Stat_") + StaticEnum<EPlayerStat>()->GetNameStringByValue(Index);
        const FString Path = FString::Printf(TEXT("/Game/00-Zimble/02-Blueprints/Upgrades/Data/%s.%s"), *Name, *Name);
        const UStatUpgradeData* Card = LoadObject<UStatUpgradeData>(nullptr, *Path);
        ASSERT_NE(Card, nullptr) << ZE::ToUtf8(Path);
        const std::string Title = ZE::ToUtf8(Card->displayName.ToString());
        EXPECT_EQ(Card->stat, Stat) << Title;
        EXPECT_EQ(Card->maxStacks, 5) << Title;
        EXPECT_GT(Card->value, 0.f) << Title;
        // A card's text shows a percentage of a multiplicative value: at most a doubling is sensible.
        if (IsMultiplicative(Card->mode))
        {
            EXPECT_LE(Card->value, 1.f) << Title;
        }
        EXPECT_NE(Title, "Upgrade") << ZE::ToUtf8(Name);
        EXPECT_FALSE(Card->description.IsEmpty()) << Title;
        EXPECT_NE(Card->icon, nullptr) << Title;
        EXPECT_TRUE(Titles.insert(Title).second) << Title << " names two cards";
    }
    // Counts the stats other than ChainJumps: a new stat needs its own card and a higher number
    // here.
    EXPECT_EQ(Titles.size(), 12u);
}

TEST_F(ProgressionContent, TheHeroOffersEveryShippedWeaponAndEveryCard)
{
    UClass* HeroClass = LoadClass<APlayerCharacter>(nullptr, HeroClassPath);
    ASSERT_NE(HeroClass, nullptr);
    // The class default object carries the Blueprint's pools, so no hero has to be spawned to read
    // them.
    const APlayerCharacter* Hero = Cast<APlayerCharacter>(HeroClass->GetDefaultObject());
    ASSERT_TRUE(Hero && Hero->progressionComponent);
    const UProgressionComponent* Progression = Hero->progressionComponent;

    std::set<std::string> Pool;
    for (const UWeaponData* Weapon : Progression->weaponPool)
    {
        ASSERT_NE(Weapon, nullptr);
        EXPECT_TRUE(Pool.insert(ZE::ToUtf8(Weapon->GetName())).second) << ZE::ToUtf8(Weapon->GetName()) << " twice";
    }
    // Set equality fails both ways: for a file that no pool entry uses and for a pool entry with
    // no file in the folder.
    EXPECT_EQ(Pool, AssetNamesIn("Content/00-Zimble/02-Blueprints/Weapons/Data", "DA_Weapon_"));

    std::set<std::string> Cards;
    for (const UStatUpgradeData* Card : Progression->statUpgradePool)
    {
        ASSERT_NE(Card, nullptr);
        EXPECT_TRUE(Cards.insert(ZE::ToUtf8(Card->GetName())).second) << ZE::ToUtf8(Card->GetName()) << " twice";
    }
    EXPECT_EQ(Cards, AssetNamesIn("Content/00-Zimble/02-Blueprints/Upgrades/Data", "DA_Stat_"));
}
