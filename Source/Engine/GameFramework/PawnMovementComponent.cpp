/*
 * Keeps a velocity and the scene component to be moved, and links a pawn's input to its movement.
 * Registration and initialization both set the target through the virtual SetUpdatedComponent,
 * where the pawn version also derives PawnOwner from the target's owner. Input is not stored here:
 * it is forwarded to that pawn, and without one, added input is dropped and reads give zero.
 */
#include "GameFramework/PawnMovementComponent.h"

#include "GameFramework/Actor.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/SceneComponent.h"
#include "UObject/Class.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(UMovementComponent, "/Script/Engine", nullptr, CLASS_Abstract)
ZE_PROPERTY(Velocity)
ZE_PROPERTY(UpdatedComponent)
ZE_PROPERTY(bAutoUpdateTickRegistration)
ZE_END_REFLECT()

ZE_BEGIN_REFLECT_IN_PACKAGE(UPawnMovementComponent, "/Script/Engine", nullptr, CLASS_Abstract)
ZE_END_REFLECT()

UMovementComponent::UMovementComponent()
{
    bWantsInitializeComponent = true;
    PrimaryComponentTick.bCanEverTick = true;
    PrimaryComponentTick.TickGroup = TG_PrePhysics;
}

void UMovementComponent::SetUpdatedComponent(USceneComponent* NewUpdatedComponent)
{
    UpdatedComponent = NewUpdatedComponent;
}

void UMovementComponent::OnRegister()
{
    Super::OnRegister();
    if (!UpdatedComponent)
    {
        if (AActor* Owner = GetOwner())
        {
            SetUpdatedComponent(Owner->GetRootComponent());
        }
    }
    else
    {
        // Not a no-op: passing the same value through the virtual setter lets a subclass refresh
        // what it derives, such as PawnOwner, when UpdatedComponent was assigned directly.
        SetUpdatedComponent(UpdatedComponent);
    }
}

void UMovementComponent::InitializeComponent()
{
    Super::InitializeComponent();
    USceneComponent* NewUpdatedComponent = UpdatedComponent;
    // A second chance to find the root, for an owner that had none when this component registered.
    if (!NewUpdatedComponent)
    {
        if (AActor* Owner = GetOwner())
        {
            NewUpdatedComponent = Owner->GetRootComponent();
        }
    }
    SetUpdatedComponent(NewUpdatedComponent);
}

void UMovementComponent::StopMovementImmediately()
{
    Velocity = FVector::ZeroVector;
    // Must follow the zeroing, since it copies Velocity; otherwise the component would keep
    // reporting the old speed.
    UpdateComponentVelocity();
}

void UMovementComponent::UpdateComponentVelocity()
{
    if (UpdatedComponent)
    {
        UpdatedComponent->ComponentVelocity = Velocity;
    }
}

bool UMovementComponent::MoveUpdatedComponent(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit,
                                              ETeleportType Teleport)
{
    if (!UpdatedComponent)
    {
        return false;
    }
    if (OutHit)
    {
        // Clears any earlier hit the caller's struct holds, so the move reads as unobstructed.
        OutHit->Reset();
    }
    // Delta is an offset but NewRotation is absolute: from (100, 0, 0), a delta of (0, 0, 10) ends
    // at (100, 0, 10) with exactly the rotation given.
    UpdatedComponent->SetWorldLocationAndRotation(UpdatedComponent->GetComponentLocation() + Delta, NewRotation, false, nullptr, Teleport);
    return true;
}

bool UMovementComponent::MoveUpdatedComponent(const FVector& Delta, const FRotator& NewRotation, bool bSweep, FHitResult* OutHit,
                                              ETeleportType Teleport)
{
    return MoveUpdatedComponent(Delta, NewRotation.Quaternion(), bSweep, OutHit, Teleport);
}

UPawnMovementComponent::UPawnMovementComponent() = default;

void UPawnMovementComponent::SetUpdatedComponent(USceneComponent* NewUpdatedComponent)
{
    // The base call comes first because the next line reads the UpdatedComponent it stores. A null
    // target clears PawnOwner too.
    Super::SetUpdatedComponent(NewUpdatedComponent);
    PawnOwner = UpdatedComponent ? Cast<APawn>(UpdatedComponent->GetOwner()) : nullptr;
}

void UPawnMovementComponent::AddInputVector(FVector WorldVector, bool bForce)
{
    if (PawnOwner)
    {
        PawnOwner->Internal_AddMovementInput(WorldVector, bForce);
    }
}

FVector UPawnMovementComponent::GetPendingInputVector() const
{
    return PawnOwner ? PawnOwner->Internal_GetPendingMovementInputVector() : FVector::ZeroVector;
}

FVector UPawnMovementComponent::GetLastInputVector() const
{
    return PawnOwner ? PawnOwner->Internal_GetLastMovementInputVector() : FVector::ZeroVector;
}

FVector UPawnMovementComponent::ConsumeInputVector()
{
    return PawnOwner ? PawnOwner->Internal_ConsumeMovementInputVector() : FVector::ZeroVector;
}
