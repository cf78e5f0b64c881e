/*
 * Computes where the end socket of the arm lies and eases it behind the arm when lag is on. Socket
 * queries go through ComputeSocket, which works from the current transform and, once UpdateLag has
 * filled it, the stored lag state. Registration seeds that state; each tick advances it and then
 * refreshes the children, which read the socket.
 */
#include "GameFramework/SpringArmComponent.h"

#include "Core/MathUtility.h"
#include "Core/Quat.h"
#include "GameFramework/Pawn.h"
#include "UObject/Class.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(USpringArmComponent, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(TargetArmLength)
ZE_PROPERTY(SocketOffset)
ZE_PROPERTY(TargetOffset)
ZE_PROPERTY(ProbeSize)
ZE_PROPERTY(bDoCollisionTest)
ZE_PROPERTY(bUsePawnControlRotation)
ZE_PROPERTY(bInheritPitch)
ZE_PROPERTY(bInheritYaw)
ZE_PROPERTY(bInheritRoll)
ZE_PROPERTY(bEnableCameraLag)
ZE_PROPERTY(bEnableCameraRotationLag)
ZE_PROPERTY(CameraLagSpeed)
ZE_PROPERTY(CameraRotationLagSpeed)
ZE_PROPERTY(CameraLagMaxDistance)
ZE_END_REFLECT()

const FName USpringArmComponent::SocketName(TEXT("SpringEndpoint"));

USpringArmComponent::USpringArmComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    // Ticks after physics, so the lag chases where simulated movement ended this frame.
    PrimaryComponentTick.TickGroup = TG_PostPhysics;
}

FRotator USpringArmComponent::GetTargetRotation() const
{
    FRotator DesiredRot = GetComponentRotation();
    if (bUsePawnControlRotation)
    {
        if (const APawn* OwningPawn = Cast<APawn>(GetOwner()))
        {
            DesiredRot = OwningPawn->GetViewRotation();
        }
    }
    // With absolute rotation the inherit flags have no effect, even when the pawn supplies the
    // rotation.
    if (!IsUsingAbsoluteRotation())
    {
        const FRotator LocalRelativeRotation = GetRelativeRotation();
        if (!bInheritPitch)
        {
            DesiredRot.Pitch = LocalRelativeRotation.Pitch;
        }
        if (!bInheritYaw)
        {
            DesiredRot.Yaw = LocalRelativeRotation.Yaw;
        }
        if (!bInheritRoll)
        {
            DesiredRot.Roll = LocalRelativeRotation.Roll;
        }
    }
    return DesiredRot;
}

void USpringArmComponent::ComputeSocket(FVector& OutLocation, FRotator& OutRotation) const
{
    FRotator DesiredRot = GetTargetRotation();
    FVector ArmOrigin = GetComponentLocation() + TargetOffset;
    // UpdateLag refreshes both stored values while either lag is on, so each flag picks separately
    // between the stored value and the live one.
    if (bLagStateValid)
    {
        if (bEnableCameraLag)
        {
            ArmOrigin = PreviousDesiredLoc;
        }
        if (bEnableCameraRotationLag)
        {
            DesiredRot = PreviousDesiredRot;
        }
    }
    // With zero rotation, arm origin (0, 0, 100), length 300 and SocketOffset (0, 50, 0), the
    // socket lands at (-300, 50, 100).
    OutLocation = ArmOrigin - DesiredRot.Vector() * double(TargetArmLength) + DesiredRot.RotateVector(SocketOffset);
    OutRotation = DesiredRot;
}

FVector USpringArmComponent::GetUnfixedCameraPosition() const
{
    FVector Location;
    FRotator Rotation;
    ComputeSocket(Location, Rotation);
    return Location;
}

bool USpringArmComponent::DoesSocketExist(FName InSocketName) const
{
    return InSocketName == SocketName;
}

FTransform USpringArmComponent::GetSocketTransform(FName InSocketName, ERelativeTransformSpace TransformSpace) const
{
    if (InSocketName != SocketName)
    {
        return Super::GetSocketTransform(InSocketName, TransformSpace);
    }
    FVector Location;
    FRotator Rotation;
    ComputeSocket(Location, Rotation);
    const FTransform WorldSocket(Rotation, Location, GetComponentScale());
    switch (TransformSpace)
    {
    case RTS_World:
        return WorldSocket;
    case RTS_Actor:
        if (const AActor* Owner = GetOwner())
        {
            return WorldSocket.GetRelativeTransform(Owner->GetActorTransform());
        }
        return WorldSocket;
    default:
        return WorldSocket.GetRelativeTransform(GetComponentTransform());
    }
}

void USpringArmComponent::OnRegister()
{
    Super::OnRegister();
    // Clearing the flag first makes UpdateLag snap to the current pose, so a component registered
    // again doesn't glide in from its old place.
    bLagStateValid = false;
    UpdateLag(0.f);
}

void USpringArmComponent::UpdateLag(float DeltaTime)
{
    // Dropping the state here means that lag switched on later starts from the pose of that
    // moment, not a stale one.
    if (!bEnableCameraLag && !bEnableCameraRotationLag)
    {
        bLagStateValid = false;
        return;
    }
    const FRotator DesiredRot = GetTargetRotation();
    const FVector ArmOrigin = GetComponentLocation() + TargetOffset;
    if (!bLagStateValid)
    {
        PreviousDesiredLoc = ArmOrigin;
        PreviousDesiredRot = DesiredRot;
        bLagStateValid = true;
        return;
    }

    // Interpolating quaternions turns the short way: yaw 170 to -170 passes through 180, not back
    // through zero.
    PreviousDesiredRot =
        bEnableCameraRotationLag
            ? FRotator(FMath::QInterpTo(PreviousDesiredRot.Quaternion(), DesiredRot.Quaternion(), DeltaTime, CameraRotationLagSpeed))
            : DesiredRot;

    if (bEnableCameraLag)
    {
        FVector Lagged = FMath::VInterpTo(PreviousDesiredLoc, ArmOrigin, DeltaTime, CameraLagSpeed);
        // With a limit of 100, an origin trailing by 250 is pulled to 100 from the arm along the
        // same line. The clamped point is stored, so the next tick eases from there.
        if (CameraLagMaxDistance > 0.f && (Lagged - ArmOrigin).SizeSquared() > FMath::Square(double(CameraLagMaxDistance)))
        {
            Lagged = ArmOrigin + (Lagged - ArmOrigin).GetClampedToMaxSize(CameraLagMaxDistance);
        }
        PreviousDesiredLoc = Lagged;
    }
    else
    {
        // Kept current while only rotation lags, so enabling location lag later starts without a
        // jump.
        PreviousDesiredLoc = ArmOrigin;
    }
}

void USpringArmComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    // Must precede the child update, or the children would be placed from last tick's lag.
    UpdateLag(DeltaTime);
    // Control rotation and lag move the socket without moving the arm itself.
    UpdateChildTransforms();
}
