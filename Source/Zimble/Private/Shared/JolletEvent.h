// The twelve moments of the game the event bus names: each plays its configured event sound and
// is broadcast to content. Fired by the feedback subsystem's world start, the menus, the run frame,
// the enemies and the gifts.
#pragma once

#include "CoreMinimal.h"

UENUM(BlueprintType)
enum class EJolletEvent : uint8
{
    MenuShown = 0,
    PlayPressed = 1,
    RunStarted = 2,
    LevelUp = 3,
    ChestOpened = 4,
    MerchantOpened = 5,
    EliteSpawned = 6,
    BossSpawned = 7,
    BossDefeated = 8,
    PlayerDied = 9,
    GameOverShown = 10,
    Victory = 11,
};
