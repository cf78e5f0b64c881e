/*
 * Trims the game instance's local players down to the first.
 */
#include "Shared/LocalPlayers.h"

#include "GameFramework/GameInstance.h"
#include "GameFramework/LocalPlayer.h"

void RemoveExtraLocalPlayers(UGameInstance* gameInstance)
{
    if (!gameInstance)
    {
        return;
    }
    // A copy: removing changes the list.
    const TArray<TObjectPtr<ULocalPlayer>> Players = gameInstance->GetLocalPlayers();
    // Runs from the last player down to index 1, so a list of none or one is left alone.
    for (int32 Index = Players.Num() - 1; Index >= 1; --Index)
    {
        gameInstance->RemoveLocalPlayer(Players[Index]);
    }
}
