/*
 * Sends each hit through a fixed chain: death, invulnerability, damage filter, shield, armour and,
 * at zero health, last stand, party mode, extra life or death. ApplyDamage and HandleLethalHit
 * hold that chain, and its order decides what a hit costs. TickComponent counts the timers down,
 * refills the shield and regenerates, and does none of it once bDead is set. Health and shield
 * changes go out through delegates, while the dash component writes invulnerabilityTimer and
 * perfectDashTimer directly.
 */
#include "Player/HealthComponent.h"

#include "Core/JolletUserSettings.h"
#include "Core/MathUtility.h"
#include "Enemies/EnemySubsystem.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/Actor.h"
#include "GameFramework/World.h"

ZE_BEGIN_REFLECT(UHealthComponent, nullptr, CLASS_None)
ZE_PROPERTY(maxHealth)
ZE_PROPERTY(health)
ZE_PROPERTY(armor)
ZE_PROPERTY(regenerationPerSecond)
ZE_PROPERTY(bPartyMode)
ZE_PROPERTY(maxShieldSegments)
ZE_PROPERTY(shieldRefillDelay)
ZE_PROPERTY(shieldSegmentRefillTime)
ZE_PROPERTY(hitInvulnerability)
ZE_PROPERTY(shieldSegments)
ZE_PROPERTY(timeSinceHit)
ZE_PROPERTY(lastStandCooldown)
ZE_PROPERTY(lastStandInvulnerability)
ZE_PROPERTY(lastStandTimer)
ZE_PROPERTY(shieldRefillProgress)
ZE_PROPERTY(invulnerabilityTimer)
ZE_PROPERTY(perfectDashTimer)
ZE_PROPERTY(bDead)
ZE_PROPERTY(extraLives)
ZE_PROPERTY(revivesUsed)
ZE_FUNCTION(ApplyDamage)
ZE_FUNCTION(Heal)
ZE_FUNCTION(SetMaxHealth)
ZE_FUNCTION(GetHealth)
ZE_FUNCTION(GetMaxHealth)
ZE_FUNCTION(GetHealthPercent)
ZE_FUNCTION(GetShieldSegments)
ZE_FUNCTION(GetMaxShieldSegments)
ZE_FUNCTION(GetShieldRefillProgress)
ZE_FUNCTION(IsDead)
ZE_FUNCTION(IsInvulnerable)
ZE_END_REFLECT()

namespace
{
constexpr float ReviveHealthFraction = 0.5f;
// Revive and party fall both leave at least this much grace.
constexpr float RecoveryInvulnerability = 3.f;
// Share of maximum health per second: 1.2 points a second at a maximum of 100.
constexpr float PartyRegenFractionPerSecond = 0.012f;
constexpr float ReviveShockwaveRadius = 1100.f;
constexpr float ReviveShockwavePush = 2600.f;
constexpr float ReviveShockwaveStun = 1.5f;
constexpr float TextHeight = 260.f;
constexpr float BurstHeight = 80.f;

UFeedbackSubsystem* FeedbackOf(const UActorComponent& Component)
{
    return UWorld::GetSubsystem<UFeedbackSubsystem>(Component.GetWorld());
}

FVector OwnerLocation(const UActorComponent& Component)
{
    const AActor* Owner = Component.GetOwner();
    return Owner ? Owner->GetActorLocation() : FVector::ZeroVector;
}
} // namespace

UHealthComponent::UHealthComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
}

float UHealthComponent::GetHealthPercent() const
{
    return maxHealth > 0.f ? health / maxHealth : 0.f;
}

float UHealthComponent::GetShieldRefillProgress() const
{
    // Zero covers both a full shield and the wait after a hit, so callers cannot tell the two
    // apart from this value.
    if (shieldSegments >= maxShieldSegments || timeSinceHit < shieldRefillDelay)
    {
        return 0.f;
    }
    return FMath::Clamp(shieldRefillProgress / shieldSegmentRefillTime, 0.f, 1.f);
}

void UHealthComponent::ApplyDamage(float amount, bool bDodgeable)
{
    if (bDead || amount <= 0.f)
    {
        return;
    }
    if (invulnerabilityTimer > 0.f)
    {
        // A dash makes the hero invulnerable, so a dodged hit shows up here as a blocked one. The
        // window closes before the broadcast, so several hits in one frame still reward a dash
        // once.
        if (bDodgeable && perfectDashTimer > 0.f)
        {
            perfectDashTimer = 0.f;
            OnPerfectDash.Broadcast();
        }
        return;
    }
    // The filter sees only hits that would land and may change or cancel them. A cancelled hit
    // leaves the shield delay alone and grants no grace.
    if (IncomingDamageFilter.IsBound())
    {
        amount = IncomingDamageFilter.Execute(amount);
        if (amount <= 0.f)
        {
            return;
        }
    }

    // Done before the shield check, so an absorbed hit also restarts the refill delay, loses
    // partial progress and grants the grace period.
    timeSinceHit = 0.f;
    shieldRefillProgress = 0.f;
    if (UFeedbackSubsystem* Feedback = FeedbackOf(*this))
    {
        Feedback->PlaySound(FName(TEXT("Player.Hurt")), 1.f, false);
    }
    invulnerabilityTimer = FMath::Max(hitInvulnerability, invulnerabilityTimer);

    if (shieldSegments >= 1)
    {
        // A segment takes the whole hit, however large.
        --shieldSegments;
        OnShieldChanged.Broadcast(shieldSegments, maxShieldSegments);
        // Reports zero damage with the flag set, which tells listeners that the shield took the
        // hit.
        OnDamageTaken.Broadcast(0.f, true);
        return;
    }

    // Armour has diminishing returns: 30 damage against 50 armour gives 30 * 100 / 150 = 20, and
    // 100 armour halves a hit. Negative armour counts as zero, so it never raises damage.
    const float Taken = amount * 100.f / (FMath::Max(armor, 0.f) + 100.f);
    health = FMath::Max(health - Taken, 0.f);
    onHealthChanged.Broadcast(health, maxHealth);
    OnDamageTaken.Broadcast(Taken, false);
    // Listeners have already heard of zero health when a rescue raises it again, so only onDeath
    // means the hero is dead.
    if (health <= 0.f)
    {
        HandleLethalHit();
    }
}

// Tries the rescues from the renewable to the limited: last stand comes back with time, party mode
// costs nothing, and an extra life is spent only when neither applies. In party mode extra lives
// are therefore never used up here.
void UHealthComponent::HandleLethalHit()
{
    // A lastStandCooldown of zero switches the last stand off. Otherwise it is ready when its
    // timer has run out.
    if (lastStandCooldown > 0.f && lastStandTimer <= 0.f)
    {
        lastStandTimer = lastStandCooldown;
        health = 1.f;
        invulnerabilityTimer = FMath::Max(lastStandInvulnerability, invulnerabilityTimer);
        onHealthChanged.Broadcast(health, maxHealth);
        OnLastStand.Broadcast();
        return;
    }
    if (bPartyMode)
    {
        health = 1.f;
        invulnerabilityTimer = FMath::Max(invulnerabilityTimer, RecoveryInvulnerability);
        onHealthChanged.Broadcast(health, maxHealth);
        PresentPartyFall();
        return;
    }
    if (extraLives >= 1)
    {
        Revive();
        return;
    }
    // Nothing in this component clears the flag again; the rescues above work by returning before
    // it is set.
    bDead = true;
    onDeath.Broadcast();
}

// Announces the health really gained. Regeneration calls RestoreHealth directly, so OnHealed does
// not fire every frame.
void UHealthComponent::Heal(float amount)
{
    const float Gained = RestoreHealth(amount);
    if (Gained > 0.f)
    {
        OnHealed.Broadcast(Gained);
    }
}

float UHealthComponent::RestoreHealth(float amount)
{
    if (bDead || amount <= 0.f || health >= maxHealth)
    {
        return 0.f;
    }
    const float Before = health;
    health = FMath::Min(health + amount, maxHealth);
    onHealthChanged.Broadcast(health, maxHealth);
    // Returns the gain after the cap: healing 20 at 95 of 100 returns 5.
    return health - Before;
}

void UHealthComponent::SetMaxHealth(float newMaxHealth)
{
    const float NewMax = FMath::Max(newMaxHealth, 1.f);
    if (FMath::Abs(NewMax - maxHealth) <= 1e-8f)
    {
        return;
    }
    if (!bDead)
    {
        // Keeps the health percentage, so 50 of 100 becomes 75 of 150. It needs the old maximum
        // and must run before the assignment below.
        health = NewMax * (maxHealth > 0.f ? health / maxHealth : 0.f);
    }
    maxHealth = NewMax;
    onHealthChanged.Broadcast(health, maxHealth);
}

void UHealthComponent::SetHealth(float value)
{
    // Zero and below are ignored, and small values rise to 1, so this method cannot kill; Kill
    // does that.
    if (bDead || value <= 0.f)
    {
        return;
    }
    health = FMath::Max(FMath::Min(value, maxHealth), 1.f);
    onHealthChanged.Broadcast(health, maxHealth);
}

void UHealthComponent::SetInvulnerable(float seconds)
{
    // Only extends the grace: asking for 1 s while 3 s remain changes nothing.
    invulnerabilityTimer = FMath::Max(seconds, invulnerabilityTimer);
}

void UHealthComponent::AddExtraLives(int32 count)
{
    extraLives = FMath::Max(extraLives + count, 0);
}

// Expects the caller to have checked that a life is left, as HandleLethalHit does, because the
// count is lowered without a test.
void UHealthComponent::Revive()
{
    --extraLives;
    ++revivesUsed;
    health = maxHealth * ReviveHealthFraction;
    shieldSegments = maxShieldSegments;
    invulnerabilityTimer = FMath::Max(invulnerabilityTimer, RecoveryInvulnerability);
    onHealthChanged.Broadcast(health, maxHealth);
    OnShieldChanged.Broadcast(shieldSegments, maxShieldSegments);

    UEnemySubsystem* Enemies = UWorld::GetSubsystem<UEnemySubsystem>(GetWorld());
    if (Enemies && Enemies->HasPlayer())
    {
        // Deals no damage: it only pushes and stuns, which gives the hero room. Without the
        // subsystem or a registered player the revive goes on without it.
        Enemies->ShockwaveInRadius(Enemies->GetPlayerFacePoint(), ReviveShockwaveRadius, 0.f, ReviveShockwavePush, ReviveShockwaveStun,
                                   EDamageSource::Item);
    }

    PresentRevive();
    OnRevived.Broadcast();
}

// Skips the whole damage chain: invulnerability, shield, last stand, party mode and extra lives do
// not prevent this death.
void UHealthComponent::Kill()
{
    if (bDead)
    {
        return;
    }
    shieldSegments = 0;
    OnShieldChanged.Broadcast(0, maxShieldSegments);
    health = 0.f;
    onHealthChanged.Broadcast(0.f, maxHealth);
    bDead = true;
    onDeath.Broadcast();
}

void UHealthComponent::NotifyPerfectDash()
{
    // Shares the window with ApplyDamage, so whichever reports the dodge first closes it and a
    // dash is rewarded once.
    if (bDead || perfectDashTimer <= 0.f)
    {
        return;
    }
    perfectDashTimer = 0.f;
    OnPerfectDash.Broadcast();
}

void UHealthComponent::BeginPlay()
{
    Super::BeginPlay();
    // Read once at the start, so a later change of the setting does not reach this component.
    bPartyMode = UJolletUserSettings::Get()->bPartyMode;
    health = maxHealth;
    shieldSegments = maxShieldSegments;
    // Gives listeners that are already bound their starting values.
    onHealthChanged.Broadcast(maxHealth, maxHealth);
    OnShieldChanged.Broadcast(shieldSegments, maxShieldSegments);
}

void UHealthComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    if (bDead)
    {
        return;
    }
    invulnerabilityTimer = FMath::Max(invulnerabilityTimer - DeltaTime, 0.f);
    perfectDashTimer = FMath::Max(perfectDashTimer - DeltaTime, 0.f);
    lastStandTimer = FMath::Max(lastStandTimer - DeltaTime, 0.f);
    timeSinceHit += DeltaTime;

    // The delay holds back only the first segment. Refilling does not reset timeSinceHit, so later
    // segments follow one refill time apart until the next hit.
    if (shieldSegments < maxShieldSegments && timeSinceHit >= shieldRefillDelay)
    {
        shieldRefillProgress += DeltaTime;
        if (shieldRefillProgress >= shieldSegmentRefillTime)
        {
            shieldRefillProgress = 0.f;
            ++shieldSegments;
            OnShieldChanged.Broadcast(shieldSegments, maxShieldSegments);
        }
    }

    // Party regeneration adds to the normal rate and scales with maximum health. A total of zero
    // or less is skipped and never drains health.
    const float Rate = regenerationPerSecond + (bPartyMode ? PartyRegenFractionPerSecond * maxHealth : 0.f);
    if (Rate > 0.f)
    {
        RestoreHealth(Rate * DeltaTime);
    }
}

void UHealthComponent::PresentPartyFall()
{
    UFeedbackSubsystem* Feedback = FeedbackOf(*this);
    // Without the feedback subsystem only the show is lost; the rescue has already been applied.
    if (!Feedback)
    {
        return;
    }
    const FVector Where = OwnerLocation(*this);
    Feedback->ShowText(Where + FVector(0, 0, TextHeight), NSLOCTEXT("ZimbleHealth", "PartyFall", "ON SE RELÈVE !"),
                       EFeedbackTextStyle::Shout);
    Feedback->Ring(Where, FLinearColor(1.f, 0.55f, 0.8f, 1.f), 60.f, 500.f, 0.5f, 0.9f);
    // Alpha 0: every piece takes a palette colour.
    Feedback->Burst(Where + FVector(0, 0, BurstHeight), EBurstStyle::Confetti, FLinearColor(0.f, 0.f, 0.f, 0.f), 30, 1.6f);
}

void UHealthComponent::PresentRevive()
{
    UFeedbackSubsystem* Feedback = FeedbackOf(*this);
    if (!Feedback)
    {
        return;
    }
    const FVector Where = OwnerLocation(*this);
    Feedback->PlaySound(FName(TEXT("Player.Revive")), 1.f, false);
    Feedback->ShowText(Where + FVector(0, 0, TextHeight), NSLOCTEXT("ZimbleHealth", "Revive", "SECONDE VIE !"), EFeedbackTextStyle::Shout);
    // The ring's 1100 is a separate literal equal to ReviveShockwaveRadius; change both together
    // or the picture no longer matches the push.
    Feedback->Ring(Where, FLinearColor(1.f, 0.85f, 0.3f, 1.f), 60.f, 1100.f, 0.6f, 1.f);
    Feedback->Burst(Where + FVector(0, 0, BurstHeight), EBurstStyle::Sparkle, FLinearColor(1.f, 0.9f, 0.4f, 1.f), 28, 2.f);
    Feedback->SlowMotion(0.25f, 0.8f);
    Feedback->AddTrauma(0.5f);
}
