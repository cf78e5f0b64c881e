/*
 * Builds a character from a capsule, which becomes the root, and a movement component aimed at
 * that root, then hands the latter out through the pawn's virtual accessor.
 */
#include "GameFramework/Character.h"

#include "GameFramework/CapsuleComponent.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "UObject/Class.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(ACharacter, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(CapsuleComponent)
ZE_PROPERTY(CharacterMovement)
ZE_END_REFLECT()

const FName ACharacter::CapsuleComponentName(TEXT("CollisionCylinder"));
const FName ACharacter::CharacterMovementComponentName(TEXT("CharMoveComp"));

ACharacter::ACharacter(const FObjectInitializer& ObjectInitializer)
{
    CapsuleComponent = ObjectInitializer.CreateDefaultSubobject<UCapsuleComponent>(this, CapsuleComponentName);
    // Writing the fields directly bypasses SetCapsuleSize, so keep the radius at or below the half
    // height by hand, as 34 and 88 do.
    CapsuleComponent->CapsuleRadius = 34.f;
    CapsuleComponent->CapsuleHalfHeight = 88.f;
    SetRootComponent(CapsuleComponent);

    CharacterMovement = ObjectInitializer.CreateDefaultSubobject<UCharacterMovementComponent>(this, CharacterMovementComponentName);
    if (CharacterMovement)
    {
        CharacterMovement->UpdatedComponent = CapsuleComponent;
    }
}

UPawnMovementComponent* ACharacter::GetMovementComponent() const
{
    return CharacterMovement;
}
