#include "Player/SpecialAbility_SlapMagnet.h"

#include "Enemies/EnemySubsystem.h"

ZE_BEGIN_REFLECT(USpecialAbility_SlapMagnet, nullptr, CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_PROPERTY(radius)
ZE_PROPERTY(pullSpeed)
ZE_PROPERTY(stopDistance)
ZE_PROPERTY(stunTime)
ZE_END_REFLECT()

namespace
{
constexpr float GoldenStunScale = 1.5f;
// The slowest pull, as a share of pullSpeed.
constexpr float MinPullShare = 0.25f;
} // namespace

bool USpecialAbility_SlapMagnet::Activate(APlayerCharacter* player)
{
    FActivation Activation;
    if (!BeginActivation(player, Activation))
    {
        return false;
    }
    PlayCues(Activation);
    const float Reach = Activation.area * radiusScale * radius;
    Present(Activation, PullAndStun(Activation, Reach));
    return true;
}

int32 USpecialAbility_SlapMagnet::PullAndStun(const FActivation& Activation, float reach)
{
    UEnemySubsystem& Enemies = *Activation.enemies;
    const FVector2D Centre = Activation.centre.position;
    const float Stun = bGolden ? stunTime * GoldenStunScale : stunTime;
    const TArray<int32>& Found = FindEnemiesWithin(Activation, Centre, reach);
    for (const int32 Slot : Found)
    {
        const FVector2D Position = Enemies.positions[Slot];
        const float Distance = float(FVector2D::Distance(Position, Centre));
        if (Distance > stopDistance && Enemies.IsEnemyAlive(Slot))
        {
            const float Share =
                FMath::Max(FMath::Min((Distance - stopDistance) / FMath::Max(reach - stopDistance, 1.f), 1.f), MinPullShare);
            Enemies.ApplyKnockback(Slot, DirectionTo(Position, Centre, FVector2D::ZeroVector) * (pullSpeed * Share));
        }
        Enemies.StunEnemy(Slot, Stun, false);
    }
    return Found.Num();
}

void USpecialAbility_SlapMagnet::Present(const FActivation& Activation, int32 found) const
{
    // WIRE-IN(feedback rings and bursts): RingAt (1, 0.45, 0.7, 1) r in to 80 0.5 s 0.9; RingAt (1, 0.9, 0.95, 1) 0.7r in to 60 0.4 s 0.7;
    // BurstAt 90 Sparkle (1, 0.45, 0.7, 1) 22 x 1.6.
    static const FText GoldenText = NSLOCTEXT("ZimbleAbilities", "SlapMagnetGolden", "VENEZ PAR ICI !!");
    static const FText Text = NSLOCTEXT("ZimbleAbilities", "SlapMagnet", "VENEZ PAR ICI !");
    Shout(Activation, 260.f, bGolden ? GoldenText : Text);
    // WIRE-IN(feedback camera): AddTrauma(0.5 golden, else 0.3); when found > 0, CameraMoment(-0.05, 3, 0, 0.5).
}
