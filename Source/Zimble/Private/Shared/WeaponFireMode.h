// The ways a weapon fires. The weapon component dispatches its firing and its per-tick update on
// it; the camera, the run save and the HUD read it from the weapon data.
#pragma once

#include "CoreMinimal.h"

UENUM(BlueprintType)
enum class EWeaponFireMode : uint8
{
    NearestTarget = 0,
    AimDirection = 1,
    RadialBurst = 2,
    Aura = 3,
    OrbitBlades = 4,
    ChainLightning = 5,
    Lob = 6,
    IceTrail = 7,
    ThunderStrike = 8,
    EyeLaser = 9,
    Slap = 10,
    Mines = 11,
    Cone = 12,
    Puddle = 13,
    Sweep = 14,
    DashSlash = 15,
    Pet = 16,
    Tornado = 17,
    HammerDrop = 18,
    Shield = 19,
    Spotlight = 20,
};
