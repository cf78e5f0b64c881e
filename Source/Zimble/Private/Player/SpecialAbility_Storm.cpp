#include "Player/SpecialAbility_Storm.h"

#include "Enemies/EnemySubsystem.h"
#include "Feedback/FeedbackCues.h"

ZE_BEGIN_REFLECT(USpecialAbility_Storm, nullptr, CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_PROPERTY(radius)
ZE_PROPERTY(strikes)
ZE_PROPERTY(damage)
ZE_PROPERTY(stunTime)
ZE_PROPERTY(boltColor)
ZE_END_REFLECT()

namespace
{
constexpr float GoldenStrikeScale = 1.5f;
} // namespace

bool USpecialAbility_Storm::Activate(APlayerCharacter* player)
{
    FActivation Activation;
    if (!BeginActivation(player, Activation))
    {
        return false;
    }
    PlayCues(Activation, ZimbleCues::PlayerThunder);
    CollectTargets(Activation, radius * radiusScale * Activation.area);
    const int32 MaxStrikes = bGolden ? FMath::RoundToInt(strikes * GoldenStrikeScale) : strikes;
    Strike(Activation, FMath::Max(FMath::Min(targets.Num(), MaxStrikes), 0));
    Present(Activation);
    return true;
}

void USpecialAbility_Storm::CollectTargets(const FActivation& Activation, float reach)
{
    const UEnemySubsystem& Enemies = *Activation.enemies;
    const FVector2D Centre = Activation.centre.position;
    targets.Reset();
    for (const int32 Slot : FindEnemiesWithin(Activation, Centre, reach))
    {
        if (Enemies.IsEnemyTargetable(Slot))
        {
            targets.Add(Slot);
        }
    }
    // Stable, so enemies at one distance keep the grid's order.
    targets.StableSort(
        [&Enemies, Centre](int32 A, int32 B)
        { return FVector2D::DistSquared(Enemies.positions[A], Centre) < FVector2D::DistSquared(Enemies.positions[B], Centre); });
}

void USpecialAbility_Storm::Strike(const FActivation& Activation, int32 count)
{
    UEnemySubsystem& Enemies = *Activation.enemies;
    const float Damage = EffectiveDamage(Activation, damage);
    for (int32 Index = 0; Index < count; ++Index)
    {
        const int32 Slot = targets[Index];
        // WIRE-IN(feedback bolts and bursts): BoltAt from the enemy jittered by FRandRange(-100, 100) per axis at 1000 down to it at 0,
        // colour, 18; BurstAt the enemy 30 Spark colour 6 x 1.4; from the second strike, BoltAt from the previous strike at 55 to this one
        // at 55, colour, 7.
        if (!Enemies.IsEnemyAlive(Slot))
        {
            continue;
        }
        Enemies.DamageEnemy(Slot, Damage, EDamageSource::Item);
        if (Enemies.IsEnemyAlive(Slot))
        {
            Enemies.StunEnemy(Slot, stunTime, false);
        }
    }
    // WIRE-IN(feedback hit-stop): when count >= 1, HitStop(min(count, 15) x 0.004 + 0.06, major).
}

void USpecialAbility_Storm::Present(const FActivation& Activation) const
{
    // Colour: (1, 0.82, 0.25, 1) when golden, else boltColor.
    // WIRE-IN(feedback rings and bursts): RingAt colour 60 to r 0.4 s 0.8; BurstAt 120 Spark colour 20 x 1.8.
    static const FText GoldenText = NSLOCTEXT("ZimbleAbilities", "StormGolden", "ORAGE DORÉ !");
    static const FText Text = NSLOCTEXT("ZimbleAbilities", "Storm", "ZZZAP !");
    Shout(Activation, 260.f, bGolden ? GoldenText : Text);
    // WIRE-IN(feedback camera): AddTrauma(0.55 golden, else 0.35).
}
