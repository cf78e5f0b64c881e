/*
 * Passes the stat and modifier mode names to reflection, with Count marked Hidden.
 */
#include "Shared/PlayerStat.h"

ZE_ENUM(EPlayerStat, MaxHealth, HealthRegen, Armor, MoveSpeed, Damage, AttackSpeed, Area, ProjectileCount, ProjectileSpeed, MagnetRadius,
        ExperienceGain, Luck, ChainJumps, Count)
ZE_ENUM_META(EPlayerStat, Count, "Hidden", "")
ZE_ENUM(EStatModifierMode, Additive, Multiplicative)
