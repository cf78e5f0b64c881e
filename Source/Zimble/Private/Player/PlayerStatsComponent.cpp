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
    for (int32 i = 0; i < NumPlayerStats; ++i)
    {
        baseValues.Add(static_cast<EPlayerStat>(i), BaseStatValues[i]);
        additiveModifiers[i] = 0.f;
        multiplicativeModifiers[i] = 0.f;
        finalValues[i] = 0.f;
    }
}

void UPlayerStatsComponent::AddModifier(EPlayerStat stat, EStatModifierMode mode, float value)
{
    if (!IsStatIndex(stat))
    {
        return;
    }
    const int32 i = static_cast<int32>(stat);
    if (IsMultiplicative(mode))
    {
        multiplicativeModifiers[i] += value;
    }
    else
    {
        additiveModifiers[i] += value;
    }
    RecalculateStats();
}

void UPlayerStatsComponent::ResetModifiers()
{
    for (int32 i = 0; i < NumPlayerStats; ++i)
    {
        additiveModifiers[i] = 0.f;
        multiplicativeModifiers[i] = 0.f;
    }
    RecalculateStats();
}

float UPlayerStatsComponent::GetStat(EPlayerStat stat) const
{
    return IsStatIndex(stat) ? finalValues[static_cast<int32>(stat)] : 0.f;
}

void UPlayerStatsComponent::RecalculateStats()
{
    for (int32 i = 0; i < NumPlayerStats; ++i)
    {
        const float* base = baseValues.Find(static_cast<EPlayerStat>(i));
        const float multiplier = FMath::Max(0.f, 1.f + multiplicativeModifiers[i]);
        finalValues[i] = multiplier * ((base ? *base : 0.f) + additiveModifiers[i]);
    }
    OnStatsChanged.Broadcast();
}

void UPlayerStatsComponent::BeginPlay()
{
    Super::BeginPlay();
    RecalculateStats();
}
