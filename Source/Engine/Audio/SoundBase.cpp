/*
 * Registers the sound assets for reflection and synthesises the tone of a sound wave. A tone
 * sample is the raw waveform at the given time multiplied by the envelope, so the envelope decides
 * first whether there is anything to compute.
 */
#include "Audio/SoundBase.h"

#include "Audio/SoundAttenuation.h"
#include "Audio/SoundClass.h"
#include "Core/MathUtility.h"
#include "UObject/Class.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(USoundBase, "/Script/Engine", nullptr, CLASS_Abstract)
ZE_PROPERTY(SoundClassObject)
ZE_PROPERTY(AttenuationSettings)
ZE_PROPERTY(Duration)
ZE_END_REFLECT()

ZE_ENUM(ESoundToneWaveform, Sine, Square, Triangle, Sawtooth, Noise)

ZE_BEGIN_REFLECT_IN_PACKAGE(USoundWave, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(bLooping)
ZE_PROPERTY(Waveform)
ZE_PROPERTY(Frequency)
ZE_PROPERTY(AttackTime)
ZE_PROPERTY(DecayTime)
ZE_PROPERTY(SustainLevel)
ZE_PROPERTY(ReleaseTime)
ZE_END_REFLECT()

const FSoundAttenuationSettings* USoundBase::GetAttenuationSettingsToApply() const
{
    return AttenuationSettings ? &AttenuationSettings->Attenuation : nullptr;
}

const ZE::FKeptPathName& USoundBase::ZE_GetKeptPathName() const
{
    // Filled on first use through mutable members, so a later rename of the object is not picked
    // up.
    if (!bKeptPathNameKnown)
    {
        KeptPathName = ZE::FKeptPathName::Of(*this);
        bKeptPathNameKnown = true;
    }
    return KeptPathName;
}

float USoundWave::ZE_GetEnvelope(float Time) const
{
    const float Length = FMath::Max(Duration, 0.f);
    // Outside the pass the tone is silent; a negative duration counts as zero.
    if (Time < 0.f || Time > Length)
    {
        return 0.f;
    }
    const float Sustain = FMath::Clamp(SustainLevel, 0.f, 1.f);
    float Level = Sustain;
    if (AttackTime > 0.f && Time < AttackTime)
    {
        Level = Time / AttackTime;
    }
    else if (DecayTime > 0.f && Time < FMath::Max(AttackTime, 0.f) + DecayTime)
    {
        const float Alpha = (Time - FMath::Max(AttackTime, 0.f)) / DecayTime;
        // With the default envelope, 0.035 s is halfway through the decay, so the level is 0.9.
        Level = FMath::Lerp(1.f, Sustain, Alpha);
    }
    // A looping tone has no end to release into.
    if (!bLooping && ReleaseTime > 0.f && Time > Length - ReleaseTime)
    {
        // Scales whatever level was reached, so a release that overlaps the attack or decay still
        // ends at 0. At 0.95 s of a 1 s pass with a 0.1 s release, 0.8 becomes 0.4.
        Level *= (Length - Time) / ReleaseTime;
    }
    return Level;
}

float USoundWave::ZE_GetToneSample(float Time) const
{
    const float Envelope = ZE_GetEnvelope(Time);
    if (Envelope <= 0.f)
    {
        return 0.f;
    }
    // Position within the current cycle, computed in double to keep precision at large times.
    const double Phase = FMath::Frac(double(Time) * double(Frequency));
    float Wave = 0.f;
    switch (Waveform)
    {
    case ESoundToneWaveform::Sine:
        Wave = float(FMath::Sin(Phase * UE_DOUBLE_TWO_PI));
        break;
    case ESoundToneWaveform::Square:
        Wave = Phase < 0.5 ? 1.f : -1.f;
        break;
    case ESoundToneWaveform::Triangle:
        // Rises from -1 to 1 over the first half cycle and falls back over the second.
        Wave = float(Phase < 0.5 ? 4.0 * Phase - 1.0 : 3.0 - 4.0 * Phase);
        break;
    case ESoundToneWaveform::Sawtooth:
        Wave = float(2.0 * Phase - 1.0);
        break;
    case ESoundToneWaveform::Noise:
    {
        // One value per 1/48000 s.
        uint32 Hash = uint32(int64(double(Time) * 48000.0)) * 2654435761u;
        Hash ^= Hash >> 15;
        Hash *= 2246822519u;
        Hash ^= Hash >> 13;
        // Maps the low 16 bits, 0 to 65535, onto -1 to 1.
        Wave = float(Hash & 0xFFFFu) / 32767.5f - 1.f;
        break;
    }
    }
    return Wave * Envelope;
}
