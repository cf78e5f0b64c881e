// An actor a controller can possess. It keeps the movement input its controller or game code
// adds each frame until its movement component consumes it. On possession by a player the pawn
// gets a player input component (made through APlayerController::ZE_CreateInputComponentHook,
// which the input area fills) and SetupPlayerInputComponent is called with it.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "GameFramework/Actor.h"
#include "UObject/ObjectPtr.h"

class AController;
class APlayerController;
class UInputComponent;
class UPawnMovementComponent;

class APawn : public AActor
{
public:
    GENERATED_BODY(APawn, AActor)
    APawn();

    // ---- Control ----
    AController* GetController() const { return Controller; }
    template <class T> T* GetController() const { return Cast<T>(GetController()); }
    APlayerController* GetLocalViewingPlayerController() const;
    bool IsControlled() const;
    bool IsPlayerControlled() const;
    bool IsLocallyControlled() const;
    // The controller's control rotation, else the actor's rotation.
    virtual FRotator GetControlRotation() const;
    virtual FRotator GetViewRotation() const;
    virtual FRotator GetBaseAimRotation() const;
    // Applies the control rotation's axes named by bUseControllerRotationPitch/Yaw/Roll.
    virtual void FaceRotation(FRotator NewControlRotation, float DeltaTime = 0.f);
    // Forwarded to the player controller's rotation input.
    virtual void AddControllerPitchInput(float Val);
    virtual void AddControllerYawInput(float Val);
    virtual void AddControllerRollInput(float Val);

    // Called by AController::OnPossess and OnUnPossess.
    virtual void PossessedBy(AController* NewController);
    virtual void UnPossessed();
    virtual void Restart();
    // A player took control: makes the player input component and sets it up.
    virtual void PawnClientRestart();
    virtual void NotifyControllerChanged() {}

    // ---- Input ----
    virtual void SetupPlayerInputComponent(UInputComponent* PlayerInputComponent) {}
    virtual UInputComponent* CreatePlayerInputComponent();
    virtual void DestroyPlayerInputComponent();
    // How many times a player's possession asked for input setup. SetupPlayerInputComponent
    // runs only when the input area's hook made a component.
    int32 ZE_GetPlayerInputSetupCount() const { return ZE_PlayerInputSetupCount; }

    // ---- Movement input ----
    virtual void AddMovementInput(FVector WorldDirection, float ScaleValue = 1.f, bool bForce = false);
    FVector GetPendingMovementInputVector() const { return ControlInputVector; }
    FVector GetLastMovementInputVector() const { return LastControlInputVector; }
    // Returns the pending vector and clears it.
    virtual FVector ConsumeMovementInputVector();
    FVector Internal_GetPendingMovementInputVector() const { return ControlInputVector; }
    FVector Internal_GetLastMovementInputVector() const { return LastControlInputVector; }
    void Internal_AddMovementInput(FVector WorldAccel, bool bForce = false);
    FVector Internal_ConsumeMovementInputVector();
    virtual void SetMovementInputIgnored(bool bIgnore) { bMovementInputIgnored = bIgnore; }
    virtual bool IsMoveInputIgnored() const;

    // The first movement component among the pawn's components.
    virtual UPawnMovementComponent* GetMovementComponent() const;
    FVector GetVelocity() const override;

    bool bUseControllerRotationPitch = false;
    bool bUseControllerRotationYaw = true;
    bool bUseControllerRotationRoll = false;
    float BaseEyeHeight = 64.f;

    TObjectPtr<AController> Controller;

    // AActor
    void Destroyed() override;

protected:
    FVector ControlInputVector = FVector::ZeroVector;
    FVector LastControlInputVector = FVector::ZeroVector;
    bool bMovementInputIgnored = false;
    int32 ZE_PlayerInputSetupCount = 0;
};
