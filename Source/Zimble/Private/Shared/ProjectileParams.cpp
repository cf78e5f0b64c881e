/*
 * Exposes the projectile team and each field of the projectile parameters to reflection. The
 * render headers supply the full classes behind the struct's object pointers, which its own header
 * only forward-declares. A field added to the struct needs its own line here.
 */
#include "Shared/ProjectileParams.h"

#include "Render/MaterialInterface.h"
#include "Render/NiagaraSystem.h"
#include "Render/StaticMesh.h"

ZE_ENUM(EProjectileTeam, Player, Enemy)

ZE_BEGIN_REFLECT_STRUCT(FProjectileParams)
ZE_PROPERTY(mesh)
ZE_PROPERTY(material)
ZE_PROPERTY(origin)
ZE_PROPERTY(direction)
ZE_PROPERTY(speed)
ZE_PROPERTY(damage)
ZE_PROPERTY(radius)
ZE_PROPERTY(lifetime)
ZE_PROPERTY(pierce)
ZE_PROPERTY(meshScale)
ZE_PROPERTY(height)
ZE_PROPERTY(team)
ZE_PROPERTY(trailSystem)
ZE_PROPERTY(trailScale)
ZE_PROPERTY(impactSystem)
ZE_PROPERTY(impactScale)
ZE_PROPERTY(impactSound)
ZE_PROPERTY(explosionRadius)
ZE_PROPERTY(explosionDamageRatio)
ZE_PROPERTY(impactColor)
ZE_PROPERTY(lobPeak)
ZE_PROPERTY(knockback)
ZE_PROPERTY(bReturns)
ZE_PROPERTY(ricochets)
ZE_PROPERTY(ricochetRange)
ZE_PROPERTY(spinSpeed)
ZE_PROPERTY(stunTime)
ZE_PROPERTY(bItemDamage)
ZE_END_REFLECT()
