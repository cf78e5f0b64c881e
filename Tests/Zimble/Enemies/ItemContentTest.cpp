/*
 * Loads the item assets found on disk and checks that each is complete enough to be shown and to
 * do something, then checks that every piggy bank unlock names an item that loads. The list of ids
 * comes from the data folder itself, so a new item is covered without a change here. While going
 * through the items, the first test also collects the effect classes and rarities it meets and
 * compares their totals at the end.
 */
#include "Core/Text.h"
#include "Enemies/ItemData.h"
#include "Enemies/ItemEffects.h"
#include "Progression/PiggyBankSubsystem.h"
#include "Render/Texture.h"
#include "Testing/EngineTest.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace
{
// Every item shipped under the items' data folder, by id.
std::vector<std::string> ShippedItemIds()
{
    std::vector<std::string> Ids;
    const std::filesystem::path Folder = std::filesystem::path(ZIMBLE_SOURCE_DIR) / "Content/00-Zimble/02-Blueprints/Items/Data";
    const std::string Prefix = "DA_Item_";
    for (const auto& Entry : std::filesystem::directory_iterator(Folder))
    {
        const std::string Stem = Entry.path().stem().string();
        if (Entry.path().extension() == ".json" && Stem.rfind(Prefix, 0) == 0)
        {
            // The id is the file name without prefix and extension: "DA_Item_Foo.json" gives
            // "Foo".
            Ids.push_back(Stem.substr(Prefix.size()));
        }
    }
    // A directory is iterated in no particular order; sorting keeps runs and their traces
    // comparable.
    std::sort(Ids.begin(), Ids.end());
    return Ids;
}

UItemData* LoadItem(const FString& Id)
{
    const FString Path = FString::Printf(TEXT("/Game/00-Zimble/02-Blueprints/Items/Data/DA_Item_%s.DA_Item_%s"), *Id, *Id);
    return LoadObject<UItemData>(nullptr, *Path);
}
} // namespace

class ItemContent : public ZE::FEngineTest
{
};

TEST_F(ItemContent, EveryShippedItemLoadsWithItsTextsEffectsAndIcons)
{
    const std::vector<std::string> Ids = ShippedItemIds();
    // Guards against a wrong or emptied folder, where the loop below would check nothing and pass.
    ASSERT_GE(Ids.size(), 31u);
    std::set<const UClass*> EffectClasses;
    std::set<EItemRarity> Rarities;
    for (const std::string& Id : Ids)
    {
        SCOPED_TRACE(Id);
        const FString ItemId(Id.c_str());
        UItemData* Item = LoadItem(ItemId);
        ASSERT_NE(Item, nullptr);
        EXPECT_NE(Item->icon, nullptr);
        // A text without a namespace or key yields an empty string here, so it fails the
        // comparison. The keys are built from the id: an item "Foo" needs "FooName" and "FooDesc".
        EXPECT_TRUE(FTextInspector::GetNamespace(Item->displayName).Get(FString()).Equals(TEXT("ZimbleItems")));
        EXPECT_TRUE(FTextInspector::GetKey(Item->displayName).Get(FString()).Equals(ItemId + TEXT("Name")));
        EXPECT_TRUE(FTextInspector::GetKey(Item->description).Get(FString()).Equals(ItemId + TEXT("Desc")));
        EXPECT_FALSE(Item->description.IsEmpty());
        EXPECT_TRUE(Item->author.IsEmpty());
        EXPECT_TRUE(Item->statModifiers.Num() > 0 || Item->effects.Num() > 0) << "an item that does nothing";
        for (const UItemEffect* Effect : Item->effects)
        {
            // Has to be fatal, since the next lines dereference the effect.
            ASSERT_NE(Effect, nullptr);
            EXPECT_EQ(Effect->GetOuter(), Item) << "effects belong to their item";
            EffectClasses.insert(Effect->GetClass());
            if (const auto* Marbles = Cast<UItemEffect_MarbleBurst>(Effect))
            {
                EXPECT_NE(Marbles->marbleMesh, nullptr);
            }
            if (Cast<UItemEffect_GrowingDamage>(Effect))
            {
                // One icon for each of the stages 0 to 4.
                EXPECT_EQ(Item->stageIcons.Num(), 5);
            }
        }
        for (const UTexture2D* Icon : Item->stageIcons)
        {
            EXPECT_NE(Icon, nullptr);
        }
        Rarities.insert(Item->rarity);
    }
    // The total is exact, so using a further effect class in an item means raising it.
    EXPECT_EQ(EffectClasses.size(), 15u) << "every effect class is used";
    EXPECT_EQ(Rarities.size(), 5u) << "every rarity is used";
}

TEST_F(ItemContent, EveryItemThePiggyBankGatesIsShipped)
{
    for (const FPiggyBankItemUnlock& Row : UPiggyBankSubsystem::GetItemUnlocks())
    {
        UItemData* Item = LoadItem(Row.itemId);
        ASSERT_NE(Item, nullptr) << ZE::ToUtf8(Row.itemId);
        // Compares the texts as displayed, so the two may come from different keys as long as they
        // read the same.
        EXPECT_TRUE(Item->displayName.ToString().Equals(Row.name.ToString())) << ZE::ToUtf8(Row.itemId);
    }
}
