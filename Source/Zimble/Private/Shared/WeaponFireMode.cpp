/*
 * Lists all 21 fire modes for reflection, in the order of their values.
 */
#include "Shared/WeaponFireMode.h"

ZE_ENUM(EWeaponFireMode, NearestTarget, AimDirection, RadialBurst, Aura, OrbitBlades, ChainLightning, Lob, IceTrail, ThunderStrike,
        EyeLaser, Slap, Mines, Cone, Puddle, Sweep, DashSlash, Pet, Tornado, HammerDrop, Shield, Spotlight)
