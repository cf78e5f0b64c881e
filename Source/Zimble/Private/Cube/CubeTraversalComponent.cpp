/*
 * Carries the hero over the edges of a rolling cube. While idle, each tick compares the hero's
 * position with the edge limit and either starts a crossing or holds the hero back at a locked
 * face. Starting one asks the cube to roll, fixes the path and speed, and switches normal movement
 * off; later ticks place the hero from the cube's roll progress. The cube's rotation-finished
 * event ends it, putting the hero at the landing point and giving walking back. The path values
 * are set once at the start and read by both the carrying and the landing, which keeps the two
 * consistent.
 */
#include "Cube/CubeTraversalComponent.h"

#include "Cube/CubeWorld.h"
#include "GameFramework/CapsuleComponent.h"
#include "GameFramework/Character.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/SceneComponent.h"
#include "GameFramework/World.h"

ZE_BEGIN_REFLECT(UCubeTraversalComponent, nullptr, CLASS_None)
ZE_PROPERTY(edgeTriggerMargin)
ZE_PROPERTY(landingInset)
ZE_PROPERTY(crossingSpeedFactor)
ZE_PROPERTY(minimumCrossingSpeedRatio)
ZE_PROPERTY(leapSpeedRatio)
ZE_PROPERTY(leapHeight)
ZE_PROPERTY(cubeWorld)
ZE_PROPERTY(ownerCharacter)
ZE_FUNCTION(HandleRotationFinished)
ZE_FUNCTION(IsTraversing)
ZE_FUNCTION(GetCubeWorld)
ZE_END_REFLECT()

namespace
{
// Zero counts as positive, so the result is a usable direction and never 0.
float SignOf(double Value)
{
    return Value < 0.0 ? -1.f : 1.f;
}

// Any speed above this on one axis counts as moving when a corner picks its edge.
constexpr double CornerMovingSpeed = 1.0;
// The hero's walk speed when it has no movement component.
constexpr float FallbackWalkSpeed = 600.f;
} // namespace

UCubeTraversalComponent::UCubeTraversalComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    // Edges are tested after physics, so the check sees where the hero ended up this frame.
    PrimaryComponentTick.TickGroup = TG_PostPhysics;
}

// Without a cube there is nothing to cross, so ticking is turned off and the event stays unbound.
void UCubeTraversalComponent::BeginPlay()
{
    Super::BeginPlay();
    ownerCharacter = Cast<ACharacter>(GetOwner());
    cubeWorld = ACubeWorld::Find(GetWorld());
    if (!cubeWorld)
    {
        SetComponentTickEnabled(false);
        return;
    }
    cubeWorld->onRotationFinished.AddUniqueDynamic(this, &UCubeTraversalComponent::HandleRotationFinished);
    // The cube must update before this component and its owner; otherwise Carry would use last
    // frame's roll and the hero would trail behind the surface.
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

// There is no end test here: a crossing lasts until HandleRotationFinished clears bTraversing. A
// roll this component did not start suspends edge detection until it is over.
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

// Works with the offset from the cube's centre, so the cube need not sit at the world origin.
void UCubeTraversalComponent::DetectEdges()
{
    const FVector Relative = ownerCharacter->GetActorLocation() - cubeWorld->GetCubeCenter();
    const FVector2D Edge = CheckEdgeCrossing(FVector2D(Relative.X, Relative.Y));
    if (!Edge.IsZero())
    {
        StartCrossing(Relative, Edge);
        return;
    }
    HoldAtLockedEdge(Relative);
}

// Reached when CheckEdgeCrossing found no open edge, so a coordinate past the limit here means a
// locked face. With a limit of 950, a hero at X = 960 is put back to 950; the tests are strict, so
// standing exactly there no longer counts as past the edge.
void UCubeTraversalComponent::HoldAtLockedEdge(const FVector& relativeLocation)
{
    const double Limit = GetTriggerLimit();
    FVector2D Blocked;
    if (FMath::Abs(relativeLocation.X) > Limit)
    {
        Blocked = FVector2D(SignOf(relativeLocation.X), 0.0);
    }
    else if (FMath::Abs(relativeLocation.Y) > Limit)
    {
        Blocked = FVector2D(0.0, SignOf(relativeLocation.Y));
    }
    else
    {
        return;
    }
    cubeWorld->NotifyFaceListeners(cubeWorld->GetFaceInWorldDirection(Blocked));
    const FVector Center = cubeWorld->GetCubeCenter();
    // Both axes are clamped although one face is reported, so a hero in a corner with two locked
    // faces is held on both sides at once.
    const FVector Held(Center.X + FMath::Clamp(relativeLocation.X, -Limit, Limit),
                       Center.Y + FMath::Clamp(relativeLocation.Y, -Limit, Limit), ownerCharacter->GetActorLocation().Z);
    ownerCharacter->SetActorLocation(Held, false, nullptr, ETeleportType::None);
}

// Edges trigger a margin before the real one, so the hero is caught while still on the face.
double UCubeTraversalComponent::GetTriggerLimit() const
{
    return cubeWorld->GetHalfSize() - edgeTriggerMargin;
}

// Returns a unit direction along X or Y, or zero when no edge was passed or those passed are
// locked. With a limit of 950, a standing hero at (970, -980) gets -Y as the nearer edge; if that
// face is locked, +X is tried before giving up.
FVector2D UCubeTraversalComponent::CheckEdgeCrossing(const FVector2D& relativePosition) const
{
    if (!cubeWorld)
    {
        return FVector2D::ZeroVector;
    }
    const double Limit = GetTriggerLimit();
    const bool bPastX = FMath::Abs(relativePosition.X) > Limit;
    const bool bPastY = FMath::Abs(relativePosition.Y) > Limit;
    if (!bPastX && !bPastY)
    {
        return FVector2D::ZeroVector;
    }
    const FVector2D AlongX(SignOf(relativePosition.X), 0.0);
    const FVector2D AlongY(0.0, SignOf(relativePosition.Y));
    FVector2D Primary = bPastX ? AlongX : AlongY;
    bool bHasSecondary = false;
    FVector2D Secondary = FVector2D::ZeroVector;
    if (bPastX && bPastY)
    {
        const bool bPickY = IsCornerAlongY(relativePosition);
        Primary = bPickY ? AlongY : AlongX;
        Secondary = bPickY ? AlongX : AlongY;
        bHasSecondary = true;
    }
    if (cubeWorld->IsFaceLocked(cubeWorld->GetFaceInWorldDirection(Primary)))
    {
        if (bHasSecondary && !cubeWorld->IsFaceLocked(cubeWorld->GetFaceInWorldDirection(Secondary)))
        {
            return Secondary;
        }
        return FVector2D::ZeroVector;
    }
    return Primary;
}

bool UCubeTraversalComponent::IsCornerAlongY(const FVector2D& relativePosition) const
{
    // A moving hero crosses the way it goes; a standing one toward the nearer edge.
    const FVector Velocity = ownerCharacter ? ownerCharacter->GetVelocity() : FVector::ZeroVector;
    if (FMath::Abs(Velocity.X) > CornerMovingSpeed || FMath::Abs(Velocity.Y) > CornerMovingSpeed ||
        FMath::Abs(Velocity.Z) > CornerMovingSpeed)
    {
        // Strict, so equal speeds on both axes choose X; the standing case below breaks ties the
        // same way.
        return FMath::Abs(Velocity.Y) > FMath::Abs(Velocity.X);
    }
    return FMath::Abs(relativePosition.Y) > FMath::Abs(relativePosition.X);
}

void UCubeTraversalComponent::StartCrossing(const FVector& relativeLocation, const FVector2D& edgeDirection)
{
    // The request comes last in the condition: the pointers are checked before use, and a refusal
    // by the cube leaves this component unchanged.
    if (!cubeWorld || !ownerCharacter || !cubeWorld->RequestEdgeCrossing(edgeDirection))
    {
        return;
    }
    // The order matters: the speed step needs the direction and edge distance planned here, and
    // also the hero's velocity, which the stop further down wipes out.
    PlanCrossingPath(relativeLocation, edgeDirection);
    PickCrossingSpeed();
    bTraversing = true;
    if (UCharacterMovementComponent* Movement = ownerCharacter->GetCharacterMovement())
    {
        Movement->StopMovementImmediately();
        // With movement disabled, walking and gravity cannot pull against the positions Carry
        // sets.
        Movement->DisableMovement();
    }
    OnCrossingStarted.Broadcast(bLeap);
}

// For a half size of 1000, an inset of 100 and a hero at (960, 950) crossing +X, crossStart is
// (1000, 950, 1000), crossEnd is (1000, 900, 1000) and distanceToEdge is 40. These points are
// relative to the cube's centre, before the roll.
void UCubeTraversalComponent::PlanCrossingPath(const FVector& relativeLocation, const FVector2D& edgeDirection)
{
    const double HalfSize = cubeWorld->GetHalfSize();
    walkDirection = FVector(edgeDirection.X, edgeDirection.Y, 0.0);
    crossStart = FVector(edgeDirection.X != 0.0 ? edgeDirection.X * HalfSize : relativeLocation.X,
                         edgeDirection.Y != 0.0 ? edgeDirection.Y * HalfSize : relativeLocation.Y, HalfSize);
    // Pulls the landing away from the neighbouring edges, so a crossing near a corner does not end
    // right on the next one. An inset larger than the cube gives 0, the middle of the edge.
    const double Limit = FMath::Max(HalfSize - landingInset, 0.0);
    crossEnd = crossStart;
    if (edgeDirection.X != 0.0)
    {
        crossEnd.Y = FMath::Clamp(crossEnd.Y, -Limit, Limit);
    }
    else
    {
        crossEnd.X = FMath::Clamp(crossEnd.X, -Limit, Limit);
    }
    distanceToEdge = float(FMath::Max(HalfSize - FVector::DotProduct(walkDirection, relativeLocation), 0.0));
}

// The normal speed is the hero's forward speed kept between a share of the walk speed and the full
// walk speed. With a walk speed of 600 and a ratio of 0.5, 200 becomes 300 and 800 becomes 600.
void UCubeTraversalComponent::PickCrossingSpeed()
{
    float MaxWalk = FallbackWalkSpeed;
    float Forward = 0.f;
    if (const UCharacterMovementComponent* Movement = ownerCharacter->GetCharacterMovement())
    {
        MaxWalk = FMath::Max(Movement->MaxWalkSpeed, 1.f);
        Forward = float(FMath::Max(FVector::DotProduct(walkDirection, ownerCharacter->GetVelocity()), 0.0));
    }
    // An unbound delegate counts as not dashing, so the component also works on an owner without a
    // dash.
    bLeap = IsOwnerDashing.IsBound() && IsOwnerDashing.Execute();
    crossingSpeed = bLeap ? MaxWalk * leapSpeedRatio : FMath::Max(MaxWalk * minimumCrossingSpeedRatio, FMath::Min(Forward, MaxWalk));
    // Speed times roll time is the whole distance; what is left after reaching the edge is walked
    // on the new face. One second at 600 with a factor of 1 and 40 to the edge leaves 560. The
    // inset is the minimum, so a slow crossing still lands clear of the edge.
    travelPastEdge = FMath::Max(landingInset, cubeWorld->GetRotationDuration() * crossingSpeed * crossingSpeedFactor - distanceToEdge);
}

// Combines two motions: the point on the edge turns with the cube and slides smoothly toward
// crossEnd, while the distance from that edge grows linearly with roll progress.
void UCubeTraversalComponent::Carry()
{
    const float Progress = cubeWorld->GetLinearRotationProgress();
    const float Smooth = Progress * Progress * (3.f - 2.f * Progress);
    const FVector OnEdge =
        cubeWorld->GetCubeCenter() + cubeWorld->GetRollRotation().RotateVector(crossStart + (crossEnd - crossStart) * Smooth);
    // Negative while still short of the edge, positive once past it.
    const float Travel = (distanceToEdge + travelPastEdge) * Progress - distanceToEdge;
    // With 40 before the edge and 560 after it, Travel goes from -40 to 560 and passes 0 at a
    // fifteenth of the roll. Until then the hero is placed on the old top face, afterwards on the
    // next one.
    const ECubeSide Face = Travel < 0.f ? cubeWorld->GetTopFace() : cubeWorld->GetNextTopFace();
    const FVector TowardFace = GetAnchorDirection(Face, OnEdge, cubeWorld->GetRollAxis());
    // The sine is 0 at both ends of the roll, so a leap starts and lands at surface height and
    // peaks halfway.
    const float Hop = bLeap ? FMath::Sin(UE_PI * Progress) * leapHeight : 0.f;

    // Moved without a sweep, so geometry turning with the cube cannot block the hero partway.
    ownerCharacter->SetActorLocation(OnEdge + TowardFace * FMath::Abs(Travel) + FVector(0.0, 0.0, GetOwnerHalfHeight() + Hop), false,
                                     nullptr, ETeleportType::TeleportPhysics);
    if (UCharacterMovementComponent* Movement = ownerCharacter->GetCharacterMovement())
    {
        Movement->Velocity = walkDirection * (crossingSpeed * crossingSpeedFactor);
    }
}

// Rolls that this component did not start also arrive here and are ignored. The flags are cleared
// before the broadcast, so listeners see the crossing as over; the leap flag is copied first for
// them.
void UCubeTraversalComponent::HandleRotationFinished(ECubeSide newTopFace)
{
    if (!bTraversing || !cubeWorld || !ownerCharacter)
    {
        return;
    }
    const bool bWasLeap = bLeap;
    bTraversing = false;
    bLeap = false;

    const double HalfSize = cubeWorld->GetHalfSize();
    // After the roll the crossed edge lies on the opposite side, hence the step back of two half
    // sizes. With a half size of 1000, crossEnd X at 1000 and 560 past the edge, the hero lands at
    // 1000 - 2000 + 560 = -440, measured from the centre.
    const FVector Landing = cubeWorld->GetCubeCenter() + crossEnd - walkDirection * (2.0 * HalfSize) + walkDirection * travelPastEdge;
    ownerCharacter->SetActorLocation(Landing + FVector(0.0, 0.0, GetOwnerHalfHeight()), false, nullptr, ETeleportType::TeleportPhysics);
    // Accumulates instead of being overwritten, so a shift not yet consumed is kept when another
    // roll ends.
    pendingCameraShift -= cubeWorld->GetLastRollOffset();
    if (UCharacterMovementComponent* Movement = ownerCharacter->GetCharacterMovement())
    {
        Movement->SetMovementMode(MOVE_Walking);
        // Leaves the hero moving at the pace of the crossing, so control returns without a sudden
        // stop.
        Movement->Velocity = walkDirection * (crossingSpeed * crossingSpeedFactor);
    }
    OnCrossingFinished.Broadcast(bWasLeap);
}

// Direction from a point on the edge toward the middle of a face, at right angles to the edge: the
// part along the roll axis is removed, otherwise a hero away from the edge's middle would drift
// sideways. Without an anchor, or when nothing is left after that removal, the walk direction
// stands in.
FVector UCubeTraversalComponent::GetAnchorDirection(ECubeSide face, const FVector& point, const FVector& axis) const
{
    USceneComponent* Anchor = cubeWorld ? cubeWorld->GetFaceAnchor(face) : nullptr;
    if (!Anchor)
    {
        return walkDirection;
    }
    FVector Toward = Anchor->GetComponentLocation() - point;
    Toward -= axis * FVector::DotProduct(Toward, axis);
    if (Toward.Size() < 1e-8)
    {
        return walkDirection;
    }
    return Toward.GetSafeNormal();
}

// Added to surface points because a character's location is its capsule's centre, not its feet;
// without a capsule no lift is applied.
float UCubeTraversalComponent::GetOwnerHalfHeight() const
{
    UCapsuleComponent* Capsule = ownerCharacter ? ownerCharacter->GetCapsuleComponent() : nullptr;
    return Capsule ? Capsule->GetScaledCapsuleHalfHeight() : 0.f;
}
