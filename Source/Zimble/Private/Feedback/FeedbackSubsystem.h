// The presentation service of a game world: every sound, music, effect, floating text, caption
// and feed line the game shows is asked for here by cue name. Gameplay code in any area calls it
// fire-and-forget (find it with GetWorld()->GetSubsystem<UFeedbackSubsystem>()); it starts with
// the world, takes its libraries at world BeginPlay and ticks with the world while not paused.
#pragma once

#include "Core/Color.h"
#include "Core/MulticastDelegate.h"
#include "CoreMinimal.h"
#include "Feedback/FeedbackCues.h"
#include "GameFramework/Ticker.h"
#include "GameFramework/WorldSubsystem.h"
#include "Shared/BurstStyle.h"
#include "Shared/FacePoint.h"
#include "Shared/FeedbackTextStyle.h"
#include "Shared/InstancedMeshSetup.h"
#include "Shared/ZMSoundCategory.h"
#include "UObject/ObjectPtr.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

class AActor;
class ACubeWorld;
class FStreamableHandle;
class UFaceData;
class UAudioComponent;
class UFeedbackConfig;
class UInstancedStaticMeshComponent;
class UNiagaraComponent;
class UNiagaraSystem;
class USceneComponent;
class USoundAttenuation;
class USoundBase;
class USoundClass;
class USoundLibrary;
class UVfxLibrary;
struct FMusicEntry;
struct FSoundEntry;

DECLARE_MULTICAST_DELEGATE_ThreeParams(FFeedbackFloatingTextSignature, const FVector&, const FText&, EFeedbackTextStyle);
DECLARE_MULTICAST_DELEGATE_FourParams(FFeedbackDamageNumberSignature, const FVector&, float, bool, int32);

// A live sound caption for players without sound.
struct FSoundCaption
{
    FVector location = FVector::ZeroVector;
    FText text;
    FLinearColor colour = FLinearColor::White;
    FName cue;
    // Real seconds.
    double time = 0.0;
};

// One row of the fixed table of captioned cues.
struct FSoundCaptionRule
{
    FName cue;
    FText text;
    FLinearColor colour = FLinearColor::White;
};

// One announcement line of the event feed.
struct FFeedEntry
{
    FText text;
    FLinearColor colour = FLinearColor::White;
    // World game seconds when posted.
    double time = 0.0;
};

// One straight segment of a lightning bolt or beam.
struct FEffectBolt
{
    FVector start = FVector::ZeroVector;
    FVector end = FVector::ZeroVector;
    FLinearColor colour = FLinearColor::White;
    float width = 0.f;
    float glow = 0.f;
    // Dilated seconds.
    float lifeRemaining = 0.f;
    float lifeTotal = 0.f;
};

// An expanding ground ring, or a spinning summon circle under a spawning enemy.
struct FEffectRing
{
    FVector position = FVector::ZeroVector;
    FLinearColor colour = FLinearColor::White;
    float startRadius = 0.f;
    float endRadius = 0.f;
    // Dilated seconds; at least 0.05.
    float duration = 1.f;
    float elapsed = 0.f;
    float alpha = 1.f;
    bool bCircle = false;
};

// The bobbing sign over a boss spawn point.
struct FWarningSign
{
    FVector position = FVector::ZeroVector;
    float remaining = 0.f;
    float age = 0.f;
};

// A short zoom, pitch and roll kick that the hero camera adds, aged on undilated time.
struct FCameraMoment
{
    float zoom = 0.f;
    // Degrees.
    float pitch = 0.f;
    float roll = 0.f;
    float duration = 0.3f;
    float elapsed = 0.f;
};

UCLASS()
class UFeedbackSubsystem : public UTickableWorldSubsystem
{
public:
    GENERATED_BODY(UFeedbackSubsystem, UTickableWorldSubsystem)
    UFeedbackSubsystem();

    static constexpr int32 MaxCaptions = 6;
    static constexpr int32 MaxFeedEntries = 5;
    static constexpr int32 MaxParticles = 3000;
    static constexpr int32 MaxBoltSegments = 900;
    static constexpr int32 MaxRings = 160;
    static constexpr int32 MaxWarningSigns = 16;
    static constexpr int32 MaxCameraMoments = 8;

    // ---- Libraries and lookups ----
    UFUNCTION(BlueprintPure)
    UFeedbackConfig* GetConfig() const;
    // Writes the cue's table scale (1 when the library lacks it) and returns its system or null.
    UFUNCTION(BlueprintCallable)
    UNiagaraSystem* GetVfx(FName cue, float& scale);
    static EZMSoundCategory ResolveCategory(EZMSoundCategory category, FName cue);
    // The sound class a category plays through (SC_UI, SC_Music, SC_Effects).
    static USoundClass* GetSoundClass(EZMSoundCategory category);
    // The loaded asset of a sound or music cue, cached per library; a failed load is kept as null.
    USoundBase* MakeSoundAsset(FName cue, const FSoundEntry& entry);
    USoundBase* MakeSoundAsset(FName cue, const FMusicEntry& entry);
    static USoundBase* MakeSoundFromSoftPtr(const TSoftObjectPtr<USoundBase>& sound);

    // ---- Sounds ----
    UFUNCTION(BlueprintCallable)
    UAudioComponent* PlaySound(FName cue, float volumeScale = 1.f, bool bUI = false);
    UFUNCTION(BlueprintCallable)
    UAudioComponent* PlaySoundAtLocation(FName cue, FVector location, float volumeScale = 1.f);
    UFUNCTION(BlueprintCallable)
    UAudioComponent* PlaySoundAtFacePoint(FName cue, const FFacePoint& point, float height, float volumeScale = 1.f);
    UFUNCTION(BlueprintCallable)
    UAudioComponent* PlaySoundAttached(FName cue, USceneComponent* parent, float volumeScale = 1.f);
    UFUNCTION(BlueprintCallable)
    void StopSound(FName cue, UAudioComponent* audio);
    // Restarts a looping sound when its voice ends, unless it was stopped.
    UFUNCTION()
    void HandleLoopFinished(UAudioComponent* audio);
    // The one component builder of every play, cue or music: no variance, no gate.
    UAudioComponent* StartAudio(USoundBase* asset, float volume, float pitch, bool bLoop, bool bSpatial, float distanceScale,
                                USceneComponent* attachParent, FVector location, bool bUI, EZMSoundCategory category);
    USoundAttenuation* GetAttenuation(float distanceScale);

    // ---- Music ----
    // Switches the main music, cross-fading from the old track; the playing cue does not restart.
    UFUNCTION(BlueprintCallable)
    void PlayMusic(FName cue);
    // "Music.Face.<name after the asset name's last underscore>" when the library has it, else
    // "Music.Gameplay".
    UFUNCTION(BlueprintCallable)
    void PlayFaceMusic(UFaceData* face);
    // A negative fade uses the current cue's own fadeOutTime.
    UFUNCTION(BlueprintCallable)
    void StopMusic(float fadeOutTime);
    // The boss layer starts silent and muffled; SetDangerLevel swells it.
    UFUNCTION(BlueprintCallable)
    void StartBossMusic();
    // A negative fade uses the boss cue's own fadeOutTime.
    UFUNCTION(BlueprintCallable)
    void StopBossMusic(float fadeOutTime);
    UFUNCTION(BlueprintCallable)
    void SetDangerLevel(float level);
    // Both layers' volumes and low-pass filters from the menu blend, boss intensity and musicFade.
    UFUNCTION(BlueprintCallable)
    void ApplyMusicMix();
    // Core ticker callback: eases the menu blend and the boss intensity, paused or not.
    bool TickMusicBlend(float dt);

    // ---- Texts, captions and feed ----
    UFUNCTION(BlueprintCallable)
    void ShowText(const FVector& location, const FText& text, EFeedbackTextStyle style);
    UFUNCTION(BlueprintCallable)
    void ShowTextAtFacePoint(const FFacePoint& point, float height, const FText& text, EFeedbackTextStyle style);
    UFUNCTION(BlueprintCallable)
    void ShowDamageNumber(const FFacePoint& point, float height, float amount, bool bBig, int32 mergeKey);
    UFUNCTION(BlueprintCallable)
    void RecordSoundCue(FName cue, FVector location);
    UFUNCTION(BlueprintCallable)
    void PostFeed(const FText& text, const FLinearColor& colour = FLinearColor::White);
    const TArray<FSoundCaption>& GetCaptions() const { return captions; }
    const TArray<FFeedEntry>& GetFeed() const { return feed; }
    static const TArray<FSoundCaptionRule>& GetCaptionRules();

    // ---- World effects (particles, bolts, rings, circles, signs, effect spawns) ----
    // A colour with alpha 0 or below takes a palette colour per particle.
    void Burst(FVector location, EBurstStyle style, const FLinearColor& colour, int32 count, float scale);
    void BurstAt(const FFacePoint& point, float height, EBurstStyle style, const FLinearColor& colour, int32 count, float scale);
    void BoltAt(const FFacePoint& from, float fromHeight, const FFacePoint& to, float toHeight, const FLinearColor& colour, float width);
    void BoltArc(FVector from, FVector to, const FLinearColor& colour, float width);
    void BeamAt(const FFacePoint& from, float fromHeight, const FFacePoint& to, float toHeight, const FLinearColor& colour, float width);
    void Ring(FVector location, const FLinearColor& colour, float startRadius, float endRadius, float duration, float alpha);
    void RingAt(const FFacePoint& point, const FLinearColor& colour, float startRadius, float endRadius, float duration, float alpha);
    void SummonCircle(const FFacePoint& point, float radius, float duration, const FLinearColor& colour);
    void WarningSign(const FFacePoint& point, float height, float duration);
    void SpawnVfx(FName cue, FVector location, FRotator rotation, float scale);
    UNiagaraComponent* SpawnVfxAttached(FName cue, USceneComponent* parent, FVector offset, FRotator rotation, float scale,
                                        bool bAutoDestroy);
    void ClearAll();
    // One jittered chain of segments from start to end (3 to 16 of them).
    void AddBolt(const FVector& start, const FVector& end, const FLinearColor& colour, float width, float glow, float jitter, float life);
    // The mesh's instances become exactly these, in world space, in one batch.
    void SyncInstances(UInstancedStaticMeshComponent* mesh, const TArray<FTransform>& transforms, const TArray<float>& customFloats,
                       int32 floatsPerInstance);
    int32 GetParticleCount() const { return particlePositions.Num(); }
    const TArray<FEffectBolt>& GetBolts() const { return bolts; }
    const TArray<FEffectRing>& GetRings() const { return rings; }
    const TArray<FWarningSign>& GetWarningSigns() const { return warningSigns; }
    // The most particles alive at once in this world, for the run summary.
    int32 GetPeakParticleCount() const { return peakParticleCount; }

    // ---- Shake, rumble, hit-stop and time ----
    void AddTrauma(float amount);
    void GetCameraShake(FVector& offset, float& roll) const;
    void CameraMoment(float zoom, float pitch, float roll, float duration);
    void GetCameraMoments(float& zoom, float& pitch, float& roll) const;
    void HitStop(float duration, bool bMajor);
    void PlayHitStop(float duration);
    void SlowMotion(float scale, float duration);
    // The only writer of the global time dilation.
    void RefreshTimeDilation();
    const TArray<FCameraMoment>& GetCameraMomentList() const { return cameraMoments; }
    // Hit-stops started in this world, for the run summary.
    int32 GetHitStopCount() const { return hitStopCount; }

    // ---- Locked-edge barrier ----
    // Every tick, on undilated time, before the roll check.
    void UpdateBarrier(float rt);
    // Bound to the cube's OnLockedFaceBumped; comes every tick the player presses on.
    void HandleLockedFaceBumped(ECubeSide face);

    // ---- USubsystem / tickable ----
    void Initialize(FSubsystemCollectionBase& Collection) override;
    void OnWorldBeginPlay(UWorld& InWorld) override;
    void Deinitialize() override;
    void Tick(float DeltaTime) override;
    TStatId GetStatId() const override { RETURN_QUICK_DECLARE_CYCLE_STAT(UFeedbackSubsystem, STATGROUP_Tickables); }

    // ---- Reflected state ----
    UPROPERTY(Transient)
    TObjectPtr<UVfxLibrary> vfxLibrary;
    UPROPERTY(Transient)
    TObjectPtr<USoundLibrary> soundLibrary;
    UPROPERTY(Transient)
    TMap<FName, TObjectPtr<UNiagaraSystem>> loadedVfx;
    // One cache per library, so a name that is both a sound and a music cue keeps both assets.
    UPROPERTY(Transient)
    TMap<FName, TObjectPtr<USoundBase>> loadedSounds;
    UPROPERTY(Transient)
    TMap<FName, TObjectPtr<USoundBase>> loadedMusic;
    UPROPERTY(Transient)
    TMap<int32, TObjectPtr<USoundAttenuation>> attenuations;
    UPROPERTY(Transient)
    TObjectPtr<UAudioComponent> musicAudio;
    UPROPERTY(Transient)
    TObjectPtr<UAudioComponent> bossMusicAudio;
    UPROPERTY(Transient)
    TObjectPtr<UInstancedStaticMeshComponent> barrierMesh;
    UPROPERTY(Transient)
    TObjectPtr<UFeedbackConfig> config;
    UPROPERTY(Transient)
    TObjectPtr<ACubeWorld> cubeWorld;
    UPROPERTY(Transient)
    TObjectPtr<UInstancedStaticMeshComponent> particleMesh;
    UPROPERTY(Transient)
    TObjectPtr<UInstancedStaticMeshComponent> ringMesh;
    UPROPERTY(Transient)
    TObjectPtr<UInstancedStaticMeshComponent> circleMesh;
    UPROPERTY(Transient)
    TObjectPtr<UInstancedStaticMeshComponent> signMesh;

    // ---- Unreflected state written by other areas ----
    FFeedbackFloatingTextSignature FloatingTextDelegate;
    FFeedbackDamageNumberSignature DamageNumberDelegate;
    // Party-mode game speed, set by the run game mode at run start.
    float speedFactor = 1.f;
    bool bTimeDilated = false;
    // The player controller's death or victory slow motion; 1 = none.
    float externalTimeDilation = 1.f;
    // 1 while an in-run menu pauses the game, else 0.
    float menuMusicTarget = 0.f;
    float musicFade = 1.f;

    // ---- Sound gate state ----
    TMap<FName, double> lastPlayTimes;
    TArray<double, TInlineAllocator<32>> recentEffectStarts;
    TArray<TWeakObjectPtr<UAudioComponent>> loopingSounds;

    // ---- Music state ----
    FName currentMusicCue;
    FName faceMusicCue;
    // Eased towards menuMusicTarget.
    float menuMusicBlend = 0.f;
    float dangerTarget = 0.f;
    // Eased towards dangerTarget; 0 when the boss layer starts.
    float bossIntensity = 0.f;

    // ---- Effect frame ----
    float groundHeight = 0.f;
    bool bRotationCleared = false;

    // ---- Particles: parallel arrays, one index per particle ----
    TArray<FVector> particlePositions;
    TArray<FVector> particleVelocities;
    TArray<float> particleLives;
    TArray<float> particleLifeTotals;
    TArray<float> particleSizes;
    TArray<FLinearColor> particleColours;
    TArray<float> particleGlows;
    // Degrees per second: pitch, then yaw.
    TArray<FVector2f> particleSpins;
    TArray<EBurstStyle> particleStyles;

    // ---- Time state written by other areas (then RefreshTimeDilation) ----
    // Real seconds; 0 = none.
    double slowMotionUntil = 0.0;
    float slowMotionScale = 1.f;

    // ---- Shake and hit-stop state ----
    float trauma = 0.f;
    // Undilated seconds, the noise input.
    float shakeClock = 0.f;
    // Real seconds from the platform clock.
    double rumbleUntil = 0.0;
    float lastRumbleIntensity = 0.f;
    double hitStopUntil = 0.0;
    float hitStopCharge = 0.f;
    double lastChargeTime = 0.0;
    double lastHitStopTime = -100.0;

    // ---- Locked-edge barrier state ----
    // One per world direction, in the order +X, -X, +Y, -Y; 0..1.
    float barrierVisibility[4] = {0.f, 0.f, 0.f, 0.f};
    // 1 at a bump, then decaying.
    float barrierFlash = 0.f;
    // Undilated seconds.
    float barrierClock = 0.f;

protected:
    bool DoesSupportWorldType(const EWorldType::Type WorldType) const override;

private:
    // The gate and lookup shared by every play, with the cue's resolved category; null when refused.
    const FSoundEntry* PrepareSound(FName cue, float volumeScale, USoundBase*& outAsset, EZMSoundCategory& outCategory);
    // Works out the cue's volume, pitch, category and spatialisation, then starts it through StartAudio.
    UAudioComponent* StartCueAudio(const FSoundEntry& entry, EZMSoundCategory category, USoundBase* asset, float volumeScale, bool bUI,
                                   bool b3D, USceneComponent* attachParent, const FVector& location);
    void BindLoop(UAudioComponent* audio);
    // True and the world location when the point is on the standing cube's top face.
    bool FacePointOnTop(const FFacePoint& point, float height, FVector& outLocation) const;
    void PreloadAssets();
    // Takes a looping or music sound off the replay list and lets it die after its fade.
    void FadeOutAndForget(UAudioComponent* audio, float fadeOutTime);
    // Music
    float GetMusicRowFadeOut(FName cue, float fallback) const;
    float GetMusicRowVolume(FName cue) const;
    static void ApplyLayerMix(UAudioComponent* audio, float volume, float cutoff);

    // Effect steps of the tick, in order.
    void ClearEffectsForRoll();
    void SimulateParticles(float deltaTime);
    void AgeBolts(float deltaTime);
    void AgeRingsAndSigns(float deltaTime);
    void BuildParticleInstances();
    void BuildBoltInstances();
    void BuildRingInstances();
    void BuildSignInstances();
    void UploadEffectInstances();
    void ReserveEffects();
    void AddParticle(const FVector& location, EBurstStyle style, const FLinearColor& colour, float scale, float rootScale);
    void RemoveParticle(int32 index);
    // Time steps of the tick: end-of-stop refresh, then trauma, shake clock and moments on real time.
    void RefreshWhenStopsEnd();
    void DecayShake(float realDeltaTime);
    void RestoreTimeDilation();
    // Barrier steps of one locked edge, in the order they are drawn.
    struct FBarrierEdge;
    void AddBarrierGlow(const FBarrierEdge& edge);
    void AddBarrierWall(const FBarrierEdge& edge, float intensity);
    void AddBarrierTriangle(const FBarrierEdge& edge, float intensity);
    void ReserveBarrier();
    void AddBarrierInstance(const FBarrierEdge& edge, const FVector& location, const FVector& scale, const FLinearColor& colour,
                            float alpha);

    TArray<FSoundCaption> captions;
    TArray<FFeedEntry> feed;
    TSharedPtr<FStreamableHandle> preloadHandle;
    FTSTicker::FDelegateHandle tickerHandle;
    TWeakObjectPtr<AActor> effectActor;

    TArray<FEffectBolt> bolts;
    TArray<FEffectRing> rings;
    TArray<FWarningSign> warningSigns;
    TArray<FCameraMoment> cameraMoments;
    // This tick's instance lists, rebuilt in full and kept for their capacity.
    TArray<FTransform> particleTransforms;
    TArray<float> particleFloats;
    TArray<FTransform> ringTransforms;
    TArray<float> ringFloats;
    TArray<FTransform> circleTransforms;
    TArray<float> circleFloats;
    TArray<FTransform> signTransforms;
    TArray<float> noFloats;
    TArray<FTransform> barrierTransforms;
    TArray<float> barrierFloats;
    FDelegateHandle lockedFaceBumpedHandle;
    FInstanceSyncScratch syncScratch;
    int32 peakParticleCount = 0;
    int32 hitStopCount = 0;
};
