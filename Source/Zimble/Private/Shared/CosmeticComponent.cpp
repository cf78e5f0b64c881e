#include "Shared/CosmeticComponent.h"

#include "GameFramework/PrimitiveComponent.h"

void EnsureCosmeticComponent(UPrimitiveComponent* component)
{
    if (!component)
    {
        return;
    }
    component->bAffectDynamicIndirectLighting = false;
    component->bAffectDistanceFieldLighting = false;
    component->bVisibleInRealTimeSkyCaptures = false;
    component->bVisibleInRayTracing = false;
}
