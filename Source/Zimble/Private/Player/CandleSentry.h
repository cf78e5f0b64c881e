// The candle sentry: a small turret that the candle-summon ability stands in a ring round the
// hero. It pops up, shoots a flame at the nearest enemy in range at a fixed interval, bulges on
// each shot and melts away at the end of its lifetime. A real actor ticking every frame on the
// game clock; its candle is attached to its face's anchor, so it rolls with the cube.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Shared/BurstStyle.h"
#include "Shared/FacePoint.h"
#include "UObject/ObjectPtr.h"

class ACubeWorld;
class UStaticMesh;
class UStaticMeshComponent;

// What the summoning ability hands each sentry.
USTRUCT()
struct FCandleSentryTuning
{
    GENERATED_BODY(FCandleSentryTuning)

    float lifetime = 9.f;
    float fireInterval = 0.55f;
    float flameDamage = 12.f;
    // Targeting range and flame travel distance.
    float range = 950.f;
    float flameSpeed = 1300.f;
    // Full size of the candle mesh.
    float candleScale = 3.f;
    float flameScale = 1.2f;
    UPROPERTY()
    TObjectPtr<UStaticMesh> flameMesh;
};

UCLASS()
class ACandleSentry : public AActor
{
public:
    GENERATED_BODY(ACandleSentry, AActor)
    ACandleSentry();

    // Called once by the ability right after spawning it; without a cube the candle stays unattached.
    void PlaceSentry(ACubeWorld* cube, const FFacePoint& point, UStaticMesh* candleMesh, const FCandleSentryTuning& tuning,
                     float firstShotDelay);

    // AActor
    void Tick(float DeltaSeconds) override;

    UPROPERTY(VisibleAnywhere)
    TObjectPtr<UStaticMeshComponent> candleComponent;
    UPROPERTY(Transient)
    TObjectPtr<UStaticMesh> flameMesh;

    // Overwritten by PlaceSentry with the ability's values.
    float lifetime = 9.f;
    float fireInterval = 0.55f;
    float flameDamage = 12.f;
    float range = 950.f;
    float flameSpeed = 1300.f;
    float candleScale = 3.f;
    float flameScale = 1.2f;

    FFacePoint facePoint;
    // Seconds since placement.
    float age = 0.f;
    // Seconds until the next shot.
    float fireTimer = 0.f;
    // 1 right after a shot, decaying to 0.
    float recoil = 0.f;

private:
    void Melt();
    // Returns the grow fraction (1 at full size).
    float UpdateShape();
    void FireAtNearestEnemy();
    // A burst where the candle stands; nothing without the feedback subsystem.
    void BurstHere(float height, const FLinearColor& colour, EBurstStyle style, int32 count, float scale) const;
};
