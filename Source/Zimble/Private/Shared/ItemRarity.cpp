/*
 * Maps a loot tier to its display colour and its localised name through two parallel switches. A
 * new tier needs a case in both, or it falls to the default and shows as Common.
 */
#include "Shared/ItemRarity.h"

ZE_ENUM(EItemRarity, Common, Uncommon, Rare, Epic, Legendary, Count)

FLinearColor GetRarityColor(EItemRarity rarity)
{
    switch (rarity)
    {
    case EItemRarity::Uncommon:
        return FLinearColor(0.3f, 0.92f, 0.35f, 1.f);
    case EItemRarity::Rare:
        return FLinearColor(0.2f, 0.6f, 1.f, 1.f);
    case EItemRarity::Epic:
        return FLinearColor(0.72f, 0.32f, 1.f, 1.f);
    case EItemRarity::Legendary:
        return FLinearColor(1.f, 0.68f, 0.08f, 1.f);
    default:
        return FLinearColor(0.82f, 0.84f, 0.88f, 1.f);
    }
}

// The second argument is the localisation key and the third the French source text, shown when no
// translation applies.
FText GetRarityName(EItemRarity rarity)
{
    switch (rarity)
    {
    case EItemRarity::Uncommon:
        return NSLOCTEXT("ZimbleItems", "Uncommon", "Peu commun");
    case EItemRarity::Rare:
        return NSLOCTEXT("ZimbleItems", "Rare", "Rare");
    case EItemRarity::Epic:
        return NSLOCTEXT("ZimbleItems", "Epic", "Épique");
    case EItemRarity::Legendary:
        return NSLOCTEXT("ZimbleItems", "Legendary", "Légendaire");
    default:
        return NSLOCTEXT("ZimbleItems", "Common", "Commun");
    }
}
