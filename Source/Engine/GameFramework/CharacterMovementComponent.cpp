/*
 * Turns pawn input into velocity, displacement and rotation each tick, with root motion sources
 * layered on top. TickComponent converts the input to Acceleration and AnalogInputModifier, which
 * the later steps read as shared state together with Velocity and MovementMode. PerformMovement
 * asks the sources first, then settles the velocity, moves, rotates, retires finished sources and
 * publishes the resulting velocity last. Marking a source finished and removing it are separate
 * steps, so the loops that mark do not change the list they walk.
 */
#include "GameFramework/CharacterMovementComponent.h"

#include "Core/MathUtility.h"
#include "GameFramework/Character.h"
#include "GameFramework/Controller.h"
#include "GameFramework/SceneComponent.h"
#include "GameFramework/World.h"
#include "UObject/Class.h"

ZE_ENUM(EMovementMode, MOVE_None, MOVE_Walking, MOVE_NavWalking, MOVE_Falling, MOVE_Swimming, MOVE_Flying, MOVE_Custom)
ZE_ENUM(ERootMotionAccumulateMode, Override, Additive)
ZE_ENUM(ERootMotionFinishVelocityMode, MaintainLastRootMotionVelocity, SetVelocity, ClampVelocity)

ZE_BEGIN_REFLECT_IN_PACKAGE(UCharacterMovementComponent, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(MaxWalkSpeed)
ZE_PROPERTY(MaxWalkSpeedCrouched)
ZE_PROPERTY(MaxSwimSpeed)
ZE_PROPERTY(MaxFlySpeed)
ZE_PROPERTY(MaxCustomMovementSpeed)
ZE_PROPERTY(MaxAcceleration)
ZE_PROPERTY(MinAnalogWalkSpeed)
ZE_PROPERTY(BrakingDecelerationWalking)
ZE_PROPERTY(BrakingDecelerationFalling)
ZE_PROPERTY(BrakingDecelerationFlying)
ZE_PROPERTY(BrakingDecelerationSwimming)
ZE_PROPERTY(GroundFriction)
ZE_PROPERTY(BrakingFrictionFactor)
ZE_PROPERTY(BrakingFriction)
ZE_PROPERTY(bUseSeparateBrakingFriction)
ZE_PROPERTY(BrakingSubStepTime)
ZE_PROPERTY(GravityScale)
ZE_PROPERTY(JumpZVelocity)
ZE_PROPERTY(AirControl)
ZE_PROPERTY(bOrientRotationToMovement)
ZE_PROPERTY(bUseControllerDesiredRotation)
ZE_PROPERTY(RotationRate)
ZE_PROPERTY(MovementMode)
ZE_PROPERTY(DefaultLandMovementMode)
ZE_PROPERTY(CustomMovementMode)
ZE_END_REFLECT()

namespace
{
// Shorter steps are ignored. It also ends the braking loop, where float subtraction can leave a
// tiny remainder instead of zero.
constexpr float MinTickTime = 1e-6f;
// Below this speed braking stops the character outright.
constexpr double BrakeToStopVelocity = 10.0;
} // namespace

FString FRootMotionSource_ConstantForce::ToSimpleString() const
{
    return FString::Printf(TEXT("FRootMotionSource_ConstantForce %s"), *InstanceName.ToString());
}

// Looks at the mode alone, so a source marked finished still counts until RemoveFinishedRootMotion
// drops it.
bool FRootMotionSourceGroup::HasOverrideVelocity() const
{
    return RootMotionSources.ContainsByPredicate([](const TSharedPtr<FRootMotionSource>& Source)
                                                 { return Source->AccumulateMode == ERootMotionAccumulateMode::Override; });
}

bool FRootMotionSourceGroup::HasAdditiveVelocity() const
{
    return RootMotionSources.ContainsByPredicate([](const TSharedPtr<FRootMotionSource>& Source)
                                                 { return Source->AccumulateMode == ERootMotionAccumulateMode::Additive; });
}

UCharacterMovementComponent::UCharacterMovementComponent()
{
    PrimaryComponentTick.TickGroup = TG_PrePhysics;
}

void UCharacterMovementComponent::SetUpdatedComponent(USceneComponent* NewUpdatedComponent)
{
    Super::SetUpdatedComponent(NewUpdatedComponent);
    // The cast yields null when the owning pawn is not an ACharacter, so CharacterOwner may be
    // null while PawnOwner is set.
    CharacterOwner = Cast<ACharacter>(PawnOwner.Get());
}

void UCharacterMovementComponent::SetMovementMode(EMovementMode NewMovementMode, uint8 NewCustomMode)
{
    if (NewMovementMode != MOVE_Custom)
    {
        // The custom mode has meaning only under MOVE_Custom. Clearing it first lets the check
        // below treat walking with custom mode 3 as plain walking, so no false change is reported.
        NewCustomMode = 0;
    }
    if (MovementMode == NewMovementMode && CustomMovementMode == NewCustomMode)
    {
        return;
    }
    // Saved before the overwrite for OnMovementModeChanged, which runs last and so sees the new
    // mode and the flattened velocity.
    const EMovementMode PreviousMovementMode = MovementMode;
    const uint8 PreviousCustomMode = CustomMovementMode;
    MovementMode = NewMovementMode;
    CustomMovementMode = NewCustomMode;
    if (IsMovingOnGround())
    {
        Velocity.Z = 0.0;
    }
    OnMovementModeChanged(PreviousMovementMode, PreviousCustomMode);
}

void UCharacterMovementComponent::DisableMovement()
{
    SetMovementMode(MOVE_None);
}

void UCharacterMovementComponent::StopMovementImmediately()
{
    Super::StopMovementImmediately();
    // Cleared too, so GetCurrentAcceleration does not go on reporting the input of the last tick.
    Acceleration = FVector::ZeroVector;
}

float UCharacterMovementComponent::GetMaxSpeed() const
{
    switch (MovementMode)
    {
    case MOVE_Walking:
    case MOVE_NavWalking:
    case MOVE_Falling:
        return MaxWalkSpeed;
    case MOVE_Swimming:
        return MaxSwimSpeed;
    case MOVE_Flying:
        return MaxFlySpeed;
    case MOVE_Custom:
        return MaxCustomMovementSpeed;
    default:
        return 0.f;
    }
}

float UCharacterMovementComponent::GetMaxBrakingDeceleration() const
{
    switch (MovementMode)
    {
    case MOVE_Walking:
    case MOVE_NavWalking:
        return BrakingDecelerationWalking;
    case MOVE_Falling:
        return BrakingDecelerationFalling;
    case MOVE_Swimming:
        return BrakingDecelerationSwimming;
    case MOVE_Flying:
        return BrakingDecelerationFlying;
    // MOVE_None and MOVE_Custom have no braking deceleration of their own.
    default:
        return 0.f;
    }
}

// ---- Root motion ----

uint16 UCharacterMovementComponent::ApplyRootMotionSource(TSharedPtr<FRootMotionSource> SourcePtr)
{
    if (!SourcePtr.IsValid())
    {
        return ERootMotionSourceID::Invalid;
    }
    SourcePtr->LocalID = NextRootMotionSourceID;
    // Ids wrap from 65535 to 1, skipping 0, because 0 is ERootMotionSourceID::Invalid.
    NextRootMotionSourceID = NextRootMotionSourceID == MAX_uint16 ? 1 : NextRootMotionSourceID + 1;
    const UWorld* World = GetWorld();
    SourcePtr->StartTime = World ? float(World->GetTimeSeconds()) : 0.f;
    SourcePtr->CurrentTime = 0.f;
    SourcePtr->bFinished = false;

    // Highest priority first; a newcomer goes after the sources of equal priority.
    TArray<TSharedPtr<FRootMotionSource>>& Sources = CurrentRootMotion.RootMotionSources;
    int32 InsertAt = 0;
    // The >= is what keeps ties in the order applied: with priorities 5, 3, 3 a new 3 lands at
    // index 3, while a new 4 lands at index 1. PrepareRootMotion relies on this order to pick the
    // winning override.
    while (InsertAt < Sources.Num() && Sources[InsertAt]->Priority >= SourcePtr->Priority)
    {
        ++InsertAt;
    }
    Sources.Insert(SourcePtr, InsertAt);
    return SourcePtr->LocalID;
}

void UCharacterMovementComponent::RemoveRootMotionSource(FName InstanceName)
{
    // None is the default InstanceName, so without this check a None argument would end every
    // unnamed source.
    if (InstanceName.IsNone())
    {
        return;
    }
    for (const TSharedPtr<FRootMotionSource>& Source : CurrentRootMotion.RootMotionSources)
    {
        if (Source->InstanceName == InstanceName)
        {
            Source->bFinished = true;
        }
    }
    // Removal happens here rather than on the next tick, so the finish velocity is in Velocity
    // before it is published below.
    RemoveFinishedRootMotion();
    UpdateComponentVelocity();
}

void UCharacterMovementComponent::RemoveRootMotionSourceByID(uint16 RootMotionSourceID)
{
    for (const TSharedPtr<FRootMotionSource>& Source : CurrentRootMotion.RootMotionSources)
    {
        if (Source->LocalID == RootMotionSourceID)
        {
            Source->bFinished = true;
        }
    }
    RemoveFinishedRootMotion();
    UpdateComponentVelocity();
}

TSharedPtr<FRootMotionSource> UCharacterMovementComponent::GetRootMotionSource(FName InstanceName)
{
    // With a shared name the first match is the one of highest priority, since the list is sorted.
    for (const TSharedPtr<FRootMotionSource>& Source : CurrentRootMotion.RootMotionSources)
    {
        if (Source->InstanceName == InstanceName)
        {
            return Source;
        }
    }
    return nullptr;
}

TSharedPtr<FRootMotionSource> UCharacterMovementComponent::GetRootMotionSourceByID(uint16 RootMotionSourceID)
{
    for (const TSharedPtr<FRootMotionSource>& Source : CurrentRootMotion.RootMotionSources)
    {
        if (Source->LocalID == RootMotionSourceID)
        {
            return Source;
        }
    }
    return nullptr;
}

// Collects what the sources contribute to one step and advances their clocks, so it must run once
// per step. It leaves Velocity alone; PerformMovement applies the results.
void UCharacterMovementComponent::PrepareRootMotion(float DeltaTime, bool& bOutHasOverride, FVector& OutOverrideVelocity,
                                                    float& OutOverrideTime, FVector& OutAdditiveDelta)
{
    bOutHasOverride = false;
    OutOverrideVelocity = FVector::ZeroVector;
    OutOverrideTime = DeltaTime;
    OutAdditiveDelta = FVector::ZeroVector;
    for (const TSharedPtr<FRootMotionSource>& Source : CurrentRootMotion.RootMotionSources)
    {
        if (Source->bFinished)
        {
            continue;
        }
        // A source ending inside this step only moves for the part it still covers.
        float SimulationTime = DeltaTime;
        if (Source->IsTimeOutEnabled())
        {
            // With Duration 0.5, CurrentTime 0.49 and a step of 0.033, only 0.01 s is simulated.
            // The lower bound keeps a source already past its end from moving backward.
            SimulationTime = FMath::Clamp(Source->Duration - Source->CurrentTime, 0.f, DeltaTime);
        }
        const FVector SourceVelocity = Source->ZE_GetVelocity(*this);
        if (Source->AccumulateMode == ERootMotionAccumulateMode::Override)
        {
            // The list is sorted by priority, so the first override wins. Lower ones are ignored
            // but still age below, and can run out without having moved the character.
            if (!bOutHasOverride)
            {
                bOutHasOverride = true;
                OutOverrideVelocity = SourceVelocity;
                OutOverrideTime = SimulationTime;
            }
        }
        else
        {
            // Summed as distance, not velocity, because each source may cover a different part of
            // the step.
            OutAdditiveDelta += SourceVelocity * double(SimulationTime);
        }
        Source->CurrentTime += SimulationTime;
        if (Source->IsTimeOutEnabled() && Source->CurrentTime >= Source->Duration)
        {
            Source->bFinished = true;
        }
    }
}

void UCharacterMovementComponent::RemoveFinishedRootMotion()
{
    // Shared pointers keep the removed sources alive until their finish modes have been applied.
    TArray<TSharedPtr<FRootMotionSource>> Finished;
    CurrentRootMotion.RootMotionSources.RemoveAll(
        [&Finished](const TSharedPtr<FRootMotionSource>& Source)
        {
            if (Source->bFinished)
            {
                Finished.Add(Source);
                return true;
            }
            return false;
        });
    for (const TSharedPtr<FRootMotionSource>& Source : Finished)
    {
        ApplyFinishVelocity(*Source);
    }
}

void UCharacterMovementComponent::ApplyFinishVelocity(const FRootMotionSource& Source)
{
    switch (Source.FinishVelocityParams.Mode)
    {
    case ERootMotionFinishVelocityMode::SetVelocity:
        Velocity = Source.FinishVelocityParams.SetVelocity;
        break;
    case ERootMotionFinishVelocityMode::ClampVelocity:
        // A ClampVelocity of 300 cuts a speed of 900 to 300 and leaves 200 as it is. A negative
        // limit counts as 0 and stops the character.
        Velocity = Velocity.GetClampedToMaxSize(FMath::Max(0.f, Source.FinishVelocityParams.ClampVelocity));
        break;
    // MaintainLastRootMotionVelocity keeps Velocity as it stands, which after an override is the
    // speed the source last set.
    default:
        break;
    }
    // SetVelocity may carry a vertical part, which the ground modes do not allow.
    if (IsMovingOnGround())
    {
        Velocity.Z = 0.0;
    }
}

// ---- Tick ----

void UCharacterMovementComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    // Consumed before the early return, so input from a skipped tick does not carry over into the
    // next one.
    const FVector InputVector = ConsumeInputVector();
    if (!IsValid(UpdatedComponent) || !IsValid(PawnOwner) || DeltaTime < MinTickTime)
    {
        return;
    }
    // Z must go before the clamp: input (1, 0, 1) on the ground becomes length 1 and gets full
    // acceleration, while clamping first would leave only about 0.71 of it.
    Acceleration = ScaleInputAcceleration(ConstrainInputAcceleration(InputVector));
    const float MaxAccel = GetMaxAcceleration();
    // The share of full input, used by CalcVelocity to scale the speed cap: an input of length 0.5
    // gives 1024 / 2048 = 0.5. The MaxAccel test avoids dividing by zero.
    AnalogInputModifier = (Acceleration.SizeSquared() > 0.0 && MaxAccel > UE_SMALL_NUMBER)
                              ? FMath::Clamp(float(Acceleration.Size() / MaxAccel), 0.f, 1.f)
                              : 0.f;
    PerformMovement(DeltaTime);
}

FVector UCharacterMovementComponent::ConstrainInputAcceleration(const FVector& InputAcceleration) const
{
    if (InputAcceleration.Z != 0.0 && (IsMovingOnGround() || IsFalling()))
    {
        return FVector(InputAcceleration.X, InputAcceleration.Y, 0.0);
    }
    return InputAcceleration;
}

FVector UCharacterMovementComponent::ScaleInputAcceleration(const FVector& InputAcceleration) const
{
    // The clamp only shortens, so a half-pushed stick keeps its length of 0.5 and yields half the
    // acceleration.
    return InputAcceleration.GetClampedToMaxSize(1.0) * double(GetMaxAcceleration());
}

bool UCharacterMovementComponent::IsExceedingMaxSpeed(float MaxSpeed) const
{
    MaxSpeed = FMath::Max(0.f, MaxSpeed);
    // A little slack so float noise at the cap does not count as exceeding it.
    const double OverVelocityPercent = 1.01;
    // For a cap of 600 this turns true above 606. With a cap of 0 any real motion counts as
    // exceeding it.
    return Velocity.SizeSquared() > FMath::Square(double(MaxSpeed) * OverVelocityPercent);
}

void UCharacterMovementComponent::PerformMovement(float DeltaTime)
{
    // Returning before PrepareRootMotion also freezes the clocks of the sources while movement is
    // disabled.
    if (MovementMode == MOVE_None || !UpdatedComponent->IsMovable())
    {
        return;
    }

    bool bHasOverride = false;
    FVector OverrideVelocity;
    float OverrideTime = DeltaTime;
    FVector AdditiveDelta;
    PrepareRootMotion(DeltaTime, bHasOverride, OverrideVelocity, OverrideTime, AdditiveDelta);

    const bool bOnGround = IsMovingOnGround();
    // An override replaces the input-driven velocity altogether. Off the ground and without an
    // override, Velocity carries over unchanged.
    if (bHasOverride)
    {
        Velocity = OverrideVelocity;
    }
    else if (bOnGround)
    {
        CalcVelocity(DeltaTime, GroundFriction, GetMaxBrakingDeceleration());
    }
    if (bOnGround)
    {
        Velocity.Z = 0.0;
    }

    // An override of 1000 cm/s with 0.01 s left moves 10 cm, even in a step of 0.033 s. The
    // additive part is already a distance and stays out of Velocity, so braking and the speed cap
    // do not act on it.
    FVector Delta = Velocity * double(bHasOverride ? OverrideTime : DeltaTime) + AdditiveDelta;
    if (bOnGround)
    {
        Delta.Z = 0.0;
    }
    if (!Delta.IsZero())
    {
        MoveUpdatedComponent(Delta, UpdatedComponent->GetComponentQuat());
    }

    PhysicsRotation(DeltaTime);
    // Runs after the move so that a finish velocity takes effect from the next step, and before
    // UpdateComponentVelocity so that the published value includes it.
    RemoveFinishedRootMotion();
    UpdateComponentVelocity();
}

void UCharacterMovementComponent::CalcVelocity(float DeltaTime, float Friction, float BrakingDeceleration)
{
    if (DeltaTime < MinTickTime)
    {
        return;
    }
    Friction = FMath::Max(0.f, Friction);
    const float MaxSpeed = GetMaxSpeed();
    // Half input at MaxWalkSpeed 600 caps the speed at 300. MinAnalogWalkSpeed is the floor under
    // that cap for very light input.
    const float MaxInputSpeed = FMath::Max(MaxSpeed * AnalogInputModifier, MinAnalogWalkSpeed);
    const bool bZeroAcceleration = Acceleration.IsZero();
    const bool bVelocityOverMax = IsExceedingMaxSpeed(MaxInputSpeed);

    if (bZeroAcceleration || bVelocityOverMax)
    {
        // Kept because braking changes Velocity in place, and the correction below needs the
        // direction from before.
        const FVector OldVelocity = Velocity;
        const float ActualBrakingFriction = bUseSeparateBrakingFriction ? BrakingFriction : Friction;
        ApplyVelocityBraking(DeltaTime, ActualBrakingFriction, BrakingDeceleration);
        // Braking never takes a character pushing forward below the speed it is allowed.
        if (bVelocityOverMax && Velocity.SizeSquared() < FMath::Square(double(MaxInputSpeed)) && (Acceleration | OldVelocity) > 0.0)
        {
            // At 60 steps per second with default tuning, easing from 600 to half input brakes to
            // about 406, then to about 263, which is under the cap of 300 and is put back to 300.
            Velocity = OldVelocity.GetSafeNormal() * double(MaxInputSpeed);
        }
    }
    else
    {
        // Friction bends the velocity toward the input direction, which is what makes turns grip.
        const FVector AccelDir = Acceleration.GetSafeNormal();
        const double VelSize = Velocity.Size();
        // Moves the velocity part of the way to the same speed along the input. With friction 8
        // and a step of 1/60 the share is 0.133, so (600, 0) with input along Y becomes (520, 80).
        // Limiting the share to 1 prevents overshoot at long steps.
        Velocity = Velocity - (Velocity - AccelDir * VelSize) * double(FMath::Min(DeltaTime * Friction, 1.f));
    }

    if (!bZeroAcceleration)
    {
        // The cap is taken before acceleration is added. A character still above its allowed speed
        // keeps its present size as the cap, so input can steer it but not speed it up.
        const double NewMaxInputSpeed = IsExceedingMaxSpeed(MaxInputSpeed) ? Velocity.Size() : double(MaxInputSpeed);
        Velocity += Acceleration * double(DeltaTime);
        Velocity = Velocity.GetClampedToMaxSize(NewMaxInputSpeed);
    }
}

// Slows Velocity by friction, which is proportional to speed, plus a constant deceleration. The
// default factor of 2 turns a GroundFriction of 8 into 16.
void UCharacterMovementComponent::ApplyVelocityBraking(float DeltaTime, float Friction, float BrakingDeceleration)
{
    if (Velocity.IsZero() || DeltaTime < MinTickTime)
    {
        return;
    }
    const float FrictionFactor = FMath::Max(0.f, BrakingFrictionFactor);
    Friction = FMath::Max(0.f, Friction * FrictionFactor);
    BrakingDeceleration = FMath::Max(0.f, BrakingDeceleration);
    const bool bZeroFriction = Friction == 0.f;
    const bool bZeroBraking = BrakingDeceleration == 0.f;
    if (bZeroFriction && bZeroBraking)
    {
        return;
    }

    const FVector OldVel = Velocity;
    // Sub-steps keep the result close to the same at low frame rates.
    float RemainingTime = DeltaTime;
    // The bounds keep a mistuned BrakingSubStepTime from causing very many sub-steps or very
    // coarse ones.
    const float MaxTimeStep = FMath::Clamp(BrakingSubStepTime, 1.f / 75.f, 1.f / 20.f);
    const FVector RevAccel = bZeroBraking ? FVector::ZeroVector : Velocity.GetSafeNormal() * double(-BrakingDeceleration);
    // Taking at most half of the remainder evens out the sub-steps: 0.05 s with a limit of 0.0303
    // runs as two steps of 0.025.
    while (RemainingTime >= MinTickTime)
    {
        // Zero friction is a constant deceleration: one step is exact.
        const float Dt = (RemainingTime > MaxTimeStep && !bZeroFriction) ? FMath::Min(MaxTimeStep, RemainingTime * 0.5f) : RemainingTime;
        RemainingTime -= Dt;
        Velocity = Velocity + (Velocity * double(-Friction) + RevAccel) * double(Dt);
        // A non-positive dot product means the step went past rest. At speed 30 with default
        // tuning, a step of 1/60 removes about 42, which would leave -12, so the character stops
        // instead of sliding back.
        if ((Velocity | OldVel) <= 0.0)
        {
            Velocity = FVector::ZeroVector;
            return;
        }
    }

    const double VSizeSq = Velocity.SizeSquared();
    // Friction alone only shrinks the speed by a fraction and would never reach zero, so a tiny
    // remainder is cut off. The higher 10 cm/s threshold applies only when there is braking
    // deceleration.
    if (VSizeSq <= UE_KINDA_SMALL_NUMBER || (!bZeroBraking && VSizeSq <= FMath::Square(BrakeToStopVelocity)))
    {
        Velocity = FVector::ZeroVector;
    }
}

FRotator UCharacterMovementComponent::GetDeltaRotation(float DeltaTime) const
{
    // A rate of 360 over 1/60 s allows 6 degrees. A negative rate allows 360, enough for any turn
    // in one step.
    auto AxisDelta = [DeltaTime](double Rate) { return Rate >= 0.0 ? FMath::Min(Rate * DeltaTime, 360.0) : 360.0; };
    return FRotator(AxisDelta(RotationRate.Pitch), AxisDelta(RotationRate.Yaw), AxisDelta(RotationRate.Roll));
}

// DeltaRotation is passed by reference and read again by PhysicsRotation, so an override can
// change the turn limits as well as the target.
FRotator UCharacterMovementComponent::ComputeOrientToMovementRotation(const FRotator& CurrentRotation, float DeltaTime,
                                                                      FRotator& DeltaRotation) const
{
    // Without input there is no direction to face, so the character keeps its heading.
    if (Acceleration.SizeSquared() < UE_KINDA_SMALL_NUMBER)
    {
        return CurrentRotation;
    }
    return Acceleration.GetSafeNormal().Rotation();
}

void UCharacterMovementComponent::PhysicsRotation(float DeltaTime)
{
    if (!bOrientRotationToMovement && !bUseControllerDesiredRotation)
    {
        return;
    }
    const FRotator CurrentRotation = UpdatedComponent->GetComponentRotation().GetNormalized();
    FRotator DeltaRot = GetDeltaRotation(DeltaTime);
    FRotator DesiredRotation = CurrentRotation;
    // Facing the movement wins when both flags are set.
    if (bOrientRotationToMovement)
    {
        DesiredRotation = ComputeOrientToMovementRotation(CurrentRotation, DeltaTime, DeltaRot);
    }
    else if (PawnOwner && PawnOwner->GetController())
    {
        DesiredRotation = PawnOwner->GetController()->GetControlRotation();
    }
    else
    {
        return;
    }

    // Keeps the character upright in these modes: a controller looking up or down turns it in yaw
    // only.
    if (IsMovingOnGround() || IsFalling())
    {
        DesiredRotation.Pitch = 0.0;
        DesiredRotation.Yaw = FRotator::NormalizeAxis(DesiredRotation.Yaw);
        DesiredRotation.Roll = 0.0;
    }
    else
    {
        DesiredRotation.Normalize();
    }

    const double AngleTolerance = 1e-3;
    if (CurrentRotation.Equals(DesiredRotation, AngleTolerance))
    {
        return;
    }
    if (!FMath::IsNearlyEqual(CurrentRotation.Pitch, DesiredRotation.Pitch, AngleTolerance))
    {
        DesiredRotation.Pitch = FMath::FixedTurn(CurrentRotation.Pitch, DesiredRotation.Pitch, DeltaRot.Pitch);
    }
    if (!FMath::IsNearlyEqual(CurrentRotation.Yaw, DesiredRotation.Yaw, AngleTolerance))
    {
        // FixedTurn takes the shorter way round: from 170 to -170 is 20 degrees, and with a limit
        // of 6 this step ends at 176.
        DesiredRotation.Yaw = FMath::FixedTurn(CurrentRotation.Yaw, DesiredRotation.Yaw, DeltaRot.Yaw);
    }
    if (!FMath::IsNearlyEqual(CurrentRotation.Roll, DesiredRotation.Roll, AngleTolerance))
    {
        DesiredRotation.Roll = FMath::FixedTurn(CurrentRotation.Roll, DesiredRotation.Roll, DeltaRot.Roll);
    }
    MoveUpdatedComponent(FVector::ZeroVector, DesiredRotation);
}
