// The area and strike fire modes of the weapon component. Their bodies arrive with those modes;
// until then they deal nothing, and a firing that has a result reports none, so its slot retries.
#include "Player/WeaponComponent.h"

void UWeaponComponent::PulseAura(FWeaponSlot& slot, const FWeaponSlotStats& stats) {}

void UWeaponComponent::UpdateAuraRing(FWeaponSlot& slot, const FWeaponSlotStats& stats) {}

bool UWeaponComponent::FireChainLightning(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    return false;
}

bool UWeaponComponent::FireThunderStrike(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    return false;
}

bool UWeaponComponent::FireEyeLaser(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    return false;
}

bool UWeaponComponent::FireSlap(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    return false;
}

bool UWeaponComponent::FireCone(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    return false;
}

bool UWeaponComponent::FireSweep(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    return false;
}

void UWeaponComponent::UpdateSweep(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime) {}
