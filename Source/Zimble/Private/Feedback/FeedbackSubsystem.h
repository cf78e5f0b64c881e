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
#include "Shared/FacePoint.h"
#include "Shared/FeedbackTextStyle.h"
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

UCLASS()
class UFeedbackSubsystem : public UTickableWorldSubsystem
{
public:
    GENERATED_BODY(UFeedbackSubsystem, UTickableWorldSubsystem)
    UFeedbackSubsystem();

    static constexpr int32 MaxCaptions = 6;
    static constexpr int32 MaxFeedEntries = 5;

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

protected:
    bool DoesSupportWorldType(const EWorldType::Type WorldType) const override;

private:
    // The gate and lookup shared by every play; null when refused.
    const FSoundEntry* PrepareSound(FName cue, float volumeScale, USoundBase*& outAsset);
    // Works out the cue's volume, pitch, category and spatialisation, then starts it through StartAudio.
    UAudioComponent* StartCueAudio(FName cue, const FSoundEntry& entry, USoundBase* asset, float volumeScale, bool bUI, bool b3D,
                                   USceneComponent* attachParent, const FVector& location);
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

    TArray<FSoundCaption> captions;
    TArray<FFeedEntry> feed;
    TSharedPtr<FStreamableHandle> preloadHandle;
    FTSTicker::FDelegateHandle tickerHandle;
    TWeakObjectPtr<AActor> effectActor;
};
