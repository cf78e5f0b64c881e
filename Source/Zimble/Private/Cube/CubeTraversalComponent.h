// The hero's edge crossing: watches the hero against a trigger line just inside the top face's
// edges, asks the cube to roll when the hero walks (or dashes) past it toward an open face, carries
// the hero over the rolling edge and lands it on the new top face; toward a locked face it holds
// the hero at the line. Component of the player character; ticks post-physics after the cube.
#pragma once

#include "Core/Delegate.h"
#include "Core/MulticastDelegate.h"
#include "CoreMinimal.h"
#include "GameFramework/ActorComponent.h"
#include "Shared/CubeSide.h"

class ACharacter;
class ACubeWorld;

DECLARE_MULTICAST_DELEGATE_OneParam(FOnCubeCrossing, bool /*bLeap*/);
DECLARE_DELEGATE_RetVal(bool, FIsOwnerDashing);

UCLASS(ClassGroup = (Zimble), meta = (BlueprintSpawnableComponent))
class UCubeTraversalComponent : public UActorComponent
{
public:
    GENERATED_BODY(UCubeTraversalComponent, UActorComponent)
    UCubeTraversalComponent();

    UFUNCTION()
    void HandleRotationFinished(ECubeSide newTopFace);
    UFUNCTION(BlueprintPure)
    bool IsTraversing() const { return bTraversing; }
    UFUNCTION(BlueprintPure)
    ACubeWorld* GetCubeWorld() const { return cubeWorld; }

    // The world 2-D axis of the edge to cross from this position (relative to the cube centre), or zero.
    FVector2D CheckEdgeCrossing(const FVector2D& relativePosition) const;
    void StartCrossing(const FVector& relativeLocation, const FVector2D& edgeDirection);
    FVector GetAnchorDirection(ECubeSide face, const FVector& point, const FVector& axis) const;
    float GetOwnerHalfHeight() const;

    // UActorComponent
    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    FOnCubeCrossing OnCrossingStarted;
    FOnCubeCrossing OnCrossingFinished;
    // Bound by the owner: a crossing started while it holds is a leap.
    FIsOwnerDashing IsOwnerDashing;

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float edgeTriggerMargin = 40.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float landingInset = 150.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float crossingSpeedFactor = 0.8f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float minimumCrossingSpeedRatio = 0.6f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float leapSpeedRatio = 1.6f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float leapHeight = 170.f;

    UPROPERTY(Transient)
    TObjectPtr<ACubeWorld> cubeWorld;
    bool bLeap = false;
    UPROPERTY(Transient)
    TObjectPtr<ACharacter> ownerCharacter;
    bool bTraversing = false;
    FVector crossStart = FVector::ZeroVector;
    FVector crossEnd = FVector::ZeroVector;
    float distanceToEdge = 0.f;
    float travelPastEdge = 0.f;
    FVector walkDirection = FVector::ZeroVector;
    float crossingSpeed = 0.f;
    // Owed to the hero's camera after landings; the character takes it and resets it.
    FVector pendingCameraShift = FVector::ZeroVector;

private:
    // The tick's two modes, each with its steps in the order they run.
    void DetectEdges();
    void HoldAtLockedEdge(const FVector& relativeLocation);
    double GetTriggerLimit() const;
    // At a corner past both lines: whether the hero crosses the Y edge rather than the X one.
    bool IsCornerAlongY(const FVector2D& relativePosition) const;
    void PlanCrossingPath(const FVector& relativeLocation, const FVector2D& edgeDirection);
    void PickCrossingSpeed();
    void Carry();
};
