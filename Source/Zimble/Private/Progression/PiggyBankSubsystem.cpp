/*
 * Keeps one save object loaded from a fixed slot and sells the rows of two static tables for the
 * coins in it. Callers address rows by index, while the save stores ids, so each query goes
 * through the table to reach the stored level or bought item. A purchase checks the row and the
 * balance, changes the save in memory, then writes the slot. Bought levels have no effect until
 * ApplyUpgrades turns them into changes on a pawn's components. Loot queries start from an asset
 * name instead, find its row, and settle it by achievement or by bought items.
 */
#include "Progression/PiggyBankSubsystem.h"

#include "Core/FileHelper.h"
#include "Core/JolletUserSettings.h"
#include "Enemies/ItemData.h"
#include "GameFramework/Engine.h"
#include "GameFramework/GameInstance.h"
#include "GameFramework/GameplayStatics.h"
#include "Player/HealthComponent.h"
#include "Player/PlayerCharacter.h"
#include "Player/PlayerStatsComponent.h"
#include "Player/ProgressionComponent.h"
#include "Player/WalletComponent.h"
#include "Progression/PiggyBankSaveGame.h"
#include "Save/SaveGameSlots.h"
#include "UObject/Casts.h"

// The same four names in the same order as the header's enum. A new kind also needs a case in the
// ApplyUpgrades switch, which has no default and would do nothing for it.
ZE_ENUM(EPiggyBankUpgradeKind, Stat, Rerolls, CoinGain, ExtraLife)

ZE_BEGIN_REFLECT_STRUCT(FPiggyBankUpgrade)
ZE_PROPERTY(id)
ZE_PROPERTY(name)
ZE_PROPERTY(effect)
ZE_PROPERTY(icon)
ZE_PROPERTY(kind)
ZE_PROPERTY(stat)
ZE_PROPERTY(mode)
ZE_PROPERTY(valuePerLevel)
ZE_PROPERTY(prices)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_STRUCT(FPiggyBankItemUnlock)
ZE_PROPERTY(itemId)
ZE_PROPERTY(name)
ZE_PROPERTY(effect)
ZE_PROPERTY(achievement)
ZE_PROPERTY(price)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UPiggyBankSubsystem, nullptr, CLASS_None)
ZE_PROPERTY(save)
ZE_FUNCTION(Get)
ZE_FUNCTION(IsItemUnlocked)
ZE_FUNCTION(GetCoins)
ZE_FUNCTION(GetLevel)
ZE_FUNCTION(GetNextPrice)
ZE_FUNCTION(BuyUpgrade)
ZE_FUNCTION(IsItemUnlockedAt)
ZE_FUNCTION(BuyItem)
ZE_FUNCTION(SavePiggyBank)
ZE_END_REFLECT()

namespace
{
// The item row whose asset is "DA_Item_" + its id, letter case aside; INDEX_NONE when no row gates it.
int32 FindItemRow(const FString& AssetName)
{
    static const FString Prefix = TEXT("DA_Item_");
    if (!AssetName.StartsWith(Prefix))
    {
        return INDEX_NONE;
    }
    // The length test makes the match exact: "DA_Item_D20" has 8 + 3 characters and passes, while
    // "DA_Item_BigD20" also ends in "D20" but is 14 long and is refused.
    return UPiggyBankSubsystem::GetItemUnlocks().IndexOfByPredicate(
        [&AssetName](const FPiggyBankItemUnlock& Row)
        { return AssetName.Len() == Prefix.Len() + Row.itemId.Len() && AssetName.EndsWith(Row.itemId); });
}

// Loot rolls run in a world of some game instance; the first one that has a piggy bank decides.
const UPiggyBankSubsystem* FindAnyPiggyBank()
{
    if (!GEngine)
    {
        return nullptr;
    }
    for (const FWorldContext& Context : GEngine->GetWorldContexts())
    {
        // A context without a piggy bank is passed over and the search goes on. Callers get null
        // only after the last one.
        if (const UPiggyBankSubsystem* Bank = UGameInstance::GetSubsystem<UPiggyBankSubsystem>(Context.OwningGameInstance))
        {
            return Bank;
        }
    }
    return nullptr;
}
} // namespace

UPiggyBankSubsystem* UPiggyBankSubsystem::Get(const UObject* WorldContextObject)
{
    // The bank belongs to the game instance, so callers from different levels of one session reach
    // the same object and the same save.
    return UGameInstance::GetSubsystem<UPiggyBankSubsystem>(UGameplayStatics::GetGameInstance(WorldContextObject));
}

// Built on the first call and never changed, so references to its rows stay valid. Row positions
// are what GetLevel, GetNextPrice and BuyUpgrade take, but levels are saved under the id: moving a
// row keeps what players bought, renaming its id makes the level read as 0.
const TArray<FPiggyBankUpgrade>& UPiggyBankSubsystem::GetBonusDefinitions()
{
    using enum EPiggyBankUpgradeKind;
    // Effect texts repeat valuePerLevel by hand (0.06 is shown as 6 %), so change both together.
    // Rows that are not of kind Stat leave stat and mode at their defaults, which ApplyUpgrades
    // does not read for them. Prices are per step, not totals: all five Health levels cost 80 +
    // 150 + 250 + 380 + 550 = 1410 coins for +50 health.
    static const TArray<FPiggyBankUpgrade> Upgrades = {
        {.id = TEXT("Health"),
         .name = NSLOCTEXT("ZimblePiggyBank", "HealthName", "Part de gâteau"),
         .effect = NSLOCTEXT("ZimblePiggyBank", "HealthEffect", "+10 vie max"),
         .icon = TEXT("Tiramisu"),
         .kind = Stat,
         .stat = EPlayerStat::MaxHealth,
         .mode = EStatModifierMode::Additive,
         .valuePerLevel = 10.f,
         .prices = {80, 150, 250, 380, 550}},
        {.id = TEXT("Damage"),
         .name = NSLOCTEXT("ZimblePiggyBank", "DamageName", "Confettis piquants"),
         .effect = NSLOCTEXT("ZimblePiggyBank", "DamageEffect", "+6 % de dégâts"),
         .icon = TEXT("ConfettiBlaster"),
         .kind = Stat,
         .stat = EPlayerStat::Damage,
         .mode = EStatModifierMode::Multiplicative,
         .valuePerLevel = 0.06f,
         .prices = {100, 180, 300, 450, 650}},
        {.id = TEXT("Speed"),
         .name = NSLOCTEXT("ZimblePiggyBank", "SpeedName", "Baskets à ressorts"),
         .effect = NSLOCTEXT("ZimblePiggyBank", "SpeedEffect", "+5 % de vitesse"),
         .icon = TEXT("SpringSneakers"),
         .kind = Stat,
         .stat = EPlayerStat::MoveSpeed,
         .mode = EStatModifierMode::Multiplicative,
         .valuePerLevel = 0.05f,
         .prices = {90, 200, 360}},
        {.id = TEXT("Magnet"),
         .name = NSLOCTEXT("ZimblePiggyBank", "MagnetName", "Aimant de frigo"),
         .effect = NSLOCTEXT("ZimblePiggyBank", "MagnetEffect", "+20 % de portée d'aimant"),
         .icon = TEXT("FridgeMagnet"),
         .kind = Stat,
         .stat = EPlayerStat::MagnetRadius,
         .mode = EStatModifierMode::Multiplicative,
         .valuePerLevel = 0.2f,
         .prices = {60, 140, 260}},
        {.id = TEXT("Luck"),
         .name = NSLOCTEXT("ZimblePiggyBank", "LuckName", "Trèfle porte-bonheur"),
         .effect = NSLOCTEXT("ZimblePiggyBank", "LuckEffect", "+10 % de chance"),
         .icon = TEXT("FourLeafClover"),
         .kind = Stat,
         .stat = EPlayerStat::Luck,
         .mode = EStatModifierMode::Additive,
         .valuePerLevel = 0.1f,
         .prices = {120, 250, 450}},
        {.id = TEXT("Rerolls"),
         .name = NSLOCTEXT("ZimblePiggyBank", "RerollName", "Relance surprise"),
         .effect = NSLOCTEXT("ZimblePiggyBank", "RerollEffect", "+1 relance par partie"),
         .icon = TEXT("Reroll"),
         .kind = Rerolls,
         .valuePerLevel = 1.f,
         .prices = {100, 220, 400}},
        {.id = TEXT("CoinGain"),
         .name = NSLOCTEXT("ZimblePiggyBank", "CoinName", "Tirelire dorée"),
         .effect = NSLOCTEXT("ZimblePiggyBank", "CoinEffect", "+10 % de pièces ramassées"),
         .icon = TEXT("Coin"),
         .kind = CoinGain,
         .valuePerLevel = 0.1f,
         .prices = {80, 180, 320}},
        {.id = TEXT("ExtraLife"),
         .name = NSLOCTEXT("ZimblePiggyBank", "ExtraLifeName", "Seconde vie"),
         .effect = NSLOCTEXT("ZimblePiggyBank", "ExtraLifeEffect", "Se relever une fois après un coup fatal"),
         .icon = TEXT("MagicCandle"),
         .kind = ExtraLife,
         .valuePerLevel = 1.f,
         .prices = {400, 1200}},
    };
    return Upgrades;
}

// A row is either earned or bought: an achievement with price 0, or NAME_None with a price. The
// itemId does double duty as the asset name's suffix and as the name stored in the save, so
// changing one affects both the loot gate and earlier purchases.
const TArray<FPiggyBankItemUnlock>& UPiggyBankSubsystem::GetItemUnlocks()
{
    // Values are positional, in the struct's field order: itemId, name, effect, achievement,
    // price.
    static const TArray<FPiggyBankItemUnlock> Items = {
        {TEXT("SuperheroCape"), NSLOCTEXT("ZimblePiggyBank", "CapeName", "Cape de super-héros"), FText::GetEmpty(), TEXT("FirstBoss"), 0},
        {TEXT("JolletCrown"), NSLOCTEXT("ZimblePiggyBank", "CrownName", "Couronne d'oriflune"), FText::GetEmpty(), TEXT("FirstWin"), 0},
        {TEXT("ShootingStar"), NSLOCTEXT("ZimblePiggyBank", "StarName", "Étoile filante"), FText::GetEmpty(), TEXT("Survivor"), 0},
        {TEXT("ChampionHeart"), NSLOCTEXT("ZimblePiggyBank", "HeartName", "Cœur de champion"), FText::GetEmpty(), TEXT("Endurance"), 0},
        {TEXT("RoyalFirework"), NSLOCTEXT("ZimblePiggyBank", "FireworkName", "Feu d'artifice royal"), FText::GetEmpty(), TEXT("Horde"), 0},
        {TEXT("DiscoBall"), NSLOCTEXT("ZimblePiggyBank", "DiscoName", "Boule à facettes"), FText::GetEmpty(), TEXT("GoldenCombo"), 0},
        {TEXT("D20"), NSLOCTEXT("ZimblePiggyBank", "D20Name", "Dé à 20 faces"), FText::GetEmpty(), TEXT("MaxWeapon"), 0},
        {TEXT("SpringSneakers"), NSLOCTEXT("ZimblePiggyBank", "SneakersName", "Baskets à ressort"), FText::GetEmpty(), TEXT("Explorer"), 0},
        {TEXT("FourLeafClover"), NSLOCTEXT("ZimblePiggyBank", "CloverName", "Trèfle à quatre feuilles"),
         NSLOCTEXT("ZimblePiggyBank", "CloverEffect", "Plus de chance aux coffres"), NAME_None, 150},
        {TEXT("BoxingGlove"), NSLOCTEXT("ZimblePiggyBank", "GloveName", "Gant de boxe"),
         NSLOCTEXT("ZimblePiggyBank", "GloveEffect", "Les coups repoussent plus fort"), NAME_None, 180},
        {TEXT("Tiramisu"), NSLOCTEXT("ZimblePiggyBank", "TiramisuName", "Tiramisu"),
         NSLOCTEXT("ZimblePiggyBank", "TiramisuEffect", "Un gros remontant pour la vie"), NAME_None, 250},
        {TEXT("SurprisePopper"), NSLOCTEXT("ZimblePiggyBank", "PopperName", "Pétard surprise"),
         NSLOCTEXT("ZimblePiggyBank", "PopperEffect", "Des ennemis qui explosent"), NAME_None, 300},
        {TEXT("BouncyConfetti"), NSLOCTEXT("ZimblePiggyBank", "BouncyName", "Confettis rebondissants"),
         NSLOCTEXT("ZimblePiggyBank", "BouncyEffect", "Les tirs rebondissent"), NAME_None, 300},
        {TEXT("BubbleWrap"), NSLOCTEXT("ZimblePiggyBank", "BubbleName", "Papier bulle"),
         NSLOCTEXT("ZimblePiggyBank", "BubbleEffect", "Bloque parfois un coup"), NAME_None, 350},
        {TEXT("MagnifyingGlass"), NSLOCTEXT("ZimblePiggyBank", "GlassName", "Loupe"),
         NSLOCTEXT("ZimblePiggyBank", "GlassEffect", "Des coups critiques"), NAME_None, 380},
        {TEXT("ShipAnchor"), NSLOCTEXT("ZimblePiggyBank", "AnchorName", "Ancre de navire"),
         NSLOCTEXT("ZimblePiggyBank", "AnchorEffect", "De l'armure à l'arrêt"), NAME_None, 450},
    };
    return Items;
}

const FPiggyBankItemUnlock* UPiggyBankSubsystem::FindItemUnlockForAchievement(FName achievement)
{
    // Without the IsNone test, a None argument would match the first coin row, FourLeafClover. The
    // result points into the static table and must not be freed.
    return GetItemUnlocks().FindByPredicate([achievement](const FPiggyBankItemUnlock& Row)
                                            { return !Row.achievement.IsNone() && Row.achievement == achievement; });
}

bool UPiggyBankSubsystem::IsItemUnlocked(const UItemData* item)
{
    if (!item)
    {
        // No item counts as ungated, the same answer as for an item that has no row.
        return true;
    }
    // The asset's object name is used, not its displayed name, so renaming an asset can take it
    // out of its row and make it freely available.
    const int32 Row = FindItemRow(item->GetName());
    if (Row == INDEX_NONE)
    {
        return true;
    }
    const FPiggyBankItemUnlock& Unlock = GetItemUnlocks()[Row];
    if (!Unlock.achievement.IsNone())
    {
        // Achievement rows are answered from the user settings, so they need neither a piggy bank
        // nor its save.
        return UJolletUserSettings::HasAchievement(Unlock.achievement);
    }
    const UPiggyBankSubsystem* Bank = FindAnyPiggyBank();
    // With no piggy bank in any world context, a coin item stays locked, unlike the ungated cases
    // above.
    return Bank && Bank->IsItemUnlockedAt(Row);
}

int32 UPiggyBankSubsystem::GetCoins() const
{
    return save ? save->coins : 0;
}

int32 UPiggyBankSubsystem::GetLevel(int32 row) const
{
    const TArray<FPiggyBankUpgrade>& Upgrades = GetBonusDefinitions();
    if (!save || !Upgrades.IsValidIndex(row))
    {
        return 0;
    }
    // An upgrade never bought has no entry in the map, which reads as level 0.
    const int32* Stored = save->levels.Find(Upgrades[row].id);
    // The clamp guards against a save that disagrees with the table: Speed has three prices, so a
    // stored 5 reads as 3 and a stored -1 as 0.
    return Stored ? FMath::Clamp(*Stored, 0, Upgrades[row].prices.Num()) : 0;
}

int32 UPiggyBankSubsystem::GetNextPrice(int32 row) const
{
    const TArray<FPiggyBankUpgrade>& Upgrades = GetBonusDefinitions();
    if (!Upgrades.IsValidIndex(row))
    {
        return -1;
    }
    const int32 Level = GetLevel(row);
    // The current level is also the index of the next price, since level 0 pays prices[0]. Speed
    // at level 1 costs prices[1], 200; at level 3 the index is past the end and the answer is -1.
    return Upgrades[row].prices.IsValidIndex(Level) ? Upgrades[row].prices[Level] : -1;
}

bool UPiggyBankSubsystem::BuyUpgrade(int32 row)
{
    const int32 Price = GetNextPrice(row);
    // A negative price covers both a bad row and a maxed one. It has to be refused before the
    // balance test, because any balance of 0 or more would pass against -1.
    if (!save || Price < 0 || save->coins < Price)
    {
        return false;
    }
    save->coins -= Price;
    // Add replaces the value of an existing key. With 300 coins and Damage at level 1, the price
    // is 180, leaving 120 coins and storing level 2.
    save->levels.Add(GetBonusDefinitions()[row].id, GetLevel(row) + 1);
    // The write's result is not passed on: true means the purchase was made, not that it reached
    // the disk.
    SavePiggyBank();
    return true;
}

bool UPiggyBankSubsystem::IsItemUnlockedAt(int32 row) const
{
    const TArray<FPiggyBankItemUnlock>& Items = GetItemUnlocks();
    if (!Items.IsValidIndex(row))
    {
        return true;
    }
    if (!Items[row].achievement.IsNone())
    {
        // Asked afresh on each call, so an achievement earned during the session unlocks its item
        // without touching the save.
        return UJolletUserSettings::HasAchievement(Items[row].achievement);
    }
    // Without a save, a coin item counts as locked.
    return save && save->boughtItems.Contains(FName(*Items[row].itemId));
}

bool UPiggyBankSubsystem::BuyItem(int32 row)
{
    const TArray<FPiggyBankItemUnlock>& Items = GetItemUnlocks();
    // The index is checked before the row is read. Achievement rows are refused here because their
    // price of 0 would otherwise give them away, and an item already owned is refused so that it
    // is not charged twice.
    if (!save || !Items.IsValidIndex(row) || !Items[row].achievement.IsNone() || IsItemUnlockedAt(row))
    {
        return false;
    }
    const FPiggyBankItemUnlock& Item = Items[row];
    if (save->coins < Item.price)
    {
        return false;
    }
    // Coins and item change together in memory before the single write, so a saved slot holds both
    // or neither.
    save->coins -= Item.price;
    save->boughtItems.AddUnique(FName(*Item.itemId));
    SavePiggyBank();
    return true;
}

bool UPiggyBankSubsystem::SavePiggyBank()
{
    // False without a save as well as on a failed write.
    return save && UGameplayStatics::SaveGameToSlot(save, SlotName, UserIndex);
}

// Works on whatever components the pawn has; an upgrade whose component is missing is skipped and
// the others still apply. Stat modifiers and extra lives are added on each call, so a second call
// on the same pawn would stack them.
void UPiggyBankSubsystem::ApplyUpgrades(APlayerCharacter* pawn) const
{
    if (!pawn)
    {
        return;
    }
    UPlayerStatsComponent* Stats = pawn->FindComponentByClass<UPlayerStatsComponent>();
    UWalletComponent* Wallet = pawn->FindComponentByClass<UWalletComponent>();
    UHealthComponent* Health = pawn->FindComponentByClass<UHealthComponent>();
    UProgressionComponent* Progression = pawn->FindComponentByClass<UProgressionComponent>();
    const TArray<FPiggyBankUpgrade>& Upgrades = GetBonusDefinitions();
    for (int32 Row = 0; Row < Upgrades.Num(); ++Row)
    {
        const int32 Level = GetLevel(Row);
        if (Level <= 0)
        {
            continue;
        }
        const FPiggyBankUpgrade& Upgrade = Upgrades[Row];
        // Every level in one modifier: Speed at 3 is one of 0.15, not three of 0.05.
        const float Amount = Level * Upgrade.valuePerLevel;
        switch (Upgrade.kind)
        {
        case EPiggyBankUpgradeKind::Stat:
            if (Stats)
            {
                // Health at level 3 adds one additive modifier of 30; Damage at level 5 adds one
                // multiplicative modifier of 0.30.
                Stats->AddModifier(Upgrade.stat, Upgrade.mode, Amount);
            }
            break;
        case EPiggyBankUpgradeKind::Rerolls:
            if (Progression)
            {
                // Amount is a float shared by all kinds, so it is rounded back to a whole count:
                // level 2 gives 2.
                Progression->AddLevelUpCharges(FMath::RoundToInt(Amount), 0);
            }
            break;
        case EPiggyBankUpgradeKind::CoinGain:
            if (Wallet)
            {
                // Assigned, not accumulated: level 3 sets 1.3 whatever the multiplier was before.
                // The floor of 0 keeps it from going negative.
                Wallet->coinMultiplier = FMath::Max(1.f + Amount, 0.f);
            }
            break;
        case EPiggyBankUpgradeKind::ExtraLife:
            if (Health)
            {
                Health->AddExtraLives(FMath::RoundToInt(Amount));
            }
            break;
        }
    }
}

void UPiggyBankSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    USaveGame* Loaded = UGameplayStatics::LoadGameFromSlot(SlotName, UserIndex);
    // The cast gives null both for an empty slot and for a save of another class; Loaded is kept
    // apart to tell the two cases below from each other.
    save = Cast<UPiggyBankSaveGame>(Loaded);
    if (save)
    {
        return;
    }
    // A slot of another save class loads without complaint; keep it aside before our first write
    // replaces it. An unreadable one the engine has already moved aside.
    if (Loaded)
    {
        // Nothing keeps the foreign object, so it is released to garbage collection.
        Loaded->MarkAsGarbage();
        ZE::FFileUtil::MoveAside(ZE::FSaveGameSlots::GetSlotFilePath(SlotName, UserIndex));
    }
    // The new save exists only in memory until the first SavePiggyBank, so starting the game
    // without buying anything writes no file here.
    save = Cast<UPiggyBankSaveGame>(UGameplayStatics::CreateSaveGameObject(UPiggyBankSaveGame::StaticClass()));
}
