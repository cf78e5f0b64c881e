// The headless audio device (GEngine->GetMainAudioDevice()): voices are recorded, not heard.
// Audio components and UGameplayStatics start voices here; the engine loop's audio step calls
// ZE_Update once a frame with the undilated step, which moves the listener to player 0's view,
// advances every voice (position by step x pitch, fades, ends; non-UI voices hold still while
// the game is paused), works out each voice's volume and then fires the finished delegates of
// the voices that ended since the last update. A level change stops the old world's voices,
// except persistent ones. One device per process, emptied when the engine starts and stops.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Rotator.h"
#include "Core/String.h"
#include "Core/Vector.h"
#include "GameFramework/AudioComponent.h"
#include "UObject/KeptPathName.h"
#include "UObject/WeakObjectPtr.h"

class UAudioComponent;
class USoundBase;
class USoundClass;
class USoundMix;
class UWorld;

namespace ZE
{
enum class EAudioVoiceState : uint8
{
    Playing,
    // A non-UI voice while the game is paused.
    Paused,
    // Reached its end, or its fade-out did.
    Finished,
    // By Stop, a replacing play, a level change or its component's end.
    Stopped,
};

enum class EAudioVoiceFade : uint8
{
    None,
    In,
    Out,
};

// One play of a sound: live, or ended and kept for tests.
struct FAudioVoice
{
    uint64 Id = 0;
    // Null for fire-and-forget plays.
    TWeakObjectPtr<UAudioComponent> Component;
    TWeakObjectPtr<USoundBase> Sound;
    FKeptPathName SoundPath;
    TWeakObjectPtr<USoundClass> SoundClass;
    // The world it plays in; null for a voice without one (persistent 2-D sounds).
    TWeakObjectPtr<UWorld> World;
    bool bUISound = false;
    bool bPersistent = false;
    // Attenuated against the listener: spatialisation allowed and attenuation settings present.
    bool b3D = false;
    FVector Location = FVector::ZeroVector;

    // Real time (FPlatformTime::Seconds) and frame of the start and of the end (-1 / 0 while live).
    double StartTime = 0.0;
    double StopTime = -1.0;
    uint64 StartFrame = 0;
    uint64 StopFrame = 0;
    // Seconds into the sound; a looping sound wraps at the end of a pass.
    float StartPosition = 0.f;
    float Position = 0.f;
    // Undilated seconds the voice has advanced, pauses left out.
    float PlayedSeconds = 0.f;

    // Volume = VolumeMultiplier x FadeVolume x ClassVolume x Attenuation.
    float VolumeMultiplier = 1.f;
    float FadeVolume = 1.f;
    float ClassVolume = 1.f;
    float Attenuation = 1.f;
    float Volume = 1.f;
    // Component multiplier x class pitch, clamped to [0.125, 4]; the playback speed.
    float Pitch = 1.f;
    bool bLowPassFilterEnabled = false;
    float LowPassFilterFrequency = MAX_FILTER_FREQUENCY;
    EAudioVoiceState State = EAudioVoiceState::Playing;

    EAudioVoiceFade Fade = EAudioVoiceFade::None;
    EAudioFaderCurve FadeCurve = EAudioFaderCurve::Linear;
    float FadeFrom = 1.f;
    float FadeTo = 1.f;
    float FadeDuration = 0.f;
    float FadeElapsed = 0.f;

    // What a fire-and-forget voice plays with; component voices read their component instead.
    float PlayVolumeMultiplier = 1.f;
    float PlayPitchMultiplier = 1.f;
    bool bPlayAllowSpatialization = false;
    bool bPlayHasAttenuation = false;
    FSoundAttenuationSettings PlayAttenuation;

    bool IsLive() const { return State == EAudioVoiceState::Playing || State == EAudioVoiceState::Paused; }
};

// Every start, in order, kept after the voice has gone.
struct FSoundStartRecord
{
    uint64 VoiceId = 0;
    TWeakObjectPtr<USoundBase> Sound;
    FKeptPathName SoundPath;
    TWeakObjectPtr<USoundClass> SoundClass;
    TWeakObjectPtr<UAudioComponent> Component;
    bool bUISound = false;
    bool b3D = false;
    bool bPersistent = false;
    FVector Location = FVector::ZeroVector;
    double Time = 0.0;
    uint64 Frame = 0;
    float StartPosition = 0.f;
    float FadeInDuration = 0.f;
    float VolumeMultiplier = 1.f;
    float PitchMultiplier = 1.f;
};

struct FAudioListener
{
    FVector Location = FVector::ZeroVector;
    FRotator Rotation = FRotator::ZeroRotator;
    // From player 0's SetAudioListenerOverride rather than its view.
    bool bOverridden = false;
};

struct FSoundMixClassOverride
{
    TWeakObjectPtr<USoundMix> Mix;
    TWeakObjectPtr<USoundClass> SoundClass;
    float Volume = 1.f;
    float Pitch = 1.f;
    float FadeInTime = 0.f;
    bool bApplyToChildren = true;
};

struct FPushedSoundMix
{
    TWeakObjectPtr<USoundMix> Mix;
    // Pushes not yet popped.
    int32 Count = 0;
};

// Fire-and-forget play (UGameplayStatics::PlaySound2D, PlaySoundAtLocation).
struct FFireAndForgetPlay
{
    float VolumeMultiplier = 1.f;
    float PitchMultiplier = 1.f;
    float StartTime = 0.f;
    bool bUISound = false;
    bool bAllowSpatialization = false;
    FVector Location = FVector::ZeroVector;
    // Null: the sound's own.
    const FSoundAttenuationSettings* Attenuation = nullptr;
};
} // namespace ZE

class FAudioDevice
{
public:
    // ---- Mixes (in force at once; fade times are kept, not ramped) ----
    void SetBaseSoundMix(USoundMix* NewMix);
    USoundMix* GetDefaultBaseSoundMixModifier() const { return BaseSoundMix.Get(); }
    // A mix pushed twice needs two pops.
    void PushSoundMixModifier(USoundMix* SoundMix, bool bIsPassive = false);
    void PopSoundMixModifier(USoundMix* SoundMix, bool bIsPassive = false);
    void ClearSoundMixModifiers();
    // While the mix is in force, the class (and its children when asked) takes these adjusters in
    // place of the mix's own for it.
    void SetSoundMixClassOverride(USoundMix* InSoundMix, USoundClass* InSoundClass, float Volume, float Pitch, float FadeInTime,
                                  bool bApplyToChildren);
    void ClearSoundMixClassOverride(USoundMix* InSoundMix, USoundClass* InSoundClass, float FadeOutTime);
    // The class's volume and pitch: its own and its parents' properties times the adjusters of
    // every mix in force. 1 for no class.
    float ZE_GetClassVolume(const USoundClass* SoundClass) const;
    float ZE_GetClassPitch(const USoundClass* SoundClass) const;
    const TArray<ZE::FPushedSoundMix>& ZE_GetPushedMixes() const { return PushedMixes; }
    const TArray<ZE::FSoundMixClassOverride>& ZE_GetClassOverrides() const { return ClassOverrides; }

    // ---- Voices (the audio component and UGameplayStatics call these) ----
    uint64 ZE_PlayComponent(UAudioComponent& Component, float StartTime, float FadeInDuration, float FadeVolumeLevel,
                            EAudioFaderCurve FadeCurve);
    void ZE_StopComponent(UAudioComponent& Component);
    // Ends the component's voice without ever firing its finished delegates.
    void ZE_StopComponentSilently(UAudioComponent& Component);
    void ZE_FadeOutComponent(UAudioComponent& Component, float FadeOutDuration, float FadeVolumeLevel, EAudioFaderCurve FadeCurve);
    bool ZE_IsComponentPlaying(const UAudioComponent& Component) const;
    // 0 when nothing plays (no sound).
    uint64 ZE_PlayFireAndForget(UWorld* World, USoundBase* Sound, const ZE::FFireAndForgetPlay& Play);
    // A component CreateSound2D made outside any world; freed when the engine stops.
    void ZE_AddPersistentComponent(UAudioComponent* Component) { PersistentComponents.Add(Component); }

    // ---- The loop's audio step and level change ----
    void ZE_Update(float DeltaSeconds);
    // Stops every voice of World but persistent ones, without firing finished delegates.
    void ZE_StopWorldVoices(const UWorld* World);
    // Stops everything silently and forgets voices, records, mixes and overrides.
    void ZE_Reset();

    // ---- Records (pointers stay valid until the next play, stop or update) ----
    const TArray<ZE::FAudioVoice>& ZE_GetActiveVoices() const { return ActiveVoices; }
    // The most recent ended voices (up to 1024), oldest first.
    const TArray<ZE::FAudioVoice>& ZE_GetEndedVoices() const { return EndedVoices; }
    const ZE::FAudioVoice* ZE_FindVoice(uint64 VoiceId) const;
    // The component's last voice, live or ended; null before its first play.
    const ZE::FAudioVoice* ZE_FindVoice(const UAudioComponent* Component) const;
    // Every start (the most recent 4096), oldest first.
    const TArray<ZE::FSoundStartRecord>& ZE_GetStartHistory() const { return StartHistory; }
    const ZE::FAudioListener& ZE_GetListener() const { return Listener; }
    // How many updates ran since the last reset.
    int32 ZE_GetUpdateCount() const { return UpdateCount; }

private:
    ZE::FAudioVoice* FindActive(uint64 VoiceId);
    // The records' full size up front, so a long run never grows them.
    void ReserveRecords();
    // A blank voice at the end of the active list, filled in place by the play before StartVoice.
    ZE::FAudioVoice& AddVoice();
    void StartVoice(ZE::FAudioVoice& Voice);
    void EndVoice(int32 ActiveIndex, ZE::EAudioVoiceState EndState, bool bNotify);
    void RefreshVoice(ZE::FAudioVoice& Voice);
    void UpdateListener();
    bool IsVoicePaused(const ZE::FAudioVoice& Voice) const;
    // Every voice start and every update asks, so the answers are kept per class until a mix,
    // an override, an adjuster of a mix in force, an object's life or the class chain changes.
    void ClassValues(const USoundClass* SoundClass, float& OutVolume, float& OutPitch) const;
    void ComputeClassValues(const USoundClass* SoundClass, float& OutVolume, float& OutPitch) const;
    void ValidateClassValues() const;
    bool MixesMatchSnapshot() const;
    void TakeMixSnapshot() const;

    static constexpr int32 MaxKeptChain = 8;
    static constexpr int32 MaxKeptClasses = 32;
    struct FKeptClassLevel
    {
        const USoundClass* Class = nullptr;
        float Volume = 1.f;
        float Pitch = 1.f;
    };
    struct FKeptClassValues
    {
        FKeptClassLevel Chain[MaxKeptChain];
        int32 ChainLength = 0;
        float Volume = 1.f;
        float Pitch = 1.f;
        // The chain from SoundClass is as it was when these were worked out.
        bool Matches(const USoundClass* SoundClass) const;
    };
    struct FKeptAdjuster
    {
        const USoundClass* SoundClass = nullptr;
        float Volume = 1.f;
        float Pitch = 1.f;
        bool bApplyToChildren = false;
    };
    struct FKeptMix
    {
        const USoundMix* Mix = nullptr;
        int32 First = 0;
        int32 Num = 0;
    };

    TArray<ZE::FAudioVoice> ActiveVoices;
    TArray<ZE::FAudioVoice> EndedVoices;
    TArray<ZE::FSoundStartRecord> StartHistory;
    TArray<TWeakObjectPtr<UAudioComponent>> PendingFinished;
    // The update's copy of PendingFinished, kept for its capacity.
    TArray<TWeakObjectPtr<UAudioComponent>> FinishingNow;
    TArray<TWeakObjectPtr<UAudioComponent>> PersistentComponents;
    TWeakObjectPtr<USoundMix> BaseSoundMix;
    TArray<ZE::FPushedSoundMix> PushedMixes;
    TArray<ZE::FSoundMixClassOverride> ClassOverrides;
    ZE::FAudioListener Listener;
    // Bumped by every change to the base mix, the pushed mixes and the class overrides.
    uint64 MixGeneration = 1;
    mutable uint64 KeptGeneration = 0;
    mutable uint64 KeptLivenessEpoch = 0;
    // The mixes in force, in order, and their adjusters.
    mutable TArray<FKeptMix> KeptMixes;
    mutable TArray<FKeptAdjuster> KeptAdjusters;
    mutable TArray<FKeptClassValues> KeptClasses;
    uint64 NextVoiceId = 1;
    int32 UpdateCount = 0;
};

namespace ZE
{
// The one device; GEngine->GetMainAudioDevice() returns it too.
FAudioDevice* GetMainAudioDevice();
} // namespace ZE
