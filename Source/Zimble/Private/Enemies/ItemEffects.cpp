/*
 * Implements the concrete item effects: damage filters, reactions to hits, kills, injury and edge
 * crossings, and per-frame bonuses. The item component calls an override with the holder's context
 * and stack count; the effect checks the pointers it needs, rolls its chance or advances its
 * timer, then acts through the gameplay components and subsystems. The effect objects are shared
 * and their methods const, so whatever must last between calls lives in the state record passed
 * in. Stat bonuses go through FollowBonus while the item is held and TakeBonusBack on removal,
 * both relying on the record's appliedModifier. Sounds and visuals are optional: without a
 * feedback subsystem the gameplay part still runs.
 */
#include "Enemies/ItemEffects.h"

#include "Cube/CubeWorld.h"
#include "Enemies/EnemySubsystem.h"
#include "Feedback/FeedbackCues.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/Actor.h"
#include "GameFramework/World.h"
#include "Player/HealthComponent.h"
#include "Player/PlayerStatsComponent.h"
#include "Player/ProjectileSubsystem.h"
#include "Player/WalletComponent.h"
#include "Player/WeaponComponent.h"
#include "Render/StaticMesh.h"
#include "Shared/ProjectileParams.h"

// These blocks list the fields of each effect that are tuned in the item asset. The EditInlineNew
// and DefaultToInstanced flags match an effect being authored inside its item rather than as an
// asset of its own.
ZE_BEGIN_REFLECT(UItemEffect_BlockDamage, nullptr, CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_PROPERTY(chancePerStack)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UItemEffect_BounceOnHit, nullptr, CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_PROPERTY(chancePerStack)
ZE_PROPERTY(range)
ZE_PROPERTY(damageRatio)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UItemEffect_CriticalHit, nullptr, CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_PROPERTY(chancePerStack)
ZE_PROPERTY(multiplier)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UItemEffect_CuckooClock, nullptr, CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_PROPERTY(duration)
ZE_PROPERTY(durationPerExtraStack)
ZE_PROPERTY(fireRate)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UItemEffect_DualRoll, nullptr, CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_PROPERTY(chancePerStack)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UItemEffect_ExplodeOnKill, nullptr, CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_PROPERTY(chancePerStack)
ZE_PROPERTY(radius)
ZE_PROPERTY(damage)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UItemEffect_GrowingDamage, nullptr, CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_PROPERTY(startDamage)
ZE_PROPERTY(fullDamage)
ZE_PROPERTY(stageTime)
ZE_PROPERTY(lastStage)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UItemEffect_HealOnKill, nullptr, CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_PROPERTY(chancePerStack)
ZE_PROPERTY(healAmount)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UItemEffect_MarbleBurst, nullptr, CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_PROPERTY(marbles)
ZE_PROPERTY(marblesPerExtraStack)
ZE_PROPERTY(damage)
ZE_PROPERTY(stunTime)
ZE_PROPERTY(speed)
ZE_PROPERTY(lifetime)
ZE_PROPERTY(marbleMesh)
ZE_PROPERTY(marbleScale)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UItemEffect_PeriodicNova, nullptr, CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_PROPERTY(interval)
ZE_PROPERTY(frequencyPerExtraStack)
ZE_PROPERTY(radius)
ZE_PROPERTY(damagePerStack)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UItemEffect_SavingsDamage, nullptr, CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_PROPERTY(coinsPerSlice)
ZE_PROPERTY(damagePerSlice)
ZE_PROPERTY(capPerStack)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UItemEffect_SecondWind, nullptr, CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_PROPERTY(healthThreshold)
ZE_PROPERTY(attackSpeed)
ZE_PROPERTY(attackSpeedPerExtraStack)
ZE_PROPERTY(waveCooldown)
ZE_PROPERTY(waveRadius)
ZE_PROPERTY(wavePush)
ZE_PROPERTY(waveStun)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UItemEffect_StickyEdges, nullptr, CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_PROPERTY(window)
ZE_PROPERTY(stickTime)
ZE_PROPERTY(stickTimePerExtraStack)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UItemEffect_ThunderOnKill, nullptr, CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_PROPERTY(chancePerStack)
ZE_PROPERTY(strikes)
ZE_PROPERTY(searchRadius)
ZE_PROPERTY(radius)
ZE_PROPERTY(damage)
ZE_PROPERTY(color)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT(UItemEffect_ZapOnHit, nullptr, CLASS_EditInlineNew | CLASS_DefaultToInstanced)
ZE_PROPERTY(chancePerStack)
ZE_PROPERTY(damageRatio)
ZE_PROPERTY(jumps)
ZE_PROPERTY(range)
ZE_PROPERTY(color)
ZE_END_REFLECT()

#define LOCTEXT_NAMESPACE "ZimbleItems"

namespace
{
// A stat-tracking effect changes its stat by differences smaller than this not at all.
constexpr float ModifierTolerance = 1e-8f;
// A stage time of 0 or less reaches the last stage at once instead of dividing by zero.
constexpr float MinStageTime = 0.01f;
// Zapped enemies a jump chain remembers without reaching the heap.
constexpr int32 InlineVisited = 32;

// The copies beyond the first, for values authored as a base plus a bonus per extra copy: 3 copies
// give 2, 1 gives 0, and a count of 0 gives 0 rather than -1.
int32 ExtraCopies(int32 stackCount)
{
    return FMath::Max(stackCount - 1, 0);
}

// Null without an owner or without the subsystem in its world; callers then skip presentation
// only.
UFeedbackSubsystem* FindFeedback(const FItemEffectContext& context)
{
    const AActor* Owner = context.owner;
    return Owner ? UWorld::GetSubsystem<UFeedbackSubsystem>(Owner->GetWorld()) : nullptr;
}

// Adds the difference between the wanted bonus and the one in place as a multiplicative modifier.
void FollowBonus(const FItemEffectContext& context, EPlayerStat stat, float wanted, FItemEffectState& state)
{
    // The stats component receives changes, not totals: with 0.10 in place and 0.25 wanted, 0.15
    // is added. A skipped tiny change leaves the record untouched, so slow drifts still add up
    // until they pass the tolerance. Callers must have checked playerStats, which is used here
    // unguarded.
    if (FMath::Abs(wanted - state.appliedModifier) > ModifierTolerance)
    {
        context.playerStats->AddModifier(stat, EStatModifierMode::Multiplicative, wanted - state.appliedModifier);
        state.appliedModifier = wanted;
    }
}

// Undoes whatever FollowBonus has accumulated by adding its negative: a recorded 0.25 becomes a
// modifier of -0.25. An effect that uses FollowBonus must call this from OnRemoved with the same
// stat, or the bonus would outlive the item.
void TakeBonusBack(const FItemEffectContext& context, EPlayerStat stat, FItemEffectState& state)
{
    if (context.playerStats && state.appliedModifier != 0.f)
    {
        context.playerStats->AddModifier(stat, EStatModifierMode::Multiplicative, -state.appliedModifier);
    }
    // Cleared even without a stats component, so a second call cannot subtract the same bonus
    // twice.
    state.appliedModifier = 0.f;
}

// The nearest of the listed enemies to centre that passes Accept; the first met wins a tie.
template <class FAccept>
int32 FindNearestListed(const UEnemySubsystem& Enemies, const UEnemySubsystem::FSlotList& Listed, const FVector2D& Centre, FAccept&& Accept)
{
    // INDEX_NONE doubles as the "nothing found yet" mark, so the first accepted slot is taken
    // whatever its distance. It is also the result for an empty list or when Accept refuses every
    // slot, and callers must test for it before using the slot.
    int32 Nearest = INDEX_NONE;
    double NearestSquared = 0.0;
    for (int32 Slot : Listed)
    {
        if (!Accept(Slot))
        {
            continue;
        }
        // Squared distances order the same way as real ones and spare the square root. They
        // compare positions on a face, so the listed enemies must share the face of the centre.
        const double DistanceSquared = FVector2D::DistSquared(Enemies.GetEnemyFacePoint(Slot).position, Centre);
        if (Nearest == INDEX_NONE || DistanceSquared < NearestSquared)
        {
            Nearest = Slot;
            NearestSquared = DistanceSquared;
        }
    }
    return Nearest;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Damage filters
// ---------------------------------------------------------------------------------------------

float UItemEffect_BlockDamage::ModifyIncomingDamage(const FItemEffectContext& context, int32 stackCount, float damage) const
{
    // Clamped first: a negative product would bring the divisor to 0 and the chance past 1.
    const float Weight = FMath::Max(stackCount * chancePerStack, 0.f);
    // Copies have diminishing returns: with 0.15 per copy, 2 copies weigh 0.3 and block with a
    // chance of 1 - 1/1.3, about 0.23, while 10 copies weigh 1.5 and reach 0.6. No finite number
    // of copies makes the formula itself equal 1. A block cancels the whole blow, not a part of
    // it.
    return RollChance(1.f - 1.f / (Weight + 1.f)) ? 0.f : damage;
}

float UItemEffect_CriticalHit::ModifyOutgoingDamage(const FItemEffectContext& context, int32 stackCount, int32 enemyIndex,
                                                    float damage) const
{
    // Copies add up linearly here, unlike the block chance: at 0.1 per copy, 10 copies reach 1 and
    // RollChance then always succeeds. Further copies add nothing, as the multiplier does not
    // depend on the count.
    return RollChance(stackCount * chancePerStack) ? damage * multiplier : damage;
}

// ---------------------------------------------------------------------------------------------
// Hits
// ---------------------------------------------------------------------------------------------

void UItemEffect_BounceOnHit::OnHit(const FItemEffectContext& context, int32 stackCount, int32 enemyIndex, float damage) const
{
    UEnemySubsystem* Enemies = context.enemySubsystem;
    // The roll comes last in the condition, so no random number is drawn when there is no enemy
    // subsystem to act on.
    if (!Enemies || !RollChance(stackCount * chancePerStack))
    {
        return;
    }
    const FFacePoint HitPoint = Enemies->GetEnemyFacePoint(enemyIndex);
    UEnemySubsystem::FSlotList Near;
    Enemies->CollectTouching(HitPoint, range, Near);
    // The enemy just hit stands at the centre of the search and would win at distance 0, so its
    // slot is excluded. With nobody else in range the bounce is lost.
    const int32 Target = FindNearestListed(*Enemies, Near, HitPoint.position, [enemyIndex](int32 Slot) { return Slot != enemyIndex; });
    if (Target != INDEX_NONE)
    {
        Enemies->DamageEnemy(Target, damage * damageRatio, EDamageSource::Item);
    }
}

// Chains from the hit enemy to the nearest fresh target, then from that one to the next, until the
// jumps run out or nobody suitable is in reach. The chance is rolled once for the whole chain, not
// per jump.
void UItemEffect_ZapOnHit::OnHit(const FItemEffectContext& context, int32 stackCount, int32 enemyIndex, float damage) const
{
    UEnemySubsystem* Enemies = context.enemySubsystem;
    if (!Enemies || !RollChance(stackCount * chancePerStack))
    {
        return;
    }
    // Only whole bonus jumps count: 2 authored jumps with a ChainJumps stat of 1.7 give 3. Without
    // a stats component the fallbacks leave the authored jumps and range unchanged.
    const int32 TotalJumps = jumps + FMath::FloorToInt(context.GetStat(EPlayerStat::ChainJumps, 0.f));
    const float Reach = range * context.GetStat(EPlayerStat::Area, 1.f);
    TArray<int32, TInlineAllocator<InlineVisited>> Visited;
    // The first victim is marked before the loop, so the chain cannot come back to it. Ids are
    // remembered rather than slots, and the filter below compares ids too.
    Visited.Add(Enemies->GetEnemyId(enemyIndex));
    FFacePoint Current = Enemies->GetEnemyFacePoint(enemyIndex);
    UEnemySubsystem::FSlotList Near;
    for (int32 Jump = 0; Jump < TotalJumps; ++Jump)
    {
        // The list is shared by all jumps and emptied before each query, so targets near the
        // previous point do not carry over.
        Near.Reset();
        Enemies->CollectTouching(Current, Reach, Near);
        const int32 Target = FindNearestListed(
            *Enemies, Near, Current.position,
            [Enemies, &Visited](int32 Slot) { return Enemies->IsEnemyTargetable(Slot) && !Visited.Contains(Enemies->GetEnemyId(Slot)); });
        if (Target == INDEX_NONE)
        {
            return;
        }
        // The target's point and id are read before DamageEnemy, which may kill it. The next jump
        // then starts from this saved point and does not need the slot any more.
        const FFacePoint TargetPoint = Enemies->GetEnemyFacePoint(Target);
        PresentJump(context, Current, TargetPoint, Jump == 0);
        Visited.Add(Enemies->GetEnemyId(Target));
        // Every jump deals the same share of the first hit.
        Enemies->DamageEnemy(Target, damage * damageRatio, EDamageSource::Item);
        Current = TargetPoint;
    }
}

void UItemEffect_ZapOnHit::PresentJump(const FItemEffectContext& context, const FFacePoint& from, const FFacePoint& to, bool bFirst) const
{
    UFeedbackSubsystem* Feedback = FindFeedback(context);
    if (!Feedback)
    {
        return;
    }
    Feedback->BoltAt(from, 55.f, to, 55.f, color, 6.f);
    if (!bFirst)
    {
        return;
    }
    // Uses the enemy subsystem without a check because OnHit has already returned when it is null;
    // any new caller must keep that guarantee.
    const ACubeWorld* Cube = context.enemySubsystem->GetCubeWorld();
    // The sound is tied to a place only while the cube is still and the target's face is on top;
    // otherwise it plays without a position. It accompanies the first jump alone, so a long chain
    // does not stack copies of it.
    if (Cube && !Cube->IsRotating() && Cube->GetTopFace() == to.face)
    {
        Feedback->PlaySoundAtFacePoint(ZimbleCues::PlayerZap, to, 60.f, 1.f);
    }
    else
    {
        Feedback->PlaySound(ZimbleCues::PlayerZap, 1.f);
    }
}

// ---------------------------------------------------------------------------------------------
// Kills
// ---------------------------------------------------------------------------------------------

void UItemEffect_HealOnKill::OnKill(const FItemEffectContext& context, int32 stackCount, const FFacePoint& killPoint) const
{
    // The health component is tested first, so a holder without one draws no random number. Copies
    // raise the chance, not the amount healed.
    if (context.healthComponent && RollChance(stackCount * chancePerStack))
    {
        context.healthComponent->Heal(healAmount);
    }
}

void UItemEffect_ExplodeOnKill::OnKill(const FItemEffectContext& context, int32 stackCount, const FFacePoint& killPoint) const
{
    // Copies raise the chance only; the size of the blast follows the Area stat and its damage the
    // Damage stat. DamageAround itself copes with a missing enemy subsystem.
    if (RollChance(stackCount * chancePerStack))
    {
        DamageAround(context, killPoint, radius * context.GetStat(EPlayerStat::Area, 1.f),
                     damage * context.GetStat(EPlayerStat::Damage, 1.f));
    }
}

// Strikes the targetable enemies nearest to the kill, one bolt each, and each bolt damages
// everything within its own reach. Enemies standing close together can therefore be hurt by
// several bolts of the same kill.
void UItemEffect_ThunderOnKill::OnKill(const FItemEffectContext& context, int32 stackCount, const FFacePoint& killPoint) const
{
    UEnemySubsystem* Enemies = context.enemySubsystem;
    if (!Enemies || !RollChance(stackCount * chancePerStack))
    {
        return;
    }
    UEnemySubsystem::FSlotList Candidates;
    Enemies->CollectTouching(killPoint, searchRadius, Candidates);
    Candidates.RemoveAll([Enemies](int32 Slot) { return !Enemies->IsEnemyTargetable(Slot); });
    // Nearest first, since the loop below takes candidates from the front. The stable sort keeps
    // the query's order between enemies at equal distance.
    Candidates.StableSort(
        [Enemies, &killPoint](int32 A, int32 B)
        {
            return FVector2D::DistSquared(Enemies->GetEnemyFacePoint(A).position, killPoint.position) <
                   FVector2D::DistSquared(Enemies->GetEnemyFacePoint(B).position, killPoint.position);
        });
    // Bounded by the candidates at hand and never negative: 3 authored strikes plus a ChainJumps
    // stat of 1.5 allow 4, but with 2 candidates only 2 fall. This bound also keeps the indexing
    // below inside the list.
    const int32 Strikes =
        FMath::Min(Candidates.Num(), FMath::Max(strikes + FMath::FloorToInt(context.GetStat(EPlayerStat::ChainJumps, 0.f)), 0));
    const float Reach = radius * context.GetStat(EPlayerStat::Area, 1.f);
    const float StrikeDamage = damage * context.GetStat(EPlayerStat::Damage, 1.f);
    for (int32 Index = 0; Index < Strikes; ++Index)
    {
        // Each point is looked up when its turn comes, after the earlier strikes have dealt their
        // damage. The candidate list itself stays as it was sorted, so those strikes do not change
        // the number of bolts.
        const FFacePoint Point = Enemies->GetEnemyFacePoint(Candidates[Index]);
        PresentStrike(context, Point, Reach);
        DamageAround(context, Point, Reach, StrikeDamage);
    }
    UFeedbackSubsystem* Feedback = FindFeedback(context);
    // One thunderclap for the whole volley, at the nearest candidate. The test on Strikes also
    // guarantees that Candidates[0] exists.
    if (Feedback && Strikes > 0)
    {
        Feedback->PlaySoundAtFacePoint(ZimbleCues::PlayerThunder, Enemies->GetEnemyFacePoint(Candidates[0]), 60.f, 1.f);
    }
}

void UItemEffect_ThunderOnKill::PresentStrike(const FItemEffectContext& context, const FFacePoint& point, float reach) const
{
    UFeedbackSubsystem* Feedback = FindFeedback(context);
    if (!Feedback)
    {
        return;
    }
    // The bolt comes down from a little beside the struck point.
    constexpr float Scatter = 80.f;
    // Only the copy is shifted, by up to 80 either way on both axes; the bolt still ends on the
    // point that DamageAround uses, and the ring takes its size from the same reach.
    FFacePoint Sky = point;
    Sky.position.X += FMath::FRandRange(-Scatter, Scatter);
    Sky.position.Y += FMath::FRandRange(-Scatter, Scatter);
    Feedback->BoltAt(Sky, 900.f, point, 0.f, color, 12.f);
    Feedback->RingAt(point, color, 0.3f * reach, reach, 0.22f, 0.7f);
    Feedback->BurstAt(point, 20.f, EBurstStyle::Spark, color, 6, 1.2f);
}

// ---------------------------------------------------------------------------------------------
// The hero hurt, the edge crossed
// ---------------------------------------------------------------------------------------------

void UItemEffect_MarbleBurst::OnOwnerDamaged(const FItemEffectContext& context, int32 stackCount, float amount) const
{
    // The projectile subsystem is found through the enemy subsystem's world, so without enemies no
    // marble is thrown.
    UEnemySubsystem* Enemies = context.enemySubsystem;
    UProjectileSubsystem* Projectiles = Enemies ? UWorld::GetSubsystem<UProjectileSubsystem>(Enemies->GetWorld()) : nullptr;
    if (!Projectiles)
    {
        return;
    }
    const FLinearColor MarbleBlue(0.35f, 0.65f, 1.f, 1.f);
    // The amount of damage taken plays no part. With 6 marbles and 2 per extra copy, 3 copies
    // throw 6 + 2 * 2 = 10.
    const int32 Count = marbles + ExtraCopies(stackCount) * marblesPerExtraStack;
    // One random turn for the whole ring: the marbles stay evenly spaced, but the gaps fall
    // elsewhere each time.
    const double Phase = FMath::FRand() * 2.0 * UE_DOUBLE_PI;
    FProjectileParams Marble;
    Marble.mesh = marbleMesh;
    Marble.speed = speed;
    Marble.damage = damage * context.GetStat(EPlayerStat::Damage, 1.f);
    Marble.radius = 26.f;
    Marble.lifetime = lifetime;
    Marble.pierce = 2;
    Marble.meshScale = marbleScale;
    Marble.height = 18.f;
    Marble.team = EProjectileTeam::Player;
    Marble.impactColor = MarbleBlue;
    Marble.spinSpeed = 720.f;
    Marble.stunTime = stunTime;
    Marble.bItemDamage = true;
    for (int32 Index = 0; Index < Count; ++Index)
    {
        // Splits the full circle evenly: 10 marbles leave 36 degrees apart. A Count of 0 or less
        // does not enter the loop, so the division is not reached.
        const double Angle = Index * 2.0 * UE_DOUBLE_PI / Count + Phase;
        Marble.direction = FVector2D(FMath::Cos(Angle), FMath::Sin(Angle));
        // The origin is set afresh for each marble before the offset of 30 is added; otherwise the
        // offsets of the earlier marbles would accumulate.
        Marble.origin = context.playerPoint;
        Marble.origin.position += Marble.direction * 30.0;
        // A refused marble (cap reached, no mesh) is simply lost.
        Projectiles->SpawnProjectile(Marble);
    }
    if (UFeedbackSubsystem* Feedback = FindFeedback(context))
    {
        Feedback->BurstAt(context.playerPoint, 30.f, EBurstStyle::Sparkle, MarbleBlue, 10, 0.7f);
    }
}

void UItemEffect_StickyEdges::OnEdgeCrossed(const FItemEffectContext& context, int32 stackCount) const
{
    if (context.enemySubsystem)
    {
        // Extra copies lengthen the stick time and leave the window alone: 2 s plus 0.5 s per
        // extra copy gives 3 s with 3 copies.
        context.enemySubsystem->ApplyStickyEdges(window, stickTime + ExtraCopies(stackCount) * stickTimePerExtraStack);
    }
}

// ---------------------------------------------------------------------------------------------
// Every frame
// ---------------------------------------------------------------------------------------------

void UItemEffect_PeriodicNova::TickEffect(const FItemEffectContext& context, int32 stackCount, float deltaSeconds,
                                          FItemEffectState& state) const
{
    state.timer += deltaSeconds;
    // Extra copies raise the frequency, so the wait shrinks without reaching 0: an interval of 6 s
    // with 0.5 per extra copy becomes 6 / (2 * 0.5 + 1) = 3 s at 3 copies. As the wait is worked
    // out each frame, a new copy shortens the one in progress.
    if (state.timer < interval / (ExtraCopies(stackCount) * frequencyPerExtraStack + 1.f))
    {
        return;
    }
    // From 0, not from the remainder: a long frame fires once.
    state.timer = 0.f;
    // Every copy counts for the damage, the first included, so copies make the nova both stronger
    // and more frequent.
    DamageAround(context, context.playerPoint, radius * context.GetStat(EPlayerStat::Area, 1.f),
                 stackCount * damagePerStack * context.GetStat(EPlayerStat::Damage, 1.f));
}

void UItemEffect_SavingsDamage::TickEffect(const FItemEffectContext& context, int32 stackCount, float deltaSeconds,
                                           FItemEffectState& state) const
{
    if (!context.playerStats || !context.walletComponent)
    {
        return;
    }
    // Integer division keeps full slices only: 57 coins in slices of 10 give 5. The lower bound of
    // 1 prevents a division by zero.
    const int32 Slices = context.walletComponent->GetCoins() / FMath::Max(coinsPerSlice, 1);
    // Recomputed each frame, so spending coins lowers the bonus as readily as earning raises it.
    // With 5 slices at 0.02 the bonus is 0.10, below a cap of 2 * 0.15 = 0.30 for two copies.
    FollowBonus(context, EPlayerStat::Damage, FMath::Min(Slices * damagePerSlice, stackCount * capPerStack), state);
}

void UItemEffect_SavingsDamage::OnRemoved(const FItemEffectContext& context, FItemEffectState& state) const
{
    TakeBonusBack(context, EPlayerStat::Damage, state);
}

void UItemEffect_GrowingDamage::TickEffect(const FItemEffectContext& context, int32 stackCount, float deltaSeconds,
                                           FItemEffectState& state) const
{
    if (!context.playerStats)
    {
        return;
    }
    state.timer += deltaSeconds;
    // Clamped before the conversion, so a long hold cannot overflow the stage.
    const float Grown = FMath::FloorToFloat(state.timer / FMath::Max(stageTime, MinStageTime));
    // With 60 s per stage, a timer at 130 s gives stage 2; past the last stage the minimum holds
    // it there.
    const int32 Stage = int32(FMath::Min(Grown, float(lastStage)));
    // The stage only rises, and a jump over several stages in one frame is presented once, with
    // the stage reached.
    if (Stage > state.stage)
    {
        state.stage = Stage;
        PresentStage(context, Stage);
    }
    // Goes from startDamage at stage 0 to fullDamage at the last stage. At stage 2 of 3, 0.05
    // growing to 0.35 gives 0.25 per copy, so 0.5 for two. The lower bound of 1 avoids dividing by
    // zero when there is no later stage, which leaves startDamage in place.
    const float Share = float(state.stage) / float(FMath::Max(lastStage, 1));
    FollowBonus(context, EPlayerStat::Damage, (Share * (fullDamage - startDamage) + startDamage) * stackCount, state);
}

void UItemEffect_GrowingDamage::PresentStage(const FItemEffectContext& context, int32 stage) const
{
    UFeedbackSubsystem* Feedback = FindFeedback(context);
    if (!context.enemySubsystem || !Feedback)
    {
        return;
    }
    const FLinearColor SproutGreen(0.45f, 0.95f, 0.35f, 1.f);
    // The last stage gets its own text and a line in the feed; earlier stages share the growing
    // text. The burst grows with the stage, from 20 at stage 1 to 32 at stage 3.
    const bool bBloom = stage >= lastStage;
    Feedback->ShowTextAtFacePoint(context.playerPoint, 220.f,
                                  bBloom ? LOCTEXT("SeedBloom", "LA FLEUR S'OUVRE !") : LOCTEXT("SeedGrow", "LA GRAINE POUSSE !"),
                                  EFeedbackTextStyle::Word);
    Feedback->BurstAt(context.playerPoint, 120.f, EBurstStyle::Sparkle, SproutGreen, 14 + 6 * stage, 0.8f);
    Feedback->PlaySound(ZimbleCues::BonusAppear, 1.f, true);
    if (bBloom)
    {
        Feedback->PostFeed(LOCTEXT("SeedBloomFeed", "La graine en pot est devenue une fleur géante"), SproutGreen);
    }
}

void UItemEffect_GrowingDamage::OnRemoved(const FItemEffectContext& context, FItemEffectState& state) const
{
    TakeBonusBack(context, EPlayerStat::Damage, state);
}

void UItemEffect_SecondWind::TickEffect(const FItemEffectContext& context, int32 stackCount, float deltaSeconds,
                                        FItemEffectState& state) const
{
    const UHealthComponent* Health = context.healthComponent;
    if (!context.playerStats || !Health)
    {
        return;
    }
    // Runs down whatever the hero's health, so time spent healthy also recharges the wave. A new
    // record starts at 0, which lets the first drop below the threshold release it at once.
    state.cooldown = FMath::Max(state.cooldown - deltaSeconds, 0.f);
    // Strictly below the threshold, and alive: a hero at 0 health gets neither the bonus nor the
    // wave.
    const bool bLow = Health->GetHealthPercent() < healthThreshold && Health->GetHealth() > 0.f;
    // Must come before the early return below: when health recovers, the wanted bonus is 0 and
    // this call is what takes the attack speed back. The bonus lasts as long as the low health,
    // independently of the wave's cooldown.
    FollowBonus(context, EPlayerStat::AttackSpeed, bLow ? attackSpeed + ExtraCopies(stackCount) * attackSpeedPerExtraStack : 0.f, state);
    if (!bLow || state.cooldown > 0.f || !context.enemySubsystem)
    {
        return;
    }
    // Spent only when a wave really goes out, since a missing enemy subsystem returns above. If
    // the hero stays low, another wave follows each time the cooldown ends.
    state.cooldown = waveCooldown;
    const float Reach = waveRadius * context.GetStat(EPlayerStat::Area, 1.f);
    context.enemySubsystem->ShockwaveInRadius(context.playerPoint, Reach, 0.f, wavePush, waveStun, EDamageSource::Item);
    PresentWave(context, Reach);
}

void UItemEffect_SecondWind::PresentWave(const FItemEffectContext& context, float reach) const
{
    UFeedbackSubsystem* Feedback = FindFeedback(context);
    if (!Feedback)
    {
        return;
    }
    const FLinearColor BreathBlue(0.55f, 0.9f, 1.f, 1.f);
    Feedback->RingAt(context.playerPoint, BreathBlue, 60.f, reach, 0.5f, 0.9f);
    Feedback->RingAt(context.playerPoint, FLinearColor::White, 30.f, 0.7f * reach, 0.35f, 0.7f);
    Feedback->BurstAt(context.playerPoint, 80.f, EBurstStyle::Sparkle, BreathBlue, 24, 1.1f);
    Feedback->ShowTextAtFacePoint(context.playerPoint, 230.f, LOCTEXT("SecondWind", "SECOND SOUFFLE !"), EFeedbackTextStyle::Shout);
    Feedback->PlaySound(ZimbleCues::PlayerResumeBreath, 1.f, true);
    Feedback->AddTrauma(0.25f);
}

void UItemEffect_SecondWind::OnRemoved(const FItemEffectContext& context, FItemEffectState& state) const
{
    TakeBonusBack(context, EPlayerStat::AttackSpeed, state);
}

void UItemEffect_CuckooClock::TickEffect(const FItemEffectContext& context, int32 stackCount, float deltaSeconds,
                                         FItemEffectState& state) const
{
    // Minutes count from 1, so that 0 in the record can mean "not seen yet": 130 s into the run is
    // minute 3. An item gained then notes 3 and first sounds at 180 s, when minute 4 begins.
    const int32 Minute = FMath::FloorToInt(context.runTime / 60.f) + 1;
    // The first tick only notes the minute the item arrived in.
    if (state.stage == 0)
    {
        state.stage = Minute;
        return;
    }
    // Without a weapon component the minute is not recorded, so the boost stays due until there is
    // one. Several minutes passed in a single step give one boost, because the current minute is
    // stored directly.
    if (Minute <= state.stage || !context.weaponComponent)
    {
        return;
    }
    state.stage = Minute;
    const float BoostDuration = duration + ExtraCopies(stackCount) * durationPerExtraStack;
    context.weaponComponent->StartFireRateBoost(BoostDuration, fireRate);
    Present(context, BoostDuration);
}

void UItemEffect_CuckooClock::Present(const FItemEffectContext& context, float boostDuration) const
{
    UFeedbackSubsystem* Feedback = FindFeedback(context);
    if (!context.enemySubsystem || !Feedback)
    {
        return;
    }
    const FLinearColor CuckooGreen(0.55f, 0.85f, 0.35f, 1.f);
    Feedback->ShowTextAtFacePoint(context.playerPoint, 230.f, LOCTEXT("Cuckoo", "COUCOU !"), EFeedbackTextStyle::Shout);
    Feedback->BurstAt(context.playerPoint, 200.f, EBurstStyle::Confetti, CuckooGreen, 16, 0.9f);
    Feedback->RingAt(context.playerPoint, FLinearColor(1.f, 0.85f, 0.3f, 1.f), 60.f, 360.f, 0.45f, 0.7f);
    Feedback->PlaySound(ZimbleCues::BonusAppear, 1.f, true);
    // The feed shows whole seconds, while the boost itself keeps the exact duration.
    Feedback->PostFeed(FText::Format(LOCTEXT("CuckooFeed", "Coucou ! Tirs doublés pendant {0} s"), FMath::RoundToInt(boostDuration)),
                       CuckooGreen);
}

#undef LOCTEXT_NAMESPACE
