// What an enemy does besides walking: the ability state machines (idle, windup, active,
// recovery), the ranged volley and the nova ring fired through the projectile service, and the
// blast that hurts the player and, when asked, other enemies.
#include "Cube/CubeWorld.h"
#include "Enemies/EnemyRules.h"
#include "Enemies/EnemySubsystem.h"
#include "Feedback/FeedbackCues.h"
#include "Feedback/FeedbackSubsystem.h"
#include "Player/HealthComponent.h"
#include "Player/ProjectileSubsystem.h"
#include "Shared/ProjectileParams.h"

using namespace EnemyRules;

namespace
{
const FLinearColor BlastOrange(1.f, 0.5f, 0.1f, 1.f);
const FLinearColor StompOrange(1.f, 0.35f, 0.15f, 1.f);
const FLinearColor Dirt(0.45f, 0.3f, 0.18f, 1.f);
const FLinearColor TelegraphRed(1.f, 0.18f, 0.12f, 1.f);
const FLinearColor BlinkViolet(0.7f, 0.35f, 1.f, 1.f);
const FLinearColor HealPink(1.f, 0.4f, 0.75f, 1.f);
const FLinearColor RallyYellow(1.f, 0.8f, 0.2f, 1.f);
const FLinearColor ChargeWhite(0.95f, 0.95f, 1.f, 1.f);

constexpr float CueHeight = 40.f;
// Turns abilityPower into damage per second of overlap with a charger. With a power of 12 and a
// step of 1/60 s, an enemy loses 12 x 5 / 60 = 1 health per step.
constexpr float ChargeHitRate = 5.f;
constexpr float StunWordMinRecovery = 0.5f;
// A blink starts only from farther than this many ability radii. The landing spot is picked one
// radius from the player, so at a radius of 400 the enemy must be over 600 away and the jump
// brings it nearer.
constexpr float BlinkMinDistanceShare = 1.5f;
// A factor per step, not per second: a velocity of 100 gives 85.
constexpr float SpinSlide = 0.85f;
// How much harder an exploder hits other enemies than its abilityPower. This share is not scaled
// by damageMultiplier, unlike the damage to the player.
constexpr float ExploderEnemyDamage = 3.f;
// Floor for the ring, which keeps neighbouring shots at most 60 degrees apart.
constexpr int32 MinNovaShots = 6;
// Lets a shot fly a little past the attack range before it expires.
constexpr float ShotLifetimeMargin = 1.3f;
// Beyond the hit reach, how far a blast still counts as a dodged near miss.
constexpr float NearMissMargin = 700.f;
// Caps the sparkle bursts of one heal cast; enemies beyond the sixth are still healed.
constexpr int32 HealSparkleLimit = 6;
// Dirt puffs a second behind a walking burrower.
constexpr float DirtTrailRate = 4.f;

const FName TelegraphCue(TEXT("Enemy.Telegraph"));

} // namespace

// ---------------------------------------------------------------------------------------------
// The ability step
// ---------------------------------------------------------------------------------------------

bool UEnemySubsystem::UpdateAbility(const FAbilityStep& context, FVector2D& outVelocity)
{
    // One timer per slot serves as cooldown, windup, duration and recovery, depending on the
    // state. It is counted down here before the dispatch, so each handler reads zero or less as
    // "this phase is over", and a handler must set it whenever it changes phase.
    abilityTimers[context.slot] -= context.step;
    // The result is true while an ability is past its idle state, and false when idle or on the
    // step that begins a windup. Heal and rally return false throughout. Only charge and spin can
    // write outVelocity; the other handlers leave the caller's value alone.
    switch (typeRecords[typeIndices[context.slot]].ability)
    {
    case EEnemyAbility::Charge:
        return UpdateCharge(context, outVelocity);
    case EEnemyAbility::Explode:
        return UpdateExplode(context);
    case EEnemyAbility::Heal:
        return UpdateHealOrRally(context, true);
    case EEnemyAbility::Rally:
        return UpdateHealOrRally(context, false);
    case EEnemyAbility::Burrow:
        return UpdateBurrow(context);
    case EEnemyAbility::Nova:
        return UpdateNova(context);
    case EEnemyAbility::Blink:
        return UpdateBlink(context);
    case EEnemyAbility::Stomp:
        return UpdateStomp(context);
    case EEnemyAbility::Spin:
        return UpdateSpin(context, outVelocity);
    default:
        return false;
    }
}

// The common start test for explode, burrow, nova, blink and stomp. It is asked only before a
// windup, so a player who leaves the range or the face afterwards does not cancel the ability.
// Charge has its own test because some types start it without a target in range.
bool UEnemySubsystem::CanStartAbility(const FAbilityStep& context) const
{
    return abilityTimers[context.slot] <= 0.f && context.bOnPlayerFace &&
           context.distance <= typeRecords[typeIndices[context.slot]].abilityRange;
}

// Plays at the enemy unless a point is given; blink passes its landing spot so the warning sounds
// where the enemy will appear.
void UEnemySubsystem::PlayAbilityCue(const FAbilityStep& context, FName cue, float volume, const FFacePoint* at)
{
    if (context.bVisible)
    {
        feedbackSubsystem->PlaySoundAtFacePoint(cue, at ? *at : GetEnemyFacePoint(context.slot), CueHeight, volume);
    }
}

void UEnemySubsystem::ShowAbilityWord(const FAbilityStep& context, const FText& word, float height)
{
    if (context.bVisible)
    {
        feedbackSubsystem->ShowTextAtFacePoint(GetEnemyFacePoint(context.slot), height, word, EFeedbackTextStyle::Word);
    }
}

// Idle, windup, active, recovery, then idle again. The heading is fixed when the windup starts and
// is not updated afterwards, so the player can step out of the line. The interval scales the
// windup and the cooldown, but not the run or the recovery.
bool UEnemySubsystem::UpdateCharge(const FAbilityStep& context, FVector2D& outVelocity)
{
    const int32 Slot = context.slot;
    const FEnemyTypeRecord& Record = typeRecords[typeIndices[Slot]];
    const bool bRunning = abilityTimers[Slot] > 0.f;
    switch (abilityStates[Slot])
    {
    case AbilityIdle:
        // The cooldown must be over in either case. With bChargeOnSpawn, neither the player's face
        // nor the distance matters.
        if (bRunning || !(Record.bChargeOnSpawn || (context.bOnPlayerFace && context.distance <= Record.abilityRange)))
        {
            return false;
        }
        abilityStates[Slot] = AbilityWindup;
        abilityTimers[Slot] = context.interval * Record.abilityWindup;
        // A line group's preset direction stays.
        if (abilityDirections[Slot].IsZero())
        {
            abilityDirections[Slot] = context.direction;
        }
        if (context.bVisible)
        {
            feedbackSubsystem->SummonCircle(GetEnemyFacePoint(Slot), scales[Slot] * Record.radius * 1.6f, abilityTimers[Slot],
                                            TelegraphRed);
        }
        PlayAbilityCue(context, TelegraphCue, 0.6f);
        return false;
    case AbilityWindup:
        // A zero direction has no heading, so the enemy keeps the facing it had.
        if (!abilityDirections[Slot].IsZero())
        {
            facings[Slot] = HeadingOf(abilityDirections[Slot]);
        }
        if (!bRunning)
        {
            // The run only begins on the next step: this one returns true without writing
            // outVelocity.
            abilityStates[Slot] = AbilityActive;
            abilityTimers[Slot] = Record.abilityDuration;
            if (context.bVisible)
            {
                feedbackSubsystem->BurstAt(GetEnemyFacePoint(Slot), 10.f, EBurstStyle::Puff, ChargeWhite, 4,
                                           scales[Slot] * Record.radius * 0.025f);
            }
            static const FName ChargeCue(TEXT("Enemy.Charge"));
            PlayAbilityCue(context, ChargeCue, 0.7f);
        }
        return true;
    case AbilityActive:
    {
        // Only half of the speed multiplier's change reaches the charge: at a speed of 800 and a
        // multiplier of 1.5, it runs at 800 x 2.5 x 0.5 = 1000.
        outVelocity = abilityDirections[Slot] * (Record.abilitySpeed * (speedMultiplier + 1.f) * 0.5f);
        if (Record.bAbilityHurtsEnemies)
        {
            // The search is wide enough for the largest enemy there may be; ChargeHit then tests
            // each candidate against its own radius.
            grids[int32(faces[Slot])].ForEachInRadius(positions[Slot], maxEnemyRadius + Record.radius,
                                                      ChargeHit{*this, Slot, context.step});
        }
        // Besides the timer, a direction of zero ends the run, since the enemy would otherwise
        // stand in the active state without moving.
        if (bRunning && !abilityDirections[Slot].IsZero())
        {
            return true;
        }
        if (Record.bDiesAfterAbility)
        {
            // Return at once, so that the recovery code below does not write to a slot whose enemy
            // is gone.
            DespawnEnemy(Slot);
            return true;
        }
        abilityStates[Slot] = AbilityRecovery;
        abilityTimers[Slot] = Record.abilityRecovery;
        // Must be cleared: the next windup takes aim at the player only when the direction is
        // zero, and would otherwise repeat this heading.
        abilityDirections[Slot] = FVector2D::ZeroVector;
        pulses[Slot] = 1.f;
        if (Record.abilityRecovery >= StunWordMinRecovery)
        {
            static const FText StunnedWord = NSLOCTEXT("ZimbleEnemies", "Stunned", "@_@");
            ShowAbilityWord(context, StunnedWord, Record.heightOffset + Record.meshScale * 120.f);
        }
        return true;
    }
    // Recovery. The cooldown starts only once it is over, so the two add up.
    default:
        if (!bRunning)
        {
            abilityStates[Slot] = AbilityIdle;
            abilityTimers[Slot] = context.interval * Record.abilityCooldown;
        }
        return true;
    }
}

void UEnemySubsystem::ChargeHit::operator()(int32 slot)
{
    // Enemies of the charger's own type are spared, so chargers running side by side do not wear
    // each other down.
    if (slot == charger || !enemies.IsEnemyAlive(slot) || enemies.faces[slot] != enemies.faces[charger] ||
        enemies.typeIndices[slot] == enemies.typeIndices[charger])
    {
        return;
    }
    const FEnemyTypeRecord& Charger = enemies.typeRecords[enemies.typeIndices[charger]];
    const double Reach = Charger.radius + enemies.typeRecords[enemies.typeIndices[slot]].radius;
    if (FVector2D::DistSquared(enemies.positions[slot], enemies.positions[charger]) <= Reach * Reach)
    {
        enemies.DamageEnemy(slot, Charger.abilityPower * ChargeHitRate * step, EDamageSource::Item);
    }
}

// Any state but idle means a lit fuse, which burns to its end wherever the player goes.
bool UEnemySubsystem::UpdateExplode(const FAbilityStep& context)
{
    const int32 Slot = context.slot;
    const FEnemyTypeRecord& Record = typeRecords[typeIndices[Slot]];
    if (abilityStates[Slot] == AbilityIdle)
    {
        if (!CanStartAbility(context))
        {
            return false;
        }
        abilityStates[Slot] = AbilityWindup;
        // The fuse is not shortened by enrage.
        abilityTimers[Slot] = Record.abilityWindup;
        if (context.bVisible)
        {
            feedbackSubsystem->SummonCircle(GetEnemyFacePoint(Slot), Record.abilityRadius, abilityTimers[Slot], BlastOrange);
        }
        PlayAbilityCue(context, TelegraphCue, 1.f);
        return false;
    }
    if (abilityTimers[Slot] > 0.f)
    {
        return true;
    }
    // The point is copied first because the slot no longer stands for this enemy after the
    // despawn. Record stays usable, as it belongs to the type and not to the slot.
    const FFacePoint Point = GetEnemyFacePoint(Slot);
    DespawnEnemy(Slot);
    // With a power of 20, the player takes 20 x damageMultiplier, and other enemies take 60 if the
    // type hurts them at all.
    BlastAt(Point, Record.abilityRadius, damageMultiplier * Record.abilityPower,
            Record.bAbilityHurtsEnemies ? ExploderEnemyDamage * Record.abilityPower : 0.f, BlastOrange);
    return true;
}

// Has no windup and uses no state: it pulses each time the cooldown runs out, wherever the player
// is, and returns false so that it never holds the enemy up.
bool UEnemySubsystem::UpdateHealOrRally(const FAbilityStep& context, bool bHeal)
{
    const int32 Slot = context.slot;
    if (abilityTimers[Slot] > 0.f)
    {
        return false;
    }
    const FEnemyTypeRecord& Record = typeRecords[typeIndices[Slot]];
    abilityTimers[Slot] = context.interval * Record.abilityCooldown;
    // A named visitor, because its count of affected enemies is read after the walk. The ring is
    // drawn on every cast, but the sound plays only if someone gained from it.
    HealOrRally Visitor{*this, Slot, bHeal, context.bVisible};
    grids[int32(faces[Slot])].ForEachInRadius(positions[Slot], Record.abilityRadius, Visitor);
    if (context.bVisible)
    {
        feedbackSubsystem->RingAt(GetEnemyFacePoint(Slot), bHeal ? HealPink : RallyYellow, scales[Slot] * Record.radius,
                                  Record.abilityRadius, 0.5f, bHeal ? 0.35f : 0.22f);
    }
    if (Visitor.affected > 0)
    {
        static const FName HealCue(TEXT("Enemy.Heal"));
        PlayAbilityCue(context, bHeal ? HealCue : TelegraphCue, 0.5f);
    }
    return false;
}

// Runs for each candidate from the grid and applies the exact radius test itself. The caster never
// affects itself.
void UEnemySubsystem::HealOrRally::operator()(int32 slot)
{
    if (slot == caster || !enemies.IsEnemyAlive(slot) || enemies.faces[slot] != enemies.faces[caster])
    {
        return;
    }
    const FEnemyTypeRecord& Caster = enemies.typeRecords[enemies.typeIndices[caster]];
    if (FVector2D::DistSquared(enemies.positions[slot], enemies.positions[caster]) > double(Caster.abilityRadius) * Caster.abilityRadius)
    {
        return;
    }
    if (!bHeal)
    {
        // Haste is refreshed, not stacked: with a duration of 3, an enemy with 1 second left goes
        // to 3, and one with 4 left keeps 4.
        enemies.hasteTimers[slot] = FMath::Max(enemies.hasteTimers[slot], Caster.abilityDuration);
        ++affected;
        return;
    }
    // Enemies at full health are not counted, so a cast that heals nobody stays silent.
    if (enemies.healths[slot] >= enemies.maxHealths[slot])
    {
        return;
    }
    // Power is a heal rate per second, given once per cooldown.
    enemies.healths[slot] = FMath::Min(enemies.healths[slot] + Caster.abilityPower * Caster.abilityCooldown, enemies.maxHealths[slot]);
    // Counted before the sparkle test, so the first six healed enemies have values 1 to 6 and pass
    // it.
    ++affected;
    if (bVisible && affected <= HealSparkleLimit)
    {
        enemies.feedbackSubsystem->BurstAt(enemies.GetEnemyFacePoint(slot), 60.f, EBurstStyle::Sparkle, HealPink, 2, 0.6f);
    }
}

// The idle state, handled in the default case, is the walk that leaves a dirt trail. The windup
// ends in a blast, the active state follows it for abilityDuration, and then the cooldown starts.
bool UEnemySubsystem::UpdateBurrow(const FAbilityStep& context)
{
    const int32 Slot = context.slot;
    const FEnemyTypeRecord& Record = typeRecords[typeIndices[Slot]];
    const bool bRunning = abilityTimers[Slot] > 0.f;
    switch (abilityStates[Slot])
    {
    case AbilityWindup:
        if (!bRunning)
        {
            abilityStates[Slot] = AbilityActive;
            abilityTimers[Slot] = Record.abilityDuration;
            pulses[Slot] = 1.f;
            // The enemy damage is zero, so this blast can hurt only the player.
            BlastAt(GetEnemyFacePoint(Slot), Record.abilityRadius, damageMultiplier * Record.abilityPower, 0.f, Dirt);
        }
        return true;
    case AbilityActive:
        if (!bRunning)
        {
            abilityStates[Slot] = AbilityIdle;
            abilityTimers[Slot] = context.interval * Record.abilityCooldown;
            if (context.bVisible)
            {
                feedbackSubsystem->BurstAt(GetEnemyFacePoint(Slot), 5.f, EBurstStyle::Puff, Dirt, 5, 1.f);
            }
        }
        return true;
    default:
        // The chance grows with the step, which keeps the trail equally dense at any frame rate: a
        // step of 0.05 s gives 4 x 0.05 = 0.2.
        if (context.bVisible && Roll() < DirtTrailRate * context.step)
        {
            feedbackSubsystem->BurstAt(GetEnemyFacePoint(Slot), 5.f, EBurstStyle::Puff, Dirt, 1, 0.6f);
        }
        if (!CanStartAbility(context))
        {
            return false;
        }
        abilityStates[Slot] = AbilityWindup;
        abilityTimers[Slot] = context.interval * Record.abilityWindup;
        if (context.bVisible)
        {
            const FFacePoint Point = GetEnemyFacePoint(Slot);
            feedbackSubsystem->SummonCircle(Point, Record.abilityRadius, abilityTimers[Slot], TelegraphRed);
            feedbackSubsystem->BurstAt(Point, 5.f, EBurstStyle::Puff, Dirt, 5, 1.f);
        }
        PlayAbilityCue(context, TelegraphCue, 0.6f);
        return false;
    }
}

// Needs only two states: anything but windup is treated as idle. It goes straight from the shots
// to the cooldown, without a recovery.
bool UEnemySubsystem::UpdateNova(const FAbilityStep& context)
{
    const int32 Slot = context.slot;
    const FEnemyTypeRecord& Record = typeRecords[typeIndices[Slot]];
    if (abilityStates[Slot] != AbilityWindup)
    {
        if (!CanStartAbility(context))
        {
            return false;
        }
        abilityStates[Slot] = AbilityWindup;
        abilityTimers[Slot] = context.interval * Record.abilityWindup;
        if (context.bVisible)
        {
            feedbackSubsystem->SummonCircle(GetEnemyFacePoint(Slot), scales[Slot] * Record.radius * 1.5f, abilityTimers[Slot],
                                            TelegraphRed);
        }
        return false;
    }
    if (abilityTimers[Slot] > 0.f)
    {
        return true;
    }
    // Fires from where the enemy stands now, with no second range test. The cooldown restarts
    // below even if no shot could be made.
    FireEnemyShot(Slot);
    pulses[Slot] = 1.f;
    abilityStates[Slot] = AbilityIdle;
    abilityTimers[Slot] = context.interval * Record.abilityCooldown;
    return true;
}

// Here abilityDirections holds the landing position on the face, not a direction, from the start
// of the windup until the jump. Code that reads that array must not take it for a unit vector in
// this ability.
bool UEnemySubsystem::UpdateBlink(const FAbilityStep& context)
{
    const int32 Slot = context.slot;
    const FEnemyTypeRecord& Record = typeRecords[typeIndices[Slot]];
    const bool bRunning = abilityTimers[Slot] > 0.f;
    switch (abilityStates[Slot])
    {
    case AbilityIdle:
    {
        if (!CanStartAbility(context) || context.distance <= BlinkMinDistanceShare * Record.abilityRadius)
        {
            return false;
        }
        // A kind wider than the face would get a negative bound; it lands on the centre line instead.
        const double Bound = FMath::Max(cubeWorld->GetHalfSize() - Record.radius, 0.f);
        // Picked around the player's position at the start of the windup, so a player who moves on
        // is not followed.
        const FVector2D Landing = playerFacePoint.position + RandomDirection() * double(Record.abilityRadius);
        // Each axis is clamped on its own to keep the body on the face: with a bound of 900, a
        // landing of (1100, 300) becomes (900, 300).
        abilityDirections[Slot] = FVector2D(FMath::Clamp(Landing.X, -Bound, Bound), FMath::Clamp(Landing.Y, -Bound, Bound));
        abilityStates[Slot] = AbilityWindup;
        abilityTimers[Slot] = context.interval * Record.abilityWindup;
        // The enemy's own face is right for a spot near the player, because CanStartAbility has
        // just required both to be on the same one.
        const FFacePoint Destination(faces[Slot], abilityDirections[Slot]);
        if (context.bVisible)
        {
            feedbackSubsystem->SummonCircle(Destination, scales[Slot] * Record.radius * 1.6f, abilityTimers[Slot], BlinkViolet);
        }
        PlayAbilityCue(context, TelegraphCue, 0.5f, &Destination);
        return false;
    }
    case AbilityWindup:
        if (!bRunning)
        {
            if (context.bVisible)
            {
                // This burst marks the departure and has to come before the position changes; the
                // second one marks the arrival.
                feedbackSubsystem->BurstAt(GetEnemyFacePoint(Slot), 50.f, EBurstStyle::Sparkle, BlinkViolet, 6, 1.f);
            }
            positions[Slot] = abilityDirections[Slot];
            // Drops the speed from before the jump, so the enemy does not slide away from its
            // landing spot.
            velocities[Slot] = FVector2D::ZeroVector;
            pulses[Slot] = 1.f;
            abilityStates[Slot] = AbilityRecovery;
            abilityTimers[Slot] = Record.abilityRecovery;
            if (context.bVisible)
            {
                feedbackSubsystem->BurstAt(GetEnemyFacePoint(Slot), 50.f, EBurstStyle::Sparkle, BlinkViolet, 8, 1.f);
            }
        }
        return true;
    default:
        if (!bRunning)
        {
            abilityStates[Slot] = AbilityIdle;
            abilityTimers[Slot] = context.interval * Record.abilityCooldown;
        }
        return true;
    }
}

// The telegraph circle has the blast's own radius, so it shows the area that will be hit. Once
// wound up, the stomp lands even if the player has left.
bool UEnemySubsystem::UpdateStomp(const FAbilityStep& context)
{
    const int32 Slot = context.slot;
    const FEnemyTypeRecord& Record = typeRecords[typeIndices[Slot]];
    const bool bRunning = abilityTimers[Slot] > 0.f;
    switch (abilityStates[Slot])
    {
    case AbilityWindup:
        if (!bRunning)
        {
            // Other enemies take the plain abilityPower when the type hurts them, without the
            // exploder's factor or damageMultiplier.
            BlastAt(GetEnemyFacePoint(Slot), Record.abilityRadius, damageMultiplier * Record.abilityPower,
                    Record.bAbilityHurtsEnemies ? Record.abilityPower : 0.f, StompOrange);
            pulses[Slot] = 1.f;
            abilityStates[Slot] = AbilityRecovery;
            abilityTimers[Slot] = Record.abilityRecovery;
        }
        return true;
    case AbilityRecovery:
        if (!bRunning)
        {
            abilityStates[Slot] = AbilityIdle;
            abilityTimers[Slot] = context.interval * Record.abilityCooldown;
        }
        return true;
    default:
        if (!CanStartAbility(context))
        {
            return false;
        }
        abilityStates[Slot] = AbilityWindup;
        abilityTimers[Slot] = context.interval * Record.abilityWindup;
        if (context.bVisible)
        {
            feedbackSubsystem->SummonCircle(GetEnemyFacePoint(Slot), Record.abilityRadius, abilityTimers[Slot], TelegraphRed);
        }
        PlayAbilityCue(context, TelegraphCue, 1.f);
        return false;
    }
}

// Alternates between spinning and recovering without any range or face test. Every state but
// active counts as recovering, so an idle enemy starts its first spin as soon as its timer has run
// out.
bool UEnemySubsystem::UpdateSpin(const FAbilityStep& context, FVector2D& outVelocity)
{
    const int32 Slot = context.slot;
    const FEnemyTypeRecord& Record = typeRecords[typeIndices[Slot]];
    const bool bRunning = abilityTimers[Slot] > 0.f;
    if (abilityStates[Slot] == AbilityActive)
    {
        // A spin can start without a direction when the enemy has none towards the player. It then
        // takes the current one, or the X axis if that is zero too, so it does not spin in place.
        if (abilityDirections[Slot].IsZero())
        {
            abilityDirections[Slot] = context.direction.IsZero() ? FVector2D(1.0, 0.0) : context.direction;
        }
        // Also written on the step that ends the spin, so the enemy moves at full speed once more
        // before the slide begins.
        outVelocity = abilityDirections[Slot] * double(Record.abilitySpeed);
        if (!bRunning)
        {
            abilityStates[Slot] = AbilityRecovery;
            abilityTimers[Slot] = Record.abilityRecovery;
            static const FText WobbleWord = NSLOCTEXT("ZimbleEnemies", "Wobble", "Vulnérable !");
            ShowAbilityWord(context, WobbleWord, Record.heightOffset + Record.meshScale * 110.f);
        }
        return true;
    }
    // Recovering: a slide that decays every step.
    outVelocity = velocities[Slot] * SpinSlide;
    if (!bRunning)
    {
        abilityStates[Slot] = AbilityActive;
        // The spin lasts the cooldown.
        abilityTimers[Slot] = context.interval * Record.abilityCooldown;
        // Aimed once per spin; the code above keeps this direction while it is not zero.
        abilityDirections[Slot] = context.direction;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Shots and blasts
// ---------------------------------------------------------------------------------------------

bool UEnemySubsystem::MakeShotParams(int32 slot, FProjectileParams& outParams)
{
    // Fills in everything but the direction, which the callers set for each shot. False means
    // nothing may be fired, and the callers rely on true to mean that the type's data exists.
    if (!projectileSubsystem || !IsValidSlot(slot))
    {
        return false;
    }
    const UEnemyTypeData* Type = registeredTypes[typeIndices[slot]];
    // A type without a projectile mesh does not shoot.
    if (!Type || !Type->projectileMesh)
    {
        return false;
    }
    outParams.mesh = Type->projectileMesh;
    outParams.material = Type->projectileMaterial;
    outParams.origin = GetEnemyFacePoint(slot);
    outParams.speed = Type->projectileSpeed;
    outParams.damage = damageMultiplier * Type->projectileDamage;
    outParams.radius = Type->projectileRadius;
    // Time to cross the attack range plus the margin: a range of 1000 at a speed of 500 gives 2 x
    // 1.3 = 2.6 s. The floor of 1 prevents a division by zero.
    outParams.lifetime = Type->attackRange / FMath::Max(Type->projectileSpeed, 1.f) * ShotLifetimeMargin;
    outParams.team = EProjectileTeam::Enemy;
    if (feedbackSubsystem)
    {
        static const FName TrailCue(TEXT("Enemy.ProjectileTrail"));
        outParams.trailSystem = feedbackSubsystem->GetVfx(TrailCue, outParams.trailScale);
    }
    return true;
}

// Fires a fan centred on the aim, reusing one set of parameters and changing only the direction.
void UEnemySubsystem::FireEnemyVolley(int32 slot, FVector2D aim)
{
    FProjectileParams Params;
    if (!MakeShotParams(slot, Params))
    {
        return;
    }
    const UEnemyTypeData* Type = registeredTypes[typeIndices[slot]];
    const int32 Count = FMath::Max(Type->projectilesPerShot, 1);
    for (int32 Shot = 0; Shot < Count; ++Shot)
    {
        // The offset is symmetric for odd and even counts: at a spread of 10 degrees, three shots
        // go to -10, 0 and 10, and four go to -15, -5, 5 and 15.
        Params.direction = Rotated(aim, (Shot - (Count - 1) * 0.5) * Type->projectileSpread);
        projectileSubsystem->SpawnProjectile(Params);
    }
}

// Fires a full ring with even spacing, without aiming at the player.
void UEnemySubsystem::FireEnemyShot(int32 slot)
{
    FProjectileParams Params;
    if (!MakeShotParams(slot, Params))
    {
        return;
    }
    const int32 Count = FMath::Max(registeredTypes[typeIndices[slot]]->projectilesPerShot, MinNovaShots);
    const double Spacing = 360.0 / Count;
    // Turns the whole ring by a random part of one gap, so the openings are not in the same place
    // each time. Eight shots are 45 degrees apart, and a roll of 0.5 starts them at 22.5.
    const double Phase = Roll() * Spacing;
    for (int32 Shot = 0; Shot < Count; ++Shot)
    {
        Params.direction = Rotated(FVector2D(1.0, 0.0), Shot * Spacing + Phase);
        projectileSubsystem->SpawnProjectile(Params);
    }
}

// Damage is dealt on whichever face the blast happens; only the effects depend on that face being
// on top. A damage of zero or less skips that group of victims.
void UEnemySubsystem::BlastAt(const FFacePoint& point, float radius, float playerDamage, float enemyDamage, const FLinearColor& colour)
{
    if (bHasPlayer && point.face == playerFacePoint.face && playerDamage > 0.f)
    {
        const double Distance = FVector2D::Distance(point.position, playerFacePoint.position);
        // With a radius of 300 and a player radius of 50, the blast hits up to 350 and counts as a
        // near miss from there to 1050.
        const double Reach = radius + playerRadius;
        if (Distance <= Reach)
        {
            ApplyPlayerDamage(playerDamage, true, &point);
        }
        else if (Distance <= Reach + NearMissMargin)
        {
            NotifyPerfectDashUsed();
        }
    }
    // The face is checked before it is used to look up enemies, since a value of 6 or more names
    // no side of the cube.
    if (enemyDamage > 0.f && uint8(point.face) < NumCubeSides)
    {
        // The victims are gathered first and damaged afterwards, so enemies that die do not
        // disturb the search.
        FSlotList Reached;
        CollectTouching(point, radius, Reached);
        for (const int32 Slot : Reached)
        {
            DamageEnemy(Slot, enemyDamage, EDamageSource::Item);
        }
    }
    // The pointer is tested here because blasts also come from enemies that are not visible.
    if (feedbackSubsystem && IsOnTopFace(point.face))
    {
        feedbackSubsystem->BurstAt(point, 30.f, EBurstStyle::Spark, colour, 10, radius / 120.f);
        feedbackSubsystem->BurstAt(point, 10.f, EBurstStyle::Puff, FLinearColor(0.9f, 0.85f, 0.8f, 1.f), 6, radius / 120.f);
        feedbackSubsystem->RingAt(point, colour, radius * 0.2f, radius, 0.35f, 0.9f);
        feedbackSubsystem->SpawnVfx(ZimbleCues::EnemyBlastFx, cubeWorld->FacePointToWorld(point), FRotator::ZeroRotator, radius * 0.004f);
        static const FName BlastCue(TEXT("Enemy.Blast"));
        feedbackSubsystem->PlaySoundAtFacePoint(BlastCue, point, 30.f, 1.f);
        // Shake grows with the blast: a radius of 240 gives 0.2, while anything under 120 gives
        // 0.1 and anything over 480 gives 0.4.
        feedbackSubsystem->AddTrauma(FMath::Clamp(radius / 1200.f, 0.1f, 0.4f));
    }
}
