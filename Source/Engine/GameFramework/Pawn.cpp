/*
 * Ties a pawn to the controller that possesses it and buffers movement input until it is consumed.
 * PossessedBy sets the controller, owner and tick order; UnPossessed takes them back, removes the
 * input component and drops pending input. With a movement component present, input calls go
 * through it and by default come back to the Internal_ methods here, so ControlInputVector is the
 * store on both routes. PawnClientRestart needs Controller set first, because it makes an input
 * component only for a local player controller.
 */
#include "GameFramework/Pawn.h"

#include "GameFramework/Controller.h"
#include "GameFramework/PawnMovementComponent.h"
#include "GameFramework/PlayerController.h"
#include "UObject/Class.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(APawn, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(bUseControllerRotationPitch)
ZE_PROPERTY(bUseControllerRotationYaw)
ZE_PROPERTY(bUseControllerRotationRoll)
ZE_PROPERTY(BaseEyeHeight)
ZE_PROPERTY(Controller)
ZE_END_REFLECT()

APawn::APawn()
{
    PrimaryActorTick.bCanEverTick = true;
}

APlayerController* APawn::GetLocalViewingPlayerController() const
{
    APlayerController* PC = Cast<APlayerController>(Controller.Get());
    return PC && PC->IsLocalController() ? PC : nullptr;
}

bool APawn::IsControlled() const
{
    // The two queries below test this first and short-circuit, so they answer false with no
    // controller instead of dereferencing null.
    return IsValid(Controller.Get());
}

bool APawn::IsPlayerControlled() const
{
    return IsControlled() && Controller->IsPlayerController();
}

bool APawn::IsLocallyControlled() const
{
    return IsControlled() && Controller->IsLocalController();
}

FRotator APawn::GetControlRotation() const
{
    // With no controller this gives zero, while GetViewRotation falls back to the actor's own
    // rotation.
    return Controller ? Controller->GetControlRotation() : FRotator::ZeroRotator;
}

FRotator APawn::GetViewRotation() const
{
    return Controller ? Controller->GetControlRotation() : GetActorRotation();
}

FRotator APawn::GetBaseAimRotation() const
{
    return GetViewRotation();
}

void APawn::FaceRotation(FRotator NewControlRotation, float DeltaTime)
{
    if (!bUseControllerRotationPitch && !bUseControllerRotationYaw && !bUseControllerRotationRoll)
    {
        return;
    }
    const FRotator CurrentRotation = GetActorRotation();
    if (!bUseControllerRotationPitch)
    {
        // An axis whose flag is off keeps the actor's present value. With only yaw on, control
        // (pitch -20, yaw 90) on an actor at (pitch 0, yaw 10) gives pitch 0, yaw 90.
        NewControlRotation.Pitch = CurrentRotation.Pitch;
    }
    if (!bUseControllerRotationYaw)
    {
        NewControlRotation.Yaw = CurrentRotation.Yaw;
    }
    if (!bUseControllerRotationRoll)
    {
        NewControlRotation.Roll = CurrentRotation.Roll;
    }
    SetActorRotation(NewControlRotation);
}

void APawn::AddControllerPitchInput(float Val)
{
    if (Val != 0.f)
    {
        // The cast fails for a controller that is not a player's, so input on such a pawn is
        // dropped silently. Yaw and roll follow the same rule.
        if (APlayerController* PC = Cast<APlayerController>(Controller.Get()); PC && PC->IsLocalController())
        {
            PC->AddPitchInput(Val);
        }
    }
}

void APawn::AddControllerYawInput(float Val)
{
    if (Val != 0.f)
    {
        if (APlayerController* PC = Cast<APlayerController>(Controller.Get()); PC && PC->IsLocalController())
        {
            PC->AddYawInput(Val);
        }
    }
}

void APawn::AddControllerRollInput(float Val)
{
    if (Val != 0.f)
    {
        if (APlayerController* PC = Cast<APlayerController>(Controller.Get()); PC && PC->IsLocalController())
        {
            PC->AddRollInput(Val);
        }
    }
}

void APawn::PossessedBy(AController* NewController)
{
    // Kept before the overwrite so that possession by the same controller repeats the setup
    // without a change notification.
    AController* const OldController = Controller;
    Controller = NewController;
    SetOwner(NewController);
    // Input fired by the controller this frame reaches the movement in the same frame.
    if (NewController)
    {
        AddTickPrerequisiteActor(NewController);
        // The movement component has a tick of its own, so ordering the pawn's tick alone would
        // not order it.
        if (UPawnMovementComponent* Movement = GetMovementComponent())
        {
            Movement->AddTickPrerequisiteActor(NewController);
        }
    }
    if (OldController != NewController)
    {
        NotifyControllerChanged();
    }
}

void APawn::UnPossessed()
{
    // Still needed after Controller is cleared: its prerequisites must be removed, and it decides
    // whether anyone is notified.
    AController* const OldController = Controller;
    if (OldController)
    {
        RemoveTickPrerequisiteActor(OldController);
        if (UPawnMovementComponent* Movement = GetMovementComponent())
        {
            Movement->RemoveTickPrerequisiteActor(OldController);
        }
    }
    SetOwner(nullptr);
    Controller = nullptr;
    DestroyPlayerInputComponent();
    if (OldController)
    {
        // Runs after the clearing, so overrides already see a null Controller.
        NotifyControllerChanged();
    }
    // Input left over from this controller must not move the pawn under the next one.
    ConsumeMovementInputVector();
}

void APawn::Restart()
{
    if (UPawnMovementComponent* Movement = GetMovementComponent())
    {
        Movement->StopMovementImmediately();
    }
    ConsumeMovementInputVector();
}

void APawn::PawnClientRestart()
{
    Restart();
    APlayerController* PC = Cast<APlayerController>(Controller.Get());
    if (!PC || !PC->IsLocalController())
    {
        return;
    }
    // An existing component survives repeated restarts, so bindings are set up once per component.
    // UnPossessed destroys it, and the next local possession builds a new one.
    if (!InputComponent)
    {
        ++ZE_PlayerInputSetupCount;
        InputComponent = CreatePlayerInputComponent();
        if (InputComponent)
        {
            SetupPlayerInputComponent(InputComponent);
        }
    }
}

UInputComponent* APawn::CreatePlayerInputComponent()
{
    return APlayerController::ZE_CreateInputComponentHook ? APlayerController::ZE_CreateInputComponentHook(*this) : nullptr;
}

void APawn::DestroyPlayerInputComponent()
{
    if (!InputComponent)
    {
        return;
    }
    // The input component's class lives in the input area; find it among our components.
    const void* const Target = InputComponent.Get();
    for (UActorComponent* Component : ZE_GetOwnedComponents())
    {
        // Compared as plain addresses, which needs no conversion between the two component types.
        // The loop ends right after the destroy, so the list is not walked further if that changes
        // it.
        if (static_cast<const void*>(Component) == Target)
        {
            Component->DestroyComponent();
            break;
        }
    }
    InputComponent = nullptr;
}

void APawn::AddMovementInput(FVector WorldDirection, float ScaleValue, bool bForce)
{
    if (UPawnMovementComponent* Movement = GetMovementComponent())
    {
        // The direction is not normalized: (2, 0, 0) with scale 0.5 adds (1, 0, 0).
        Movement->AddInputVector(WorldDirection * double(ScaleValue), bForce);
    }
    else
    {
        Internal_AddMovementInput(WorldDirection * double(ScaleValue), bForce);
    }
}

FVector APawn::ConsumeMovementInputVector()
{
    if (UPawnMovementComponent* Movement = GetMovementComponent())
    {
        return Movement->ConsumeInputVector();
    }
    return Internal_ConsumeMovementInputVector();
}

void APawn::Internal_AddMovementInput(FVector WorldAccel, bool bForce)
{
    if (bForce || !IsMoveInputIgnored())
    {
        // Calls accumulate until consumed and are not clamped here: (1, 0, 0) then (0, 1, 0)
        // leaves (1, 1, 0), longer than 1.
        ControlInputVector += WorldAccel;
    }
}

FVector APawn::Internal_ConsumeMovementInputVector()
{
    // Saved before the clear. A second consume with no new input returns zero and also overwrites
    // the last vector with zero.
    LastControlInputVector = ControlInputVector;
    ControlInputVector = FVector::ZeroVector;
    return LastControlInputVector;
}

bool APawn::IsMoveInputIgnored() const
{
    return bMovementInputIgnored;
}

UPawnMovementComponent* APawn::GetMovementComponent() const
{
    return FindComponentByClass<UPawnMovementComponent>();
}

FVector APawn::GetVelocity() const
{
    if (const UPawnMovementComponent* Movement = GetMovementComponent())
    {
        return Movement->Velocity;
    }
    return Super::GetVelocity();
}

void APawn::Destroyed()
{
    if (Controller)
    {
        // Done before the base teardown, so the controller lets go of the pawn first.
        Controller->UnPossess();
    }
    Super::Destroyed();
}
