// Local player subsystems: one per local player, created when the player is added to the game
// instance and deinitialised when it is removed.
#pragma once

#include "GameFramework/Subsystem.h"

class ULocalPlayer;

class ULocalPlayerSubsystem : public USubsystem
{
public:
    GENERATED_BODY(ULocalPlayerSubsystem, USubsystem)
    ULocalPlayerSubsystem() = default;

    template <class T = ULocalPlayer> T* GetLocalPlayer() const { return static_cast<T*>(ZE_GetLocalPlayerObject()); }
    UWorld* GetWorld() const override;

private:
    ULocalPlayer* ZE_GetLocalPlayerObject() const;
};
