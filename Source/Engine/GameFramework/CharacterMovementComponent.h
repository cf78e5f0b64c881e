// Moves a character on flat ground, with no floor and no collision. Ticks in TG_PrePhysics on
// the dilated delta, after its owner and its controller. Each tick:
//   1. consume the pawn's input vector (Z dropped while walking), clamped to length 1;
//   2. accelerate toward it, capped at MaxWalkSpeed x input size;
//   3. with no input, brake with deceleration plus friction, stopping below 10 cm/s, never
//      reversing;
//   4. move in XY, keeping Z;
// then bOrientRotationToMovement turns the yaw toward the input at RotationRate.Yaw deg/s.
// Root motion sources change the velocity: the highest-priority Override source sets it for its
// duration, Additive ones add to the move; when a source ends its finish mode applies.
#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Name.h"
#include "Core/Rotator.h"
#include "Core/SharedPointer.h"
#include "Core/String.h"
#include "Core/Vector.h"
#include "GameFramework/PawnMovementComponent.h"

class ACharacter;
class UCharacterMovementComponent;

enum EMovementMode : uint8
{
    MOVE_None,
    MOVE_Walking,
    MOVE_NavWalking,
    MOVE_Falling,
    MOVE_Swimming,
    MOVE_Flying,
    MOVE_Custom,
    MOVE_MAX,
};

enum class ERootMotionAccumulateMode : uint8
{
    Override = 0,
    Additive = 1,
};

enum class ERootMotionFinishVelocityMode : uint8
{
    MaintainLastRootMotionVelocity = 0,
    SetVelocity,
    ClampVelocity,
};

namespace ERootMotionSourceID
{
enum Value : uint16
{
    Invalid = 0,
};
}

struct FRootMotionFinishVelocitySettings
{
    ERootMotionFinishVelocityMode Mode = ERootMotionFinishVelocityMode::MaintainLastRootMotionVelocity;
    FVector SetVelocity = FVector::ZeroVector;
    float ClampVelocity = 0.f;
};

struct FRootMotionSource
{
    FRootMotionSource() = default;
    virtual ~FRootMotionSource() = default;

    // The velocity this source asks for over the coming step (cm/s).
    virtual FVector ZE_GetVelocity(const UCharacterMovementComponent& MoveComponent) const { return FVector::ZeroVector; }
    virtual FString ToSimpleString() const { return FString(TEXT("FRootMotionSource")); }

    float GetTime() const { return CurrentTime; }
    float GetStartTime() const { return StartTime; }
    float GetDuration() const { return Duration; }
    // A negative duration never times out.
    bool IsTimeOutEnabled() const { return Duration >= 0.f; }
    bool IsFinished() const { return bFinished; }

    FName InstanceName;
    uint16 Priority = 0;
    // Set by ApplyRootMotionSource.
    uint16 LocalID = ERootMotionSourceID::Invalid;
    ERootMotionAccumulateMode AccumulateMode = ERootMotionAccumulateMode::Override;
    float Duration = -1.f;
    float StartTime = -1.f;
    float CurrentTime = 0.f;
    FRootMotionFinishVelocitySettings FinishVelocityParams;
    bool bFinished = false;
};

// A constant world-space velocity (Force, in cm/s) for Duration seconds.
struct FRootMotionSource_ConstantForce : public FRootMotionSource
{
    FRootMotionSource_ConstantForce() = default;

    FVector ZE_GetVelocity(const UCharacterMovementComponent& MoveComponent) const override { return Force; }
    FString ToSimpleString() const override;

    FVector Force = FVector::ZeroVector;
};

// The active sources, highest priority first (ties in the order applied).
struct FRootMotionSourceGroup
{
    TArray<TSharedPtr<FRootMotionSource>> RootMotionSources;

    bool HasActiveRootMotionSources() const { return RootMotionSources.Num() > 0; }
    bool HasOverrideVelocity() const;
    bool HasAdditiveVelocity() const;
    void Clear() { RootMotionSources.Empty(); }
};

class UCharacterMovementComponent : public UPawnMovementComponent
{
public:
    GENERATED_BODY(UCharacterMovementComponent, UPawnMovementComponent)
    UCharacterMovementComponent();

    ACharacter* GetCharacterOwner() const { return CharacterOwner; }

    // ---- Mode ----
    virtual void SetMovementMode(EMovementMode NewMovementMode, uint8 NewCustomMode = 0);
    // MOVE_None: the component stops moving the character until a mode is set again.
    virtual void DisableMovement();
    void StopMovementImmediately() override;
    bool IsMovingOnGround() const override { return MovementMode == MOVE_Walking || MovementMode == MOVE_NavWalking; }
    bool IsFalling() const override { return MovementMode == MOVE_Falling; }
    bool IsFlying() const { return MovementMode == MOVE_Flying; }
    bool IsSwimming() const { return MovementMode == MOVE_Swimming; }
    bool IsWalking() const { return IsMovingOnGround(); }
    float GetMaxSpeed() const override;
    virtual float GetMaxAcceleration() const { return MaxAcceleration; }
    virtual float GetMaxBrakingDeceleration() const;
    // The acceleration of the last tick (input x MaxAcceleration).
    FVector GetCurrentAcceleration() const { return Acceleration; }
    float GetAnalogInputModifier() const { return AnalogInputModifier; }

    // ---- Root motion ----
    // Returns the id given to the source, or ERootMotionSourceID::Invalid for a null source.
    uint16 ApplyRootMotionSource(TSharedPtr<FRootMotionSource> SourcePtr);
    // Ends every source of that name at once; its finish mode applies.
    void RemoveRootMotionSource(FName InstanceName);
    void RemoveRootMotionSourceByID(uint16 RootMotionSourceID);
    TSharedPtr<FRootMotionSource> GetRootMotionSource(FName InstanceName);
    TSharedPtr<FRootMotionSource> GetRootMotionSourceByID(uint16 RootMotionSourceID);
    bool HasRootMotionSources() const { return CurrentRootMotion.HasActiveRootMotionSources(); }

    // ---- Tuning (content sets these by name) ----
    float MaxWalkSpeed = 600.f;
    float MaxWalkSpeedCrouched = 300.f;
    float MaxSwimSpeed = 300.f;
    float MaxFlySpeed = 600.f;
    float MaxCustomMovementSpeed = 600.f;
    float MaxAcceleration = 2048.f;
    float MinAnalogWalkSpeed = 0.f;
    float BrakingDecelerationWalking = 2048.f;
    float BrakingDecelerationFalling = 0.f;
    float BrakingDecelerationFlying = 0.f;
    float BrakingDecelerationSwimming = 0.f;
    float GroundFriction = 8.f;
    float BrakingFrictionFactor = 2.f;
    float BrakingFriction = 0.f;
    bool bUseSeparateBrakingFriction = false;
    float BrakingSubStepTime = 1.f / 33.f;
    float GravityScale = 1.f;
    float JumpZVelocity = 420.f;
    float AirControl = 0.05f;
    bool bOrientRotationToMovement = false;
    bool bUseControllerDesiredRotation = false;
    // Degrees per second; a negative axis turns at once.
    FRotator RotationRate = FRotator(0.0, 360.0, 0.0);
    EMovementMode MovementMode = MOVE_Walking;
    EMovementMode DefaultLandMovementMode = MOVE_Walking;
    uint8 CustomMovementMode = 0;

    FRootMotionSourceGroup CurrentRootMotion;

    // UActorComponent
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
    void SetUpdatedComponent(USceneComponent* NewUpdatedComponent) override;

protected:
    virtual void PerformMovement(float DeltaTime);
    // Steps 2 and 3: input acceleration with turning friction, or braking.
    virtual void CalcVelocity(float DeltaTime, float Friction, float BrakingDeceleration);
    virtual void ApplyVelocityBraking(float DeltaTime, float Friction, float BrakingDeceleration);
    virtual void PhysicsRotation(float DeltaTime);
    virtual FRotator ComputeOrientToMovementRotation(const FRotator& CurrentRotation, float DeltaTime, FRotator& DeltaRotation) const;
    FRotator GetDeltaRotation(float DeltaTime) const;
    bool IsExceedingMaxSpeed(float MaxSpeed) const;
    FVector ConstrainInputAcceleration(const FVector& InputAcceleration) const;
    FVector ScaleInputAcceleration(const FVector& InputAcceleration) const;
    virtual void OnMovementModeChanged(EMovementMode PreviousMovementMode, uint8 PreviousCustomMode) {}

    FVector Acceleration = FVector::ZeroVector;
    float AnalogInputModifier = 0.f;
    TObjectPtr<ACharacter> CharacterOwner;

private:
    // Advances the sources by the step; returns the override velocity if any and the sum of the
    // additive ones, and how long the override covers of the step.
    void PrepareRootMotion(float DeltaTime, bool& bOutHasOverride, FVector& OutOverrideVelocity, float& OutOverrideTime,
                           FVector& OutAdditiveDelta);
    void RemoveFinishedRootMotion();
    void ApplyFinishVelocity(const FRootMotionSource& Source);

    uint16 NextRootMotionSourceID = 1;
};
