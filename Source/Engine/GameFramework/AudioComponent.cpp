/*
 * Turns component calls into requests to the main audio device, which does the playing, and
 * recycles the memory of freed components. Play and FadeIn meet in PlayInternal, while stopping,
 * fading out and the playing query go straight to the device with the component as key.
 * Activation, end of play and destruction are mapped onto those same calls, so a voice does not
 * outlive its component. Allocation runs apart from this: operator new and operator delete share
 * one mutex-guarded free list, filled a slab at a time.
 */
#include "GameFramework/AudioComponent.h"

#include "Audio/AudioDevice.h"
#include "Audio/SoundAttenuation.h"
#include "Audio/SoundBase.h"
#include "Audio/SoundClass.h"
#include "UObject/Class.h"

#include <mutex>

ZE_ENUM(EAudioFaderCurve, Linear, Logarithmic, SCurve, Sin, Count)

ZE_BEGIN_REFLECT_IN_PACKAGE(UAudioComponent, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(Sound)
ZE_PROPERTY(SoundClassOverride)
ZE_PROPERTY(AttenuationSettings)
ZE_PROPERTY(AttenuationOverrides)
ZE_PROPERTY(bOverrideAttenuation)
ZE_PROPERTY(bAllowSpatialization)
ZE_PROPERTY(bAutoDestroy)
ZE_PROPERTY(bIsUISound)
ZE_PROPERTY(bIgnoreForFlushing)
ZE_PROPERTY(bStopWhenOwnerDestroyed)
ZE_PROPERTY(bEnableLowPassFilter)
ZE_PROPERTY(LowPassFilterFrequency)
ZE_PROPERTY(VolumeMultiplier)
ZE_PROPERTY(PitchMultiplier)
ZE_END_REFLECT()

UAudioComponent::UAudioComponent() = default;

namespace
{
// Blocks are carved a slab at a time, so even a fight that plays more sounds at once than ever
// before rarely reaches the heap.
constexpr int32 BlocksPerSlab = 64;

// An intrusive free list: a free block's first bytes hold the pointer to the next free block, so
// the list needs no memory of its own. Count must change with every push and pop, and all three
// fields are touched only with Mutex held.
struct FAudioComponentStorage
{
    std::mutex Mutex;
    void* FreeList = nullptr;
    int32 Count = 0;

    // The caller must already hold Mutex. This overwrites the start of Block, so no live object
    // may remain in it.
    void Push(void* Block)
    {
        *static_cast<void**>(Block) = FreeList;
        FreeList = Block;
        ++Count;
    }
};

FAudioComponentStorage& Storage()
{
    // Never destroyed: components freed at exit still come back here.
    static FAudioComponentStorage* const Instance = new FAudioComponentStorage();
    return *Instance;
}
} // namespace

void* UAudioComponent::operator new(size_t Size)
{
    // Blocks sit at multiples of the class size inside memory from plain operator new, so a
    // stricter alignment on the class would not be honoured there.
    static_assert(alignof(UAudioComponent) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "slab blocks are only default-aligned");
    // Subclasses are another size: only whole audio components are pooled.
    if (Size != sizeof(UAudioComponent))
    {
        return ::operator new(Size);
    }
    // The lock covers both the refill and the pop, so two threads finding the list empty cannot
    // each add a slab or take the same block.
    FAudioComponentStorage& Pool = Storage();
    std::lock_guard<std::mutex> Lock(Pool.Mutex);
    if (!Pool.FreeList)
    {
        char* Slab = static_cast<char*>(::operator new(Size* BlocksPerSlab));
        // Pushed from last to first so that blocks are handed out in rising address order. After a
        // refill of 64, block 0 is the head, and the pop below leaves Count at 63.
        for (int32 Block = BlocksPerSlab - 1; Block >= 0; --Block)
        {
            Pool.Push(Slab + Size * size_t(Block));
        }
    }
    void* Block = Pool.FreeList;
    // The link must be read before the block is returned, since the constructor will overwrite it.
    Pool.FreeList = *static_cast<void**>(Block);
    --Pool.Count;
    return Block;
}

void UAudioComponent::operator delete(void* Memory, size_t Size)
{
    if (!Memory)
    {
        return;
    }
    // Has to mirror the size test in operator new: a subclass block came from the heap on its own
    // and must go back there, not into a list of blocks of another size.
    if (Size != sizeof(UAudioComponent))
    {
        ::operator delete(Memory);
        return;
    }
    // Slab blocks never go back to the heap one by one; the pool is as large as the most
    // components alive at once.
    FAudioComponentStorage& Pool = Storage();
    std::lock_guard<std::mutex> Lock(Pool.Mutex);
    Pool.Push(Memory);
}

int32 UAudioComponent::ZE_GetPooledStorageCount()
{
    FAudioComponentStorage& Pool = Storage();
    std::lock_guard<std::mutex> Lock(Pool.Mutex);
    return Pool.Count;
}

void UAudioComponent::SetSound(USoundBase* NewSound)
{
    // Asked before the swap because the answer decides whether the new sound starts: on an idle
    // component only the pointer changes, and a null sound on a playing one ends the voice.
    const bool bWasPlaying = IsPlaying();
    Sound = NewSound;
    if (!bWasPlaying)
    {
        return;
    }
    if (Sound)
    {
        Play();
    }
    else
    {
        ZE::GetMainAudioDevice()->ZE_StopComponentSilently(*this);
    }
}

void UAudioComponent::Play(float StartTime)
{
    // A plain play is a fade-in of zero length to full level, so both entry points share the
    // template check in PlayInternal.
    PlayInternal(StartTime, 0.f, 1.f, EAudioFaderCurve::Linear);
}

void UAudioComponent::FadeIn(float FadeInDuration, float FadeVolumeLevel, float StartTime, const EAudioFaderCurve FadeCurve)
{
    PlayInternal(StartTime, FadeInDuration, FadeVolumeLevel, FadeCurve);
}

void UAudioComponent::PlayInternal(float StartTime, float FadeInDuration, float FadeVolumeLevel, EAudioFaderCurve FadeCurve)
{
    // Class defaults and other templates hold settings only and must not start a voice.
    if (IsTemplate())
    {
        return;
    }
    ZE::GetMainAudioDevice()->ZE_PlayComponent(*this, StartTime, FadeInDuration, FadeVolumeLevel, FadeCurve);
}

void UAudioComponent::Stop()
{
    ZE::GetMainAudioDevice()->ZE_StopComponent(*this);
}

void UAudioComponent::FadeOut(float FadeOutDuration, float FadeVolumeLevel, const EAudioFaderCurve FadeCurve)
{
    ZE::GetMainAudioDevice()->ZE_FadeOutComponent(*this, FadeOutDuration, FadeVolumeLevel, FadeCurve);
}

bool UAudioComponent::IsPlaying() const
{
    return ZE::GetMainAudioDevice()->ZE_IsComponentPlaying(*this);
}

const FSoundAttenuationSettings* UAudioComponent::GetAttenuationSettingsToApply() const
{
    if (bOverrideAttenuation)
    {
        return &AttenuationOverrides;
    }
    if (AttenuationSettings)
    {
        return &AttenuationSettings->Attenuation;
    }
    // The last resort is the sound's own settings, so with no override, no asset and no sound the
    // result is null and callers must check it.
    return Sound ? Sound->GetAttenuationSettingsToApply() : nullptr;
}

void UAudioComponent::Activate(bool bReset)
{
    // Activating a component that is already playing leaves its voice running; only bReset
    // restarts it from the beginning.
    if (bReset || !IsPlaying())
    {
        Play();
    }
    Super::Activate(bReset);
}

void UAudioComponent::Deactivate()
{
    Stop();
    Super::Deactivate();
}

void UAudioComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    Super::EndPlay(EndPlayReason);
    // Leaving the level or the game: the world's sounds go quietly.
    if (EndPlayReason == EEndPlayReason::LevelTransition || EndPlayReason == EEndPlayReason::Quit)
    {
        if (!bIgnoreForFlushing)
        {
            ZE::GetMainAudioDevice()->ZE_StopComponentSilently(*this);
        }
    }
    else if (bStopWhenOwnerDestroyed)
    {
        // With bStopWhenOwnerDestroyed off, the voice continues past the end of play, until it
        // finishes or the component itself is destroyed.
        Stop();
    }
}

void UAudioComponent::OnComponentDestroyed(bool bDestroyingHierarchy)
{
    Super::OnComponentDestroyed(bDestroyingHierarchy);
    // Catches a voice that EndPlay left running, whatever the flags say, because the device would
    // otherwise go on playing for a destroyed component.
    ZE::GetMainAudioDevice()->ZE_StopComponentSilently(*this);
}

void UAudioComponent::BeginDestroy()
{
    // Also covers components that are collected without DestroyComponent having run. Templates are
    // skipped, as PlayInternal never starts a voice for them.
    if (!IsTemplate())
    {
        ZE::GetMainAudioDevice()->ZE_StopComponentSilently(*this);
    }
    Super::BeginDestroy();
}
