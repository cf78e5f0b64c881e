/*
 * Passes the twelve event names to ZE_ENUM, in enum order.
 */
#include "Shared/JolletEvent.h"

ZE_ENUM(EJolletEvent, MenuShown, PlayPressed, RunStarted, LevelUp, ChestOpened, MerchantOpened, EliteSpawned, BossSpawned, BossDefeated,
        PlayerDied, GameOverShown, Victory)
