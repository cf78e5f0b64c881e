// The sound card, through SDL: after the audio device's update each frame (the loop's audio
// step), Mix renders one step of every playing voice (its sound's synthesised tone, at the
// voice's final volume and pitch, so the classes, the mix and the attenuation are already in it)
// and queues it to SDL's audio stream. The device goes on recording voices as it does headless;
// this only makes them heard. When frames outrun the card (an unpaced run) the unplayed queue is
// dropped rather than left to grow.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String.h"

class FAudioDevice;

namespace ZE
{
class FPlatformAudio
{
public:
    // False, with OutError, when SDL has no sound device to open.
    bool Open(FString& OutError);
    void Close();
    bool IsOpen() const { return DeviceId != 0; }
    // Mixes and queues DeltaSeconds of sound.
    void Mix(const FAudioDevice& Device, float DeltaSeconds);

    // The last mixed block, for tests: its samples and its loudest one.
    const TArray<float>& GetLastBlock() const { return Block; }
    float GetLastPeak() const { return LastPeak; }
    int64 GetMixedSamples() const { return MixedSamples; }

    static constexpr int32 SampleRate = 48000;

private:
    struct FPlayhead
    {
        uint64 VoiceId = 0;
        // Seconds into the sound's pass.
        float Time = 0.f;
    };

    int32 SamplesForStep(float DeltaSeconds);
    float FindPlayhead(uint64 VoiceId, float StartTime) const;
    // Adds one voice's tone over the block from its playhead on, and keeps where it got to.
    void MixVoice(const FAudioDevice& Device, int32 VoiceIndex, int32 NumSamples);

    uint32 DeviceId = 0;
    TArray<float> Block;
    // Where each voice's tone had got to, kept from one block to the next.
    TArray<FPlayhead> Playheads;
    TArray<FPlayhead> NextPlayheads;
    double SampleCarry = 0.0;
    float LastPeak = 0.f;
    int64 MixedSamples = 0;
};
} // namespace ZE
