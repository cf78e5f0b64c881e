// Game instance subsystems: one per game instance, created in UGameInstance::Init and kept
// across level changes until the game instance shuts down.
#pragma once

#include "GameFramework/Subsystem.h"

class UGameInstance;

class UGameInstanceSubsystem : public USubsystem
{
public:
    GENERATED_BODY(UGameInstanceSubsystem, USubsystem)
    UGameInstanceSubsystem() = default;

    UGameInstance* GetGameInstance() const;
    // The game instance's current world.
    UWorld* GetWorld() const override;
};
