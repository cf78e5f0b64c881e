#pragma once

#include "Feedback/GameEventSubsystem.h"
#include "UObject/Object.h"

// Records each broadcast with how many sounds the bus was tracking when it arrived.
UCLASS()
class UGameEventRecorder : public UObject
{
public:
    GENERATED_BODY(UGameEventRecorder, UObject)

    UFUNCTION()
    void HandleGameEvent(EJolletEvent gameEvent, FVector location)
    {
        events.Add(gameEvent);
        locations.Add(location);
        trackedAtBroadcast.Add(bus ? bus->GetTrackedSounds().Num() : -1);
    }

    UGameEventSubsystem* bus = nullptr;
    TArray<EJolletEvent> events;
    TArray<FVector> locations;
    TArray<int32> trackedAtBroadcast;
};
