/*
 * Works out each player's view once per world camera step and caches it for readers. A static
 * object installs the step as a UWorld hook, and the step calls UpdateCamera on each valid
 * manager. SetViewTarget either switches at once and refreshes the cache itself, or records a
 * pending target and a countdown. UpdateCamera then advances that countdown, mixes the two
 * targets' views and makes the pending target current when time runs out.
 */
#include "GameFramework/PlayerCameraManager.h"

#include "Core/MathUtility.h"
#include "GameFramework/CameraComponent.h"
#include "GameFramework/GameInstance.h"
#include "GameFramework/LocalPlayer.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/World.h"
#include "UObject/Class.h"

ZE_ENUM(EViewTargetBlendFunction, VTBlend_Linear, VTBlend_Cubic, VTBlend_EaseIn, VTBlend_EaseOut, VTBlend_EaseInOut, VTBlend_PreBlended)

ZE_BEGIN_REFLECT_IN_PACKAGE(APlayerCameraManager, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(DefaultFOV)
ZE_PROPERTY(DefaultAspectRatio)
ZE_PROPERTY(bDefaultConstrainAspectRatio)
ZE_PROPERTY(ViewPitchMin)
ZE_PROPERTY(ViewPitchMax)
ZE_PROPERTY(ViewYawMin)
ZE_PROPERTY(ViewYawMax)
ZE_PROPERTY(ViewRollMin)
ZE_PROPERTY(ViewRollMax)
ZE_PROPERTY(LockedFOV)
ZE_PROPERTY(PCOwner)
ZE_END_REFLECT()

namespace
{
// The world's camera step: every player's view, after the tickable subsystems.
void UpdateCameraViews(UWorld& World, float DeltaSeconds)
{
    for (const TWeakObjectPtr<APlayerController>& Entry : World.ZE_GetPlayerControllers())
    {
        APlayerController* PC = Entry.Get();
        // The entries are weak, so a controller may be gone, or be on its way out, while still
        // listed.
        if (PC && !PC->IsActorBeingDestroyed() && IsValid(PC->PlayerCameraManager.Get()))
        {
            PC->PlayerCameraManager->UpdateCamera(DeltaSeconds);
        }
    }
}

struct FInstallCameraHooks
{
    // Runs during static initialization, so linking this file in is enough to install the step.
    FInstallCameraHooks() { UWorld::ZE_CameraViewsHook = &UpdateCameraViews; }
} GInstallCameraHooks;
} // namespace

float FViewTargetTransitionParams::GetBlendAlpha(float TimePct) const
{
    TimePct = FMath::Clamp(TimePct, 0.f, 1.f);
    switch (BlendFunction)
    {
    case VTBlend_Linear:
        return TimePct;
    case VTBlend_Cubic:
        // Smooth at both ends: 0.25 gives 0.0625 * 2.5 = 0.156, and 0.5 gives 0.5.
        return TimePct * TimePct * (3.f - 2.f * TimePct);
    case VTBlend_EaseInOut:
        return FMath::InterpEaseInOut(0.f, 1.f, TimePct, BlendExp);
    case VTBlend_EaseIn:
        return FMath::Pow(TimePct, BlendExp);
    case VTBlend_EaseOut:
        // The inverse of ease-in: with exponent 2, 0.25 gives 0.5 here but 0.0625 there. A
        // near-zero exponent would divide by zero, so it becomes linear.
        return FMath::Pow(TimePct, FMath::IsNearlyZero(BlendExp) ? 1.f : 1.f / BlendExp);
    default:
        // VTBlend_PreBlended lands here: the new target's view has full weight from the start,
        // though the countdown still runs.
        return 1.f;
    }
}

AActor* FTViewTarget::GetTargetPawn() const
{
    return Cast<APawn>(Target.Get());
}

APlayerCameraManager::APlayerCameraManager()
{
    CameraCache.POV.FOV = DefaultFOV;
    LastFrameCameraCache.POV.FOV = DefaultFOV;
}

void APlayerCameraManager::GetCameraViewPoint(FVector& OutCamLoc, FRotator& OutCamRot) const
{
    OutCamLoc = CameraCache.POV.Location;
    OutCamRot = CameraCache.POV.Rotation;
}

bool APlayerCameraManager::ZE_GetViewportView(const UWorld* World, FMinimalViewInfo& OutView)
{
    if (!World)
    {
        return false;
    }
    APlayerController* PC = nullptr;
    if (const UGameInstance* GameInstance = World->GetGameInstance(); GameInstance && GameInstance->GetNumLocalPlayers() > 0)
    {
        PC = GameInstance->GetLocalPlayerByIndex(0)->GetPlayerController(World);
    }
    if (!PC)
    {
        // Covers a world whose game instance has no local player, or whose local player has no
        // controller here.
        PC = World->GetFirstPlayerController();
    }
    if (!PC || !IsValid(PC->PlayerCameraManager.Get()))
    {
        return false;
    }
    OutView = PC->PlayerCameraManager->GetCameraCacheView();
    // LockedFOV is not written to the cache, so a copy of the cached view needs the override
    // applied.
    OutView.FOV = PC->PlayerCameraManager->GetFOVAngle();
    return true;
}

AActor* APlayerCameraManager::GetViewTarget() const
{
    return ViewTarget.Target;
}

APawn* APlayerCameraManager::GetViewTargetPawn() const
{
    return Cast<APawn>(ViewTarget.Target.Get());
}

void APlayerCameraManager::InitializeFor(APlayerController* PC)
{
    // A subclass constructor can change DefaultFOV after the base constructor seeded the cache.
    CameraCache.POV.FOV = DefaultFOV;
    // Must precede SetViewTarget, which falls back to PCOwner when its target is not valid.
    PCOwner = PC;
    SetViewTarget(PC);
}

void APlayerCameraManager::SetViewTarget(AActor* NewViewTarget, FViewTargetTransitionParams TransitionParams)
{
    if (!IsValid(NewViewTarget))
    {
        NewViewTarget = PCOwner;
    }
    // Asking again for the pending target leaves the running blend alone, even if the new
    // parameters differ or ask for an instant switch.
    if (PendingViewTarget.Target && NewViewTarget == PendingViewTarget.Target)
    {
        return;
    }
    if (NewViewTarget != ViewTarget.Target)
    {
        if (TransitionParams.BlendTime > 0.f)
        {
            // The outgoing side blends from what was on screen last.
            ViewTarget.POV = CameraCache.POV;
            BlendTimeToGo = TransitionParams.BlendTime;
            BlendParams = TransitionParams;
            PendingViewTarget.Target = NewViewTarget;
        }
        else
        {
            ViewTarget.Target = NewViewTarget;
            PendingViewTarget.Target = nullptr;
            BlendTimeToGo = 0.f;
            // Projection right after a switch (before the next camera step) sees the new view.
            UpdateViewTarget(ViewTarget, 0.f);
            CameraCache.POV = ViewTarget.POV;
        }
    }
    else if (PendingViewTarget.Target)
    {
        // Back to the target we were leaving: the blend is abandoned.
        PendingViewTarget.Target = nullptr;
        // The view does not ease back: the next UpdateCamera takes it straight from the current
        // target.
        BlendTimeToGo = 0.f;
    }
}

UCameraComponent* APlayerCameraManager::FindActiveCamera(const AActor* Actor)
{
    if (!Actor)
    {
        return nullptr;
    }
    for (UActorComponent* Component : Actor->ZE_GetOwnedComponents())
    {
        UCameraComponent* Camera = Cast<UCameraComponent>(Component);
        // The first active camera in component order wins.
        if (IsValid(Camera) && Camera->IsActive())
        {
            return Camera;
        }
    }
    return nullptr;
}

void APlayerCameraManager::UpdateViewTarget(FTViewTarget& OutVT, float DeltaTime)
{
    AActor* Target = OutVT.Target;
    if (!IsValid(Target))
    {
        // The last computed POV stays as it was.
        return;
    }
    // Defaults are restored on each update so values from an earlier camera do not linger; an
    // active camera then fills in its own view.
    OutVT.POV.FOV = DefaultFOV;
    OutVT.POV.DesiredFOV = DefaultFOV;
    OutVT.POV.AspectRatio = DefaultAspectRatio;
    OutVT.POV.bConstrainAspectRatio = bDefaultConstrainAspectRatio;
    OutVT.POV.ProjectionMode = ECameraProjectionMode::Perspective;
    OutVT.POV.PostProcessBlendWeight = 1.f;
    if (UCameraComponent* Camera = FindActiveCamera(Target))
    {
        Camera->GetCameraView(DeltaTime, OutVT.POV);
    }
    else
    {
        OutVT.POV.Location = Target->GetActorLocation();
        OutVT.POV.Rotation = Target->GetActorRotation();
    }
}

void APlayerCameraManager::UpdateCamera(float DeltaTime)
{
    if (!IsValid(ViewTarget.Target.Get()))
    {
        // A destroyed target is replaced by the controller, so there is still an actor to view
        // from.
        ViewTarget.Target = PCOwner;
    }
    // With bLockOutgoing, the outgoing view stays frozen at the one captured when the blend began.
    if (!PendingViewTarget.Target || !BlendParams.bLockOutgoing)
    {
        UpdateViewTarget(ViewTarget, DeltaTime);
    }
    FMinimalViewInfo NewPOV = ViewTarget.POV;

    if (PendingViewTarget.Target)
    {
        BlendTimeToGo -= DeltaTime;
        UpdateViewTarget(PendingViewTarget, DeltaTime);
        if (BlendTimeToGo > 0.f && IsValid(PendingViewTarget.Target.Get()))
        {
            // With BlendTime 2 and 1.5 seconds left, this is 0.25, which the default cubic curve
            // turns into a weight of about 0.156.
            const float DurationPct = (BlendParams.BlendTime - BlendTimeToGo) / BlendParams.BlendTime;
            NewPOV.BlendViewInfo(PendingViewTarget.POV, BlendParams.GetBlendAlpha(DurationPct));
        }
        else
        {
            // If the pending target was destroyed during the blend, the current target stays and
            // the view cuts back to it.
            if (IsValid(PendingViewTarget.Target.Get()))
            {
                ViewTarget.Target = PendingViewTarget.Target;
                ViewTarget.POV = PendingViewTarget.POV;
            }
            NewPOV = ViewTarget.POV;
            PendingViewTarget.Target = nullptr;
            BlendTimeToGo = 0.f;
        }
    }

    // Copied before the overwrite, so the previous view remains readable for a frame.
    LastFrameCameraCache = CameraCache;
    CameraCache.POV = NewPOV;
    const UWorld* World = GetWorld();
    CameraCache.TimeStamp = World ? float(World->GetTimeSeconds()) : 0.f;
}

void APlayerCameraManager::ProcessViewRotation(float DeltaTime, FRotator& OutViewRotation, FRotator& OutDeltaRot)
{
    OutViewRotation += OutDeltaRot;
    // Cleared in the caller's variable so the same delta is not applied twice.
    OutDeltaRot = FRotator::ZeroRotator;
    LimitViewPitch(OutViewRotation, ViewPitchMin, ViewPitchMax);
    LimitViewYaw(OutViewRotation, ViewYawMin, ViewYawMax);
    LimitViewRoll(OutViewRotation, ViewRollMin, ViewRollMax);
}

void APlayerCameraManager::LimitViewPitch(FRotator& ViewRotation, float InViewPitchMin, float InViewPitchMax)
{
    // ClampAngle yields a signed angle and ClampAxis wraps it into 0 to 360: a pitch of -100 is
    // limited to -89.9 and stored as 270.1.
    ViewRotation.Pitch = FRotator::ClampAxis(FMath::ClampAngle(ViewRotation.Pitch, double(InViewPitchMin), double(InViewPitchMax)));
}

void APlayerCameraManager::LimitViewYaw(FRotator& ViewRotation, float InViewYawMin, float InViewYawMax)
{
    // The default range of 0 to 359.999 spans practically the full circle, so yaw is free until a
    // narrower one is set.
    ViewRotation.Yaw = FRotator::ClampAxis(FMath::ClampAngle(ViewRotation.Yaw, double(InViewYawMin), double(InViewYawMax)));
}

void APlayerCameraManager::LimitViewRoll(FRotator& ViewRotation, float InViewRollMin, float InViewRollMax)
{
    ViewRotation.Roll = FRotator::ClampAxis(FMath::ClampAngle(ViewRotation.Roll, double(InViewRollMin), double(InViewRollMax)));
}
