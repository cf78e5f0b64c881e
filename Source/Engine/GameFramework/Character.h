// A pawn that walks: a capsule root "CollisionCylinder" and a character movement component
// "CharMoveComp" that moves it. There is no skeletal mesh. Subclasses may swap the movement
// class with ObjectInitializer.SetDefaultSubobjectClass<T>(CharacterMovementComponentName).
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Name.h"
#include "GameFramework/Pawn.h"
#include "UObject/ObjectPtr.h"
#include "UObject/UObjectGlobals.h"

class UCapsuleComponent;
class UCharacterMovementComponent;
class UPawnMovementComponent;

class ACharacter : public APawn
{
public:
    GENERATED_BODY(ACharacter, APawn)
    explicit ACharacter(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

    static const FName CapsuleComponentName;
    static const FName CharacterMovementComponentName;

    UCapsuleComponent* GetCapsuleComponent() const { return CapsuleComponent; }
    UCharacterMovementComponent* GetCharacterMovement() const { return CharacterMovement; }

    // APawn
    UPawnMovementComponent* GetMovementComponent() const override;

private:
    TObjectPtr<UCapsuleComponent> CapsuleComponent;
    TObjectPtr<UCharacterMovementComponent> CharacterMovement;
};
