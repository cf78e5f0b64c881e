// The hero's own presentation: turns the events of the hero's components (damage, healing,
// shield, dash, special, coins) and of the pickups into bursts, rings, texts, camera kicks and
// sounds through the feedback subsystem, counts them in the run statistics, and animates the hero
// mesh: golden-hued afterimages while dashing that fly back after the dash, the skid lean, run
// dust, the running bob, leaning, breathing and squash, and the level-up celebration. The player
// character creates it last; it binds at begin play and ticks every frame on the game clock.
#pragma once

#include "Core/Color.h"
#include "CoreMinimal.h"
#include "GameFramework/ActorComponent.h"
#include "UObject/ObjectPtr.h"

class UDashComponent;
class UFeedbackSubsystem;
class UHealthComponent;
class UItemData;
class UMaterialInstanceDynamic;
class UMaterialInterface;
class UNiagaraComponent;
class UProgressionComponent;
class URunStatsSubsystem;
class UStaticMeshComponent;

// One afterimage: where it was left, and how far it is through holding and flying back.
struct FAfterimageGhost
{
    bool bActive = false;
    FVector location = FVector::ZeroVector;
    FRotator rotation = FRotator::ZeroRotator;
    // Game seconds; the largest float while the dash lasts.
    float holdRemaining = 0.f;
    bool bCatchingUp = false;
    float catchUpElapsed = 0.f;
    float age = 0.f;
    FLinearColor colour = FLinearColor::White;
};

UCLASS(ClassGroup = (Zimble), meta = (BlueprintSpawnableComponent))
class UPlayerFeedbackComponent : public UActorComponent
{
public:
    GENERATED_BODY(UPlayerFeedbackComponent, UActorComponent)
    UPlayerFeedbackComponent();

    UFUNCTION(BlueprintCallable)
    void SetAccentColor(FLinearColor color) { accentColor = color; }
    UFUNCTION(BlueprintPure)
    FLinearColor GetAccentColor() const { return accentColor; }
    // The owner's root lowered by the capsule's scaled half height (90 for any other owner).
    FVector GetFeetLocation() const;

    // ---- Handlers, bound at begin play to what exists ----
    void HandlePlayerDamaged(float amount, bool blocked);
    void HandleHealed(float amount);
    void HandleSegmentsChanged(int32 segments, int32 maxSegments);
    void HandleDashed(const FVector& direction);
    void HandleSpecialActivated();
    void HandleCoinsAdded(int32 newTotal, int32 added);
    void HandleItemAdded(UItemData* item, int32 newCount);
    void HandleExperienceCollected(int32 amount);
    // The tick's level step: a level other than the last one seen is recorded and celebrated.
    void UpdateLevel(int32 level);

    const TArray<FAfterimageGhost>& GetGhosts() const { return ghosts; }
    // Afterimages spawned since begin play, for the run summary.
    int32 GetGhostsSpawned() const { return ghostsSpawned; }
    float GetSkidLean() const { return skidLean; }
    float GetRunAmount() const { return runAmount; }

    // UActorComponent
    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    // The hero data's accent colour, kept for the hero's other presentation; the ghosts stay golden.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FLinearColor accentColor = FLinearColor(1.f, 0.82f, 0.25f, 1.f);

    // ---- Tuning ----
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 afterimageCount = 6;
    // Game seconds between two ghosts while dashing.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float afterimageInterval = 0.035f;
    // Expected to read the vector "Tint" and the scalar "Opacity"; one dynamic instance per ghost.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<UMaterialInterface> afterimageMaterial;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float ghostHoldTime = 0.08f;
    // Extra hold per ghost in spawn order, so they leave one after the other.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float ghostStagger = 0.025f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float ghostCatchUpDuration = 0.16f;
    // Degrees of hue from one ghost to the next.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float ghostHueStep = 55.f;
    // Degrees.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float skidLeanAngle = 18.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float skidDuration = 0.3f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float dustInterval = 0.22f;

    // ---- References ----
    UPROPERTY(Transient)
    TArray<TObjectPtr<UStaticMeshComponent>> afterimageMeshes;
    // Empty without an afterimage material.
    UPROPERTY(Transient)
    TArray<TObjectPtr<UMaterialInstanceDynamic>> afterimageMaterials;
    UPROPERTY(Transient)
    TObjectPtr<UStaticMeshComponent> heroMeshComponent;
    UPROPERTY(Transient)
    TObjectPtr<UNiagaraComponent> activeDashTrail;
    UPROPERTY(Transient)
    TObjectPtr<UFeedbackSubsystem> feedback;
    UPROPERTY(Transient)
    TObjectPtr<URunStatsSubsystem> runStats;
    UPROPERTY(Transient)
    TObjectPtr<UHealthComponent> health;
    UPROPERTY(Transient)
    TObjectPtr<UDashComponent> dash;
    UPROPERTY(Transient)
    TObjectPtr<UProgressionComponent> progression;

private:
    // Begin play's steps, in order.
    void CacheServices();
    void BindSources();
    void FindHeroMesh();
    void CreateGhosts();
    void UnbindSources();

    // The tick's steps, in order.
    void RecordDistanceMoved();
    bool UpdateDashState(float DeltaTime);
    void UpdateFade(float DeltaTime);
    void UpdateSkid(float DeltaTime);
    void UpdateEffects(float DeltaTime, const FVector& velocity, bool bGrounded, bool bDashing);
    void UpdateRunDust(float DeltaTime, float speed, bool bGrounded);

    void HandleDashEnded();
    void SpawnAfterimage();
    void SetGhostOpacity(int32 slot, float opacity);
    void HideGhost(int32 slot);
    // Deactivates the trail when it still runs; forgets it in every case.
    void StopDashTrail();

    // The hero mesh's transform before any procedural motion.
    FVector baseLocation = FVector::ZeroVector;
    FQuat baseRotation = FQuat::Identity;
    FVector baseScale = FVector::OneVector;

    TArray<FAfterimageGhost> ghosts;
    int32 ghostCursor = 0;
    // Ghosts of the current dash, for the hue.
    int32 ghostCounter = 0;
    float ghostSpawnTimer = 0.f;
    int32 ghostsSpawned = 0;

    FVector dashDirection = FVector(1.0, 0.0, 0.0);
    bool bWasDashing = false;
    // -1: no skid.
    float skidTimer = -1.f;
    // Degrees.
    float skidLean = 0.f;
    float dustTimer = 0.f;

    // Run motion: amount 0..1, phases in radians, leans in degrees.
    float runAmount = 0.f;
    float stridePhase = 0.f;
    float idlePhase = 0.f;
    float pitchLean = 0.f;
    float rollLean = 0.f;

    FVector lastOwnerLocation = FVector::ZeroVector;
    // -1: no count seen yet.
    int32 lastShieldSegments = -1;
    int32 lastLevel = 1;
};
