#include "Player/SpecialAbility_Blow.h"

#include "Enemies/EnemySubsystem.h"
#include "GameFramework/World.h"
#include "Player/ProjectileSubsystem.h"

ZE_BEGIN_REFLECT(USpecialAbility_Blow, nullptr, CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_PROPERTY(radius)
ZE_PROPERTY(pushSpeed)
ZE_PROPERTY(damage)
ZE_END_REFLECT()

namespace
{
// The trampled disc is a little smaller than the reach.
constexpr float StampShare = 0.8f;
// The rim keeps 1 - RimFalloff of the push.
constexpr float RimFalloff = 0.6f;
} // namespace

bool USpecialAbility_Blow::Activate(APlayerCharacter* player)
{
    FActivation Activation;
    if (!BeginActivation(player, Activation))
    {
        return false;
    }
    PlayCues(Activation);
    const float Reach = radius * radiusScale * Activation.area;
    PushAndHurt(Activation, Reach);
    if (UProjectileSubsystem* Projectiles = Activation.world->GetSubsystem<UProjectileSubsystem>())
    {
        Projectiles->ClearProjectilesInRadius(Activation.centre.face, Activation.centre.position, Reach);
    }
    Present(Activation);
    StampGround(Activation, StampShare * Reach);
    return true;
}

void USpecialAbility_Blow::PushAndHurt(const FActivation& Activation, float reach)
{
    UEnemySubsystem& Enemies = *Activation.enemies;
    const float Damage = EffectiveDamage(Activation, damage);
    const FVector2D Centre = Activation.centre.position;
    for (const int32 Slot : FindEnemiesWithin(Activation, Centre, reach))
    {
        const FVector2D Position = Enemies.positions[Slot];
        const float Distance = float(FVector2D::Distance(Position, Centre));
        // Floored at 1 like a shockwave, so a zero reach gives no 0 / 0 push.
        const float Falloff = FMath::Clamp(Distance / FMath::Max(reach, 1.f), 0.f, 1.f);
        const FVector2D Push = DirectionTo(Centre, Position, FVector2D(1.0, 0.0)) * (pushSpeed * (1.f - RimFalloff * Falloff));
        Enemies.ApplyKnockback(Slot, Push);
        Enemies.DamageEnemy(Slot, Damage, EDamageSource::Item);
    }
    // WIRE-IN(feedback hit-stop): when enemies were hit, HitStop(min(n, 15) x 0.004 + 0.06, major).
}

void USpecialAbility_Blow::Present(const FActivation& Activation) const
{
    // WIRE-IN(feedback rings and bursts): RingAt (0.85, 0.95, 1, 1) 60 to r 0.45 s 0.9; RingAt (1, 0.6, 0.85, 1) 30 to 0.7r 0.35 s 0.7;
    // BurstAt 60 Puff (0.95, 0.97, 1, 1) 18 x 2.0; BurstAt 80 Confetti (0, 0, 0, 0) 24 x 1.2.
    if (bGolden)
    {
        // WIRE-IN(feedback rings and bursts): RingAt gold 80 to 1.05r 0.6 s 1.0; RingAt (1, 0.95, 0.6, 1) 40 to 0.5r 0.4 s 0.9; BurstAt 420
        // Confetti gold 60 x 2.6; BurstAt 120 Spark gold 30 x 2.2. WIRE-IN(feedback effects): SpawnVfx PlayerGoldenSpecialFx at the player,
        // zero rotation, scale radiusScale x Area.
        static const FText GoldenText = NSLOCTEXT("ZimbleAbilities", "BlowGolden", "FFFOUUH DORÉ !");
        Shout(Activation, 300.f, GoldenText);
        // WIRE-IN(feedback camera): CameraMoment(-0.06, 4, 0, 0.5); AddTrauma(0.55).
        return;
    }
    static const FText Text = NSLOCTEXT("ZimbleAbilities", "Blow", "FFFOUUH !");
    Shout(Activation, 260.f, Text);
    // WIRE-IN(feedback camera): AddTrauma(0.35).
}
