// The play field: a cube of half size H placed in the cube level, with its face model (the face
// basis table and every conversion between face points, cube space and the world) and the
// 90-degree roll that brings the face beyond a crossed edge on top. Gameplay subsystems call the
// conversions every tick; the actor itself ticks (TG_PrePhysics, game clock) only while a roll
// runs, and the hero's traversal takes it as a tick prerequisite so the roll advances first.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Shared/CubeSide.h"
#include "Shared/FacePoint.h"
#include "UObject/DynamicDelegate.h"

class UCurveFloat;
class USceneComponent;
class UStaticMeshComponent;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnCubeRotationStarted, FVector2D, edgeDirection);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnCubeRotationFinished, ECubeSide, newTopFace);
DECLARE_MULTICAST_DELEGATE_OneParam(FOnLockedFaceBumped, ECubeSide);

UCLASS()
class ACubeWorld : public AActor
{
public:
    GENERATED_BODY(ACubeWorld, AActor)
    ACubeWorld();

    // The cube of a world (the first one placed), or null; the one way every service finds it.
    static ACubeWorld* Find(const UWorld* world);

    // ---- The face basis table (cube space; a face value of 5 or more reads the West row) ----
    static FVector GetFaceNormal(ECubeSide face);
    static FVector GetFaceAxisX(ECubeSide face);
    static FVector GetFaceAxisY(ECubeSide face);
    static FVector FacePointToLocal(const FFacePoint& point, float height);
    static FFacePoint DecomposeFacePoint(ECubeSide face, const FVector& v);
    static ECubeSide GetNeighbourFace(ECubeSide face, const FVector2D& direction);
    static bool AreFacesAdjacent(ECubeSide a, ECubeSide b);
    // Folds a cube-space point over the edge shared by two adjacent faces.
    static FVector TransformBetweenFaces(const FVector& v, ECubeSide a, ECubeSide b, float halfSize);
    // Moves a point that has left its face square onto the face it walked onto (two steps at most).
    static FFacePoint WrapFacePoint(const FFacePoint& point, float halfSize);

    // ---- The cube as it stands ----
    UFUNCTION(BlueprintPure)
    float GetHalfSize() const { return halfSize; }
    UFUNCTION(BlueprintPure)
    ECubeSide GetTopFace() const { return topFace; }
    UFUNCTION(BlueprintPure)
    ECubeSide GetHiddenFace() const;
    UFUNCTION(BlueprintPure)
    USceneComponent* GetFaceAnchor(ECubeSide face) const;
    UFUNCTION(BlueprintPure)
    FVector GetCubeCenter() const;
    FQuat GetCubeRotation() const;
    ECubeSide ComputeTopFace() const;
    UFUNCTION(BlueprintPure)
    ECubeSide GetFaceInWorldDirection(FVector2D edgeDirection) const;
    UFUNCTION(BlueprintPure)
    FVector FacePointToWorld(FFacePoint point) const;
    UFUNCTION(BlueprintPure)
    FFacePoint WorldToFacePoint(ECubeSide face, FVector worldLocation) const;
    UFUNCTION(BlueprintPure)
    FVector FaceDirectionToWorld(ECubeSide face, FVector2D faceDirection) const;
    UFUNCTION(BlueprintPure)
    FVector2D WorldDirectionToFace(ECubeSide face, FVector worldDirection) const;
    void LayoutFaceAnchors();

    // ---- The roll ----
    // edgeDirection: world 2-D direction from the cube centre toward the edge to cross.
    UFUNCTION(BlueprintCallable)
    bool RequestEdgeCrossing(FVector2D edgeDirection);
    UFUNCTION(BlueprintPure)
    bool IsRotating() const { return bIsRotating; }
    UFUNCTION(BlueprintPure)
    float GetRotationProgress() const { return bIsRotating ? rollProgress : 0.f; }
    float GetLinearRotationProgress() const;
    FVector GetRollAxis() const { return bIsRotating ? rollAxis : FVector::ZeroVector; }
    // The part of the pivot's rotation added since the running roll started.
    FQuat GetRollRotation() const;
    ECubeSide GetNextTopFace() const { return nextTopFace; }
    float GetRotationDuration() const { return rotationDuration; }
    FVector GetLastRollOffset() const { return lastRollOffset; }
    // 0 for the face the player stands on, 1 for the others, blended while rolling.
    UFUNCTION(BlueprintPure)
    float GetFaceStandAlpha(ECubeSide face) const;
    void ApplyFaceStates();
    void FoldNeighbourFaces(ECubeSide face, ECubeSide referenceFace, float weight, FVector& location, FQuat& rotation) const;

    // ---- Locks and wraps (face values of 6 or more are ignored) ----
    UFUNCTION(BlueprintCallable)
    void SetFaceLocked(ECubeSide face, bool bLocked);
    UFUNCTION(BlueprintCallable)
    void SetFaceWrapped(ECubeSide face, bool bWrapped);
    UFUNCTION(BlueprintPure)
    bool IsFaceLocked(ECubeSide face) const;
    UFUNCTION(BlueprintPure)
    bool IsFaceWrapped(ECubeSide face) const;
    UFUNCTION(BlueprintPure)
    bool IsFaceActive(ECubeSide face) const;
    void NotifyFaceListeners(ECubeSide face);

    // ---- AActor ----
    void OnConstruction(const FTransform& Transform) override;
    void Tick(float DeltaSeconds) override;

    // ---- State, in the order of the design ----
    UPROPERTY(BlueprintAssignable)
    FOnCubeRotationStarted onRotationStarted;
    UPROPERTY(BlueprintAssignable)
    FOnCubeRotationFinished onRotationFinished;
    FOnLockedFaceBumped OnLockedFaceBumped;

    UPROPERTY(VisibleAnywhere)
    TObjectPtr<USceneComponent> sceneRoot;
    UPROPERTY(VisibleAnywhere)
    TObjectPtr<USceneComponent> cubePivot;
    UPROPERTY(VisibleAnywhere)
    TObjectPtr<UStaticMeshComponent> cubeMesh;
    UPROPERTY(VisibleAnywhere)
    TArray<TObjectPtr<USceneComponent>> faceAnchors;

    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float halfSize = 4000.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float rotationDuration = 0.9f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    TObjectPtr<UCurveFloat> rotationCurve;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    bool bRollAroundCrossedEdge = true;
    UPROPERTY(VisibleInstanceOnly, BlueprintReadOnly)
    ECubeSide topFace = ECubeSide::Top;
    UPROPERTY(VisibleInstanceOnly, BlueprintReadOnly)
    bool bIsRotating = false;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    float foldAngle = -30.f;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    bool bFoldNeighbourFaces = true;
    UPROPERTY(EditAnywhere, BlueprintReadOnly)
    bool bHideBodyInGame = true;

protected:
    void BeginPlay() override;

private:
    void SetPivotRotation(const FQuat& Rotation);
    void SetPivotOffset(const FVector& Offset);
    void FinishRoll();

    float rollElapsed = 0.f;
    FVector rollAxis = FVector::ZeroVector;
    FQuat rollStartRotation = FQuat::Identity;
    float rollProgress = 0.f;
    FVector rollPivotPoint = FVector::ZeroVector;
    FVector rollOffset = FVector::ZeroVector;
    FVector lastRollOffset = FVector::ZeroVector;
    TStaticArray<bool, NumCubeSides> lockedFaces;
    ECubeSide nextTopFace = ECubeSide::Top;
    TStaticArray<bool, NumCubeSides> wrappedFaces;
};
