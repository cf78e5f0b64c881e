// The worlds the run's services live in: the game and play-in-editor, never the editor or previews.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/EngineTypes.h"

inline bool IsGameplayWorld(EWorldType::Type worldType)
{
    return worldType == EWorldType::Game || worldType == EWorldType::PIE;
}
