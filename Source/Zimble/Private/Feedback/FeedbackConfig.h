// Feedback tuning of the run level: effect meshes, camera framing, shake and hit-stop. Authored
// content handed over by the run game mode; read-only at run time.
#pragma once

#include "CoreMinimal.h"
#include "UObject/DataAsset.h"
#include "UObject/ObjectPtr.h"

// Forward declarations are enough because the class below holds only pointers to these types. A
// source file that uses a mesh or material through them must include the full type.
class UStaticMesh;
class UMaterialInterface;

// The values below are defaults: an asset saves only what differs from them. Changing a number
// here therefore also changes each existing asset that never overrode it.
UCLASS(BlueprintType)
class UFeedbackConfig : public UDataAsset
{
public:
    GENERATED_BODY(UFeedbackConfig, UDataAsset)
    UFeedbackConfig() = default;

    // A hard reference, like the other meshes and materials here: loading this asset loads them
    // too. Each stays null until it is assigned in the editor.
    UPROPERTY(EditAnywhere)
    TObjectPtr<UStaticMesh> particleMesh;
    UPROPERTY(EditAnywhere)
    TObjectPtr<UMaterialInterface> particleMaterial;
    UPROPERTY(EditAnywhere)
    TObjectPtr<UStaticMesh> ringMesh;
    UPROPERTY(EditAnywhere)
    TObjectPtr<UMaterialInterface> ringMaterial;
    UPROPERTY(EditAnywhere)
    TObjectPtr<UStaticMesh> summonCircleMesh;
    UPROPERTY(EditAnywhere)
    TObjectPtr<UStaticMesh> warningMesh;

    UPROPERTY(EditAnywhere)
    float shakeMultiplier = 1.0f;
    // In Unreal's rotation convention a negative pitch looks down.
    UPROPERTY(EditAnywhere)
    float gameplayCameraPitch = -55.f;
    UPROPERTY(EditAnywhere)
    float gameplayCameraDistance = 1800.f;
    UPROPERTY(EditAnywhere)
    float gameplayCameraFieldOfView = 55.f;
    // Independent of gameplayCameraDistance, so raising one leaves the other alone; the defaults
    // keep 3400 - 1800 = 1600 between them.
    UPROPERTY(EditAnywhere)
    float gameplayCameraMaxDistance = 3400.f;
    UPROPERTY(EditAnywhere)
    float cameraMomentMultiplier = 1.0f;
    UPROPERTY(EditAnywhere)
    float shakeMaxOffset = 45.f;
    UPROPERTY(EditAnywhere)
    float shakeMaxRoll = 2.5f;
    // Per second.
    UPROPERTY(EditAnywhere)
    float traumaDecay = 1.6f;
    UPROPERTY(EditAnywhere)
    float hitStopMultiplier = 1.0f;
    // As a time dilation, 0.05 runs game time at a twentieth of real time: 0.1 real seconds
    // advance it by 0.005.
    UPROPERTY(EditAnywhere)
    float hitStopTimeDilation = 0.05f;
    UPROPERTY(EditAnywhere)
    float hitStopGroupTrigger = 0.15f;
    UPROPERTY(EditAnywhere)
    float hitStopMajorDuration = 0.1f;
    UPROPERTY(EditAnywhere)
    float hitStopChargeHalfLife = 0.35f;
    UPROPERTY(EditAnywhere)
    float hitStopGroupScale = 0.6f;
    UPROPERTY(EditAnywhere)
    float hitStopGroupMax = 0.13f;
    UPROPERTY(EditAnywhere)
    float hitStopCooldown = 0.8f;
    UPROPERTY(EditAnywhere)
    float enemySpawnIntro = 0.7f;
    UPROPERTY(EditAnywhere)
    float bossSpawnIntro = 2.2f;
    UPROPERTY(EditAnywhere)
    float spawnDropHeight = 700.f;
};
