/*
 * Checks the hero's progression from collected sweets to applied upgrades. Experience fills
 * levels, each level queues an offer of cards drawn from the weapon and stat pools, with fallbacks
 * filling up, and an answer applies a card, skips, rerolls or banishes. The results land in the
 * weapons, stats, health and wallet of the same pawn. Tests write fields such as level and
 * experience directly to reach a state at once, and use a fixed random sequence where a roll
 * decides. The last group saves a run and restores it, including from damaged data.
 */
#include "Core/JolletRunSave.h"
#include "Core/Random.h"
#include "Core/StringConv.h"
#include "Enemies/PickupSubsystem.h"
#include "Feedback/GameEventSubsystem.h"
#include "GameFramework/GameInstance.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/World.h"
#include "Player/HealthComponent.h"
#include "Player/PlayerStatsComponent.h"
#include "Player/WalletComponent.h"
#include "ProgressionTestFixture.h"
#include "UObject/Casts.h"
#include "UObject/UObjectGlobals.h"
#include "Zimble/Feedback/GameEventRecorder.h"

#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace
{
// Turns displayed text into UTF-8 so that it can be compared with the plain literals in the
// tables, accents included.
std::string U(const FText& Text)
{
    return ZE::ToUtf8(Text.ToString());
}

// The 15-bit value that FRand turns into about Fraction.
int32 Draw(double Fraction)
{
    // Draw(0.1) gives 3277 and Draw(1.0) the top value 32767.
    return int32(std::lround(Fraction * 32767.0));
}

// Builds an object path, in which the asset name stands twice: package first, then the object
// inside it. "Luck" ends in DA_Stat_Luck.DA_Stat_Luck.
FString CardPath(const TCHAR* Stat)
{
    return FString::Printf(TEXT("/Game/00-Zimble/02-Blueprints/Upgrades/Data/DA_Stat_%s.DA_Stat_%s"), Stat, Stat);
}

// What makes two cards offer the same thing.
const UObject* Offered(const FUpgradeChoice& Card)
{
    // Fallback cards have neither a weapon nor a stat asset and give null, so two of them would
    // count as the same thing.
    return Card.weapon ? static_cast<const UObject*>(Card.weapon.Get()) : Card.statUpgrade.Get();
}

void ExpectNoTwoCardsAlike(const TArray<FUpgradeChoice>& Cards)
{
    std::set<const UObject*> Seen;
    for (const FUpgradeChoice& Card : Cards)
    {
        // The insert reports false when the thing is already in the set, which marks the second
        // card that offers it.
        EXPECT_TRUE(Seen.insert(Offered(Card)).second) << U(Card.title) << " is offered twice";
    }
}
} // namespace

using ProgressionComponent = FProgressionTest;

TEST_F(ProgressionComponent, TheCurveGrowsAsTuned)
{
    const struct
    {
        int32 Level;
        float Need;
    } Cases[] = {{1, 5.f}, {2, 11.66f}, {3, 19.10f}, {5, 36.61f}, {10, 99.68f}, {15, 201.22f}, {20, 360.05f}, {30, 969.89f}};
    for (const auto& Case : Cases)
    {
        // The requirement depends on the current level, so setting the field is enough; no
        // experience has to be earned to reach level 30.
        Progression->level = Case.Level;
        EXPECT_NEAR(Progression->GetExperienceToNextLevel(), Case.Need, 0.01f) << "level " << Case.Level;
    }
    Progression->level = 2;
    Progression->experience = 5.83f;
    // 5.83 of the 11.66 that level 2 asks for is one half. The next check, with 40, shows that the
    // share is capped at 1.
    EXPECT_NEAR(Progression->GetExperiencePercent(), 0.5f, 1e-3f);
    Progression->experience = 40.f;
    EXPECT_FLOAT_EQ(Progression->GetExperiencePercent(), 1.f);
}

TEST_F(ProgressionComponent, ExperienceFillsSeveralLevelsAndQueuesAnOfferForEach)
{
    int32 Opened = 0;
    int32 Closed = 0;
    Progression->OnChoicesOpened.AddLambda([&Opened](const TArray<FUpgradeChoice>&) { ++Opened; });
    Progression->OnChoicesClosed.AddLambda([&Closed] { ++Closed; });

    // 5 + 11.66 + 19.10 = 35.76 takes the hero to level 4 with the rest kept.
    Progression->AddExperience(40);
    // Three levels are paid for at once: 40 - 5 - 11.66 - 19.10 leaves 4.24. All three are queued
    // but a single offer opens, because the others wait for its answer.
    EXPECT_EQ(Progression->GetLevel(), 4);
    EXPECT_EQ(Progression->pendingLevelUps, 3);
    EXPECT_NEAR(Progression->GetExperience(), 4.24f, 0.01f);
    EXPECT_TRUE(Progression->IsChoosingUpgrade());
    EXPECT_EQ(Opened, 1);

    // Experience keeps coming while the player chooses; the offer on screen stays.
    Progression->AddExperience(2);
    EXPECT_NEAR(Progression->GetExperience(), 6.24f, 0.01f);
    EXPECT_EQ(Opened, 1);

    for (int32 Answer = 1; Answer <= 3; ++Answer)
    {
        Progression->ChooseUpgrade(0);
        // The first two answers open the next queued offer, so the count goes 2, 3 and then stays
        // at 3.
        EXPECT_EQ(Opened, FMath::Min(Answer + 1, 3)) << "answer " << Answer;
        // Closing is announced once, after the last queued offer, and not between offers.
        EXPECT_EQ(Closed, Answer == 3 ? 1 : 0) << "answer " << Answer;
    }
    EXPECT_FALSE(Progression->IsChoosingUpgrade());
    EXPECT_EQ(Progression->pendingLevelUps, 0);
}

TEST_F(ProgressionComponent, EachSweetIsScaledByGainMultiplierAndLateLevelDrag)
{
    // The amount is multiplied by the gain stat and the multiplier, then divided by the drag. At
    // level 20 the drag is 1 + 5 * 0.06 = 1.3, and 13 / 1.3 = 10; at level 15 it is still 1. Every
    // gain stays below what its level needs, so the level must not move.
    const struct
    {
        const char* Name;
        int32 Level;
        float GainBonus;
        float Multiplier;
        int32 Amount;
        float Gained;
    } Cases[] = {
        {"plain", 1, 0.f, 1.f, 3, 3.f},
        {"ExperienceGain +50 %", 1, 0.5f, 1.f, 2, 3.f},
        {"sugar rush", 1, 0.f, 2.f, 2, 4.f},
        {"level 20 drags by 5 x 0.06", 20, 0.f, 1.f, 13, 10.f},
        {"the drag starts after level 15", 15, 0.f, 1.f, 13, 13.f},
        {"nothing below 1", 1, 0.f, 1.f, 0, 0.f},
        {"nothing for a negative amount", 1, 0.f, 1.f, -5, 0.f},
    };
    for (const auto& Case : Cases)
    {
        // Modifiers add up on the shared component, so the gain bonus of the previous row has to
        // be cleared.
        Stats->ResetModifiers();
        Stats->AddModifier(EPlayerStat::ExperienceGain, EStatModifierMode::Multiplicative, Case.GainBonus);
        Progression->level = Case.Level;
        Progression->experience = 0.f;
        Progression->experienceMultiplier = Case.Multiplier;
        Progression->AddExperience(Case.Amount);
        EXPECT_NEAR(Progression->GetExperience(), Case.Gained, 1e-4f) << Case.Name;
        EXPECT_EQ(Progression->GetLevel(), Case.Level) << Case.Name;
    }
}

TEST_F(ProgressionComponent, ACurveThatAsksForNothingStillCostsOnePointALevel)
{
    for (const float Base : {0.f, -10.f})
    {
        Progression->level = 1;
        Progression->experience = 0.f;
        // The previous base left three levels queued, which would be counted again.
        Progression->pendingLevelUps = 0;
        Progression->baseExperience = Base;
        Progression->experienceIncrement = 0.f;
        // With a requirement of 0 or less a loop that pays for levels would never run out. The
        // minimum of 1 per level turns 3 points into exactly 3 levels, 1 to 4, with nothing left.
        Progression->AddExperience(3);
        EXPECT_EQ(Progression->GetLevel(), 4) << "base " << Base;
        EXPECT_FLOAT_EQ(Progression->GetExperience(), 0.f) << "base " << Base;
        EXPECT_EQ(Progression->pendingLevelUps, 3) << "base " << Base;
        Progression->experience = 0.5f;
        EXPECT_FLOAT_EQ(Progression->GetExperiencePercent(), 0.5f) << "base " << Base;
    }
}

TEST_F(ProgressionComponent, CollectedSweetsAndTheLevelUpEventReachTheHero)
{
    UGameEventSubsystem* Bus = Engine().GetGameInstance()->GetSubsystem<UGameEventSubsystem>();
    UPickupSubsystem* Pickups = GetWorld()->GetSubsystem<UPickupSubsystem>();
    ASSERT_TRUE(Bus && Pickups);
    UGameEventRecorder* Recorder = NewObject<UGameEventRecorder>(Bus);
    // The recorder keeps events and locations in two lists with matching indices, which is how the
    // location of the level-up is found below.
    Bus->onGameEvent.AddDynamic(Recorder, &UGameEventRecorder::HandleGameEvent);

    Pickups->OnExperienceCollected.Broadcast(3);
    EXPECT_FLOAT_EQ(Progression->GetExperience(), 3.f);
    EXPECT_FALSE(Recorder->events.Contains(EJolletEvent::LevelUp));

    // Two levels in one gain are one event, at the hero.
    Pickups->OnExperienceCollected.Broadcast(14);
    // 3 + 14 = 17 pays 5 and 11.66, leaving 0.34 at level 3. Two levels are gained, yet the filter
    // below must find a single event.
    EXPECT_EQ(Progression->GetLevel(), 3);
    ASSERT_EQ(Recorder->events.FilterByPredicate([](EJolletEvent Event) { return Event == EJolletEvent::LevelUp; }).Num(), 1);
    EXPECT_EQ(Recorder->locations[Recorder->events.Find(EJolletEvent::LevelUp)], Player->GetActorLocation());

    Player->Destroy();
    Engine().StepFrame();
    // Sent after the hero is gone: the component must have detached itself, so nothing is left
    // bound to the event.
    Pickups->OnExperienceCollected.Broadcast(3);
    EXPECT_FALSE(Pickups->OnExperienceCollected.IsBound());
}

TEST_F(ProgressionComponent, OffersDifferentCardsFromBothPools)
{
    // The null entries in both pools have to be passed over, which leaves 2 weapons and 3 stat
    // cards.
    Progression->weaponPool = {MakeWeapon(7, TEXT("A")), MakeWeapon(7, TEXT("B")), nullptr};
    Progression->statUpgradePool = {MakeCard(EPlayerStat::Damage), nullptr, MakeCard(EPlayerStat::Area), MakeCard(EPlayerStat::Luck)};
    std::set<const UObject*> EverOffered;
    for (int32 Offer = 0; Offer < 40; ++Offer)
    {
        Progression->GenerateChoices();
        ASSERT_EQ(Progression->GetCurrentChoices().Num(), 3);
        ExpectNoTwoCardsAlike(Progression->GetCurrentChoices());
        for (const FUpgradeChoice& Card : Progression->GetCurrentChoices())
        {
            EXPECT_TRUE(Card.type == EUpgradeChoiceType::NewWeapon || Card.type == EUpgradeChoiceType::Stat) << U(Card.title);
            EverOffered.insert(Offered(Card));
        }
    }
    // An offer shows 3 of the 5 cards, so with an even shuffle the odds of a card missing all 40
    // offers are (2/5)^40, small enough to ignore.
    EXPECT_EQ(EverOffered.size(), 5u) << "the shuffle reaches every card of the pools";
}

TEST_F(ProgressionComponent, LeavesOutMaxedWeaponsMaxedStatsBanishedCardsAndNewWeaponsWhenTheSlotsAreFull)
{
    UWeaponData* Maxed = MakeWeapon(1, TEXT("Maxed"));
    UWeaponData* Owned = MakeWeapon(3, TEXT("Owned"));
    UWeaponData* New = MakeWeapon(3, TEXT("New"));
    UWeaponData* Banished = MakeWeapon(3, TEXT("Banished"));
    // A weapon with one upgrade row has a maximum level of 2, so adding it twice fills it up.
    // Owned stays at level 1 of 4 and can still be offered.
    ASSERT_TRUE(Weapons->AddOrLevelUpWeapon(Maxed) && Weapons->AddOrLevelUpWeapon(Maxed) && Weapons->AddOrLevelUpWeapon(Owned));
    UStatUpgradeData* Full = MakeCard(EPlayerStat::Damage, EStatModifierMode::Multiplicative, 0.1f, 2);
    UStatUpgradeData* Open = MakeCard(EPlayerStat::Area);
    UStatUpgradeData* Gone = MakeCard(EPlayerStat::Luck);
    // Full is at its limit of 2 stacks, while Open has 1 of the 5 a card allows here.
    Progression->statStacks.Add(Full, 2);
    Progression->statStacks.Add(Open, 1);
    Progression->banishedWeapons.Add(Banished);
    Progression->banishedStats.Add(Gone);
    Progression->weaponPool = {Maxed, Owned, New, Banished};
    Progression->statUpgradePool = {Full, Open, Gone};

    // Compares the candidates as a set, because their order is not part of the rule.
    const auto Offers = [this]
    {
        TArray<FUpgradeChoice> Cards;
        Progression->BuildCandidates(Cards);
        std::set<const UObject*> Things;
        for (const FUpgradeChoice& Card : Cards)
        {
            Things.insert(Offered(Card));
        }
        return Things;
    };
    EXPECT_EQ(Offers(), (std::set<const UObject*>{Owned, New, Open}));

    // The hero already holds Maxed and Owned, so both slots are taken. Owned remains a candidate
    // because raising its level needs no new slot.
    Weapons->maxWeapons = 2;
    EXPECT_EQ(Offers(), (std::set<const UObject*>{Owned, Open})) << "no slot left for a new weapon";

    TArray<FUpgradeChoice> Cards;
    Progression->BuildCandidates(Cards);
    const FUpgradeChoice* Stat = Cards.FindByPredicate([](const FUpgradeChoice& Card) { return Card.statUpgrade != nullptr; });
    ASSERT_NE(Stat, nullptr);
    // One stack is already taken, so the card announces the second.
    EXPECT_EQ(Stat->newLevel, 2);
    EXPECT_EQ(Stat->maxLevel, 5);
}

TEST_F(ProgressionComponent, AWeaponCardRollsItsLevelsWithinTheRoomLeft)
{
    // The rows are consistent with base chances of 0.06 for +3 and 0.2 for +2. The draw is
    // compared with the legendary chance first, then with the sum: 0.1 is above 0.06 but below
    // 0.26, so it gives +2. Luck 1 turns these into 0.24 and 0.4, so 0.6 is still below 0.64. With
    // a maximum level of 8, an owned level of 6 leaves room for 2, and a draw of 0 then falls back
    // from +3 to +2.
    const struct
    {
        const char* Name;
        int32 Owned;
        float Luck;
        double Draw;
        int32 Levels;
        EItemRarity Rarity;
        const char* Description;
    } Cases[] = {
        {"below the legendary chance", 1, 0.f, 0.0, 3, EItemRarity::Legendary, "Row 0\nRow 1\nRow 2"},
        {"below rare + legendary", 1, 0.f, 0.1, 2, EItemRarity::Rare, "Row 0\nRow 1"},
        {"above both", 1, 0.f, 1.0, 1, EItemRarity::Common, "Row 0"},
        {"two levels of room: no +3", 6, 0.f, 0.0, 2, EItemRarity::Rare, "Row 5\nRow 6"},
        {"one level of room", 7, 0.f, 0.0, 1, EItemRarity::Common, "Row 6"},
        {"luck 1 squares the legendary chance to 0.24", 1, 1.f, 0.2, 3, EItemRarity::Legendary, "Row 0\nRow 1\nRow 2"},
        {"luck 1 doubles the rare chance to 0.4", 1, 1.f, 0.6, 2, EItemRarity::Rare, "Row 0\nRow 1"},
    };
    for (const auto& Case : Cases)
    {
        // The slots are emptied between rows; otherwise the weapon of the last row would take up
        // space.
        Weapons->weapons.Reset();
        Stats->ResetModifiers();
        Stats->AddModifier(EPlayerStat::Luck, EStatModifierMode::Additive, Case.Luck);
        UWeaponData* Weapon = MakeWeapon(7, TEXT("Fouet"));
        for (int32 Level = 0; Level < Case.Owned; ++Level)
        {
            ASSERT_TRUE(Weapons->AddOrLevelUpWeapon(Weapon)) << Case.Name;
        }
        Progression->weaponPool = {Weapon};
        TArray<FUpgradeChoice> Cards;
        {
            // The fixed draw applies inside this scope alone, so it covers the roll in
            // BuildCandidates and nothing after it.
            ZE::FScopedRandomSequence Random({Draw(Case.Draw)});
            Progression->BuildCandidates(Cards);
        }
        ASSERT_EQ(Cards.Num(), 1) << Case.Name;
        const FUpgradeChoice& Card = Cards[0];
        EXPECT_EQ(Card.type, EUpgradeChoiceType::WeaponLevel) << Case.Name;
        EXPECT_EQ(Card.levelsGained, Case.Levels) << Case.Name;
        EXPECT_EQ(Card.newLevel, Case.Owned + Case.Levels) << Case.Name;
        EXPECT_EQ(Card.maxLevel, 8) << Case.Name;
        EXPECT_EQ(Card.rarity, Case.Rarity) << Case.Name;
        EXPECT_EQ(U(Card.title), "Fouet niv. " + std::to_string(Case.Owned + Case.Levels)) << Case.Name;
        // The card joins the rows of all levels it grants. Row numbers start at 0 for level 2, so
        // going from level 6 to 8 shows rows 5 and 6.
        EXPECT_EQ(U(Card.description), Case.Description) << Case.Name;
    }
}

TEST_F(ProgressionComponent, ANewWeaponCardShowsTheWeaponAsItIs)
{
    UWeaponData* Weapon = MakeWeapon(4, TEXT("Trompette"));
    Weapon->rarity = EItemRarity::Epic;
    Progression->weaponPool = {Weapon};
    TArray<FUpgradeChoice> Cards;
    // No random sequence is needed: a weapon the hero does not own yet is shown with its own
    // rarity and without a level roll.
    Progression->BuildCandidates(Cards);
    ASSERT_EQ(Cards.Num(), 1);
    EXPECT_EQ(Cards[0].type, EUpgradeChoiceType::NewWeapon);
    EXPECT_EQ(Cards[0].rarity, EItemRarity::Epic);
    EXPECT_EQ(Cards[0].newLevel, 1);
    // Four upgrade rows on top of the first level.
    EXPECT_EQ(Cards[0].maxLevel, 5);
    EXPECT_EQ(U(Cards[0].title), "Trompette");
    EXPECT_EQ(U(Cards[0].description), "Trompette : nouvelle");
}

TEST_F(ProgressionComponent, AStatCardRollsARarityThatScalesItsValue)
{
    // The weights are 60, 24, 11, 4 and 1, so a draw of 0.7 lands at 70, past Common's 60 and
    // short of 84, which is Uncommon. A draw of 1.0 sits on the upper end and still has to give
    // Legendary. The scale is 1.3 for Uncommon and 2.6 for Legendary: 0.1 becomes 0.13 and 0.26.
    // Projectiles take half the bonus, so 1 becomes 1.8, rounded to 2, and 1.15, rounded to 1.
    const struct
    {
        const char* Name;
        EPlayerStat Stat;
        EStatModifierMode Mode;
        float Value;
        double Draw;
        EItemRarity Rarity;
        float CardValue;
        const char* Description;
    } Cases[] = {
        {"common", EPlayerStat::Damage, EStatModifierMode::Multiplicative, 0.1f, 0.0, EItemRarity::Common, 0.1f,
         "+10 % de dégâts pour toutes les armes"},
        {"uncommon past the first 60", EPlayerStat::Damage, EStatModifierMode::Multiplicative, 0.1f, 0.7, EItemRarity::Uncommon, 0.13f,
         "+13 % de dégâts pour toutes les armes"},
        {"legendary at the very top", EPlayerStat::Damage, EStatModifierMode::Multiplicative, 0.1f, 1.0, EItemRarity::Legendary, 0.26f,
         "+26 % de dégâts pour toutes les armes"},
        {"projectiles take half the bonus, rounded", EPlayerStat::ProjectileCount, EStatModifierMode::Additive, 1.f, 1.0,
         EItemRarity::Legendary, 2.f, "+2 projectile(s) pour toutes les armes"},
        {"projectiles never below the base", EPlayerStat::ProjectileCount, EStatModifierMode::Additive, 1.f, 0.7, EItemRarity::Uncommon,
         1.f, "+1 projectile(s) pour toutes les armes"},
    };
    for (const auto& Case : Cases)
    {
        Progression->statUpgradePool = {MakeCard(Case.Stat, Case.Mode, Case.Value)};
        TArray<FUpgradeChoice> Cards;
        {
            ZE::FScopedRandomSequence Random({Draw(Case.Draw)});
            Progression->BuildCandidates(Cards);
        }
        ASSERT_EQ(Cards.Num(), 1) << Case.Name;
        EXPECT_EQ(Cards[0].rarity, Case.Rarity) << Case.Name;
        EXPECT_NEAR(Cards[0].statValue, Case.CardValue, 1e-5f) << Case.Name;
        EXPECT_EQ(U(Cards[0].description), Case.Description) << Case.Name;
        EXPECT_EQ(U(Cards[0].title), "Carte") << Case.Name;
    }
}

TEST_F(ProgressionComponent, LuckFavoursTheRarerStatCards)
{
    const float Base[] = {60.f, 24.f, 11.f, 4.f, 1.f};
    // The weight is multiplied by (1 + luck) to the power of the rarity's index. With luck 0.5: 24
    // * 1.5 = 36, 11 * 2.25 = 24.75, 4 * 3.375 = 13.5 and 5.0625 for the last. A luck of -3 would
    // make the factor negative; it is held at 0, which leaves Common alone since its power is 0.
    const struct
    {
        float Luck;
        float Scaled[5];
    } Cases[] = {
        {0.f, {60.f, 24.f, 11.f, 4.f, 1.f}},
        {0.5f, {60.f, 36.f, 24.75f, 13.5f, 5.0625f}},
        {-3.f, {60.f, 0.f, 0.f, 0.f, 0.f}},
    };
    for (const auto& Case : Cases)
    {
        for (int32 Rarity = 0; Rarity < 5; ++Rarity)
        {
            EXPECT_FLOAT_EQ(ApplyRarityScale(EItemRarity(Rarity), Base[Rarity], Case.Luck), Case.Scaled[Rarity])
                << "luck " << Case.Luck << ", rarity " << Rarity;
        }
    }
    // Luck 1 doubles per step, and 2^4 = 16 shows that the power is capped at 4.
    EXPECT_FLOAT_EQ(ApplyRarityScale(EItemRarity::Count, 1.f, 1.f), 16.f) << "the power stops at Legendary's";
}

TEST_F(ProgressionComponent, StatTextsWriteTheNumberTheWayTheCardMeansIt)
{
    // Multiplicative values are written as percentages and additive ones as plain numbers, except
    // luck, whose additive 0.1 reads as 10 %. Fractions use a decimal comma and whole numbers drop
    // it, as in 2,5 against 2. A stat without a sentence of its own, such as ChainJumps, falls
    // back to the bare number.
    const struct
    {
        EPlayerStat Stat;
        EStatModifierMode Mode;
        float Value;
        const char* Text;
    } Cases[] = {
        {EPlayerStat::MaxHealth, EStatModifierMode::Additive, 15.f, "+15 points de vie maximum"},
        {EPlayerStat::MaxHealth, EStatModifierMode::Multiplicative, 0.1f, "+10 % de vie maximum"},
        {EPlayerStat::HealthRegen, EStatModifierMode::Additive, 2.f, "Régénère 2 point de vie par seconde"},
        {EPlayerStat::HealthRegen, EStatModifierMode::Additive, 2.5f, "Régénère 2,5 point de vie par seconde"},
        {EPlayerStat::Armor, EStatModifierMode::Additive, 5.f, "+5 d'armure"},
        {EPlayerStat::MoveSpeed, EStatModifierMode::Additive, 40.f, "+40 de vitesse de déplacement"},
        {EPlayerStat::AttackSpeed, EStatModifierMode::Multiplicative, 0.08f, "Les armes tirent 8 % plus vite"},
        {EPlayerStat::Area, EStatModifierMode::Multiplicative, 0.12f, "+12 % de taille des zones et projectiles"},
        {EPlayerStat::ProjectileSpeed, EStatModifierMode::Multiplicative, 0.15f, "+15 % de vitesse des projectiles"},
        {EPlayerStat::MagnetRadius, EStatModifierMode::Additive, 50.f, "+50 cm d'attraction"},
        {EPlayerStat::MagnetRadius, EStatModifierMode::Multiplicative, 0.25f, "Attire les bonbons 25 % plus loin"},
        {EPlayerStat::ExperienceGain, EStatModifierMode::Multiplicative, 0.1f, "+10 % d'expérience gagnée"},
        {EPlayerStat::Luck, EStatModifierMode::Additive, 0.1f, "+10 % de chance (raretés)"},
        {EPlayerStat::ChainJumps, EStatModifierMode::Additive, 1.f, "+1"},
        // Any mode other than Additive is multiplicative, as the stats component applies it.
        {EPlayerStat::MoveSpeed, EStatModifierMode(2), 0.08f, "+8 % de vitesse de déplacement"},
        {EPlayerStat::MaxHealth, EStatModifierMode(7), 0.2f, "+20 % de vie maximum"},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(U(UProgressionComponent::FormatStatText(Case.Stat, Case.Mode, Case.Value)), Case.Text);
    }
}

TEST_F(ProgressionComponent, FallbacksFillTheOfferInTheirOrderEachWithItsComponent)
{
    // Both pools are empty here, so the whole offer consists of fallbacks, and it may hold fewer
    // than three cards.
    Progression->GenerateChoices();
    EXPECT_EQ(OfferTypes(), (TArray<EUpgradeChoiceType>{EUpgradeChoiceType::Coins, EUpgradeChoiceType::Overflow}))
        << "no heal at full health";

    Player->healthComponent->SetHealth(50.f);
    // The coin card depends on the level: 21 coins at level 3, against 17 at level 1 in the test
    // that takes the card.
    Progression->level = 3;
    Progression->GenerateChoices();
    // Stops the test on a wrong offer, since the checks below index three cards.
    ASSERT_EQ(OfferTypes(),
              (TArray<EUpgradeChoiceType>{EUpgradeChoiceType::Heal, EUpgradeChoiceType::Coins, EUpgradeChoiceType::Overflow}));
    const TArray<FUpgradeChoice>& Cards = Progression->GetCurrentChoices();
    EXPECT_EQ(U(Cards[0].title), "Part de gâteau");
    EXPECT_EQ(U(Cards[0].description), "Rend 30 points de vie.");
    EXPECT_EQ(U(Cards[1].title), "Tirelire");
    EXPECT_EQ(U(Cards[1].description), "Gagne 21 pièces.");
    EXPECT_EQ(U(Cards[2].title), "Bougie en plus");
    EXPECT_EQ(U(Cards[2].description), "+3 % de dégâts pour toutes les armes");
    EXPECT_EQ(Cards[2].statUpgrade, nullptr);

    Progression->statUpgradePool = {MakeCard(EPlayerStat::Area)};
    // Cards from the pools come first. The one stat card leaves two places, so Overflow, last in
    // the order, drops out.
    Progression->GenerateChoices();
    EXPECT_EQ(OfferTypes(), (TArray<EUpgradeChoiceType>{EUpgradeChoiceType::Stat, EUpgradeChoiceType::Heal, EUpgradeChoiceType::Coins}));

    Progression->statUpgradePool.Reset();
    // Without a wallet the coin card has no effect to offer and disappears. The same goes for
    // health and stats below, until nothing is left and the offer is empty.
    Progression->walletComponent = nullptr;
    Progression->GenerateChoices();
    EXPECT_EQ(OfferTypes(), (TArray<EUpgradeChoiceType>{EUpgradeChoiceType::Heal, EUpgradeChoiceType::Overflow}));
    Progression->healthComponent = nullptr;
    Progression->playerStats = nullptr;
    Progression->GenerateChoices();
    EXPECT_TRUE(OfferTypes().IsEmpty());
}

TEST_F(ProgressionComponent, TakingACardAppliesItOnce)
{
    UWeaponData* Weapon = MakeWeapon(7);
    UStatUpgradeData* Area = MakeCard(EPlayerStat::Area, EStatModifierMode::Multiplicative, 0.1f);
    Player->healthComponent->SetHealth(50.f);
    // The order matters for the weapon: the first card adds it at level 1, and the second raises
    // it by 3 to level 4.
    const struct
    {
        const char* Name;
        FUpgradeChoice Card;
    } Cases[] = {
        {"new weapon", {.type = EUpgradeChoiceType::NewWeapon, .weapon = Weapon}},
        {"three levels", {.type = EUpgradeChoiceType::WeaponLevel, .weapon = Weapon, .levelsGained = 3}},
        {"stat", {.type = EUpgradeChoiceType::Stat, .statUpgrade = Area, .statValue = 0.16f}},
        {"heal", {.type = EUpgradeChoiceType::Heal}},
        {"coins", {.type = EUpgradeChoiceType::Coins}},
        {"overflow", {.type = EUpgradeChoiceType::Overflow}},
    };
    for (const auto& Case : Cases)
    {
        Progression->ApplyChoice(Case.Card);
    }
    EXPECT_EQ(Weapons->GetWeaponLevel(Weapon), 4);
    // The card's rolled value of 0.16 is applied, not the 0.1 of its asset.
    EXPECT_FLOAT_EQ(Stats->multiplicativeModifiers[int32(EPlayerStat::Area)], 0.16f);
    EXPECT_EQ(Progression->statStacks.FindRef(Area), 1);
    EXPECT_EQ(Progression->statLog, (TArray<TObjectPtr<UStatUpgradeData>>{Area}));
    // The log and the values are parallel lists: entry i holds what card i really gave, which a
    // later restore needs because the roll is not repeated.
    EXPECT_EQ(Progression->statValues, (TArray<float>{0.16f}));
    EXPECT_FLOAT_EQ(Player->healthComponent->GetHealth(), 80.f);
    EXPECT_EQ(Player->walletComponent->GetCoins(), 17);
    // Overflow goes straight into the damage multiplier and into its own counter. It adds no entry
    // to the stat log, which still holds the single Area card.
    EXPECT_FLOAT_EQ(Stats->multiplicativeModifiers[int32(EPlayerStat::Damage)], 0.03f);
    EXPECT_EQ(Progression->overflowCount, 1);
}

TEST_F(ProgressionComponent, ChoosingNeedsAnOpenOfferAndACardOnIt)
{
    // No offer is open, so neither coins nor an overflow bonus may come out of this call.
    Progression->ChooseUpgrade(0);
    EXPECT_EQ(Player->walletComponent->GetCoins(), 0);
    EXPECT_EQ(Progression->overflowCount, 0);

    GainLevel();
    ASSERT_EQ(OfferTypes(), (TArray<EUpgradeChoiceType>{EUpgradeChoiceType::Coins, EUpgradeChoiceType::Overflow}));
    // The offer has two cards, so 2 is the first index past the end. A refused index leaves the
    // offer open and can be followed by a valid answer.
    for (const int32 Bad : {-1, 2, 3})
    {
        Progression->ChooseUpgrade(Bad);
        EXPECT_TRUE(Progression->IsChoosingUpgrade()) << Bad;
    }
    Progression->ChooseUpgrade(1);
    EXPECT_EQ(Progression->overflowCount, 1);
    EXPECT_FALSE(Progression->IsChoosingUpgrade());
    EXPECT_TRUE(Progression->GetCurrentChoices().IsEmpty());
}

TEST_F(ProgressionComponent, ARerollDrawsEveryCardAgainForOneCharge)
{
    // Refused without spending a charge: both are still there when the offer opens below.
    EXPECT_FALSE(Progression->RerollChoices()) << "no offer open";
    Progression->statUpgradePool = {MakeCard(EPlayerStat::Damage), MakeCard(EPlayerStat::Area), MakeCard(EPlayerStat::Luck),
                                    MakeCard(EPlayerStat::Armor), MakeCard(EPlayerStat::MoveSpeed)};
    TArray<int32> Changes;
    Progression->OnChoicesChanged.AddLambda(
        [&Changes](const TArray<FUpgradeChoice>& Cards, int32 Index)
        {
            EXPECT_EQ(Cards.Num(), 3);
            Changes.Add(Index);
        });
    GainLevel();
    ASSERT_EQ(Progression->GetRerolls(), 2);
    EXPECT_TRUE(Progression->RerollChoices());
    EXPECT_TRUE(Progression->RerollChoices());
    EXPECT_FALSE(Progression->RerollChoices()) << "no charge left";
    EXPECT_EQ(Progression->GetRerolls(), 0);
    // An index of -1 tells listeners that the whole offer changed. The refused third call sent
    // nothing, so there are two entries.
    EXPECT_EQ(Changes, (TArray<int32>{-1, -1}));
    ExpectNoTwoCardsAlike(Progression->GetCurrentChoices());
    EXPECT_TRUE(Progression->IsChoosingUpgrade());
}

TEST_F(ProgressionComponent, ABanishedCardIsReplacedByOneNotOnOfferAndNeverComesBack)
{
    UStatUpgradeData* Cards[] = {MakeCard(EPlayerStat::Damage), MakeCard(EPlayerStat::Area), MakeCard(EPlayerStat::Luck),
                                 MakeCard(EPlayerStat::Armor)};
    // Four cards for three places leave exactly one that is not on offer, so the replacement is
    // known in advance whatever the shuffle does.
    Progression->statUpgradePool = {Cards[0], Cards[1], Cards[2], Cards[3]};
    TArray<int32> Changes;
    Progression->OnChoicesChanged.AddLambda([&Changes](const TArray<FUpgradeChoice>&, int32 Index) { Changes.Add(Index); });
    GainLevel();
    const UStatUpgradeData* Banished = Progression->GetCurrentChoices()[1].statUpgrade;
    // Taken before the banish, because the call overwrites the slot in the list this set is built
    // from.
    std::set<const UObject*> Before;
    for (const FUpgradeChoice& Card : Progression->GetCurrentChoices())
    {
        Before.insert(Card.statUpgrade);
    }

    ASSERT_TRUE(Progression->BanishChoice(1));
    EXPECT_EQ(Progression->GetBanishes(), 0);
    // Here the index names the one slot that changed, unlike the -1 of a reroll.
    EXPECT_EQ(Changes, (TArray<int32>{1}));
    const FUpgradeChoice& Replacement = Progression->GetCurrentChoices()[1];
    EXPECT_EQ(Replacement.type, EUpgradeChoiceType::Stat);
    EXPECT_EQ(Before.count(Replacement.statUpgrade), 0u) << "the one card that was not on offer";
    ExpectNoTwoCardsAlike(Progression->GetCurrentChoices());
    // New offers are drawn repeatedly because a single one could miss the banished card by luck.
    for (int32 Offer = 0; Offer < 30; ++Offer)
    {
        Progression->GenerateChoices();
        for (const FUpgradeChoice& Card : Progression->GetCurrentChoices())
        {
            EXPECT_NE(Card.statUpgrade, Banished);
        }
    }
}

TEST_F(ProgressionComponent, BanishRefusesFallbacksBadIndicesAndAnEmptyCharge)
{
    GainLevel();
    ASSERT_EQ(OfferTypes(), (TArray<EUpgradeChoiceType>{EUpgradeChoiceType::Coins, EUpgradeChoiceType::Overflow}));
    // A fallback is no weapon or stat asset that could be put on a banish list. The refusal keeps
    // the charge, as do the two bad indices.
    EXPECT_FALSE(Progression->BanishChoice(0)) << "a fallback";
    EXPECT_FALSE(Progression->BanishChoice(-1));
    EXPECT_FALSE(Progression->BanishChoice(2));
    EXPECT_EQ(Progression->GetBanishes(), 1);

    Progression->statUpgradePool = {MakeCard(EPlayerStat::Area)};
    // Below full health the heal card joins, so the offer is full and Overflow is the one fallback
    // left outside it.
    Player->healthComponent->SetHealth(50.f);
    Progression->GenerateChoices();
    ASSERT_EQ(OfferTypes(), (TArray<EUpgradeChoiceType>{EUpgradeChoiceType::Stat, EUpgradeChoiceType::Heal, EUpgradeChoiceType::Coins}));
    Progression->banishes = 0;
    EXPECT_FALSE(Progression->BanishChoice(0));
    // With no other weapon or stat card, the first fallback not on offer takes the place.
    Progression->banishes = 1;
    ASSERT_TRUE(Progression->BanishChoice(0));
    // The replacement goes into the slot of the banished card, so Overflow stands first here
    // although it comes last when an offer is filled.
    EXPECT_EQ(OfferTypes(),
              (TArray<EUpgradeChoiceType>{EUpgradeChoiceType::Overflow, EUpgradeChoiceType::Heal, EUpgradeChoiceType::Coins}));
}

TEST_F(ProgressionComponent, ABanishWithNothingToOfferInsteadSpendsTheChargeAndKeepsTheCard)
{
    UStatUpgradeData* Only = MakeCard(EPlayerStat::Area);
    Progression->statUpgradePool = {Only};
    Progression->choicesPerLevel = 1;
    // Without wallet and stats there is no coin or overflow card, and at full health no heal. The
    // banished card is the only one in the pool, so nothing can replace it.
    Progression->walletComponent = nullptr;
    Progression->playerStats = nullptr;
    GainLevel();
    ASSERT_EQ(Progression->GetCurrentChoices().Num(), 1);
    int32 Changes = 0;
    Progression->OnChoicesChanged.AddLambda([&Changes](const TArray<FUpgradeChoice>&, int32) { ++Changes; });
    // The call still reports success, spends the charge and notifies listeners once, while the
    // slot keeps its card.
    EXPECT_TRUE(Progression->BanishChoice(0));
    EXPECT_EQ(Progression->GetBanishes(), 0);
    EXPECT_EQ(Progression->GetCurrentChoices()[0].statUpgrade, Only);
    EXPECT_EQ(Changes, 1);
}

TEST_F(ProgressionComponent, SkippingPaysTheSkipCoinsAndEndsTheOffer)
{
    Progression->SkipUpgrade();
    EXPECT_EQ(Player->walletComponent->GetCoins(), 0) << "no offer open";

    int32 Closed = 0;
    Progression->OnChoicesClosed.AddLambda([&Closed] { ++Closed; });
    GainLevel();
    Progression->SkipUpgrade();
    // The skip pays a fixed 25, apart from the amount of the coin card. The earlier call without
    // an offer paid nothing.
    EXPECT_EQ(Player->walletComponent->GetCoins(), 25);
    EXPECT_FALSE(Progression->IsChoosingUpgrade());
    EXPECT_EQ(Progression->pendingLevelUps, 0);
    EXPECT_EQ(Closed, 1);
    EXPECT_EQ(Progression->overflowCount, 0) << "no card was applied";
}

TEST_F(ProgressionComponent, ChargesAddUpAndNeverGoDown)
{
    ASSERT_EQ(Progression->GetRerolls(), 2);
    ASSERT_EQ(Progression->GetBanishes(), 1);
    Progression->AddLevelUpCharges(3, 2);
    EXPECT_EQ(Progression->GetRerolls(), 5);
    EXPECT_EQ(Progression->GetBanishes(), 3);
    // Negative amounts are ignored, so a caller cannot use this method to take charges away.
    Progression->AddLevelUpCharges(-4, -1);
    EXPECT_EQ(Progression->GetRerolls(), 5);
    EXPECT_EQ(Progression->GetBanishes(), 3);
}

TEST_F(ProgressionComponent, TheRunSaveRoundTripsThroughItsSlot)
{
    // Real assets are loaded instead of MakeCard objects because the save stores cards by path and
    // has to find them again.
    UStatUpgradeData* Damage = LoadObject<UStatUpgradeData>(nullptr, *CardPath(TEXT("Damage")));
    UStatUpgradeData* Health = LoadObject<UStatUpgradeData>(nullptr, *CardPath(TEXT("MaxHealth")));
    ASSERT_TRUE(Damage && Health);
    Progression->level = 7;
    Progression->experience = 12.5f;
    Progression->rerolls = 3;
    Progression->banishes = 0;
    // Damage is taken twice with different rolled values and another card in between, so the order
    // and the value of each entry can be checked after the load.
    Progression->ApplyChoice({.type = EUpgradeChoiceType::Stat, .statUpgrade = Damage, .statValue = 0.13f});
    Progression->ApplyChoice({.type = EUpgradeChoiceType::Stat, .statUpgrade = Health, .statValue = 15.f});
    Progression->ApplyChoice({.type = EUpgradeChoiceType::Stat, .statUpgrade = Damage, .statValue = 0.1f});
    Progression->ApplyChoice({.type = EUpgradeChoiceType::Overflow});
    Progression->ApplyChoice({.type = EUpgradeChoiceType::Overflow});
    // Set after the cards are applied, as a marker: the restored component must not show these
    // queued levels or the banished card below.
    Progression->pendingLevelUps = 2;
    Progression->banishedStats.Add(Health);

    UJolletRunSave* Save = NewObject<UJolletRunSave>();
    Save->character = TEXT("DA_Character_Tavio");
    Save->weapons.Add(
        {.weapon = FSoftObjectPath(TEXT("/Game/00-Zimble/02-Blueprints/Weapons/Data/DA_Weapon_Fireball.DA_Weapon_Fireball")), .level = 3});
    Save->faces.Add({.side = 4, .turns = 2, .bUnlocked = true, .openTime = 41.5f});
    Save->savedAt = FDateTime(2026, 12, 27, 6, 30, 0);
    // Adds the progression's part to a save whose other fields were filled above; those must come
    // through unchanged.
    Progression->WriteToSave(Save);
    ASSERT_TRUE(UGameplayStatics::SaveGameToSlot(Save, TEXT("RunInProgress"), 0));
    // The cast gives null if the slot holds nothing usable, and the assertion below then ends the
    // test.
    const UJolletRunSave* Loaded = Cast<UJolletRunSave>(UGameplayStatics::LoadGameFromSlot(TEXT("RunInProgress"), 0));
    ASSERT_NE(Loaded, nullptr);
    EXPECT_EQ(Loaded->version, 1);
    EXPECT_EQ(Loaded->character, FName(TEXT("DA_Character_Tavio")));
    ASSERT_EQ(Loaded->weapons.Num(), 1);
    EXPECT_EQ(Loaded->weapons[0].level, 3);
    ASSERT_EQ(Loaded->faces.Num(), 1);
    EXPECT_EQ(Loaded->faces[0].side, 4);
    EXPECT_TRUE(Loaded->faces[0].bUnlocked);
    EXPECT_FLOAT_EQ(Loaded->faces[0].openTime, 41.5f);
    EXPECT_EQ(Loaded->savedAt, Save->savedAt);
    EXPECT_EQ(Loaded->level, 7);
    EXPECT_FLOAT_EQ(Loaded->experience, 12.5f);
    EXPECT_EQ(Loaded->rerolls, 3);
    EXPECT_EQ(Loaded->overflowCount, 2);
    // Three entries for two different cards: the save keeps one per card taken, in order, while
    // the overflow cards are stored as a count.
    ASSERT_EQ(Loaded->stats.Num(), 3);
    EXPECT_EQ(Loaded->stats[1].upgrade, FSoftObjectPath(CardPath(TEXT("MaxHealth"))));
    EXPECT_FLOAT_EQ(Loaded->stats[1].value, 15.f);

    // SpawnPlayer replaces the Player member, so the first pawn is kept aside; its stats are the
    // reference for the resumed one.
    APlayerCharacter* First = Player;
    ASSERT_NE(SpawnPlayer(300, 0), nullptr);
    UProgressionComponent* Resumed = Player->progressionComponent;
    int32 Broadcasts = 0;
    Resumed->OnChoicesOpened.AddLambda([&Broadcasts](const TArray<FUpgradeChoice>&) { ++Broadcasts; });
    Resumed->OnChoicesClosed.AddLambda([&Broadcasts] { ++Broadcasts; });
    Resumed->RestoreState(Loaded);
    // Restoring is silent: it neither opens nor closes an offer, so listeners see no level-up
    // screen for levels already answered.
    EXPECT_EQ(Broadcasts, 0);
    EXPECT_EQ(Resumed->GetLevel(), 7);
    EXPECT_FLOAT_EQ(Resumed->GetExperience(), 12.5f);
    EXPECT_EQ(Resumed->GetRerolls(), 3);
    EXPECT_EQ(Resumed->GetBanishes(), 0);
    EXPECT_EQ(Resumed->statLog, (TArray<TObjectPtr<UStatUpgradeData>>{Damage, Health, Damage}));
    EXPECT_EQ(Resumed->statValues, (TArray<float>{0.13f, 15.f, 0.1f}));
    EXPECT_EQ(Resumed->statStacks.FindRef(Damage), 2);
    EXPECT_EQ(Resumed->overflowCount, 2);
    for (const EPlayerStat Stat : {EPlayerStat::Damage, EPlayerStat::MaxHealth})
    {
        // The first pawn got its values card by card and the second from the save, so equal stats
        // show that both ways add up to the same. Damage includes the two overflow cards.
        EXPECT_FLOAT_EQ(Player->statsComponent->GetStat(Stat), First->statsComponent->GetStat(Stat)) << int32(Stat);
    }
    // Neither queued levels nor banishes travel with the save.
    EXPECT_EQ(Resumed->pendingLevelUps, 0);
    EXPECT_TRUE(Resumed->banishedStats.IsEmpty());
}

TEST_F(ProgressionComponent, RestoreTakesADamagedSaveWithoutHarm)
{
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float Infinity = std::numeric_limits<float>::infinity();
    // Levels are held between 1 and 10000, experience that is not finite or is negative becomes 0,
    // and negative charges become 0. The last row is valid and has to pass unchanged.
    const struct
    {
        int32 Level;
        float Experience;
        int32 Charges;
        int32 WantLevel;
        float WantExperience;
        int32 WantCharges;
    } Cases[] = {
        {0, NaN, -2, 1, 0.f, 0},   {-4, Infinity, 4, 1, 0.f, 4}, {2000000000, -Infinity, 0, 10000, 0.f, 0},
        {12, -3.f, 1, 12, 0.f, 1}, {12, 2.5f, 1, 12, 2.5f, 1},
    };
    for (const auto& Case : Cases)
    {
        UJolletRunSave* Save = NewObject<UJolletRunSave>();
        Save->level = Case.Level;
        Save->experience = Case.Experience;
        Save->rerolls = Case.Charges;
        Save->banishes = Case.Charges;
        // The rows share one component; a restore overwrites level, experience and charges, so
        // nothing needs resetting in between.
        Progression->RestoreState(Save);
        EXPECT_EQ(Progression->GetLevel(), Case.WantLevel) << Case.Level;
        EXPECT_FLOAT_EQ(Progression->GetExperience(), Case.WantExperience) << Case.Level;
        EXPECT_EQ(Progression->GetRerolls(), Case.WantCharges) << Case.Level;
        EXPECT_EQ(Progression->GetBanishes(), Case.WantCharges) << Case.Level;
        const float Percent = Progression->GetExperiencePercent();
        // A NaN fails both comparisons, so this also catches a percentage that is not a number.
        EXPECT_TRUE(Percent >= 0.f && Percent <= 1.f) << Case.Level;
    }
}

TEST_F(ProgressionComponent, RestoreLoadsSavedCardsAndDropsWhatIsNotACard)
{
    const FString Luck = CardPath(TEXT("Luck"));
    // FindObject looks among loaded objects without loading anything. The card has to be absent at
    // this point, or the test could not show that the restore loads it.
    ASSERT_EQ(FindObject<UStatUpgradeData>(nullptr, *Luck), nullptr) << "the card must not be loaded before the resume";
    UJolletRunSave* Save = NewObject<UJolletRunSave>();
    // Just the first entry is usable. The others are a real card with a value that is no number,
    // an asset of another type, a path that leads nowhere and an empty path.
    Save->stats = {
        {.upgrade = FSoftObjectPath(Luck), .value = 0.2f},
        {.upgrade = FSoftObjectPath(CardPath(TEXT("Area"))), .value = std::numeric_limits<float>::quiet_NaN()},
        {.upgrade = FSoftObjectPath(TEXT("/Game/00-Zimble/02-Blueprints/Weapons/Data/DA_Weapon_Fireball.DA_Weapon_Fireball")),
         .value = 1.f},
        {.upgrade = FSoftObjectPath(CardPath(TEXT("NoSuchStat"))), .value = 1.f},
        {.upgrade = FSoftObjectPath(), .value = 1.f},
    };
    int32 StatChanges = 0;
    Stats->OnStatsChanged.AddLambda([&StatChanges] { ++StatChanges; });
    Progression->RestoreState(Save);
    ASSERT_EQ(Progression->statLog.Num(), 1);
    EXPECT_EQ(Progression->statLog[0]->GetPathName(), Luck);
    EXPECT_FLOAT_EQ(Stats->additiveModifiers[int32(EPlayerStat::Luck)], 0.2f);
    EXPECT_FLOAT_EQ(Stats->multiplicativeModifiers[int32(EPlayerStat::Area)], 0.f);
    // The whole save causes one recalculation; dropped entries add none.
    EXPECT_EQ(StatChanges, 1);
}

TEST_F(ProgressionComponent, RestoreAppliesEveryOverflowCardAsOneBonus)
{
    // The bonus is 0.03 times the count, so 3 cards give 0.09 and a million give 30000, still with
    // one broadcast. A count of 0 or less applies nothing and broadcasts nothing.
    const struct
    {
        int32 Saved;
        int32 Count;
        float Damage;
        int32 Changes;
    } Cases[] = {{3, 3, 0.09f, 1}, {1000000, 1000000, 30000.f, 1}, {0, 0, 0.f, 0}, {-5, 0, 0.f, 0}};
    for (const auto& Case : Cases)
    {
        // RestoreState adds to the modifiers that are already there, so the bonus of the previous
        // row has to be removed. This happens before the listener is attached and is not counted.
        Stats->ResetModifiers();
        int32 Changes = 0;
        Stats->OnStatsChanged.AddLambda([&Changes] { ++Changes; });
        UJolletRunSave* Save = NewObject<UJolletRunSave>();
        Save->overflowCount = Case.Saved;
        Progression->RestoreState(Save);
        EXPECT_EQ(Progression->overflowCount, Case.Count) << Case.Saved;
        // The tolerance grows with the expected value, since a float near 30000 cannot hold a
        // fixed tiny error; for 0 it demands an exact match.
        EXPECT_NEAR(Stats->multiplicativeModifiers[int32(EPlayerStat::Damage)], Case.Damage, Case.Damage * 1e-5f) << Case.Saved;
        EXPECT_EQ(Changes, Case.Changes) << Case.Saved;
        // The listener refers to a counter that lives in this pass of the loop, so it must be
        // detached before the next one.
        Stats->OnStatsChanged.Clear();
    }
}
