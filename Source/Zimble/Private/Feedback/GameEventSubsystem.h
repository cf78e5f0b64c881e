// The game-event bus: names the moments of the game (EJolletEvent), plays each one's configured
// event sound and broadcasts it to content. Lives with the game instance, across level changes;
// native code fires through the static Fire. Its sound watcher runs on the core ticker on the
// real-time clock, paused or not.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/GameInstanceSubsystem.h"
#include "GameFramework/Ticker.h"
#include "Shared/JolletEvent.h"
#include "Shared/ZMSoundCategory.h"
#include "UObject/DynamicDelegate.h"
#include "UObject/WeakObjectPtr.h"

class UAudioComponent;
class USoundBase;
class USoundClass;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FOnJolletGameEvent, EJolletEvent, gameEvent, FVector, location);

// An event sound the bus still watches: for its planned stop, or until it ends.
struct FTrackedEventSound
{
    TWeakObjectPtr<UAudioComponent> audio;
    // Real seconds; 0 = no planned stop.
    double stopTime = 0.0;
    // At least 0.
    float fadeOut = 0.f;
};

UCLASS()
class UGameEventSubsystem : public UGameInstanceSubsystem
{
public:
    GENERATED_BODY(UGameEventSubsystem, UGameInstanceSubsystem)
    UGameEventSubsystem() = default;

    // The entry point of native code: nothing without a world, game instance or bus.
    static void Fire(const UObject* worldContext, EJolletEvent event, const FVector& location);
    // Plays the event's sound, then broadcasts onGameEvent.
    UFUNCTION(BlueprintCallable)
    void FireGameEvent(EJolletEvent gameEvent, FVector location);
    // A tracked 2-D sound that plays while paused; null without a world or sound.
    UFUNCTION(BlueprintCallable)
    UAudioComponent* PlayEventSound(USoundBase* sound, float volume, float pitch, float fadeInTime, float fadeOutTime, float duration,
                                    float startTime, bool bPersistAcrossLevels, EZMSoundCategory category);
    // A negative fade uses the fade stored for a tracked sound, 0.5 s for any other.
    UFUNCTION(BlueprintCallable)
    void StopEventSound(UAudioComponent* audio, float fadeOutTime);
    UFUNCTION(BlueprintCallable)
    void StopAllEventSounds(float fadeOutTime);
    void PlayRandomEventSound(EJolletEvent event);
    // Core ticker callback: forgets ended sounds and stops those whose duration is up.
    bool TickSounds(float DeltaTime);
    static USoundClass* GetSoundClass(EZMSoundCategory category);
    const TArray<FTrackedEventSound>& GetTrackedSounds() const { return trackedSounds; }
    // Every event fired since start-up, sound or not; the run's summary reports it.
    int32 GetFiredEventCount() const { return firedEvents; }

    // USubsystem
    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    // Assignable from content; no native code binds it.
    UPROPERTY(BlueprintAssignable)
    FOnJolletGameEvent onGameEvent;

private:
    int32 FindTracked(const UAudioComponent* audio) const;

    TArray<FTrackedEventSound> trackedSounds;
    // Real time of the last event sound that started, per event.
    TMap<EJolletEvent, double> lastEventTimes;
    FTSTicker::FDelegateHandle tickerHandle;
    int32 firedEvents = 0;
};
