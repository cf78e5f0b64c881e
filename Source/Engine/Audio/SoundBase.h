// Sound assets: what a voice plays. There is no sample data: a sound wave is a descriptor (a
// length, a looping flag, a synthesised tone and the class and attenuation it plays with unless
// its component overrides them). Loaded from content; the audio device reads it when a voice
// starts and on every audio update.
#pragma once

#include "Core/CoreTypes.h"
#include "UObject/KeptPathName.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"

class USoundAttenuation;
class USoundClass;
struct FSoundAttenuationSettings;

// What GetDuration reports for a sound that never ends by itself.
#define INDEFINITELY_LOOPING_DURATION 10000.0f

class USoundBase : public UObject
{
public:
    GENERATED_BODY(USoundBase, UObject)
    USoundBase() = default;

    virtual bool IsLooping() const { return GetDuration() >= INDEFINITELY_LOOPING_DURATION; }
    virtual float GetDuration() const { return Duration; }
    virtual bool IsPlayable() const { return true; }
    USoundClass* GetSoundClass() const { return SoundClassObject; }
    // The asset's attenuation, or null.
    const FSoundAttenuationSettings* GetAttenuationSettingsToApply() const;
    // One pass; a looping sound wraps its position at it.
    virtual float ZE_GetPassDuration() const { return Duration; }
    // FKeptPathName::Of this sound, asked once: every voice records it.
    const ZE::FKeptPathName& ZE_GetKeptPathName() const;

    // The class a voice plays in unless its component overrides it.
    TObjectPtr<USoundClass> SoundClassObject;
    TObjectPtr<USoundAttenuation> AttenuationSettings;
    // Seconds.
    float Duration = 1.f;

private:
    mutable ZE::FKeptPathName KeptPathName;
    mutable bool bKeptPathNameKnown = false;
};

enum class ESoundToneWaveform : uint8
{
    Sine,
    Square,
    Triangle,
    Sawtooth,
    Noise,
};

class USoundWave : public USoundBase
{
public:
    GENERATED_BODY(USoundWave, USoundBase)
    USoundWave() = default;

    bool IsLooping() const override { return bLooping; }
    float GetDuration() const override { return bLooping ? INDEFINITELY_LOOPING_DURATION : Duration; }

    // The tone in [-1, 1] at Time seconds into a pass: the waveform at Frequency shaped by the
    // attack-decay-sustain-release envelope. Noise is a fixed hash of the time, so it never
    // touches the game's random sequence.
    float ZE_GetToneSample(float Time) const;
    // The envelope alone, in [0, 1].
    float ZE_GetEnvelope(float Time) const;

    bool bLooping = false;
    ESoundToneWaveform Waveform = ESoundToneWaveform::Sine;
    // Hz.
    float Frequency = 440.f;
    // Envelope, in seconds and a level: rise to 1, fall to the sustain level, hold, then release
    // to 0 at the end of the pass.
    float AttackTime = 0.01f;
    float DecayTime = 0.05f;
    float SustainLevel = 0.8f;
    float ReleaseTime = 0.1f;
};
