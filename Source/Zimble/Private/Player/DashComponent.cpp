/*
 * Turns a dash request into a timed root-motion source on the owner's movement component and keeps
 * the charges that limit it. TryDash spends a charge and raises two timers on the health
 * component; when that component reports a dodged hit, the handler here returns a charge and
 * lengthens the grace. A dash has two clocks, dashTimer and the source's own Duration, which must
 * be given the same value to stay in step. BeginPlay finds the owner's components, and without a
 * character no dash starts.
 */
#include "Player/DashComponent.h"

#include "Core/MathUtility.h"
#include "Cube/CubeTraversalComponent.h"
#include "GameFramework/Character.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "Player/HealthComponent.h"

ZE_BEGIN_REFLECT(UDashComponent, nullptr, CLASS_None)
ZE_PROPERTY(maxCharges)
ZE_PROPERTY(rechargeTime)
ZE_PROPERTY(dashDistance)
ZE_PROPERTY(dashDuration)
ZE_PROPERTY(invulnerabilityTime)
ZE_PROPERTY(perfectDashWindow)
ZE_PROPERTY(perfectDashInvulnerability)
ZE_PROPERTY(perfectDashRefund)
ZE_PROPERTY(character)
ZE_PROPERTY(health)
ZE_PROPERTY(traversal)
ZE_PROPERTY(charges)
ZE_PROPERTY(rechargeProgress)
ZE_PROPERTY(dashTimer)
ZE_FUNCTION(TryDash)
ZE_FUNCTION(GetCharges)
ZE_FUNCTION(GetMaxCharges)
ZE_FUNCTION(GetRechargeProgress)
ZE_FUNCTION(IsDashing)
ZE_END_REFLECT()

namespace
{
constexpr float MinDashDuration = 0.01f;
constexpr uint16 DashPriority = 5;

// Caps at the maximum and turns a negative count into zero.
int32 ClampCharges(int32 value, int32 maxCharges)
{
    const int32 Clamped = FMath::Min(value, maxCharges);
    return Clamped < 1 ? 0 : Clamped;
}
} // namespace

UDashComponent::UDashComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
}

float UDashComponent::GetRechargeProgress() const
{
    if (charges >= maxCharges)
    {
        return 1.f;
    }
    return FMath::Clamp(rechargeProgress / rechargeTime, 0.f, 1.f);
}

float UDashComponent::GetEffectiveDuration() const
{
    return FMath::Max(dashDuration, MinDashDuration);
}

bool UDashComponent::IsCrossingEdge() const
{
    return traversal && traversal->IsTraversing();
}

bool UDashComponent::TryDash(FVector direction)
{
    FVector D(direction.X, direction.Y, 0.0);
    // Directions shorter than 0.0001 become zero, which the test below refuses, so a resting stick
    // cannot spend a charge.
    D = D.SizeSquared() < 1e-8 ? FVector::ZeroVector : D.GetSafeNormal();

    UCharacterMovementComponent* Movement = character ? character->GetCharacterMovement() : nullptr;
    // All refusals come before the first change of state, so a failed dash costs nothing.
    if (!Movement || D.IsNearlyZero(1e-4) || charges <= 0 || IsDashing() || Movement->MovementMode == MOVE_None || IsCrossingEdge() ||
        (health && health->IsDead()))
    {
        return false;
    }

    if (charges >= maxCharges)
    {
        // The first charge spent starts a fresh recharge.
        rechargeProgress = 0.f;
    }
    --charges;
    const float Duration = GetEffectiveDuration();
    dashTimer = Duration;

    TSharedPtr<FRootMotionSource_ConstantForce> Source = MakeShared<FRootMotionSource_ConstantForce>();
    Source->InstanceName = DashSourceName;
    Source->Priority = DashPriority;
    Source->AccumulateMode = ERootMotionAccumulateMode::Override;
    // Speed that covers the distance in the duration: 650 / 0.18 is about 3611 units per second.
    // Override mode keeps walking velocity from adding to it.
    Source->Force = D * (dashDistance / Duration);
    Source->Duration = Duration;
    // The hero leaves the dash no faster than it can walk.
    Source->FinishVelocityParams.Mode = ERootMotionFinishVelocityMode::ClampVelocity;
    Source->FinishVelocityParams.ClampVelocity = Movement->MaxWalkSpeed;
    Movement->ApplyRootMotionSource(Source);

    if (health)
    {
        // Taking the larger value means a dash never cuts short a longer grace already running.
        health->invulnerabilityTimer = FMath::Max(invulnerabilityTime, health->invulnerabilityTimer);
        // ApplyDamage checks this window only while the hero is invulnerable; the defaults keep it
        // inside, 0.25 s against 0.3 s.
        health->perfectDashTimer = FMath::Max(perfectDashWindow, 0.f);
    }
    OnDashed.Broadcast(D);
    return true;
}

void UDashComponent::AddMaxCharges(int32 count)
{
    // The maximum never falls below one. Added charges arrive filled, while a negative count only
    // trims: 2 of 2 becomes 3 of 3 with +1 and 1 of 1 with -1.
    maxCharges = FMath::Max(maxCharges + count, 1);
    charges = ClampCharges(charges + FMath::Max(count, 0), maxCharges);
}

void UDashComponent::RefillCharges(int32 count)
{
    charges = ClampCharges(charges + count, maxCharges);
    // A full set drops partial progress, so the next recharge starts from zero.
    if (charges >= maxCharges)
    {
        rechargeProgress = 0.f;
    }
}

void UDashComponent::HandlePerfectDashRefund()
{
    RefillCharges(perfectDashRefund);
    if (health)
    {
        health->invulnerabilityTimer = FMath::Max(perfectDashInvulnerability, health->invulnerabilityTimer);
    }
    OnPerfectDash.Broadcast();
}

void UDashComponent::BeginPlay()
{
    Super::BeginPlay();
    AActor* Owner = GetOwner();
    character = Cast<ACharacter>(Owner);
    health = Owner ? Owner->FindComponentByClass<UHealthComponent>() : nullptr;
    traversal = Owner ? Owner->FindComponentByClass<UCubeTraversalComponent>() : nullptr;
    // The dash starts full, whatever the charges field held before.
    charges = maxCharges;
    if (health)
    {
        perfectDashHandle = health->OnPerfectDash.AddUObject(this, &UDashComponent::HandlePerfectDashRefund);
    }
}

void UDashComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    if (health)
    {
        // Undoes the binding from BeginPlay so the health component no longer calls this one.
        health->OnPerfectDash.Remove(perfectDashHandle);
    }
    perfectDashHandle.Reset();
    Super::EndPlay(EndPlayReason);
}

void UDashComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    if (IsDashing())
    {
        dashTimer -= DeltaTime;
        if (IsCrossingEdge())
        {
            // A dash never carries over a cube roll.
            if (UCharacterMovementComponent* Movement = character ? character->GetCharacterMovement() : nullptr)
            {
                Movement->RemoveRootMotionSource(DashSourceName);
            }
            // Cleared along with the source, so IsDashing turns false at once and does not block
            // the next dash after the roll.
            dashTimer = 0.f;
        }
    }
    if (charges < maxCharges)
    {
        rechargeProgress += DeltaTime;
        if (rechargeProgress >= rechargeTime)
        {
            ++charges;
            // Keeps the overshoot, so 2.21 s against 2.2 s leaves 0.01 s for the next charge. At
            // most one charge returns per tick.
            rechargeProgress -= rechargeTime;
        }
    }
}
