// The authored table of every sound and music cue: cue name to sound asset and how it plays.
// Loaded as content by the game modes; read by the feedback subsystem on every play.
#pragma once

#include "Audio/SoundAttenuation.h"
#include "CoreMinimal.h"
#include "Shared/ZMSoundCategory.h"
#include "UObject/DataAsset.h"
#include "UObject/SoftObjectPtr.h"

class USoundBase;

USTRUCT(BlueprintType)
struct FSoundEntry
{
    GENERATED_BODY(FSoundEntry)

    UPROPERTY(EditAnywhere)
    TSoftObjectPtr<USoundBase> sound;
    UPROPERTY(EditAnywhere)
    float volume = 1.0f;
    UPROPERTY(EditAnywhere)
    float pitch = 1.0f;
    UPROPERTY(EditAnywhere)
    float pitchVariance = 0.0f;
    // Real seconds; the subsystem never lets a cue repeat faster than 0.03 s anyway.
    UPROPERTY(EditAnywhere)
    float minInterval = 0.0f;
    UPROPERTY(EditAnywhere)
    float fadeOutTime = 0.2f;
    UPROPERTY(EditAnywhere)
    bool bSpatialized = true;
    UPROPERTY(EditAnywhere)
    float distanceScale = 1.0f;
    UPROPERTY(EditAnywhere)
    bool bLoop = false;
    UPROPERTY(EditAnywhere)
    EZMSoundCategory category = EZMSoundCategory::Auto;
    UPROPERTY(EditAnywhere)
    FString note;
};

USTRUCT(BlueprintType)
struct FMusicEntry
{
    GENERATED_BODY(FMusicEntry)

    UPROPERTY(EditAnywhere)
    TSoftObjectPtr<USoundBase> sound;
    UPROPERTY(EditAnywhere)
    float volume = 0.6f;
    UPROPERTY(EditAnywhere)
    bool bLoop = true;
    UPROPERTY(EditAnywhere)
    float fadeInTime = 1.5f;
    UPROPERTY(EditAnywhere)
    float fadeOutTime = 1.5f;
    UPROPERTY(EditAnywhere)
    FString note;
};

UCLASS(BlueprintType)
class USoundLibrary : public UDataAsset
{
public:
    GENERATED_BODY(USoundLibrary, UDataAsset)
    USoundLibrary();

    UPROPERTY(EditAnywhere)
    TMap<FName, FSoundEntry> sounds;
    UPROPERTY(EditAnywhere)
    TMap<FName, FMusicEntry> music;
    // Base attenuation of every spatial cue; a cue's distanceScale stretches it.
    UPROPERTY(EditAnywhere)
    FSoundAttenuationSettings spatialAttenuation;
};
