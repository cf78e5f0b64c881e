// Local players shared by the run and menu game modes.
#pragma once

class UGameInstance;

// Keeps only the first local player, so the co-pilot's leaves with the level; nothing for null.
void RemoveExtraLocalPlayers(UGameInstance* gameInstance);
