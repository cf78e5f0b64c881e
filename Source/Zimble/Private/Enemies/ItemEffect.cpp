#include "Enemies/ItemEffect.h"

#include "Enemies/EnemySubsystem.h"
#include "Player/PlayerStatsComponent.h"

ZE_BEGIN_REFLECT(UItemEffect, nullptr, CLASS_Abstract | CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_END_REFLECT()

float FItemEffectContext::GetStat(EPlayerStat stat, float Fallback) const
{
    return playerStats ? playerStats->GetStat(stat) : Fallback;
}

void UItemEffect::DamageAround(const FItemEffectContext& context, const FFacePoint& point, float radius, float damage)
{
    UEnemySubsystem* Enemies = context.enemySubsystem;
    if (!Enemies)
    {
        return;
    }
    // A list of its own: the damage below may re-enter another effect's query.
    UEnemySubsystem::FSlotList Targets;
    Enemies->CollectTouching(point, radius, Targets);
    for (int32 Slot : Targets)
    {
        Enemies->DamageEnemy(Slot, damage, EDamageSource::Item);
    }
}

bool UItemEffect::RollChance(float chance)
{
    // The draw can be exactly 1, so a certain chance must not depend on it.
    return chance >= 1.f || FMath::FRand() < chance;
}
