/*
 * Serves one gameplay world's requests for sounds, captions, floating texts, feed lines and effect
 * assets by cue name. A sound request goes through PrepareSound, which may refuse it, then
 * StartCueAudio, which applies the table row's volume, pitch and category, and ends in StartAudio,
 * which builds the component. Loaded assets are cached per cue, and loops stay alive through a
 * list that the finish callback consults. World BeginPlay must supply the libraries, config and
 * cube first; until a sound library is set, cue plays return null. Each tick ages shake and
 * barrier on real time, then the ground effects on game time, which are cleared and held back
 * while the cube rolls.
 */
#include "Feedback/FeedbackSubsystem.h"
#include "Shared/GameplayWorlds.h"

#include "Audio/SoundAttenuation.h"
#include "Audio/SoundBase.h"
#include "Audio/SoundClass.h"
#include "Core/App.h"
#include "Core/JolletGameMode.h"
#include "Core/JolletUserSettings.h"
#include "Core/PlatformTime.h"
#include "Cube/CubeWorld.h"
#include "Feedback/FeedbackConfig.h"
#include "Feedback/GameEventSubsystem.h"
#include "Feedback/SoundLibrary.h"
#include "Feedback/VfxLibrary.h"
#include "GameFramework/Actor.h"
#include "GameFramework/AudioComponent.h"
#include "GameFramework/InstancedStaticMeshComponent.h"
#include "GameFramework/SceneComponent.h"
#include "GameFramework/World.h"
#include "Render/MaterialInterface.h"
#include "Render/NiagaraSystem.h"
#include "Render/StaticMesh.h"
#include "Shared/ContentLoaders.h"
#include "Shared/InstancedMeshSetup.h"
#include "UObject/StreamableManager.h"

ZE_BEGIN_REFLECT(UFeedbackSubsystem, nullptr, CLASS_None)
ZE_PROPERTY(vfxLibrary)
ZE_PROPERTY(soundLibrary)
ZE_PROPERTY(loadedVfx)
ZE_PROPERTY(loadedSounds)
ZE_PROPERTY(loadedMusic)
ZE_PROPERTY(attenuations)
ZE_PROPERTY(musicAudio)
ZE_PROPERTY(bossMusicAudio)
ZE_PROPERTY(barrierMesh)
ZE_PROPERTY(config)
ZE_PROPERTY(cubeWorld)
ZE_PROPERTY(particleMesh)
ZE_PROPERTY(ringMesh)
ZE_PROPERTY(circleMesh)
ZE_PROPERTY(signMesh)
ZE_FUNCTION(GetConfig)
ZE_FUNCTION(GetVfx)
ZE_FUNCTION(PlaySound)
ZE_FUNCTION(PlaySoundAtLocation)
ZE_FUNCTION(PlaySoundAtFacePoint)
ZE_FUNCTION(PlaySoundAttached)
ZE_FUNCTION(StopSound)
ZE_FUNCTION(ShowText)
ZE_FUNCTION(ShowTextAtFacePoint)
ZE_FUNCTION(ShowDamageNumber)
ZE_FUNCTION(RecordSoundCue)
ZE_FUNCTION(PostFeed)
ZE_FUNCTION(HandleLoopFinished)
ZE_FUNCTION(PlayMusic)
ZE_FUNCTION(PlayFaceMusic)
ZE_FUNCTION(StopMusic)
ZE_FUNCTION(StartBossMusic)
ZE_FUNCTION(StopBossMusic)
ZE_FUNCTION(SetDangerLevel)
ZE_FUNCTION(ApplyMusicMix)
ZE_END_REFLECT()

namespace
{
// Below this the gate treats two plays of one cue as the same event.
constexpr double MinCueInterval = 0.03;
// Together these accept at most 20 effect starts per 0.25 real seconds; further ones are dropped,
// not queued.
constexpr double EffectStartWindow = 0.25;
constexpr int32 MaxEffectStarts = 20;
constexpr float DefaultStopFade = 0.2f;
constexpr double CaptionLifetime = 3.0;
// Squared 600 units: a caption this close to a new one of its cue is the same source.
constexpr double CaptionMergeDistanceSquared = 360000.0;
// A wide variance must not stop or reverse the voice.
constexpr float MinPitch = 0.05f;

// Compares only as many characters as the prefix has, so "ui.Click" matches "UI.", while a text
// shorter than the prefix differs at its terminator.
bool StartsWithIgnoringCase(const TCHAR* Text, const TCHAR* Prefix)
{
    return FCString::Strnicmp(Text, Prefix, std::char_traits<TCHAR>::length(Prefix)) == 0;
}

// Blocks the caller only when the asset is set but not yet in memory.
template <typename T> T* LoadSoftNow(const TSoftObjectPtr<T>& Soft)
{
    if (Soft.IsNull())
    {
        return nullptr;
    }
    if (T* Resident = Soft.Get())
    {
        return Resident;
    }
    return Soft.LoadSynchronous();
}

// A failed load is cached as null too, so a broken cue is tried once.
template <typename T> T* FindOrLoad(TMap<FName, TObjectPtr<T>>& Cache, FName Cue, const TSoftObjectPtr<T>& Soft)
{
    // The cue alone is the key: once an entry exists, a different Soft passed for the same cue is
    // ignored.
    if (const TObjectPtr<T>* Cached = Cache.Find(Cue))
    {
        return Cached->Get();
    }
    T* Asset = LoadSoftNow(Soft);
    Cache.Add(Cue, Asset);
    return Asset;
}
} // namespace

UFeedbackSubsystem::UFeedbackSubsystem() = default;

// A refused world type gets no instance of this subsystem, so looking it up there gives null.
bool UFeedbackSubsystem::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
    return IsGameplayWorld(WorldType);
}

// ---------------------------------------------------------------------------------------------
// Libraries and lookups

UFeedbackConfig* UFeedbackSubsystem::GetConfig() const
{
    return config.Get();
}

// An explicit category wins; Auto is read from the cue's prefix. "Music.Gameplay" gives Music,
// "UI.Click" gives Interface and "Enemy.Elite" falls through to Effects. The result picks the
// sound class and also decides whether a play counts towards the limit on effect starts.
EZMSoundCategory UFeedbackSubsystem::ResolveCategory(EZMSoundCategory category, FName cue)
{
    if (category != EZMSoundCategory::Auto)
    {
        return category;
    }
    // The interned text, not a copy: a number part never holds the prefix's dot.
    const TCHAR* Name = cue.ZE_GetPlainChars();
    if (StartsWithIgnoringCase(Name, TEXT("Music.")))
    {
        return EZMSoundCategory::Music;
    }
    if (StartsWithIgnoringCase(Name, TEXT("UI.")))
    {
        return EZMSoundCategory::Interface;
    }
    return EZMSoundCategory::Effects;
}

// The slots are function statics, so all worlds in the process share them, and weak, so they do
// not keep a class loaded by themselves. Auto has no case of its own and lands on the effects
// class.
USoundClass* UFeedbackSubsystem::GetSoundClass(EZMSoundCategory category)
{
    static TWeakObjectPtr<USoundClass> UISlot;
    static TWeakObjectPtr<USoundClass> MusicSlot;
    static TWeakObjectPtr<USoundClass> EffectsSlot;
    switch (category)
    {
    case EZMSoundCategory::Interface:
        return LoadCachedSoundClass(UISlot, ZimbleAudio::SoundClassUIPath);
    case EZMSoundCategory::Music:
        return LoadCachedSoundClass(MusicSlot, ZimbleAudio::SoundClassMusicPath);
    default:
        return LoadCachedSoundClass(EffectsSlot, ZimbleAudio::SoundClassEffectsPath);
    }
}

// Goes past the cue caches, so a load that failed is attempted again on the next call.
USoundBase* UFeedbackSubsystem::MakeSoundFromSoftPtr(const TSoftObjectPtr<USoundBase>& sound)
{
    return LoadSoftNow(sound);
}

USoundBase* UFeedbackSubsystem::MakeSoundAsset(FName cue, const FSoundEntry& entry)
{
    return FindOrLoad(loadedSounds, cue, entry.sound);
}

USoundBase* UFeedbackSubsystem::MakeSoundAsset(FName cue, const FMusicEntry& entry)
{
    return FindOrLoad(loadedMusic, cue, entry.sound);
}

UNiagaraSystem* UFeedbackSubsystem::GetVfx(FName cue, float& scale)
{
    // Written before any return, so the caller can use the scale even when the result is null. A
    // row whose system fails to load still hands out that row's scale.
    scale = 1.f;
    if (!vfxLibrary || cue.IsNone())
    {
        return nullptr;
    }
    const FVfxEntry* Entry = vfxLibrary->effects.Find(cue);
    if (!Entry)
    {
        return nullptr;
    }
    scale = Entry->scale;
    return FindOrLoad(loadedVfx, cue, Entry->system);
}

// Gathers the assets of the effect and sound rows into one request, so that the first play of a
// cue usually finds its asset in memory instead of stalling on a load. Music rows are not part of
// it. Several cues may share one asset, hence AddUnique.
void UFeedbackSubsystem::PreloadAssets()
{
    TArray<FSoftObjectPath> Paths;
    if (vfxLibrary)
    {
        for (const auto& Pair : vfxLibrary->effects)
        {
            const FSoftObjectPath& Path = Pair.Value.system.ToSoftObjectPath();
            if (!Path.IsNull())
            {
                Paths.AddUnique(Path);
            }
        }
    }
    if (soundLibrary)
    {
        for (const auto& Pair : soundLibrary->sounds)
        {
            const FSoftObjectPath& Path = Pair.Value.sound.ToSoftObjectPath();
            if (!Path.IsNull())
            {
                Paths.AddUnique(Path);
            }
        }
    }
    if (Paths.Num() > 0)
    {
        // The delegate is empty because nothing waits for completion: a cue asked for before its
        // asset arrives is loaded on the spot by LoadSoftNow.
        preloadHandle = UAssetManager::GetStreamableManager().RequestAsyncLoad(MoveTemp(Paths), FStreamableDelegate(),
                                                                               FStreamableManager::AsyncLoadHighPriority);
    }
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void UFeedbackSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    // The core ticker lives outside this world, so the handle is kept for Deinitialize to
    // unregister the callback.
    tickerHandle = FTSTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateUObject(this, &UFeedbackSubsystem::TickMusicBlend));
    ReserveEffects();
    ReserveBarrier();
}

void UFeedbackSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);

    UJolletUserSettings::ApplyVolumes(&InWorld);
    UJolletUserSettings::Get()->ApplyMotionBlur();

    cubeWorld = ACubeWorld::Find(&InWorld);

    if (const AJolletGameMode* RunMode = InWorld.GetAuthGameMode<AJolletGameMode>())
    {
        config = RunMode->feedbackConfig;
        vfxLibrary = RunMode->vfxLibrary;
        soundLibrary = RunMode->soundLibrary;
    }
    // The menu game mode hands over its sound library here (then "Music.Menu" and MenuShown, and
    // nothing more) once it exists. Under any other game mode what was assigned before stays.

    if (!config || !cubeWorld)
    {
        // Leaving here skips the preload, the effect meshes, the gameplay music and the RunStarted
        // event. Sounds can still play if a sound library is assigned.
        return;
    }

    PreloadAssets();

    FActorSpawnParameters Params;
    Params.Name = TEXT("FeedbackEffects");
    AActor* Carrier = InWorld.SpawnActor<AActor>(Params);
    if (Carrier)
    {
        // A plain AActor has no root component, so one is created and registered before it is
        // handed to the instanced meshes as their parent.
        USceneComponent* Root = NewObject<USceneComponent>(Carrier, TEXT("Root"));
        Carrier->SetRootComponent(Root);
        Root->RegisterComponent();
        effectActor = Carrier;
        particleMesh = CreateInstancedMesh(Carrier, Root, {config->particleMesh, config->particleMaterial, false, 4});
        ringMesh = CreateInstancedMesh(Carrier, Root, {config->ringMesh, config->ringMaterial, false, 4});
        circleMesh = CreateInstancedMesh(Carrier, Root, {config->summonCircleMesh, config->ringMaterial, false, 4});
        signMesh = CreateInstancedMesh(Carrier, Root, {config->warningMesh, nullptr, false, 0});
        barrierMesh = CreateInstancedMesh(Carrier, Root, {config->particleMesh, config->ringMaterial, false, 4});
    }

    // Dropping the earlier binding first keeps a single handler if this runs again; with two, each
    // bump would be handled twice.
    cubeWorld->OnLockedFaceBumped.Remove(lockedFaceBumpedHandle);
    lockedFaceBumpedHandle = cubeWorld->OnLockedFaceBumped.AddUObject(this, &UFeedbackSubsystem::HandleLockedFaceBumped);

    PlayMusic(ZimbleCues::MusicGameplay);
    // Fired last, so a listener that answers with sounds or effects finds the libraries, meshes
    // and music already set up.
    UGameEventSubsystem::Fire(this, EJolletEvent::RunStarted, FVector::ZeroVector);
}

void UFeedbackSubsystem::Tick(float DeltaTime)
{
    Super::Tick(DeltaTime);
    // Runs before the cube check, so that hit-stops and shake also wind down in a world without a
    // cube.
    RefreshWhenStopsEnd();
    // FApp's delta is not scaled by the time dilation, unlike DeltaTime, so shake and barrier keep
    // their pace in slow motion.
    DecayShake(float(FApp::GetDeltaTime()));
    if (!cubeWorld)
    {
        return;
    }
    UpdateBarrier(float(FApp::GetDeltaTime()));
    if (cubeWorld->IsRotating())
    {
        // Effects belong to the face that is leaving the top; later requests wait for the landing.
        if (!bRotationCleared)
        {
            // Runs once per roll: the flag set below stays up until the first tick at rest.
            ClearEffectsForRoll();
        }
        bRotationCleared = true;
        return;
    }
    bRotationCleared = false;
    // Height of the top face: a centre at Z 100 with a half size of 500 gives 600. Set ahead of
    // the steps below so that they work with this tick's value.
    groundHeight = float(cubeWorld->GetCubeCenter().Z) + cubeWorld->GetHalfSize();
    // From here on the dilated DeltaTime is used, so effects slow down with the game. Ageing comes
    // before the instance lists are rebuilt, and the upload comes last because it needs those
    // lists finished.
    AgeBolts(DeltaTime);
    SimulateParticles(DeltaTime);
    AgeRingsAndSigns(DeltaTime);
    BuildParticleInstances();
    BuildBoltInstances();
    BuildRingInstances();
    BuildSignInstances();
    UploadEffectInstances();
}

// Outside callbacks are cut first, so none can reach a half-dismantled object. Time dilation and
// effects are reset while the mesh and cube pointers are still set; those are nulled only
// afterwards.
void UFeedbackSubsystem::Deinitialize()
{
    if (tickerHandle.IsValid())
    {
        FTSTicker::RemoveTicker(tickerHandle);
        tickerHandle.Reset();
    }
    if (preloadHandle.IsValid())
    {
        preloadHandle->CancelHandle();
        preloadHandle.Reset();
    }
    RestoreTimeDilation();
    ClearAll();
    // The cube may already be destroyed while the world is being torn down, so a plain null check
    // would not be enough.
    if (IsValid(cubeWorld))
    {
        cubeWorld->OnLockedFaceBumped.Remove(lockedFaceBumpedHandle);
    }
    lockedFaceBumpedHandle.Reset();
    // Loops over the addresses of the two members, so the assignment at the end clears the members
    // themselves and not copies.
    for (TObjectPtr<UAudioComponent>* Music : {&musicAudio, &bossMusicAudio})
    {
        if (IsValid(Music->Get()))
        {
            (*Music)->Stop();
        }
        *Music = nullptr;
    }
    loopingSounds.Empty();
    particleMesh = nullptr;
    ringMesh = nullptr;
    circleMesh = nullptr;
    signMesh = nullptr;
    barrierMesh = nullptr;
    cubeWorld = nullptr;
    config = nullptr;
    Super::Deinitialize();
}

// ---------------------------------------------------------------------------------------------
// Sounds

const FSoundEntry* UFeedbackSubsystem::PrepareSound(FName cue, float volumeScale, USoundBase*& outAsset, EZMSoundCategory& outCategory)
{
    // Both outputs are reset up front, so a refused play leaves null and Effects behind instead of
    // the caller's old values.
    outAsset = nullptr;
    outCategory = EZMSoundCategory::Effects;
    if (!soundLibrary || cue.IsNone())
    {
        return nullptr;
    }
    const FSoundEntry* Entry = soundLibrary->sounds.Find(cue);
    if (!Entry || Entry->sound.IsNull() || volumeScale <= 0.f)
    {
        return nullptr;
    }
    // Platform time ignores pause and dilation, so slow motion does not stretch the spacing
    // between plays.
    const double Now = FPlatformTime::Seconds();
    if (const double* Last = lastPlayTimes.Find(cue))
    {
        // The 0.03 s floor holds even if the row asks for less: with minInterval 0, a repeat after
        // 0.02 s is refused and one after 0.04 s passes.
        if (Now - *Last < FMath::Max(double(Entry->minInterval), MinCueInterval))
        {
            return nullptr;
        }
    }
    const EZMSoundCategory Category = ResolveCategory(Entry->category, cue);
    const bool bEffect = Category == EZMSoundCategory::Effects;
    if (bEffect)
    {
        // Expired starts are dropped before counting, so the list holds just those of the last
        // quarter second. Music and interface cues skip this limit.
        recentEffectStarts.RemoveAll([Now](double Time) { return Now - Time > EffectStartWindow; });
        if (recentEffectStarts.Num() >= MaxEffectStarts)
        {
            return nullptr;
        }
    }
    // Loading may block, so it waits until the cheap refusals are through.
    USoundBase* Asset = MakeSoundAsset(cue, *Entry);
    if (!Asset)
    {
        return nullptr;
    }
    // Counted only once accepted: a broken cue must not use up the room of the working ones.
    if (bEffect)
    {
        recentEffectStarts.Add(Now);
    }
    // Only accepted plays restart the spacing. With an interval of 0.1 s, requests at 0, 0.06 and
    // 0.12 s play at 0 and 0.12; the refused one does not push the next back.
    lastPlayTimes.Add(cue, Now);
    outAsset = Asset;
    outCategory = Category;
    // Points into the library's map, so it is meant for immediate use and not for keeping.
    return Entry;
}

UAudioComponent* UFeedbackSubsystem::StartCueAudio(const FSoundEntry& entry, EZMSoundCategory category, USoundBase* asset,
                                                   float volumeScale, bool bUI, bool b3D, USceneComponent* attachParent,
                                                   const FVector& location)
{
    // Refused before the pitch draw, so a play that cannot start leaves the random sequence alone.
    if (!GetWorld())
    {
        return nullptr;
    }
    const bool bInterface = bUI && !b3D;
    // A flat interface request turns an Auto row into Interface, whatever its prefix says. The
    // gate ran earlier with the prefix's category, so the play may still have counted as an effect
    // start. A category set in the row is left alone.
    const EZMSoundCategory Category = (bInterface && entry.category == EZMSoundCategory::Auto) ? EZMSoundCategory::Interface : category;
    // A row can opt out of spatialisation even when it is played at a location.
    const bool bSpatial = b3D && entry.bSpatialized;
    // Maps the 0..1 draw to plus or minus pitchVariance. With pitch 1.2, variance 0.1 and a draw
    // of 0.75, this is 0.05 and the pitch becomes 1.26. With pitch 1, variance 2 and a draw of 0,
    // the pitch would be -1 and is raised to 0.05.
    const float Variance = entry.pitchVariance * (2.f * FMath::FRand() - 1.f);
    const float Pitch = FMath::Max(entry.pitch * (1.f + Variance), MinPitch);
    return StartAudio(asset, volumeScale * entry.volume, Pitch, entry.bLoop, bSpatial, entry.distanceScale, attachParent, location,
                      bInterface, Category);
}

// The binding stays on the component; being in loopingSounds is what allows a restart, so taking
// it off the list is enough to end the loop.
void UFeedbackSubsystem::BindLoop(UAudioComponent* audio)
{
    audio->OnAudioFinishedNative.AddUObject(this, &UFeedbackSubsystem::HandleLoopFinished);
    loopingSounds.Add(audio);
}

// Plays without a position and, unlike the located plays, records no caption.
UAudioComponent* UFeedbackSubsystem::PlaySound(FName cue, float volumeScale, bool bUI)
{
    USoundBase* Asset = nullptr;
    EZMSoundCategory Category = EZMSoundCategory::Effects;
    const FSoundEntry* Entry = PrepareSound(cue, volumeScale, Asset, Category);
    if (!Entry)
    {
        return nullptr;
    }
    return StartCueAudio(*Entry, Category, Asset, volumeScale, bUI, false, nullptr, FVector::ZeroVector);
}

UAudioComponent* UFeedbackSubsystem::PlaySoundAtLocation(FName cue, FVector location, float volumeScale)
{
    // Recorded ahead of the gate, so the caption appears even when the sound itself is refused as
    // too frequent or has zero volume.
    RecordSoundCue(cue, location);
    USoundBase* Asset = nullptr;
    EZMSoundCategory Category = EZMSoundCategory::Effects;
    const FSoundEntry* Entry = PrepareSound(cue, volumeScale, Asset, Category);
    if (!Entry)
    {
        return nullptr;
    }
    return StartCueAudio(*Entry, Category, Asset, volumeScale, false, true, nullptr, location);
}

// Positional only while the point lies on the resting cube's top face. Otherwise the cue is still
// heard, but flat and without a caption.
UAudioComponent* UFeedbackSubsystem::PlaySoundAtFacePoint(FName cue, const FFacePoint& point, float height, float volumeScale)
{
    FVector Location;
    if (FacePointOnTop(point, height, Location))
    {
        return PlaySoundAtLocation(cue, Location, volumeScale);
    }
    return PlaySound(cue, volumeScale, false);
}

UAudioComponent* UFeedbackSubsystem::PlaySoundAttached(FName cue, USceneComponent* parent, float volumeScale)
{
    if (!parent)
    {
        return PlaySound(cue, volumeScale, false);
    }
    RecordSoundCue(cue, parent->GetComponentLocation());
    USoundBase* Asset = nullptr;
    EZMSoundCategory Category = EZMSoundCategory::Effects;
    const FSoundEntry* Entry = PrepareSound(cue, volumeScale, Asset, Category);
    if (!Entry)
    {
        return nullptr;
    }
    // The zero vector is not a world position here: the component is attached with its relative
    // transform kept, so it sits at the parent's origin and moves with it.
    return StartCueAudio(*Entry, Category, Asset, volumeScale, false, true, parent, FVector::ZeroVector);
}

// The cue only selects the fade time; the component passed in is what stops. A cue without a row
// fades over 0.2 s, and a row with a fade of 0 cuts at once.
void UFeedbackSubsystem::StopSound(FName cue, UAudioComponent* audio)
{
    if (!audio || audio->IsGarbage())
    {
        return;
    }
    float Fade = DefaultStopFade;
    if (soundLibrary)
    {
        if (const FSoundEntry* Entry = soundLibrary->sounds.Find(cue))
        {
            Fade = Entry->fadeOutTime;
        }
    }
    FadeOutAndForget(audio, Fade);
}

void UFeedbackSubsystem::FadeOutAndForget(UAudioComponent* audio, float fadeOutTime)
{
    // Must come before the stop: the finish callback restarts whatever is still on this list.
    loopingSounds.RemoveAll([audio](const TWeakObjectPtr<UAudioComponent>& Entry) { return Entry.Get() == audio; });
    // Loops are created with this off, so without the switch the component would outlive its
    // sound.
    audio->bAutoDestroy = true;
    if (fadeOutTime > 0.f)
    {
        audio->FadeOut(fadeOutTime, 0.f, EAudioFaderCurve::Linear);
    }
    else
    {
        audio->Stop();
    }
}

// Keeps a loop going even if its asset ends by itself. The checks up front cover a finish reported
// during teardown, when starting a dying component or one on a dying actor must be avoided.
void UFeedbackSubsystem::HandleLoopFinished(UAudioComponent* audio)
{
    if (!audio || audio->IsBeingDestroyed() || audio->IsGarbage())
    {
        return;
    }
    if (AActor* Owner = audio->GetOwner(); Owner && Owner->IsActorBeingDestroyed())
    {
        return;
    }
    for (const TWeakObjectPtr<UAudioComponent>& Entry : loopingSounds)
    {
        if (Entry.Get() == audio)
        {
            audio->Play(0.f);
            return;
        }
    }
}

UAudioComponent* UFeedbackSubsystem::StartAudio(USoundBase* asset, float volume, float pitch, bool bLoop, bool bSpatial,
                                                float distanceScale, USceneComponent* attachParent, FVector location, bool bUI,
                                                EZMSoundCategory category)
{
    UWorld* World = GetWorld();
    if (!asset || !World)
    {
        return nullptr;
    }
    AActor* ParentOwner = attachParent ? attachParent->GetOwner() : nullptr;
    // The outer is the parent's actor when there is one, so an attached sound belongs to that
    // actor; other sounds belong to the world.
    UAudioComponent* Audio = ParentOwner ? NewObject<UAudioComponent>(ParentOwner) : NewObject<UAudioComponent>(World);
    Audio->SetSound(asset);
    // A loop must survive the end of its voice, since HandleLoopFinished plays the same component
    // again.
    Audio->bAutoDestroy = !bLoop;
    Audio->bIsUISound = bUI;
    Audio->SoundClassOverride = GetSoundClass(category);
    Audio->bAllowSpatialization = bSpatial;
    if (bSpatial)
    {
        Audio->AttenuationSettings = GetAttenuation(distanceScale);
    }
    Audio->SetVolumeMultiplier(volume);
    Audio->SetPitchMultiplier(pitch);
    if (ParentOwner)
    {
        // Attached before registering, so the component is already in place when it goes live. The
        // location argument is not used on this path.
        Audio->AttachToComponent(attachParent, FAttachmentTransformRules::KeepRelativeTransform);
        Audio->RegisterComponent();
    }
    else
    {
        // A new component stands at the origin and registering places it: 2-D cues skip the move.
        if (location != FVector::ZeroVector)
        {
            Audio->SetWorldLocation(location);
        }
        Audio->RegisterComponentWithWorld(World);
    }
    if (bLoop)
    {
        // Bound before Play, so that even a voice that ends at once is caught and restarted.
        BindLoop(Audio);
    }
    Audio->Play(0.f);
    return Audio;
}

// Keeps one attenuation object per distance scale, rounded to hundredths, so cues with equal
// scales share it. 1.004 and 1.0 both give key 100, and anything below 0.1 gives key 10.
USoundAttenuation* UFeedbackSubsystem::GetAttenuation(float distanceScale)
{
    if (!soundLibrary)
    {
        return nullptr;
    }
    const int32 Key = FMath::RoundToInt(FMath::Max(distanceScale, 0.1f) * 100.f);
    if (const TObjectPtr<USoundAttenuation>* Cached = attenuations.Find(Key))
    {
        return Cached->Get();
    }
    USoundAttenuation* Attenuation = NewObject<USoundAttenuation>(this);
    Attenuation->Attenuation = soundLibrary->spatialAttenuation;
    // Taken from the key and not from the argument, so the result does not depend on which caller
    // came first. For 2.5 the key is 250, and a falloff of 1000 becomes 2500.
    const float Scale = float(Key) / 100.f;
    Attenuation->Attenuation.AttenuationShapeExtents *= Scale;
    Attenuation->Attenuation.FalloffDistance *= Scale;
    attenuations.Add(Key, Attenuation);
    return Attenuation;
}

// ---------------------------------------------------------------------------------------------
// Texts, captions and feed

bool UFeedbackSubsystem::FacePointOnTop(const FFacePoint& point, float height, FVector& outLocation) const
{
    // During a roll no face counts as the top, so every point is refused. outLocation stays
    // untouched on false, and callers must test the result first.
    if (!cubeWorld || cubeWorld->IsRotating() || point.face != cubeWorld->GetTopFace())
    {
        return false;
    }
    outLocation = cubeWorld->FacePointToWorld(point);
    // The top face points up, so height above the face is simply world Z.
    outLocation.Z += height;
    return true;
}

// Nothing is stored: without a listener bound at this moment the text is lost.
void UFeedbackSubsystem::ShowText(const FVector& location, const FText& text, EFeedbackTextStyle style)
{
    FloatingTextDelegate.Broadcast(location, text, style);
}

void UFeedbackSubsystem::ShowTextAtFacePoint(const FFacePoint& point, float height, const FText& text, EFeedbackTextStyle style)
{
    FVector Location;
    if (FacePointOnTop(point, height, Location))
    {
        ShowText(Location, text, style);
    }
}

// Numbers for points off the top face, or during a roll, are dropped. mergeKey is passed on to the
// listeners untouched.
void UFeedbackSubsystem::ShowDamageNumber(const FFacePoint& point, float height, float amount, bool bBig, int32 mergeKey)
{
    FVector Location;
    if (FacePointOnTop(point, height, Location))
    {
        DamageNumberDelegate.Broadcast(Location, amount, bBig, mergeKey);
    }
}

const TArray<FSoundCaptionRule>& UFeedbackSubsystem::GetCaptionRules()
{
    // Built once on first use. Cues are matched whole and not by prefix, so a cue missing from
    // this table gets no caption.
    static const TArray<FSoundCaptionRule> Rules = {
        {TEXT("Enemy.BossSpawn"), NSLOCTEXT("ZimbleCues", "Boss", "Boss !"), FLinearColor(1.f, 0.35f, 0.2f, 1.f)},
        {TEXT("Enemy.Elite"), NSLOCTEXT("ZimbleCues", "Elite", "Élite"), FLinearColor(1.f, 0.75f, 0.2f, 1.f)},
        {TEXT("Enemy.Telegraph"), NSLOCTEXT("ZimbleCues", "Telegraph", "Attaque"), FLinearColor(1.f, 0.4f, 0.4f, 1.f)},
        {TEXT("Enemy.Charge"), NSLOCTEXT("ZimbleCues", "Charge", "Charge"), FLinearColor(1.f, 0.4f, 0.4f, 1.f)},
        {TEXT("Enemy.Blast"), NSLOCTEXT("ZimbleCues", "Blast", "Explosion"), FLinearColor(1.f, 0.55f, 0.25f, 1.f)},
        {TEXT("Enemy.Enrage"), NSLOCTEXT("ZimbleCues", "Enrage", "Rage"), FLinearColor(1.f, 0.3f, 0.3f, 1.f)},
        {TEXT("World.WallWarning"), NSLOCTEXT("ZimbleCues", "Wall", "Mur"), FLinearColor(1.f, 0.6f, 0.3f, 1.f)},
        {TEXT("World.MerchantArrive"), NSLOCTEXT("ZimbleCues", "Merchant", "Marchand"), FLinearColor(0.55f, 0.9f, 1.f, 1.f)},
        {TEXT("Bonus.Appear"), NSLOCTEXT("ZimbleCues", "Bonus", "Bonus"), FLinearColor(0.6f, 1.f, 0.6f, 1.f)},
        {TEXT("Chest.Spawn"), NSLOCTEXT("ZimbleCues", "Chest", "Coffre"), FLinearColor(1.f, 0.85f, 0.35f, 1.f)},
    };
    return Rules;
}

void UFeedbackSubsystem::RecordSoundCue(FName cue, FVector location)
{
    if (!UJolletUserSettings::Get()->bSoundCues)
    {
        return;
    }
    const FSoundCaptionRule* Rule = nullptr;
    for (const FSoundCaptionRule& Candidate : GetCaptionRules())
    {
        if (Candidate.cue == cue)
        {
            Rule = &Candidate;
            break;
        }
    }
    if (!Rule)
    {
        return;
    }
    const double Now = FPlatformTime::Seconds();
    // Old captions are pruned as a new captioned cue arrives, so between such cues the list can
    // hold some older than three seconds.
    captions.RemoveAll([Now](const FSoundCaption& Caption) { return Now - Caption.time > CaptionLifetime; });
    for (FSoundCaption& Caption : captions)
    {
        // Compares squares to avoid a root: 500 units apart gives 250000 and refreshes the old
        // caption, while exactly 600 gives 360000 and adds a second one.
        if (Caption.cue == cue && FVector::DistSquared(Caption.location, location) < CaptionMergeDistanceSquared)
        {
            Caption.location = location;
            Caption.time = Now;
            return;
        }
    }
    if (captions.Num() >= MaxCaptions)
    {
        // A refreshed caption can sit anywhere in the list, so the oldest is found by time.
        int32 Oldest = 0;
        for (int32 Index = 1; Index < captions.Num(); ++Index)
        {
            if (captions[Index].time < captions[Oldest].time)
            {
                Oldest = Index;
            }
        }
        captions.RemoveAt(Oldest);
    }
    FSoundCaption& Added = captions.AddDefaulted_GetRef();
    Added.location = location;
    Added.text = Rule->text;
    Added.colour = Rule->colour;
    Added.cue = cue;
    Added.time = Now;
}

void UFeedbackSubsystem::PostFeed(const FText& text, const FLinearColor& colour)
{
    UWorld* World = GetWorld();
    if (!World || text.IsEmpty())
    {
        return;
    }
    // Lines are only appended and never refreshed here, so index 0 is the oldest and a sixth line
    // pushes it out.
    if (feed.Num() >= MaxFeedEntries)
    {
        feed.RemoveAt(0);
    }
    FFeedEntry& Entry = feed.AddDefaulted_GetRef();
    Entry.text = text;
    Entry.colour = colour;
    // Game time stands still while the game is paused, so a line does not age behind a menu,
    // unlike captions, which use real time.
    Entry.time = World->GetTimeSeconds();
}
