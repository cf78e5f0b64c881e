// What drives a pawn: possession, and the control rotation the camera and the pawn follow.
// Player controllers derive from it; Possess calls OnPossess, where the link is made.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Rotator.h"
#include "Core/Vector.h"
#include "GameFramework/Actor.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

class APawn;
class ACharacter;

class AController : public AActor
{
public:
    GENERATED_BODY(AController, AActor)
    AController();

    APawn* GetPawn() const { return Pawn; }
    template <class T> T* GetPawn() const { return Cast<T>(GetPawn()); }
    ACharacter* GetCharacter() const;
    // Takes the pawn from any other controller and drops the current one first.
    void Possess(APawn* InPawn);
    void UnPossess();
    // Sets the pawn without the possession calls (the game mode uses it before Possess).
    virtual void SetPawn(APawn* InPawn);

    virtual FRotator GetControlRotation() const { return ControlRotation; }
    virtual void SetControlRotation(const FRotator& NewRotation) { ControlRotation = NewRotation; }
    virtual void SetInitialLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation);
    // The pawn's location with the control rotation, else the controller's own.
    virtual void GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation) const;
    virtual AActor* GetViewTarget() const;

    virtual bool IsLocalController() const { return false; }
    bool IsPlayerController() const { return bIsPlayerController; }
    bool IsLocalPlayerController() const { return IsPlayerController() && IsLocalController(); }

    // Where the game mode chose to start this controller's pawns (set at login).
    TWeakObjectPtr<AActor> StartSpot;

    // AActor
    void Destroyed() override;

protected:
    // Default: unpossesses any current pawn, takes InPawn from its controller, calls
    // PossessedBy, sets the pawn, takes its rotation as control rotation and restarts it.
    virtual void OnPossess(APawn* InPawn);
    virtual void OnUnPossess();

    TObjectPtr<APawn> Pawn;
    FRotator ControlRotation = FRotator::ZeroRotator;
    bool bIsPlayerController = false;
};
