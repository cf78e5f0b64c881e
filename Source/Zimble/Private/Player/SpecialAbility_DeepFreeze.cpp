#include "Player/SpecialAbility_DeepFreeze.h"

#include "Enemies/EnemySubsystem.h"
#include "Feedback/FeedbackCues.h"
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
    Present(Activation);
    StampGround(Activation, StampShare * Reach);
    return true;
}

void USpecialAbility_DeepFreeze::FreezeEnemies(const FActivation& Activation, float reach)
{
    UEnemySubsystem& Enemies = *Activation.enemies;
    const float Damage = EffectiveDamage(Activation, damage);
    const float Freeze = bGolden ? freezeTime * GoldenFreezeScale : freezeTime;
    for (const int32 Slot : FindEnemiesWithin(Activation, Activation.centre.position, reach))
    {
        if (!Enemies.IsEnemyAlive(Slot))
        {
            continue;
        }
        Enemies.DamageEnemy(Slot, Damage, EDamageSource::Item);
        if (Enemies.IsEnemyAlive(Slot))
        {
            Enemies.StunEnemy(Slot, Freeze, false);
        }
        // WIRE-IN(feedback bursts): BurstAt the enemy's face point, 60, Shard, (0.6, 0.9, 1, 1), 3 x 0.7.
    }
    // WIRE-IN(feedback hit-stop): when enemies were hit, HitStop(min(n, 15) x 0.004 + 0.06, major).
}

void USpecialAbility_DeepFreeze::Present(const FActivation& Activation) const
{
    // WIRE-IN(feedback rings and bursts): RingAt (0.6, 0.9, 1, 1) 60 to r 0.5 s 0.9; RingAt (1, 1, 1, 1) 30 to 0.7r 0.4 s 0.7; BurstAt 80
    // Puff (0.9, 0.97, 1, 1) 16 x 2.0; BurstAt 200 Sparkle (0.6, 0.9, 1, 1) 30 x 2.2.
    static const FText GoldenText = NSLOCTEXT("ZimbleAbilities", "FreezeGolden", "GEL DORÉ !");
    static const FText Text = NSLOCTEXT("ZimbleAbilities", "Freeze", "GLAÇON !");
    Shout(Activation, 260.f, bGolden ? GoldenText : Text);
    // WIRE-IN(feedback camera): AddTrauma(0.5 golden, else 0.3).
}
