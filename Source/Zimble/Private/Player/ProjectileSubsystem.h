// Every projectile of both sides: the hero's shots, lobs and boomerangs and the enemies' and the
// final boss's shots. Projectiles are no actors but rows of parallel arrays, spawned by weapons,
// abilities, the enemy subsystem and item effects through SpawnProjectile. Ticks with the world
// after the actors, on the game clock, not while paused: moves the rows on their faces, resolves
// hits against the enemy grid or the hero, and draws them all through one instance renderer.
#pragma once

#include "Core/Color.h"
#include "CoreMinimal.h"
#include "Cube/FaceInstanceRenderer.h"
#include "GameFramework/WorldSubsystem.h"
#include "Shared/CubeSide.h"
#include "Shared/ProjectileParams.h"
#include "UObject/ObjectPtr.h"

class ACubeWorld;
class UEnemySubsystem;
class UNiagaraComponent;
class UNiagaraSystem;
class UPropSubsystem;

// The ids of the last enemies a projectile hit, so it never hits one twice while it remembers it.
// Ids, not indices: the enemy arrays are compacted between ticks.
struct FProjectileHitList
{
    static constexpr int32 Capacity = 8;

    bool Contains(int32 id) const;
    // Once full, a new id replaces the oldest.
    void Add(int32 id);
    void Reset() { count = 0; }

    int32 ids[Capacity] = {};
    int32 count = 0;
};

// The rest of a row: what detonation, lobs, boomerangs, ricochets and the drawn spin need.
struct FProjectileBehaviour
{
    float impactScale = 1.f;
    FName impactSound;
    float explosionRadius = 0.f;
    float explosionDamageRatio = 0.5f;
    FLinearColor impactColor = FLinearColor(1.f, 0.5f, 0.1f, 0.f);
    float knockback = 0.f;
    float stunTime = 0.f;
    float lobPeak = 0.f;
    // Never below MinTotalLifetime, so the lob and boomerang fractions stay finite.
    float totalLifetime = 1.5f;
    float baseHeight = 60.f;
    bool bItemDamage = false;
    // ReturnNone, ReturnOutward or ReturnHoming.
    uint8 returnState = 0;
    int32 ricochetsLeft = 0;
    float ricochetRange = 450.f;
    float spinSpeed = 0.f;
    float age = 0.f;
};

UCLASS()
class UProjectileSubsystem : public UTickableWorldSubsystem
{
public:
    GENERATED_BODY(UProjectileSubsystem, UTickableWorldSubsystem)
    UProjectileSubsystem() = default;

    static constexpr int32 MaxProjectiles = 2048;
    static constexpr int32 MaxImpactEffects = 24;
    static constexpr uint8 ReturnNone = 0;
    static constexpr uint8 ReturnOutward = 1;
    static constexpr uint8 ReturnHoming = 2;

    // False at the cap or without a mesh.
    UFUNCTION(BlueprintCallable)
    bool SpawnProjectile(const FProjectileParams& params);
    // Trails fade out; live detonation effects are left to expire.
    UFUNCTION(BlueprintCallable)
    void ClearAllProjectiles();
    UFUNCTION(BlueprintPure)
    int32 GetProjectileCount() const { return positions.Num(); }
    // Ends the enemy shots on that face within radius of the position at the next tick (a lob
    // still detonates there); returns how many.
    int32 ClearProjectilesInRadius(ECubeSide face, FVector2D position, float radius);
    // World location of a row, at its drawn height.
    FVector GetProjectileLocation(int32 index) const;
    // True when the enemy subsystem and the cube are known.
    bool EnsureReferences();

    // ---- USubsystem / tickable ----
    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;
    void Tick(float DeltaTime) override;
    TStatId GetStatId() const override { RETURN_QUICK_DECLARE_CYCLE_STAT(UProjectileSubsystem, STATGROUP_Tickables); }

    // ---- Rows: one element per projectile in every array; removal swaps the last row in ----
    TArray<FVector2D> positions;
    TArray<FVector2D> velocities;
    TArray<float> damages;
    TArray<float> radii;
    TArray<float> lifeLeft;
    TArray<float> meshScales;
    TArray<float> currentHeights;
    TArray<int32> pierceLeft;
    TArray<int32> visuals;
    TArray<FProjectileHitList> hitLists;
    TArray<ECubeSide> faces;
    TArray<EProjectileTeam> teams;
    TArray<bool> removeFlags;
    // May hold none.
    UPROPERTY(Transient)
    TArray<TObjectPtr<UNiagaraComponent>> trails;
    UPROPERTY(Transient)
    TArray<TObjectPtr<UNiagaraSystem>> impactSystems;
    TArray<FProjectileBehaviour> behaviours;

    // The detonation effects still alive, with their expiry on the platform clock.
    UPROPERTY(Transient)
    TArray<TObjectPtr<UNiagaraComponent>> impactEffects;
    TArray<double> impactEffectExpiries;
    UPROPERTY(Transient)
    TObjectPtr<ACubeWorld> cubeWorld;
    UPROPERTY(Transient)
    TObjectPtr<UEnemySubsystem> enemySubsystem;
    UPROPERTY(Transient)
    TObjectPtr<UPropSubsystem> propSubsystem;
    UPROPERTY(Transient)
    FFaceInstanceRenderer renderer;

protected:
    bool DoesSupportWorldType(const EWorldType::Type WorldType) const override;

private:
    // ---- The frame step, in order ----
    void RefreshHiddenFace();
    void MoveProjectiles(float deltaTime);
    void RemoveMarkedProjectiles();
    void UpdateEffects();
    void DrawProjectiles();

    // ---- One row ----
    // A boomerang's drag and homing; false when the row is done for this tick (marked for removal).
    bool StepReturn(int32 index, float deltaTime, bool bHasPlayer, const FFacePoint& playerPoint);
    void ResolveHits(int32 index, bool bHasPlayer, const FFacePoint& playerPoint);
    // True when the projectile is spent.
    bool HitEnemies(int32 index);
    bool HitPlayer(int32 index, bool bHasPlayer, const FFacePoint& playerPoint);
    // True when it re-aimed.
    bool RicochetProjectile(int32 index);
    void DetonateProjectile(int32 index);
    void RemoveProjectileAt(int32 index);

    void BlastEnemies(int32 index);
    void ShowDetonation(int32 index);
    // Fills the scratch with the targetable enemies touching the circle.
    void QueryEnemies(ECubeSide face, const FVector2D& position, float radius);
    void ReleaseTrail(UNiagaraComponent* trail);

    // Enemy indices of the running grid query.
    TArray<int32> scratchEnemies;
    uint8 lastTopFace = uint8(ECubeSide::Count);
};
