// What the piggy bank keeps between runs, in save slot "PiggyBank" of user 0: the coins to spend,
// the bought upgrade levels and items, and every coin ever deposited. Owned and written by
// UPiggyBankSubsystem after each deposit and purchase.
#pragma once

#include "CoreMinimal.h"
#include "Save/SaveGame.h"

UCLASS()
class UPiggyBankSaveGame : public USaveGame
{
public:
    GENERATED_BODY(UPiggyBankSaveGame, USaveGame)
    UPiggyBankSaveGame() = default;

    UPROPERTY()
    int32 coins = 0;
    // An absent id is level 0.
    UPROPERTY()
    TMap<FName, int32> levels;
    // Never decreases: purchases leave it alone.
    UPROPERTY()
    int32 lifetimeCoins = 0;
    // Each purchasable item once.
    UPROPERTY()
    TArray<FName> boughtItems;
};
