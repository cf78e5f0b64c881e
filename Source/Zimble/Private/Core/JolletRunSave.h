// The run in progress as one save-game record: the hero, the run's clock and counts, the weapons,
// items and cards held, and the faces of the cube. The game mode fills and applies it; the
// progression component, face progression and the item component write and read their own parts.
#pragma once

#include "Core/DateTime.h"
#include "CoreMinimal.h"
#include "Save/SaveGame.h"
#include "UObject/SoftObjectPath.h"

USTRUCT(BlueprintType)
struct FRunSaveWeapon
{
    GENERATED_BODY(FRunSaveWeapon)

    // A UWeaponData.
    UPROPERTY()
    FSoftObjectPath weapon;
    UPROPERTY()
    int32 level = 1;
};

USTRUCT(BlueprintType)
struct FRunSaveItem
{
    GENERATED_BODY(FRunSaveItem)

    // A UItemData.
    UPROPERTY()
    FSoftObjectPath item;
    UPROPERTY()
    int32 count = 1;
};

USTRUCT(BlueprintType)
struct FRunSaveStat
{
    GENERATED_BODY(FRunSaveStat)

    // A UStatUpgradeData.
    UPROPERTY()
    FSoftObjectPath upgrade;
    // What that card added, rarity applied.
    UPROPERTY()
    float value = 0.f;
};

USTRUCT(BlueprintType)
struct FRunSaveFace
{
    GENERATED_BODY(FRunSaveFace)

    // An ECubeSide; values above 5 read as 5.
    UPROPERTY()
    uint8 side = 0;
    // Quarter turns from the shuffle, 0 to 3.
    UPROPERTY()
    int32 turns = 0;
    UPROPERTY()
    bool bUnlocked = false;
    UPROPERTY()
    bool bBossDefeated = false;
    // The face's boss timer.
    UPROPERTY()
    float openTime = 0.f;
};

UCLASS()
class UJolletRunSave : public USaveGame
{
public:
    GENERATED_BODY(UJolletRunSave, USaveGame)
    UJolletRunSave() = default;

    // Only 1 is read back.
    UPROPERTY()
    int32 version = 1;
    // None is no save.
    UPROPERTY()
    FName character;
    // An ERunDifficulty.
    UPROPERTY()
    uint8 difficulty = 1;
    UPROPERTY()
    int32 candles = 0;
    UPROPERTY()
    float runTime = 0.f;
    UPROPERTY()
    int32 kills = 0;
    UPROPERTY()
    int32 coins = 0;
    UPROPERTY()
    int32 level = 1;
    // Inside the level.
    UPROPERTY()
    float experience = 0.f;
    UPROPERTY()
    float health = 0.f;
    UPROPERTY()
    int32 rerolls = 0;
    UPROPERTY()
    int32 banishes = 0;
    // In slot order.
    UPROPERTY()
    TArray<FRunSaveWeapon> weapons;
    // In stack order, counts above 0.
    UPROPERTY()
    TArray<FRunSaveItem> items;
    // In the order taken.
    UPROPERTY()
    TArray<FRunSaveStat> stats;
    UPROPERTY()
    int32 overflowCount = 0;
    UPROPERTY()
    bool bShuffled = false;
    // One per face of the face sequence.
    UPROPERTY()
    TArray<FRunSaveFace> faces;
    UPROPERTY()
    int32 bossesDefeated = 0;
    // Local time of writing.
    UPROPERTY()
    FDateTime savedAt;
};
