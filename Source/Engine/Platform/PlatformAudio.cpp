#include "Platform/PlatformAudio.h"

#include "Audio/AudioDevice.h"
#include "Audio/SoundBase.h"
#include "Core/MathUtility.h"
#include "UObject/Casts.h"

#include <SDL.h>

namespace ZE
{
namespace
{
// About three frames at 60 per second: enough to ride out a slow frame, short enough to follow the game.
constexpr int32 MaxQueuedSamples = FPlatformAudio::SampleRate / 20;
} // namespace

bool FPlatformAudio::Open(FString& OutError)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        OutError = UTF8_TO_TCHAR(SDL_GetError());
        return false;
    }
    SDL_AudioSpec Wanted;
    SDL_zero(Wanted);
    Wanted.freq = SampleRate;
    Wanted.format = AUDIO_F32SYS;
    Wanted.channels = 1;
    Wanted.samples = 1024;
    // Queued, not called back: the game thread mixes, so voices need no lock.
    Wanted.callback = nullptr;
    DeviceId = SDL_OpenAudioDevice(nullptr, 0, &Wanted, nullptr, 0);
    if (DeviceId == 0)
    {
        OutError = UTF8_TO_TCHAR(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(DeviceId, 0);
    return true;
}

void FPlatformAudio::Close()
{
    if (DeviceId == 0)
    {
        return;
    }
    SDL_CloseAudioDevice(DeviceId);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    DeviceId = 0;
    Playheads.Reset();
}

void FPlatformAudio::Mix(const FAudioDevice& Device, float DeltaSeconds)
{
    const int32 NumSamples = SamplesForStep(DeltaSeconds);
    if (DeviceId == 0 || NumSamples <= 0)
    {
        return;
    }
    // Frames faster than the card (an unpaced run) would pile sound up: what it has not played yet
    // is dropped, so what is heard stays within a few frames of the game.
    if (int64(SDL_GetQueuedAudioSize(DeviceId)) / int64(sizeof(float)) > MaxQueuedSamples)
    {
        SDL_ClearQueuedAudio(DeviceId);
    }
    Block.SetNumUninitialized(NumSamples);
    for (float& Sample : Block)
    {
        Sample = 0.f;
    }
    NextPlayheads.Reset();
    const TArray<FAudioVoice>& Voices = Device.ZE_GetActiveVoices();
    for (int32 Index = 0; Index < Voices.Num(); ++Index)
    {
        MixVoice(Device, Index, NumSamples);
    }
    Swap(Playheads, NextPlayheads);
    LastPeak = 0.f;
    for (float& Sample : Block)
    {
        Sample = FMath::Clamp(Sample, -1.f, 1.f);
        LastPeak = FMath::Max(LastPeak, FMath::Abs(Sample));
    }
    SDL_QueueAudio(DeviceId, Block.GetData(), uint32(NumSamples * sizeof(float)));
    MixedSamples += NumSamples;
}

int32 FPlatformAudio::SamplesForStep(float DeltaSeconds)
{
    // The fraction of a sample a step leaves over is carried, so the stream keeps time exactly.
    SampleCarry += double(DeltaSeconds) * SampleRate;
    const int32 NumSamples = int32(SampleCarry);
    SampleCarry -= NumSamples;
    return NumSamples;
}

float FPlatformAudio::FindPlayhead(uint64 VoiceId, float StartTime) const
{
    const FPlayhead* Found = Playheads.FindByPredicate([VoiceId](const FPlayhead& Playhead) { return Playhead.VoiceId == VoiceId; });
    return Found ? Found->Time : StartTime;
}

void FPlatformAudio::MixVoice(const FAudioDevice& Device, int32 VoiceIndex, int32 NumSamples)
{
    const FAudioVoice& Voice = Device.ZE_GetActiveVoices()[VoiceIndex];
    const USoundWave* Wave = Cast<USoundWave>(Voice.Sound.Get());
    if (!Wave || Voice.State != EAudioVoiceState::Playing)
    {
        // A paused voice keeps its place for when it plays on.
        if (Wave)
        {
            NextPlayheads.Add({Voice.Id, FindPlayhead(Voice.Id, Voice.StartPosition)});
        }
        return;
    }
    const float Pass = FMath::Max(Wave->ZE_GetPassDuration(), 1e-3f);
    const float Step = Voice.Pitch / float(SampleRate);
    float Time = FindPlayhead(Voice.Id, Voice.StartPosition);
    for (int32 Index = 0; Index < NumSamples; ++Index)
    {
        if (Time >= Pass)
        {
            if (!Wave->bLooping)
            {
                return;
            }
            Time -= Pass;
        }
        Block[Index] += Wave->ZE_GetToneSample(Time) * Voice.Volume;
        Time += Step;
    }
    NextPlayheads.Add({Voice.Id, Time});
}
} // namespace ZE
