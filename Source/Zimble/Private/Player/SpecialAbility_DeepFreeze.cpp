#include "Player/SpecialAbility_DeepFreeze.h"

#include "Enemies/EnemySubsystem.h"
#include "Feedback/FeedbackCues.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/World.h"
#include "Player/ProjectileSubsystem.h"

ZE_BEGIN_REFLECT(USpecialAbility_DeepFreeze, nullptr, CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_PROPERTY(radius)
ZE_PROPERTY(freezeTime)
ZE_PROPERTY(damage)
ZE_END_REFLECT()

namespace
{
// The trampled disc is a little smaller than the reach.
constexpr float StampShare = 0.8f;
constexpr float GoldenFreezeScale = 1.5f;
const FLinearColor Ice(0.6f, 0.9f, 1.f, 1.f);
} // namespace

bool USpecialAbility_DeepFreeze::Activate(APlayerCharacter* player)
{
    FActivation Activation;
    if (!BeginActivation(player, Activation))
    {
        return false;
    }
    PlayCues(Activation, ZimbleCues::PlayerFreeze);
    const float Reach = radius * radiusScale * Activation.area;
    FreezeEnemies(Activation, Reach);
    if (UProjectileSubsystem* Projectiles = Activation.world->GetSubsystem<UProjectileSubsystem>())
    {
        Projectiles->ClearProjectilesInRadius(Activation.centre.face, Activation.centre.position, Reach);
    }
    Present(Activation, Reach);
    StampGround(Activation, StampShare * Reach);
    return true;
}

void USpecialAbility_DeepFreeze::FreezeEnemies(const FActivation& Activation, float reach)
{
    UEnemySubsystem& Enemies = *Activation.enemies;
    const float Damage = EffectiveDamage(Activation, damage);
    const float Freeze = bGolden ? freezeTime * GoldenFreezeScale : freezeTime;
    int32 Hits = 0;
    for (const int32 Slot : FindEnemiesWithin(Activation, Activation.centre.position, reach))
    {
        if (!Enemies.IsEnemyAlive(Slot))
        {
            continue;
        }
        ++Hits;
        Enemies.DamageEnemy(Slot, Damage, EDamageSource::Item);
        if (Enemies.IsEnemyAlive(Slot))
        {
            Enemies.StunEnemy(Slot, Freeze, false);
        }
        if (Activation.feedback)
        {
            Activation.feedback->BurstAt(Enemies.GetEnemyFacePoint(Slot), 60.f, EBurstStyle::Shard, Ice, 3, 0.7f);
        }
    }
    HitStopFor(Activation, Hits, 15, 0.004f, 0.06f);
}

void USpecialAbility_DeepFreeze::Present(const FActivation& Activation, float reach) const
{
    RingAtCentre(Activation, Ice, 60.f, reach, 0.5f, 0.9f);
    RingAtCentre(Activation, FLinearColor(1.f, 1.f, 1.f, 1.f), 30.f, 0.7f * reach, 0.4f, 0.7f);
    BurstAtCentre(Activation, 80.f, EBurstStyle::Puff, FLinearColor(0.9f, 0.97f, 1.f, 1.f), 16, 2.f);
    BurstAtCentre(Activation, 200.f, EBurstStyle::Sparkle, Ice, 30, 2.2f);
    static const FText GoldenText = NSLOCTEXT("ZimbleAbilities", "FreezeGolden", "GEL DORÉ !");
    static const FText Text = NSLOCTEXT("ZimbleAbilities", "Freeze", "GLAÇON !");
    Shout(Activation, 260.f, bGolden ? GoldenText : Text);
    Trauma(Activation, bGolden ? 0.5f : 0.3f);
}
