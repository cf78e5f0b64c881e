// Everything one projectile needs, built by weapons, abilities, the candle sentry, the final boss,
// enemies and item effects and handed to UProjectileSubsystem::SpawnProjectile, which copies it
// into its rows. Content may author or edit every field.
#pragma once

#include "Core/Color.h"
#include "CoreMinimal.h"
#include "Shared/FacePoint.h"
#include "UObject/ObjectPtr.h"

class UMaterialInterface;
class UNiagaraSystem;
class UStaticMesh;

// The side a projectile belongs to: player shots hit enemies and props, enemy shots the hero.
UENUM(BlueprintType)
enum class EProjectileTeam : uint8
{
    Player = 0,
    Enemy = 1,
};

USTRUCT(BlueprintType)
struct FProjectileParams
{
    GENERATED_BODY(FProjectileParams)

    // A projectile without a mesh is refused.
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    TObjectPtr<UStaticMesh> mesh;
    // None keeps the mesh's own.
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    TObjectPtr<UMaterialInterface> material;
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    FFacePoint origin;
    // Normalised at spawn; a zero direction leaves the projectile where it starts.
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    FVector2D direction = FVector2D(1.0, 0.0);
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float speed = 1000.f;
    // Of a direct hit; the blast deals damage x explosionDamageRatio.
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float damage = 5.f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float radius = 25.f;
    // Seconds of flight; for a lob, the flight time to its landing.
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float lifetime = 1.5f;
    // Further targets after the first.
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    int32 pierce = 0;
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float meshScale = 1.f;
    // Flying height above the face; a lob's starting height.
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float height = 60.f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    EProjectileTeam team = EProjectileTeam::Player;
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    TObjectPtr<UNiagaraSystem> trailSystem;
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float trailScale = 1.f;
    // Spawned where it detonates.
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    TObjectPtr<UNiagaraSystem> impactSystem;
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float impactScale = 1.f;
    // Cue played where it detonates.
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    FName impactSound;
    // 0: no blast.
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float explosionRadius = 0.f;
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float explosionDamageRatio = 0.5f;
    // Colour of the detonation's rings and bursts; an alpha of 0 shows none.
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    FLinearColor impactColor = FLinearColor(1.f, 0.5f, 0.1f, 0.f);
    // Above 0: a lob of that peak height that hits nothing in flight and detonates on landing.
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float lobPeak = 0.f;
    // Push speed given to an enemy it hits.
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float knockback = 0.f;
    // A boomerang: slows down, then flies back to the hero.
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    bool bReturns = false;
    // Times it may re-aim at a new enemy instead of ending.
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    int32 ricochets = 0;
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float ricochetRange = 450.f;
    // Yaw spin of the drawn instance in degrees per second; 0 faces the direction of travel.
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float spinSpeed = 0.f;
    // Seconds of stun for every enemy hit directly.
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    float stunTime = 0.f;
    // Direct hits count as item damage rather than weapon damage.
    UPROPERTY(EditAnywhere, BlueprintReadWrite)
    bool bItemDamage = false;
};
