// An arm that holds its children at a distance: the end socket "SpringEndpoint" lies at
// TargetArmLength back along the arm's forward axis from its origin (plus TargetOffset in world
// space), offset by SocketOffset in the arm's frame. Children attached to the socket follow it at
// once when the arm moves; camera lag and pawn control rotation are applied by the arm's tick
// (TG_PostPhysics). There is no collision, so bDoCollisionTest is recorded only.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Name.h"
#include "Core/Rotator.h"
#include "Core/Transform.h"
#include "Core/Vector.h"
#include "GameFramework/SceneComponent.h"

class USpringArmComponent : public USceneComponent
{
public:
    GENERATED_BODY(USpringArmComponent, USceneComponent)
    USpringArmComponent();

    static const FName SocketName;

    // The rotation the arm points along: the component's world rotation, or the pawn's control
    // rotation with bUsePawnControlRotation, with any non-inherited axis taken from the relative
    // rotation.
    FRotator GetTargetRotation() const;
    // Where the socket is in world space, lag included.
    FVector GetUnfixedCameraPosition() const;
    bool IsCollisionFixApplied() const { return false; }

    float TargetArmLength = 300.f;
    FVector SocketOffset = FVector::ZeroVector;
    FVector TargetOffset = FVector::ZeroVector;
    float ProbeSize = 12.f;
    bool bDoCollisionTest = true;
    bool bUsePawnControlRotation = false;
    bool bInheritPitch = true;
    bool bInheritYaw = true;
    bool bInheritRoll = true;
    bool bEnableCameraLag = false;
    bool bEnableCameraRotationLag = false;
    float CameraLagSpeed = 10.f;
    float CameraRotationLagSpeed = 10.f;
    // 0 means no limit.
    float CameraLagMaxDistance = 0.f;

    // USceneComponent
    FTransform GetSocketTransform(FName InSocketName, ERelativeTransformSpace TransformSpace = RTS_World) const override;
    bool DoesSocketExist(FName InSocketName) const override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

protected:
    void OnRegister() override;

private:
    // The socket's world location and rotation from the lag state (or none) and the current transform.
    void ComputeSocket(FVector& OutLocation, FRotator& OutRotation) const;
    void UpdateLag(float DeltaTime);

    // Lagged arm origin and rotation, kept only while lag is on.
    FVector PreviousDesiredLoc = FVector::ZeroVector;
    FRotator PreviousDesiredRot = FRotator::ZeroRotator;
    bool bLagStateValid = false;
};
