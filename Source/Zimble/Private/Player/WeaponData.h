// One weapon of the hero, authored as a data asset: its fire mode, base values, visuals, cues
// and level rows. Heroes name their starting weapon by it; the weapon component, the level-up
// cards, the camera and the run save read it; nothing writes it at run time.
#pragma once

#include "Core/Color.h"
#include "CoreMinimal.h"
#include "Shared/ItemRarity.h"
#include "Shared/WeaponFireMode.h"
#include "UObject/DataAsset.h"

class UMaterialInterface;
class UStaticMesh;
class UTexture2D;

// One level step of a weapon; a slot at level L applies the first L - 1 rows, cumulatively.
USTRUCT(BlueprintType)
struct FWeaponLevelBonus
{
    GENERATED_BODY(FWeaponLevelBonus)

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FText description;
    // Added to baseDamage.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float damageBonus = 0.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float cooldownMultiplier = 1.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 extraProjectiles = 0;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 extraPierce = 0;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float areaMultiplier = 1.f;
};

UCLASS(BlueprintType)
class UWeaponData : public UPrimaryDataAsset
{
public:
    GENERATED_BODY(UWeaponData, UPrimaryDataAsset)
    UWeaponData() = default;

    // levelBonuses count + 1: a weapon without rows stays at level 1.
    UFUNCTION(BlueprintPure)
    int32 GetMaxLevel() const { return levelBonuses.Num() + 1; }

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FText displayName = NSLOCTEXT("Zimble", "DefaultWeaponName", "Weapon");
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FText description;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<UTexture2D> icon;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    EItemRarity rarity = EItemRarity::Common;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    EWeaponFireMode fireMode = EWeaponFireMode::NearestTarget;
    // At level 1, before the statistics.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float baseDamage = 5.f;
    // Seconds between firings at level 1, before the statistics.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float cooldown = 1.f;
    // Projectiles, beams, cones, strikes, blades... at level 1.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 projectileCount = 1;
    // Fan spacing in degrees; the cone and breath width.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float spreadAngle = 12.f;
    // Extra chain jumps for ChainLightning and HammerDrop.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 pierce = 0;
    // Targeting range.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float range = 1400.f;
    // Scaled by area.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float auraRadius = 250.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FLinearColor auraRingColor = FLinearColor(1.f, 0.6f, 0.85f, 1.f);
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float auraRingOpacity = 0.35f;
    // Degrees per second.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float auraSpinSpeed = 0.f;
    // Scaled by the ProjectileSpeed stat; also how fast tornados and spotlights move.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float projectileSpeed = 1200.f;
    // Also the beam and slash half-width.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float projectileRadius = 25.f;
    // Also a lob's flight time and a tornado's or spotlight's life.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float projectileLifetime = 1.2f;
    // Also the mesh of tornados, hammers and spotlights.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<UStaticMesh> projectileMesh;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<UMaterialInterface> projectileMaterial;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float projectileScale = 1.f;
    // Above the face.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float projectileHeight = 60.f;
    // The Aura ring; the IceTrail and Puddle patch.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<UStaticMesh> auraMesh;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<UMaterialInterface> auraMaterial;
    // Effect cues.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FName projectileTrailFx;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FName impactFx;
    // Sound cues.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FName fireSound;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FName hitSound;
    // Also the blast of strikes and hammers.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float explosionRadius = 0.f;
    // Of the hit damage; the slash-mark ratio.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float explosionDamageRatio = 0.5f;
    // An alpha of 0 lets the feedback subsystem pick palette colours.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FLinearColor impactColor = FLinearColor(1.f, 0.5f, 0.1f, 0.f);
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float orbitRadius = 190.f;
    // Degrees per second.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float orbitSpeed = 200.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float bladeHitRadius = 55.f;
    // Before a blade may hit the same enemy again; the tick of tornados and spotlights.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float bladeHitInterval = 0.4f;
    // The push of blades, cones, slaps, sweeps, shields, tornados and hammers.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float bladeKnockback = 280.f;
    // Orbit radius factor at the peak of a fly-out.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float flyOutRadiusMultiplier = 1.5f;
    // Also the sweep's duration.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float flyOutDuration = 0.3f;
    // Blades, shields, pets and the sweep blade.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<UStaticMesh> bladeMesh;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float bladeScale = 1.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float bladeHeight = 55.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FName bladeTrailFx;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TArray<FName> flyOutFx;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FName flyOutSound;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float flyOutCameraZoom = 0.012f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float flyOutCameraPitch = 0.4f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FLinearColor flyOutColor = FLinearColor(0.6f, 0.85f, 1.f, 1.f);
    // ChainLightning and HammerDrop.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 chainJumps = 1;
    // Scaled by area; the floor of a ricochet's range.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float chainRange = 420.f;
    // Per jump.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float chainDamageFalloff = 0.85f;
    // Per hit.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float stunChance = 0.f;
    // Bolts, beams and sparks.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FLinearColor boltColor = FLinearColor(0.45f, 0.8f, 1.f, 1.f);
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float boltStartHeight = 160.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float lobPeak = 260.f;
    // Scatter of lobs and of mine placement.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float lobSpread = 160.f;
    // Walked between two ice patches.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float trailSpacing = 70.f;
    // Stun seconds of patch pulses.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float trailFreeze = 0.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float projectileKnockback = 0.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    bool bProjectileReturns = false;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 ricochets = 0;
    // Degrees per second (projectiles, tornados).
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float projectileSpin = 0.f;
    // 0: projectileLifetime.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float patchLifetime = 0.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float patchTickInterval = 0.5f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float patchDamageRatio = 0.3f;
    // Speed factor of slowed enemies; 1 does not slow.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float slowFactor = 1.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float slowDuration = 1.f;
    // Per second, of the damage (Pet breath).
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float burnDamageRatio = 0.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float burnDuration = 3.f;
    // Where a mode names a fallback, 0 uses it.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float stunDuration = 0.f;
    // Granted when the weapon reaches its maximum level.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 maxLevelDashCharges = 0;
    // Hammer impacts add a hit-stop at maximum level.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    bool bMaxLevelImpactFrame = false;
    // Blade damage bonus from the hero's speed.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float speedDamageBonus = 0.f;
    // Bosses to defeat before the weapon is offered.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 unlockBosses = 0;
    // One row per level above 1.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TArray<FWeaponLevelBonus> levelBonuses;
};
