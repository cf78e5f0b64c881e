// The hero's world: a running Game world with a cube of half size 4000 at the origin and the
// hero pawn standing on its top face, with counters on the traversal's crossing events.
#pragma once

#include "Cube/CubeTraversalComponent.h"
#include "Cube/CubeWorld.h"
#include "Player/PlayerCharacter.h"
#include "Testing/EngineTest.h"

class UCharacterData;

class FPlayerTest : public ZE::FEngineTest
{
protected:
    void SetUp() override;

    // Spawns the hero with its feet on the top face at (X, Y); with Data, under UseHero; with a
    // PawnClass, as that (content) class.
    APlayerCharacter* SpawnPlayer(double X, double Y, UCharacterData* Data = nullptr, UClass* PawnClass = nullptr);
    // Makes a run game mode whose selected hero is Data the world's game mode.
    void UseHero(UCharacterData* Data);
    // The hero's location relative to the cube centre.
    FVector Relative() const;
    // Frames of walking along Direction (world axes) until the predicate holds.
    bool WalkUntil(const FVector& Direction, TFunctionRef<bool()> Predicate, int32 MaxFrames = 600);

    ACubeWorld* Cube = nullptr;
    APlayerCharacter* Player = nullptr;
    UCubeTraversalComponent* Traversal = nullptr;
    TArray<bool> started;
    TArray<bool> finished;
};
