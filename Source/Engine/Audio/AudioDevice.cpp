/*
 * Tracks playing sounds as voices and moves their position, fade, pitch and volume forward once
 * per frame, driven by engine loop hooks. A play call fills in a voice, StartVoice numbers and
 * records it, ZE_Update refreshes it from its component or its stored play settings, and EndVoice
 * moves it to a bounded history. Components that finish are queued, and their delegates run only
 * after the voice loop. Class volume and pitch come from the class chain and the mixes in force,
 * and are kept until a mix change, an object's death or an edited value makes them stale.
 */
#include "Audio/AudioDevice.h"

#include "Audio/SoundBase.h"
#include "Audio/SoundClass.h"
#include "Audio/SoundMix.h"
#include "Core/MathUtility.h"
#include "Core/PlatformTime.h"
#include "GameFramework/Engine.h"
#include "GameFramework/EngineLoop.h"
#include "GameFramework/GameInstance.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/World.h"
#include "UObject/GarbageCollection.h"

#include <cmath>

using namespace ZE;

namespace
{
constexpr int32 MaxEndedVoices = 1024;
constexpr int32 MaxStartRecords = 4096;
// Room for the most voices a busy fight keeps alive at once, so starting one never grows the list.
constexpr int32 ReservedActiveVoices = 256;
constexpr float MinPitch = 0.125f;
constexpr float MaxPitch = 4.f;

// Drops the oldest entries in chunks so a long run does not shift the array every time.
template <class T> void TrimOldest(TArray<T>& Records, int32 Max)
{
    // With Max 1024 nothing is dropped until there are 1153 entries; then the oldest 129 go at
    // once and 1024 remain.
    if (Records.Num() > Max + Max / 8)
    {
        Records.RemoveAt(0, Records.Num() - Max);
    }
}

// Folds a position into one pass of a loop: 7.5 in a pass of 3 gives 1.5. A pass of zero or less
// gives 0, which also keeps fmod from returning NaN.
float WrapPosition(float Position, float Pass)
{
    if (Pass <= 0.f)
    {
        return 0.f;
    }
    const float Wrapped = std::fmod(Position, Pass);
    // fmod keeps the sign of its first argument, so -1 in a pass of 3 comes back as -1 and is
    // moved up to 2.
    return Wrapped < 0.f ? Wrapped + Pass : Wrapped;
}

// The base mix, then each pushed mix still alive and not the base, in push order.
template <class F> void ForEachMixInForce(const TWeakObjectPtr<USoundMix>& BaseMix, const TArray<FPushedSoundMix>& Pushed, F&& Visit)
{
    const USoundMix* Base = BaseMix.Get();
    if (Base)
    {
        Visit(Base);
    }
    for (const FPushedSoundMix& Entry : Pushed)
    {
        const USoundMix* Mix = Entry.Mix.Get();
        // Skipping the base here keeps its adjusters from being multiplied in twice when it has
        // also been pushed.
        if (Mix && Mix != Base && Entry.Count > 0)
        {
            Visit(Mix);
        }
    }
}

// Registers the device with the engine loop during static initialization. The lambdas look the
// device up when they run, so registering them does not create it.
struct FAudioLoopHooks
{
    FAudioLoopHooks()
    {
        FEngineLoopHooks::AddFrameHook(EFrameStep::AudioAndForceFeedback,
                                       [](float DeltaSeconds) { GetMainAudioDevice()->ZE_Update(DeltaSeconds); });
        FEngineLoopHooks::AddLevelTransitionHook([](UWorld& OldWorld) { GetMainAudioDevice()->ZE_StopWorldVoices(&OldWorld); });
        FEngineLoopHooks::AddStartupHook([]() { GetMainAudioDevice()->ZE_Reset(); });
        FEngineLoopHooks::AddShutdownHook([]() { GetMainAudioDevice()->ZE_Reset(); });
    }
};
const FAudioLoopHooks GAudioLoopHooks;
} // namespace

FAudioDevice* ZE::GetMainAudioDevice()
{
    // Never destroyed: components freed at exit still reach it.
    static FAudioDevice* const Device = new FAudioDevice();
    return Device;
}

// ---- Mixes ----

void FAudioDevice::SetBaseSoundMix(USoundMix* NewMix)
{
    // Each change to the mixes or overrides raises the generation, which makes ValidateClassValues
    // drop the kept class values. MixesMatchSnapshot looks only at mixes it already knows, so it
    // would miss a newly added one.
    ++MixGeneration;
    BaseSoundMix = NewMix;
}

// Pushes are counted: a mix pushed twice needs two pops to leave, but its adjusters still apply
// once. A repeated push keeps the mix's first place in the order.
void FAudioDevice::PushSoundMixModifier(USoundMix* SoundMix, bool /*bIsPassive*/)
{
    ++MixGeneration;
    if (!SoundMix)
    {
        return;
    }
    for (FPushedSoundMix& Pushed : PushedMixes)
    {
        if (Pushed.Mix.Get() == SoundMix)
        {
            ++Pushed.Count;
            return;
        }
    }
    PushedMixes.Add(FPushedSoundMix{SoundMix, 1});
}

void FAudioDevice::PopSoundMixModifier(USoundMix* SoundMix, bool /*bIsPassive*/)
{
    ++MixGeneration;
    const int32 Index = PushedMixes.IndexOfByPredicate([SoundMix](const FPushedSoundMix& Pushed) { return Pushed.Mix.Get() == SoundMix; });
    // SoundMix is tested before the count is touched because a null argument also matches an entry
    // whose mix has died.
    if (SoundMix && Index != INDEX_NONE && --PushedMixes[Index].Count <= 0)
    {
        PushedMixes.RemoveAt(Index);
    }
}

void FAudioDevice::ClearSoundMixModifiers()
{
    ++MixGeneration;
    PushedMixes.Reset();
}

// Holds one override per pair of mix and class, so a second call for the same pair replaces the
// values. The override counts only while its mix is in force, and it may name a class the mix has
// no adjuster for.
void FAudioDevice::SetSoundMixClassOverride(USoundMix* InSoundMix, USoundClass* InSoundClass, float Volume, float Pitch, float FadeInTime,
                                            bool bApplyToChildren)
{
    if (!InSoundMix || !InSoundClass)
    {
        return;
    }
    ++MixGeneration;
    FSoundMixClassOverride* Override = ClassOverrides.FindByPredicate(
        [&](const FSoundMixClassOverride& O) { return O.Mix.Get() == InSoundMix && O.SoundClass.Get() == InSoundClass; });
    if (!Override)
    {
        Override = &ClassOverrides.AddDefaulted_GetRef();
        Override->Mix = InSoundMix;
        Override->SoundClass = InSoundClass;
    }
    Override->Volume = Volume;
    Override->Pitch = Pitch;
    Override->FadeInTime = FadeInTime;
    Override->bApplyToChildren = bApplyToChildren;
}

void FAudioDevice::ClearSoundMixClassOverride(USoundMix* InSoundMix, USoundClass* InSoundClass, float /*FadeOutTime*/)
{
    ++MixGeneration;
    ClassOverrides.RemoveAll([&](const FSoundMixClassOverride& O)
                             { return O.Mix.Get() == InSoundMix && O.SoundClass.Get() == InSoundClass; });
}

// Multiplies the volumes and pitches from the class up to its root, then those of the mixes in
// force. A class at 0.5 under a parent at 0.8 gives 0.4; an adjuster of 0.5 on the parent that
// applies to children brings it to 0.2.
void FAudioDevice::ComputeClassValues(const USoundClass* SoundClass, float& OutVolume, float& OutPitch) const
{
    OutVolume = 1.f;
    OutPitch = 1.f;
    int32 Depth = 0;
    // The depth limit ends the walk if the parent links form a loop.
    for (const USoundClass* Class = SoundClass; Class && Depth < 64; Class = Class->ParentClass, ++Depth)
    {
        OutVolume *= Class->Properties.Volume;
        OutPitch *= Class->Properties.Pitch;
    }

    auto Apply = [&](const USoundClass* Target, float Volume, float Pitch, bool bApplyToChildren)
    {
        // SoundClass is dereferenced here and must not be null; ClassValues returns before calling
        // when it is.
        if (Target && (SoundClass == Target || (bApplyToChildren && SoundClass->ZE_IsSelfOrChildOf(Target))))
        {
            OutVolume *= Volume;
            OutPitch *= Pitch;
        }
    };
    auto ApplyMix = [&](const USoundMix* Mix)
    {
        for (const FSoundClassAdjuster& Adjuster : Mix->SoundClassEffects)
        {
            // An override takes the place of the mix's own adjuster for that class instead of
            // multiplying with it: an adjuster of 0.5 overridden with 0.2 gives 0.2, not 0.1.
            const bool bOverridden = ClassOverrides.ContainsByPredicate(
                [&](const FSoundMixClassOverride& O) { return O.Mix.Get() == Mix && O.SoundClass.Get() == Adjuster.SoundClassObject; });
            if (!bOverridden)
            {
                Apply(Adjuster.SoundClassObject, Adjuster.VolumeAdjuster, Adjuster.PitchAdjuster, Adjuster.bApplyToChildren);
            }
        }
        for (const FSoundMixClassOverride& Override : ClassOverrides)
        {
            if (Override.Mix.Get() == Mix)
            {
                Apply(Override.SoundClass.Get(), Override.Volume, Override.Pitch, Override.bApplyToChildren);
            }
        }
    };

    ForEachMixInForce(BaseSoundMix, PushedMixes, ApplyMix);
}

// Checks that the chain still has the same classes with the same values, so an edit to a parent is
// noticed as well as one to the class itself.
bool FAudioDevice::FKeptClassValues::Matches(const USoundClass* SoundClass) const
{
    const USoundClass* Class = SoundClass;
    for (int32 Level = 0; Level < ChainLength; ++Level, Class = Class->ParentClass)
    {
        const FKeptClassLevel& Kept = Chain[Level];
        // The pointer is compared first: if the chain has become shorter, Class is null here,
        // differs from the kept class and is not dereferenced.
        if (Class != Kept.Class || Class->Properties.Volume != Kept.Volume || Class->Properties.Pitch != Kept.Pitch)
        {
            return false;
        }
    }
    // A chain that now goes on past the kept root has gained a parent, so the kept product no
    // longer holds.
    return Class == nullptr;
}

// The mixes in force as ComputeClassValues finds them, each with its adjusters in order.
void FAudioDevice::TakeMixSnapshot() const
{
    KeptMixes.Reset();
    KeptAdjusters.Reset();
    auto Keep = [this](const USoundMix* Mix)
    {
        // The adjusters of all mixes share one flat array, and each mix keeps its first index and
        // its count. Mixes with 2 and 3 adjusters start at 0 and 2. The mix must be added before
        // its adjusters, since First is the array's length at that moment.
        KeptMixes.Add(FKeptMix{Mix, KeptAdjusters.Num(), Mix->SoundClassEffects.Num()});
        for (const FSoundClassAdjuster& Adjuster : Mix->SoundClassEffects)
        {
            KeptAdjusters.Add(
                FKeptAdjuster{Adjuster.SoundClassObject.Get(), Adjuster.VolumeAdjuster, Adjuster.PitchAdjuster, Adjuster.bApplyToChildren});
        }
    };
    ForEachMixInForce(BaseSoundMix, PushedMixes, Keep);
}

// With the generation and the liveness epoch unchanged the same mixes are in force and alive, so
// only their adjusters can have been edited.
bool FAudioDevice::MixesMatchSnapshot() const
{
    for (const FKeptMix& Kept : KeptMixes)
    {
        const TArray<FSoundClassAdjuster>& Adjusters = Kept.Mix->SoundClassEffects;
        if (Adjusters.Num() != Kept.Num)
        {
            return false;
        }
        for (int32 Index = 0; Index < Kept.Num; ++Index)
        {
            const FSoundClassAdjuster& Adjuster = Adjusters[Index];
            const FKeptAdjuster& Was = KeptAdjusters[Kept.First + Index];
            if (Was.SoundClass != Adjuster.SoundClassObject.Get() || Was.Volume != Adjuster.VolumeAdjuster ||
                Was.Pitch != Adjuster.PitchAdjuster || Was.bApplyToChildren != Adjuster.bApplyToChildren)
            {
                return false;
            }
        }
    }
    return true;
}

// Must run before KeptClasses is searched. If anything about the mixes has changed, it empties the
// whole list, as a mix can affect a class at any level of a chain. Edits to the classes themselves
// are left to FKeptClassValues::Matches.
void FAudioDevice::ValidateClassValues() const
{
    // Only the lives of mixes and classes matter here, not of the components that come and go.
    static const bool bWatching = []
    {
        WatchObjectLiveness(USoundMix::StaticClass());
        WatchObjectLiveness(USoundClass::StaticClass());
        return true;
    }();
    (void)bWatching;
    const uint64 Epoch = GetObjectLivenessEpoch();
    // The order of the tests matters: MixesMatchSnapshot follows the kept mix pointers, which are
    // good only if the liveness epoch shows that no mix has died.
    if (KeptGeneration == MixGeneration && KeptLivenessEpoch == Epoch && MixesMatchSnapshot())
    {
        return;
    }
    KeptClasses.Reset();
    KeptClasses.Reserve(MaxKeptClasses);
    TakeMixSnapshot();
    KeptGeneration = MixGeneration;
    KeptLivenessEpoch = Epoch;
}

// Returns the kept product when the class's chain is unchanged, otherwise works it out and keeps
// it. A null class gives 1 for both values, untouched by any mix.
void FAudioDevice::ClassValues(const USoundClass* SoundClass, float& OutVolume, float& OutPitch) const
{
    OutVolume = 1.f;
    OutPitch = 1.f;
    if (!SoundClass)
    {
        return;
    }
    ValidateClassValues();
    FKeptClassValues* Slot = nullptr;
    for (FKeptClassValues& Kept : KeptClasses)
    {
        if (Kept.ChainLength > 0 && Kept.Chain[0].Class == SoundClass)
        {
            if (Kept.Matches(SoundClass))
            {
                OutVolume = Kept.Volume;
                OutPitch = Kept.Pitch;
                return;
            }
            // The class is known but its chain was edited; its slot is written over below, so a
            // class does not take up two.
            Slot = &Kept;
            break;
        }
    }
    ComputeClassValues(SoundClass, OutVolume, OutPitch);

    FKeptClassValues Fresh;
    for (const USoundClass* Class = SoundClass; Class; Class = Class->ParentClass)
    {
        // Too deep (or a loop): worked out every time.
        if (Fresh.ChainLength == MaxKeptChain)
        {
            // The outputs already hold the computed values, so leaving here only skips keeping
            // them.
            return;
        }
        Fresh.Chain[Fresh.ChainLength++] = FKeptClassLevel{Class, Class->Properties.Volume, Class->Properties.Pitch};
    }
    Fresh.Volume = OutVolume;
    Fresh.Pitch = OutPitch;
    // Nothing is evicted when the list is full: a class that finds no room is computed on each
    // call until the list is next emptied.
    if (Slot)
    {
        *Slot = Fresh;
    }
    else if (KeptClasses.Num() < MaxKeptClasses)
    {
        KeptClasses.Add(Fresh);
    }
}

float FAudioDevice::ZE_GetClassVolume(const USoundClass* SoundClass) const
{
    float Volume = 1.f;
    float Pitch = 1.f;
    ClassValues(SoundClass, Volume, Pitch);
    return Volume;
}

float FAudioDevice::ZE_GetClassPitch(const USoundClass* SoundClass) const
{
    float Volume = 1.f;
    float Pitch = 1.f;
    ClassValues(SoundClass, Volume, Pitch);
    return Pitch;
}

// ---- Voices ----

FAudioVoice* FAudioDevice::FindActive(uint64 VoiceId)
{
    // Id 0 stands for no voice and is not searched for.
    return VoiceId == 0 ? nullptr : ActiveVoices.FindByPredicate([VoiceId](const FAudioVoice& Voice) { return Voice.Id == VoiceId; });
}

// Looks among the active voices, then through the ended ones from the newest back. The pointer
// leads into those arrays, so use it before another voice starts or ends. A voice already trimmed
// from the history gives null.
const FAudioVoice* FAudioDevice::ZE_FindVoice(uint64 VoiceId) const
{
    if (VoiceId == 0)
    {
        return nullptr;
    }
    if (const FAudioVoice* Active = ActiveVoices.FindByPredicate([VoiceId](const FAudioVoice& Voice) { return Voice.Id == VoiceId; }))
    {
        return Active;
    }
    for (int32 Index = EndedVoices.Num() - 1; Index >= 0; --Index)
    {
        if (EndedVoices[Index].Id == VoiceId)
        {
            return &EndedVoices[Index];
        }
    }
    return nullptr;
}

const FAudioVoice* FAudioDevice::ZE_FindVoice(const UAudioComponent* Component) const
{
    return Component ? ZE_FindVoice(Component->VoiceId) : nullptr;
}

// Paused voices count as playing, since they stay in the active list; ended ones do not, though
// ZE_FindVoice still finds them.
bool FAudioDevice::ZE_IsComponentPlaying(const UAudioComponent& Component) const
{
    const uint64 VoiceId = Component.VoiceId;
    return VoiceId != 0 && ActiveVoices.ContainsByPredicate([VoiceId](const FAudioVoice& Voice) { return Voice.Id == VoiceId; });
}

void FAudioDevice::ReserveRecords()
{
    // Sized for the longest the list gets: entries are added before TrimOldest runs, so the one
    // that sets off the trim needs room too, which makes 4096 + 512 + 1 = 4609.
    StartHistory.Reserve(MaxStartRecords + MaxStartRecords / 8 + 1);
    EndedVoices.Reserve(MaxEndedVoices + MaxEndedVoices / 8 + 1);
    ActiveVoices.Reserve(ReservedActiveVoices);
}

FAudioVoice& FAudioDevice::AddVoice()
{
    ReserveRecords();
    // The reference holds only until the active list next changes, so a caller must end any older
    // voice before asking for this one.
    return ActiveVoices.AddDefaulted_GetRef();
}

// Expects the caller to have set the sound, world, start position and fade. Issues the id, works
// out the first volume and pitch without waiting for an update, and logs the start.
void FAudioDevice::StartVoice(FAudioVoice& NewVoice)
{
    NewVoice.Id = NextVoiceId++;
    NewVoice.StartTime = FPlatformTime::Seconds();
    NewVoice.StartFrame = GFrameCounter;
    NewVoice.Position = NewVoice.StartPosition;
    UpdateListener();
    // Needs the current listener for attenuation, and must come before the record is filled: it is
    // what gives a component's voice its class, location and volume multiplier.
    RefreshVoice(NewVoice);
    NewVoice.State = IsVoicePaused(NewVoice) ? EAudioVoiceState::Paused : EAudioVoiceState::Playing;

    FSoundStartRecord& Record = StartHistory.AddDefaulted_GetRef();
    Record.VoiceId = NewVoice.Id;
    Record.Sound = NewVoice.Sound;
    Record.SoundPath = NewVoice.SoundPath;
    Record.SoundClass = NewVoice.SoundClass;
    Record.Component = NewVoice.Component;
    Record.bUISound = NewVoice.bUISound;
    Record.b3D = NewVoice.b3D;
    Record.bPersistent = NewVoice.bPersistent;
    Record.Location = NewVoice.Location;
    Record.Time = NewVoice.StartTime;
    Record.Frame = NewVoice.StartFrame;
    Record.StartPosition = NewVoice.StartPosition;
    Record.FadeInDuration = NewVoice.Fade == EAudioVoiceFade::In ? NewVoice.FadeDuration : 0.f;
    Record.VolumeMultiplier = NewVoice.VolumeMultiplier;
    const UAudioComponent* Component = NewVoice.Component.Get();
    // This is the pitch that was asked for, without the class pitch or the clamp that Voice.Pitch
    // includes.
    Record.PitchMultiplier = Component ? Component->PitchMultiplier : NewVoice.PlayPitchMultiplier;
    TrimOldest(StartHistory, MaxStartRecords);
}

// Moves the voice to the history. Later voices shift down by one, so a loop must look at the same
// index again, and references into ActiveVoices are no longer good. With bNotify the component is
// only queued; its delegates run in ZE_Update.
void FAudioDevice::EndVoice(int32 ActiveIndex, EAudioVoiceState EndState, bool bNotify)
{
    FAudioVoice Ended = MoveTemp(ActiveVoices[ActiveIndex]);
    ActiveVoices.RemoveAt(ActiveIndex);
    Ended.State = EndState;
    Ended.Fade = EAudioVoiceFade::None;
    Ended.StopTime = FPlatformTime::Seconds();
    Ended.StopFrame = GFrameCounter;
    if (bNotify && Ended.Component.IsValid())
    {
        // AddUnique gives a component that ends several times between updates a single
        // notification.
        PendingFinished.AddUnique(Ended.Component);
    }
    EndedVoices.Add(MoveTemp(Ended));
    TrimOldest(EndedVoices, MaxEndedVoices);
}

// Starts the component's sound and returns the voice id, or 0 when there is no sound or the
// component is going away.
uint64 FAudioDevice::ZE_PlayComponent(UAudioComponent& Component, float StartTime, float FadeInDuration, float FadeVolumeLevel,
                                      EAudioFaderCurve FadeCurve)
{
    USoundBase* Sound = Component.Sound;
    if (!Sound || !IsValid(&Component) || Component.IsBeingDestroyed())
    {
        return 0;
    }
    // A replaced voice is a restart, not an end: no finished delegates for it.
    if (const uint64 OldId = Component.VoiceId; OldId != 0)
    {
        const int32 OldIndex = ActiveVoices.IndexOfByPredicate([OldId](const FAudioVoice& Voice) { return Voice.Id == OldId; });
        if (OldIndex != INDEX_NONE)
        {
            EndVoice(OldIndex, EAudioVoiceState::Stopped, false);
        }
    }

    FAudioVoice& Voice = AddVoice();
    Voice.Component = &Component;
    Voice.Sound = Sound;
    Voice.SoundPath = Sound->ZE_GetKeptPathName();
    Voice.World = Component.GetWorld();
    // Persistent voices are passed over by ZE_StopWorldVoices and so play on through a level
    // change.
    Voice.bPersistent = Component.GetWorld() == nullptr || Component.bIgnoreForFlushing;
    Voice.StartPosition = FMath::Max(StartTime, 0.f);
    // A start of 7 seconds in a loop of 3 begins at 1. A sound that does not loop is not wrapped,
    // so a start past its end finishes in the first update that is not paused.
    if (Sound->IsLooping())
    {
        Voice.StartPosition = WrapPosition(Voice.StartPosition, Sound->ZE_GetPassDuration());
    }
    if (FadeInDuration > 0.f)
    {
        Voice.Fade = EAudioVoiceFade::In;
        Voice.FadeCurve = FadeCurve;
        Voice.FadeFrom = 0.f;
        Voice.FadeTo = FadeVolumeLevel;
        Voice.FadeDuration = FadeInDuration;
        Voice.FadeVolume = 0.f;
    }
    else
    {
        Voice.FadeVolume = FadeVolumeLevel;
    }
    StartVoice(Voice);
    // The id exists only once StartVoice has run, so the component cannot take it earlier.
    Component.VoiceId = Voice.Id;
    return Voice.Id;
}

// Plays without a component: what RefreshVoice would read from one is stored in the voice instead,
// and no finished delegates run at the end.
uint64 FAudioDevice::ZE_PlayFireAndForget(UWorld* World, USoundBase* Sound, const FFireAndForgetPlay& Play)
{
    if (!Sound)
    {
        return 0;
    }
    FAudioVoice& Voice = AddVoice();
    Voice.Sound = Sound;
    Voice.SoundPath = Sound->ZE_GetKeptPathName();
    Voice.SoundClass = Sound->GetSoundClass();
    // With a null world the voice is neither stopped by ZE_StopWorldVoices nor ended by the check
    // for a lost world in ZE_Update.
    Voice.World = World;
    Voice.bUISound = Play.bUISound;
    Voice.Location = Play.Location;
    Voice.PlayVolumeMultiplier = Play.VolumeMultiplier;
    Voice.PlayPitchMultiplier = Play.PitchMultiplier;
    Voice.bPlayAllowSpatialization = Play.bAllowSpatialization;
    const FSoundAttenuationSettings* Attenuation = Play.Attenuation ? Play.Attenuation : Sound->GetAttenuationSettingsToApply();
    if (Attenuation)
    {
        Voice.bPlayHasAttenuation = true;
        // The settings are copied into the voice, so the caller's need not outlive this call.
        Voice.PlayAttenuation = *Attenuation;
    }
    Voice.StartPosition = FMath::Max(Play.StartTime, 0.f);
    if (Sound->IsLooping())
    {
        Voice.StartPosition = WrapPosition(Voice.StartPosition, Sound->ZE_GetPassDuration());
    }
    StartVoice(Voice);
    return Voice.Id;
}

// Ends the voice now, but the finished delegates wait for the next ZE_Update and are dropped if
// the component is playing again by then.
void FAudioDevice::ZE_StopComponent(UAudioComponent& Component)
{
    const uint64 VoiceId = Component.VoiceId;
    const int32 Index = ActiveVoices.IndexOfByPredicate([VoiceId](const FAudioVoice& Voice) { return Voice.Id == VoiceId; });
    if (VoiceId != 0 && Index != INDEX_NONE)
    {
        EndVoice(Index, EAudioVoiceState::Stopped, true);
    }
}

void FAudioDevice::ZE_StopComponentSilently(UAudioComponent& Component)
{
    const uint64 VoiceId = Component.VoiceId;
    const int32 Index = ActiveVoices.IndexOfByPredicate([VoiceId](const FAudioVoice& Voice) { return Voice.Id == VoiceId; });
    if (VoiceId != 0 && Index != INDEX_NONE)
    {
        EndVoice(Index, EAudioVoiceState::Stopped, false);
    }
    const UAudioComponent* Target = &Component;
    // An earlier stop may have queued the component already; removing it keeps that stop silent as
    // well.
    PendingFinished.RemoveAll([Target](const TWeakObjectPtr<UAudioComponent>& Pending) { return Pending.Get() == Target; });
}

// Starts from the present fade volume, so cutting into a fade-in makes no jump: from 0.4 down to 0
// over 2 seconds, it is at 0.2 after one. The voice ends when the time is up, even if the target
// level is above 0.
void FAudioDevice::ZE_FadeOutComponent(UAudioComponent& Component, float FadeOutDuration, float FadeVolumeLevel, EAudioFaderCurve FadeCurve)
{
    FAudioVoice* Voice = FindActive(Component.VoiceId);
    if (!Voice)
    {
        return;
    }
    if (FadeOutDuration <= 0.f)
    {
        ZE_StopComponent(Component);
        return;
    }
    Voice->Fade = EAudioVoiceFade::Out;
    Voice->FadeCurve = FadeCurve;
    Voice->FadeFrom = Voice->FadeVolume;
    Voice->FadeTo = FadeVolumeLevel;
    Voice->FadeDuration = FadeOutDuration;
    Voice->FadeElapsed = 0.f;
}

// ---- Update ----

void FAudioDevice::UpdateListener()
{
    // Resetting first means that each early return below leaves a default listener and not the
    // last one found.
    Listener = FAudioListener();
    UWorld* World = GEngine ? GEngine->ZE_GetGameWorld() : nullptr;
    if (!IsValid(World))
    {
        return;
    }
    UGameInstance* GameInstance = World->GetGameInstance();
    APlayerController* Player = GameInstance ? GameInstance->GetFirstLocalPlayerController(World) : nullptr;
    if (!Player)
    {
        Player = World->GetFirstPlayerController();
    }
    if (!IsValid(Player))
    {
        return;
    }
    const FAudioListenerOverride& Override = Player->ZE_GetAudioListenerOverride();
    if (Override.bOverride)
    {
        Listener.bOverridden = true;
        if (const USceneComponent* Attached = Override.AttachedTo.Get())
        {
            // The rotation is set first because the location offset is turned by the combined
            // rotation.
            Listener.Rotation = Attached->GetComponentRotation() + Override.Rotation;
            Listener.Location = Attached->GetComponentLocation() + Listener.Rotation.RotateVector(Override.Location);
        }
        else
        {
            Listener.Location = Override.Location;
            Listener.Rotation = Override.Rotation;
        }
        return;
    }
    Player->GetPlayerViewPoint(Listener.Location, Listener.Rotation);
}

// UI sounds play on through a pause. A voice without a world follows the game world's pause state.
bool FAudioDevice::IsVoicePaused(const FAudioVoice& Voice) const
{
    if (Voice.bUISound)
    {
        return false;
    }
    const UWorld* World = Voice.World.Get();
    if (!World && GEngine)
    {
        World = GEngine->ZE_GetGameWorld();
    }
    return IsValid(World) && World->IsPaused();
}

// Takes the settings from the live component, so changes made during play are heard, or from the
// values stored at play time when there is none. Reads Listener, so UpdateListener must have run.
void FAudioDevice::RefreshVoice(FAudioVoice& Voice)
{
    const USoundBase* Sound = Voice.Sound.Get();
    const FSoundAttenuationSettings* Attenuation = nullptr;
    bool bAllowSpatialization = false;
    float PitchMultiplier = 1.f;
    if (const UAudioComponent* Component = Voice.Component.Get())
    {
        const USoundClass* Class =
            Component->SoundClassOverride ? Component->SoundClassOverride.Get() : (Sound ? Sound->GetSoundClass() : nullptr);
        Voice.SoundClass = const_cast<USoundClass*>(Class);
        Voice.bUISound = Component->bIsUISound;
        Voice.Location = Component->GetComponentLocation();
        Voice.VolumeMultiplier = Component->VolumeMultiplier;
        PitchMultiplier = Component->PitchMultiplier;
        Voice.bLowPassFilterEnabled = Component->bEnableLowPassFilter;
        Voice.LowPassFilterFrequency = Component->LowPassFilterFrequency;
        Attenuation = Component->GetAttenuationSettingsToApply();
        bAllowSpatialization = Component->bAllowSpatialization;
    }
    else
    {
        Voice.VolumeMultiplier = Voice.PlayVolumeMultiplier;
        PitchMultiplier = Voice.PlayPitchMultiplier;
        Attenuation = Voice.bPlayHasAttenuation ? &Voice.PlayAttenuation : nullptr;
        bAllowSpatialization = Voice.bPlayAllowSpatialization;
    }

    Voice.b3D = bAllowSpatialization && Attenuation != nullptr;
    // Set back to 1 each time, so a voice that stops being 3D does not keep its old distance loss.
    Voice.Attenuation = 1.f;
    if (Voice.b3D && Attenuation->bAttenuate)
    {
        Voice.Attenuation = Attenuation->Evaluate(FTransform(Voice.Location), Listener.Location);
    }
    float ClassPitch = 1.f;
    ClassValues(Voice.SoundClass.Get(), Voice.ClassVolume, ClassPitch);
    // A multiplier of 3 with a class pitch of 2 makes 6 and is held at 4. The lower limit keeps
    // the position moving forward.
    Voice.Pitch = FMath::Clamp(PitchMultiplier * ClassPitch, MinPitch, MaxPitch);
    // The factors multiply: 0.8 at half fade with a class volume of 0.5 and no distance loss gives
    // 0.2. A negative multiplier counts as silence.
    Voice.Volume = FMath::Max(Voice.VolumeMultiplier, 0.f) * Voice.FadeVolume * Voice.ClassVolume * Voice.Attenuation;
}

void FAudioDevice::ZE_Update(float DeltaSeconds)
{
    ++UpdateCount;
    UpdateListener();
    // A negative delta counts as zero, so positions and fades do not run backwards.
    const float Step = FMath::Max(DeltaSeconds, 0.f);

    // The index moves on only when the voice stays, as EndVoice puts the next voice in the same
    // place.
    for (int32 Index = 0; Index < ActiveVoices.Num();)
    {
        FAudioVoice& Voice = ActiveVoices[Index];
        const UAudioComponent* Component = Voice.Component.Get();
        const UWorld* World = Voice.World.Get();
        // IsExplicitlyNull tells a voice that was never given a component from one whose component
        // has died; without it, fire-and-forget voices would end here at once.
        const bool bComponentGone = !Voice.Component.IsExplicitlyNull() && (!Component || Component->IsBeingDestroyed());
        const bool bWorldGone = !Voice.World.IsExplicitlyNull() && (!World || World->ZE_IsTornDown());
        if (bComponentGone || bWorldGone)
        {
            EndVoice(Index, EAudioVoiceState::Stopped, false);
            continue;
        }

        RefreshVoice(Voice);
        // A paused voice has just been refreshed, so its volume still follows changes, but its
        // fade and position stand still.
        if (IsVoicePaused(Voice))
        {
            Voice.State = EAudioVoiceState::Paused;
            ++Index;
            continue;
        }
        Voice.State = EAudioVoiceState::Playing;

        bool bFadedOut = false;
        if (Voice.Fade != EAudioVoiceFade::None)
        {
            Voice.FadeElapsed += Step;
            // A fade without a duration counts as complete, which also avoids dividing by zero.
            const float Alpha = Voice.FadeDuration > 0.f ? FMath::Clamp(Voice.FadeElapsed / Voice.FadeDuration, 0.f, 1.f) : 1.f;
            Voice.FadeVolume = FMath::Lerp(Voice.FadeFrom, Voice.FadeTo, Alpha);
            if (Alpha >= 1.f)
            {
                // Only a finished fade-out ends the voice; after a fade-in it plays on at the
                // target level.
                bFadedOut = Voice.Fade == EAudioVoiceFade::Out;
                Voice.Fade = EAudioVoiceFade::None;
            }
        }

        Voice.PlayedSeconds += Step;
        // Position runs at the voice's pitch and PlayedSeconds does not: a step of 0.5 at pitch 2
        // adds 1 to the first and 0.5 to the second.
        Voice.Position += Step * Voice.Pitch;
        const USoundBase* Sound = Voice.Sound.Get();
        // A sound that has been freed gives a pass of 0, so its voice reaches the end in this
        // update.
        const float Pass = Sound ? FMath::Max(Sound->ZE_GetPassDuration(), 0.f) : 0.f;
        bool bReachedEnd = false;
        if (Sound && Sound->IsLooping())
        {
            Voice.Position = WrapPosition(Voice.Position, Pass);
        }
        else if (Voice.Position >= Pass)
        {
            Voice.Position = Pass;
            bReachedEnd = true;
        }
        // RefreshVoice worked the volume out before the fade moved, so it is computed again with
        // the new fade volume.
        Voice.Volume = FMath::Max(Voice.VolumeMultiplier, 0.f) * Voice.FadeVolume * Voice.ClassVolume * Voice.Attenuation;

        if (bFadedOut || bReachedEnd)
        {
            EndVoice(Index, EAudioVoiceState::Finished, true);
            continue;
        }
        ++Index;
    }

    // Components stopped or ended since the last update; a handler that starts or stops sounds
    // queues them for the next one.
    Swap(FinishingNow, PendingFinished);
    PendingFinished.Reset();
    // Handlers may add to PendingFinished, so the walk is over a separate list that they do not
    // change.
    for (const TWeakObjectPtr<UAudioComponent>& Weak : FinishingNow)
    {
        UAudioComponent* Component = Weak.Get();
        // Played again before this update: a restart, not an end.
        if (!Component || Component->IsBeingDestroyed() || Component->IsPlaying())
        {
            continue;
        }
        Component->OnAudioFinished.Broadcast();
        // The handlers just run may have destroyed the component, so it is checked again before
        // each further use.
        if (IsValid(Component))
        {
            Component->OnAudioFinishedNative.Broadcast(Component);
        }
        // A handler may also have started the component again; it is then kept, and destroyed
        // after a later end.
        if (IsValid(Component) && !Component->IsBeingDestroyed() && Component->bAutoDestroy && !Component->IsPlaying())
        {
            Component->DestroyComponent();
        }
    }
    FinishingNow.Reset();
}

// Stops the voices of a world that is going away, without notifying their components.
void FAudioDevice::ZE_StopWorldVoices(const UWorld* World)
{
    if (!World)
    {
        return;
    }
    for (int32 Index = 0; Index < ActiveVoices.Num();)
    {
        const FAudioVoice& Voice = ActiveVoices[Index];
        const UAudioComponent* Component = Voice.Component.Get();
        // The flag is read from the live component too, since it may have been set after the voice
        // started.
        const bool bPersistent = Voice.bPersistent || (Component && Component->bIgnoreForFlushing);
        if (Voice.World.Get() == World && !bPersistent)
        {
            EndVoice(Index, EAudioVoiceState::Stopped, false);
            continue;
        }
        ++Index;
    }
    // Also withdraws ends queued earlier, so handlers of the old world's components do not run
    // after the change.
    PendingFinished.RemoveAll(
        [World](const TWeakObjectPtr<UAudioComponent>& Pending)
        {
            const UAudioComponent* Component = Pending.Get();
            return Component && Component->GetWorld() == World && !Component->bIgnoreForFlushing;
        });
}

// Drops the voices without passing them through EndVoice, so no delegates run. NextVoiceId is left
// as it is, so an old id still held by a component cannot match a new voice.
void FAudioDevice::ZE_Reset()
{
    ++MixGeneration;
    ActiveVoices.Reset();
    EndedVoices.Reset();
    StartHistory.Reset();
    PendingFinished.Reset();
    // The list is emptied before the components are destroyed, so nothing their destruction sets
    // off can alter the one being walked.
    TArray<TWeakObjectPtr<UAudioComponent>> Persistent = MoveTemp(PersistentComponents);
    PersistentComponents.Reset();
    for (const TWeakObjectPtr<UAudioComponent>& Weak : Persistent)
    {
        if (UAudioComponent* Component = Weak.Get())
        {
            Component->DestroyComponent();
        }
    }
    BaseSoundMix.Reset();
    PushedMixes.Reset();
    ClassOverrides.Reset();
    Listener = FAudioListener();
    UpdateCount = 0;
}

FAudioDevice* UEngine::GetMainAudioDevice() const
{
    return ZE::GetMainAudioDevice();
}
