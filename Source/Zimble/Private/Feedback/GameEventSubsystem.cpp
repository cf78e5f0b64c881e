/*
 * Plays the configured sound of a game event, tells the listeners, and watches the sounds it
 * started until they end or their time is up. Fire reaches the bus through a context object's
 * world and game instance. PlayEventSound puts what it starts into trackedSounds, where TickSounds
 * drops ended entries and passes expired ones to StopEventSound. The ticker is added in Initialize
 * and removed in Deinitialize, so the watch lasts as long as the subsystem is in use.
 */
#include "Feedback/GameEventSubsystem.h"

#include "Core/PlatformTime.h"
#include "Feedback/EventSoundSettings.h"
#include "Feedback/FeedbackSubsystem.h"
#include "GameFramework/AudioComponent.h"
#include "GameFramework/GameInstance.h"
#include "GameFramework/GameplayStatics.h"
#include "GameFramework/World.h"

ZE_BEGIN_REFLECT(UGameEventSubsystem, nullptr, CLASS_None)
ZE_FUNCTION(FireGameEvent)
ZE_FUNCTION(PlayEventSound)
ZE_FUNCTION(StopEventSound)
ZE_FUNCTION(StopAllEventSounds)
ZE_END_REFLECT()

namespace
{
// The fade of a sound the bus did not start, or of every sound stopped together, when none is given.
constexpr float UntrackedStopFade = 0.5f;
constexpr float MinEventPitch = 0.2f;
constexpr float MaxEventPitch = 4.f;
} // namespace

void UGameEventSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    tickerHandle = FTSTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateUObject(this, &UGameEventSubsystem::TickSounds));
}

void UGameEventSubsystem::Deinitialize()
{
    if (tickerHandle.IsValid())
    {
        FTSTicker::RemoveTicker(tickerHandle);
        tickerHandle.Reset();
    }
    // Persistent sounds outlive the bus; they are forgotten, not stopped.
    trackedSounds.Empty();
    Super::Deinitialize();
}

void UGameEventSubsystem::Fire(const UObject* worldContext, EJolletEvent event, const FVector& location)
{
    UWorld* World = worldContext ? worldContext->GetWorld() : nullptr;
    UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
    if (UGameEventSubsystem* Bus = UGameInstance::GetSubsystem<UGameEventSubsystem>(GameInstance))
    {
        Bus->FireGameEvent(event, location);
    }
}

void UGameEventSubsystem::FireGameEvent(EJolletEvent gameEvent, FVector location)
{
    ++firedEvents;
    PlayRandomEventSound(gameEvent);
    onGameEvent.Broadcast(gameEvent, location);
}

// Picks one of the event's sounds at random and starts it, unless the event has no sounds or is
// still cooling down.
void UGameEventSubsystem::PlayRandomEventSound(EJolletEvent event)
{
    const UEventSoundSettings* Settings = GetDefault<UEventSoundSettings>();
    const FJolletEventSound* Row = Settings ? Settings->eventSounds.Find(event) : nullptr;
    if (!Row || Row->sounds.IsEmpty())
    {
        return;
    }
    const double Now = FPlatformTime::Seconds();
    if (Row->cooldown > 0.f)
    {
        // A suppressed event does not extend the wait: with a cooldown of 0.5 s, events at 0, 0.3
        // and 0.6 s sound at 0 and 0.6.
        if (const double* Last = lastEventTimes.Find(event); Last && Now - *Last < Row->cooldown)
        {
            return;
        }
    }
    const int32 Count = Row->sounds.Num();
    // Min keeps the index valid should the product reach Count: with 3 sounds, 0.5 picks index 1
    // and 1.0 picks 2, not 3.
    const int32 Index = FMath::Min(int32(FMath::FRand() * float(Count)), Count - 1);
    USoundBase* Asset = UFeedbackSubsystem::MakeSoundFromSoftPtr(Row->sounds[Index]);
    if (!Asset)
    {
        return;
    }
    // A variation of 0.1 scales the row's pitch by 0.9 to 1.1; PlayEventSound clamps the result.
    const float Pitch = Row->pitch * FMath::FRandRange(1.f - Row->pitchVariation, 1.f + Row->pitchVariation);
    // Only a sound that was really created starts the cooldown, so a failure does not silence the
    // next event.
    if (PlayEventSound(Asset, Settings->masterVolume * Row->volume, Pitch, Row->fadeInTime, Row->fadeOutTime, Row->duration, Row->startTime,
                       Row->bPersistAcrossLevels, Row->category))
    {
        lastEventTimes.Add(event, Now);
    }
}

UAudioComponent* UGameEventSubsystem::PlayEventSound(USoundBase* sound, float volume, float pitch, float fadeInTime, float fadeOutTime,
                                                     float duration, float startTime, bool bPersistAcrossLevels, EZMSoundCategory category)
{
    UWorld* World = GetWorld();
    if (!World || !sound)
    {
        return nullptr;
    }
    // The component is created without playing, so the settings below are in place before playback
    // starts. It destroys itself when done, which is why the tracking entry holds a weak pointer.
    UAudioComponent* Audio =
        UGameplayStatics::CreateSound2D(World, sound, FMath::Max(volume, 0.f), FMath::Clamp(pitch, MinEventPitch, MaxEventPitch), startTime,
                                        nullptr, bPersistAcrossLevels, true);
    if (!Audio)
    {
        return nullptr;
    }
    Audio->bIsUISound = true;
    Audio->SoundClassOverride = GetSoundClass(category);
    const float Start = FMath::Max(startTime, 0.f);
    if (fadeInTime > 0.f)
    {
        Audio->FadeIn(fadeInTime, 1.f, Start, EAudioFaderCurve::Linear);
    }
    else
    {
        Audio->Play(Start);
    }
    FTrackedEventSound& Tracked = trackedSounds.AddDefaulted_GetRef();
    Tracked.audio = Audio;
    // The duration includes the fade-in but not the fade-out: 2 s with a fade-out of 0.5 s is
    // heard for up to about 2.5 s.
    Tracked.stopTime = duration > 0.f ? FPlatformTime::Seconds() + duration : 0.0;
    Tracked.fadeOut = FMath::Max(fadeOutTime, 0.f);
    return Audio;
}

void UGameEventSubsystem::StopEventSound(UAudioComponent* audio, float fadeOutTime)
{
    if (!audio || audio->IsBeingDestroyed() || audio->IsGarbage())
    {
        return;
    }
    float Fade = fadeOutTime;
    const int32 Index = FindTracked(audio);
    if (Index != INDEX_NONE)
    {
        if (Fade < 0.f)
        {
            Fade = trackedSounds[Index].fadeOut;
        }
        // Forgotten before the fade starts; a fading sound still plays, and TickSounds would
        // otherwise stop it again on later ticks.
        trackedSounds.RemoveAtSwap(Index);
    }
    else if (Fade < 0.f)
    {
        Fade = UntrackedStopFade;
    }
    if (Fade > 0.f)
    {
        audio->FadeOut(Fade, 0.f, EAudioFaderCurve::Linear);
    }
    else
    {
        audio->Stop();
    }
}

void UGameEventSubsystem::StopAllEventSounds(float fadeOutTime)
{
    // Emptied first, so every sound is stopped as untracked, with this fade.
    const TArray<FTrackedEventSound> Stopping = MoveTemp(trackedSounds);
    trackedSounds.Reset();
    for (const FTrackedEventSound& Tracked : Stopping)
    {
        // A component that is already gone comes back as null, which StopEventSound ignores.
        StopEventSound(Tracked.audio.Get(), fadeOutTime);
    }
}

bool UGameEventSubsystem::TickSounds(float DeltaTime)
{
    const double Now = FPlatformTime::Seconds();
    // Backwards, because both branches remove the current entry by swapping in the last one, which
    // has already been checked.
    for (int32 Index = trackedSounds.Num() - 1; Index >= 0; --Index)
    {
        const FTrackedEventSound& Tracked = trackedSounds[Index];
        UAudioComponent* Audio = Tracked.audio.Get();
        if (!IsValid(Audio) || !Audio->IsPlaying())
        {
            trackedSounds.RemoveAtSwap(Index);
        }
        else if (Tracked.stopTime > 0.0 && Now >= Tracked.stopTime)
        {
            // The negative fade selects the stored one. The call removes the entry, so Tracked
            // must not be used after it.
            StopEventSound(Audio, -1.f);
        }
    }
    // Returning true keeps the ticker registered.
    return true;
}

USoundClass* UGameEventSubsystem::GetSoundClass(EZMSoundCategory category)
{
    return UFeedbackSubsystem::GetSoundClass(category);
}

int32 UGameEventSubsystem::FindTracked(const UAudioComponent* audio) const
{
    return trackedSounds.IndexOfByPredicate([audio](const FTrackedEventSound& Tracked) { return Tracked.audio.Get() == audio; });
}
