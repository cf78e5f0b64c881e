// A sound source in the world: a scene component that plays one sound at a time through the
// audio device. Game code creates it (or UGameplayStatics does), sets it up and calls Play or
// FadeIn; the device's update, once a frame after the world tick, advances the voice and fires
// OnAudioFinished / OnAudioFinishedNative once the voice has ended, been faded out or stopped.
// Then bAutoDestroy frees the component.
#pragma once

#include "Audio/SoundAttenuation.h"
#include "Core/CoreTypes.h"
#include "Core/MulticastDelegate.h"
#include "GameFramework/SceneComponent.h"
#include "UObject/DynamicDelegate.h"
#include "UObject/ObjectPtr.h"

class UAudioComponent;
class USoundBase;
class USoundClass;
class USoundAttenuation;

// The shape of a fade's ramp. The headless device ramps every curve linearly.
enum class EAudioFaderCurve : uint8
{
    Linear,
    Logarithmic,
    SCurve,
    Sin,
    Count,
};

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnAudioFinished);
DECLARE_MULTICAST_DELEGATE_OneParam(FOnAudioFinishedNative, UAudioComponent*);

// Cut-off used when the low-pass filter is off or unset.
#define MAX_FILTER_FREQUENCY 20000.0f

class UAudioComponent : public USceneComponent
{
public:
    GENERATED_BODY(UAudioComponent, USceneComponent)
    UAudioComponent();

    // A new sound stops the one playing.
    void SetSound(USoundBase* NewSound);
    USoundBase* GetSound() const { return Sound; }

    // Starts the sound StartTime seconds in; a playing voice is replaced without firing the
    // finished delegates. Nothing without a sound.
    virtual void Play(float StartTime = 0.f);
    // Ends the voice now; the finished delegates fire at the next audio update.
    virtual void Stop();
    // Plays with the fade level rising from 0 to FadeVolumeLevel over FadeInDuration.
    virtual void FadeIn(float FadeInDuration, float FadeVolumeLevel = 1.f, float StartTime = 0.f,
                        const EAudioFaderCurve FadeCurve = EAudioFaderCurve::Linear);
    // Ramps the fade level to FadeVolumeLevel over FadeOutDuration, then stops; a duration of 0
    // or less stops at once. Nothing when not playing.
    virtual void FadeOut(float FadeOutDuration, float FadeVolumeLevel, const EAudioFaderCurve FadeCurve = EAudioFaderCurve::Linear);
    // True from Play until the voice ends, fades out or is stopped; also while paused.
    virtual bool IsPlaying() const;

    void SetVolumeMultiplier(float NewVolumeMultiplier) { VolumeMultiplier = NewVolumeMultiplier; }
    void SetPitchMultiplier(float NewPitchMultiplier) { PitchMultiplier = NewPitchMultiplier; }
    void SetUISound(bool bInUISound) { bIsUISound = bInUISound; }
    void SetLowPassFilterEnabled(bool InLowPassFilterEnabled) { bEnableLowPassFilter = InLowPassFilterEnabled; }
    void SetLowPassFilterFrequency(float InLowPassFilterFrequency) { LowPassFilterFrequency = InLowPassFilterFrequency; }
    // The settings a voice of this component is attenuated with: the overrides, the asset, then
    // the sound's own; null when none.
    const FSoundAttenuationSettings* GetAttenuationSettingsToApply() const;

    // Activation plays and deactivation stops, as with any component.
    void Activate(bool bReset = false) override;
    void Deactivate() override;

    // ---- Reflected state ----
    TObjectPtr<USoundBase> Sound;
    // In place of the sound's own class.
    TObjectPtr<USoundClass> SoundClassOverride;
    TObjectPtr<USoundAttenuation> AttenuationSettings;
    FSoundAttenuationSettings AttenuationOverrides;
    bool bOverrideAttenuation = false;
    // Off: the voice is 2-D and never attenuated.
    bool bAllowSpatialization = true;
    // Destroyed once its voice has finished and the finished delegates have run.
    bool bAutoDestroy = false;
    // Keeps playing while the game is paused.
    bool bIsUISound = false;
    // Level changes leave its voice playing.
    bool bIgnoreForFlushing = false;
    bool bStopWhenOwnerDestroyed = true;
    bool bEnableLowPassFilter = false;
    float LowPassFilterFrequency = MAX_FILTER_FREQUENCY;
    float VolumeMultiplier = 1.f;
    float PitchMultiplier = 1.f;

    FOnAudioFinished OnAudioFinished;
    FOnAudioFinishedNative OnAudioFinishedNative;

    // ---- ZE ----
    // The id of the voice last started by this component (0 before the first play); its record
    // stays readable on the audio device after it ends.
    uint64 ZE_GetVoiceId() const { return VoiceId; }

    // UActorComponent / UObject
    void BeginDestroy() override;

    // Freed components' storage is kept for the next ones, so a steady stream of one-shot sounds
    // allocates nothing. Each is still constructed anew: a reused block is a fresh component.
    // The pool is locked, so any thread may make or free one.
    static void* operator new(size_t Size);
    static void operator delete(void* Memory, size_t Size);
    // How many freed blocks wait for reuse.
    static int32 ZE_GetPooledStorageCount();

protected:
    void OnComponentDestroyed(bool bDestroyingHierarchy) override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

private:
    friend class FAudioDevice;
    void PlayInternal(float StartTime, float FadeInDuration, float FadeVolumeLevel, EAudioFaderCurve FadeCurve);

    uint64 VoiceId = 0;
};
