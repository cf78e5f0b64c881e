// The orbiting fire modes of the weapon component: blades, shields and pets. Their bodies arrive
// with those modes; until then they deal nothing, and a firing that has a result reports none.
#include "Player/WeaponComponent.h"

void UWeaponComponent::UpdateOrbitBlades(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime) {}

void UWeaponComponent::SpinBlades(float deltaTime) {}

void UWeaponComponent::SyncBladeVisuals(FWeaponSlot& slot, int32 count, float scale) {}

void UWeaponComponent::SetBladesVisible(bool bVisible) {}

bool UWeaponComponent::FireShield(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    return false;
}

void UWeaponComponent::UpdateShield(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime) {}

bool UWeaponComponent::FirePet(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    return false;
}

void UWeaponComponent::UpdatePet(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime) {}
