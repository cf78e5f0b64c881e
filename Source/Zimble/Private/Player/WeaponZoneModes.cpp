// The timed zones and slash marks of the weapon component: tornados, hammers, spotlights and the
// dash slash. Their bodies arrive with those modes; until then they deal nothing, and a firing
// that has a result reports none, so its slot retries.
#include "Player/WeaponComponent.h"

void UWeaponComponent::UpdateTornado(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime) {}

bool UWeaponComponent::FireHammerDrop(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    return false;
}

void UWeaponComponent::UpdateHammerDrop(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime) {}

bool UWeaponComponent::FireSpotlight(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    return false;
}

void UWeaponComponent::UpdateSpotlight(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime) {}

void UWeaponComponent::UpdateDashSlash(FWeaponSlot& slot, const FWeaponSlotStats& stats, float deltaTime) {}

int32 UWeaponComponent::HitArea(const FFacePoint& from, const FFacePoint& to, float radius, float damage)
{
    return 0;
}

void UWeaponComponent::FireTornado(FWeaponSlot& slot, const FWeaponSlotStats& stats)
{
    // Tornados are added to the slot's zones here, with the timed zones; the firing always counts.
}
