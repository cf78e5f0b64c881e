/*
 * Gates and runs the hero's ability, then settles what the use costs. TryActivate checks the slot,
 * the cooldown and the owner, lets RunAbility call the ability with its scales set, and only on
 * success starts the cooldown, spends the golden charge and broadcasts. TickComponent counts the
 * cooldown down between uses.
 */
#include "Player/SpecialAbilityComponent.h"

#include "Cube/CubeTraversalComponent.h"
#include "Player/HealthComponent.h"
#include "Player/PlayerCharacter.h"
#include "Player/SpecialAbility.h"

ZE_BEGIN_REFLECT(USpecialAbilityComponent, nullptr, CLASS_None)
ZE_PROPERTY(ability)
ZE_PROPERTY(goldenRadiusScale)
ZE_PROPERTY(goldenDamageScale)
ZE_FUNCTION(TryActivate)
ZE_FUNCTION(GetCooldownRemaining)
ZE_FUNCTION(GetReadyPercent)
ZE_FUNCTION(IsGoldenArmed)
ZE_END_REFLECT()

namespace
{
constexpr float MinRadiusScale = 0.1f;
} // namespace

USpecialAbilityComponent::USpecialAbilityComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
}

bool USpecialAbilityComponent::TryActivate()
{
    if (!ability || cooldownRemaining > 0.f || IsOwnerUnable())
    {
        return false;
    }
    // Read before the ability runs, because its effects may change the armed state. A charge armed
    // during an ordinary use therefore survives for the next one.
    const bool bGolden = bGoldenArmed;
    if (!RunAbility(bGolden))
    {
        return false;
    }
    cooldownRemaining = ability->cooldown;
    if (bGolden && bGoldenArmed)
    {
        SetGoldenArmed(false);
    }
    OnAbilityActivated.Broadcast();
    return true;
}

float USpecialAbilityComponent::GetReadyPercent() const
{
    if (!ability || ability->cooldown <= 0.f)
    {
        return 1.f;
    }
    // With a cooldown of 10 and 2.5 seconds left this is 0.75.
    return 1.f - FMath::Clamp(cooldownRemaining / ability->cooldown, 0.f, 1.f);
}

void USpecialAbilityComponent::SetGoldenArmed(bool bArmed)
{
    if (bGoldenArmed == bArmed)
    {
        return;
    }
    bGoldenArmed = bArmed;
    OnGoldenArmedChanged.Broadcast(bArmed);
}

void USpecialAbilityComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    cooldownRemaining = FMath::Max(cooldownRemaining - DeltaTime, 0.f);
}

bool USpecialAbilityComponent::IsOwnerUnable() const
{
    const APlayerCharacter* Player = Cast<APlayerCharacter>(GetOwner());
    if (!Player)
    {
        // Another kind of owner is not refused here; the ability then receives a null player,
        // which BeginActivation turns down.
        return false;
    }
    const UCubeTraversalComponent* Traversal = Player->GetCubeTraversal();
    return (Traversal && Traversal->IsTraversing()) || (Player->healthComponent && Player->healthComponent->IsDead());
}

bool USpecialAbilityComponent::RunAbility(bool bGolden)
{
    // The scales hold for this one call only.
    ability->bGolden = bGolden;
    // The floors guard against edited values: a golden radius scale of 0 becomes 0.1, and a
    // negative damage scale becomes 0.
    ability->radiusScale = FMath::Max(bGolden ? goldenRadiusScale : 1.f, MinRadiusScale);
    ability->damageScale = FMath::Max(bGolden ? goldenDamageScale : 1.f, 0.f);
    const bool bUsed = ability->Activate(Cast<APlayerCharacter>(GetOwner()));
    ability->radiusScale = 1.f;
    ability->damageScale = 1.f;
    ability->bGolden = false;
    return bUsed;
}
