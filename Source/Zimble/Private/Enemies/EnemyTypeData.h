// One enemy kind, authored as a data asset and named by wave rows, face data, summons and death
// spawns. The enemy subsystem copies it into a compact record when the kind is first registered
// and reads only that record per frame; nothing writes the asset at run time.
#pragma once

#include "CoreMinimal.h"
#include "UObject/DataAsset.h"

class UMaterialInterface;
class UStaticMesh;

UENUM(BlueprintType)
enum class EEnemyBehavior : uint8
{
    Chaser = 0,
    Ranged = 1,
};

UENUM(BlueprintType)
enum class EEnemyAbility : uint8
{
    None = 0,
    Charge = 1,
    Explode = 2,
    Heal = 3,
    Rally = 4,
    Burrow = 5,
    Nova = 6,
    Blink = 7,
    Stomp = 8,
    Spin = 9,
};

UENUM(BlueprintType)
enum class EEnemyGroupShape : uint8
{
    Cluster = 0,
    Line = 1,
    Chain = 2,
};

UCLASS(BlueprintType)
class UEnemyTypeData : public UPrimaryDataAsset
{
public:
    GENERATED_BODY(UEnemyTypeData, UPrimaryDataAsset)
    UEnemyTypeData();

    // Shown by the boss bar and the boss compass.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FText displayName;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    EEnemyBehavior behavior = EEnemyBehavior::Chaser;
    // Without a mesh the kind cannot be registered.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<UStaticMesh> mesh;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<UMaterialInterface> materialOverride;
    // Also the base of text and burst heights.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float meshScale = 1.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float heightOffset = 0.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    bool bCastShadow = false;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float moveSpeed = 250.f;
    // Fraction of the velocity error closed per second.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float acceleration = 6.f;
    // Collision and separation radius.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float radius = 45.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float separationStrength = 1.f;
    // Before the run and elite multipliers.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float maxHealth = 10.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float contactDamagePerSecond = 10.f;
    // The experience sweet dropped on death.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 experienceReward = 1;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float giftDropChance = 0.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float coinDropChance = 0.12f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 coinDropAmountMin = 1;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 coinDropAmountMax = 1;
    // Death shards, despawn puff and ring, boss-compass arrow.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    FLinearColor feedbackColor = FLinearColor(1.f, 0.37f, 0.64f, 1.f);
    // Ranged kinds hold this distance from the player.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float preferredDistance = 700.f;
    // Longest shot; also sets the projectile's lifetime.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float attackRange = 1100.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float attackInterval = 2.5f;
    // Without one the kind never shoots.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<UStaticMesh> projectileMesh;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<UMaterialInterface> projectileMaterial;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float projectileSpeed = 700.f;
    // Times the run damage multiplier.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float projectileDamage = 8.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float projectileRadius = 20.f;
    // A nova fires at least 6.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 projectilesPerShot = 1;
    // Degrees between neighbouring projectiles of a volley.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float projectileSpread = 15.f;
    // Reserved slots, half the run health growth, no elite or tint, music, sky and fanfare.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    bool bIsBoss = false;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<UEnemyTypeData> summonType;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float summonInterval = 6.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 summonCount = 0;
    // Bosses only: age after which it enrages; 0 never.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float enrageTime = 0.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    EEnemyAbility ability = EEnemyAbility::None;
    // Distance to the player within which the ability starts.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float abilityRange = 600.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float abilityWindup = 0.8f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float abilityDuration = 0.8f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float abilityRecovery = 1.f;
    // Stored as at least 0.1.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float abilityCooldown = 4.f;
    // Blast, heal, rally or blink radius.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float abilityRadius = 250.f;
    // Damage, heal rate or charge damage factor.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float abilityPower = 20.f;
    // Charge or spin speed.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float abilitySpeed = 900.f;
    // Charges and blasts also hurt other enemies.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    bool bAbilityHurtsEnemies = false;
    // A charger removes itself when its charge ends.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    bool bDiesAfterAbility = false;
    // Charges at once, whatever the range and face.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    bool bChargeOnSpawn = false;
    // Damage from the front is scaled by shieldDamageScale.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    bool bFrontShield = false;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float shieldDamageScale = 0.2f;
    // Degrees per second; 0 turns at once.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float turnRate = 0.f;
    // Approaches from the side.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    bool bFlanker = false;
    // Vanishes without a kill after this many seconds; 0 never.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float lifetime = 0.f;
    // May be the kind itself.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<UEnemyTypeData> deathSpawnType;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 deathSpawnCount = 0;
    // How many generations deep death spawns go (at least 1).
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 deathSpawnGenerations = 1;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float deathSpawnHealthScale = 1.f;
    // Enemies per spawn request of the wave spawner.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    int32 groupSize = 1;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    EEnemyGroupShape groupShape = EEnemyGroupShape::Cluster;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float groupSpacing = 100.f;
    // False: never elite, never tinted.
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    bool bCanBeElite = true;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    bool bDangerOutline = false;
};
