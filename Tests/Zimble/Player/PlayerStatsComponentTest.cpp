/*
 * Checks the arithmetic of the hero's stats: modifiers are collected per stat in an additive and a
 * multiplicative sum, and the published value is (base + additive) * (1 + multiplicative), never
 * below zero. Changes come either through AddModifier, which republishes at once, or through
 * direct writes followed by RecalculateStats. The tests also pin how often listeners are told and
 * what happens to stats outside the valid range.
 */
#include "HeroTestFixture.h"

#include <vector>

namespace
{
// One row of the formula table. The mode is kept as a raw byte so that a row can hold values such
// as 2 or 255 that are cast to the enum later.
struct FStatCase
{
    const char* name;
    EPlayerStat stat;
    std::vector<std::pair<uint8, float>> modifiers; // mode byte, value
    float expected;
};
} // namespace

class PlayerStats : public FHeroTest
{
};

TEST_F(PlayerStats, BeginPlayPublishesTheBases)
{
    // Listed in the order of EPlayerStat, since the index is cast to the stat; a new or moved stat
    // needs its base at the same place here.
    const float Bases[NumPlayerStats] = {100, 0, 0, 600, 1, 1, 1, 0, 1, 350, 1, 0, 0};
    for (int32 i = 0; i < NumPlayerStats; ++i)
    {
        EXPECT_FLOAT_EQ(Hero->stats->GetStat(EPlayerStat(i)), Bases[i]) << i;
    }
}

TEST_F(PlayerStats, FinalValueIsMultiplierTimesBasePlusAdditive)
{
    // First row: (600 + 60) * (1 + 0.25 - 0.10) = 660 * 1.15 = 759. Damage gets a multiplier of 1
    // - 1.5 = -0.5, which is cut to 0, so its additive 4 is lost as well. Armor shows that the
    // multiplier covers the additive part: (0 + 20) * 1.5 = 30.
    const FStatCase Cases[] = {
        {"both modes combine", EPlayerStat::MoveSpeed, {{0, 60.f}, {1, 0.25f}, {1, -0.10f}}, 759.f},
        {"multiplier floors at zero", EPlayerStat::Damage, {{1, -1.5f}, {0, 4.f}}, 0.f},
        {"exactly minus one is zero", EPlayerStat::MaxHealth, {{1, -1.f}, {0, 50.f}}, 0.f},
        {"zero base grows only additively", EPlayerStat::Armor, {{1, 0.5f}}, 0.f},
        {"zero base with additive", EPlayerStat::Armor, {{0, 20.f}, {1, 0.5f}}, 30.f},
        {"any non-zero mode multiplies", EPlayerStat::Area, {{2, 0.5f}, {255, 0.5f}}, 2.f},
    };
    for (const FStatCase& Case : Cases)
    {
        // The rows share one component, so modifiers of the previous row have to go first.
        Hero->stats->ResetModifiers();
        for (const auto& [Mode, Value] : Case.modifiers)
        {
            Hero->stats->AddModifier(Case.stat, EStatModifierMode(Mode), Value);
        }
        EXPECT_NEAR(Hero->stats->GetStat(Case.stat), Case.expected, 1e-3f) << Case.name;
    }
}

TEST_F(PlayerStats, RemovingAModifierIsAddingItsNegative)
{
    UPlayerStatsComponent* Stats = Hero->stats;
    Stats->AddModifier(EPlayerStat::Luck, EStatModifierMode::Additive, 0.3f);
    const float Before = Stats->GetStat(EPlayerStat::AttackSpeed);
    Stats->AddModifier(EPlayerStat::AttackSpeed, EStatModifierMode::Multiplicative, 0.15f);
    Stats->AddModifier(EPlayerStat::AttackSpeed, EStatModifierMode::Additive, 0.4f);
    EXPECT_GT(Stats->GetStat(EPlayerStat::AttackSpeed), Before);
    Stats->AddModifier(EPlayerStat::AttackSpeed, EStatModifierMode::Multiplicative, -0.15f);
    Stats->AddModifier(EPlayerStat::AttackSpeed, EStatModifierMode::Additive, -0.4f);
    // Adding and subtracting floats need not cancel exactly, hence a tolerance instead of
    // equality.
    EXPECT_NEAR(Stats->GetStat(EPlayerStat::AttackSpeed), Before, 1e-6f);

    Stats->ResetModifiers();
    EXPECT_FLOAT_EQ(Stats->GetStat(EPlayerStat::Luck), 0.f);
}

TEST_F(PlayerStats, DirectWritesTakeEffectOnRecalculate)
{
    // The pawn applies its hero's bonuses this way.
    UPlayerStatsComponent* Stats = Hero->stats;
    // 600 * 1.1 = 660 and 100 + 25 = 125, both published by the one RecalculateStats call.
    Stats->multiplicativeModifiers[int32(EPlayerStat::MoveSpeed)] += 0.1f;
    Stats->additiveModifiers[int32(EPlayerStat::MaxHealth)] += 25.f;
    Stats->RecalculateStats();
    EXPECT_FLOAT_EQ(Stats->GetStat(EPlayerStat::MoveSpeed), 660.f);
    EXPECT_FLOAT_EQ(Stats->GetStat(EPlayerStat::MaxHealth), 125.f);
}

TEST_F(PlayerStats, EveryValidCallBroadcastsOnceAndInvalidStatsNone)
{
    UPlayerStatsComponent* Stats = Hero->stats;
    int32 Broadcasts = 0;
    Stats->OnStatsChanged.AddLambda([&Broadcasts] { ++Broadcasts; });

    // A modifier of 0 changes no value but still broadcasts, so listeners cannot take a broadcast
    // as proof of a change.
    Stats->AddModifier(EPlayerStat::Damage, EStatModifierMode::Additive, 0.f);
    EXPECT_EQ(Broadcasts, 1);
    Stats->ResetModifiers();
    EXPECT_EQ(Broadcasts, 2);

    const float Damage = Stats->GetStat(EPlayerStat::Damage);
    // Count and 200 both lie outside the stats. Adding to them leaves the values and the broadcast
    // count alone, and reading them gives 0.
    Stats->AddModifier(EPlayerStat::Count, EStatModifierMode::Additive, 5.f);
    Stats->AddModifier(EPlayerStat(200), EStatModifierMode::Multiplicative, 5.f);
    EXPECT_EQ(Broadcasts, 2);
    EXPECT_FLOAT_EQ(Stats->GetStat(EPlayerStat::Damage), Damage);
    EXPECT_FLOAT_EQ(Stats->GetStat(EPlayerStat::Count), 0.f);
    EXPECT_FLOAT_EQ(Stats->GetStat(EPlayerStat(200)), 0.f);
}

TEST_F(PlayerStats, MissingBaseCountsAsZero)
{
    UPlayerStatsComponent* Stats = Hero->stats;
    // With its base of 350 gone the stat starts from 0, so the additive 40 is the whole result.
    Stats->baseValues.Remove(EPlayerStat::MagnetRadius);
    Stats->AddModifier(EPlayerStat::MagnetRadius, EStatModifierMode::Additive, 40.f);
    EXPECT_FLOAT_EQ(Stats->GetStat(EPlayerStat::MagnetRadius), 40.f);
}
