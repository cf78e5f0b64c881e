/*
 * Walks a table of rarities and checks the colour and the French display name of each, including
 * two values outside the real tiers.
 */
#include "Shared/ItemRarity.h"

#include <gtest/gtest.h>

TEST(ItemRarity, EachTierHasItsColourAndNameAndStrayValuesReadAsCommon)
{
    struct FCase
    {
        EItemRarity Rarity;
        FLinearColor Colour;
        const char* Name;
    };
    // The last two rows, Count and 200, must repeat the Common row exactly, so an out-of-range
    // value still gets a usable colour and name.
    const FCase Cases[] = {
        {EItemRarity::Common, FLinearColor(0.82f, 0.84f, 0.88f, 1.f), "Commun"},
        {EItemRarity::Uncommon, FLinearColor(0.3f, 0.92f, 0.35f, 1.f), "Peu commun"},
        {EItemRarity::Rare, FLinearColor(0.2f, 0.6f, 1.f, 1.f), "Rare"},
        {EItemRarity::Epic, FLinearColor(0.72f, 0.32f, 1.f, 1.f), "Épique"},
        {EItemRarity::Legendary, FLinearColor(1.f, 0.68f, 0.08f, 1.f), "Légendaire"},
        {EItemRarity::Count, FLinearColor(0.82f, 0.84f, 0.88f, 1.f), "Commun"},
        {EItemRarity(200), FLinearColor(0.82f, 0.84f, 0.88f, 1.f), "Commun"},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(GetRarityColor(Case.Rarity), Case.Colour) << int32(Case.Rarity);
        // The text is compared as UTF-8 because names such as Épique hold accented letters.
        EXPECT_EQ(ZE::ToUtf8(GetRarityName(Case.Rarity).ToString()), Case.Name) << int32(Case.Rarity);
    }
}
