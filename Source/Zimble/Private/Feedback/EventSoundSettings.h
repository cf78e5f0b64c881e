// The project's event sounds (config "Game"): for each game event, the sounds one is picked from
// and how it plays. Read by the game-event bus as the class default object on every event.
#pragma once

#include "CoreMinimal.h"
#include "Save/DeveloperSettings.h"
#include "Shared/JolletEvent.h"
#include "Shared/ZMSoundCategory.h"
#include "UObject/SoftObjectPtr.h"

class USoundBase;

USTRUCT(BlueprintType)
struct FJolletEventSound
{
    GENERATED_BODY(FJolletEventSound)

    // One is picked at random per play.
    UPROPERTY(EditAnywhere)
    TArray<TSoftObjectPtr<USoundBase>> sounds;
    // Times the settings' masterVolume.
    UPROPERTY(EditAnywhere)
    float volume = 1.0f;
    UPROPERTY(EditAnywhere)
    float pitch = 1.0f;
    // The pitch is multiplied by a factor uniform in [1 - v, 1 + v].
    UPROPERTY(EditAnywhere)
    float pitchVariation = 0.0f;
    // 0 starts at full volume.
    UPROPERTY(EditAnywhere)
    float fadeInTime = 0.0f;
    // Used when the duration ends the sound, or a stop asks for the sound's own fade.
    UPROPERTY(EditAnywhere)
    float fadeOutTime = 0.0f;
    // Real seconds before the sound is stopped; 0 lets it end by itself.
    UPROPERTY(EditAnywhere)
    float duration = 0.0f;
    UPROPERTY(EditAnywhere)
    float startTime = 0.0f;
    // Least real time between two plays of the event.
    UPROPERTY(EditAnywhere)
    float cooldown = 0.0f;
    UPROPERTY(EditAnywhere)
    EZMSoundCategory category = EZMSoundCategory::Effects;
    UPROPERTY(EditAnywhere)
    bool bPersistAcrossLevels = true;
};

UCLASS(config = Game)
class UEventSoundSettings : public UDeveloperSettings
{
public:
    GENERATED_BODY(UEventSoundSettings, UDeveloperSettings)
    UEventSoundSettings() = default;

    UPROPERTY(config, EditAnywhere)
    TMap<EJolletEvent, FJolletEventSound> eventSounds;
    // Multiplied into every event sound's volume.
    UPROPERTY(config, EditAnywhere)
    float masterVolume = 1.0f;
};
