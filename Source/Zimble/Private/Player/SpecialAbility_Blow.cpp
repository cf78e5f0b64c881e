#include "Player/SpecialAbility_Blow.h"

#include "Enemies/EnemySubsystem.h"
#include "Feedback/FeedbackCues.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/World.h"
#include "Player/PlayerCharacter.h"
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
    Present(Activation, Reach);
    StampGround(Activation, StampShare * Reach);
    return true;
}

void USpecialAbility_Blow::PushAndHurt(const FActivation& Activation, float reach)
{
    UEnemySubsystem& Enemies = *Activation.enemies;
    const float Damage = EffectiveDamage(Activation, damage);
    const FVector2D Centre = Activation.centre.position;
    const TArray<int32>& Found = FindEnemiesWithin(Activation, Centre, reach);
    const int32 Hits = Found.Num();
    for (const int32 Slot : Found)
    {
        const FVector2D Position = Enemies.positions[Slot];
        const float Distance = float(FVector2D::Distance(Position, Centre));
        // Floored at 1 like a shockwave, so a zero reach gives no 0 / 0 push.
        const float Falloff = FMath::Clamp(Distance / FMath::Max(reach, 1.f), 0.f, 1.f);
        const FVector2D Push = DirectionTo(Centre, Position, FVector2D(1.0, 0.0)) * (pushSpeed * (1.f - RimFalloff * Falloff));
        Enemies.ApplyKnockback(Slot, Push);
        Enemies.DamageEnemy(Slot, Damage, EDamageSource::Item);
    }
    HitStopFor(Activation, Hits, 15, 0.004f, 0.06f);
}

void USpecialAbility_Blow::Present(const FActivation& Activation, float reach) const
{
    RingAtCentre(Activation, FLinearColor(0.85f, 0.95f, 1.f, 1.f), 60.f, reach, 0.45f, 0.9f);
    RingAtCentre(Activation, FLinearColor(1.f, 0.6f, 0.85f, 1.f), 30.f, 0.7f * reach, 0.35f, 0.7f);
    BurstAtCentre(Activation, 60.f, EBurstStyle::Puff, FLinearColor(0.95f, 0.97f, 1.f, 1.f), 18, 2.f);
    BurstAtCentre(Activation, 80.f, EBurstStyle::Confetti, FLinearColor(0.f, 0.f, 0.f, 0.f), 24, 1.2f);
    if (bGolden)
    {
        const FLinearColor Gold(1.f, 0.78f, 0.2f, 1.f);
        RingAtCentre(Activation, Gold, 80.f, 1.05f * reach, 0.6f, 1.f);
        RingAtCentre(Activation, FLinearColor(1.f, 0.95f, 0.6f, 1.f), 40.f, 0.5f * reach, 0.4f, 0.9f);
        BurstAtCentre(Activation, 420.f, EBurstStyle::Confetti, Gold, 60, 2.6f);
        BurstAtCentre(Activation, 120.f, EBurstStyle::Spark, Gold, 30, 2.2f);
        if (Activation.feedback)
        {
            Activation.feedback->SpawnVfx(ZimbleCues::PlayerGoldenSpecialFx, Activation.player->GetActorLocation(), FRotator::ZeroRotator,
                                          radiusScale * Activation.area);
        }
        static const FText GoldenText = NSLOCTEXT("ZimbleAbilities", "BlowGolden", "FFFOUUH DORÉ !");
        Shout(Activation, 300.f, GoldenText);
        if (Activation.feedback)
        {
            Activation.feedback->CameraMoment(-0.06f, 4.f, 0.f, 0.5f);
        }
        Trauma(Activation, 0.55f);
        return;
    }
    static const FText Text = NSLOCTEXT("ZimbleAbilities", "Blow", "FFFOUUH !");
    Shout(Activation, 260.f, Text);
    Trauma(Activation, 0.35f);
}
