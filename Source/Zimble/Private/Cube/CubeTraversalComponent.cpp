#include "Cube/CubeTraversalComponent.h"

#include "Cube/CubeWorld.h"
#include "GameFramework/ActorIterator.h"
#include "GameFramework/CapsuleComponent.h"
#include "GameFramework/Character.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/SceneComponent.h"
#include "GameFramework/World.h"
#include "Player/DashComponent.h"

ZE_BEGIN_REFLECT(UCubeTraversalComponent, nullptr, CLASS_None)
ZE_PROPERTY(edgeTriggerMargin)
ZE_PROPERTY(landingInset)
ZE_PROPERTY(crossingSpeedFactor)
ZE_PROPERTY(minimumCrossingSpeedRatio)
ZE_PROPERTY(leapSpeedRatio)
ZE_PROPERTY(leapHeight)
ZE_PROPERTY(cubeWorld)
ZE_PROPERTY(dash)
ZE_PROPERTY(ownerCharacter)
ZE_FUNCTION(HandleRotationFinished)
ZE_FUNCTION(IsTraversing)
ZE_FUNCTION(GetCubeWorld)
ZE_END_REFLECT()

namespace
{
float SignOf(double v)
{
    return v < 0.0 ? -1.f : 1.f;
}
} // namespace

UCubeTraversalComponent::UCubeTraversalComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    PrimaryComponentTick.TickGroup = TG_PostPhysics;
}

void UCubeTraversalComponent::BeginPlay()
{
    Super::BeginPlay();
    AActor* owner = GetOwner();
    ownerCharacter = Cast<ACharacter>(owner);
    dash = owner ? owner->FindComponentByClass<UDashComponent>() : nullptr;
    cubeWorld = nullptr;
    if (UWorld* world = GetWorld())
    {
        for (TActorIterator<ACubeWorld> it(world); it; ++it)
        {
            cubeWorld = *it;
            break;
        }
    }
    if (!cubeWorld)
    {
        SetComponentTickEnabled(false);
        return;
    }
    cubeWorld->onRotationFinished.AddUniqueDynamic(this, &UCubeTraversalComponent::HandleRotationFinished);
    AddTickPrerequisiteActor(cubeWorld);
    if (ownerCharacter)
    {
        ownerCharacter->AddTickPrerequisiteActor(cubeWorld);
    }
}

void UCubeTraversalComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    if (cubeWorld)
    {
        cubeWorld->onRotationFinished.RemoveDynamic(this, &UCubeTraversalComponent::HandleRotationFinished);
    }
    Super::EndPlay(EndPlayReason);
}

void UCubeTraversalComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    if (!cubeWorld || !ownerCharacter)
    {
        return;
    }
    if (bTraversing)
    {
        Carry();
    }
    else if (!cubeWorld->IsRotating())
    {
        DetectEdges();
    }
}

void UCubeTraversalComponent::DetectEdges()
{
    const FVector c = cubeWorld->GetCubeCenter();
    const FVector location = ownerCharacter->GetActorLocation();
    const FVector p = location - c;
    const double L = cubeWorld->GetHalfSize() - edgeTriggerMargin;

    const FVector2D e = CheckEdgeCrossing(FVector2D(p.X, p.Y));
    if (!e.IsZero())
    {
        StartCrossing(p, e);
        return;
    }

    FVector2D blocked;
    if (FMath::Abs(p.X) > L)
    {
        blocked = FVector2D(SignOf(p.X), 0.0);
    }
    else if (FMath::Abs(p.Y) > L)
    {
        blocked = FVector2D(0.0, SignOf(p.Y));
    }
    else
    {
        return;
    }
    cubeWorld->NotifyFaceListeners(cubeWorld->GetFaceInWorldDirection(blocked));
    const FVector held(c.X + FMath::Clamp(p.X, -L, L), c.Y + FMath::Clamp(p.Y, -L, L), location.Z);
    ownerCharacter->SetActorLocation(held, false, nullptr, ETeleportType::None);
}

FVector2D UCubeTraversalComponent::CheckEdgeCrossing(const FVector2D& relativePosition) const
{
    if (!cubeWorld)
    {
        return FVector2D::ZeroVector;
    }
    const double x = relativePosition.X;
    const double y = relativePosition.Y;
    const double L = cubeWorld->GetHalfSize() - edgeTriggerMargin;
    const bool bPastX = FMath::Abs(x) > L;
    const bool bPastY = FMath::Abs(y) > L;
    if (!bPastX && !bPastY)
    {
        return FVector2D::ZeroVector;
    }
    const FVector2D alongX(SignOf(x), 0.0);
    const FVector2D alongY(0.0, SignOf(y));
    FVector2D primary = bPastX ? alongX : alongY;
    bool bHasSecondary = false;
    FVector2D secondary = FVector2D::ZeroVector;
    if (bPastX && bPastY)
    {
        const FVector v = ownerCharacter ? ownerCharacter->GetVelocity() : FVector::ZeroVector;
        bool bPickY;
        if (FMath::Abs(v.X) > 1.0 || FMath::Abs(v.Y) > 1.0 || FMath::Abs(v.Z) > 1.0)
        {
            bPickY = FMath::Abs(v.Y) > FMath::Abs(v.X);
        }
        else
        {
            bPickY = FMath::Abs(y) > FMath::Abs(x);
        }
        primary = bPickY ? alongY : alongX;
        secondary = bPickY ? alongX : alongY;
        bHasSecondary = true;
    }
    if (cubeWorld->IsFaceLocked(cubeWorld->GetFaceInWorldDirection(primary)))
    {
        if (bHasSecondary && !cubeWorld->IsFaceLocked(cubeWorld->GetFaceInWorldDirection(secondary)))
        {
            return secondary;
        }
        return FVector2D::ZeroVector;
    }
    return primary;
}

void UCubeTraversalComponent::StartCrossing(const FVector& p, const FVector2D& e)
{
    if (!cubeWorld || !ownerCharacter || !cubeWorld->RequestEdgeCrossing(e))
    {
        return;
    }
    const double H = cubeWorld->GetHalfSize();
    walkDirection = FVector(e.X, e.Y, 0.0);
    crossStart = FVector(e.X != 0.0 ? e.X * H : p.X, e.Y != 0.0 ? e.Y * H : p.Y, H);
    const double limit = FMath::Max(H - landingInset, 0.0);
    crossEnd = crossStart;
    if (e.X != 0.0)
    {
        crossEnd.Y = FMath::Clamp(crossEnd.Y, -limit, limit);
    }
    else
    {
        crossEnd.X = FMath::Clamp(crossEnd.X, -limit, limit);
    }
    distanceToEdge = float(FMath::Max(H - FVector::DotProduct(walkDirection, p), 0.0));

    UCharacterMovementComponent* movement = ownerCharacter->GetCharacterMovement();
    float maxWalk = 600.f;
    float forward = 0.f;
    if (movement)
    {
        maxWalk = FMath::Max(movement->MaxWalkSpeed, 1.f);
        forward = float(FMath::Max(FVector::DotProduct(walkDirection, ownerCharacter->GetVelocity()), 0.0));
    }
    if (dash && dash->IsDashing())
    {
        bLeap = true;
        crossingSpeed = maxWalk * leapSpeedRatio;
    }
    else
    {
        bLeap = false;
        crossingSpeed = FMath::Max(maxWalk * minimumCrossingSpeedRatio, FMath::Min(forward, maxWalk));
    }
    travelPastEdge = FMath::Max(landingInset, cubeWorld->GetRotationDuration() * crossingSpeed * crossingSpeedFactor - distanceToEdge);

    bTraversing = true;
    if (movement)
    {
        movement->StopMovementImmediately();
        movement->DisableMovement();
    }
    OnCrossingStarted.Broadcast(bLeap);
}

void UCubeTraversalComponent::Carry()
{
    const FVector c = cubeWorld->GetCubeCenter();
    const float a = cubeWorld->GetLinearRotationProgress();
    const FQuat R = cubeWorld->GetRollRotation();
    const FVector k = cubeWorld->GetRollAxis();

    const float smooth = a * a * (3.f - 2.f * a);
    const FVector q = c + R.RotateVector(crossStart + (crossEnd - crossStart) * smooth);
    const float s = (distanceToEdge + travelPastEdge) * a - distanceToEdge;
    const ECubeSide face = s < 0.f ? cubeWorld->GetTopFace() : cubeWorld->GetNextTopFace();
    const FVector u = GetAnchorDirection(face, q, k);
    const float hop = bLeap ? FMath::Sin(UE_PI * a) * leapHeight : 0.f;

    ownerCharacter->SetActorLocation(q + u * FMath::Abs(s) + FVector(0.0, 0.0, GetOwnerHalfHeight() + hop), false, nullptr,
                                     ETeleportType::TeleportPhysics);
    if (UCharacterMovementComponent* movement = ownerCharacter->GetCharacterMovement())
    {
        movement->Velocity = walkDirection * (crossingSpeed * crossingSpeedFactor);
    }
}

void UCubeTraversalComponent::HandleRotationFinished(ECubeSide newTopFace)
{
    if (!bTraversing || !cubeWorld || !ownerCharacter)
    {
        return;
    }
    const bool bWasLeap = bLeap;
    bTraversing = false;
    bLeap = false;

    const double H = cubeWorld->GetHalfSize();
    const FVector c = cubeWorld->GetCubeCenter();
    ownerCharacter->SetActorLocation(c + crossEnd - walkDirection * (2.0 * H) + walkDirection * travelPastEdge +
                                         FVector(0.0, 0.0, GetOwnerHalfHeight()),
                                     false, nullptr, ETeleportType::TeleportPhysics);
    pendingCameraShift -= cubeWorld->GetLastRollOffset();
    if (UCharacterMovementComponent* movement = ownerCharacter->GetCharacterMovement())
    {
        movement->SetMovementMode(MOVE_Walking);
        movement->Velocity = walkDirection * (crossingSpeed * crossingSpeedFactor);
    }
    OnCrossingFinished.Broadcast(bWasLeap);
}

FVector UCubeTraversalComponent::GetAnchorDirection(ECubeSide face, const FVector& point, const FVector& axis) const
{
    USceneComponent* anchor = cubeWorld ? cubeWorld->GetFaceAnchor(face) : nullptr;
    if (!anchor)
    {
        return walkDirection;
    }
    FVector d = anchor->GetComponentLocation() - point;
    d -= axis * FVector::DotProduct(d, axis);
    if (d.Size() < 1e-8)
    {
        return walkDirection;
    }
    return d.GetSafeNormal();
}

float UCubeTraversalComponent::GetOwnerHalfHeight() const
{
    UCapsuleComponent* capsule = ownerCharacter ? ownerCharacter->GetCapsuleComponent() : nullptr;
    return capsule ? capsule->GetScaledCapsuleHalfHeight() : 0.f;
}
