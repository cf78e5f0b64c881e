// Where players' pawns appear: the game mode spawns each new player's pawn at the first player
// start of the level (or one whose PlayerStartTag matches the portal asked for).
#pragma once

#include "Core/Name.h"
#include "GameFramework/Actor.h"

class UCapsuleComponent;

class APlayerStart : public AActor
{
public:
    GENERATED_BODY(APlayerStart, AActor)
    APlayerStart();

    UCapsuleComponent* GetCapsuleComponent() const { return CapsuleComponent; }

    FName PlayerStartTag;

private:
    TObjectPtr<UCapsuleComponent> CapsuleComponent;
};
