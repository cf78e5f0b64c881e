/*
 * Strikes the nearest enemies with lightning. CollectTargets fills the member list with targetable
 * slots sorted by distance, and Strike then walks its front, so the two must run in that order.
 * Each struck enemy is drawn, hurt and, if it lives, stunned, with a thin bolt linking it to the
 * one before. Present adds the effects round the hero even when nothing was in reach.
 */
#include "Player/SpecialAbility_Storm.h"

#include "Enemies/EnemySubsystem.h"
#include "Feedback/FeedbackCues.h"
#include "Feedback/FeedbackSubsystem.h"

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
// Replaces boltColor in both Strike and Present, so bolts and ring match.
const FLinearColor GoldenBolt(1.f, 0.82f, 0.25f, 1.f);
constexpr float BoltJitter = 100.f;
} // namespace

bool USpecialAbility_Storm::Activate(APlayerCharacter* player)
{
    FActivation Activation;
    if (!BeginActivation(player, Activation))
    {
        return false;
    }
    PlayCues(Activation, ZimbleCues::PlayerThunder);
    const float Reach = radius * radiusScale * Activation.area;
    CollectTargets(Activation, Reach);
    // 12 strikes become 18 when golden.
    const int32 MaxStrikes = bGolden ? FMath::RoundToInt(strikes * GoldenStrikeScale) : strikes;
    // The lower bound of 0 covers a negative strikes value; the upper one keeps Strike inside the
    // target list.
    Strike(Activation, FMath::Max(FMath::Min(targets.Num(), MaxStrikes), 0));
    Present(Activation, Reach);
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
    const FLinearColor Colour = bGolden ? GoldenBolt : boltColor;
    FFacePoint Previous;
    for (int32 Index = 0; Index < count; ++Index)
    {
        const int32 Slot = targets[Index];
        // Drawn before the alive check, so a target that has died by its turn still gets its bolt
        // and the chain on screen has no gap.
        if (UFeedbackSubsystem* Feedback = Activation.feedback)
        {
            const FFacePoint Point = Enemies.GetEnemyFacePoint(Slot);
            const double JitterX = FMath::FRandRange(-BoltJitter, BoltJitter);
            const double JitterY = FMath::FRandRange(-BoltJitter, BoltJitter);
            Feedback->BoltAt(FFacePoint(Point.face, Point.position + FVector2D(JitterX, JitterY)), 1000.f, Point, 0.f, Colour, 18.f);
            Feedback->BurstAt(Point, 30.f, EBurstStyle::Spark, Colour, 6, 1.4f);
            // The first target has no predecessor, and Previous is still a default point then.
            if (Index > 0)
            {
                Feedback->BoltAt(Previous, 55.f, Point, 55.f, Colour, 7.f);
            }
            Previous = Point;
        }
        if (!Enemies.IsEnemyAlive(Slot))
        {
            continue;
        }
        Enemies.DamageEnemy(Slot, Damage, EDamageSource::Item);
        // Asked again because the damage may just have killed it; only survivors are stunned.
        if (Enemies.IsEnemyAlive(Slot))
        {
            Enemies.StunEnemy(Slot, stunTime, false);
        }
    }
    // Counts the targets walked, including one that was already dead at its turn.
    HitStopFor(Activation, count, 15, 0.004f, 0.06f);
}

void USpecialAbility_Storm::Present(const FActivation& Activation, float reach) const
{
    const FLinearColor Colour = bGolden ? GoldenBolt : boltColor;
    RingAtCentre(Activation, Colour, 60.f, reach, 0.4f, 0.8f);
    BurstAtCentre(Activation, 120.f, EBurstStyle::Spark, Colour, 20, 1.8f);
    static const FText GoldenText = NSLOCTEXT("ZimbleAbilities", "StormGolden", "ORAGE DORÉ !");
    static const FText Text = NSLOCTEXT("ZimbleAbilities", "Storm", "ZZZAP !");
    Shout(Activation, 260.f, bGolden ? GoldenText : Text);
    Trauma(Activation, bGolden ? 0.55f : 0.35f);
}
