/*
 * Pairs a controller with one pawn at a time and holds the control rotation used for aiming and
 * viewing. Possess and UnPossess check whether the request makes sense, then OnPossess and
 * OnUnPossess change the links on both sides.
 */
#include "GameFramework/Controller.h"

#include "GameFramework/Character.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/SceneComponent.h"
#include "UObject/Class.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(AController, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(Pawn)
ZE_PROPERTY(ControlRotation)
ZE_END_REFLECT()

AController::AController()
{
    PrimaryActorTick.bCanEverTick = true;
    SetRootComponent(CreateDefaultSubobject<USceneComponent>(TEXT("TransformComponent0")));
}

ACharacter* AController::GetCharacter() const
{
    return Cast<ACharacter>(Pawn.Get());
}

void AController::Possess(APawn* InPawn)
{
    if (!IsValid(InPawn) || IsActorBeingDestroyed())
    {
        return;
    }
    OnPossess(InPawn);
}

void AController::UnPossess()
{
    if (!Pawn)
    {
        return;
    }
    OnUnPossess();
}

void AController::SetPawn(APawn* InPawn)
{
    Pawn = InPawn;
}

void AController::OnPossess(APawn* InPawn)
{
    if (!InPawn)
    {
        return;
    }
    // Old ties are released before the new one is made, both this controller's former pawn and the
    // pawn's former controller. Possessing the same pawn again skips both releases.
    if (Pawn && Pawn != InPawn)
    {
        UnPossess();
    }
    if (InPawn->Controller && InPawn->Controller != this)
    {
        InPawn->Controller->UnPossess();
    }
    InPawn->PossessedBy(this);
    SetPawn(InPawn);
    // Starts the view from the pawn's own facing instead of the rotation left from before.
    SetControlRotation(InPawn->GetActorRotation());
    InPawn->Restart();
}

void AController::OnUnPossess()
{
    if (Pawn)
    {
        // Must come before SetPawn(nullptr), which clears the pointer used for this call.
        Pawn->UnPossessed();
        SetPawn(nullptr);
    }
}

void AController::SetInitialLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation)
{
    SetActorLocationAndRotation(NewLocation, NewRotation);
    SetControlRotation(NewRotation);
}

void AController::GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation) const
{
    if (Pawn)
    {
        OutLocation = Pawn->GetActorLocation();
    }
    else
    {
        OutLocation = GetActorLocation();
    }
    OutRotation = GetControlRotation();
}

AActor* AController::GetViewTarget() const
{
    if (Pawn)
    {
        return Pawn;
    }
    return const_cast<AController*>(this);
}

void AController::Destroyed()
{
    // Releases the pawn before the base class teardown.
    UnPossess();
    Super::Destroyed();
}
