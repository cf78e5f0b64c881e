// The ground-patch fire modes of the weapon component: the ice trail and the puddles. Their bodies
// arrive with those modes; until then the patches deal nothing.
#include "Player/WeaponComponent.h"

void UWeaponComponent::UpdatePuddle(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime) {}

void UWeaponComponent::PulseIceTrail(FWeaponSlot& slot, const FWeaponSlotStats& stats) {}

void UWeaponComponent::UpdateIceTrail(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime) {}

bool UWeaponComponent::FirePuddle(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    FWeaponLandingList Landings;
    if (!FireLob(slot, stats, &Landings))
    {
        return false;
    }
    // The landings become pending puddles here, with the ground patches.
    return true;
}
