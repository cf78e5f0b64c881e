// The co-pilot's player controller: the run game mode gives one to every local player after the
// first, and the co-pilot pawn reads its pad through it. It carries no behaviour of its own.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/PlayerController.h"

UCLASS()
class ACoPilotController : public APlayerController
{
public:
    GENERATED_BODY(ACoPilotController, APlayerController)
};
