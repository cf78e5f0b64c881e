/*
 * Registers an item asset's authored fields for reflection, marks its effects as instanced
 * references, and gives a new item a localizable default name.
 */
#include "Enemies/ItemData.h"

#include "Enemies/ItemEffect.h"
#include "Render/Texture.h"

ZE_BEGIN_REFLECT(UItemData, nullptr, CLASS_None)
ZE_PROPERTY(displayName)
ZE_PROPERTY(description)
ZE_PROPERTY(author)
ZE_PROPERTY(rarity)
ZE_PROPERTY(icon)
ZE_PROPERTY(maxStacks)
ZE_PROPERTY(statModifiers)
ZE_PROPERTY_EX(effects, CPF_InstancedReference, "")
ZE_PROPERTY(stageIcons)
ZE_END_REFLECT()

UItemData::UItemData() : displayName(NSLOCTEXT("ZimbleItems", "DefaultItemName", "Objet")) {}
