/*
 * Drags enemies toward the hero and stuns them. PullAndStun queries once round the hero, gives
 * each distant living enemy a knockback aimed inward, and returns how many enemies it found.
 * Activate passes that number straight to Present, so the pull has happened before the effects are
 * shown.
 */
#include "Player/SpecialAbility_SlapMagnet.h"

#include "Enemies/EnemySubsystem.h"
#include "Feedback/FeedbackSubsystem.h"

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
    Present(Activation, Reach, PullAndStun(Activation, Reach));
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
            // The speed share falls linearly from 1 at the rim. With reach 1500 and stop distance
            // 160, an enemy at 830 gets (830 - 160) / 1340 = 0.5, so 1200 units per second; one at
            // 200 would get 0.03 and is raised to 0.25. The Max with 1 keeps the divisor positive
            // when the reach is no larger than the stop distance.
            const float Share =
                FMath::Max(FMath::Min((Distance - stopDistance) / FMath::Max(reach - stopDistance, 1.f), 1.f), MinPullShare);
            Enemies.ApplyKnockback(Slot, DirectionTo(Position, Centre, FVector2D::ZeroVector) * (pullSpeed * Share));
        }
        // Outside the branch, so enemies too close to be pulled are stunned too.
        Enemies.StunEnemy(Slot, Stun, false);
    }
    return Found.Num();
}

void USpecialAbility_SlapMagnet::Present(const FActivation& Activation, float reach, int32 found) const
{
    const FLinearColor Pink(1.f, 0.45f, 0.7f, 1.f);
    // The rings run inward, from the reach to near the hero, matching the pull.
    RingAtCentre(Activation, Pink, reach, 80.f, 0.5f, 0.9f);
    RingAtCentre(Activation, FLinearColor(1.f, 0.9f, 0.95f, 1.f), 0.7f * reach, 60.f, 0.4f, 0.7f);
    BurstAtCentre(Activation, 90.f, EBurstStyle::Sparkle, Pink, 22, 1.6f);
    static const FText GoldenText = NSLOCTEXT("ZimbleAbilities", "SlapMagnetGolden", "VENEZ PAR ICI !!");
    static const FText Text = NSLOCTEXT("ZimbleAbilities", "SlapMagnet", "VENEZ PAR ICI !");
    Shout(Activation, 260.f, bGolden ? GoldenText : Text);
    Trauma(Activation, bGolden ? 0.5f : 0.3f);
    if (Activation.feedback && found > 0)
    {
        Activation.feedback->CameraMoment(-0.05f, 3.f, 0.f, 0.5f);
    }
}
