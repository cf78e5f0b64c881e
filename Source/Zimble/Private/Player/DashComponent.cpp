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

int32 ClampCharges(int32 value, int32 maxCharges)
{
    const int32 clamped = FMath::Min(value, maxCharges);
    return clamped < 1 ? 0 : clamped;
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
    FVector d(direction.X, direction.Y, 0.0);
    d = d.SizeSquared() < 1e-8 ? FVector::ZeroVector : d.GetSafeNormal();

    UCharacterMovementComponent* movement = character ? character->GetCharacterMovement() : nullptr;
    if (!movement || d.IsNearlyZero(1e-4) || charges <= 0 || IsDashing() || movement->MovementMode == MOVE_None || IsCrossingEdge() ||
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
    const float duration = GetEffectiveDuration();
    dashTimer = duration;

    TSharedPtr<FRootMotionSource_ConstantForce> source = MakeShared<FRootMotionSource_ConstantForce>();
    source->InstanceName = DashSourceName;
    source->Priority = DashPriority;
    source->AccumulateMode = ERootMotionAccumulateMode::Override;
    source->Force = d * (dashDistance / duration);
    source->Duration = duration;
    // The hero leaves the dash no faster than it can walk.
    source->FinishVelocityParams.Mode = ERootMotionFinishVelocityMode::ClampVelocity;
    source->FinishVelocityParams.ClampVelocity = movement->MaxWalkSpeed;
    movement->ApplyRootMotionSource(source);

    if (health)
    {
        health->invulnerabilityTimer = FMath::Max(invulnerabilityTime, health->invulnerabilityTimer);
        health->perfectDashTimer = FMath::Max(perfectDashWindow, 0.f);
    }
    OnDashed.Broadcast(d);
    return true;
}

void UDashComponent::AddMaxCharges(int32 count)
{
    maxCharges = FMath::Max(maxCharges + count, 1);
    charges = ClampCharges(charges + FMath::Max(count, 0), maxCharges);
}

void UDashComponent::RefillCharges(int32 count)
{
    charges = ClampCharges(charges + count, maxCharges);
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
    AActor* owner = GetOwner();
    character = Cast<ACharacter>(owner);
    health = owner ? owner->FindComponentByClass<UHealthComponent>() : nullptr;
    traversal = owner ? owner->FindComponentByClass<UCubeTraversalComponent>() : nullptr;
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
            if (UCharacterMovementComponent* movement = character ? character->GetCharacterMovement() : nullptr)
            {
                movement->RemoveRootMotionSource(DashSourceName);
            }
            dashTimer = 0.f;
        }
    }
    if (charges < maxCharges)
    {
        rechargeProgress += DeltaTime;
        if (rechargeProgress >= rechargeTime)
        {
            ++charges;
            rechargeProgress -= rechargeTime;
        }
    }
}
