/*
 * Passes the unlock rule names to ZE_ENUM, in the enum's own order.
 */
#include "Shared/CharacterUnlock.h"

ZE_ENUM(ECharacterUnlock, Free, BossesDefeated, SpicyVictory, PadlockSpam, Pacifist, CandleVictory)
