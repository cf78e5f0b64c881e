/*
 * Registers the hero asset's fields for reflection, in the order the class declares them, and
 * holds no run-time logic. The special ability is the one entry with the instanced-reference flag,
 * matching its Instanced specifier: the asset holds an object of its own there.
 */
#include "Player/CharacterData.h"

#include "Player/SpecialAbility.h"
#include "Player/WeaponData.h"
#include "Render/StaticMesh.h"
#include "Render/Texture.h"

ZE_BEGIN_REFLECT(UCharacterData, nullptr, CLASS_None)
ZE_PROPERTY(unlockRule)
ZE_PROPERTY(unlockAmount)
ZE_PROPERTY(unlockTime)
ZE_PROPERTY(unlockHint)
ZE_PROPERTY(displayName)
ZE_PROPERTY(title)
ZE_PROPERTY(description)
ZE_PROPERTY(heroMesh)
ZE_PROPERTY(portrait)
ZE_PROPERTY(startingWeapon)
ZE_PROPERTY_EX(specialAbility, CPF_InstancedReference, "")
ZE_PROPERTY(dashName)
ZE_PROPERTY(dashIcon)
ZE_PROPERTY(accentColor)
ZE_PROPERTY(statBonuses)
ZE_PROPERTY(passive)
ZE_PROPERTY(passiveName)
ZE_PROPERTY(passiveDescription)
ZE_PROPERTY(passiveIcon)
ZE_PROPERTY(passiveChance)
ZE_PROPERTY(passiveAmount)
ZE_PROPERTY(passiveDuration)
ZE_PROPERTY(passiveMesh)
ZE_END_REFLECT()
