// One per player controller: decides the player's view each frame. After the tickable
// subsystems (UWorld's camera step, paused or not) each manager takes its view from the view
// target's active UCameraComponent, or else the target actor's own location and rotation, and
// blends toward a pending target when one was set with a blend time. The view target defaults
// to the possessed pawn. Player 0's view is the viewport's (ZE_GetViewportView).
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "GameFramework/Actor.h"
#include "GameFramework/CameraTypes.h"
#include "UObject/ObjectPtr.h"

class APlayerController;
class UCameraComponent;
class UWorld;

enum EViewTargetBlendFunction : uint8
{
    VTBlend_Linear,
    VTBlend_Cubic,
    VTBlend_EaseIn,
    VTBlend_EaseOut,
    VTBlend_EaseInOut,
    VTBlend_PreBlended,
    VTBlend_MAX,
};

struct FViewTargetTransitionParams
{
    float BlendTime = 0.f;
    EViewTargetBlendFunction BlendFunction = VTBlend_Cubic;
    float BlendExp = 2.f;
    bool bLockOutgoing = false;

    // Blend weight of the new target at that fraction of the blend.
    float GetBlendAlpha(float TimePct) const;
};

struct FTViewTarget
{
    TObjectPtr<AActor> Target;
    FMinimalViewInfo POV;

    AActor* GetTargetPawn() const;
};

struct FCameraCacheEntry
{
    float TimeStamp = 0.f;
    FMinimalViewInfo POV;
};

class APlayerCameraManager : public AActor
{
public:
    GENERATED_BODY(APlayerCameraManager, AActor)
    APlayerCameraManager();

    // ---- The view ----
    FVector GetCameraLocation() const { return CameraCache.POV.Location; }
    FRotator GetCameraRotation() const { return CameraCache.POV.Rotation; }
    float GetFOVAngle() const { return LockedFOV > 0.f ? LockedFOV : CameraCache.POV.FOV; }
    void GetCameraViewPoint(FVector& OutCamLoc, FRotator& OutCamRot) const;
    const FMinimalViewInfo& GetCameraCacheView() const { return CameraCache.POV; }
    const FMinimalViewInfo& GetLastFrameCameraCacheView() const { return LastFrameCameraCache.POV; }
    float GetCameraCacheTime() const { return CameraCache.TimeStamp; }
    // Player 0's view, which the viewport shows; false when there is no such camera manager.
    static bool ZE_GetViewportView(const UWorld* World, FMinimalViewInfo& OutView);

    // ---- View target ----
    // The current target (the outgoing one while a blend runs).
    AActor* GetViewTarget() const;
    APawn* GetViewTargetPawn() const;
    // The target a blend is heading to, or null.
    AActor* ZE_GetPendingViewTarget() const { return PendingViewTarget.Target; }
    // With a blend time, blends from the current view; otherwise switches at once (and the
    // view is taken from the new target right away).
    virtual void SetViewTarget(AActor* NewViewTarget, FViewTargetTransitionParams TransitionParams = FViewTargetTransitionParams());

    // ---- FOV and rotation limits ----
    virtual void SetFOV(float NewFOV) { LockedFOV = NewFOV; }
    virtual void UnlockFOV() { LockedFOV = 0.f; }
    // Applies DeltaRot to OutViewRotation and clamps pitch, yaw and roll to the view limits.
    virtual void ProcessViewRotation(float DeltaTime, FRotator& OutViewRotation, FRotator& OutDeltaRot);
    virtual void LimitViewPitch(FRotator& ViewRotation, float InViewPitchMin, float InViewPitchMax);
    virtual void LimitViewYaw(FRotator& ViewRotation, float InViewYawMin, float InViewYawMax);
    virtual void LimitViewRoll(FRotator& ViewRotation, float InViewRollMin, float InViewRollMax);

    // ---- Called by the controller and the world ----
    virtual void InitializeFor(APlayerController* PC);
    APlayerController* GetOwningPlayerController() const { return PCOwner; }
    // Computes this frame's view into the camera cache.
    virtual void UpdateCamera(float DeltaTime);

    float DefaultFOV = 90.f;
    float DefaultAspectRatio = 1.33333f;
    bool bDefaultConstrainAspectRatio = false;
    float ViewPitchMin = -89.9f;
    float ViewPitchMax = 89.9f;
    float ViewYawMin = 0.f;
    float ViewYawMax = 359.999f;
    float ViewRollMin = -89.9f;
    float ViewRollMax = 89.9f;
    // Above 0, overrides the view's FOV.
    float LockedFOV = 0.f;

    TObjectPtr<APlayerController> PCOwner;
    FTViewTarget ViewTarget;
    FTViewTarget PendingViewTarget;
    FViewTargetTransitionParams BlendParams;
    float BlendTimeToGo = 0.f;

protected:
    // The target's view: its active camera's, else its own location and rotation.
    virtual void UpdateViewTarget(FTViewTarget& OutVT, float DeltaTime);
    static UCameraComponent* FindActiveCamera(const AActor* Actor);

    FCameraCacheEntry CameraCache;
    FCameraCacheEntry LastFrameCameraCache;
};
