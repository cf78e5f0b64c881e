// The base of movement components: a velocity and the scene component it moves (the owner's
// root by default). UPawnMovementComponent adds the pawn whose input vector it consumes.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Vector.h"
#include "GameFramework/ActorComponent.h"
#include "UObject/ObjectPtr.h"

class APawn;
class USceneComponent;

class UMovementComponent : public UActorComponent
{
public:
    GENERATED_BODY(UMovementComponent, UActorComponent)
    UMovementComponent();

    virtual void SetUpdatedComponent(USceneComponent* NewUpdatedComponent);
    USceneComponent* GetUpdatedComponent() const { return UpdatedComponent; }
    virtual void StopMovementImmediately();
    virtual float GetMaxSpeed() const { return 0.f; }
    // Writes Velocity into the updated component, where AActor::GetVelocity finds it.
    virtual void UpdateComponentVelocity();
    // Moves (no sweep: there is nothing to hit) and rotates the updated component.
    bool MoveUpdatedComponent(const FVector& Delta, const FQuat& NewRotation, bool bSweep = false, FHitResult* OutHit = nullptr,
                              ETeleportType Teleport = ETeleportType::None);
    bool MoveUpdatedComponent(const FVector& Delta, const FRotator& NewRotation, bool bSweep = false, FHitResult* OutHit = nullptr,
                              ETeleportType Teleport = ETeleportType::None);

    FVector Velocity = FVector::ZeroVector;
    TObjectPtr<USceneComponent> UpdatedComponent;
    bool bAutoUpdateTickRegistration = true;

    // UActorComponent
    void InitializeComponent() override;

protected:
    void OnRegister() override;
};

class UPawnMovementComponent : public UMovementComponent
{
public:
    GENERATED_BODY(UPawnMovementComponent, UMovementComponent)
    UPawnMovementComponent();

    APawn* GetPawnOwner() const { return PawnOwner; }
    // Forwards to the pawn, which keeps the vector.
    virtual void AddInputVector(FVector WorldVector, bool bForce = false);
    FVector GetPendingInputVector() const;
    FVector GetLastInputVector() const;
    // Returns the pending vector and clears it.
    virtual FVector ConsumeInputVector();
    virtual bool IsMovingOnGround() const { return false; }
    virtual bool IsFalling() const { return false; }

    void SetUpdatedComponent(USceneComponent* NewUpdatedComponent) override;

protected:
    TObjectPtr<APawn> PawnOwner;
};
