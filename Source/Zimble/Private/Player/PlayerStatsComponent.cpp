/*
 * Keeps running sums of modifiers and folds them with the bases into the cached values that
 * GetStat returns. AddModifier and ResetModifiers change the sums and then recalculate, so new
 * values are ready when they return; code that writes the arrays directly leaves the cache stale
 * until it calls RecalculateStats. The whole table is rebuilt before the broadcast, so a listener
 * never reads a half-updated set.
 */
#include "Player/PlayerStatsComponent.h"

#include "Core/MathUtility.h"

ZE_BEGIN_REFLECT(UPlayerStatsComponent, nullptr, CLASS_None)
ZE_PROPERTY(baseValues)
ZE_FUNCTION(AddModifier)
ZE_FUNCTION(ResetModifiers)
ZE_FUNCTION(GetStat)
ZE_FUNCTION(RecalculateStats)
ZE_END_REFLECT()

namespace
{
// Looked up by the enum's numeric value, so the rows must keep the enum's order.
constexpr float BaseStatValues[NumPlayerStats] = {
    100.f, // MaxHealth
    0.f,   // HealthRegen
    0.f,   // Armor
    600.f, // MoveSpeed
    1.f,   // Damage
    1.f,   // AttackSpeed
    1.f,   // Area
    0.f,   // ProjectileCount
    1.f,   // ProjectileSpeed
    350.f, // MagnetRadius
    1.f,   // ExperienceGain
    0.f,   // Luck
    0.f,   // ChainJumps
};

bool IsStatIndex(EPlayerStat stat)
{
    return static_cast<uint8>(stat) < NumPlayerStats;
}
} // namespace

UPlayerStatsComponent::UPlayerStatsComponent()
{
    PrimaryComponentTick.bCanEverTick = false;
    for (int32 I = 0; I < NumPlayerStats; ++I)
    {
        baseValues.Add(static_cast<EPlayerStat>(I), BaseStatValues[I]);
        additiveModifiers[I] = 0.f;
        multiplicativeModifiers[I] = 0.f;
        finalValues[I] = 0.f;
    }
}

void UPlayerStatsComponent::AddModifier(EPlayerStat stat, EStatModifierMode mode, float value)
{
    if (!IsStatIndex(stat))
    {
        return;
    }
    const int32 I = static_cast<int32>(stat);
    if (IsMultiplicative(mode))
    {
        multiplicativeModifiers[I] += value;
    }
    else
    {
        additiveModifiers[I] += value;
    }
    RecalculateStats();
}

void UPlayerStatsComponent::ResetModifiers()
{
    for (int32 I = 0; I < NumPlayerStats; ++I)
    {
        additiveModifiers[I] = 0.f;
        multiplicativeModifiers[I] = 0.f;
    }
    RecalculateStats();
}

float UPlayerStatsComponent::GetStat(EPlayerStat stat) const
{
    return IsStatIndex(stat) ? finalValues[static_cast<int32>(stat)] : 0.f;
}

void UPlayerStatsComponent::RecalculateStats()
{
    for (int32 I = 0; I < NumPlayerStats; ++I)
    {
        const float* Base = baseValues.Find(static_cast<EPlayerStat>(I));
        // Multiplicative sums are offsets from 1, and the factor stops at 0. Base 600 with +50
        // additive and +0.2 multiplicative gives 1.2 * 650 = 780.
        const float Multiplier = FMath::Max(0.f, 1.f + multiplicativeModifiers[I]);
        finalValues[I] = Multiplier * ((Base ? *Base : 0.f) + additiveModifiers[I]);
    }
    OnStatsChanged.Broadcast();
}

void UPlayerStatsComponent::BeginPlay()
{
    Super::BeginPlay();
    // Without this, GetStat would return the constructor's zeros until the first modifier arrived.
    RecalculateStats();
}
