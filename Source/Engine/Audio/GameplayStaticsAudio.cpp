/*
 * Turns static gameplay calls about sound into work for the main audio device. The fire-and-forget
 * calls fill a ZE::FFireAndForgetPlay and pass it to the device, so the caller gets nothing back
 * to control. The create and spawn calls build a UAudioComponent, configure it, and return it to
 * the caller. The sound mix calls forward their arguments to the device and use the world only as
 * a gate. Without a world the calls do nothing or return null, and concurrency settings and owning
 * actors are accepted but have no effect here.
 */
#include "GameFramework/GameplayStatics.h"

#include "Audio/AudioDevice.h"
#include "Audio/SoundAttenuation.h"
#include "Audio/SoundBase.h"
#include "GameFramework/Actor.h"
#include "GameFramework/AudioComponent.h"
#include "GameFramework/World.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

// Sets no location, attenuation or spatialization on the play, so those fields keep the defaults
// of FFireAndForgetPlay.
void UGameplayStatics::PlaySound2D(const UObject* WorldContextObject, USoundBase* Sound, float VolumeMultiplier, float PitchMultiplier,
                                   float StartTime, USoundConcurrency* /*ConcurrencySettings*/, const AActor* /*OwningActor*/,
                                   bool bIsUISound)
{
    UWorld* World = WorldOf(WorldContextObject);
    if (!World || !Sound)
    {
        return;
    }
    ZE::FFireAndForgetPlay Play;
    Play.VolumeMultiplier = VolumeMultiplier;
    Play.PitchMultiplier = PitchMultiplier;
    Play.StartTime = StartTime;
    Play.bUISound = bIsUISound;
    ZE::GetMainAudioDevice()->ZE_PlayFireAndForget(World, Sound, Play);
}

// Builds the component but does not start it. StartTime is ignored here, so a caller who wants an
// offset must pass it to Play, as SpawnSound2D does.
UAudioComponent* UGameplayStatics::CreateSound2D(const UObject* WorldContextObject, USoundBase* Sound, float VolumeMultiplier,
                                                 float PitchMultiplier, float /*StartTime*/, USoundConcurrency* /*ConcurrencySettings*/,
                                                 bool bPersistAcrossLevelTransition, bool bAutoDestroy)
{
    UWorld* World = WorldOf(WorldContextObject);
    if (!World || !Sound)
    {
        return nullptr;
    }
    // The outer follows the lifetime asked for: a sound that must outlive a level change cannot
    // sit inside the world being left, so it goes into the transient package.
    UObject* Outer = bPersistAcrossLevelTransition ? static_cast<UObject*>(GetTransientPackage()) : static_cast<UObject*>(World);
    UAudioComponent* Component = NewObject<UAudioComponent>(Outer);
    Component->Sound = Sound;
    Component->SetVolumeMultiplier(VolumeMultiplier);
    Component->SetPitchMultiplier(PitchMultiplier);
    // Keeps the sound flat: the component gets no position here and must not be panned or faded by
    // one.
    Component->bAllowSpatialization = false;
    // Fixed to true for created 2D sounds, whereas PlaySound2D lets its caller choose.
    Component->bIsUISound = true;
    Component->bAutoDestroy = bAutoDestroy;
    Component->bIgnoreForFlushing = bPersistAcrossLevelTransition;
    // A persistent component is handed to the device instead of being registered with the world,
    // which would tie it to the level. The two routes exclude each other.
    if (bPersistAcrossLevelTransition)
    {
        ZE::GetMainAudioDevice()->ZE_AddPersistentComponent(Component);
    }
    else
    {
        Component->RegisterComponentWithWorld(World);
    }
    return Component;
}

UAudioComponent* UGameplayStatics::SpawnSound2D(const UObject* WorldContextObject, USoundBase* Sound, float VolumeMultiplier,
                                                float PitchMultiplier, float StartTime, USoundConcurrency* ConcurrencySettings,
                                                bool bPersistAcrossLevelTransition, bool bAutoDestroy)
{
    UAudioComponent* Component = CreateSound2D(WorldContextObject, Sound, VolumeMultiplier, PitchMultiplier, StartTime, ConcurrencySettings,
                                               bPersistAcrossLevelTransition, bAutoDestroy);
    // Null comes back when the world or the sound is missing, and it is passed on to the caller
    // unchanged.
    if (Component)
    {
        Component->Play(StartTime);
    }
    return Component;
}

// The rotation has no effect on a fire-and-forget play: only the location is recorded.
void UGameplayStatics::PlaySoundAtLocation(const UObject* WorldContextObject, USoundBase* Sound, FVector Location, FRotator /*Rotation*/,
                                           float VolumeMultiplier, float PitchMultiplier, float StartTime,
                                           USoundAttenuation* AttenuationSettings, USoundConcurrency* /*ConcurrencySettings*/,
                                           const AActor* /*OwningActor*/, const UInitialActiveSoundParams* /*InitialParams*/)
{
    UWorld* World = WorldOf(WorldContextObject);
    if (!World || !Sound)
    {
        return;
    }
    ZE::FFireAndForgetPlay Play;
    Play.VolumeMultiplier = VolumeMultiplier;
    Play.PitchMultiplier = PitchMultiplier;
    Play.StartTime = StartTime;
    Play.bAllowSpatialization = true;
    Play.Location = Location;
    // Points into the asset's own settings instead of copying them. Null means that the caller
    // named no attenuation asset.
    Play.Attenuation = AttenuationSettings ? &AttenuationSettings->Attenuation : nullptr;
    ZE::GetMainAudioDevice()->ZE_PlayFireAndForget(World, Sound, Play);
}

// Convenience form without a rotation. The zero rotation changes nothing, because the overload it
// calls ignores that argument.
void UGameplayStatics::PlaySoundAtLocation(const UObject* WorldContextObject, USoundBase* Sound, FVector Location, float VolumeMultiplier,
                                           float PitchMultiplier, float StartTime, USoundAttenuation* AttenuationSettings,
                                           USoundConcurrency* ConcurrencySettings, const UInitialActiveSoundParams* InitialParams)
{
    PlaySoundAtLocation(WorldContextObject, Sound, Location, FRotator::ZeroRotator, VolumeMultiplier, PitchMultiplier, StartTime,
                        AttenuationSettings, ConcurrencySettings, nullptr, InitialParams);
}

// Unlike PlaySoundAtLocation, this returns a component that can be moved or stopped later, and
// here the rotation does count.
UAudioComponent* UGameplayStatics::SpawnSoundAtLocation(const UObject* WorldContextObject, USoundBase* Sound, FVector Location,
                                                        FRotator Rotation, float VolumeMultiplier, float PitchMultiplier, float StartTime,
                                                        USoundAttenuation* AttenuationSettings, USoundConcurrency* /*ConcurrencySettings*/,
                                                        bool bAutoDestroy)
{
    UWorld* World = WorldOf(WorldContextObject);
    if (!World || !Sound)
    {
        return nullptr;
    }
    UAudioComponent* Component = NewObject<UAudioComponent>(World);
    Component->Sound = Sound;
    Component->AttenuationSettings = AttenuationSettings;
    Component->SetVolumeMultiplier(VolumeMultiplier);
    Component->SetPitchMultiplier(PitchMultiplier);
    Component->bAutoDestroy = bAutoDestroy;
    // Registration and placement come before Play, so the component already has its world and its
    // position when the sound starts.
    Component->RegisterComponentWithWorld(World);
    Component->SetWorldLocationAndRotation(Location, Rotation);
    Component->Play(StartTime);
    return Component;
}

UAudioComponent* UGameplayStatics::SpawnSoundAttached(USoundBase* Sound, USceneComponent* AttachToComponent, FName AttachPointName,
                                                      FVector Location, FRotator Rotation, EAttachLocation::Type LocationType,
                                                      bool bStopWhenAttachedToDestroyed, float VolumeMultiplier, float PitchMultiplier,
                                                      float StartTime, USoundAttenuation* AttenuationSettings,
                                                      USoundConcurrency* /*ConcurrencySettings*/, bool bAutoDestroy)
{
    // There is no context object here: the world comes from the component attached to, so a null
    // component or one outside a world yields null.
    UWorld* World = AttachToComponent ? AttachToComponent->GetWorld() : nullptr;
    if (!Sound || !World)
    {
        return nullptr;
    }
    AActor* Owner = AttachToComponent->GetOwner();
    // The owning actor becomes the outer when there is one, which makes the sound a component of
    // that actor; otherwise the world holds it.
    UAudioComponent* Component = NewObject<UAudioComponent>(Owner ? static_cast<UObject*>(Owner) : static_cast<UObject*>(World));
    Component->Sound = Sound;
    Component->AttenuationSettings = AttenuationSettings;
    Component->SetVolumeMultiplier(VolumeMultiplier);
    Component->SetPitchMultiplier(PitchMultiplier);
    Component->bAutoDestroy = bAutoDestroy;
    Component->bStopWhenOwnerDestroyed = bStopWhenAttachedToDestroyed;
    // LocationType decides what Location and Rotation mean. With an unrotated, unscaled parent at
    // (100, 0, 0), no attach point and Location (10, 0, 0), the sound ends up at world (10, 0, 0)
    // for KeepWorldPosition, (110, 0, 0) for KeepRelativeOffset and (100, 0, 0) for the snapping
    // cases.
    switch (LocationType)
    {
    case EAttachLocation::KeepWorldPosition:
        Component->AttachToComponent(AttachToComponent, FAttachmentTransformRules::KeepWorldTransform, AttachPointName);
        // Must follow the attachment: the location is given in world space, and the relative
        // offset is worked out against the new parent.
        Component->SetWorldLocationAndRotation(Location, Rotation);
        break;
    // Both snapping cases drop Location and Rotation; they differ only in whether the scale snaps
    // too.
    case EAttachLocation::SnapToTarget:
        Component->AttachToComponent(AttachToComponent, FAttachmentTransformRules::SnapToTargetNotIncludingScale, AttachPointName);
        break;
    case EAttachLocation::SnapToTargetIncludingScale:
        Component->AttachToComponent(AttachToComponent, FAttachmentTransformRules::SnapToTargetIncludingScale, AttachPointName);
        break;
    case EAttachLocation::KeepRelativeOffset:
    // A value outside the enum is treated as a relative offset.
    default:
        Component->AttachToComponent(AttachToComponent, FAttachmentTransformRules::KeepRelativeTransform, AttachPointName);
        Component->SetRelativeLocationAndRotation(Location, Rotation);
        break;
    }
    // RegisterComponent finds the world through the owner, so a component without one has to be
    // given the world explicitly.
    if (Owner)
    {
        Component->RegisterComponent();
    }
    else
    {
        Component->RegisterComponentWithWorld(World);
    }
    Component->Play(StartTime);
    return Component;
}

// The world is only checked for existence. The mix goes to the main device, not to something kept
// per world, and a null mix is passed on unchecked.
void UGameplayStatics::SetBaseSoundMix(const UObject* WorldContextObject, USoundMix* InSoundMix)
{
    if (WorldOf(WorldContextObject))
    {
        ZE::GetMainAudioDevice()->SetBaseSoundMix(InSoundMix);
    }
}

// Volume, pitch and fade time are forwarded as given; no range is enforced at this level.
void UGameplayStatics::SetSoundMixClassOverride(const UObject* WorldContextObject, USoundMix* InSoundMixModifier, USoundClass* InSoundClass,
                                                float Volume, float Pitch, float FadeInTime, bool bApplyToChildren)
{
    if (WorldOf(WorldContextObject))
    {
        ZE::GetMainAudioDevice()->SetSoundMixClassOverride(InSoundMixModifier, InSoundClass, Volume, Pitch, FadeInTime, bApplyToChildren);
    }
}

void UGameplayStatics::ClearSoundMixClassOverride(const UObject* WorldContextObject, USoundMix* InSoundMixModifier,
                                                  USoundClass* InSoundClass, float FadeOutTime)
{
    if (WorldOf(WorldContextObject))
    {
        ZE::GetMainAudioDevice()->ClearSoundMixClassOverride(InSoundMixModifier, InSoundClass, FadeOutTime);
    }
}

// Neither push nor pop keeps a record here: the device holds the state of the pushed mixes.
void UGameplayStatics::PushSoundMixModifier(const UObject* WorldContextObject, USoundMix* InSoundMixModifier)
{
    if (WorldOf(WorldContextObject))
    {
        ZE::GetMainAudioDevice()->PushSoundMixModifier(InSoundMixModifier);
    }
}

void UGameplayStatics::PopSoundMixModifier(const UObject* WorldContextObject, USoundMix* InSoundMixModifier)
{
    if (WorldOf(WorldContextObject))
    {
        ZE::GetMainAudioDevice()->PopSoundMixModifier(InSoundMixModifier);
    }
}

void UGameplayStatics::ClearSoundMixModifiers(const UObject* WorldContextObject)
{
    if (WorldOf(WorldContextObject))
    {
        ZE::GetMainAudioDevice()->ClearSoundMixModifiers();
    }
}
