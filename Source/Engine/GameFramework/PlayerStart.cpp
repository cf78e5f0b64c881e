/*
 * Builds a player start around a capsule root, 80 units wide and 184 high, with its collision
 * setting turned off, since it only marks a place.
 */
#include "GameFramework/PlayerStart.h"

#include "GameFramework/CapsuleComponent.h"
#include "UObject/Class.h"

ZE_BEGIN_REFLECT_IN_PACKAGE(APlayerStart, "/Script/Engine", nullptr, CLASS_None)
ZE_PROPERTY(PlayerStartTag)
ZE_END_REFLECT()

APlayerStart::APlayerStart()
{
    CapsuleComponent = CreateDefaultSubobject<UCapsuleComponent>(TEXT("CollisionCapsule"));
    CapsuleComponent->CapsuleRadius = 40.f;
    CapsuleComponent->CapsuleHalfHeight = 92.f;
    CapsuleComponent->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    SetRootComponent(CapsuleComponent);
}
